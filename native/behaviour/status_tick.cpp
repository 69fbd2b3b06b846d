#include "behaviour/status_tick.hpp"

#include "behaviour/pass_events.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>

namespace oskel {

// Puffs per second while each status runs.
constexpr float BURN_PUFF_RATE = 18.0f;
constexpr float CURSE_PUFF_RATE = 8.0f;
constexpr float BLEED_PUFF_RATE = 6.0f;

constexpr float DOT_PERIOD = 0.5f;
// Damage per tick at depth 0.
constexpr float BURN_DOT = 3.0f;
constexpr float POISON_DOT = 2.5f;
constexpr float BLEED_DOT = 2.0f;
// A bleeding enemy that moves faster than this bleeds harder.
constexpr float BLEED_FAST_SPEED = 10.0f;
constexpr float BLEED_FAST_MUL = 1.6f;

bool has_active_status(const EnemyStore &p_store, int32_t p_slot) {
    const size_t s = size_t(p_slot);
    return p_store.burn[s] > 0 || p_store.poison[s] > 0 || p_store.bleed[s] > 0 || p_store.curse[s] > 0 ||
           p_store.freeze[s] > 0 || p_store.slow[s] > 0;
}

StatusTick tick_statuses(SimEnemies &p_se, EnemyStore &p_store, int32_t p_slot, float p_dt, float p_depth_mul,
                         PassEvents &r_events, int32_t p_index) {
    const size_t s = size_t(p_slot);
    p_store.freeze[s] = std::max(p_store.freeze[s] - p_dt, 0.0f);
    p_store.slow[s] = std::max(p_store.slow[s] - p_dt, 0.0f);
    // No floor: a tick is due as soon as a damaging status runs again.
    p_store.dot_tick[s] -= p_dt;

    if (p_store.burn[s] > 0) {
        p_store.burn[s] -= p_dt;
        if (p_se.chance(BURN_PUFF_RATE, p_dt)) r_events.add(PassCode::BURN_PUFF, p_index);
    }
    if (p_store.poison[s] > 0) p_store.poison[s] -= p_dt;
    if (p_store.curse[s] > 0) {
        p_store.curse[s] -= p_dt;
        if (p_se.chance(CURSE_PUFF_RATE, p_dt)) r_events.add(PassCode::CURSE_PUFF, p_index);
    }
    if (p_store.bleed[s] > 0) {
        p_store.bleed[s] -= p_dt;
        if (p_se.chance(BLEED_PUFF_RATE, p_dt)) r_events.add(PassCode::BLEED_PUFF, p_index);
    }

    // A status that ran out in this frame deals no last tick: the countdowns above come first.
    const bool burning = p_store.burn[s] > 0, poisoned = p_store.poison[s] > 0,
               bleeding = p_store.bleed[s] > 0;
    StatusTick tick;
    if (!(p_store.dot_tick[s] <= 0) || !(burning || poisoned || bleeding)) return tick;
    p_store.dot_tick[s] = DOT_PERIOD;
    tick.ticked = true;
    if (burning) tick.dot += BURN_DOT * p_depth_mul;
    if (poisoned) tick.dot += POISON_DOT * p_depth_mul;
    if (bleeding) {
        const float fast = p_store.vel[s].length() > BLEED_FAST_SPEED ? BLEED_FAST_MUL : 1.0f;
        tick.dot += BLEED_DOT * p_depth_mul * fast;
    }
    return tick;
}

} // namespace oskel
