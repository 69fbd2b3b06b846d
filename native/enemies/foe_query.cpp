/*
 * Finds the enemies that a circle or a widened segment touches, in two stages: a cheap gathering
 * of candidate indices, then an exact test for each candidate. build_query_list fills the crowd
 * grid and records which Array entries have a hit shape. foes_in and foes_on resolve those big
 * foes to current positions, gather candidates from grid and big foes or by a plain scan, and pass
 * them through hit_candidates with their own distance test. The working lists are function-local
 * statics shared by the queries, so one query must finish before the next begins.
 */
#include "enemies/foe_query.hpp"

#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/hit_shape.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace oskel {

using namespace godot;

// Circle queries flatten the ground: vertical distances count 1 / 0.82 times.
constexpr double FOE_Y_SCALE = 0.82;

// The columns that build_query_list hands to the crowd grid, kept between frames.
struct QueryColumns {
    std::vector<Vector2> pos;
    // Twice the body radius plus the air value: r 10 with air 5 gives 25.
    std::vector<float> reach;
    std::vector<int32_t> flags;
};

static QueryColumns &query_columns() {
    static QueryColumns columns;
    return columns;
}

// The hits of the running foe query, kept between calls.
static std::vector<int32_t> &foe_hits() {
    static std::vector<int32_t> hits;
    return hits;
}

std::vector<BigFoe> &big_foe_list() {
    static std::vector<BigFoe> list;
    return list;
}

// The big foes resolved for SimEnemies' running query, kept between calls.
static BigFoeCircles &big_foe_circles() {
    static BigFoeCircles circles;
    return circles;
}

std::vector<int32_t> &foe_candidates() {
    static std::vector<int32_t> list;
    return list;
}

// Positions are read from the store here rather than at the list build, so foes that moved since
// are placed where they are now, and slots that died or lost their shape drop out.
void resolve_big_foes(BigFoeCircles &r_out) {
    r_out.circles.clear();
    r_out.radius_max = 0.0f;
    const EnemyStore &store = enemy_store();
    for (const BigFoe &foe : big_foe_list()) {
        if (!store.is_live(foe.slot)) continue;
        const HitShape *shape = store.hit_shape_of(foe.slot);
        if (!shape) continue;
        r_out.circles.push_back({foe.index, store.pos[size_t(foe.slot)] + shape->centre, shape->radius});
        r_out.radius_max = std::max(r_out.radius_max, shape->radius);
    }
    // merge_big_foe_circles finds the start of its band by binary search, which needs this order
    // by x.
    std::sort(r_out.circles.begin(), r_out.circles.end(),
              [](const BigFoeCircle &p_a, const BigFoeCircle &p_b) { return p_a.centre.x < p_b.centre.x; });
}

void merge_big_foe_circles(std::vector<int32_t> &r_list, const BigFoeCircles &p_big, const Vector2 &p_p,
                           double p_r, double p_y_scale) {
    // A circle whose centre lies farther in x than |radius + r| cannot pass the test below, whatever the
    // sign of r, so only the band of x within radius_max + |r| is looked at. NaN leaves the band empty.
    const double band = double(p_big.radius_max) + std::fabs(p_r);
    // With radius_max 40, r 100 and p.x 500, only centres with x from 360 to 640 are visited.
    const double x_lo = double(p_p.x) - band, x_hi = double(p_p.x) + band;
    auto foe =
        std::lower_bound(p_big.circles.begin(), p_big.circles.end(), x_lo,
                         [](const BigFoeCircle &p_c, double p_x) { return double(p_c.centre.x) < p_x; });

    // The list arrives sorted; indices added here are appended and looked up in the appended tail.
    const size_t sorted_end = r_list.size();
    for (; foe != p_big.circles.end() && double(foe->centre.x) <= x_hi; ++foe) {
        const double dx = double(foe->centre.x) - double(p_p.x);
        const double dy = (double(foe->centre.y) - double(p_p.y)) / p_y_scale;
        const double reach = double(foe->radius) + p_r;
        // Written as a negated less-than so that a NaN distance is skipped too; circles that just
        // touch do not count.
        if (!(dx * dx + dy * dy < reach * reach)) continue;

        // Taken afresh on each pass, because the push_back below may move the list's storage and
        // invalidate iterators.
        const auto sorted_last = r_list.begin() + ptrdiff_t(sorted_end);
        if (std::binary_search(r_list.begin(), sorted_last, foe->index)) continue;
        // The appended tail is in order of x, not of index, so it needs a linear search.
        if (std::find(sorted_last, r_list.end(), foe->index) != r_list.end()) continue;
        r_list.push_back(foe->index);
    }
    // The list is still ascending when nothing was appended, so the sort is skipped then.
    if (r_list.size() > sorted_end) std::sort(r_list.begin(), r_list.end());
}

