// GunMechCore's step: ropes, stuck charges, vortexes and tornadoes, each pool in slot order, all appending
// to one event list. All vector arithmetic is in 32-bit floats; only `clock` is kept in double.

#include "combat/gun_mech_core.hpp"

#include "combat/gun_mech_rules.hpp"
#include "core/saturate.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Ropes.
constexpr float ROPE_SCAN_EVERY = 0.16f; // the timer is set to this, not advanced by it
// A rope shorter than this cuts nothing in a scan, which also keeps the division by its length in
// scan_rope away from zero.
constexpr float ROPE_MIN_LENGTH = 4.0f;
constexpr float ROPE_REACH_PAD = 8.0f;
constexpr float ROPE_TOUCH_PAD = 3.0f;
constexpr int32_t ROPE_HITS_PER_SCAN = 5;
// Longer than one scan interval and shorter than two: at ordinary step lengths, an enemy resting
// on the rope is cut at one scan, skipped at the next and cut again at the one after.
constexpr float ROPE_HIT_MEMORY = 0.28f;
constexpr float ROPE_LIVED = 0.12f; // a rope this old ends with value 1

// Vortexes.
constexpr float VORTEX_PULSE_EVERY = 0.4f;
constexpr float VORTEX_REACH = 1.6f;    // times r: the drag's reach
constexpr float VORTEX_COLLAPSE = 0.9f; // times r: who the collapse pulls
constexpr float VORTEX_PULSE_HEIGHT = 0.7f;
// Speeds added per unit of falloff times drag. At full strength and falloff 1, a step of 1/60 s
// has drag 8/60 = 0.133, so it adds about 12 sideways and 20 inward.
constexpr float VORTEX_SWIRL = 90.0f;
constexpr float VORTEX_INWARD = 150.0f;
constexpr float VORTEX_FADE_IN = 5.0f;  // strength reaches 1 after 0.2 s ...
constexpr float VORTEX_FADE_OUT = 2.5f; // ... and fades over the last 0.4 s
constexpr float COLLAPSE_VALUE = 0.8f;
constexpr float PULSE_VALUE = 0.5f;

// Tornadoes.
constexpr float TORNADO_REACH = 1.6f;
constexpr float TORNADO_FADE_IN = 4.0f;  // 0.25 s
constexpr float TORNADO_FADE_OUT = 3.0f; // the last 1/3 s
constexpr float RETARGET_EVERY = 0.5f;
constexpr float CANDIDATE_RANGE_SQ = 200.0f * 200.0f;
constexpr float CLUSTER_RANGE_SQ = 40.0f * 40.0f;
constexpr float SCORE_PER_PX = 0.02f; // a nearer cluster wins over a slightly denser far one
constexpr float CHASE_STOP = 6.0f;
constexpr float CHASE_EASE = 30.0f;      // full speed from this distance on
constexpr double WANDER_TURN_RATE = 0.7; // the wander hash changes every 1/0.7 s
constexpr float WANDER_TURN = 3.0f;      // turn rate between -1.5 and 1.5 radians per second
constexpr float WANDER_SPEED = 0.6f;
constexpr float STEER = 2.0f;
constexpr float DRAG_BASE = 0.3f;
constexpr float DRAG_SWIRL = 0.5f;
constexpr float DRAG_SCALE = 8.0f; // both whirls' drag is scaled by dt x 8 x strength

// Is |v| > p_limit, for v of squared length p_d2, when the compared length is max(|v|, p_floor)? Exact
// through squares for limits at or above the floor; a NaN limit never rejects, as the plain comparison.
inline bool beyond(float p_d2, float p_limit, float p_floor = 0.0f) {
    // The floor test comes first because squaring would lose a negative limit's sign. With limit
    // 0.5 and floor 1 even a zero vector is beyond, since its compared length is 1.
    return p_limit < p_floor || p_d2 > p_limit * p_limit;
}

