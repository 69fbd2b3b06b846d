/*
 * Brings enemy columns from the store into replication records, and writes dictionaries of deltas
 * back into the store. scan_enemies turns refs into handles for scan_enemies_store, which finds
 * each live enemy's record, fills a new one from the defaults and passes it to scan_enemy. That
 * compares the raw columns with the record's EnemyShadow, so an unchanged field costs a comparison
 * and no put. Clocks are instead compared with a prediction from their last base, and m by its
 * hash. The field names must be filled in before scan_enemy runs, as it indexes them directly.
 */
#include "net/rep_core.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"
#include "net/quantize.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The replicated enemy fields in the scanner's own order, which the change sets follow.
constexpr const char *SCAN_NAMES[] = {
    "pos",    "vel",    "hp",    "max_hp",  "face",     "air",     "aim",    "speed",     "scale", "dmg",
    "xp",     "phase",  "swarm", "seed",    "charge",   "r",       "slow_k", "burn_tick", "dead",  "elite",
    "boss",   "hidden", "fly",   "berserk", "reaped",   "kind",    "sprite", "state",     "anim",  "t",
    "hit_t",  "anim_t", "flash", "squash",  "dot_tick", "state_t", "burn",   "poison",    "bleed", "slow",
    "freeze", "stun",   "curse", "cd",      "cd2",      "spawn",   "m"};
constexpr int SCAN_NAME_COUNT = int(std::size(SCAN_NAMES));
static_assert(SCAN_NAME_COUNT == 47);

struct EnemyScanNames {
    StringName names[SCAN_NAME_COUNT];
    EnemyScanNames() {
        for (int i = 0; i < SCAN_NAME_COUNT; ++i) names[i] = StringName(SCAN_NAMES[i]);
    }
};

// Indices into SCAN_NAMES, so a name moved there must be moved here too. Only the start of a run
// is named and the code adds an offset: flags take 18 to 24, strings 25 to 28, clocks 29 to 45.
enum Name : int32_t {
    POS = 0,
    VEL = 1,
    HP = 2,
    MAX_HP = 3,
    FACE = 4,
    AIR = 5,
    AIM = 6,
    SPEED = 7,
    SCALE = 8,
    DMG = 9,
    XP = 10,
    PHASE = 11,
    SWARM = 12,
    SEED = 13,
    CHARGE = 14,
    R = 15,
    SLOW_K = 16,
    BURN_TICK = 17,
    DEAD = 18,
    FIRST_STRING = 25,
    FIRST_CLOCK = 29,
    M = 46,
};

// One scanned column of orders 1-18: a vector with its snapping step, a float or an int.
struct ScannedField {
    // One column and its matching shadow are set by the functions below, and the other pairs stay
    // null. The scan tests for a vector, then a float, and takes whatever is left as an int.
    int32_t name;
    std::vector<Vector2> EnemyStore::*vector_column = nullptr;
    Vector2 EnemyShadow::*vector_shadow = nullptr;
    float step = 0;
    std::vector<float> EnemyStore::*float_column = nullptr;
    float EnemyShadow::*float_shadow = nullptr;
    std::vector<int32_t> EnemyStore::*int_column = nullptr;
    int32_t EnemyShadow::*int_shadow = nullptr;
};

// The step is used when the value is put or refreshed; the shadow keeps the raw vector.
ScannedField vector_field(int32_t p_name, std::vector<Vector2> EnemyStore::*p_column,
                          Vector2 EnemyShadow::*p_shadow, float p_step) {
    ScannedField f{p_name};
    f.vector_column = p_column;
    f.vector_shadow = p_shadow;
    f.step = p_step;
    return f;
}
ScannedField float_field(int32_t p_name, std::vector<float> EnemyStore::*p_column,
                         float EnemyShadow::*p_shadow) {
    ScannedField f{p_name};
    f.float_column = p_column;
    f.float_shadow = p_shadow;
    return f;
}
ScannedField int_field(int32_t p_name, std::vector<int32_t> EnemyStore::*p_column,
                       int32_t EnemyShadow::*p_shadow) {
    ScannedField f{p_name};
    f.int_column = p_column;
    f.int_shadow = p_shadow;
    return f;
}

