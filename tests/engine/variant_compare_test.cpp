// Variant comparison as the engine and the bindings define it: Variant::evaluate holds the engine's
// operators (what a script's == and < do), Variant's own ==, != and < are the bindings' (different types
// never meet the engine), and the containers' searches each use the engine's rule for them.

#include "kit/errors.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

std::string text(const Variant &p_value) {
    return String(p_value).utf8().get_data();
}

// Each item goes in as the Variant it already is, so array_of({int64_t(1), 1.0}) holds an int and
// then a float. The cases about element types depend on that.
Array array_of(std::initializer_list<Variant> p_items) {
    Array a;
    for (const Variant &item : p_items) a.push_back(item);
    return a;
}

Dictionary dictionary_of(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
    Dictionary d;
    for (const auto &entry : p_entries) d.set(entry.first, entry.second);
    return d;
}

// A live object, one freed while Variants still hold it, and a null object.
struct Objects {
    Object *live = memnew(Object);
    Object *other = memnew(Object);
    Variant freed;
    Variant null_object = Variant(static_cast<Object *>(nullptr));

    Objects() {
        Object *doomed = memnew(Object);
        // A plain Object is not reference-counted, so holding it here does not keep it alive. The
        // Variant has to be made before the delete, because it takes the instance id as well as
        // the pointer; the delete then leaves it stale.
        freed = Variant(doomed);
        memdelete(doomed);
    }
    // `freed` is left out because its object is already gone; deleting through it would free the
    // same memory twice.
    ~Objects() {
        memdelete(live);
        memdelete(other);
    }
};

struct EqualCase {
    const char *name;
    Variant a, b;
    bool valid, equal;
};

