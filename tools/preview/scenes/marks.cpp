// The status marks at enemies' feet, as the scripts draw them: enemies made and set by name, grouped by
// group_glow_marks and drawn by draw_marks through FxDraw on the shared preview atlas, each over a plain
// figure so the feet can be seen, scaled x3.
//
// Rows: frozen, burning, poisoned, cursed, all four. Columns: a small body (mark width 10) and a large one
// (width 20), each at w_time 0, 0.25, 0.5 and 0.75 s.

#include "effect_sheet.hpp"
#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/fake.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <string>

using namespace godot;

namespace {

constexpr int CELL_W = 40, CELL_H = 44;
constexpr int ROWS = 5, COLUMNS = 8;
constexpr int SCALE = 3;
const char *const ROW_NAMES[ROWS] = {"frozen", "burning", "poisoned", "cursed", "all four"};
const double TIMES[4] = {0.0, 0.25, 0.5, 0.75};

} // namespace

OSKEL_PREVIEW_SCENE(marks) {
    const int width = CELL_W * COLUMNS, height = CELL_H * ROWS;
    RenderingServer *rs = RenderingServer::get_singleton();
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(width), float(height)), Color(0.2f, 0.22f, 0.2f, 1),
                             false);
    for (int c = 1; c < COLUMNS; c++)
        rs->canvas_item_add_rect(ctx.ci, Rect2(float(CELL_W * c), 0, 1, float(height)),
                                 Color(0.15f, 0.16f, 0.15f, 1), false);

    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, texture);
    const Ref<kit::Fake> art = kit::fake();
    const Variant se = kit::make("SimEnemies");
    kit::call(se, "setup_looks", Variant(art));

    const char *const statuses[4] = {"freeze", "burn", "poison", "curse"};
    for (int col = 0; col < COLUMNS; ++col) {
        Array queue;
        const double r = col < 4 ? 4.0 : 10.0;
        for (int row = 0; row < ROWS; ++row) {
            const Vector2 feet(float(CELL_W * col + CELL_W / 2), float(CELL_H * row + CELL_H - 8));
            // The plain figure the marks stand at: a body of the enemy's width above its feet.
            rs->canvas_item_add_rect(
                ctx.ci, Rect2(feet.x - float(r), feet.y - float(2 * r + 4), float(2 * r), float(2 * r + 4)),
                Color(0.45f, 0.45f, 0.5f, 1), false);
            const Variant e = kit::make("EnemyRef");
            kit::set(e, "pos", feet);
            kit::set(e, "r", r);
            kit::set(e, "seed", 0.37 * row);
            for (int k = 0; k < 4; ++k) {
                if (row == k || row == 4) kit::set(e, statuses[k], 1.0);
            }
            queue.push_back(e);
        }
        const double t = TIMES[col % 4];
        const Array set = kit::call(se, "group_glow_marks", queue, Array(), false, t);
        kit::call(se, "draw_marks", ctx.canvas, fx, set[0], set[1], set[2], t);
    }
    kit::call(se, "setup_looks", Variant());

    ctx.width = width;
    ctx.height = height;
    const kit::Image picture = preview::scaled_picture(kit::rasterize(ctx.ci, width, height), SCALE);
    ctx.captions.title = "marks: group_glow_marks and draw_marks through FxDraw, x3";
    for (int c = 0; c < COLUMNS; ++c) {
        const std::string caption =
            std::string(c < 4 ? "w 10" : "w 20") + "\nt " + std::to_string(TIMES[c % 4]).substr(0, 4);
        ctx.captions.columns.push_back({caption, c * CELL_W * SCALE, (c + 1) * CELL_W * SCALE});
    }
    for (int r = 0; r < ROWS; ++r)
        ctx.captions.rows.push_back({ROW_NAMES[r], r * CELL_H * SCALE, (r + 1) * CELL_H * SCALE});
    ctx.save(picture);
}
