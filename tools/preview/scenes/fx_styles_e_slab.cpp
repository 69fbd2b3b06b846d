// Contact sheet of style 3, the spinning slab with spears: ten spears fanned 2.4 rad about straight up,
// striking at 0.25 s, for two seeds that throw the slab to opposite sides.

#include "../effect_sheet.hpp"

#include <iterator>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode
preview::EffectSheet style_3() {
    preview::EffectSheet s;
    s.title = "fx_style_3: spinning slab, ten spears over 2.4 rad upward, striking at 0.25 s";
    s.record = {103, 1, -1, 0, 10, 0, 3.0f, 7, 0, 40, -1.5707964f, 2.4f, 0, 0.25f, 10, 1, 0};
    s.cell = 220;
    s.columns = preview::strike_columns(0.25, {0, 0.1, 0.3, 0.6, 1.0, 1.4});
    s.caption = "seed 7, thrown right";
    s.more_blocks = {{"seed 2, thrown left",
                      {103, 1, -1, 0, 10, 0, 3.0f, 2, 0, 40, -1.5707964f, 2.4f, 0, 0.25f, 10, 1, 0}}};
    return s;
}

const preview::SheetScene SLAB_SHEETS[] = {{"fx_style_3", style_3}};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(SLAB_SHEETS, std::size(SLAB_SHEETS));

} // namespace
