/*
 * Provides a small 3D real-valued vector with indexing, length, dot product, basic arithmetic and
 * ordering. Its operators return new values, and components are changed only through the fields or
 * the mutable index, which share storage through the union.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

class String;

struct Vector3 {
    union {
        struct {
            real_t x;
            real_t y;
            real_t z;
        };
        real_t coord[3];
    };

    Vector3() : x(0), y(0), z(0) {}
    Vector3(real_t p_x, real_t p_y, real_t p_z) : x(p_x), y(p_y), z(p_z) {}

    real_t &operator[](int p_axis) {
        DEV_ASSERT((unsigned int)p_axis < 3);
        return coord[p_axis];
    }
    // As in the mutable version, the unsigned cast makes a negative axis fail the same upper-bound
    // test.
    const real_t &operator[](int p_axis) const {
        DEV_ASSERT((unsigned int)p_axis < 3);
        return coord[p_axis];
    }

    real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
    real_t length_squared() const { return x * x + y * y + z * z; }
    real_t dot(const Vector3 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z; }

    Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
    Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
    Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
    bool operator!=(const Vector3 &p_v) const { return !(*this == p_v); }
    // Compares x, then y, then z, and the first difference decides: (1, 2, 9) comes before (1, 3,
    // 0).
    bool operator<(const Vector3 &p_v) const {
        if (x != p_v.x) return x < p_v.x;
        if (y != p_v.y) return y < p_v.y;
        return z < p_v.z;
    }

    operator String() const;
};

} // namespace godot
