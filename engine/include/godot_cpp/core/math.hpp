/*
 * Supplies inline scalar functions in matched double and float overloads, so the argument types
 * pick the precision of the whole calculation. Thin forwards to the C library sit at the bottom,
 * and the modulo, interpolation, angle, wrapping and comparison helpers are built on them. Results
 * depend on the arguments alone, with no shared state. Because overloads differ only in type, a
 * call that mixes float and double arguments can be ambiguous, which is why constants are cast
 * with float() in the float forms.
 */
#pragma once

// The engine's scalar math: float overloads stay in float, as the engine's do.

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math_defs.hpp>

#include <cmath>
#include <cstdint>

namespace godot {
namespace Math {

// The lower bound is tested first, so it wins if lo exceeds hi and value is below both. A NaN
// value fails both tests and comes back unchanged. All three arguments must deduce to the same T.
template <typename T>
inline T clamp(T value, T lo, T hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}

// The leading :: is essential in these forwards: an unqualified call would find this namespace's
// own overload and recurse forever.
inline double sin(double x) {
    return ::sin(x);
}
inline float sin(float x) {
    return ::sinf(x);
}
inline double cos(double x) {
    return ::cos(x);
}
inline float cos(float x) {
    return ::cosf(x);
}
inline double tan(double x) {
    return ::tan(x);
}
inline float tan(float x) {
    return ::tanf(x);
}
inline double asin(double x) {
    return x < -1 ? -PI / 2 : (x > 1 ? PI / 2 : ::asin(x));
}
inline float asin(float x) {
    return x < -1 ? float(-PI / 2) : (x > 1 ? float(PI / 2) : ::asinf(x));
}
inline double acos(double x) {
    return x < -1 ? PI : (x > 1 ? 0 : ::acos(x));
}
inline float acos(float x) {
    return x < -1 ? float(PI) : (x > 1 ? 0 : ::acosf(x));
}
inline double atan(double x) {
    return ::atan(x);
}
inline float atan(float x) {
    return ::atanf(x);
}
inline double atan2(double y, double x) {
    return ::atan2(y, x);
}
inline float atan2(float y, float x) {
    return ::atan2f(y, x);
}
inline double sqrt(double x) {
    return ::sqrt(x);
}
inline float sqrt(float x) {
    return ::sqrtf(x);
}
inline double pow(double x, double y) {
    return ::pow(x, y);
}
inline float pow(float x, float y) {
    return ::powf(x, y);
}
inline double exp(double x) {
    return ::exp(x);
}
inline float exp(float x) {
    return ::expf(x);
}
inline double log(double x) {
    return ::log(x);
}
inline float log(float x) {
    return ::logf(x);
}
inline double fmod(double x, double y) {
    return ::fmod(x, y);
}
inline float fmod(float x, float y) {
    return ::fmodf(x, y);
}
inline double floor(double x) {
    return ::floor(x);
}
inline float floor(float x) {
    return ::floorf(x);
}
inline double ceil(double x) {
    return ::ceil(x);
}
inline float ceil(float x) {
    return ::ceilf(x);
}
inline double round(double x) {
    return ::round(x);
}
inline float round(float x) {
    return ::roundf(x);
}
// As in the bindings: zero of either sign gives +0, and a NaN keeps its sign bit.
inline double abs(double x) {
    return x == 0 ? 0.0 : (x < 0 ? -x : x);
}
inline float abs(float x) {
    return x == 0 ? 0.0f : (x < 0 ? -x : x);
}
inline int8_t abs(int8_t x) {
    return x > 0 ? x : -x;
}
inline int16_t abs(int16_t x) {
    return x > 0 ? x : -x;
}
inline int32_t abs(int32_t x) {
    return x > 0 ? x : -x;
}
inline int64_t abs(int64_t x) {
    return x > 0 ? x : -x;
}
// One template, as in the bindings: an integer argument keeps its integer type.
template <typename T>
inline T sign(T x) {
    return static_cast<T>(SIGN(x));
}
inline bool is_nan(double x) {
    return std::isnan(x);
}
inline bool is_nan(float x) {
    return std::isnan(x);
}
inline bool is_inf(double x) {
    return std::isinf(x);
}
inline bool is_inf(float x) {
    return std::isinf(x);
}
inline bool is_finite(double x) {
    return std::isfinite(x);
}
inline bool is_finite(float x) {
    return std::isfinite(x);
}

// The remainder takes the sign of y, where fmod takes that of x: for x = -1, y = 3, fmod gives -1
// and adding y gives 2.
inline double fposmod(double x, double y) {
    double value = Math::fmod(x, y);
    if ((value < 0 && y > 0) || (value > 0 && y < 0)) value += y;
    // Adding positive zero turns a -0.0 remainder into +0.0 and changes no other value.
    value += 0.0;
    return value;
}
inline float fposmod(float x, float y) {
    float value = Math::fmod(x, y);
    if ((value < 0 && y > 0) || (value > 0 && y < 0)) value += y;
    value += 0.0f;
    return value;
}
// Integer counterpart of fposmod: -7 by 3 leaves -1, corrected to 2, while 7 by -3 leaves 1,
// corrected to -2.
inline int64_t posmod(int64_t x, int64_t y) {
    ERR_FAIL_COND_V_MSG(y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
    int64_t value = x % y;
    if ((value < 0 && y > 0) || (value > 0 && y < 0)) value += y;
    return value;
}

inline double deg_to_rad(double d) {
    return d * (PI / 180.0);
}
// The single-precision forms divide in single precision, as the bindings do.
inline float deg_to_rad(float d) {
    return d * (float(PI) / 180.0f);
}
inline double rad_to_deg(double r) {
    return r * (180.0 / PI);
}
inline float rad_to_deg(float r) {
    return r * (180.0f / float(PI));
}

// The weight is not clamped, so values outside 0 to 1 extrapolate past the ends.
inline double lerp(double from, double to, double weight) {
    return from + (to - from) * weight;
}
inline float lerp(float from, float to, float weight) {
    return from + (to - from) * weight;
}
// Equal ends divide by zero and yield an infinity or NaN, which remap passes on; callers must keep
// from and to distinct.
inline double inverse_lerp(double from, double to, double value) {
    return (value - from) / (to - from);
}
inline float inverse_lerp(float from, float to, float value) {
    return (value - from) / (to - from);
}
inline double remap(double value, double istart, double istop, double ostart, double ostop) {
    return lerp(ostart, ostop, inverse_lerp(istart, istop, value));
}
inline float remap(float value, float istart, float istop, float ostart, float ostop) {
    return lerp(ostart, ostop, inverse_lerp(istart, istop, value));
}
// Testing the distance first prevents overshoot: with delta 3, going from 0 to 10 gives 3, but
// from 8 the remaining 2 is within delta and 10 is returned exactly.
inline double move_toward(double from, double to, double delta) {
    return abs(to - from) <= delta ? to : from + sign(to - from) * delta;
}
inline float move_toward(float from, float to, float delta) {
    return abs(to - from) <= delta ? to : from + sign(to - from) * delta;
}

// Gives the signed shortest turn, within half a turn either way. From 0 to 3π/2, doubling gives
// 3π, which wraps to π, and subtracting 3π/2 leaves -π/2.
inline double angle_difference(double from, double to) {
    double difference = fmod(to - from, TAU);
    return fmod(2.0 * difference, TAU) - difference;
}
inline float angle_difference(float from, float to) {
    float difference = fmod(to - from, float(TAU));
    return fmod(2.0f * difference, float(TAU)) - difference;
}
// The result is not wrapped, so it can leave the 0 to TAU range when the short way crosses zero.
inline double lerp_angle(double from, double to, double weight) {
    return from + angle_difference(from, to) * weight;
}
inline float lerp_angle(float from, float to, float weight) {
    return from + angle_difference(from, to) * weight;
}
inline double rotate_toward(double from, double to, double delta) {
    double difference = angle_difference(from, to);
    double abs_difference = abs(difference);
    // A negative delta turns away, but never further than half a turn from the target.
    double step = clamp(delta, abs_difference - PI, abs_difference);
    // The clamped step is measured towards the target, so the sign of the difference turns it into
    // a direction.
    return from + step * (difference >= 0.0 ? 1.0 : -1.0);
}
inline float rotate_toward(float from, float to, float delta) {
    float difference = angle_difference(from, to);
    float abs_difference = abs(difference);
    float step = clamp(delta, abs_difference - float(PI), abs_difference);
    return from + step * (difference >= 0.0f ? 1.0f : -1.0f);
}
inline int64_t wrapi(int64_t value, int64_t min, int64_t max) {
    int64_t range = max - min;
    // In C++ % keeps the dividend's sign, hence the second pass: wrapping -1 into 0 to 3 goes -1,
    // then 2, then 2. The maximum itself wraps to the minimum.
    return range == 0 ? min : min + ((((value - min) % range) + range) % range);
}

inline bool is_equal_approx(double a, double b, double tolerance) {
    // Needed for equal infinities, whose difference is NaN and would fail the comparison below.
    if (a == b) return true;
    return abs(a - b) < tolerance;
}
inline bool is_equal_approx(float a, float b, float tolerance) {
    if (a == b) return true;
    return abs(a - b) < tolerance;
}
inline bool is_equal_approx(double a, double b) {
    if (a == b) return true;
    // The tolerance scales with a alone: 1000 allows 0.01, while 0.5 would allow 0.000005 and is
    // raised to CMP_EPSILON.
    double tolerance = CMP_EPSILON * abs(a);
    if (tolerance < CMP_EPSILON) tolerance = CMP_EPSILON;
    return abs(a - b) < tolerance;
}
inline bool is_equal_approx(float a, float b) {
    if (a == b) return true;
    float tolerance = float(CMP_EPSILON) * abs(a);
    if (tolerance < float(CMP_EPSILON)) tolerance = float(CMP_EPSILON);
    return abs(a - b) < tolerance;
}
inline bool is_zero_approx(double s) {
    return abs(s) < CMP_EPSILON;
}
inline bool is_zero_approx(float s) {
    return abs(s) < float(CMP_EPSILON);
}

// Ends closer than the tolerance are one step: 0 up to it, 1 past it (the other way round when they run
// downwards).
inline double smoothstep(double from, double to, double s) {
    // Handled first because the division below would blow up on a range near zero.
    if (is_equal_approx(from, to)) {
        if (from <= to) return s <= from ? 0.0 : 1.0;
        return s <= to ? 1.0 : 0.0;
    }
    // Descending ends work too, as both differences change sign: from 10 to 0 at s = 2, t is 0.8
    // and the result 0.896.
    double t = clamp((s - from) / (to - from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
inline float smoothstep(float from, float to, float s) {
    if (is_equal_approx(from, to)) {
        if (from <= to) return s <= from ? 0.0f : 1.0f;
        return s <= to ? 1.0f : 0.0f;
    }
    float t = clamp((s - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A range within the tolerance of zero gives the minimum, and so does a result within it of the maximum.
inline double wrapf(double value, double min, double max) {
    double range = max - min;
    if (is_zero_approx(range)) return min;
    double result = value - (range * floor((value - min) / range));
    // A value a hair below min can round up to exactly max once the range is added, which would
    // break the half-open interval.
    if (is_equal_approx(result, max)) return min;
    return result;
}
inline float wrapf(float value, float min, float max) {
    float range = max - min;
    if (is_zero_approx(range)) return min;
    float result = value - (range * floor((value - min) / range));
    if (is_equal_approx(result, max)) return min;
    return result;
}

// Halves round upwards, not away from zero: with step 5, 7.5 gives 10 and -7.5 gives -5. A zero
// step leaves the value alone.
inline double snapped(double value, double step) {
    if (step != 0) value = floor(value / step + 0.5) * step;
    return value;
}

} // namespace Math

} // namespace godot
