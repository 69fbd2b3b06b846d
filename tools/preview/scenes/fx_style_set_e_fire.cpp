// Contact sheets of style set E's line-of-fire styles (12, 14, 25), drawn through ResFx by kind (100 +
// style): each fired along 0 and straight up, in two variants.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

constexpr float FIRE_DELAY = 0.25f;
constexpr float UP = -1.5707964f;

std::vector<float> fire_record(int p_style, float p_angle, float p_spread, float p_interval) {
    return {float(100 + p_style), 1,          -1, 0, 10, 0, 3.0f, 7, 0, 40, p_angle, p_spread, 0.5f,
            FIRE_DELAY,           p_interval, 1,  0};
}

// Blocks for the two variants, each fired along 0 and straight up.
preview::EffectSheet fire_sheet(int p_style, const char *p_what, const char *p_a, float p_spread_a,
                                float p_interval_a, const char *p_b, float p_spread_b, float p_interval_b) {
    preview::EffectSheet s;
    s.title = "fx_style_" + std::to_string(p_style) + ": " + p_what + ", firing at 0.25 s";
    s.cell = 200;
    s.record = fire_record(p_style, 0, p_spread_a, p_interval_a);
    s.caption = std::string(p_a) + ", angle 0";
    s.columns = preview::strike_columns(FIRE_DELAY, {0, 0.05, 0.1, 0.2, 0.4, 0.8, 1.4});
    s.more_blocks = {{std::string(p_a) + ", up", fire_record(p_style, UP, p_spread_a, p_interval_a)},
                     {std::string(p_b) + ", angle 0", fire_record(p_style, 0, p_spread_b, p_interval_b)},
                     {std::string(p_b) + ", up", fire_record(p_style, UP, p_spread_b, p_interval_b)}};
    return s;
}

preview::EffectSheet style_12() {
    return fire_sheet(12, "muzzle blast", "one beam", 0, 1, "three beams", 0, 3);
}
preview::EffectSheet style_14() {
    return fire_sheet(14, "cone of fire", "spread 0.6", 0.6f, 0, "spread 1.8", 1.8f, 0);
}
preview::EffectSheet style_25() {
    return fire_sheet(25, "bolt fountain, 6 bolts", "fan (spread 2)", 2, 6, "ring (spread 4)", 4, 6);
}

const preview::SheetScene FIRE_SHEETS[] = {
    {"fx_style_12", style_12},
    {"fx_style_14", style_14},
    {"fx_style_25", style_25},
};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(FIRE_SHEETS, std::size(FIRE_SHEETS));

} // namespace
