// KitDraw's card figures, one row each at five moments of the card's clock: the orbit ring with the trails
// and glows of its four bodies and the bodies themselves, each column in another orb style (age 0, 0.1,
// 0.3, 1, and in its last 0.2 s), the dome, the zone ring, the chain, the wings folded and open, the lobbed
// orb, the moths, the five orb styles over their own clock, the eye opening, the scales with their eye, and
// marks over three script enemies (curse 0, blinking at curse 0.5, one in the air) since their placing.
// The meshes go to the kit's synthetic `tri`, which draws them as triangle arrays.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Also the length of the per-column tables below. Raising it without adding entries still
// compiles: the missing numbers become 0 and the missing style and caption names become null
// pointers.
constexpr int COLUMNS = 5;
constexpr int CELL_W = 120;
// With twelve rows the sheet comes to 600 by 1080 pixels.
constexpr int ROW_H = 90;

const Color COL(0.45f, 0.75f, 1.0f, 1.0f);
const Color HOT(1.0f, 0.95f, 0.75f, 1.0f);

} // namespace

// KitDraw must have its atlas and helpers before the first figure call, and the size and captions
// must be in ctx before ctx.save() ends the scene. Rows 0 to 7 draw from clocks worked out per
// column, rows 8 to 11 mostly from small tables of chosen moments.
OSKEL_PREVIEW_SCENE(kit_cards) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    const Variant kd = kit::make("KitDraw");
    kit::call(kd, "setup", fx, Variant());
    // Only the first helper is given here, the second stays an empty Callable; kit_moves does it
    // the other way round, since its figures need the dither helper.
    kit::call(kd, "set_helpers", kit::tri_drawer(), Callable());
    // A fixed seed makes anything drawn from Godot's global random functions repeat from run to
    // run.
    UtilityFunctions::seed(5);
    const Variant ci = ctx.canvas;

    // The position in this list is the row number used as a literal in the cell() calls below, so
    // inserting a caption in the middle means renumbering those calls too.
    const std::vector<std::string> rows = {"orbit, bodies\nage 0 / 0.1 / 0.3\n/ 1 / fading",
                                           "dome",
                                           "zone",
                                           "chain",
                                           "wings folded",
                                           "wings open",
                                           "lob",
                                           "moths",
                                           "orbs\nscythe glass candle\nlantern default",
                                           "eye\nopen 0 .. 1",
                                           "scales\nt 0 0.1 0.21\n0.5 end",
                                           "marks\nt - t0: 0 0.05\n0.1 0.4 1"};
    ctx.width = CELL_W * COLUMNS;
    ctx.height = ROW_H * int(rows.size());
    // Has to come before the figures, because a canvas item paints its commands in the order they
    // were added.
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.1f, 0.1f, 0.14f));
    // Gives the centre of a cell, row first: cell(2, 3) is (3 * 120 + 60, 2 * 90 + 45) = (420,
    // 225). Figures that stand on the ground add a downward offset to it.
    const auto cell = [](int p_row, int p_col) {
        return Vector2(float(p_col * CELL_W) + CELL_W / 2.0f, float(p_row * ROW_H) + ROW_H / 2.0f);
    };
    const auto state = [](std::initializer_list<std::pair<const char *, Variant>> p_items) {
        Dictionary d;
        for (const auto &[key, value] : p_items) d[String(key)] = value;
        return d;
    };

    // The orbit: the scripts' trails are the bodies' last positions, here a short arc behind each body.
    const double ages[COLUMNS] = {0.0, 0.1, 0.3, 1.0, 1.0};
    // The last two columns share age 1, so only the remaining life, 0.15 against 3, makes the
    // fifth one fade.
    const double lives[COLUMNS] = {3.0, 3.0, 3.0, 3.0, 0.15};
    for (int c = 0; c < COLUMNS; c++) {
        const Vector2 hero = cell(0, c) + Vector2(0, 24);
        // Growth eases out over the first 0.3 s and then stays at 1. At age 0.1, g is 1/3 and grow
        // is 1 - 4/9 = 0.56, so the bodies are about 19 of 34 px out; at age 0 every trail
        // collapses into one point.
        const double g = std::min(ages[c] / 0.3, 1.0), grow = 1 - (1 - g) * (1 - g);
        Array hist;
        for (int i = 0; i < 4; i++) {
            Array trail;
            for (int j = 0; j < 8; j++) {
                // Points run from oldest to newest: j = 0 lags the body by 0.84 rad and j = 7 sits
                // exactly at its angle. The four bodies are a quarter turn apart, starting from
                // 0.8.
                const double a = 2 * 3.14159265 * i / 4 + 0.8 - 0.12 * (7 - j);
                trail.push_back(
                    hero + Vector2(0, -12) +
                    Vector2(float(std::cos(a) * 34 * grow), float(0.6 * std::sin(a) * 34 * grow)));
            }
            hist.push_back(trail);
        }
        // The values r, n and angle repeat the 34, 4 and 0.8 used to build the trails; change them
        // together or the bodies leave the ends of their trails.
        const Dictionary o = state({{"hist", hist},
                                    {"col", COL},
                                    {"life", lives[c]},
                                    {"age", ages[c]},
                                    {"r", 34.0},
                                    {"n", 4},
                                    {"angle", 0.8}});
        kit::call(kd, "card_orbit", ci, state({{"o", o}}), hero, 0.0);
    }
    for (int c = 0; c < COLUMNS; c++) {
        // The samples are 0.05, 0.5, 0.95, 1.4 and 1.85, so only the last one falls after 1.6,
        // where the flicker begins.
        const double t = 0.05 + 0.45 * c; // up to the flicker of the last 0.6 s of dur 2.2
        kit::call(kd, "card_dome", ci, state({{"t", t}, {"dur", 2.2}, {"col", COL}, {"hot", HOT}}),
                  cell(1, c) + Vector2(0, 22), 0.0);
        // Here life is the time left, falling from 1.6 to 0.2, while the separate t below rises
        // from 0.1 to 1.7.
        const Dictionary z = state({{"life", 1.6 - 0.35 * c}, {"r", 44.0}, {"pos", cell(2, c)}});
        kit::call(kd, "card_zone", ci, state({{"z", z}, {"col", COL}, {"t", 0.1 + 0.4 * c}}), 0.0);
        const double k = 0.02 + 0.22 * c;
        kit::call(kd, "card_links", ci,
                  state({{"t", k},
                         {"life", 1.0},
                         {"a", cell(3, c) - Vector2(48, 12)},
                         {"b", cell(3, c) + Vector2(48, 12)},
                         {"col", COL},
                         {"seed", 1.0}}));
        // The loop value picks both the row, 4 or 5, and the flag, so the two wing rows differ in
        // nothing but "open".
        for (int open = 0; open < 2; open++) {
            kit::call(kd, "card_wings", ci,
                      state({{"t", 0.05 + 0.2 * c},
                             {"life", 1.2},
                             {"c", cell(4 + open, c) + Vector2(0, 20)},
                             {"dir", 0.0},
                             {"col", COL},
                             {"hot", HOT},
                             {"open", open == 1}}));
        }
        // The samples include both ends of the flight, t 0 at a and t 1 at b, which lie level with
        // each other 30 px below the cell centre.
        kit::call(kd, "card_lob", ci,
                  state({{"t", 0.25 * c},
                         {"life", 1.0},
                         {"a", cell(6, c) + Vector2(-50, 30)},
                         {"b", cell(6, c) + Vector2(50, 30)},
                         {"col", COL}}),
                  0.0);
        kit::call(kd, "card_moths", ci,
                  state({{"t", 0.3 + 0.5 * c}, {"dur", 2.6}, {"hot", HOT}, {"col", COL}}),
                  cell(7, c) + Vector2(0, 30), 0.0);
    }
    // The fifth name fills the column that the row caption calls default.
    const char *styles[COLUMNS] = {"scythe", "glass", "candle", "lantern", "pebble"};
    // These properties are shared by all columns; the loop below rewrites only "pos" before each
    // use.
    Dictionary props[3];
    for (int e = 0; e < 3; e++) {
        props[e]["dead"] = false;
        props[e]["hidden"] = false;
        props[e]["r"] = 7.0;
        props[e]["air"] = e == 2 ? 14.0 : 0.0;
        props[e]["curse"] = e == 1 ? 0.5 : 0.0;
    }
    for (int c = 0; c < COLUMNS; c++) {
        // Each style appears three times, 30 px apart, with its clock at 0, 0.3 and 0.6.
        for (int k = 0; k < 3; k++) {
            kit::call(kd, "card_orb", ci, String(styles[c]), cell(8, c) + Vector2(-30.0f + 30 * k, 0),
                      Vector2(1, 0.4f), COL, HOT, 1.0, 0.3 * k, 0.0);
        }
        kit::call(kd, "card_eye", ci, cell(9, c), 14.0, 0.25 * c, 1.0, 0.4);
        const double ts[COLUMNS] = {0.0, 0.1, 0.21, 0.5, 2.9};
        // One state feeds both calls, which keeps the eye in step with its scales; the eye is
        // drawn second and so lies on top.
        const Dictionary sd = state({{"t", ts[c]}, {"life", 3.0}, {"col", Color(1.0f, 0.8f, 0.35f)}});
        kit::call(kd, "card_scales", ci, sd, cell(10, c) + Vector2(0, 40), 0.0);
        kit::call(kd, "card_scales_eye", ci, sd, cell(10, c) + Vector2(0, 40));
        const double since[COLUMNS] = {0.0, 0.05, 0.1, 0.4, 1.0};
        Array marks;
        for (int e = 0; e < 3; e++) {
            props[e]["pos"] = cell(11, c) + Vector2(-34.0f + 34 * e, 32);
            Dictionary m;
            // Dictionaries are shared by reference, so each Fake gets a duplicate; otherwise
            // moving props[e] for the next column would move the earlier enemies as well.
            m["e"] = Variant(kit::fake(props[e].duplicate()).ptr());
            // The clock passed to card_marks is always 5, so a mark of age 0.4 is given t0 = 4.6.
            m["t0"] = 5.0 - since[c];
            marks.push_back(m);
        }
        kit::call(kd, "card_marks", ci, marks, 5.0);
    }
    const char *columns[COLUMNS] = {"moment 1", "moment 2", "moment 3", "moment 4", "moment 5 (late)"};
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({columns[c], c * CELL_W, (c + 1) * CELL_W});
    for (size_t r = 0; r < rows.size(); r++)
        ctx.captions.rows.push_back({rows[r], int(r) * ROW_H, int(r + 1) * ROW_H});
    ctx.captions.title = "kit_cards: KitDraw card figures over their clocks";
    ctx.save();
}
