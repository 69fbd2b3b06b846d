/*
 * Folds a value into a running 64-bit hash that stands for its encoded form. value_hash sets up a
 * walk with fresh limits; hash_value mixes in the type and then the contents, recursing into
 * containers, and hands objects to hash_object, which calls back for each property. r_h is both
 * seed and result, so a caller can chain several values. The caller's stack holds the objects
 * being walked and stops one that leads back to itself.
 */
#include "net/rep_core.hpp"

#include "net/quantize.hpp"

#include <cstring>

namespace oskel {

using namespace godot;

namespace {

// Mixed for values the encoding leaves out (RIDs, callables, signals, omitted objects).
constexpr uint64_t OMITTED = 0x6F6D69741ull;
constexpr uint64_t NULL_OBJECT = 0;
constexpr uint64_t UNRESOLVED_REF = 1;

// Each result depends on the hash so far, so order counts: the same values mixed in another order
// give another hash.
uint64_t mix(uint64_t p_h, uint64_t p_v) {
    p_h ^= p_v + 0x9e3779b97f4a7c15ull + (p_h << 6) + (p_h >> 2);
    p_h *= 0xbf58476d1ce4e5b9ull;
    return p_h ^ (p_h >> 31);
}

uint64_t bits_of(double p_value) {
    uint64_t bits;
    std::memcpy(&bits, &p_value, sizeof bits);
    return bits;
}

// The engine's own hash: hashes never travel, so only this process has to agree with itself.
uint64_t hash32(const Variant &p_v) {
    return uint64_t(uint32_t(p_v.hash()));
}

} // namespace

void RepCore::value_hash(const Variant &p_v, Dictionary &r_stack, const Callable &p_ref_of, uint64_t &r_h) {
    const CallScope scope(*this);
    Walk walk{r_stack, p_ref_of, WalkLimits()};
    hash_value(walk, p_v, r_h);
}

void RepCore::hash_value(Walk &r_walk, const Variant &p_v, uint64_t &r_h) {
    if (!r_walk.limits.enter()) {
        r_h = mix(r_h, OMITTED);
        return;
    }
    // With the type mixed in first, int 1 and float 1.0 hash apart.
    r_h = mix(r_h, uint64_t(p_v.get_type()));
    switch (p_v.get_type()) {
    case Variant::FLOAT:
        // Rounded as for the record, so a change that q removes leaves the hash alone.
        r_h = mix(r_h, bits_of(q(double(p_v))));
        return;
    case Variant::VECTOR2: {
        const Vector2 snapped = snap_vector(Vector2(p_v), float(REP_GRID));
        r_h = mix(r_h, bits_of(double(snapped.x)));
        r_h = mix(r_h, bits_of(double(snapped.y)));
        return;
    }
    case Variant::RID:
    case Variant::CALLABLE:
    case Variant::SIGNAL:
        r_h = mix(r_h, OMITTED);
        return;
    case Variant::OBJECT:
        hash_object(r_walk, p_v, r_h);
        return;
    case Variant::DICTIONARY: {
        const Dictionary d = p_v;
        const Array keys = d.keys(), values = d.values();
        r_h = mix(r_h, uint64_t(keys.size()));
        const WalkLimits::Descend descend(r_walk.limits);
        for (int64_t i = 0; i < keys.size(); ++i) {
            // The engine hashes an object by its identity, so object keys take the walk's own rule
            // instead.
            if (keys[i].get_type() == Variant::OBJECT) {
                hash_value(r_walk, keys[i], r_h);
            } else {
                r_h = mix(r_h, hash32(keys[i]));
            }
            hash_value(r_walk, values[i], r_h);
        }
        return;
    }
    case Variant::ARRAY: {
        const Array array = p_v;
        // The size marks where a nested array ends; without it [[1], 2] and [[1, 2]] would mix the
        // same sequence.
        r_h = mix(r_h, uint64_t(array.size()));
        const WalkLimits::Descend descend(r_walk.limits);
        // Elements are copied out: hashing one runs script code, which may empty the script's Array.
        for (int64_t i = 0; i < array.size(); ++i) {
            const Variant element = array[i];
            hash_value(r_walk, element, r_h);
        }
        return;
    }
    default:
        r_h = mix(r_h, hash32(p_v));
        return;
    }
}

// Follows the encoding's object rule step by step, so that objects which encode alike hash alike.
void RepCore::hash_object(Walk &r_walk, const Variant &p_v, uint64_t &r_h) {
    Object *object = p_v.get_validated_object();
    if (!object) {
        r_h = mix(r_h, NULL_OBJECT);
        return;
    }
    Variant script;
    const String key = class_key_of(*object, script);
    if (key.is_empty() || is_node_or_resource(object)) {
        r_h = mix(r_h, OMITTED);
        return;
    }
    // Objects of these classes count as references: their own fields are not walked, so a change
    // inside one leaves the holder's hash alone. Once ids are assigned, list and id share one
    // number, list 2 and id 5 giving 0x200000005.
    if (ent_lists.has(key)) {
        if (ids_assigned) {
            const auto it = object_ids.find(int64_t(object->get_instance_id()));
            r_h = mix(r_h, it == object_ids.end() ? UNRESOLVED_REF
                                                  : (uint64_t(uint32_t(it->second.list)) << 32) |
                                                        uint64_t(uint32_t(it->second.id)));
        } else {
            const Variant ref = object_ref(p_v, r_walk.ref_of);
            r_h = mix(r_h, ref.get_type() == Variant::NIL ? UNRESOLVED_REF : hash32(ref));
        }
        return;
    }
    // Either the object is already being walked further up, or its class is left out when nested.
    if (r_walk.stack.has(p_v) || nested_skip.has(key)) {
        r_h = mix(r_h, OMITTED);
        return;
    }
    const std::shared_ptr<const FieldList> list = object_field_list(script);
    r_h = mix(r_h, hash32(key));
    r_walk.stack[p_v] = true;
    {
        const WalkLimits::Descend descend(r_walk.limits);
        for (const StringName &prop : list->props) hash_value(r_walk, read_property(p_v, prop), r_h);
    }
    // Taken off again, so an object met twice side by side is hashed in full both times.
    r_walk.stack.erase(p_v);
}

} // namespace oskel
