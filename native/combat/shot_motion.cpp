// The motion stages of a shot step: orbit and launch, lob, the gun modifiers, then homing, curve, range
// and return. Vectors are computed in 32-bit floats as the record stores them, scalar fields
// in 64-bit.

#include "combat/shot_step_frame.hpp"

#include "combat/shot_store.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace oskel {

using namespace godot;

namespace {

constexpr float ORBIT_RADIUS = 18.0f;   // pixels from the hero's centre
constexpr double ORBIT_SPEED = 6.5;     // radians per second
constexpr float TARGET_AIM_RISE = 8.0f; // shots aim this far above an enemy's feet

constexpr double LOB_HOLD_LIFE = 9.0; // a lobbed shot does not age away; the scripts end it
constexpr double LOB_HIDDEN_Z = 9999.0;
constexpr double SKY_LOB_HEIGHT = 150.0;   // a sky lob falls from this height
constexpr double THROW_HAND_HEIGHT = 12.0; // a thrown lob leaves the hand at this height
constexpr double THROW_ARC_HEIGHT = 46.0;  // and arcs this much above the straight line
constexpr double SKY_LOB_EVENT_SHARE = 0.4;

constexpr double SEEK_HOME = 5.0; // radians per second of homing once seeking starts
constexpr double WAVE_RATE = 11.0;
constexpr double ACCEL_CAP = 1.5; // times the launch speed
constexpr double GROW_SC_MAX = 3.2;
constexpr double GROW_R_PER_SC = 4.0;
constexpr double MINE_KEEP_PER_S = 0.02; // share of its speed a mine keeps per second
constexpr double DRILL_TICK = 0.2;       // seconds between two empty-outs of `hit`

constexpr double RETURN_TURN = 6.0;        // share of the swing toward the hero per second
constexpr float RETURN_SPEED_MIN = 160.0f; // pixels per second
constexpr float RETURN_ARRIVAL = 10.0f;    // pixels from the hero's centre

Vector2 unit_at(double p_angle) {
    return Vector2(float(std::cos(p_angle)), float(std::sin(p_angle)));
}

// The chest point nearest to p (the first of equals), or the hero's position without chests, raised.
Vector2 hero_aim(const ShotStepArgs &p_args, const Vector2 &p_p) {
    Vector2 aim = p_args.hero_pos;
    float best = std::numeric_limits<float>::infinity();
    for (int64_t c = 0; c < p_args.chest_count; ++c) {
        const float d2 = p_args.chests[c].distance_squared_to(p_p);
        if (c == 0 || d2 < best) {
            best = d2;
            aim = p_args.chests[c];
        }
    }
    return Vector2(aim.x, aim.y - SHOT_CHEST_RISE);
}

// The lob's progress, 0..1. A duration that gives no finite progress (0, negative, NaN, from scripts or
// peers) lands the lob at once instead of holding it in the air or writing NaN into the position.
double lob_progress(const ShotRecord &p_shot) {
    const double t = p_shot.lob_t / p_shot.lob_dur;
    if (!(p_shot.lob_dur > 0.0) || !std::isfinite(t)) return 1.0;
    return std::min(t, 1.0);
}

} // namespace

bool target_aim(const Variant &p_target, const EnemyStore &p_store, Vector2 *r_aim) {
    const EnemyRef *ref = as_enemy_ref(p_target);
    if (!ref) return false;
    const int32_t slot = ref->read_slot(p_store);
    if (slot >= p_store.capacity()) return false; // a closed store has no slot 0 to read
    if (p_store.flags[size_t(slot)] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN)) return false;
    const Vector2 p = p_store.pos[size_t(slot)];
    *r_aim = Vector2(p.x, p.y - TARGET_AIM_RISE);
    return true;
}