TEST(VariantEvaluate, EqualityFollowsTheEnginesTable) {
    // Declared before the table so that it is destroyed after it: the Variants in the rows refer
    // to these objects but do not own them.
    const Objects objects;
    const double nan = std::nan("");
    // Some rows turn on representation. 9007199254740993 is 2^53 + 1, which a double cannot hold;
    // it rounds to 9007199254740992 and so equals the float beside it. -0.0 and 0.0 are equal as
    // numbers but differ in the sign bit, which is why the packed row expects false. Array
    // elements must agree in type as well, so [1] and [1.0] differ although 1 and 1.0 are equal
    // outside an Array.
    const std::vector<EqualCase> cases = {
        {"int and float of one value", int64_t(1), 1.0, true, true},
        {"float and int of one value", 2.0, int64_t(2), true, true},
        {"int and float of different values", int64_t(1), 1.5, true, false},
        {"an int compares as a double", int64_t(9007199254740993), 9007199254740992.0, true, true},
        {"NaN is not NaN", nan, nan, true, false},
        {"String and StringName of one text", "hero", StringName("hero"), true, true},
        {"StringName and String of one text", StringName("hero"), "hero", true, true},
        {"String and StringName of different texts", "hero", StringName("foe"), true, false},
        {"String and NodePath", "hero", NodePath("hero"), false, false},
        {"int and String", int64_t(1), "1", false, false},
        {"bool and int", true, int64_t(1), false, false},
        {"Vector2 and Vector2i", Vector2(1, 1), Vector2i(1, 1), false, false},
        {"nil and nil", Variant(), Variant(), true, true},
        {"nil and zero", Variant(), int64_t(0), true, false},
        {"empty String and nil", "", Variant(), true, false},
        {"nil and a null object", Variant(), objects.null_object, true, true},
        {"a live object and nil", objects.live, Variant(), true, false},
        {"nil and a freed object", Variant(), objects.freed, true, true},
        {"an object and itself", objects.live, objects.live, true, true},
        {"two objects", objects.live, objects.other, true, false},
        {"a freed object and itself", objects.freed, objects.freed, true, true},
        {"a freed object is a null object", objects.freed, objects.null_object, true, true},
        {"Arrays of equal elements", array_of({int64_t(1), "x"}), array_of({int64_t(1), "x"}), true, true},
        {"Array elements keep their types", array_of({int64_t(1)}), array_of({1.0}), true, false},
        {"Array elements by String and StringName", array_of({"x"}), array_of({StringName("x")}), true,
         false},
        {"Array elements compare NaN as numbers", array_of({nan}), array_of({nan}), true, false},
        {"but the components of vector elements take NaN as equal", array_of({Vector2(float(nan), 0)}),
         array_of({Vector2(float(nan), 0)}), true, true},
        {"Dictionaries in another order", dictionary_of({{"a", int64_t(1)}, {"b", int64_t(2)}}),
         dictionary_of({{"b", int64_t(2)}, {"a", int64_t(1)}}), true, true},
        {"Dictionary keys by String and StringName", dictionary_of({{"a", int64_t(1)}}),
         dictionary_of({{StringName("a"), int64_t(1)}}), true, true},
        {"Dictionary values keep their types", dictionary_of({{"a", int64_t(1)}}),
         dictionary_of({{"a", 1.0}}), true, false},
        {"packed floats compare bits: NaN is NaN", PackedFloat32Array{float(nan)},
         PackedFloat32Array{float(nan)}, true, true},
        {"packed floats compare bits: -0.0 is not 0.0", PackedFloat64Array{-0.0}, PackedFloat64Array{0.0},
         true, false},
        {"packed vectors compare as numbers", PackedVector2Array{Vector2(float(nan), 0)},
         PackedVector2Array{Vector2(float(nan), 0)}, true, false},
        {"Colors", Color(1, 0.5f, 0), Color(1, 0.5f, 0), true, true},
    };
    for (const EqualCase &c : cases) {
        Variant equal, not_equal;
        // Each flag starts as the opposite of what the row expects, so an evaluate that did not
        // write it would fail the check instead of passing by luck.
        bool equal_valid = !c.valid, not_equal_valid = !c.valid;
        Variant::evaluate(Variant::OP_EQUAL, c.a, c.b, equal, equal_valid);
        Variant::evaluate(Variant::OP_NOT_EQUAL, c.a, c.b, not_equal, not_equal_valid);
        EXPECT_EQ(equal_valid, c.valid) << c.name;
        EXPECT_EQ(not_equal_valid, c.valid) << c.name;
        if (c.valid) {
            // An ASSERT, because the bool conversions below accept other types too: a nil would
            // read as false and pass for a real answer in a row that expects inequality.
            ASSERT_EQ(equal.get_type(), Variant::BOOL) << c.name;
            EXPECT_EQ(bool(equal), c.equal) << c.name;
            EXPECT_EQ(bool(not_equal), !c.equal) << c.name;
        } else {
            EXPECT_EQ(equal.get_type(), Variant::NIL) << c.name;
            EXPECT_EQ(not_equal.get_type(), Variant::NIL) << c.name;
        }
    }
}

struct OrderCase {
    const char *name;
    Variant a, b;
    bool valid, less;
};

TEST(VariantEvaluate, OrdersOnlyTheEnginesOrderedPairs) {
    const Objects objects;
    // The Array rows share their first element, so what follows decides: [1, 2] precedes [1, 3]
    // through 2 < 3, and [1] precedes [1, 0] because it runs out first.
    const std::vector<OrderCase> cases = {
        {"int and float by value", int64_t(1), 1.5, true, true},
        {"float and int by value", 1.5, int64_t(1), true, false},
        {"Strings by text", "a", "b", true, true},
        {"bools", false, true, true, true},
        {"Vector2 by x, then y", Vector2(1, 2), Vector2(1, 3), true, true},
        {"Arrays element by element", array_of({int64_t(1), int64_t(2)}), array_of({int64_t(1), int64_t(3)}),
         true, true},
        {"a shorter Array first", array_of({int64_t(1)}), array_of({int64_t(1), int64_t(0)}), true, true},
        {"String and StringName", "a", StringName("b"), false, false},
        {"Colors", Color(0, 0, 0), Color(1, 1, 1), false, false},
        {"Dictionaries", Dictionary(), Dictionary(), false, false},
        {"objects", objects.live, objects.other, false, false},
        {"nil and int", Variant(), int64_t(1), false, false},
    };
    for (const OrderCase &c : cases) {
        Variant less, greater;
        bool less_valid = !c.valid, greater_valid = !c.valid;
        Variant::evaluate(Variant::OP_LESS, c.a, c.b, less, less_valid);
        // The operands are swapped here, so b > a has to give the same answer as a < b: for 1 and
        // 1.5 the two calls ask 1 < 1.5 and 1.5 > 1. One expected value therefore serves both
        // operators.
        Variant::evaluate(Variant::OP_GREATER, c.b, c.a, greater, greater_valid);
        EXPECT_EQ(less_valid, c.valid) << c.name;
        EXPECT_EQ(greater_valid, c.valid) << c.name;
        EXPECT_EQ(bool(less), c.less) << c.name;
        EXPECT_EQ(bool(greater), c.less) << c.name;
    }
}

