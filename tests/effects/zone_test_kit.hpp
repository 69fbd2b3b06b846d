#pragma once

// The fixture of the ZoneDraw tests: the painter fixture on an atlas of the hazards' sprites, with readers
// of what the log shows.

#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"
#include "effects/zone_draw.hpp"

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
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zonetest {

inline const char *const RECT = "canvas_item_add_rect";
inline const char *const LINE = "canvas_item_add_line";

// The hazards' own sprites and the FxDraw families their routines reach (glows, the diagonal star, runes).
inline fxtest::Atlas zone_atlas(bool p_with_trap = true) {
    fxtest::Atlas atlas;
    atlas.add("crystal", 5, 8, 3, 0, 100);
    if (p_with_trap) atlas.add("trap", 12, 10, 8);
    atlas.add("meteor_tail", 9, 20, 4, 8, 100).add("meteor_rock", 9, 9, 4, 8);
    atlas.add("keg_air", 10, 12, 4).add("flask_air", 6, 8, 4);
    atlas.add("glow_4", 8, 8, 6, 6, 100).add("glow_16", 32, 32, 6, 6, 100);
    atlas.add("starx_8", 8, 8, 3).add("starx_16", 16, 16, 3);
    atlas.add("rune", 7, 7, 8, 0, 100).add("star_3", 5, 5, 2);
    return atlas;
}

class ZoneFixture : public fxtest::PainterFixture<oskel::ZoneDraw> {
protected:
    ZoneFixture()
        : PainterFixture("ZoneDraw", zone_atlas(), fxtest::sizes({4, 16}), fxtest::sizes({8, 16})) {}

    godot::Variant &zd = drawer;

    ::testing::AssertionResult drew_expected() { return fxtest::same_log(log(), expected()); }

    // Where the expected commands go: the FxDraw natives that take the canvas item object, those that take
    // its RID, and the direct commands.
    godot::Object *expect_obj() const { return expect_node; }
    oskel::FxDraw &efx() const { return *fx_native; }

    std::vector<fxtest::Seen> seen() { return fxtest::seen_blits(log(), atlas); }
    std::vector<fxtest::Seen> seen_named(const std::string &p_name, bool p_hot = false) {
        std::vector<fxtest::Seen> out;
        for (const fxtest::Seen &s : seen()) {
            if (s.name == p_name && s.hot == p_hot) out.push_back(s);
        }
        return out;
    }
    std::vector<kit::CanvasCmd> named(const char *p_name) {
        std::vector<kit::CanvasCmd> out;
        for (const kit::CanvasCmd &cmd : log()) {
            if (cmd.name == p_name) out.push_back(cmd);
        }
        return out;
    }
};

} // namespace zonetest
