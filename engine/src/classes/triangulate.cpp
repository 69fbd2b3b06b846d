#include "classes/triangulate.hpp"

namespace godot::standin {

namespace {

// The engine's CMP_EPSILON, compared in single precision like every step here.
constexpr real_t EPSILON = real_t(0.00001);

real_t signed_area(const Vector2 *p_points, int32_t p_count) {
    real_t area = 0;
    for (int32_t p = p_count - 1, q = 0; q < p_count; p = q++) {
        area += p_points[p].x * p_points[q].y - p_points[p].y * p_points[q].x;
    }
    return area * real_t(0.5);
}

// Strictly inside when p_relaxed (points on an edge do not block an ear), inside or on an edge otherwise.
bool inside_triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_p,
                     bool p_relaxed) {
    const real_t ax = p_c.x - p_b.x, ay = p_c.y - p_b.y;
    const real_t bx = p_a.x - p_c.x, by = p_a.y - p_c.y;
    const real_t cx = p_b.x - p_a.x, cy = p_b.y - p_a.y;
    const real_t apx = p_p.x - p_a.x, apy = p_p.y - p_a.y;
    const real_t bpx = p_p.x - p_b.x, bpy = p_p.y - p_b.y;
    const real_t cpx = p_p.x - p_c.x, cpy = p_p.y - p_c.y;
    const real_t a_cross_bp = ax * bpy - ay * bpx;
    const real_t c_cross_ap = cx * apy - cy * apx;
    const real_t b_cross_cp = bx * cpy - by * cpx;
    if (p_relaxed) return a_cross_bp > 0 && b_cross_cp > 0 && c_cross_ap > 0;
    return a_cross_bp >= 0 && b_cross_cp >= 0 && c_cross_ap >= 0;
}

// Whether the corner (u, v, w) of the remaining outline p_ring is an ear that can be cut off.
bool is_ear(const Vector2 *p_points, int32_t p_u, int32_t p_v, int32_t p_w, int32_t p_n,
            const std::vector<int32_t> &p_ring, bool p_relaxed) {
    const Vector2 &a = p_points[p_ring[p_u]];
    const Vector2 &b = p_points[p_ring[p_v]];
    const Vector2 &c = p_points[p_ring[p_w]];
    // Counter-clockwise by more than rounding noise; the relaxed pass also takes flat corners (aligned
    // points) that the strict pass leaves behind.
    const real_t turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (p_relaxed ? -EPSILON > turn : EPSILON > turn) return false;
    for (int32_t p = 0; p < p_n; p++) {
        if (p == p_u || p == p_v || p == p_w) continue;
        if (inside_triangle(a, b, c, p_points[p_ring[p]], p_relaxed)) return false;
    }
    return true;
}

} // namespace

bool triangulate(const Vector2 *p_points, int32_t p_count, std::vector<int32_t> &r_triangles) {
    if (p_count < 3) return false;
    // Walk the outline counter-clockwise.
    std::vector<int32_t> ring(static_cast<size_t>(p_count));
    const bool ccw = 0 < signed_area(p_points, p_count);
    for (int32_t i = 0; i < p_count; i++) ring[size_t(i)] = ccw ? i : p_count - 1 - i;

    bool relaxed = false;
    int32_t nv = p_count;
    // Going round twice without cutting an ear means the strict tests are stuck (aligned points) or the
    // outline is not simple.
    int32_t count = 2 * nv;
    for (int32_t v = nv - 1; nv > 2;) {
        if (0 >= count--) {
            if (relaxed) return false;
            relaxed = true;
            count = 2 * nv;
        }
        int32_t u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int32_t w = v + 1;
        if (nv <= w) w = 0;
        if (is_ear(p_points, u, v, w, nv, ring, relaxed)) {
            r_triangles.push_back(ring[size_t(u)]);
            r_triangles.push_back(ring[size_t(v)]);
            r_triangles.push_back(ring[size_t(w)]);
            ring.erase(ring.begin() + v);
            nv--;
            count = 2 * nv;
        }
    }
    return true;
}

} // namespace godot::standin
