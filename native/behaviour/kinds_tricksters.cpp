// Ambushers and tricksters: they sit, vanish, wait as stone or freeze when watched instead of walking up to
// the hero.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

// The blinker reappears on a ring around the hero.
constexpr int BLINK_CANDIDATES = 12;
constexpr float BLINK_RING_PX = 70.0f, BLINK_RING_SPREAD_PX = 45.0f;
constexpr float BLINK_BODY_PX = 7.0f;
// The flying gargoyle circles at this distance, its height easing toward these.
constexpr float GARGOYLE_ORBIT_PX = 90.0f;
constexpr float GARGOYLE_FLY_AIR = 14.0f, GARGOYLE_DIVE_AIR = 6.0f, GARGOYLE_REST_AIR = 2.0f;
constexpr float GARGOYLE_DIVE_SPEED = 5.2f;
// A saint freezes when the pass hero looks within about 63 degrees of it, this near.
constexpr float SAINT_WATCH_COS = 0.45f, SAINT_WATCH_PX = 230.0f;
constexpr float SAINT_RUSH = 1.35f;

void step_cocoon(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    stand_still(c);
    if (in_state(c, bs.state.birth)) {
        play_once_clip(c, bs.clip.cocoon_birth, 0.7f - c.store.state_t[s]);
        charge_ramp(c, 0.7f);
        if (timed_out(c)) {
            emit(c, KindCode::COCOON_BIRTH);
            end_attack(c, 4.4f, 5.6f);
        }
        return;
    }
    c.store.cd[s] -= c.dt;
    if (c.store.cd[s] <= 0.0f && c.dist < 220.0f) enter_state(c, bs.state.birth, 0.7f);
}

namespace {

// Where the blinker reappears: the first walkable point of up to twelve on a ring around the hero, else the
// twelfth, pushed out of walls. Without a room the first point is taken as it is.
Vector2 blink_destination(KindCtx &c) {
    const CrowdCore *room = c.se.crowd;
    Vector2 p;
    for (int i = 0; i < BLINK_CANDIDATES; ++i) {
        const float r1 = next_random(c);
        const float r2 = next_random(c);
        const double radius = double(BLINK_RING_PX + BLINK_RING_SPREAD_PX * r1);
        const double angle = Math::TAU * double(r2);
        p = c.hero + Vector2(float(std::cos(angle) * radius), float(std::sin(angle) * radius));
        if (!room || room->walkable(p)) break;
    }
    return room ? room->resolve(p, BLINK_BODY_PX, false) : p;
}

} // namespace

