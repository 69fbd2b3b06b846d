#pragma once

// The painters of kinds 8-12, called by paint_kinds_8_12. They compute their own fades from the elapsed
// time, the record's life and its first-strike delay and read neither the context's alpha nor its
// progress. None keeps state or allocates.

#include "reactions/effect_context.hpp"

#include <cstdint>

namespace oskel {

// One delayed burst in ice white and pale blue: 14 rays and a ring closing in until the delay, then 12
// outward rays, a shadow under two shock rings, a flash and 26 rising cloud puffs.
void paint_kind_8(const EffectDrawContext &p_ctx);
// A chain of green bolts from 14 px above the anchor through the strike points in order, each strike
// bringing puffs, twin sparks, a flash and a scorch under a fast ring.
void paint_kind_9(const EffectDrawContext &p_ctx);
// Kind 9's strikes p_first .. p_last (all fired), in order; paint_kind_9 visits only those young enough to
// show anything, at most the latest 64.
void paint_chain_strikes(const EffectDrawContext &p_ctx, int32_t p_first, int32_t p_last);
// One delayed strike in magenta, pink and cream: streaks converging on a growing orb, then rising orb
// rings, seven crackling bolts, 24 falling sparks and a scorch under two shock rings.
void paint_kind_10(const EffectDrawContext &p_ctx);
// A spike eruption: nine cracks under a patch and a ring on the ground, two spikes per strike, flickering
// arcs between the strikes and 30 thrown shards on top, a flash and the latest strikes' glows.
void paint_kind_11(const EffectDrawContext &p_ctx);
// Kind 11's spikes and arcs of strikes p_first .. p_last (all fired), in order; paint_kind_11 visits only
// those young enough to show anything, at most the latest 64.
void paint_eruption_strikes(const EffectDrawContext &p_ctx, int32_t p_first, int32_t p_last);
// A dark sun 78 px above the anchor with 28 turning rays over a ground marker and rising motes; at the delay
// 16 beams lash down to a ring that spreads over the ground.
void paint_kind_12(const EffectDrawContext &p_ctx);

} // namespace oskel
