// The movement modes of ActClock: a MoveSpec, the enemy's columns and the hero position give the velocity
// that step() hands back to the scripts. Every mode is a pure function of these except the circle mode
// (its timer and side, shared by both specs of the entry) and the walk mode (its time left).

#include "behaviour/act_clock.hpp"

#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

constexpr float MIN_AIM_DISTANCE = 0.01f; // below this the hero counts as standing on the enemy
constexpr float FACE_DEAD_ZONE = 3.0f;    // pixels of horizontal offset before the enemy turns
constexpr float OFFSET_MIN_DISTANCE = 0.01f;
constexpr float CIRCLE_SIDE_WEIGHT = 0.8f;
constexpr float CIRCLE_MIN_LENGTH = 0.0001f;
constexpr double CIRCLE_MIN_SECONDS = 1.6;
constexpr double CIRCLE_MAX_SECONDS = 3.0;
constexpr float WALK_MIN_SECONDS = 0.15f; // the walk closes at most distance / this per second

// Path parameters, by position in MoveSpec::params.
namespace PathParam {
constexpr size_t HERO_BLEND = 0;
constexpr size_t HERO_DISTANCE = 1;
constexpr size_t FIXED_X = 2, FIXED_Y = 3;
constexpr size_t X_AMP = 4, X_FREQ = 5;
constexpr size_t Y_AMP = 6, Y_FREQ = 7;
constexpr size_t Y_OFFSET = 8, X_OFFSET = 9;
constexpr size_t PHASE = 10;
constexpr size_t RAMP_AMP = 11, RAMP_TIME = 12;
constexpr size_t ACTION_CLOCK = 13;
constexpr size_t X_MIN = 14, X_MAX = 15;
constexpr size_t Y_MIN = 16, Y_MAX = 17;
constexpr size_t SPEED_FACTOR = 18;
constexpr size_t GAIN = 19;
constexpr size_t DEAD_ZONE = 20;
constexpr size_t SPEED_CAP = 21;
constexpr size_t COUNT = 22;
} // namespace PathParam

constexpr float PATH_ACTION_CLOCK_ABOVE = 0.5f;

// v, shortened to p_max when longer.
static Vector2 capped(const Vector2 &p_v, float p_max) {
    return p_v.length() > p_max ? p_v.normalized() * p_max : p_v;
}

// The face column: 1 looking right, -1 looking left; unchanged within the dead zone.
static void face_along(float &r_face, float p_dx) {
    if (p_dx > FACE_DEAD_ZONE)
        r_face = 1.0f;
    else if (p_dx < -FACE_DEAD_ZONE)
        r_face = -1.0f;
}

static Vector2 path_velocity(const ActEntry &p_entry, const std::vector<float> &p_params,
                             const Vector2 &p_pos, const Vector2 &p_hero, const Vector2 &p_dir, float p_speed,
                             float p_clock) {
    if (p_params.size() < PathParam::COUNT) return Vector2();
    const float *p = p_params.data();
    using namespace PathParam;
    const Vector2 anchor = p_hero - p_dir * p[HERO_DISTANCE];
    const Vector2 centre = anchor * p[HERO_BLEND] + Vector2(p[FIXED_X], p[FIXED_Y]) * (1.0f - p[HERO_BLEND]);
    const float tau = p[ACTION_CLOCK] > PATH_ACTION_CLOCK_ABOVE ? p_entry.act_t : p_clock;
    // The amplitude ramp runs on the action time whichever clock drives the wave.
    float amp = 1.0f;
    if (p[RAMP_TIME] > 0.0f)
        amp = 1.0f + (p[RAMP_AMP] - 1.0f) * std::clamp(p_entry.act_t / p[RAMP_TIME], 0.0f, 1.0f);
    float x = centre.x + p[X_OFFSET] + p[X_AMP] * amp * float(std::cos(double(tau * p[X_FREQ] + p[PHASE])));
    float y = centre.y + p[Y_OFFSET] + p[Y_AMP] * amp * float(std::sin(double(tau * p[Y_FREQ] + p[PHASE])));
    if (p[X_MAX] > p[X_MIN]) x = std::clamp(x, p[X_MIN], p[X_MAX]);
    if (p[Y_MAX] > p[Y_MIN]) y = std::clamp(y, p[Y_MIN], p[Y_MAX]);
    const Vector2 v = Vector2(x, y) - p_pos;
    const float len = v.length();
    const float cap = p[SPEED_CAP] > 0.0f ? p[SPEED_CAP] : p_speed * p[SPEED_FACTOR];
    if (!(len > std::max(MIN_AIM_DISTANCE, p[DEAD_ZONE]))) return Vector2();
    return v / len * std::min(p[GAIN] * len, cap);
}

