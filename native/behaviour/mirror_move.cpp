// Mirrored movement: a co-op client moves the enemies it receives between two position corrections, the
// way the host's passes would, without running any timer, changing any state or reporting anything. The
// special kinds ask their behaviour for a move and have everything that decides their next phase put
// back afterwards. Swarm members, which the host steps in the swarm steppers, move by the swarm rule and
// are then separated among themselves; last, the error the correction left is worked off.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/enemy_clocks.hpp"
#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "behaviour/pass_movement.hpp"
#include "behaviour/swarm_step.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"
#include "enemies/swarm_cells.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr float VELOCITY_BLEND_RATE = 7.0f;
constexpr float MIRROR_REACH = 8.0f;
constexpr float DEPTH_STEP_MUL = 0.04f; // special kinds step faster with the run depth
constexpr float MIN_DIST = 0.01f;
// Separation pushes members apart at this rate per second.
constexpr float SEPARATION_RATE = 21.0f;
// The correction error decays with this time constant and snaps in below a quarter pixel.
constexpr float NET_ERR_TIME_S = 0.15f;
constexpr float NET_ERR_SNAP_SQ = 0.0625f;
constexpr int32_t MIRROR_PHASES = 3;

// The nearest hero by squared distance, the first on ties; hero 0 when no distance compares.
Vector2 nearest_hero(const Vector2 *p_heroes, int64_t p_n, const Vector2 &p_pos) {
    Vector2 best = p_heroes[0];
    float best_sq = (p_heroes[0] - p_pos).length_squared();
    for (int64_t j = 1; j < p_n; ++j) {
        const float d_sq = (p_heroes[j] - p_pos).length_squared();
        if (d_sq < best_sq) {
            best = p_heroes[j];
            best_sq = d_sq;
        }
    }
    return best;
}

float movement_factor(const EnemyStore &p_st, size_t p_s) {
    if (p_st.stun[p_s] > 0 || p_st.freeze[p_s] > 0) return 0.0f;
    return p_st.slow[p_s] > 0 ? p_st.slow_k[p_s] : 1.0f;
}

constexpr int MIRROR_KEY_COUNT = 8;

// The kinds' phase keys of `m`, made into dictionary keys once rather than on every look-up.
struct MirrorKeys {
    const BehaviourStrings::MKeys &m = behaviour_strings().m;
    Variant key[MIRROR_KEY_COUNT] = {m.hit, m.last, m.popped, m.dest, m.fa, m.fr, m.stone, m.from};
};

// The slot's columns and `m` keys that decide a special kind's next phase.
struct MirrorSave {
    static constexpr int KEY_COUNT = MIRROR_KEY_COUNT;

    String state, anim;
    int32_t motion = 0, dmg = 0, phase = 0;
    float state_t = 0, cd = 0, cd2 = 0, anim_t = 0;
    uint32_t flags = 0;
    Vector2 aim, pos;
    bool had[KEY_COUNT] = {};
    Variant value[KEY_COUNT];

    void save(const EnemyStore &p_st, size_t p_s) {
        state = p_st.state[p_s];
        anim = p_st.anim[p_s];
        motion = p_st.motion[p_s];
        dmg = p_st.dmg[p_s];
        phase = p_st.phase[p_s];
        state_t = p_st.state_t[p_s];
        cd = p_st.cd[p_s];
        cd2 = p_st.cd2[p_s];
        anim_t = p_st.anim_t[p_s];
        flags = p_st.flags[p_s];
        aim = p_st.aim[p_s];
        pos = p_st.pos[p_s];
        const Dictionary &m = p_st.m[p_s];
        const Variant *keys = engine_names<MirrorKeys>().key;
        for (int k = 0; k < KEY_COUNT; ++k) {
            had[k] = m.has(keys[k]);
            if (had[k]) value[k] = m[keys[k]];
        }
    }

