/*
 * Implements the 2D real-valued vector that positions, sizes and directions are passed around in.
 * It is a plain value: the const methods return a new vector, and only normalize, the compound
 * operators and the mutable index change one in place. Lengths, angles, products and the
 * approximate comparisons go through Math, so they follow the precision of real_t. The free
 * operators at the end accept a scalar on the left and hand over to the member product.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

// Only named here, as the result of the String conversion, so an incomplete type is enough and the
// string header need not be included.
class String;
struct Vector2i;

struct Vector2 {
    enum Axis { AXIS_X, AXIS_Y };

    // The three views share the same storage: x, width and coord[0] are one number, and so are y,
    // height and coord[1]. Fields must keep this order and type, or the index operator would
    // return the wrong component.
    union {
        struct {
            real_t x;
            real_t y;
        };
        struct {
            real_t width;
            real_t height;
        };
        real_t coord[2];
    };

    // Not constexpr: not every release of the bindings has constexpr vectors, so the library must not rely on
    // it.
    Vector2() : x(0), y(0) {}
    Vector2(real_t p_x, real_t p_y) : x(p_x), y(p_y) {}

    // The cast to unsigned lets one comparison reject both ends of the range: an axis of -1
    // becomes 4294967295, which is not below 2.
    real_t &operator[](int p_axis) {
        DEV_ASSERT((unsigned int)p_axis < 2);
        return coord[p_axis];
    }
    const real_t &operator[](int p_axis) const {
        DEV_ASSERT((unsigned int)p_axis < 2);
        return coord[p_axis];
    }

    static Vector2 from_angle(real_t p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }

    real_t length() const { return Math::sqrt(x * x + y * y); }
    real_t length_squared() const { return x * x + y * y; }
    // Tests the squared length before taking the root, so a zero vector stays zero instead of
    // being divided by zero. For (3, 4) l is 25, then 5, and the result is (0.6, 0.8).
    void normalize() {
        real_t l = x * x + y * y;
        if (l != 0) {
            l = Math::sqrt(l);
            x /= l;
            y /= l;
        }
    }
    Vector2 normalized() const {
        Vector2 v = *this;
        v.normalize();
        return v;
    }
    // Compares the squared length with 1, which saves the root but roughly doubles the deviation
    // the tolerance sees: a length of 1.001 is tested as 1.002001.
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1, real_t(UNIT_EPSILON)); }
    real_t distance_to(const Vector2 &p_to) const {
        return Math::sqrt((x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y));
    }
    real_t distance_squared_to(const Vector2 &p_to) const {
        return (x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y);
    }
    real_t angle() const { return Math::atan2(y, x); }
    // Signed angle from this vector to p_to. Both cross and dot scale with the two lengths, which
    // cancel in atan2, so neither vector has to be normalized. From (1, 0) to (0, 1) cross is 1
    // and dot is 0, giving a quarter turn.
    real_t angle_to(const Vector2 &p_to) const { return Math::atan2(cross(p_to), dot(p_to)); }
    // Treats both vectors as points and gives the direction of the line between them, unlike
    // angle_to: from (1, 1) to (1, 3) the difference is (0, 2), a quarter turn.
    real_t angle_to_point(const Vector2 &p_to) const { return (p_to - *this).angle(); }
    real_t dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
    real_t cross(const Vector2 &p_other) const { return x * p_other.y - y * p_other.x; }
    // Angle in radians; a positive one turns the x axis towards the y axis, so (1, 0) by a quarter
    // turn gives about (0, 1).
    Vector2 rotated(real_t p_by) const {
        real_t sine = Math::sin(p_by);
        real_t cosi = Math::cos(p_by);
        return Vector2(x * cosi - y * sine, x * sine + y * cosi);
    }
    // Keeps the length and turns a quarter against the direction of a positive rotated(): (1, 0)
    // becomes (0, -1).
    Vector2 orthogonal() const { return Vector2(y, -x); }
    Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
    Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
    Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
    Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
    Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
    Vector2 lerp(const Vector2 &p_to, real_t p_weight) const {
        return Vector2(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight));
    }
    // Returns p_to itself once the remaining distance is within p_delta, so repeated steps end
    // exactly on the target without overshooting. The epsilon test also keeps the division away
    // from a vanishing length. From (0, 0) to (10, 0) with a delta of 3 the result is (3, 0).
    Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const {
        Vector2 v = *this;
        Vector2 vd = p_to - v;
        real_t len = vd.length();
        return len <= p_delta || len < real_t(CMP_EPSILON) ? p_to : v + vd / len * p_delta;
    }
    // Only shortens: a vector already within p_len comes back unchanged. (3, 4) limited to 2.5 is
    // first divided by 5 and then scaled to (1.5, 2). The test for l > 0 keeps a zero vector out
    // of the division.
    Vector2 limit_length(real_t p_len = 1.0) const {
        const real_t l = length();
        Vector2 v = *this;
        if (l > 0 && p_len < l) {
            v /= l;
            v *= p_len;
        }
        return v;
    }
    Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
        return Vector2(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y));
    }
    // p_to need not be normalized, since dividing by its squared length cancels its scale, but it
    // must not be zero. (3, 4) onto (2, 0) is (2, 0) * (6 / 4), which is (3, 0).
    Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
    // A normal that is not normalized is an engine error and gives the zero vector (a debug build's check).
    Vector2 slide(const Vector2 &p_normal) const;
    Vector2 reflect(const Vector2 &p_normal) const;
    Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }
    bool is_equal_approx(const Vector2 &p_v) const {
        return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y);
    }
    bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
    bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }
    // Each component to the nearest multiple of the step's component, computed in double as the bindings'
    // Math::snapped does (a float quotient past 2^23 would round it); a step of 0 leaves it unchanged.
    Vector2 snapped(const Vector2 &p_step) const {
        return Vector2(real_t(Math::snapped(x, p_step.x)), real_t(Math::snapped(y, p_step.y)));
    }

    Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
    void operator+=(const Vector2 &p_v) { x += p_v.x, y += p_v.y; }
    Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
    void operator-=(const Vector2 &p_v) { x -= p_v.x, y -= p_v.y; }
    Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
    Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
    void operator*=(real_t p_s) { x *= p_s, y *= p_s; }
    void operator*=(const Vector2 &p_v) { x *= p_v.x, y *= p_v.y; }
    Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
    Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
    void operator/=(real_t p_s) { x /= p_s, y /= p_s; }
    void operator/=(const Vector2 &p_v) { x /= p_v.x, y /= p_v.y; }
    Vector2 operator-() const { return Vector2(-x, -y); }
    // Exact comparison, so results of arithmetic are better compared with is_equal_approx. A
    // vector with a NaN component is not equal even to itself.
    bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
    bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
    // Orders by x and looks at y only on a tie, so (1, 9) comes before (2, 0). This is an order
    // for sorting and keyed containers, not a comparison of lengths.
    bool operator<(const Vector2 &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
    bool operator>(const Vector2 &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }

    operator String() const;
};

// One overload per common scalar type gives int, float and double literals an exact match. An
// unsigned scalar matches none of them exactly and is ambiguous, so it needs a cast at the call.
inline Vector2 operator*(float p_scalar, const Vector2 &p_vec) {
    return p_vec * p_scalar;
}
inline Vector2 operator*(double p_scalar, const Vector2 &p_vec) {
    return p_vec * real_t(p_scalar);
}
inline Vector2 operator*(int32_t p_scalar, const Vector2 &p_vec) {
    return p_vec * real_t(p_scalar);
}
inline Vector2 operator*(int64_t p_scalar, const Vector2 &p_vec) {
    return p_vec * real_t(p_scalar);
}

using Size2 = Vector2;
using Point2 = Vector2;

} // namespace godot

#include <godot_cpp/variant/vector2i.hpp>