// Is max(|v|, p_floor) < p_limit?
inline bool within(float p_d2, float p_limit, float p_floor = 0.0f) {
    // Strict, so a vector exactly at the limit is neither within nor beyond: limit 5 and squared
    // length 25 fail both tests. A NaN limit accepts nothing here.
    return p_limit > p_floor && p_d2 < p_limit * p_limit;
}

inline float clamp01(float p_v) {
    return std::clamp(p_v, 0.0f, 1.0f);
}

// The fade-in, then the fade-out over the last 1/fade_out seconds.
inline float whirl_strength(float p_secs, float p_left, float p_fade_in, float p_fade_out) {
    // Total minus remaining time is the time elapsed. A 2 s vortex with 1.9 s left has s = 0.1 x 5
    // = 0.5; with 0.2 s left the fade-in is capped at 1 and the fade-out gives 0.5. In a whirl
    // short enough for both fades to overlap, the factors multiply.
    float s = std::min((p_secs - p_left) * p_fade_in, 1.0f);
    const float out = p_fade_out * p_left;
    if (out < 1.0f) s *= out;
    return s;
}

} // namespace

// Events last for one step: they are cleared even when nothing is busy, so a false return leaves
// an empty list, and the clock stands still. The pool order fixes the event order, and vortexes
// change velocities before tornadoes add theirs.
bool GunMechCore::step_native(double p_dt, const Vector2 &p_hc) {
    events.clear();
    if (!busy()) return false;
    clock += p_dt;
    const float dt = float(p_dt);
    EnemyStore &store = enemy_store();
    step_ropes(dt, p_hc, store);
    step_stuck(dt, store);
    step_vortexes(dt, store);
    step_tornadoes(dt, store);
    return true;
}

// Appends one flat record of fixed length, so a reader must step by FLOATS. The two vectors change
// meaning with the kind: both rope ends for ROPE_ENDED, contact point and normal for ROPE_CUT,
// position and velocity for TORNADO_MOVED. Integers pass through float, which is exact up to
// 16,777,216.
void GunMechCore::emit(int32_t p_kind, int32_t p_slot, int32_t p_target, const Vector2 &p_xy,
                       const Vector2 &p_uv, float p_value) {
    const float record[GunMechEvent::FLOATS] = {float(p_kind), float(p_slot), float(p_target), p_xy.x,
                                                p_xy.y,        p_uv.x,        p_uv.y,          p_value};
    events.insert(events.end(), record, record + GunMechEvent::FLOATS);
}

void GunMechCore::step_ropes(float p_dt, const Vector2 &p_hc, const EnemyStore &p_store) {
    for (size_t i = 0; i < ropes.size(); ++i) {
        GunRope &rope = ropes[i];
        if (!rope.active) continue;
        const int32_t slot = int32_t(i);
        Vector2 b;
        const bool has_b = live_shot_pos(rope.b_slot, rope.b_gen, &b);
        Vector2 a = p_hc;
        // An `a_slot` of 0 ties this end to `p_hc` instead of a shot, so that end cannot be lost.
        const bool has_a = rope.a_slot == 0 || live_shot_pos(rope.a_slot, rope.a_gen, &a);
        // Taken before the age advances, so an ending rope is judged by its age after the previous
        // step.
        const float lived = rope.age >= ROPE_LIVED ? 1.0f : 0.0f;
        // When end a is gone the event carries b's position twice. When only b is gone it carries
        // the fresh a and the last stored b, because live_shot_pos writes its result only on
        // success.
        if (!has_a) {
            if (has_b) rope.b_pos = b;
            rope.active = 0;
            emit(GunMechEvent::ROPE_ENDED, slot, 0, rope.b_pos, rope.b_pos, lived);
            continue;
        }
        if (!has_b) {
            rope.a_pos = a;
            rope.active = 0;
            emit(GunMechEvent::ROPE_ENDED, slot, 0, rope.a_pos, rope.b_pos, lived);
            continue;
        }
        rope.a_pos = a;
        rope.b_pos = b;
        rope.tick -= p_dt;
        rope.age += p_dt;
        if (rope.tick > 0.0f) continue;
        // Time overshot is dropped, so a long step yields one scan and no catch-up scans. The age
        // has already advanced, and the hit memory is compared against that new age.
        rope.tick = ROPE_SCAN_EVERY;
        scan_rope(slot, rope, p_store);
    }
}