void merge_big_foes(std::vector<int32_t> &r_list, const Vector2 &p_p, double p_r, double p_y_scale) {
    // This is the same storage that foes_in and foes_on resolve into, so a call replaces the
    // circles they left there.
    BigFoeCircles &big = big_foe_circles();
    resolve_big_foes(big);
    merge_big_foe_circles(r_list, big, p_p, p_r, p_y_scale);
}

void gather_foe_candidates(std::vector<int32_t> &r_list, int64_t p_count, const CrowdCore *p_query,
                           const BigFoeCircles &p_big, const Vector2 &p_p, double p_r) {
    // 13 enemies are scanned and 14 go through the grid; without a grid any number is scanned.
    if (p_query && p_count > FOE_SCAN_MAX) {
        p_query->query_radius(r_list, p_p, float(p_r));
        // The scale is 1.0 because this stage measures plain distances; the vertical flattening is
        // applied later by the exact test.
        merge_big_foe_circles(r_list, p_big, p_p, p_r, 1.0);
        return;
    }
    // Indices are int32: an Array longer than that is scanned up to its last int32 index.
    r_list.resize(size_t(std::clamp<int64_t>(p_count, 0, INT32_MAX)));
    // Every index is present and ascending, so the big foes need no merge on this path.
    std::iota(r_list.begin(), r_list.end(), 0);
}

int32_t shown_foe_slot(const Variant &p_element, const EnemyStore &p_store) {
    const EnemyRef *ref = as_enemy_ref(p_element);
    if (!ref) return -1;
    const int32_t s = ref->read_slot(p_store);
    if (s < 0 || s >= p_store.capacity()) return -1; // a closed store has no slot 0 to read
    if (p_store.flags[size_t(s)] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN)) return -1;
    return s;
}

int32_t hittable_foe_slot(const Array &p_enemies, int64_t p_e, const EnemyStore &p_store) {
    // Big-foe indices date from the Array of the last build, so they can lie past the end of a
    // shorter Array passed now.
    if (p_e < 0 || p_e >= p_enemies.size()) return -1;
    const int32_t s = shown_foe_slot(p_enemies[p_e], p_store);
    if (s < 0 || p_store.spawn[size_t(s)] > 0) return -1;
    return s;
}

// The gathered candidates whose enemy may be hit now and whose slot passes p_hit, in candidate order.
template <typename HitTest>
static PackedInt32Array hit_candidates(const Array &p_enemies, const EnemyStore &p_store, HitTest &&p_hit) {
    // Hits are collected first so that the packed array is sized once. p_hit must not start
    // another foe query, which would refill both this list and the candidates being walked.
    std::vector<int32_t> &hits = foe_hits();
    hits.clear();
    for (int32_t e : foe_candidates()) {
        const int32_t s = hittable_foe_slot(p_enemies, e, p_store);
        // The slot is checked before p_hit runs, which lets the tests index the store's columns
        // without a range check.
        if (s >= 0 && p_hit(s)) hits.push_back(e);
    }
    PackedInt32Array result;
    result.resize(int64_t(hits.size()));
    if (!hits.empty()) std::copy(hits.begin(), hits.end(), packed_write(result));
    return result;
}

void SimEnemies::build_query_list(const Array &p_enemies, Object *p_crowd_core, float p_cell) {
    CrowdCore *crowd = Object::cast_to<CrowdCore>(p_crowd_core);
    if (!crowd) return; // the big-foe list keeps the last frame's content

    const EnemyStore &store = enemy_store();
    const int32_t n = int32_t(std::min<int64_t>(p_enemies.size(), INT32_MAX));
    std::vector<BigFoe> &big = big_foe_list();
    // Cleared only once a CrowdCore is known to be present, so the list and the grid are renewed
    // together.
    big.clear();
    QueryColumns &columns = query_columns();
    columns.pos.resize(size_t(n));
    columns.reach.resize(size_t(n));
    columns.flags.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const EnemyRef *ref = as_enemy_ref(p_enemies[i]);
        const int32_t s = ref ? ref->slot() : 0;
        if (!ref || !store.is_live(s)) {
            // A dead or foreign element still gets a row, marked GONE, because row i must stand
            // for Array index i when the grid's results come back.
            columns.pos[size_t(i)] = Vector2(0, 0);
            columns.reach[size_t(i)] = 0;
            columns.flags[size_t(i)] = CrowdQueryFlags::GONE;
            continue;
        }
        const size_t slot = size_t(s);
        columns.pos[size_t(i)] = store.pos[slot];
        columns.reach[size_t(i)] = 2.0f * store.r[slot] + store.air[slot];
        // Hidden and spawning foes are listed as well; hittable_foe_slot rejects them at query
        // time, when their state may have changed.
        if (store.hit_shape_of(s)) big.push_back({i, s});
        const uint32_t flags = store.flags[slot];
        // The flags combine: a hidden foe that is still spawning carries both bits.
        columns.flags[size_t(i)] = ((flags & EnemyFlags::HIDDEN) ? CrowdQueryFlags::HIDDEN : 0) |
                                   ((flags & EnemyFlags::DEAD) ? CrowdQueryFlags::GONE : 0) |
                                   (store.spawn[slot] > 0 ? CrowdQueryFlags::SPAWNING : 0);
    }
    crowd->build_query(columns.pos.data(), n, columns.reach.data(), n, columns.flags.data(), n, p_cell);
}

