#pragma once

// The painters of kinds 0-6, called by paint_kinds_0_6, and the geometry they share. They scale their
// alphas by the context's fade through fx_colour and never read its progress; each keeps no state and
// allocates nothing.

#include "reactions/effect_context.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>

namespace oskel {

// The ground plane is seen from above at a slant: vertical radii are this fraction of horizontal ones.
constexpr double GROUND_SQUASH = 0.62;

// The point at distance p_d and angle p_theta on the ground ellipse around p_anchor: the offset in double,
// rounded to float, added to the anchor in float.
inline godot::Vector2 ground_point(const godot::Vector2 &p_anchor, double p_d, double p_theta) {
    return p_anchor +
           godot::Vector2(float(p_d * std::cos(p_theta)), float(GROUND_SQUASH * p_d * std::sin(p_theta)));
}

// The radius of a figure that opens from R/4 to R over p_duration seconds with a cubic ease-out.
inline double opening_radius(double p_radius, double p_t, double p_duration) {
    const double u = p_t / p_duration;
    const double g = u < 0 ? 0.25 : (u > 1 ? 1 : 0.25 + 0.75 * (1 - (1 - u) * (1 - u) * (1 - u)));
    return p_radius * g;
}

// Both coordinates floored to whole pixels.
inline godot::Vector2 floored(const godot::Vector2 &p_v) {
    return godot::Vector2(std::floor(p_v.x), std::floor(p_v.y));
}

// What a painter of these kinds reads once per call: the context's pieces, the elapsed time, the fade and
// the radius of its figure as it opens.
struct OpeningFigure {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    const ResEffect &rec;
    godot::Vector2 anchor;
    double t;
    double alpha;
    double r;

    // The figure opens over p_open_time seconds.
    OpeningFigure(const EffectDrawContext &p_ctx, double p_open_time)
        : ctx(p_ctx), s(*p_ctx.surface), pal(*p_ctx.palette), rec(*p_ctx.record), anchor(p_ctx.anchor),
          t(p_ctx.elapsed), alpha(p_ctx.alpha), r(opening_radius(rec.radius, t, p_open_time)) {}

    double hash(int32_t p_k, uint32_t p_salt) const { return effect_hash(rec.seed, p_k, p_salt); }
    godot::Vector2 strike_point(int32_t p_j) const { return ctx.fx->strike_point(rec, p_j); }
};

// x - floor(x).
inline double frac(double p_x) {
    return p_x - std::floor(p_x);
}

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

} // namespace oskel
