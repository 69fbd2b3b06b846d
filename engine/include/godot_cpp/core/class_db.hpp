#pragma once

// The class database as the extension sees it: registering classes, binding methods and properties.
// The stand-in keeps every class's registration position, parent, abstract flag, methods and properties,
// refuses (with an engine error) a class before its parent, a second method of the same name on a class
// and instantiating an abstract class, and unregisters the extension's classes in reverse order.

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/godot.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <vector>

namespace godot {

struct MethodDefinition {
    StringName name;
    std::vector<StringName> args;

    MethodDefinition() = default;
    // Only a StringName converts, as in the bindings: a method is named through D_METHOD or a StringName.
    MethodDefinition(StringName p_name) : name(p_name) {}
};

inline MethodDefinition D_METHOD(StringName p_name) {
    return MethodDefinition(p_name);
}
template <typename... Args>
MethodDefinition D_METHOD(StringName p_name, StringName p_arg1, Args... p_args) {
    MethodDefinition md = D_METHOD(p_name, p_args...);
    md.args.insert(md.args.begin(), p_arg1);
    return md;
}

template <typename T>
StringName _gde_constant_get_enum_name(T, StringName) {
    static_assert(sizeof(GetTypeInfo<T>) > 0, "the enum needs VARIANT_ENUM_CAST");
    return StringName();
}

class ClassDB {
public:
    using CreateFunc = Object *(*)();

    struct ClassRegistration {
        StringName name;
        StringName parent;
        bool is_abstract = false;
        bool is_engine = false;
        CreateFunc create = nullptr;
        void (*bind_methods)() = nullptr;
    };

    // Registers a class; false (with an engine error) when it is refused.
    static bool _standin_register(const ClassRegistration &p_class);
    static ModuleInitializationLevel _standin_current_level;

private:
    template <typename T, bool is_abstract>
    static void _register_class(bool p_engine) {
        ClassRegistration reg;
        reg.name = T::get_class_static();
        reg.parent = T::get_parent_class_static();
        reg.is_abstract = is_abstract;
        reg.is_engine = p_engine;
        if constexpr (!is_abstract) {
            // The bare object, as the engine creates it: the Variant it is handed out in takes its reference.
            reg.create = []() -> Object * { return new T; };
        }
        // A class that declares no binding table of its own binds nothing more than its parent.
        void (*own)() = T::_get_bind_methods();
        reg.bind_methods = own != T::parent_type::_get_bind_methods() ? own : nullptr;
        _standin_register(reg);
    }

    static MethodBind *_bind(const MethodDefinition &p_definition, MethodBind *p_bind,
                             const std::vector<Variant> &p_defaults);

public:
    template <typename T>
    static void register_class(bool p_virtual = false) {
        (void)p_virtual;
        _register_class<T, false>(false);
    }
    template <typename T>
    static void register_abstract_class() {
        _register_class<T, true>(false);
    }
    template <typename T>
    static void register_internal_class() {
        _register_class<T, false>(false);
    }
    template <typename T>
    static void register_runtime_class() {
        _register_class<T, false>(false);
    }
    // Engine classes are known from the engine's start and never unregistered by an extension.
    template <typename T>
    static void _standin_register_engine_class(bool p_abstract = false) {
        if (p_abstract) {
            _register_class<T, true>(true);
        } else {
            _register_class<T, false>(true);
        }
    }

    template <typename N, typename M, typename... VarArgs>
    static MethodBind *bind_method(N p_method_name, M p_method, VarArgs... p_args) {
        std::vector<Variant> defaults{p_args...};
        return _bind(p_method_name, create_method_bind(p_method), defaults);
    }
    template <typename N, typename M, typename... VarArgs>
    static MethodBind *bind_static_method(StringName p_class, N p_method_name, M p_method,
                                          VarArgs... p_args) {
        std::vector<Variant> defaults{p_args...};
        MethodBind *bind = create_static_method_bind(p_method);
        bind->set_instance_class(p_class);
        return _bind(p_method_name, bind, defaults);
    }

    static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo,
                             const StringName &p_setter, const StringName &p_getter, int p_index = -1);
    static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix);
    static void add_property_subgroup(const StringName &p_class, const String &p_name,
                                      const String &p_prefix);
    static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
    static void bind_integer_constant(const StringName &p_class, const StringName &p_enum,
                                      const StringName &p_name, int64_t p_value, bool p_is_bitfield = false);

    // Levels reached by the binding layer (initialize) and left (deinitialize: unregisters the extension
    // classes registered at p_level, in reverse order).
    static void initialize(GDExtensionInitializationLevel p_level);
    static void deinitialize(GDExtensionInitializationLevel p_level);

    // As in the bindings, the new object comes in a Variant (which holds a reference-counted one).
    static Variant instantiate(const StringName &p_class);
    static bool class_exists(const StringName &p_class);
    static bool can_instantiate(const StringName &p_class);
    static StringName get_parent_class(const StringName &p_class);
    static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
    static MethodBind *get_method(const StringName &p_class, const StringName &p_method);
};

} // namespace godot

#define DEFVAL(m_defval) (m_defval)

#define GDREGISTER_CLASS(m_class) ::godot::ClassDB::register_class<m_class>();
#define GDREGISTER_VIRTUAL_CLASS(m_class) ::godot::ClassDB::register_class<m_class>(true);
#define GDREGISTER_ABSTRACT_CLASS(m_class) ::godot::ClassDB::register_abstract_class<m_class>();
#define GDREGISTER_INTERNAL_CLASS(m_class) ::godot::ClassDB::register_internal_class<m_class>();
#define GDREGISTER_RUNTIME_CLASS(m_class) ::godot::ClassDB::register_runtime_class<m_class>();

#define ADD_PROPERTY(m_property, m_setter, m_getter)                                                         \
    ::godot::ClassDB::add_property(get_class_static(), m_property, m_setter, m_getter)
#define ADD_PROPERTYI(m_property, m_setter, m_getter, m_index)                                               \
    ::godot::ClassDB::add_property(get_class_static(), m_property, m_setter, m_getter, m_index)
#define ADD_GROUP(m_name, m_prefix) ::godot::ClassDB::add_property_group(get_class_static(), m_name, m_prefix)
#define ADD_SUBGROUP(m_name, m_prefix)                                                                       \
    ::godot::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix)
#define ADD_SIGNAL(m_signal) ::godot::ClassDB::add_signal(get_class_static(), m_signal)
#define BIND_CONSTANT(m_constant)                                                                            \
    ::godot::ClassDB::bind_integer_constant(get_class_static(), "", #m_constant, m_constant);
// As in the bindings, the constant's enum needs VARIANT_ENUM_CAST.
#define BIND_ENUM_CONSTANT(m_constant)                                                                       \
    ::godot::ClassDB::bind_integer_constant(get_class_static(),                                              \
                                            ::godot::_gde_constant_get_enum_name(m_constant, #m_constant),   \
                                            #m_constant, m_constant);
