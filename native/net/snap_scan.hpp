#pragma once

// SnapScan: change detection and dead reckoning for the properties of script objects, without a record
// store: the scripts keep their own per-object keys and send what it reports. `scan` reports the (object,
// field) pairs whose normalised value changed since the last scan of that key; `reckon` reports timer-like
// values that drifted from their prediction; `advance` runs timers forward on the receiving side; `copy_out`
// and `copy_in` move properties to and from a Dictionary. Fields of EnemyRefs that belong to the enemy
// schema go straight to the enemy store instead of through property calls.
//
// Property reads run script code, which may call `clear` or `retain` on this object: each object's values
// are read before its key's state is looked up.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace oskel {

class SnapScan : public godot::RefCounted {
    GDCLASS(SnapScan, godot::RefCounted)

public:
    godot::PackedInt32Array scan(const godot::Array &p_objs, const godot::PackedInt64Array &p_keys,
                                 const godot::Array &p_names, const godot::PackedFloat64Array &p_steps,
                                 const godot::Array &p_blank);
    godot::PackedFloat64Array reckon(const godot::Array &p_objs, const godot::PackedInt64Array &p_keys,
                                     const godot::Array &p_names, const godot::PackedFloat64Array &p_rates,
                                     double p_now, double p_slack);
    void retain(const godot::PackedInt64Array &p_keys);
    void advance(const godot::Array &p_objs, const godot::Array &p_names,
                 const godot::PackedFloat64Array &p_rates, const godot::PackedInt32Array &p_kinds,
                 double p_dt) const;
    void clear();
    void copy_out(godot::Object *p_obj, const godot::Array &p_names, const godot::Dictionary &p_dict,
                  const godot::Array &p_keys) const;
    void copy_in(godot::Object *p_obj, const godot::Array &p_names, const godot::Dictionary &p_dict,
                 const godot::Array &p_keys) const;

    // No negative key is stored, and every clock list holds whole (value, time) pairs.
    bool validate() const;

    // Per key, the normalised value of each field last seen by `scan`.
    std::unordered_map<int64_t, std::vector<godot::Variant>> last_values;
    // Per key, (value last reported, time of that report) per field of `reckon`; NaN until first seen.
    std::unordered_map<int64_t, std::vector<double>> clocks;

protected:
    static void _bind_methods();
};

} // namespace oskel
