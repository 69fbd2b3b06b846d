#pragma once

// The 16-pixel cells that swarm members are separated in, and the wall detour they take. Every swarm
// stepper keys its cells and probes its walls here, so the steppers cannot drift apart.

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;

// The cell number of one coordinate, truncated toward zero; NaN and out-of-range values saturate.
int32_t swarm_cell(float p_coord);
// The 64-bit key of a cell. Cells beyond 16 bits of y share keys with their neighbours in x, as they
// always have: the separation then merely looks at a few more members.
inline int64_t swarm_cell_key(int64_t p_cx, int64_t p_cy) {
    return p_cx * 65536 + p_cy;
}
inline int64_t swarm_cell_key(const godot::Vector2 &p_pos) {
    return swarm_cell_key(swarm_cell(p_pos.x), swarm_cell(p_pos.y));
}

// The detour angle of a walking member heading along p_heading: 0 while the way 12 px ahead is open,
// else 1.1 or -1.1 rad, the side picked by the seed and flipped when that side is walled too.
float swarm_detour_angle(const CrowdCore &p_room, const godot::Vector2 &p_pos,
                         const godot::Vector2 &p_heading, float p_seed);

// Members bucketed by cell key: a hash table of chains, each chain in insertion order, so each cell's
// members come out in the order they were added. Built once per call over a list of members; the storage
// is kept from call to call, so a steady swarm allocates nothing.
class SwarmCellIndex {
public:
    // Starts a build for p_n members; the table gets at least two buckets per member.
    void begin(size_t p_n);
    // More adds than begin() was told of still work, on longer chains; validate() reports them.
    void add(int64_t p_key, int32_t p_member);
    // Empty, as after a build over no members.
    void clear() { begin(0); }

    // The members of one cell, in the order they were added.
    template <typename F>
    void for_each_in(int64_t p_key, F &&p_visit) const {
        if (heads_.empty()) return;
        for (int32_t e = heads_[bucket(p_key)]; e >= 0; e = next_[size_t(e)]) {
            if (keys_[size_t(e)] == p_key) p_visit(members_[size_t(e)]);
        }
    }

    size_t size() const { return keys_.size(); }
    // Every entry is in the chain of its key's bucket exactly once, each chain in insertion order, the table
    // at least twice the entries, and every member below p_member_bound and listed once.
    bool validate(size_t p_member_bound) const;

private:
    size_t bucket(int64_t p_key) const;

    std::vector<int32_t> heads_, tails_; // per bucket: first and last entry, -1 when empty
    std::vector<int32_t> next_;          // per entry: the next entry of its bucket, -1 at the end
    std::vector<int64_t> keys_;
    std::vector<int32_t> members_;
};

} // namespace oskel
