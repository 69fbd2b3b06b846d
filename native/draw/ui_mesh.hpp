#pragma once

// UiMeshN: interface shapes in flat colours collected as already transformed triangles, so a whole interface
// layer reaches the engine as one triangle array per flush instead of one command per shape.

#include "core/limits.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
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

    // The collected shapes index only their own vertices, and the circle table matches its segment count.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    struct UnitCircle {
        int32_t segments = 0; // 0 until the first circle
        std::vector<double> cos;
        std::vector<double> sin;
    };

    const UnitCircle &unit_circle(int32_t p_segments);
    // Room for that many more vertices and indices; the put_ functions below write into it unchecked.
    void reserve_more(int64_t p_vertices, int64_t p_indices) {
        if (vertex_count + p_vertices > vertex_room || index_count + p_indices > index_room) {
            open_room(p_vertices, p_indices);
        }
    }
    void open_room(int64_t p_vertices, int64_t p_indices);
    godot::Vector2 placed(const godot::Vector2 &p_pos) const {
        return xform_set ? xform.xform(p_pos) : p_pos;
    }
    int32_t put_vertex(const godot::Vector2 &p_pos, const godot::Color &p_color) {
        vertex_w[vertex_count] = placed(p_pos);
        color_w[vertex_count] = p_color;
        return vertex_count++;
    }
    // Inline, so the shapes' corner temporaries stay in registers.
    void put_quad(const godot::Vector2 &p_0, const godot::Vector2 &p_1, const godot::Vector2 &p_2,
                  const godot::Vector2 &p_3, const godot::Color &p_color) {
        reserve_more(4, 6);
        const int32_t o = vertex_count;
        godot::Vector2 *v = vertex_w + o;
        v[0] = placed(p_0);
        v[1] = placed(p_1);
        v[2] = placed(p_2);
        v[3] = placed(p_3);
        godot::Color *c = color_w + o;
        c[0] = c[1] = c[2] = c[3] = p_color;
        int32_t *t = index_w + index_count;
        t[0] = o;
        t[1] = o + 1;
        t[2] = o + 2;
        t[3] = o;
        t[4] = o + 2;
        t[5] = o + 3;
        vertex_count = o + 4;
        index_count += 6;
    }
    void put_triangle(int32_t p_a, int32_t p_b, int32_t p_c) {
        int32_t *t = index_w + index_count;
        t[0] = p_a;
        t[1] = p_b;
        t[2] = p_c;
        index_count += 3;
    }

    // The triangle array being collected, in the arrays flush hands to the server: points and point_colors
    // run in parallel, the first vertex_count of them collected, and every collected index is below
    // vertex_count. The write pointers and rooms are valid from the first shape of a layer to its flush;
    // no room is open in between.
    godot::PackedVector2Array points;
    godot::PackedColorArray point_colors;
    godot::PackedInt32Array point_indices;
    godot::Vector2 *vertex_w = nullptr;
    godot::Color *color_w = nullptr;
    int32_t *index_w = nullptr;
    int32_t vertex_count = 0;
    int32_t vertex_room = 0;
    int64_t index_count = 0;
    int64_t index_room = 0;
    godot::Transform2D xform;
    bool xform_set = false; // false whenever xform is the identity, so plain layers skip the multiply
    UnitCircle circle;
};

} // namespace oskel