Vector2 spec_velocity(ActEntry &r_entry, const MoveSpec &p_spec, EnemyStore &r_store, int32_t p_slot,
                      float p_dt, const Vector2 &p_hero) {
    const size_t s = size_t(p_slot);
    const Vector2 pos = r_store.pos[s];
    const float speed = r_store.speed[s];
    float &face = r_store.face[s];
    const Vector2 to_hero = p_hero - pos;
    const float dist = to_hero.length();
    const Vector2 dir = to_hero / std::max(MIN_AIM_DISTANCE, dist);
    const Vector2 side(dir.y, -dir.x);

    if (p_spec.face == FaceRule::TOWARD_HERO)
        face_along(face, to_hero.x);
    else if (p_spec.face == FaceRule::RIGHT)
        face = 1.0f;

    switch (p_spec.mode) {
    case MoveMode::NONE:
        return Vector2();
    case MoveMode::CHASE:
        return dist > p_spec.b ? dir * speed * p_spec.a : Vector2();
    case MoveMode::BAND:
        // The approach test comes first, so an inner distance beyond the outer one never retreats.
        if (dist > p_spec.c) return dir * speed * p_spec.a;
        if (dist < p_spec.b) return -dir * speed * p_spec.d;
        return Vector2();
    case MoveMode::OFFSET: {
        const Vector2 v = p_hero + Vector2(p_spec.b, p_spec.c) - pos;
        if (p_spec.face == FaceRule::TOWARD_TARGET) face_along(face, v.x);
        const float len = v.length();
        if (!(len > OFFSET_MIN_DISTANCE)) return Vector2();
        return v / len * std::min(p_spec.d * len, speed * p_spec.a);
    }
    case MoveMode::CONSTANT:
        return Vector2(p_spec.a, p_spec.b);
    case MoveMode::CIRCLE: {
        r_entry.circle_timer -= p_dt;
        if (r_entry.circle_timer <= 0.0f) {
            r_entry.circle_timer =
                float(UtilityFunctions::randf_range(CIRCLE_MIN_SECONDS, CIRCLE_MAX_SECONDS));
            r_entry.circle_sign = UtilityFunctions::randf() < 0.5 ? 1.0f : -1.0f;
        }
        Vector2 q = side * (CIRCLE_SIDE_WEIGHT * r_entry.circle_sign);
        if (dist > p_spec.c)
            q += dir;
        else if (dist < p_spec.b)
            q -= dir;
        if (!(q.length() > CIRCLE_MIN_LENGTH)) return Vector2();
        return q.normalized() * speed * p_spec.a;
    }
    case MoveMode::POINT:
        return capped((Vector2(p_spec.b, p_spec.c) - pos) * p_spec.d, speed * p_spec.a);
    case MoveMode::PATH:
        return path_velocity(r_entry, p_spec.params, pos, p_hero, dir, speed, r_store.t[s]);
    case MoveMode::STRAFE: {
        const float cap = p_spec.params.empty() ? speed : speed * p_spec.params[0];
        const float sign = std::sin(double(r_store.t[s] * p_spec.d)) < 0.0 ? -1.0f : 1.0f;
        const Vector2 v = side * (sign * p_spec.c) + dir * (p_spec.b * (dist - p_spec.a));
        return capped(v, cap);
    }
    case MoveMode::WALK:
        r_entry.walk_left -= p_dt;
        return (r_entry.walk_to - pos) / std::max(WALK_MIN_SECONDS, r_entry.walk_left);
    default:
        return Vector2(); // an unknown mode stands still; the facing rule above still applies
    }
}

} // namespace oskel
