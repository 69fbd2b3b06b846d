// Contact sheets of style set D's strike painters: columns from before the strike through its phases to
// just before the end; styles 17, 23 and 29 with a block of each form, style 6 at two base angles.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode
constexpr float DELAY = 0.25f;

std::vector<float> strike_record(int p_style, float p_radius, float p_interval, float p_angle = 0) {
    return {float(100 + p_style), 1, -1, 0, 10, 0, 4.0f, 7, 0, p_radius, p_angle, 0, 0, DELAY,
            p_interval,           1, 0};
}

preview::EffectSheet strike_sheet(int p_style, const char *p_what, double p_end) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what + ", R 40, striking at 0.25 s";
    s.record = strike_record(p_style, 40, 0);
    s.columns = preview::strike_columns(DELAY, {-0.05, 0, 0.1, 0.3, 0.6, p_end - 0.05});
    return s;
}

// A small block (interval 0.3) over a large one (0.8), each to just before its own end.
preview::EffectSheet two_forms(int p_style, const char *p_what, double p_end) {
    preview::EffectSheet s = strike_sheet(p_style, p_what, p_end);
    s.record = strike_record(p_style, 40, 0.3f);
    s.caption = "interval 0.3 (small)";
    s.more_blocks = {{"interval 0.8 (large)", strike_record(p_style, 40, 0.8f)}};
    return s;
}

preview::EffectSheet style_17() {
    return two_forms(17, "eruption", 1.1);
}

preview::EffectSheet style_23() {
    return two_forms(23, "impact", 1.4);
}

// The large form is a field held for `spread` (1.5 s) from the start, the small one a strike.
preview::EffectSheet style_29() {
    preview::EffectSheet s = two_forms(29, "spike field / shard strike", 1.2);
    s.cell = 200;
    std::vector<float> field = strike_record(29, 40, 0.8f);
    field[11] = 1.5f;
    s.columns = preview::strike_columns(DELAY, {-0.05, 0, 0.1, 0.3, 0.6, 1.15, 1.6});
    s.more_blocks = {{"interval 0.8 (large), hold 1.5 s", field}};
    return s;
}

preview::EffectSheet style_5() {
    preview::EffectSheet s = strike_sheet(5, "column with skull", 1.4);
    s.record[13] = 0.5f;
    s.columns = preview::strike_columns(0.5, {-0.05, 0, 0.1, 0.3, 0.6, 1.35});
    return s;
}

// Charging over 1 s: columns at charge 0.3 and 0.9, then through the strike.
preview::EffectSheet style_11() {
    preview::EffectSheet s;
    s.title = "fx_style_11: charging orb, R 40, striking at 1 s";
    s.cell = 260;
    s.record = strike_record(11, 40, 0);
    s.record[13] = 1.0f;
    s.columns = {{"charge 0.3", 0.3}, {"charge 0.9", 0.9}};
    for (const preview::SheetColumn &c : preview::strike_columns(1.0, {0, 0.1, 0.3, 0.6, 0.95}))
        s.columns.push_back(c);
    return s;
}

preview::EffectSheet style_6() {
    preview::EffectSheet s = strike_sheet(6, "beam", 0.8);
    s.cell = 220;
    s.caption = "base angle 0";
    s.more_blocks = {{"base angle -pi/2", strike_record(6, 40, 0, -1.5707964f)}};
    return s;
}

const preview::SheetScene STRIKE_SHEETS[] = {
    {"fx_style_5", style_5},   {"fx_style_6", style_6},   {"fx_style_11", style_11},
    {"fx_style_17", style_17}, {"fx_style_23", style_23}, {"fx_style_29", style_29},
};

[[maybe_unused]] const bool registered =
    preview::register_sheet_scenes(STRIKE_SHEETS, std::size(STRIKE_SHEETS));

} // namespace
