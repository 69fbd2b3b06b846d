// KitDraw's ordnance and weapon effects, one row each, every pass composited (ground, then passes 0, 1, 2),
// through the script methods with the shared synthetic atlas and art source:
//   wells in states 1 and 2 at t -0.5, 0, 0.5, dur - 0.1 and dur (with the ground pool under the held ones);
//   rockets (mini, full, burning) at five headings, their shadows on the way to the target;
//   tracers over their life, then "o_tide" and "o_verdict" zones over theirs;
//   a breath of three flames over time; the sight aiming, locked and with a body at t / aim_t 0, 0.5, 1;
//   weapon sprites (looping, one-run, "fx_flame") over t / dur; flashes, shafts and bolts over life / max;
//   decals over their age.

#include "art_pages.hpp"
#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 10;
constexpr int CELL_W = 64;
constexpr int ROWS = 8;
constexpr int CELL_H = 72;
constexpr double PI = 3.14159265358979323846;

Vector2 cell(int p_col, int p_row) {
    return Vector2(float(p_col * CELL_W + CELL_W / 2), float(p_row * CELL_H + CELL_H / 2));
}

Dictionary entries(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
    Dictionary d;
    for (const auto &[k, v] : p_entries) d[k] = v;
    return d;
}

Array one(const Variant &p_v) {
    Array a;
    a.push_back(p_v);
    return a;
}

} // namespace

