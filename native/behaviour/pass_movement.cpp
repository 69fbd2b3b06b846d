/*
 * Turns an enemy's behaviour into movement for one frame: a wanted velocity is chosen, turned to
 * the flank, steered by the room, blended into the current velocity and integrated. BasicMover
 * works through references into its caller's record, so its behaviours update timers and state in
 * place and return just the wanted velocity. move_native_enemy runs the whole chain, while
 * move_external_enemy receives the wanted move and joins in at the flank rotation. The order
 * matters: knockback moves the body before it decays, and contact is tested at the settled
 * position.
 */
#include "behaviour/pass_movement.hpp"

#include "behaviour/enemy_clocks.hpp"
#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "core/saturate.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace oskel {

using namespace godot;

namespace {

// Chase: a chaser winds up within this distance once its cooldown is over, then lunges along `aim`.
constexpr float CHASE_WIND_UP_DIST = 56.0f;
constexpr float CHASE_WIND_S = 0.47f;
constexpr float CHASE_LUNGE_S = 0.27f;
constexpr float CHASE_RECOVER_S = 0.33f;
constexpr float CHASE_LUNGE_SPEED_MUL = 6.5f;
constexpr float CHASE_RECOVER_SPEED_MUL = 0.3f;
constexpr float CHASE_LUNGE_CUE_CHANCE = 0.5f; // per lunge frame
constexpr float CHASE_COOLDOWN_MIN_S = 2.2f;   // plus a draw in [0, 1)

// Weave: bob of the height and sway of the heading.
constexpr double WEAVE_BOB_PX = 2.0, WEAVE_BOB_RATE = 3.0;
// A sideways share of at most 0.7 turns the heading by up to about 35 degrees.
constexpr double WEAVE_SWAY = 0.7, WEAVE_SWAY_RATE = 4.0;

// Hop: within each second of `t` it creeps, lands, then jumps.
constexpr float HOP_LAND_AT = 0.4f;
constexpr float HOP_JUMP_AT = 0.45f;
// Over a whole cycle the two factors average 0.45 * 0.1 + 0.55 * 1.7 = 0.98, so hopping covers
// nearly the same ground as walking.
constexpr float HOP_CREEP_MUL = 0.1f;
constexpr float HOP_JUMP_MUL = 1.7f;
constexpr float HOP_LAND_SQUASH = 0.12f;

// Ranged: backs off nearer than the band, strafes within it, approaches beyond.
constexpr float RANGED_NEAR = 70.0f;
constexpr float RANGED_FAR = 100.0f;
constexpr float RANGED_BACK_OFF_MUL = 0.8f;
constexpr float RANGED_STRAFE_MUL = 0.4f;
constexpr float RANGED_RECOIL_MUL = 0.3f; // while state_t runs after a shot
constexpr float RANGED_AIM_S = 0.6f;      // the last part of the cooldown, spent aiming
constexpr float RANGED_AIM_MUL = 0.2f;
// A draw in [0, 1) gives a cooldown from 2.8 s up to just under 3.6 s.
constexpr float RANGED_COOLDOWN_MIN_S = 2.8f;
constexpr float RANGED_COOLDOWN_SPAN_S = 0.8f;
constexpr float RANGED_RECOIL_S = 0.47f;

// Flank rotation: the angle table by |int(seed)| mod 6, and the distances over which it fades in.
constexpr float FLANK_TABLE[6] = {0.0f, 0.55f, -0.55f, 0.0f, 0.9f, -0.9f};
constexpr float FLANK_NEAR = 36.0f;
constexpr float FLANK_FADE = 90.0f;
constexpr float FLANK_MAX_SPEED_MUL = 1.3f;
constexpr float FLANK_HEADING_COS = 0.8f; // only moves heading at the hero within about 37 degrees

// Knockback: a wall that pushed the body back by more than half a pixel (squared) absorbs most of it.
constexpr float KB_WALL_PUSH_SQ = 0.25f;
constexpr float KB_WALL_MUL = 0.4f;
constexpr float KB_STOP_SQ = 4.0f;
constexpr float HASTED_STEP_MUL = 1.35f;
constexpr float MIN_DIST = 0.01f;

constexpr uint32_t UNSTEERED = EnemyFlags::BOSS | EnemyFlags::HIDDEN | EnemyFlags::FLY;

// A quarter turn that keeps the length: (1, 0) becomes (0, -1).
Vector2 perpendicular(const Vector2 &p_dir) {
    return Vector2(p_dir.y, -p_dir.x);
}

bool touches_hero(const PassFrame &p_frame, size_t p_s) {
    const EnemyStore &st = p_frame.store;
    if (!p_frame.alive || (st.flags[p_s] & EnemyFlags::HIDDEN) || st.freeze[p_s] > 0 || st.dmg[p_s] <= 0)
        return false;
    return in_contact(st.pos[p_s], st.r[p_s], p_frame.hero, p_frame.reach);
}

} // namespace

