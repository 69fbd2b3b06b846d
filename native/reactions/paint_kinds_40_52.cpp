/*
 * Routes a draw call for kinds 40 to 52 through a table that starts at 40: kind 50 sits at index
 * 10, so entries must stay in order.
 */
#include "reactions/painter_roots.hpp"
#include "reactions/painters_40_52.hpp"

#include <iterator>

namespace oskel {

namespace {

// Kinds 40 .. 52 in order.
constexpr EffectPainter PAINTERS_40_52[] = {
    paint_kind_40, paint_kind_41, paint_kind_42, paint_kind_43, paint_kind_44, paint_kind_45, paint_kind_46,
    paint_kind_47, paint_kind_48, paint_kind_49, paint_kind_50, paint_kind_51, paint_kind_52,
};

} // namespace

void paint_kinds_40_52(const EffectDrawContext &p_ctx) {
    paint_from_table(p_ctx, 40, PAINTERS_40_52, uint32_t(std::size(PAINTERS_40_52)));
}

} // namespace oskel
