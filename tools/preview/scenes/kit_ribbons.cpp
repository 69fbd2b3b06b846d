// KitDraw's ribbon telegraphs of enemy moves, one per row, at five moments each (the row caption names
// them); the `tri` helper draws each ribbon mesh as a triangle array into the canvas item.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace godot;

namespace {

// Also the length of Row::times. Raising it without extending the lists in the table leaves the
// new moments at 0, since missing initialisers are zero-filled.
constexpr int COLUMNS = 5;
// The offsets in the volley, lash and sights rows are written for this width: they reach 158, 156
// and 152 px from the cell's left edge, so a narrower cell would push them into the next one.
constexpr int CELL_W = 170;

struct Row {
    const char *caption;
    int height;
    // One value per column, in the unit that the row's own case expects: it is passed on as t,
    // except in the volley row, which converts it first.
    double times[COLUMNS];
};

} // namespace

OSKEL_PREVIEW_SCENE(kit_ribbons) {
    // The order of this table is tied to the switch below, which picks the painter by row index.
    // Inserting or moving a row means renumbering the cases, and a row appended without its own
    // case falls to the default and is drawn as mv_writing.
    const Row rows[] = {
        {"mv_cross sweep 1\nt 0, .25, .5, 1, 1.15", 110, {0, 0.25, 0.5, 1.0, 1.15}},
        {"mv_halo_fall fall 1\nk 0, .5, .9,\nfall +.1, +.4", 200, {0, 0.5, 0.9, 1.1, 1.4}},
        {"mv_sights\nt 0.1 .. 0.75", 110, {0.1, 0.3, 0.5, 0.65, 0.75}},
        {"mv_volley\ne .3, .8, 1, 1.3, 1.55", 120, {0.3, 0.8, 1.0, 1.3, 1.55}},
        {"mv_wings life 1\nt 0, .25, .5, .75, .95", 70, {0, 0.25, 0.5, 0.75, 0.95}},
        {"mv_lash\nt .02, .06, .1, .15, .2", 80, {0.02, 0.06, 0.1, 0.15, 0.2}},
        {"mv_writing wind 1\nk 0, .3, .6, 1, fade", 110, {0, 0.3, 0.6, 1.0, 1.2}},
    };
    std::vector<int> heights;
    for (const Row &r : rows) heights.push_back(r.height);
    // Rows differ in height, so their positions come from this list and not from a multiplication.
    // It is read at r + 1 for the captions, so it must hold one entry more than there are rows,
    // the last being the bottom edge.
    const std::vector<int> tops = preview::draw_sheet(ctx, CELL_W, COLUMNS, heights);
    const preview::KitPainter painter = preview::kit_painter();
    const Variant &kd = painter.kd;
    // Has to precede the loop, because the painters send their ribbon meshes through this helper.
    kit::call(kd, "set_helpers", kit::tri_drawer(), Callable());
    const Variant &ci = ctx.canvas;
    const Color col(0.95f, 0.45f, 0.2f), hot(1, 0.92f, 0.65f), deep(0.35f, 0.08f, 0.05f), ink(0.55f, 0.7f, 1);
    Array panes;
    for (const Color &c :
         {Color(0.5f, 0.8f, 1), Color(1, 0.55f, 0.75f), Color(0.6f, 1, 0.6f), Color(1, 0.85f, 0.4f)})
        panes.push_back(c);

    for (int r = 0; r < int(std::size(rows)); r++) {
        const Row &row = rows[r];
        for (int col_i = 0; col_i < COLUMNS; col_i++) {
            const double t = row.times[col_i];
            const float x0 = float(col_i * CELL_W), y0 = float(tops[size_t(r)]);
            const Vector2 mid(x0 + CELL_W / 2.0f, y0 + row.height / 2.0f);
            switch (r) {
            case 0:
                kit::call(
                    kd, "mv_cross", ci,
                    kit::dict(
                        {{"t", t}, {"sweep", 1.0}, {"c", mid + Vector2(0, 6)}, {"arm", 44.0}, {"a0", 0.0}}),
                    hot, panes);
                break;
            // With fall at 1.0, the last two times, 1.1 and 1.4, lie 0.1 and 0.4 past it, which
            // the caption writes as fall +.1 and +.4.
            case 1:
                kit::call(kd, "mv_halo_fall", ci,
                          kit::dict({{"t", t},
                                     {"fall", 1.0},
                                     {"c", Vector2(mid.x, y0 + row.height - 26)},
                                     {"a", 3.14159},
                                     {"r", 50.0}}),
                          col, hot, 1.4);
                break;
            case 2: {
                Array marks;
                // Five marks 34 px apart, at x 16, 50, 84, 118 and 152 of the cell.
                for (int i = 0; i < 5; i++) {
                    marks.push_back(kit::fake(kit::dict(
                        {{"pos", Vector2(x0 + 16 + 34 * i, y0 + 96)}, {"r", 6.0}, {"dead", false}})));
                }
                const Ref<kit::Fake> mover = kit::fake(kit::dict({{"data", kit::dict({{"marks", marks}})}}));
                kit::call(kd, "mv_sights", ci, kit::dict({{"m", mover}, {"t", t}}), Vector2(mid.x, y0 + 14),
                          0.3 * col_i, Color(1, 0.2f, 0.25f, 0.9f));
                break;
            }
            case 3: {
                Array paths, path;
                // The path's first element is its fire time, 1; the points follow it.
                path.push_back(1.0);
                for (const Vector2 &p : {Vector2(12, 100), Vector2(85, -40), Vector2(158, 100)})
                    path.push_back(Vector2(x0, y0) + p);
                paths.push_back(path);
                // e = (t - fire + 0.2) / 0.2 with fire time 1.
                const Ref<kit::Fake> mover =
                    kit::fake(kit::dict({{"data", kit::dict({{"paths", paths}})}, {"t", 0.8 + 0.2 * t}}));
                // The row's times are values of e, so the mover's t is the formula inverted: e 0.3
                // gives t 0.86, and e 1.55 gives 1.11, after the fire time.
                kit::call(kd, "mv_volley", ci, kit::dict({{"m", mover}}), col, hot, deep);
                break;
            }
            case 4:
                // The same t serves as elapsed time and as the last argument; with life at 1.0,
                // elapsed time and fraction of life are equal.
                kit::call(
                    kd, "mv_wings", ci,
                    kit::dict(
                        {{"t", t}, {"life", 1.0}, {"c", Vector2(mid.x, y0 + row.height - 12)}, {"k", 2.0}}),
                    col, hot, t);
                break;
            case 5:
                kit::call(kd, "mv_lash", ci,
                          kit::dict({{"t", t},
                                     {"a", Vector2(x0 + 14, y0 + 60)},
                                     {"b", Vector2(x0 + 156, y0 + 30)},
                                     {"bend", 22.0}}),
                          col, hot);
                break;
            // Row 6, the last in the table. Since wind is 1.0, t equals the k named in the
            // caption, and the final 1.2 runs past the wind to show the fade.
            default:
                kit::call(kd, "mv_writing", ci, kit::dict({{"wind", 1.0}, {"t", t}, {"r", 40.0}, {"c", mid}}),
                          col, ink, t);
                break;
            }
        }
        ctx.captions.rows.push_back({row.caption, tops[size_t(r)], tops[size_t(r) + 1]});
    }
    ctx.captions.title = "kit_ribbons: the ribbon telegraphs of enemy moves, five moments per row";
    for (int c = 0; c < COLUMNS; c++) {
        // Columns are only numbered because the times differ from row to row; the row captions
        // give the values.
        ctx.captions.columns.push_back({"moment " + std::to_string(c + 1), c * CELL_W, (c + 1) * CELL_W});
    }
    ctx.save();
}
