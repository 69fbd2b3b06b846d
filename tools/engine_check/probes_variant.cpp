// The engine's Variant semantics the library leans on: its comparison operators (Variant::evaluate, which
// engine_equal and the containers call, with the pairs it refuses), the bindings' ==, != and < where they
// forward to it, truth values, the conversions Variant -> C++ type, the engine's hash numbers (which values
// collide follows from them) and is_same. Operands mix every type the library compares, with NaN, signed
// zeros and huge numbers.

#include "probe_table.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <limits>

namespace engine_check {

using namespace godot;

namespace {

const double NAN_ = std::nan("");
const double INF = std::numeric_limits<double>::infinity();
const int64_t INT_MAX64 = std::numeric_limits<int64_t>::max();
const int64_t INT_MIN64 = std::numeric_limits<int64_t>::min();
// 2^53 + 1 has no double; 2^60 + 2^36 + 1 rounds to another float32 directly than through a double.
const int64_t PAST_DOUBLE = 9007199254740993LL;
const int64_t PAST_FLOAT = 1152921573326323713LL;

// Every operand kind the library hands to ==: numbers across int and float, text as String and StringName,
// vectors with NaN, containers whose elements differ only by int/float or String/StringName.
std::vector<Variant> operands(bool p_with_names) {
    std::vector<Variant> out = {Variant(),
                                true,
                                false,
                                0,
                                1,
                                -1,
                                INT_MAX64,
                                PAST_DOUBLE,
                                0.0,
                                -0.0,
                                1.0,
                                1.5,
                                NAN_,
                                INF,
                                -INF,
                                9007199254740992.0,
                                "",
                                "a",
                                "b",
                                "1",
                                Vector2(),
                                Vector2(1, 2),
                                Vector2(float(NAN_), 1),
                                Vector2i(1, 2),
                                Vector2i(),
                                Color(1, 0, 0, 1),
                                Rect2(0, 0, 1, 1),
                                Array(),
                                Array::make(1),
                                Array::make(1.0),
                                Array::make(NAN_),
                                Array::make("a"),
                                Array::make(StringName("a")),
                                Array::make(Array::make(1)),
                                Array::make(1, 2),
                                Dictionary(),
                                dictionary({{"a", 1}}),
                                dictionary({{name("a"), 1}}),
                                dictionary({{"a", 1}, {"b", 2}}),
                                dictionary({{"b", 2}, {"a", 1}}),
                                dictionary({{1, 1}}),
                                dictionary({{1.0, 1}}),
                                Array::make(Vector2(float(NAN_), 0)),
                                dictionary({{"a", NAN_}}),
                                PackedInt32Array{1},
                                PackedInt64Array{1},
                                PackedFloat32Array{float(NAN_)},
                                PackedFloat64Array{-0.0},
                                PackedFloat64Array{0.0},
                                PackedStringArray{"a"}};
    // A StringName orders by the name's identity in the engine, not its text, so < has no fixed answer.
    if (p_with_names) {
        for (const char *text : {"", "a", "b"}) out.push_back(name(text));
    }
    return out;
}

// Separate values as the script's separate literals are: C++ copies of one Variant share its container,
// and the engine's == takes a container as equal to itself before it looks at the elements.
Variant fresh(const Variant &p_value) {
    return p_value.duplicate(true);
}

std::vector<Args> same_type_pairs(const std::vector<Variant> &p_values) {
    std::vector<Args> out;
    for (const Args &pair : cross({p_values, p_values})) {
        if (pair[0].get_type() == pair[1].get_type()) out.push_back(pair);
    }
    return out;
}

// The engine's answer for an operator on a and b, or p_none where it has none: Expression reports that
// through has_execute_failed, where GDScript's own operator would stop the probe with an error.
std::string gd_evaluated(const std::string &p_op, const char *p_none = "null") {
    return "(func(x, y): var e := Expression.new(); e.parse(\"x " + p_op +
           " y\", [\"x\", \"y\"]); var r = e.execute([x, y], null, false); return " + p_none +
           " if e.has_execute_failed() else r).call(a, b)";
}

Variant evaluated(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
    Variant result;
    bool valid = false;
    Variant::evaluate(p_op, fresh(p_a), fresh(p_b), result, valid);
    return valid ? result : Variant();
}

void add_evaluate(Table &r_table) {
    const struct {
        const char *name;
        const char *gd;
        Variant::Operator op;
        bool names;
    } ops[] = {{"equal", "==", Variant::OP_EQUAL, true},
               {"not_equal", "!=", Variant::OP_NOT_EQUAL, true},
               {"less", "<", Variant::OP_LESS, false},
               {"greater", ">", Variant::OP_GREATER, false}};
    for (const auto &op : ops) {
        const Variant::Operator code = op.op;
        r_table.each("variant.evaluate." + std::string(op.name),
                     cross({operands(op.names), operands(op.names)}), gd_evaluated(op.gd),
                     [code](const Args &t) { return evaluated(code, t[0], t[1]); });
    }
}

// The bindings' ==, != and < decide a pair of two types by themselves; of one type they ask the engine.
void add_bindings_operators(Table &r_table) {
    r_table.each("variant.bindings.equal", same_type_pairs(operands(true)), "a == b",
                 [](const Args &t) { return Variant(fresh(t[0]) == fresh(t[1])); });
    r_table.each("variant.bindings.not_equal", same_type_pairs(operands(true)), "a != b",
                 [](const Args &t) { return Variant(fresh(t[0]) != fresh(t[1])); });
    // Where the engine has no < for the type, the bindings answer false.
    r_table.each("variant.bindings.less", same_type_pairs(operands(false)), gd_evaluated("<", "false"),
                 [](const Args &t) { return Variant(fresh(t[0]) < fresh(t[1])); });
}

// Values on both sides of every truth and conversion rule: zeros of each sign, NaN, numbers past int32,
// int64 and float32, text that parses partly or not at all, and values of types that convert to nothing.
std::vector<Variant> conversion_sources() {
    return {Variant(),
            true,
            false,
            0,
            1,
            -1,
            INT_MAX64,
            INT_MIN64,
            PAST_DOUBLE,
            PAST_FLOAT,
            int64_t(4294967297LL),
            0.0,
            -0.0,
            0.5,
            -0.5,
            1.9999,
            -2.7,
            2147483647.5,
            2147483648.0,
            -2147483649.0,
            3e9,
            1e10,
            9.3e18,
            -9.3e18,
            9223372036854775807.0,
            -9223372036854775808.0,
            1e300,
            -1e300,
            1e-300,
            INF,
            -INF,
            NAN_,
            "",
            "0",
            "12",
            "-7",
            " 42 ",
            "1.5",
            "-0",
            "1e3",
            "0x1A",
            "abc",
            "12abc",
            "inf",
            "nan",
            "false",
            "#ff000080",
            "f0f",
            "99999999999999999999",
            name(""),
            name("a"),
            name("7"),
            Vector2(),
            Vector2(1.5f, -2.5f),
            Vector2(float(NAN_), float(INF)),
            Vector2(-0.0f, 0.0f),
            Vector2i(3, -4),
            Rect2(1, 2, 3, 4),
            Rect2(),
            Rect2i(1, 2, 3, 4),
            Transform2D(),
            Color(0.1f, 0.2f, 0.3f, 0.4f),
            Color(),
            Color(0, 0, 0, 0),
            Array(),
            Array::make(1, 2.5, "3"),
            Array::make(Vector2(1, 2), Vector2i(3, 4), Color(1, 0, 0, 1)),
            Dictionary(),
            dictionary({{"a", 1}}),
            PackedByteArray(),
            PackedByteArray{255},
            PackedInt32Array{1, 2},
            PackedInt64Array{PAST_FLOAT},
            PackedFloat32Array{0.1f},
            PackedFloat64Array{0.1, NAN_},
            PackedStringArray{"x"}};
}

// Whether a value's text shows a float: a float, a value of float components, or a container of them.
bool holds_real(const Variant &p_value) {
    switch (p_value.get_type()) {
    case Variant::FLOAT:
    case Variant::VECTOR2:
    case Variant::RECT2:
    case Variant::TRANSFORM2D:
    case Variant::COLOR:
    case Variant::PACKED_FLOAT32_ARRAY:
    case Variant::PACKED_FLOAT64_ARRAY:
        return true;
    case Variant::ARRAY: {
        const Array array = p_value;
        for (int64_t i = 0; i < array.size(); i++) {
            if (holds_real(array[i])) return true;
        }
        return false;
    }
    case Variant::DICTIONARY:
        return holds_real(Dictionary(p_value).keys()) || holds_real(Dictionary(p_value).values());
    default:
        return false;
    }
}

// type_convert is the engine's Variant::operator T for each target; the packed arrays built from an Array
// convert each element the same way, which reaches the int32 and float32 conversions type_convert lacks.
void add_conversions(Table &r_table) {
    r_table.each("variant.booleanize", cross({conversion_sources()}), "true if a else false",
                 [](const Args &t) { return Variant(t[0].booleanize()); });
    r_table.each("variant.convert.int", cross({conversion_sources()}), "type_convert(a, TYPE_INT)",
                 [](const Args &t) { return Variant(int64_t(t[0])); });
    r_table.each("variant.convert.int32", cross({conversion_sources()}), "PackedInt32Array([a])[0]",
                 [](const Args &t) { return Variant(int32_t(t[0])); });
    r_table.each("variant.convert.float", cross({conversion_sources()}), "type_convert(a, TYPE_FLOAT)",
                 [](const Args &t) { return Variant(double(t[0])); });
    r_table.each("variant.convert.float32", cross({conversion_sources()}), "PackedFloat32Array([a])[0]",
                 [](const Args &t) { return Variant(float(t[0])); });
    r_table.each("variant.convert.bool", cross({conversion_sources()}), "type_convert(a, TYPE_BOOL)",
                 [](const Args &t) { return Variant(bool(t[0])); });
    // The text of a float is the number formatter's (probed with the text); here the rest of the rule.
    std::vector<Variant> worded, numbered;
    for (const Variant &v : conversion_sources()) (holds_real(v) ? numbered : worded).push_back(v);
    r_table.each("variant.convert.string", cross({worded}), "type_convert(a, TYPE_STRING)",
                 [](const Args &t) { return Variant(String(t[0])); });
    r_table.each("variant.convert.string.reals", cross({numbered}), "type_convert(a, TYPE_STRING)",
                 [](const Args &t) { return Variant(String(t[0])); });
    r_table.each("variant.convert.string_name", cross({conversion_sources()}),
                 "type_convert(a, TYPE_STRING_NAME)",
                 [](const Args &t) { return Variant(StringName(t[0])); });
    r_table.each("variant.convert.vector2", cross({conversion_sources()}), "type_convert(a, TYPE_VECTOR2)",
                 [](const Args &t) { return Variant(Vector2(t[0])); });
    r_table.each("variant.convert.rect2", cross({conversion_sources()}), "type_convert(a, TYPE_RECT2)",
                 [](const Args &t) { return Variant(Rect2(t[0])); });
    r_table.each("variant.convert.color", cross({conversion_sources()}), "type_convert(a, TYPE_COLOR)",
                 [](const Args &t) { return Variant(Color(t[0])); });
    // A text that is no colour code is a colour name to the engine; the stand-in knows no names, so only
    // texts that are neither are asked.
    r_table.each("variant.convert.color.unnamed",
                 cross({{"bogus", "", "#", "#gg0000", "#12345", "0x112233"}}), "type_convert(a, TYPE_COLOR)",
                 [](const Args &t) { return Variant(Color(t[0])); });
    r_table.each("variant.convert.array", cross({conversion_sources()}), "type_convert(a, TYPE_ARRAY)",
                 [](const Args &t) { return Variant(Array(t[0])); });
    r_table.each("variant.convert.dictionary", cross({conversion_sources()}),
                 "type_convert(a, TYPE_DICTIONARY)", [](const Args &t) { return Variant(Dictionary(t[0])); });
    r_table.each("variant.convert.packed_int32", cross({conversion_sources()}),
                 "type_convert(a, TYPE_PACKED_INT32_ARRAY)",
                 [](const Args &t) { return Variant(PackedInt32Array(t[0])); });
    r_table.each("variant.convert.packed_float32", cross({conversion_sources()}),
                 "type_convert(a, TYPE_PACKED_FLOAT32_ARRAY)",
                 [](const Args &t) { return Variant(PackedFloat32Array(t[0])); });
    r_table.each("variant.convert.packed_vector2", cross({conversion_sources()}),
                 "type_convert(a, TYPE_PACKED_VECTOR2_ARRAY)",
                 [](const Args &t) { return Variant(PackedVector2Array(t[0])); });
    r_table.each("variant.convert.packed_color", cross({conversion_sources()}),
                 "type_convert(a, TYPE_PACKED_COLOR_ARRAY)",
                 [](const Args &t) { return Variant(PackedColorArray(t[0])); });
    // The script's int() of a float: the engine's cast, which saturates here (WebAssembly's conversion).
    std::vector<Variant> floats = hostile_floats();
    for (const Variant &v : plain_floats()) floats.push_back(v);
    for (double v : {9.3e18, -9.3e18, 9223372036854775807.0, -9223372036854775808.0, -1e300, -INF})
        floats.push_back(v);
    r_table.each("variant.int_of_float", cross({floats}), "int(a)",
                 [](const Args &t) { return Variant(int64_t(t[0])); });
}

// Values of every type the library hashes, with the engine's own collisions among them (a Vector2 and a
// Vector2i of zeros, an empty PackedByteArray and 0.0, a String and a StringName): the library takes an
// equal hash for an unchanged value, so the stand-in hashes to the engine's very numbers.
std::vector<Variant> hashed_values() {
    return {Variant(),
            true,
            false,
            0,
            1,
            -1,
            INT_MIN64,
            PAST_FLOAT,
            0.0,
            -0.0,
            1.0,
            1.5,
            NAN_,
            -NAN_,
            INF,
            -1e300,
            "",
            "a",
            "1",
            name(""),
            name("a"),
            Vector2(),
            Vector2(-0.0f, 0.0f),
            Vector2(float(NAN_), 0),
            Vector2(1.5f, -2),
            Vector2i(),
            Vector2i(-1, 5),
            Rect2(),
            Rect2(1, 2, 3, 4),
            Rect2i(1, -2, 3, 4),
            Transform2D(),
            Color(),
            Color(0, 0, 0, 0),
            Color(1, 0.5f, 0.25f, 1),
            Array(),
            Array::make(1),
            Array::make(1.0),
            Array::make(-0.0),
            Array::make(NAN_),
            Array::make("a"),
            Array::make(StringName("a")),
            Array::make(Array::make(1)),
            Array::make(1, 2),
            Array::make(2, 1),
            Dictionary(),
            dictionary({{"a", 1}}),
            dictionary({{name("a"), 1}}),
            dictionary({{"a", 1.0}}),
            dictionary({{"a", 1}, {"b", 2}}),
            dictionary({{"b", 2}, {"a", 1}}),
            dictionary({{1, Array::make(dictionary({{"x", Vector2(1, 2)}}))}}),
            PackedByteArray(),
            PackedByteArray{1, 2, 3},
            PackedByteArray{1, 2, 3, 4, 5},
            PackedInt32Array(),
            PackedInt32Array{1},
            PackedInt64Array(),
            PackedInt64Array{1},
            PackedFloat32Array(),
            PackedFloat32Array{1, -0.0f, float(NAN_)},
            PackedFloat64Array(),
            PackedFloat64Array{1, -0.0, NAN_},
            PackedStringArray(),
            PackedStringArray{"a", ""}};
}

// Field and key names as the library hashes them: a StringName's hash orders the library's own maps.
std::vector<Variant> hashed_texts() {
    std::vector<Variant> out;
    for (const char *text : {"", "a", "hp", "pos", "vel", "position", "m", "e12", "__omit", "Zz", "a b",
                             "a_very_long_field_name_for_the_hash"}) {
        out.push_back(text);
        out.push_back(name(text));
    }
    out.push_back(String::utf8("\xc3\xa9t\xc3\xa9"));
    out.push_back(String::utf8("\xe6\x97\xa5\xf0\x9f\x98\x80"));
    return out;
}

void add_hashes(Table &r_table) {
    r_table.each("variant.hash.value", cross({hashed_values()}), "hash(a)",
                 [](const Args &t) { return Variant(int64_t(t[0].hash())); });
    r_table.each("variant.hash.text", cross({hashed_texts()}), "hash(a)",
                 [](const Args &t) { return Variant(int64_t(t[0].hash())); });
    r_table.each("variant.hash.string_name", cross({hashed_texts()}), "StringName(a).hash()",
                 [](const Args &t) { return Variant(StringName(t[0]).hash()); });
    std::vector<Variant> dictionaries;
    for (const Variant &v : hashed_values()) {
        if (v.get_type() == Variant::DICTIONARY) dictionaries.push_back(v);
    }
    r_table.each("variant.hash.dictionary", cross({dictionaries}), "a.hash()",
                 [](const Args &t) { return Variant(Dictionary(t[0]).hash()); });
    r_table.add(
        "variant.hash.packed_vectors",
        "return [hash(PackedVector2Array()), hash(PackedVector2Array([Vector2(1, 2), Vector2(NAN, -0.0)])),\n"
        "\thash(PackedColorArray()), hash(PackedColorArray([Color(1, 0, 0, 1), Color(0.5, 0.25, 0, 0)]))]",
        []() {
            Array out;
            out.push_back(int64_t(Variant(PackedVector2Array()).hash()));
            out.push_back(int64_t(Variant(PackedVector2Array{Vector2(1, 2), Vector2(NAN, -0.0f)}).hash()));
            out.push_back(int64_t(Variant(PackedColorArray()).hash()));
            out.push_back(
                int64_t(Variant(PackedColorArray{Color(1, 0, 0, 1), Color(0.5f, 0.25f, 0, 0)}).hash()));
            return Variant(out);
        });
}

// is_same: values by value (NaN included, int and float apart), containers by handle.
void add_is_same(Table &r_table) {
    const std::vector<Variant> values = {Variant(),
                                         0,
                                         1,
                                         1.0,
                                         0.0,
                                         -0.0,
                                         NAN_,
                                         "a",
                                         name("a"),
                                         Vector2(float(NAN_), 0),
                                         Array::make(1),
                                         Dictionary(),
                                         PackedInt32Array{1}};
    r_table.each("variant.is_same.values", cross({values, values}), "is_same(a, b)",
                 [](const Args &t) { return Variant(UtilityFunctions::is_same(fresh(t[0]), fresh(t[1]))); });
    r_table.add(
        "variant.is_same.handles",
        "var a := [1]\n"
        "var b = a\n"
        "var d := {\"k\": 1}\n"
        "var e = d\n"
        "var p := PackedInt32Array([1])\n"
        "var q = p\n"
        "return [is_same(a, b), is_same(a, a.duplicate()), is_same(d, e), is_same(d, d.duplicate()),\n"
        "\tis_same(p, q), is_same(p, p.duplicate())]",
        []() {
            const Variant a = Array::make(1), b = a;
            const Variant d = dictionary({{"k", 1}}), e = d;
            const Variant p = PackedInt32Array{1}, q = p;
            Array out;
            out.push_back(UtilityFunctions::is_same(a, b));
            out.push_back(UtilityFunctions::is_same(a, Array(a).duplicate()));
            out.push_back(UtilityFunctions::is_same(d, e));
            out.push_back(UtilityFunctions::is_same(d, Dictionary(d).duplicate()));
            out.push_back(UtilityFunctions::is_same(p, q));
            out.push_back(UtilityFunctions::is_same(p, PackedInt32Array(p).duplicate()));
            return Variant(out);
        });
}

// Objects: two live plain objects, a reference-counted one, a freed one and a null object, against each
// other, nil and an int, through ==, !=, is_same, hash equality and truth.
void add_objects(Table &r_table) {
    const std::string gd = "var o := Object.new()\n"
                           "var p := Object.new()\n"
                           "var r := RefCounted.new()\n"
                           "var f := Object.new()\n"
                           "f.free()\n"
                           "var values = [o, p, r, f, instance_from_id(0), null, 1]\n"
                           "var ev := func(op, x, y):\n"
                           "\tvar e := Expression.new()\n"
                           "\te.parse(\"x \" + op + \" y\", [\"x\", \"y\"])\n"
                           "\tvar res = e.execute([x, y], null, false)\n"
                           "\treturn null if e.has_execute_failed() else res\n"
                           "var out := []\n"
                           "for x in values:\n"
                           "\tout.append(true if x else false)\n"
                           "\tout.append(typeof(x))\n"
                           "\tfor y in values:\n"
                           "\t\tout.append(ev.call(\"==\", x, y))\n"
                           "\t\tout.append(ev.call(\"!=\", x, y))\n"
                           "\t\tout.append(is_same(x, y))\n"
                           "\t\tout.append(hash(x) == hash(y))\n"
                           "o.free()\n"
                           "p.free()\n"
                           "return out";
    r_table.add("variant.objects", gd, []() {
        Object *o = memnew(Object);
        Object *p = memnew(Object);
        Ref<RefCounted> r;
        r.instantiate();
        Object *f = memnew(Object);
        const Variant freed = f;
        memdelete(f);
        const Variant values[] = {o, p, r, freed, (Object *)nullptr, Variant(), 1};
        Array out;
        for (const Variant &x : values) {
            out.push_back(bool(x));
            out.push_back(int64_t(x.get_type()));
            for (const Variant &y : values) {
                out.push_back(evaluated(Variant::OP_EQUAL, x, y));
                out.push_back(evaluated(Variant::OP_NOT_EQUAL, x, y));
                out.push_back(UtilityFunctions::is_same(x, y));
                out.push_back(x.hash() == y.hash());
            }
        }
        memdelete(o);
        memdelete(p);
        return Variant(out);
    });
}

} // namespace

void add_variant_probes(Table &r_table) {
    add_evaluate(r_table);
    add_bindings_operators(r_table);
    add_conversions(r_table);
    add_hashes(r_table);
    add_is_same(r_table);
    add_objects(r_table);
}

} // namespace engine_check
