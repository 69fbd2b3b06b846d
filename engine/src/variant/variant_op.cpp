// The engine's comparison operators behind Variant::evaluate, and the bindings' ==, != and < built on them.
// The engine has an operator for a fixed table of type pairs: == and != for every type with itself and
// with nil, for int with float and for String with StringName; < and > for the ordered types. Any other
// pair is invalid. The stand-in offers only the comparisons; every other operator answers invalid.

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

namespace {

bool is_number(Variant::Type p_type) {
    return p_type == Variant::INT || p_type == Variant::FLOAT;
}

bool is_string_like(Variant::Type p_type) {
    return p_type == Variant::STRING || p_type == Variant::STRING_NAME;
}

template <typename T>
bool equal_as(const Variant &p_a, const Variant &p_b) {
    return *p_a._standin_get<T>() == *p_b._standin_get<T>();
}

template <typename T>
bool less_as(const Variant &p_a, const Variant &p_b) {
    return *p_a._standin_get<T>() < *p_b._standin_get<T>();
}

// == of two values of one type: floats and vectors component by component as numbers (NaN equals
// nothing), objects as the objects they still hold (a freed one is a null object), containers by content.
bool same_type_equal(const Variant &p_a, const Variant &p_b, bool &r_valid) {
    r_valid = true;
    switch (p_a.get_type()) {
    case Variant::NIL:
        return true;
    case Variant::BOOL:
        return equal_as<bool>(p_a, p_b);
    case Variant::INT:
        return equal_as<int64_t>(p_a, p_b);
    case Variant::FLOAT:
        return equal_as<double>(p_a, p_b);
    case Variant::STRING:
        return equal_as<String>(p_a, p_b);
    case Variant::VECTOR2:
        return equal_as<Vector2>(p_a, p_b);
    case Variant::VECTOR2I:
        return equal_as<Vector2i>(p_a, p_b);
    case Variant::RECT2:
        return equal_as<Rect2>(p_a, p_b);
    case Variant::RECT2I:
        return equal_as<Rect2i>(p_a, p_b);
    case Variant::VECTOR3:
        return equal_as<Vector3>(p_a, p_b);
    case Variant::TRANSFORM2D:
        return equal_as<Transform2D>(p_a, p_b);
    case Variant::AABB:
        return equal_as<::godot::AABB>(p_a, p_b);
    case Variant::COLOR:
        return equal_as<Color>(p_a, p_b);
    case Variant::STRING_NAME:
        return equal_as<StringName>(p_a, p_b);
    case Variant::NODE_PATH:
        return equal_as<NodePath>(p_a, p_b);
    case Variant::RID:
        return equal_as<::godot::RID>(p_a, p_b);
    case Variant::OBJECT:
        return p_a.get_validated_object() == p_b.get_validated_object();
    case Variant::CALLABLE:
        return equal_as<Callable>(p_a, p_b);
    case Variant::SIGNAL:
        return equal_as<Signal>(p_a, p_b);
    case Variant::DICTIONARY:
        return equal_as<Dictionary>(p_a, p_b);
    case Variant::ARRAY:
        return equal_as<Array>(p_a, p_b);
    case Variant::PACKED_BYTE_ARRAY:
        return equal_as<PackedByteArray>(p_a, p_b);
    case Variant::PACKED_INT32_ARRAY:
        return equal_as<PackedInt32Array>(p_a, p_b);
    case Variant::PACKED_INT64_ARRAY:
        return equal_as<PackedInt64Array>(p_a, p_b);
    case Variant::PACKED_FLOAT32_ARRAY:
        return equal_as<PackedFloat32Array>(p_a, p_b);
    case Variant::PACKED_FLOAT64_ARRAY:
        return equal_as<PackedFloat64Array>(p_a, p_b);
    case Variant::PACKED_STRING_ARRAY:
        return equal_as<PackedStringArray>(p_a, p_b);
    case Variant::PACKED_VECTOR2_ARRAY:
        return equal_as<PackedVector2Array>(p_a, p_b);
    case Variant::PACKED_VECTOR3_ARRAY:
        return equal_as<PackedVector3Array>(p_a, p_b);
    case Variant::PACKED_COLOR_ARRAY:
        return equal_as<PackedColorArray>(p_a, p_b);
    default:
        // The types no value of the stand-in ever has.
        r_valid = false;
        return false;
    }
}

// == across types: an int and a float by value, a String and a StringName by text, an object and nil by
// whether the object is null or freed, nil and any other value never.
bool cross_type_equal(const Variant &p_a, const Variant &p_b, bool &r_valid) {
    const Variant::Type a = p_a.get_type(), b = p_b.get_type();
    r_valid = true;
    if (is_number(a) && is_number(b)) return double(p_a) == double(p_b);
    if (is_string_like(a) && is_string_like(b)) return String(p_a) == String(p_b);
    if (a == Variant::NIL) return b == Variant::OBJECT && p_b.get_validated_object() == nullptr;
    if (b == Variant::NIL) return a == Variant::OBJECT && p_a.get_validated_object() == nullptr;
    r_valid = false;
    return false;
}

// < of two values of one type. A StringName orders by the name's identity, not its text, as in the
// engine; an Array orders element by element by Variant's <, then by size.
bool same_type_less(const Variant &p_a, const Variant &p_b, bool &r_valid) {
    r_valid = true;
    switch (p_a.get_type()) {
    case Variant::BOOL:
        return less_as<bool>(p_a, p_b);
    case Variant::INT:
        return less_as<int64_t>(p_a, p_b);
    case Variant::FLOAT:
        return less_as<double>(p_a, p_b);
    case Variant::STRING:
        return less_as<String>(p_a, p_b);
    case Variant::VECTOR2:
        return less_as<Vector2>(p_a, p_b);
    case Variant::VECTOR2I:
        return less_as<Vector2i>(p_a, p_b);
    case Variant::VECTOR3:
        return less_as<Vector3>(p_a, p_b);
    case Variant::STRING_NAME:
        return less_as<StringName>(p_a, p_b);
    case Variant::RID:
        return less_as<::godot::RID>(p_a, p_b);
    case Variant::ARRAY: {
        const Array &a = *p_a._standin_get<Array>(), &b = *p_b._standin_get<Array>();
        for (int64_t i = 0; i < a.size() && i < b.size(); i++) {
            if (a[i] < b[i]) return true;
            if (b[i] < a[i]) return false;
        }
        return a.size() < b.size();
    }
    default:
        r_valid = false;
        return false;
    }
}

bool less(const Variant &p_a, const Variant &p_b, bool &r_valid) {
    if (p_a.get_type() == p_b.get_type()) return same_type_less(p_a, p_b, r_valid);
    r_valid = is_number(p_a.get_type()) && is_number(p_b.get_type());
    return r_valid && double(p_a) < double(p_b);
}

} // namespace

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret,
                       bool &r_valid) {
    r_valid = false;
    r_ret = Variant();
    ERR_FAIL_INDEX(p_op, OP_MAX);
    bool answer = false;
    switch (p_op) {
    case OP_EQUAL:
    case OP_NOT_EQUAL:
        answer = p_a.get_type() == p_b.get_type() ? same_type_equal(p_a, p_b, r_valid)
                                                  : cross_type_equal(p_a, p_b, r_valid);
        if (p_op == OP_NOT_EQUAL) answer = !answer;
        break;
    case OP_LESS:
        answer = less(p_a, p_b, r_valid);
        break;
    case OP_GREATER:
        answer = less(p_b, p_a, r_valid);
        break;
    default:
        break;
    }
    if (r_valid) r_ret = answer;
}

bool Variant::operator==(const Variant &p_variant) const {
    if (get_type() != p_variant.get_type()) return false;
    Variant result;
    bool valid = false;
    evaluate(OP_EQUAL, *this, p_variant, result, valid);
    return result.booleanize();
}

bool Variant::operator!=(const Variant &p_variant) const {
    if (get_type() != p_variant.get_type()) return true;
    Variant result;
    bool valid = false;
    evaluate(OP_NOT_EQUAL, *this, p_variant, result, valid);
    return result.booleanize();
}

bool Variant::operator<(const Variant &p_variant) const {
    if (get_type() != p_variant.get_type()) return get_type() < p_variant.get_type();
    Variant result;
    bool valid = false;
    evaluate(OP_LESS, *this, p_variant, result, valid);
    return result.booleanize();
}

} // namespace godot
