/*
 * Turns a C++ member or free function into a MethodBind object that can be called with an array of
 * Variant pointers. The create functions deduce the signature and build a template subclass whose
 * constructor records the types through _describe; argument names and defaults come in later
 * through the setters. A call enters the virtual call(), which has _prepare complete the argument
 * list in a local array, after which _invoke casts each entry and runs the function. Failures are
 * reported in r_error beside a nil result.
 */
#pragma once

// A bound method: its description (name, argument names and types, defaults, flags) and a type-erased call
// thunk that checks and converts Variant arguments as the engine does before calling the C++ function.

#include <godot_cpp/core/binder_common.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gdextension_interface.h>

#include <utility>
#include <vector>

namespace godot {

class Object;

class MethodBind {
    StringName name;
    StringName instance_class;
    std::vector<StringName> argument_names;
    // These belong to the last parameters: with three parameters and one default, the default is
    // for index 2.
    std::vector<Variant> default_arguments;
    bool _static = false;
    bool _const = false;
    // Needed beside return_type, because a void function and one returning Variant both record NIL
    // there.
    bool _has_return = false;

protected:
    int argument_count = 0;
    Variant::Type return_type = Variant::NIL;
    StringName return_class;
    // This vector and the two below run in parallel: index i in each describes parameter i.
    std::vector<Variant::Type> argument_types;
    std::vector<StringName> argument_classes;
    // A Variant parameter is recorded as NIL in argument_types; this flag marks that NIL as "any
    // value".
    std::vector<bool> argument_is_variant;

    void _set_static(bool p_static) { _static = p_static; }
    void _set_const(bool p_const) { _const = p_const; }
    void _set_returns(bool p_returns) { _has_return = p_returns; }

    // The comma folds push in parameter order, which keeps the three vectors aligned. It appends
    // without clearing, so it must run once per bind, as the constructors do.
    template <typename R, typename... P>
    void _describe() {
        argument_count = int(sizeof...(P));
        return_type = _TypeInfo<R>::VARIANT_TYPE;
        if constexpr (_TypeInfo<R>::IS_OBJECT) return_class = _TypeInfo<R>::class_name();
        (argument_types.push_back(_TypeInfo<P>::VARIANT_TYPE), ...);
        (argument_is_variant.push_back(_TypeInfo<P>::IS_VARIANT), ...);
        (argument_classes.push_back(_arg_class<P>()), ...);
    }
    template <typename P>
    static StringName _arg_class() {
        if constexpr (_TypeInfo<P>::IS_OBJECT) {
            // Runs while the bind is being constructed, so P's class must be complete by then.
            return _TypeInfo<P>::class_name();
        } else {
            // The empty name still takes a slot, so later object parameters keep their index.
            return StringName();
        }
    }

    // Checks the argument count and each argument's type with the engine's strict rule, and fills r_args
    // (argument_count entries) from the given arguments and the trailing defaults.
    bool _prepare(const Variant **p_args, int p_argcount, const Variant **r_args,
                  GDExtensionCallError &r_error) const;

public:
    // Virtual because the create functions hand out derived binds as MethodBind pointers, through
    // which they are deleted.
    virtual ~MethodBind() = default;

    // A nil result alone doesn't show failure, since void functions return nil too; the caller has
    // to read r_error.
    virtual Variant call(Object *p_object, const Variant **p_args, int p_argcount,
                         GDExtensionCallError &r_error) const = 0;

