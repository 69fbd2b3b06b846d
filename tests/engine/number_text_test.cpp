// The texts of floats, as the engine writes them: every expected text below was printed by the reference
// engine (str(), String.num, String.num_scientific, str() of the math types) for the same value.

#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

std::string text(const String &p_s) {
    return std::string(p_s.utf8().get_data());
}

const double INF = std::numeric_limits<double>::infinity();
const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
const double TWO_TO_63 = 9223372036854775808.0;

struct DoubleCase {
    double value;
    const char *expected;
};

// Whole numbers up to 2^63 print as their integer with ".0"; others with 14 decimals less one per power of
// ten above 10, trimmed to one digit after the point; past 1e15 the count of decimals comes out negative
// and printf's default of 6 applies, so huge numbers keep their ".0" too.
TEST(NumberText, VariantTextOfAFloat) {
    const std::vector<DoubleCase> cases = {
        {0.0, "0.0"},
        {-0.0, "0.0"}, // whole, so it prints as the integer 0
        {1e-5, "0.00001"},
        {-1e-5, "-0.00001"},
        {1e-7, "0.0000001"},
        {1.23e-15, "0.0"},
        {-1.23e-15, "-0.0"},
        {std::numeric_limits<double>::denorm_min(), "0.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.33333333333333"},
        {2.0 / 3.0, "0.66666666666667"},
        {-123.456, "-123.456"},
        {10.00000000000001, "10.0"},
        {123456789.12345679, "123456789.123457"},
        {99999999999999.9, "100000000000000"}, // log10 rounds to 14: no decimals, no point
        {1e14, "100000000000000.0"},
        {999999999999999.5, "999999999999999.5"},
        {1e15, "1000000000000000.0"},
        {1e15 + 0.5, "1000000000000000.5"},
        {1e15 + 0.125, "1000000000000000.125"},
        {9.2e18, "9200000000000000000.0"},
        {9.3e18, "9300000000000000000.0"},
        {TWO_TO_63, "9223372036854775807.0"}, // the engine's int64 round trip saturates
        {-TWO_TO_63, "-9223372036854775808.0"},
        {1e20, "100000000000000000000.0"},
        {-1e20, "-100000000000000000000.0"},
        {1e21, "1000000000000000000000.0"},
        {1e23, "99999999999999991611392.0"},
        {INF, "inf"},
        {-INF, "-inf"},
        {NAN_VALUE, "nan"},
    };
    for (const DoubleCase &c : cases) {
        EXPECT_EQ(text(Variant(c.value).stringify()), c.expected) << c.expected;
        EXPECT_EQ(text(String::num_real(c.value)), c.expected) << c.expected;
    }

    Array list;
    list.push_back(0.1);
    list.push_back(1e20);
    Dictionary dict;
    dict[1e20] = 1e-5;
    EXPECT_EQ(text(Variant(list).stringify()), "[0.1, 100000000000000000000.0]");
    EXPECT_EQ(text(Variant(dict).stringify()), "{ 100000000000000000000.0: 0.00001 }");
}

struct FixedCase {
    double value;
    int64_t decimals;
    const char *expected;
};

TEST(NumberText, NumWithAndWithoutDecimals) {
    const std::vector<FixedCase> cases = {
        {1.0, -1, "1.0"},
        {1.0, 0, "1"},
        {1.0, 4, "1.0"},
        {0.123456, 4, "0.1235"},
        {-0.0, -1, "-0.0"},
        {-0.0, 0, "-0"},
        {-1e-5, 2, "-0.0"},
        {2.5, 0, "2"},
        {0.125, 2, "0.12"},
        {1e14, -1, "100000000000000"},
        {1e14, 1, "100000000000000.0"},
        {1e15, -1, "1000000000000000.0"},
        {999999999999999.5, -1, "999999999999999.5"},
        {999999999999999.5, 0, "1000000000000000"},
        {10.00000000000001, -1, "10.0"},
        {10.00000000000001, -5, "10.0"},
        {10.00000000000001, 14, "10.00000000000001"},
        {10.00000000000001, 40, "10.00000000000001065814103640150279"}, // at most 32 decimals
        {1.0 / 3.0, 20, "0.33333333333333331483"},
        {0.1, 20, "0.10000000000000000555"},
        {123.456, 15, "123.456000000000003"},
        {1e20, 3, "100000000000000000000.0"},
        {INF, 3, "inf"},
        {-INF, -1, "-inf"},
        {NAN_VALUE, 0, "nan"},
    };
    for (const FixedCase &c : cases) {
        EXPECT_EQ(text(String::num(c.value, c.decimals)), c.expected) << c.value << ", " << c.decimals;
        if (c.decimals == -1) {
            EXPECT_EQ(text(rtos(c.value)), c.expected);
        }
    }
}

