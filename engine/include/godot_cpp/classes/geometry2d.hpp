#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

namespace godot {

class Geometry2D : public Object {
    GDEXTENSION_CLASS(Geometry2D, Object)

protected:
    static void _bind_methods() {}

public:
    static Geometry2D *get_singleton();

    // Ear clipping: three indices per triangle, or an empty array when the outline cannot be triangulated
    // (fewer than three points, self-crossing, degenerate).
    PackedInt32Array triangulate_polygon(const PackedVector2Array &p_polygon);
};

} // namespace godot
