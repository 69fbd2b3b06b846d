#pragma once

// The painters of kinds 40-52, called by paint_kinds_40_52. They compute their own fades from the elapsed
// time and the record's life and do not read the context's progress or alpha.

#include "reactions/effect_context.hpp"

namespace oskel {

// The summoning circle: rings, turning spokes and a half-density fill on the ground; spirits that circle
// above it and dash to the strikes on top; their glows on the undisturbed orbit in the glow layer.
void paint_kind_50(const EffectDrawContext &p_ctx);

} // namespace oskel
