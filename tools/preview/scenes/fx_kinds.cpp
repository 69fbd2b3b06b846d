// One contact sheet per effect kind that has a painter, drawn through ResFx (effect_sheet.hpp). Columns
// are times around the first strike and near the end; kinds without strikes show their own phases. Each
// painter family adds its kinds to the table.

#include "../effect_sheet.hpp"

#include <iterator>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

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
    {"fx_kind_50", kind_50},
};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(KIND_SHEETS, std::size(KIND_SHEETS));

} // namespace
