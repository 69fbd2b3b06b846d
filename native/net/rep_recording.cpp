#include "net/rep_core.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "net/quantize.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

struct AnchorNames {
    Variant def = String("def"), arch = String("arch"), angle = String("angle"), data = String("data");
};

bool same_encoding(const Variant &p_a, const Variant &p_b) {
    return p_a.get_type() == p_b.get_type() && p_a == p_b;
}

} // namespace

bool RepCore::record_field(RepRecord &r_rec, const StringName &p_field, const Variant &p_v,
                           Dictionary &r_stack, const Callable &p_ref_of, double p_step, Array *r_out) {
    const CallScope scope(*this);
    switch (p_v.get_type()) {
    case Variant::ARRAY:
    case Variant::DICTIONARY:
    case Variant::OBJECT:
        break;
    case Variant::RID:
    case Variant::CALLABLE:
    case Variant::SIGNAL:
        return false; // never travels
    default:
        return put_if_raw_changed(r_rec, p_field, p_v, p_step);
    }
    // Containers of plain values have the engine's own hash; objects, and containers that hold them, are
    // hashed along their replicated fields.
    uint64_t h = HASH_SEED;
    if (p_v.get_type() == Variant::OBJECT || holds_objects(p_v)) {
        value_hash(p_v, r_stack, p_ref_of, h);
    } else {
        h = uint64_t(uint32_t(p_v.hash()));
    }
    if (r_rec.values.count(p_field)) {
        const auto memo = r_rec.hashes.find(p_field);
        if (memo != r_rec.hashes.end() && memo->second == h) return false;
    }
    r_rec.hashes[p_field] = h;
    const Variant encoded = encode(p_v, r_stack, p_ref_of);
    if (is_omit(encoded)) return false;
    const auto stored = r_rec.values.find(p_field);
    if (stored != r_rec.values.end() && same_encoding(stored->second, encoded)) return false;
    if (r_out) {
        r_out->push_back(p_field);
        r_out->push_back(encoded);
    } else {
        put_plain(r_rec, p_field, encoded);
    }
    return false;
}

Array RepCore::rec_fields(const StringName &p_key, Object *p_o, const Array &p_snames,
                          const PackedFloat64Array &p_steps, const Dictionary &p_stack,
                          const Callable &p_ref_of) {
    Array out;
    // Held as a Variant, so a counted object stays alive while its properties run script code.
    const Variant object = p_o;
    if (!object.get_validated_object()) return out;
    const CallScope scope(*this);
    Dictionary stack = p_stack;
    RepRecord &rec = record_for_key(p_key);
    const int64_t n = std::min(p_snames.size(), p_steps.size());
    const double *steps = packed_read(p_steps);
    // The names are the script's own Array: script code run by the reads and encodings may shorten it.
    for (int64_t i = 0; i < n && i < p_snames.size(); ++i) {
        const StringName field = p_snames[i];
        record_field(rec, field, read_property(object, field), stack, p_ref_of, steps[i], &out);
    }
    return out;
}

Array RepCore::rec_raw(const StringName &p_key, const Dictionary &p_raw, const Dictionary &p_round_vec,
                       const Dictionary &p_stack, const Callable &p_ref_of) {
    const CallScope scope(*this);
    Array out;
    Dictionary stack = p_stack;
    RepRecord &rec = record_for_key(p_key);
    const Array keys = p_raw.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        const Variant step = p_round_vec.get(keys[i], Variant());
        record_field(rec, StringName(keys[i]), p_raw[keys[i]], stack, p_ref_of,
                     step.get_type() == Variant::NIL ? REP_GRID : double(step), &out);
    }
    return out;
}

