#pragma once

// The fixture of the ArsenalDraw tests: an ArsenalDraw and an FxDraw made by name, the FxDraw set up on a
// decoding atlas (each sprite at its own place, so a source rectangle tells sprite, frame and layer), a
// small weapon texture, and two canvas items: the one the method draws into and one for the commands the
// test expects, issued directly through FxDraw's natives and the routing helper. The two logs must match
// command for command.

#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"
#include "effects/arsenal_draw.hpp"

#include "painter_test_kit.hpp"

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

using fxtest::sizes;

using fxtest::same_log;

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

using Seen = fxtest::Seen;

class ArsenalFixture : public fxtest::PainterFixture<oskel::ArsenalDraw> {
protected:
    ArsenalFixture() : PainterFixture("ArsenalDraw", arsenal_atlas(), sizes({4, 8}), sizes({6})) {}

    godot::Variant &ad = drawer;
    godot::Ref<godot::Texture2D> weapon = godot::standin::make_texture(16, 16);
    godot::RID tex = weapon->get_rid();

    // The weapon region drawn as the Part's weapon blit does, into the expected log.
    void expect_weapon(const godot::Color &p_col, const godot::Vector2 &p_pos, double p_rot, double p_scale) {
        const oskel::DrawRoute out = expect_route();
        const float s = float(p_scale);
        out.xform(godot::Transform2D(float(p_rot), godot::Vector2(s, s), 0, p_pos.round()));
        out.texture_region(godot::Rect2(-SRC.size.x / 2, -SRC.size.y / 2, SRC.size.x, SRC.size.y), tex, SRC,
                           p_col);
        out.xform(godot::Transform2D());
    }

    std::vector<Seen> seen() const { return fxtest::seen_blits(kit::canvas_log(ci), atlas, tex, "weapon"); }
    std::vector<Seen> seen_named(const std::string &p_name, bool p_hot = false) const {
        std::vector<Seen> out;
        for (const Seen &s : seen()) {
            if (s.name == p_name && s.hot == p_hot) out.push_back(s);
        }
        return out;
    }
};

} // namespace arsenaltest
