// One contact sheet per effect kind that has a painter, drawn through ResFx (effect_sheet.hpp). Columns
// are times around the first strike and near the end; kinds without strikes show their own phases. Each
// painter family adds its kinds to the table.

#include "../effect_sheet.hpp"

#include <utility>
#include <vector>

namespace {

struct KindSheet {
    const char *scene;
    preview::EffectSheet (*build)();
};

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

// Kinds 0-3 share one record: R 48, strikes at 0.6 s and every 0.35 s after, four of them, scattered in
// the disc. Columns: before the first strike, at it, after it and near the end.
preview::EffectSheet fire_sheet(int p_kind, const char *p_title, float p_y, int p_cell) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {float(p_kind), 1, -1, 0, p_y, 0, 3.0f, 7, 0, 48, 0, 0, 0, 0.6f, 0.35f, 4, 3};
    s.columns = {
        {"0.5 s: before", 0.5}, {"0.62 s: strike 0", 0.62}, {"0.9 s: after", 0.9}, {"2.9 s: end", 2.9}};
    s.cell = p_cell;
    s.strike_points = 4;
    return s;
}

preview::EffectSheet kind_0() {
    return fire_sheet(0, "fx_kind_0: flame ring, 22 tongues, 7 cracks, strikes from 0.6 s", 12, 170);
}
preview::EffectSheet kind_1() {
    return fire_sheet(1, "fx_kind_1: spike ring, 17 spikes rising in turn, 6 forked cracks", 10, 160);
}
preview::EffectSheet kind_2() {
    // Room above for the bolts that drop 110 px onto the strikes.
    return fire_sheet(2, "fx_kind_2: lightning, 4 nodes chained by bolts, a bolt onto each strike", 45, 220);
}
preview::EffectSheet kind_3() {
    return fire_sheet(3, "fx_kind_3: bubbling pool, 9 bubbles, 6 drips, a splash per strike", 8, 170);
}

preview::EffectSheet kind_4() {
    // Room above for the columns of light that fall 120 px onto the strikes.
    return fire_sheet(
        4, "fx_kind_4: sigil circle, 12 ticks, two counter-turning triangles, columns on strikes", 45, 220);
}
preview::EffectSheet kind_5() {
    return fire_sheet(
        5, "fx_kind_5: heartbeat pool, 8 veins flashing on the double beat, 5 spikes per strike", 8, 160);
}
preview::EffectSheet kind_6() {
    return fire_sheet(6, "fx_kind_6: whirlpool, 3 spiral arms, 9 wisps, a hole on each strike", 8, 160);
}

// Kinds 16-18 draw no strikes: their columns show their own phases. R 40.
preview::EffectSheet own_phase_sheet(int p_kind, const char *p_title, float p_life,
                                     std::vector<preview::SheetColumn> p_columns, float p_y, int p_cell) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {float(p_kind), 1, -1, 0, p_y, 0, p_life, 7, 0, 40, 0, 0, 0, 0, 0, 0, 0};
    s.columns = std::move(p_columns);
    s.cell = p_cell;
    return s;
}

preview::EffectSheet kind_16() {
    return own_phase_sheet(
        16, "fx_kind_16: pulsing fire circle, 8 chevrons, 6 cracks, far and near flames", 3,
        {{"0.2 s", 0.2}, {"0.45 s: beat", 0.45}, {"0.9 s: next beat", 0.9}, {"2.7 s", 2.7}}, 10, 170);
}
preview::EffectSheet kind_17() {
    return own_phase_sheet(17, "fx_kind_17: fire burst, 3 tongues, 8 rays, 26 embers", 1.2f,
                           {{"0.05 s", 0.05}, {"0.2 s", 0.2}, {"0.45 s", 0.45}, {"0.8 s", 0.8}}, 20, 170);
}
preview::EffectSheet kind_18() {
    return own_phase_sheet(
        18, "fx_kind_18: charged fire blast, 24 converging streaks, then a ring of 36 flames", 2,
        {{"0.15 s: charge", 0.15}, {"0.3 s: charge", 0.3}, {"0.45 s: burst", 0.45}, {"1.6 s: burst", 1.6}},
        10, 170);
}

