/*
 * Answers the questions the enemy passes ask about one enemy and prepares the data they share.
 * prepare_frame stores the heroes and the clock, copies the enemies into parallel separation
 * buffers, lets the room compute the pushes in one call and writes them to the store's sep, which
 * the movement later adds to the position. coop_touch_list looks for contacts with heroes an enemy
 * is not chasing; it asks coop_target, which remembers its choice in tgt_hero and tgt_until. Slot
 * 0 means no enemy, so it must be tested before the store is indexed.
 */
#include "behaviour/pass_context.hpp"

#include "core/packed_access.hpp"
#include "core/xorshift.hpp"
#include "enemies/bucket_grid.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <limits>

namespace oskel {

using namespace godot;

// The current target wins a new pick unless another hero is nearer by more than this factor of the squared
// distance (about 0.77 of the distance).
constexpr float COOP_CURRENT_TARGET_BIAS = 0.6f;
constexpr double COOP_HOLD_BOSS_S = 6.0;
constexpr double COOP_HOLD_S = 0.7;
// Contacts are measured on the flattened ground: vertical distances count this many times.
constexpr float TOUCH_Y_STRETCH = 1.25f;

// Since only the slot is checked, a reference kept after its slot was given to another enemy
// yields the new occupant.
int32_t live_enemy_slot(const EnemyStore &p_store, const Variant &p_element) {
    const EnemyRef *ref = as_enemy_ref(p_element);
    return ref && p_store.is_live(ref->slot()) ? ref->slot() : 0;
}

// The comparison is strict. With reach 10 and radius 6 the limit is 16: 12 px straight above the
// hero counts as 15 and touches, 13 px counts as 16.25 and does not.
bool in_contact(const Vector2 &p_pos, float p_r, const Vector2 &p_hero, float p_reach) {
    const Vector2 d = p_pos - p_hero;
    return p_reach + p_r > Vector2(d.x, d.y * TOUCH_Y_STRETCH).length();
}

int32_t coop_target(EnemyStore &p_store, int32_t p_slot, const Vector2 *p_pos, const int32_t *p_ids,
                    int32_t p_count, double p_now) {
    if (p_count < 1) return -1;
    const size_t s = size_t(p_slot);
    const int32_t current = p_store.tgt_hero[s];
    // The hold counts only while the held hero is still in the list; otherwise the search below
    // picks a new one at once.
    if (current >= 0 && double(p_store.tgt_until[s]) > p_now) {
        for (int32_t k = 0; k < p_count; ++k) {
            if (p_ids[k] == current) return current;
        }
    }

    // Squared distances are compared. A current target 10 px away weighs 100 * 0.6 = 60, so a hero
    // at 8 px (64) does not take over, while one at 7 px (49) does.
    const Vector2 at = p_store.pos[s];
    float best = std::numeric_limits<float>::infinity();
    int32_t pick = -1;
    for (int32_t k = 0; k < p_count; ++k) {
        float d = (p_pos[k] - at).length_squared();
        if (p_ids[k] == current) d *= COOP_CURRENT_TARGET_BIAS;
        // Strictly nearer: on a tie the earlier hero keeps the pick.
        if (d < best) {
            best = d;
            pick = p_ids[k];
        }
    }
    // When no distance compares below infinity, as with NaN positions, -1 is stored. A negative
    // target has no hold, so the next call searches again.
    p_store.tgt_hero[s] = pick;
    const bool boss = (p_store.flags[s] & EnemyFlags::BOSS) != 0;
    p_store.tgt_until[s] = float(p_now + (boss ? COOP_HOLD_BOSS_S : COOP_HOLD_S));
    return pick;
}

// Every draw advances the one generator in rng, so adding, dropping or reordering draws changes
// the rolls that follow.
float SimEnemies::next_random() {
    return xorshift64_unit(rng);
}

// The number is drawn even when the rate is 0, which keeps the count of draws independent of the
// rate. A rate of 2 per second over 0.05 s succeeds when the draw is below 0.1.
bool SimEnemies::chance(float p_rate, float p_dt) {
    const float draw = next_random();
    return p_rate * p_dt > draw;
}

// All five vectors are indexed by position in the caller's Array and must change size together,
// because separate_all gets bare pointers and one count.
void SimEnemies::SeparationBuffers::resize(size_t p_n) {
    pos.resize(p_n);
    r.resize(p_n);
    flags.resize(p_n);
    slots.resize(p_n);
    push.resize(p_n);
}

bool SimEnemies::SeparationBuffers::validate() const {
    const size_t n = pos.size();
    return r.size() == n && flags.size() == n && slots.size() == n && push.size() == n;
}

// The separation's view of an enemy's flags.
static int32_t separation_flags(const EnemyStore &p_store, size_t p_slot) {
    // The crowd core has its own flag bits, so each one is translated. SWARM has no source bit
    // here; it comes from a positive swarm value.
    const uint32_t f = p_store.flags[p_slot];
    return ((f & EnemyFlags::HIDDEN) ? CrowdSepFlags::HIDDEN : 0) |
           ((f & EnemyFlags::FLY) ? CrowdSepFlags::FLY : 0) |
           ((f & EnemyFlags::BOSS) ? CrowdSepFlags::BOSS : 0) |
           ((f & EnemyFlags::ELITE) ? CrowdSepFlags::ELITE : 0) |
           (p_store.swarm[p_slot] > 0 ? CrowdSepFlags::SWARM : 0);
}

void SimEnemies::prepare_frame(const Array &p_enemies, Object *p_crowd_core, float p_dt,
                               const PackedVector2Array &p_hero_pos, const PackedInt32Array &p_hero_idx,
                               double p_now_time) {
    // Stored before the room is checked, so the heroes and the clock are current even without a
    // room. In that case sep keeps its earlier values.
    hero_pos = p_hero_pos;
    hero_idx = p_hero_idx;
    now_time = p_now_time;
    CrowdCore *room = Object::cast_to<CrowdCore>(p_crowd_core);
    if (!room) return;

    EnemyStore &store = enemy_store();
    const int32_t n = int32_t(std::min<int64_t>(p_enemies.size(), INT32_MAX));
    SeparationBuffers &b = separation;
    b.resize(size_t(n));
    // Elements that are no live enemy stay in the input as hidden members at the origin, so the pushes keep
    // the Array's indexing.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t slot = live_enemy_slot(store, p_enemies[i]);
        b.slots[size_t(i)] = slot;
        if (slot == 0) {
            b.pos[size_t(i)] = Vector2();
            b.r[size_t(i)] = 0.0f;
            b.flags[size_t(i)] = CrowdSepFlags::HIDDEN;
            continue;
        }
        b.pos[size_t(i)] = store.pos[size_t(slot)];
        b.r[size_t(i)] = store.r[size_t(slot)];
        b.flags[size_t(i)] = separation_flags(store, size_t(slot));
    }
    room->separate_all(b.pos.data(), b.r.data(), b.flags.data(), n, p_dt, b.push.data());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t slot = b.slots[size_t(i)];
        // An enemy listed twice keeps the push of its last entry, since the pushes are assigned
        // and not summed.
        if (slot != 0 && store.is_live(slot)) store.sep[size_t(slot)] = b.push[size_t(i)];
    }
}

