// Variant conversions, the strict argument rule and the text forms, as the engine defines them.

#include "kit/errors.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

// The UTF-8 buffer is a temporary that lives to the end of the return statement, long enough for
// std::string to copy its characters out.
std::string text(const String &p_string) {
    return p_string.utf8().get_data();
}

// A converter turns a source value into the target C++ type and back into a Variant, for comparison.
struct Target {
    const char *name;
    // Wrapping the result again keeps its type next to its value, so the test can check both.
    // Results of 32 bits come back widened to the 64-bit int or double that a Variant stores, and
    // their rows expect those.
    std::function<Variant(const Variant &)> convert;
};

// The cases keep pointers to these constants, which stay valid because they live at namespace
// scope for the whole run. Only the lambdas touch Variants, and they run when called, not while
// the constants are initialised.
const Target TO_BOOL{"bool", [](const Variant &v) { return Variant(bool(v)); }};
const Target TO_INT{"int", [](const Variant &v) { return Variant(int64_t(v)); }};
const Target TO_INT32{"int32", [](const Variant &v) { return Variant(int32_t(v)); }};
const Target TO_FLOAT{"float", [](const Variant &v) { return Variant(double(v)); }};
const Target TO_FLOAT32{"float32", [](const Variant &v) { return Variant(float(v)); }};
const Target TO_STRING{"String", [](const Variant &v) { return Variant(String(v)); }};
const Target TO_STRING_NAME{"StringName", [](const Variant &v) { return Variant(StringName(v)); }};
const Target TO_VECTOR2{"Vector2", [](const Variant &v) { return Variant(Vector2(v)); }};
const Target TO_VECTOR2I{"Vector2i", [](const Variant &v) { return Variant(Vector2i(v)); }};
const Target TO_RECT2{"Rect2", [](const Variant &v) { return Variant(Rect2(v)); }};
const Target TO_COLOR{"Color", [](const Variant &v) { return Variant(Color(v)); }};
const Target TO_RID{"RID", [](const Variant &v) { return Variant(RID(v)); }};
const Target TO_ARRAY{"Array", [](const Variant &v) { return Variant(Array(v)); }};
const Target TO_DICTIONARY{"Dictionary", [](const Variant &v) { return Variant(Dictionary(v)); }};
const Target TO_PACKED_INT32{"PackedInt32Array",
                             [](const Variant &v) { return Variant(PackedInt32Array(v)); }};
const Target TO_PACKED_FLOAT32{"PackedFloat32Array",
                               [](const Variant &v) { return Variant(PackedFloat32Array(v)); }};
const Target TO_PACKED_VECTOR2{"PackedVector2Array",
                               [](const Variant &v) { return Variant(PackedVector2Array(v)); }};

struct ConversionCase {
    const char *source_name;
    Variant source;
    const Target *target;
    Variant expected;
};

Array array_of(std::initializer_list<Variant> p_items) {
    // Items keep their own types, so [1, 2.5, "3"] gives the packed-array row three different
    // element conversions to make.
    Array a;
    for (const Variant &item : p_items) a.push_back(item);
    return a;
}

