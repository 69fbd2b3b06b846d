/*
 * Watches lists of script objects field by field, remembering between calls only what two maps
 * hold under the caller's keys. Both scan and reckon resolve the field list once, read an object's
 * fields, round them, then compare them with that key's entry and overwrite what they report, so
 * each report becomes the next baseline. Their results are flat number lists that name objects and
 * fields by position, not by key. The other side applies values with advance and copy_in, which
 * leave the maps alone. Entries stay until retain or clear drops them, so a key reused without
 * that is compared with its former owner's values.
 */
#include "net/snap_scan.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "net/quantize.hpp"
#include "net/rep_core.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace oskel {

using namespace godot;

namespace {

struct SnapNames {
    StringName gun = "gun", spin = "spin";
};

// Marks a clock entry that has no report yet. It has to be tested with isnan, because NaN compares
// unequal even to itself.
constexpr double NOT_SEEN = std::numeric_limits<double>::quiet_NaN();

// The fields of one call: their names, and their enemy field ids when the list holds an EnemyRef.
struct Fields {
    std::vector<StringName> names;
    std::vector<int32_t> enemy_ids;

    // One EnemyRef anywhere in the list is enough to look up the ids for all fields. Plain objects
    // in a mixed list are unaffected, because their slot is -1 and read_field then ignores the id.
    // Both vectors grow together, so index k means the same field in each.
    Fields(const Array &p_objs, const Array &p_names) {
        bool enemies = false;
        for (int64_t i = 0; i < p_objs.size() && !enemies; ++i) enemies = as_enemy_ref(p_objs[i]) != nullptr;
        for (int64_t k = 0; k < p_names.size(); ++k) {
            names.push_back(StringName(p_names[k]));
            enemy_ids.push_back(enemies ? enemy_field_id(names.back()) : -1);
        }
    }
    size_t size() const { return names.size(); }
};

// The store slot an EnemyRef's fields are read from: its own while it is live and current, else slot 0;
// -1 for an object that is no EnemyRef.
int64_t enemy_slot(const Variant &p_object) {
    const EnemyRef *ref = as_enemy_ref(p_object);
    if (!ref) return -1;
    return enemy_store().valid_ref(ref->slot(), ref->bound_generation()) ? ref->slot() : ENEMY_READ_SINK;
}

// The store is used only when both the slot and the id are non-negative; an EnemyRef's field
// without an id still goes through the property call, which may run script code.
Variant read_field(const Variant &p_object, int64_t p_slot, int32_t p_enemy_id, const StringName &p_name) {
    if (p_slot >= 0 && p_enemy_id >= 0) return enemy_store().get_field(p_slot, p_enemy_id);
    return RepCore::read_property(p_object, p_name);
}

// A value as scan compares it: at replication precision, containers by their engine hash (nil when they
// hold objects), objects and the values that never travel as nil, which counts as changed every time.
Variant normalise(const Variant &p_v, float p_step) {
    switch (p_v.get_type()) {
    case Variant::FLOAT:
        // The step is not used for floats; only vectors are snapped by it.
        return q(double(p_v));
    case Variant::VECTOR2:
        return snap_vector(Vector2(p_v), p_step);
    case Variant::ARRAY:
    case Variant::DICTIONARY:
        // An Array or Dictionary is shared by reference, so a stored one would change along with
        // the script's and always compare equal. The hash is a separate number that keeps the old
        // state.
        return RepCore::holds_objects(p_v) ? Variant() : Variant(int64_t(p_v.hash()));
    case Variant::RID:
    case Variant::OBJECT:
    case Variant::CALLABLE:
    case Variant::SIGNAL:
        return Variant();
    default:
        return p_v;
    }
}

// A count-down stops at zero; one already at or below zero stays where it is.
double predicted(double p_base, double p_rate, double p_elapsed) {
    const double p = p_base + p_rate * p_elapsed;
    if (p_rate >= 0) return p;
    return p_base > 0 ? std::max(p, 0.0) : p_base;
}

} // namespace

