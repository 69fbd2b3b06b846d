// KitDraw's brand visuals: the twelve entry kinds in rows (passes 0 and 1 composited) at five points of their
// life, each brand with a four-colour ramp; shots of the three brands over time; the embers of a burning zone
// over its life; and enemy status marks with growing chill, hemorrhage and acid. Two Fake enemies are the
// tether's ends.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/fake.hpp"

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

// Builds one contact sheet by calling a single KitDraw painter with made-up state, five columns to
// a row. The brand ramps are handed over first, since the drawing calls that follow refer to
// brands by name. Each group of rows then walks the columns, builds its input for that column,
// draws it, and finally adds one caption and moves a shared row counter down. The captions are
// matched to rows by index at the end, so drawing and captions must advance together.
constexpr int COLUMNS = 5;
constexpr int CELL_W = 110;
constexpr int ROW_H = 84;

// Keeps the colour codes as text, in the order given, under the single key "ramp"; the ramps below
// all run from dark to light.
Dictionary ramp(std::initializer_list<const char *> p_codes) {
    Array codes;
    for (const char *c : p_codes) codes.push_back(String(c));
    return kit::dict({{"ramp", codes}});
}

} // namespace

OSKEL_PREVIEW_SCENE(kit_brands) {
    const char *const kinds[] = {"pop",   "lock",   "mote",  "briar", "crown", "verdict",
                                 "spear", "tether", "shard", "bead",  "roots", "leap"};
    // Entry kinds, shot brands, embers and status marks: 19 rows, so 19 * 84 = 1596 pixels. This
    // must equal the number of captions pushed below, because the last loop indexes them up to
    // this count without a check.
    const int row_count = 12 + 3 + 1 + 3;
    preview::draw_sheet(ctx, CELL_W, COLUMNS, std::vector<int>(size_t(row_count), ROW_H));
    const preview::KitPainter painter = preview::kit_painter();
    // A reference into painter, which therefore has to stay in scope for as long as kd is used.
    const Variant &kd = painter.kd;
    Dictionary brands;
    brands["ember"] = ramp({"#5a1408", "#e0501c", "#ffb040", "#fff0b0"});
    brands["soulfire"] = ramp({"#201850", "#5a48d8", "#a8a0ff", "#f0f0ff"});
    brands["cinder"] = ramp({"#3c1408", "#b84818", "#ff9840", "#ffe8a0"});
    brands["hellfire"] = ramp({"#380808", "#c01818", "#ff6030", "#ffd080"});
    brands["fire_tornado"] = ramp({"#401000", "#ff6000", "#ffd040", "#ffffff"});
    brands["glacier"] = ramp({"#103050", "#80c8ff", "#d0f0ff", "#ffffff"});
    brands["hemorrhage"] = ramp({"#400000", "#900010", "#ff2030", "#ffb0b0"});
    brands["acid"] = ramp({"#204000", "#70d020", "#c0ff60", "#f0ffc0"});
    kit::call(kd, "set_brands", brands);
    const Variant &ci = ctx.canvas;
    // Shared by the entry rows and the ember row. The captions repeat these numbers by hand, so
    // change both together.
    const double f_steps[COLUMNS] = {0.05, 0.25, 0.5, 0.75, 0.95};
    std::vector<std::string> rows;
    int row = 0;

    for (const char *kind : kinds) {
        for (int c = 0; c < COLUMNS; c++) {
            const Vector2 p(float(c * CELL_W + 40), float(row * ROW_H + 56));
            const Ref<kit::Fake> a =
                kit::fake(kit::dict({{"pos", p + Vector2(-20, 10)}, {"r", 5.0}, {"air", 0.0}}));
            const Ref<kit::Fake> b =
                kit::fake(kit::dict({{"pos", p + Vector2(50, -6)}, {"r", 5.0}, {"air", 4.0}}));
            // One entry per call, so a cell shows nothing but its own kind. The same dictionary
            // serves every kind and so carries the fields of them all. With life 1, t is also the
            // fraction of life gone: column 2 has t 0.25, captioned .25.
            Array list;
            list.push_back(kit::dict({{"br", String("ember")},
                                      {"t", f_steps[c]},
                                      {"life", 1.0},
                                      {"k", String(kind)},
                                      {"p", p},
                                      {"q", p + Vector2(50, -30)},
                                      {"foot", p + Vector2(0, 10)},
                                      {"seed", 0.4 * c},
                                      {"a", a},
                                      {"b", b},
                                      {"v", Vector2(2, -1)},
                                      {"e", Variant()}}));
            // Both passes get the same list and time, so they composite as one moment; pass 0 goes
            // first to lie underneath.
            for (int pass = 0; pass < 2; pass++) {
                kit::call(kd, "brands_draw", ci, pass, list, 0.3 * c, p + Vector2(40, 10));
            }
        }
        rows.push_back(std::string("brands_draw ") + kind + "\nf .05 .25 .5 .75 .95");
        row++;
    }
    for (const char *brand : {"soulfire", "cinder", "hellfire"}) {
        for (int c = 0; c < COLUMNS; c++) {
            const Ref<kit::Fake> shot =
                kit::fake(kit::dict({{"brand", String(brand)},
                                     {"pos", Vector2(float(c * CELL_W + 55), float(row * ROW_H + 60))},
                                     {"z", 12.0},
                                     {"age", 0.1 * c}}));
            for (int pass = 0; pass < 2; pass++)
                kit::call(kd, "brand_shot", ci, pass, Variant(shot), 0.25 * c);
        }
        rows.push_back(std::string("brand_shot ") + brand + "\ntime 0 .. 1");
        row++;
    }
    for (int c = 0; c < COLUMNS; c++) {
        // Life counts down: at step 0.05 it is 4 * 0.95 = 3.8 of 4. The caption gives the share
        // left, hence .95 first and .05 last.
        const Ref<kit::Fake> zone =
            kit::fake(kit::dict({{"life", 4 * (1 - f_steps[c])},
                                 {"max_life", 4.0},
                                 {"r", 30.0},
                                 {"pos", Vector2(float(c * CELL_W + 55), float(row * ROW_H + 56))}}));
        kit::call(kd, "brand_embers", ci, Variant(zone), 0.3 * c);
    }
    rows.push_back("brand_embers\nf .95 .75 .5 .25 .05");
    row++;
    // One status row: the key set in the enemy's mark dictionary and its value in each column. The
    // caption lists the same values by hand.
    struct Mark {
        const char *caption;
        const char *key;
        double values[COLUMNS];
    };
    const Mark marks[] = {{"brand_status chill\n.25 .5 .75 1 1", "chill", {0.25, 0.5, 0.75, 1.0, 1.0}},
                          {"brand_status hem\n1 2 3 4 4", "hem", {1, 2, 3, 4, 4}},
                          {"brand_status acid\n.1 .2 .3 .4 .5", "acid", {0.1, 0.2, 0.3, 0.4, 0.5}}};
    for (const Mark &mk : marks) {
        for (int c = 0; c < COLUMNS; c++) {
            Dictionary m;
            // The hem count goes in as an integer, the others as floats. Both branches are wrapped
            // in Variant to give the conditional one type, and the key becomes a std::string
            // because comparing two char pointers would compare addresses.
            m[mk.key] = std::string(mk.key) == "hem" ? Variant(int64_t(mk.values[c])) : Variant(mk.values[c]);
            const Ref<kit::Fake> foe = kit::fake(
                kit::dict({{"m", m}, {"r", 12.0}, {"scale", 2.0}, {"freeze", 0.0}, {"seed", 0.3 * c}}));
            const Vector2 foot(float(c * CELL_W + 55), float(row * ROW_H + 70));
            // A stand-in body, so the marks show against where the enemy is.
            RenderingServer::get_singleton()->canvas_item_add_rect(
                ctx.ci, Rect2(foot.x - 8, foot.y - 24, 16, 24), Color(0.22f, 0.22f, 0.28f));
            kit::call(kd, "brand_status", ci, Variant(foe), foot, 20.0, 0.2 * c);
        }
        rows.push_back(mk.caption);
        row++;
    }

    ctx.captions.title = "kit_brands: brand entries by kind (passes 0 and 1), shots, embers and status marks";
    for (int r = 0; r < row_count; r++)
        ctx.captions.rows.push_back({rows[size_t(r)], r * ROW_H, (r + 1) * ROW_H});
    // Columns are only numbered, since a step means a different quantity in each group of rows.
    for (int c = 0; c < COLUMNS; c++) {
        ctx.captions.columns.push_back({"step " + std::to_string(c + 1), c * CELL_W, (c + 1) * CELL_W});
    }
    ctx.save();
}
