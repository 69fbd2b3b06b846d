#pragma once

// Shared fixture of the FxDraw tests: an FxDraw made by name as a script makes it, a canvas item to draw
// into, a synthetic atlas description, and readers that turn the canvas log into the commands a viewer would
// notice (texture regions with their colours, transforms, multiline point sets).

#include "draw/fx_draw.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

inline const char *const REGION = "canvas_item_add_texture_rect_region";
inline const char *const XFORM = "canvas_item_add_set_transform";
inline const char *const MULTILINE = "canvas_item_add_multiline";

inline godot::Array numbers(std::initializer_list<double> p_values) {
    godot::Array a;
    for (double v : p_values) a.push_back(v);
    return a;
}

struct Region {
    godot::Rect2 dst;
    godot::Rect2 src;
    godot::Color col;
};

// A command as the viewer sees it: a region, or a transform (is_xform set).
struct Step {
    bool is_xform = false;
    godot::Transform2D xf;
    Region region;
};

inline std::vector<Step> steps_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<Step> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        Step step;
        if (cmd.name == XFORM) {
            step.is_xform = true;
            step.xf = cmd.args[0];
        } else if (cmd.name == REGION) {
            step.region = Region{cmd.args[0], cmd.args[2], cmd.args[3]};
        } else {
            continue;
        }
        out.push_back(step);
    }
    return out;
}

// Where each blit landed, with the base transform at identity: the origin of a transformed blit, the centre
// of a plain one (hot layers included).
inline std::vector<godot::Vector2> blit_positions(const std::vector<Step> &p_steps) {
    std::vector<godot::Vector2> out;
    bool inside = false;
    for (const Step &s : p_steps) {
        if (s.is_xform) {
            inside = s.xf != godot::Transform2D();
            if (inside) out.push_back(s.xf.get_origin());
        } else if (!inside) {
            out.push_back(s.region.dst.get_center());
        }
    }
    return out;
}

inline std::vector<Region> regions_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<Region> out;
    for (const Step &s : steps_of(p_log)) {
        if (!s.is_xform) out.push_back(s.region);
    }
    return out;
}

// A canvas of its own, for expected drawings and replays.
struct Canvas {
    godot::Node2D *node = memnew(godot::Node2D);
    godot::Variant item = godot::Variant(node);
    godot::RID ci = node->get_canvas_item();
    ~Canvas() {
        item = godot::Variant();
        memdelete(node);
    }
};

inline size_t count_named(const std::vector<kit::CanvasCmd> &p_log, const std::string &p_name) {
    size_t n = 0;
    for (const kit::CanvasCmd &cmd : p_log) n += cmd.name == p_name;
    return n;
}

// The pixels a width-1 multiline of horizontal or vertical whole-pixel runs covers.
using PixelSet = std::set<std::pair<int, int>>;

inline PixelSet pixels_of_runs(const godot::PackedVector2Array &p_points) {
    PixelSet out;
    for (int64_t i = 0; i + 1 < p_points.size(); i += 2) {
        const godot::Vector2 a = p_points[i];
        const godot::Vector2 b = p_points[i + 1];
        if (a.y == b.y) {
            for (int x = int(std::floor(a.x)); x < int(std::floor(b.x)); x++)
                out.insert({x, int(std::floor(a.y))});
        } else {
            for (int y = int(std::floor(a.y)); y < int(std::floor(b.y)); y++)
                out.insert({int(std::floor(a.x)), y});
        }
    }
    return out;
}

inline godot::PackedVector2Array to_packed(const oskel::SpanList &p_list) {
    godot::PackedVector2Array out;
    for (const godot::Vector2 &v : p_list) out.push_back(v);
    return out;
}

// A synthetic atlas: sprite k sits at x = 1000 k with its frames in one row and its hot layer (if any) alt_dy
// below, so that a source rectangle tells which sprite, frame and layer was drawn.
class Atlas {
public:
    struct Sprite {
        std::string name;
        float w = 0;
        float h = 0;
        float alt_dy = 0;
    };
    struct Seen {
        std::string name; // empty when the rectangle lies on no sprite
        int frame = -1;
        bool hot = false;
    };

    godot::Dictionary meta;
    std::vector<Sprite> sprites;

    Atlas &add(const std::string &p_name, float p_w, float p_h, int p_count = 1, double p_rate = 0,
               float p_alt_dy = 0) {
        const double x = 1000.0 * sprites.size();
        meta[godot::String(p_name.c_str())] =
            numbers({x, 0, p_w, p_h, double(p_count), p_rate, double(p_count), p_alt_dy});
        sprites.push_back(Sprite{p_name, p_w, p_h, p_alt_dy});
        return *this;
    }

    Seen which(const godot::Rect2 &p_src) const {
        const int index = int(std::floor(p_src.position.x / 1000));
        if (index < 0 || size_t(index) >= sprites.size()) return Seen{};
        const Sprite &s = sprites[index];
        const int frame = s.w > 0 ? int(std::floor((p_src.position.x - 1000.0f * index) / s.w)) : 0;
        return Seen{s.name, frame, s.alt_dy > 0 && p_src.position.y >= s.alt_dy};
    }