// Returns pairs of (object position, field position): if fields 0 and 3 of object 2 changed, the
// list is 2, 0, 2, 3. Freed objects and negative keys are skipped, and their stored state is left
// as it was.
PackedInt32Array SnapScan::scan(const Array &p_objs, const PackedInt64Array &p_keys, const Array &p_names,
                                const PackedFloat64Array &p_steps, const Array &p_blank) {
    const Fields fields(p_objs, p_names);
    const size_t nf = fields.size();
    std::vector<float> steps(nf, float(REP_GRID));
    // A field without a blank keeps nil here, which differs in type from any real value, so it is
    // reported on the first scan. A field that starts out equal to its blank is not.
    std::vector<Variant> blanks(nf);
    for (size_t k = 0; k < nf; ++k) {
        if (int64_t(k) < p_steps.size()) steps[k] = float(p_steps[int64_t(k)]);
        if (int64_t(k) < p_blank.size()) blanks[k] = normalise(p_blank[int64_t(k)], steps[k]);
    }
    std::vector<int32_t> changed;
    std::vector<Variant> now(nf);
    const int64_t n = std::min(p_objs.size(), p_keys.size());
    for (int64_t i = 0; i < n; ++i) {
        const Variant object = p_objs[i];
        const int64_t key = p_keys[i];
        if (!object.get_validated_object() || key < 0) continue;
        const int64_t slot = enemy_slot(object);
        for (size_t k = 0; k < nf; ++k)
            now[k] = normalise(read_field(object, slot, fields.enemy_ids[k], fields.names[k]), steps[k]);
        // Read first: the reads may have run script code that cleared or retained this object's state.
        std::vector<Variant> &last = last_values[key];
        // A new key has an empty list and so starts from the blanks, as does a key whose field
        // count changed. Only the count is compared, so a key needs the same fields in the same
        // order on every call.
        if (last.size() != nf) last = blanks;
        for (size_t k = 0; k < nf; ++k) {
            const Variant &value = now[k];
            // Types are compared before values, so 1 turning into 1.0 is a change. Nil fails the
            // first test and is therefore reported on every scan.
            if (value.get_type() != Variant::NIL && value.get_type() == last[k].get_type() &&
                value == last[k])
                continue;
            last[k] = value;
            changed.push_back(int32_t(i));
            changed.push_back(int32_t(k));
        }
    }
    return packed_copy<PackedInt32Array>(changed);
}

// Returns records of four numbers: object position, field position, value, and 1 for a first
// sighting or else 0. With 5 reported at time 10 and rate -1, the prediction at time 12 is 3;
// under a slack of 0.1 a reading of 3 is passed over and one of 3.5 is reported.
PackedFloat64Array SnapScan::reckon(const Array &p_objs, const PackedInt64Array &p_keys, const Array &p_names,
                                    const PackedFloat64Array &p_rates, double p_now, double p_slack) {
    const Fields fields(p_objs, p_names);
    // A rate for every field: a shorter rates array ends the fields.
    const size_t nf = std::min(fields.size(), size_t(p_rates.size()));
    std::vector<double> records;
    std::vector<double> now(nf);
    const int64_t n = std::min(p_objs.size(), p_keys.size());
    for (int64_t i = 0; i < n; ++i) {
        const Variant object = p_objs[i];
        const int64_t key = p_keys[i];
        if (!object.get_validated_object() || key < 0) continue;
        const int64_t slot = enemy_slot(object);
        for (size_t k = 0; k < nf; ++k)
            now[k] = q(double(read_field(object, slot, fields.enemy_ids[k], fields.names[k])));
        std::vector<double> &clock = clocks[key];
        // Sized by the full field list, not by nf, so a shorter rates array on one call does not
        // wipe the clocks. Fields past its end keep what they had.
        if (clock.size() != 2 * fields.size()) clock.assign(2 * fields.size(), NOT_SEEN);
        for (size_t k = 0; k < nf; ++k) {
            // These references stay valid through the loop because the property reads, which could
            // change the map, are already done.
            double &base = clock[2 * k];
            double &at = clock[2 * k + 1];
            const bool first = std::isnan(base);
            // The comparison is strict, so a drift equal to the slack is reported, and a slack of
            // 0 reports every field each time.
            if (!first && std::fabs(predicted(base, p_rates[int64_t(k)], p_now - at) - now[k]) < p_slack)
                continue;
            // Value and time move together, and only on a report. Small drifts thus add up against
            // what was last sent instead of being absorbed call by call.
            base = now[k];
            at = p_now;
            records.insert(records.end(), {double(i), double(k), now[k], first ? 1.0 : 0.0});
        }
    }
    return packed_copy<PackedFloat64Array>(records);
}

void SnapScan::retain(const PackedInt64Array &p_keys) {
    const int64_t *keys = packed_read(p_keys);
    // An empty key list leaves this set empty, and both maps are then emptied.
    const std::unordered_set<int64_t> live(keys, keys + p_keys.size());
    // erase returns the next iterator, which lets the loop go on after a removal.
    for (auto it = last_values.begin(); it != last_values.end();)
        it = live.count(it->first) ? ++it : last_values.erase(it);
    for (auto it = clocks.begin(); it != clocks.end();) it = live.count(it->first) ? ++it : clocks.erase(it);
}

