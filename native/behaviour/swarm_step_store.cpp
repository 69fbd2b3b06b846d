// SimEnemies' swarm_step_store: one frame of a swarm whose members are enemies in the store, listed in a
// script Array. The list is compacted and bubble-sorted by depth in place (the scripts keep the same Array),
// the members' clocks and statuses run as in the enemy passes, and then they move by the swarm member
// update, straight on the store's columns.

#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "behaviour/status_tick.hpp"
#include "behaviour/swarm_step.hpp"
#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>

namespace oskel {

using namespace godot;

namespace {

constexpr int32_t SWARM_STREAM = 2;
constexpr int32_t SWARM_DRIFTER = 3;

// Moves the members down over the elements that are gone, keeping their order, shrinks the list and
// gathers the members' slots. An element dropped here may hold the last reference to its enemy, which is
// then released as the element is overwritten; false when that happened, since a slot gathered before it
// may have changed hands.
bool compact_members(const EnemyStore &p_store, Array &r_list, std::vector<int32_t> &r_slots) {
    r_slots.clear();
    const int32_t live_before = p_store.live_count;
    const int64_t n = r_list.size();
    int64_t kept = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int32_t slot = live_enemy_slot(p_store, r_list[i]);
        if (slot == 0 || (p_store.flags[size_t(slot)] & EnemyFlags::DEAD)) continue;
        if (kept != i) r_list[kept] = r_list[i];
        r_slots.push_back(slot);
        ++kept;
    }
    r_list.resize(kept);
    return p_store.live_count == live_before;
}

// One bubble pass by foot y: over successive frames the list stays nearly sorted for drawing.
void bubble_by_depth(const EnemyStore &p_store, Array &r_list, std::vector<int32_t> &r_slots) {
    for (size_t j = 0; j + 1 < r_slots.size(); ++j) {
        if (!(p_store.pos[size_t(r_slots[j])].y > p_store.pos[size_t(r_slots[j + 1])].y)) continue;
        const Variant held = r_list[int64_t(j)];
        r_list[int64_t(j)] = r_list[int64_t(j + 1)];
        r_list[int64_t(j + 1)] = held;
        std::swap(r_slots[j], r_slots[j + 1]);
    }
}

// Clocks and statuses of member p_j; answers its mode bits and writes its speed factor.
int32_t run_member_clocks(SimEnemies &p_se, EnemyStore &p_st, int32_t p_slot, int32_t p_j, float p_dt,
                          float p_depth_mul, PassEvents &r_events, float &r_tscale) {
    const size_t s = size_t(p_slot);
    p_st.t[s] += p_dt;
    if (p_st.flash[s] > 0) p_st.flash[s] = std::max(p_st.flash[s] - p_dt, 0.0f);
    if (p_st.squash[s] > 0) p_st.squash[s] = std::max(p_st.squash[s] - p_dt, 0.0f);
    const bool spawning = p_st.spawn[s] > 0;
    if (spawning) {
        p_st.spawn[s] -= p_dt;
    } else if (has_active_status(p_st, p_slot)) {
        const StatusTick tick = tick_statuses(p_se, p_st, p_slot, p_dt, p_depth_mul, r_events, p_j);
        if (tick.ticked) r_events.add_dot(p_j, tick.dot);
    }
    r_tscale = p_st.freeze[s] > 0 ? 0.0f : p_st.slow[s] > 0 ? p_st.slow_k[s] : 1.0f;
    // Also while spawning: the stun wears off whatever the member does.
    if (p_st.stun[s] > 0) {
        p_st.stun[s] = std::max(p_st.stun[s] - p_dt, 0.0f);
        r_tscale = 0.0f;
    }
    int32_t mode = (p_st.flags[s] & EnemyFlags::FLY) ? SwarmFlag::FLYER : 0;
    if (p_st.swarm[s] == SWARM_STREAM) mode |= SwarmFlag::STREAM;
    if (p_st.swarm[s] == SWARM_DRIFTER) mode |= SwarmFlag::DRIFTER;
    if (spawning) mode |= SwarmFlag::INACTIVE;
    return mode;
}

} // namespace

Array SimEnemies::swarm_step_store(const Array &p_list, const PackedVector2Array &p_spots,
                                   const Rect2 &p_view, const Rect2 &p_vr, const Vector2 &p_half,
                                   int64_t p_lod, float p_dt, int64_t p_depth, bool p_alive, float p_reach,
                                   Object *p_room, bool /* p_has_shatter: accepted, not read */) {
    EnemyStore &store = enemy_store();
    // The scripts' own Array: an Array is a shared reference, so this compacts theirs.
    Array list = p_list;
    SwarmBuffers &work = swarm_work;
    while (!compact_members(store, list, work.rows)) {}
    bubble_by_depth(store, list, work.rows);

    const size_t m = work.rows.size();
    PassEvents &events = pass_events();
    events.clear();
    const float dot_mul = depth_mul(p_depth);
    work.tscale.resize(m);
    work.modes.resize(m);
    for (size_t j = 0; j < m; ++j)
        work.modes[j] =
            run_member_clocks(*this, store, work.rows[j], int32_t(j), p_dt, dot_mul, events, work.tscale[j]);

    work.passed.clear();
    work.contacts.clear();
    work.members = m;
    SwarmResults results{work.passed, work.contacts};
    if (m > 0) {
        const SwarmColumns columns{
            store.pos.data(),    store.vel.data(),  store.kb.data(), store.aim.data(),  store.speed.data(),
            store.charge.data(), store.seed.data(), store.r.data(),  store.face.data(), work.rows.data(),
            work.tscale.data(),  work.modes.data(), nullptr};
        const SwarmFrame frame(packed_read(p_spots), p_spots.size(), p_view, p_vr, p_half, p_lod, p_dt,
                               p_alive, p_reach, Object::cast_to<CrowdCore>(p_room));
        build_swarm_cells(work.cells, columns, m, p_vr);
        for (size_t j = 0; j < m; ++j) update_swarm_member(frame, columns, work.cells, j, results);
    } else {
        work.cells.clear();
    }

    Array result;
    result.resize(7);
    result[0] = list;
    result[1] = packed_copy<PackedInt32Array>(work.passed);
    result[2] = packed_copy<PackedInt32Array>(work.contacts);
    result[3] = results.visible;
    result[4] = events.packed_pairs();
    result[5] = events.packed_dots();
    result[6] = 0.0;
    return result;
}

} // namespace oskel
