// Leaping, charging and rolling kinds: attack by crossing ground fast. The tusker and the bramble notice a
// wall by comparing how far they moved since the last step with how far they should have moved.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

// The flight progress in the air state multiplies by 2, which is one over this duration. Changing
// the value alone would make the arc start late or partway up.
constexpr float LEAP_S = 0.5f;
constexpr float LEAP_HEIGHT_PX = 34.0f;
// The flight's divisor never falls below this, so the last steps do not fling the leaper.
constexpr float LEAP_MIN_LEFT_S = 0.02f;
// This multiplies the enemy's own speed. The aim's lead, the charge movement and the wall test all
// use it, so they must keep sharing one value.
constexpr float TUSKER_CHARGE_K = 7.0f;
constexpr float BRAMBLE_ROLL_K = 5.0f;

// How far the enemy moved since the last step (0 on the first), remembering where it is now.
static float moved_since_last(KindCtx &c) {
    const StringName &last = behaviour_strings().m.last;
    const Vector2 pos = c.store.pos[size_t(c.slot)];
    Dictionary m = c.store.m[size_t(c.slot)];
    // The current position is the default, so a missing entry gives a distance of 0. Both callers
    // write the entry when their run begins, or the first step would measure from where an earlier
    // run ended.
    const float moved = pos.distance_to(m.get(last, pos));
    m[last] = pos;
    return moved;
}

// The leap goes through crouch, air and land before roaming resumes. For this kind aim holds a
// point on the ground, not a direction, and it is fixed when the crouch begins.
void step_leaper(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.crouch) {
        play_once_clip(c, names.clip.leaper_crouch, -1.0f);
        charge_ramp(c, 0.5f);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.air, LEAP_S);
            Dictionary m = c.store.m[s];
            m[names.m.from] = c.store.pos[s];
            // The flag and the contact change made here are undone only in the landing step below,
            // so another way out of the air state would have to undo both.
            c.store.flags[s] |= EnemyFlags::FLY;
            arm_contact(c, true);
            play_once_clip(c, names.clip.leaper_air, -1.0f);
            emit(c, KindCode::LEAPER_TAKE_OFF);
        }
    } else if (state == st.air) {
        const float left = c.store.state_t[s];
        // Progress runs from 0 at take-off to 1 at landing. With 0.4 s left it is 0.2 and the
        // height about 20 px; with 0.25 s left it is 0.5 and the height peaks at 34 px.
        const float p = std::clamp(1.0f - 2.0f * left, 0.0f, 1.0f);
        c.store.air[s] = float(double(LEAP_HEIGHT_PX) * std::sin(double(p) * Math::PI));
        // Covers the rest of the way in the time left, wherever it was pushed meanwhile.
        if (left > 0.0f) {
            // With 60 px to go and 0.3 s left this gives 200 px/s. With 0.01 s left the divisor
            // stays at 0.02, so the speed is half of what would close the gap exactly.
            const Vector2 v = (c.store.aim[s] - c.store.pos[s]) / std::max(left, LEAP_MIN_LEFT_S);
            c.store.vel[s] = v;
            c.move = v;
        } else {
            // The height is set to exactly 0, because the sine at the end of the arc leaves a tiny
            // rounding remainder.
            c.store.air[s] = 0.0f;
            c.store.flags[s] &= ~EnemyFlags::FLY;
            enter_state(c, st.land, 0.3f);
            arm_contact(c, false);
            play_once_clip(c, names.clip.leaper_land, 0.0f);
            emit(c, KindCode::LEAPER_LAND);
            stand_still(c);
        }
    } else if (state == st.land) {
        play_once_clip(c, names.clip.leaper_land, 0.3f - c.store.state_t[s]);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            return_to_up(c);
            random_cooldown(c, 1.6f, 2.6f);
        }
    } else {
        c.store.cd[s] -= c.dt;
        face_hero(c);
        // The range is checked against where the hero is now, not against the predicted landing
        // point. Nearer than 30 px it keeps walking instead of leaping.
        if (c.store.cd[s] <= 0.0f && c.dist > 30.0f && c.dist < 130.0f) {
            // Six pixels beyond where the hero will be when it lands.
            const Vector2 q = c.hero + c.se.hero_vel * 0.3f;
            // If the leaper already stands on the predicted point, the normalized offset is zero
            // and the aim is the point itself.
            c.store.aim[s] = q + (q - c.store.pos[s]).normalized() * 6.0f;
            enter_state(c, st.crouch, 0.5f);
            emit(c, KindCode::LEAPER_CROUCH);
            stand_still(c);
        } else {
            wobble_approach(c, 3.0f);
            // This scales the movement the wobble has just set, so it has to come after that call.
            c.move *= 0.6f;
        }
    }
}

