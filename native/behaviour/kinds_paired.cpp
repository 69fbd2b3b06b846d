// Paired and watching kinds: the seraph pairs with another seraph of the pass and circles the hero opposite
// it; the hulk watches every hero and reports one that stands still near it.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

// A pair sits on opposite ends of this ellipse around the hero, turning with game time.
constexpr double SERAPH_ORBIT_X = 88.0, SERAPH_ORBIT_Y = 70.0, SERAPH_ORBIT_TURN = 0.45;
constexpr float SERAPH_ORBIT_NEAR_PX = 4.0f;
constexpr float SERAPH_HOLD_APART_PX = 60.0f, SERAPH_HOLD_S = 1.3f;
// The hulk: its watch ring and how slow a hero must be to count as standing.
constexpr int32_t HULK_WATCHED_MAX = 4;
constexpr float HULK_WATCH_PX = 160.0f, HULK_STILL_PX_PER_S = 30.0f, HULK_STILL_S = 1.2f;
constexpr float HULK_STILL_AGAIN = -3.0f;
constexpr double HULK_TOLL_EVERY_S = 5.0;
constexpr float HULK_FIRST_TOLL = 0.7f;

namespace {

// The slot of a partner that still counts: a ref to a live slot of the same generation, not dead. A stale
// ref, one whose slot was released and perhaps reused, is no partner. 0 when none.
int32_t partner_slot(const EnemyStore &p_store, const Variant &p_value) {
    const EnemyRef *ref = as_enemy_ref(p_value);
    if (!ref || !ref->is_valid_in(p_store)) return 0;
    const int32_t p = ref->slot();
    return (p_store.flags[size_t(p)] & EnemyFlags::DEAD) ? 0 : p;
}

// The mate of this step: the stored partner while it counts, else the first free seraph of the pass, which
// is then paired with this one. Mirrored runs find and follow a partner but write no "mate".
int32_t resolve_mate(KindCtx &c) {
    EnemyStore &store = c.store;
    const BehaviourStrings &bs = behaviour_strings();
    const StringName &key = bs.m.mate;
    Dictionary m = store.m[size_t(c.slot)];
    const int32_t stored = partner_slot(store, m.get(key, Variant()));
    if (stored != 0) return stored;

    Variant found;
    int32_t mate = 0;
    if (c.se.pass_enemies) {
        const Array &enemies = *c.se.pass_enemies;
        const int64_t n = enemies.size();
        for (int64_t i = 0; i < n; ++i) {
            const Variant &e = enemies[i];
            const int32_t q = partner_slot(store, e);
            if (q == 0 || q == c.slot || store.kind[size_t(q)] != bs.kind.seraph) continue;
            const Variant theirs = store.m[size_t(q)].get(key, Variant());
            if (theirs.get_type() != Variant::NIL) {
                const EnemyRef *ref = as_enemy_ref(theirs);
                if (!ref || ref->slot() != c.slot) continue;
            }
            found = e;
            mate = q;
            break;
        }
        // The partner stores this seraph's own element of the pass.
        if (mate != 0 && !c.se.mirror_run && c.index >= 0 && c.index < n) {
            const EnemyRef *me = as_enemy_ref(enemies[c.index]);
            if (me && me->slot() == c.slot) {
                Dictionary theirs = store.m[size_t(mate)];
                theirs[key] = enemies[c.index];
            }
        }
    }
    if (!c.se.mirror_run) m[key] = found;
    return mate;
}

void seraph_orbit(KindCtx &c, int32_t p_mate) {
    const size_t s = size_t(c.slot);
    const double side = c.store.seed[size_t(p_mate)] > c.store.seed[s] ? 0.0 : Math::PI;
    const double a = SERAPH_ORBIT_TURN * c.se.now_time + side;
    const Vector2 target =
        c.hero + Vector2(float(SERAPH_ORBIT_X * std::cos(a)), float(SERAPH_ORBIT_Y * std::sin(a)));
    const Vector2 v = target - c.store.pos[s];
    if (v.length() > SERAPH_ORBIT_NEAR_PX)
        c.move = v.limit_length(c.speed);
    else
        stand_still(c);
}

} // namespace

