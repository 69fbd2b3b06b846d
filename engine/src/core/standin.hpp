#pragma once

// The stand-in engine's own interface, for its sources and the test kit (never for the library): the
// engine's output log, engine start-up with its engine classes, and the class records.

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/godot.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace godot::standin {

// Engine output.
void log_error(const std::string &p_text);
void log_warning(const std::string &p_text);
void log_print(const std::string &p_text);
std::vector<std::string> errors();
std::vector<std::string> warnings();
std::vector<std::string> prints();
void clear_errors();
void clear_warnings();
void clear_prints();
void set_echo(bool p_echo);
// What crashes the game in the engine ends the program here: the text goes to the log and to stderr.
[[noreturn]] void crash(const std::string &p_text);

std::string utf8(const String &p_string);
// The kit's and the stand-in's std::strings hold UTF-8.
String from_utf8(const std::string &p_utf8);

// Engine start: registers the engine classes once (Object, RefCounted, Resource, Script, then every hook
// by ascending priority). Every class-database entry point calls it first.
void ensure_started();
struct EngineClassHook {
    EngineClassHook(int p_priority, void (*p_register)());
};

struct PropertyRecord {
    PropertyInfo info;
    StringName setter;
    StringName getter;
    int index = -1;
};

struct ClassRecord {
    StringName name;
    StringName parent;
    const ClassRecord *parent_record = nullptr;
    bool is_abstract = false;
    bool is_engine = false;
    int position = 0; // registration order across all classes
    ModuleInitializationLevel level = MODULE_INITIALIZATION_LEVEL_CORE;
    const void *library = nullptr; // the extension that registered it; null for engine classes
    ClassDB::CreateFunc create = nullptr;
    std::vector<MethodBind *> methods; // binding order
    std::unordered_map<const void *, MethodBind *> method_index;
    std::vector<PropertyRecord> properties;
    std::vector<StringName> signals;
    std::vector<std::pair<StringName, int64_t>> constants;
};

// The extension whose level callbacks are running: its classes are registered and unregistered under it.
void set_current_library(const void *p_library);
const void *current_library();

const ClassRecord *find_class(const StringName &p_class);
// All registered classes in registration order.
std::vector<const ClassRecord *> class_list();
// The method on p_class or its nearest ancestor that binds it.
MethodBind *find_method(const StringName &p_class, const StringName &p_method);
const PropertyRecord *find_property(const StringName &p_class, const StringName &p_property);
// The record of the object's class, or of its nearest registered ancestor when the class itself is not
// registered (a C++ subclass the class database does not know).
const ClassRecord *record_for(const Object *p_object);
MethodBind *find_method(const Object *p_object, const StringName &p_method);
const PropertyRecord *find_property(const Object *p_object, const StringName &p_property);
// Names of the classes unregistered so far, in the order they went.
std::vector<std::string> unregistered();

// Calls a bound method as a script does (checks, defaults, conversion); p_object may be null for statics.
Variant call_bound(MethodBind *p_method, Object *p_object, const Variant **p_args, int p_argcount,
                   GDExtensionCallError &r_error);

} // namespace godot::standin

// Registers engine classes when the engine starts; lower priorities run first (core classes are already
// registered). Usage: GODOT_STANDIN_ENGINE_CLASSES(register_render_classes, 10) { ... register ... }
#define GODOT_STANDIN_ENGINE_CLASSES(m_name, m_priority)                                                     \
    static void m_name();                                                                                    \
    static ::godot::standin::EngineClassHook m_name##_hook(m_priority, &m_name);                             \
    static void m_name()
