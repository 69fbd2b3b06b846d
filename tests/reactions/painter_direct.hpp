#pragma once

// Painters called natively with a context of the test's own, so that the fade, the time and the life can
// be set apart from what the layer pass would compute, plus small measures of the quads they draw.
//
//     class Kind4 : public paintkit::direct::DirectPainter {};
//     std::vector<Quad> top = paint(record(4, 40), 0.5, 1);          // fade 1
//     std::vector<Quad> faded = paint(record(4, 40), 0.5, 1, 0.25);

#include "painter_kit.hpp"

#include "reactions/effect_context.hpp"
#include "reactions/res_fx.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <vector>

namespace paintkit::direct {

// A record at the anchor with a long life and no strikes.
inline Fields record(int p_kind, float p_radius) {
    Fields f;
    f.kind = float(p_kind);
    f.radius = p_radius;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.life = 10;
    return f;
}

// One strike at 0.5 s, 300 px to the right of the figure.
inline Fields one_strike(int p_kind) {
    Fields f = record(p_kind, 30);
    f.mode = 1;
    f.spread = 500;
    f.count = 1;
    f.delay = 0.5f;
    f.interval = 1;
    return f;
}

class DirectPainter : public ::testing::Test {
protected:
    // Calls the root of the record's kind natively at elapsed p_t with the fade p_alpha, in palette 0.
    // p_life, when not negative, replaces the record's life exactly (the scripts' life is a float).
    std::vector<Quad> paint(const Fields &p_record, double p_t, int p_layer, double p_alpha = 1,
                            double p_life = -1) {
        return paint_with(p_record, p_t, p_layer, p_alpha, p_life, nullptr);
    }
    // The same through p_painter instead of the root.
    std::vector<Quad> paint_with(const Fields &p_record, double p_t, int p_layer, double p_alpha,
                                 double p_life, oskel::EffectPainter p_painter) {
        fx.draw({p_record}, p_record.start, 0);
        oskel::ResEffect rec = fx.native()->get_records().at(0);
        if (p_life >= 0) rec.life = p_life;
        const oskel::EffectPalette pal = synthetic_palette(0);
        return target.quads([&](const oskel::EffectSurface &p_surface) {
            oskel::EffectDrawContext ctx;
            ctx.surface = &p_surface;
            ctx.record = &rec;
            ctx.anchor = godot::Vector2(p_record.x, p_record.y);
            ctx.elapsed = p_t;
            ctx.progress = p_t / rec.life;
            ctx.alpha = p_alpha;
            ctx.layer = p_layer;
            ctx.palette = &pal;
            ctx.fx = fx.native();
            if (p_painter != nullptr) {
                p_painter(ctx);
                return;
            }
            const oskel::PainterRootTable &roots = oskel::ResFx::painter_roots();
            for (size_t i = 0; i < roots.count; ++i)
                if (rec.kind >= roots.rows[i].first && rec.kind <= roots.rows[i].last)
                    roots.rows[i].root(ctx);
        });
    }
    // Near the lone strike of one_strike(p_kind) (at 0.5 s), plus p_offset, in p_layer: a part shows well
    // before (at 0.8 of) its age p_last_age, not just after it, and not before the strike.
    void expect_strike_part_until(int p_kind, int p_layer, double p_last_age,
                                  const godot::Vector2 &p_offset) {
        const Fields f = one_strike(p_kind);
        const godot::Vector2 p = strike_point(f, 0) + p_offset;
        EXPECT_EQ(near_point(paint(f, 0.5 + 0.8 * p_last_age, p_layer), p), 1u) << p_kind << " " << p_layer;
        EXPECT_EQ(near_point(paint(f, 0.5 + p_last_age + 0.01, p_layer), p), 0u) << p_kind << " " << p_layer;
        EXPECT_EQ(near_point(paint(f, 0.49, p_layer), p), 0u) << p_kind << " " << p_layer;
    }
    godot::Vector2 strike_point(const Fields &p_record, int p_i) {
        fx.draw({p_record}, p_record.start, 0);
        return fx.native()->strike_point(fx.native()->get_records().at(0), p_i);
    }

    PainterFx fx{1};
    PrimitiveTarget target;

private:
    static size_t near_point(const std::vector<Quad> &p_quads, const godot::Vector2 &p_point) {
        return points_with_quads(p_quads, {p_point}, 14);
    }
};

// The visible quads of palette-0 entry p_entry, at dither level p_level when given.
inline std::vector<Quad> of_entry(const std::vector<Quad> &p_quads, int p_entry, int p_level = -1) {
    std::vector<Quad> out;
    for (const Quad &q : p_quads)
        if (q.visible() && entry_of(q, 0) == p_entry && (p_level < 0 || q.level == p_level)) out.push_back(q);
    return out;
}

// Whether the quad has the red, green and blue of p_c (a fixed colour of a painter).
inline bool has_rgb(const Quad &p_q, const godot::Color &p_c) {
    return p_q.r == p_c.r && p_q.g == p_c.g && p_q.b == p_c.b;
}

inline float width_of(const std::vector<Quad> &p_quads) {
    if (p_quads.empty()) return 0;
    float x0 = p_quads[0].x, x1 = p_quads[0].x + p_quads[0].w;
    for (const Quad &q : p_quads) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x + q.w);
    }
    return x1 - x0;
}

inline float height_of(const std::vector<Quad> &p_quads) {
    if (p_quads.empty()) return 0;
    float y0 = p_quads[0].y, y1 = p_quads[0].y + p_quads[0].h;
    for (const Quad &q : p_quads) {
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y + q.h);
    }
    return y1 - y0;
}

// 1 when a visible quad lies within p_radius of the point, else 0.
inline size_t near(const std::vector<Quad> &p_quads, const godot::Vector2 &p_point, float p_radius) {
    return points_with_quads(p_quads, {p_point}, p_radius);
}

} // namespace paintkit::direct
