// Container semantics: Array and Dictionary are shared references, packed arrays copy on write, Dictionary
// keeps insertion order and treats String and StringName keys with the same text as one key.

#include "kit/errors.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Exercises the container types directly, with no host or registered classes. Sharing is checked
// by a table of small closures, each building its own containers; the other tests compare values,
// storage pointers, hashes or the text this helper makes from a Variant. Tests of misuse rely on
// kit's shared error list, so they clear it before counting and again at the end.
std::string text(const Variant &p_value) {
    return String(p_value).utf8().get_data();
}

// Each case changes a copy of the container (made by the given route) and says whether the original sees it.
struct ShareCase {
    const char *name;
    // Returns true when a change made through the second handle shows in the first, so a case
    // fails if it shares too much or too little.
    std::function<bool()> original_sees_change;
    bool shared;
};

TEST(Containers, CopiesShareExactlyWhereTheEngineShares) {
    const std::vector<ShareCase> cases = {
        {"Array copy",
         [] {
             Array a;
             Array b = a;
             b.push_back(1);
             return a.size() == 1;
         },
         true},
        {"Array through Variant",
         [] {
             Array a;
             Array b = Variant(a);
             b.push_back(1);
             return a.size() == 1;
         },
         true},
        {"Array element write",
         [] {
             Array a;
             a.push_back(1);
             Array b = a;
             // Writes through the element reference, not through a method that changes the size; a
             // must read 5 all the same.
             b[0] = 5;
             return int64_t(a[0]) == 5;
         },
         true},
        {"Array duplicate",
         [] {
             Array a;
             Array b = a.duplicate();
             b.push_back(1);
             return a.size() == 1;
         },
         false},
        {"Dictionary copy",
         [] {
             Dictionary a;
             Dictionary b = a;
             b["k"] = 1;
             return a.has("k");
         },
         true},
        {"Dictionary through Variant",
         [] {
             Dictionary a;
             Dictionary b = Variant(a);
             b["k"] = 1;
             return a.has("k");
         },
         true},
        {"Dictionary duplicate",
         [] {
             Dictionary a;
             Dictionary b = a.duplicate();
             b["k"] = 1;
             return a.has("k");
         },
         false},
        {"nested Array in shallow duplicate",
         [] {
             Array inner;
             Array a;
             a.push_back(inner);
             Array b = a.duplicate();
             // The temporary Array is another handle to the nested array, so the push reaches
             // inner: a shallow duplicate copies the outer list only.
             Array(b[0]).push_back(1);
             return inner.size() == 1;
         },
         true},
        {"nested Array in deep duplicate",
         [] {
             Array inner;
             Array a;
             a.push_back(inner);
             // The argument true copies nested containers as well, so the push below goes to a
             // separate array and inner stays empty.
             Array b = a.duplicate(true);
             Array(b[0]).push_back(1);
             return inner.size() == 1;
         },
         false},
        {"packed copy ptrw",
         [] {
             PackedFloat32Array a{1, 2};
             PackedFloat32Array b = a;
             // Asking for the writable pointer is what detaches b, before the 9 is stored.
             b.ptrw()[0] = 9;
             return a[0] == 9.0f;
         },
         false},
        {"packed copy set",
         [] {
             PackedInt32Array a{1, 2};
             PackedInt32Array b = a;
             b.set(1, 7);
             return a[1] == 7;
         },
         false},
        {"packed copy push_back",
         [] {
             PackedInt32Array a{1};
             PackedInt32Array b = a;
             b.push_back(2);
             return a.size() == 2;
         },
         false},
        {"packed through Variant",
         [] {
             PackedInt32Array a{1};
             Variant held = a;
             PackedInt32Array b = held;
             b.set(0, 5);
             // Looks at both the Variant and the source, since the write to b must reach neither.
             return PackedInt32Array(held)[0] == 5 || a[0] == 5;
         },
         false},
    };
    for (const ShareCase &c : cases) EXPECT_EQ(c.original_sees_change(), c.shared) << c.name;
}

TEST(Containers, PackedCopySharesStorageUntilWritten) {
    PackedFloat32Array a{1, 2, 3};
    PackedFloat32Array b = a;
    // Equal pointers show that copying the array did not copy its elements.
    EXPECT_EQ(a.ptr(), b.ptr());
    // ptrw() gives b storage of its own, so the pointers differ afterwards and a[0] is still 1.
    b.ptrw()[0] = 5;
    EXPECT_NE(a.ptr(), b.ptr());
    EXPECT_EQ(a[0], 1.0f);
}

