// One contact sheet per styled effect that has a painter, drawn through ResFx by its kind (100 + style),
// as effect_sheet.hpp draws the kinds. Columns follow the style's own timeline around its first strike;
// further blocks show the same times for another record. Each styled painter adds its style to the table.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>
#include <vector>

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

// A set-B impact of style p_style striking at 0.25 s with radius p_radius, seen before the strike, at it,
// through its phases and just before its end (p_end after the strike).
preview::EffectSheet impact(int p_style, const char *p_what, double p_end, float p_radius = 40) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what + ", R " + std::to_string(int(p_radius)) +
              ", striking at 0.25 s";
    s.record = {float(100 + p_style), 1, -1, 0, 10, 0, 4.0f, 7, 0, p_radius, 0, 0, 0, 0.25f, 0, 1, 0};
    s.columns = preview::strike_columns(0.25, {-0.05, 0, 0.1, 0.3, 0.6, 1.2, p_end - 0.05});
    return s;
}

preview::EffectSheet style_0() {
    return impact(0, "ground-spike eruption", 1.9);
}

// The skull ring, and at R 120 with the four front skulls hidden while they pop up.
preview::EffectSheet style_4() {
    preview::EffectSheet s = impact(4, "skull ring", 2.6);
    s.cell = 300;
    s.caption = "R 40";
    std::vector<float> large = s.record;
    large[9] = 120;
    s.more_blocks = {{"R 120", large}};
    return s;
}

preview::EffectSheet style_19() {
    return impact(19, "cooling burn mark", 2.4);
}

preview::EffectSheet style_26() {
    return impact(26, "frost burst", 2.8);
}

preview::EffectSheet style_30() {
    return impact(30, "spike crown", 2.3);
}

// The column drops in over the last 0.12 s before the strike.
preview::EffectSheet style_32() {
    preview::EffectSheet s = impact(32, "dropping column", 1.9);
    s.columns = preview::strike_columns(0.25, {-0.1, -0.05, 0, 0.1, 0.3, 0.6, 1.2, 1.85});
    return s;
}

const preview::SheetScene STYLE_SHEETS[] = {
    {"fx_style_0", style_0},   {"fx_style_4", style_4},   {"fx_style_19", style_19},
    {"fx_style_22", style_22}, {"fx_style_26", style_26}, {"fx_style_30", style_30},
    {"fx_style_32", style_32},
};

[[maybe_unused]] const bool registered =
    preview::register_sheet_scenes(STYLE_SHEETS, std::size(STYLE_SHEETS));

} // namespace
