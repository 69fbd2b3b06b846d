// KitDraw's sprite, pixel and polygon telegraphs of enemy moves, one per row, at five moments: 0.1, 0.5 and
// 1.0 of the wind-up (or of the window, the pull or the duration), half-way through the hold or sweep, and
// inside the final fade. The dazzle has three Fake targets, one of them dead. The `dither` helper answers a
// 4 x 4 texture of the bayer4 pattern at the level, and the picture repeats polygon textures as the game's
// canvas items do, so the glass panes show their dither.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "draw/quad_batch.hpp"

#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <string>
#include <utility>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 5;
constexpr int CELL_W = 170;

// White where bayer4 is below the level, clear elsewhere.
Ref<Texture2D> dither_texture(int p_level) {
    // Starts as all zeros, so the texels skipped below stay fully transparent.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    for (int i = 0; i < 16; i++) {
        // The comparison is strict: with the usual Bayer thresholds 0 to 15, level 0 leaves every
        // texel clear, level 8 fills half of them and level 16 fills all.
        if (oskel::bayer4[i] >= p_level) continue;
        for (int c = 0; c < 4; c++) rgba[size_t(i) * 4 + size_t(c)] = 255;
    }
    return standin::make_texture(4, 4, rgba);
}

Array colors(std::initializer_list<Color> p_colors) {
    Array out;
    for (const Color &c : p_colors) out.push_back(c);
    return out;
}

// One line of the sheet. The times are in the figure's own seconds, not fractions of its wind-up,
// and each row picks its own five.
struct Row {
    const char *caption;
    int height;
    double times[COLUMNS];
};

} // namespace

