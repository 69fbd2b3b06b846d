/*
 * Keeps the registry of classes with their methods, properties, signals and constants, and answers
 * lookups by class name or by object. The first lookup or registration starts the registry, which
 * adds the core engine classes and then runs the hooks that add the rest. Registering a class
 * links its record to its parent's and then runs its bind function, which fills the record through
 * _bind, add_property and the like. Lookups walk the parent links, so members of a base are found
 * through derived classes. Deinitializing a level removes only the current library's classes of
 * that level.
 */
#include "core/standin.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>
#include <memory>

namespace godot {

// Stamped on each record at registration and compared again in deinitialize, so it must hold the
// right level while a library registers its classes.
ModuleInitializationLevel ClassDB::_standin_current_level = MODULE_INITIALIZATION_LEVEL_CORE;

namespace standin {

namespace {

// The vector owns the records; by_name and the parent_record links are plain pointers to them.
// Holding each record by unique_ptr keeps its address fixed when the vector grows or closes a gap.
struct Registry {
    std::vector<std::unique_ptr<ClassRecord>> classes; // registration order
    // Keyed by the name's native pointer, not its text, so a lookup succeeds only when equal names
    // give the same pointer. method_index in each record works the same way.
    std::unordered_map<const void *, ClassRecord *> by_name;
    // Never goes down, so a position is not reused after a class is unregistered.
    int next_position = 0;
    bool started = false;
};

// Never destroyed: objects freed during static destruction still look up their class.
Registry &registry() {
    static Registry *r = new Registry;
    return *r;
}

// An identity tag only, never dereferenced here: it marks which library a class belongs to.
const void *active_library = nullptr;

struct Hook {
    int priority;
    void (*register_classes)();
};

// Built on first use, so a hook constructed during static initialization finds a live vector
// whatever order the source files are initialized in.
std::vector<Hook> &hooks() {
    static std::vector<Hook> *h = new std::vector<Hook>;
    return *h;
}

// Does not start the registry, unlike find_class, and returns null for an unknown name.
ClassRecord *record_of(const StringName &p_class) {
    Registry &r = registry();
    auto found = r.by_name.find(p_class._native_ptr());
    return found == r.by_name.end() ? nullptr : found->second;
}

std::string text(const StringName &p_name) {
    return utf8(String(p_name));
}

// The record owns its method binds as raw pointers, so they are deleted by hand. method_index
// still holds the old pointers afterwards, so the record has to be dropped straight away, as
// deinitialize does.
void delete_record(ClassRecord *p_record) {
    for (MethodBind *method : p_record->methods) delete method;
    p_record->methods.clear();
}

} // namespace

void set_current_library(const void *p_library) {
    active_library = p_library;
}

const void *current_library() {
    return active_library;
}

EngineClassHook::EngineClassHook(int p_priority, void (*p_register)()) {
    hooks().push_back(Hook{p_priority, p_register});
}

void ensure_started() {
    Registry &r = registry();
    if (r.started) return;
    // Set before anything is registered, because _standin_register calls back into this function
    // and would otherwise recurse without end.
    r.started = true;
    // Object is filled in by hand with no parent, which makes it the root. It has to come first,
    // since a class that names a parent is refused until that parent exists.
    ClassDB::ClassRegistration object;
    object.name = Object::get_class_static();
    object.is_engine = true;
    object.create = []() -> Object * { return memnew(Object); };
    object.bind_methods = Object::_get_bind_methods();
    ClassDB::_standin_register(object);
    ClassDB::_standin_register_engine_class<RefCounted>();
    ClassDB::_standin_register_engine_class<Resource>();
    ClassDB::_standin_register_engine_class<Script>();
    // Sorts a copy and leaves the hook list as it was. Lower priorities run first and equal ones
    // keep the order they were added in: priorities 10, 0, 10 run as second, first, third. A hook
    // whose classes derive from another hook's classes needs the later place.
    std::vector<Hook> ordered = hooks();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Hook &a, const Hook &b) { return a.priority < b.priority; });
    for (const Hook &hook : ordered) hook.register_classes();
}

