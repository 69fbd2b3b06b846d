/*
 * Stores the multi-circle bodies of enemies and tests them against a circle or a widened segment.
 * Setting a shape takes a record from the pool, copies the circles and derives one bounding circle
 * from them. Both tests fetch the record through hit_shape_of, add the enemy's current position,
 * try the bounding circle and only then walk the single circles. Since the circles are stored
 * relative to the enemy, moving it needs no update of the shape.
 */
#include "enemies/hit_shape.hpp"

#include "enemies/enemy_store.hpp"

#include <algorithm>

namespace oskel {

using godot::Vector2;

// p_xyrw holds four floats per circle and must cover the circles used. Circles past the maximum
// are dropped, and a count below 1 removes the shape without reading the array.
void EnemyStore::set_hit_shape(int32_t p_slot, const float *p_xyrw, int32_t p_count) {
    if (p_slot < ENEMY_FIRST_SLOT || p_slot >= capacity()) return;
    const size_t s = size_t(p_slot);
    const int32_t count = std::min(p_count, HIT_SHAPE_MAX_CIRCLES);
    if (count < 1) {
        give_back_shape(p_slot);
        return;
    }
    // A slot that already has a record keeps it; otherwise a returned record is used before the
    // pool grows.
    if (shape_slot[s] == 0) {
        if (!shape_free.empty()) {
            shape_slot[s] = shape_free.back();
            shape_free.pop_back();
        } else {
            shapes.push_back(HitShape());
            // The size after the push is the new index plus one, so the first record is stored as
            // 1 and 0 stays free to mean no shape.
            shape_slot[s] = int32_t(shapes.size());
        }
    }
    // Taken only after the pool may have grown, since growth can move the records.
    HitShape &shape = shapes[size_t(shape_slot[s] - 1)];
    // A reused record may hold old circles beyond count, so readers must stop at count.
    shape.count = count;
    for (int32_t i = 0; i < count; ++i) {
        shape.circles[i] = HitCircle{p_xyrw[4 * i], p_xyrw[4 * i + 1], p_xyrw[4 * i + 2], p_xyrw[4 * i + 3]};
    }

    // The start values lie far outside on the opposite side, so the first circle replaces them.
    float right = -1e9f, bottom = -1e9f, top = 1e9f, left = 1e9f;
    for (int32_t i = 0; i < count; ++i) {
        const HitCircle &c = shape.circles[i];
        right = std::max(right, c.x + c.r);
        bottom = std::max(bottom, c.y + c.r);
        top = std::min(top, c.y - c.r);
        left = std::min(left, c.x - c.r);
    }
    // Circles at (0, 0) with r 10 and (30, 0) with r 20 span x from -10 to 50 and y from -20 to
    // 20, so the centre is (20, 0).
    shape.centre = Vector2((right + left) / 2, (bottom + top) / 2);
    float radius = 0;
    for (int32_t i = 0; i < count; ++i) {
        const HitCircle &c = shape.circles[i];
        // The distance to a circle's centre plus its radius reaches its far rim. In the same
        // example both circles give 30, which becomes the bounding radius.
        radius = std::max(radius, shape.centre.distance_to(Vector2(c.x, c.y)) + c.r);
    }
    shape.radius = radius;
}

// The pointer leads into the pool's vector, so it must not be kept across a set_hit_shape call
// that may grow the pool.
const HitShape *EnemyStore::hit_shape_of(int64_t p_slot) const {
    if (p_slot < 0 || p_slot >= capacity()) return nullptr;
    const int32_t value = shape_slot[size_t(p_slot)];
    if (value < 1 || size_t(value) > shapes.size()) return nullptr;
    return &shapes[size_t(value - 1)];
}

// Positions are summed in 32-bit floats, as the enemy columns hold them; the squared distances and their
// comparisons are taken in 64 bits.
bool EnemyStore::shape_hit(int64_t p_slot, Vector2 *r_point, float *r_weight, const Vector2 &p_p, double p_r,
                           double p_y_scale) const {
    const HitShape *shape = hit_shape_of(p_slot);
    if (!shape) return false;
    // Indexing is in range here because hit_shape_of returns null for slots outside the store.
    const Vector2 o = pos[size_t(p_slot)];

    // The bounding circle first: most queries end here.
    const double dx = (o.x + shape->centre.x) - p_p.x;
    const double dy = double((o.y + shape->centre.y) - p_p.y) / p_y_scale;
    const double reach = double(shape->radius) + p_r;
    if (dx * dx + dy * dy >= reach * reach || shape->count < 1) return false;

    // The nearest touched circle; ties go to the lower index.
    int32_t best = -1;
    double best_d = 1e30;
    for (int32_t i = 0; i < shape->count; ++i) {
        const HitCircle &c = shape->circles[i];
        const double dxi = (o.x + c.x) - p_p.x;
        const double dyi = double((o.y + c.y) - p_p.y) / p_y_scale;
        const double di = dxi * dxi + dyi * dyi;
        const double touch = double(c.r) + p_r;
        // Nearest is judged by the distance to the circle's centre, not to its rim, so a small
        // circle can win over a large one that p is deeper inside.
        if (di < touch * touch && di < best_d) {
            best = i;
            best_d = di;
        }
    }
    if (best < 0) return false;

    const HitCircle &hit = shape->circles[best];
    if (r_point) {
        // The point of the circle's rim that faces p, or the centre when p sits on it.
        const Vector2 centre(o.x + hit.x, o.y + hit.y);
        // The direction uses unscaled distances, so the point lies on the true rim even when
        // p_y_scale flattened the test. The length check avoids dividing by almost zero.
        const Vector2 v = p_p - centre;
        *r_point = v.length_squared() < 1e-6f ? centre : centre + (v / v.length()) * hit.r;
    }
    // Both outputs are optional and are written only on a hit; after a miss they keep the caller's
    // values.
    if (r_weight) *r_weight = hit.w;
    return true;
}

bool EnemyStore::shape_hit_segment(int64_t p_slot, const Vector2 &p_a, const Vector2 &p_b,
                                   double p_half) const {
    const HitShape *shape = hit_shape_of(p_slot);
    if (!shape) return false;
    const Vector2 ab = p_b - p_a;
    // A segment shorter than a pixel is measured as if it were one long, so t never divides by ~0.
    const float length_sq = std::max(ab.length_squared(), 1.0f);
    // Projects the point onto the segment's line and clamps t to 0 to 1, so beyond either end the
    // distance is to that end point.
    const auto distance_to_segment = [&](const Vector2 &p_c) {
        const float t = std::clamp((p_c - p_a).dot(ab) / length_sq, 0.0f, 1.0f);
        return double((p_a + ab * t - p_c).length());
    };
    const Vector2 o = pos[size_t(p_slot)];
    // The negated comparison also turns a NaN distance into a miss.
    if (!(distance_to_segment(o + shape->centre) < double(shape->radius) + p_half) || shape->count < 1)
        return false;
    for (int32_t i = 0; i < shape->count; ++i) {
        const HitCircle &c = shape->circles[i];
        // The first touching circle is enough, since this test reports neither a point nor a
        // weight.
        if (distance_to_segment(o + Vector2(c.x, c.y)) < double(c.r) + p_half) return true;
    }
    return false;
}

} // namespace oskel
