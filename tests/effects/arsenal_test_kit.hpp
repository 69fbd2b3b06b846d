#pragma once

// The fixture of the ArsenalDraw tests: an ArsenalDraw and an FxDraw made by name, the FxDraw set up on a
// decoding atlas (each sprite at its own place, so a source rectangle tells sprite, frame and layer), a
// small weapon texture, and two canvas items: the one the method draws into and one for the commands the
// test expects, issued directly through FxDraw's natives and the routing helper. The two logs must match
// command for command.

#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"
#include "effects/arsenal_draw.hpp"

#include "../draw/fx_test_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace arsenaltest {

inline const char *const RECT = "canvas_item_add_rect";
inline const godot::Color WHITE(1, 1, 1, 1);
inline const godot::Rect2 SRC(2, 3, 8, 6);

// The atlas: FxDraw's families that the arsenal reaches (smears, glows, billows, the directed star) and
// the four sprites it resolves by name.
inline fxtest::Atlas arsenal_atlas(bool p_with_link = true) {
    fxtest::Atlas atlas;
    atlas.add("smear", 34, 14, 4, 0, 100).add("smear_s", 18, 8, 4, 0, 100);
    for (int s : {4, 8}) atlas.add("glow_" + std::to_string(s), 2.0f * s, 2.0f * s, 6, 6, 100);
    atlas.add("billow_s", 6, 6, 5).add("billow_m", 10, 10, 5).add("billow_l", 16, 16, 5);
    atlas.add("star_6", 6, 6, 3).add("star_dir", 12, 6, 3);
    atlas.add("thorn", 5, 7, 3, 0, 100).add("crystal", 5, 8, 3, 0, 100).add("shard", 5, 5, 6, 0, 100);
    if (p_with_link) atlas.add("link", 3, 4, 2);
    return atlas;
}

inline godot::PackedInt32Array sizes(std::initializer_list<int32_t> p_values) {
    godot::PackedInt32Array a;
    for (int32_t v : p_values) a.push_back(v);
    return a;
}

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

inline std::vector<godot::Rect2> rects_of(const std::vector<kit::CanvasCmd> &p_log,
                                          std::vector<godot::Color> *r_cols = nullptr) {
    std::vector<godot::Rect2> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name != RECT) continue;
        out.push_back(cmd.args[0]);
        if (r_cols) r_cols->push_back(cmd.args[1]);
    }
    return out;
}

// A sprite or weapon region as the viewer sees it: transforms applied to its centre.
struct Seen {
    std::string name; // "weapon" for the weapon texture
    int frame = -1;
    bool hot = false;
    godot::Vector2 centre;
    godot::Vector2 scale;
    bool mirrored = false;
    double rotation = 0;
    godot::Color col;
};

class ArsenalFixture : public ::testing::Test {
protected:
    godot::Variant ad;
    oskel::ArsenalDraw *native = nullptr;
    godot::Variant fx;
    oskel::FxDraw *fx_native = nullptr;
    fxtest::Atlas atlas = arsenal_atlas();
    godot::Ref<godot::Texture2D> atlas_tex = godot::standin::make_texture(16000, 256);
    godot::Ref<godot::Texture2D> weapon = godot::standin::make_texture(16, 16);
    godot::RID tex;
    godot::Node2D *node = nullptr;
    godot::Node2D *expect_node = nullptr;
    godot::Variant item;
    godot::RID ci;
    godot::RID expect_ci;

    void SetUp() override {
        kit::library();
        kit::clear_engine_errors();
        oskel::FxDraw::clock = -1.0;
        ad = kit::make("ArsenalDraw");
        native = godot::Object::cast_to<oskel::ArsenalDraw>(ad);
        fx = kit::make("FxDraw");
        fx_native = godot::Object::cast_to<oskel::FxDraw>(fx);
        set_atlas(atlas);
        tex = weapon->get_rid();
        node = memnew(godot::Node2D);
        expect_node = memnew(godot::Node2D);
        item = godot::Variant(node);
        ci = node->get_canvas_item();
        expect_ci = expect_node->get_canvas_item();
        clear_logs();
    }

    void TearDown() override {
        EXPECT_TRUE(native->validate());
        ad = godot::Variant();
        fx = godot::Variant();
        item = godot::Variant();
        memdelete(node);
        memdelete(expect_node);
        EXPECT_TRUE(kit::engine_errors().empty()) << kit::engine_errors().front();
    }

    void set_atlas(const fxtest::Atlas &p_atlas) {
        atlas = p_atlas;
        kit::call(fx, "setup", atlas.meta, atlas_tex->get_rid(), godot::PackedInt32Array(), sizes({4, 8}),
                  sizes({6}), godot::PackedInt32Array(), godot::PackedInt32Array());
    }
    void link() { kit::call(ad, "setup", fx); }
    void clear_logs() {
        kit::clear_canvas_log(ci);
        kit::clear_canvas_log(expect_ci);
        kit::clear_canvas_log(godot::RID());
    }
    const std::vector<kit::CanvasCmd> &log() { return kit::canvas_log(ci); }
    const std::vector<kit::CanvasCmd> &expected() { return kit::canvas_log(expect_ci); }
    oskel::DrawRoute expect_route() const { return oskel::DrawRoute(expect_ci); }
    int32_t sprite(const char *p_name) const { return fx_native->find_sprite(p_name); }

    // The weapon region drawn as the Part's weapon blit does, into the expected log.
    void expect_weapon(const godot::Color &p_col, const godot::Vector2 &p_pos, double p_rot, double p_scale) {
        const oskel::DrawRoute out = expect_route();
        const float s = float(p_scale);
        out.xform(godot::Transform2D(float(p_rot), godot::Vector2(s, s), 0, p_pos.round()));
        out.texture_region(godot::Rect2(-SRC.size.x / 2, -SRC.size.y / 2, SRC.size.x, SRC.size.y), tex, SRC,
                           p_col);
        out.xform(godot::Transform2D());
    }

    std::vector<Seen> seen() const {
        std::vector<Seen> out;
        godot::Transform2D xf;
        for (const kit::CanvasCmd &cmd : kit::canvas_log(ci)) {
            if (cmd.name == fxtest::XFORM) {
                xf = cmd.args[0];
            } else if (cmd.name == fxtest::REGION) {
                const godot::Rect2 dst = cmd.args[0];
                Seen s;
                if (godot::RID(cmd.args[1]) == tex) {
                    s.name = "weapon";
                } else {
                    const fxtest::Atlas::Seen which = atlas.which(cmd.args[2]);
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
    std::vector<Seen> seen_named(const std::string &p_name, bool p_hot = false) const {
        std::vector<Seen> out;
        for (const Seen &s : seen()) {
            if (s.name == p_name && s.hot == p_hot) out.push_back(s);
        }
        return out;
    }
};

} // namespace arsenaltest