TEST(VariantConversion, FollowsTheEngineTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Dictionary one_key;
    one_key["k"] = 1;
    // A float goes to 32 bits in one step: 3e9 gives 2147483647, whereas a detour through int64
    // that kept the low 32 bits would give 3000000000 - 4294967296 = -1294967296. In the float32
    // row, floats just above 2^60 lie 2^37 apart, so 2^36 is exactly halfway and the extra 1
    // pushes the value up to 2^60 + 2^37. Doubles there lie 256 apart, so a detour through one
    // would lose the 1 and the tie would fall to the even 2^60.
    const std::vector<ConversionCase> cases = {
        // nil converts to every type's default.
        {"nil", Variant(), &TO_BOOL, false},
        {"nil", Variant(), &TO_INT, int64_t(0)},
        {"nil", Variant(), &TO_FLOAT, 0.0},
        {"nil", Variant(), &TO_STRING, "<null>"},
        {"nil", Variant(), &TO_VECTOR2, Vector2()},
        {"nil", Variant(), &TO_RECT2, Rect2()},
        {"nil", Variant(), &TO_COLOR, Color(0, 0, 0, 1)},
        {"nil", Variant(), &TO_RID, RID()},
        {"nil", Variant(), &TO_ARRAY, Array()},
        {"nil", Variant(), &TO_DICTIONARY, Dictionary()},
        {"nil", Variant(), &TO_PACKED_INT32, PackedInt32Array()},
        // bool and the numbers convert into each other.
        {"true", true, &TO_INT, int64_t(1)},
        {"true", true, &TO_FLOAT, 1.0},
        {"false", false, &TO_INT, int64_t(0)},
        {"7", int64_t(7), &TO_BOOL, true},
        {"0", int64_t(0), &TO_BOOL, false},
        {"7", int64_t(7), &TO_FLOAT, 7.0},
        {"7", int64_t(7), &TO_STRING, "7"},
        {"2.75", 2.75, &TO_INT, int64_t(2)},
        {"-2.75", -2.75, &TO_INT, int64_t(-2)},
        {"0.0", 0.0, &TO_BOOL, false},
        {"0.5", 0.5, &TO_BOOL, true},
        // Float to int is defined for every value: NaN gives 0, out of range saturates.
        {"NaN", nan, &TO_INT, int64_t(0)},
        {"NaN", nan, &TO_BOOL, true},
        {"+inf", inf, &TO_INT, std::numeric_limits<int64_t>::max()},
        {"-inf", -inf, &TO_INT, std::numeric_limits<int64_t>::min()},
        {"1e30", 1e30, &TO_INT, std::numeric_limits<int64_t>::max()},
        // A 32-bit parameter keeps the low 32 bits of an integer; a float saturates at 32 bits directly.
        {"2^32+5", (int64_t(1) << 32) + 5, &TO_INT32, int64_t(5)},
        {"3e9", 3e9, &TO_INT32, int64_t(2147483647)},
        {"-1e10", -1e10, &TO_INT32, int64_t(-2147483647 - 1)},
        {"NaN", nan, &TO_INT32, int64_t(0)},
        // A float32 rounds an int once: 2^60 + 2^36 + 1 through a double would round down to 2^60.
        {"2^60+2^36+1", int64_t(1152921573326323713), &TO_FLOAT32, double(1152921573326323713.0f)},
        // Strings parse as numbers; non-numbers give zero.
        {"\"12abc\"", "12abc", &TO_INT, int64_t(12)},
        {"\"3.5\"", "3.5", &TO_FLOAT, 3.5},
        {"\"3.5\"", "3.5", &TO_INT, int64_t(3)},
        {"\"abc\"", "abc", &TO_FLOAT, 0.0},
        {"\"\"", "", &TO_BOOL, false},
        {"\"abc\"", "abc", &TO_BOOL, true},
        {"\"#ff0000\"", "#ff0000", &TO_COLOR, Color(1, 0, 0, 1)},
        {"\"abc\"", "abc", &TO_VECTOR2, Vector2()},
        // String and StringName.
        {"&\"x\"", StringName("x"), &TO_STRING, "x"},
        {"\"x\"", "x", &TO_STRING_NAME, StringName("x")},
        {"7", int64_t(7), &TO_STRING_NAME, StringName()},
        // Vectors: integer and float vectors convert into each other, by truncation.
        {"Vector2(1.5, -2.5)", Vector2(1.5f, -2.5f), &TO_VECTOR2I, Vector2i(1, -2)},
        {"Vector2i(3, 4)", Vector2i(3, 4), &TO_VECTOR2, Vector2(3, 4)},
        {"Rect2i", Rect2i(1, 2, 3, 4), &TO_RECT2, Rect2(1, 2, 3, 4)},
        {"Vector2", Vector2(1, 2), &TO_RECT2, Rect2()},
        {"Vector2", Vector2(0, 0), &TO_BOOL, false},
        {"Color", Color(0, 0, 0, 0), &TO_BOOL, true},
        // Containers: non-containers give empty ones; packed arrays convert element by element.
        {"7", int64_t(7), &TO_ARRAY, Array()},
        {"7", int64_t(7), &TO_DICTIONARY, Dictionary()},
        {"{k: 1}", one_key, &TO_BOOL, true},
        {"[]", Array(), &TO_BOOL, false},
        {"[1, 2.5, \"3\"]", array_of({int64_t(1), 2.5, "3"}), &TO_PACKED_INT32, PackedInt32Array{1, 2, 3}},
        {"[1, 2.5]", array_of({int64_t(1), 2.5}), &TO_PACKED_FLOAT32, PackedFloat32Array{1.0f, 2.5f}},
        {"PackedInt32Array", PackedInt32Array{4, 5}, &TO_ARRAY, array_of({int64_t(4), int64_t(5)})},
        {"PackedFloat32Array", PackedFloat32Array{1.5f, -2.5f}, &TO_PACKED_INT32, PackedInt32Array{1, -2}},
        {"[Vector2i]", array_of({Vector2i(1, 2)}), &TO_PACKED_VECTOR2, PackedVector2Array{Vector2(1, 2)}},
        {"Vector2", Vector2(1, 2), &TO_PACKED_INT32, PackedInt32Array()},
        {"RID", make_standin_rid(9), &TO_BOOL, true},
        {"RID()", RID(), &TO_BOOL, false},
        {"7", int64_t(7), &TO_RID, RID()},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(std::string(c.source_name) + " -> " + c.target->name);
        const Variant got = c.target->convert(c.source);
        // The type gets a check of its own, so a wrong one shows up as two type numbers and not
        // merely as texts that may look alike, such as those of a String and a StringName.
        EXPECT_EQ(got.get_type(), c.expected.get_type());
        EXPECT_TRUE(got.hash_compare(c.expected))
            << text(got.stringify()) << " vs " << text(c.expected.stringify());
    }
}