// Kinds 8, 10 and 12 burst once at their delay, 0.6 s: the columns run across that timeline.
preview::EffectSheet delayed_burst_sheet(int p_kind, const char *p_title, float p_y, int p_cell) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {float(p_kind), 1, -1, 0, p_y, 0, 3.0f, 7, 0, 40, 0, 0, 0, 0.6f, 0, 0, 0};
    s.columns = {{"0.3 s: half D", 0.3}, {"0.6 s: D", 0.6},   {"0.65 s: D+0.05", 0.65}, {"0.8 s: D+0.2", 0.8},
                 {"1.1 s: D+0.5", 1.1},  {"1.6 s: D+1", 1.6}, {"2.9 s: life-0.1", 2.9}};
    s.cell = p_cell;
    return s;
}

preview::EffectSheet kind_8() {
    return delayed_burst_sheet(8, "fx_kind_8: 14 converging rays, then 12 outward rays and 26 cloud puffs",
                               30, 170);
}
// Four strikes 0.25 s apart from 0.6 s along a line through the figure (the eruption's too); the columns come
// 0.05 s after each strike, while its bolt shows.
preview::EffectSheet kind_9() {
    preview::EffectSheet s;
    s.title = "fx_kind_9: chain bolts from 14 px above the anchor through 4 strikes 0.25 s apart";
    s.record = {9, 1, -1, -40, 20, 0, 3.0f, 7, 0, 40, 0.2f, 110, 6, 0.6f, 0.25f, 4, 1};
    s.columns = {{"0.65 s: strike 0", 0.65}, {"0.9 s: strike 1", 0.9}, {"1.15 s: strike 2", 1.15},
                 {"1.4 s: strike 3", 1.4},   {"1.75 s: +0.4", 1.75},   {"2.35 s: +1", 2.35}};
    s.cell = 190;
    s.strike_points = 4;
    return s;
}

preview::EffectSheet kind_11() {
    preview::EffectSheet s = kind_9();
    s.title = "fx_kind_11: spike eruption, 9 cracks, two spikes per strike, arcs between them, 30 shards";
    s.record[0] = 11;
    return s;
}

preview::EffectSheet kind_10() {
    return delayed_burst_sheet(
        10, "fx_kind_10: orb strike, 22 streaks onto the orb, then 7 bolts, rings and 24 sparks", 30, 170);
}
preview::EffectSheet kind_12() {
    return delayed_burst_sheet(12, "fx_kind_12: dark sun 78 px up, 28 rays, 16 beams at the strike", 45, 190);
}

// Four spirits dashing to strikes placed along a line through the circle.
preview::EffectSheet kind_50() {
    preview::EffectSheet s;
    s.title = "fx_kind_50: summoning circle, 4 spirits, a strike every 0.3 s from 0.6 s";
    s.record = {50, 1, -1, 0, 10, 0, 3.0f, 7, 1, 40, 0.4f, 70, 4, 0.6f, 0.3f, 6, 1};
    s.columns = {
        {"0.55 s: before", 0.55}, {"0.6 s: strike 0", 0.6}, {"0.7 s: after", 0.7}, {"2.8 s: end", 2.8}};
    s.strike_points = 6;
    return s;
}

const KindSheet KIND_SHEETS[] = {
    {"fx_kind_0", kind_0},   {"fx_kind_1", kind_1},   {"fx_kind_2", kind_2},   {"fx_kind_3", kind_3},
    {"fx_kind_4", kind_4},   {"fx_kind_5", kind_5},   {"fx_kind_6", kind_6},   {"fx_kind_8", kind_8},
    {"fx_kind_9", kind_9},   {"fx_kind_10", kind_10}, {"fx_kind_11", kind_11}, {"fx_kind_12", kind_12},
    {"fx_kind_16", kind_16}, {"fx_kind_17", kind_17}, {"fx_kind_18", kind_18}, {"fx_kind_50", kind_50},
};

void draw_kind_sheet(preview::SceneContext &ctx) {
    for (const KindSheet &k : KIND_SHEETS) {
        if (ctx.name == k.scene) preview::save_effect_sheet(ctx, k.build());
    }
}

// Each row registers a scene of its own name; the registrar's work is done by its construction.
[[maybe_unused]] const bool registered = [] {
    for (const KindSheet &k : KIND_SHEETS) preview::SceneRegistrar(k.scene, &draw_kind_sheet);
    return true;
}();

} // namespace