// Orders 1-18, in the order they are scanned. The first five are the motion fields that a net-local
// enemy refreshes silently.
const ScannedField SCANNED[] = {
    vector_field(POS, &EnemyStore::pos, &EnemyShadow::pos, 0.25f),
    vector_field(VEL, &EnemyStore::vel, &EnemyShadow::vel, 8.0f),
    float_field(FACE, &EnemyStore::face, &EnemyShadow::face),
    float_field(AIR, &EnemyStore::air, &EnemyShadow::air),
    float_field(CHARGE, &EnemyStore::charge, &EnemyShadow::charge),
    float_field(HP, &EnemyStore::hp, &EnemyShadow::hp),
    float_field(MAX_HP, &EnemyStore::max_hp, &EnemyShadow::max_hp),
    vector_field(AIM, &EnemyStore::aim, &EnemyShadow::aim, 0.02f),
    float_field(SPEED, &EnemyStore::speed, &EnemyShadow::speed),
    float_field(SCALE, &EnemyStore::scale, &EnemyShadow::scale),
    int_field(DMG, &EnemyStore::dmg, &EnemyShadow::dmg),
    int_field(XP, &EnemyStore::xp, &EnemyShadow::xp),
    int_field(PHASE, &EnemyStore::phase, &EnemyShadow::phase),
    int_field(SWARM, &EnemyStore::swarm, &EnemyShadow::swarm),
    float_field(SEED, &EnemyStore::seed, &EnemyShadow::seed),
    float_field(R, &EnemyStore::r, &EnemyShadow::r),
    float_field(SLOW_K, &EnemyStore::slow_k, &EnemyShadow::slow_k),
    float_field(BURN_TICK, &EnemyStore::burn_tick, &EnemyShadow::burn_tick),
};
// Must match the leading run of motion entries in SCANNED. The silent refresh handles vectors and
// floats only, so an int column cannot be placed among them.
constexpr int MOTION_FIELDS = 5;

// The seven replicated flag bits, in the order their bools are put (names DEAD..DEAD + 6).
constexpr uint32_t FLAG_BITS[] = {EnemyFlags::DEAD,   EnemyFlags::ELITE, EnemyFlags::BOSS,
                                  EnemyFlags::HIDDEN, EnemyFlags::FLY,   EnemyFlags::BERSERK,
                                  EnemyFlags::REAPED};

// Runs parallel to STRING_SHADOWS and to the names from FIRST_STRING on; the three must keep one
// order, as a single index serves them all.
std::vector<String> EnemyStore::*const STRING_COLUMNS[] = {&EnemyStore::kind, &EnemyStore::sprite,
                                                           &EnemyStore::state, &EnemyStore::anim};
String EnemyShadow::*const STRING_SHADOWS[] = {&EnemyShadow::kind, &EnemyShadow::sprite, &EnemyShadow::state,
                                               &EnemyShadow::anim};

// The 17 clocks in name order; the first three count up, the others count down and stop at 0.
std::vector<float> EnemyStore::*const CLOCK_COLUMNS[EnemyShadow::CLOCKS] = {
    &EnemyStore::t,      &EnemyStore::hit_t,    &EnemyStore::anim_t,  &EnemyStore::flash,
    &EnemyStore::squash, &EnemyStore::dot_tick, &EnemyStore::state_t, &EnemyStore::burn,
    &EnemyStore::poison, &EnemyStore::bleed,    &EnemyStore::slow,    &EnemyStore::freeze,
    &EnemyStore::stun,   &EnemyStore::curse,    &EnemyStore::cd,      &EnemyStore::cd2,
    &EnemyStore::spawn};
constexpr int COUNT_UP_CLOCKS = 3;

} // namespace

void RepCore::scan_enemies_store(const PackedInt32Array &p_handles, const PackedInt64Array &p_keys,
                                 double p_now_t, double p_slack, const Dictionary &p_defaults) {
    const CallScope scope(*this);
    // Filled only while empty: scan_enemy holds a plain pointer into this vector while puts may
    // run script code, and a nested scan must not reallocate it.
    if (enemy_field_names.empty()) {
        const EnemyScanNames &names = engine_names<EnemyScanNames>();
        enemy_field_names.assign(std::begin(names.names), std::end(names.names));
    }
    // A key for every handle: a shorter keys array ends the scan.
    const int64_t n = std::min(p_handles.size(), p_keys.size());
    // Copied out, so that script code run by a put cannot change the lists under the loop.
    const std::vector<int32_t> handles(packed_read(p_handles), packed_read(p_handles) + n);
    const std::vector<int64_t> keys(packed_read(p_keys), packed_read(p_keys) + n);
    for (int64_t i = 0; i < n; ++i) {
        const int32_t slot = handles[size_t(i)];
        // Live slots only, and no generation test: the scripts pair each handle with its enemy's id.
        if (!enemy_store().is_live(slot)) continue;
        RepRecord &rec = record_for_id(keys[size_t(i)]);
        // def takes the kind only while the record is unwritten; a later change of kind travels as
        // the ordinary kind field.
        if (!rec.written) {
            init_from_defaults(rec, p_defaults);
            rec.def = enemy_store().kind[size_t(slot)];
        }
        scan_enemy(rec, slot, p_now_t, p_slack);
    }
}

