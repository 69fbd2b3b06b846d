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

// Kinds 40-45 share one record: R 48, strikes every 0.3 s from 0.6 s, five of them along a line of 90 px
// (mode 1), life 3 s. p_x and p_y place the anchor in the cell; the cell is p_cell px square.
preview::EffectSheet kind_40s(float p_kind, const char *p_title, std::vector<preview::SheetColumn> p_columns,
                              float p_x, float p_y, int p_cell, float p_param = 0, float p_angle = 0) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {p_kind, 1, -1, p_x, p_y, 0, 3.0f, 7, 0, 48, p_angle, 90, p_param, 0.6f, 0.3f, 5, 1};
    s.columns = std::move(p_columns);
    s.cell = p_cell;
    // Only kinds 40 and 44 draw at the strike points.
    s.strike_points = p_kind == 40 || p_kind == 44 ? 5 : 0;
    return s;
}

preview::EffectSheet kind_40() {
    return kind_40s(
        40, "fx_kind_40: falling strikes from the upper right onto growing shadows",
        {{"0.5 s: falling", 0.5}, {"0.62 s: strike 0", 0.62}, {"0.75 s: after", 0.75}, {"2.8 s: end", 2.8}},
        -50, 60, 220);
}

preview::EffectSheet kind_41() {
    return kind_40s(
        41, "fx_kind_41: a 40-row wedge falls, a crater with eleven cracks",
        {{"0.3 s: falling", 0.3}, {"0.62 s: impact", 0.62}, {"1.0 s: crater", 1.0}, {"2.8 s: end", 2.8}}, 0,
        40, 220);
}

preview::EffectSheet kind_42() {
    return kind_40s(42, "fx_kind_42: ground circle, eighteen columns, ten turning spokes",
                    {{"0.1 s", 0.1}, {"0.3 s", 0.3}, {"0.6 s", 0.6}, {"2.8 s: end", 2.8}}, 0, 10, 150);
}

preview::EffectSheet kind_43() {
    return kind_40s(
        43, "fx_kind_43: charged beam along the base angle, 14 px above the anchor",
        {{"0.3 s: aiming", 0.3}, {"0.62 s: firing", 0.62}, {"0.9 s: full beam", 0.9}, {"2.8 s: fading", 2.8}},
        -45, 20, 150, 10, -0.3f);
}

preview::EffectSheet kind_44() {
    return kind_40s(
        44, "fx_kind_44: forked bolts dropping from 130 px above",
        {{"0.5 s: before", 0.5}, {"0.62 s: strike 0", 0.62}, {"0.75 s: after", 0.75}, {"2.8 s: end", 2.8}},
        -45, 70, 220);
}

preview::EffectSheet kind_45() {
    return kind_40s(45, "fx_kind_45: vortex, four spiral arms under five stacked arcs",
                    {{"0.15 s", 0.15}, {"0.5 s", 0.5}, {"1.2 s", 1.2}, {"2.8 s: end", 2.8}}, 0, 20, 150);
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
    {"fx_kind_40", kind_40}, {"fx_kind_41", kind_41}, {"fx_kind_42", kind_42}, {"fx_kind_43", kind_43},
    {"fx_kind_44", kind_44}, {"fx_kind_45", kind_45}, {"fx_kind_50", kind_50},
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
