#include "draw/ui_mesh.hpp"

#include "core/packed_access.hpp"
#include "draw/draw_route.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace godot;

namespace oskel {

// A line shorter than 0.001 px has no direction to build its width from.
static constexpr real_t MIN_LINE_LENGTH_SQUARED = 0.000001f;
static constexpr double TAU = 6.283185307179586476925286766559;

bool UiMeshN::validate() const {
    if (points.size() != point_colors.size() || vertex_count < 0 || vertex_count > vertex_room) return false;
    if (index_count < 0 || index_count > index_room || index_count % 3 != 0) return false;
    // Between flushes no room is open; while shapes are collected the write pointers are the arrays' own.
    if (vertex_room == 0 || index_room == 0) {
        if (vertex_count != 0 || index_count != 0) return false;
    } else if (vertex_room > points.size() || index_room > point_indices.size() ||
               vertex_w != packed_read(points) || color_w != packed_read(point_colors) ||
               index_w != packed_read(point_indices)) {
        return false;
    }
    for (int64_t i = 0; i < index_count; i++) {
        if (index_w[i] < 0 || index_w[i] >= vertex_count) return false;
    }
    if (circle.segments == 0) return circle.cos.empty() && circle.sin.empty();
    return circle.segments >= 3 && circle.segments <= MAX_CIRCLE_SEGMENTS &&
           circle.cos.size() == size_t(circle.segments) && circle.sin.size() == size_t(circle.segments);
}

bool UiMeshN::is_empty() const {
    return index_count == 0;
}

void UiMeshN::draw_set_transform(const Vector2 &p_pos, double p_rot, const Vector2 &p_scale) {
    const real_t rot = real_t(p_rot);
    xform = Transform2D(rot, p_scale, 0, p_pos);
    // Any NaN fails these comparisons, so a NaN transform counts as set.
    const bool identity = p_pos == Vector2() && rot == 0 && p_scale == Vector2(1, 1);
    xform_set = !identity;
}

void UiMeshN::draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled, double p_width) {
    const real_t x = p_rect.position.x + std::min(p_rect.size.x, real_t(0));
    const real_t y = p_rect.position.y + std::min(p_rect.size.y, real_t(0));
    const real_t w = std::abs(p_rect.size.x);
    const real_t h = std::abs(p_rect.size.y);
    if (p_filled) {
        put_quad(Vector2(x, y), Vector2(x + w, y), Vector2(x + w, y + h), Vector2(x, y + h), p_color);
        return;
    }
    // A negative width is the engine's "thin line", drawn here as one pixel.
    const real_t hw = p_width < 0 ? real_t(0.5) : real_t(p_width * 0.5);
    // Top and bottom bands span the full outer width; the side bands fit between them, so nothing overlaps
    // and translucent outlines stay even.
    const real_t left = x - hw, right = x + w + hw;
    put_quad(Vector2(left, y - hw), Vector2(right, y - hw), Vector2(right, y + hw), Vector2(left, y + hw),
             p_color);
    put_quad(Vector2(left, y + h - hw), Vector2(right, y + h - hw), Vector2(right, y + h + hw),
             Vector2(left, y + h + hw), p_color);
    put_quad(Vector2(x - hw, y + hw), Vector2(x + hw, y + hw), Vector2(x + hw, y + h - hw),
             Vector2(x - hw, y + h - hw), p_color);
    put_quad(Vector2(x + w - hw, y + hw), Vector2(x + w + hw, y + hw), Vector2(x + w + hw, y + h - hw),
             Vector2(x + w - hw, y + h - hw), p_color);
}

void UiMeshN::draw_colored_polygon(const PackedVector2Array &p_points, const Color &p_color) {
    const int64_t count = p_points.size();
    if (count < 3) return;
    const Vector2 *points = packed_read(p_points);
    reserve_more(count, (count - 2) * 3);
    const int32_t base = put_vertex(points[0], p_color);
    for (int64_t i = 1; i < count; i++) put_vertex(points[i], p_color);
    // A fan from the first point: exact for the convex panels and badges this is meant for.
    for (int32_t j = 1; j <= int32_t(count) - 2; j++) put_triangle(base, base + j, base + j + 1);
}

// Sample directions a = i * tau / segments of a circle, kept for the last segment count drawn: a layer's
// circles mostly share one count, and the sines and cosines were most of their cost.
const UiMeshN::UnitCircle &UiMeshN::unit_circle(int32_t p_segments) {
    if (circle.segments == p_segments) return circle;
    circle.segments = p_segments;
    circle.cos.resize(size_t(p_segments));
    circle.sin.resize(size_t(p_segments));
    for (int32_t i = 0; i < p_segments; i++) {
        const double a = i * TAU / p_segments;
        circle.cos[size_t(i)] = std::cos(a);
        circle.sin[size_t(i)] = std::sin(a);
    }
    return circle;
}

void UiMeshN::draw_circle(const Vector2 &p_center, double p_radius, const Color &p_color,
                          int32_t p_segments) {
    const int32_t segments =
        p_segments < 3 ? DEFAULT_CIRCLE_SEGMENTS : std::min(p_segments, MAX_CIRCLE_SEGMENTS);
    const UnitCircle &unit = unit_circle(segments);
    reserve_more(int64_t(segments) + 1, int64_t(segments) * 3);
    const int32_t centre = put_vertex(p_center, p_color);
    for (int32_t i = 0; i < segments; i++) {
        const Vector2 rim(real_t(unit.cos[size_t(i)] * p_radius), real_t(unit.sin[size_t(i)] * p_radius));
        put_vertex(p_center + rim, p_color);
    }
    for (int32_t j = 1; j <= segments; j++) put_triangle(centre, centre + j, centre + 1 + (j % segments));
}

