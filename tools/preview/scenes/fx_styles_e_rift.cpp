// Contact sheet of style 38, the rift with eye: columns from before the strike through its phases into the
// fade, at base angles 0 and pi / 2 and four tendrils over a 2-radian spread.

#include "../effect_sheet.hpp"

#include <iterator>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode
preview::EffectSheet style_38() {
    preview::EffectSheet s;
    s.title = "fx_style_38: rift with eye, four tendrils over 2 rad, striking at 0.25 s";
    s.record = {138, 1, -1, 0, 10, 0, 4.0f, 7, 0, 40, 0, 2, 0, 0.25f, 4, 1, 0};
    s.cell = 220;
    s.columns = preview::strike_columns(0.25, {-0.05, 0, 0.1, 0.3, 0.6, 1.0, 1.3});
    s.caption = "base angle 0";
    s.more_blocks = {
        {"base angle pi/2", {138, 1, -1, 0, 10, 0, 4.0f, 7, 0, 40, 1.5707964f, 2, 0, 0.25f, 4, 1, 0}}};
    return s;
}

const preview::SheetScene RIFT_SHEETS[] = {{"fx_style_38", style_38}};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(RIFT_SHEETS, std::size(RIFT_SHEETS));

} // namespace
