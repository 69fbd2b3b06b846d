#pragma once

// The driver's bodies and the spatial hash over them.
//
// Columns, one element per body slot; a slot's index is its id in query results. The number of slots is
// the length of `flags`. Slots listed in `free_bodies` are not in use.
//
// The hash has HASH_BUCKETS chains of 32 px cells, linked through `next`. It is rebuilt from scratch after
// every step: `heads` keeps its HASH_BUCKETS entries and is refilled, `next` only grows with the slot count.
// Bodies added after the last rebuild (index >= `grid_count`) are not hashed yet and are tested linearly.

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

enum BodyFlag : int32_t {
    BODY_FLAG_LIVE = 1,      // hashed into the grid
    BODY_FLAG_QUERYABLE = 2, // answers queries
};

struct BodyStore {
    static constexpr int32_t HASH_BUCKETS = 4096;
    static constexpr float CELL_SCALE = 0.03125f; // 1 / 32 px
    // A query visits the cells within its radius plus this margin and finds a body through the cell of its
    // centre, so a body larger than the margin can be missed from outside its own cell range.
    static constexpr double QUERY_MARGIN = 24.0;

    std::vector<godot::Vector2> pos;
    std::vector<godot::Vector2> prev_pos;
    std::vector<float> radius;
    std::vector<int32_t> flags;
    std::vector<int32_t> free_bodies;

    std::vector<int32_t> heads; // empty until the first rebuild, and again after `clear`
    std::vector<int32_t> next;
    int32_t grid_count = 0;

    int32_t size() const { return static_cast<int32_t>(flags.size()); }

    void save_positions();
    void rebuild_grid();
    // The ids of the bodies with all bits of p_mask whose circles come within p_radius of p_point, in
    // ascending order. Fills r_ids, reusing its storage.
    void gather(godot::Vector2 p_point, double p_radius, int32_t p_mask, std::vector<int32_t> &r_ids) const;
    // Empties every column and the grid; storage is kept.
    void clear();
    // Checks the columns and the hash; true when they hold. For tests and the call fuzzer.
    bool validate() const;
};

} // namespace oskel
