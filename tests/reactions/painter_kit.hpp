#pragma once

// The harness of the effect painter tests: records drawn through a ResFx made by name, one layer at a
// time, and the quads of that layer read back from the batch's multimesh instances, in order.
//
//     paintkit::PainterFx fx;
//     restest::Fields r; r.kind = 50; r.x = r.y = paintkit::ANCHOR;
//     std::vector<paintkit::Quad> top = fx.draw({r}, 1.5, 1);
//
// The palettes are synthetic, every entry's rgb different from every other's, so a quad's colour tells
// which entry it came from. Before each pass the process frame advances, so the batch's per-frame pool
// limit never sends a test down the direct path. Times used by the property suite are multiples of 1/64,
// so moving start and now by the same power of two keeps every elapsed time exact.

#include "res_test_kit.hpp"

#include "../draw/draw_base_kit.hpp"

#include "draw/quad_batch.hpp"
#include "reactions/effect_context.hpp"
#include "reactions/res_fx.hpp"
#include "reactions/styled/style_context.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>

#include <gtest/gtest.h>

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

namespace paintkit {

using restest::Fields;

// The suite's anchors sit near here, so every coordinate stays within one float binade.
constexpr float ANCHOR = 768;

constexpr const char *MULTIMESH = "canvas_item_add_multimesh";

// One drawn quad: its rectangle, colour and dither level (0 for solid).
struct Quad {
    float x = 0, y = 0, w = 0, h = 0;
    float r = 0, g = 0, b = 0, a = 0;
    int32_t level = 0;

    bool operator==(const Quad &p_o) const {
        return x == p_o.x && y == p_o.y && w == p_o.w && h == p_o.h && r == p_o.r && g == p_o.g &&
               b == p_o.b && a == p_o.a && level == p_o.level;
    }
    bool visible() const { return a > 0.003f; }
    Quad shifted(float p_dx, float p_dy) const {
        Quad q = *this;
        q.x += p_dx;
        q.y += p_dy;
        return q;
    }
};

inline std::ostream &operator<<(std::ostream &p_os, const Quad &p_q) {
    return p_os << "(" << p_q.x << ", " << p_q.y << ", " << p_q.w << ", " << p_q.h << " rgba " << p_q.r << " "
                << p_q.g << " " << p_q.b << " " << p_q.a << " L" << p_q.level << ")";
}

// Entry p_entry of synthetic palette p_palette: red tells both apart, green and blue vary too.
inline godot::Color palette_entry(int p_palette, int p_entry, float p_alpha = 1) {
    return godot::Color(float(16 * p_palette + 4 * p_entry + 1) / 256.0f, 0.2f * float(p_entry + 1),
                        0.1f * float(p_palette + 1), p_alpha);
}

// The quads a canvas item drew, in order.
inline std::vector<Quad> quads_of(const godot::RID &p_ci) {
    std::vector<Quad> out;
    for (const kit::FlatQuad &q : kit::flat_quads(p_ci)) {
        out.push_back({q.rect.position.x, q.rect.position.y, q.rect.size.x, q.rect.size.y, q.color.r,
                       q.color.g, q.color.b, q.color.a, q.level});
    }
    return out;
}

inline size_t multimesh_commands(const godot::RID &p_ci) {
    return drawtest::count_named(kit::canvas_log(p_ci), MULTIMESH);
}

// Starts the library before the members that make objects by name.
struct LibraryStarted {
    LibraryStarted() { kit::library(); }
};

// A ResFx made by name with p_palettes synthetic palettes (their alpha p_alpha) and one canvas per layer.
class PainterFx : LibraryStarted {
public:
    explicit PainterFx(int p_palettes = 2, float p_alpha = 1) : fx(kit::make("ResFx")) {
        godot::PackedColorArray pals;
        for (int p = 0; p < p_palettes; ++p) {
            for (int k = 0; k < 4; ++k) pals.push_back(palette_entry(p, k, p_alpha));
        }
        kit::call(fx, "setup", pals);
    }

    oskel::ResFx *native() const { return restest::native_fx(fx); }
    // Layers 0 and 1 have their own canvases; every other layer value draws into the glow canvas.
    const drawtest::CanvasTarget &canvas(int p_layer) const {
        return canvases[p_layer == 0 ? 0 : (p_layer == 1 ? 1 : 2)];
    }