TEST(VariantConversion, TypeNumbersAreTheEngines) {
    // The numbers run from 0 to 37 with gaps at 10, 12 to 15, 17 to 19 and 26; 26 is checked in
    // the signal test below. They are more than labels: Variant's own < sorts values of different
    // types by them.
    const std::vector<std::pair<Variant, int>> cases = {
        {Variant(), 0},
        {true, 1},
        {int64_t(1), 2},
        {1.0, 3},
        {"s", 4},
        {Vector2(), 5},
        {Vector2i(), 6},
        {Rect2(), 7},
        {Rect2i(), 8},
        {Vector3(), 9},
        {Transform2D(), 11},
        {AABB(), 16},
        {Color(), 20},
        {StringName("n"), 21},
        {NodePath("a"), 22},
        {RID(), 23},
        {Variant((Object *)nullptr), 24},
        {Callable(), 25},
        {Dictionary(), 27},
        {Array(), 28},
        {PackedByteArray(), 29},
        {PackedInt32Array(), 30},
        {PackedInt64Array(), 31},
        {PackedFloat32Array(), 32},
        {PackedFloat64Array(), 33},
        {PackedStringArray(), 34},
        {PackedVector2Array(), 35},
        {PackedVector3Array(), 36},
        {PackedColorArray(), 37},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(int(c.first.get_type()), c.second) << text(Variant::get_type_name(c.first.get_type()));
    }
    // As the numbers start at 0, a count of 39 makes 38 the last type.
    EXPECT_EQ(int(Variant::VARIANT_MAX), 39);
}

