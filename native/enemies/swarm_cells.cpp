/*
 * Maps positions to cells, picks the turn around a wall and groups swarm members by cell. begin()
 * empties and sizes the table, add() appends each entry to the chain of its bucket, and
 * for_each_in() walks one chain, passing over other keys that share it. Entries link by index, so
 * the links hold when the vectors grow.
 */
#include "enemies/swarm_cells.hpp"

#include "core/saturate.hpp"
#include "enemies/crowd_core.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr float CELL_INV = 0.0625f; // 1 / 16 px
constexpr float DETOUR_PROBE_PX = 12.0f;
constexpr float DETOUR_ANGLE = 1.1f;

} // namespace

// Truncation makes cell 0 twice as wide as the rest: -10 and 10 px both give 0, while 40 px gives
// 2.
int32_t swarm_cell(float p_coord) {
    return sat_i32(double(p_coord * CELL_INV));
}

float swarm_detour_angle(const CrowdCore &p_room, const Vector2 &p_pos, const Vector2 &p_heading,
                         float p_seed) {
    if (p_room.walkable(p_pos + p_heading * DETOUR_PROBE_PX)) return 0.0f;
    // A seed of 4.5 leaves 0.5 and picks +1.1; 3.5 leaves 1.5 and picks -1.1. The flipped side is
    // returned without a probe.
    const float a = std::fmod(p_seed, 2.0f) < 1.0f ? DETOUR_ANGLE : -DETOUR_ANGLE;
    return p_room.walkable(p_pos + p_heading.rotated(a) * DETOUR_PROBE_PX) ? a : -a;
}

void SwarmCellIndex::begin(size_t p_n) {
    // bucket() masks with the size minus one, so the size must stay a power of two: 20 members
    // give 64.
    size_t buckets = 16;
    while (buckets < 2 * p_n) buckets *= 2;
    heads_.assign(buckets, -1);
    tails_.assign(buckets, -1);
    next_.clear();
    keys_.clear();
    members_.clear();
}

void SwarmCellIndex::add(int64_t p_key, int32_t p_member) {
    const int32_t e = int32_t(keys_.size());
    keys_.push_back(p_key);
    members_.push_back(p_member);
    next_.push_back(-1);
    const size_t b = bucket(p_key);
    if (heads_[b] < 0)
        heads_[b] = e;
    else
        next_[size_t(tails_[b])] = e;
    tails_[b] = e;
}

size_t SwarmCellIndex::bucket(int64_t p_key) const {
    // Neighbouring cells differ by 1 (y) or 65536 (x): a multiplicative hash spreads both.
    return size_t((uint64_t(p_key) * 0x9E3779B97F4A7C15ull) >> 32) & (heads_.size() - 1);
}

bool SwarmCellIndex::validate(size_t p_member_bound) const {
    const size_t n = keys_.size();
    if (members_.size() != n || next_.size() != n || heads_.size() != tails_.size()) return false;
    if (heads_.empty()) return n == 0;
    if ((heads_.size() & (heads_.size() - 1)) != 0 || heads_.size() < 2 * n) return false;
    std::vector<uint8_t> seen(n, 0);
    for (size_t b = 0; b < heads_.size(); ++b) {
        int32_t last = -1;
        for (int32_t e = heads_[b]; e >= 0; e = next_[size_t(e)]) {
            // Indices must rise along a chain, which also ends the walk on a looped one.
            if (size_t(e) >= n || e <= last || seen[size_t(e)] || bucket(keys_[size_t(e)]) != b) return false;
            seen[size_t(e)] = 1;
            last = e;
        }
        if (tails_[b] != last) return false;
    }
    std::vector<uint8_t> listed(p_member_bound, 0);
    for (size_t e = 0; e < n; ++e) {
        const int32_t m = members_[e];
        // An entry that no chain reached fails here.
        if (!seen[e] || m < 0 || size_t(m) >= p_member_bound || listed[size_t(m)]) return false;
        listed[size_t(m)] = 1;
    }
    return true;
}

} // namespace oskel
