// The float rounding of the pixel painters against the standard library's, on halves, large values and the
// values that are no numbers.

#include "core/saturate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(RoundHalfAway, MatchesStdRoundEverywhere) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {0.0f, 0.5f, -0.5f, 1.49999988f, 2.5f, -2.5f, -0.4f, 8388607.5f, -8388607.5f, 8388608.0f,
                    1e10f, -3e30f, inf, -inf, std::numeric_limits<float>::denorm_min()}) {
        EXPECT_EQ(oskel::round_half_away(v), std::round(v)) << v;
    }
    for (int i = -4000; i <= 4000; i++) {
        const float v = float(i) * 0.25f + 0.001f * float(i % 7);
        EXPECT_EQ(oskel::round_half_away(v), std::round(v)) << v;
    }
    EXPECT_TRUE(std::isnan(oskel::round_half_away(std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