void UiMeshN::draw_line(const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, double p_width) {
    const Vector2 d = p_to - p_from;
    if (d.length_squared() < MIN_LINE_LENGTH_SQUARED) return;
    const Vector2 g = Vector2(d.y, -d.x).normalized() * real_t(p_width * 0.5);
    // Square ends flush with the end points, not extended by the half-width.
    put_quad(p_from + g, p_to + g, p_to - g, p_from - g, p_color);
}

void UiMeshN::draw_arc(const Vector2 &p_center, double p_radius, double p_start, double p_end,
                       int32_t p_points, const Color &p_color, double p_width) {
    if (p_points < 2) return;
    const int32_t points = std::min(p_points, MAX_ARC_POINTS);
    const real_t inner = real_t(p_radius - p_width * 0.5);
    const real_t outer = real_t(p_radius + p_width * 0.5);
    reserve_more(int64_t(points) * 2, int64_t(points - 1) * 6);
    int32_t base = -1;
    for (int32_t i = 0; i < points; i++) {
        const double a = p_start + i * (p_end - p_start) / (points - 1);
        const Vector2 dir(real_t(std::cos(a)), real_t(std::sin(a)));
        const int32_t first = put_vertex(p_center + dir * inner, p_color);
        put_vertex(p_center + dir * outer, p_color);
        if (i == 0) base = first;
    }
    // Vertices alternate inner, outer; each segment is the quad between two consecutive sample pairs.
    for (int32_t s = 0; s < points - 1; s++) {
        const int32_t k = base + 2 * s;
        put_triangle(k, k + 1, k + 2);
        put_triangle(k + 1, k + 3, k + 2);
    }
}

// The shapes are collected straight into the arrays handed to the server, kept between flushes: the next
// layer starts with the room this one ended with, so a steady interface neither copies nor resizes them.
// While the server still holds last frame's arrays, the first write detaches them.
void UiMeshN::flush(Object *p_ci) {
    CanvasItem *canvas_item = Object::cast_to<CanvasItem>(p_ci);
    if (canvas_item != nullptr && index_count > 0) {
        points.resize(vertex_count);
        point_colors.resize(vertex_count);
        point_indices.resize(index_count);
        DrawRoute::server_only(RenderingServer::get_singleton(), canvas_item->get_canvas_item())
            .triangles(point_indices, points, point_colors);
    }
    // Also without a target: each batch starts empty and untransformed.
    vertex_count = 0;
    index_count = 0;
    vertex_room = 0;
    index_room = 0;
    vertex_w = nullptr;
    color_w = nullptr;
    index_w = nullptr;
    xform = Transform2D();
    xform_set = false;
}

int32_t UiMeshN::add_vertex(const Vector2 &p_pos, const Color &p_color) {
    reserve_more(1, 0);
    return put_vertex(p_pos, p_color);
}

void UiMeshN::add_quad(const Vector2 &p_0, const Vector2 &p_1, const Vector2 &p_2, const Vector2 &p_3,
                       const Color &p_color) {
    put_quad(p_0, p_1, p_2, p_3, p_color);
}

// Grows by doubling and never gives storage back, so a steady interface stops allocating; the write
// pointers are taken here, once per layer and growth.
void UiMeshN::open_room(int64_t p_vertices, int64_t p_indices) {
    const int64_t vertices =
        std::max({points.size(), int64_t(vertex_count) + p_vertices, int64_t(vertex_room) * 2});
    const int64_t indices = std::max({point_indices.size(), index_count + p_indices, index_room * 2});
    if (points.size() < vertices) {
        points.resize(vertices);
        point_colors.resize(vertices);
    }
    if (point_indices.size() < indices) point_indices.resize(indices);
    vertex_w = packed_write(points);
    color_w = packed_write(point_colors);
    index_w = packed_write(point_indices);
    vertex_room = int32_t(points.size());
    index_room = point_indices.size();
}

// clang-format off
void UiMeshN::_bind_methods() {
    ClassDB::bind_method(D_METHOD("is_empty"), &UiMeshN::is_empty);
    ClassDB::bind_method(D_METHOD("draw_set_transform", "pos", "rot", "scale"), &UiMeshN::draw_set_transform, DEFVAL(0.0), DEFVAL(Vector2(1, 1)));
    ClassDB::bind_method(D_METHOD("draw_rect", "rect", "color", "filled", "width"), &UiMeshN::draw_rect, DEFVAL(true), DEFVAL(-1.0));
    ClassDB::bind_method(D_METHOD("draw_colored_polygon", "points", "color"), &UiMeshN::draw_colored_polygon);
    ClassDB::bind_method(D_METHOD("draw_circle", "center", "radius", "color", "segments"), &UiMeshN::draw_circle, DEFVAL(48));
    ClassDB::bind_method(D_METHOD("draw_line", "from", "to", "color", "width"), &UiMeshN::draw_line, DEFVAL(1.0));
    ClassDB::bind_method(D_METHOD("draw_arc", "center", "radius", "start", "end", "points", "color", "width"), &UiMeshN::draw_arc, DEFVAL(1.0));
    ClassDB::bind_method(D_METHOD("flush", "ci"), &UiMeshN::flush);
}
// clang-format on

} // namespace oskel
