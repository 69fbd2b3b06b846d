// Style set C (styles 8, 13, 15, 16, 21, 27, 31, 35, 36, 39, 40): its dispatcher.

#include "reactions/styled/style_sets.hpp"

namespace oskel {

namespace {

constexpr StyleEntry SET_C_ENTRIES[] = {
    {8, paint_style_pending},  {13, paint_style_pending}, {15, paint_style_pending},
    {16, paint_style_pending}, {21, paint_style_pending}, {27, paint_style_pending},
    {31, paint_style_pending}, {35, paint_style_pending}, {36, paint_style_pending},
    {39, paint_style_pending}, {40, paint_style_pending},
};
constexpr StyleTable<33> SET_C = style_table<33>(8, SET_C_ENTRIES);

} // namespace

void paint_style_set_c(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled) {
    paint_style_from(p_sdc, p_style, SET_C, r_handled);
}

} // namespace oskel
