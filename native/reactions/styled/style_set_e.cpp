// Style set E (styles 3, 12, 14, 20, 25, 37, 38): its dispatcher. The painters every style shares, the
// kind-98 burst and the kind-99 wind-up with its emblem, and the line-of-fire styles have files of their own
// beside it.

#include "reactions/styled/style_set_e.hpp"
#include "reactions/styled/style_sets.hpp"

namespace oskel {

namespace {

constexpr StyleEntry SET_E_ENTRIES[] = {
    {3, paint_style_3},   {12, paint_style_12}, {14, paint_style_14}, {20, paint_style_20},
    {25, paint_style_25}, {37, paint_style_37}, {38, paint_style_38},
};
constexpr StyleTable<36> SET_E = style_table<36>(3, SET_E_ENTRIES);

} // namespace

void paint_style_set_e(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled) {
    paint_style_from(p_sdc, p_style, SET_E, r_handled);
}

} // namespace oskel