    // The state string goes back as it stood, without the setter: motion comes back from its own copy.
    void restore(EnemyStore &p_st, size_t p_s) const {
        p_st.state[p_s] = state;
        p_st.anim[p_s] = anim;
        p_st.motion[p_s] = motion;
        p_st.dmg[p_s] = dmg;
        p_st.phase[p_s] = phase;
        p_st.state_t[p_s] = state_t;
        p_st.cd[p_s] = cd;
        p_st.cd2[p_s] = cd2;
        p_st.anim_t[p_s] = anim_t;
        p_st.flags[p_s] = flags;
        p_st.aim[p_s] = aim;
        p_st.pos[p_s] = pos;
        Dictionary &m = p_st.m[p_s];
        const Variant *keys = engine_names<MirrorKeys>().key;
        for (int k = 0; k < KEY_COUNT; ++k) {
            if (had[k])
                m[keys[k]] = value[k];
            else
                m.erase(keys[k]);
        }
    }
};

// One call's shared values.
struct MirrorFrame {
    PassFrame pass;
    const Vector2 *heroes;
    int64_t hero_n;
    float depth;
    int32_t phase;
    float swarm_blend;
};

void brain_move(SimEnemies &p_se, MirrorFrame &p_frame, int32_t p_slot, int32_t p_index,
                int32_t p_prev_motion, const Vector2 &p_hero, float p_m) {
    EnemyStore &st = p_frame.pass.store;
    const size_t s = size_t(p_slot);
    const Vector2 to_hero = p_hero - st.pos[s];
    const float dist = to_hero.length();
    const Vector2 dir = to_hero / std::max(MIN_DIST, dist);
    Vector2 want;
    if (p_m > 0) {
        const int32_t ai = st.ai[s];
        if (ai >= BEHAVIOUR_FIRST_NAMED && ai <= BEHAVIOUR_LAST_NAMED) {
            const float step = p_frame.pass.dt * p_m * (1.0f + DEPTH_STEP_MUL * p_frame.depth);
            p_se.think_mirrored(p_slot, p_index, want, step, p_hero, dist, dir, p_frame.pass.events);
            // think may write `m`, and a value it drops may have been the last hold on this enemy.
            if (!st.is_live(p_slot)) return;
        } else {
            int32_t motion = st.motion[s];
            BasicMover mover{p_se,         st.cd[s],   st.state_t[s], st.charge[s],  motion,
                             st.speed[s],  st.seed[s], st.air[s],     st.def_air[s], st.aim[s],
                             st.squash[s], st.t[s],    st.vel[s]};
            want = mover.mirrored(ai, p_prev_motion, dist, dir);
        }
    }
    want = flank_rotate(want, to_hero, dist, st.speed[s], p_frame.pass.depth_blend * flank_angle(st.seed[s]));
    want = steer_move(p_frame.pass, p_slot, want);
    st.vel[s] += (want * p_m - st.vel[s]) * p_frame.pass.blend;
    integrate_move(p_frame.pass, p_slot);
}

void swarm_move(MirrorFrame &p_frame, int32_t p_slot, const Vector2 &p_hero, float p_m) {
    EnemyStore &st = p_frame.pass.store;
    const size_t s = size_t(p_slot);
    Vector2 h;
    if (st.swarm[s] == 2 || st.swarm[s] == 3) {
        h = st.aim[s];
    } else {
        // `aim` is the member's place relative to the hero.
        const Vector2 v = (p_hero + st.aim[s]) - st.pos[s];
        const float length = v.length();
        if (length > SWARM_GOAL_REACHED) h = v / length;
    }
    const bool fly = (st.flags[s] & EnemyFlags::FLY) != 0;
    CrowdCore *room = p_frame.pass.room;
    if (!fly && room && h != Vector2(0, 0)) {
        // The detour side is probed every third call and held in between.
        if (p_slot % MIRROR_PHASES == p_frame.phase)
            st.charge[s] = swarm_detour_angle(*room, st.pos[s], h, st.seed[s]);
        if (st.charge[s] != 0) h = h.rotated(st.charge[s]);
    }
    const Vector2 want = h * st.speed[s] * p_m;
    st.vel[s] += (want - st.vel[s]) * p_frame.swarm_blend;
    const Vector2 vel = st.vel[s];
    if (p_m > 0) st.face[s] = facing_of(vel.x, st.face[s]);
    Vector2 next = st.pos[s] + (st.kb[s] + vel) * p_frame.pass.dt;
    if (!fly && room && !room->walkable(next))
        next = room->resolve(next, BODY_RESOLVE_SHARE * st.r[s], false);
    st.pos[s] = next;
    st.kb[s] = p_frame.pass.decay.apply(st.kb[s], false);
    pick_anim(st, p_slot);
}

