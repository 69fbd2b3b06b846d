/*
 * Turns engine values into compact text codes and reads such codes back to compare or print them.
 * encode picks a kind letter by Variant type and recurses through elements_of for containers,
 * while the GDScript held as a string here does the same job inside the engine, so the two must
 * change together. In the other direction parse_code builds a CodeNode tree, which readable
 * formats for people and within_ulp compares with a float tolerance. The tree keeps each payload
 * as text, and hex is decoded only when a node is printed or compared.
 */
#include "value_code.hpp"

#include <godot_cpp/variant/array.hpp>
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
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <godot_cpp/core/object.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine_check {

using namespace godot;

namespace {

// Writes the bytes in memory order, high half of each byte first, so the double 1.0 on a
// little-endian machine comes out as 000000000000f03f.
void append_hex(std::string &r_out, const void *p_bytes, size_t p_count) {
    static const char digits[] = "0123456789abcdef";
    const unsigned char *bytes = static_cast<const unsigned char *>(p_bytes);
    for (size_t i = 0; i < p_count; i++) {
        r_out.push_back(digits[bytes[i] >> 4]);
        r_out.push_back(digits[bytes[i] & 15]);
    }
}

// Little-endian, as the engine's to_byte_array writes them (this machine and WebAssembly both are).
std::string floats32(std::initializer_list<float> p_values) {
    // The braces at the call sites refuse a narrowing conversion, so a component type wider than
    // float fails to compile instead of silently losing bits.
    std::string out;
    for (float value : p_values) append_hex(out, &value, sizeof(value));
    return out;
}

std::string text_code(const String &p_text) {
    // The buffer stays in a local so that get_data() remains valid while it is read; length()
    // leaves out the terminating zero.
    const CharString utf8 = p_text.utf8();
    std::string out;
    append_hex(out, utf8.get_data(), size_t(utf8.length()));
    return out;
}

// Wrapping an element in a Variant widens it: bytes and 32-bit integers become INT, and a float32
// becomes FLOAT, so it is later coded as F with 16 hex digits rather than 8.
template <typename Packed>
std::vector<Variant> packed_elements(const Variant &p_value) {
    const Packed packed = p_value;
    std::vector<Variant> out;
    for (int64_t i = 0; i < packed.size(); i++) out.push_back(Variant(packed[i]));
    return out;
}

// Calls encode for each element, and encode calls this for each container, so nested arrays are
// coded to their full depth.
std::string element_codes(const Variant &p_container) {
    return joined_codes(elements_of(p_container), " ",
                        [](const Variant &p_element) { return encode(p_element); });
}

} // namespace

std::string encode(const Variant &p_value) {
    switch (p_value.get_type()) {
    case Variant::NIL:
        return "N";
    case Variant::BOOL:
        return bool(p_value) ? "B1" : "B0";
    case Variant::INT:
        return "I" + std::to_string(int64_t(p_value));
    case Variant::FLOAT: {
        const double value = p_value;
        std::string out = "F";
        append_hex(out, &value, sizeof(value));
        return out;
    }
    case Variant::STRING:
        return "S" + text_code(String(p_value));
    case Variant::STRING_NAME:
        return "&" + text_code(String(StringName(p_value)));
    case Variant::VECTOR2: {
        const Vector2 v = p_value;
        return "V" + floats32({v.x, v.y});
    }
    case Variant::VECTOR2I: {
        const Vector2i v = p_value;
        return "v" + std::to_string(v.x) + "," + std::to_string(v.y);
    }
    case Variant::RECT2: {
        const Rect2 r = p_value;
        return "R" + floats32({r.position.x, r.position.y, r.size.x, r.size.y});
    }
    case Variant::RECT2I: {
        const Rect2i r = p_value;
        return "r" + std::to_string(r.position.x) + "," + std::to_string(r.position.y) + "," +
               std::to_string(r.size.x) + "," + std::to_string(r.size.y);
    }
    case Variant::TRANSFORM2D: {
        const Transform2D t = p_value;
        return "T" + floats32({t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x,
                               t.columns[2].y});
    }
    case Variant::COLOR: {
        const Color c = p_value;
        return "C" + floats32({c.r, c.g, c.b, c.a});
    }
    case Variant::ARRAY:
        return "[" + element_codes(p_value) + "]";
    case Variant::DICTIONARY: {
        // Entries are written in the dictionary's own insertion order, without sorting, so two
        // dictionaries with the same pairs added in a different order get different codes.
        const Dictionary dictionary = p_value;
        const Array keys = dictionary.keys();
        std::string out = "{";
        for (int64_t i = 0; i < keys.size(); i++) {
            if (i > 0) out += " ";
            out += encode(keys[i]) + "=" + encode(dictionary[keys[i]]);
        }
        return out + "}";
    }
    case Variant::OBJECT: {
        // The validated lookup gives null once the object is gone, so get_class() is never called
        // through a stale pointer.
        const Object *object = p_value.get_validated_object();
        return "O" +
               (object ? std::string(String(object->get_class()).utf8().get_data()) : std::string("freed"));
    }
    case Variant::PACKED_BYTE_ARRAY:
    case Variant::PACKED_INT32_ARRAY:
    case Variant::PACKED_INT64_ARRAY:
    case Variant::PACKED_FLOAT32_ARRAY:
    case Variant::PACKED_FLOAT64_ARRAY:
    case Variant::PACKED_STRING_ARRAY:
    case Variant::PACKED_VECTOR2_ARRAY:
    case Variant::PACKED_COLOR_ARRAY:
        // The type number keeps packed arrays of different types apart even when their elements
        // code alike, as with the integers 1 and 2 in a 32-bit and a 64-bit array.
        return "P" + std::to_string(int(p_value.get_type())) + "[" + element_codes(p_value) + "]";
    default:
        return "?" + std::to_string(int(p_value.get_type()));
    }
}

// The packed types listed here must match those in encode: one added only there would fall to the
// default and be coded with an empty list.
std::vector<Variant> elements_of(const Variant &p_container) {
    switch (p_container.get_type()) {
    case Variant::ARRAY: {
        const Array array = p_container;
        std::vector<Variant> out;
        for (int64_t i = 0; i < array.size(); i++) out.push_back(array[i]);
        return out;
    }
    case Variant::PACKED_BYTE_ARRAY:
        return packed_elements<PackedByteArray>(p_container);
    case Variant::PACKED_INT32_ARRAY:
        return packed_elements<PackedInt32Array>(p_container);
    case Variant::PACKED_INT64_ARRAY:
        return packed_elements<PackedInt64Array>(p_container);
    case Variant::PACKED_FLOAT32_ARRAY:
        return packed_elements<PackedFloat32Array>(p_container);
    case Variant::PACKED_FLOAT64_ARRAY:
        return packed_elements<PackedFloat64Array>(p_container);
    case Variant::PACKED_STRING_ARRAY:
        return packed_elements<PackedStringArray>(p_container);
    case Variant::PACKED_VECTOR2_ARRAY:
        return packed_elements<PackedVector2Array>(p_container);
    case Variant::PACKED_COLOR_ARRAY:
        return packed_elements<PackedColorArray>(p_container);
    default:
        return {};
    }
}

// Letters, separators and component order have to follow encode exactly, or equal values would
// give unequal texts; v.x, v.y and v.origin of a transform are columns 0, 1 and 2 there.
// Components that a script sees as doubles go back through PackedFloat32Array, which restores
// their four-byte form. The tabs are part of the script, since GDScript reads blocks by
// indentation.
const char *const GD_ENCODER = R"GD(
func _hex32(values: Array) -> String:
	return PackedFloat32Array(values).to_byte_array().hex_encode()

func _enc(v) -> String:
	match typeof(v):
		TYPE_NIL:
			return "N"
		TYPE_BOOL:
			return "B1" if v else "B0"
		TYPE_INT:
			return "I" + str(v)
		TYPE_FLOAT:
			return "F" + PackedFloat64Array([v]).to_byte_array().hex_encode()
		TYPE_STRING:
			return "S" + v.to_utf8_buffer().hex_encode()
		TYPE_STRING_NAME:
			return "&" + String(v).to_utf8_buffer().hex_encode()
		TYPE_VECTOR2:
			return "V" + _hex32([v.x, v.y])
		TYPE_VECTOR2I:
			return "v" + str(v.x) + "," + str(v.y)
		TYPE_RECT2:
			return "R" + _hex32([v.position.x, v.position.y, v.size.x, v.size.y])
		TYPE_RECT2I:
			return "r" + str(v.position.x) + "," + str(v.position.y) + "," + str(v.size.x) + "," + str(v.size.y)
		TYPE_TRANSFORM2D:
			return "T" + _hex32([v.x.x, v.x.y, v.y.x, v.y.y, v.origin.x, v.origin.y])
		TYPE_COLOR:
			return "C" + _hex32([v.r, v.g, v.b, v.a])
		TYPE_ARRAY:
			var parts := PackedStringArray()
			for e in v:
				parts.append(_enc(e))
			return "[" + " ".join(parts) + "]"
		TYPE_DICTIONARY:
			var parts := PackedStringArray()
			for k in v:
				parts.append(_enc(k) + "=" + _enc(v[k]))
			return "{" + " ".join(parts) + "}"
		TYPE_OBJECT:
			return "O" + (v.get_class() if is_instance_valid(v) else "freed")
	if typeof(v) >= TYPE_PACKED_BYTE_ARRAY and typeof(v) < TYPE_MAX:
		var parts := PackedStringArray()
		for e in v:
			parts.append(_enc(e))
		return "P" + str(typeof(v)) + "[" + " ".join(parts) + "]"
	return "?" + str(typeof(v))
)GD";

