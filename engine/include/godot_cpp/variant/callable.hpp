#pragma once

// A callable: an object and a method name, or a custom callable (CallableCustom). Calling an empty callable
// or one whose object is gone returns nil.

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <gdextension_interface.h>

#include <memory>

namespace godot {

class Object;
class Variant;
class CallableCustom;

class Callable {
    ObjectID _object;
    StringName _method;
    std::shared_ptr<CallableCustom> _custom;

    // The engine's call with an argument list, behind call(), callv() and Variant::callp().
    void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
               GDExtensionCallError &r_call_error) const;

    friend class Variant;

public:
    Callable() = default;
    Callable(Object *p_object, const StringName &p_method);
    // Takes ownership of p_custom.
    Callable(CallableCustom *p_custom);

    static Callable create(const Variant &p_variant, const StringName &p_method);

    bool is_null() const;
    bool is_custom() const { return bool(_custom); }
    bool is_standard() const { return !_custom; }
    bool is_valid() const;
    Object *get_object() const;
    int64_t get_object_id() const;
    StringName get_method() const;
    CallableCustom *get_custom() const { return _custom.get(); }

    Variant callv(const Array &p_arguments) const;
    template <typename... Args>
    Variant call(const Args &...p_args) const;

    int64_t hash() const;
    bool operator==(const Callable &p_other) const;
    bool operator!=(const Callable &p_other) const { return !(*this == p_other); }
    _STANDIN_VARIANT_COMPARE
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