const ClassRecord *find_class(const StringName &p_class) {
    ensure_started();
    return record_of(p_class);
}

std::vector<const ClassRecord *> class_list() {
    ensure_started();
    std::vector<const ClassRecord *> out;
    for (const auto &record : registry().classes) out.push_back(record.get());
    return out;
}

std::vector<std::string> &unregistration_log() {
    static auto *log = new std::vector<std::string>;
    return *log;
}

std::vector<std::string> unregistered() {
    return unregistration_log();
}

const ClassRecord *record_for(const Object *p_object) {
    // An object whose own class has no record is treated as its nearest registered ancestor, so
    // the members of that ancestor still resolve.
    if (const ClassRecord *own = find_class(p_object->_standin_class_name())) return own;
    // Parents register before their children, so the last match is the nearest ancestor.
    const auto &classes = registry().classes;
    for (size_t i = classes.size(); i-- > 0;) {
        if (p_object->_standin_is_class(classes[i]->name)) return classes[i].get();
    }
    // Callers may pass this null straight on: the chain walks below then run zero times and report
    // nothing found.
    return nullptr;
}

// Starts at the class itself and moves towards the root, so a method bound on a derived class
// hides one of the same name on a base.
static MethodBind *method_in_chain(const ClassRecord *p_record, const StringName &p_method) {
    for (const ClassRecord *record = p_record; record; record = record->parent_record) {
        auto found = record->method_index.find(p_method._native_ptr());
        if (found != record->method_index.end()) return found->second;
    }
    return nullptr;
}

static const PropertyRecord *property_in_chain(const ClassRecord *p_record, const StringName &p_property) {
    for (const ClassRecord *record = p_record; record; record = record->parent_record) {
        for (const PropertyRecord &property : record->properties) {
            if (property.info.name == p_property) return &property;
        }
    }
    return nullptr;
}

MethodBind *find_method(const Object *p_object, const StringName &p_method) {
    return method_in_chain(record_for(p_object), p_method);
}

const PropertyRecord *find_property(const Object *p_object, const StringName &p_property) {
    return property_in_chain(record_for(p_object), p_property);
}

MethodBind *find_method(const StringName &p_class, const StringName &p_method) {
    for (const ClassRecord *record = find_class(p_class); record; record = record->parent_record) {
        auto found = record->method_index.find(p_method._native_ptr());
        if (found != record->method_index.end()) return found->second;
    }
    return nullptr;
}

const PropertyRecord *find_property(const StringName &p_class, const StringName &p_property) {
    for (const ClassRecord *record = find_class(p_class); record; record = record->parent_record) {
        for (const PropertyRecord &property : record->properties) {
            if (property.info.name == p_property) return &property;
        }
    }
    return nullptr;
}

// Resets the error first, so a value left from an earlier call cannot be read as a failure of this
// one. A static method gets no instance even when the caller supplies an object.
Variant call_bound(MethodBind *p_method, Object *p_object, const Variant **p_args, int p_argcount,
                   GDExtensionCallError &r_error) {
    r_error.error = GDEXTENSION_CALL_OK;
    r_error.argument = 0;
    r_error.expected = 0;
    return p_method->call(p_method->is_static() ? nullptr : p_object, p_args, p_argcount, r_error);
}

} // namespace standin

using standin::ClassRecord;
using standin::PropertyRecord;

// Checks everything before it changes the registry: a duplicate name or a missing parent reports
// an error and returns false with no record added. An empty parent name is accepted and makes a
// root class.
bool ClassDB::_standin_register(const ClassRegistration &p_class) {
    standin::ensure_started();
    standin::Registry &r = standin::registry();
    ERR_FAIL_COND_V_MSG(standin::record_of(p_class.name), false,
                        "Class '" + String(p_class.name) + "' is already registered.");
    ClassRecord *parent = nullptr;
    if (!p_class.parent.is_empty()) {
        parent = standin::record_of(p_class.parent);
        ERR_FAIL_COND_V_MSG(!parent, false,
                            "Class '" + String(p_class.name) + "' requires parent class '" +
                                String(p_class.parent) + "' to be registered first.");
    }
    auto record = std::make_unique<ClassRecord>();
    record->name = p_class.name;
    record->parent = p_class.parent;
    record->parent_record = parent;
    record->is_abstract = p_class.is_abstract;
    record->is_engine = p_class.is_engine;
    record->position = r.next_position++;
    record->level = _standin_current_level;
    // Engine classes belong to no library; deinitialize also skips them by their is_engine flag.
    record->library = p_class.is_engine ? nullptr : standin::current_library();
    record->create = p_class.create;
    ClassRecord *raw = record.get();
    r.classes.push_back(std::move(record));
    r.by_name[p_class.name._native_ptr()] = raw;
    // Must come after the record is in by_name: _bind, add_property and the other calls made from
    // here look the class up by name and fail without it.
    if (p_class.bind_methods) p_class.bind_methods();
    return true;
}

