#include "enemies/crowd_core.hpp"
#include "core/packed_access.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace oskel {

using namespace godot;

constexpr float ROOM_CELL_INV = 1.0f / ROOM_CELL_PX; // exact: the cell size is a power of two

// Rooms are a few thousand cells; anything past this is a broken script value, not a room.
constexpr int64_t ROOM_MAX_CELLS = int64_t(1) << 22;

// resolve() keeps a circle's centre this far inside the top and bottom limits, in radii: sprites stand on
// their feet, so more of the body shows above the centre than below it.
constexpr float RESOLVE_TOP_MARGIN = 0.6f;
constexpr float RESOLVE_BOTTOM_MARGIN = 0.4f;
constexpr float RESOLVE_INSIDE_EPS = 0.001f; // a centre this close to a square is treated as inside it

constexpr float SETTLE_SOLID_GAP = 6.0f; // the hero keeps this far plus its radius from each solid point
constexpr float STEER_MIN_SPEED = 0.8f;  // steering moves at least this fraction of the speed
constexpr float BUILD_QUERY_DEFAULT_CELL = 16.0f;

// Neighbour order of the distance field and of steering: up, right, down, left.
constexpr int32_t NEIGHBOUR_DX[4] = {0, 1, 0, -1};
constexpr int32_t NEIGHBOUR_DY[4] = {-1, 0, 1, 0};

static bool is_blocking(uint8_t p_code) {
    return p_code == RoomCell::WALL || p_code == RoomCell::WALK_BLOCK;
}

// The cell of a point, in single precision.
static int32_t room_col(float p_x) {
    return grid_floor((p_x - ROOM_LEFT) * ROOM_CELL_INV);
}
static int32_t room_row(float p_y) {
    return grid_floor((p_y - ROOM_TOP) * ROOM_CELL_INV);
}

static Vector2 cell_centre(int32_t p_cx, int32_t p_cy) {
    return Vector2(ROOM_LEFT + ROOM_CELL_PX * (float(p_cx) + 0.5f),
                   ROOM_TOP + ROOM_CELL_PX * (float(p_cy) + 0.5f));
}

void CrowdCore::build_field(int32_t p_hx, int32_t p_hy) {
    const size_t n = size_t(cols) * size_t(rows);
    field.assign(n, FIELD_FAR);
    if (!in_grid(p_hx, p_hy)) return;

    // Breadth-first: every cell is queued at most once, when it first gets its final value.
    field_queue.resize(n);
    int32_t *queue = field_queue.data();
    size_t head = 0, tail = 0;
    const int32_t start = p_hy * cols + p_hx;
    field[size_t(start)] = 0; // whatever the start cell's code
    queue[tail++] = start;
    while (head < tail) {
        const int32_t c = queue[head++];
        const int32_t d = field[size_t(c)];
        if (d >= FIELD_MAX_STEPS) continue;
        const int32_t cx = c % cols, cy = c / cols;
        for (int k = 0; k < 4; ++k) {
            const int32_t nx = cx + NEIGHBOUR_DX[k], ny = cy + NEIGHBOUR_DY[k];
            if (!in_grid(nx, ny) || blocking_at(nx, ny)) continue;
            const size_t ni = size_t(ny * cols + nx);
            if (field[ni] <= d + 1) continue;
            field[ni] = d + 1;
            queue[tail++] = int32_t(ni);
        }
    }
}

void CrowdCore::clear_field() {
    field.clear();
}

bool CrowdCore::field_on() const {
    return !field.empty();
}

