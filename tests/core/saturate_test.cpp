// The saturating floor: the mathematical floor wherever it fits in 64 bits, the nearest end beyond, 0 for
// NaN.

#include "core/saturate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(Saturate, FloorToInt64) {
    const double inf = std::numeric_limits<double>::infinity();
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
        if (std::isfinite(value) && std::abs(value) < 9e18) {
            EXPECT_EQ(double(oskel::sat_floor_i64(value)), std::floor(value));
        }
    }
}

} // namespace