TEST(Containers, StringAndStringNameKeysWithTheSameTextAreOneKey) {
    Dictionary d;
    d["hp"] = int64_t(1);
    // Overwrites the value stored under the String key instead of adding an entry.
    d[StringName("hp")] = int64_t(2);
    d[int64_t(1)] = "int";
    d[1.0] = "float";
    d[Vector2(1, 1)] = "v";
    // Four entries from five writes: "hp", the int 1, the float 1.0 and the vector. Only the two
    // text types merge; int and float keys of equal value stay apart.
    EXPECT_EQ(d.size(), 4);
    EXPECT_EQ(int64_t(d.get("hp", Variant())), 2);
    EXPECT_TRUE(d.has(StringName("hp")));
    EXPECT_EQ(text(d.get(int64_t(1), Variant())), "int");
    EXPECT_EQ(text(d.get(1.0, Variant())), "float");
    // A Vector2i does not find a Vector2 key, even with the same numbers.
    EXPECT_FALSE(d.has(Vector2i(1, 1)));
    // The first writer's key type stays.
    EXPECT_EQ(d.keys()[0].get_type(), Variant::STRING);
    // Either text type can erase the entry, whichever one created it.
    EXPECT_TRUE(d.erase(StringName("hp")));
    EXPECT_FALSE(d.has("hp"));
}

TEST(Containers, DictionaryKeepsInsertionOrder) {
    Dictionary d;
    for (const char *key : {"c", "a", "b", "d"}) d[key] = key;
    // Starting from c, a, b, d, erasing a leaves c, b, d, and adding it again puts it last.
    // Overwriting c changes its value but not its place, hence "cbda".
    d.erase("a");
    d["a"] = "again";
    d["c"] = "kept";
    std::string order;
    Array keys = d.keys();
    for (int64_t i = 0; i < keys.size(); i++) order += text(keys[i]);
    EXPECT_EQ(order, "cbda");
    EXPECT_EQ(text(d.values()[0]), "kept");
    Dictionary merged = d.duplicate();
    Dictionary extra;
    extra["e"] = 1;
    extra["b"] = 2;
    // Without an overwrite argument, merge keeps existing values: b stays "b" and only e is new,
    // added at the end.
    merged.merge(extra);
    EXPECT_EQ(text(Variant(merged.keys())), "[\"c\", \"b\", \"d\", \"a\", \"e\"]");
    EXPECT_EQ(text(merged["b"]), "b");
}

TEST(Containers, MisuseReportsAnEngineErrorAndKeepsRunning) {
    kit::clear_engine_errors();
    // Const, so the lookup below uses the reading operator, which cannot insert the missing key.
    const Dictionary d;
    const Variant &missing = d["nothing"];
    EXPECT_EQ(missing.get_type(), Variant::NIL);
    EXPECT_FALSE(d.has("nothing"));
    const Array a;
    EXPECT_EQ(a.get(3).get_type(), Variant::NIL);
    PackedInt32Array p;
    // A failed read of a packed array gives the element type's zero, which cannot be told from a
    // stored 0 except by the error.
    EXPECT_EQ(p.get(-1), 0);
    p.set(0, 7);
    EXPECT_TRUE(p.is_empty());
    TypedArray<int64_t> ints;
    ints.push_back("not a number");
    // A float converts to int and is accepted, while the text before it was refused, so one
    // element remains.
    ints.push_back(2.9);
    ASSERT_EQ(ints.size(), 1);
    EXPECT_EQ(ints[0].get_type(), Variant::INT);
    // The five are the missing key, Array index 3, packed index -1, the write to index 0 of an
    // empty array, and the refused text. has() and the 2.9 add none.
    EXPECT_EQ(kit::engine_errors().size(), 5u);
    kit::clear_engine_errors();
}