// Reads every column by index at the time it is needed: a put can release a value whose destruction runs
// script code, which may grow the store and move its columns.
void RepCore::scan_enemy(RepRecord &r_rec, int32_t p_slot, double p_now_t, double p_slack) {
    const StringName *names = enemy_field_names.data();
    const size_t s = size_t(p_slot);
    if (!r_rec.shadow) r_rec.shadow = std::make_unique<EnemyShadow>();
    // The shadow lives as long as the record, which a nested erase keeps alive until this call returns.
    EnemyShadow &shadow = *r_rec.shadow;
    // On the first pass the shadow holds no earlier reading, so the fields, flags and strings are
    // put without regard to the comparison.
    const bool first = !shadow.ready;
    shadow.ready = true;
    // Slot and raw position are refreshed on each scan, even if nothing is put, because
    // corrections() reads both from the record.
    r_rec.slot = p_slot;
    r_rec.pos = enemy_store().pos[s];

    int first_scanned = 0;
    r_rec.net_local = sync_events && SimEnemies::net_local(p_slot);
    // The first scan of a net-local enemy takes the full path below, so its motion is put once
    // before it turns silent.
    if (r_rec.net_local && !first) {
        // This peer simulates the enemy: its motion reaches the others through position corrections, so
        // the record's motion values are refreshed without a change tick.
        for (int k = 0; k < MOTION_FIELDS; ++k) {
            const ScannedField &f = SCANNED[k];
            Variant value;
            if (f.vector_column) {
                const Vector2 raw = (enemy_store().*f.vector_column)[s];
                // The shadow follows along too. If the enemy later stops being net-local, the
                // comparison starts from its latest motion and not from an old reading.
                shadow.*f.vector_shadow = raw;
                value = snap_vector(raw, f.step);
            } else {
                const float raw = (enemy_store().*f.float_column)[s];
                shadow.*f.float_shadow = raw;
                value = q(raw);
            }
            Variant &stored = r_rec.values[names[f.name]];
            // Holds the old value until the new one is in place, so script code run by its
            // destruction finds the record already updated.
            const Variant released = stored;
            stored = value;
        }
        // The motion fields are done, so the loop below starts at HP.
        first_scanned = MOTION_FIELDS;
    }

    for (int k = first_scanned; k < int(std::size(SCANNED)); ++k) {
        const ScannedField &f = SCANNED[k];
        Variant value;
        if (f.vector_column) {
            const Vector2 raw = (enemy_store().*f.vector_column)[s];
            Vector2 &seen = shadow.*f.vector_shadow;
            // The test is on raw values: a move from 10.0 to 10.1, smaller than the 0.25 step of
            // pos, still goes on to put_quantized. Written with !=, it also lets a NaN through on
            // each scan, since NaN differs from itself.
            if (!first && !(raw.x != seen.x || raw.y != seen.y)) continue;
            seen = raw;
            put_quantized(r_rec, names[f.name], raw, f.step);
        } else if (f.float_column) {
            const float raw = (enemy_store().*f.float_column)[s];
            float &seen = shadow.*f.float_shadow;
            if (!first && !(raw != seen)) continue;
            seen = raw;
            put_quantized(r_rec, names[f.name], double(raw), 0);
        } else {
            const int32_t raw = (enemy_store().*f.int_column)[s];
            int32_t &seen = shadow.*f.int_shadow;
            if (!first && raw == seen) continue;
            seen = raw;
            put_quantized(r_rec, names[f.name], int64_t(raw), 0);
        }
    }

    const uint32_t flags = enemy_store().flags[s];
    // The whole word is compared, so one changed bit, even one that is not replicated, puts all
    // seven bools.
    if (first || flags != shadow.flags) {
        shadow.flags = flags;
        for (int b = 0; b < int(std::size(FLAG_BITS)); ++b)
            put_quantized(r_rec, names[DEAD + b], (flags & FLAG_BITS[b]) != 0, 0);
    }
    for (int k = 0; k < int(std::size(STRING_COLUMNS)); ++k) {
        // A copy and not a reference, because the put may move the column.
        const String raw = (enemy_store().*STRING_COLUMNS[k])[s];
        String &seen = shadow.*STRING_SHADOWS[k];
        if (!first && raw == seen) continue;
        seen = raw;
        put_quantized(r_rec, names[FIRST_STRING + k], raw, 0);
    }

    // Dead reckoning, as `reckon` does, with the state kept in the shadow.
    for (int j = 0; j < EnemyShadow::CLOCKS; ++j) {
        // The stored value is rounded by q before it is compared, so the prediction is held
        // against the same value that would be put.
        const double value = q((enemy_store().*CLOCK_COLUMNS[j])[s]);
        const StringName &name = names[FIRST_CLOCK + j];
        const uint32_t bit = uint32_t(1) << j;
        // A clock is put only when it leaves its predicted course. With burn at 2.0 at time 10,
        // the prediction at 10.5 is 1.5: a burn of 1.5 is skipped, while one renewed to 3.0 is 1.5
        // off and is put if the slack is smaller.
        if (shadow.clock_seen & bit) {
            const double base = shadow.clock_base[j];
            double prediction;
            if (j < COUNT_UP_CLOCKS) {
                prediction = base + (p_now_t - shadow.clock_t[j]);
            } else {
                // A count-down at or below zero is expected to stay there. From a base of 0.3,
                // half a second gives -0.2, which the next line raises to 0.
                prediction = !(base > 0) ? base : base - (p_now_t - shadow.clock_t[j]);
                if (base > 0 && !(prediction > 0)) prediction = 0;
            }
            // Base and time stay as they are when the prediction holds. Error is thus measured
            // from the last base, and small drifts add up until they reach the slack.
            if (std::fabs(prediction - value) < p_slack) continue;
            shadow.clock_base[j] = float(value);
            shadow.clock_t[j] = p_now_t;
            put_plain(r_rec, name, value);
            continue;
        }
        // First sight of this clock: the reckoning starts here, with nothing to predict from yet.
        shadow.clock_seen |= bit;
        shadow.clock_base[j] = float(value);
        shadow.clock_t[j] = p_now_t;
        const auto stored = r_rec.values.find(name);
        // A put is spared when the record already holds this very number as a float. An int of
        // equal value does not count as known.
        const bool known = stored != r_rec.values.end() && stored->second.get_type() == Variant::FLOAT &&
                           double(stored->second) == value;
        if (!known) put_plain(r_rec, name, value);
    }

    // By the engine's hash; an m that becomes empty is not replicated as empty.
    const Dictionary m = enemy_store().m[s];
    if (!m.is_empty() && !hash_matches(r_rec, names[M], uint64_t(uint32_t(m.hash()))))
        put_plain(r_rec, names[M], m);
}

