// The bindings' math where a result depends on its exact rule: tolerances, single-precision forms, the
// checks of a debug build, and the type a scalar on the left keeps.

#include "kit/errors.hpp"

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

TEST(EngineMath, ScalarRulesUseTheEnginesTolerances) {
    struct Case {
        const char *name;
        double got, expected;
    };
    const Case cases[] = {
        // Ends within the tolerance are one step, the lower end still below it.
        {"smoothstep at equal ends", Math::smoothstep(1.0, 1.0, 1.0), 0.0},
        {"smoothstep past near ends", Math::smoothstep(1.0, 1.0 + 1e-7, 1.001), 1.0},
        {"smoothstep downwards", Math::smoothstep(2.0, 1.0, 1.5), 0.5},
        // A result within the tolerance of the maximum wraps to the minimum, and so does a range near 0.
        {"wrapf near the maximum", Math::wrapf(1.0 - 1e-7, 0.0, 1.0), 0.0},
        {"wrapf over an empty range", Math::wrapf(5.0, 2.0, 2.0 + 1e-7), 2.0},
        {"wrapf inside", Math::wrapf(2.5, 0.0, 2.0), 0.5},
        // The single-precision form divides in single precision.
        {"rad_to_deg in float", double(Math::rad_to_deg(1.0f)), double(180.0f / float(Math::PI))},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_NE(double(Math::rad_to_deg(1.0f)), double(float(180.0 / Math::PI)));
}

TEST(EngineMath, PosmodByZeroIsAnErrorAndZero) {
    kit::clear_engine_errors();
    EXPECT_EQ(UtilityFunctions::posmod(7, 0), 0);
    EXPECT_EQ(UtilityFunctions::posmod(-7, 3), 2);
    const std::vector<std::string> errors = kit::engine_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Division by zero in posmod is undefined. Returning 0 as fallback.");
    kit::clear_engine_errors();
}

// As in the engine: clamp, max and min answer with one of their arguments, keeping its type, snapped answers
// in its step's type, and lerp works only between two values of one type.
TEST(EngineMath, VariantFormsAnswerInTheEnginesTypes) {
    kit::clear_engine_errors();
    struct Case {
        const char *name;
        Variant got, expected;
    };
    const Case cases[] = {
        {"clamp keeps an int value between float bounds", UtilityFunctions::clamp(1, 0.0, 2), 1},
        {"clamp answers the float maximum", UtilityFunctions::clamp(5, 0, 2.5), 2.5},
        {"clamp checks the maximum last", UtilityFunctions::clamp(-1, 2.5, 2), 2},
        {"max compares an int with a float by value", UtilityFunctions::max(1, 0.5), 1},
        {"max keeps the first of equals", UtilityFunctions::max(1, 1.0), 1},
        {"max keeps its first argument before a NaN", UtilityFunctions::max(2, NAN), 2},
        {"min of three", UtilityFunctions::min(1, 1.0, 0.5), 0.5},
        {"snapped by an int step is an int", UtilityFunctions::snapped(7.5, 2), 8},
        {"snapped by a float step is a float", UtilityFunctions::snapped(7, 2.5), 7.5},
        {"lerp between ints is a float", UtilityFunctions::lerp(1, 4, 0.5), 2.5},
        {"lerp between an int and a float is nil", UtilityFunctions::lerp(1, 4.0, 0.5), Variant()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.get_type(), c.expected.get_type()) << c.name;
        EXPECT_EQ(c.got, c.expected) << c.name;
    }
    EXPECT_EQ(kit::engine_errors().size(), 1u) << "only the mixed lerp is an error";
    kit::clear_engine_errors();
}

// A debug build checks the arguments these members need and falls back with an engine error.
TEST(EngineMath, DebugChecksRefuseBadArguments) {
    kit::clear_engine_errors();
    EXPECT_EQ(Vector2(1, 2).slide(Vector2(0, 1)), Vector2(1, 0));
    EXPECT_EQ(Vector2(1, 2).reflect(Vector2(0, 1)), Vector2(-1, 2));
    EXPECT_EQ(Vector2(1, 2).bounce(Vector2(0, 1)), Vector2(1, -2));
    // Normalized within the unit tolerance (on the squared length).
    EXPECT_TRUE(Vector2(1.0002f, 0).is_normalized());
    EXPECT_FALSE(Vector2(1.002f, 0).is_normalized());
    EXPECT_TRUE(kit::engine_errors().empty());

    EXPECT_EQ(Vector2(1, 2).slide(Vector2(0, 2)), Vector2());
    EXPECT_EQ(Vector2(1, 2).reflect(Vector2(0, 2)), Vector2());
    const Transform2D flat(1, 0, 2, 0, 5, 6);
    EXPECT_EQ(flat.affine_inverse(), flat);
    const std::vector<std::string> errors = kit::engine_errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "The normal Vector2 (0.0, 2.0) must be normalized.");
    EXPECT_EQ(errors[1], "The normal Vector2 (0.0, 2.0) must be normalized.");
    EXPECT_EQ(errors[2], "Condition \"det == 0\" is true.");
    kit::clear_engine_errors();
}

TEST(EngineMath, ExpandMovesOnlyTheEdgesAPointLiesBeyond) {
    const Rect2 r(0, 0, 1, 1);
    EXPECT_EQ(r.expand(Vector2(2, -1)), Rect2(0, -1, 2, 2));
    EXPECT_EQ(r.expand(Vector2(NAN, 3)), Rect2(0, 0, 1, 3));
    EXPECT_EQ(r.expand(Vector2(-2, NAN)), Rect2(-2, 0, 3, 1));
}

TEST(EngineMath, AScalarOnTheLeftKeepsTheIntegerVector) {
    EXPECT_EQ(2.5f * Vector2i(3, -4), Vector2i(6, -8));
    EXPECT_EQ(2.9 * Vector2i(3, -4), Vector2i(6, -8));
    EXPECT_EQ(int64_t(3) * Vector2i(3, -4), Vector2i(9, -12));
}

TEST(EngineMathDeathTest, AnAxisOutOfRangeEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Vector2 v(1, 2);
    const int axis = 2;
    EXPECT_DEATH(v[axis] = 3, "");
    Vector2i vi(1, 2);
    EXPECT_DEATH(vi[-1] = 3, "");
}
