/*
 * Holds a 2D affine transform as three vectors and applies it to points, directions and
 * rectangles. The mapping and composing methods build on tdotx and tdoty, which weigh the two axes
 * by a vector's components; the origin is added only for positions. Angle, scale and skew are not
 * stored: constructors turn them into columns, and the getters work them out again from there.
 */
#pragma once

#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class String;

// Columns are the x axis, the y axis and the origin, as in the engine.
struct Transform2D {
    Vector2 columns[3] = {Vector2(1, 0), Vector2(0, 1), Vector2()};

    Transform2D() = default;
    Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) {
        columns[0] = Vector2(p_xx, p_xy);
        columns[1] = Vector2(p_yx, p_yy);
        columns[2] = Vector2(p_ox, p_oy);
    }
    Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) {
        columns[0] = p_x;
        columns[1] = p_y;
        columns[2] = p_origin;
    }
    Transform2D(real_t p_rot, const Vector2 &p_pos) {
        real_t cr = Math::cos(p_rot);
        real_t sr = Math::sin(p_rot);
        columns[0] = Vector2(cr, sr);
        columns[1] = Vector2(-sr, cr);
        columns[2] = p_pos;
    }
    Transform2D(real_t p_rot, const Size2 &p_scale, real_t p_skew, const Vector2 &p_pos) {
        // Skew turns only the y axis further, so at skew 0 this is the plain rotation with each
        // axis scaled.
        columns[0][0] = Math::cos(p_rot) * p_scale.x;
        columns[1][1] = Math::cos(p_rot + p_skew) * p_scale.y;
        columns[1][0] = -Math::sin(p_rot + p_skew) * p_scale.y;
        columns[0][1] = Math::sin(p_rot) * p_scale.x;
        columns[2] = p_pos;
    }

    Vector2 &operator[](int p_idx) { return columns[p_idx]; }
    const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }

    real_t tdotx(const Vector2 &p_v) const { return columns[0][0] * p_v.x + columns[1][0] * p_v.y; }
    real_t tdoty(const Vector2 &p_v) const { return columns[0][1] * p_v.x + columns[1][1] * p_v.y; }

    Vector2 basis_xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)); }
    Vector2 basis_xform_inv(const Vector2 &p_vec) const {
        // Multiplies by the transposed axes, which undoes basis_xform only while they are
        // perpendicular and of unit length. With both axes scaled by 2, (1, 0) goes to (2, 0) and
        // comes back as (4, 0); affine_inverse() handles scale.
        return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec));
    }
    Vector2 xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)) + columns[2]; }
    Vector2 xform_inv(const Vector2 &p_vec) const {
        Vector2 v = p_vec - columns[2];
        return Vector2(columns[0].dot(v), columns[1].dot(v));
    }
    Rect2 xform(const Rect2 &p_rect) const {
        // The result is the upright box around the four mapped corners. A quarter turn of a 2 by 1
        // rectangle at the origin gives edges (0, 2) and (-1, 0), hence position (-1, 0) and size
        // (1, 2).
        Vector2 x = columns[0] * p_rect.size.x;
        Vector2 y = columns[1] * p_rect.size.y;
        Vector2 pos = xform(p_rect.position);
        Rect2 new_rect;
        new_rect.position = pos;
        new_rect = new_rect.expand(pos + x);
        new_rect = new_rect.expand(pos + y);
        new_rect = new_rect.expand(pos + x + y);
        return new_rect;
    }

    real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
    const Vector2 &get_origin() const { return columns[2]; }
    void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }
    real_t get_rotation() const { return Math::atan2(columns[0].y, columns[0].x); }
    real_t get_skew() const {
        real_t det = determinant();
        // The determinant's sign flips a mirrored y axis back, so mirroring does not read as skew.
        // Perpendicular axes give acos(0), a quarter turn, and so skew 0.
        return Math::acos(columns[0].normalized().dot(Math::sign(det) * columns[1].normalized())) -
               real_t(Math::PI * 0.5);
    }
    Size2 get_scale() const {
        // Mirroring is always reported on y: axes (-1, 0) and (0, 1) read as scale (1, -1) with a
        // rotation of half a turn.
        real_t det_sign = Math::sign(determinant());
        return Size2(columns[0].length(), det_sign * columns[1].length());
    }

    // A transform without an inverse (determinant 0) is an engine error and stays as it is (a debug build's
    // check).
    void affine_invert();
    Transform2D affine_inverse() const {
        Transform2D inv = *this;
        inv.affine_invert();
        return inv;
    }
    Transform2D scaled(const Size2 &p_scale) const {
        Transform2D copy = *this;
        copy.columns[0] *= p_scale;
        copy.columns[1] *= p_scale;
        // The origin scales too, so the scaling acts in the parent's space, after this transform.
        copy.columns[2] *= p_scale;
        return copy;
    }
    Transform2D translated(const Vector2 &p_offset) const {
        return Transform2D(columns[0], columns[1], columns[2] + p_offset);
    }
    Transform2D translated_local(const Vector2 &p_offset) const {
        // The offset runs along this transform's own axes: after a quarter turn, (1, 0) moves the
        // origin by (0, 1), where translated() would move it by (1, 0).
        return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset));
    }
    Transform2D rotated(real_t p_angle) const { return Transform2D(p_angle, Vector2()) * (*this); }

    Transform2D operator*(const Transform2D &p_transform) const {
        Transform2D t = *this;
        // The right-hand transform applies first. Its origin is a position and needs the full
        // xform; its axes are directions and must not pick up this origin.
        t.columns[2] = xform(p_transform.columns[2]);
        real_t x0 = tdotx(p_transform.columns[0]);
        real_t x1 = tdoty(p_transform.columns[0]);
        real_t y0 = tdotx(p_transform.columns[1]);
        real_t y1 = tdoty(p_transform.columns[1]);
        t.columns[0] = Vector2(x0, x1);
        t.columns[1] = Vector2(y0, y1);
        return t;
    }
    void operator*=(const Transform2D &p_transform) { *this = *this * p_transform; }

    bool is_equal_approx(const Transform2D &p_t) const {
        return columns[0].is_equal_approx(p_t.columns[0]) && columns[1].is_equal_approx(p_t.columns[1]) &&
               columns[2].is_equal_approx(p_t.columns[2]);
    }
    bool operator==(const Transform2D &p_t) const {
        return columns[0] == p_t.columns[0] && columns[1] == p_t.columns[1] && columns[2] == p_t.columns[2];
    }
    bool operator!=(const Transform2D &p_t) const { return !(*this == p_t); }

    operator String() const;
};

} // namespace godot
