#pragma once

// BucketGrid: the spatial hash of the crowd. Members are chained into square buckets through a `next` index
// per member, so a build allocates nothing per bucket and the chains list every bucket's members in
// ascending index order. The grid covers the members' bounding box of buckets, capped at
// BUCKET_SPAN_MAX buckets per axis: members beyond the cap are clamped into the edge buckets, which the
// separation pass relies on (a far stray member joins the edge bucket, it does not widen the table).
//
// The operations here work on plain column pointers so that the enemy passes can hand their own buffers
// over without copying. Nothing here allocates once the vectors have reached their working sizes: they are
// cleared by count and keep their storage from build to build.
//
// Every position becomes a cell through grid_floor(), which is defined for every float (NaN, infinities,
// 1e30 from a flung enemy).

#include "frame/saturate.hpp"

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
    std::vector<int32_t> heads; // grid_w x grid_h, row-major: first member of the bucket, or -1
    std::vector<int32_t> next;  // per member: next member of the same bucket, or -1

    int32_t column_of(float p_x) const { return grid_floor(p_x / cell); }
    int32_t row_of(float p_y) const { return grid_floor(p_y / cell); }
};

// Rebuilds the grid over the members whose mask byte is nonzero.
void build_buckets(BucketGrid &r_grid, const godot::Vector2 *p_pos, int32_t p_n, const uint8_t *p_mask,
                   float p_cell);

// Replaces r_out with the members of the grid within r + reach_max + 8 of p (inclusive), ascending. p_pos is
// the column the grid was built over.
void query_buckets(const BucketGrid &p_grid, const godot::Vector2 *p_pos, float p_reach_max,
                   std::vector<int32_t> &r_out, const godot::Vector2 &p_p, float p_r);

// The member nearest to p, strictly within max_d, that is neither hidden, gone nor spawning; members
// without a flags entry are skipped; the lowest index wins a tie; -1 when there is none. A linear scan.
int32_t nearest_member(const godot::Vector2 *p_pos, int32_t p_n, const int32_t *p_flags, int32_t p_flags_n,
                       const godot::Vector2 &p_p, float p_max_d);

// The separation pushes of n members (CrowdSepFlags in p_flags) into r_push, over a grid that
// build_buckets() has just built from the same positions with cell SEPARATION_CELL_PX and the swarm mask.
void separate_members(const BucketGrid &p_grid, const godot::Vector2 *p_pos, const float *p_r,
                      const int32_t *p_flags, const uint8_t *p_mask, int32_t p_n, float p_dt,
                      godot::Vector2 *r_push);

} // namespace oskel