// Each enemy passes a cheap circle test around the rope's midpoint, then an exact distance test
// against the segment, then the memory of recent cuts. Only an enemy that passes all three is
// recorded and reported.
void GunMechCore::scan_rope(int32_t p_slot, GunRope &r_rope, const EnemyStore &p_store) {
    const Vector2 a = r_rope.a_pos;
    const Vector2 d = r_rope.b_pos - a;
    const float length = d.length();
    if (length < ROPE_MIN_LENGTH) return;
    const float reach = 0.5f * length + ROPE_REACH_PAD;
    const Vector2 mid = (a + r_rope.b_pos) / 2.0f;
    const Vector2 n = d / length;
    // The direction turned a quarter: a rope running towards +x has the normal (0, -1).
    const Vector2 normal(n.y, -n.x);
    const float denom = std::max(length * length, 1.0f);

    const GunEnemyColumns columns(p_store);
    const Vector2 *pos = p_store.pos.data();
    const float *radius = p_store.r.data();
    const uint32_t *generations = p_store.generation.data();
    int32_t hits = 0;
    // The cap counts new cuts only. Remembered enemies do not use it up, so a crowded rope can
    // reach higher slots in a later scan.
    for (int32_t j = ENEMY_FIRST_SLOT; j < columns.count && hits < ROPE_HITS_PER_SCAN; ++j) {
        if (!columns.eligible(j)) continue;
        const Vector2 p = pos[j];
        const float r = radius[j];
        if (beyond((p - mid).length_squared(), reach + r)) continue;
        // The body's centre sits r above the feet; q is the rope's point nearest to it.
        const Vector2 c(p.x, p.y - r);
        // The clamp keeps q on the segment, so past an end the distance is measured to that end.
        // Example: rope (0,0) to (100,0), feet at (50,10), r = 6. The centre is (50,4), t = 0.5, q
        // = (50,0), and the distance 4 is within 6 + 3, so it is a touch.
        const float t = clamp01((c - a).dot(d) / denom);
        const Vector2 q = a + d * t;
        if (beyond((c - q).length_squared(), r + ROPE_TOUCH_PAD)) continue;

        const int32_t generation = int32_t(generations[j]);
        // The generation must match too, or a new enemy in a reused slot would inherit its
        // predecessor's immunity. Times are in the rope's own age: a cut at age 1.00 blocks
        // further cuts until 1.28.
        bool remembered = false;
        for (int32_t k = 0; k < r_rope.hit_count && !remembered; ++k) {
            const GunRopeHit &hit = r_rope.hits[k];
            remembered = hit.slot == j && hit.generation == generation && hit.until > r_rope.age;
        }
        if (remembered) continue;
        // A full memory overwrites an entry picked by the rope's age; an expired entry is not looked for.
        const int32_t entry = r_rope.hit_count < GUN_ROPE_MEMORY
                                  ? r_rope.hit_count++
                                  : int32_t(uint32_t(sat_i32(100.0 * r_rope.age)) & 7u);
        r_rope.hits[entry] = GunRopeHit{j, generation, r_rope.age + ROPE_HIT_MEMORY};
        hits += 1;
        emit(GunMechEvent::ROPE_CUT, p_slot, j, q, normal, 0.0f);
    }
}

