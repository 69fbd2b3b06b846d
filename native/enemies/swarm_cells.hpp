#pragma once

// The 16-pixel cells that swarm members are separated in, and the wall detour they take. Every swarm
// stepper keys its cells and probes its walls here, so the steppers cannot drift apart.

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <utility>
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

// Members bucketed by cell key. Built once per call over a list of members; each cell's members come out
// in list order. The storage is kept from call to call, so a steady swarm allocates nothing.
class SwarmCellIndex {
public:
    // Starts a new build.
    void clear() { entries_.clear(); }
    void add(int64_t p_key, int32_t p_member) { entries_.push_back({p_key, p_member}); }
    // Sorts the added members into their cells; call after the last add().
    void finish();

    // The members of one cell, in the order they were added.
    template <typename F>
    void for_each_in(int64_t p_key, F &&p_visit) const {
        auto it = lower_bound(p_key);
        for (; it != entries_.end() && it->first == p_key; ++it) p_visit(it->second);
    }

    size_t size() const { return entries_.size(); }
    // Sorted by key, each cell's members in rising (insertion) order, no member twice, every member below
    // p_member_bound.
    bool validate(size_t p_member_bound) const;

private:
    using Entry = std::pair<int64_t, int32_t>; // key, member
    std::vector<Entry>::const_iterator lower_bound(int64_t p_key) const;
    std::vector<Entry> entries_;
};

} // namespace oskel
