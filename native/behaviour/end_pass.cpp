// SimEnemies' end_pass_store: the main step of a hero's pass. The enemies begin_pass_store listed for the
// native step get their statuses, clocks, spawn countdown, affixes and movement; the external enemies,
// which the scripts steer, get their affixes and the movement half with the scripts' wanted move.
//
// The order of the steps per enemy is part of the behaviour: every chance test draws from `rng`. The pass
// must not be re-entered: it fills the shared event buffer, and think (the only call out of the loop) runs
// no script.

#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "behaviour/pass_movement.hpp"
#include "behaviour/status_tick.hpp"
#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <vector>

namespace oskel {

using namespace godot;

namespace {

// Affix cues per second, and the vampiric heal per second as a share of max_hp (half for an elite).
constexpr float VAMPIRIC_CUE_RATE = 5.0f;
constexpr float VAMPIRIC_HEAL_SHARE = 0.02f;
constexpr float HASTED_CUE_RATE = 14.0f;
constexpr float HASTED_CUE_MIN_SPEED = 20.0f; // the hasted trail shows only while the enemy runs
constexpr float SPLITTING_CUE_RATE = 4.0f;
constexpr float GALE_CUE_RATE = 6.0f;
constexpr float ARMORED_CUE_RATE = 3.0f;
// The velocity blend reaches the wanted move at this rate per second.
constexpr float VELOCITY_BLEND_RATE = 7.0f;

// The contacts of the external enemies in the running call, kept between calls so the result is copied
// once at its final size. Plain numbers, so its destruction at unload touches no engine value.
std::vector<int32_t> &external_contacts() {
    static std::vector<int32_t> contacts;
    return contacts;
}

// Status tick, clocks and spawn countdown of a natively stepped enemy; false while it is still spawning,
// which ends its frame.
bool run_status_and_clocks(PassFrame &p_frame, int32_t p_slot, int32_t p_index, float p_depth_mul) {
    EnemyStore &st = p_frame.store;
    const size_t s = size_t(p_slot);
    const float dt = p_frame.dt;
    const bool spawning = st.spawn[s] > 0;
    // A special kind's appearing clip waits until it has spawned.
    if (!st.anim[s].is_empty() && !(st.ai[s] >= BEHAVIOUR_FIRST_NAMED && spawning)) st.anim_t[s] += dt;
    if (!spawning) {
        if (has_active_status(st, p_slot)) {
            const StatusTick tick =
                tick_statuses(p_frame.se, st, p_slot, dt, p_depth_mul, p_frame.events, p_index);
            if (tick.ticked) p_frame.events.add_dot(p_index, tick.dot);
        } else {
            st.dot_tick[s] -= dt;
        }
    }
    st.t[s] += dt;
    st.hit_t[s] += dt;
    st.flash[s] = std::max(st.flash[s] - dt, 0.0f);
    st.squash[s] = std::max(st.squash[s] - dt, 0.0f);
    if (spawning) {
        st.spawn[s] -= dt;
        return false;
    }
    return true;
}

} // namespace

void run_affixes(PassFrame &p_frame, int32_t p_slot, int32_t p_index) {
    EnemyStore &st = p_frame.store;
    const int32_t bits = st.affix_bits(p_slot);
    if (bits == 0) return;
    const size_t s = size_t(p_slot);
    SimEnemies &se = p_frame.se;
    PassEvents &events = p_frame.events;
    const float dt = p_frame.dt;
    if (bits & AffixBits::VAMPIRIC) {
        const float share =
            (st.flags[s] & EnemyFlags::ELITE) ? 0.5f * VAMPIRIC_HEAL_SHARE : VAMPIRIC_HEAL_SHARE;
        st.hp[s] = std::min(st.hp[s] + share * st.max_hp[s] * dt, st.max_hp[s]);
        if (se.chance(VAMPIRIC_CUE_RATE, dt)) events.add(PassCode::VAMPIRIC_CUE, p_index);
    }
    if ((bits & AffixBits::HASTED) && st.vel[s].length() > HASTED_CUE_MIN_SPEED) {
        if (se.chance(HASTED_CUE_RATE, dt)) events.add(PassCode::HASTED_CUE, p_index);
    }
    if ((bits & AffixBits::SPLITTING) && se.chance(SPLITTING_CUE_RATE, dt))
        events.add(PassCode::SPLITTING_CUE, p_index);
    if (bits & AffixBits::GALE) {
        if (se.chance(GALE_CUE_RATE, dt)) events.add(PassCode::GALE_CUE, p_index);
        st.afx_t[s] -= dt;
        // Spent until the scripts raise the timer again: the event repeats every frame meanwhile.
        if (!(st.afx_t[s] > 0)) {
            st.afx_t[s] = 0.0f;
            events.add(PassCode::GALE_SPENT, p_index);
        }
    }
    if ((bits & AffixBits::ARMORED) && se.chance(ARMORED_CUE_RATE, dt))
        events.add(PassCode::ARMORED_CUE, p_index);
}

Array SimEnemies::end_pass_store(const Array &p_enemies, const Array &p_ext_enemies,
                                 const PackedVector2Array &p_ext_want, const PackedFloat32Array &p_ext_ts,
                                 const Vector2 &p_hero, float p_dt, float p_tempo, int64_t p_depth,
                                 bool p_alive, float p_reach, Object *p_room,
                                 bool /* p_has_shatter: accepted, not read */) {
    EnemyStore &store = enemy_store();
    PassEvents &events = pass_events();
    events.clear();
    CrowdCore *room = Object::cast_to<CrowdCore>(p_room);
    crowd = room;
    pass_enemies = &p_enemies;
    asleep_cache = -1;

    const float depth_blend = std::clamp(0.5f * float(p_depth), 0.0f, 1.0f);
    PassFrame frame{*this,
                    store,
                    events,
                    room,
                    room && room->field_on(),
                    p_hero,
                    p_dt,
                    p_tempo,
                    depth_blend,
                    p_reach,
                    p_alive,
                    std::min(VELOCITY_BLEND_RATE * p_dt, 1.0f),
                    KnockbackDecay(p_dt)};
    const float dot_mul = depth_mul(p_depth);

    const int64_t n = p_enemies.size();
    for (const int32_t index : pass_list) {
        if (index < 0 || index >= n) continue;
        // Re-tested at its turn: an earlier enemy's step may have released this one.
        const int32_t slot = live_enemy_slot(store, p_enemies[index]);
        if (slot == 0 || (store.flags[size_t(slot)] & EnemyFlags::DEAD)) continue;
        if (!run_status_and_clocks(frame, slot, index, dot_mul)) continue;
        run_affixes(frame, slot, index);
        move_native_enemy(frame, slot, index);
    }
    crowd = nullptr;
    pass_enemies = nullptr;

    std::vector<int32_t> &contacts = external_contacts();
    contacts.clear();
    // An external enemy needs both its wanted move and its time scale; without them it is left alone.
    const int64_t ext_n = std::min({p_ext_enemies.size(), p_ext_want.size(), p_ext_ts.size()});
    const Vector2 *want = packed_read(p_ext_want);
    const float *ts = packed_read(p_ext_ts);
    for (int64_t i = 0; i < ext_n; ++i) {
        const int32_t slot = live_enemy_slot(store, p_ext_enemies[i]);
        if (slot == 0 || (store.flags[size_t(slot)] & EnemyFlags::DEAD)) continue;
        if (move_external_enemy(frame, slot, int32_t(i), want[i], ts[i])) contacts.push_back(int32_t(i));
    }

    Array result;
    result.resize(4);
    result[0] = events.packed_pairs();
    result[1] = events.packed_dots();
    result[2] = 0.0;
    result[3] = packed_copy<PackedInt32Array>(contacts);
    return result;
}

} // namespace oskel
