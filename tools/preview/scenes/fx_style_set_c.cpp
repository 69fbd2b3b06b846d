// Contact sheets of style set C, drawn through ResFx by kind (100 + style). Strike styles show the charge
// on the sigil, the drop, the strike and the fade; hold styles their opening, hold and closing.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

constexpr float STRIKE_DELAY = 0.5f;

// p_window sets only the last column, 0.3 s before the window closes: 2.8 for the fireball puts it
// 2.5 s after the strike, at 3.0 s, inside the record's life of 4 s. p_spread is the length in px
// for styles that run along p_angle, and 0 for the others.
preview::EffectSheet strike_sheet(int p_style, const char *p_what, float p_window, float p_spread,
                                  float p_angle) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what + ", R 40, striking at 0.5 s";
    s.cell = 220;
    // The slots follow the field order listed above. The cast on the kind is needed because a
    // braced list of floats rejects a non-constant int.
    s.record = {float(100 + p_style), 1, -1, 0, 50, 0, 4.0f, 7, 0, 40, p_angle, p_spread, 0.5f,
                STRIKE_DELAY,         0, 1,  0};
    // Offsets count from the strike, so -0.3 shows the effect at 0.2 s, while it still charges.
    s.columns = preview::strike_columns(STRIKE_DELAY, {-0.3, -0.1, -0.05, 0, 0.1, 0.3, 0.6, p_window - 0.3});
    s.columns.front().caption = "charge (sigil)";
    return s;
}

constexpr float HOLD = 1.6f;

preview::EffectSheet hold_sheet(int p_style, const char *p_what) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what + ", R 40, held for 1.6 s";
    // The hold length travels in the spread slot, and delay is 0. The title spells out 1.6 s by
    // hand, so it must change together with HOLD.
    s.record = {float(100 + p_style), 1, -1, 0, 20, 0, 4.0f, 7, 0, 40, 0, HOLD, 0.5f, 0, 0, 1, 0};
    s.columns = {{"0.1 s", 0.1},
                 {"0.35 s", 0.35},
                 {"1.0 s", 1.0},
                 {"hold - 0.1 s", HOLD - 0.1},
                 {"hold + 0.35 s", HOLD + 0.35}};
    return s;
}

preview::EffectSheet style_8() {
    preview::EffectSheet s = strike_sheet(8, "crystal strike", 1.6f, 0, 0);
    s.caption = "light (interval 0)";
    std::vector<float> heavy = s.record;
    // Slot 14 is the interval; the rest of the copy stays equal, so the two blocks differ in this
    // field alone.
    heavy[14] = 6;
    s.more_blocks = {{"heavy (interval 6)", heavy}};
    return s;
}
preview::EffectSheet style_13() {
    return strike_sheet(13, "chain along -0.4 rad over 60 px", 0.9f, 60, -0.4f);
}
preview::EffectSheet style_15() {
    return strike_sheet(15, "fireball", 2.8f, 0, 0);
}
preview::EffectSheet style_21() {
    return strike_sheet(21, "strike of light", 2.6f, 0, 0);
}
preview::EffectSheet style_27() {
    return strike_sheet(27, "falling star", 1.8f, 0, 0);
}
preview::EffectSheet style_31() {
    return strike_sheet(31, "dotted trail along -0.4 rad over 60 px", 1.0f, 60, -0.4f);
}
preview::EffectSheet style_35() {
    return strike_sheet(35, "barbed spear", 2.0f, 0, 0);
}
preview::EffectSheet style_16() {
    return hold_sheet(16, "rune circle");
}
preview::EffectSheet style_36() {
    return hold_sheet(36, "bubbling pool");
}
preview::EffectSheet style_39() {
    preview::EffectSheet s = hold_sheet(39, "vortex");
    // Slot 12 is param; this replaces the 0.5 that hold_sheet sets.
    s.record[12] = 0;
    s.caption = "param 0";
    std::vector<float> long_arms = s.record;
    long_arms[12] = 1;
    s.more_blocks = {{"param 1", long_arms}};
    return s;
}
preview::EffectSheet style_40() {
    return hold_sheet(40, "ground eye");
}

// A style function gets its scene only through an entry here.
const preview::SheetScene SET_C_SHEETS[] = {
    {"fx_style_8", style_8},   {"fx_style_13", style_13}, {"fx_style_15", style_15},
    {"fx_style_16", style_16}, {"fx_style_21", style_21}, {"fx_style_27", style_27},
    {"fx_style_31", style_31}, {"fx_style_35", style_35}, {"fx_style_36", style_36},
    {"fx_style_39", style_39}, {"fx_style_40", style_40},
};

// The flag exists so that its initializer runs the registration during static initialization, with
// no call from elsewhere.
[[maybe_unused]] const bool registered =
    preview::register_sheet_scenes(SET_C_SHEETS, std::size(SET_C_SHEETS));

} // namespace