bool SimShots::step_special_motion(ShotRecord &r_shot, int64_t p_index, const ShotFrame &p_frame) {
    const ShotStepArgs &args = *p_frame.args;
    const double dt = args.dt;
    if (r_shot.orbit_t > 0.0) {
        r_shot.orbit_t -= dt;
        r_shot.orbit_a += ORBIT_SPEED * dt;
        r_shot.life += dt;
        r_shot.pos = args.hc + unit_at(r_shot.orbit_a) * ORBIT_RADIUS;
        if (r_shot.orbit_t <= 0.0) {
            Vector2 aim;
            const Vector2 dir = target_aim(r_shot.target, *p_frame.enemies, &aim)
                                    ? (aim - r_shot.pos).normalized()
                                    : unit_at(r_shot.orbit_a);
            r_shot.vel = dir * float(r_shot.speed0);
            r_shot.origin = r_shot.pos;
            emit(ShotEvent::ORBIT_LAUNCH, p_index, r_shot.pos, r_shot.pos);
        }
        r_shot.special_motion = 1;
        return true;
    }
    if (!r_shot.lob) return false;

    r_shot.life = LOB_HOLD_LIFE;
    r_shot.lob_t += dt;
    r_shot.special_motion = 1;
    if (r_shot.lob_t < 0.0) {
        r_shot.z = LOB_HIDDEN_Z; // not yet thrown: out of sight
        return true;
    }
    const double t = lob_progress(r_shot);
    const Vector2 drawn_before(r_shot.pos.x, r_shot.pos.y - float(r_shot.z));
    r_shot.pos = r_shot.lob_from + (r_shot.lob_to - r_shot.lob_from) * float(t);
    r_shot.z = r_shot.sky ? SKY_LOB_HEIGHT * (1.0 - t * t)
                          : THROW_HAND_HEIGHT * (1.0 - t) + THROW_ARC_HEIGHT * std::sin(Math::PI * t);
    const Vector2 drawn_after(r_shot.pos.x, r_shot.pos.y - float(r_shot.z));
    if (drawn_after != drawn_before) {
        r_shot.rot = (drawn_after - drawn_before).angle();
        if (r_shot.sky && UtilityFunctions::randf() < SKY_LOB_EVENT_SHARE)
            emit(ShotEvent::SKY_LOB, p_index, drawn_before, drawn_after);
    }
    if (t >= 1.0) emit(ShotEvent::LOB_LANDED, p_index, r_shot.pos, r_shot.pos);
    return true;
}

void SimShots::step_gun_modifiers(ShotRecord &r_shot, int64_t p_index, double p_dt) {
    if (r_shot.seek_t > 0.0) {
        r_shot.seek_t -= p_dt;
        if (r_shot.seek_t <= 0.0) r_shot.home = SEEK_HOME;
    }
    if (r_shot.wave != 0.0 && r_shot.vel != Vector2(0, 0)) {
        // Sideways along a sine of the age, without touching the velocity.
        const double w = r_shot.wave * std::sin(WAVE_RATE * r_shot.age);
        const Vector2 n = r_shot.vel.normalized();
        r_shot.pos += Vector2(n.y, -n.x) * float(w - r_shot.wave_off);
        r_shot.wave_off = w;
    }
    if (r_shot.accel > 0.0) {
        r_shot.vel *= float(1.0 + r_shot.accel * p_dt);
        r_shot.vel = r_shot.vel.limit_length(float(ACCEL_CAP * std::max(r_shot.speed0, 1.0)));
    }
    if (r_shot.grow > 0.0) {
        r_shot.sc += r_shot.grow * p_dt;
        if (r_shot.sc > GROW_SC_MAX) r_shot.sc = GROW_SC_MAX;
        r_shot.r = GROW_R_PER_SC * r_shot.sc;
    }
    if (r_shot.mine > 0.0) {
        r_shot.vel *= float(std::pow(MINE_KEEP_PER_S, p_dt));
        r_shot.trail = -1.0;
    }
    if (r_shot.drill) {
        r_shot.drill_t -= p_dt;
        if (r_shot.drill_t <= 0.0) {
            r_shot.drill_t = DRILL_TICK;
            empty_hit(r_shot);
        }
    }
    if (r_shot.pull) emit(ShotEvent::PULL, p_index, r_shot.pos, r_shot.pos);
}

void SimShots::steer(ShotRecord &r_shot, const ShotFrame &p_frame) {
    const ShotStepArgs &args = *p_frame.args;
    const double dt = args.dt;
    if (r_shot.home > 0.0) {
        Vector2 aim;
        const bool turns = r_shot.hostile ? (aim = hero_aim(args, r_shot.pos), true)
                                          : target_aim(r_shot.target, *p_frame.enemies, &aim);
        if (turns) {
            // Homing keeps the speed, so a shot at rest stays at rest.
            const double angle = UtilityFunctions::rotate_toward(
                r_shot.vel.angle(), (aim - r_shot.pos).angle(), r_shot.home * dt);
            r_shot.vel = unit_at(angle) * r_shot.vel.length();
        }
    }
    if (r_shot.curve != 0.0) r_shot.vel = r_shot.vel.rotated(float(r_shot.curve * dt));

    if (r_shot.range > 0.0 && !r_shot.back && double(r_shot.pos.distance_to(r_shot.origin)) > r_shot.range) {
        r_shot.back = 1;
        empty_hit(r_shot);
    }
    if (r_shot.back) {
        // Swings toward the hero at 160 pixels per second or more.
        const Vector2 to = args.hc - r_shot.pos;
        const float k = float(std::min(RETURN_TURN * dt, 1.0));
        const float speed = std::max(RETURN_SPEED_MIN, r_shot.vel.length());
        r_shot.vel += (to.normalized() * speed - r_shot.vel) * k;
        if (to.length() < RETURN_ARRIVAL) r_shot.life = 0.0;
    }
}

} // namespace oskel