PackedInt32Array SimEnemies::foes_in(const Array &p_enemies, Object *p_query, const Vector2 &p_c,
                                     double p_r) {
    // Must come before the gathering, which reads these circles. It is repeated for each query
    // because foes may have moved or died since the last one.
    resolve_big_foes(big_foe_circles());
    // For a non-negative p_r the gathering circle is at least as wide as the exact test needs: p_r
    // 82 gathers with about 100. A null or foreign p_query casts to null and leads to the full
    // scan.
    gather_foe_candidates(foe_candidates(), p_enemies.size(), Object::cast_to<CrowdCore>(p_query),
                          big_foe_circles(), p_c, p_r / FOE_Y_SCALE);
    const EnemyStore &store = enemy_store();
    return hit_candidates(p_enemies, store, [&](int32_t p_slot) {
        // A hit shape replaces the body circle. The hit point and weight are not needed here, so
        // null is passed for both.
        if (store.hit_shape_of(p_slot))
            return store.shape_hit(p_slot, nullptr, nullptr, p_c, p_r, FOE_Y_SCALE);
        const Vector2 d = store.pos[size_t(p_slot)] - p_c;
        const double dy = double(d.y) / FOE_Y_SCALE;
        // With a body radius of 10 and p_r 50 the limit is 60: a foe 50 px to the side is hit,
        // while one 50 px below counts as about 61 and is missed.
        return std::sqrt(double(d.x) * double(d.x) + dy * dy) < double(store.r[size_t(p_slot)]) + p_r;
    });
}

PackedInt32Array SimEnemies::foes_on(const Array &p_enemies, Object *p_query, const Vector2 &p_a,
                                     const Vector2 &p_b, double p_half) {
    // A segment shorter than one pixel is treated as a point with a half-pixel reach.
    const Vector2 ab = p_b - p_a;
    const float ab_sq = ab.length_squared();
    const bool long_enough = ab_sq > 1.0f;
    // At least 1, so the division that yields t below cannot be by zero when both ends coincide.
    const float len_sq = long_enough ? ab_sq : 1.0f;
    const float reach = long_enough ? std::sqrt(ab_sq) / 2.0f : 0.5f;

    resolve_big_foes(big_foe_circles());
    // The circle about the midpoint with half the length plus p_half encloses the widened segment:
    // from (0, 0) to (60, 80) with p_half 10 it is centred on (30, 40) with radius 60.
    gather_foe_candidates(foe_candidates(), p_enemies.size(), Object::cast_to<CrowdCore>(p_query),
                          big_foe_circles(), (p_a + p_b) / 2.0f, double(reach) + p_half);
    const EnemyStore &store = enemy_store();
    return hit_candidates(p_enemies, store, [&](int32_t p_slot) {
        if (store.hit_shape_of(p_slot)) return store.shape_hit_segment(p_slot, p_a, p_b, p_half);
        const Vector2 p = store.pos[size_t(p_slot)];
        // The foe's projection onto the segment, clamped to its ends. From (0, 0) to (100, 0), a
        // foe at (60, 30) gives 6000 / 10000 = 0.6, so q is (60, 0) and the distance 30. Vertical
        // distances are not scaled here.
        const float t = std::clamp((p - p_a).dot(ab) / len_sq, 0.0f, 1.0f);
        const Vector2 q = p_a + ab * t;
        return double((q - p).length()) < double(store.r[size_t(p_slot)]) + p_half;
    });
}

} // namespace oskel
