#pragma once

// UiMeshN: interface shapes in flat colours collected as already transformed triangles, so a whole interface
// layer reaches the engine as one triangle array per flush instead of one command per shape.

#include "core/limits.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class UiMeshN : public godot::RefCounted {
    GDCLASS(UiMeshN, godot::RefCounted)

public:
    // Sample counts above these are drawn with the cap: far past visible smoothness, and small enough that
    // one call can neither exhaust memory nor push vertex indices past 32 bits.
    static constexpr int32_t MAX_ARC_POINTS = MAX_SCRIPT_COUNT;
    static constexpr int32_t MAX_CIRCLE_SEGMENTS = MAX_SCRIPT_COUNT;
    static constexpr int32_t DEFAULT_CIRCLE_SEGMENTS = 48;

    bool is_empty() const;
    void draw_set_transform(const godot::Vector2 &p_pos, double p_rot, const godot::Vector2 &p_scale);
    void draw_rect(const godot::Rect2 &p_rect, const godot::Color &p_color, bool p_filled, double p_width);
    void draw_colored_polygon(const godot::PackedVector2Array &p_points, const godot::Color &p_color);
    void draw_circle(const godot::Vector2 &p_center, double p_radius, const godot::Color &p_color,
                     int32_t p_segments);
    void draw_line(const godot::Vector2 &p_from, const godot::Vector2 &p_to, const godot::Color &p_color,
                   double p_width);
    void draw_arc(const godot::Vector2 &p_center, double p_radius, double p_start, double p_end,
                  int32_t p_points, const godot::Color &p_color, double p_width);
    void flush(godot::Object *p_ci);

    // Appends one vertex, transformed when a transform is set; returns its index.
    int32_t add_vertex(const godot::Vector2 &p_pos, const godot::Color &p_color);
    // Two triangles sharing the diagonal p0-p2.
    void add_quad(const godot::Vector2 &p_0, const godot::Vector2 &p_1, const godot::Vector2 &p_2,
                  const godot::Vector2 &p_3, const godot::Color &p_color);

protected:
    static void _bind_methods();

private:
    void add_triangle(int32_t p_a, int32_t p_b, int32_t p_c);

    // vertices and colors run in parallel; every index is below their length. Storage is kept across
    // flushes, so a steady interface reallocates nothing between frames.
    std::vector<godot::Vector2> vertices;
    std::vector<godot::Color> colors;
    std::vector<int32_t> indices;
    godot::Transform2D xform;
    bool xform_set = false; // false whenever xform is the identity, so plain layers skip the multiply
};

} // namespace oskel