// The table sets the layout and the clocks, the switch turns each row and time into one KitDraw
// call, and the material at the end decides how the polygon textures are sampled when the sheet is
// saved.
OSKEL_PREVIEW_SCENE(kit_moves) {
    // A row's index selects its case in the switch below, so reordering this table means
    // reordering the cases. Times need not ascend: the fall warning goes from 1.9 back to 1.5 for
    // the fourth column and then to 1.97.
    const Row rows[] = {
        {"mv_fall_warning\nwindow 2 s", 110, {0.3, 1.0, 1.9, 1.5, 1.97}},
        {"mv_dazzle blind 0.5\n3 foes, 1 dead", 70, {0.05, 0.25, 0.5, 0.3, 0.55}},
        {"mv_pull pull 1", 110, {0.1, 0.5, 1.0, 0.8, 1.06}},
        {"mv_names", 110, {0.1, 0.5, 1.0, 1.5, 2.0}},
        {"mv_lane wind 1", 70, {0.1, 0.5, 1.0, 1.1, 1.2}},
        {"mv_lantern\nwind 1, end 3", 170, {0.1, 0.5, 1.0, 2.0, 2.9}},
        {"mv_wave dur 1", 120, {0.1, 0.3, 0.5, 0.7, 0.9}},
        {"mv_moon\nwind 1, end 3", 120, {0.1, 0.5, 1.0, 2.0, 2.85}},
        {"mv_rose\nwind 1, hold 1", 100, {0.1, 0.5, 1.0, 1.5, 2.1}},
        {"mv_glass\nwind 1, sweep 1", 100, {0.1, 0.5, 1.0, 1.5, 2.3}},
    };
    std::vector<int> heights;
    for (const Row &r : rows) heights.push_back(r.height);
    // Rows differ in height, so their y positions come from this list. It must hold one entry more
    // than there are rows, because each caption reads the next top as its own bottom.
    const std::vector<int> tops = preview::draw_sheet(ctx, CELL_W, COLUMNS, heights);
    const preview::KitPainter painter = preview::kit_painter();
    // A reference into painter, which therefore has to stay a named local for as long as kd is
    // used.
    const Variant &kd = painter.kd;
    std::vector<Ref<Texture2D>> dithers;
    // Seventeen textures, one for each level from 0 to 16, made once so that the helper only looks
    // them up.
    for (int level = 0; level <= 16; level++) dithers.push_back(dither_texture(level));
    // The lambda captures its own copy of the list, whose Refs keep the textures alive. A call
    // without arguments counts as level 0. The range check comes before the index, so a level such
    // as -1 or 17 gives a null Variant and never reads outside the list.
    kit::call(kd, "set_helpers", Callable(), kit::callable([dithers](const std::vector<Variant> &p_args) {
                  const int64_t level = p_args.empty() ? 0 : int64_t(p_args[0]);
                  return level >= 0 && level <= 16 ? Variant(dithers[size_t(level)]) : Variant();
              }));
    const Variant &ci = ctx.canvas;
    const Color gold(1.0f, 0.8f, 0.35f), hot(1, 0.95f, 0.75f), bronze(0.8f, 0.55f, 0.25f),
        ink(0.6f, 0.75f, 1);
    const Array jewels = colors({Color(0.8f, 0.15f, 0.25f), Color(0.2f, 0.5f, 0.9f),
                                 Color(0.25f, 0.8f, 0.35f), Color(0.85f, 0.7f, 0.2f)});
    // Paler tints of the jewel colours in the same order: red, blue, green, gold. Keep the two
    // lists in step when editing either.
    const Array lights =
        colors({Color(1, 0.6f, 0.65f), Color(0.6f, 0.85f, 1), Color(0.7f, 1, 0.7f), Color(1, 0.95f, 0.6f)});
    const Array panes =
        colors({Color(0.55f, 0.8f, 1), Color(0.8f, 0.55f, 1), Color(0.6f, 1, 0.8f), Color(1, 0.85f, 0.55f)});

    for (int r = 0; r < int(std::size(rows)); r++) {
        const Row &row = rows[r];
        for (int col = 0; col < COLUMNS; col++) {
            const double t = row.times[col];
            const float x0 = float(col * CELL_W), y0 = float(tops[size_t(r)]);
            // The middle of the cell, the anchor for round figures. Those that hang, stand or
            // travel work out their own point from x0 and y0.
            const Vector2 mid(x0 + CELL_W / 2.0f, y0 + row.height / 2.0f);
            switch (r) {
            case 0:
                // The angle of -1.57 is a quarter turn, pointing up because y grows downwards. At
                // the last time, 1.97, only 0.03 s of the window are left.
                kit::call(
                    kd, "mv_fall_warning", ci,
                    kit::dict({{"from", 0.0}, {"to", 2.0}, {"t", t}, {"c", mid}, {"a", -1.57}, {"r", 48.0}}),
                    1.2);
                break;
            case 1: {
                Array blind;
                // Three targets at 40, 85 and 130 px from the cell's left edge; the middle one is
                // dead. They are built anew for each column, so no state carries over between
                // moments.
                for (int i = 0; i < 3; i++) {
                    blind.push_back(kit::fake(kit::dict(
                        {{"pos", Vector2(x0 + 40 + 45 * i, y0 + 60)}, {"r", 8.0}, {"dead", i == 1}})));
                }
                // The figure is given the mover, not the targets, so the list is nested under the
                // mover's "data" as "blind".
                const Ref<kit::Fake> mover = kit::fake(kit::dict({{"data", kit::dict({{"blind", blind}})}}));
                kit::call(kd, "mv_dazzle", ci, kit::dict({{"m", mover}, {"t", t}}), 0.5);
                break;
            }
            case 2:
                // The pull lasts 1 s, so the final time of 1.06 lies just after its end.
                kit::call(kd, "mv_pull", ci, kit::dict({{"t", t}, {"c", mid}, {"r", 48.0}}), 1.0, bronze,
                          hot);
                break;
            case 3:
                kit::call(kd, "mv_names", ci, kit::dict({{"t", t}, {"c", mid + Vector2(0, 20)}, {"r", 40.0}}),
                          ink);
                break;
            case 4:
                // The lane starts 6 px inside the cell and runs to the right, unlike the figures
                // centred on mid.
                kit::call(
                    kd, "mv_lane", ci,
                    kit::dict(
                        {{"wind", 1.0}, {"t", t}, {"dir", Vector2(1, 0)}, {"c", Vector2(x0 + 6, mid.y)}}),
                    gold, hot, 70.0, 2.0, 14.0);
                break;
            case 5:
                // Anchored 10 px above the bottom of its row, the tallest on the sheet. Time 2 is
                // half-way between the wind-up's end at 1 and the end at 3.
                kit::call(kd, "mv_lantern", ci,
                          kit::dict({{"t", t},
                                     {"wind", 1.0},
                                     {"end", 3.0},
                                     {"c", Vector2(mid.x, y0 + row.height - 10)}}));
                break;
            case 6:
                // The wave has no hold, so its times are spread evenly over the duration. It
                // starts 20 px below the top of the row, and 1.57 points it downwards.
                kit::call(kd, "mv_wave", ci,
                          kit::dict({{"t", t},
                                     {"dur", 1.0},
                                     {"c", Vector2(mid.x, y0 + 20)},
                                     {"a", 1.57},
                                     {"half", 0.9},
                                     {"r0", 12.0},
                                     {"r1", 80.0}}),
                          hot);
                break;
            case 7:
                // The anchor is 80 px below the bottom of this 120 px row, so c is not the middle
                // of the picture here as it is for the rose and the glass.
                kit::call(
                    kd, "mv_moon", ci,
                    kit::dict({{"wind", 1.0}, {"t", t}, {"end", 3.0}, {"c", Vector2(mid.x - 34, y0 + 200)}}));
                break;
            case 8:
                // Wind-up and hold together end at 2, which puts the last time, 2.1, a tenth of a
                // second into the fade.
                kit::call(kd, "mv_rose", ci,
                          kit::dict({{"wind", 1.0}, {"t", t}, {"hold", 1.0}, {"c", mid}, {"r", 38.0}}),
                          jewels, lights);
                break;
            // Takes row 9, the glass. A row appended to the table would land here too until it
            // gets a case of its own.
            default:
                // The time is passed twice, in the dictionary and again as the last argument; both
                // come from t, so they agree.
                kit::call(kd, "mv_glass", ci,
                          kit::dict({{"t", t}, {"wind", 1.0}, {"sweep", 1.0}, {"c", mid}, {"r", 60.0}}),
                          Color(0.7f, 0.9f, 1), panes, t);
                break;
            }
        }
        std::string caption = std::string(row.caption) + "\nt";
        // std::to_string writes six decimals and the first four characters are kept, so 1.97 stays
        // 1.97. Further decimals would be cut off, not rounded, and times from 10 up would lose
        // one more.
        for (const double t : row.times) caption += " " + std::to_string(t).substr(0, 4);
        ctx.captions.rows.push_back({caption, tops[size_t(r)], tops[size_t(r) + 1]});
    }

    ctx.captions.title =
        "kit_moves: sprite, pixel and polygon telegraphs of enemy moves (the times t in each row caption)";
    const char *const columns[COLUMNS] = {"0.1 of wind-up", "0.5 of wind-up", "1.0 of wind-up",
                                          "mid hold/sweep", "final fade"};
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({columns[c], c * CELL_W, (c + 1) * CELL_W});
    // The dither texture is only 4 by 4, so it has to repeat to cover a pane; the material must
    // reach save() for this to take effect.
    kit::QuadMaterial material;
    material.repeat_textures = true;
    ctx.save(material);
}