// A charge blasts when its fuse runs out or at once when its host is lost, whatever fuse remains.
// A lost host gives target 0 and the last stored position.
void GunMechCore::step_stuck(float p_dt, const EnemyStore &p_store) {
    for (size_t i = 0; i < stuck.size(); ++i) {
        GunStuck &charge = stuck[i];
        if (!charge.active) continue;
        charge.fuse -= p_dt;
        // Unlike the scans, a host still spawning in keeps its charge.
        const size_t host = size_t(charge.host_slot);
        // The reference check must stay first: the flags are read by this slot only once it has
        // passed.
        const bool host_valid = p_store.valid_ref(charge.host_slot, uint32_t(charge.host_gen)) &&
                                !(p_store.flags[host] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN));
        int32_t target = 0;
        if (host_valid) {
            // Refreshed on every step, also while the fuse burns, so a blast after the host is
            // lost happens where the charge was last carried.
            charge.pos = p_store.pos[host] + charge.off;
            if (charge.fuse > 0.0f) continue;
            target = charge.host_slot;
        }
        charge.active = 0;
        emit(GunMechEvent::STUCK_BLAST, int32_t(i), target, charge.pos, Vector2(0, 0), 0.0f);
    }
}

// Drag is added straight to enemy velocities, so overlapping vortexes add up, while pulls are only
// reported as events. A vortex whose time runs out does its collapse in that same step and skips
// the drag and pulse below.
void GunMechCore::step_vortexes(float p_dt, EnemyStore &r_store) {
    const GunEnemyColumns columns(r_store);
    const Vector2 *pos = r_store.pos.data();
    const float *radius = r_store.r.data();
    Vector2 *vel = r_store.vel.data();
    for (size_t i = 0; i < vortexes.size(); ++i) {
        GunVortex &vortex = vortexes[i];
        if (!vortex.active) continue;
        const int32_t slot = int32_t(i);
        const Vector2 v = vortex.pos;
        vortex.left -= p_dt;
        vortex.pulse -= p_dt;

        if (vortex.left <= 0.0f) {
            // The collapse: a last pull of everyone close, and no drag.
            vortex.active = 0;
            const float reach = VORTEX_COLLAPSE * vortex.r;
            for (int32_t j = ENEMY_FIRST_SLOT; j < columns.count; ++j) {
                if (!columns.eligible(j)) continue;
                // Points from the centre to the enemy, the reverse of `delta` in the drag loop
                // below.
                const Vector2 offset = pos[j] - v;
                if (!within(offset.length_squared(), reach + radius[j])) continue;
                emit(GunMechEvent::VORTEX_PULL, slot, j, pos[j], offset, COLLAPSE_VALUE);
            }
            emit(GunMechEvent::VORTEX_ENDED, slot, 0, v, Vector2(0, 0), 0.0f);
            continue;
        }

        const float s = whirl_strength(vortex.secs, vortex.left, VORTEX_FADE_IN, VORTEX_FADE_OUT);
        const bool pulsing = vortex.pulse <= 0.0f;
        // The timer restarts at the full interval, so a step gives at most one pulse however long
        // it is.
        if (pulsing) vortex.pulse = VORTEX_PULSE_EVERY;
        const float reach = VORTEX_REACH * vortex.r;
        const float drag = p_dt * DRAG_SCALE * s;
        for (int32_t j = ENEMY_FIRST_SLOT; j < columns.count; ++j) {
            if (!columns.eligible(j)) continue;
            const Vector2 p = pos[j];
            const float rj = radius[j];
            const Vector2 delta = v - p;
            const float d2 = delta.length_squared();
            if (beyond(d2, reach + rj, 1.0f)) continue;
            const uint32_t flags = columns.flags[j];
            if (!(flags & EnemyFlags::BOSS)) {
                // The floor of 1 avoids dividing by zero. At the exact centre `delta` is zero, so
                // u and w are zero and no drag is added.
                const float dist = std::max(std::sqrt(d2), 1.0f);
                const Vector2 u = delta / dist;
                const Vector2 w(u.y, -u.x);
                // Falls linearly from near 1 at the centre to 0 at the reach. With r = 50 the
                // reach is 80, so an enemy 40 away gets 0.5. One let in only by its own radius
                // lies past the reach, and the clamp gives it 0 instead of a push outward.
                const float f = clamp01(1.0f - dist / reach);
                vel[j] += (w * VORTEX_SWIRL + u * VORTEX_INWARD) * (f * drag);
            }
            // Pulses use a flattened area: with r = 50, at most 35 above or below the centre.
            // Bosses are spared the drag but not the pulse; fliers are the other way round.
            if (pulsing && within(d2, vortex.r + rj, 1.0f) &&
                std::abs(p.y - v.y) <= VORTEX_PULSE_HEIGHT * vortex.r && !(flags & EnemyFlags::FLY))
                emit(GunMechEvent::VORTEX_PULL, slot, j, p, Vector2(0, 0), PULSE_VALUE);
        }
    }
}

