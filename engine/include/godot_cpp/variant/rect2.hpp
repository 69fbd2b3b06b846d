/*
 * Defines axis-aligned rectangles kept as a corner and a size, Rect2 in real_t and Rect2i in
 * integers. The far corner is not stored but worked out as position + size where needed, so
 * changing position moves the whole rectangle. The tests and combinations expect sizes of zero or
 * more; abs() turns a Rect2 with a negative size into the equal area with a positive one and
 * should come before them. A Rect2i converts to Rect2 by itself, while the other way goes through
 * a constructor limited to Rect2.
 */
#pragma once

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <type_traits>

namespace godot {

class String;
struct Rect2i;
struct Transform2D;

// The stand-in plays the engine's debug build (the editor and debug exports, whose bindings have
// DEBUG_ENABLED and so MATH_CHECKS): the members that check a negative size there report it here too,
// always, and then compute their answer as usual.
struct Rect2 {
    // Constructors and setters store what they are given, negative sizes included; checking is
    // left to the members that depend on it.
    Point2 position;
    Size2 size;

    Rect2() = default;
    Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    Rect2(const Point2 &p_pos, const Size2 &p_size) : position(p_pos), size(p_size) {}

    const Point2 &get_position() const { return position; }
    void set_position(const Point2 &p_pos) { position = p_pos; }
    const Size2 &get_size() const { return size; }
    void set_size(const Size2 &p_size) { size = p_size; }
    Point2 get_end() const { return position + size; }
    // Keeps position and changes the size: position (2, 2) with end (5, 6) gives size (3, 4). An
    // end before position gives a negative size.
    void set_end(const Vector2 &p_end) { size = p_end - position; }
    Vector2 get_center() const { return position + size * real_t(0.5); }
    real_t get_area() const { return size.width * size.height; }
    // Tests each side instead of get_area(), which is positive for two negative sides: -2 by -3
    // gives 6.
    bool has_area() const { return size.x > 0 && size.y > 0; }