TEST(VariantEvaluate, OtherOperatorsAreNotOfferedAndABadOperatorIsAnEngineError) {
    // The result starts as 5, so the nil expected below proves that evaluate overwrote it.
    Variant result = int64_t(5);
    bool valid = true;
    Variant::evaluate(Variant::OP_ADD, int64_t(1), int64_t(2), result, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(result.get_type(), Variant::NIL);

    kit::clear_engine_errors();
    valid = true;
    // OP_MAX is the number of operators, one past the last usable value, so the cast makes an
    // operator that does not exist. Besides clearing `valid`, the call has to log exactly one
    // error.
    Variant::evaluate(Variant::Operator(Variant::OP_MAX), int64_t(1), int64_t(1), result, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    kit::clear_engine_errors();
}

// The bindings' operators: a == b is false, a != b true and a < b the order of the type numbers as soon
// as the types differ, whatever the engine would say.
struct BindingsCase {
    const char *name;
    Variant a, b;
    bool equal, less;
};

TEST(VariantOperators, DifferentTypesNeverMeetTheEngine) {
    const Objects objects;
    const double nan = std::nan("");
    // The type numbers decide the mixed rows: nil is 0, int 2, float 3, String 4, StringName 21
    // and Object 24. So int 5 is less than 1.0 because 2 < 3, and StringName "a" is not less than
    // String "b" because 21 > 4. In [1, 9] against [1, "x"] the first elements tie and the second
    // pair is int against String, 2 < 4.
    const std::vector<BindingsCase> cases = {
        {"int and float of one value", int64_t(1), 1.0, false, true},
        {"a bigger int before a float", int64_t(5), 1.0, false, true},
        {"a float after an int", 0.5, int64_t(1), false, false},
        {"String and StringName of one text", "hero", StringName("hero"), false, true},
        {"StringName and String", StringName("a"), "b", false, false},
        {"nil and a null object", Variant(), objects.null_object, false, true},
        {"nil and a freed object", Variant(), objects.freed, false, true},
        {"ints", int64_t(1), int64_t(2), false, true},
        {"one int", int64_t(7), int64_t(7), true, false},
        {"NaN", nan, nan, false, false},
        {"Strings", "a", "b", false, true},
        {"one object", objects.live, objects.live, true, false},
        {"Arrays by content", array_of({int64_t(1)}), array_of({int64_t(1)}), true, false},
        {"Arrays ordered by element types first", array_of({int64_t(1), int64_t(9)}),
         array_of({int64_t(1), "x"}), false, true},
        {"Colors have no order", Color(0, 0, 0), Color(1, 1, 1), false, false},
    };
    for (const BindingsCase &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
        EXPECT_EQ(c.a < c.b, c.less) << c.name;
    }
}

TEST(ArraySearch, FindsStringLikeElementsButNotOtherTypes) {
    const double nan = std::nan("");
    const Array a = array_of({int64_t(1), "hero", StringName("foe"), nan, 2.0});
    EXPECT_EQ(a.find(StringName("hero")), 1);
    EXPECT_EQ(a.find("foe"), 2);
    EXPECT_EQ(a.rfind(StringName("hero")), 1);
    EXPECT_EQ(a.find(1.0), -1) << "an int element is not found by a float";
    EXPECT_EQ(a.find(int64_t(2)), -1) << "nor a float element by an int";
    EXPECT_EQ(a.find(nan), 3) << "a search matches NaN as a key does";
    EXPECT_TRUE(a.has("hero"));
    EXPECT_FALSE(a.has(1.0));
    EXPECT_EQ(array_of({"x", StringName("x"), int64_t(0)}).count("x"), 2);
}

// Array::find takes no offset from the end, rfind takes one and searches from the last element when the
// start lies outside; the packed arrays take the offset both ways and find nothing from outside.
TEST(ArraySearch, StartsOutsideTheArrayAsTheEngine) {
    const Array a = array_of({int64_t(1), "a", int64_t(1), "a", int64_t(1)});
    const PackedInt32Array p = {1, 2, 1, 2, 1};
    struct Case {
        int64_t from, find, rfind, packed_find, packed_rfind;
    };
    // Take the row from -2: Array::find refuses a negative start and gives -1. The other three
    // turn -2 into index 5 - 2 = 3; searching backwards from there meets the 1 at index 2, and
    // searching forwards meets the one at index 4. From -100 only Array::rfind finds anything,
    // since it restarts at the last element.
    const Case cases[] = {{-100, -1, 4, -1, -1}, {-5, -1, 0, 0, 0},  {-2, -1, 2, 4, 2},   {0, 0, 0, 0, 0},
                          {4, 4, 4, 4, 4},       {5, -1, 4, -1, -1}, {100, -1, 4, -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(a.find(int64_t(1), c.from), c.find) << "from " << c.from;
        EXPECT_EQ(a.rfind(int64_t(1), c.from), c.rfind) << "from " << c.from;
        EXPECT_EQ(p.find(1, c.from), c.packed_find) << "from " << c.from;
        EXPECT_EQ(p.rfind(1, c.from), c.packed_rfind) << "from " << c.from;
    }
}

TEST(ArraySearch, EraseRemovesOnlyTheSameTypeAndValue) {
    Array a = array_of({"hero", int64_t(1), StringName("hero")});
    // 1.0 matches nothing, as the 1 in the Array is an int. StringName("hero") then passes over
    // the String at index 0 and removes the element at 2. This is stricter than find, which would
    // have stopped at 0.
    a.erase(1.0);
    a.erase(StringName("hero"));
    EXPECT_EQ(text(Variant(a)), "[\"hero\", 1]");
}

TEST(ArraySort, SortsAndPicksByTheEnginesOrder) {
    Array mixed = array_of({int64_t(3), 1.5, int64_t(-2), 0.25});
    mixed.sort();
    EXPECT_EQ(text(Variant(mixed)), "[-2, 0.25, 1.5, 3]");
    EXPECT_EQ(text(mixed.max()), "3");
    EXPECT_EQ(text(mixed.min()), "-2");
    // The engine has no < between an int and a String, so neither can be picked and both calls
    // answer nil.
    const Array unordered = array_of({int64_t(1), "a"});
    EXPECT_EQ(unordered.max().get_type(), Variant::NIL);
    EXPECT_EQ(unordered.min().get_type(), Variant::NIL);
}

// Past 16 elements the engine's sort partitions, so elements < cannot tell apart (1 and 1.0) leave in the
// engine's order, not in their first order.
TEST(ArraySort, LeavesTiesWhereTheEnginesSortLeavesThem) {
    Array ties;
    // i * 7 % 3 runs 0, 1, 2, 0 and so on, while even i give ints and odd i floats, so each value
    // occurs in both types. 17 is the first size past the limit of 16.
    for (int i = 0; i < 17; i++)
        ties.push_back(i % 2 ? Variant(double(i * 7 % 3)) : Variant(int64_t(i * 7 % 3)));
    ties.sort();
    std::string kinds;
    for (int64_t i = 0; i < ties.size(); i++) kinds += ties[i].get_type() == Variant::INT ? 'i' : 'f';
    // The zeros come from i = 0, 3, 6, 9, 12 and 15, so a stable sort would leave them as
    // "ififif". The "iffiif" expected here pins the engine's own order, which a different sorting
    // method would break while still ordering the values correctly.
    EXPECT_EQ(kinds, "iffiifififififfii");
    EXPECT_EQ(text(Variant(ties)), "[0, 0.0, 0.0, 0, 0, 0.0, 1, 1.0, 1, 1.0, 1, 1.0, 2, 2.0, 2.0, 2, 2]");
}

// The keys in order, a StringName marked with "&".
std::string key_types(const Dictionary &p_d) {
    std::string out;
    const Array keys = p_d.keys();
    for (int64_t i = 0; i < keys.size(); i++) {
        out += text(keys[i]) + (keys[i].get_type() == Variant::STRING_NAME ? "& " : " ");
    }
    return out;
}

// A String and a StringName of one text are one key, kept with the type it was first inserted with,
// whichever way it goes in (indexing, set, get_or_add, merge) and whichever type later finds it. The
// printed forms and key types are what Godot 4.6 gives for the same calls.
TEST(DictionaryKeys, EveryInsertKeepsTheKeyAsGivenAndTheFirstTypeStays) {
    Dictionary d;
    d[StringName("k")] = int64_t(1);
    EXPECT_EQ(text(Variant(d)), "{ &\"k\": 1 }");
    d["k"] = int64_t(2);
    d["s"] = int64_t(3);
    d[StringName("s")] = int64_t(4);
    EXPECT_EQ(text(Variant(d)), "{ &\"k\": 2, \"s\": 4 }");
    EXPECT_TRUE(d.has("k") && d.has(StringName("k")) && d.has("s") && d.has(StringName("s")));

    Dictionary e;
    e.set(StringName("a"), int64_t(1));
    e.get_or_add(StringName("b"), int64_t(2));
    // The key is found although it is given as a String, so the 9 is dropped and b keeps its 2.
    // The same happens to "c" with the types the other way round.
    e.get_or_add("b", int64_t(9));
    e.get_or_add("c", int64_t(3));
    e.get_or_add(StringName("c"), int64_t(9));
    e.merge(dictionary_of({{StringName("m"), int64_t(5)}, {"n", int64_t(6)}}));
    // With overwrite set, merge replaces the value under a key that is already there but not the
    // key itself: m goes from 5 to 7 and stays a StringName.
    e.merge(dictionary_of({{"m", int64_t(7)}, {StringName("n"), int64_t(8)}}), true);
    e.merge(dictionary_of({{StringName("a"), int64_t(10)}}), true);
    EXPECT_EQ(text(Variant(e)), "{ &\"a\": 10, &\"b\": 2, \"c\": 3, &\"m\": 7, \"n\": 8 }");
    EXPECT_EQ(int64_t(e.get("a", Variant())), 10);
    EXPECT_EQ(int64_t(e.get(StringName("c"), Variant())), 3);
    EXPECT_TRUE(e.erase("a"));
    EXPECT_TRUE(e.erase(StringName("c")));
    EXPECT_EQ(key_types(e), "b& m& n ");

    // Writing to an existing key leaves its place as well as its type: the five writes give three
    // keys in the order of first insertion, with the last values written, 3, 5 and 4.
    Dictionary order;
    order["a"] = int64_t(1);
    order[StringName("b")] = int64_t(2);
    order[StringName("a")] = int64_t(3);
    order["c"] = int64_t(4);
    order[StringName("b")] = int64_t(5);
    EXPECT_EQ(key_types(order), "a b& c ");
    EXPECT_EQ(text(Variant(order.values())), "[3, 5, 4]");
    EXPECT_EQ(order.find_key(int64_t(5)).get_type(), Variant::STRING_NAME);
    EXPECT_EQ(key_types(order.duplicate()), "a b& c ");
}

TEST(DictionaryKeys, FindKeyMatchesTheSameTypeAndValue) {
    // The int entry comes first, so a search for 1.0 by the engine's == would stop there and
    // answer "int"; getting "float" shows that the type counts. The String "x" likewise misses the
    // StringName value and gives nil, the answer for no match.
    const Dictionary d = dictionary_of({{"int", int64_t(1)}, {"float", 1.0}, {"name", StringName("x")}});
    EXPECT_EQ(text(d.find_key(1.0)), "float");
    EXPECT_EQ(text(d.find_key(int64_t(1))), "int");
    EXPECT_EQ(d.find_key("x").get_type(), Variant::NIL);
}

} // namespace
