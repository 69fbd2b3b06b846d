// SimEnemies' monster_pass: light monsters that the scripts keep in three packed arrays instead of the
// enemy store, stepped with the store's basic movements, flank rotation, knockback decay and contact test
// over references into their records, so the two passes cannot drift apart.
//
// A monster is 5 Vector2 (position, velocity, knockback, the scripts' separation offset, aim), 17 floats and
// 2 ints (flag word, motion). The arrays come back as updated copies; the caller's stay as they were.

#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "behaviour/pass_movement.hpp"
#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <cstdint>

namespace oskel {

using namespace godot;

namespace {

constexpr int64_t V2_STRIDE = 5;
constexpr int64_t F_STRIDE = 17;
constexpr int64_t ST_STRIDE = 2;

// Vector record entries.
enum : int64_t { V_POS, V_VEL, V_KB, V_SEP, V_AIM };
// Float record entries.
enum : int64_t {
    F_T,
    F_T2, // the counterpart of an enemy's hit_t
    F_FLASH,
    F_SQUASH,
    F_SPAWN,
    F_CD,
    F_STATE_T,
    F_SPEED,
    F_SEED,
    F_RAD,
    F_AIR,
    F_BASE_AIR,
    F_SLOW, // 0 stops the monster; the time scale of a script-driven one
    F_STUN,
    F_FACE,
    F_FLANK, // radians, used as it stands
    F_CHARGE,
};
// Integer record entries.
enum : int64_t { S_FLAGS, S_MOTION };

// The flag word: the low byte is the kind.
constexpr int32_t KIND_MASK = 0xff;
constexpr int32_t KIND_SCRIPTED = 5; // the scripts give the wanted move in `aim`
constexpr int32_t FLAG_FLY = 0x100;
constexpr int32_t FLAG_FLY_HARMLESS = 0x200; // flies and never touches
constexpr int32_t FLAG_TOUCHES = 0x400;      // required for contacts
constexpr int32_t FLAG_FIXED = 0x800;        // no contacts and no facing updates

constexpr float VELOCITY_BLEND_RATE = 7.0f;
constexpr float MIN_DIST = 0.01f;

struct MonsterFrame {
    SimEnemies &se;
    PassEvents &events;
    const CrowdCore *room;
    Vector2 hero;
    float dt;
    float tempo;
    bool alive;
    float reach;
    float blend;
    KnockbackDecay decay;
};

// Steps 7 to 10 of every monster: facing, position with the room's walls, knockback and contact.
void settle_monster(const MonsterFrame &p_frame, Vector2 *p_v, float *p_f, int32_t p_flags, int32_t p_index) {
    if (!(p_flags & FLAG_FIXED)) p_f[F_FACE] = facing_of(p_v[V_VEL].x, p_f[F_FACE]);
    const Vector2 p = p_v[V_POS] + (p_v[V_VEL] + p_v[V_KB]) * p_frame.dt + p_v[V_SEP];
    const bool fly = (p_flags & (FLAG_FLY | FLAG_FLY_HARMLESS)) != 0;
    p_v[V_POS] = settle_body(p_frame.room, p_frame.decay, p, p_f[F_RAD], fly, p_v[V_KB]);
    const bool may_touch = (p_flags & (FLAG_FLY_HARMLESS | FLAG_TOUCHES | FLAG_FIXED)) == FLAG_TOUCHES;
    if (may_touch && p_frame.alive && in_contact(p_v[V_POS], p_f[F_RAD], p_frame.hero, p_frame.reach))
        p_frame.events.add(PassCode::TOUCH, p_index);
}

void step_monster(const MonsterFrame &p_frame, Vector2 *p_v, float *p_f, int32_t *p_st, int32_t p_index) {
    const int32_t flags = p_st[S_FLAGS];
    const int32_t kind = flags & KIND_MASK;
    const float dt = p_frame.dt;
    float &stun = p_f[F_STUN];
    Vector2 &vel = p_v[V_VEL];
    const float slow = p_f[F_SLOW];
    if (kind == KIND_SCRIPTED) {
        stun = std::max(stun - dt, 0.0f);
        vel += (p_v[V_AIM] * slow - vel) * p_frame.blend;
        settle_monster(p_frame, p_v, p_f, flags, p_index);
        return;
    }
    p_f[F_T] += dt;
    p_f[F_T2] += dt;
    p_f[F_FLASH] = std::max(p_f[F_FLASH] - dt, 0.0f);
    p_f[F_SQUASH] = std::max(p_f[F_SQUASH] - dt, 0.0f);
    if (p_f[F_SPAWN] > 0) {
        p_f[F_SPAWN] -= dt;
        return;
    }
    Vector2 desired;
    if (!(stun > 0) && slow > 0) {
        const float step = slow * dt * p_frame.tempo;
        const Vector2 to_hero = p_frame.hero - p_v[V_POS];
        const float dist = to_hero.length();
        const Vector2 dir = to_hero / std::max(MIN_DIST, dist);
        BasicMover mover{
            p_frame.se,  p_f[F_CD],  p_f[F_STATE_T],  p_f[F_CHARGE], p_st[S_MOTION], p_f[F_SPEED],
            p_f[F_SEED], p_f[F_AIR], p_f[F_BASE_AIR], p_v[V_AIM],    p_f[F_SQUASH],  p_f[F_T],
            vel};
        desired = mover.move(kind, step, dist, dir, p_frame.events, p_index);
        desired = flank_rotate(desired, to_hero, dist, p_f[F_SPEED], p_f[F_FLANK]);
    }
    stun = std::max(stun - dt, 0.0f);
    vel += (desired * slow - vel) * p_frame.blend;
    settle_monster(p_frame, p_v, p_f, flags, p_index);
}

} // namespace

Array SimEnemies::monster_pass(const PackedVector2Array &p_v2, const PackedFloat32Array &p_f,
                               const PackedInt32Array &p_st, const Vector2 &p_hero, float p_dt, float p_tempo,
                               bool p_alive, float p_reach, Object *p_room) {
    // Records a short array cannot hold are not stepped; the arrays keep their sizes.
    const int64_t n = std::min({p_st.size() / ST_STRIDE, p_v2.size() / V2_STRIDE, p_f.size() / F_STRIDE});
    PassEvents &events = pass_events();
    events.clear();
    // Copies of the caller's arrays: the first write detaches each one, so it is copied once.
    PackedVector2Array v2 = p_v2;
    PackedFloat32Array f = p_f;
    PackedInt32Array st = p_st;
    if (n > 0) {
        const MonsterFrame frame{*this,
                                 events,
                                 Object::cast_to<CrowdCore>(p_room),
                                 p_hero,
                                 p_dt,
                                 p_tempo,
                                 p_alive,
                                 p_reach,
                                 std::min(VELOCITY_BLEND_RATE * p_dt, 1.0f),
                                 KnockbackDecay(p_dt)};
        Vector2 *v = v2.ptrw();
        float *fl = f.ptrw();
        int32_t *s = st.ptrw();
        for (int64_t i = 0; i < n; ++i)
            step_monster(frame, v + i * V2_STRIDE, fl + i * F_STRIDE, s + i * ST_STRIDE, int32_t(i));
    }
    Array result;
    result.resize(4);
    result[0] = v2;
    result[1] = f;
    result[2] = st;
    result[3] = events.packed_pairs();
    return result;
}

} // namespace oskel
