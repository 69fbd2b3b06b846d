/*
 * Turns engine values into script text. print() starts an empty string and append() adds to it by
 * type, calling itself for the contents of arrays and dictionaries. Number and string forms are
 * made by static helpers that need no instance, while objects and RIDs are numbered through two
 * maps that the instance keeps between calls. The same printer therefore has to be used for a
 * whole run if a number is to keep meaning the same object.
 */
#include "kit/script/values.hpp"

#include "variant/number_text.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/aabb.hpp>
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
#include <godot_cpp/variant/vector2i.hpp>

#include <cmath>
#include <cstdio>

using namespace godot;

namespace kit::script {
namespace {

// Literal floats keep positional digits up to 1e16, one power of ten further than num_scientific.
constexpr int LITERAL_FIRST_EXPONENT_POWER = 16;

// The CharString must stay in a local, because get_data() points into its buffer. The explicit
// length copies all its bytes without searching for a terminator.
std::string utf8_of(const String &p_string) {
    CharString chars = p_string.utf8();
    return std::string(chars.get_data(), size_t(chars.length()));
}

std::string vector2_text(const Vector2 &p_v) {
    return "Vector2(" + ValuePrinter::print_float(p_v.x) + ", " + ValuePrinter::print_float(p_v.y) + ")";
}

std::string vector3_text(const Vector3 &p_v) {
    return "Vector3(" + ValuePrinter::print_float(p_v.x) + ", " + ValuePrinter::print_float(p_v.y) + ", " +
           ValuePrinter::print_float(p_v.z) + ")";
}

// Components are floats and are widened to double on the way into print_float(), so the digits are
// those of the widened value: a component set to 0.1 prints as 0.10000000149011612.
std::string color_text(const Color &p_c) {
    return "Color(" + ValuePrinter::print_float(p_c.r) + ", " + ValuePrinter::print_float(p_c.g) + ", " +
           ValuePrinter::print_float(p_c.b) + ", " + ValuePrinter::print_float(p_c.a) + ")";
}

// Builds the constructor form from a name and a function that prints one element, such as
// PackedInt32Array(1, 2). An empty array gives just the name and brackets.
template <typename Packed, typename Each>
std::string packed_text(const char *p_name, const Packed &p_array, Each p_each) {
    std::string out = p_name;
    out += "(";
    for (int64_t i = 0; i < p_array.size(); ++i) {
        if (i > 0) out += ", ";
        out += p_each(p_array[i]);
    }
    out += ")";
    return out;
}

} // namespace

// The engine's shortest digits that read back to the same double, positional where a script would write
// them so (20.0, not 2e+01) and with an exponent only for very small or very large magnitudes.
std::string ValuePrinter::print_float(double p_value) {
    // Non-finite values are spelled as the words that the parser's primary() accepts, with the
    // minus of -inf folded into the literal. They return early so that no .0 gets added.
    if (std::isnan(p_value)) return "nan";
    if (std::isinf(p_value)) return p_value > 0 ? "inf" : "-inf";
    std::string text = standin::shortest_text(p_value, LITERAL_FIRST_EXPONENT_POWER);
    // Without a dot or an exponent the lexer would read the text back as an integer, so 20 becomes
    // 20.0.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string ValuePrinter::quote(const std::string &p_utf8) {
    std::string out = "\"";
    // The bytes are taken as unsigned because those of a multi-byte UTF-8 character are 0x80 and
    // up. As signed chars they would be negative, pass the test for control characters and be
    // escaped one by one.
    for (unsigned char c : p_utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04X", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string ValuePrinter::print(const Variant &p_value) {
    std::string out;
    append(out, p_value);
    return out;
}

// The zero id means an empty RID and uses up no number.
std::string ValuePrinter::rid_text(int64_t p_id) {
    if (p_id == 0) return "RID()";
    auto found = rid_numbers_.find(p_id);
    // The size is read before the new entry goes in, so numbers start at 1 in order of first
    // appearance. Ids 900, 12 and 900 print as RID(1), RID(2) and RID(1).
    if (found == rid_numbers_.end()) found = rid_numbers_.emplace(p_id, int(rid_numbers_.size()) + 1).first;
    return "RID(" + std::to_string(found->second) + ")";
}

std::string ValuePrinter::object_text(const Variant &p_value) {
    Object *object = p_value.get_validated_object();
    // The validated lookup also yields null for an object that has been freed, so a stale
    // reference prints as null and is never dereferenced.
    if (object == nullptr) return "null";
    uint64_t id = uint64_t(object->get_instance_id());
    // Keyed by instance id, with one count shared by all classes: a Node printed first and a Timer
    // second give <Node#1> and <Timer#2>.
    auto found = object_numbers_.find(id);
    if (found == object_numbers_.end())
        found = object_numbers_.emplace(id, int(object_numbers_.size()) + 1).first;
    return "<" + utf8_of(object->get_class()) + "#" + std::to_string(found->second) + ">";
}

// Adds to one shared string instead of returning pieces, so nested containers are written in
// reading order. Object and RID numbers are handed out in that same order.
void ValuePrinter::append(std::string &r_out, const Variant &p_value) {
    switch (p_value.get_type()) {
    case Variant::NIL:
        r_out += "null";
        return;
    case Variant::BOOL:
        r_out += bool(p_value) ? "true" : "false";
        return;
    // The smallest integer prints as -9223372036854775808, which the lexer and the parser's minus
    // folding accept between them.
    case Variant::INT:
        r_out += std::to_string(int64_t(p_value));
        return;
    case Variant::FLOAT:
        r_out += print_float(double(p_value));
        return;
    case Variant::STRING:
        r_out += quote(utf8_of(String(p_value)));
        return;
    case Variant::STRING_NAME:
        // The & directly before the quote is what makes the lexer produce a STRING_NAME token and
        // not a STRING.
        r_out += "&" + quote(utf8_of(String(StringName(p_value))));
        return;
    case Variant::VECTOR2:
        r_out += vector2_text(Vector2(p_value));
        return;
    case Variant::VECTOR2I: {
        Vector2i v = p_value;
        r_out += "Vector2i(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
        return;
    }
    case Variant::RECT2: {
        Rect2 r = p_value;
        r_out += "Rect2(" + print_float(r.position.x) + ", " + print_float(r.position.y) + ", " +
                 print_float(r.size.x) + ", " + print_float(r.size.y) + ")";
        return;
    }
    case Variant::VECTOR3:
        r_out += vector3_text(Vector3(p_value));
        return;
    // Three nested vectors: the x axis, the y axis and the origin, in the order of the columns.
    case Variant::TRANSFORM2D: {
        Transform2D t = p_value;
        r_out += "Transform2D(" + vector2_text(t.columns[0]) + ", " + vector2_text(t.columns[1]) + ", " +
                 vector2_text(t.columns[2]) + ")";
        return;
    }
    case Variant::AABB: {
        AABB box = p_value;
        r_out += "AABB(" + vector3_text(box.position) + ", " + vector3_text(box.size) + ")";
        return;
    }
    case Variant::COLOR:
        r_out += color_text(Color(p_value));
        return;
    case Variant::RID:
        r_out += rid_text(RID(p_value).get_id());
        return;
    case Variant::OBJECT:
        r_out += object_text(p_value);
        return;
    // The target goes through object_text(), so it shares its number with direct prints of the
    // same object. A callable without a target object shows null in that place.
    case Variant::CALLABLE: {
        Callable callable = p_value;
        r_out += "Callable(" + object_text(Variant(callable.get_object())) + ", " +
                 quote(utf8_of(String(callable.get_method()))) + ")";
        return;
    }
    case Variant::DICTIONARY: {
        Dictionary dict = p_value;
        // Takes the keys once and looks each value up by key. Keys go through append() like
        // values, so the string "1" and the integer 1 remain distinct in the output.
        Array keys = dict.keys();
        r_out += "{";
        for (int64_t i = 0; i < keys.size(); ++i) {
            if (i > 0) r_out += ", ";
            append(r_out, keys[i]);
            r_out += ": ";
            append(r_out, dict[keys[i]]);
        }
        r_out += "}";
        return;
    }
    case Variant::ARRAY: {
        Array array = p_value;
        r_out += "[";
        for (int64_t i = 0; i < array.size(); ++i) {
            if (i > 0) r_out += ", ";
            append(r_out, array[i]);
        }
        r_out += "]";
        return;
    }
    case Variant::PACKED_BYTE_ARRAY:
        r_out += packed_text("PackedByteArray", PackedByteArray(p_value),
                             [](uint8_t v) { return std::to_string(int(v)); });
        return;
    case Variant::PACKED_INT32_ARRAY:
        r_out += packed_text("PackedInt32Array", PackedInt32Array(p_value),
                             [](int32_t v) { return std::to_string(v); });
        return;
    case Variant::PACKED_INT64_ARRAY:
        r_out += packed_text("PackedInt64Array", PackedInt64Array(p_value),
                             [](int64_t v) { return std::to_string(v); });
        return;
    // print_float() takes a double, so elements are widened and show the extra digits described at
    // color_text().
    case Variant::PACKED_FLOAT32_ARRAY:
        r_out += packed_text("PackedFloat32Array", PackedFloat32Array(p_value),
                             [](float v) { return print_float(v); });
        return;
    case Variant::PACKED_FLOAT64_ARRAY:
        r_out += packed_text("PackedFloat64Array", PackedFloat64Array(p_value),
                             [](double v) { return print_float(v); });
        return;
    case Variant::PACKED_STRING_ARRAY:
        r_out += packed_text("PackedStringArray", PackedStringArray(p_value),
                             [](const String &v) { return quote(utf8_of(v)); });
        return;
    case Variant::PACKED_VECTOR2_ARRAY:
        r_out += packed_text("PackedVector2Array", PackedVector2Array(p_value), vector2_text);
        return;
    case Variant::PACKED_COLOR_ARRAY:
        r_out += packed_text("PackedColorArray", PackedColorArray(p_value), color_text);
        return;
    // Types without a case of their own use the engine's String conversion, added without quotes.
    default:
        r_out += utf8_of(String(p_value));
        return;
    }
}

} // namespace kit::script
