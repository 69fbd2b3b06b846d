/*
 * Supplies the building blocks of enemy behaviour: each call takes one enemy, writes the velocity
 * it wants to c.move and its timers, facing, clip and damage to the store's columns at c.slot.
 * Positions are only read here. Larger rules are made of smaller ones: band picks between flee,
 * strafe and approach, end_attack joins return_to_up and random_cooldown, and the other face rules
 * end in face_toward. Random draws come from one generator on SimEnemies, so an added or reordered
 * draw shifts the later ones.
 */
#include "behaviour/kind_ops.hpp"

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/once_clip_table.hpp"
#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

// The lead of lunge_lead: half the time to reach the hero, up to this time; beyond it a fixed lead.
constexpr float LEAD_NEAR_S = 0.6f;
// Equals half of LEAD_NEAR_S, so the lead does not jump where the two rules meet.
constexpr float LEAD_FAR_S = 0.3f;
// Within this many pixels of the target x an enemy keeps its facing.
constexpr float FACE_DEAD_ZONE_PX = 2.0f;
// face_along_aim looks at a point this far along the aim.
constexpr float FACE_AIM_REACH_PX = 10.0f;
// Sideways share at full sway, which turns the heading by at most about 27 degrees.
constexpr float WOBBLE_SWAY = 0.5f;
// The sleeping ambushers: a pass of only these, asleep, wakes them.
constexpr int32_t KIND_MIMIC = 19, KIND_HEAP = 21, KIND_GARGOYLE = 50;
// A once-played clip holds this far before its end, on its last frame.
constexpr float ONCE_CLIP_HOLD_S = 0.001f;

void emit(KindCtx &c, int32_t p_code) {
    c.events.add(p_code, c.index);
}

float next_random(KindCtx &c) {
    return c.se.next_random();
}

// At 300 px and speed 1000 the time is 0.3 s and the lead 0.15 s, so a hero running at 200 px/s is
// aimed at 30 px ahead. Speeds below 1 count as 1, which keeps the division from blowing up.
Vector2 lunge_lead(KindCtx &c, float p_speed) {
    const Vector2 pos = c.store.pos[size_t(c.slot)];
    const float d = pos.distance_to(c.hero);
    const float tau = p_speed >= 1.0f ? d / p_speed : d;
    const float lead = tau <= 0.0f ? 0.0f : tau < LEAD_NEAR_S ? tau * 0.5f : LEAD_FAR_S;
    return (c.hero + c.se.hero_vel * lead - pos).normalized();
}

// A newly shown clip with a negative p_t starts at 0. The cap is applied on each call, even when
// the running time is kept: a listed clip of 0.5 s never leaves here later than 0.499.
void play_once_clip(EnemyStore &p_store, int32_t p_slot, const String &p_name, float p_t) {
    const size_t s = size_t(p_slot);
    if (p_store.anim[s] != p_name) {
        p_store.anim[s] = p_name;
        p_store.anim_t[s] = p_t < 0.0f ? 0.0f : p_t;
    } else if (p_t >= 0.0f) {
        p_store.anim_t[s] = p_t;
    }
    const OnceClipTable &table = once_clip_table;
    for (size_t i = 0; i < table.names.size(); ++i) {
        if (table.names[i] == p_store.anim[s]) {
            p_store.anim_t[s] = std::min(p_store.anim_t[s], table.lens[i] - ONCE_CLIP_HOLD_S);
            return;
        }
    }
}

void play_once_clip(KindCtx &c, const String &p_name, float p_t) {
    play_once_clip(c.store, c.slot, p_name, p_t);
}

void arm_contact(KindCtx &c, bool p_harmless) {
    const size_t s = size_t(c.slot);
    if (p_harmless) {
        c.store.dmg[s] = 0;
        return;
    }
    c.store.dmg[s] = variant_to_i32(c.store.def[s].get(behaviour_strings().def.dmg, 0));
}

// Dead enemies and entries without a live slot are passed over, so a pass with none left counts as
// asleep. One live enemy of another kind, or one ambusher in another state, settles the answer as
// false.
bool pass_asleep(KindCtx &c) {
    SimEnemies &se = c.se;
    if (!se.marks_empty) {
        se.asleep_cache = 0;
        return false;
    }
    const BehaviourStrings::States &st = behaviour_strings().state;
    if (se.pass_enemies) {
        const Array &enemies = *se.pass_enemies;
        const int64_t n = enemies.size();
        for (int64_t i = 0; i < n; ++i) {
            const int32_t slot = live_enemy_slot(c.store, enemies[i]);
            if (slot == 0 || (c.store.flags[size_t(slot)] & EnemyFlags::DEAD)) continue;
            const int32_t ai = c.store.ai[size_t(slot)];
            const String &state = c.store.state[size_t(slot)];
            const bool sleeper = ai == KIND_MIMIC || ai == KIND_HEAP || ai == KIND_GARGOYLE;
            if (!sleeper || (state != st.sleep && state != st.stone && state != st.up)) {
                se.asleep_cache = 0;
                return false;
            }
        }
    }
    se.asleep_cache = 1;
    return true;
}