TEST(VariantConversion, TypeStringNamesOnlyTheEnginesTypes) {
    kit::clear_engine_errors();
    EXPECT_EQ(text(UtilityFunctions::type_string(Variant::COLOR)), "Color");
    EXPECT_EQ(text(UtilityFunctions::type_string(Variant::VARIANT_MAX)), "<invalid type>");
    // This argument and the one before lie just outside the range, one at each end, and each logs
    // one error, which accounts for the two expected below.
    EXPECT_EQ(text(UtilityFunctions::type_string(-1)), "<invalid type>");
    const std::vector<std::string> errors = kit::engine_errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Invalid type argument to type_string(), use the TYPE_* constants.");
    kit::clear_engine_errors();
}

TEST(VariantConversion, StrictArgumentRuleAcceptsOnlyTheEnginesPairs) {
    struct Rule {
        Variant::Type from;
        Variant::Type to;
        bool accepted;
    };
    // The rule is narrower than the conversions themselves. A String converts to int when asked
    // outright ("12abc" gives 12 in the conversion table above), yet it is refused as an int
    // argument. Nil likewise converts to 0 but is refused for an int, while it is accepted for an
    // Object.
    const std::vector<Rule> rules = {
        {Variant::INT, Variant::FLOAT, true},
        {Variant::FLOAT, Variant::INT, true},
        {Variant::BOOL, Variant::INT, true},
        {Variant::INT, Variant::BOOL, true},
        {Variant::STRING, Variant::STRING_NAME, true},
        {Variant::STRING_NAME, Variant::STRING, true},
        {Variant::STRING, Variant::NODE_PATH, true},
        {Variant::VECTOR2I, Variant::VECTOR2, true},
        {Variant::VECTOR2, Variant::VECTOR2I, true},
        {Variant::ARRAY, Variant::PACKED_INT32_ARRAY, true},
        {Variant::PACKED_FLOAT32_ARRAY, Variant::ARRAY, true},
        {Variant::NIL, Variant::OBJECT, true},
        {Variant::OBJECT, Variant::RID, true},
        {Variant::DICTIONARY, Variant::NIL, true}, // a Variant parameter takes anything
        {Variant::NIL, Variant::INT, false},
        {Variant::NIL, Variant::ARRAY, false},
        {Variant::STRING, Variant::INT, false},
        {Variant::INT, Variant::STRING, false},
        {Variant::VECTOR2, Variant::RECT2, false},
        {Variant::DICTIONARY, Variant::ARRAY, false},
        {Variant::PACKED_INT32_ARRAY, Variant::PACKED_FLOAT32_ARRAY, false},
        {Variant::INT, Variant::OBJECT, false},
    };
    for (const Rule &r : rules) {
        EXPECT_EQ(Variant::can_convert_strict(r.from, r.to), r.accepted)
            << text(Variant::get_type_name(r.from)) << " -> " << text(Variant::get_type_name(r.to));
    }
}

TEST(VariantSignal, ASignalIsAValueOfItsOwnType) {
    Object *object = memnew(Object);
    const Variant signal = Signal(object, "hit");
    EXPECT_EQ(signal.get_type(), Variant::SIGNAL);
    EXPECT_EQ(int(Variant::SIGNAL), 26);
    EXPECT_TRUE(signal.booleanize());
    EXPECT_FALSE(Variant(Signal()).booleanize());
    // Both sides are built separately, so equality rests on the object and the name, not on
    // sharing one Signal. Equal values must also hash alike, or a Dictionary could not find a
    // signal used as a key.
    EXPECT_EQ(signal, Variant(Signal(object, "hit")));
    EXPECT_NE(signal, Variant(Signal(object, "died")));
    EXPECT_EQ(signal.hash(), Variant(Signal(object, "hit")).hash());
    EXPECT_EQ(Signal(signal).get_name(), StringName("hit"));
    EXPECT_EQ(String(signal), "Object::hit");
    // The object goes last, because the text form above takes the class name in "Object::hit" from
    // it.
    memdelete(object);
}

