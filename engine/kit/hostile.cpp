/*
 * Builds argument lists for driving methods with difficult input, and singles out one method such
 * a driver has to leave alone. The choice rests on the Variant type alone: a switch builds a fresh
 * list per call, so the containers in it are not shared with an earlier call. The three objects
 * come from the caller and are put, as they are, into the object list and into the mixed array.
 */
#include "kit/hostile.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <limits>

namespace kit {

using namespace godot;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

} // namespace

// Counts stay small: the point is the shape of the input, not its volume.
std::vector<Variant> hostile_values(Variant::Type p_type, const Variant &p_plain, const Variant &p_canvas,
                                    const Variant &p_self) {
    switch (p_type) {
    case Variant::BOOL:
        return {false, true};
    case Variant::INT:
        // INT32_MAX + 7 is summed in 64 bits and gives 2147483654, which a method that narrows to
        // 32 bits would see as -2147483642.
        return {int64_t(0), int64_t(-1), int64_t(2), int64_t(INT32_MAX) + 7, INT64_MIN};
    case Variant::FLOAT:
        return {0.0, -1.0, NaN, INF, -INF, 1e30};
    case Variant::STRING:
        return {String(), String("?"), String("\xff")};
    case Variant::STRING_NAME:
        return {StringName(), StringName("hp")};
    case Variant::VECTOR2:
        // 1e30 is finite, so it passes a finiteness test and still lies far outside the range of
        // an integer pixel coordinate.
        return {Vector2(), Vector2(NaN, 1), Vector2(INF, -INF), Vector2(-1e30f, 1e30f)};
    case Variant::RECT2:
        return {Rect2(), Rect2(0, 0, -5, -5), Rect2(NaN, 0, INF, 3)};
    case Variant::TRANSFORM2D:
        // Both axes are zero, so the determinant is zero and the matrix has no inverse; the origin
        // is NaN as well.
        return {Transform2D(), Transform2D(0, 0, 0, 0, NaN, NaN)};
    case Variant::COLOR:
        return {Color(), Color(NaN, -1, 2, NaN), Color(-1, 0, 0, -1)};
    case Variant::RID:
        return {RID(), make_standin_rid(0xdeadbeef)};
    case Variant::OBJECT:
        return {Variant(), p_plain, p_canvas, p_self};
    case Variant::CALLABLE:
        return {Callable()};
    case Variant::DICTIONARY: {
        // Keys of several types, one of them null, next to string keys whose values are a NaN, an
        // array and a negative number.
        Dictionary odd;
        odd[1] = "x";
        odd["hp"] = NaN;
        odd["m"] = Array();
        odd["count"] = -3;
        odd[Variant()] = Variant();
        return {Dictionary(), odd};
    }
    case Variant::ARRAY: {
        Array odd;
        odd.push_back(Variant());
        odd.push_back(-1);
        odd.push_back(NaN);
        odd.push_back("text");
        odd.push_back(p_plain);
        odd.push_back(p_canvas);
        odd.push_back(p_self);
        odd.push_back(Array());
        return {Array(), odd};
    }
    case Variant::PACKED_BYTE_ARRAY:
        return {PackedByteArray(), PackedByteArray({255, 0, 7})};
    case Variant::PACKED_INT32_ARRAY:
        // Five entries do not divide into triples: a reader of triangle indices gets one triple
        // and two left over, with negative and huge indices among them.
        return {PackedInt32Array(), PackedInt32Array({-1, INT32_MAX, 0, INT32_MIN, 3})};
    case Variant::PACKED_INT64_ARRAY:
        return {PackedInt64Array(), PackedInt64Array({-1, INT64_MAX, INT64_MIN})};
    case Variant::PACKED_FLOAT32_ARRAY: {
        // Single-precision constants keep the list below in floats, as the array stores them.
        const float n = std::numeric_limits<float>::quiet_NaN(), i = std::numeric_limits<float>::infinity();
        return {PackedFloat32Array(), PackedFloat32Array({n, i, -i, -1, 3, 1e30f, 0})};
    }
    case Variant::PACKED_FLOAT64_ARRAY:
        return {PackedFloat64Array(), PackedFloat64Array({NaN, INF, -INF, -1, 1e300})};
    case Variant::PACKED_STRING_ARRAY:
        return {PackedStringArray(), PackedStringArray({String(""), String("hp")})};
    case Variant::PACKED_VECTOR2_ARRAY:
        return {PackedVector2Array(),
                PackedVector2Array({Vector2(NaN, 0), Vector2(INF, 1), Vector2(-1e30f, 2)})};
    case Variant::PACKED_COLOR_ARRAY:
        return {PackedColorArray(), PackedColorArray({Color(NaN, 0, 0, 1), Color()})};
    default:
        // Types with no case of their own still get a null, a negative integer and a NaN, so the
        // result is never empty.
        return {Variant(), int64_t(-1), NaN};
    }
}

// Both names have to match exactly; a method of the same name on another class is not held back.
bool reaches_outside(const std::string &p_class, const std::string &p_method) {
    return p_class == "NProfApi" && p_method == "sample_start";
}

} // namespace kit
