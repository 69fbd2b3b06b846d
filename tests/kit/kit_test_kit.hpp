#pragma once

// The fixture of the KitDraw tests, for every painter family: a KitDraw made by name; an FxDraw set up on
// a decoding atlas (every sprite the kit draws, each at its own place, so a source rectangle tells sprite,
// frame and layer); the shared art source, which counts its calls, and capture callables for `tri`,
// `dither` and `baked` (kit/art_source.hpp); and readers that decode a canvas log into what a viewer notices
// (sprites, rects, lines, polygons, circles) and compare two logs up to a translation. A painter's FxDraw
// calls are checked by drawing the expected FxDraw natives directly into a second canvas item and comparing
// the two logs.

#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"
#include "kit/kit_draw.hpp"

#include "../draw/fx_test_kit.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/errors.hpp"
#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kittest {

inline const char *const RECT = "canvas_item_add_rect";
inline const char *const TEX_RECT = "canvas_item_add_texture_rect";
inline const char *const LINE = "canvas_item_add_line";
inline const char *const POLYLINE = "canvas_item_add_polyline";
inline const char *const POLYGON = "canvas_item_add_polygon";
inline const char *const CIRCLE = "canvas_item_add_circle";

// Every sprite the kit painters draw by name, beside FxDraw's own families: name, frame size, frames.
struct KitSprite {
    const char *name;
    float w, h;
    int count;
};
inline const KitSprite KIT_SPRITES[] = {
    {"tongue", 6, 10, 4},     {"shard", 5, 5, 6},   {"wisp", 7, 7, 4},       {"heart", 7, 6, 1},
    {"bubble", 4, 4, 3},      {"thorn", 5, 7, 3},   {"reticle", 11, 11, 2},  {"gauntlet", 9, 7, 2},
    {"shield", 12, 14, 1},    {"crawler", 8, 5, 2}, {"mk_scorch", 16, 8, 1}, {"mk_soot", 14, 7, 1},
    {"meteor_rock", 9, 9, 4}, {"crystal", 5, 8, 3}, {"waxdrip", 3, 5, 4},    {"sigil", 13, 13, 4},
};

// The decoding atlas: FxDraw's families (the names its setup resolves) and the kit's sprites.
inline fxtest::Atlas kit_atlas() {
    fxtest::Atlas atlas;
    atlas.add("spark", 12, 12, 4, 8, 12);
    for (int s : {8, 16, 32}) atlas.add("ring_" + std::to_string(s), 2.0f * s, s, 4, 0, 100);
    for (int s : {8, 16, 32}) atlas.add("glow_" + std::to_string(s), 2.0f * s, 2.0f * s, 6, 6, 100);
    for (int s : {8, 16}) {
        atlas.add("star_" + std::to_string(s), s, s, 3);
        atlas.add("starx_" + std::to_string(s), s, s, 3);
    }
    atlas.add("star_dir", 12, 6, 3).add("star_3", 5, 5, 2).add("tracer", 16, 4, 1, 0, 100);
    atlas.add("smear", 34, 14, 4, 0, 100).add("smear_s", 18, 8, 4, 0, 100);
    atlas.add("chip", 3, 3, 2).add("rune", 7, 7, 8, 0, 100).add("pip", 3, 3, 1);
    atlas.add("billow_s", 6, 6, 5).add("billow_m", 10, 10, 5).add("billow_l", 16, 16, 5);
    atlas.add("mk_stain", 20, 10, 1).add("mk_dirt", 16, 8, 1);
    atlas.add("pillar_body", 16, 16, 3).add("pillar_base", 12, 6, 2);
    // The twister funnels of width 16 (FxDraw resolves them when set up with that width) and the skirts.
    atlas.add("tn_front_16", 16, 24, 4).add("tn_back_16", 16, 24, 4);
    for (int w : oskel::SKIRT_WIDTHS) atlas.add("tn_skirt_" + std::to_string(w), float(w), 6, 1);
    for (const KitSprite &s : KIT_SPRITES) atlas.add(s.name, s.w, s.h, s.count);
    return atlas;
}

// A sprite as the viewer sees it.
struct SeenSprite {
    std::string name;
    int frame = -1;
    bool hot = false;
    godot::Vector2 centre;
    godot::Vector2 size;
    double rotation = 0;
    godot::Color col;
};

// What a canvas log shows, command kind by command kind, transforms applied to sprite centres.
struct Picture {
    std::vector<SeenSprite> sprites;
    std::vector<godot::Rect2> rects;
    std::vector<godot::Color> rect_colors;
    std::vector<std::vector<godot::Vector2>> lines; // line, polyline and multiline points
    std::vector<std::vector<godot::Vector2>> polygons;
    std::vector<godot::Vector2> circles;
};