// Behaviour -1 stands still, and a number without a case walks straight at the hero. p_dir is
// shorter than a unit vector within 0.01 px of the hero, so the walk fades out there instead of
// dividing by zero.
Vector2 BasicMover::move(int32_t p_ai, float p_step, float p_dist, const Vector2 &p_dir, PassEvents &r_events,
                         int32_t p_index) {
    switch (p_ai) {
    case -1:
        return Vector2(0, 0);
    case BEHAVIOUR_CHASE:
        return chase(p_step, p_dist, p_dir, r_events, p_index);
    case BEHAVIOUR_WEAVE:
        return weave(p_dir);
    case BEHAVIOUR_HOP:
        return hop(p_dir);
    case BEHAVIOUR_RANGED:
        return ranged(p_step, p_dist, p_dir, r_events, p_index);
    default:
        return p_dir * speed;
    }
}

// Cycles through walking, wind-up, lunge and recovery. The cooldown runs in every state but is set
// anew when the lunge ends, so the 0.33 s of recovery count towards it. aim is read and never
// written here: the lunge goes wherever the caller's record points.
Vector2 BasicMover::chase(float p_step, float p_dist, const Vector2 &p_dir, PassEvents &r_events,
                          int32_t p_index) {
    cd -= p_step;
    switch (motion) {
    case MOTION_WIND:
        state_t -= p_step;
        if (state_t <= 0) {
            state_t = CHASE_LUNGE_S;
            motion = MOTION_LUNGE;
            // The lunge starts at full speed; the velocity blend then carries it.
            vel = aim * speed * CHASE_LUNGE_SPEED_MUL;
        }
        // The frame that switches to the lunge still asks for standstill; the full lunge velocity
        // is asked for from the next frame on.
        return Vector2(0, 0);
    case MOTION_LUNGE:
        state_t -= p_step;
        // Drawn once per frame, so the number of cues follows the frame rate: 0.27 s at 60 frames
        // a second is about 16 draws and 8 cues.
        if (se.next_random() < CHASE_LUNGE_CUE_CHANCE) r_events.add(PassCode::LUNGE_CUE, p_index);
        if (state_t <= 0) {
            state_t = CHASE_RECOVER_S;
            cd = CHASE_COOLDOWN_MIN_S + se.next_random();
            motion = MOTION_UP;
        }
        return aim * speed * CHASE_LUNGE_SPEED_MUL;
    case MOTION_UP:
        state_t -= p_step;
        if (state_t <= 0) motion = MOTION_NONE;
        return p_dir * speed * CHASE_RECOVER_SPEED_MUL;
    // Any other motion value, including one left by a different behaviour, counts as walking.
    default:
        if (p_dist < CHASE_WIND_UP_DIST && cd <= 0) {
            state_t = CHASE_WIND_S;
            r_events.add(PassCode::WIND_UP, p_index);
            motion = MOTION_WIND;
            return Vector2(0, 0);
        }
        return p_dir * speed;
    }
}

Vector2 BasicMover::weave(const Vector2 &p_dir) {
    // Set from base_air each time and not accumulated, so the bob cannot drift. The seed shifts
    // the phase, which keeps enemies with different seeds out of step.
    air = base_air + float(WEAVE_BOB_PX * std::sin(WEAVE_BOB_RATE * double(t) + double(seed)));
    const float k = float(WEAVE_SWAY * std::sin(WEAVE_SWAY_RATE * double(t) + double(seed)));
    // Normalised after the sway is added, so swaying changes the heading but not the speed.
    return (p_dir + perpendicular(p_dir) * k).normalized() * speed;
}

