/*
 * Gives objects their identity and their access to properties and methods by name. Constructors
 * enter the object in a mutex-guarded id table and the destructor takes it out again, so an id can
 * be resolved without holding a pointer. A property or method name is looked up in the class
 * records first, and a name found there is settled there. Other names go to the _standin_dynamic_
 * hooks, whose versions here decline. Script and metadata are kept per object beside this.
 */
#include "core/standin.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <mutex>
#include <unordered_map>

namespace godot {

namespace {

// Marks the ids of reference-counted objects, so the id alone tells the two sorts apart. The
// counter shares the remaining 63 bits.
constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

// Ids are handed out in increasing order and never reused, so a stale id never finds a newer object.
struct ObjectTable {
    std::mutex mutex;
    std::unordered_map<uint64_t, Object *> objects;
    uint64_t next_id = 1;
};

ObjectTable &objects() {
    // Allocated and not destroyed, so objects that die during static destruction can still take
    // themselves out of the table.
    static ObjectTable *t = new ObjectTable;
    return *t;
}

uint64_t add_object(Object *p_object, bool p_ref_counted) {
    ObjectTable &t = objects();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The mark is part of the key: if the counter stands at 2, a reference-counted object gets
    // 0x8000000000000002 and a plain one gets 2. Lookups must pass the full id.
    uint64_t id = t.next_id++ | (p_ref_counted ? REF_COUNTED_BIT : 0);
    t.objects[id] = p_object;
    return id;
}

Dictionary property_entry(const PropertyInfo &p_info) {
    Dictionary d;
    d["name"] = p_info.name;
    d["class_name"] = p_info.class_name;
    d["type"] = int64_t(p_info.type);
    d["hint"] = int64_t(p_info.hint);
    d["hint_string"] = p_info.hint_string;
    d["usage"] = int64_t(p_info.usage);
    return d;
}

} // namespace

// An id that was never given out, or whose object has been destroyed, gives null.
Object *ObjectDB::get_instance(uint64_t p_object_id) {
    ObjectTable &t = objects();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.objects.find(p_object_id);
    return found == t.objects.end() ? nullptr : found->second;
}

void Object::_bind_methods() {
    ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
    ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class);
    ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::get_instance_id);
    ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
    ClassDB::bind_method(D_METHOD("set_script", "script"), &Object::set_script);
    ClassDB::bind_method(D_METHOD("get_script"), &Object::get_script);
    ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
    ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::get_meta, DEFVAL(Variant()));
    ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
    ClassDB::bind_method(D_METHOD("to_string"), &Object::to_string);
}

Object::Object() : _instance_id(add_object(this, false)) {}

Object::Object(bool p_ref_counted) : _instance_id(add_object(this, p_ref_counted)) {}

// The base destructor runs last, so the id still resolves while the destructors of derived classes
// are running.
Object::~Object() {
    ObjectTable &t = objects();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.objects.erase(_instance_id);
}

bool Object::is_class(const String &p_class) const {
    return _standin_is_class(StringName(p_class));
}

// Returns whether the value was taken. A registered property without a setter, or whose setter is
// not bound, gives false and does not fall through to the dynamic hook.
bool Object::_standin_set(const StringName &p_property, const Variant &p_value) {
    if (const standin::PropertyRecord *property = standin::find_property(this, p_property)) {
        if (property->setter.is_empty()) return false;
        MethodBind *setter = standin::find_method(this, property->setter);
        if (!setter) return false;
        const Variant index(int64_t(property->index));
        const Variant *args[2] = {&p_value, nullptr};
        // Properties that share one setter are told apart by an index passed before the value:
        // index 2 calls setter(2, value), while index -1 calls setter(value).
        if (property->index >= 0) args[0] = &index, args[1] = &p_value;
        GDExtensionCallError error;
        standin::call_bound(setter, this, args, property->index >= 0 ? 2 : 1, error);
        return error.error == GDEXTENSION_CALL_OK;
    }
    return _standin_dynamic_set(p_property, p_value);
}

// Mirrors _standin_set: the index, if there is one, is the getter's sole argument. When the getter
// call fails, r_value has still been overwritten, so callers must look at the result first.
bool Object::_standin_get(const StringName &p_property, Variant &r_value) const {
    if (const standin::PropertyRecord *property = standin::find_property(this, p_property)) {
        if (property->getter.is_empty()) return false;
        MethodBind *getter = standin::find_method(this, property->getter);
        if (!getter) return false;
        const Variant index(int64_t(property->index));
        const Variant *args[1] = {&index};
        GDExtensionCallError error;
        // The binding takes a non-const object even for a const getter, hence the cast.
        r_value = standin::call_bound(getter, const_cast<Object *>(this), args, property->index >= 0 ? 1 : 0,
                                      error);
        return error.error == GDEXTENSION_CALL_OK;
    }
    return _standin_dynamic_get(p_property, r_value);
}

void Object::set(const StringName &p_property, const Variant &p_value) {
    _standin_set(p_property, p_value);
}

