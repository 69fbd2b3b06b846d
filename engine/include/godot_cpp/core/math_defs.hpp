#pragma once

// Numeric basics shared by the value types: the engine builds with single-precision real_t. The constants are
// double variables in Math, as in the bindings, which have no macros such as Math_PI.

#include <cstdint>
#include <limits>

namespace godot {

using real_t = float;

namespace Math {
inline constexpr double SQRT12 = 0.7071067811865475244008443621048490;
inline constexpr double SQRT2 = 1.4142135623730950488016887242;
inline constexpr double LN2 = 0.6931471805599453094172321215;
inline constexpr double PI = 3.1415926535897932384626433833;
inline constexpr double TAU = 6.2831853071795864769252867666;
inline constexpr double E = 2.7182818284590452353602874714;
inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace Math

inline constexpr double CMP_EPSILON = 0.00001;
inline constexpr double CMP_EPSILON2 = CMP_EPSILON * CMP_EPSILON;
inline constexpr double UNIT_EPSILON = 0.001;

} // namespace godot
