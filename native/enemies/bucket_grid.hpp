#pragma once

// BucketGrid: the spatial hash of the crowd. The gridded members are listed bucket by bucket (buckets in
// row-major order, ascending member index within a bucket), with their positions beside them, so a search
// over a row of neighbouring buckets reads one contiguous run. Chaining members through a per-member `next`
// index gives the same order but makes every step of a search wait for the previous load; the list is two
// to three times faster at 2 000 members and yields the same sums bit for bit.
//
// The grid covers the members' bounding box of buckets, capped at BUCKET_SPAN_MAX buckets per axis: members
// beyond the cap are clamped into the edge buckets, which the separation results depend on (a far member
// joins the edge bucket, where its own 3 x 3 search finds nothing). Only bucket rows that hold members have
// their bucket table filled, so one far stray member costs a row, not a 2048 x 2048 table refill.
//
// The operations here work on plain column pointers so that the enemy passes can hand their own buffers
// over without copying. Nothing here allocates once the vectors have reached their working sizes: they are
// cleared by count and keep their storage from build to build.
//
// Every position becomes a cell through grid_floor(), which is defined for every float (NaN, infinities,
// 1e30 from a flung enemy).

#include "core/saturate.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace oskel {

// Bits of the `flags` column handed to the radius queries.
namespace CrowdQueryFlags {
constexpr int32_t HIDDEN = 1;   // excluded from nearest()
constexpr int32_t GONE = 2;     // dead or not a live enemy: kept out of the query grid
constexpr int32_t SPAWNING = 4; // excluded from nearest()
} // namespace CrowdQueryFlags

// Bits of the `flags` column handed to the separation.
namespace CrowdSepFlags {
constexpr int32_t HIDDEN = 1; // neither pushed nor pushing (also set for entries that are no live enemy)
constexpr int32_t FLY = 2;    // members push only members with the same bit
constexpr int32_t BOSS = 4;   // yields to pushes, pushes others harder
constexpr int32_t ELITE = 8;  // pushes others harder
constexpr int32_t SWARM = 16; // left out of the separation grid
} // namespace CrowdSepFlags

constexpr int32_t BUCKET_SPAN_MAX = 2048;
constexpr float SEPARATION_CELL_PX = 16.0f;

// Cell coordinates are kept within +-2^30, so that adding a span of BUCKET_SPAN_MAX or a neighbour offset
// can never overflow an int32. NaN becomes 0 like every other saturated conversion of the library.
constexpr int32_t GRID_COORD_LIMIT = 1 << 30;

inline int32_t grid_floor(double p_value) {
    return std::clamp(sat_floor_i32(p_value), -GRID_COORD_LIMIT, GRID_COORD_LIMIT);
}

struct BucketGrid {
    float cell = 16.0f;
    int32_t x0 = 0;     // grid column of the first bucket column
    int32_t y0 = 0;     // grid row of the first bucket row
    int32_t grid_w = 0; // 0 for an empty grid
    int32_t grid_h = 0;
    std::vector<int32_t> row_count; // per bucket row: its members; the starts of a row without any are stale
    // Per bucket row, grid_w + 1 entries: where each bucket's members begin in `members`, then the row's end.
    // Grows and never shrinks.
    std::vector<int32_t> starts;
    std::vector<int32_t> members;           // the gridded members, bucket by bucket
    std::vector<godot::Vector2> member_pos; // their positions, in the same order
    std::vector<int32_t> bucket_of;         // scratch of the build: each member's entry in `starts`

    int32_t column_of(float p_x) const { return grid_floor(p_x / cell); }
    int32_t row_of(float p_y) const { return grid_floor(p_y / cell); }

    // The run of `members` in the buckets of grid row p_gy from grid column p_lo to p_hi, which lie in the
    // grid; empty when the row holds no member.
    void row_run(int32_t p_gy, int32_t p_lo, int32_t p_hi, int32_t &r_begin, int32_t &r_end) const {
        const int32_t row = p_gy - y0;
        if (row_count[size_t(row)] == 0) {
            r_begin = r_end = 0;
            return;
        }
        const size_t base = size_t(row) * size_t(grid_w + 1);
        r_begin = starts[base + size_t(p_lo - x0)];
        r_end = starts[base + size_t(p_hi - x0) + 1];
    }
};

// The separation's copies of the radii and flags in the grid's member order.
struct SeparationScratch {
    std::vector<float> r;
    std::vector<int32_t> flags;
};

// Rebuilds the grid over the members whose mask byte is nonzero.
void build_buckets(BucketGrid &r_grid, const godot::Vector2 *p_pos, int32_t p_n, const uint8_t *p_mask,
                   float p_cell);

// Replaces r_out with the members of the grid within r + reach_max + 8 of p (inclusive), ascending.
void query_buckets(const BucketGrid &p_grid, float p_reach_max, std::vector<int32_t> &r_out,
                   const godot::Vector2 &p_p, float p_r);

// The member nearest to p, strictly within max_d, that is neither hidden, gone nor spawning; members
// without a flags entry are skipped; the lowest index wins a tie; -1 when there is none. A linear scan.
int32_t nearest_member(const godot::Vector2 *p_pos, int32_t p_n, const int32_t *p_flags, int32_t p_flags_n,
                       const godot::Vector2 &p_p, float p_max_d);

// The separation pushes of n members (CrowdSepFlags in p_flags) into r_push, over a grid that
// build_buckets() has just built from the same positions with cell SEPARATION_CELL_PX, leaving out the
// swarm members.
void separate_members(const BucketGrid &p_grid, const float *p_r, const int32_t *p_flags, int32_t p_n,
                      float p_dt, SeparationScratch &r_scratch, godot::Vector2 *r_push);

} // namespace oskel