    // Holds exactly p_records, steps to p_now and draws layer p_layer by its script method (through the
    // native pass with p_roots when given); returns the quads.
    std::vector<Quad> draw(const std::vector<Fields> &p_records, double p_now, int p_layer,
                           const oskel::PainterRootTable *p_roots = nullptr) {
        kit::call(fx, "clear");
        for (const Fields &f : p_records) kit::call(fx, "add", f.pack());
        kit::call(fx, "step", p_now);
        return draw_again(p_layer, p_roots);
    }

    // Draws the records held now once more.
    std::vector<Quad> draw_again(int p_layer, const oskel::PainterRootTable *p_roots = nullptr) {
        const drawtest::CanvasTarget &target = canvas(p_layer);
        kit::advance_process_frames();
        kit::clear_canvas_log(target.rid);
        if (p_roots != nullptr) {
            native()->draw_layer(static_cast<godot::Object *>(target.node), p_layer, *p_roots);
        } else {
            static const char *const METHODS[] = {"draw_ground", "draw_top", "draw_glow"};
            kit::call(fx, METHODS[p_layer == 0 ? 0 : (p_layer == 1 ? 1 : 2)], target.node);
        }
        EXPECT_TRUE(native()->validate());
        return quads_of(target.rid);
    }

    godot::Variant fx;

private:
    drawtest::CanvasTarget canvases[3];
};

// A surface of its own for calling primitives and painters natively, one batch flushed per call.
struct PrimitiveTarget : LibraryStarted {
    drawtest::CanvasTarget target;
    oskel::QuadBatch batch;
    oskel::EffectSurface surface;

    PrimitiveTarget() { surface = {godot::RenderingServer::get_singleton(), target.rid, &batch}; }

    // The quads p_draw(surface) emits.
    template <typename Draw>
    std::vector<Quad> quads(Draw &&p_draw) {
        kit::advance_process_frames();
        kit::clear_canvas_log(target.rid);
        p_draw(surface);
        batch.flush(surface.rs);
        return quads_of(target.rid);
    }

    // The quads painter p_paint draws for p_fields on layer p_layer at p_elapsed seconds, called natively
    // with a context built here as the layer pass builds it: the anchor is the record's offset, the alpha
    // and progress those of the record's life, the palette p_palette and the owner p_fx (for strike
    // points; may be null for painters without strikes).
    std::vector<Quad> painted(oskel::EffectPainter p_paint, const Fields &p_fields, double p_elapsed,
                              int p_layer, const oskel::EffectPalette &p_palette,
                              const oskel::ResFx *p_fx = nullptr) {
        const godot::PackedFloat32Array packed = p_fields.pack();
        const oskel::ResEffect record = oskel::effect_from_fields(packed.ptr());
        oskel::EffectDrawContext ctx;
        ctx.surface = &surface;
        ctx.record = &record;
        ctx.anchor = record.offset;
        ctx.elapsed = p_elapsed;
        ctx.progress = p_elapsed / record.life;
        ctx.alpha = oskel::ResFx::record_fade(p_elapsed, record.life);
        ctx.layer = p_layer;
        ctx.palette = &p_palette;
        ctx.fx = p_fx;
        return quads([&](const oskel::EffectSurface &) { p_paint(ctx); });
    }
};

// Tests of primitives drawn natively: quads(draw) is what draw(surface) emits.
class PrimitiveFixture : public ::testing::Test {
protected:
    template <typename Draw>
    std::vector<Quad> quads(Draw &&p_draw) {
        return target.quads(p_draw);
    }
    PrimitiveTarget target;
};

// A ramp of four colours for the figures that take one, each entry told apart by its red.
inline const godot::Color TEST_RAMP[4] = {godot::Color(0.1f, 0.1f, 0.1f), godot::Color(0.2f, 0.2f, 0.2f),
                                          godot::Color(0.3f, 0.3f, 0.3f), godot::Color(0.4f, 0.4f, 0.4f)};

// The TEST_RAMP entry a quad's colour is, -1 for none.
inline int ramp_entry(const Quad &p_q) {
    for (int k = 0; k < 4; ++k)
        if (p_q.r == TEST_RAMP[k].r) return k;
    return -1;
}

// A style palette entry for the styled painters: its eight colours differ from each other and from the
// synthetic palettes, so a quad's colour names the entry it came from.
inline oskel::StylePalette synthetic_style_palette(int32_t p_variant = 0) {
    oskel::StylePalette s{};
    for (int k = 0; k < 8; ++k)
        s.colours[k] = godot::Color(float(200 + 4 * k) / 256.0f, 0.05f * float(k + 1), 0.9f);
    s.variant = p_variant;
    return s;
}

// The colour (0 .. 7) of the style entry a quad's rgb is, -1 for none.
inline int style_colour(const Quad &p_q, const oskel::StylePalette &p_palette) {
    for (int k = 0; k < 8; ++k) {
        const godot::Color &c = p_palette.colours[k];
        if (p_q.r == c.r && p_q.g == c.g && p_q.b == c.b) return k;
    }
    return -1;
}

// The inputs of a StyleDrawContext built by hand for any style, layer and time.
struct StyleSetup {
    const oskel::StylePalette *palette = nullptr;
    int32_t layer = 0;
    double elapsed = 0, life = 3, delay = 0;
    double radius = 40, param = 0, size_factor = 1, base_angle = 0, spread = 0, interval = 0;
    uint32_t seed = 7;
    bool mode_flag = false;
    godot::Vector2 anchor{ANCHOR, ANCHOR};

