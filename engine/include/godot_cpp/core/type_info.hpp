#pragma once

// The Variant type of each C++ type a bound method takes or returns. Object pointers name their class;
// a Variant parameter accepts any value.

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <type_traits>

namespace godot {

class Object;

template <typename T, typename = void>
struct GetTypeInfo;

template <Variant::Type V>
struct _TypeInfoOf {
    static constexpr Variant::Type VARIANT_TYPE = V;
    static constexpr bool IS_OBJECT = false;
    static constexpr bool IS_VARIANT = false;
    static StringName class_name() { return StringName(); }
};

#define _GDE_TYPE_INFO(m_type, m_variant_type)                                                               \
    template <>                                                                                              \
    struct GetTypeInfo<m_type> : _TypeInfoOf<m_variant_type> {};

// The types the bindings know, and no others: a bound method taking a char, a long long or an enum without
// VARIANT_ENUM_CAST does not compile.
_GDE_TYPE_INFO(void, Variant::NIL)
_GDE_TYPE_INFO(bool, Variant::BOOL)
_GDE_TYPE_INFO(uint8_t, Variant::INT)
_GDE_TYPE_INFO(int8_t, Variant::INT)
_GDE_TYPE_INFO(uint16_t, Variant::INT)
_GDE_TYPE_INFO(int16_t, Variant::INT)
_GDE_TYPE_INFO(uint32_t, Variant::INT)
_GDE_TYPE_INFO(int32_t, Variant::INT)
_GDE_TYPE_INFO(uint64_t, Variant::INT)
_GDE_TYPE_INFO(int64_t, Variant::INT)
_GDE_TYPE_INFO(char16_t, Variant::INT)
_GDE_TYPE_INFO(char32_t, Variant::INT)
_GDE_TYPE_INFO(float, Variant::FLOAT)
_GDE_TYPE_INFO(double, Variant::FLOAT)
_GDE_TYPE_INFO(String, Variant::STRING)
_GDE_TYPE_INFO(Vector2, Variant::VECTOR2)
_GDE_TYPE_INFO(Vector2i, Variant::VECTOR2I)
_GDE_TYPE_INFO(Rect2, Variant::RECT2)
_GDE_TYPE_INFO(Rect2i, Variant::RECT2I)
_GDE_TYPE_INFO(Vector3, Variant::VECTOR3)
_GDE_TYPE_INFO(Transform2D, Variant::TRANSFORM2D)
_GDE_TYPE_INFO(AABB, Variant::AABB)
_GDE_TYPE_INFO(Color, Variant::COLOR)
_GDE_TYPE_INFO(StringName, Variant::STRING_NAME)
_GDE_TYPE_INFO(NodePath, Variant::NODE_PATH)
_GDE_TYPE_INFO(RID, Variant::RID)
_GDE_TYPE_INFO(Callable, Variant::CALLABLE)
_GDE_TYPE_INFO(Dictionary, Variant::DICTIONARY)
_GDE_TYPE_INFO(Array, Variant::ARRAY)
_GDE_TYPE_INFO(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
_GDE_TYPE_INFO(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
_GDE_TYPE_INFO(PackedInt64Array, Variant::PACKED_INT64_ARRAY)
_GDE_TYPE_INFO(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
_GDE_TYPE_INFO(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY)
_GDE_TYPE_INFO(PackedStringArray, Variant::PACKED_STRING_ARRAY)
_GDE_TYPE_INFO(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
_GDE_TYPE_INFO(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
_GDE_TYPE_INFO(PackedColorArray, Variant::PACKED_COLOR_ARRAY)

#undef _GDE_TYPE_INFO

template <>
struct GetTypeInfo<Variant> : _TypeInfoOf<Variant::NIL> {
    static constexpr bool IS_VARIANT = true;
};

// Object pointers: the class is looked up lazily, since T may still be incomplete where the binding is made.
template <typename T>
struct GetTypeInfo<T *, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static constexpr bool IS_OBJECT = true;
    static constexpr bool IS_VARIANT = false;
    static StringName class_name() { return std::remove_cv_t<T>::get_class_static(); }
};

template <typename T>
class TypedArray;
template <typename T>
struct GetTypeInfo<TypedArray<T>> : _TypeInfoOf<Variant::ARRAY> {};

// A bound method's parameter or return type as the bindings know it: a type itself or a const reference to
// it. A non-const reference (other than to an enum) is refused, as there.
template <typename T>
struct _ArgTypeInfo {
    using type = GetTypeInfo<T>;
};
template <typename T>
struct _ArgTypeInfo<const T &> {
    using type = GetTypeInfo<T>;
};
template <typename T>
using _TypeInfo = typename _ArgTypeInfo<T>::type;

} // namespace godot
