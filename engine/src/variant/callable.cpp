/*
 * Implements Callable in two forms: an object id with a method name, or a CallableCustom that
 * supplies its own behaviour. Nearly every method tests _custom first and falls back to the id and
 * name. The id is looked up in ObjectDB at each use, so a freed target shows up as null instead of
 * a dangling pointer.
 */
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/callable_custom.hpp>

#include <vector>

namespace godot {

Callable::Callable(Object *p_object, const StringName &p_method)
    : _object(p_object ? p_object->get_instance_id() : 0), _method(p_method) {}

Callable::Callable(CallableCustom *p_custom) : _custom(p_custom) {}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
    return Callable(p_variant.get_validated_object(), p_method);
}

bool CallableCustom::is_valid() const {
    return ObjectDB::get_instance(uint64_t(get_object())) != nullptr;
}

// Null means never given a target. A callable whose object was freed is not null, yet is_valid
// rejects it.
bool Callable::is_null() const {
    return !_custom && (_object.is_null() || _method.is_empty());
}

bool Callable::is_valid() const {
    if (_custom) return _custom->is_valid();
    Object *obj = get_object();
    return obj && obj->has_method(_method);
}

Object *Callable::get_object() const {
    if (_custom) return ObjectDB::get_instance(uint64_t(_custom->get_object()));
    return ObjectDB::get_instance(uint64_t(_object));
}

// Still answers the stored id after the object is gone, when get_object already returns null.
int64_t Callable::get_object_id() const {
    return _custom ? int64_t(_custom->get_object()) : int64_t(_object);
}

StringName Callable::get_method() const {
    return _method;
}

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                     GDExtensionCallError &r_call_error) const {
    // The outputs are reset first, so the early returns leave nil and a fully set error.
    r_return_value = Variant();
    r_call_error.error = GDEXTENSION_CALL_OK;
    r_call_error.argument = 0;
    r_call_error.expected = 0;
    if (_custom) {
        if (!_custom->is_valid()) {
            r_call_error.error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
            return;
        }
        _custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
        return;
    }
    Object *obj = get_object();
    if (!obj) {
        r_call_error.error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
        return;
    }
    r_return_value = obj->_standin_callp(_method, p_arguments, p_argcount, r_call_error);
}

Variant Callable::callv(const Array &p_arguments) const {
    std::vector<const Variant *> args;
    for (int64_t i = 0; i < p_arguments.size(); i++) args.push_back(&p_arguments[i]);
    Variant ret;
    GDExtensionCallError error;
    callp(args.data(), int(args.size()), ret, error);
    // The call error is dropped here, so a call on a freed object simply yields nil.
    return ret;
}

int64_t Callable::hash() const {
    if (_custom) return _custom->hash();
    // Mixes the upper half of the multiplied id with the method's hash, the same two fields
    // operator== compares.
    return uint32_t(_method.hash()) ^ uint32_t(uint64_t(_object) * 0x9E3779B97F4A7C15ull >> 32);
}

bool Callable::operator==(const Callable &p_other) const {
    if (_custom || p_other._custom) {
        if (_custom == p_other._custom) return true;
        if (!_custom || !p_other._custom) return false;
        CallableCustom::CompareEqualFunc eq = _custom->get_compare_equal_func();
        // The comparison functions must match before either is called, so eq receives only customs
        // that both name it.
        return eq == p_other._custom->get_compare_equal_func() && eq(_custom.get(), p_other._custom.get());
    }
    return _object == p_other._object && _method == p_other._method;
}

} // namespace godot