OSKEL_PREVIEW_SCENE(kit_ordnance) {
    preview::cell_grid(ctx, COLUMNS, ROWS, CELL_W, CELL_H, Color(0.2f, 0.21f, 0.24f),
                       Color(0.3f, 0.31f, 0.36f));
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    kit::ArtSource layout;
    layout.sheets["o_well_orb"] = {1, 0, 12, 12};
    layout.sheets["o_rocket"] = {1, 0, 12, 6};
    layout.sheets["o_rocket_fire"] = {1, 0, 12, 6};
    layout.sheets["blade"] = {4, 8, 10, 10};
    layout.sheets["fx_flame"] = {4, 8, 8, 14};
    layout.sheets["scorch"] = {1, 0, 10, 8};
    kit::ArtSource art(preview::art_page(layout, false), preview::art_page(layout, true));
    art.sheets = layout.sheets;
    const Variant kd = kit::make("KitDraw");
    kit::call(kd, "setup", fx, Variant(art.art));
    const Variant ci = ctx.canvas;
    const auto passes = [&](const Array &p_wells, const Array &p_rockets, const Array &p_tracers,
                            const Array &p_zones) {
        for (int pass = 0; pass < 3; pass++)
            kit::call(kd, "ord_draw", ci, pass, p_wells, p_rockets, p_tracers, p_zones, 0.3);
    };
    const double ages[5] = {-0.5, 0, 0.5, 0.9, 1.0};

    // Row 0: wells held (state 1, with the pool under them) and active (state 2), dur 1.
    for (int i = 0; i < 10; i++) {
        const int state = i < 5 ? 1 : 2;
        const double t = ages[i % 5];
        const Dictionary well = entries({{"state", state},
                                         {"t", t},
                                         {"dur", 1.0},
                                         {"pos", cell(i, 0)},
                                         {"to", cell(i, 0) + Vector2(0, 12)},
                                         {"r", 18.0}});
        kit::call(kd, "ord_ground", ci, one(well), Array());
        passes(one(well), Array(), Array(), Array());
    }
    // Row 1: rockets at five headings, mini / full / burning by column pair, with their shadows.
    for (int i = 0; i < 10; i++) {
        const double rot = -PI / 2 + (i % 5) * PI / 4;
        const Vector2 pos = cell(i, 1);
        const Dictionary rocket = entries({{"t", 0.5},
                                           {"dur", 1.0},
                                           {"mini", i < 3},
                                           {"fire", i >= 7},
                                           {"rot", rot},
                                           {"pos", pos},
                                           {"from_g", pos + Vector2(-20, 24)},
                                           {"to", pos + Vector2(20, 24)}});
        kit::call(kd, "ord_ground", ci, Array(), one(rocket));
        passes(Array(), one(rocket), Array(), Array());
    }
    // Row 2: tracers over life (columns 0-4); a tide zone (5-7) and a verdict (8-9) over theirs.
    for (int i = 0; i < 5; i++) {
        const Vector2 c = cell(i, 2);
        const Dictionary tracer = entries({{"life", 1.0 - 0.25 * i},
                                           {"max", 1.0},
                                           {"w", 3.0},
                                           {"a", c + Vector2(-24, 10)},
                                           {"b", c + Vector2(24, -10)}});
        passes(Array(), Array(), one(tracer), Array());
    }
    for (int i = 5; i < 10; i++) {
        const bool tide = i < 8;
        const double life = tide ? 2.9 - 1.25 * (i - 5) : (i == 8 ? 1.0 : 0.1);
        const Ref<kit::Fake> zone = kit::fake(entries({{"kind", tide ? "o_tide" : "o_verdict"},
                                                       {"pos", cell(i, 2)},
                                                       {"r", 22.0},
                                                       {"life", life},
                                                       {"max_life", 3.0},
                                                       {"data", entries({{"done", i == 9}})}}));
        kit::call(kd, "ord_zone", ci, Variant(zone), 1.0, 0.3 * i);
        passes(Array(), Array(), Array(), one(Variant(zone)));
    }
    // Row 3: a breath of three flames at five times; the sight (columns 5-9).
    Array dirs;
    for (double a : {-0.3, 0.0, 0.3}) dirs.push_back(a);
    for (int i = 0; i < 5; i++) {
        kit::call(kd, "ord_breath", ci, cell(i, 3) - Vector2(24, 0), dirs, 40.0, 0.25, 0.6, 0.09 * i);
    }
    const double ks[5] = {0, 0.5, 1, 0.5, 1};
    for (int i = 5; i < 10; i++) {
        const Vector2 c = cell(i, 3);
        kit::call(kd, "ord_sight", ci, c - Vector2(26, 20), Vector2(0.8f, 0.6f), 45.0, ks[i - 5], 1.0, i == 8,
                  i == 9 || i == 7, c + Vector2(14, 12));
    }
    // Rows 4-5: weapon sprites over t / dur: looping blades, one-run blades, flames.
    for (int i = 0; i < 10; i++) {
        const double u = 0.1 * i + 0.05;
        const auto sprite = [&](const char *p_name, bool p_loop, Vector2 p_pos) {
            return Variant(kit::fake(entries({{"lit", false},
                                              {"name", p_name},
                                              {"t", u},
                                              {"dur", 1.0},
                                              {"loop", p_loop},
                                              {"mod", Color(1, 1, 1, 1)},
                                              {"pos", p_pos},
                                              {"sc", 2.0},
                                              {"flip", i % 2 == 1},
                                              {"rot", 0.0}})));
        };
        Array sprites;
        sprites.push_back(sprite("blade", true, cell(i, 4) - Vector2(0, 16)));
        sprites.push_back(sprite("blade", false, cell(i, 4) + Vector2(0, 16)));
        sprites.push_back(sprite("fx_flame", false, cell(i, 5) + Vector2(0, 20)));
        for (int pass = 0; pass < 3; pass++)
            kit::call(kd, "wfx_draw", ci, pass, sprites, Array(), Array(), Array(), 0.3, 0);
    }
    // Row 6: flashes, shafts and bolts over life / max (1 down to 0.1).
    for (int i = 0; i < 10; i++) {
        const double k = 1.0 - 0.1 * i;
        const Vector2 c = cell(i, 6);
        Array flash;
        for (const Variant &v : {Variant(c - Vector2(14, 16)), Variant(30.0), Variant(k), Variant(1.0),
                                 Variant(Color(1, 0.8f, 0.4f)), Variant(1.5)})
            flash.push_back(v);
        Array shaft;
        for (const Variant &v : {Variant(c + Vector2(16, 24)), Variant(k), Variant(1.0), Variant(5.0),
                                 Variant(Color(0.6f, 0.8f, 1))})
            shaft.push_back(v);
        PackedVector2Array path, fork;
        for (int p = 0; p < 5; p++)
            path.push_back(c + Vector2(-20 + 8.0f * p, -20 + ((p % 2) ? 6.0f : -2.0f) + 8.0f * p));
        fork.push_back(path[2]);
        fork.push_back(path[2] + Vector2(10, -6));
        const Dictionary bolt = entries({{"life", k},
                                         {"max", 1.0},
                                         {"col", Color(0.7f, 0.8f, 1)},
                                         {"w", 1.5},
                                         {"pts", path},
                                         {"forks", one(fork)},
                                         {"b", path[4]},
                                         {"ground", true}});
        kit::call(kd, "wfx_draw", ci, 1, Array(), one(flash), one(shaft), one(bolt), 0.3, 0);
    }
    // Row 7: decals over their age in a 2 s life, every other one flipped.
    Array decals;
    for (int i = 0; i < 10; i++) {
        Array decal;
        for (const Variant &v : {Variant("scorch"), Variant(cell(i, 7)), Variant(0.2 * i + 0.05),
                                 Variant(2.0), Variant(2.0), Variant(i % 2 == 1 ? 1.0 : 0.0)})
            decal.push_back(v);
        decals.push_back(decal);
    }
    kit::call(kd, "wfx_ground", ci, decals);

    ctx.captions.title = "kit_ordnance: ordnance and weapon effects, passes composited";
    ctx.captions.rows = {{"wells\nheld | active", 0, CELL_H},
                         {"rockets\nmini|full|fire", CELL_H, 2 * CELL_H},
                         {"tracers |\ntide | verdict", 2 * CELL_H, 3 * CELL_H},
                         {"breath |\nsight", 3 * CELL_H, 4 * CELL_H},
                         {"blades loop\n/ run, t/dur\n.05 to .95", 4 * CELL_H, 5 * CELL_H},
                         {"fx_flame run\nt/dur\n.05 to .95", 5 * CELL_H, 6 * CELL_H},
                         {"flash shaft\nbolt, life/\nmax 1 to 0.1", 6 * CELL_H, 7 * CELL_H},
                         {"decals, age\n.05 to 1.85\nof 2 s", 7 * CELL_H, 8 * CELL_H}};
    const char *const top[COLUMNS] = {"t -0.5 |\nlife 1", "t 0 |\n0.75",   "t 0.5 |\n0.5",   "dur-0.1|\n0.25",
                                      "dur |\n0",         "aim 0 |\ntide", "aim 0.5|\ntide", "aim 1 |\ntide",
                                      "locked|\nverdict", "body |\ndone"};
    for (int i = 0; i < COLUMNS; i++) ctx.captions.columns.push_back({top[i], i * CELL_W, (i + 1) * CELL_W});
    ctx.save();
}