// The entry for lists of refs. It returns the keys it paired with them, including those of enemies
// that were skipped as not live.
PackedInt64Array RepCore::scan_enemies(const Array &p_refs, const PackedInt32Array &p_ids, double p_now_t,
                                       double p_slack, const Dictionary &p_defaults) {
    const int64_t n = std::min(p_refs.size(), p_ids.size());
    PackedInt32Array handles;
    PackedInt64Array keys;
    handles.resize(n);
    keys.resize(n);
    int32_t *handle = packed_write(handles);
    int64_t *key = packed_write(keys);
    const int32_t *ids = packed_read(p_ids);
    for (int64_t i = 0; i < n; ++i) {
        const EnemyRef *ref = as_enemy_ref(p_refs[i]);
        // An element that is no EnemyRef takes handle 0 but keeps its place, so handles and keys
        // stay paired by index.
        handle[i] = ref ? ref->slot() : 0;
        key[i] = ids[i];
    }
    scan_enemies_store(handles, keys, p_now_t, p_slack, p_defaults);
    return keys;
}

// Does nothing at all for a handle that is not live. Names that are no enemy field are passed
// over, and the rest of the deltas still apply.
void RepCore::apply_enemy_store(int64_t p_handle, const Dictionary &p_deltas) {
    if (!enemy_store().is_live(p_handle)) return;
    const CallScope scope(*this);
    const Array keys = p_deltas.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        const StringName name = keys[i];
        const int32_t id = enemy_field_id(name);
        if (id >= 0) enemy_store().set_field(p_handle, id, p_deltas.get(name, Variant()));
    }
}

} // namespace oskel
