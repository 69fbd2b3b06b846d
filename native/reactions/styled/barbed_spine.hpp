#pragma once

// The barbed spines of set D's feathers and shards: a core pixel with barbs on both sides that sweep back
// along the spine, the inner half of each barb in colour 2, the outer half in colour 1, the core in
// colour 3 of a ramp of four colours.

#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// round(p_scale sin(pi v)), halves away from zero: the barb length of a spine point at v along the spine;
// 0 outside [0, 1].
int32_t barb_count(double p_scale, double p_v);

// For side -1, then +1, and k = 1 .. p_count: the pixel at floor(p_point + side k p_side - 0.5 k p_dir)
// at p_barb_alpha; then the core pixel at floor(p_point) at p_core_alpha. Alphas above 1 draw opaque.
void draw_barbed_point(const EffectSurface &p_surface, const godot::Color *p_ramp,
                       const godot::Vector2 &p_point, const godot::Vector2 &p_side,
                       const godot::Vector2 &p_dir, int32_t p_count, double p_barb_alpha,
                       double p_core_alpha);

} // namespace oskel
