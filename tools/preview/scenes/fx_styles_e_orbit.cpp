// Contact sheet of style 20, the orbiting blades: one body and three, from the start into the fade of a
// 2 s life.

#include "../effect_sheet.hpp"

#include <iterator>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode
preview::EffectSheet style_20() {
    preview::EffectSheet s;
    s.title = "fx_style_20: orbiting blades, R 40, 1.5 rad/s, life 2 s";
    s.record = {120, 1, -1, 0, 10, 0, 2.0f, 7, 0, 40, 0, 1.5f, 0, 0, 1, 1, 0};
    s.cell = 200;
    s.columns = {{"start", 0.02}, {"0.1 s", 0.1}, {"0.3 s", 0.3},
                 {"0.6 s", 0.6},  {"1.0 s", 1.0}, {"fading 1.8 s", 1.8}};
    s.caption = "one body";
    s.more_blocks = {{"three bodies", {120, 1, -1, 0, 10, 0, 2.0f, 7, 0, 40, 0, 1.5f, 0, 0, 3, 1, 0}}};
    return s;
}

const preview::SheetScene ORBIT_SHEETS[] = {{"fx_style_20", style_20}};

[[maybe_unused]] const bool registered =
    preview::register_sheet_scenes(ORBIT_SHEETS, std::size(ORBIT_SHEETS));

} // namespace
