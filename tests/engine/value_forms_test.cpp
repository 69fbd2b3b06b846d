// Value-type rules where the bindings and the engine answer differently from a plain container.

#include "kit/errors.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/callable_custom.hpp>
#include <godot_cpp/variant/char_string.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

using namespace godot;

namespace {

// A custom callable that keeps the default validity.
class ObjectCallable : public CallableCustom {
    ObjectID object;

    static bool same(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }

public:
    explicit ObjectCallable(Object *p_object) : object(p_object->get_instance_id()) {}
    uint32_t hash() const override { return 1; }
    String get_as_text() const override { return "ObjectCallable"; }
    CompareEqualFunc get_compare_equal_func() const override { return &same; }
    CompareLessFunc get_compare_less_func() const override { return &same; }
    ObjectID get_object() const override { return object; }
    void call(const Variant **, int, Variant &, GDExtensionCallError &r_call_error) const override {
        r_call_error.error = GDEXTENSION_CALL_OK;
    }
};

} // namespace

// A negative start counts from the end; one outside the array finds nothing, as the engine's packed rfind
// answers (Array::rfind searches from the last element instead).
TEST(ValueForms, RfindFromOutsideTheArrayFindsNothing) {
    const PackedInt32Array a = {4, 7, 4, 9};
    struct Case {
        int64_t from, expected;
    };
    const Case cases[] = {{-1, 2}, {-2, 2}, {-3, 0}, {-4, 0}, {-5, -1}, {-100, -1}, {1, 0}, {10, -1}};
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

// A custom callable is valid, by default, while its object lives.
TEST(ValueForms, CustomCallableIsValidWhileItsObjectLives) {
    Object *target = memnew(Object);
    const Callable callable(new ObjectCallable(target));
    EXPECT_TRUE(callable.is_valid());
    memdelete(target);
    EXPECT_FALSE(callable.is_valid());
}
