// FxItems over an item's life: one store per column, filled with the same items and motes (life 1) and
// stepped to 0, 0.15, 0.35, 0.55, 0.75 and 0.95 of it, then painted in its four layers through FxDraw on the
// shared synthetic atlas, on a dark ground.
//
// Rows, top to bottom: a decal; a puff; a ground glow; top glows of radius 10 and 40 (the big one dimmed);
// an arc; a ring of width 5 and one of width 6 with its inner echo; a beam; a streak; motes of sizes 1 to 8
// with trails, fading out by dithering.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdio>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 72;
constexpr int CELL_H = 48;
constexpr double AGES[] = {0, 0.15, 0.35, 0.55, 0.75, 0.95};
constexpr int COLUMNS = int(sizeof(AGES) / sizeof(AGES[0]));
const char *const ROWS[] = {"decal",         "puff",   "ground glow", "top glow r 10",
                            "top glow r 40", "arc",    "ring w 5",    "ring w 6 echo",
                            "beam",          "streak", "motes 1-8"};
constexpr int ROW_COUNT = int(sizeof(ROWS) / sizeof(ROWS[0]));

const Color FIRE(1, 0.6f, 0.2f, 1);
const Color WHITE(1, 1, 1, 1);

void fill(const Variant &p_items, float p_x) {
    auto at = [p_x](int p_row, float p_dx, float p_dy) {
        return Vector2(p_x + p_dx, float(p_row * CELL_H) + p_dy);
    };
    kit::call(p_items, "add_decal", 1, at(0, 36, 24), 14.0, 1.0, Color(0.25f, 0.12f, 0.1f, 1), 0.5);
    kit::call(p_items, "add_puff", 1, at(1, 30, 28), 7.0, Color(0.7f, 0.7f, 0.75f, 0.8f), 1.0,
              Vector2(12, -10), 2.0);
    kit::call(p_items, "add_glow", 1, at(2, 36, 24), 18.0, Color(0.4f, 0.8f, 1, 1), 1.0, 0.5, 1.4, true, 0.1);
    kit::call(p_items, "add_glow", 1, at(3, 36, 24), 10.0, FIRE, 1.0, 1.0, 1.5, false, 0.0);
    kit::call(p_items, "add_glow", 1, at(4, 36, 24), 40.0, FIRE, 1.0, 0.6, 1.0, false, 0.0);
    kit::call(p_items, "add_arc", 1, at(5, 36, 30), -2.6, -0.4, 20.0, 5.0, FIRE, WHITE, 0.6, 1.0, 0.3, 4.0,
              0.8);
    kit::call(p_items, "add_ring", 1, at(6, 36, 24), 4.0, 22.0, 1.0, 5.0, Color(0.5f, 0.9f, 1, 1), WHITE, 0.6,
              0.0, 2.0);
    kit::call(p_items, "add_ring", 1, at(7, 36, 24), 4.0, 22.0, 1.0, 6.0, Color(0.5f, 0.9f, 1, 1), WHITE, 0.6,
              0.0, 2.0);
    kit::call(p_items, "add_beam", 1, at(8, 36, 44), 40.0, 6.0, 1.0, Color(1, 0.9f, 0.5f, 1),
              Color(1, 1, 1, 0.6f), 0.1);
    kit::call(p_items, "add_streak", 1, at(9, 6, 30), at(9, 66, 18), 2.0, 1.0, WHITE, Color(1, 0.8f, 0.4f, 1),
              0.3);
    for (int size = 1; size <= 8; size++) {
        kit::call(p_items, "add_mote", at(10, float(4 + size * 8), 20), Vector2(6, 14), 1.0, double(size),
                  FIRE, Color(0.6f, 0.15f, 0.3f, 1), 0.5, 0.0, 0.4, 100);
    }
}

} // namespace

OSKEL_PREVIEW_SCENE(fxitems) {
    ctx.width = CELL_W * COLUMNS;
    ctx.height = CELL_H * ROW_COUNT;
    RenderingServer *rs = RenderingServer::get_singleton();
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.08f, 0.08f, 0.11f, 1), false);
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, texture);
    kit::call(fx, "set_clock", 0.0);
    // The stores live until the picture is saved: each frees its pooled multimeshes when it goes.
    std::vector<Variant> stores;
    for (int col = 0; col < COLUMNS; col++) {
        const Variant items = stores.emplace_back(kit::make("FxItems"));
        if (items.get_type() == Variant::NIL) {
            fprintf(stderr, "fxitems: the library registers no FxItems\n");
            return;
        }
        kit::call(items, "setup", fx);
        const float x = float(col * CELL_W);
        fill(items, x);
        kit::call(items, "step", AGES[col]);
        kit::call(items, "draw_lit", ctx.canvas, 0, 2);
        kit::call(items, "draw_ground", ctx.canvas, 0.0);
        kit::call(items, "draw_smoke", ctx.canvas, 0, 2);
        kit::call(items, "draw_top", ctx.canvas, 0.0, 0);
        char label[32];
        snprintf(label, sizeof(label), "age %.2f", AGES[col]);
        ctx.captions.columns.push_back({label, int(x), int(x) + CELL_W});
    }
    for (int row = 0; row < ROW_COUNT; row++)
        ctx.captions.rows.push_back({ROWS[row], row * CELL_H, (row + 1) * CELL_H});
    ctx.captions.title = "fxitems: FxItems layers at fractions of an item's life";
    ctx.save();
}