    bool has_point(const Point2 &p_point) const {
        if (unlikely(_is_negative(size))) _report_negative_size();
        if (p_point.x < position.x || p_point.y < position.y) return false;
        // The far edges are outside: from x 0 with width 10, 0 is in and 10 is not, so of two
        // rectangles side by side only one holds a point on the shared edge.
        if (p_point.x >= position.x + size.x || p_point.y >= position.y + size.y) return false;
        return true;
    }
    bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
        if (unlikely(_is_negative(size) || _is_negative(p_rect.size))) _report_negative_size();
        // Decides whether touching counts: spans 0 to 10 and 10 to 20 meet with borders included,
        // and do not without.
        if (p_include_borders) {
            if (position.x > p_rect.position.x + p_rect.size.width) return false;
            if (position.x + size.width < p_rect.position.x) return false;
            if (position.y > p_rect.position.y + p_rect.size.height) return false;
            if (position.y + size.height < p_rect.position.y) return false;
        } else {
            if (position.x >= p_rect.position.x + p_rect.size.width) return false;
            if (position.x + size.width <= p_rect.position.x) return false;
            if (position.y >= p_rect.position.y + p_rect.size.height) return false;
            if (position.y + size.height <= p_rect.position.y) return false;
        }
        return true;
    }
    bool encloses(const Rect2 &p_rect) const {
        if (unlikely(_is_negative(size) || _is_negative(p_rect.size))) _report_negative_size();
        // Edges may coincide, so a rectangle encloses itself.
        return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
               ((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
               ((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
    }
    Rect2 intersection(const Rect2 &p_rect) const {
        Rect2 new_rect = p_rect;
        // intersects() also makes the negative-size report here. Borders are left out, so
        // rectangles that only touch give an empty Rect2() at the origin.
        if (!intersects(new_rect)) return Rect2();
        new_rect.position.x = MAXr(p_rect.position.x, position.x);
        new_rect.position.y = MAXr(p_rect.position.y, position.y);
        Point2 p_rect_end = p_rect.position + p_rect.size;
        Point2 end = position + size;
        // Near edge is the larger start, far edge the smaller end: spans 0 to 10 and 6 to 16 give
        // position 6 and size 10 - 6 = 4.
        new_rect.size.x = MINr(p_rect_end.x, end.x) - new_rect.position.x;
        new_rect.size.y = MINr(p_rect_end.y, end.y) - new_rect.position.y;
        return new_rect;
    }
    Rect2 merge(const Rect2 &p_rect) const {
        if (unlikely(_is_negative(size) || _is_negative(p_rect.size))) _report_negative_size();
        Rect2 new_rect;
        new_rect.position.x = MINr(p_rect.position.x, position.x);
        new_rect.position.y = MINr(p_rect.position.y, position.y);
        // size holds the far corner for now; the subtraction below turns it into a size, so
        // position must be final by then. Spans 0 to 4 and 6 to 10 give 0 to 10, the gap included.
        new_rect.size.x = MAXr(p_rect.position.x + p_rect.size.x, position.x + size.x);
        new_rect.size.y = MAXr(p_rect.position.y + p_rect.size.y, position.y + size.y);
        new_rect.size = new_rect.size - new_rect.position;
        return new_rect;
    }
    Rect2 expand(const Vector2 &p_vector) const {
        if (unlikely(_is_negative(size))) _report_negative_size();
        Rect2 r = *this;
        Vector2 begin = r.position;
        Vector2 end = r.position + r.size;
        // A point moves an edge only when it lies beyond it: a NaN coordinate moves none.
        if (p_vector.x < begin.x) begin.x = p_vector.x;
        if (p_vector.y < begin.y) begin.y = p_vector.y;
        if (p_vector.x > end.x) end.x = p_vector.x;
        if (p_vector.y > end.y) end.y = p_vector.y;
        r.position = begin;
        // Recomputed from both corners, since either may have moved: 0 to 10 expanded to x 12
        // gives size 12. The point then lies on the far edge, which has_point() counts as outside.
        r.size = end - begin;
        return r;
    }
    // Moves all four edges out, hence twice the amount in the size: (0, 0, 10, 10) grown by 2 is
    // (-2, -2, 14, 14). A negative amount shrinks, and -6 would leave a size of -2 without a
    // report.
    Rect2 grow(real_t p_amount) const {
        Rect2 g = *this;
        g.position.x -= p_amount;
        g.position.y -= p_amount;
        g.size.width += p_amount * 2;
        g.size.height += p_amount * 2;
        return g;
    }
    Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
        Rect2 g = *this;
        g.position.x -= p_left;
        g.position.y -= p_top;
        // The left amount counts here as well as in position; without it the right edge would
        // shift left.
        g.size.width += p_left + p_right;
        g.size.height += p_top + p_bottom;
        return g;
    }
    // A negative side moves position back by its length: x 10 with width -4 becomes x 6 with width
    // 4, the same span.
    Rect2 abs() const {
        return Rect2(Point2(position.x + MINr(size.x, real_t(0)), position.y + MINr(size.y, real_t(0))),
                     size.abs());
    }
    bool is_equal_approx(const Rect2 &p_rect) const {
        return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
    }
    bool is_finite() const { return position.is_finite() && size.is_finite(); }

    bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
    bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

    operator String() const;

private:
    // A zero size passes, and so does NaN, for which both comparisons are false.
    static bool _is_negative(const Size2 &p_size) { return p_size.x < 0 || p_size.y < 0; }
    static void _report_negative_size() {
        ERR_PRINT(
            "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive "
            "size.");
    }
    // Answers b when either value is NaN, so the order of the arguments matters then.
    static real_t MINr(real_t a, real_t b) { return a < b ? a : b; }
    static real_t MAXr(real_t a, real_t b) { return a > b ? a : b; }
};

struct Rect2i {
    Point2i position;
    Size2i size;

    Rect2i() = default;
    Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    Rect2i(const Point2i &p_pos, const Size2i &p_size) : position(p_pos), size(p_size) {}
    // Accepts exactly Rect2; a type that merely converts to Rect2 does not match.
    template <typename R, std::enable_if_t<std::is_same_v<R, Rect2>, int> = 0>
    Rect2i(const R &p_rect) : position(p_rect.position), size(p_rect.size) {}

    const Point2i &get_position() const { return position; }
    const Size2i &get_size() const { return size; }
    Point2i get_end() const { return position + size; }
    // In 32 bits, as in the bindings.
    int get_area() const { return size.width * size.height; }
    bool has_area() const { return size.x > 0 && size.y > 0; }
    // Checked as Rect2's members are (see there).
    bool has_point(const Point2i &p_point) const {
        if (unlikely(size.x < 0 || size.y < 0)) {
            ERR_PRINT(
                "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a "
                "positive size.");
        }
        // Far edges are outside, as in Rect2: from x 0 with width 3 the columns 0, 1 and 2 are in.
        return p_point.x >= position.x && p_point.y >= position.y && p_point.x < position.x + size.x &&
               p_point.y < position.y + size.y;
    }
    bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
    bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }
    operator Rect2() const { return Rect2(Vector2(position), Vector2(size)); }
    operator String() const;
};

} // namespace godot