// A freed plain object stays in its Variant. What reads only the Variant (type, text, hash, key equality,
// truth, copies) works and the validated read answers null; a plain conversion reads through the stale
// pointer, which crashes the game, and ends the program here.
TEST(VariantFreedObject, ReadsOfTheVariantItselfWork) {
    Object *obj = memnew(Object);
    const Variant held(obj);
    // Taken while the object is alive, to be compared with the hash after the delete. The two
    // agree only because the hash comes from what the Variant stores and not from the object.
    const uint32_t hash = held.hash();
    memdelete(obj);
    EXPECT_EQ(held.get_type(), Variant::OBJECT);
    // The validated read looks up the stored instance id instead of following the pointer, so it
    // can tell that the object is gone.
    EXPECT_EQ(held.get_validated_object(), nullptr);
    EXPECT_FALSE(held.booleanize());
    EXPECT_EQ(text(held.stringify()), "<Freed Object>");
    EXPECT_EQ(text(String(held)), "<Freed Object>");
    EXPECT_EQ(held.hash(), hash);
    const Variant copy = held;
    EXPECT_TRUE(copy.hash_compare(held));
    Dictionary keyed;
    // The key is looked up through a copy, which has to hash and compare like the Variant inserted
    // here, with the object already gone in both steps.
    keyed[held] = int64_t(1);
    EXPECT_TRUE(keyed.has(copy));
    EXPECT_TRUE(Ref<RefCounted>(held).is_null());
    EXPECT_FALSE(Variant(held).has_method("get_class"));
}

TEST(VariantFreedObjectDeathTest, PlainConversionEndsTheProgram) {
    // The "threadsafe" style starts the test program afresh for each EXPECT_DEATH and runs this
    // test again up to that statement, so the child process makes and frees its own object. The
    // "fast" style would fork in place, which can hang when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Object *obj = memnew(Object);
    const Variant held(obj);
    memdelete(obj);
    const char *const fatal = "freed object";
    // Each statement has to end its child process with a message on stderr that matches `fatal`;
    // the parent then goes on to the next. The three forms are an implicit conversion, a cast_to
    // and the conversion to an ObjectID, so none of them may quietly answer null.
    EXPECT_DEATH(
        {
            Object *plain = held;
            (void)plain;
        },
        fatal);
    EXPECT_DEATH((void)Object::cast_to<Object>(held), fatal);
    EXPECT_DEATH((void)held.operator ObjectID(), fatal);
}

// The plain conversion of a live object or a null one needs no validation; an int converts to its id.
TEST(VariantConversion, PlainObjectConversionOfLiveAndNull) {
    Object *obj = memnew(Object);
    const Variant held(obj);
    EXPECT_EQ(held.operator Object *(), obj);
    EXPECT_EQ(uint64_t(held.operator ObjectID()), obj->get_instance_id());
    memdelete(obj);
    EXPECT_EQ(Variant(static_cast<Object *>(nullptr)).operator Object *(), nullptr);
    EXPECT_EQ(Variant().operator Object *(), nullptr);
    EXPECT_EQ(uint64_t(Variant(int64_t(7)).operator ObjectID()), 7u);
}