Vector2 CrowdCore::steer(const Vector2 &p_p, const Vector2 &p_want, float p_speed) const {
    // A field built before set_room changed the grid's size no longer matches the grid.
    if (field.empty() || field.size() != size_t(cols) * size_t(rows)) return p_want;
    if (p_want == Vector2(0, 0)) return p_want;

    const int32_t cx = room_col(p_p.x), cy = room_row(p_p.y);
    if (!in_grid(cx, cy)) return p_want;
    const int32_t d = field[size_t(cy * cols + cx)];
    if (d < 2 || d > FIELD_FAR - 1) return p_want; // at or next to the hero's cell, or unreached

    // A tie keeps the earlier neighbour.
    int32_t best = d, best_x = 0, best_y = 0;
    for (int k = 0; k < 4; ++k) {
        const int32_t nx = cx + NEIGHBOUR_DX[k], ny = cy + NEIGHBOUR_DY[k];
        if (!in_grid(nx, ny)) continue;
        const int32_t v = field[size_t(ny * cols + nx)];
        if (v < best) {
            best = v;
            best_x = nx;
            best_y = ny;
        }
    }
    if (best == d) return p_want;
    return (cell_centre(best_x, best_y) - p_p).normalized() *
           std::max(STEER_MIN_SPEED * p_speed, p_want.length());
}

Vector2 CrowdCore::hero_settle(const Vector2 &p_pos, const Vector2 &p_np, float p_r,
                               const PackedVector2Array &p_solids) const {
    const float gap = SETTLE_SOLID_GAP + p_r;
    Vector2 np = p_np;
    const Vector2 *solids = packed_read(p_solids);
    for (int64_t i = 0; i < p_solids.size(); ++i) {
        const Vector2 s = solids[i];
        if ((np - s).length() < gap) np = s + (np - s).normalized() * gap; // on s itself np stays s
    }
    const Vector2 a = resolve(resolve(np, p_r, false), p_r, false);
    if (walkable(a)) return a;
    if (walkable(p_pos)) return p_pos;
    return a;
}

void CrowdCore::separate_all(const Vector2 *p_pos, const float *p_r, const int32_t *p_flags, int32_t p_n,
                             float p_dt, Vector2 *r_push) {
    if (p_n <= 0) return;
    member_mask.resize(size_t(p_n));
    uint8_t *mask = member_mask.data();
    for (int32_t i = 0; i < p_n; ++i) mask[i] = (p_flags[i] & CrowdSepFlags::SWARM) ? 0 : 1;
    // The separation grid always uses 16-pixel cells, whatever the query grid uses.
    build_buckets(sep_grid, p_pos, p_n, mask, SEPARATION_CELL_PX);
    separate_members(sep_grid, p_r, p_flags, p_n, p_dt, sep_scratch, r_push);
}

void CrowdCore::set_room(const PackedByteArray &p_cells, int32_t p_cols, int32_t p_rows, float p_x1,
                         float p_y1) {
    // A size that is not positive, or absurdly large, gives an empty grid: no cell is in the grid, so only
    // the limits x1 and y1 apply.
    const int64_t n = int64_t(p_cols) * int64_t(p_rows);
    const bool usable = p_cols > 0 && p_rows > 0 && n <= ROOM_MAX_CELLS;
    cols = usable ? p_cols : 0;
    rows = usable ? p_rows : 0;
    right_x1 = p_x1;
    bottom_y1 = p_y1;

    const size_t count = usable ? size_t(n) : 0;
    cells.assign(count, RoomCell::PASSABLE);
    const size_t copied = std::min(count, size_t(p_cells.size()));
    if (copied > 0) std::memcpy(cells.data(), packed_read(p_cells), copied);
    compute_clear3();
}

bool CrowdCore::walkable(const Vector2 &p_p) const {
    const int32_t cx = room_col(p_p.x), cy = room_row(p_p.y);
    if (!in_grid(cx, cy) || blocking_at(cx, cy)) return false;
    return p_p.x > ROOM_LEFT && p_p.x < right_x1 && p_p.y > ROOM_TOP && p_p.y < bottom_y1;
}

