#pragma once

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/string.hpp>

#include <gdextension_interface.h>

namespace godot {

class Variant;

// The base of callables written in C++ (bound lambdas and the like).
class CallableCustom {
public:
    typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
    typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

    virtual uint32_t hash() const = 0;
    virtual String get_as_text() const = 0;
    virtual CompareEqualFunc get_compare_equal_func() const = 0;
    virtual CompareLessFunc get_compare_less_func() const = 0;
    // By default, as in the bindings and the engine: valid while its object lives.
    virtual bool is_valid() const;
    virtual ObjectID get_object() const = 0;
    virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                      GDExtensionCallError &r_call_error) const = 0;

    CallableCustom() = default;
    virtual ~CallableCustom() = default;
};

} // namespace godot

#include <godot_cpp/variant/callable.hpp>
