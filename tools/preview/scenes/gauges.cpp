// ZoneDraw's gauges. The first six rows are progress arcs (radii 6, 12 and 20, thickness 1 and 2) across
// k 0 to 1 with a dotted track, in full light; the seventh repeats the 12-pixel thick arc under a dim blue
// ambient, which the unlit colour rule takes out again. Then dashed rings of 4, 8 and 12 dashes at three
// spins, threads of width 1 and 3, strings at k 0, 0.5 and 1 at three times, and mounds of 4, 8 and 16 rows.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 5;
constexpr int CELL_W = 90;
constexpr int ROW_H = 60;

} // namespace

OSKEL_PREVIEW_SCENE(gauges) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    const Variant zd = kit::make("ZoneDraw");
    kit::call(zd, "setup", fx);
    const Variant ci = ctx.canvas;
    const Color col(1.0f, 0.72f, 0.3f, 0.95f);
    const Color light(1, 1, 1, 1), dim(0.4f, 0.45f, 0.7f, 1);

    std::vector<std::string> rows;
    for (int r : {6, 12, 20}) {
        for (int th : {1, 2}) rows.push_back("arc r " + std::to_string(r) + " th " + std::to_string(th));
    }
    rows.push_back("arc r 12 th 2\ndim ambient");
    rows.push_back("dashed rings\nn 4 / 8 / 12\nspin 0 / 0.4");
    rows.push_back("threads\nwd 1 / wd 3");
    rows.push_back("strings k 0\nt 0 / 0.1 / 0.2");
    rows.push_back("strings k 0.5");
    rows.push_back("strings k 1");
    rows.push_back("mounds\n4 / 8 / 16 rows");
    ctx.width = CELL_W * COLUMNS;
    ctx.height = ROW_H * int(rows.size());
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.12f, 0.12f, 0.16f));
    const auto centre = [](int p_row, int p_col) {
        return Vector2(float(p_col * CELL_W) + CELL_W / 2.0f, float(p_row * ROW_H) + ROW_H / 2.0f);
    };

    int row = 0;
    for (int r : {6, 12, 20}) {
        for (int th : {1, 2}) {
            for (int c = 0; c < COLUMNS; c++)
                kit::call(zd, "gauge_arc", ci, centre(row, c), double(r), 0.6 * r, 0.25 * c, col, th, 0.6,
                          light);
            row++;
        }
    }
    // Under a dim ambient the scene's lighting would darken the gauge; here it only shows the brightened
    // colours the rule hands the lighting.
    for (int c = 0; c < COLUMNS; c++)
        kit::call(zd, "gauge_arc", ci, centre(row, c), 12.0, 7.2, 0.25 * c, Color(0.5f, 0.35f, 0.15f, 0.95f),
                  2, 0.6, dim);
    row++;
    // Dashed rings: columns are (n, spin) pairs.
    const int ring_n[COLUMNS] = {4, 8, 12, 8, 12};
    const double ring_spin[COLUMNS] = {0.0, 0.0, 0.0, 0.4, 0.8};
    for (int c = 0; c < COLUMNS; c++)
        kit::call(zd, "gauge_dashed_ring", ci, centre(row, c), 20.0, 0.55, col, ring_spin[c], ring_n[c],
                  light);
    row++;
    for (int c = 0; c < 2; c++) {
        PackedVector2Array pts;
        const Vector2 at = centre(row, c * 2) - Vector2(35, 0);
        for (int i = 0; i < 8; i++) pts.push_back(at + Vector2(10.0f * i, 12.0f * float((i % 3) - 1)));
        kit::call(zd, "gauge_thread", ci, pts, col, c == 0 ? 1.0 : 3.0, light);
    }
    row++;
    for (double k : {0.0, 0.5, 1.0}) {
        for (int c = 0; c < 3; c++) {
            const Vector2 at = centre(row, c) - Vector2(38, 10);
            kit::call(zd, "gauge_string", ci, at, at + Vector2(76, 20), col, k, 0.1 * c, light);
        }
        row++;
    }
    const int mound_rows[3] = {4, 8, 16};
    for (int c = 0; c < 3; c++) {
        kit::call(zd, "gauge_mound", ci, centre(row, c) + Vector2(0, 20), double(mound_rows[c]), 16.0,
                  Color(0.55f, 0.42f, 0.3f, 1), Color(0.3f, 0.22f, 0.15f, 1), Color(0.85f, 0.75f, 0.55f, 1));
    }

    for (int c = 0; c < COLUMNS; c++) {
        ctx.captions.columns.push_back(
            {"k " + std::to_string(c * 25 / 100) + "." + std::to_string(c * 25 % 100), c * CELL_W,
             (c + 1) * CELL_W});
    }
    for (size_t r = 0; r < rows.size(); r++)
        ctx.captions.rows.push_back({rows[r], int(r) * ROW_H, int(r + 1) * ROW_H});
    ctx.captions.title = "gauges: ZoneDraw arcs (columns: k), rings, threads, strings, mounds";
    ctx.save();
}
