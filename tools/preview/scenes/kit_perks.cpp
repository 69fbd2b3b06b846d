// KitDraw's perk visuals. Top block: the eleven overlays, one per row, their driving value stepped across
// the five columns (flash k, halo recharge, roots still_t, poise p and broken, pips shots; the clock for
// the others). Bottom block: the nineteen perk item kinds, one per row, at five moments of their life,
// each in a 64 x 64 cell with the hero at its lower left and a Fake foe at a fixed offset as the target of
// tendrils, stings, fists and reticles.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 5;
constexpr int CELL_W = 100;
constexpr int OVERLAY_H = 60;
constexpr int ITEM_H = 64;
constexpr int OVERLAYS = 11;
constexpr int KINDS = 19;
// The cone, last of the overlays, reaches 84 px and spreads 1.5 rad: its row is taller.
constexpr int CONE_H = 100;
constexpr int ITEMS_TOP = (OVERLAYS - 1) * OVERLAY_H + CONE_H;
// The beam stands 120 px tall and the hellfire's tongues reach 62 px: their rows are taller, and their items
// stand near the bottom of the cell.
constexpr int TALL_H = 136;

const char *const KIND_NAMES[KINDS] = {"slash", "scratch", "tendril", "sting", "streaks",  "cracks", "shard",
                                       "puff",  "heart",   "orb",     "clock", "hellfire", "tail",   "fist",
                                       "beam",  "cloud",   "flame",   "wisp",  "reticle"};
const double ITEM_U[COLUMNS] = {0.05, 0.25, 0.5, 0.75, 0.95};

bool tall(int p_kind) {
    return std::string(KIND_NAMES[p_kind]) == "beam" || std::string(KIND_NAMES[p_kind]) == "hellfire";
}
int item_h(int p_kind) {
    return tall(p_kind) ? TALL_H : ITEM_H;
}
int item_top(int p_kind) {
    int y = ITEMS_TOP;
    for (int k = 0; k < p_kind; k++) y += item_h(k);
    return y;
}

Ref<kit::Fake> fake_with(std::initializer_list<std::pair<const char *, Variant>> p_props) {
    Dictionary props;
    for (const auto &p : p_props) props[p.first] = p.second;
    return kit::fake(props);
}

Ref<kit::Fake> perk_item(const char *p_kind, double p_u, const Vector2 &p_pos, const Vector2 &p_target,
                         const Ref<kit::Fake> &p_foe) {
    const std::string kind = p_kind;
    Array pts;
    if (kind == "cracks") {
        PackedVector2Array a, b;
        for (const Vector2 &v :
             {Vector2(-14, 0), Vector2(-8, 3), Vector2(-3, 1), Vector2(2, 5), Vector2(8, 4)})
            a.push_back(v);
        for (const Vector2 &v : {Vector2(0, -2), Vector2(5, -6), Vector2(9, -5), Vector2(14, -9)})
            b.push_back(v);
        pts.push_back(a);
        pts.push_back(b);
    } else {
        pts.push_back(String("rock"));
    }
    const double dur = 1.2;
    return fake_with({{"layer", 0},
                      {"t", dur * p_u},
                      {"dur", dur},
                      {"k", String(p_kind)},
                      {"pos", p_pos},
                      {"p2", p_target},
                      {"rot", kind == "sting" || kind == "tail" ? 1.0 : -0.6},
                      {"f", kind == "slash" ? 1.2 : 0.4},
                      {"sz", 2.0},
                      {"c", Color(0.95f, 0.55f, 0.35f, 1)},
                      {"e", p_foe},
                      {"pts", pts},
                      {"vel", Vector2(3, -2)},
                      {"did", true}});
}

} // namespace