Vector2 BasicMover::hop(const Vector2 &p_dir) {
    // The phase is the fraction of t: 2.42 gives 0.42 and lands, 2.5 gives 0.5 and jumps. Up to
    // 0.4 the motion is left as the previous jump set it.
    const float ph = std::fmod(t, 1.0f);
    if (ph < HOP_JUMP_AT) {
        if (ph > HOP_LAND_AT) {
            // The squash comes only on touching down, not in every landing frame.
            if (motion != MOTION_LAND) squash = HOP_LAND_SQUASH;
            motion = MOTION_LAND;
        }
        return p_dir * speed * HOP_CREEP_MUL;
    }
    motion = MOTION_AIR;
    return p_dir * speed * HOP_JUMP_MUL;
}

// Within the band the side and pace depend on the seed alone, so an enemy does not jitter between
// directions. A seed of 1 strafes at sin(1) * 0.4, about 0.34 of its speed.
Vector2 BasicMover::ranged_band(float p_dist, const Vector2 &p_dir) const {
    if (p_dist < RANGED_NEAR) return -p_dir * speed * RANGED_BACK_OFF_MUL;
    if (p_dist > RANGED_FAR) return p_dir * speed;
    return perpendicular(p_dir) * (float(std::sin(double(seed))) * RANGED_STRAFE_MUL * speed);
}

Vector2 BasicMover::ranged(float p_step, float p_dist, const Vector2 &p_dir, PassEvents &r_events,
                           int32_t p_index) {
    cd -= p_step;
    Vector2 desired = ranged_band(p_dist, p_dir);

    state_t -= p_step;
    float slowdown = 1.0f;
    if (state_t > 0)
        slowdown = RANGED_RECOIL_MUL;
    else
        state_t = 0;
    // charge climbs from 0 to 1 over the last 0.6 s: with 0.15 s left it is 1 - 0.15 / 0.6 = 0.75.
    if (cd > 0 && cd < RANGED_AIM_S) {
        charge = 1.0f - cd / RANGED_AIM_S;
        // Aiming slows it more than the recoil does, and replaces it.
        slowdown = RANGED_AIM_MUL;
    }
    desired *= slowdown;

    // The shot depends on the cooldown alone, not on the distance. charge has to be cleared here,
    // because the aiming branch no longer runs once cd reaches 0.
    if (cd <= 0) {
        cd = RANGED_COOLDOWN_MIN_S + RANGED_COOLDOWN_SPAN_S * se.next_random();
        charge = 0;
        state_t = RANGED_RECOIL_S;
        r_events.add(PassCode::FIRE, p_index);
    }
    return desired;
}

// The counterpart of move for an enemy whose timers and motion are advanced elsewhere: it counts
// nothing down, draws no random number and reports no event. It still writes air when weaving and
// charge when aiming, and a behaviour without a case stands still instead of walking.
Vector2 BasicMover::mirrored(int32_t p_ai, int32_t p_prev_motion, float p_dist, const Vector2 &p_dir) {
    switch (p_ai) {
    case BEHAVIOUR_CHASE:
        switch (motion) {
        case MOTION_WIND:
            return Vector2(0, 0);
        case MOTION_LUNGE: {
            const Vector2 lunge = aim * speed * CHASE_LUNGE_SPEED_MUL;
            // Only the first frame of the lunge sets the velocity; later frames leave it to the
            // blend, as in chase.
            if (p_prev_motion != MOTION_LUNGE) vel = lunge;
            return lunge;
        }
        case MOTION_UP:
            return p_dir * speed * CHASE_RECOVER_SPEED_MUL;
        default:
            return p_dir * speed;
        }
    case BEHAVIOUR_WEAVE:
        return weave(p_dir);
    case BEHAVIOUR_HOP:
        return p_dir * speed * (std::fmod(t, 1.0f) < HOP_JUMP_AT ? HOP_CREEP_MUL : HOP_JUMP_MUL);
    case BEHAVIOUR_RANGED: {
        const Vector2 desired = ranged_band(p_dist, p_dir);
        if (cd > 0 && cd < RANGED_AIM_S) {
            charge = 1.0f - cd / RANGED_AIM_S;
            return desired * RANGED_AIM_MUL;
        }
        if (cd <= 0) charge = 0;
        return state_t > 0 ? desired * RANGED_RECOIL_MUL : desired;
    }
    default:
        return Vector2(0, 0);
    }
}

