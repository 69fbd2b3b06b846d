#include "combat/gun_mech_rules.hpp"

#include "combat/shot_store.hpp"

namespace oskel {

namespace {

// A shot this high is not lifted: the scripts park shots out of sight with such heights.
constexpr double LIFT_LIMIT = 9000.0;

} // namespace

bool live_shot_pos(int32_t p_slot, int32_t p_generation, godot::Vector2 *r_pos) {
    const ShotStore &store = shot_store();
    if (p_slot <= 0 || p_slot >= store.slot_count()) return false;
    const size_t slot = size_t(p_slot);
    if (store.generation[slot] != p_generation || !store.alive[slot]) return false;
    const ShotRecord &shot = store.records[slot];
    if (shot.ended || !(shot.life > 0.0) || shot.spent) return false;
    *r_pos = shot.pos;
    if (shot.z < LIFT_LIMIT) r_pos->y -= float(shot.z);
    return true;
}

} // namespace oskel
