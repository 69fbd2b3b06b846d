/*
 * Holds an axis-aligned box as a corner and a size, with the opposite corner computed on demand.
 */
#pragma once

#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class String;

struct AABB {
    Vector3 position;
    Vector3 size;

    AABB() = default;
    AABB(const Vector3 &p_pos, const Vector3 &p_size) : position(p_pos), size(p_size) {}

    const Vector3 &get_position() const { return position; }
    const Vector3 &get_size() const { return size; }
    Vector3 get_end() const { return position + size; }
    // All three sides must be strictly positive: a flat box of size (2, 0, 3) has no volume.
    bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }

    bool operator==(const AABB &p_o) const { return position == p_o.position && size == p_o.size; }
    bool operator!=(const AABB &p_o) const { return !(*this == p_o); }

    operator String() const;
};

} // namespace godot