void SnapScan::advance(const Array &p_objs, const Array &p_names, const PackedFloat64Array &p_rates,
                       const PackedInt32Array &p_kinds, double p_dt) const {
    const Fields fields(p_objs, p_names);
    // A rate and a kind for every field: the shortest array ends the fields.
    const size_t nf = std::min({fields.size(), size_t(p_rates.size()), size_t(p_kinds.size())});
    const SnapNames &names = engine_names<SnapNames>();
    for (int64_t i = 0; i < p_objs.size(); ++i) {
        const Variant object = p_objs[i];
        if (!object.get_validated_object()) continue;
        // A failed EnemyRef is a plain object here: its properties, not slot 0, are advanced.
        const EnemyRef *ref = as_enemy_ref(object);
        const int64_t slot =
            ref && enemy_store().valid_ref(ref->slot(), ref->bound_generation()) ? int64_t(ref->slot()) : -1;
        for (size_t k = 0; k < nf; ++k) {
            const int32_t kind = p_kinds[int64_t(k)];
            if (kind == 1 && !RepCore::read_property(object, names.gun).booleanize()) continue;
            // This one id steers both the read and the write below, so a value goes back to where
            // it came from.
            const int32_t enemy_id = slot >= 0 ? fields.enemy_ids[k] : -1;
            const Variant value = read_field(object, slot, enemy_id, fields.names[k]);
            if (value.get_type() != Variant::FLOAT && value.get_type() != Variant::INT) continue;
            const double x = double(value);
            const double rate = p_rates[int64_t(k)];
            double y;
            // The entry in the rates array is ignored here, and the result may pass below zero.
            if (kind == 2) {
                y = x + double(RepCore::read_property(object, names.spin)) * p_dt;
            } else if (rate < 0) {
                y = x > 0 ? std::max(x + rate * p_dt, 0.0) : x;
            } else {
                y = x + rate * p_dt;
            }
            // An unchanged value, such as a finished count-down, is not written, so no setter runs
            // for it.
            if (y == x) continue;
            // A plain object is validated again before the write, since the property reads above
            // may have run script code that freed it.
            if (enemy_id >= 0) {
                enemy_store().set_field(slot, enemy_id, y);
            } else if (Object *target = object.get_validated_object()) {
                target->set(fields.names[k], y);
            }
        }
    }
}

// Afterwards scan compares with the blanks again, and reckon flags each field as a first sighting.
void SnapScan::clear() {
    last_values.clear();
    clocks.clear();
}

void SnapScan::copy_out(Object *p_obj, const Array &p_names, const Dictionary &p_dict,
                        const Array &p_keys) const {
    const Variant object = p_obj;
    if (!object.get_validated_object()) return;
    // Copying a Dictionary shares its contents, so writes through this copy reach the caller's
    // dictionary despite the const reference.
    Dictionary dict = p_dict;
    const int64_t n = std::min(p_names.size(), p_keys.size());
    for (int64_t i = 0; i < n; ++i) dict[p_keys[i]] = RepCore::read_property(object, StringName(p_names[i]));
}

void SnapScan::copy_in(Object *p_obj, const Array &p_names, const Dictionary &p_dict,
                       const Array &p_keys) const {
    const Variant object = p_obj;
    const int64_t n = std::min(p_names.size(), p_keys.size());
    for (int64_t i = 0; i < n; ++i) {
        // Checked before every write because a setter may free the object; the remaining fields
        // are then dropped. A key absent from the dictionary sets its property to null.
        Object *target = object.get_validated_object();
        if (!target) return;
        target->set(StringName(p_names[i]), p_dict.get(p_keys[i], Variant()));
    }
}

bool SnapScan::validate() const {
    for (const auto &[key, values] : last_values) {
        if (key < 0) return false;
    }
    for (const auto &[key, clock] : clocks) {
        if (key < 0 || clock.size() % 2 != 0) return false;
    }
    return true;
}

void SnapScan::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("scan", "objs", "keys", "names", "steps", "blank"), &SnapScan::scan);
    ClassDB::bind_method(D_METHOD("reckon", "objs", "keys", "names", "rates", "now", "slack"), &SnapScan::reckon);
    ClassDB::bind_method(D_METHOD("retain", "keys"), &SnapScan::retain);
    ClassDB::bind_method(D_METHOD("advance", "objs", "names", "rates", "kinds", "dt"), &SnapScan::advance);
    ClassDB::bind_method(D_METHOD("clear"), &SnapScan::clear);
    ClassDB::bind_method(D_METHOD("copy_out", "obj", "names", "dict", "keys"), &SnapScan::copy_out);
    ClassDB::bind_method(D_METHOD("copy_in", "obj", "names", "dict", "keys"), &SnapScan::copy_in);
    // clang-format on
}

} // namespace oskel