// The bindings reach packed data through the engine's checked element lookup at index 0, so raw access to
// an empty array is an engine error every time, iterators included.
TEST(Containers, RawAccessToAnEmptyPackedArrayIsAnEngineError) {
    kit::clear_engine_errors();
    PackedFloat32Array empty;
    // The const reference makes ptr() and the loop use the read-only route.
    const PackedFloat32Array &read_only = empty;
    EXPECT_EQ(read_only.ptr(), nullptr);
    EXPECT_EQ(empty.ptrw(), nullptr);
    for (float value : read_only) ADD_FAILURE() << value;
    // One each for ptr() and ptrw(), and two for the loop, which asks for both its begin and its
    // end. The loop body must not run.
    EXPECT_EQ(kit::engine_errors().size(), 4u);
    kit::clear_engine_errors();

    PackedFloat32Array one;
    one.push_back(1.5f);
    EXPECT_EQ(one.ptr()[0], 1.5f);
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST(Containers, EqualityAndHashAreByContent) {
    Array a;
    a.push_back(int64_t(1));
    a.push_back("x");
    // A duplicate has separate storage, so equality here cannot come from both handles naming the
    // same array.
    Array b = a.duplicate();
    EXPECT_TRUE(Variant(a) == Variant(b));
    EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
    b.push_back(Variant());
    EXPECT_FALSE(Variant(a) == Variant(b));
    Array c;
    // Equal as numbers, but the element types differ, and that is enough to make the arrays
    // unequal.
    c.push_back(1.0);
    c.push_back("x");
    EXPECT_FALSE(Variant(a) == Variant(c)); // 1 and 1.0 are different elements
}

// The engine's own hash numbers, so values collide where the engine's collide and nowhere else.
TEST(Containers, HashesAreTheEnginesNumbers) {
    Dictionary one;
    one["a"] = int64_t(1);
    Array ints;
    ints.push_back(int64_t(1));
    struct Case {
        const char *name;
        Variant value;
        uint32_t hash;
    };
    // Some values share a number on purpose: nil and false, 0.0 and -0.0, zero Vector2 and
    // Vector2i, and "a" as String and StringName. The last pair has to match for the two to work
    // as one dictionary key. An equal hash therefore does not prove equal values.
    const Case cases[] = {
        {"nil", Variant(), 0},
        {"true", true, 1},
        {"false", false, 0},
        {"0", int64_t(0), 720020139u},
        {"1", int64_t(1), 357654460u},
        {"-1", int64_t(-1), 532412650u},
        {"0.0", 0.0, 546098158u},
        {"-0.0", -0.0, 546098158u},
        {"1.5", 1.5, 3990958085u},
        {"NaN", std::nan(""), 971070090u},
        {"\"a\"", "a", 177670u},
        {"&\"a\"", StringName("a"), 177670u},
        {"&\"\"", StringName(), 5381u},
        {"Vector2(0, 0)", Vector2(), 516917320u},
        {"Vector2i(0, 0)", Vector2i(), 516917320u},
        {"Vector2(1, 2)", Vector2(1, 2), 4195279070u},
        {"Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4), 3873189715u},
        {"Color(1, 0, 0)", Color(1, 0, 0), 3403565064u},
        {"Transform2D()", Transform2D(), 2961735006u},
        {"[]", Array(), 4100093049u},
        {"[1]", ints, 1008395022u},
        {"{}", Dictionary(), 2697048408u},
        {"{\"a\": 1}", one, 120477264u},
        {"PackedByteArray()", PackedByteArray(), 546098158u},
        {"PackedByteArray([1, 2, 3])", PackedByteArray{1, 2, 3}, 3028899408u},
        {"PackedInt32Array([1])", PackedInt32Array{1}, 4051123212u},
        {"PackedFloat32Array()", PackedFloat32Array(), 873697370u},
        {"PackedFloat32Array([1])", PackedFloat32Array{1}, 2583525348u},
        {"PackedStringArray()", PackedStringArray(), 133200997u},
        {"PackedStringArray([\"a\"])", PackedStringArray{"a"}, 3610076790u},
    };
    for (const Case &c : cases) EXPECT_EQ(c.value.hash(), c.hash) << c.name;
    // The Dictionary's own hash() must agree with the hash of a Variant holding it.
    EXPECT_EQ(uint32_t(one.hash()), 120477264u);
}

// A typed array made from another takes all its elements or none: one that does not convert leaves it
// empty, with the engine's error.
TEST(Containers, TypedArrayFromAnArrayIsAllOrNothing) {
    Array source;
    source.push_back(int64_t(1));
    source.push_back(2.7);
    // Converts while copying: 1 stays and 2.7 is cut to 2.
    const Array converted(source, Variant::INT, StringName(), Variant());
    EXPECT_EQ(text(Variant(converted)), "[1, 2]");
    kit::clear_engine_errors();
    source.push_back("x");
    const Array refused(source, Variant::INT, StringName(), Variant());
    // The refused array keeps its element type even though it has no elements, so it remains
    // usable as a typed array.
    EXPECT_TRUE(refused.is_typed());
    EXPECT_EQ(refused.size(), 0);
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    kit::clear_engine_errors();
}

// Comparison carries its depth into nested containers, so two distinct containers that contain themselves
// compare after a bounded walk instead of recursing without end: at the depth limit the engine reports
// an error and takes the rest as equal.
TEST(Containers, SelfContainingContainersCompareWithoutEnd) {
    kit::clear_engine_errors();
    Array a, b;
    // The array now holds a handle to itself. a and b are separate objects of the same shape, so
    // comparing them has to walk down into them.
    a.push_back(a);
    b.push_back(b);
    EXPECT_TRUE(Variant(a) == Variant(b));
    // Exactly one report for the whole comparison, not one per level.
    EXPECT_EQ(kit::engine_errors(), std::vector<std::string>{"Max recursion reached"});
    kit::clear_engine_errors();
    // Comparing a container with itself needs no walk, so the depth limit is not reached and no
    // error appears.
    EXPECT_TRUE(Variant(a) == Variant(a)) << "the same container is equal to itself";
    EXPECT_TRUE(kit::engine_errors().empty());
    Dictionary d, e;
    d["me"] = d;
    e["me"] = e;
    EXPECT_TRUE(Variant(d) == Variant(e));
    EXPECT_EQ(kit::engine_errors(), std::vector<std::string>{"Max recursion reached"});
    kit::clear_engine_errors();
    // Each container holds a reference to itself, so its count would never reach zero; emptying it
    // breaks the cycle and lets the storage be freed.
    a.clear();
    b.clear();
    d.clear();
    e.clear();
}

} // namespace
