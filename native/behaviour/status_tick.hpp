#pragma once

// The status tick shared by the enemy passes and the swarm store step: freeze and slow wear off, the burn,
// curse and bleed puffs roll in that order, and damage over time ticks every 0.5 s while burning, poisoned
// or bleeding. Its chance tests draw from the SimEnemies' generator, so where a caller runs it fixes the
// sequence of draws.

#include <cstdint>

namespace oskel {

class SimEnemies;
struct EnemyStore;
struct PassEvents;

// Damage over time scales with the run depth.
inline float depth_mul(int64_t p_depth) {
    return 1.0f + 0.5f * float(p_depth);
}

// Is any of burn, poison, bleed, curse, freeze or slow running on the slot.
bool has_active_status(const EnemyStore &p_store, int32_t p_slot);

struct StatusTick {
    bool ticked = false; // damage over time was due in this frame
    float dot = 0.0f;    // its number; 0 without a tick
};

// One frame of the slot's statuses: the puffs go to r_events under p_index. `stun` is left to the caller.
// Reporting the tick itself (its number and any event) is the caller's part too.
StatusTick tick_statuses(SimEnemies &p_se, EnemyStore &p_store, int32_t p_slot, float p_dt, float p_depth_mul,
                         PassEvents &r_events, int32_t p_index);

} // namespace oskel