Array RepCore::rec_anchored(const StringName &p_key, const StringName &p_field, const Array &p_list,
                            const String &p_akey, double p_now, const Array &p_links, const Array &p_turning,
                            const Array &p_data_local, const Dictionary &p_stack, const Callable &p_ref_of) {
    const CallScope scope(*this);
    const AnchorNames &names = engine_names<AnchorNames>();
    const Variant anchor = p_akey;
    const Variant absolute = p_akey + String("@");
    // Shallow copies throughout: the caller's list, its Dictionaries and their "data" stay as they were.
    Array copy;
    copy.resize(p_list.size());
    for (int64_t i = 0; i < p_list.size(); ++i) {
        const Dictionary element = p_list[i];
        Dictionary d = element.duplicate();
        for (int64_t k = 0; k < p_links.size(); ++k) d.erase(p_links[k]);
        if (d.has(anchor)) {
            // The absolute time, to the millisecond in double, so the copy's hash holds still between frames.
            const double t = double(d[anchor]) + p_now;
            d[absolute] = std::floor(t / 0.001 + 0.5) * 0.001;
            d.erase(anchor);
        }
        // The element as given: a "def" erased as a link still names the arch.
        const Variant def = element.get(names.def, Variant());
        const String arch = def.get_type() == Variant::DICTIONARY
                                ? String(Dictionary(def).get(names.arch, String()))
                                : String();
        if (p_turning.has(arch)) d.erase(names.angle);
        const Variant data = d.get(names.data, Variant());
        if (data.get_type() == Variant::DICTIONARY) {
            Dictionary local = Dictionary(data).duplicate();
            for (int64_t k = 0; k < p_data_local.size(); ++k) local.erase(p_data_local[k]);
            d[names.data] = local;
        }
        copy[i] = d;
    }
    Array out;
    Dictionary stack = p_stack;
    record_field(record_for_key(p_key), p_field, copy, stack, p_ref_of, REP_GRID, &out);
    return out;
}

bool RepCore::rec_stream(const StringName &p_key, const StringName &p_field, const StringName &p_skey,
                         const Array &p_list, int32_t p_cap, int32_t p_keep, const Dictionary &p_stack,
                         const Callable &p_ref_of) {
    const CallScope scope(*this);
    const int64_t n = p_list.size();
    int64_t start = 0;
    // Backwards from the newest element: the first one that was already seen ends the new ones.
    std::vector<Variant> &tail = stream_tails[p_skey];
    for (int64_t i = n - 1; i >= 0 && !tail.empty(); --i) {
        const Variant element = p_list[i];
        const bool seen = std::any_of(tail.begin(), tail.end(), [&](const Variant &p_old) {
            return UtilityFunctions::is_same(p_old, element);
        });
        if (seen) {
            start = i + 1;
            break;
        }
    }
    std::vector<Variant> next_tail;
    for (int64_t i = std::max<int64_t>(0, n - int64_t(STREAM_TAIL)); i < n; ++i)
        next_tail.push_back(p_list[i]);
    tail.swap(next_tail);

    RepRecord &rec = record_for_key(p_key);
    const int64_t begin = std::max(n - int64_t(p_cap), start);
    std::vector<StreamEntry> released;
    const auto stream = rec.streams.find(p_field);
    if (stream != rec.streams.end()) released = trim_stream(stream->second, p_keep);
    if (begin >= n) return false;

    Dictionary stack = p_stack;
    Array items;
    // Encoding runs script code, which may shorten the script's list: each element is copied out first.
    for (int64_t i = begin; i < n && i < p_list.size(); ++i) {
        const Variant element = p_list[i];
        const Variant packed = encode_packed(element, stack, p_ref_of);
        if (!is_omit(packed)) items.push_back(packed);
    }
    if (items.is_empty()) return false;
    rec.streams[p_field].push_back({tick, items});
    rec.stamp(tick);
    return true;
}

void RepCore::put_enc(const StringName &p_key, const StringName &p_field, const Variant &p_val) {
    const CallScope scope(*this);
    RepRecord &rec = record_for_key(p_key);
    Variant patch;
    int64_t patch_pv = 0;
    const auto stored = rec.values.find(p_field);
    const Variant::Type type = p_val.get_type();
    if (stored != rec.values.end() && (type == Variant::ARRAY || type == Variant::DICTIONARY)) {
        const auto written = rec.ticks.find(p_field);
        const int64_t old_t = written == rec.ticks.end() ? 0 : written->second;
        // A second write in the same tick goes whole: a patch would only describe the step from the first.
        if (old_t < tick) {
            patch = diff(stored->second, p_val);
            patch_pv = old_t;
        }
    }
    put_value(rec, p_field, p_val, patch, patch_pv);
}

} // namespace oskel
