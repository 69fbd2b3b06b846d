/*
 * Scans a script's list of shots, pickups or other objects into replication records, one per key.
 * Names, native readers and copies of the packed inputs are prepared once per call. Each element
 * then has its fields recorded, its clocks compared with a prediction from their last base, and,
 * if asked for, its position put as a keyframe that is renewed only when the extrapolated path
 * drifts off. The raw position is kept in the record at the end of each pass.
 */
#include "net/rep_core.hpp"

#include "combat/pickup_ref.hpp"
#include "combat/shot_ref.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "net/quantize.hpp"
#include "net/rep_list_readers.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace oskel {

using namespace godot;

namespace {

// "@pt" is no property of the scanned objects: the scanner itself puts it next to pos, as the time
// the position was taken.
struct ListScanNames {
    StringName pos = "pos", vel = "vel", key_time = "@pt", gun = "gun", z = "z", vz = "vz", spin = "spin";
};

// Distance from the extrapolated keyframe below which a shot's position is not sent again.
constexpr float KEYFRAME_DRIFT = 1.5f;

enum class ListKind { PLAIN, SHOTS, PICKUPS };

// The values arrive as plain ints in p_clk_special; one that is neither 1 nor 2 is handled as
// CLOCK_PLAIN.
enum ClockKind : int32_t { CLOCK_PLAIN = 0, CLOCK_GUN_GATED = 1, CLOCK_SPIN = 2 };

// One element of the list, resolved afresh at every read: script code run between two reads can create
// or free shots and pickups, so neither a record pointer nor a slot is kept across them.
struct Element {
    ListKind kind = ListKind::PLAIN;
    Variant object;

    // Both slot functions use the cast unchecked, so they may be called only where kind says the
    // object is such a ref.
    int32_t shot_slot() const { return as_shot_ref(object)->read_slot(shot_store()); }
    int32_t pickup_slot() const { return as_pickup_ref(object)->read_slot(pickup_store()); }

    // The store's value through the element's reader, else the object's property.
    Variant read(ShotFieldReader p_shot, PickupFieldReader p_pickup, const StringName &p_name) const {
        // An empty store has no record to index, so the read falls through to the object's
        // property.
        if (kind == ListKind::SHOTS && p_shot && shot_store().slot_count() > 0)
            return p_shot(shot_store(), shot_slot());
        if (kind == ListKind::PICKUPS && p_pickup && pickup_store().slot_count() > 0)
            return p_pickup(pickup_store(), pickup_slot());
        return RepCore::read_property(object, p_name);
    }
};

// Rounds to the nearest millisecond: 12.34567 becomes floor(12346.17) * 0.001, or 12.346.
double millisecond(double p_t) {
    return std::floor(p_t / 0.001 + 0.5) * 0.001;
}

} // namespace