void step_blinker(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    hover(c, 2.0f, 4.0f);
    if (in_state(c, bs.state.out)) {
        play_once_clip(c, bs.clip.blinker_out, 0.28f - c.store.state_t[s]);
        stand_still(c);
        if (timed_out(c)) {
            enter_state(c, bs.state.gone, 0.7f);
            const Vector2 dest = blink_destination(c);
            Dictionary m = c.store.m[s];
            m[bs.m.dest] = dest;
            emit(c, KindCode::BLINKER_GONE);
        }
        return;
    }
    if (in_state(c, bs.state.gone)) {
        play_once_clip(c, bs.clip.blinker_out, 0.5f);
        stand_still(c);
        if (timed_out(c)) {
            const Dictionary m = c.store.m[s];
            c.store.pos[s] = m.get(bs.m.dest, c.store.pos[s]);
            enter_state(c, bs.state.in, 0.28f);
            emit(c, KindCode::BLINKER_APPEARS);
        }
        return;
    }
    if (in_state(c, bs.state.in)) {
        play_once_clip(c, bs.clip.blinker_in, 0.28f - c.store.state_t[s]);
        stand_still(c);
        if (timed_out(c)) {
            c.store.anim[s] = String();
            arm_contact(c, false);
            emit(c, KindCode::BLINKER_BACK);
            enter_state(c, bs.state.up, 0.0f);
            random_cooldown(c, 2.2f, 3.0f);
        }
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    if (c.store.cd[s] <= 0.0f) {
        // Harmless from the moment it fades until it is fully back.
        enter_state(c, bs.state.out, 0.28f);
        arm_contact(c, true);
        emit(c, KindCode::BLINKER_VANISH);
        stand_still(c);
    } else if (c.dist < 70.0f) {
        flee(c);
    } else {
        strafe(c, 0.8f);
    }
}

namespace {

void ease_air(KindCtx &c, float p_to, float p_rate) {
    float &air = c.store.air[size_t(c.slot)];
    air += (p_to - air) * std::min(1.0f, p_rate * c.dt);
}

// Around the hero at about the orbit distance, turning by the enemy's sign.
void gargoyle_circle(KindCtx &c) {
    const float u = std::clamp((c.dist - GARGOYLE_ORBIT_PX) * 0.03f, -0.8f, 0.8f);
    c.move = (Vector2(c.dir.y, -c.dir.x) * c.sg + c.dir * u).normalized() * c.speed * 0.8f;
}

} // namespace

void step_gargoyle(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const BehaviourStrings::States &st = bs.state;
    if (in_state(c, st.up)) {
        // "up" turns it back to stone: the scripts' way to put it to sleep again.
        enter_state(c, st.stone, 0.0f);
        c.store.dmg[s] = 0;
        c.store.cd2[s] = 0.0f;
        stand_still(c);
    } else if (in_state(c, st.stone)) {
        c.store.cd2[s] += c.dt;
        stand_still(c);
        if (asleep_for_pass(c) || c.dist < 74.0f || c.store.cd2[s] > 9.0f) {
            enter_state(c, st.wake, 0.67f);
            emit(c, KindCode::GARGOYLE_WAKE);
        }
    } else if (in_state(c, st.wake)) {
        play_once_clip(c, bs.clip.gargoyle_wake, 0.67f - c.store.state_t[s]);
        charge_ramp(c, 0.67f);
        stand_still(c);
        if (timed_out(c)) {
            c.store.set_sprite(c.slot, bs.sprite.gargoyle);
            c.store.anim[s] = String();
            arm_contact(c, false);
            c.store.flags[s] |= EnemyFlags::FLY;
            c.store.air[s] = GARGOYLE_FLY_AIR;
            c.store.charge[s] = 0.0f;
            enter_state(c, st.fly, 1.6f);
        }
    } else if (in_state(c, st.fly)) {
        ease_air(c, GARGOYLE_FLY_AIR, 6.0f);
        face_hero(c);
        gargoyle_circle(c);
        if (timed_out(c) && c.dist < 190.0f) {
            c.store.aim[s] = c.dir;
            enter_state(c, st.aim, 0.55f);
        }
    } else if (in_state(c, st.aim)) {
        charge_ramp(c, 0.55f);
        // The aim follows the moving hero until shortly before the dive.
        if (c.store.state_t[s] > 0.25f) c.store.aim[s] = lunge_lead(c, c.speed * GARGOYLE_DIVE_SPEED);
        face_along_aim(c);
        stand_still(c);
        if (timed_out(c)) {
            enter_state(c, st.dive, 0.6f);
            play_once_clip(c, bs.clip.gargoyle_dive, -1.0f);
            emit(c, KindCode::GARGOYLE_DIVE);
        }
    } else if (in_state(c, st.dive)) {
        ease_air(c, GARGOYLE_DIVE_AIR, 8.0f);
        if (next_random(c) < 0.7f) emit(c, KindCode::GARGOYLE_TRAIL);
        c.move = c.store.aim[s] * c.speed * GARGOYLE_DIVE_SPEED;
        if (timed_out(c)) {
            enter_state(c, st.rest, 0.7f);
            c.store.anim[s] = String();
            c.store.air[s] = GARGOYLE_REST_AIR;
            c.store.charge[s] = 0.0f;
            emit(c, KindCode::GARGOYLE_DIVE_ENDS);
        }
    } else if (in_state(c, st.rest)) {
        ease_air(c, GARGOYLE_REST_AIR, 8.0f);
        stand_still(c);
        if (timed_out(c)) {
            const float span = 2.4f - 1.6f;
            enter_state(c, st.fly, 1.6f + next_random(c) * span);
        }
    } else {
        // A state it does not know, such as a fresh enemy's empty one: it walks in until given one.
        approach(c);
    }
}

void step_saint(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const bool watched = c.se.hero_face.dot(-c.dir) > SAINT_WATCH_COS && c.dist < SAINT_WATCH_PX;
    Dictionary m = c.store.m[s];
    if (!m.has(bs.m.stone) || bool(m[bs.m.stone]) != watched) {
        m[bs.m.stone] = watched;
        if (watched) {
            c.store.set_sprite(c.slot, bs.sprite.saint_stone);
            c.store.dmg[s] = 0;
            emit(c, KindCode::SAINT_STONE);
        } else {
            c.store.set_sprite(c.slot, bs.sprite.saint);
            arm_contact(c, false);
        }
    }
    face_hero(c);
    if (watched)
        stand_still(c);
    else
        c.move = c.dir * c.speed * SAINT_RUSH;
}

} // namespace oskel