void step_seraph(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 3.0f, 2.6f);
    const int32_t mate = resolve_mate(c);
    if (in_state(c, st.hold)) {
        charge_ramp(c, SERAPH_HOLD_S);
        stand_still(c);
        if (timed_out(c)) {
            enter_state(c, st.up, 0.0f);
            c.store.charge[s] = 0.0f;
            random_cooldown(c, 3.0f, 4.0f);
        }
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    if (mate == 0) {
        if (c.store.cd[s] <= 0.0f && c.dist < 180.0f) {
            random_cooldown(c, 2.4f, 3.2f);
            emit(c, KindCode::SERAPH_SOLO_FIRE);
        }
        band(c, 80.0f, 120.0f, 1.0f, 0.5f);
        return;
    }
    const size_t p = size_t(mate);
    // Only the lower seed starts a hold, for both; equal seeds never hold.
    if (c.store.cd[s] <= 0.0f && c.store.seed[p] > c.store.seed[s] &&
        c.store.pos[s].distance_to(c.store.pos[p]) > SERAPH_HOLD_APART_PX && in_state(c, st.up) &&
        c.store.state[p] == st.up) {
        enter_state(c, st.hold, SERAPH_HOLD_S);
        if (!c.se.mirror_run) {
            c.store.set_state(mate, st.hold);
            c.store.state_t[p] = SERAPH_HOLD_S;
        }
        emit(c, KindCode::SERAPH_HOLD);
        stand_still(c);
        return;
    }
    seraph_orbit(c, mate);
}

namespace {

// One watched hero: reports it once it has stood still near the hulk long enough, then again after the
// standing time has climbed back from below zero.
void watch_hero(KindCtx &c, const Vector2 &p_hero, int32_t p_id) {
    HeroWatch &w = c.store.hero_watch[size_t(c.slot)];
    const float moved = p_hero.distance_to(w.last_pos[p_id]);
    w.last_pos[p_id] = p_hero;
    float t;
    if (p_hero.distance_to(c.store.pos[size_t(c.slot)]) < HULK_WATCH_PX &&
        moved < HULK_STILL_PX_PER_S * c.dt) {
        t = w.still_t[p_id] + c.dt;
    } else {
        t = w.still_t[p_id] - 2.0f * c.dt;
        if (!(t > 0.0f)) t = 0.0f;
    }
    if (t >= HULK_STILL_S) {
        w.still_t[p_id] = HULK_STILL_AGAIN;
        emit(c, KindCode::HULK_STILL_BASE + p_id);
    } else {
        w.still_t[p_id] = t;
    }
}

// The heroes of the frame by id, at most four with ids 0-3; a single player is the pass hero as id 0.
void watch_heroes(KindCtx &c) {
    const SimEnemies &se = c.se;
    const int32_t n = se.hero_count();
    if (n < 2) {
        watch_hero(c, c.hero, 0);
        return;
    }
    const Vector2 *pos = packed_read(se.hero_pos);
    const int32_t *ids = packed_read(se.hero_idx);
    int32_t watched = 0;
    for (int32_t i = 0; i < n && watched < HULK_WATCHED_MAX; ++i) {
        const int32_t id = ids[i];
        if (id < 0 || id >= HULK_WATCHED_MAX) continue;
        watch_hero(c, pos[i], id);
        ++watched;
    }
}

} // namespace

void step_hulk(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const float toll_every = float(double(c.store.def[s].get(bs.def.toll_every, HULK_TOLL_EVERY_S)));
    if (in_state(c, bs.state.toll)) {
        play_once_clip(c, c.store.kind[s] + bs.clip.toll_suffix, (1.2f - c.store.state_t[s]) * 0.8f / 1.2f);
        charge_ramp(c, 1.2f);
        stand_still(c);
        if (timed_out(c)) enter_state(c, bs.state.rest, 0.5f);
        return;
    }
    if (in_state(c, bs.state.rest)) {
        play_once_clip(c, c.store.kind[s] + bs.clip.toll_suffix, 0.8f);
        stand_still(c);
        if (timed_out(c)) {
            return_to_up(c);
            c.store.charge[s] = 0.0f;
            c.store.cd[s] = toll_every;
        }
        return;
    }
    if (c.first) c.store.cd[s] = HULK_FIRST_TOLL * toll_every;
    face_hero(c);
    c.store.cd[s] -= c.dt;
    watch_heroes(c);
    if (c.store.cd[s] <= 0.0f && c.dist < 150.0f) {
        enter_state(c, bs.state.toll, 1.2f);
        emit(c, KindCode::HULK_TOLL);
        stand_still(c);
    } else {
        approach(c);
    }
}

} // namespace oskel
