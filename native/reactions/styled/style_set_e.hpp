#pragma once

// The painters of style set E that fire along the base angle at the first strike: a muzzle blast (12), a
// cone of fire (14) and a fountain of bolts (25). Each runs on the strike age, draws layer 0 as the ground,
// 1 as the top and any other value as the glow.

#include "reactions/styled/style_context.hpp"

#include <cstdint>

namespace oskel {

void paint_style_12(const StyleDrawContext &p_sdc);
void paint_style_14(const StyleDrawContext &p_sdc);
void paint_style_25(const StyleDrawContext &p_sdc);

// Style 25 throws at most this many bolts: each costs a comet trail, a sparkle and a glow disc per frame.
constexpr int32_t MAX_FOUNTAIN_BOLTS = 64;

} // namespace oskel