float flank_angle(float p_seed) {
    // Widened before the absolute value, so INT32_MIN from a saturated seed has one.
    const int64_t whole = sat_i32(p_seed);
    // Seeds 7 and -7 both give entry 1, 0.55 radians. Entries 0 and 3 are zero, so those enemies
    // come straight on.
    return FLANK_TABLE[std::llabs(whole) % 6];
}

// Turns an approach sideways so that enemies spread around the hero. The angle grows from nothing
// at 36 px to its full size at 126 px: at 81 px, 0.55 radians become 0.275. The negated
// comparisons return the move unchanged when a value is NaN.
Vector2 flank_rotate(const Vector2 &p_desired, const Vector2 &p_to_hero, float p_dist, float p_speed,
                     float p_w) {
    if (p_w == 0.0f || p_desired == Vector2(0, 0) || !(p_dist >= FLANK_NEAR)) return p_desired;
    const float length = p_desired.length();
    // Keeps out moves well above walking speed, such as a lunge at 6.5 or a hop at 1.7 times the
    // speed.
    if (!(length <= FLANK_MAX_SPEED_MUL * p_speed)) return p_desired;
    // Compares the cosine without dividing, by scaling the limit with both lengths. Strafing and
    // backing off fail this test and keep their direction.
    if (!(p_desired.dot(p_to_hero) >= FLANK_HEADING_COS * length * p_dist)) return p_desired;
    return p_desired.rotated(p_w * std::clamp((p_dist - FLANK_NEAR) / FLANK_FADE, 0.0f, 1.0f));
}

// The wall factor comes before the decay and the stop test, so knockback of 100 against a wall
// enters the decay as 40. Anything left below 2 px per second becomes exactly zero, which the
// early return relies on.
Vector2 KnockbackDecay::apply(Vector2 p_kb, bool p_wall_pushed) const {
    if (p_kb == Vector2(0, 0)) return p_kb;
    if (p_wall_pushed) p_kb *= KB_WALL_MUL;
    p_kb *= factor;
    return p_kb.length_squared() < KB_STOP_SQ ? Vector2(0, 0) : p_kb;
}

// Returns the resolved position and decays r_kb in place. The caller must already have added the
// old knockback to p_p. Without a room nothing moves the body, so the wall factor never applies.
Vector2 settle_body(const CrowdCore *p_room, const KnockbackDecay &p_decay, const Vector2 &p_p, float p_r,
                    bool p_fly, Vector2 &r_kb) {
    const Vector2 at = p_room ? p_room->resolve(p_p, BODY_RESOLVE_SHARE * p_r, p_fly) : p_p;
    r_kb = p_decay.apply(r_kb, (at - p_p).length_squared() > KB_WALL_PUSH_SQ);
    return at;
}

Vector2 steer_move(const PassFrame &p_frame, int32_t p_slot, const Vector2 &p_desired) {
    const size_t s = size_t(p_slot);
    // A zero move is returned as it is, so the field cannot set a standing enemy in motion.
    if (!p_frame.room || !p_frame.field_on || p_desired == Vector2(0, 0)) return p_desired;
    if (p_frame.store.flags[s] & UNSTEERED) return p_desired;
    return p_frame.room->steer(p_frame.store.pos[s], p_desired, p_frame.store.speed[s]);
}

void integrate_move(PassFrame &p_frame, int32_t p_slot) {
    EnemyStore &st = p_frame.store;
    const size_t s = size_t(p_slot);
    const Vector2 vel = st.vel[s];
    if (!(st.freeze[s] > 0)) st.face[s] = facing_of(vel.x, st.face[s]);
    // sep is a displacement for this frame and not a velocity, so it is not multiplied by dt.
    const Vector2 p = st.pos[s] + (vel + st.kb[s]) * p_frame.dt + st.sep[s];
    const bool fly = (st.flags[s] & (EnemyFlags::HIDDEN | EnemyFlags::FLY)) != 0;
    st.pos[s] = settle_body(p_frame.room, p_frame.decay, p, st.r[s], fly, st.kb[s]);
    pick_anim(st, p_slot);
}