namespace {

// Kinds whose payload runs to the next delimiter; the kinds '[', '{' and 'P' are handled before
// this list is consulted.
const char *const SCALAR_KINDS = "NBIFS&VvRrTCO?";

// A comma is not a delimiter, so v3,4 stays one scalar. Text payloads are hex, so a space or
// bracket inside a string cannot end its code early.
bool is_end_of_scalar(char p_c) {
    return p_c == ' ' || p_c == ']' || p_c == '}' || p_c == '=';
}

// Declared ahead because parse_items and parse_at call each other.
bool parse_at(const std::string &p_code, size_t &r_at, CodeNode &r_node, int p_depth);

// Expects r_at just past the opening bracket and on success leaves it just past p_close. Items are
// parted by exactly one space: "[I1 ]" fails, because after the space parse_at meets ']', which is
// not a kind.
bool parse_items(const std::string &p_code, size_t &r_at, CodeNode &r_node, char p_close, bool p_pairs,
                 int p_depth) {
    if (r_at < p_code.size() && p_code[r_at] == p_close) {
        r_at++;
        return true;
    }
    while (r_at < p_code.size()) {
        // The new node is filled in place. Deeper calls append only to that node's own items, so
        // the reference to back() stays valid during the parse.
        r_node.items.emplace_back();
        if (!parse_at(p_code, r_at, r_node.items.back(), p_depth + 1)) return false;
        if (p_pairs) {
            if (r_at >= p_code.size() || p_code[r_at] != '=') return false;
            r_at++;
            // Keys and values lie flat in one list, so {S61=I1 S62=I2} yields four items, with
            // keys at the even indexes.
            r_node.items.emplace_back();
            if (!parse_at(p_code, r_at, r_node.items.back(), p_depth + 1)) return false;
        }
        if (r_at >= p_code.size()) return false;
        if (p_code[r_at] == p_close) {
            r_at++;
            return true;
        }
        if (p_code[r_at] != ' ') return false;
        r_at++;
    }
    return false;
}

bool parse_at(const std::string &p_code, size_t &r_at, CodeNode &r_node, int p_depth) {
    // The root has depth 0 and nesting beyond 256 is refused, which bounds the recursion on the
    // stack.
    if (r_at >= p_code.size() || p_depth > 256) return false;
    r_node.kind = p_code[r_at++];
    switch (r_node.kind) {
    case '[':
        return parse_items(p_code, r_at, r_node, ']', false, p_depth);
    case '{':
        return parse_items(p_code, r_at, r_node, '}', true, p_depth);
    case 'P': {
        const size_t start = r_at;
        while (r_at < p_code.size() && p_code[r_at] >= '0' && p_code[r_at] <= '9') r_at++;
        // For P30[I1 I2] the text becomes "30" and the two integers go into items.
        r_node.text = p_code.substr(start, r_at - start);
        if (r_at >= p_code.size() || p_code[r_at] != '[') return false;
        r_at++;
        return parse_items(p_code, r_at, r_node, ']', false, p_depth);
    }
    default: {
        // strchr also finds the terminating zero of its string, so a zero byte has to be ruled out
        // first.
        if (r_node.kind == '\0' || !std::strchr(SCALAR_KINDS, r_node.kind)) return false;
        const size_t start = r_at;
        while (r_at < p_code.size() && !is_end_of_scalar(p_code[r_at])) r_at++;
        // The payload is not checked here: "Fzz" parses, and the failure shows only when double_of
        // decodes it.
        r_node.text = p_code.substr(start, r_at - start);
        return true;
    }
    }
}

// Accepts lowercase digits only, the form append_hex writes; -1 marks any other character.
int hex_value(char p_c) {
    if (p_c >= '0' && p_c <= '9') return p_c - '0';
    if (p_c >= 'a' && p_c <= 'f') return p_c - 'a' + 10;
    return -1;
}

// Stops at the first pair that is not hex and drops an odd last digit, so bad input gives a
// shorter result instead of an error. Callers judge by the size.
std::vector<unsigned char> hex_bytes(const std::string &p_hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
        const int hi = hex_value(p_hex[i]), lo = hex_value(p_hex[i + 1]);
        if (hi < 0 || lo < 0) break;
        out.push_back((unsigned char)(hi * 16 + lo));
    }
    return out;
}