// Grisu2's shortest digits, positional for powers of ten from -4 to 14, with an exponent of at least two
// digits otherwise.
TEST(NumberText, NumScientific) {
    const std::vector<DoubleCase> cases = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-5, "1e-05"},
        {-1.5e-7, "-1.5e-07"},
        {0.0001, "0.0001"},
        {0.000123456789, "0.000123456789"},
        {1e14, "100000000000000"},
        {999999999999999.5, "999999999999999.5"},
        {1e15, "1e+15"},
        {4503599627370497.0, "4.503599627370497e+15"},
        {TWO_TO_63, "9.223372036854776e+18"},
        {-1e20, "-1e+20"},
        {1e23, "9.999999999999999e+22"}, // "1e+23" reads back only as a tie
        // Ties between two shortest candidates fall as the engine's Grisu2 approximation has them.
        {2000000000000000.25, "2.0000000000000003e+15"},
        {1423064172267913.75, "1.4230641722679137e+15"},
        {std::ldexp(1.0, -24), "5.960464477539063e-08"},
        {std::ldexp(1.0, 89), "6.189700196426902e+26"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {1e300, "1e+300"},
        {INF, "inf"},
        {-INF, "-inf"},
        {NAN_VALUE, "nan"},
    };
    for (const DoubleCase &c : cases) {
        EXPECT_EQ(text(String::num_scientific(c.value)), c.expected) << c.expected;
        EXPECT_EQ(text(rtoss(c.value)), c.expected) << c.expected;
    }
}

struct MathCase {
    Variant value;
    const char *expected;
};

// 32-bit components: whole ones as integers with ".0", others with 6 decimals less their power of ten,
// which is taken in float (log10 of 999999.94f is 6.0f). Colour channels are String::num(c, 4).
TEST(NumberText, MathTypesWithFloatComponents) {
    const float f_two_to_63 = 9223372036854775808.0f;
    PackedFloat32Array floats;
    floats.push_back(0.1f);
    const std::vector<MathCase> cases = {
        {Vector2(0.1f, -0.1f), "(0.1, -0.1)"},
        {Vector2(1e-5f, 1e-7f), "(0.00001, 0.0)"},
        {Vector2(1.0f / 3.0f, 2.0f / 3.0f), "(0.333333, 0.666667)"},
        {Vector2(1234567.9f, 123456.79f), "(1234568, 123456.8)"},
        {Vector2(999999.94f, 999999.875f), "(1000000, 1000000)"},
        {Vector2(99.99999f, 12345678.0f), "(100.0, 12345678.0)"},
        {Vector2(1e20f, -1e20f), "(100000002004087734272.0, -100000002004087734272.0)"},
        {Vector2(9.3e18f, 1e15f), "(9300000300729368576.0, 999999986991104.0)"},
        {Vector2(f_two_to_63, -f_two_to_63), "(9223372036854775807.0, -9223372036854775808.0)"},
        {Vector2(-0.0f, -1e-7f), "(0.0, -0.0)"},
        {Vector2(float(INF), float(NAN_VALUE)), "(inf, nan)"},
        {Vector3(0.1f, 2.0f, -1e20f), "(0.1, 2.0, -100000002004087734272.0)"},
        {Rect2(0.1f, -2.5f, 1e20f, 3.0f), "[P: (0.1, -2.5), S: (100000002004087734272.0, 3.0)]"},
        {Transform2D(Vector2(0.1f, 1e20f), Vector2(-0.0f, 3.0f), Vector2(1234567.9f, 1e-7f)),
         "[X: (0.1, 100000002004087734272.0), Y: (0.0, 3.0), O: (1234568, 0.0)]"},
        {AABB(Vector3(0.1f, 2, 3), Vector3(1e20f, -1, 0.5f)),
         "[P: (0.1, 2.0, 3.0), S: (100000002004087734272.0, -1.0, 0.5)]"},
        {Color(1, 0, 0, 1), "(1.0, 0.0, 0.0, 1.0)"},
        {Color(0.123456f, 0.99999f, 0.00005f, 1e-5f), "(0.1235, 1.0, 0.0, 0.0)"},
        {Color(-0.0f, -0.5f, 2, 1234.5678f), "(-0.0, -0.5, 2.0, 1234.5677)"},
        {Color(1e20f, 1e15f, 123456789.0f, 0.00015f),
         "(100000002004087734272.0, 999999986991104.0, 123456792.0, 0.0002)"},
        {floats, "[0.10000000149012]"}, // elements print as doubles
    };
    for (const MathCase &c : cases) EXPECT_EQ(text(c.value.stringify()), c.expected) << c.expected;
}

} // namespace
