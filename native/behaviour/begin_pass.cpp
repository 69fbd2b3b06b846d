// SimEnemies' begin_pass_store: opens a hero's pass. The enemies the native step can move are listed in
// pass_list for the end pass; every other enemy of the pass is script-driven, and here it gets its clocks,
// its statuses with their puffs and damage over time, its effective step and slow factor, and a boss its
// berserk turn, and is handed to the scripts in the result.
//
// The order of the steps per enemy is part of the behaviour: every chance test draws from `rng`.

#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "behaviour/status_tick.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <vector>

namespace oskel {

using namespace godot;

namespace {

// A steady enemy is never frozen: a freeze becomes a slow of at least its length at this factor at most,
// and no slow goes below the floor.
constexpr float STEADY_FREEZE_SLOW_K = 0.65f;
constexpr float STEADY_SLOW_K_FLOOR = 0.5f;
// A boss turns berserk at half health or below, and moves this much faster from then on.
constexpr float BERSERK_HP_SHARE = 0.5f;
constexpr float BERSERK_SPEED_MUL = 1.35f;
constexpr float BERSERK_TEMPO = 1.35f;
constexpr float HASTED_TEMPO = 1.35f;
// The step of an enemy that may not act in this frame.
constexpr float NO_STEP = -1.0f;

// The script-driven enemies of the running call: their Array indices and the three numbers each gets,
// kept between calls so that every result container is built once at its final size. Holds plain numbers,
// so its destruction at unload touches no engine value; no pass calls a script, so no second call can start
// while one fills it.
struct DrivenEnemies {
    std::vector<int32_t> index;
    std::vector<float> dot, step, factor;

