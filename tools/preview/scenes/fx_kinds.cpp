// One contact sheet per effect kind that has a painter, drawn through ResFx (effect_sheet.hpp). Columns
// are times around the first strike and near the end; kinds without strikes show their own phases. Each
// painter family adds its kinds to the table.

#include "../effect_sheet.hpp"

#include <iterator>

namespace {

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

const preview::SheetScene KIND_SHEETS[] = {
    {"fx_kind_0", kind_0}, {"fx_kind_1", kind_1},   {"fx_kind_2", kind_2},
    {"fx_kind_3", kind_3}, {"fx_kind_50", kind_50},
};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(KIND_SHEETS, std::size(KIND_SHEETS));

} // namespace
