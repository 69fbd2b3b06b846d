// The math members that carry the engine's debug-build checks: a bad argument is an engine error and gives
// the documented fallback instead of a result.

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

Vector2 Vector2::slide(const Vector2 &p_normal) const {
    ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector2(),
                        "The normal Vector2 " + p_normal.operator String() + " must be normalized.");
    return *this - p_normal * dot(p_normal);
}

Vector2 Vector2::reflect(const Vector2 &p_normal) const {
    ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector2(),
                        "The normal Vector2 " + p_normal.operator String() + " must be normalized.");
    return 2.0f * p_normal * dot(p_normal) - *this;
}

void Transform2D::affine_invert() {
    real_t det = determinant();
    ERR_FAIL_COND(det == 0);
    real_t idet = 1.0f / det;
    SWAP(columns[0][0], columns[1][1]);
    columns[0] *= Vector2(idet, -idet);
    columns[1] *= Vector2(-idet, idet);
    columns[2] = basis_xform(-columns[2]);
}

} // namespace godot