void move_native_enemy(PassFrame &p_frame, int32_t p_slot, int32_t p_index) {
    EnemyStore &st = p_frame.store;
    const size_t s = size_t(p_slot);
    // Freezing outranks slowing. The factor scales both the step that drives the behaviour's
    // timers and, further down, the wanted velocity.
    const float sf = st.freeze[s] > 0 ? 0.0f : st.slow[s] > 0 ? st.slow_k[s] : 1.0f;
    Vector2 desired;
    // A stunned or frozen enemy skips its behaviour and keeps a zero wanted velocity, so it brakes
    // through the blend while knockback and separation still move it.
    if (!(st.stun[s] > 0) && sf > 0) {
        // Haste speeds up the behaviour's timers by 1.35 and leaves the walking speed alone.
        const float hasted = (st.affix_bits(p_slot) & AffixBits::HASTED) ? HASTED_STEP_MUL : 1.0f;
        const float step = p_frame.dt * sf * p_frame.tempo * hasted;
        const Vector2 to_hero = p_frame.hero - st.pos[s];
        const float dist = to_hero.length();
        const Vector2 dir = to_hero / std::max(MIN_DIST, dist);
        const int32_t ai = st.ai[s];
        // A local copy, so that a change made by the mover reaches the store through set_motion
        // below and not as a bare write.
        int32_t motion = st.motion[s];
        bool skip = false;
        if (ai >= BEHAVIOUR_FIRST_NAMED) {
            p_frame.se.think(p_slot, p_index, p_frame.events, desired, skip, step, p_frame.hero, dist, dir,
                             p_frame.reach);
            // think may write `m`, and a value it drops may have been the last hold on an enemy.
            if (!st.is_live(p_slot)) return;
            // Read again because think may have changed it; the stale copy would otherwise be
            // written back below.
            motion = st.motion[s];
        } else {
            BasicMover mover{p_frame.se,   st.cd[s],   st.state_t[s], st.charge[s],  motion,
                             st.speed[s],  st.seed[s], st.air[s],     st.def_air[s], st.aim[s],
                             st.squash[s], st.t[s],    st.vel[s]};
            desired = mover.move(ai, step, dist, dir, p_frame.events, p_index);
        }
        desired =
            flank_rotate(desired, to_hero, dist, st.speed[s], p_frame.depth_blend * flank_angle(st.seed[s]));
        desired = steer_move(p_frame, p_slot, desired);
        if (motion != st.motion[s]) st.set_motion(p_slot, motion);
        // When think asks to skip, the stun, velocity, position and contact steps are left out for
        // this frame.
        if (skip) return;
    }
    // Counted in unslowed time and after the test above, so a stun that runs out now still holds
    // the enemy for this frame.
    st.stun[s] = std::max(st.stun[s] - p_frame.dt, 0.0f);
    // Closes a fixed share of the gap: with a blend of 0.1, a velocity of 20 and a wanted 60 give
    // 24.
    st.vel[s] += (desired * sf - st.vel[s]) * p_frame.blend;
    integrate_move(p_frame, p_slot);
    if (touches_hero(p_frame, s)) p_frame.events.add(PassCode::TOUCH, p_index);
}

// Moves an enemy whose wanted velocity comes from the caller, with p_ts in the role of the slow
// factor. Contact is returned and not added to the events, so reporting it is up to the caller.
bool move_external_enemy(PassFrame &p_frame, int32_t p_slot, int32_t p_ext_index, Vector2 p_want,
                         float p_ts) {
    EnemyStore &st = p_frame.store;
    const size_t s = size_t(p_slot);
    if (p_want != Vector2(0, 0)) {
        // Elites and bosses keep their given heading; others are turned to the flank as in the
        // native pass.
        if (!(st.flags[s] & (EnemyFlags::ELITE | EnemyFlags::BOSS))) {
            const Vector2 to_hero = p_frame.hero - st.pos[s];
            p_want = flank_rotate(p_want, to_hero, to_hero.length(), st.speed[s],
                                  p_frame.depth_blend * flank_angle(st.seed[s]));
        }
        p_want = steer_move(p_frame, p_slot, p_want);
    }
    // The index is mapped to a negative number, 0 to -1 and 3 to -4, so it cannot collide with a
    // position in the native list. The same formula maps it back.
    run_affixes(p_frame, p_slot, -1 - p_ext_index);
    st.stun[s] = std::max(st.stun[s] - p_frame.dt, 0.0f);
    st.vel[s] += (p_want * p_ts - st.vel[s]) * p_frame.blend;
    integrate_move(p_frame, p_slot);
    return touches_hero(p_frame, s);
}

} // namespace oskel
