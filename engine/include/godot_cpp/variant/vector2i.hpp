/*
 * Implements the 2D vector with 32-bit integer components, for grid cells and pixel sizes, and its
 * conversions to and from Vector2. The two headers include each other: this one needs Vector2
 * complete for the conversions, so it includes that header first, while that header includes this
 * one only after its own type is defined. Moving either include would break one of the two entry
 * orders.
 */
#pragma once

#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace godot {

struct Vector2i {
    enum Axis { AXIS_X, AXIS_Y };

    union {
        struct {
            int32_t x;
            int32_t y;
        };
        struct {
            int32_t width;
            int32_t height;
        };
        int32_t coord[2];
    };

    Vector2i() : x(0), y(0) {}
    Vector2i(int32_t p_x, int32_t p_y) : x(p_x), y(p_y) {}
    // Truncates toward zero like the engine; out-of-range and NaN components saturate instead of being
    // undefined behaviour.
    // Only an exact Vector2 converts, so that a Variant goes through its own Vector2i conversion.
    template <typename V, std::enable_if_t<std::is_same_v<V, Vector2>, int> = 0>
    Vector2i(const V &p_vec) : x(truncate(p_vec.x)), y(truncate(p_vec.y)) {}

    int32_t &operator[](int p_axis) {
        DEV_ASSERT((unsigned int)p_axis < 2);
        return coord[p_axis];
    }
    const int32_t &operator[](int p_axis) const {
        DEV_ASSERT((unsigned int)p_axis < 2);
        return coord[p_axis];
    }

    // Widening the first factor makes each product 64-bit: a component of 50000 squares to
    // 2500000000, which is past the int32_t maximum of 2147483647.
    int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y; }
    double length() const { return std::sqrt(double(length_squared())); }
    Vector2i abs() const { return Vector2i(x < 0 ? -x : x, y < 0 ? -y : y); }
    Vector2i min(const Vector2i &p_v) const { return Vector2i(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y); }
    Vector2i max(const Vector2i &p_v) const { return Vector2i(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y); }

    Vector2i operator+(const Vector2i &p_v) const { return Vector2i(x + p_v.x, y + p_v.y); }
    void operator+=(const Vector2i &p_v) { x += p_v.x, y += p_v.y; }
    Vector2i operator-(const Vector2i &p_v) const { return Vector2i(x - p_v.x, y - p_v.y); }
    void operator-=(const Vector2i &p_v) { x -= p_v.x, y -= p_v.y; }
    Vector2i operator*(const Vector2i &p_v) const { return Vector2i(x * p_v.x, y * p_v.y); }
    Vector2i operator*(int32_t p_s) const { return Vector2i(x * p_s, y * p_s); }
    // Integer division drops the fraction towards zero, so -7 / 2 is -3 and not -4. The divisor
    // must not be 0.
    Vector2i operator/(int32_t p_s) const { return Vector2i(x / p_s, y / p_s); }
    Vector2i operator-() const { return Vector2i(-x, -y); }
    bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
    bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
    bool operator<(const Vector2i &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }

    // With a float real_t, integers are exact only up to 2^24: 16777217 arrives as 16777216.
    operator Vector2() const { return Vector2(real_t(x), real_t(y)); }
    operator String() const;

private:
    // The checks must come before the cast, which is only defined for values that fit. NaN goes
    // first because it would fail both range comparisons and reach the cast. As a float,
    // 2147483647 rounds up to 2147483648, so the >= test catches the first value that does not
    // fit.
    static int32_t truncate(real_t p_v) {
        if (!(p_v == p_v)) return 0;
        if (p_v >= 2147483647.0f) return INT32_MAX;
        if (p_v <= -2147483648.0f) return INT32_MIN;
        return int32_t(p_v);
    }
};

// A scalar on the left keeps the integer vector, as in the bindings: a float scalar is truncated first.
inline Vector2i operator*(int32_t p_scalar, const Vector2i &p_vector) {
    return p_vector * p_scalar;
}
inline Vector2i operator*(int64_t p_scalar, const Vector2i &p_vector) {
    return p_vector * int32_t(p_scalar);
}
// Fractions are lost before the product: 0.5f * Vector2i(10, 4) gives (0, 0), and 1.9f leaves the
// vector unchanged. To scale by a fraction, convert the vector to Vector2 first.
inline Vector2i operator*(float p_scalar, const Vector2i &p_vector) {
    return p_vector * int32_t(p_scalar);
}
inline Vector2i operator*(double p_scalar, const Vector2i &p_vector) {
    return p_vector * int32_t(p_scalar);
}

using Size2i = Vector2i;
using Point2i = Vector2i;

} // namespace godot