Vector2 CrowdCore::resolve(const Vector2 &p_p, float p_r, bool p_fly) const {
    const float left = ROOM_LEFT + p_r;
    const float top = ROOM_TOP + RESOLVE_TOP_MARGIN * p_r;
    Vector2 p(p_p.x < left ? left : std::min(p_p.x, right_x1 - p_r),
              p_p.y < top ? top : std::min(p_p.y, bottom_y1 - RESOLVE_BOTTOM_MARGIN * p_r));
    if (p_fly) return p;

    const int32_t cx = room_col(p.x), cy = room_row(p.y);
    if (in_grid(cx, cy) && clear3[size_t(cy * cols + cx)]) return p;

    // Each push works on the result of the pushes before it.
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t bx_cell = cx + dx, by_cell = cy + dy;
            if (!in_grid(bx_cell, by_cell) || !blocking_at(bx_cell, by_cell)) continue;
            const float bx = ROOM_LEFT + ROOM_CELL_PX * float(bx_cell);
            const float by = ROOM_TOP + ROOM_CELL_PX * float(by_cell);
            const Vector2 q(std::clamp(p.x, bx, bx + ROOM_CELL_PX), std::clamp(p.y, by, by + ROOM_CELL_PX));
            Vector2 d = p - q;
            float len = d.length();
            if (!(len < p_r)) continue;
            if (len < RESOLVE_INSIDE_EPS) {
                // Inside or on the square: push away from its centre (not at all from the exact centre).
                d = p - Vector2(bx + ROOM_CELL_PX * 0.5f, by + ROOM_CELL_PX * 0.5f);
                len = std::max(d.length(), RESOLVE_INSIDE_EPS);
            }
            p = q + d * (p_r / len);
        }
    }
    return p;
}

void CrowdCore::build_query(const Vector2 *p_pos, int32_t p_n, const float *p_reach, int32_t p_reach_n,
                            const int32_t *p_flags, int32_t p_flags_n, float p_cell) {
    const int32_t n = std::max(p_n, int32_t(0));
    pos.assign(p_pos, p_pos + n);
    flags.assign(p_flags, p_flags + std::clamp(p_flags_n, int32_t(0), n));
    // Also rejects NaN and infinity: a cell size the positions cannot be divided into.
    const float cell = (p_cell > 0 && std::isfinite(p_cell)) ? p_cell : BUILD_QUERY_DEFAULT_CELL;

    member_mask.resize(size_t(n));
    uint8_t *mask = member_mask.data();
    reach_max_px = 0;
    for (int32_t i = 0; i < n; ++i) {
        mask[i] = (i < p_flags_n && !(p_flags[i] & CrowdQueryFlags::GONE)) ? 1 : 0;
        if (mask[i] && i < p_reach_n) reach_max_px = std::max(reach_max_px, p_reach[i]);
    }
    build_buckets(query_grid, pos.data(), n, mask, cell);
}

PackedInt32Array CrowdCore::near(const Vector2 &p_p, float p_r) const {
    std::vector<int32_t> found;
    query_radius(found, p_p, p_r);
    PackedInt32Array result;
    result.resize(int64_t(found.size()));
    if (!found.empty()) std::memcpy(packed_write(result), found.data(), found.size() * sizeof(int32_t));
    return result;
}

int32_t CrowdCore::nearest(const Vector2 &p_p, float p_max_d) const {
    return nearest_member(pos.data(), int32_t(pos.size()), flags.data(), int32_t(flags.size()), p_p, p_max_d);
}

bool CrowdCore::shot_blocked(const Vector2 &p_p) const {
    // Written as "not inside" so that a NaN position counts as blocked and its shot ends.
    if (!(p_p.x >= ROOM_LEFT && p_p.x <= right_x1 && p_p.y >= ROOM_TOP && p_p.y <= bottom_y1)) return true;
    // Double precision here, unlike the walkers' cell.
    const int32_t cx = grid_floor((double(p_p.x) - ROOM_LEFT) * 0.0625);
    const int32_t cy = grid_floor((double(p_p.y) - ROOM_TOP) * 0.0625);
    return !in_grid(cx, cy) || cells[size_t(cy * cols + cx)] == RoomCell::WALL;
}

