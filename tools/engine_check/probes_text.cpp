// The text of values: what str() and the Variant-to-String conversion write for every type the library
// stringifies, the number forms (num, num_int64, num_scientific, itos, rtos), the String calls the library
// and the stand-in offer (searching, cutting, splitting, parsing numbers, hashing, comparing, UTF-8 both
// ways), and the colour codes (Color::html, html_is_valid, to_html), each over hostile inputs: empty text,
// non-ASCII and astral characters, escapes, signed zeros, infinities, NaN, numbers past 64 bits, bad bases
// and digits.

#include "probe_table.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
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
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <cmath>
#include <limits>

namespace engine_check {

using namespace godot;

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");
// The two 64-bit edges come from numeric_limits because the lower one can't be written as a plain
// literal: C++ reads -9223372036854775808 as a minus applied to a number that is already too large
// for int64_t.
const int64_t I64_MAX = std::numeric_limits<int64_t>::max();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Text literals here are UTF-8; String's char constructor would read them as Latin-1.
Variant u8(const char *p_utf8) {
    // Read as UTF-8, "\xc4\xb3" is one character, U+0133; read as Latin-1 it would be two, U+00C4
    // and U+00B3. The literal ends at its first NUL, so a text with an inner NUL can't be made
    // here; the byte lists of the UTF-8 probes cover that case.
    return Variant(String::utf8(p_utf8));
}

// Makes one axis for cross(): a list of Variants, each holding a String decoded by u8(). The order
// of the literals is kept.
std::vector<Variant> u8_list(std::initializer_list<const char *> p_texts) {
    std::vector<Variant> out;
    for (const char *text : p_texts) out.push_back(u8(text));
    return out;
}

// Builds an Array of mixed types in one expression, which the lambdas use to hand back several
// results at once. The order of the items matters, since it has to match the order in the script's
// own array literal.
Array array_of(std::initializer_list<Variant> p_items) {
    Array out;
    // An item that is itself an Array goes in as one element and isn't unrolled, which is what the
    // nested cases rely on.
    for (const Variant &item : p_items) out.push_back(item);
    return out;
}

// Godot dictionaries keep the order in which keys were inserted, so the order of the pairs here is
// the order in which they appear in the text. A key given twice would keep its first place and
// take the later value.
Dictionary dictionary_of(std::initializer_list<std::pair<Variant, Variant>> p_pairs) {
    Dictionary out;
    for (const auto &pair : p_pairs) out[pair.first] = pair.second;
    return out;
}

// Texts for the String calls: empty, ASCII, Latin-1 and other non-ASCII letters (U+0133, U+00E1), CJK, an
// astral character (U+1F600), white space, quotes and backslashes, repeats that overlap.
std::vector<Variant> texts() {
    // "aaa" holds "aa" at position 0 and again at 1, so searching, counting and replacing have to
    // settle how overlapping matches are treated. "1,2,,3" has an empty field between two commas,
    // and the padded text has white space both at its ends and beside a newline.
    return u8_list({"", "a", "abcabc", "Hello, World", "aaa", "\xc4\xb3\xc3\xa1 \xc4\xb3\xc3\xa1",
                    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac", "x\xf0\x9f\x98\x80y",
                    " \tpadded\n ", "a\"b\\c", "1,2,,3", "AbC"});
}

// What the number parsers read: signs, white space, exponents, hexadecimal, the 64-bit edges and past them,
// words for infinity and NaN, digits of other scripts.
std::vector<Variant> number_texts() {
    // Where a byte escape is followed by a character that is also a hexadecimal digit, the literal
    // is cut in two. A \x escape takes in all the hexadecimal digits after it, so "\xa05" in one
    // piece would be a single escape too large for a char, and not a byte followed by the digit 5.
    return u8_list({"",
                    "0",
                    "-0",
                    "42",
                    "+42",
                    "-42",
                    " 42",
                    "42 ",
                    "4 2",
                    "3.75",
                    "-3.75",
                    ".5",
                    "5.",
                    "-.5",
                    "1e3",
                    "1E3",
                    "1e+3",
                    "1e-3",
                    "2.5e2",
                    "1e400",
                    "-1e400",
                    "1e-400",
                    "abc",
                    "12abc",
                    "abc12",
                    "a1b2c3",
                    "--5",
                    "+-5",
                    "-+5",
                    "5-3",
                    "0x1F",
                    "0X1f",
                    "-0x1F",
                    "1F",
                    "ff",
                    "-ff",
                    "0b101",
                    "9223372036854775807",
                    "9223372036854775808",
                    "-9223372036854775808",
                    "-9223372036854775809",
                    "99999999999999999999",
                    "1.2.3",
                    "1,5",
                    "inf",
                    "-inf",
                    "INF",
                    "+inf",
                    "nan",
                    "NaN",
                    "infinity",
                    "\xd9\xa1\xd9\xa2\xd9\xa3",
                    "\xef\xbc\x95",
                    "1_000",
                    "0.1",
                    "0.30000000000000004",
                    "4.9e-324",
                    "2.2250738585072014e-308",
                    "1.7976931348623157e308",
                    "1.7976931348623159e308",
                    "123456789012345678901234567890",
                    "e5",
                    ".",
                    "-",
                    "+",
                    "  -7.5e2xyz",
                    "\t12",
                    "1e",
                    "1e+",
                    "1E",
                    "1e-",
                    "1e--5",
                    "1e+-5",
                    "1ee5",
                    "1e5e5",
                    "1e5.5",
                    "1.e5",
                    ".e5",
                    "+.5",
                    "-.",
                    "1.5e3.",
                    "\r5",
                    "\v5",
                    "\f5",
                    "\n5",
                    "\xc2\xa0"
                    "5",
                    "00012",
                    "-00012",
                    "0.5e-3",
                    "12345678901234567890.5",
                    "0.000000000000000000001234",
                    "1234567890123456789e-5",
                    "123456789012345678e290",
                    "1e308",
                    "1e309",
                    "2e-308",
                    "1e-320",
                    "0.000001e6"});
}

// What the hexadecimal reader meets besides: prefixes in both cases and misplaced, the 64-bit edges.
std::vector<Variant> hex_texts() {
    // Starts from the decimal texts because many of them read differently in base 16: "1e3" is
    // 1000 as a float, but as hexadecimal digits it is 483. The texts added below sit on the
    // signed limits: 7fffffffffffffff is the largest int64_t and 8000000000000000 is one past it,
    // while with a minus sign the latter is exactly the smallest.
    std::vector<Variant> out = number_texts();
    for (const Variant &text :
         u8_list({"7fffffffffffffff", "8000000000000000", "-8000000000000000", "-8000000000000001",
                  "ffffffffffffffff", "0x7FFFFFFFFFFFFFFF", "-0x8000000000000000", "0x", "-0x", "+0x1", "x1",
                  "00x1", "1x", "0x-1", "0xx1", "DEADbeef", "0x0", "0xG", "\xc4\xb3"}))
        out.push_back(text);
    return out;
}

// Doubles whose text is hard: signed zeros, tiny and huge magnitudes around where the forms switch,
// whole numbers past 2^53 and past the 64-bit range, the infinities and NaN.
std::vector<Variant> text_floats() {
    // Some literals are chosen for what they round to. 9007199254740993 is 2^53 + 1, which a
    // double can't hold, so it is stored as 9007199254740992. 9.2e18 lies just below 2^63, about
    // 9.223e18, and 9.3e18 just above it, so the pair straddles the point where a whole double
    // stops fitting an int64_t. 5e-324 is the smallest subnormal.
    return {0.0,
            -0.0,
            1e-5,
            0.1,
            1e15,
            1e16,
            1e20,
            1e300,
            INF,
            -INF,
            NaN,
            1.0,
            -2.5,
            1.0 / 3.0,
            2.0 / 3.0,
            0.3,
            -0.1,
            100.0,
            123456789.125,
            1e-7,
            5e-324,
            -1e-300,
            1.7976931348623157e308,
            9007199254740993.0,
            4.35,
            9.2e18,
            9.3e18,
            -9.3e18,
            1e14 + 0.5,
            99999.999999,
            1.5e-10,
            0.5,
            12345.678,
            -1e20,
            1e21,
            1e22,
            123456789012345678.0};
}

// float32 components (of a Vector2 or a Color): the same kinds of values at single precision, among them
// one past 2^24 and a subnormal.
std::vector<Variant> text_floats32() {
    // 16777217 is 2^24 + 1 and is stored as 16777216, the nearest float. 1e-40 is below the
    // smallest normal float, about 1.18e-38, so it keeps fewer significant bits than the others.
    const float values[] = {0.0f,        -0.0f,       1e-5f,      0.1f,  1e15f,       1e16f,     1e20f,
                            float(INF),  float(-INF), float(NaN), 1.0f,  1.0f / 3.0f, 0.999999f, 123456.7f,
                            16777217.0f, 1e-40f,      2.5f,       -7.0f, 3.0e38f,     0.00005f,  0.99995f};
    std::vector<Variant> out;
    // Widening a float to a double is exact, so the value can travel in a Variant and be narrowed
    // again without change. The double made from 0.1f is about 0.10000000149, not 0.1.
    for (float value : values) out.push_back(double(value));
    return out;
}

// Takes Variants so that items of the value lists and plain numbers can both be passed. Each
// component is read as a double and then narrowed to float, so vec2(16777217.0, 0) holds 16777216
// in x.
Vector2 vec2(const Variant &p_x, const Variant &p_y) {
    return Vector2(float(double(p_x)), float(double(p_y)));
}

// --- str() and the Variant-to-String conversion ---------------------------------------------------------

Variant stringified(const Args &p_t) {
    // The C++ half of the probes whose script half is str_of_a. It reads the first item of the
    // tuple, which the script knows as `a`, so it fits probes with a single input.
    return Variant(String(p_t[0]));
}

// Registers the probes of whole values turned into text, from scalars through vectors and colours
// to containers and objects. In each call of each(), the script names the items of a tuple a, b
// and so on, and the function reads the same items as p_t[0], p_t[1]. The two have to agree on
// that order.
void add_str_probes(Table &r_table) {
    // The library's String(v) is the engine's conversion, which type_convert makes in a script.
    const std::string str_of_a = "type_convert(a, TYPE_STRING)";
    std::vector<Variant> scalars = {Variant(),   true,        false,   int64_t(0), int64_t(1),
                                    int64_t(-1), int64_t(42), I64_MAX, I64_MIN};
    for (const Variant &text :
         u8_list({"", "abc", "\xc4\xb3\xc3\xa1\xe6\x97\xa5\xf0\x9f\x98\x80", "a\"b\\c\nd\te'f?"}))
        scalars.push_back(text);
    // The char constructor is enough here because these names are pure ASCII, where Latin-1 and
    // UTF-8 give the same characters.
    for (const char *name : {"", "name", "a\"b"}) scalars.push_back(StringName(name));
    r_table.each("text.str.scalar", cross({scalars}), str_of_a, stringified);
    // Runs the scalars again through the str() utility, a different route from the conversion in
    // the probe above, so a difference between the two routes shows under its own name.
    r_table.each("text.str.utility", cross({scalars}), "str(a)",
                 [](const Args &p_t) { return Variant(UtilityFunctions::str(p_t[0])); });
    // A copy of the scalars, widened with a vector, an array and a float, so that the conversion
    // to StringName also meets values that are neither text nor name.
    std::vector<Variant> named = scalars;
    for (const Variant &other :
         {Variant(Vector2i(1, -2)), Variant(array_of({int64_t(1), u8("a")})), Variant(2.5)})
        named.push_back(other);
    r_table.each("text.str.string_name", cross({named}), "type_convert(a, TYPE_STRING_NAME)",
                 [](const Args &p_t) { return Variant(StringName(p_t[0])); });

    r_table.each("text.str.float", cross({text_floats()}), str_of_a, stringified);

    std::vector<Args> vectors;
    for (const Variant &x : text_floats32()) {
        // Each of the 21 values is paired with three partners and placed once in x and once in y,
        // which gives 126 vectors. A fault that depends on the position of a component, or on a
        // negative zero beside it, can then be seen.
        for (const Variant &y : {Variant(1.0), Variant(double(0.1f)), Variant(-0.0)}) {
            vectors.push_back({vec2(x, y)});
            vectors.push_back({vec2(y, x)});
        }
    }
    r_table.each("text.str.vector2", vectors, str_of_a, stringified);

    // The outer braces of cross() hold the axes and the inner ones the values of a single axis,
    // hence the doubled braces. The 32-bit minimum is written as -2147483647 - 1 because
    // 2147483648 doesn't fit an int, so the direct form would have a wider type and need
    // narrowing.
    r_table.each("text.str.vector2i",
                 cross({{Vector2i(0, 0), Vector2i(-1, 2), Vector2i(2147483647, -2147483647 - 1)}}), str_of_a,
                 stringified);

    // The library writes a Rect2 and a Color through Variant::stringify.
    const Variant x = double(0.1f);
    // The rectangles mix plain components with ones whose text is hard: a negative zero, both
    // infinities, NaN, a negative size, and 16777217, which vec2 rounds to 16777216.
    r_table.each("text.str.rect2",
                 cross({{Rect2(1, 2, 3, 4), Rect2(vec2(x, -0.0), vec2(1e20, NaN)),
                         Rect2(-1.5f, 2.25f, -3.0f, 0.0f), Rect2(vec2(INF, -INF), vec2(1e-5, 1.0 / 3.0)),
                         Rect2(vec2(16777217.0, 123456.7), vec2(0.00005, 0.99995))}}),
                 str_of_a, [](const Args &p_t) { return Variant(p_t[0].stringify()); });
    r_table.each(
        "text.str.rect2i",
        cross({{Rect2i(0, 0, 0, 0), Rect2i(-1, 2, -3, 4), Rect2i(2147483647, -2147483647 - 1, 1, 1)}}),
        str_of_a, stringified);
    // The three vectors are the x axis, the y axis and the origin, so the order in which they are
    // written shows in the text. The first case is the identity, and the others put infinity, NaN
    // and a negative zero into the axes.
    r_table.each("text.str.transform2d",
                 cross({{Transform2D(), Transform2D(vec2(0.5, -0.0), vec2(x, 1e20), vec2(-3, 2.5)),
                         Transform2D(vec2(INF, NaN), vec2(1.0 / 3.0, 1e-5), vec2(123456.7, -7))}}),
                 str_of_a, stringified);

    // Each value goes once into red beside fixed channels, and once into blue and alpha together.
    // With 21 values and the two colours added after the loop, that makes 44 colours.
    std::vector<Args> colors;
    for (const Variant &c : text_floats32()) {
        const float v = float(double(c));
        colors.push_back({Color(v, 0.25f, 1.0f, 1.0f)});
        colors.push_back({Color(1.0f, 0.0f, v, v)});
    }
    colors.push_back({Color(1.0f / 3.0f, 2.0f / 3.0f, 0.123456f, 0.99999f)});
    // 0.00004 and 0.00006 lie on either side of 0.00005, half a step of the fourth decimal, while
    // 0.12345 and 0.12355 lie close to such a half. They show how many decimals are written and
    // which way the last one is rounded.
    colors.push_back({Color(0.00004f, 0.00006f, 0.12345f, 0.12355f)});
    r_table.each("text.str.color", colors, str_of_a,
                 [](const Args &p_t) { return Variant(p_t[0].stringify()); });

    // Containers quote their texts (with escapes) and names; floats here are ones whose text is plain, so
    // that this probe shows the containers' form and not the float form.
    const Variant nested_dict =
        dictionary_of({{u8("k"), array_of({int64_t(1), dictionary_of({{u8("n"), Variant()}})})}});
    // Each item of the inner list is one whole array and becomes `a` by itself. Between them they
    // cover the empty array, a null, arrays in arrays, a dictionary in an array and control
    // characters, so both the separators and the escaping are seen at more than one depth.
    r_table.each(
        "text.str.array",
        cross({{Array(), array_of({int64_t(1), u8("a"), StringName("b"), 2.5, Variant(), array_of({true})}),
                array_of({u8("a\"b"), u8("line\nnext"), u8("tab\there"), u8("back\\slash"), u8("cr\rx"),
                          u8("\xc4\xb3")}),
                array_of({u8("bell\a"), u8("bs\b"), u8("ff\f"), u8("vt\v"), u8("q'uote"), u8("what?"),
                          u8("\x01\x1b\x7f"), u8("")}),
                array_of({StringName("a\"b\nc"), StringName("")}),
                array_of({Array(), array_of({Array()}), Dictionary()}), array_of({nested_dict}),
                array_of({Vector2i(3, 4), Rect2i(1, 2, 3, 4), false})}}),
        str_of_a, stringified);
    // Keys get the same variety as values here: null, a bool, a vector, a float, a name, and a
    // text with a quote in it. Most dictionaries of more than one pair mix key types, which also
    // shows that the pairs keep the order they were inserted in.
    r_table.each("text.str.dictionary",
                 cross({{Dictionary(), dictionary_of({{u8("a"), int64_t(1)}}),
                         dictionary_of({{StringName("b"), u8("c")}, {int64_t(3), array_of({int64_t(4)})}}),
                         dictionary_of({{u8("x"), dictionary_of({{u8("y"), Dictionary()}})}}),
                         dictionary_of({{Variant(), Variant()}, {true, false}}),
                         dictionary_of({{Vector2i(1, 2), u8("v")}, {2.5, StringName("n")}}),
                         dictionary_of({{u8("q\"k"), u8("v\nl")}, {u8("\xc4\xb3"), u8("\t")}})}}),
                 str_of_a, stringified);

    PackedByteArray bytes;
    // The bytes are listed as ints and narrowed one by one. 255 shows whether a byte is written as
    // unsigned, since the same bits read as signed would be -1.
    for (int b : {0, 255, 7}) bytes.push_back(uint8_t(b));
    PackedInt32Array ints32;
    for (int32_t v : {-1, 2147483647, -2147483647 - 1}) ints32.push_back(v);
    PackedInt64Array ints64;
    for (int64_t v : {I64_MIN, int64_t(0), I64_MAX}) ints64.push_back(v);
    PackedStringArray strings;
    // The constructor reads these as Latin-1, which is harmless for ASCII. The quote and the
    // newline show whether a packed array of strings escapes its items as a plain array does.
    for (const char *s : {"a", "b\"c", "", "d\ne"}) strings.push_back(String(s));
    r_table.each("text.str.packed",
                 cross({{PackedByteArray(), bytes, ints32, ints64, PackedStringArray(), strings}}), str_of_a,
                 stringified);
    // Packed floats have a probe of their own, so that a difference in how floats are written
    // doesn't hide the result for the integer and string arrays above. The 32-bit array narrows
    // each value again, the 64-bit one takes the doubles as they are.
    PackedFloat32Array floats32;
    for (const Variant &v : text_floats32()) floats32.push_back(float(double(v)));
    PackedFloat64Array floats64;
    for (const Variant &v : text_floats()) floats64.push_back(double(v));
    r_table.each("text.str.packed_float", cross({{PackedFloat32Array(), floats32, floats64}}), str_of_a,
                 stringified);

    // This probe has no input tuples: the script and the lambda each build the same arrays by
    // hand, and a value changed in one has to be changed in the other. The components are small
    // halves, quarters and whole numbers, which a float holds exactly.
    r_table.add(
        "text.str.packed_vector",
        "return [str(PackedVector2Array()), str(PackedVector2Array([Vector2(1, 2.5), Vector2(-0.0, 3)])),\n"
        "\tstr(PackedColorArray()), str(PackedColorArray([Color(1, 0, 0.5, 1), Color(0.25, 1, 0, 0)]))]",
        []() {
            PackedVector2Array vectors;
            vectors.push_back(Vector2(1, 2.5f));
            vectors.push_back(Vector2(-0.0f, 3));
            PackedColorArray colors;
            colors.push_back(Color(1, 0, 0.5f, 1));
            colors.push_back(Color(0.25f, 1, 0, 0));
            return Variant(array_of({String(Variant(PackedVector2Array())), String(Variant(vectors)),
                                     String(Variant(PackedColorArray())), String(Variant(colors))}));
        });

    // An object's text carries its instance id, which differs from run to run: it is cut out on both sides.
    r_table.add("text.str.object",
                "var out := []\n"
                "var o := Object.new()\n"
                "var id := str(o.get_instance_id())\n"
                "out.append(str(o).replace(id, \"ID\"))\n"
                "out.append(str([o]).replace(id, \"ID\"))\n"
                "out.append(str({\"k\": o}).replace(id, \"ID\"))\n"
                "o.free()\n"
                "out.append(str(o))\n"
                "out.append(str([o]))\n"
                "var r := RefCounted.new()\n"
                "out.append(str(r).replace(str(r.get_instance_id()), \"ID\"))\n"
                "var n := Node2D.new()\n"
                "out.append(str(n).replace(str(n.get_instance_id()), \"ID\"))\n"
                "n.free()\n"
                "return out",
                []() {
                    Array out;
                    Object *o = memnew(Object);
                    // The id has to be read while the object is alive, since it is needed to cut
                    // the texts made below. C++ returns it unsigned and a script sees it signed,
                    // so the cast makes itos write the same digits as the script's str().
                    const String id = itos(int64_t(o->get_instance_id()));
                    // A plain Object isn't reference counted, so this Variant and the array
                    // holding it don't keep it alive. That is what allows the texts after
                    // memdelete to show a reference whose object is gone.
                    const Variant held(o);
                    const Array in_array = array_of({held});
                    out.push_back(String(held).replace(id, "ID"));
                    out.push_back(String(Variant(in_array)).replace(id, "ID"));
                    out.push_back(String(Variant(dictionary_of({{u8("k"), held}}))).replace(id, "ID"));
                    memdelete(o);
                    // From here `o` may no longer be used, only the Variants made from it. The two
                    // texts are compared as they stand, with no id cut out, just as in the script.
                    out.push_back(String(held));
                    out.push_back(String(Variant(in_array)));
                    Ref<RefCounted> r;
                    // A RefCounted object belongs to its Ref and is freed when `r` goes out of
                    // scope, so it takes no memdelete, unlike the Object above and the node below.
                    r.instantiate();
                    out.push_back(String(Variant(r)).replace(itos(int64_t(r->get_instance_id())), "ID"));
                    Node2D *n = memnew(Node2D);
                    // The text and the id are both taken before the memdelete on the next line.
                    // The node was never added to a tree and isn't reference counted, so this
                    // lambda owns it and has to free it.
                    out.push_back(String(Variant(n)).replace(itos(int64_t(n->get_instance_id())), "ID"));
                    memdelete(n);
                    return Variant(out);
                });

    // Seven values of different kinds crossed with themselves give 49 pairs, so each kind appears
    // both first and second, and null and the containers are also joined to plain text.
    const std::vector<Variant> parts = {int64_t(1),      u8("x"), Variant(), array_of({int64_t(2), u8("y")}),
                                        StringName("n"), 2.5,     true};
    r_table.each("text.str.several", cross({parts, parts}), "str(a, b)",
                 [](const Args &p_t) { return Variant(UtilityFunctions::str(p_t[0], p_t[1])); });

    std::vector<Variant> types;
    // Runs from -1 to 40 so that numbers naming no type are asked for as well, at least the one
    // below zero.
    for (int64_t type = -1; type <= 40; type++) types.push_back(type);
    r_table.each("text.type_string", cross({types}), "type_string(a)",
                 [](const Args &p_t) { return Variant(UtilityFunctions::type_string(int64_t(p_t[0]))); });
}

// --- Number forms ----------------------------------------------------------------------------------------

std::vector<Variant> text_ints() {
    // 35 and 36 lie on either side of a change in length in base 36, where they are written as "z"
    // and "10". I64_MIN has no positive counterpart in 64 bits, while I64_MIN + 1 has one, so the
    // pair shows how the sign is split off at the very edge.
    return {int64_t(0),    int64_t(1),  int64_t(-1),         int64_t(7),          int64_t(255),
            int64_t(-255), int64_t(35), int64_t(36),         int64_t(1000000007), int64_t(-4294967296LL),
            I64_MAX,       I64_MIN,     int64_t(I64_MIN + 1)};
}

// Registers the number-to-text calls. The float forms all run over text_floats() and the integer
// forms over text_ints(), so the same number can be followed from one form to the next.
void add_number_probes(Table &r_table) {
    // -1 is the default of String.num and leaves the number of decimals to the call; -5 is a
    // negative that is not the default. Crossed with the 37 floats this gives 407 cases. One of
    // them is 4.35 at one decimal: the nearest double lies slightly below 4.35, so rounding meets
    // a value just under the half.
    const std::vector<Variant> decimals = {int64_t(-1), int64_t(0),  int64_t(1),  int64_t(3),
                                           int64_t(4),  int64_t(6),  int64_t(14), int64_t(17),
                                           int64_t(20), int64_t(40), int64_t(-5)};
    r_table.each("text.num.decimals", cross({text_floats(), decimals}), "String.num(a, b)",
                 [](const Args &p_t) { return Variant(String::num(double(p_t[0]), int64_t(p_t[1]))); });
    // rtos is num with its default decimals; rtoss is num_scientific.
    r_table.each("text.num.rtos", cross({text_floats()}), "String.num(a)",
                 [](const Args &p_t) { return Variant(rtos(double(p_t[0]))); });
    // The script makes the same call twice because the C++ side reaches the form by two routes,
    // num_scientific and rtoss, and each result needs a partner at its own place in the array.
    r_table.each(
        "text.num.scientific", cross({text_floats()}), "[String.num_scientific(a), String.num_scientific(a)]",
        [](const Args &p_t) {
            return Variant(array_of({String::num_scientific(double(p_t[0])), rtoss(double(p_t[0]))}));
        });
    // num_real(x, true) is the form str() gives a float.
    r_table.each("text.num.real", cross({text_floats()}), "str(a)",
                 [](const Args &p_t) { return Variant(String::num_real(double(p_t[0]), true)); });

    // 2 and 36 are the ends of the usable range. 1, 0, 37 and -16 lie outside it, so they show
    // what each side returns for a base it can't write. Ten stands first as the ordinary case.
    const std::vector<Variant> bases = {int64_t(10), int64_t(2), int64_t(8),  int64_t(16), int64_t(36),
                                        int64_t(1),  int64_t(0), int64_t(37), int64_t(-16)};
    // The third axis is the flag for capital letters, which makes a difference only in bases above
    // ten: 255 in base 16 is "ff" or "FF". In all there are 13 numbers, 9 bases and 2 flags, 234
    // cases.
    r_table.each("text.num.int64", cross({text_ints(), bases, {false, true}}), "String.num_int64(a, b, c)",
                 [](const Args &p_t) {
                     return Variant(String::num_int64(int64_t(p_t[0]), int64_t(p_t[1]), bool(p_t[2])));
                 });
    // The same signed inputs are read here as unsigned, so a negative number stands for itself
    // plus 2^64: -1 in base 10 is written as 18446744073709551615.
    r_table.each("text.num.uint64", cross({text_ints(), bases, {false, true}}), "String.num_uint64(a, b, c)",
                 [](const Args &p_t) {
                     return Variant(String::num_uint64(int64_t(p_t[0]), int64_t(p_t[1]), bool(p_t[2])));
                 });
    // itos and uitos are num_int64 and num_uint64 in base 10.
    r_table.each("text.num.itos", cross({text_ints()}), "[String.num_int64(a), String.num_uint64(a)]",
                 [](const Args &p_t) {
                     return Variant(array_of({itos(int64_t(p_t[0])), uitos(uint64_t(int64_t(p_t[0])))}));
                 });
}

// --- String calls ----------------------------------------------------------------------------------------

String text_of(const Variant &p_value) {
    // Unpacks a text input from its Variant. The probes of String calls below go through it, so
    // the method under test is called on a String and not on a Variant.
    return String(p_value);
}

// Registers the calls that look for one text in another. They share the texts and the needles, so
// the result of find can be held against that of rfind or count for the same pair.
void add_search_probes(Table &r_table) {
    // "abcabc!" agrees with the text "abcabc" to its last character and is then one longer, so a
    // search that doesn't check lengths first would run past the end. The empty needle and needles
    // that a text lacks are crossed in as well.
    const std::vector<Variant> needles =
        u8_list({"", "a", "bc", "abcabc!", "\xc4\xb3", "\xe6\x9c\xac", "aa", "\xf0\x9f\x98\x80", ","});
    // For the six characters of "abcabc", 6 is the position just past the last one, and -7 is one
    // further back than the start when counting from the end. 100 lies past the end of all the
    // texts.
    const std::vector<Variant> froms = {int64_t(0),  int64_t(1),  int64_t(3),  int64_t(5), int64_t(-1),
                                        int64_t(-2), int64_t(-4), int64_t(-7), int64_t(6), int64_t(100)};
    r_table.each("text.string.find", cross({texts(), needles, froms}), "a.find(b, c)", [](const Args &p_t) {
        return Variant(text_of(p_t[0]).find(text_of(p_t[1]), int64_t(p_t[2])));
    });
    r_table.each("text.string.rfind", cross({texts(), needles, froms}), "a.rfind(b, c)", [](const Args &p_t) {
        return Variant(text_of(p_t[0]).rfind(text_of(p_t[1]), int64_t(p_t[2])));
    });
    // Starts and ends are crossed freely, so the part to count in may be reversed or have a
    // negative edge, as from 2 to -1 or from -2 to 4. A text can also be shorter than the start it
    // is given.
    r_table.each(
        "text.string.count",
        cross(
            {texts(), needles, {int64_t(0), int64_t(2), int64_t(-2)}, {int64_t(0), int64_t(4), int64_t(-1)}}),
        "a.count(b, c, d)", [](const Args &p_t) {
            return Variant(text_of(p_t[0]).count(text_of(p_t[1]), int64_t(p_t[2]), int64_t(p_t[3])));
        });
    r_table.each(
        "text.string.begins_ends_contains", cross({texts(), needles}),
        "[a.begins_with(b), a.ends_with(b), a.contains(b)]", [](const Args &p_t) {
            // The three answers go back in the order of the script's array. They are kept together
            // because for an empty needle, or one equal to the whole text, they are closely
            // related and best read side by side.
            const String text = text_of(p_t[0]), what = text_of(p_t[1]);
            return Variant(array_of({text.begins_with(what), text.ends_with(what), text.contains(what)}));
        });
    // A StringName checks its prefix through its text.
    r_table.each(
        "text.stringname.begins_with", cross({texts(), needles}), "StringName(a).begins_with(b)",
        [](const Args &p_t) { return Variant(StringName(text_of(p_t[0])).begins_with(text_of(p_t[1]))); });
}

// Registers the calls that cut, pad or join texts. Positions and lengths run past both ends of the
// texts, since the handling of such arguments is where two implementations most easily differ.
void add_cut_probes(Table &r_table) {
    const std::vector<Variant> positions = {int64_t(0),  int64_t(1), int64_t(2),  int64_t(-1),
                                            int64_t(-3), int64_t(5), int64_t(100)};
    // A length of -1 is the default of substr and takes the rest of the text. -5 is a negative
    // that isn't the default, and 100 asks for more than any of the texts holds.
    const std::vector<Variant> lengths = {int64_t(-1), int64_t(0),   int64_t(1),
                                          int64_t(2),  int64_t(100), int64_t(-5)};
    r_table.each(
        "text.string.substr", cross({texts(), positions, lengths}), "a.substr(b, c)",
        [](const Args &p_t) { return Variant(text_of(p_t[0]).substr(int64_t(p_t[1]), int64_t(p_t[2]))); });
    // A negative count leaves that many characters out: for "abcabc", left(-1) gives "abcab" and
    // right(-1) gives "bcabc". A count of 100 is longer than all the texts.
    r_table.each("text.string.left_right", cross({texts(), positions}), "[a.left(b), a.right(b)]",
                 [](const Args &p_t) {
                     const String text = text_of(p_t[0]);
                     return Variant(array_of({text.left(int64_t(p_t[1])), text.right(int64_t(p_t[1]))}));
                 });
    // The longest text has 12 characters, so position 100 is past the end of each of them, and for
    // the empty text so is position 1. The empty insertion shows whether a bad position matters
    // when there is nothing to put in.
    r_table.each(
        "text.string.insert", cross({texts(), positions, u8_list({"", "-", "\xc4\xb3"})}), "a.insert(b, c)",
        [](const Args &p_t) { return Variant(text_of(p_t[0]).insert(int64_t(p_t[1]), text_of(p_t[2]))); });
    // 1 should give the text back unchanged, 0 leaves nothing to write, and -2 is a count that
    // can't be met.
    r_table.each("text.string.repeat",
                 cross({u8_list({"", "ab", "\xc4\xb3"}), {int64_t(0), int64_t(1), int64_t(3), int64_t(-2)}}),
                 "a.repeat(b)",
                 [](const Args &p_t) { return Variant(text_of(p_t[0]).repeat(int64_t(p_t[1]))); });

    // Besides spaces, the ends hold tabs, line breaks, control characters that are not white
    // space, and characters outside ASCII, to show which of them count as an edge. " a b " has a
    // space inside that must survive, and "  " consists of nothing but edge.
    const std::vector<Variant> edged = u8_list({"", "  ", " a b ", "\t\n x \r\v\f", "\x01y\x1f",
                                                "\xc2\xa0z\xc2\xa0", "\xe3\x80\x80w\xe3\x80\x80", "q"});
    // The two flags choose the left and the right end. All four pairs are run, so with both false
    // the text has to come back whole.
    r_table.each(
        "text.string.strip_edges", cross({edged, {true, false}, {true, false}}), "a.strip_edges(b, c)",
        [](const Args &p_t) { return Variant(text_of(p_t[0]).strip_edges(bool(p_t[1]), bool(p_t[2]))); });
    const std::vector<Variant> affixes = u8_list({"", "a", "abc", "bc", "abcabc", "x"});
    // "abcabc" with the affix "abc" shows that the affix is taken off once and not as often as it
    // fits: "abc" is left. Other pairs have an affix equal to the whole text, longer than it, or
    // empty.
    r_table.each("text.string.trim", cross({u8_list({"", "abc", "abcabc", "a"}), affixes}),
                 "[a.trim_prefix(b), a.trim_suffix(b)]", [](const Args &p_t) {
                     const String text = text_of(p_t[0]), affix = text_of(p_t[1]);
                     return Variant(array_of({text.trim_prefix(affix), text.trim_suffix(affix)}));
                 });
    // "ab" brought to a length of 3 lacks one character. With the two-character pad "xy" this
    // shows whether the filling is counted in characters or in whole pads, and with the empty pad
    // there is nothing to fill with.
    r_table.each(
        "text.string.pad",
        cross({u8_list({"", "ab", "\xc4\xb3"}),
               {int64_t(-1), int64_t(0), int64_t(3)},
               u8_list({" ", "", "xy", "\xc3\xa1"})}),
        "[a.lpad(b, c), a.rpad(b, c)]", [](const Args &p_t) {
            const String text = text_of(p_t[0]), pad = text_of(p_t[2]);
            return Variant(array_of({text.lpad(int64_t(p_t[1]), pad), text.rpad(int64_t(p_t[1]), pad)}));
        });
    // The zeros belong before the first digit and after a sign, so "-7" at three digits becomes
    // "-007", and only the part before the dot is counted. The other texts have no digits, letters
    // ahead of them, a second dot or a leading space, which makes that place hard to find.
    r_table.each("text.string.pad_zeros",
                 cross({u8_list({"", "7", "-7", "+7", "3.25", "-0.5", "abc", "12x", ".5", "-", "x12", "-x5",
                                 "1.5.5", "+", " 5"}),
                        {int64_t(0), int64_t(1), int64_t(3), int64_t(-2)}}),
                 "a.pad_zeros(b)",
                 [](const Args &p_t) { return Variant(text_of(p_t[0]).pad_zeros(int64_t(p_t[1]))); });
    // Replacing "bc" by "Z" in "abcabc" gives "aZaZ". The replacements are empty, a single ASCII
    // character and a single astral one, so the result may shrink, and its characters may need
    // more room than those of the text it came from.
    r_table.each("text.string.replace",
                 cross({texts(), u8_list({"", "a", "bc", "abcabc", "\xc4\xb3", ","}),
                        u8_list({"", "Z", "\xf0\x9f\x98\x80"})}),
                 "a.replace(b, c)", [](const Args &p_t) {
                     return Variant(text_of(p_t[0]).replace(text_of(p_t[1]), text_of(p_t[2])));
                 });
    // Three spellings of one joining: String with String, String with StringName, and a StringName
    // turned into a String first. All three entries should hold the same text, which is "ab" for
    // "a" and "b".
    r_table.each("text.string.concat",
                 cross({u8_list({"", "a", "\xc4\xb3"}), u8_list({"", "b", "\xf0\x9f\x98\x80"})}),
                 "[a + b, a + StringName(b), String(StringName(a)) + b]", [](const Args &p_t) {
                     const String a = text_of(p_t[0]), b = text_of(p_t[1]);
                     return Variant(array_of({a + b, a + StringName(b), String(StringName(a)) + b}));
                 });
}

// Registers split, get_slice and join. The first two share their texts and delimiters, so the
// pieces from split can be compared with the slices taken one at a time.
void add_split_probes(Table &r_table) {
    // The texts have delimiters at the front, at the end, next to each other, and nowhere. In
    // "a,,,b,,", the delimiter ",," can be matched at two overlapping places in the run of three
    // commas, so the result depends on where the search goes on after a match.
    const std::vector<Variant> split_texts =
        u8_list({"", "a,b,,c", ",a,", ",,", "abc", "a, b, c", "\xc4\xb3,\xc3\xa1", "a,,,b,,"});
    const std::vector<Variant> delimiters = u8_list({",", "", ", ", "b", ",,"});
    // The third item says whether empty pieces are kept: "a,b,,c" cut at "," gives four pieces
    // with them and three without. The fourth limits the number of cuts, so with 1 the same text
    // gives "a" and "b,,c"; 0 sets no limit, and -1 is a limit that makes no sense.
    r_table.each(
        "text.string.split",
        cross({split_texts, delimiters, {true, false}, {int64_t(0), int64_t(1), int64_t(2), int64_t(-1)}}),
        "a.split(b, c, d)", [](const Args &p_t) {
            return Variant(text_of(p_t[0]).split(text_of(p_t[1]), bool(p_t[2]), int64_t(p_t[3])));
        });
    // The indexes 3 and -1 fall outside many of the texts. The count doesn't depend on the index,
    // so it is simply repeated for each one.
    r_table.each("text.string.get_slice",
                 cross({split_texts, delimiters, {int64_t(0), int64_t(1), int64_t(3), int64_t(-1)}}),
                 "[a.get_slice(b, c), a.get_slice_count(b)]", [](const Args &p_t) {
                     const String text = text_of(p_t[0]), delimiter = text_of(p_t[1]);
                     return Variant(array_of(
                         {text.get_slice(delimiter, int64_t(p_t[2])), text.get_slice_count(delimiter)}));
                 });
    // The empty middle part must still get a delimiter on both sides, so joining with ", " gives
    // "a, , c". The array of one element below should show no delimiter, and the empty array no
    // text.
    PackedStringArray three;
    for (const char *part : {"a", "", "c"}) three.push_back(String(part));
    PackedStringArray one;
    // This part isn't ASCII, so it goes through String::utf8 and not through the char constructor
    // used for the parts above.
    one.push_back(String::utf8("\xc4\xb3"));
    r_table.each("text.string.join",
                 cross({u8_list({"", ", ", "\xc3\xa1"}), {PackedStringArray(), one, three}}), "a.join(b)",
                 [](const Args &p_t) { return Variant(text_of(p_t[0]).join(PackedStringArray(p_t[1]))); });
}

// Registers the readers of numbers. The decimal ones share one list, so what to_int or to_float
// makes of a text can be held against whether is_valid_int or is_valid_float accepts it.
void add_parse_probes(Table &r_table) {
    const std::vector<Args> inputs = cross({number_texts()});
    const std::vector<Args> hex_inputs = cross({hex_texts()});
    // to_int picks up the digits before a dot and passes over other characters, so "a1b2c3" reads
    // as 123 and "1e3" as 13. That is why the list holds so many texts with letters and signs
    // between the digits.
    r_table.each("text.string.to_int", inputs, "a.to_int()",
                 [](const Args &p_t) { return Variant(text_of(p_t[0]).to_int()); });
    r_table.each("text.string.to_float", inputs, "a.to_float()",
                 [](const Args &p_t) { return Variant(text_of(p_t[0]).to_float()); });
    // Validity is stricter than reading: "12abc" is not a valid integer, though to_int makes a
    // number of it. The two checks go together because a text such as "3.75" passes one and fails
    // the other.
    r_table.each("text.string.is_valid_number", inputs, "[a.is_valid_int(), a.is_valid_float()]",
                 [](const Args &p_t) {
                     const String text = text_of(p_t[0]);
                     return Variant(array_of({text.is_valid_int(), text.is_valid_float()}));
                 });
    // The flag says whether a 0x prefix is required: "1F" passes with false, and "0x1F" passes
    // with true. Both are run beside the value, since hex_to_int takes a text with the prefix or
    // without it.
    r_table.each("text.string.hex", hex_inputs,
                 "[a.hex_to_int(), a.is_valid_hex_number(false), a.is_valid_hex_number(true)]",
                 [](const Args &p_t) {
                     const String text = text_of(p_t[0]);
                     return Variant(array_of({text.hex_to_int(), text.is_valid_hex_number(false),
                                              text.is_valid_hex_number(true)}));
                 });
}

void add_identity_probes(Table &r_table) {
    // "ab" and "ba" hold the same characters in a different order, so they tell a hash that
    // depends on position from one that doesn't. The list is reused below for the lengths.
    std::vector<Variant> hashed = texts();
    for (const Variant &text : u8_list({"b", "ab", "ba", "\xf4\x8f\xbf\xbf", "The quick brown fox jumps",
                                        "pos", "vel", "hp", "m", "e1", "gun", "@def", "\x01omit"}))
        hashed.push_back(text);
    // The text is hashed by four routes: as a String, as a StringName, and each of these again
    // inside a Variant through the global hash(). Their order follows the script's array.
    r_table.each("text.string.hash", cross({hashed}),
                 "[a.hash(), StringName(a).hash(), hash(a), hash(StringName(a))]", [](const Args &p_t) {
                     const String text = text_of(p_t[0]);
                     return Variant(array_of({text.hash(), StringName(text).hash(),
                                              UtilityFunctions::hash(Variant(text)),
                                              UtilityFunctions::hash(Variant(StringName(text)))}));
                 });
    // Length counts characters and not bytes: the text of x, U+1F600 and y has a length of 3,
    // though it takes 6 bytes as UTF-8.
    r_table.each("text.string.length", cross({hashed}), "[a.length(), a.is_empty()]", [](const Args &p_t) {
        const String text = text_of(p_t[0]);
        return Variant(array_of({text.length(), text.is_empty()}));
    });
    // The longest text has three characters, so index 3 is the first one past its end, while for
    // the empty text even index 0 is out of range. -1 shows whether negative indexes are counted
    // from the end or refused.
    r_table.each("text.string.unicode_at",
                 cross({u8_list({"", "a", "x\xf0\x9f\x98\x80y"}),
                        {int64_t(0), int64_t(1), int64_t(2), int64_t(3), int64_t(-1)}}),
                 "a.unicode_at(b)",
                 [](const Args &p_t) { return Variant(text_of(p_t[0]).unicode_at(int64_t(p_t[1]))); });

    // Code point order, case and all; the astral character past every BMP one.
    const std::vector<Variant> compared =
        u8_list({"", "a", "A", "ab", "abc", "B", "\xc3\xa1", "\xc3\x81", "\xc4\xb3", "\xc4\xb2", "Z",
                 "\xf0\x9f\x98\x80", "\xef\xbf\xbd",
                 "stra\xc3\x9f"
                 "e",
                 "STRASSE"});
    // The list of 15 texts is crossed with itself, 225 pairs, so each pair is asked in both orders
    // and each text is also compared with itself. The operators stand beside casecmp_to because
    // they have to agree with its sign: where it gives -1, both a < b and a <= b should hold.
    r_table.each("text.string.casecmp", cross({compared, compared}),
                 "[a.casecmp_to(b), a < b, a <= b, a == b, a != b]", [](const Args &p_t) {
                     const String a = text_of(p_t[0]), b = text_of(p_t[1]);
                     return Variant(array_of({a.casecmp_to(b), a < b, a <= b, a == b, a != b}));
                 });
    // The inputs include zero, both ends of the surrogate range, the last valid code point, the
    // one after it and a negative number. The length and the first code point are asked for beside
    // the text, so that an empty result and a replaced character can be told apart.
    r_table.each(
        "text.string.chr",
        cross({{int64_t(65), int64_t(0), int64_t(0xE1), int64_t(0x133), int64_t(0xD800), int64_t(0xDFFF),
                int64_t(0xFFFD), int64_t(0x1F600), int64_t(0x10FFFF), int64_t(0x110000), int64_t(-1)}}),
        "[String.chr(a), String.chr(a).length(), String.chr(a).unicode_at(0)]", [](const Args &p_t) {
            const String text = String::chr(int64_t(p_t[0]));
            return Variant(array_of({text, text.length(), text.unicode_at(0)}));
        });
}

// --- UTF-8 ---------------------------------------------------------------------------------------------

PackedByteArray bytes_of(std::initializer_list<int> p_bytes) {
    // Takes ints so that the byte lists can be written without casts. Values have to lie between 0
    // and 255, since the cast keeps just the low eight bits.
    PackedByteArray out;
    for (int b : p_bytes) out.push_back(uint8_t(b));
    return out;
}

PackedByteArray bytes_of(const CharString &p_text) {
    PackedByteArray out;
    // length() leaves out the closing NUL of the CharString, so the array ends with the last byte
    // of the text, as the script's buffers do.
    for (int i = 0; i < p_text.length(); i++) out.push_back(uint8_t(p_text.get_data()[i]));
    return out;
}

void add_utf8_probes(Table &r_table) {
    // Text out to bytes and back in; ASCII bytes replace what ASCII lacks.
    r_table.each("text.utf8.round_trip", cross({texts()}),
                 "[a.to_utf8_buffer(), a.to_utf8_buffer().get_string_from_utf8(), a.to_ascii_buffer()]",
                 [](const Args &p_t) {
                     const String text = text_of(p_t[0]);
                     // Kept in a local because get_data() points into its buffer, which has to
                     // stay alive while it is decoded again. Passing the length from the same
                     // object keeps the decoder from having to look for a closing NUL.
                     const CharString utf8 = text.utf8();
                     return Variant(
                         array_of({text.to_utf8_buffer(), String::utf8(utf8.get_data(), utf8.length()),
                                   bytes_of(text.ascii())}));
                 });

    // Bytes that are no UTF-8: overlong forms, surrogates, past U+10FFFF, cut sequences, stray continuation
    // bytes, bytes never used, an inner NUL, a byte order mark.
    const std::vector<Variant> byte_inputs = {
        bytes_of({}),
        bytes_of({0x61, 0x62}),
        bytes_of({0xC4, 0xB3, 0xC3, 0xA1}),
        bytes_of({0xE6, 0x97, 0xA5}),
        bytes_of({0xF0, 0x9F, 0x98, 0x80}),
        bytes_of({0xC0, 0x80}),
        bytes_of({0xC1, 0xBF}),
        bytes_of({0xE0, 0x80, 0x80}),
        bytes_of({0xF0, 0x80, 0x80, 0x80}),
        bytes_of({0xED, 0xA0, 0x80}),
        bytes_of({0xED, 0xBF, 0xBF}),
        bytes_of({0xF4, 0x90, 0x80, 0x80}),
        bytes_of({0xF5, 0x80, 0x80, 0x80}),
        bytes_of({0xE6, 0x97}),
        bytes_of({0x61, 0xE6, 0x97, 0x62}),
        bytes_of({0x80}),
        bytes_of({0x61, 0x80, 0xBF, 0x62}),
        bytes_of({0xFF}),
        bytes_of({0xFE, 0x61}),
        bytes_of({0x61, 0x00, 0x62}),
        bytes_of({0x00}),
        bytes_of({0xEF, 0xBB, 0xBF, 0x61}),
        bytes_of({0xF8, 0x88, 0x80, 0x80, 0x80}),
        bytes_of({0xC3}),
        bytes_of({0x7F, 0xC2, 0x80}),
        bytes_of({0xE6, 0x62}),
        bytes_of({0xE6, 0x62, 0x63, 0x64}),
        bytes_of({0xF0, 0x9F, 0x98}),
        bytes_of({0xF0, 0x9F, 0x98, 0x61}),
        bytes_of({0xF0, 0x9F, 0x61, 0x62}),
        bytes_of({0xF0, 0x9F, 0x61}),
        bytes_of({0xE0, 0xA0, 0x80}),
        bytes_of({0xEF, 0xBF, 0xBF}),
        bytes_of({0xF4, 0x8F, 0xBF, 0xBF}),
        bytes_of({0xED, 0x9F, 0xBF}),
        bytes_of({0xEE, 0x80, 0x80}),
        bytes_of({0xC2, 0x80}),
        bytes_of({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x61}),
        bytes_of({0x61, 0xEF, 0xBB, 0xBF}),
        bytes_of({0xEF, 0xBB, 0xBF}),
        bytes_of({0xEF, 0xBB}),
        bytes_of({0xC0}),
        bytes_of({0x80, 0x80}),
        bytes_of({0xE6, 0x00, 0x61}),
        bytes_of({0xE6, 0x97, 0x00}),
        bytes_of({0xE6, 0x97, 0xA5, 0x00, 0x61}),
        bytes_of({0xC2, 0xC2, 0xA9}),
        bytes_of({0xE0, 0x9F, 0x80}),
        bytes_of({0xF0, 0x8F, 0xBF, 0xBF}),
        bytes_of({0xF4, 0x90}),
        bytes_of({0xED, 0xA0}),
        bytes_of({0xE1, 0x80, 0x80, 0x80}),
        bytes_of({0xF5}),
        bytes_of({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
    };
    // The script decodes three times by the same call because C++ has three routes to compare with
    // it: the array's own method, String::utf8 and parse_utf8. The hexadecimal form at the end
    // names the input, which helps when the decoded texts are hard to tell apart.
    r_table.each("text.utf8.decode", cross({byte_inputs}),
                 "[a.get_string_from_utf8(), a.get_string_from_utf8(), a.get_string_from_utf8(), "
                 "a.get_string_from_ascii(),"
                 " a.hex_encode()]",
                 [](const Args &p_t) {
                     // The local array has to outlive `data`, which points into its storage.
                     const PackedByteArray bytes = p_t[0];
                     const char *data = reinterpret_cast<const char *>(bytes.ptr());
                     String parsed;
                     // The size is handed over because these bytes carry no closing NUL, and some
                     // inputs, such as 61 00 62, have one inside. Whatever `parsed` holds after
                     // the call is what gets compared, also when the bytes are malformed.
                     parsed.parse_utf8(data, bytes.size());
                     return Variant(array_of({bytes.get_string_from_utf8(), String::utf8(data, bytes.size()),
                                              parsed, bytes.get_string_from_ascii(), bytes.hex_encode()}));
                 });
}

// --- Colour codes --------------------------------------------------------------------------------------

void add_color_code_probes(Table &r_table) {
    // Codes of every length around the accepted ones, bad digits high and low in a channel, upper case, and
    // characters outside ASCII (U+0133's low byte is '3'; U+00E1's is none of the digits).
    const std::vector<Variant> codes = u8_list({"",
                                                "#",
                                                "#1",
                                                "12",
                                                "123",
                                                "#123",
                                                "1234",
                                                "#1234",
                                                "12345",
                                                "123456",
                                                "#123456",
                                                "1234567",
                                                "12345678",
                                                "#12345678",
                                                "123456789",
                                                "#abcdef",
                                                "#ABCDEF",
                                                "#AbCdEf",
                                                "#fff",
                                                "#FFF8",
                                                "#1g2233",
                                                "#g12233",
                                                "#12g233",
                                                "#1122g3",
                                                "#112233g4",
                                                "ggg",
                                                "xyz",
                                                "-12345",
                                                " 123",
                                                "123 ",
                                                "##123",
                                                "0x1234",
                                                "\xc4\xb3"
                                                "33",
                                                "#\xc4\xb3"
                                                "33",
                                                "\xc3\xa1"
                                                "12",
                                                "12\xc3\xa1",
                                                "#\xc4\xb3\xc4\xb3\xc4\xb3\xc4\xb3\xc4\xb3\xc4\xb3",
                                                "#1\xc3\xa1"
                                                "2233",
                                                "#\xc3\xa1"
                                                "12233",
                                                "#ffffffffff",
                                                "#00000000",
                                                "#7f7f7f80",
                                                "#0",
                                                "#f0f"});
    // In the short form each digit is doubled, so "#123" means the channels 11, 22 and 33 in
    // hexadecimal, and red is 17/255. The characters outside ASCII check that digits aren't judged
    // by their low byte alone: U+0133 cut to 8 bits is 0x33, the digit 3, so that character
    // followed by "33" would pass as "333".
    r_table.each("text.color.html", cross({codes}), "Color.html(a)",
                 [](const Args &p_t) { return Variant(Color::html(text_of(p_t[0]))); });
    // The same codes, asked for validity alone. A colour by itself doesn't tell whether its code
    // was accepted, so the two probes are read together.
    r_table.each("text.color.html_is_valid", cross({codes}), "Color.html_is_valid(a)",
                 [](const Args &p_t) { return Variant(Color::html_is_valid(text_of(p_t[0]))); });

    // Channels on and between the 8-bit steps, out of 0..1, and not finite.
    std::vector<Variant> colors;
    // The values aim at the rounding to 8 bits. 0.5 times 255 is 127.5, exactly a half; 0.0019
    // gives 0.4845 and 0.002 gives 0.51, on either side of the first half step; 0.498 and 0.502
    // come out close to 127 and 128. The channels below 0 and above 1 show whether values are
    // clamped before they are written.
    for (const Color &c :
         {Color(0, 0, 0, 1), Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 0.5f),
          Color(128.0f / 255.0f, 127.5f / 255.0f, 0.498f, 0.502f), Color(-0.1f, 1.5f, 2.0f, -1.0f),
          Color(float(NaN), float(INF), float(-INF), 0.002f),
          Color(1e-5f, 0.9999f, 0.5f / 255.0f, 1.5f / 255.0f), Color(0.1f, 0.2f, 0.3f, 0.4f),
          Color(-0.0f, 254.5f / 255.0f, 0.99999f, 0.0019f)})
        colors.push_back(c);
    // The flag decides whether alpha is written: opaque white is "ffffffff" with it and "ffffff"
    // without it.
    r_table.each("text.color.to_html", cross({colors, {true, false}}), "a.to_html(b)",
                 [](const Args &p_t) { return Variant(Color(p_t[0]).to_html(bool(p_t[1]))); });
}

} // namespace

// The groups share nothing but the table: none of them uses a value that another has made, so a
// new group can be added at any place in this list. A group that isn't called here registers no
// probes, since the functions above are local to this file.
void add_text_probes(Table &r_table) {
    add_str_probes(r_table);
    add_number_probes(r_table);
    add_search_probes(r_table);
    add_cut_probes(r_table);
    add_split_probes(r_table);
    add_parse_probes(r_table);
    add_identity_probes(r_table);
    add_utf8_probes(r_table);
    add_color_code_probes(r_table);
}

} // namespace engine_check
