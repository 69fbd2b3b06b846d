#pragma once

// Replication precision. Peers receive floats on a 1/128 grid and vectors snapped to a step, so that
// values which differ below that precision are not sent again; the quantised value is what is stored,
// hashed and compared.

#include <godot_cpp/variant/vector2.hpp>

#include <cmath>

namespace oskel {

// 1/128, the grid of replicated floats and the default vector step.
constexpr double REP_GRID = 0.0078125;

// A float on the 1/128 grid (halves up) while |x| < 65536, then rounded to float32 precision, since peers
// hold replicated values as 32-bit floats. -0 becomes +0; NaN and infinities pass through.
inline double q(double p_x) {
    if (std::fabs(p_x) < 65536.0) p_x = std::floor(p_x * 128.0 + 0.5) * REP_GRID;
    return double(float(p_x));
}

// The engine's vector snapping (each component in double, then stored as a float; a step of 0 leaves the
// component as it is).
inline godot::Vector2 snap_vector(const godot::Vector2 &p_v, float p_step) {
    return p_v.snapped(godot::Vector2(p_step, p_step));
}

} // namespace oskel
