/*
 * Routes a draw call for kinds 0 to 6 to its painter through a table, whose order must therefore
 * match the kind numbers.
 */
#include "reactions/painter_roots.hpp"
#include "reactions/painters_0_6.hpp"

#include <iterator>

namespace oskel {

namespace {

// Kinds 0 .. 6 in order.
constexpr EffectPainter PAINTERS_0_6[] = {paint_kind_0, paint_kind_1, paint_kind_2, paint_kind_3,
                                          paint_kind_4, paint_kind_5, paint_kind_6};

} // namespace

void paint_kinds_0_6(const EffectDrawContext &p_ctx) {
    paint_from_table(p_ctx, 0, PAINTERS_0_6, uint32_t(std::size(PAINTERS_0_6)));
}

} // namespace oskel
