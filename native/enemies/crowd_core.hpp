#pragma once

// CrowdCore: the room grid and the crowd bookkeeping of the combat simulation. The scripts load a room's
// cells with set_room(), build the hero distance field with build_field() and hand the object to the
// per-frame steps, which call it natively: the enemy passes for separation, steering and wall resolution, the
// shots for wall hits and nearby enemies, the pickups for walls, the weapons for nearby enemies.
//
// Room geometry: 16-pixel cells with the grid's origin at (16, 40); cell (cx, cy) covers
// 16 + 16 cx <= x < 32 + 16 cx, 40 + 16 cy <= y < 56 + 16 cy and is stored at cy * cols + cx. The open room
// is 16 < x < x1, 40 < y < y1. Cell codes: 0 passable, 1 wall (blocks walkers and shots), 2 walk block
// (walkers only); any other code counts as passable.
//
// The member half (query grid, radius queries, nearest member, separation) works through the BucketGrid
// operations of bucket_grid.hpp.
//
// Script thread only. No method allocates once its vectors have reached their working sizes, except the
// script adapters, which return new engine arrays.

#include "enemies/bucket_grid.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

namespace RoomCell {
constexpr uint8_t PASSABLE = 0;
constexpr uint8_t WALL = 1;       // blocks walkers and shots
constexpr uint8_t WALK_BLOCK = 2; // blocks walkers only
} // namespace RoomCell

constexpr float ROOM_CELL_PX = 16.0f;
constexpr float ROOM_LEFT = 16.0f; // left limit of the room and x of the grid's origin
constexpr float ROOM_TOP = 40.0f;  // top limit of the room and y of the grid's origin

// Distance-field values: steps from the hero's cell, up to FIELD_MAX_STEPS; everything else is FIELD_FAR.
constexpr int32_t FIELD_MAX_STEPS = 41;
constexpr int32_t FIELD_FAR = 9999;

class CrowdCore : public godot::RefCounted {
    GDCLASS(CrowdCore, godot::RefCounted)

public:
    // Script methods, in binding order (the script forms of separate_all and build_query are the
    // adapters below _bind_methods).
    void build_field(int32_t p_hx, int32_t p_hy);
    void clear_field();
    bool field_on() const;
    godot::Vector2 steer(const godot::Vector2 &p_p, const godot::Vector2 &p_want, float p_speed) const;
    godot::Vector2 hero_settle(const godot::Vector2 &p_pos, const godot::Vector2 &p_np, float p_r,
                               const godot::PackedVector2Array &p_solids) const;
    // The separation push of each of n members (CrowdSepFlags) into r_push; the three columns hold n
    // entries each.
    void separate_all(const godot::Vector2 *p_pos, const float *p_r, const int32_t *p_flags, int32_t p_n,
                      float p_dt, godot::Vector2 *r_push);
    void set_room(const godot::PackedByteArray &p_cells, int32_t p_cols, int32_t p_rows, float p_x1,
                  float p_y1);
    bool walkable(const godot::Vector2 &p_p) const;
    godot::Vector2 resolve(const godot::Vector2 &p_p, float p_r, bool p_fly) const;
    // Rebuilds the member list and the query grid. Members past the end of flags stay out of the grid;
    // members past the end of reach are gridded but do not raise reach_max. A cell size that is not a
    // positive number means the default 16.
    void build_query(const godot::Vector2 *p_pos, int32_t p_n, const float *p_reach, int32_t p_reach_n,
                     const int32_t *p_flags, int32_t p_flags_n, float p_cell);
    godot::PackedInt32Array near(const godot::Vector2 &p_p, float p_r) const;
    int32_t nearest(const godot::Vector2 &p_p, float p_max_d) const;
    float reach_max() const { return reach_max_px; }
    // The room's right and bottom limits as the last set_room gave them; 0 before any.
    float x1() const { return right_x1; }
    float y1() const { return bottom_y1; }

    // Native only.

    // Does a shot at p hit a wall: outside the room's limits, outside the grid, or on a code-1 cell.
    bool shot_blocked(const godot::Vector2 &p_p) const;
    // Replaces r_out with the members of the last build_query within r + reach_max + 8 of p, ascending;
    // the indices are positions in the arrays that build handed in. Reuses r_out's storage.
    void query_radius(std::vector<int32_t> &r_out, const godot::Vector2 &p_p, float p_r) const;
    // The hero distance field, cols x rows, row-major; empty when none is built.
    const std::vector<int32_t> &distance_field() const { return field; }
    // Checks the room grid against its size; true when it holds. For tests and the call fuzzer.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    BucketGrid sep_grid;
    std::vector<uint8_t> member_mask; // scratch of both grid builds
    std::vector<uint8_t> cells;       // cols x rows codes, row-major
    int32_t cols = 0;
    int32_t rows = 0;
    float right_x1 = 0;              // right limit of the room
    float bottom_y1 = 0;             // bottom limit of the room
    std::vector<int32_t> field;      // hero distance field, sized for the grid it was built on; empty = none
    std::vector<uint8_t> clear3;     // per cell: 1 when its 3 x 3 block holds no blocking cell
    std::vector<godot::Vector2> pos; // member positions of the last build_query
    std::vector<int32_t> flags;      // member CrowdQueryFlags of the last build_query
    BucketGrid query_grid;
    float reach_max_px = 0;           // largest reach among the members in query_grid
    std::vector<int32_t> field_queue; // breadth-first queue of build_field, kept between builds
    SeparationScratch sep_scratch;

    bool in_grid(int32_t p_cx, int32_t p_cy) const {
        return p_cx >= 0 && p_cy >= 0 && p_cx < cols && p_cy < rows;
    }
    bool blocking_at(int32_t p_cx, int32_t p_cy) const;
    void compute_clear3();

    godot::PackedVector2Array _separate_all(const godot::PackedVector2Array &p_pos,
                                            const godot::PackedFloat32Array &p_r,
                                            const godot::PackedInt32Array &p_flags, float p_dt);
    void _build_query(const godot::PackedVector2Array &p_pos, const godot::PackedFloat32Array &p_reach,
                      const godot::PackedInt32Array &p_flags, float p_cell);
};

} // namespace oskel