// Each tornado picks a target, steers, moves and reports its move before it touches enemies, so
// drag and strikes use the new position.
void GunMechCore::step_tornadoes(float p_dt, EnemyStore &r_store) {
    const GunEnemyColumns columns(r_store);
    const Vector2 *pos = r_store.pos.data();
    const float *radius = r_store.r.data();
    Vector2 *vel = r_store.vel.data();
    for (size_t i = 0; i < tornadoes.size(); ++i) {
        GunTornado &tornado = tornadoes[i];
        if (!tornado.active) continue;
        const int32_t slot = int32_t(i);
        tornado.left -= p_dt;
        if (tornado.left <= 0.0f) {
            tornado.active = 0;
            emit(GunMechEvent::TORNADO_ENDED, slot, 0, tornado.pos, Vector2(0, 0), 0.0f);
            continue;
        }
        const float s = whirl_strength(tornado.secs, tornado.left, TORNADO_FADE_IN, TORNADO_FADE_OUT);

        tornado.retarget -= p_dt;
        if (tornado.retarget <= 0.0f) {
            tornado.retarget = RETARGET_EVERY;
            choose_target(tornado, r_store);
        }

        Vector2 want(0, 0);
        if (!tornado.still) {
            const int32_t target = tornado.target_slot;
            // Checked on every step because the choice may be up to half a second old and the
            // enemy may have died or its slot been reused. Slot 0, meaning no target, fails here
            // too and leads to wandering.
            if (gun_eligible(r_store, target) &&
                r_store.generation[size_t(target)] == uint32_t(tornado.target_gen)) {
                const Vector2 delta = r_store.pos[size_t(target)] - tornado.pos;
                const float dist = delta.length();
                // At 6 px or closer the wanted velocity stays zero and the tornado eases to a
                // halt. Beyond that, speed grows with distance: half speed at 15 px.
                if (dist > CHASE_STOP)
                    want = delta / dist * (tornado.speed * std::min(dist / CHASE_EASE, 1.0f));
            } else {
                // The whole number holds for about 1.43 s, and so does the turn rate hashed from
                // it: clock 3.0 gives 2.1, hence step 2. Adding the seed lets tornadoes with
                // different seeds turn differently.
                const int32_t turn_step = sat_i32(WANDER_TURN_RATE * clock);
                const float h = float(gun_hash16(gun_hash_input(turn_step, tornado.seed)));
                tornado.heading += (h / 65535.0f - 0.5f) * WANDER_TURN * p_dt;
                want = Vector2(std::cos(tornado.heading), std::sin(tornado.heading)) *
                       (tornado.speed * WANDER_SPEED);
            }
        }
        // The share of the velocity gap closed this step, about 0.033 at 1/60 s. The cap stops a
        // step longer than 0.5 s from overshooting the wanted velocity.
        const float k = std::min(STEER * p_dt, 1.0f);
        tornado.vel += (want - tornado.vel) * k;
        tornado.pos += tornado.vel * p_dt;
        emit(GunMechEvent::TORNADO_MOVED, slot, 0, tornado.pos, tornado.vel, tornado.left);

        tornado.hit_t -= p_dt;
        const bool striking = tornado.hit_t <= 0.0f;
        if (striking) tornado.hit_t = tornado.every;

        const Vector2 t = tornado.pos;
        const float reach = TORNADO_REACH * tornado.r;
        const bool pulls = tornado.pull > 0.0f;
        const float drag = tornado.pull * p_dt * DRAG_SCALE * s;
        for (int32_t j = ENEMY_FIRST_SLOT; j < columns.count; ++j) {
            if (!columns.eligible(j)) continue;
            const Vector2 delta = t - pos[j];
            const float d2 = delta.length_squared();
            if (beyond(d2, reach + radius[j], 1.0f)) continue;
            if (pulls && !(columns.flags[j] & EnemyFlags::BOSS)) {
                const float dist = std::max(std::sqrt(d2), 1.0f);
                const Vector2 u = delta / dist;
                const Vector2 w(u.y, -u.x);
                // Unlike a vortex, the drag keeps a base of 0.3 at the rim and rises to nearly 1
                // at the centre. Halfway out it is 0.3 + 0.7 x 0.5 = 0.65.
                const float f = DRAG_BASE + (1.0f - DRAG_BASE) * clamp01(1.0f - dist / reach);
                vel[j] += (w * DRAG_SWIRL + u) * (f * drag);
            }
            // A strike tests the enemy's position against r alone, without adding its radius as
            // the drag does, and it includes bosses.
            if (striking && within(d2, tornado.r, 1.0f))
                emit(GunMechEvent::TORNADO_STRIKE, slot, j, pos[j], Vector2(0, 0), 1.0f);
        }
    }
}

