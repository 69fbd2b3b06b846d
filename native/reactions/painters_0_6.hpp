#pragma once

// The painters of kinds 0-6, called by paint_kinds_0_6, and the opening figure they share. They scale their
// alphas by the context's fade through fx_colour and never read its progress; each keeps no state and
// allocates nothing.

#include "reactions/effect_context.hpp"
#include "reactions/effect_figure.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>

namespace oskel {

// The radius of a figure that opens from R/4 to R over p_duration seconds with a cubic ease-out.
inline double opening_radius(double p_radius, double p_t, double p_duration) {
    const double u = p_t / p_duration;
    const double g = u < 0 ? 0.25 : (u > 1 ? 1 : 0.25 + 0.75 * (1 - (1 - u) * (1 - u) * (1 - u)));
    return p_radius * g;
}

// A figure of these kinds: the context's fade and the radius of the figure as it opens.
struct OpeningFigure : EffectFigure {
    double alpha;
    double r;

    // The figure opens over p_open_time seconds.
    OpeningFigure(const EffectDrawContext &p_ctx, double p_open_time)
        : EffectFigure(p_ctx), alpha(p_ctx.alpha), r(opening_radius(rec.radius, t, p_open_time)) {}
};

// A ring of fire: a cracked disc with rims and strike scorches on the ground, 22 swaying tongues, strike
// flames and embers on top, a halo in the glow.
void paint_kind_0(const EffectDrawContext &p_ctx);
// A ring of spikes: a patch with turning forked cracks on the ground, 17 spikes rising in turn, three per
// strike and falling dust on top, a wash and strike glows in the glow.
void paint_kind_1(const EffectDrawContext &p_ctx);
// An electric storm: a disc with flickering rim arcs and strike marks on the ground, four nodes chained by
// bolts and a bolt onto each strike on top, halos and strike flashes in the glow.
void paint_kind_2(const EffectDrawContext &p_ctx);
// A bubbling pool: the pool with rim blobs, bubbles and strike splashes on the ground, vapour puffs, motes
// and drips on top, a halo in the glow.
void paint_kind_3(const EffectDrawContext &p_ctx);
// A sigil circle: rings, turning ticks and a six-pointed star with a ring on each strike on the ground,
// columns of light falling on the strikes and sinking embers on top, a pulsing core in the glow.
void paint_kind_4(const EffectDrawContext &p_ctx);
// A pool that beats twice every 1.1 s: a swelling rim, blobs, flashing veins and a core on the ground, a
// fan of five spikes per strike and motes drawn in to the centre on top, a beating glow.
void paint_kind_5(const EffectDrawContext &p_ctx);
// A whirlpool: a disc with three turning spiral arms, inflowing motes and a hole per strike on the ground,
// swaying wisps and twinkles on top, a halo and strike flashes in the glow.
void paint_kind_6(const EffectDrawContext &p_ctx);

} // namespace oskel