void separate_swarm(SimEnemies::MirrorBuffers &p_buffers, EnemyStore &p_st, CrowdCore *p_room, float p_dt,
                    int32_t p_phase) {
    const std::vector<int32_t> &swarm = p_buffers.swarm;
    SwarmCellIndex &cells = p_buffers.cells;
    cells.begin(swarm.size());
    for (size_t j = 0; j < swarm.size(); ++j)
        cells.add(swarm_cell_key(p_st.pos[size_t(swarm[j])]), int32_t(j));

    const float rate = SEPARATION_RATE * p_dt;
    for (const int32_t slot : swarm) {
        const size_t s = size_t(slot);
        if (slot % MIRROR_PHASES != p_phase || p_st.spawn[s] > 0) continue;
        const Vector2 p = p_st.pos[s];
        const float r_s = p_st.r[s];
        const uint32_t fly = p_st.flags[s] & EnemyFlags::FLY;
        const int64_t cx = swarm_cell(p.x - SWARM_CELL_HALF_PX), cy = swarm_cell(p.y - SWARM_CELL_HALF_PX);
        Vector2 push;
        const auto push_from = [&](int32_t p_member) {
            const size_t o = size_t(swarm[size_t(p_member)]);
            if (o == s || (p_st.flags[o] & EnemyFlags::FLY) != fly) return;
            const Vector2 d = p - p_st.pos[o];
            const float d_sq = d.length_squared();
            const float reach = SWARM_SEPARATION_REACH * (r_s + p_st.r[o]);
            if (!(d_sq > SWARM_SEPARATION_MIN_SQ && d_sq < reach * reach)) return;
            const float length = std::sqrt(d_sq);
            push += (d / length) * (reach - length) * rate;
        };
        for (int64_t dy = 0; dy < 2; ++dy) {
            for (int64_t dx = 0; dx < 2; ++dx) cells.for_each_in(swarm_cell_key(cx + dx, cy + dy), push_from);
        }
        const float push_len = push.length();
        if (push_len > SWARM_SEPARATION_MAX_PX) push = push * SWARM_SEPARATION_MAX_PX / push_len;
        const Vector2 next = p + push;
        if (!fly && p_room && !p_room->walkable(next))
            p_st.pos[s] = p_room->resolve(next, BODY_RESOLVE_SHARE * r_s, false);
        else
            p_st.pos[s] = next;
    }
}

// Every live enemy of the list, dead-flagged or owned by the host too, closes on its corrected position.
void smooth_net_error(const Array &p_enemies, EnemyStore &p_st, float p_dt) {
    const float k = std::min(1.0f, p_dt / NET_ERR_TIME_S);
    const int64_t n = p_enemies.size();
    for (int64_t i = 0; i < n; ++i) {
        const int32_t slot = live_enemy_slot(p_st, p_enemies[i]);
        if (slot == 0) continue;
        const size_t s = size_t(slot);
        const Vector2 e = p_st.net_err[s];
        if (e == Vector2(0, 0)) continue;
        p_st.pos[s] += e * k;
        p_st.net_err[s] = e - e * k;
        if (p_st.net_err[s].length_squared() < NET_ERR_SNAP_SQ) {
            p_st.pos[s] += p_st.net_err[s];
            p_st.net_err[s] = Vector2(0, 0);
        }
    }
}

} // namespace

