#include "enemies/swarm_cells.hpp"

#include "core/saturate.hpp"
#include "enemies/crowd_core.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr float CELL_INV = 0.0625f; // 1 / 16 px
constexpr float DETOUR_PROBE_PX = 12.0f;
constexpr float DETOUR_ANGLE = 1.1f;

} // namespace

int32_t swarm_cell(float p_coord) {
    return sat_i32(double(p_coord * CELL_INV));
}

float swarm_detour_angle(const CrowdCore &p_room, const Vector2 &p_pos, const Vector2 &p_heading,
                         float p_seed) {
    if (p_room.walkable(p_pos + p_heading * DETOUR_PROBE_PX)) return 0.0f;
    const float a = std::fmod(p_seed, 2.0f) < 1.0f ? DETOUR_ANGLE : -DETOUR_ANGLE;
    return p_room.walkable(p_pos + p_heading.rotated(a) * DETOUR_PROBE_PX) ? a : -a;
}

void SwarmCellIndex::finish() {
    // Members are added in rising order, so sorting whole entries keeps each cell in insertion order.
    std::sort(entries_.begin(), entries_.end());
}

std::vector<SwarmCellIndex::Entry>::const_iterator SwarmCellIndex::lower_bound(int64_t p_key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), p_key,
                            [](const Entry &p_entry, int64_t p_k) { return p_entry.first < p_k; });
}

bool SwarmCellIndex::validate(size_t p_member_bound) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].second < 0 || size_t(entries_[i].second) >= p_member_bound) return false;
        if (i > 0 && !(entries_[i - 1] < entries_[i])) return false;
    }
    std::vector<int32_t> members;
    members.reserve(entries_.size());
    for (const Entry &entry : entries_) members.push_back(entry.second);
    std::sort(members.begin(), members.end());
    return std::adjacent_find(members.begin(), members.end()) == members.end();
}

} // namespace oskel
