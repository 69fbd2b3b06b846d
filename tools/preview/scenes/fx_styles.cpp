// One contact sheet per styled effect that has a painter, drawn through ResFx by its kind (100 + style),
// as effect_sheet.hpp draws the kinds. Columns follow the style's own timeline around its first strike;
// further blocks show the same times for another record. Each styled painter adds its style to the table.

#include "../effect_sheet.hpp"

#include <iterator>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

// The eruption: strikes at 0.25 s, gone 3 s later.
preview::EffectSheet style_22() {
    preview::EffectSheet s;
    s.title = "fx_style_22: eruption, R 40, striking at 0.25 s";
    s.record = {122, 1, -1, 0, 10, 0, 4.0f, 7, 0, 40, 0, 0, 0, 0.25f, 0, 1, 0};
    s.columns = preview::strike_columns(0.25, {-0.05, 0, 0.1, 0.3, 0.6, 1.2, 2.9});
    s.caption = "R 40";
    s.more_blocks = {{"R 25, mode 1", {122, 1, -1, 0, 10, 0, 4.0f, 19, 0, 25, 0, 0, 0, 0.25f, 0, 1, 1}}};
    return s;
}

const preview::SheetScene STYLE_SHEETS[] = {
    {"fx_style_22", style_22},
};

[[maybe_unused]] const bool registered =
    preview::register_sheet_scenes(STYLE_SHEETS, std::size(STYLE_SHEETS));

} // namespace
