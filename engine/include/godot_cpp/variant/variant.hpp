#pragma once

// The engine's dynamic value. Type numbers are the engine's (replication stores them); conversions follow
// the engine: numbers convert into each other, nil and other unrelated types give the target's default,
// containers are shared, and an Object is held as pointer plus instance id (a reference-counted object is
// kept alive by the Variant). A freed plain object stays in the Variant: get_validated_object() answers null
// for it, while the plain conversion to Object * or ObjectID ends the program, as it crashes the game.

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/signal.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <gdextension_interface.h>

#include <cstdint>
#include <variant>

namespace godot {

class Object;

// An object slot of a Variant: copies take a reference on a reference-counted object.
struct _VariantObject {
    Object *obj = nullptr;
    uint64_t id = 0;

    _VariantObject() = default;
    _VariantObject(const _VariantObject &p_other);
    _VariantObject(_VariantObject &&p_other) noexcept;
    _VariantObject &operator=(const _VariantObject &p_other);
    _VariantObject &operator=(_VariantObject &&p_other) noexcept;
    ~_VariantObject();
};

// Placeholder for the engine's types no part of this system stores (3D math, signals).
template <int N>
struct _VariantUnused {};

class Variant {
public:
    enum Type {
        NIL,
        BOOL,
        INT,
        FLOAT,
        STRING,
        VECTOR2,
        VECTOR2I,
        RECT2,
        RECT2I,
        VECTOR3,
        VECTOR3I,
        TRANSFORM2D,
        VECTOR4,
        VECTOR4I,
        PLANE,
        QUATERNION,
        AABB,
        BASIS,
        TRANSFORM3D,
        PROJECTION,
        COLOR,
        STRING_NAME,
        NODE_PATH,
        RID,
        OBJECT,
        CALLABLE,
        SIGNAL,
        DICTIONARY,
        ARRAY,
        PACKED_BYTE_ARRAY,
        PACKED_INT32_ARRAY,
        PACKED_INT64_ARRAY,
        PACKED_FLOAT32_ARRAY,
        PACKED_FLOAT64_ARRAY,
        PACKED_STRING_ARRAY,
        PACKED_VECTOR2_ARRAY,
        PACKED_VECTOR3_ARRAY,
        PACKED_COLOR_ARRAY,
        PACKED_VECTOR4_ARRAY,
        VARIANT_MAX
    };

    enum Operator {
        // comparison
        OP_EQUAL,
        OP_NOT_EQUAL,
        OP_LESS,
        OP_LESS_EQUAL,
        OP_GREATER,
        OP_GREATER_EQUAL,
        // mathematic
        OP_ADD,
        OP_SUBTRACT,
        OP_MULTIPLY,
        OP_DIVIDE,
        OP_NEGATE,
        OP_POSITIVE,
        OP_MODULE,
        OP_POWER,
        // bitwise
        OP_SHIFT_LEFT,
        OP_SHIFT_RIGHT,
        OP_BIT_AND,
        OP_BIT_OR,
        OP_BIT_XOR,
        OP_BIT_NEGATE,
        // logic
        OP_AND,
        OP_OR,
        OP_XOR,
        OP_NOT,
        // containment
        OP_IN,
        OP_MAX
    };

private:
    // Alternative i holds the value of type i, so the stored index is the type number.
    using Storage =
        std::variant<std::monostate, bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3,
                     _VariantUnused<10>, Transform2D, _VariantUnused<12>, _VariantUnused<13>,
                     _VariantUnused<14>, _VariantUnused<15>, ::godot::AABB, _VariantUnused<17>,
                     _VariantUnused<18>, _VariantUnused<19>, Color, StringName, NodePath, ::godot::RID,
                     _VariantObject, Callable, Signal, Dictionary, Array, PackedByteArray, PackedInt32Array,
                     PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray,
                     PackedVector2Array, PackedVector3Array, PackedColorArray, _VariantUnused<38>>;
    Storage _v;
    // A packed array in a Variant is a reference in the engine: copies of the Variant share it, and each
    // Variant made from a packed array value is a new one, of the same elements. is_same compares these.
    uint64_t _packed_ref = 0;

    template <typename T>
    const T *_get() const {
        return std::get_if<T>(&_v);
    }

    // The engine's own forms behind hash_compare and is_same, which the bindings do not offer. A semantic
    // comparison (a key lookup's) takes a float NaN as equal to NaN; the engine compares float container
    // elements numerically, as its == does, but the components of vectors and packed float arrays always
    // take NaN as equal.
    bool _hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic) const;
    bool _identity_compare(const Variant &p_variant) const;

    friend class Array;
    friend class Dictionary;
    friend class UtilityFunctions;

public:
    Variant() = default;
    Variant(const Variant &p_other);
    // Moves are not noexcept, as in the bindings: a growing std::vector copies its Variants.
    Variant(Variant &&p_other);
    Variant &operator=(const Variant &p_other);
    Variant &operator=(Variant &&p_other);
    ~Variant();