    // The regions showing sprite p_name (its hot layer included when p_hot).
    std::vector<Region> of(const std::vector<Region> &p_regions, const std::string &p_name,
                           bool p_hot = false) const {
        std::vector<Region> out;
        for (const Region &r : p_regions) {
            const Seen seen = which(r.src);
            if (seen.name == p_name && seen.hot == p_hot) out.push_back(r);
        }
        return out;
    }
};

// Whether two logs hold the same commands with equal arguments, in the same order.
inline ::testing::AssertionResult same_log(const std::vector<kit::CanvasCmd> &p_a,
                                           const std::vector<kit::CanvasCmd> &p_b) {
    if (p_a.size() != p_b.size()) {
        return ::testing::AssertionFailure() << p_a.size() << " commands against " << p_b.size();
    }
    for (size_t i = 0; i < p_a.size(); i++) {
        bool same = p_a[i].name == p_b[i].name && p_a[i].args.size() == p_b[i].args.size();
        for (size_t k = 0; same && k < p_a[i].args.size(); k++) same = p_a[i].args[k] == p_b[i].args[k];
        if (!same) {
            return ::testing::AssertionFailure()
                   << "command " << i << ": " << p_a[i].name << " against " << p_b[i].name << " differ";
        }
    }
    return ::testing::AssertionSuccess();
}

// A sprite (or a region of another texture) as the viewer sees it: transforms applied to its centre.
struct Seen {
    std::string name; // p_other_name for a region of p_other_tex
    int frame = -1;
    bool hot = false;
    godot::Vector2 centre;
    godot::Vector2 scale;
    bool mirrored = false;
    double rotation = 0;
    godot::Color col;
};

// Every texture region of a log, decoded through the atlas.
inline std::vector<Seen> seen_blits(const std::vector<kit::CanvasCmd> &p_log, const Atlas &p_atlas,
                                    const godot::RID &p_other_tex = godot::RID(),
                                    const std::string &p_other_name = "") {
    std::vector<Seen> out;
    godot::Transform2D xf;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name == XFORM) {
            xf = cmd.args[0];
        } else if (cmd.name == REGION) {
            const godot::Rect2 dst = cmd.args[0];
            Seen s;
            if (p_other_tex.is_valid() && godot::RID(cmd.args[1]) == p_other_tex) {
                s.name = p_other_name;
            } else {
                const Atlas::Seen which = p_atlas.which(cmd.args[2]);
                s.name = which.name;
                s.frame = which.frame;
                s.hot = which.hot;
            }
            s.centre = xf.xform(dst.get_center());
            s.scale = xf.get_scale();
            s.mirrored = xf.columns[0].x * xf.columns[1].y - xf.columns[0].y * xf.columns[1].x < 0;
            s.rotation = xf.get_rotation();
            s.col = cmd.args[3];
            out.push_back(s);
        }
    }
    return out;
}

// The scale of a transform without rotation.
inline godot::Vector2 scale_of(const godot::Transform2D &p_xf) {
    return godot::Vector2(p_xf.columns[0].x, p_xf.columns[1].y);
}

inline bool finite(const godot::Vector2 &p_v) {
    return std::isfinite(p_v.x) && std::isfinite(p_v.y);
}

class FxFixture : public ::testing::Test {
protected:
    godot::Variant fx;
    oskel::FxDraw *native = nullptr;
    godot::Node2D *node = nullptr;
    godot::Variant item;
    godot::RID ci;
    godot::Ref<godot::Texture2D> texture;
    godot::RID tex;

    void SetUp() override {
        kit::library();
        kit::clear_engine_errors();
        oskel::FxDraw::clock = -1.0;
        fx = kit::make("FxDraw");
        native = godot::Object::cast_to<oskel::FxDraw>(fx);
        node = memnew(godot::Node2D);
        item = godot::Variant(node);
        ci = node->get_canvas_item();
        texture = godot::standin::make_texture(8192, 256);
        tex = texture->get_rid();
        kit::clear_canvas_log(ci);
        kit::clear_canvas_log(godot::RID());
    }

    void TearDown() override {
        EXPECT_TRUE(native->validate()) << "sprite index or span caches broken";
        fx = godot::Variant();
        item = godot::Variant();
        memdelete(node);
        texture.unref();
        oskel::FxDraw::clock = -1.0;
        EXPECT_TRUE(kit::engine_errors().empty()) << kit::engine_errors().front();
    }

    // setup with a meta Dictionary and the five size lists.
    void setup(const godot::Dictionary &p_meta, std::vector<int32_t> p_ring_r = {},
               std::vector<int32_t> p_glow_r = {}, std::vector<int32_t> p_star_s = {},
               std::vector<int32_t> p_tn_w = {}, std::vector<int32_t> p_pool_r = {}) {
        const auto packed = [](const std::vector<int32_t> &p_v) {
            godot::PackedInt32Array a;
            for (int32_t x : p_v) a.push_back(x);
            return a;
        };
        kit::call(fx, "setup", p_meta, tex, packed(p_ring_r), packed(p_glow_r), packed(p_star_s),
                  packed(p_tn_w), packed(p_pool_r));
    }

    const std::vector<kit::CanvasCmd> &log() { return kit::canvas_log(ci); }
    void clear_log() { kit::clear_canvas_log(ci); }
    std::vector<Step> steps() { return steps_of(log()); }
    std::vector<Region> regions() { return regions_of(log()); }
};

} // namespace fxtest
