// The list methods around a shot step: wants_target before it, quiet_ends and compact after it.

#include "combat/shot_ref.hpp"
#include "combat/shot_step_frame.hpp"
#include "combat/shot_store.hpp"
#include "core/list_compact.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_store.hpp"

namespace oskel {

using namespace godot;

namespace {

// The record a list element reads, or null for anything that is no ShotRef of a live slot: record 0,
// which stale refs read, is never one of the scripts' shots.
const ShotRecord *listed_shot(const ShotStore &p_store, const Variant &p_element) {
    const ShotRef *ref = as_shot_ref(p_element);
    if (!ref) return nullptr;
    const int32_t slot = ref->read_slot(p_store);
    return slot == 0 ? nullptr : &p_store.records[size_t(slot)];
}

} // namespace

PackedInt32Array SimShots::wants_target(const Array &p_list, double p_dt, int64_t p_pass,
                                        int64_t p_heroes) const {
    const ShotStore &store = shot_store();
    const EnemyStore &enemies = enemy_store();
    std::vector<int32_t> pairs;
    const int64_t n = p_list.size();
    for (int64_t i = 0; i < n; ++i) {
        const ShotRecord *shot = listed_shot(store, p_list[i]);
        if (!shot || (p_pass >= 0 && shot_pass(*shot, p_heroes) != p_pass)) continue;
        if (shot->gun && shot->orbit_t > 0.0) {
            // Its orbit ends in the coming step: the launch aims at the target.
            if (shot->orbit_t - p_dt <= 0.0) pairs.insert(pairs.end(), {int32_t(i), 1});
            continue;
        }
        if (shot->gun && shot->lob) continue;
        // A gun shot that seeks counts from the step in which its homing starts.
        const bool homes =
            shot->home > 0.0 || (shot->gun && shot->seek_t > 0.0 && shot->seek_t - p_dt <= 0.0);
        if (!homes || shot->hostile) continue;
        Vector2 aim;
        if (!target_aim(shot->target, enemies, &aim)) pairs.insert(pairs.end(), {int32_t(i), 0});
    }
    return packed_copy<PackedInt32Array>(pairs);
}

PackedInt32Array SimShots::quiet_ends(const Array &p_list) const {
    const ShotStore &store = shot_store();
    std::vector<int32_t> quiet;
    const int64_t n = p_list.size();
    for (int64_t i = 0; i < n; ++i) {
        const ShotRecord *shot = listed_shot(store, p_list[i]);
        // Ran out of time in flight: not at a wall, not back at the hero, not held by an orbit or a lob.
        if (shot && shot->step_stamp == step_counter && shot->life <= 0.0 && !shot->ended &&
            !shot->special_motion && !shot->back)
            quiet.push_back(int32_t(i));
    }
    return packed_copy<PackedInt32Array>(quiet);
}

void SimShots::compact(const Array &p_list) {
    const ShotStore &store = shot_store();
    compact_array(p_list, release_hold, [&](const Variant &p_element) {
        const ShotRecord *shot = listed_shot(store, p_element);
        return shot && shot->step_stamp == step_counter && shot->life <= 0.0;
    });
}

} // namespace oskel