    Variant(std::nullptr_t) {}
    Variant(bool p_bool);
    // One constructor per fixed-width integer, as in the bindings: other integers and unscoped enums arrive
    // by the usual promotions, a scoped enum or a long long is refused.
    Variant(int64_t p_int) : _v(std::in_place_index<INT>, p_int) {}
    Variant(int32_t p_int) : Variant(int64_t(p_int)) {}
    Variant(int16_t p_int) : Variant(int64_t(p_int)) {}
    Variant(int8_t p_int) : Variant(int64_t(p_int)) {}
    Variant(uint64_t p_int) : Variant(int64_t(p_int)) {}
    Variant(uint32_t p_int) : Variant(int64_t(p_int)) {}
    Variant(uint16_t p_int) : Variant(int64_t(p_int)) {}
    Variant(uint8_t p_int) : Variant(int64_t(p_int)) {}
    Variant(double p_double);
    Variant(float p_float);
    Variant(const String &p_string);
    Variant(const char *p_string);
    Variant(const char32_t *p_string);
    Variant(const StringName &p_name);
    Variant(const NodePath &p_path);
    Variant(const Vector2 &p_vector2);
    Variant(const Vector2i &p_vector2i);
    Variant(const Rect2 &p_rect2);
    Variant(const Rect2i &p_rect2i);
    Variant(const Vector3 &p_vector3);
    Variant(const Transform2D &p_transform);
    Variant(const ::godot::AABB &p_aabb);
    Variant(const Color &p_color);
    Variant(const ::godot::RID &p_rid);
    Variant(const Object *p_object);
    Variant(const Callable &p_callable);
    Variant(const Signal &p_signal);
    Variant(const Dictionary &p_dictionary);
    Variant(const Array &p_array);
    Variant(const PackedByteArray &p_array);
    Variant(const PackedInt32Array &p_array);
    Variant(const PackedInt64Array &p_array);
    Variant(const PackedFloat32Array &p_array);
    Variant(const PackedFloat64Array &p_array);
    Variant(const PackedStringArray &p_array);
    Variant(const PackedVector2Array &p_array);
    Variant(const PackedVector3Array &p_array);
    Variant(const PackedColorArray &p_array);

    operator bool() const;
    operator int64_t() const;
    operator int32_t() const;
    operator int16_t() const { return int16_t(operator int64_t()); }
    operator int8_t() const { return int8_t(operator int64_t()); }
    operator uint64_t() const { return uint64_t(operator int64_t()); }
    operator uint32_t() const { return uint32_t(operator int64_t()); }
    operator uint16_t() const { return uint16_t(operator int64_t()); }
    operator uint8_t() const { return uint8_t(operator int64_t()); }
    operator double() const;
    operator float() const;
    operator String() const;
    operator StringName() const;
    operator NodePath() const;
    operator Vector2() const;
    operator Vector2i() const;
    operator Rect2() const;
    operator Rect2i() const;
    operator Vector3() const;
    operator Transform2D() const;
    operator ::godot::AABB() const;
    operator Color() const;
    operator ::godot::RID() const;
    operator Object *() const;
    operator ObjectID() const;
    operator Callable() const;
    operator Signal() const;
    operator Dictionary() const;
    operator Array() const;
    operator PackedByteArray() const;
    operator PackedInt32Array() const;
    operator PackedInt64Array() const;
    operator PackedFloat32Array() const;
    operator PackedFloat64Array() const;
    operator PackedStringArray() const;
    operator PackedVector2Array() const;
    operator PackedVector3Array() const;
    operator PackedColorArray() const;

    Type get_type() const { return Type(_v.index()); }
    static String get_type_name(Type p_type);
    // The engine's truth value: false for nil, zero numbers, empty strings and containers, null or freed
    // objects and the empty RID.
    bool booleanize() const;
    String stringify() const;
    Variant duplicate(bool p_deep = false) const;
    uint32_t hash() const;
    uint32_t recursive_hash(int p_depth) const;
    // Key equality: same type and value, NaN equal to NaN, containers compared by content.
    bool hash_compare(const Variant &p_variant) const { return _hash_compare(p_variant, 0, true); }
    // The held object if it still exists.
    Object *get_validated_object() const;

    static bool can_convert(Type p_from, Type p_to);
    // The rule the engine applies to arguments of bound methods.
    static bool can_convert_strict(Type p_from, Type p_to);

    bool has_method(const StringName &p_method) const;
    void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret,
               GDExtensionCallError &r_error);
    template <typename... Args>
    Variant call(const StringName &p_method, const Args &...p_args) {
        const Variant args[sizeof...(Args) + 1] = {Variant(p_args)..., Variant()};
        const Variant *argptrs[sizeof...(Args) + 1];
        for (size_t i = 0; i < sizeof...(Args); i++) argptrs[i] = &args[i];
        Variant ret;
        GDExtensionCallError error;
        callp(p_method, argptrs, int(sizeof...(Args)), ret, error);
        return ret;
    }

    // The engine's operators, what a script's operators do: == compares an int with a float by value, a
    // String with a StringName by text, an object with null by whether it still exists. r_valid is false
    // for a pair the engine has no operator for.
    static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret,
                         bool &r_valid);
    // The bindings' operators: values of different types are unequal and order by type number, without
    // asking the engine; values of one type get the engine's answer (false where it has none).
    bool operator==(const Variant &p_variant) const;
    bool operator!=(const Variant &p_variant) const;
    bool operator<(const Variant &p_variant) const;

    // Stand-in access to the stored value without conversion (null when the type differs).
    template <typename T>
    const T *_standin_get() const {
        return _get<T>();
    }
};

template <typename... Args>
Variant Callable::call(const Args &...p_args) const {
    const Variant args[sizeof...(Args) + 1] = {Variant(p_args)..., Variant()};
    const Variant *argptrs[sizeof...(Args) + 1];
    for (size_t i = 0; i < sizeof...(Args); i++) argptrs[i] = &args[i];
    Variant ret;
    GDExtensionCallError error;
    callp(argptrs, int(sizeof...(Args)), ret, error);
    return ret;
}

} // namespace godot
