// Value-type rules where the bindings and the engine answer differently from a plain container.

#include "kit/errors.hpp"

#include <godot_cpp/variant/char_string.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

using namespace godot;

// A start before the first element searches the whole array backwards, as the engine's rfind does.
TEST(ValueForms, RfindFromBeforeTheStartSearchesFromTheEnd) {
    const PackedInt32Array a = {4, 7, 4, 9};
    struct Case {
        int64_t from, expected;
    };
    const Case cases[] = {{-1, 2}, {-2, 2}, {-3, 0}, {-4, 0}, {-5, 2}, {-100, 2}, {1, 0}, {10, 2}};
    for (const Case &c : cases) EXPECT_EQ(a.rfind(4, c.from), c.expected) << "from " << c.from;
}

// A typed array takes only an array of its element type; another is an engine error and changes nothing.
TEST(ValueForms, TypedArrayRefusesAnArrayOfAnotherType) {
    kit::clear_engine_errors();
    TypedArray<int64_t> ints;
    ints.push_back(1);
    Array plain;
    plain.push_back(String("x"));
    ints = plain;
    ASSERT_EQ(ints.size(), 1);
    EXPECT_EQ(int64_t(ints[0]), 1);
    ASSERT_EQ(kit::engine_errors().size(), 1u);
    EXPECT_EQ(kit::engine_errors()[0], "Cannot assign an array with a different element type.");
    TypedArray<int64_t> more;
    more.push_back(2);
    ints = Array(more);
    EXPECT_EQ(int64_t(ints[0]), 2);
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    kit::clear_engine_errors();
}

// A CharString counts its terminating NUL only when it has a buffer, as the bindings' does.
TEST(ValueForms, CharStringCountsItsNulOnlyWithABuffer) {
    EXPECT_EQ(CharString().size(), 0);
    EXPECT_EQ(CharString().ptr(), nullptr);
    EXPECT_EQ(String().utf8().size(), 1);
    EXPECT_EQ(String("abc").utf8().size(), 4);
    EXPECT_EQ(String("abc").utf8().length(), 3);
}