// The slot is cleared first, so with no candidate in range it stays 0 and the tornado wanders
// until the next choice.
void GunMechCore::choose_target(GunTornado &r_tornado, const EnemyStore &p_store) {
    r_tornado.target_slot = 0;
    // The first 96 eligible enemies within 200 px, in slot order.
    int32_t slots[TORNADO_CANDIDATES];
    Vector2 points[TORNADO_CANDIDATES];
    int32_t n = 0;
    const GunEnemyColumns columns(p_store);
    const Vector2 *pos = p_store.pos.data();
    const Vector2 t = r_tornado.pos;
    for (int32_t j = ENEMY_FIRST_SLOT; j < columns.count && n < TORNADO_CANDIDATES; ++j) {
        if (!columns.eligible(j)) continue;
        const Vector2 p = pos[j];
        if ((p - t).length_squared() >= CANDIDATE_RANGE_SQ) continue;
        slots[n] = j;
        points[n] = p;
        n += 1;
    }
    // The densest cluster wins, a nearer one on a near tie; equal scores keep the earlier candidate.
    float best = -1e9f;
    for (int32_t a = 0; a < n; ++a) {
        // Each candidate counts itself, which adds one to every score and leaves the ranking
        // unchanged.
        int32_t neighbours = 0;
        for (int32_t b = 0; b < n; ++b)
            neighbours += (points[a] - points[b]).length_squared() < CLUSTER_RANGE_SQ;
        // A distance of 50 px costs as much as one neighbour. A count of 3 at 100 px scores 1.0
        // and loses to a count of 2 at 40 px, which scores 1.2. Within 200 px no score falls below
        // -3, so the first candidate always beats the starting value.
        const float score = float(neighbours) - SCORE_PER_PX * (points[a] - t).length();
        if (score > best) {
            best = score;
            r_tornado.target_slot = slots[a];
            r_tornado.target_gen = int32_t(p_store.generation[size_t(slots[a])]);
        }
    }
}

} // namespace oskel
