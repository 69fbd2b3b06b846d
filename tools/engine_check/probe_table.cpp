/*
 * Collects the probes and writes their inputs as GDScript. Table::each() turns one expression and
 * a list of inputs into two equivalents, a loop in script text and a closure that runs the
 * matching calls here, while add() takes both halves ready made. gd_literal() supplies the
 * script's input values, passing floats and unusual text as hex from their value code so that no
 * decimal printing or escaping can change them. build_table() gathers the groups of probes; their
 * order numbers the script's functions and orders the report.
 */
#include "probe_table.hpp"
#include "value_code.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace engine_check {

using namespace godot;

void Table::add(const std::string &p_name, const std::string &p_gd, std::function<Variant()> p_run) {
    _probes.push_back(Probe{p_name, p_gd, std::move(p_run), {}});
}

// For the input {x, 1} and the expression a.find(b) the text is a loop over [[x, 1]] that sets a =
// t[0] and b = t[1], appends the expression to out and returns out. The text lands inside
// append(...), so it must be a single expression; calls that edit use an inline function. The
// first input sets the number of names, so every input needs the same length, six at most.
void Table::each(const std::string &p_name, const std::vector<Args> &p_inputs, const std::string &p_gd_expr,
                 std::function<Variant(const Args &)> p_run) {
    static const char *const names[] = {"a", "b", "c", "d", "e", "f"};
    size_t arity = p_inputs.empty() ? 0 : p_inputs.front().size();
    std::string gd = "var out := []\nfor t in [";
    std::vector<std::string> labels;
    for (size_t i = 0; i < p_inputs.size(); i++) {
        if (i > 0) gd += ", ";
        gd += "[";
        std::string label;
        for (size_t k = 0; k < p_inputs[i].size(); k++) {
            if (k > 0) {
                gd += ", ";
                label += ", ";
            }
            gd += gd_literal(p_inputs[i][k]);
            // Labels go through the value code and readable(), the same path as the values in the
            // report, so both are written alike.
            CodeNode node;
            parse_code(encode(p_inputs[i][k]), node);
            label += readable(node);
        }
        gd += "]";
        labels.push_back(label);
    }
    gd += "]:\n";
    for (size_t k = 0; k < arity && k < std::size(names); k++)
        gd += "\tvar " + std::string(names[k]) + " = t[" + std::to_string(k) + "]\n";
    gd += "\tout.append(" + p_gd_expr + ")\nreturn out";
    // The closure outlives this call, so it holds its own list. Arrays and dictionaries in it
    // still share their storage with the caller's, which is why a probe that edits one has to
    // duplicate it first.
    std::vector<Args> inputs = p_inputs;
    _probes.push_back(Probe{p_name, gd,
                            [inputs, run = std::move(p_run)]() {
                                Array out;
                                for (const Args &args : inputs) out.push_back(run(args));
                                return Variant(out);
                            },
                            labels});
}

void Table::expect(const std::string &p_probe, Allowance p_allowance, const std::string &p_reason) {
    _expected.push_back(ExpectedDifference{p_probe, p_allowance, p_reason});
}

// The first entry for a name wins, and null means no difference is expected. The pointer goes into
// the vector, so a later expect() can invalidate it.
const ExpectedDifference *Table::expected_for(const std::string &p_probe) const {
    for (const ExpectedDifference &expected : _expected) {
        if (expected.probe == p_probe) return &expected;
    }
    return nullptr;
}

std::vector<Args> cross(const std::vector<std::vector<Variant>> &p_lists) {
    // Starting from one empty row gives the first list something to extend; an empty list among
    // them leaves no rows at all. Lists {x, y} and {1, 2} give (x, 1), (x, 2), (y, 1), (y, 2).
    std::vector<Args> out(1);
    for (const std::vector<Variant> &list : p_lists) {
        std::vector<Args> next;
        for (const Args &head : out) {
            for (const Variant &value : list) {
                next.push_back(head);
                next.back().push_back(value);
            }
        }
        out = std::move(next);
    }
    return out;
}

std::vector<Variant> hostile_floats() {
    // 1e-300 and -5e-324 become zero when narrowed to float32 and 1e300 becomes infinite, while
    // 3.0e38 still just fits; 1e20 is past the range of a 64-bit int.
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0, -0.0, 1e-300, -5e-324, 1e-7, 3.0e38, 1e20, -1e20, 1e300, inf, -inf, std::nan("")};
}

std::vector<Variant> plain_floats() {
    return {0.5, -0.5, 1.0, -1.0, 2.75, -3.25, 0.1, 7.0, -10.5, 100.125, 12345.678, 0.999999};
}

std::vector<Variant> seeds() {
    // 4294967295 is the largest unsigned 32-bit value; 1099511627783 is 2^40 + 7, so its low 32
    // bits alone would read as 7.
    return {int64_t(0), int64_t(1), int64_t(12345), int64_t(-7), int64_t(4294967295), int64_t(1099511627783)};
}

