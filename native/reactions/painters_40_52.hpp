#pragma once

// The painters of kinds 40-52, called by paint_kinds_40_52. They compute their own fades from the elapsed
// time and the record's life and do not read the context's progress or alpha.

#include "reactions/effect_context.hpp"

namespace oskel {

// Falling strikes: in the 0.2 s before each strike a projectile drops onto its point from the upper right
// over a growing shadow; at the strike a scorch, a widening ring, sparks, the strike mark and a flash.
void paint_kind_40(const EffectDrawContext &p_ctx);
// A wedge that falls onto the anchor at the first strike time over a shadow in a shrinking target ring,
// then a crater with a rim, eleven cracks and two shock rings, debris, dust puffs and a flash.
void paint_kind_41(const EffectDrawContext &p_ctx);
// A ground circle that opens in 0.4 s with a ring, an inner ring and ten turning spokes; eighteen columns
// of light rise from its rim and sixteen marks twinkle inside it; a soft disc and ring glow.
void paint_kind_42(const EffectDrawContext &p_ctx);
// A beam fired along the base angle from 14 px above the anchor: an aiming line and a swelling muzzle
// ball until the first strike time, then a rippling beam with marks, scorches under it and a glow.
void paint_kind_43(const EffectDrawContext &p_ctx);
// A lightning storm: an area shadow for the whole life, and at each of the five latest strikes a forked
// bolt from the sky, a scorch with a widening ring, a flash and a column of light.
void paint_kind_44(const EffectDrawContext &p_ctx);
// A vortex on the anchor: a dark disc with a black core and four turning spiral arms, forty motes that
// spiral in while rising and five turning arcs stacked above, over a soft glow.
void paint_kind_45(const EffectDrawContext &p_ctx);
// Fired bolts: at each strike a layered bolt streaks from 14 px above the anchor to its point in 0.13 s,
// then sparks, the strike mark, a scorch with a widening ring and a flash; a muzzle flash along the base
// angle after the latest shot.
void paint_kind_46(const EffectDrawContext &p_ctx);
// A six-point bloom that opens to R in 0.45 s: a dim disc, petals, spokes with knobs and a bright centre;
// each strike bursts into eight rising sparks with the strike mark; a soft halo.
void paint_kind_47(const EffectDrawContext &p_ctx);
// A slash whose edge sweeps from the base angle through the spread in 0.38 s, trailed by sixteen arc
// segments that thin and darken, with an edge disc, fourteen marks, a ground shadow and a glow at the edge.
void paint_kind_48(const EffectDrawContext &p_ctx);
// A wave in a fan of 1.9 rad about the base angle: three arcs on the ground, a wall of 37 flickering
// columns along the outer one with marks on every third, and a glow ahead of the anchor.
void paint_kind_49(const EffectDrawContext &p_ctx);
// The summoning circle: rings, turning spokes and a half-density fill on the ground; spirits that circle
// above it and dash to the strikes on top; their glows on the undisturbed orbit in the glow layer.
void paint_kind_50(const EffectDrawContext &p_ctx);
// Arcing missiles: at each strike one flies 0.34 s along the bent flight of arc_path_point with seven
// trail dots and a glow, bursts into six sparks with the strike mark and leaves a scorch with a ring.
void paint_kind_51(const EffectDrawContext &p_ctx);
// A whirling disc thrown along the base angle out to R and back: a spinning rim, four spokes, a core and
// nine afterimages; its shadow and a guide line on the ground; a soft halo.
void paint_kind_52(const EffectDrawContext &p_ctx);

} // namespace oskel
