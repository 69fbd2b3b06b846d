// GunMechCore.draw with the shared synthetic atlas (preview_atlas.hpp), on a dark ground. Every cell holds
// its own GunMechCore with one object, stepped once by the cell's clock, so the clock and the object's age
// are the same number.
//
// Upper block, one row per rope look (`el` 0 to 7, then 12, the cool chain), each rope 80 px from the hero
// point (grey dot) to a shot: pass 0 at clock 0.10 (still fading in), 0.35 and 0.60, pass 1 alone at 0.35
// (only `el` 1 and 5 glow), and both passes at 0.35. Lower block: a stuck charge on an enemy (the red
// circle) at 10 %, 50 % and 80 % of its fuse, a vortex and a tornado at 10 %, 50 % and 90 % of their life
// (fade-in, full, fade-out), body and glow passes composed.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 110;
constexpr int ROPE_H = 34;
constexpr int OBJECT_H = 70;
constexpr int COLUMNS = 5;
const int64_t ROPE_LOOKS[] = {0, 1, 2, 3, 4, 5, 6, 7, 12};
constexpr int ROPE_ROWS = 9;
// The sheet is shown at twice its size: the looks are one-pixel lines and dots.
constexpr int ZOOM = 2;

PackedColorArray palette() {
    PackedColorArray pal;
    for (const Color &c : {Color(1.0f, 0.45f, 0.15f), Color(0.35f, 0.9f, 0.5f), Color(0.5f, 0.6f, 1.0f)})
        pal.push_back(c);
    return pal;
}

} // namespace

OSKEL_PREVIEW_SCENE(gun_mech) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, texture);
    const PackedColorArray pal = palette();
    ctx.width = CELL_W * COLUMNS;
    ctx.height = ROPE_H * ROPE_ROWS + OBJECT_H * 3;
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.07f, 0.08f, 0.11f));

    Array keep; // shots and enemies live until the picture is saved
    struct RopeColumn {
        const char *caption;
        double clock;
        std::vector<int64_t> passes;
    };
    const RopeColumn rope_columns[COLUMNS] = {{"pass 0\nclock 0.10", 0.10, {0}},
                                              {"pass 0\nclock 0.35", 0.35, {0}},
                                              {"pass 0\nclock 0.60", 0.60, {0}},
                                              {"pass 1\nclock 0.35", 0.35, {1}},
                                              {"both\nclock 0.35", 0.35, {0, 1}}};
    for (int row = 0; row < ROPE_ROWS; row++) {
        for (int col = 0; col < COLUMNS; col++) {
            const Vector2 hero(float(col * CELL_W + 14), float(row * ROPE_H + ROPE_H / 2 + 6));
            const Variant shot = kit::make("ShotRef");
            kit::set(shot, "pos", hero + Vector2(78, -16));
            kit::set(shot, "life", 10.0);
            keep.push_back(shot);
            const Variant core = kit::make("GunMechCore");
            kit::call(core, "setup", fx);
            kit::call(core, "rope_add", Variant(), shot, ROPE_LOOKS[row], pal, 11 + row);
            kit::call(core, "step", rope_columns[col].clock, hero);
            rs->canvas_item_add_rect(ctx.ci, Rect2(hero - Vector2(1, 1), Vector2(3, 3)),
                                     Color(0.6f, 0.6f, 0.65f));
            for (int64_t pass : rope_columns[col].passes) kit::call(core, "draw", ctx.canvas, pass, hero);
        }
    }

    const int top = ROPE_H * ROPE_ROWS;
    const double life[3] = {0.1, 0.5, 0.9};
    const double burnt[3] = {0.1, 0.5, 0.8};
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) {
            const Vector2 centre(float(col * CELL_W + CELL_W / 2),
                                 float(top + row * OBJECT_H + OBJECT_H / 2));
            const Variant core = kit::make("GunMechCore");
            kit::call(core, "setup", fx);
            double dt = life[col];
            if (row == 0) {
                const Variant host = kit::make("EnemyRef");
                kit::set(host, "pos", centre + Vector2(0, 8));
                keep.push_back(host);
                rs->canvas_item_add_circle(ctx.ci, centre, 8, Color(0.7f, 0.3f, 0.3f));
                kit::call(core, "stuck_add", host, centre + Vector2(0, 2), Vector2(0, -6),
                          Vector2(0.8f, 0.6f), 1.0, 0, pal, 5);
                dt = burnt[col];
            } else if (row == 1) {
                kit::call(core, "vortex_add", centre, 26.0, 1.0, 0, pal, 7);
            } else {
                kit::call(core, "tornado_add", centre + Vector2(0, 20), 18.0, 1.0, 0.3, 0.0, 0.0, true, pal,
                          3);
            }
            kit::call(core, "step", dt, Vector2());
            kit::call(core, "draw", ctx.canvas, 0, Vector2());
            kit::call(core, "draw", ctx.canvas, 1, Vector2());
        }
    }
    for (int k = 1; k < COLUMNS; k++)
        rs->canvas_item_add_rect(ctx.ci, Rect2(float(k * CELL_W), 0, 1, float(ctx.height)),
                                 Color(0.2f, 0.22f, 0.3f));
    for (int k = 1; k <= ROPE_ROWS + 2; k++) {
        const int y = k <= ROPE_ROWS ? k * ROPE_H : top + (k - ROPE_ROWS) * OBJECT_H;
        rs->canvas_item_add_rect(ctx.ci, Rect2(0, float(y), float(ctx.width), 1), Color(0.2f, 0.22f, 0.3f));
    }

    ctx.captions.title =
        "gun_mech: ropes by el and pass, then charges, vortexes and tornadoes over their life";
    for (int col = 0; col < COLUMNS; col++) {
        const std::string lower = col < 3 ? std::string("\n(lower: ") +
                                                (col == 0   ? "10%"
                                                 : col == 1 ? "50%"
                                                            : "90%/80%") +
                                                ")"
                                          : "";
        ctx.captions.columns.push_back(
            {rope_columns[col].caption + lower, col * CELL_W * ZOOM, (col + 1) * CELL_W * ZOOM});
    }
    for (int row = 0; row < ROPE_ROWS; row++)
        ctx.captions.rows.push_back(
            {"el " + std::to_string(ROPE_LOOKS[row]), row * ROPE_H * ZOOM, (row + 1) * ROPE_H * ZOOM});
    const char *const objects[3] = {"stuck\ncharge", "vortex", "tornado"};
    for (int row = 0; row < 3; row++)
        ctx.captions.rows.push_back(
            {objects[row], (top + row * OBJECT_H) * ZOOM, (top + (row + 1) * OBJECT_H) * ZOOM});
    ctx.save_zoomed(ZOOM);
}
