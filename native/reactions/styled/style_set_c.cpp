// Style set C (styles 8, 13, 15, 16, 21, 27, 31, 35, 36, 39, 40): its dispatcher. The painters live in
// family files beside it: the falling strikes, the lines along the base angle and the held circles.

#include "reactions/styled/style_set_c.hpp"
#include "reactions/styled/style_sets.hpp"

namespace oskel {

namespace {

constexpr StyleEntry SET_C_ENTRIES[] = {
    {8, paint_style_8},   {13, paint_style_13}, {15, paint_style_15}, {16, paint_style_16},
    {21, paint_style_21}, {27, paint_style_27}, {31, paint_style_31}, {35, paint_style_35},
    {36, paint_style_36}, {39, paint_style_39}, {40, paint_style_40},
};
constexpr StyleTable<33> SET_C = style_table<33>(8, SET_C_ENTRIES);

} // namespace

void paint_style_set_c(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled) {
    paint_style_from(p_sdc, p_style, SET_C, r_handled);
}

} // namespace oskel
