#pragma once

// An Array whose elements are all of one type (or one object class), as the engine's typed arrays.

#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <type_traits>

namespace godot {

class Object;

template <typename T>
class TypedArray : public Array {
    static int64_t _element_type() {
        if constexpr (std::is_base_of_v<Object, T>) {
            return Variant::OBJECT;
        } else {
            return GetTypeInfo<T>::VARIANT_TYPE;
        }
    }
    static StringName _element_class() {
        if constexpr (std::is_base_of_v<Object, T>) {
            return T::get_class_static();
        } else {
            return StringName();
        }
    }

public:
    TypedArray() { _standin_set_typed(_element_type(), _element_class()); }
    // Shares p_array when it already has this element type; otherwise a typed copy of its elements.
    TypedArray(const Array &p_array) : Array(p_array, _element_type(), _element_class(), Variant()) {}
    TypedArray(const Variant &p_variant) : TypedArray(Array(p_variant)) {}
    // Only an array of this element type is taken; another is an engine error and leaves this one as it is.
    void operator=(const Array &p_array) {
        ERR_FAIL_COND_MSG(!is_same_typed(p_array), "Cannot assign an array with a different element type.");
        Array::operator=(p_array);
    }
};

} // namespace godot