    void clear() {
        index.clear();
        dot.clear();
        step.clear();
        factor.clear();
    }
    void add(int32_t p_index, float p_dot, float p_step, float p_factor) {
        index.push_back(p_index);
        dot.push_back(p_dot);
        step.push_back(p_step);
        factor.push_back(p_factor);
    }
};

DrivenEnemies &driven_enemies() {
    static DrivenEnemies driven;
    return driven;
}

struct BeginPassNames {
    String dying = "dying";
};

// Raid and part enemies, and a dying boss, shrug off freeze, stun and slow; a steady enemy turns a freeze
// into a slow and is never stunned.
void guard_statuses(EnemyStore &p_store, size_t p_s, bool p_dying_boss) {
    const uint32_t f = p_store.flags[p_s];
    if ((f & (EnemyFlags::RAID | EnemyFlags::PART)) || p_dying_boss) {
        p_store.freeze[p_s] = 0.0f;
        p_store.stun[p_s] = 0.0f;
        p_store.slow[p_s] = 0.0f;
        return;
    }
    if (!(f & EnemyFlags::STEADY)) return;
    if (p_store.freeze[p_s] > 0) {
        p_store.slow_k[p_s] = p_store.slow[p_s] > 0 ? std::min(p_store.slow_k[p_s], STEADY_FREEZE_SLOW_K)
                                                    : STEADY_FREEZE_SLOW_K;
        p_store.slow[p_s] = std::max(p_store.freeze[p_s], p_store.slow[p_s]);
        p_store.freeze[p_s] = 0.0f;
    }
    p_store.slow_k[p_s] = std::max(p_store.slow_k[p_s], STEADY_SLOW_K_FLOOR);
    p_store.stun[p_s] = 0.0f;
}

struct PassArgs {
    float dt;
    float depth_tempo;
    bool mirror;
    bool berserk_now;
};

struct StepAndFactor {
    float step;   // NO_STEP when the enemy may not act
    float factor; // the slow factor
};

// The script-driven enemy's step and slow factor for this frame; a boss may turn berserk on the way
// (event under p_index).
StepAndFactor step_and_factor(EnemyStore &p_store, int32_t p_slot, bool p_dying_boss, const PassArgs &p_args,
                              PassEvents &r_events, int32_t p_index) {
    const size_t s = size_t(p_slot);
    const bool slowed = p_store.slow[s] > 0;
    if (p_store.freeze[s] > 0) return {NO_STEP, 0.0f};
    if (p_store.stun[s] > 0) return {NO_STEP, slowed ? p_store.slow_k[s] : 1.0f};
    if (slowed && p_store.slow_k[s] <= 0) return {NO_STEP, p_store.slow_k[s]};
    const float factor = slowed ? p_store.slow_k[s] : 1.0f;

    uint32_t f = p_store.flags[s];
    const bool may_turn = (f & EnemyFlags::BOSS) && !(f & (EnemyFlags::BERSERK | EnemyFlags::PART)) &&
                          !p_dying_boss && p_store.max_hp[s] > 0 && !p_args.mirror;
    if (may_turn && (p_store.hp[s] <= BERSERK_HP_SHARE * p_store.max_hp[s] || p_args.berserk_now)) {
        f |= EnemyFlags::BERSERK;
        p_store.flags[s] = f;
        p_store.speed[s] *= BERSERK_SPEED_MUL;
        r_events.add(PassCode::BERSERK, p_index);
    }

    const float hasted = (p_store.affix_bits(p_slot) & AffixBits::HASTED) ? HASTED_TEMPO : 1.0f;
    float tempo = p_args.depth_tempo * hasted;
    if (f & EnemyFlags::BOSS) tempo = (f & EnemyFlags::BERSERK) ? BERSERK_TEMPO * hasted : hasted;
    float step = p_args.dt * tempo;
    // A steady enemy keeps its pace; only its movement is slowed.
    if (!(f & EnemyFlags::STEADY)) step *= factor;
    return {step, factor};
}

} // namespace

Array SimEnemies::begin_pass_store(const Array &p_enemies, int64_t p_pass_hero, float p_dt, int64_t p_depth,
                                   float p_depth_tempo, bool p_mirror, bool p_berserk_now) {
    EnemyStore &store = enemy_store();
    PassEvents &events = pass_events();
    events.clear();
    pass_list.clear();

    const int64_t n = p_enemies.size();
    const PassArgs args = {p_dt, p_depth_tempo, p_mirror, p_berserk_now};
    const float dot_mul = depth_mul(p_depth);
    const int32_t heroes = hero_count();
    const Vector2 *hero_at = packed_read(hero_pos);
    const int32_t *hero_ids = packed_read(hero_idx);
    const String &dying = engine_names<BeginPassNames>().dying;

    DrivenEnemies &driven = driven_enemies();
    driven.clear();

    for (int64_t i = 0; i < n; ++i) {
        const int32_t slot = live_enemy_slot(store, p_enemies[i]);
        if (slot == 0) continue;
        const size_t s = size_t(slot);
        if ((store.flags[s] & EnemyFlags::DEAD) || store.swarm[s] > 0) continue;
        // In co-op an enemy takes part only in the pass of the hero it chases.
        if (p_pass_hero >= 0 && coop_target(store, slot, hero_at, hero_ids, heroes, now_time) != p_pass_hero)
            continue;
        if (natively_stepped(store, slot)) {
            pass_list.push_back(int32_t(i));
            continue;
        }

        store.t[s] += p_dt;
        store.hit_t[s] += p_dt;
        store.flash[s] = std::max(store.flash[s] - p_dt, 0.0f);
        store.squash[s] = std::max(store.squash[s] - p_dt, 0.0f);
        // A spawning enemy only counts down: no statuses, and the scripts do not step it yet.
        if (store.spawn[s] > 0) {
            store.spawn[s] -= p_dt;
            continue;
        }
        if (!store.anim[s].is_empty()) store.anim_t[s] += p_dt;

        const bool dying_boss = (store.flags[s] & EnemyFlags::BOSS) && store.state[s] == dying;
        guard_statuses(store, s, dying_boss);
        // The enemy's index in the result.
        const int32_t k = int32_t(driven.index.size());
        const StatusTick tick = tick_statuses(*this, store, slot, p_dt, dot_mul, events, k);
        const StepAndFactor pace = step_and_factor(store, slot, dying_boss, args, events, k);
        driven.add(int32_t(i), tick.dot, pace.step, pace.factor);
    }

    Array elements;
    elements.resize(int64_t(driven.index.size()));
    for (size_t j = 0; j < driven.index.size(); ++j) elements[int64_t(j)] = p_enemies[driven.index[j]];
    Array result;
    result.resize(5);
    result[0] = elements;
    result[1] = packed_copy<PackedFloat32Array>(driven.dot);
    result[2] = packed_copy<PackedFloat32Array>(driven.step);
    result[3] = packed_copy<PackedFloat32Array>(driven.factor);
    result[4] = events.packed_pairs();
    return result;
}

} // namespace oskel
