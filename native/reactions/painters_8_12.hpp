#pragma once

// The painters of kinds 8-12, called by paint_kinds_8_12. They compute their own fades from the elapsed
// time, the record's life and its first-strike delay and read neither the context's alpha nor its
// progress. None keeps state or allocates.

#include "reactions/effect_context.hpp"

namespace oskel {

// One delayed burst in ice white and pale blue: 14 rays and a ring closing in until the delay, then 12
// outward rays, a shadow under two shock rings, a flash and 26 rising cloud puffs.
void paint_kind_8(const EffectDrawContext &p_ctx);
// One delayed strike in magenta, pink and cream: streaks converging on a growing orb, then rising orb
// rings, seven crackling bolts, 24 falling sparks and a scorch under two shock rings.
void paint_kind_10(const EffectDrawContext &p_ctx);
// A dark sun 78 px above the anchor with 28 turning rays over a ground marker and rising motes; at the delay
// 16 beams lash down to a ring that spreads over the ground.
void paint_kind_12(const EffectDrawContext &p_ctx);

} // namespace oskel
