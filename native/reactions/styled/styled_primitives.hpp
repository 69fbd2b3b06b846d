#pragma once

// Small pixel figures of the styled painters, drawn in a ramp of four colours (0 darkest .. 3 lightest):
// colour k at alpha a is ramp k's rgb with a held to [0, 1]. Like the raster primitives underneath they
// keep no state, allocate nothing and skip invisible colours.

#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// n spokes of length r from the centre, spoke i at 2 pi i / n + rotation in colour 2 (even i) or 1 (odd),
// then the hub, a disc of radius 0.28 r in colour 3 over their inner ends.
void draw_spoke_wheel(const EffectSurface &p_surface, int32_t p_n, const godot::Color *p_ramp,
                      const godot::Vector2 &p_centre, double p_r, double p_rotation, double p_alpha);

// max(2, trunc(count)) single-pixel dots going back from the head by step each, dot e at
// f = e / n in colour 3, 2, 1, 0 as f passes 0.2, 0.5, 0.8, at alpha (1 - f^2) alpha. The head dot first.
void draw_fading_streak(const EffectSurface &p_surface, const godot::Color *p_ramp,
                        const godot::Vector2 &p_head, const godot::Vector2 &p_step, double p_count,
                        double p_alpha);

} // namespace oskel
