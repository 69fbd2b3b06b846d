#pragma once

// What a painter reads of its context once per call, with the record's hash at hand, and the geometry of
// the ground plane the painters share.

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

// Both coordinates floored to whole pixels.
inline godot::Vector2 floored(const godot::Vector2 &p_v) {
    return godot::Vector2(std::floor(p_v.x), std::floor(p_v.y));
}

// x - floor(x).
inline double frac(double p_x) {
    return p_x - std::floor(p_x);
}

struct EffectFigure {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    const ResEffect &rec;
    godot::Vector2 anchor;
    double t; // elapsed

    explicit EffectFigure(const EffectDrawContext &p_ctx)
        : ctx(p_ctx), s(*p_ctx.surface), pal(*p_ctx.palette), rec(*p_ctx.record), anchor(p_ctx.anchor),
          t(p_ctx.elapsed) {}

    double hash(int32_t p_k, uint32_t p_salt) const { return effect_hash(rec.seed, p_k, p_salt); }
    godot::Vector2 strike_point(int32_t p_j) const { return ctx.fx->strike_point(rec, p_j); }
};

} // namespace oskel