    oskel::StyleDrawContext on(const oskel::EffectSurface &p_surface) const {
        oskel::StyleDrawContext s;
        s.surface = &p_surface;
        s.ramp_a = palette;
        s.ramp_b = palette->colours + 4;
        s.elapsed = elapsed;
        s.life = life;
        s.strike_delay = delay;
        s.strike_age = elapsed - delay;
        s.param = param;
        s.size_factor = size_factor;
        s.radius = radius;
        s.base_angle = base_angle;
        s.spread = spread;
        s.strike_interval = interval;
        s.seed = seed;
        s.mode_flag = mode_flag;
        s.layer = layer;
        s.anchor = anchor;
        return s;
    }
};

// Synthetic palette p_palette as the painters receive it.
// Tests of styled painters called natively at (200.5, 200.5) in the synthetic style palette, striking
// 0.5 s after their start: draw(paint, layer, s) is what the painter draws on the layer s seconds after
// the strike.
class StyleStrikeFixture : public ::testing::Test {
protected:
    StyleStrikeFixture() {
        setup.palette = &palette;
        setup.anchor = godot::Vector2(200.5f, 200.5f);
        setup.delay = 0.5;
    }
    std::vector<Quad> draw(void (*p_paint)(const oskel::StyleDrawContext &), int32_t p_layer, double p_s) {
        setup.layer = p_layer;
        setup.elapsed = setup.delay + p_s;
        const oskel::StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const oskel::EffectSurface &) { p_paint(sdc); });
    }
    int colour(const Quad &p_q) const { return style_colour(p_q, palette); }

    oskel::StylePalette palette = synthetic_style_palette();
    StyleSetup setup;
    PrimitiveTarget target;
};

inline oskel::EffectPalette synthetic_palette(int p_palette, float p_alpha = 1) {
    oskel::EffectPalette pal;
    for (int k = 0; k < 4; ++k) pal.colors[k] = palette_entry(p_palette, k, p_alpha);
    return pal;
}

// The entry of synthetic palette p_palette whose rgb the quad has, -1 for none.
inline int entry_of(const Quad &p_q, int p_palette) {
    for (int k = 0; k < 4; ++k) {
        const godot::Color c = palette_entry(p_palette, k);
        if (p_q.r == c.r && p_q.g == c.g && p_q.b == c.b) return k;
    }
    return -1;
}

inline bool has_palette_rgb(const Quad &p_q, int p_palette) {
    return entry_of(p_q, p_palette) >= 0;
}

// A covered pixel with the level it is drawn at (0 solid).
struct Px {
    int64_t x, y;
    int32_t level;
    bool operator<(const Px &p_o) const { return std::tie(y, x, level) < std::tie(p_o.y, p_o.x, p_o.level); }
    bool operator==(const Px &p_o) const { return x == p_o.x && y == p_o.y && level == p_o.level; }
};

inline void PrintTo(const Px &p_px, std::ostream *p_os) {
    *p_os << "(" << p_px.x << ", " << p_px.y << " L" << p_px.level << ")";
}

