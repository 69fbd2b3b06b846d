// Style set D (styles 1, 2, 5, 6, 7, 9, 11, 17, 18, 23, 24, 28, 29, 33, 34, 41): its dispatcher.

#include "reactions/styled/style_sets.hpp"

namespace oskel {

namespace {

// A style missing from these pairs has no painter in this set, so a new painter must be entered
// here under its number.
constexpr StyleEntry SET_D_ENTRIES[] = {
    {1, paint_style_1},   {2, paint_style_2},   {5, paint_style_5},   {6, paint_style_6},
    {7, paint_style_7},   {9, paint_style_9},   {11, paint_style_11}, {17, paint_style_17},
    {18, paint_style_18}, {23, paint_style_23}, {24, paint_style_24}, {28, paint_style_28},
    {29, paint_style_29}, {33, paint_style_33}, {34, paint_style_34}, {41, paint_style_41},
};
// The set is indexed from style 0 over STYLE_COUNT slots, which leaves gaps between the listed
// numbers.
constexpr StyleTable<STYLE_COUNT> SET_D = style_table<STYLE_COUNT>(0, SET_D_ENTRIES);

} // namespace

void paint_style_set_d(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled) {
    paint_style_from(p_sdc, p_style, SET_D, r_handled);
}

} // namespace oskel