Variant name(const char *p_text) {
    return Variant(StringName(p_text));
}

// Through set(), which keeps every key's type, as the script's literal does.
Variant dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
    Dictionary out;
    for (const auto &entry : p_entries) out.set(entry.first, entry.second);
    return out;
}

namespace {

std::string float_literal(double p_value) {
    // The code's first character is dropped and the rest is the hex that _f() in the script turns
    // back into a double, which also carries NaN and -0.0.
    std::string code = encode(Variant(p_value));
    return "_f(\"" + code.substr(1) + "\")";
}

bool is_plain_text(const String &p_text) {
    for (int64_t i = 0; i < p_text.length(); i++) {
        const char32_t c = p_text[i];
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return false;
    }
    return true;
}

std::string text_literal(const String &p_text) {
    if (is_plain_text(p_text)) return "\"" + std::string(p_text.utf8().get_data()) + "\"";
    return "_s(\"" + encode(Variant(p_text)).substr(1) + "\")";
}

std::string element_literals(const Variant &p_container) {
    return joined_codes(elements_of(p_container), ", ",
                        [](const Variant &p_element) { return gd_literal(p_element); });
}

// Widening a float32 component to double is exact, so narrowing it again in the engine gives the
// same value.
std::string vector_literal(const Vector2 &p_v) {
    return "Vector2(" + float_literal(p_v.x) + ", " + float_literal(p_v.y) + ")";
}

} // namespace

std::string gd_literal(const Variant &p_value) {
    switch (p_value.get_type()) {
    case Variant::NIL:
        return "null";
    case Variant::BOOL:
        return bool(p_value) ? "true" : "false";
    case Variant::INT: {
        const int64_t value = p_value;
        // The lowest int has no literal: its magnitude overflows before the sign applies.
        if (value == std::numeric_limits<int64_t>::min()) return "(-9223372036854775807 - 1)";
        return std::to_string(value);
    }
    case Variant::FLOAT:
        return float_literal(double(p_value));
    case Variant::STRING:
        return text_literal(String(p_value));
    case Variant::STRING_NAME:
        return "StringName(" + text_literal(String(StringName(p_value))) + ")";
    case Variant::VECTOR2:
        return vector_literal(Vector2(p_value));
    case Variant::VECTOR2I: {
        const Vector2i v = p_value;
        return "Vector2i(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
    }
    case Variant::RECT2: {
        const Rect2 r = p_value;
        return "Rect2(" + vector_literal(r.position) + ", " + vector_literal(r.size) + ")";
    }
    case Variant::RECT2I: {
        const Rect2i r = p_value;
        return "Rect2i(" + std::to_string(r.position.x) + ", " + std::to_string(r.position.y) + ", " +
               std::to_string(r.size.x) + ", " + std::to_string(r.size.y) + ")";
    }
    case Variant::TRANSFORM2D: {
        const Transform2D t = p_value;
        return "Transform2D(" + vector_literal(t.columns[0]) + ", " + vector_literal(t.columns[1]) + ", " +
               vector_literal(t.columns[2]) + ")";
    }
    case Variant::COLOR: {
        const Color c = p_value;
        return "Color(" + float_literal(c.r) + ", " + float_literal(c.g) + ", " + float_literal(c.b) + ", " +
               float_literal(c.a) + ")";
    }
    // The element type of a typed array is not written: the result is a plain array.
    case Variant::ARRAY:
        return "[" + element_literals(p_value) + "]";
    case Variant::DICTIONARY: {
        const Dictionary dictionary = p_value;
        const Array keys = dictionary.keys();
        std::string out = "{";
        for (int64_t i = 0; i < keys.size(); i++) {
            if (i > 0) out += ", ";
            out += gd_literal(keys[i]) + ": " + gd_literal(dictionary[keys[i]]);
        }
        return out + "}";
    }
    case Variant::PACKED_BYTE_ARRAY:
    case Variant::PACKED_INT32_ARRAY:
    case Variant::PACKED_INT64_ARRAY:
    case Variant::PACKED_FLOAT32_ARRAY:
    case Variant::PACKED_FLOAT64_ARRAY:
    case Variant::PACKED_STRING_ARRAY:
    case Variant::PACKED_VECTOR2_ARRAY:
    case Variant::PACKED_COLOR_ARRAY:
        return std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + "([" +
               element_literals(p_value) + "])";
    default:
        // Table::each() writes literals while the table is built, so an unsupported input there
        // stops the program before any script or comparison is produced.
        std::fprintf(stderr, "engine_check: no GDScript literal for a value of type %d\n",
                     int(p_value.get_type()));
        std::abort();
    }
}

Table build_table() {
    Table table;
    add_random_probes(table);
    add_math_probes(table);
    add_variant_probes(table);
    add_container_probes(table);
    add_text_probes(table);
    add_value_type_probes(table);
    return table;
}

} // namespace engine_check