// Every pixel the quads cover, sorted; a pixel covered twice is listed twice. For comparing a capture with
// a pixel set written in a test.
inline std::vector<Px> pixels_of(const std::vector<Quad> &p_quads) {
    std::vector<Px> out;
    for (const Quad &q : p_quads) {
        for (int64_t y = int64_t(q.y); y < int64_t(q.y + q.h); ++y)
            for (int64_t x = int64_t(q.x); x < int64_t(q.x + q.w); ++x) out.push_back({x, y, q.level});
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline bool on_pixel_grid(const Quad &p_q) {
    return std::floor(p_q.x) == p_q.x && std::floor(p_q.y) == p_q.y && std::floor(p_q.w) == p_q.w &&
           std::floor(p_q.h) == p_q.h;
}

// Axis-aligned box: [x0, x1) x [y0, y1).
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool holds(const Quad &p_q) const {
        return p_q.x >= x0 && p_q.y >= y0 && p_q.x + p_q.w <= x1 && p_q.y + p_q.h <= y1;
    }
};

// The bounding box of the quads, or of those in entry p_entry of synthetic palette 0; inverted when none.
inline Box bounds_of(const std::vector<Quad> &p_quads, int p_entry = -1) {
    Box b = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const Quad &q : p_quads) {
        if (p_entry >= 0 && entry_of(q, 0) != p_entry) continue;
        b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x + q.w), std::max(b.y1, q.y + q.h)};
    }
    return b;
}

inline godot::Vector2 centre_of(const Box &p_box) {
    return godot::Vector2((p_box.x0 + p_box.x1) / 2, (p_box.y0 + p_box.y1) / 2);
}

inline size_t visible_count(const std::vector<Quad> &p_quads) {
    size_t n = 0;
    for (const Quad &q : p_quads) n += q.visible();
    return n;
}

// How many of the points have a visible quad whose centre lies within p_radius of them.
inline size_t points_with_quads(const std::vector<Quad> &p_quads, const std::vector<godot::Vector2> &p_points,
                                float p_radius) {
    size_t n = 0;
    for (const godot::Vector2 &p : p_points) {
        for (const Quad &q : p_quads) {
            const godot::Vector2 c(q.x + q.w / 2, q.y + q.h / 2);
            if (q.visible() && (c - p).length() <= p_radius) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// Groups of visible quads whose boxes touch or overlap (grown by p_gap px), for counting blobs.
inline size_t blob_count(const std::vector<Quad> &p_quads, float p_gap) {
    std::vector<Quad> vis;
    for (const Quad &q : p_quads)
        if (q.visible()) vis.push_back(q);
    std::vector<size_t> parent(vis.size());
    for (size_t i = 0; i < vis.size(); ++i) parent[i] = i;
    const auto find = [&](size_t p_i) {
        while (parent[p_i] != p_i) p_i = parent[p_i] = parent[parent[p_i]];
        return p_i;
    };
    for (size_t i = 0; i < vis.size(); ++i) {
        for (size_t j = i + 1; j < vis.size(); ++j) {
            const Quad &a = vis[i], &b = vis[j];
            const bool touch = a.x <= b.x + b.w + p_gap && b.x <= a.x + a.w + p_gap &&
                               a.y <= b.y + b.h + p_gap && b.y <= a.y + a.h + p_gap;
            if (touch) parent[find(i)] = find(j);
        }
    }
    size_t roots = 0;
    for (size_t i = 0; i < vis.size(); ++i) roots += find(i) == i;
    return roots;
}

// A painter called natively with a record of the test's own (its double fields as they are, which the
// 17 floats of ResFx.add cannot always express), at (ANCHOR, ANCHOR) in synthetic palette 0, without a
// ResFx: for painters that place no strikes.
struct NativePainter : PrimitiveTarget {
    oskel::EffectPalette pal = synthetic_palette(0);

    std::vector<Quad> paint(oskel::EffectPainter p_painter, const oskel::ResEffect &p_record,
                            double p_elapsed, int p_layer) {
        oskel::EffectDrawContext ctx;
        ctx.surface = &surface;
        ctx.record = &p_record;
        ctx.anchor = godot::Vector2(ANCHOR, ANCHOR);
        ctx.elapsed = p_elapsed;
        ctx.layer = p_layer;
        ctx.palette = &pal;
        return quads([&](const oskel::EffectSurface &) { p_painter(ctx); });
    }

    // A fade that ends with a life equal to its start is a step: at p_before the record draws as one with
    // a long life, at its life it draws nothing visible and no undefined alpha, on every layer.
    void expect_step_fade(oskel::EffectPainter p_painter, const oskel::ResEffect &p_record, double p_before) {
        oskel::ResEffect long_life = p_record;
        long_life.life = 100;
        for (int layer : {0, 1, 2}) {
            EXPECT_EQ(paint(p_painter, p_record, p_before, layer),
                      paint(p_painter, long_life, p_before, layer))
                << layer;
            const std::vector<Quad> end = paint(p_painter, p_record, p_record.life, layer);
            EXPECT_EQ(visible_count(end), 0u) << layer;
            for (const Quad &q : end) EXPECT_TRUE(q.a == q.a) << q;
        }
    }
};

} // namespace paintkit
