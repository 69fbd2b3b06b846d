#pragma once

// The painters of kinds 24-31 and the strike windows they draw, called by paint_kinds_24_31. They compute
// their own fades from the elapsed time and the record's life and do not read the context's progress or
// alpha.

#include "reactions/effect_context.hpp"

#include <cstdint>

namespace oskel {

// The strikes first .. last a painter visits; empty when last < first.
struct StrikeWindow {
    int32_t first = 0, last = -1;
};

// The falling swords (kind 29), from the due strike (strike_index_at, -1 for none) and the count: the
// ground shows the four latest due strikes, the top and glow also the next two, whose swords fall before
// they are due.
StrikeWindow sword_window(int32_t p_due, int32_t p_count, int32_t p_layer);

// The due strike and the p_behind before it: the critters (kind 25) look at two, the wisps (kind 31) and
// the ground of the swords (kind 29) at three.
StrikeWindow latest_strikes(int32_t p_due, int32_t p_behind);

// The falling hammers (kind 27): from two before to two after the due strike, on every layer.
StrikeWindow hammer_window(int32_t p_due, int32_t p_count);

// The gunfire (kind 30): the eight shots before the due one and the due one on the ground, also the next
// two on top.
StrikeWindow gunfire_window(int32_t p_due, int32_t p_count, int32_t p_layer);

// The most elements a param may ask for.
constexpr int32_t MAX_PARAM_ELEMENTS = 64;
// The number of elements of a param (critters, whirlwinds, flowers, wisps): its whole part, taken in double
// so that a huge or undefined param asks for none or MAX_PARAM_ELEMENTS rather than for an undefined
// conversion; none for NaN or below 1.
int32_t param_elements(double p_param);

// Whirlwinds circling the anchor: each a column of three spinning helix strands over a swirl at its foot,
// with debris flying up, a shadow and a trail on the ground, and a tall glow; an orbit ring and a wide glow.
void paint_kind_24(const EffectDrawContext &p_ctx);
// Circling wisps: wisps on wobbling orbits above the anchor with tails of earlier positions, each diving
// to the strikes it serves, over a ring at the anchor and a growing ring at each fresh strike; a halo each.
void paint_kind_31(const EffectDrawContext &p_ctx);
// A clock face on the ground with contracting rings, a floating hourglass whose sand runs every 4 s while
// motes rise into it, and a glow with a ring bursting out at each strike.
void paint_kind_26(const EffectDrawContext &p_ctx);
// A ring of flowers circling the anchor: vines and shadows on a dark patch, each flower on a swaying stalk
// with a head of eight turning petal rays that swells and throws sparks when a strike hits it; a glow each.
void paint_kind_28(const EffectDrawContext &p_ctx);
// Gunfire from a muzzle beside the anchor: a turning dashed targeting ring with ticks and fading scorches
// on the ground; reticles, tracers, impact flashes with sparks and casings, and a muzzle flash on top; a
// muzzle glow.
void paint_kind_30(const EffectDrawContext &p_ctx);
// Orbiting critters: creatures circling the anchor on a squashed orbit with fading trails, the one whose
// turn it is leaping to each strike and back, over a shadow, an orbit ring and a ring at each strike;
// a soft glow behind each.
void paint_kind_25(const EffectDrawContext &p_ctx);
// Falling hammers: at each strike a hammer drops onto its point over a growing shadow, then stands while
// chips fly, over a crater with two rings and six cracks, a short glow and a faint ring at the anchor.
void paint_kind_27(const EffectDrawContext &p_ctx);

} // namespace oskel