void CrowdCore::query_radius(std::vector<int32_t> &r_out, const Vector2 &p_p, float p_r) const {
    query_buckets(query_grid, reach_max_px, r_out, p_p, p_r);
}

bool CrowdCore::blocking_at(int32_t p_cx, int32_t p_cy) const {
    return is_blocking(cells[size_t(p_cy * cols + p_cx)]);
}

void CrowdCore::compute_clear3() {
    clear3.assign(cells.size(), 1);
    for (int32_t cy = 0; cy < rows; ++cy) {
        for (int32_t cx = 0; cx < cols; ++cx) {
            bool clear = true;
            for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, rows - 1) && clear; ++y) {
                for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, cols - 1); ++x) {
                    if (blocking_at(x, y)) {
                        clear = false;
                        break;
                    }
                }
            }
            clear3[size_t(cy * cols + cx)] = clear ? 1 : 0;
        }
    }
}

PackedVector2Array CrowdCore::_separate_all(const PackedVector2Array &p_pos, const PackedFloat32Array &p_r,
                                            const PackedInt32Array &p_flags, float p_dt) {
    PackedVector2Array result;
    const int64_t n = p_pos.size();
    result.resize(n);
    // Mismatched columns give n zero pushes.
    if (n == 0 || p_r.size() != n || p_flags.size() != n || n > INT32_MAX) return result;
    separate_all(packed_read(p_pos), packed_read(p_r), packed_read(p_flags), int32_t(n), p_dt,
                 packed_write(result));
    return result;
}

void CrowdCore::_build_query(const PackedVector2Array &p_pos, const PackedFloat32Array &p_reach,
                             const PackedInt32Array &p_flags, float p_cell) {
    auto clamp_size = [](int64_t p_size) { return int32_t(std::min<int64_t>(p_size, INT32_MAX)); };
    build_query(packed_read(p_pos), clamp_size(p_pos.size()), packed_read(p_reach),
                clamp_size(p_reach.size()), packed_read(p_flags), clamp_size(p_flags.size()), p_cell);
}

void CrowdCore::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("build_field", "hx", "hy"), &CrowdCore::build_field);
    ClassDB::bind_method(D_METHOD("clear_field"), &CrowdCore::clear_field);
    ClassDB::bind_method(D_METHOD("field_on"), &CrowdCore::field_on);
    ClassDB::bind_method(D_METHOD("steer", "p", "want", "speed"), &CrowdCore::steer);
    ClassDB::bind_method(D_METHOD("hero_settle", "pos", "np", "r", "solids"), &CrowdCore::hero_settle);
    ClassDB::bind_method(D_METHOD("separate_all", "pos", "r", "flags", "dt"), &CrowdCore::_separate_all);
    ClassDB::bind_method(D_METHOD("set_room", "cells", "cols", "rows", "x1", "y1"), &CrowdCore::set_room);
    ClassDB::bind_method(D_METHOD("walkable", "p"), &CrowdCore::walkable);
    ClassDB::bind_method(D_METHOD("resolve", "p", "r", "fly"), &CrowdCore::resolve);
    ClassDB::bind_method(D_METHOD("build_query", "pos", "reach", "flags", "cell"), &CrowdCore::_build_query);
    ClassDB::bind_method(D_METHOD("near", "p", "r"), &CrowdCore::near);
    ClassDB::bind_method(D_METHOD("nearest", "p", "max_d"), &CrowdCore::nearest);
    ClassDB::bind_method(D_METHOD("reach_max"), &CrowdCore::reach_max);
    // clang-format on
}

bool CrowdCore::validate() const {
    // The distance field keeps the size of the grid it was built on, so only the room's own lists must
    // match the current size.
    return cols >= 0 && rows >= 0 && cells.size() == size_t(cols) * size_t(rows) &&
           clear3.size() == cells.size();
}

} // namespace oskel
