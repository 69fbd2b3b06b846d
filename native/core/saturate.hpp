#pragma once

// The one place where floating-point values become integers, and where integer arithmetic on script values
// saturates. A plain cast of NaN, an infinity or a value outside the target range is undefined behaviour, and
// such values do reach the library (a flung enemy, a script's huge radius). These helpers saturate instead:
// NaN gives 0, out-of-range values give the nearest representable integer.

#include <cmath>
#include <cstdint>

namespace oskel {

// Truncates toward zero.
inline int32_t sat_i32(double p_value) {
    if (!(p_value == p_value)) return 0;
    if (p_value >= 2147483647.0) return INT32_MAX;
    if (p_value <= -2147483648.0) return INT32_MIN;
    return int32_t(p_value);
}

// Truncates toward zero.
inline int64_t sat_i64(double p_value) {
    if (!(p_value == p_value)) return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (p_value >= 9223372036854775808.0) return INT64_MAX;
    if (p_value <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(p_value);
}

inline int32_t sat_floor_i32(double p_value) {
    return sat_i32(std::floor(p_value));
}
// Without a call to floor, which the baseline instruction set has no instruction for: within the range the
// truncation is exact and is one too high only for a negative non-integer, which lies well inside it.
inline int64_t sat_floor_i64(double p_value) {
    if (!(p_value > -9223372036854775808.0 && p_value < 9223372036854775808.0)) return sat_i64(p_value);
    const int64_t truncated = int64_t(p_value);
    return double(truncated) > p_value ? truncated - 1 : truncated;
}
inline int32_t sat_ceil_i32(double p_value) {
    return sat_i32(std::ceil(p_value));
}
inline int64_t sat_ceil_i64(double p_value) {
    return sat_i64(std::ceil(p_value));
}

// Rounds halves away from zero.
inline int32_t sat_round_i32(double p_value) {
    return sat_i32(std::round(p_value));
}
inline int64_t sat_round_i64(double p_value) {
    return sat_i64(std::round(p_value));
}

// A script's int64 narrowed to the int32 a method works in, saturating instead of wrapping.
inline int32_t clamp_to_i32(int64_t p_value) {
    if (p_value > INT32_MAX) return INT32_MAX;
    if (p_value < INT32_MIN) return INT32_MIN;
    return int32_t(p_value);
}

// Rounds halves away from zero to a whole float, as std::round does, without its library call: the pixel
// painters round every position they draw. Below 2^23 the value truncates exactly through an integer;
// every float from 2^23 up is whole already, and the infinities and NaN stay as they are.
inline float round_half_away(float p_value) {
    if (!(std::abs(p_value) < 8388608.0f)) return p_value;
    const float whole = float(int32_t(p_value));
    const float rest = p_value - whole;
    // Comparisons as 0 or 1 rather than branches: the rest of a pixel position is as likely one way as the
    // other, so a branch here is mispredicted half the time.
    return whole + float(rest >= 0.5f) - float(rest <= -0.5f);
}

// The remainder of p_value by a positive p_divisor in 0 .. p_divisor - 1, also for negative values: frame
// and region indices of negative or saturated phases.
inline int64_t wrap_index(int64_t p_value, int64_t p_divisor) {
    const int64_t r = p_value % p_divisor;
    return r < 0 ? r + p_divisor : r;
}

// Integers that scripts hand in may lie anywhere in int64, so arithmetic on them (tick differences) saturates
// instead of overflowing.
inline int64_t sat_sub_i64(int64_t p_a, int64_t p_b) {
    int64_t difference;
    if (__builtin_sub_overflow(p_a, p_b, &difference)) return p_b < 0 ? INT64_MAX : INT64_MIN;
    return difference;
}

inline int64_t sat_add_i64(int64_t p_a, int64_t p_b) {
    int64_t sum;
    if (__builtin_add_overflow(p_a, p_b, &sum)) return p_b < 0 ? INT64_MIN : INT64_MAX;
    return sum;
}

inline int64_t sat_mul_i64(int64_t p_a, int64_t p_b) {
    int64_t product;
    if (__builtin_mul_overflow(p_a, p_b, &product)) return (p_a < 0) != (p_b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

} // namespace oskel