// Returns flat pairs of Array position and hero id. An enemy that reaches several heroes other
// than its target gets one pair for each of them.
PackedInt32Array SimEnemies::coop_touch_list(const Array &p_enemies, const PackedVector2Array &p_hero_pos,
                                             const PackedInt32Array &p_hero_idx, float p_reach,
                                             double p_now_time) {
    PackedInt32Array pairs;
    const int32_t heroes = hero_count(p_hero_pos, p_hero_idx);
    const int64_t n = p_enemies.size();
    // With one hero, that hero is the target of every enemy, so there is nobody else to touch.
    if (heroes < 2 || n == 0) return pairs;
    EnemyStore &store = enemy_store();
    const Vector2 *pos = packed_read(p_hero_pos);
    const int32_t *ids = packed_read(p_hero_idx);
    constexpr uint32_t UNTOUCHABLE = EnemyFlags::DEAD | EnemyFlags::HIDDEN;
    for (int32_t k = 0; k < heroes; ++k) {
        for (int64_t j = 0; j < n; ++j) {
            const int32_t slot = live_enemy_slot(store, p_enemies[j]);
            if (slot == 0) continue;
            const size_t s = size_t(slot);
            // The negated timer tests also leave out an enemy whose spawn or freeze is NaN.
            if ((store.flags[s] & UNTOUCHABLE) || !(store.spawn[s] <= 0) || !(store.freeze[s] <= 0) ||
                store.dmg[s] <= 0)
                continue;
            // An enemy meets its own target hero in that hero's pass.
            if (coop_target(store, slot, pos, ids, heroes, p_now_time) == ids[k]) continue;
            if (in_contact(store.pos[s], store.r[s], pos[k], p_reach)) {
                pairs.push_back(int32_t(j));
                pairs.push_back(ids[k]);
            }
        }
    }
    return pairs;
}

// now_time is also written by prepare_frame, so whichever of the two ran last sets the clock.
void SimEnemies::set_pass_ctx(const Vector2 &p_vel, const Vector2 &p_face, bool p_marks_empty,
                              double p_time) {
    hero_vel = p_vel;
    hero_face = p_face;
    marks_empty = p_marks_empty;
    now_time = p_time;
}

} // namespace oskel