OSKEL_PREVIEW_SCENE(kit_perks) {
    std::vector<int> heights(OVERLAYS - 1, OVERLAY_H);
    heights.push_back(CONE_H);
    for (int k = 0; k < KINDS; k++) heights.push_back(item_h(k));
    preview::draw_sheet(ctx, CELL_W, COLUMNS, heights);
    const preview::KitPainter painter = preview::kit_painter();
    const Variant &kd = painter.kd;
    const Variant &ci = ctx.canvas;

    // Overlays: the anchor is the cell's centre, lower for the painters that draw above it.
    for (int col = 0; col < COLUMNS; col++) {
        const float x = float(col * CELL_W + CELL_W / 2);
        const double clk = 0.23 * col;
        const auto at = [x](int p_row, float p_dy) { return Vector2(x, float(p_row * OVERLAY_H) + p_dy); };
        const double flash_k[COLUMNS] = {1, 0.75, 0.5, 0.25, 0.05};
        const double recharge[COLUMNS] = {0, 5, 10, 15, 20};
        const double still_t[COLUMNS] = {0.45, 0.55, 0.7, 0.8, 1.0};
        const double poise[COLUMNS] = {0, 0.25, 0.5, 0.75, 1};
        const int shots[COLUMNS] = {0, 2, 4, 5, 6};
        kit::call(kd, "perk_flash", ci, at(0, 48), flash_k[col]);
        kit::call(kd, "perk_shield", ci, at(1, 28));
        kit::call(kd, "perk_pips", ci, at(2, 28), shots[col], clk);
        kit::call(kd, "perk_halo", ci, at(3, 28), recharge[col], clk);
        kit::call(kd, "perk_roots", ci, at(4, 34), still_t[col], clk);
        kit::call(kd, "cmb_poise", ci, at(5, 28), col == COLUMNS - 1, poise[col], clk);
        kit::call(kd, "perk_furnace", ci, at(6, 44), clk);
        kit::call(kd, "perk_stars", ci, Variant(fake_with({{"pos", at(7, 46)}, {"r", 6.0}, {"air", 2.0}})),
                  clk);
        kit::call(kd, "perk_crawler", ci,
                  Variant(fake_with({{"life", 1.0},
                                     {"t", 0.05 + 0.2 * col},
                                     {"pos", at(8, 36)},
                                     {"dir", col % 2 ? -1.0 : 1.0},
                                     {"bite", col >= 3 ? 1.0 : 0.0}})));
        Array webs;
        webs.push_back(fake_with({{"life", 3.0 - 0.1 * col - (col == 4 ? 2.5 : 0.0)},
                                  {"max_life", 3.0},
                                  {"r", 22.0},
                                  {"pos", at(9, 28)},
                                  {"rot", clk}}));
        kit::call(kd, "perk_webs", ci, webs);
        kit::call(kd, "perk_cone", ci,
                  Vector2(float(col * CELL_W + 8), float(10 * OVERLAY_H + CONE_H / 2 + 8)), 0.0, clk);
    }

    // Items: kind by row, moment by column.
    for (int k = 0; k < KINDS; k++) {
        for (int col = 0; col < COLUMNS; col++) {
            const Vector2 cell(float(col * CELL_W + (CELL_W - ITEM_H) / 2),
                               float(item_top(k) + item_h(k) - ITEM_H));
            const Vector2 hero = cell + Vector2(10, 58);
            const Vector2 pos = cell + Vector2(30, tall(k) ? 58.0f : 40.0f);
            const Vector2 target = cell + Vector2(54, 26);
            const Ref<kit::Fake> foe =
                fake_with({{"pos", cell + Vector2(52, 40)}, {"r", 5.0}, {"air", 2.0}, {"dead", false}});
            Array items;
            items.push_back(perk_item(KIND_NAMES[k], ITEM_U[col], pos, target, foe));
            kit::call(kd, "perk_items", ci, items, 0, 0.3 * col + 0.1, hero, 0.3);
        }
    }

    ctx.captions.title = "kit_perks: perk overlays (top) and the 19 perk item kinds (bottom)";
    const char *const overlay_rows[OVERLAYS] = {
        "perk_flash k 1 .. 0.05", "perk_shield",        "perk_pips 0 2 4 5 6",
        "perk_halo rech 0..20",   "perk_roots 0.45..1", "cmb_poise p 0..0.75, broken",
        "perk_furnace clk",       "perk_stars clk",     "perk_crawler t, bite",
        "perk_webs life",         "perk_cone clk"};
    for (int r = 0; r < OVERLAYS; r++) {
        ctx.captions.rows.push_back(
            {overlay_rows[r], r * OVERLAY_H, r + 1 < OVERLAYS ? (r + 1) * OVERLAY_H : ITEMS_TOP});
    }
    for (int k = 0; k < KINDS; k++) {
        ctx.captions.rows.push_back({std::string("item ") + KIND_NAMES[k], item_top(k), item_top(k + 1)});
    }
    const char *const columns[COLUMNS] = {"step 1 | u 0.05", "step 2 | u 0.25", "step 3 | u 0.5",
                                          "step 4 | u 0.75", "step 5 | u 0.95"};
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({columns[c], c * CELL_W, (c + 1) * CELL_W});
    ctx.save();
}