bool asleep_for_pass(KindCtx &c) {
    // A negative asleep_cache means not tested yet; 0 and 1 are answers.
    if (c.se.asleep_cache >= 0) return c.se.asleep_cache == 1;
    return pass_asleep(c);
}

void face_toward(KindCtx &c, float p_x) {
    const size_t s = size_t(c.slot);
    const float x = c.store.pos[s].x;
    if (std::fabs(p_x - x) > FACE_DEAD_ZONE_PX) c.store.face[s] = p_x > x ? 1.0f : -1.0f;
}

void face_hero(KindCtx &c) {
    face_toward(c, c.hero.x);
}

void face_aim_point(KindCtx &c) {
    face_toward(c, c.store.aim[size_t(c.slot)].x);
}

void face_along_aim(KindCtx &c) {
    const size_t s = size_t(c.slot);
    // With a unit aim the point lies beyond the dead zone only when the aim's x exceeds 0.2 either
    // way, so a nearly vertical aim keeps the facing.
    face_toward(c, c.store.pos[s].x + FACE_AIM_REACH_PX * c.store.aim[s].x);
}

void approach(KindCtx &c) {
    c.move = c.dir * c.speed;
}

void flee(KindCtx &c, float p_k) {
    c.move = -c.dir * c.speed * p_k;
}

void strafe(KindCtx &c, float p_k) {
    // With the hero to the right, dir is (1, 0) and sg = +1 gives (0, -1), which is up on screen.
    c.move = Vector2(c.dir.y, -c.dir.x) * c.speed * p_k * c.sg;
}

// Both limits belong to the strafing band: with 100 and 200, a distance of 99 flees, 100 and 200
// strafe, and 201 approaches.
void band(KindCtx &c, float p_near, float p_far, float p_kf, float p_ks) {
    if (c.dist < p_near)
        flee(c, p_kf);
    else if (c.dist <= p_far)
        strafe(c, p_ks);
    else
        approach(c);
}

void stand_still(KindCtx &c) {
    c.move = Vector2(0, 0);
}

void wobble_approach(KindCtx &c, float p_k) {
    const size_t s = size_t(c.slot);
    const float sway =
        float(WOBBLE_SWAY * std::sin(double(p_k) * double(c.store.t[s]) + double(c.store.seed[s])));
    // Normalizing after the sway is added keeps the pace at c.speed, so only the heading wobbles.
    c.move = (c.dir + Vector2(c.dir.y, -c.dir.x) * sway).normalized() * c.speed;
}

void charge_ramp(KindCtx &c, float p_t) {
    const size_t s = size_t(c.slot);
    const float state_t = c.store.state_t[s];
    // state_t counts down, so with p_t = 0.8 and 0.2 left the charge is 0.75. An expired timer is
    // handled before the division, and a timer longer than p_t gives 0.
    c.store.charge[s] = state_t <= 0.0f ? 1.0f : std::clamp(1.0f - state_t / p_t, 0.0f, 1.0f);
}

void random_cooldown(KindCtx &c, float p_lo, float p_hi) {
    const float span = p_hi - p_lo;
    c.store.cd[size_t(c.slot)] = p_lo + next_random(c) * span;
}

void return_to_up(KindCtx &c) {
    c.store.set_state(c.slot, behaviour_strings().state.up);
    c.store.state_t[size_t(c.slot)] = 0.0f;
    // The empty name selects the moving clip.
    c.store.anim[size_t(c.slot)] = String();
}

void hover(KindCtx &c, float p_amp, float p_freq) {
    const size_t s = size_t(c.slot);
    // Computed afresh from def_air on each call, so the bobbing never drifts; the seed shifts its
    // phase.
    c.store.air[s] =
        c.store.def_air[s] +
        float(double(p_amp) * std::sin(double(p_freq) * double(c.store.t[s]) + double(c.store.seed[s])));
}

void end_attack(KindCtx &c, float p_lo, float p_hi) {
    return_to_up(c);
    c.store.charge[size_t(c.slot)] = 0.0f;
    random_cooldown(c, p_lo, p_hi);
}

void enter_state(KindCtx &c, const String &p_state, float p_t) {
    c.store.set_state(c.slot, p_state);
    c.store.state_t[size_t(c.slot)] = p_t;
}

Vector2 perp(const Vector2 &p_dir) {
    return Vector2(p_dir.y, -p_dir.x);
}

bool timed_out(const KindCtx &c) {
    // Zero counts as run out, so a state entered with time 0 is timed out at once.
    return c.store.state_t[size_t(c.slot)] <= 0.0f;
}

bool in_state(const KindCtx &c, const String &p_state) {
    return c.store.state[size_t(c.slot)] == p_state;
}

} // namespace oskel
