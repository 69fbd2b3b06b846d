// The builtins' own comparisons as the bindings generate them.

#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

using namespace godot;

// The bindings hand the engine a Variant on the right as nil: a builtin never equals one, whatever it holds.
TEST(BuiltinCompare, AVariantOnTheRightIsNeverEqual) {
    const Variant text = "a";
    EXPECT_FALSE(String("a") == text);
    EXPECT_TRUE(String("a") != text);
    EXPECT_FALSE(StringName("a") == text);
    EXPECT_FALSE(Array() == Variant(Array()));
    EXPECT_TRUE(Array() != Variant(Array()));
    EXPECT_FALSE(Dictionary() == Variant(Dictionary()));
    EXPECT_FALSE(PackedInt32Array() == Variant(PackedInt32Array()));
    EXPECT_FALSE(RID() == Variant(RID()));
    EXPECT_FALSE(NodePath("a") == Variant(NodePath("a")));
    // Converted first, they compare by value.
    EXPECT_TRUE(String("a") == String(text));
    EXPECT_TRUE(String("a") == StringName("a"));
    EXPECT_FALSE(String("a") == StringName("b"));
}