inline Picture picture_of(const std::vector<kit::CanvasCmd> &p_log, const fxtest::Atlas &p_atlas) {
    Picture out;
    godot::Transform2D xf;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name == fxtest::XFORM) {
            xf = cmd.args[0];
        } else if (cmd.name == fxtest::REGION) {
            const godot::Rect2 dst = cmd.args[0];
            const fxtest::Atlas::Seen seen = p_atlas.which(cmd.args[2]);
            out.sprites.push_back(SeenSprite{seen.name, seen.frame, seen.hot, xf.xform(dst.get_center()),
                                             dst.size, xf.get_rotation(), cmd.args[3]});
        } else if (cmd.name == RECT) {
            out.rects.push_back(xf.xform(godot::Rect2(cmd.args[0])));
            out.rect_colors.push_back(cmd.args[1]);
        } else if (cmd.name == LINE) {
            out.lines.push_back({cmd.args[0], cmd.args[1]});
        } else if (cmd.name == POLYLINE || cmd.name == fxtest::MULTILINE) {
            const godot::PackedVector2Array pts = cmd.args[0];
            out.lines.emplace_back(pts.ptr(), pts.ptr() + pts.size());
        } else if (cmd.name == POLYGON) {
            const godot::PackedVector2Array pts = cmd.args[0];
            out.polygons.emplace_back(pts.ptr(), pts.ptr() + pts.size());
        } else if (cmd.name == CIRCLE) {
            out.circles.push_back(cmd.args[0]);
        }
    }
    return out;
}

// Whether two logs hold the same commands, each argument equal or, for positions and rectangles, moved
// by p_shift. Reports the first difference.
::testing::AssertionResult same_up_to(const std::vector<kit::CanvasCmd> &p_a,
                                      const std::vector<kit::CanvasCmd> &p_b,
                                      const godot::Vector2 &p_shift = godot::Vector2());

using kit::ArtSheetDef;
using kit::ArtSource;
using kit::Capture;

class KitFixture : public ::testing::Test {
protected:
    godot::Variant kd;
    oskel::KitDraw *native = nullptr;
    godot::Variant fx;
    oskel::FxDraw *fx_native = nullptr;
    fxtest::Atlas atlas = kit_atlas();
    godot::Ref<godot::Texture2D> atlas_tex = godot::standin::make_texture(64000, 256);
    // The target, and a second canvas item for the expected FxDraw calls.
    godot::Node2D *node = nullptr;
    godot::Node2D *expect_node = nullptr;
    godot::Variant item;
    godot::Variant expect_item;
    godot::RID ci;
    godot::RID expect_ci;

    void SetUp() override;
    void TearDown() override;

    // setup(fx, art) through the binding.
    void link(const godot::Variant &p_art = godot::Variant()) { kit::call(kd, "setup", fx, p_art); }
    const std::vector<kit::CanvasCmd> &log() { return kit::canvas_log(ci); }
    const std::vector<kit::CanvasCmd> &expected_log() { return kit::canvas_log(expect_ci); }
    Picture picture() { return picture_of(log(), atlas); }
    // Draws p_draw's FxDraw natives into the second canvas item, for comparison with the painter's log.
    const std::vector<kit::CanvasCmd> &
    expect_fx(const std::function<void(oskel::FxDraw &, godot::Object *)> &p_draw);
    oskel::DrawRoute route() const { return oskel::DrawRoute(ci); }
    // Draws p_draw into a recorder (the target it is handed must stay empty) and replays the recording into
    // the second canvas item.
    void record_and_replay(const std::function<void(const godot::Variant &)> &p_draw);
    // A script may still hand on an object it has freed: p_paint given one draws what it draws given nil in
    // that place. Each case names what the object stands for; the log is cleared after each.
    struct GoneCase {
        const char *name;
        std::function<void(const godot::Variant &p_object)> paint;
    };
    void check_freed_as_missing(std::initializer_list<GoneCase> p_cases);
    // The painter drew something, and the same commands as p_expect draws directly; then clears the log.
    void check_fx(const std::function<void(oskel::FxDraw &, godot::Object *)> &p_expect) {
        EXPECT_FALSE(log().empty());
        EXPECT_TRUE(same_up_to(log(), expect_fx(p_expect)));
        kit::clear_canvas_log(ci);
    }
};

// The fixture with FxDraw linked and `tri` capturing every mesh it is handed.
class KitTriFixture : public KitFixture {
protected:
    Capture tri;

    void SetUp() override {
        KitFixture::SetUp();
        link();
        kit::call(kd, "set_helpers", tri.callable(), godot::Callable());
    }
};

} // namespace kittest
