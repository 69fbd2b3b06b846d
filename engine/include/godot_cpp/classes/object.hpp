#pragma once

// The base of every engine object: an instance id, properties and methods reached by name through the
// class database, and an optional script.

#include <godot_cpp/classes/wrapped.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gdextension_interface.h>

#include <memory>

namespace godot {

template <typename T>
class TypedArray;
struct PropertyInfo;

class Object : public Wrapped {
    uint64_t _instance_id = 0;
    Variant _script;

    friend class ClassDB;

protected:
    static void _bind_methods();
    // Reference-counted objects take their id here, so it carries the engine's reference-counted bit.
    explicit Object(bool p_ref_counted);

public:
    typedef Object self_type;

    Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    ~Object() override;

    static const StringName &get_class_static() {
        static const StringName string_name = StringName("Object");
        return string_name;
    }
    static const StringName &get_parent_class_static() {
        static const StringName none;
        return none;
    }
    static void (*_get_bind_methods())() { return &Object::_bind_methods; }
    // Not virtual, as in the bindings: the engine answers the object's own class.
    String get_class() const { return String(_standin_class_name()); }
    virtual const StringName &_standin_class_name() const { return get_class_static(); }
    virtual bool _standin_is_class(const StringName &p_name) const { return p_name == get_class_static(); }
    virtual bool _standin_is_ref_counted() const { return false; }

    bool is_class(const String &p_class) const;
    uint64_t get_instance_id() const { return _instance_id; }

    // Properties: a bound property runs its setter or getter; otherwise the object's own dynamic
    // properties (script-like objects) answer. A missing property reads as nil and ignores writes.
    void set(const StringName &p_property, const Variant &p_value);
    Variant get(const StringName &p_property) const;
    TypedArray<Dictionary> get_property_list() const;
    TypedArray<Dictionary> get_method_list() const;

    bool has_method(const StringName &p_method) const;
    // Calls a bound or dynamic method with an argument list (the engine's own form, behind call and callv); a
    // missing method or bad arguments give nil (see r_error).
    Variant _standin_callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                           GDExtensionCallError &r_error);
    Variant callv(const StringName &p_method, const Array &p_args);
    template <typename... Args>
    Variant call(const StringName &p_method, const Args &...p_args) {
        const Variant args[sizeof...(Args) + 1] = {Variant(p_args)..., Variant()};
        const Variant *argptrs[sizeof...(Args) + 1];
        for (size_t i = 0; i < sizeof...(Args); i++) argptrs[i] = &args[i];
        GDExtensionCallError error;
        return _standin_callp(p_method, argptrs, int(sizeof...(Args)), error);
    }

    void set_script(const Variant &p_script);
    Variant get_script() const;

    void set_meta(const StringName &p_name, const Variant &p_value);
    Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
    bool has_meta(const StringName &p_name) const;
    void remove_meta(const StringName &p_name);

    String to_string();

    template <typename T>
    static T *cast_to(Object *p_object) {
        return p_object && p_object->_standin_is_class(T::get_class_static()) ? static_cast<T *>(p_object)
                                                                              : nullptr;
    }
    template <typename T>
    static const T *cast_to(const Object *p_object) {
        return p_object && p_object->_standin_is_class(T::get_class_static())
                   ? static_cast<const T *>(p_object)
                   : nullptr;
    }

    // Hooks for objects whose properties and methods are defined at run time (the stand-in's script-like
    // objects); bound classes leave them alone.
    virtual bool _standin_dynamic_get(const StringName &p_name, Variant &r_value) const;
    virtual bool _standin_dynamic_set(const StringName &p_name, const Variant &p_value);
    virtual bool _standin_dynamic_has_method(const StringName &p_method) const;
    virtual bool _standin_dynamic_call(const StringName &p_method, const Variant **p_args, int p_argcount,
                                       Variant &r_ret, GDExtensionCallError &r_error);
    virtual void _standin_dynamic_property_list(Array &r_list) const;

    // Property access that reports whether a bound or dynamic property took it.
    bool _standin_set(const StringName &p_property, const Variant &p_value);
    bool _standin_get(const StringName &p_property, Variant &r_value) const;

private:
    std::unique_ptr<Dictionary> _meta;
};

} // namespace godot

#include <godot_cpp/variant/typed_array.hpp>
