/*
 * Turns script values into a quantised form for replication and hands out the ids by which listed
 * objects are referenced. codec_setup must come first, since its tables decide whether an object
 * is expanded into fields, replaced by a reference or left out. The encoders all lead to
 * encode_value, which recurses through objects and containers with one Walk carrying the stack of
 * objects being expanded and the limits. What cannot be sent becomes the omit sentinel, which
 * swallows each container around it up to the nearest object field, where it is dropped. Once
 * assign_ids has run, references come from its table instead of the caller's callable.
 */
#include "net/rep_core.hpp"

#include "core/engine_equal.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "net/quantize.hpp"
#include "net/rep_markers.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/resource.hpp>

namespace oskel {

using namespace godot;

namespace {

// The leading control character keeps ordinary names from matching. The sentinel is recognised by
// value, so a StringName with this very text in the data would count as omitted.
constexpr char32_t OMIT_TEXT[] = U"\u0001omit";

} // namespace

// Godot Dictionaries are shared handles, so later edits a script makes to these tables take effect
// here without another call.
void RepCore::codec_setup(const Dictionary &p_key_of, const Callable &p_fields_of,
                          const Dictionary &p_ent_lists, const Dictionary &p_nested_skip) {
    const CallScope scope(*this);
    key_of = p_key_of;
    fields_of = p_fields_of;
    ent_lists = p_ent_lists;
    nested_skip = p_nested_skip;
    omit_sentinel = StringName(String(OMIT_TEXT));
    // The cached lists were answered by the previous fields_of and would otherwise outlive it.
    field_list_cache.clear();
}

// The local stack is a second handle on the caller's Dictionary, not a copy: objects already in it
// count as being expanded, and the walk adds and removes its own entries there.
Variant RepCore::enc(const Variant &p_v, const Dictionary &p_stack, const Callable &p_ref_of) {
    Dictionary stack = p_stack;
    return encode(p_v, stack, p_ref_of);
}

// Returns one id array per list, parallel to it. An object keeps its id as long as it stays in the
// list with the same index from call to call; one that is new or has moved to another list gets a
// fresh id, and one that is gone drops out of the table.
Array RepCore::assign_ids(const Array &p_lists) {
    std::unordered_map<int64_t, ObjectId> next_table;
    next_table.reserve(object_ids.size() + 64);
    IdsInUse in_use;
    Array result;
    result.resize(p_lists.size());
    for (int64_t j = 0; j < p_lists.size(); ++j) {
        const Array list = p_lists[j];
        PackedInt32Array ids;
        ids.resize(list.size());
        int32_t *out = packed_write(ids);
        for (int64_t i = 0; i < list.size(); ++i) {
            const Object *object = list[i].get_validated_object();
            // A null or freed element is filed under instance 0 and still gets an id, so the
            // output keeps its positions.
            const int64_t instance = object ? int64_t(object->get_instance_id()) : 0;
            const auto kept = object_ids.find(instance);
            const int32_t id = kept != object_ids.end() && kept->second.list == j
                                   ? kept->second.id
                                   : fresh_object_id(in_use, next_table);
            next_table[instance] = {int32_t(j), id};
            if (in_use.built) in_use.ids.insert(id);
            out[i] = id;
        }
        result[j] = ids;
    }
    // The swap waits until the end because the loop compares against the previous table, and
    // fresh_object_id has to avoid the ids of both.
    object_ids.swap(next_table);
    ids_assigned = true;
    return result;
}

// Packs list index and id into one number: list 3 with id 42 gives 3000042. Keys of different
// lists stay apart only while ids lie in 0..999999.
PackedInt64Array RepCore::keys_of(const PackedInt32Array &p_ids, int64_t p_li) {
    PackedInt64Array keys;
    keys.resize(p_ids.size());
    const int32_t *ids = packed_read(p_ids);
    int64_t *out = packed_write(keys);
    // Wrapping arithmetic: a script's absurd list index must not overflow.
    for (int64_t i = 0; i < p_ids.size(); ++i)
        out[i] = int64_t(uint64_t(p_li) * 1000000u + uint64_t(int64_t(ids[i])));
    return keys;
}

// True only when every element is a live object with the first one's script; an empty list or a
// single null gives false. The native class is not compared.
bool RepCore::one_class(const Array &p_objs) {
    if (p_objs.is_empty()) return false;
    const Object *first = p_objs[0].get_validated_object();
    if (!first) return false;
    const Variant script = first->get_script();
    for (int64_t i = 1; i < p_objs.size(); ++i) {
        const Object *object = p_objs[i].get_validated_object();
        if (!object || !engine_equal(object->get_script(), script)) return false;
    }
    return true;
}

// Answers [list, id] as the last assign_ids left them, or nil for an object that was in none of
// its lists.
Variant RepCore::ref_of_obj(Object *p_o) const {
    if (!p_o) return Variant();
    const auto it = object_ids.find(int64_t(p_o->get_instance_id()));
    if (it == object_ids.end()) return Variant();
    Array ref;
    ref.push_back(it->second.list);
    ref.push_back(it->second.id);
    return ref;
}

Variant RepCore::enc_packed(const Variant &p_v, const Dictionary &p_stack, const Callable &p_ref_of) {
    Dictionary stack = p_stack;
    return encode_packed(p_v, stack, p_ref_of);
}

// Both encoders test this before anything is expanded. encode_object also tests it before
// ent_lists, so a node or resource is omitted even if its class is listed there.
bool RepCore::is_node_or_resource(Object *p_object) {
    return Object::cast_to<Node>(p_object) != nullptr || Object::cast_to<Resource>(p_object) != nullptr;
}

// The object is validated again for every field, because an earlier read may have run script code
// that freed it; the remaining fields then read as nil.
Variant RepCore::read_property(const Variant &p_object, const StringName &p_name) {
    Object *object = p_object.get_validated_object();
    return object ? object->get(p_name) : Variant();
}

// Each call starts with fresh limits. The result can be the omit sentinel itself, when the
// outermost value cannot be sent.
Variant RepCore::encode(const Variant &p_v, Dictionary &r_stack, const Callable &p_ref_of) {
    const CallScope scope(*this);
    Walk walk{r_stack, p_ref_of, WalkLimits()};
    return encode_value(walk, p_v);
}

// Packs only the outermost object, as its class key and a list of values in field order without
// names; objects nested in it take the named form. Whatever may not be expanded goes to encode,
// which chooses between reference, omission and plain value.
Variant RepCore::encode_packed(const Variant &p_v, Dictionary &r_stack, const Callable &p_ref_of) {
    const CallScope scope(*this);
    Object *object = p_v.get_validated_object();
    Variant script;
    const String key = object ? class_key_of(*object, script) : String();
    if (!object || key.is_empty() || is_node_or_resource(object) || ent_lists.has(key) ||
        nested_skip.has(key))
        return encode(p_v, r_stack, p_ref_of);

    Walk walk{r_stack, p_ref_of, WalkLimits()};
    const std::shared_ptr<const FieldList> list = object_field_list(script);
    Array values;
    values.resize(int64_t(list->props.size()));
    r_stack[p_v] = true;
    {
        const WalkLimits::Descend descend(walk.limits);
        for (size_t i = 0; i < list->props.size(); ++i) {
            const Variant encoded = encode_value(walk, read_property(p_v, list->props[i]));
            // An omitted field leaves nil in its slot so that later values keep their index: a, b,
            // c without b gives [a, nil, c], the same as if b had been nil.
            if (!is_omit(encoded)) values[int64_t(i)] = encoded;
        }
    }
    r_stack.erase(p_v);
    const RepMarkers &m = engine_names<RepMarkers>();
    Array form;
    form.push_back(key);
    form.push_back(values);
    Dictionary out;
    out[m.packed] = form;
    return out;
}

bool RepCore::is_omit(const Variant &p_v) const {
    return p_v.get_type() == Variant::STRING_NAME && StringName(p_v) == omit_sentinel;
}

// Names and props run parallel, one index for both. The shared pointer keeps a list alive for a
// walk in progress even if script code run by a field read calls codec_setup and empties the
// cache.
std::shared_ptr<const RepCore::FieldList> RepCore::object_field_list(const Variant &p_script) {
    const Object *script = p_script.get_validated_object();
    const int64_t id = script ? int64_t(script->get_instance_id()) : 0;
    if (id != 0) {
        const auto cached = field_list_cache.find(id);
        if (cached != field_list_cache.end()) return cached->second;
    }
    auto list = std::make_shared<FieldList>();
    // A copy: the script may keep the Array it answered and change it while the list is cached.
    list->names = fields_of.is_valid() ? Array(fields_of.call(p_script)).duplicate() : Array();
    list->props.reserve(size_t(list->names.size()));
    for (int64_t i = 0; i < list->names.size(); ++i)
        list->props.push_back(StringName(String(list->names[i])));
    // Only scripts are cached, so the cache never holds an entry for "no script".
    if (id != 0) field_list_cache[id] = list;
    return list;
}

Variant RepCore::object_ref(const Variant &p_v, const Callable &p_ref_of) {
    // Once ids are assigned the table alone decides: an object missing from it gives nil, and the
    // callable is not asked.
    if (ids_assigned) return ref_of_obj(p_v.get_validated_object());
    if (p_ref_of.is_valid()) return p_ref_of.call(p_v);
    return Variant();
}

// Follows the first element downwards without recursion: for [[object]] it steps to the inner
// array, then to the object, and answers true. If the limits refuse another step the answer is
// false.
bool RepCore::holds_objects(const Variant &p_v) {
    WalkLimits limits;
    const Variant *v = &p_v;
    Variant next;
    // Only the first element or entry is looked at: containers are expected to be homogeneous.
    while (limits.enter()) {
        const WalkLimits::Descend descend(limits);
        if (v->get_type() == Variant::ARRAY) {
            // This handle keeps the array alive while next, which v may point to, is overwritten.
            const Array array = *v;
            // A typed array answers from its element type alone, even when it is empty.
            if (array.is_typed()) return array.get_typed_builtin() == Variant::OBJECT;
            if (array.is_empty()) return false;
            next = array[0];
        } else if (v->get_type() == Variant::DICTIONARY) {
            const Dictionary d = *v;
            if (d.is_empty()) return false;
            const Variant key = d.keys()[0];
            if (key.get_type() == Variant::OBJECT) return true;
            next = d[key];
        } else {
            return false;
        }
        if (next.get_type() == Variant::OBJECT) return true;
        v = &next;
    }
    return false;
}

// An empty key means no script or one that is not in key_of; both encoders then refuse to expand
// the object. The script is handed back for the field list lookup.
String RepCore::class_key_of(const Object &p_object, Variant &r_script) const {
    r_script = p_object.get_script();
    if (r_script.get_type() == Variant::NIL) return String();
    return String(key_of.get(r_script, String()));
}

Variant RepCore::encode_value(Walk &r_walk, const Variant &p_v) {
    // A value refused by the limits is omitted like one that cannot be sent, so the containers
    // around it go too.
    if (!r_walk.limits.enter()) return omit_sentinel;
    switch (p_v.get_type()) {
    case Variant::FLOAT:
        // 0.3 becomes 38/128 = 0.296875. Only single floats and Vector2 are quantised; other
        // types, such as packed arrays and colours, pass through the default case as they are.
        return q(double(p_v));
    case Variant::VECTOR2:
        return snap_vector(Vector2(p_v), float(REP_GRID));
    case Variant::RID:
    case Variant::CALLABLE:
    case Variant::SIGNAL:
        return omit_sentinel;
    case Variant::OBJECT:
        return encode_object(r_walk, p_v);
    case Variant::DICTIONARY:
        return encode_dictionary(r_walk, p_v);
    case Variant::ARRAY: {
        const Array array = p_v;
        Array out;
        out.resize(array.size());
        const WalkLimits::Descend descend(r_walk.limits);
        // Elements are copied out: expanding one runs script code, which may empty the script's Array.
        for (int64_t i = 0; i < array.size(); ++i) {
            const Variant element = array[i];
            const Variant encoded = encode_value(r_walk, element);
            // One unsendable element drops the whole array, since leaving out just that one would
            // shift the rest: [1, callable, 3] does not become [1, 3].
            if (is_omit(encoded)) return omit_sentinel;
            out[i] = encoded;
        }
        return out;
    }
    default:
        return is_omit(p_v) ? Variant(omit_sentinel) : p_v;
    }
}

Variant RepCore::encode_object(Walk &r_walk, const Variant &p_v) {
    Object *object = p_v.get_validated_object();
    // A freed or null object is sent as nil, not omitted, so the field holding it still appears
    // with an empty value.
    if (!object) return Variant();
    Variant script;
    const String key = class_key_of(*object, script);
    if (key.is_empty() || is_node_or_resource(object)) return omit_sentinel;
    const RepMarkers &m = engine_names<RepMarkers>();
    // A reference class is referenced even while one of its objects is expanded further up.
    if (ent_lists.has(key)) {
        const Variant ref = object_ref(p_v, r_walk.ref_of);
        // An object of a reference class without an id yet is likewise sent as nil.
        if (ref.get_type() == Variant::NIL) return Variant();
        Dictionary out;
        out[m.ref] = ref;
        return out;
    }
    // This breaks cycles: if a child points back to the parent being expanded, that field is left
    // out of the child.
    if (r_walk.stack.has(p_v) || nested_skip.has(key)) return omit_sentinel;

    const std::shared_ptr<const FieldList> list = object_field_list(script);
    Dictionary fields;
    r_walk.stack[p_v] = true;
    {
        const WalkLimits::Descend descend(r_walk.limits);
        for (size_t i = 0; i < list->props.size(); ++i) {
            const Variant encoded = encode_value(r_walk, read_property(p_v, list->props[i]));
            // Unlike the packed form, an omitted field is absent here and can be told from one
            // that is nil.
            if (!is_omit(encoded)) fields.set(list->names[int64_t(i)], encoded);
        }
    }
    // Only objects still being expanded stay on the stack, so one that is reached again through a
    // sibling field is expanded again.
    r_walk.stack.erase(p_v);
    Dictionary out;
    out[m.object] = key;
    out[m.fields] = fields;
    return out;
}

// A single object among the keys switches the whole dictionary to a flat list [key, value, key,
// value], where all keys are encoded. Without one it stays a dictionary and its keys are not
// quantised.
Variant RepCore::encode_dictionary(Walk &r_walk, const Dictionary &p_d) {
    const Array keys = p_d.keys();
    bool object_keys = false;
    for (int64_t i = 0; i < keys.size() && !object_keys; ++i)
        object_keys = keys[i].get_type() == Variant::OBJECT;
    const WalkLimits::Descend descend(r_walk.limits);
    if (!object_keys) {
        Dictionary out;
        // Values are copied out (script code run by one may empty the Dictionary), and a key it removed
        // reads as nil.
        for (int64_t i = 0; i < keys.size(); ++i) {
            const Variant value = p_d.get(keys[i], Variant());
            const Variant encoded = encode_value(r_walk, value);
            if (is_omit(encoded)) return omit_sentinel;
            out.set(keys[i], encoded); // the key as it is: a StringName stays a StringName
        }
        return out;
    }
    Array pairs;
    for (int64_t i = 0; i < keys.size(); ++i) {
        const Variant key = encode_value(r_walk, keys[i]);
        const Variant value = encode_value(r_walk, p_d.get(keys[i], Variant()));
        if (is_omit(key) || is_omit(value)) return omit_sentinel;
        // A key that encodes to nil, such as a freed object, loses only its own pair. The omit
        // test comes first, so an unsendable value still drops the whole dictionary, even under
        // such a key.
        if (key.get_type() == Variant::NIL) continue;
        pairs.push_back(key);
        pairs.push_back(value);
    }
    Dictionary out;
    out[engine_names<RepMarkers>().keyed] = pairs;
    return out;
}

int32_t RepCore::fresh_object_id(IdsInUse &r_in_use,
                                 const std::unordered_map<int64_t, ObjectId> &p_next_table) {
    // Past MAX_OBJECT_ID the ids start again from 1, skipping those that objects of the old or the new
    // table hold. Before the first wrap every fresh id is new and nothing is looked up.
    for (int32_t tries = 0; tries < MAX_OBJECT_ID; ++tries) {
        const int32_t id = next_object_id;
        next_object_id = id >= MAX_OBJECT_ID ? 1 : id + 1;
        if (!object_ids_wrapped) {
            // The call that hands out MAX_OBJECT_ID sets the flag but still returns its id
            // unchecked; checking starts with the next one.
            object_ids_wrapped = next_object_id == 1;
            return id;
        }
        // The set is built at most once per assign_ids call, when a fresh id is first needed after
        // the wrap. It includes the old table, so an id is not reused in the same call in which
        // its holder disappears.
        if (!r_in_use.built) {
            for (const auto &entry : object_ids) r_in_use.ids.insert(entry.second.id);
            for (const auto &entry : p_next_table) r_in_use.ids.insert(entry.second.id);
            r_in_use.built = true;
        }
        // The insert both tests and claims the id, so two new objects in one call cannot get the
        // same one here.
        if (r_in_use.ids.insert(id).second) return id;
    }
    // Every id is held: more objects than ids, so some must share.
    return next_object_id;
}

} // namespace oskel