// A nil result can mean either a property that holds nil or one that could not be read;
// _standin_get tells the two apart.
Variant Object::get(const StringName &p_property) const {
    Variant value;
    if (!_standin_get(p_property, value)) return Variant();
    return value;
}

TypedArray<Dictionary> Object::get_property_list() const {
    Array list;
    // Walks from the object's own class up to the root, so properties of the most derived class
    // come first and dynamic ones last.
    for (const standin::ClassRecord *record = standin::record_for(this); record;
         record = record->parent_record) {
        for (const standin::PropertyRecord &property : record->properties)
            list.push_back(property_entry(property.info));
    }
    _standin_dynamic_property_list(list);
    return TypedArray<Dictionary>(list);
}

TypedArray<Dictionary> Object::get_method_list() const {
    Array list;
    for (const standin::ClassRecord *record = standin::record_for(this); record;
         record = record->parent_record) {
        // A method bound again in a derived class is listed once for each class that binds it, the
        // derived one first.
        for (const MethodBind *method : record->methods) {
            Dictionary d;
            d["name"] = method->get_name();
            Array args;
            for (int i = 0; i < method->get_argument_count(); i++) {
                args.push_back(property_entry(
                    PropertyInfo(method->get_argument_type(i), method->get_argument_names()[size_t(i)])));
            }
            d["args"] = args;
            Array defaults;
            for (const Variant &v : method->get_default_arguments()) defaults.push_back(v);
            d["default_args"] = defaults;
            // The flags are combined bit by bit, so a const method carries both NORMAL and CONST.
            int64_t flags = METHOD_FLAG_NORMAL;
            if (method->is_const()) flags |= METHOD_FLAG_CONST;
            if (method->is_static()) flags |= METHOD_FLAG_STATIC;
            d["flags"] = flags;
            list.push_back(d);
        }
    }
    return TypedArray<Dictionary>(list);
}

bool Object::has_method(const StringName &p_method) const {
    return standin::find_method(this, p_method) != nullptr || _standin_dynamic_has_method(p_method);
}

// The error record is reset first because callers such as callv() pass it uninitialised. A bound
// method takes precedence over the dynamic hook, and INVALID_METHOD is reported when neither knows
// the name.
Variant Object::_standin_callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                               GDExtensionCallError &r_error) {
    r_error.error = GDEXTENSION_CALL_OK;
    r_error.argument = 0;
    r_error.expected = 0;
    if (MethodBind *method = standin::find_method(this, p_method)) {
        return standin::call_bound(method, this, p_args, p_argcount, r_error);
    }
    Variant ret;
    if (_standin_dynamic_call(p_method, p_args, p_argcount, ret, r_error)) return ret;
    r_error.error = GDEXTENSION_CALL_ERROR_INVALID_METHOD;
    return Variant();
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
    std::vector<const Variant *> args;
    // These pointers refer to the array's own elements, so the array must stay unchanged until the
    // call returns.
    for (int64_t i = 0; i < p_args.size(); i++) args.push_back(&p_args[i]);
    GDExtensionCallError error;
    return _standin_callp(p_method, args.data(), int(args.size()), error);
}

// Nil removes the script. A value that does not resolve to a Script object is refused with an
// error, and the script set before stays in place.
void Object::set_script(const Variant &p_script) {
    if (p_script.get_type() != Variant::NIL) {
        ERR_FAIL_COND_MSG(!Object::cast_to<Script>(p_script.get_validated_object()),
                          "Cannot set a script that is not a Script resource.");
    }
    _script = p_script;
}

Variant Object::get_script() const {
    return _script;
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
    // The dictionary is created by the first set_meta(), so objects without metadata carry just an
    // empty pointer; the other metadata methods test for that.
    if (!_meta) _meta = std::make_unique<Dictionary>();
    (*_meta)[p_name] = p_value;
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
    return _meta ? _meta->get(p_name, p_default) : p_default;
}

bool Object::has_meta(const StringName &p_name) const {
    return _meta && _meta->has(p_name);
}

void Object::remove_meta(const StringName &p_name) {
    if (_meta) _meta->erase(p_name);
}

String Object::to_string() {
    // The cast to signed makes the id of a reference-counted object print as a negative number,
    // since its top bit is set.
    return "<" + get_class() + "#" + itos(int64_t(_instance_id)) + ">";
}

// These versions of the hooks answer false, which tells the callers above that the name was not
// handled.
bool Object::_standin_dynamic_get(const StringName &, Variant &) const {
    return false;
}
bool Object::_standin_dynamic_set(const StringName &, const Variant &) {
    return false;
}
bool Object::_standin_dynamic_has_method(const StringName &) const {
    return false;
}
bool Object::_standin_dynamic_call(const StringName &, const Variant **, int, Variant &,
                                   GDExtensionCallError &) {
    return false;
}
void Object::_standin_dynamic_property_list(Array &) const {}

} // namespace godot
