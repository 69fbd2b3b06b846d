/*
 * Paints effect kinds 8 to 12 through one five-entry table, whose first entry must stay the
 * painter of the base kind 8.
 */
#include "reactions/painter_roots.hpp"
#include "reactions/painters_8_12.hpp"

#include <iterator>

namespace oskel {

namespace {

// Kinds 8 .. 12 in order.
constexpr EffectPainter PAINTERS_8_12[] = {paint_kind_8, paint_kind_9, paint_kind_10, paint_kind_11,
                                           paint_kind_12};

} // namespace

void paint_kinds_8_12(const EffectDrawContext &p_ctx) {
    paint_from_table(p_ctx, 8, PAINTERS_8_12, uint32_t(std::size(PAINTERS_8_12)));
}

} // namespace oskel
