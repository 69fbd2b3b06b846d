#include "frame/body_store.hpp"

#include "core/saturate.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

struct Cell {
    int32_t x;
    int32_t y;
};

Cell cell_of(Vector2 p_pos) {
    return {sat_floor_i32(p_pos.x * BodyStore::CELL_SCALE), sat_floor_i32(p_pos.y * BodyStore::CELL_SCALE)};
}

// The multiplication wraps in 32 bits by design; unsigned arithmetic makes that well defined.
int32_t bucket_of(int32_t p_cx, int32_t p_cy) {
    const uint32_t hx = static_cast<uint32_t>(p_cx) * 73856093u;
    const uint32_t hy = static_cast<uint32_t>(p_cy) * 19349663u;
    return static_cast<int32_t>((hx ^ hy) & (BodyStore::HASH_BUCKETS - 1));
}

// A double radius made float32 without the undefined conversion of values beyond float's range.
float narrow_radius(double p_radius) {
    if (p_radius > 3.4e38) return INFINITY;
    if (p_radius < -3.4e38) return -INFINITY;
    return static_cast<float>(p_radius);
}

} // namespace

void BodyStore::save_positions() {
    prev_pos.assign(pos.begin(), pos.end());
}

void BodyStore::rebuild_grid() {
    const int32_t n = size();
    heads.assign(HASH_BUCKETS, -1);
    next.resize(n);
    for (int32_t i = 0; i < n; i++) {
        next[i] = -1;
        if ((flags[i] & BODY_FLAG_LIVE) == 0) continue;
        const Cell cell = cell_of(pos[i]);
        const int32_t bucket = bucket_of(cell.x, cell.y);
        next[i] = heads[bucket];
        heads[bucket] = i;
    }
    grid_count = n;
}

void BodyStore::gather(Vector2 p_point, double p_radius, int32_t p_mask, std::vector<int32_t> &r_ids) const {
    r_ids.clear();
    const float radius_f = narrow_radius(p_radius);
    auto touches = [&](int32_t p_i) {
        if ((flags[p_i] & p_mask) != p_mask) return false;
        const float reach = radius_f + radius[p_i];
        return (pos[p_i] - p_point).length_squared() <= reach * reach;
    };

    if (!heads.empty()) {
        // The cell range is worked out in double: a script's radius can be huge or not finite.
        const double d = p_radius + QUERY_MARGIN;
        const double x0 = std::floor((p_point.x - d) * CELL_SCALE);
        const double x1 = std::floor((p_point.x + d) * CELL_SCALE);
        const double y0 = std::floor((p_point.y - d) * CELL_SCALE);
        const double y1 = std::floor((p_point.y + d) * CELL_SCALE);
        auto cell_in_range = [&](Cell p_cell) {
            return p_cell.x >= x0 && p_cell.x <= x1 && p_cell.y >= y0 && p_cell.y <= y1;
        };
        const double cells = (x1 - x0 + 1) * (y1 - y0 + 1);
        const bool in_cell_range = x0 >= INT32_MIN && x1 <= INT32_MAX && y0 >= INT32_MIN && y1 <= INT32_MAX;
        if (cells <= HASH_BUCKETS && in_cell_range) {
            for (int64_t cy = static_cast<int64_t>(y0); cy <= static_cast<int64_t>(y1); cy++) {
                for (int64_t cx = static_cast<int64_t>(x0); cx <= static_cast<int64_t>(x1); cx++) {
                    const int32_t bucket = bucket_of(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
                    for (int32_t i = heads[bucket]; i >= 0; i = next[i]) {
                        // A chain also holds bodies of other cells that share the bucket.
                        const Cell own = cell_of(pos[i]);
                        if (own.x == cx && own.y == cy && touches(i)) r_ids.push_back(i);
                    }
                }
            }
        } else if (!std::isnan(cells)) {
            // More cells than buckets, or a range beyond the cell coordinates: every chain would be walked at
            // least once, so testing each hashed body against the range directly is cheaper and finds the
            // same bodies, each through its own cell exactly once.
            for (int32_t i = 0; i < grid_count; i++) {
                if ((flags[i] & BODY_FLAG_LIVE) != 0 && cell_in_range(cell_of(pos[i])) && touches(i)) {
                    r_ids.push_back(i);
                }
            }
        }
    }

    for (int32_t i = grid_count; i < size(); i++) {
        if (touches(i)) r_ids.push_back(i);
    }
    std::sort(r_ids.begin(), r_ids.end());
}

void BodyStore::clear() {
    pos.clear();
    prev_pos.clear();
    radius.clear();
    flags.clear();
    free_bodies.clear();
    heads.clear();
    next.clear();
    grid_count = 0;
}

bool BodyStore::validate() const {
    const size_t n = flags.size();
    if (pos.size() != n || radius.size() != n) return false;
    // prev_pos is a copy of pos taken before a step; bodies added since have none yet.
    if (prev_pos.size() > n) return false;
    std::vector<uint8_t> freed(n, 0);
    for (int32_t body : free_bodies) {
        if (body < 0 || size_t(body) >= n || freed[size_t(body)]++) return false;
    }
    if (grid_count < 0 || grid_count > size()) return false;
    if (heads.empty()) return true;
    if (heads.size() != size_t(HASH_BUCKETS) || next.size() < size_t(grid_count)) return false;
    // Every chain runs through hashed bodies only and ends: no body is reached twice.
    std::vector<uint8_t> reached(size_t(grid_count), 0);
    for (int32_t head : heads) {
        for (int32_t i = head; i >= 0; i = next[size_t(i)]) {
            if (i >= grid_count || reached[size_t(i)]++) return false;
        }
    }
    return true;
}

} // namespace oskel