// Whole-number floats print with a trailing ".0" inside vectors, rects and transforms and on their own
// (the form of engine 4.4 and later); colour channels print as String::num(v, 4), which keeps one digit
// after the point too. Non-whole 32-bit components print in at most six significant decimals.
TEST(VariantText, MatchesTheEngineForms) {
    // Cleared at the start so that the check for no errors at the end counts only what this test
    // caused.
    kit::clear_engine_errors();
    // The expected text is built from this object's own instance id, which is not known
    // beforehand, so the table has to be made after it.
    Ref<kit::Fake> fake = kit::fake();
    Array nested;
    nested.push_back(int64_t(1));
    nested.push_back("a");
    nested.push_back(StringName("n"));
    nested.push_back(2.5);
    Dictionary dict;
    dict["k"] = int64_t(1);
    dict[int64_t(2)] = Vector2(0.5f, 1);
    // Quoting depends on depth: a StringName on its own prints bare, while inside an Array or
    // Dictionary texts are quoted, a StringName with "&" in front; the int key 2 stays unquoted.
    // Precision depends on the type: a third prints as 0.333333 in a Vector2, while a Color
    // channel of 0.123456 is rounded to 0.1235.
    const std::vector<std::pair<Variant, std::string>> cases = {
        {Variant(), "<null>"},
        {true, "true"},
        {int64_t(-7), "-7"},
        {1.0, "1.0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {-0.0001, "-0.0001"},
        {Vector2(1, 2), "(1.0, 2.0)"},
        {Vector2(0.5f, -1.25f), "(0.5, -1.25)"},
        {Vector2(0.1f, 1.0f / 3.0f), "(0.1, 0.333333)"},
        {Vector2i(3, -4), "(3, -4)"},
        {Rect2(1, 2, 3, 4), "[P: (1.0, 2.0), S: (3.0, 4.0)]"},
        {Rect2(0.5f, -1.5f, 2.25f, 0), "[P: (0.5, -1.5), S: (2.25, 0.0)]"},
        {Color(0.25f, 0.5f, 0.75f, 1), "(0.25, 0.5, 0.75, 1.0)"},
        {Color(1, 0, 0, 1), "(1.0, 0.0, 0.0, 1.0)"},
        {Color(0.123456f, 0.1f, 0.2f, 0.3f), "(0.1235, 0.1, 0.2, 0.3)"},
        {Transform2D(), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]"},
        {Vector3(1, 2.5f, -3), "(1.0, 2.5, -3.0)"},
        {StringName("name"), "name"},
        {make_standin_rid(5), "RID(5)"},
        {nested, "[1, \"a\", &\"n\", 2.5]"},
        {dict, "{ \"k\": 1, 2: (0.5, 1.0) }"},
        {Dictionary(), "{  }"},
        {PackedInt32Array{1, 2}, "[1, 2]"},
        {Variant(fake), "<Fake#" + std::to_string(int64_t(fake->get_instance_id())) + ">"},
        {Variant((Object *)nullptr), "<Object#null>"},
    };
    for (const auto &c : cases) EXPECT_EQ(text(String(c.first)), c.second);
    // Texts inside containers are quoted with the engine's escapes; other control characters stay as they
    // are.
    EXPECT_EQ(text(String(Variant(array_of({"a\"b\\c\n\t\r", "\a\b\f\v'?", "\x01\x1b"})))),
              "[\"a\\\"b\\\\c\\n\\t\\r\", \"\\a\\b\\f\\v\\'?\", \"\x01\x1b\"]");
    // str puts nothing between its arguments and treats "a" as a text on its own, hence neither
    // spaces nor quotes around it.
    EXPECT_EQ(text(UtilityFunctions::str(int64_t(1), "a", 2.5, Vector2(1, 2))), "1a2.5(1.0, 2.0)");
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST(VariantText, PrintAndPushErrorAreCaptured) {
    kit::clear_printed();
    kit::clear_engine_errors();
    UtilityFunctions::print("hp: ", int64_t(3), " at ", Vector2(1, 2));
    UtilityFunctions::push_error("bad ", int64_t(7));
    ASSERT_EQ(kit::printed().size(), 1u);
    EXPECT_EQ(kit::printed()[0], "hp: 3 at (1.0, 2.0)");
    ASSERT_EQ(kit::engine_errors().size(), 1u);
    EXPECT_EQ(kit::engine_errors()[0], "bad 7");
    kit::clear_engine_errors();
}

TEST(VariantText, StringParsersFollowTheEngine) {
    struct IntCase {
        const char *text;
        int64_t value;
        bool valid;
    };
    kit::clear_engine_errors();
    // Reading and validity are separate: to_int skips letters, so "a1b2c3" reads as 123, and stops
    // at a point, so "-1.2.3" reads as -1, though neither is valid. 9223372036854775808 is 2^63,
    // one more than an int64_t holds, and wraps to INT64_MIN. is_valid_int looks at the form only,
    // so the numbers out of range still count as valid.
    const std::vector<IntCase> cases = {
        {"123", 123, true},
        {"-12", -12, true},
        {"+5", 5, true},
        {"a1b2c3", 123, false},
        {"-1.2.3", -1, false},
        {"", 0, false},
        {"9223372036854775807", INT64_MAX, true},
        {"-9223372036854775808", INT64_MIN, true},
        {"9223372036854775808", INT64_MIN, true},
        {"-99999999999999999999", INT64_MIN, true},
    };
    for (const IntCase &c : cases) {
        EXPECT_EQ(String(c.text).to_int(), c.value) << c.text;
        EXPECT_EQ(String(c.text).is_valid_int(), c.valid) << c.text;
    }
    // The engine checks the range before each digit only: one just past it wraps unreported, one far past it
    // is reported and saturates.
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    kit::clear_engine_errors();
    EXPECT_DOUBLE_EQ(String("2.5e3").to_float(), 2500.0);
    // The words strtod knows are no numbers to the engine; only overflow makes an infinity.
    for (const char *word : {"inf", "-inf", "INF", "infinity", "nan", "0x10"})
        EXPECT_EQ(String(word).to_float(), 0.0) << word;
    // 1e400 lies past the largest double, about 1.8e308.
    EXPECT_EQ(String("1e400").to_float(), std::numeric_limits<double>::infinity());
    // The leading space, the plus sign and the missing digit before the point are all accepted,
    // and reading stops at the x.
    EXPECT_DOUBLE_EQ(String(" +.5x").to_float(), 0.5);
    EXPECT_TRUE(String("2.5e3").is_valid_float());
    EXPECT_TRUE(String("2.5e").is_valid_float()) << "an exponent may lack its digits";
    // An exponent alone is not a number: digits have to come before the e.
    EXPECT_FALSE(String("e5").is_valid_float());
    EXPECT_EQ(text(String::num(1.0, 4)), "1.0");
    // The fifth decimal is a 5 with a 6 after it, so the fourth is rounded up from 4 to 5.
    EXPECT_EQ(text(String::num(0.123456, 4)), "0.1235");
    EXPECT_EQ(text(String::num_int64(-42)), "-42");
}

TEST(UtilityFunctions, RotateTowardTurnsAtMostDeltaAlongTheShorterArc) {
    struct Case {
        double from, to, delta, expected;
    };
    const double pi = 3.14159265358979323846;
    // From 3 to -3 the plain difference is -6, but across pi the way is only 2 * pi - 6, about
    // 0.283, so the step of 0.1 goes up to 3.1. In the last row the point opposite the target is 1
    // - pi, about -2.14; turning away from 0 reaches it after 2.14 of the 10 asked for and stops
    // there.
    const Case cases[] = {
        {0.0, 1.0, 0.25, 0.25},      // a step short of the target
        {0.0, 1.0, 2.0, 1.0},        // never past it
        {0.0, -1.0, 0.25, -0.25},    // clockwise
        {3.0, -3.0, 0.1, 3.1},       // across +-pi, the shorter way
        {0.0, 1.0, -0.5, -0.5},      // a negative step turns away
        {0.0, 1.0, -10.0, 1.0 - pi}, // but at most half a turn from the target
    };
    for (const Case &c : cases) {
        // The arithmetic with pi leaves rounding errors in the last digits, so the results are
        // compared within 1e-12 and not exactly.
        EXPECT_NEAR(UtilityFunctions::rotate_toward(c.from, c.to, c.delta), c.expected, 1e-12)
            << c.from << " toward " << c.to << " by " << c.delta;
    }
}

} // namespace
