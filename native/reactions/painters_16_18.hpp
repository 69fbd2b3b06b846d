#pragma once

// The painters of kinds 16 and 18, called by paint_kinds_16_18, which draws kind 17 itself. They compute
// their own fades from the elapsed time and the record's life and read neither the context's alpha nor its
// progress; their colours are palette entries at alphas of their own, without fx_colour's boost. None keeps
// state or allocates.

#include "reactions/effect_context.hpp"

namespace oskel {

// A circle of fire beating twice every 0.9 s: a disc, rim, turning chevrons, flashing cracks and far flames
// on the ground, near flames, sparks and sinking ash on top, a swelling glow and a beat ring in the glow.
void paint_kind_16(const EffectDrawContext &p_ctx);
// A blast in two phases: 24 streaks converging on a growing core for 0.32 s, then a ring of 36 flames
// bursting to the radius over a scorch, shock rings and cracks, with ticks, debris and a glow cloud.
void paint_kind_18(const EffectDrawContext &p_ctx);

} // namespace oskel
