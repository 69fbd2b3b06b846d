#pragma once

// Conversion of call arguments from Variants to a bound method's parameter types, after the engine's
// strict argument check has passed: numbers narrow or truncate, objects are cast to the parameter's class
// (null for another class), containers are shared and packed arrays copied on write.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <type_traits>

namespace godot {

template <typename T, typename = void>
struct VariantCaster {
    static T cast(const Variant &p_variant) { return T(p_variant); }
};

template <>
struct VariantCaster<Variant> {
    static const Variant &cast(const Variant &p_variant) { return p_variant; }
};

template <typename T>
struct VariantCaster<T, std::enable_if_t<std::is_enum_v<T>>> {
    static T cast(const Variant &p_variant) { return T(int64_t(p_variant)); }
};

// A freed object arrives as null. The bindings' cast reads it through the plain conversion; whether the
// engine lets a script's freed object reach a bound method at all is not modelled here, and no library code
// runs before this cast to guard it.
template <typename T>
struct VariantCaster<T *> {
    static T *cast(const Variant &p_variant) {
        return Object::cast_to<std::remove_cv_t<T>>(p_variant.get_validated_object());
    }
};

template <typename T>
using _ArgType = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
decltype(auto) _cast_arg(const Variant &p_variant) {
    return VariantCaster<_ArgType<T>>::cast(p_variant);
}

} // namespace godot

// Lets an enum be a bound method's argument or return type. As in the bindings, the macro opens namespace
// godot, so it stands at global scope and names the enum in full.
#define VARIANT_ENUM_CAST(m_enum)                                                                            \
    namespace godot {                                                                                        \
    template <>                                                                                              \
    struct GetTypeInfo<m_enum> : _TypeInfoOf<Variant::INT> {};                                               \
    template <>                                                                                              \
    struct GetTypeInfo<m_enum const> : _TypeInfoOf<Variant::INT> {};                                         \
    template <>                                                                                              \
    struct GetTypeInfo<m_enum &> : _TypeInfoOf<Variant::INT> {};                                             \
    }
#define VARIANT_BITFIELD_CAST(m_enum) VARIANT_ENUM_CAST(m_enum)