bool SimEnemies::think_mirrored(int32_t p_slot, int32_t p_index, Vector2 &r_move, float p_dt,
                                const Vector2 &p_hero, float p_dist, const Vector2 &p_dir,
                                PassEvents &p_scratch) {
    EnemyStore &st = enemy_store();
    MirrorSave saved;
    saved.save(st, size_t(p_slot));
    p_scratch.clear();
    bool skip = false;
    mirror_run = true;
    const bool result =
        think(p_slot, p_index, p_scratch, r_move, skip, p_dt, p_hero, p_dist, p_dir, MIRROR_REACH);
    mirror_run = false;
    if (st.is_live(p_slot)) saved.restore(st, size_t(p_slot));
    return result;
}

void SimEnemies::mirror_move(const Array &p_enemies, const PackedVector2Array &p_heroes, float p_dt,
                             int64_t p_depth, Object *p_room) {
    CrowdCore *room = Object::cast_to<CrowdCore>(p_room);
    if (p_heroes.is_empty()) return;
    ++mirror_tick;
    asleep_cache = -1;
    if (p_enemies.is_empty()) {
        crowd = nullptr;
        pass_enemies = nullptr;
        return;
    }
    crowd = room;
    pass_enemies = &p_enemies;

    EnemyStore &store = enemy_store();
    PassEvents scratch; // think's events are dropped; it takes storage only from a kind that reports
    MirrorFrame frame{PassFrame{*this, store, scratch, room, room && room->field_on(), Vector2(), p_dt, 1.0f,
                                std::clamp(0.5f * float(p_depth), 0.0f, 1.0f), MIRROR_REACH, false,
                                std::min(VELOCITY_BLEND_RATE * p_dt, 1.0f), KnockbackDecay(p_dt)},
                      packed_read(p_heroes),
                      p_heroes.size(),
                      float(p_depth),
                      int32_t(mirror_tick % MIRROR_PHASES),
                      std::min(SWARM_BLEND_RATE * p_dt, 1.0f)};
    mirror.swarm.clear();
    mirror.cells.clear();

    const int64_t n = p_enemies.size();
    for (int64_t i = 0; i < n; ++i) {
        const int32_t slot = live_enemy_slot(store, p_enemies[i]);
        if (slot == 0 || (store.flags[size_t(slot)] & EnemyFlags::DEAD) || !net_local(slot)) continue;
        const size_t s = size_t(slot);
        const bool member = store.swarm[s] > 0;
        if (member) mirror.swarm.push_back(slot);
        const int32_t previous = store.prev_motion[s];
        store.prev_motion[s] = store.motion[s];
        if (store.spawn[s] > 0) continue;
        const Vector2 hero = nearest_hero(frame.heroes, frame.hero_n, store.pos[s]);
        const float m = movement_factor(store, s);
        if (member)
            swarm_move(frame, slot, hero, m);
        else
            brain_move(*this, frame, slot, int32_t(i), previous, hero, m);
    }
    crowd = nullptr;
    pass_enemies = nullptr;

    // think may have dropped the last hold on a member listed earlier.
    mirror.swarm.erase(std::remove_if(mirror.swarm.begin(), mirror.swarm.end(),
                                      [&store](int32_t p_slot) { return !store.is_live(p_slot); }),
                       mirror.swarm.end());
    if (mirror.swarm.size() >= 2) separate_swarm(mirror, store, room, p_dt, frame.phase);
    smooth_net_error(p_enemies, store, p_dt);
}

bool SimEnemies::MirrorBuffers::validate() const {
    return cells.validate(swarm.size());
}

} // namespace oskel
