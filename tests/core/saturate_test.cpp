// The saturating conversions and the float rounding of the pixel painters: the mathematical results
// wherever they fit, the nearest end beyond, and 0 for NaN; the rounding against the standard library's
// on halves, large values and the values that are no numbers.

#include "core/saturate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(Saturate, FloorToInt64) {
    const double inf = std::numeric_limits<double>::infinity();
    // The small negative -1e-300 must give -1, where a truncating cast gives 0. The literal
    // 9007199254740993.0 is 2^53 + 1, which a double cannot hold, so it is already
    // 9007199254740992 before the call. 2^63 is one past INT64_MAX and saturates, while -2^63 is
    // exactly INT64_MIN.
    const std::pair<double, int64_t> cases[] = {
        {2.5, 2},
        {-2.5, -3},
        {-3.0, -3},
        {-0.0, 0},
        {-1e-300, -1},
        {0.9999999999999999, 0},
        {-4503599627370495.5, -4503599627370496},
        {9007199254740993.0, 9007199254740992},
        {-9223372036854774784.0, -9223372036854774784},
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854775808.0, INT64_MAX},
        {1e19, INT64_MAX},
        {-1e19, INT64_MIN},
        {inf, INT64_MAX},
        {-inf, INT64_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &[value, floored] : cases) {
        EXPECT_EQ(oskel::sat_floor_i64(value), floored) << value;
        // The comparison with std::floor is limited to values that cannot saturate; infinities and
        // NaN have no matching int64 result.
        if (std::isfinite(value) && std::abs(value) < 9e18) {
            EXPECT_EQ(double(oskel::sat_floor_i64(value)), std::floor(value));
        }
    }
}

TEST(RoundHalfAway, MatchesStdRoundEverywhere) {
    const float inf = std::numeric_limits<float>::infinity();
    // 8388607.5 is the largest float with a fractional part; from 2^23 = 8388608 on, every float
    // is whole.
    for (float v : {0.0f, 0.5f, -0.5f, 1.49999988f, 2.5f, -2.5f, -0.4f, 8388607.5f, -8388607.5f, 8388608.0f,
                    1e10f, -3e30f, inf, -inf, std::numeric_limits<float>::denorm_min()}) {
        EXPECT_EQ(oskel::round_half_away(v), std::round(v)) << v;
    }
    // This sweeps -1000 to 1000 in quarter steps. The added offset is zero when i is a multiple of
    // 7, so exact halves such as 3.5 at i = 14 are included.
    for (int i = -4000; i <= 4000; i++) {
        const float v = float(i) * 0.25f + 0.001f * float(i % 7);
        EXPECT_EQ(oskel::round_half_away(v), std::round(v)) << v;
    }
    // NaN compares unequal to itself, so it cannot go through the EXPECT_EQ loops above.
    EXPECT_TRUE(std::isnan(oskel::round_half_away(std::numeric_limits<float>::quiet_NaN())));
}

TEST(WrapIndex, StaysInRangeForNegativeAndExtremeValues) {
    struct Case {
        int64_t value, divisor, expected;
    };
    // The result takes the divisor's sign, not the value's: -5 % 7 is -5 in C++, and adding 7
    // gives the expected 2.
    const Case cases[] = {{0, 4, 0}, {5, 4, 1},         {-1, 4, 3},        {-4, 4, 0},        {-5, 7, 2},
                          {6, 1, 0}, {INT64_MIN, 7, 6}, {INT64_MAX, 7, 0}, {INT64_MIN, 3, 1}, {-9, 2, 1}};
    for (const Case &c : cases) EXPECT_EQ(oskel::wrap_index(c.value, c.divisor), c.expected) << c.value;
}

} // namespace
