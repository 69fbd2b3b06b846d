/*
 * Turns a change between two replicated values into either the current value whole or a smaller
 * patch under a marker key. RepCore::diff starts one WalkLimits for the whole walk; diff_values
 * sends arrays and dictionaries to their own functions, and these call it again for entries that
 * changed, so patches nest. An encoded object keeps its shape but carries only the fields that
 * changed or were added.
 */
#include "net/rep_core.hpp"

#include "core/engine_equal.hpp"
#include "core/engine_names.hpp"
#include "net/rep_markers.hpp"

namespace oskel {

using namespace godot;

namespace {

// The type is tested first, so int 1 and float 1.0 count as different whatever != makes of the
// pair.
bool differs(const Variant &p_a, const Variant &p_b) {
    return p_a.get_type() != p_b.get_type() || p_a != p_b;
}

Variant diff_values(const Variant &p_prev, const Variant &p_cur, WalkLimits &r_limits);

Variant diff_arrays(const Array &p_prev, const Array &p_cur, WalkLimits &r_limits) {
    const int64_t n = p_cur.size();
    // Against an empty array a patch would list the elements one by one anyway.
    if (p_prev.is_empty()) return p_cur;
    const bool holds_containers = RepCore::holds_containers(p_cur);
    // Up to three flat elements go whole. With containers inside, even a short array is patched,
    // since nested diffs can still save much.
    if (n <= 3 && !holds_containers) return p_cur;
    const RepMarkers &m = engine_names<RepMarkers>();
    // References and holes are never patched.
    for (int64_t j = 0; j < n; ++j) {
        const Variant element = p_cur[j];
        if (element.get_type() == Variant::NIL) return p_cur;
        if (element.get_type() == Variant::DICTIONARY && Dictionary(element).has(m.ref)) return p_cur;
    }
    Dictionary changes;
    // Positions past the shorter length are either added below or cut by the new length in the
    // patch. From [1, 2, 3, 4, 5] to [1, 2, 9, 4] the form is [4, {2: 9}].
    const int64_t common = std::min(p_prev.size(), n);
    for (int64_t j = 0; j < common; ++j) {
        if (differs(p_prev[j], p_cur[j])) changes[j] = diff_values(p_prev[j], p_cur[j], r_limits);
    }
    for (int64_t j = common; j < n; ++j) changes[j] = p_cur[j];
    // Flat arrays go whole once more than half has changed: of 5 elements, 3 changes give 5 < 6
    // and the array goes whole, while 2 changes give a patch.
    if (n < 2 * changes.size() && !holds_containers) return p_cur;
    Array form;
    form.push_back(n);
    form.push_back(changes);
    Dictionary out;
    out[m.array_patch] = form;
    return out;
}

// The changed and added entries of cur against prev, each diffed where both hold it, under cur's keys as
// they are.
Dictionary changed_entries(const Dictionary &p_prev, const Dictionary &p_cur, WalkLimits &r_limits) {
    Dictionary changes;
    const Array keys = p_cur.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        const Variant &key = keys[i];
        const Variant cur = p_cur[key];
        // has() tells a missing key from one that is stored with a null value.
        if (!p_prev.has(key)) {
            changes.set(key, cur);
        } else {
            const Variant prev = p_prev[key];
            if (differs(prev, cur)) changes.set(key, diff_values(prev, cur, r_limits));
        }
    }
    return changes;
}

Variant diff_dictionaries(const Dictionary &p_prev, const Dictionary &p_cur, WalkLimits &r_limits) {
    const RepMarkers &m = engine_names<RepMarkers>();
    if (p_cur.has(m.ref) || p_cur.has(m.keyed) || p_prev.has(m.ref) || p_prev.has(m.keyed)) return p_cur;
    if (p_cur.has(m.object)) {
        // The class keys match by the engine's equality, so a String and a StringName of one text are
        // the same class; the fields below still differ by type as well as value.
        if (!p_prev.has(m.object) || !engine_equal(p_prev[m.object], p_cur[m.object])) return p_cur;
        const Dictionary fields =
            changed_entries(p_prev.get(m.fields, Dictionary()), p_cur.get(m.fields, Dictionary()), r_limits);
        Dictionary out;
        out[m.object] = p_cur[m.object];
        out[m.fields] = fields;
        return out;
    }
    const bool holds_containers = RepCore::holds_containers(p_cur);
    if (p_cur.size() <= 2 && !holds_containers) return p_cur;
    const Dictionary changes = changed_entries(p_prev, p_cur, r_limits);
    // The walk over cur's keys cannot see dropped ones, so they are listed apart. From {a: 1, b:
    // 2, c: 3, d: 4} to {a: 1, b: 5, c: 3} the form is [{b: 5}, [d]].
    Array removed;
    const Array prev_keys = p_prev.keys();
    for (int64_t i = 0; i < prev_keys.size(); ++i) {
        if (!p_cur.has(prev_keys[i])) removed.push_back(prev_keys[i]);
    }
    if (p_cur.size() < 2 * changes.size() && !holds_containers) return p_cur;
    Array form;
    form.push_back(changes);
    form.push_back(removed);
    Dictionary out;
    out[m.dict_patch] = form;
    return out;
}

Variant diff_values(const Variant &p_prev, const Variant &p_cur, WalkLimits &r_limits) {
    // Past the limits (a value that contains itself) the value goes whole.
    if (!r_limits.enter()) return p_cur;
    if (p_prev.get_type() != p_cur.get_type()) return p_cur;
    const WalkLimits::Descend descend(r_limits);
    if (p_cur.get_type() == Variant::ARRAY) return diff_arrays(p_prev, p_cur, r_limits);
    if (p_cur.get_type() == Variant::DICTIONARY) return diff_dictionaries(p_prev, p_cur, r_limits);
    return p_cur;
}

} // namespace

Variant RepCore::diff(const Variant &p_prev, const Variant &p_cur) {
    WalkLimits limits;
    return diff_values(p_prev, p_cur, limits);
}

// Looks one level deep and, in a dictionary, at the values only, not the keys.
bool RepCore::holds_containers(const Variant &p_v) {
    const auto is_container = [](const Variant &p_e) {
        return p_e.get_type() == Variant::ARRAY || p_e.get_type() == Variant::DICTIONARY;
    };
    if (p_v.get_type() == Variant::ARRAY) {
        const Array array = p_v;
        for (int64_t i = 0; i < array.size(); ++i) {
            if (is_container(array[i])) return true;
        }
        return false;
    }
    // Anything else reads as a Dictionary, a non-container as an empty one.
    const Dictionary d = p_v.get_type() == Variant::DICTIONARY ? Dictionary(p_v) : Dictionary();
    const Array values = d.values();
    for (int64_t i = 0; i < values.size(); ++i) {
        if (is_container(values[i])) return true;
    }
    return false;
}

} // namespace oskel