// The wind-up, charge and stun follow in order. Each charge ends in the stun, whether it met a
// wall or ran out of time.
void step_tusker(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.wind) {
        play_once_clip(c, names.clip.tusker_wind, -1.0f);
        charge_ramp(c, 0.8f);
        // The aim follows the hero, led for the charge's own speed, until 0.25 s remain; then it
        // is locked. Facing is updated afterwards so that it matches the new aim.
        if (c.store.state_t[s] > 0.25f) c.store.aim[s] = lunge_lead(c, c.speed * TUSKER_CHARGE_K);
        face_along_aim(c);
        if (next_random(c) < 20.0f * c.dt) emit(c, KindCode::TUSKER_DUST);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.charge, 1.0f);
            Dictionary m = c.store.m[s];
            // The wall test starts from here, so its first measurement does not reach back to the
            // previous charge.
            m[names.m.last] = c.store.pos[s];
            emit(c, KindCode::TUSKER_CHARGE);
        }
    } else if (state == st.charge) {
        play_once_clip(c, names.clip.tusker_charge, -1.0f);
        // This must run on every charge step, even while stopping is not yet allowed, to keep the
        // stored position fresh. It measures the movement of the step before, since this step's
        // move is set further down.
        const float moved = moved_since_last(c);
        // This chance is per step and not scaled by dt, unlike the dust in the wind-up, so more
        // steps per second mean more trail events.
        if (next_random(c) < 0.6f) emit(c, KindCode::TUSKER_TRAIL);
        const float left = c.store.state_t[s];
        // The first 0.15 s never stop; then a step covering under 35 % of a free step is a wall.
        const bool blocked = moved < c.speed * TUSKER_CHARGE_K * c.dt * 0.35f;
        // The 1.0 is the charge's length as given when the state was entered, so the two must
        // change together or the grace period shifts.
        if (1.0f - left > 0.15f && (blocked || left <= 0.0f)) {
            enter_state(c, st.stun, 1.5f);
            emit(c, KindCode::TUSKER_STUNNED);
            // The velocity is turned against the charge direction, at 40 times the aim.
            c.store.vel[s] = c.store.aim[s] * -40.0f;
            stand_still(c);
        } else {
            c.move = c.store.aim[s] * c.speed * TUSKER_CHARGE_K;
        }
    } else if (state == st.stun) {
        play_once_clip(c, names.clip.tusker_stun, -1.0f);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            return_to_up(c);
            random_cooldown(c, 2.2f, 3.4f);
            c.store.charge[s] = 0.0f;
        }
    } else {
        c.store.cd[s] -= c.dt;
        face_hero(c);
        if (c.store.cd[s] <= 0.0f && c.dist > 40.0f && c.dist < 150.0f) {
            // This gives the wind-up a valid direction from the start; its own steps then replace
            // it with the led one.
            c.store.aim[s] = c.dir;
            enter_state(c, st.wind, 0.8f);
            stand_still(c);
        } else {
            approach(c);
        }
    }
}

// The bramble curls, rolls and is dizzy before roaming again. Unlike the tusker it needs no
// minimum distance to attack.
void step_bramble(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.curl) {
        play_once_clip(c, names.clip.bramble_curl, -1.0f);
        charge_ramp(c, 0.55f);
        // The direction follows the hero until 0.2 s before the roll, which then keeps that
        // direction for its whole length.
        if (c.store.state_t[s] > 0.2f) c.store.aim[s] = c.dir;
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.roll, 1.6f);
            Dictionary m = c.store.m[s];
            m[names.m.last] = c.store.pos[s];
            emit(c, KindCode::BRAMBLE_ROLL);
        }
    } else if (state == st.roll) {
        play_once_clip(c, names.clip.bramble_ball, -1.0f);
        // A blocked bramble reports it and keeps rolling its full time.
        const float moved = moved_since_last(c);
        // The roll lasts 1.6 s, so the 1.45 limit skips its first 0.15 s. At speed 50 and 60 steps
        // a second a free step is about 4.17 px, and less than 1.25 px is reported, again on each
        // blocked step.
        if (moved < c.speed * BRAMBLE_ROLL_K * c.dt * 0.3f && c.store.state_t[s] < 1.45f)
            emit(c, KindCode::BRAMBLE_BLOCKED);
        c.move = c.store.aim[s] * c.speed * BRAMBLE_ROLL_K;
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.dizzy, 0.9f);
            // The dizzy state plays no clip of its own, so the ball's clip name is cleared here
            // instead of staying in place.
            c.store.anim[s] = String();
        }
    } else if (state == st.dizzy) {
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.up, 0.0f);
            random_cooldown(c, 1.8f, 2.8f);
        }
    } else {
        c.store.cd[s] -= c.dt;
        face_hero(c);
        if (c.store.cd[s] <= 0.0f && c.dist < 150.0f) {
            enter_state(c, st.curl, 0.55f);
            stand_still(c);
        } else {
            approach(c);
        }
    }
}

} // namespace oskel