// Takes ownership of p_bind at once, so each early return below also deletes it. Returns null on
// failure; on success the pointer stays valid until the class is unregistered.
MethodBind *ClassDB::_bind(const MethodDefinition &p_definition, MethodBind *p_bind,
                           const std::vector<Variant> &p_defaults) {
    std::unique_ptr<MethodBind> bind(p_bind);
    const StringName &class_name = bind->get_instance_class();
    const String qualified = String(class_name) + "::" + String(p_definition.name);
    ClassRecord *record = standin::record_of(class_name);
    ERR_FAIL_NULL_V_MSG(record, nullptr,
                        "Class '" + String(class_name) + "' is not registered: cannot bind " + qualified +
                            ".");
    // Only this class's own methods count as duplicates; a name already bound on a base is allowed
    // and hides it.
    ERR_FAIL_COND_V_MSG(record->method_index.count(p_definition.name._native_ptr()), nullptr,
                        "Binding duplicate method: " + qualified + ".");
    ERR_FAIL_COND_V_MSG(
        int(p_definition.args.size()) > bind->get_argument_count(), nullptr,
        "Method definition provides more arguments than the method actually has: " + qualified + ".");
    ERR_FAIL_COND_V_MSG(int(p_defaults.size()) > bind->get_argument_count(), nullptr,
                        "Method definition has more default values than arguments: " + qualified + ".");
    // Pads the names to the real argument count, numbering from zero by position: three arguments
    // with one name given get _unnamed_arg1 and _unnamed_arg2 for the rest.
    std::vector<StringName> names = p_definition.args;
    while (int(names.size()) < bind->get_argument_count()) {
        names.push_back(StringName(String("_unnamed_arg") + itos(int64_t(names.size()))));
    }
    bind->set_name(p_definition.name);
    bind->set_argument_names(names);
    bind->set_default_arguments(p_defaults);
    // From here the record owns the bind, and delete_record frees it.
    MethodBind *raw = bind.release();
    record->methods.push_back(raw);
    record->method_index[p_definition.name._native_ptr()] = raw;
    return raw;
}

// Accessors have to be bound before the property that names them, on this class or a base. An
// empty accessor name skips its check. On an error the property is not added.
void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter,
                           const StringName &p_getter, int p_index) {
    ClassRecord *record = standin::record_of(p_class);
    ERR_FAIL_NULL_MSG(record, "Class '" + String(p_class) + "' is not registered: cannot add property '" +
                                  String(p_pinfo.name) + "'.");
    const String qualified = String(p_class) + "::" + String(p_pinfo.name);
    for (const PropertyRecord &property : record->properties) {
        ERR_FAIL_COND_MSG(property.info.name == p_pinfo.name, "Property '" + qualified + "' already exists.");
    }
    if (!p_setter.is_empty()) {
        MethodBind *setter = standin::find_method(p_class, p_setter);
        ERR_FAIL_NULL_MSG(setter, "Setter method '" + String(p_class) + "::" + String(p_setter) +
                                      "()' not found for property '" + qualified + "'.");
        // With an index of 0 or more, one accessor pair can serve several properties and takes the
        // index as an extra argument: the setter then needs 2 and the getter 1, instead of 1 and
        // 0.
        ERR_FAIL_COND_MSG(setter->get_argument_count() != (p_index >= 0 ? 2 : 1),
                          "Setter method '" + String(p_class) + "::" + String(p_setter) +
                              "()' must take a single argument.");
    }
    if (!p_getter.is_empty()) {
        MethodBind *getter = standin::find_method(p_class, p_getter);
        ERR_FAIL_NULL_MSG(getter, "Getter method '" + String(p_class) + "::" + String(p_getter) +
                                      "()' not found for property '" + qualified + "'.");
        ERR_FAIL_COND_MSG(getter->get_argument_count() != (p_index >= 0 ? 1 : 0),
                          "Getter method '" + String(p_class) + "::" + String(p_getter) +
                              "()' must take no argument.");
    }
    record->properties.push_back(PropertyRecord{p_pinfo, p_setter, p_getter, p_index});
}

