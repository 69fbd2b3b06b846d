#pragma once

// Positions rounded to whole pixels, halves away from zero as the engine's Vector2 rounding does, without a
// library call per component: the pixel painters round most positions they draw.

#include "core/saturate.hpp"

#include <godot_cpp/variant/vector2.hpp>

namespace oskel {

inline godot::Vector2 pixel_round(const godot::Vector2 &p_v) {
    return godot::Vector2(round_half_away(p_v.x), round_half_away(p_v.y));
}

} // namespace oskel
