#pragma once

// The engine's ear clipping, shared by Geometry2D and the rendering server's polygon check.

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace godot::standin {

// Appends three indices per triangle to r_triangles; false (r_triangles then partial) when the outline
// cannot be triangulated.
bool triangulate(const Vector2 *p_points, int32_t p_count, std::vector<int32_t> &r_triangles);

} // namespace godot::standin
