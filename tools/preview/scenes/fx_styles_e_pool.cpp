// Contact sheet of style 37, the closing pool with jets: 8 jets (param 0) and 16 (param 1), held 2 s, from
// the start through the closing into the fade.

#include "../effect_sheet.hpp"

#include <iterator>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode
preview::EffectSheet style_37() {
    preview::EffectSheet s;
    s.title = "fx_style_37: closing pool with jets, R 40, held 2 s";
    s.record = {137, 1, -1, 0, 10, 0, 4.0f, 7, 0, 40, 0, 2, 0, 0, 0, 1, 0};
    s.cell = 140;
    s.columns = {{"start", 0.02}, {"0.1 s", 0.1},         {"0.3 s", 0.3},        {"0.6 s", 0.6},
                 {"1.0 s", 1.0},  {"closing 1.8 s", 1.8}, {"fading 2.4 s", 2.4}, {"fading 2.7 s", 2.7}};
    s.caption = "param 0, 8 jets";
    s.more_blocks = {{"param 1, 16 jets", {137, 1, -1, 0, 10, 0, 4.0f, 7, 0, 40, 0, 2, 1, 0, 0, 1, 0}}};
    return s;
}

const preview::SheetScene POOL_SHEETS[] = {{"fx_style_37", style_37}};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(POOL_SHEETS, std::size(POOL_SHEETS));

} // namespace