void RepCore::scan_list(const Array &p_objs, const PackedInt64Array &p_nks, const Array &p_snames,
                        const PackedFloat64Array &p_steps, const Dictionary &p_defaults,
                        const Array &p_clk_snames, const PackedFloat64Array &p_clk_rates,
                        const PackedInt32Array &p_clk_special, double p_now_t, double p_slack,
                        bool p_shot_pos, const Dictionary &p_stack, const Callable &p_ref_of) {
    const int64_t n = std::min(p_objs.size(), p_nks.size());
    if (n == 0) return;
    const CallScope scope(*this);
    const int64_t nf = std::min(p_snames.size(), p_steps.size());
    // The three clock arrays are read side by side, so the shortest sets the count.
    const int64_t nc = std::min({p_clk_snames.size(), p_clk_rates.size(), p_clk_special.size()});
    const ListScanNames &names = engine_names<ListScanNames>();

    // The list's kind follows its first element alone.
    const Variant first = p_objs[0];
    const ListKind list_kind = as_shot_ref(first)     ? ListKind::SHOTS
                               : as_pickup_ref(first) ? ListKind::PICKUPS
                                                      : ListKind::PLAIN;
    // Names converted and readers looked up once per call. Copies of the packed inputs: script code run
    // mid-scan cannot change them under the loop.
    const size_t field_count = size_t(nf), clock_count = size_t(nc);
    std::vector<StringName> fields(field_count), clocks(clock_count);
    // A null reader means the field is read through the engine property.
    std::vector<ShotFieldReader> shot_fields(field_count, nullptr), shot_clocks(clock_count, nullptr);
    std::vector<PickupFieldReader> pickup_fields(field_count, nullptr), pickup_clocks(clock_count, nullptr);
    std::vector<uint8_t> ground_field(field_count, 0);
    // Fills only the reader of the list's own kind; a name missing from the map leaves it null.
    const auto look_up = [&](const StringName &p_name, ShotFieldReader &r_shot, PickupFieldReader &r_pickup) {
        if (list_kind == ListKind::SHOTS) {
            const FieldMap<ShotFieldReader> &map = engine_names<ShotFieldReaders>().by_name;
            const auto it = map.find(p_name);
            r_shot = it == map.end() ? nullptr : it->second;
        } else if (list_kind == ListKind::PICKUPS) {
            const FieldMap<PickupFieldReader> &map = engine_names<PickupFieldReaders>().by_name;
            const auto it = map.find(p_name);
            r_pickup = it == map.end() ? nullptr : it->second;
        }
    };
    for (int64_t k = 0; k < nf; ++k) {
        fields[size_t(k)] = p_snames[k];
        look_up(fields[size_t(k)], shot_fields[size_t(k)], pickup_fields[size_t(k)]);
        const StringName &f = fields[size_t(k)];
        // Settled once per call, so the loop over elements tests a byte and compares no names.
        ground_field[size_t(k)] = f == names.pos || f == names.vel || f == names.z || f == names.vz;
    }
    for (int64_t c = 0; c < nc; ++c) {
        clocks[size_t(c)] = p_clk_snames[c];
        look_up(clocks[size_t(c)], shot_clocks[size_t(c)], pickup_clocks[size_t(c)]);
    }
    // The readers of the fields the scanner itself needs, for the list's kind.
    struct FixedReaders {
        ShotFieldReader spin = nullptr, gun = nullptr, pos = nullptr, vel = nullptr;
        PickupFieldReader pickup_pos = nullptr;
    } fixed;
    if (list_kind == ListKind::SHOTS) {
        const FieldMap<ShotFieldReader> &map = engine_names<ShotFieldReaders>().by_name;
        // at() and not find(): these fields have to be among the replicated ones for the scan to
        // work.
        fixed.spin = map.at(names.spin);
        fixed.gun = map.at(names.gun);
        fixed.pos = map.at(names.pos);
        fixed.vel = map.at(names.vel);
    } else if (list_kind == ListKind::PICKUPS) {
        fixed.pickup_pos = engine_names<PickupFieldReaders>().by_name.at(names.pos);
    }
    const std::vector<double> steps(packed_read(p_steps), packed_read(p_steps) + nf);
    const std::vector<double> rates(packed_read(p_clk_rates), packed_read(p_clk_rates) + nc);
    const std::vector<int32_t> kinds(packed_read(p_clk_special), packed_read(p_clk_special) + nc);
    const std::vector<int64_t> keys(packed_read(p_nks), packed_read(p_nks) + n);
    // A Dictionary copy shares its contents, so entries made here show in the caller's stack too
    // and have to be erased again.
    Dictionary stack = p_stack;

    // The list is the script's own: script code run mid-scan may shorten it.
    for (int64_t i = 0; i < n && i < p_objs.size(); ++i) {
        Element element;
        element.object = p_objs[i];
        // A freed object is skipped before its record is looked up, so no record is made or
        // changed for it.
        if (!element.object.get_validated_object()) continue;
        // Checked for each element, since a mixed list may hold others. An element of another kind
        // than the first is read through its properties.
        element.kind = list_kind == ListKind::SHOTS && as_shot_ref(element.object)       ? ListKind::SHOTS
                       : list_kind == ListKind::PICKUPS && as_pickup_ref(element.object) ? ListKind::PICKUPS
                                                                                         : ListKind::PLAIN;
        RepRecord &rec = record_for_id(keys[size_t(i)]);
        if (!rec.written) init_from_defaults(rec, p_defaults);

        // While a pickup is airborne its motion is the peers' to simulate: after one full pass its ground
        // fields are left out.
        bool skip_ground = false;
        if (element.kind == ListKind::PICKUPS && sync_rev >= 2 && pickup_store().slot_count() > 0) {
            const PickupStore &store = pickup_store();
            const size_t slot = size_t(element.pickup_slot());
            const bool airborne =
                store.state[slot] == PickupState::IDLE && (store.vz[slot] != 0 || store.z[slot] > 0);
            if (airborne) {
                // Read before it is set: the first airborne pass records everything, and the next
                // ones leave out pos, vel, z and vz. After landing, airborne is false and the four
                // are recorded again, which brings in the resting place.
                skip_ground = rec.first_full;
                rec.first_full = true;
            }
        }

        // On the stack while its fields are recorded, so that a field leading back to the element
        // can be recognised.
        stack[element.object] = true;
        for (int64_t k = 0; k < nf; ++k) {
            if (skip_ground && ground_field[size_t(k)]) continue;
            const Variant value =
                element.read(shot_fields[size_t(k)], pickup_fields[size_t(k)], fields[size_t(k)]);
            record_field(rec, fields[size_t(k)], value, stack, p_ref_of, steps[size_t(k)], nullptr);
        }
        stack.erase(element.object);

        for (int64_t c = 0; c < nc; ++c) {
            const StringName &name = clocks[size_t(c)];
            const double value =
                q(double(element.read(shot_clocks[size_t(c)], pickup_clocks[size_t(c)], name)));
            const auto base = rec.clocks.find(name);
            // Reckoning starts here for a clock without a base; it is put only if the record does
            // not already hold the same float.
            if (base == rec.clocks.end()) {
                rec.clocks[name] = {value, p_now_t};
                const auto stored = rec.values.find(name);
                const bool known = stored != rec.values.end() &&
                                   stored->second.get_type() == Variant::FLOAT &&
                                   double(stored->second) == value;
                if (!known) put_plain(rec, name, value);
                continue;
            }
            const double b = base->second.base, dt = p_now_t - base->second.t, rate = rates[size_t(c)];
            double prediction;
            if (kinds[size_t(c)] == CLOCK_SPIN) {
                // Driven by the shot's spin: no rate and no clamp.
                prediction = b + dt * double(element.read(fixed.spin, nullptr, names.spin));
            } else if (kinds[size_t(c)] == CLOCK_GUN_GATED &&
                       !element.read(fixed.gun, nullptr, names.gun).booleanize()) {
                // Without a gun a gated clock is expected to stand still; with one it takes the
                // rate branches below.
                prediction = b;
            } else if (rate < 0) {
                // A count-down stops at zero; one already at or below zero stays where it is.
                prediction = !(b > 0) ? b : b + dt * rate;
                // A base of 0.2 at rate -1 would reach -0.3 after half a second, and is held at 0.
                if (b > 0 && !(prediction > 0)) prediction = 0;
            } else {
                prediction = b + dt * rate;
            }
            // The base is left alone while the prediction holds, so slow drift adds up against it
            // until it reaches the slack.
            if (std::fabs(prediction - value) < p_slack) continue;
            put_plain(rec, name, value);
            // Value and time are renewed together, as the next prediction counts from both.
            rec.clocks[name] = {value, p_now_t};
        }

        // Read even when no keyframe is wanted, because the record's position is refreshed below
        // in either case.
        const Vector2 pos = element.read(fixed.pos, fixed.pickup_pos, names.pos);
        if (p_shot_pos) {
            const Vector2 snapped = snap_vector(pos, float(REP_GRID));
            bool drifted = true;
            if (rec.has_key) {
                // From a key at (0, 0) with velocity (100, 0), half a second predicts (50, 0). A
                // shot at (50.5, 0) is 0.5 off and nothing is put; at (52, 0) it is 2 off and a
                // new keyframe is made.
                const Vector2 predicted = rec.key_pos + rec.key_vel * float(p_now_t - rec.key_t);
                // Negated so that a NaN distance counts as drift.
                drifted = !(predicted.distance_to(snapped) < KEYFRAME_DRIFT);
            }
            if (drifted) {
                const double key_time = millisecond(p_now_t);
                put_plain(rec, names.pos, snapped);
                put_plain(rec, names.key_time, key_time);
                rec.has_key = true;
                // The rounded time is kept, the same one that was put, so the drift test
                // extrapolates from exactly what the record holds.
                rec.key_t = key_time;
                rec.key_pos = snapped;
                // The velocity as it is now, unsnapped; it drives the prediction until the next
                // keyframe.
                rec.key_vel = element.read(fixed.vel, nullptr, names.vel);
            }
        }
        rec.pos = pos;
    }
}

} // namespace oskel