std::vector<float> floats32_of(const std::string &p_hex) {
    const std::vector<unsigned char> bytes = hex_bytes(p_hex);
    std::vector<float> out(bytes.size() / 4);
    // Bytes beyond the last whole group of four are dropped. The check avoids handing memcpy the
    // possibly null pointers of empty vectors.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

bool double_of(const std::string &p_hex, double &r_value) {
    const std::vector<unsigned char> bytes = hex_bytes(p_hex);
    // Exactly eight bytes are required; otherwise r_value is left untouched and must not be read.
    if (bytes.size() != 8) return false;
    std::memcpy(&r_value, bytes.data(), 8);
    return true;
}

// p_digits counts significant digits. Callers pass 17 for a double and 9 for a float32, enough for
// different finite values to print differently.
std::string number_text(double p_value, int p_digits) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*g", p_digits, p_value);
    return buf;
}

// Control bytes are shown as escapes, a newline as \x0a, while bytes from 0x80 up pass unchanged
// so that UTF-8 sequences stay whole.
std::string quoted(const std::string &p_hex) {
    std::string out = "\"";
    for (unsigned char c : hex_bytes(p_hex)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A null p_labels prints bare numbers; otherwise label i goes before value i, in the component
// order encode uses.
std::string float32_list(const std::string &p_hex, const char *const *p_labels) {
    const std::vector<float> values = floats32_of(p_hex);
    std::string out;
    for (size_t i = 0; i < values.size(); i++) {
        if (i > 0) out += ", ";
        if (p_labels) out += p_labels[i];
        out += number_text(values[i], 9);
    }
    return out;
}

std::string joined(const std::vector<CodeNode> &p_items, bool p_pairs) {
    std::string out;
    for (size_t i = 0; i < p_items.size(); i += p_pairs ? 2 : 1) {
        if (i > 0) out += ", ";
        out += readable(p_items[i]);
        // The bounds test covers an odd item count, where the last key would have no value after
        // it.
        if (p_pairs && i + 1 < p_items.size()) out += ": " + readable(p_items[i + 1]);
    }
    return out;
}

// The distance in float32 or float64 steps between two values of one sign, or a huge one across signs. Any
// two NaNs are equal: which NaN an operation makes (its sign, its payload) is the machine's, and WebAssembly
// leaves it open.
uint64_t ulp_distance64(double p_a, double p_b) {
    if (std::isnan(p_a) || std::isnan(p_b)) return std::isnan(p_a) && std::isnan(p_b) ? 0 : UINT64_MAX;
    int64_t a, b;
    std::memcpy(&a, &p_a, 8);
    std::memcpy(&b, &p_b, 8);
    if (a == b) return 0;
    // Within one sign, the bit patterns read as integers rise step by step with the magnitude, so
    // 1.0 and the next double differ by 1. Equal signs also keep the subtraction from overflowing.
    // 0.0 and -0.0 differ in sign and so land here.
    if ((a < 0) != (b < 0)) return UINT64_MAX;
    return a > b ? uint64_t(a - b) : uint64_t(b - a);
}

uint64_t ulp_distance32(float p_a, float p_b) {
    if (std::isnan(p_a) || std::isnan(p_b)) return std::isnan(p_a) && std::isnan(p_b) ? 0 : UINT64_MAX;
    int32_t a, b;
    std::memcpy(&a, &p_a, 4);
    std::memcpy(&b, &p_b, 4);
    if (a == b) return 0;
    if ((a < 0) != (b < 0)) return UINT64_MAX;
    return a > b ? uint64_t(int64_t(a) - b) : uint64_t(int64_t(b) - a);
}

// A float32 result reaches a script widened to a double; its rounding is counted in float32 steps.
uint64_t float_distance(double p_a, double p_b) {
    // Both values must survive the trip through float, or the finer count is used. For normal
    // values one float32 step equals 2^29 float64 steps, so a tolerance of 1 would otherwise
    // reject neighbouring float32 results. A NaN fails its own comparison and goes to
    // ulp_distance64, which handles it.
    if (double(float(p_a)) == p_a && double(float(p_b)) == p_b) return ulp_distance32(float(p_a), float(p_b));
    return ulp_distance64(p_a, p_b);
}

bool is_float32_kind(char p_kind) {
    return p_kind == 'V' || p_kind == 'R' || p_kind == 'T' || p_kind == 'C';
}

} // namespace

bool parse_code(const std::string &p_code, CodeNode &r_node) {
    size_t at = 0;
    // The node is cleared first because parsing appends to items. On failure it may hold a partly
    // built tree.
    r_node = CodeNode();
    // The whole text must be used up: "I1 I2" stops at the space and is refused.
    return parse_at(p_code, at, r_node, 0) && at == p_code.size();
}

std::string readable(const CodeNode &p_node) {
    static const char *const rect_labels[] = {"x ", "y ", "w ", "h "};
    static const char *const transform_labels[] = {"x.x ", "x.y ", "y.x ", "y.y ", "o.x ", "o.y "};
    switch (p_node.kind) {
    case 'N':
        return "null";
    case 'B':
        return p_node.text == "1" ? "true" : "false";
    case 'I':
        return p_node.text;
    case 'F': {
        double value;
        if (!double_of(p_node.text, value)) return "F?" + p_node.text;
        std::string out = number_text(value, 17);
        // The number alone would print just as nan, so the bits are added to show which NaN it
        // was.
        if (std::isnan(value)) out += " (bits " + p_node.text + ")";
        return out;
    }
    case 'S':
        return quoted(p_node.text);
    case '&':
        return "&" + quoted(p_node.text);
    case 'V':
        return "Vector2(" + float32_list(p_node.text, nullptr) + ")";
    case 'v':
        return "Vector2i(" + p_node.text + ")";
    case 'R':
        return "Rect2(" + float32_list(p_node.text, rect_labels) + ")";
    case 'r':
        return "Rect2i(" + p_node.text + ")";
    case 'T':
        return "Transform2D(" + float32_list(p_node.text, transform_labels) + ")";
    case 'C':
        return "Color(" + float32_list(p_node.text, nullptr) + ")";
    case '[':
        return "[" + joined(p_node.items, false) + "]";
    case '{':
        return "{" + joined(p_node.items, true) + "}";
    case 'P':
        return "Packed" + p_node.text + "[" + joined(p_node.items, false) + "]";
    case 'O':
        return "<" + p_node.text + ">";
    // The kind letter and its text are put back together, so a code such as ?9 is shown unchanged.
    default:
        return std::string(1, p_node.kind) + p_node.text;
    }
}

// The tolerance reaches floats at any depth, while everything else must match exactly.
bool within_ulp(const CodeNode &p_a, const CodeNode &p_b, uint64_t p_max_ulp) {
    if (p_a.kind != p_b.kind) return false;
    if (p_a.kind == 'F') {
        double a, b;
        if (!double_of(p_a.text, a) || !double_of(p_b.text, b)) return false;
        return float_distance(a, b) <= p_max_ulp;
    }
    if (is_float32_kind(p_a.kind)) {
        const std::vector<float> a = floats32_of(p_a.text), b = floats32_of(p_b.text);
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); i++) {
            if (ulp_distance32(a[i], b[i]) > p_max_ulp) return false;
        }
        return true;
    }
    // For scalars this compares the payload, for packed arrays the type number. Items are then
    // paired by position, so dictionaries with the same entries in another order do not match, and
    // float keys get the tolerance too.
    if (p_a.text != p_b.text || p_a.items.size() != p_b.items.size()) return false;
    for (size_t i = 0; i < p_a.items.size(); i++) {
        if (!within_ulp(p_a.items[i], p_b.items[i], p_max_ulp)) return false;
    }
    return true;
}

} // namespace engine_check