// A group is stored as a property of type NIL without accessors, so its place in the list marks
// where it begins. It passes the same duplicate check, so its name must differ from the class's
// other properties and groups.
void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &) {
    add_property(p_class,
                 PropertyInfo(Variant::NIL, StringName(p_name), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP),
                 StringName(), StringName());
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &) {
    add_property(
        p_class,
        PropertyInfo(Variant::NIL, StringName(p_name), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_SUBGROUP),
        StringName(), StringName());
}

// Keeps only the signal's name; the argument list is dropped.
void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
    ClassRecord *record = standin::record_of(p_class);
    ERR_FAIL_NULL(record);
    record->signals.push_back(p_signal.name);
}

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &, const StringName &p_name,
                                    int64_t p_value, bool) {
    ClassRecord *record = standin::record_of(p_class);
    ERR_FAIL_NULL(record);
    record->constants.emplace_back(p_name, p_value);
}

void ClassDB::initialize(GDExtensionInitializationLevel) {
    standin::ensure_started();
}

// Walks backwards so that erasing an entry does not shift those still to be visited. Since parents
// register first, this also removes derived classes before their bases, and no parent_record is
// left pointing at a base removed earlier in the pass.
void ClassDB::deinitialize(GDExtensionInitializationLevel p_level) {
    standin::Registry &r = standin::registry();
    for (size_t i = r.classes.size(); i-- > 0;) {
        ClassRecord *record = r.classes[i].get();
        if (record->is_engine || record->level != ModuleInitializationLevel(p_level) ||
            record->library != standin::current_library()) {
            continue;
        }
        // The map key and the log text both come from the record, so these steps have to precede
        // the erase that destroys it.
        r.by_name.erase(record->name._native_ptr());
        standin::unregistration_log().push_back(standin::text(record->name));
        standin::delete_record(record);
        r.classes.erase(r.classes.begin() + std::ptrdiff_t(i));
    }
}

// Every failure yields a nil Variant: an unknown class, an abstract one, one without a create
// function, or a create function that returns null.
Variant ClassDB::instantiate(const StringName &p_class) {
    const ClassRecord *record = standin::find_class(p_class);
    ERR_FAIL_NULL_V_MSG(record, Variant(), "Cannot get class '" + String(p_class) + "'.");
    ERR_FAIL_COND_V_MSG(record->is_abstract || !record->create, Variant(),
                        "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
    Object *obj = record->create();
    return obj ? Variant(obj) : Variant();
}

bool ClassDB::class_exists(const StringName &p_class) {
    return standin::find_class(p_class) != nullptr;
}

// The same conditions as instantiate, but without printing an error.
bool ClassDB::can_instantiate(const StringName &p_class) {
    const ClassRecord *record = standin::find_class(p_class);
    return record && !record->is_abstract && record->create;
}

// An empty name means either an unknown class or a root.
StringName ClassDB::get_parent_class(const StringName &p_class) {
    const ClassRecord *record = standin::find_class(p_class);
    return record ? record->parent : StringName();
}

// A class counts as its own parent: asking whether Node inherits Node gives true. An unknown
// p_class gives false.
bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
    for (const ClassRecord *record = standin::find_class(p_class); record; record = record->parent_record) {
        if (record->name == p_inherits) return true;
    }
    return false;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_method) {
    return standin::find_method(p_class, p_method);
}

} // namespace godot
