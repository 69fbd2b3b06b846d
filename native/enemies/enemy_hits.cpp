// The SimEnemies methods through which scripts apply hits: knockback, damage with its flash and status
// timers, and the batch hits that roll critical hits, statuses and leech from a hero's stat array `st` and
// a generator the scripts pass in. Handles here are bare slot numbers (no generation test).
//
// Every roll is one randf() of that generator, and a chance succeeds when it is strictly greater than the
// roll. The order of the rolls is part of the contract: scripts replay it on the peers.
//
// Stat array: 0 crit chance, 1 crit bonus (x 2 + bonus), 2 burn, 3 bleed, 4 freeze, 5 poison, 6 leech
// chance; 7 knockback bonus (hit_status, hit_many) or the next leech time (dot_hits); 8 leech gap (dot_hits).
//
// Columns are indexed afresh on every access: writing into an enemy's `m` may drop a value whose
// destructor changes the store.

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/classes/random_number_generator.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace oskel {

using namespace godot;

namespace {

// Status mask bits of `damage`.
constexpr int64_t STATUS_BURN = 0x1;
constexpr int64_t STATUS_BLEED = 0x2;
constexpr int64_t STATUS_POISON = 0x4;

// Timers a hit sets, in seconds.
constexpr float BURN_TIME = 2.5f;
constexpr float BLEED_TIME = 3.0f;
constexpr float POISON_TIME = 4.0f;
constexpr float FREEZE_TIME = 1.2f;
constexpr float LONG_FREEZE_TIME = 1.6f; // the hit's own freeze option won its roll
constexpr float FLASH_TIME = 0.09f;
constexpr float PULSE_FLASH_TIME = 0.07f;
constexpr float SQUASH_TIME = 0.12f;
// Foot and flash-pulse enemies flash at most once per this time.
constexpr double PULSE_FLASH_GAP = 0.4;
// Swarm members flash at most once per this time, unless unhit for longer than the hit_t limit.
constexpr double SWARM_FLASH_GAP = 0.15;
constexpr float SWARM_UNHIT_LIMIT = 50.0f;
constexpr size_t SWARM_FLASH_GROWTH = 256;
constexpr double SWARM_NEVER_FLASHED = -1e9;

// Knockback: mass is the body's area relative to a radius-7 body, between 1 and 6, doubled for elites.
constexpr float UNIT_MASS_RADIUS = 7.0f;
constexpr float MAX_MASS = 6.0f;
constexpr float ELITE_MASS_FACTOR = 2.0f;
constexpr float ELITE_IMPULSE_FACTOR = 0.6f;
constexpr float ELITE_KNOCK_LIMIT = 120.0f;
constexpr float MIN_KNOCK_CAP = 10.0f;
constexpr float KNOCK_CAP_PER_SPEED = 0.6f;

constexpr double FROZEN_OR_CURSED_BONUS = 1.25;
constexpr double REAP_FRACTION = 0.15;
constexpr double DEFAULT_PLATE_FLOOR = 0.25;

// An enemy with any of these bits is not plain: dead, boss, hidden, raid, prefix, hooks.
constexpr uint32_t NOT_PLAIN_BITS = EnemyFlags::DEAD | EnemyFlags::BOSS | EnemyFlags::HIDDEN |
                                    EnemyFlags::RAID | EnemyFlags::PREFIX | EnemyFlags::HOOKS;
static_assert(NOT_PLAIN_BITS == 0x190D, "the plain-enemy mask");

// The largest damage a record can carry: dot_hits packs damage x 4 and two flag bits into an int32, the
// other records damage x 4 into an int64 (2^52 is also the last double with every integer below it).
constexpr double DOT_DAMAGE_CAP = 268435456.0;        // 2^28
constexpr double HIT_DAMAGE_CAP = 4503599627370496.0; // 2^52

// Computed damage as it is subtracted and recorded: at least 1 and at most the record's cap. NaN, which a
// script's damage, multiplier or stat can produce, counts as the least damage: NaN hit points would make
// an enemy that no later hit can kill.
double sane_damage(double p_damage, double p_cap) {
    if (!(p_damage >= 1.0)) return 1.0;
    return std::min(p_damage, p_cap);
}

// Keys of the options, `m` and `def` dictionaries.
struct HitKeys {
    Variant flash_at = String("flash_at"), plate = String("plate"), plate_floor = String("plate_floor"),
            hv_in = String("hv_in"), hv_out = String("hv_out"), hv_n = String("hv_n"),
            hv_big = String("hv_big"), affix = String("affix"), acid = String("acid");
    Variant crit = String("crit"), full = String("full"), reap = String("reap"), noplate = String("noplate"),
            burn = String("burn"), bleed = String("bleed"), freeze = String("freeze"),
            poison = String("poison"), curse = String("curse"), stun = String("stun");
};

const HitKeys &hit_keys() {
    return engine_names<HitKeys>();
}

// The options dictionary of hit_sum, hit_status and hit_many, read once per call; a missing key counts as
// false or 0.
struct HitOptions {
    bool crit = false;    // critical without a roll
    bool full = false;    // x2 while hp >= max_hp
    bool reap = false;    // a hit leaving less than 15 % of max_hp takes all (not for plated enemies)
    bool noplate = false; // the plate rule is skipped (the key's presence counts)
    bool burn = false;    // burn without a roll
    double bleed = 0;     // bleed without a roll when > 0
    double freeze = 0;    // when > 0, an extra chance of the longer freeze
    bool poison = false;  // poison without a roll
    double curse = 0;     // durations handed to damage
    double stun = 0;
};

HitOptions read_options(const Dictionary &p_opts) {
    const HitKeys &k = hit_keys();
    HitOptions o;
    o.crit = bool(p_opts.get(k.crit, false));
    o.full = bool(p_opts.get(k.full, false));
    o.reap = bool(p_opts.get(k.reap, false));
    o.noplate = p_opts.has(k.noplate);
    o.burn = bool(p_opts.get(k.burn, false));
    o.bleed = double(p_opts.get(k.bleed, 0.0));
    o.freeze = double(p_opts.get(k.freeze, 0.0));
    o.poison = bool(p_opts.get(k.poison, false));
    o.curse = double(p_opts.get(k.curse, 0.0));
    o.stun = double(p_opts.get(k.stun, 0.0));
    return o;
}

// Time of the last flash of each swarm member, by slot; grows as slots need it and is never emptied.
std::vector<double> swarm_flash_times;

double roll(RandomNumberGenerator *p_rng) {
    return double(p_rng->randf());
}

// Knockback of one live slot, in 32-bit floats.
void knock_slot(EnemyStore &p_store, size_t p_slot, Vector2 p_impulse, float p_kb_max) {
    const uint32_t flags = p_store.flags[p_slot];
    if (flags & EnemyFlags::BOSS) return;
    const bool elite = (flags & EnemyFlags::ELITE) != 0;

    const float relative_r = p_store.r[p_slot] / UNIT_MASS_RADIUS;
    float mass = std::min(std::max(relative_r * relative_r, 1.0f), MAX_MASS);
    if (elite) mass *= ELITE_MASS_FACTOR;
    p_impulse /= mass;

    // Heavier enemies are held nearer their speed cap when it is below the hit's limit: e is 0 for the
    // lightest and 1 from mass 2 on.
    const float e = std::min(1.0f, mass - 1.0f);
    const float cap = std::max(MIN_KNOCK_CAP, KNOCK_CAP_PER_SPEED * p_store.speed[p_slot]);
    float limit = p_kb_max + (std::min(cap, p_kb_max) - p_kb_max) * e;
    if (elite) limit = std::min(limit, ELITE_KNOCK_LIMIT);

    // A knockback already stronger than the limit is never cut.
    const Vector2 kb = p_store.kb[p_slot];
    limit = std::max(kb.length(), limit);
    p_store.kb[p_slot] = (kb + p_impulse).limit_length(limit);
}

bool damage_slot(EnemyStore &p_store, int64_t p_h, float p_amount, const Vector2 &p_dir, float p_kb,
                 float p_kb_max, int64_t p_status_mask, float p_freeze_dur, float p_curse_dur,
                 float p_stun_dur, double p_now_time) {
    if (!p_store.is_live(p_h)) return false;
    const size_t i = size_t(p_h);
    // A NaN amount takes nothing: NaN hit points would make an enemy that no later hit can kill.
    if (!std::isnan(p_amount)) p_store.hp[i] -= p_amount;

    if ((p_dir.x != 0.0f || p_dir.y != 0.0f) && p_kb > 0.0f) {
        Vector2 impulse = p_dir.normalized() * p_kb;
        if (p_store.flags[i] & EnemyFlags::ELITE) impulse *= ELITE_IMPULSE_FACTOR;
        knock_slot(p_store, i, impulse, p_kb_max);
    }

    if (p_store.flags[i] & (EnemyFlags::FOOT | EnemyFlags::FLASH_PULSE)) {
        const HitKeys &k = hit_keys();
        Dictionary m = p_store.m[i];
        const double flash_at = m.get(k.flash_at, 0.0);
        // A stored time further ahead than one gap is stale (the clock went back) and does not hold.
        if (p_now_time >= flash_at || flash_at > p_now_time + PULSE_FLASH_GAP) {
            m[k.flash_at] = p_now_time + PULSE_FLASH_GAP;
            p_store.flash[i] = PULSE_FLASH_TIME;
        }
    } else if (p_store.swarm[i] <= 0) {
        p_store.flash[i] = FLASH_TIME;
        p_store.hit_t[i] = 0.0f;
    } else {
        if (swarm_flash_times.size() <= i)
            swarm_flash_times.resize(i + SWARM_FLASH_GROWTH, SWARM_NEVER_FLASHED);
        double &last = swarm_flash_times[i];
        if (p_store.hit_t[i] > SWARM_UNHIT_LIMIT || p_now_time - last >= SWARM_FLASH_GAP ||
            last > p_now_time) {
            last = p_now_time;
            p_store.flash[i] = FLASH_TIME;
        }
        p_store.hit_t[i] = 0.0f;
    }
    p_store.squash[i] = SQUASH_TIME;

    // New durations replace running ones, except the curse, which only grows.
    if (p_status_mask & STATUS_BURN) p_store.burn[i] = BURN_TIME;
    if (p_status_mask & STATUS_BLEED) p_store.bleed[i] = BLEED_TIME;
    if (p_freeze_dur > 0.0f) p_store.freeze[i] = p_freeze_dur;
    if (p_status_mask & STATUS_POISON) p_store.poison[i] = POISON_TIME;
    if (p_curse_dur > 0.0f) p_store.curse[i] = std::max(p_store.curse[i], p_curse_dur);
    if (p_stun_dur > 0.0f && !(p_store.flags[i] & EnemyFlags::BOSS)) p_store.stun[i] = p_stun_dur;
    return p_store.hp[i] <= 0.0f;
}

// hit_sum of a plain enemy with a usable generator and stat array: the result record, damage x 2 | crit.
int64_t sum_hit(EnemyStore &p_store, size_t p_slot, double p_dmg, const HitOptions &p_opts, bool p_forced,
                double p_k1, double p_k2, RandomNumberGenerator *p_rng, const double *p_st) {
    bool crit = p_opts.crit;
    if (!crit) {
        const double r = roll(p_rng);
        crit = p_forced || p_st[0] > r;
    }
    double d = p_dmg * p_k1 * p_k2;
    if (crit) d *= 2.0 + p_st[1];
    if (p_store.freeze[p_slot] > 0.0f) d *= FROZEN_OR_CURSED_BONUS;
    if (p_store.curse[p_slot] > 0.0f) d *= FROZEN_OR_CURSED_BONUS;

    const double hp = p_store.hp[p_slot];
    const double max_hp = p_store.max_hp[p_slot];
    const bool plated = (p_store.flags[p_slot] & EnemyFlags::PLATE) != 0;
    if (p_opts.full && hp >= max_hp) d *= 2.0;
    if (p_opts.reap && !plated && REAP_FRACTION * max_hp > hp - d) d = hp;
    d = sane_damage(std::round(d), HIT_DAMAGE_CAP);

    if (plated && !p_opts.noplate) {
        const HitKeys &k = hit_keys();
        Dictionary m = p_store.m[p_slot];
        const Dictionary def = p_store.def[p_slot];
        const double plate = m.get(k.plate, def.get(k.plate, 0.0));
        const double floor = def.get(k.plate_floor, DEFAULT_PLATE_FLOOR);
        // The plate takes its value off every hit, but always lets the floor fraction (and 1) through.
        const double passed =
            sane_damage(std::max(d - plate, std::max(std::ceil(d * floor), 1.0)), HIT_DAMAGE_CAP);
        m[k.hv_in] = double(m.get(k.hv_in, 0.0)) + d;
        m[k.hv_out] = double(m.get(k.hv_out, 0.0)) + passed;
        m[k.hv_n] = double(m.get(k.hv_n, 0.0)) + 1.0;
        if (d > plate) m[k.hv_big] = double(m.get(k.hv_big, 0.0)) + 1.0;
        d = passed;
    }

    p_store.hp[p_slot] = float(double(p_store.hp[p_slot]) - d);
    return int64_t(d) * 2 | (crit ? 1 : 0);
}

// hit_status with a usable generator and stat array; damage's result.
bool status_hit(EnemyStore &p_store, int64_t p_h, const HitOptions &p_opts, const Vector2 &p_dir, double p_kb,
                float p_kb_max, RandomNumberGenerator *p_rng, const double *p_st, double p_now_time) {
    const bool burn = p_opts.burn || p_st[2] > roll(p_rng);
    const bool bleed = p_opts.bleed > 0.0 || p_st[3] > roll(p_rng);
    float freeze = 0.0f;
    if (p_opts.freeze > 0.0 && p_opts.freeze + p_st[4] > roll(p_rng)) {
        freeze = LONG_FREEZE_TIME;
    } else if (p_st[4] > roll(p_rng)) {
        freeze = FREEZE_TIME;
    }
    const bool poison = p_opts.poison || p_st[5] > roll(p_rng);
    const int64_t mask = (burn ? STATUS_BURN : 0) | (bleed ? STATUS_BLEED : 0) | (poison ? STATUS_POISON : 0);
    return damage_slot(p_store, p_h, 0.0f, p_dir, float(p_kb * (1.0 + p_st[7])), p_kb_max, mask, freeze,
                       float(p_opts.curse), float(p_opts.stun), p_now_time);
}

} // namespace

void SimEnemies::knock(int64_t p_h, const Vector2 &p_impulse, float p_kb_max) {
    EnemyStore &store = enemy_store();
    if (store.is_live(p_h)) knock_slot(store, size_t(p_h), p_impulse, p_kb_max);
}

bool SimEnemies::damage(int64_t p_h, float p_amount, const Vector2 &p_dir, float p_kb, float p_kb_max,
                        int64_t p_status_mask, float p_freeze_dur, float p_curse_dur, float p_stun_dur,
                        double p_now_time) {
    return damage_slot(enemy_store(), p_h, p_amount, p_dir, p_kb, p_kb_max, p_status_mask, p_freeze_dur,
                       p_curse_dur, p_stun_dur, p_now_time);
}

PackedInt32Array SimEnemies::dot_hits(const PackedInt32Array &p_handles, const PackedFloat32Array &p_dmgs,
                                      const Ref<RandomNumberGenerator> &p_rng, const PackedFloat64Array &p_st,
                                      double p_now_time) {
    const int64_t n = p_handles.size();
    PackedInt32Array records;
    records.resize(n);
    records.fill(-1);
    if (p_rng.is_null() || p_st.size() < 9) return records;

    EnemyStore &store = enemy_store();
    RandomNumberGenerator *rng = p_rng.ptr();
    const double *st = packed_read(p_st);
    const int32_t *handles = packed_read(p_handles);
    const float *dmgs = packed_read(p_dmgs);
    const int64_t n_dmgs = p_dmgs.size();
    int32_t *out = packed_write(records);
    // Carried from element to element: with a positive gap at most one element of a call leeches.
    double next_leech = st[7];
    for (int64_t i = 0; i < n; ++i) {
        const int32_t h = handles[i];
        if (h < 0 || i >= n_dmgs || !store.is_live(h)) continue;
        const size_t s = size_t(h);

        const bool crit = st[0] > roll(rng);
        double d = dmgs[i];
        if (crit) d *= 2.0 + st[1];
        if (store.freeze[s] > 0.0f) d *= FROZEN_OR_CURSED_BONUS;
        if (store.curse[s] > 0.0f) d *= FROZEN_OR_CURSED_BONUS;
        const double dealt = sane_damage(std::round(d), DOT_DAMAGE_CAP);
        store.hp[s] = float(double(store.hp[s]) - dealt);

        bool leech = false;
        if (st[6] > 0.0 && p_now_time >= next_leech) {
            leech = st[6] > roll(rng);
            if (leech) next_leech = p_now_time + st[8];
        }

        const bool burn = st[2] > roll(rng);
        const bool bleed = st[3] > roll(rng);
        const float freeze = st[4] > roll(rng) ? FREEZE_TIME : 0.0f;
        const bool poison = st[5] > roll(rng);
        const int64_t mask =
            (burn ? STATUS_BURN : 0) | (bleed ? STATUS_BLEED : 0) | (poison ? STATUS_POISON : 0);
        damage_slot(store, h, 0.0f, Vector2(), 0.0f, 0.0f, mask, freeze, 0.0f, 0.0f, p_now_time);

        out[i] = int32_t(dealt) * 4 | (crit ? 1 : 0) | (leech ? 2 : 0);
    }
    return records;
}

bool SimEnemies::hit_plain(int64_t p_h) {
    const EnemyStore &store = enemy_store();
    if (!store.is_live(p_h)) return false;
    const size_t s = size_t(p_h);
    if (store.flags[s] & NOT_PLAIN_BITS) return false;
    const HitKeys &k = hit_keys();
    return !store.m[s].has(k.affix) && !store.m[s].has(k.acid);
}

int64_t SimEnemies::hit_sum(int64_t p_h, double p_dmg, const Dictionary &p_opts, bool p_forced, double p_k1,
                            double p_k2, const Ref<RandomNumberGenerator> &p_rng,
                            const PackedFloat64Array &p_st) {
    if (p_rng.is_null() || p_st.size() < 8 || !hit_plain(p_h)) return -1;
    return sum_hit(enemy_store(), size_t(p_h), p_dmg, read_options(p_opts), p_forced, p_k1, p_k2, p_rng.ptr(),
                   packed_read(p_st));
}

PackedInt64Array SimEnemies::hit_many(const PackedInt32Array &p_handles, const PackedFloat64Array &p_dmgs,
                                      const PackedVector2Array &p_dirs, const Dictionary &p_opts, double p_kb,
                                      float p_kb_max, const Ref<RandomNumberGenerator> &p_rng,
                                      const PackedFloat64Array &p_st, double p_leech_t, double p_leech_gap,
                                      double p_now_time, const PackedByteArray &p_forced,
                                      const PackedFloat64Array &p_ks) {
    const int64_t n = p_handles.size();
    PackedInt64Array records;
    records.resize(n);
    records.fill(-1);
    const bool has_forced = !p_forced.is_empty();
    if (p_rng.is_null() || p_st.size() < 8 || p_dmgs.size() < n || p_dirs.size() < n ||
        (has_forced && (p_forced.size() < n || p_ks.size() < 2 * n)))
        return records;

    EnemyStore &store = enemy_store();
    const HitOptions opts = read_options(p_opts);
    RandomNumberGenerator *rng = p_rng.ptr();
    const double *st = packed_read(p_st);
    const int32_t *handles = packed_read(p_handles);
    const double *dmgs = packed_read(p_dmgs);
    const Vector2 *dirs = packed_read(p_dirs);
    const uint8_t *forced = packed_read(p_forced);
    const double *ks = packed_read(p_ks);
    int64_t *out = packed_write(records);
    // Carried from element to element, as in dot_hits; the scripts keep the time itself.
    double next_leech = p_leech_t;
    for (int64_t i = 0; i < n; ++i) {
        const int32_t h = handles[i];
        if (h == -2) {
            out[i] = -2;
            continue;
        }
        if (h < 0 || !hit_plain(h)) continue;
        const int64_t w = has_forced ? sum_hit(store, size_t(h), dmgs[i], opts, forced[i] != 0, ks[2 * i],
                                               ks[2 * i + 1], rng, st)
                                     : sum_hit(store, size_t(h), dmgs[i], opts, false, 1.0, 1.0, rng, st);

        bool leech = false;
        if (st[6] > 0.0 && p_now_time >= next_leech) {
            leech = st[6] > roll(rng);
            if (leech) next_leech = p_now_time + p_leech_gap;
        }
        status_hit(store, h, opts, dirs[i], p_kb, p_kb_max, rng, st, p_now_time);
        out[i] = (w >> 1) * 4 | (w & 1) | (leech ? 2 : 0);
    }
    return records;
}

void SimEnemies::hit_status(int64_t p_h, const Dictionary &p_opts, const Vector2 &p_dir, double p_kb,
                            float p_kb_max, const Ref<RandomNumberGenerator> &p_rng,
                            const PackedFloat64Array &p_st, double p_now_time) {
    apply_hit_status(p_h, p_opts, p_dir, p_kb, p_kb_max, p_rng, p_st, p_now_time);
}

bool SimEnemies::apply_hit_status(int64_t p_h, const Dictionary &p_opts, const Vector2 &p_dir, double p_kb,
                                  float p_kb_max, const Ref<RandomNumberGenerator> &p_rng,
                                  const PackedFloat64Array &p_st, double p_now_time) {
    if (p_rng.is_null() || p_st.size() < 8) return false;
    return status_hit(enemy_store(), p_h, read_options(p_opts), p_dir, p_kb, p_kb_max, p_rng.ptr(),
                      packed_read(p_st), p_now_time);
}

} // namespace oskel
