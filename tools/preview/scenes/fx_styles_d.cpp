// Contact sheets of style set D's flying, dashing, orbiting and held painters, drawn through ResFx by kind
// (100 + style) as the other style sheets are. Strike styles show columns around their first strike at
// 0.25 s; held and orbiting styles show their hold and its fade; a second block shows a larger count or
// another base angle.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode
constexpr size_t BASE_ANGLE = 10, INTERVAL = 14;
constexpr float HALF_PI = 1.5707964f;

std::vector<float> record(int p_style, float p_radius, float p_spread, float p_interval, float p_life = 4) {
    return {float(100 + p_style), 1, -1, 0, 10, 0, p_life, 7, 0, p_radius, 0, p_spread, 0, 0.25f,
            p_interval,           1, 0};
}

// A dash of 80 px starting left of and below the cell's centre, so that either angle stays inside.
std::vector<float> dash(int p_style, float p_interval) {
    std::vector<float> r = record(p_style, 20, 80, p_interval);
    r[3] = -40;
    r[4] = 40;
    return r;
}

preview::EffectSheet strike(int p_style, const char *p_what, std::vector<float> p_record, double p_end) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what + ", striking at 0.25 s";
    s.record = std::move(p_record);
    s.columns = preview::strike_columns(0.25, {-0.05, 0, 0.1, 0.3, 0.6, p_end - 0.05});
    return s;
}

// A second block of the same record with one field changed.
void more(preview::EffectSheet &r_sheet, const char *p_first, const char *p_caption, size_t p_field,
          float p_value) {
    r_sheet.caption = p_first;
    std::vector<float> changed = r_sheet.record;
    changed[p_field] = p_value;
    r_sheet.more_blocks = {{p_caption, changed}};
}

// Held and orbiting styles from their start: the hold ends at p_hold, the fade runs p_fade after it.
preview::EffectSheet held(int p_style, const char *p_what, std::vector<float> p_record, double p_hold,
                          double p_fade) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what;
    s.record = std::move(p_record);
    s.columns = {{"0.1 s", 0.1},
                 {"0.4 s", 0.4},
                 {"1.0 s", 1.0},
                 {"end - 0.1 s", p_hold - 0.1},
                 {"fading", p_hold + 0.4 * p_fade}};
    return s;
}

preview::EffectSheet style_1() {
    preview::EffectSheet s = strike(1, "flock, R 40", record(1, 40, 0, 1), 0.8);
    s.cell = 220;
    more(s, "interval 1: 6 birds", "interval 8: 12 birds", INTERVAL, 8);
    return s;
}

preview::EffectSheet style_9() {
    preview::EffectSheet s = strike(9, "feathered dash, spread 80 px, interval 14", dash(9, 14), 1.0);
    s.cell = 220;
    more(s, "angle 0", "angle -pi/2", BASE_ANGLE, -HALF_PI);
    return s;
}

preview::EffectSheet style_18() {
    preview::EffectSheet s = strike(18, "afterimage dash, spread 80 px", dash(18, 1), 0.9);
    s.cell = 220;
    more(s, "angle 0", "angle -pi/2", BASE_ANGLE, -HALF_PI);
    return s;
}

// The wind-up's pulses and notes before the strike at 1 s.
preview::EffectSheet style_34() {
    preview::EffectSheet s;
    s.title = "fx_style_34: note pulses, R 40, interval 4, striking at 1 s";
    s.record = record(34, 40, 0, 4);
    s.record[13] = 1;
    s.columns = {{"wind-up 0.2 s", 0.2}, {"wind-up 0.6 s", 0.6}};
    for (const preview::SheetColumn &c : preview::strike_columns(1, {0, 0.1, 0.3, 0.6, 2.25}))
        s.columns.push_back(c);
    s.cell = 220;
    return s;
}

preview::EffectSheet style_2() {
    preview::EffectSheet s =
        held(2, "orbiting bodies, R 40, 1.5 rad/s, life 3 s", record(2, 40, 1.5f, 2, 3), 2.5, 0.5);
    more(s, "interval 2", "interval 5", INTERVAL, 5);
    return s;
}

preview::EffectSheet style_33() {
    preview::EffectSheet s =
        held(33, "orbiting crystals, R 40, 1.5 rad/s, life 3 s", record(33, 40, 1.5f, 2, 3), 2.5, 0.5);
    more(s, "interval 2", "interval 5", INTERVAL, 5);
    return s;
}

preview::EffectSheet style_7() {
    return held(7, "shell, R 24, hold 2 s", record(7, 24, 2, 0), 2, 0.5);
}

preview::EffectSheet style_24() {
    return held(24, "sprite swarm, R 30, hold 2 s", record(24, 30, 2, 0), 2, 0.5);
}

preview::EffectSheet style_28() {
    return held(28, "burning columns, R 30, hold 2 s", record(28, 30, 2, 0), 2, 0.6);
}

// Contracts for 1.5 s from the start, then bursts.
preview::EffectSheet style_41() {
    preview::EffectSheet s;
    s.title = "fx_style_41: contracting vortex, R 50, bursting at 1.5 s";
    s.record = record(41, 50, 1.5f, 0);
    s.columns = {{"0.1 s", 0.1}, {"0.4 s", 0.4},        {"1.0 s", 1.0},
                 {"burst", 1.5}, {"burst +0.1 s", 1.6}, {"burst +1.3 s", 2.8}};
    s.cell = 200;
    return s;
}

const preview::SheetScene SET_D_SHEETS[] = {
    {"fx_style_1", style_1},   {"fx_style_2", style_2},   {"fx_style_7", style_7},
    {"fx_style_9", style_9},   {"fx_style_18", style_18}, {"fx_style_24", style_24},
    {"fx_style_28", style_28}, {"fx_style_33", style_33}, {"fx_style_34", style_34},
    {"fx_style_41", style_41},
};

[[maybe_unused]] const bool registered =
    preview::register_sheet_scenes(SET_D_SHEETS, std::size(SET_D_SHEETS));

} // namespace