    const StringName &get_name() const { return name; }
    void set_name(const StringName &p_name) { name = p_name; }
    const StringName &get_instance_class() const { return instance_class; }
    void set_instance_class(const StringName &p_class) { instance_class = p_class; }
    int get_argument_count() const { return argument_count; }
    const std::vector<StringName> &get_argument_names() const { return argument_names; }
    void set_argument_names(const std::vector<StringName> &p_names) { argument_names = p_names; }
    const std::vector<Variant> &get_default_arguments() const { return default_arguments; }
    void set_default_arguments(const std::vector<Variant> &p_defaults) { default_arguments = p_defaults; }
    int get_default_argument_count() const { return int(default_arguments.size()); }
    bool is_static() const { return _static; }
    bool is_const() const { return _const; }
    bool has_return() const { return _has_return; }
    Variant::Type get_return_type() const { return return_type; }
    const StringName &get_return_class() const { return return_class; }
    // The index is not bounds-checked: p_index must lie in 0..argument_count-1. The same holds for
    // get_argument_class.
    Variant::Type get_argument_type(int p_index) const { return argument_types[size_t(p_index)]; }
    const StringName &get_argument_class(int p_index) const { return argument_classes[size_t(p_index)]; }
};

// M is the full member pointer type, kept apart from R and P so that one class serves both const
// and non-const methods.
template <typename T, typename R, typename M, typename... P>
class _MethodBindMember : public MethodBind {
    M method;

    template <size_t... I>
    Variant _invoke(T *p_instance, const Variant **p_args, std::index_sequence<I...>) const {
        // A void expression can't be passed to Variant's constructor, so void functions need their
        // own branch.
        if constexpr (std::is_void_v<R>) {
            (p_instance->*method)(_cast_arg<P>(*p_args[I])...);
            return Variant();
        } else {
            return Variant((p_instance->*method)(_cast_arg<P>(*p_args[I])...));
        }
    }

public:
    _MethodBindMember(M p_method, bool p_const) : method(p_method) {
        _describe<R, P...>();
        _set_const(p_const);
        _set_returns(!std::is_void_v<R>);
        set_instance_class(T::get_class_static());
    }

    Variant call(Object *p_object, const Variant **p_args, int p_argcount,
                 GDExtensionCallError &r_error) const override {
        // Tested before the arguments are looked at, so a null instance is reported even when the
        // arguments are wrong as well.
        if (!p_object) {
            r_error.error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
            r_error.argument = 0;
            r_error.expected = 0;
            return Variant();
        }
        // The extra entry keeps the array legal for a function without parameters, as C++ has no
        // zero-length arrays. The entries are borrowed pointers, used only during this call.
        const Variant *args[sizeof...(P) + 1] = {};
        if (!_prepare(p_args, p_argcount, args, r_error)) return Variant();
        // static_cast makes no run-time check, so p_object must really be a T.
        return _invoke(static_cast<T *>(p_object), args, std::index_sequence_for<P...>{});
    }
};

template <typename R, typename... P>
class _MethodBindStatic : public MethodBind {
    R (*function)(P...);

    template <size_t... I>
    Variant _invoke(const Variant **p_args, std::index_sequence<I...>) const {
        if constexpr (std::is_void_v<R>) {
            function(_cast_arg<P>(*p_args[I])...);
            return Variant();
        } else {
            return Variant(function(_cast_arg<P>(*p_args[I])...));
        }
    }

public:
    // Unlike the member version, this leaves instance_class empty; set_instance_class has to
    // supply it.
    explicit _MethodBindStatic(R (*p_function)(P...)) : function(p_function) {
        _describe<R, P...>();
        _set_static(true);
        _set_returns(!std::is_void_v<R>);
    }

    Variant call(Object *, const Variant **p_args, int p_argcount,
                 GDExtensionCallError &r_error) const override {
        const Variant *args[sizeof...(P) + 1] = {};
        if (!_prepare(p_args, p_argcount, args, r_error)) return Variant();
        return _invoke(args, std::index_sequence_for<P...>{});
    }
};

// The caller owns the returned bind. Constness of the method pointer selects between this overload
// and the next, and so sets the is_const flag.
template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
    return new _MethodBindMember<T, R, R (T::*)(P...), P...>(p_method, false);
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
    return new _MethodBindMember<T, R, R (T::*)(P...) const, P...>(p_method, true);
}

template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
    return new _MethodBindStatic<R, P...>(p_function);
}

} // namespace godot
