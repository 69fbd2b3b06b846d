// The orbiting critters beyond the property suite: how many a param gives (and at most 64), which critter
// leaps to which strike, and their windows.

#include "painter_kit.hpp"

#include "reactions/painters_24_31.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields critters(float p_param, float p_count = 0) {
    Fields f;
    f.kind = 25;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 40;
    f.spread = 2;
    f.param = p_param;
    f.life = 10;
    f.delay = 0.5;
    f.interval = 0.5;
    f.count = p_count;
    f.mode = 1;
    f.base_angle = 0;
    return f;
}

// Each critter has two white eyes.
size_t eyes(const std::vector<Quad> &p_quads) {
    return size_t(std::count_if(p_quads.begin(), p_quads.end(),
                                [](const Quad &q) { return q.r == 1 && q.g == 1 && q.b == 1; }));
}

TEST(Kind25Counts, AParamGivesItsWholePartAtMost64) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int32_t> cases[] = {{3.9, 3}, {2.9, 2},   {1, 1},     {0.5, 0},
                                                {0, 0},   {-1, 0},    {nan, 0},   {64, 64},
                                                {65, 64}, {1e30, 64}, {-1e30, 0}, {2147483648.0, 64}};
    for (const auto &[param, n] : cases) EXPECT_EQ(param_elements(param), n) << param;
    // The critters' window: the due strike and the two before it.
    EXPECT_EQ(latest_strikes(-1, 2).first, 0);
    EXPECT_EQ(latest_strikes(-1, 2).last, -1);
    EXPECT_EQ(latest_strikes(1, 2).first, 0);
    EXPECT_EQ(latest_strikes(5, 2).first, 3);
    EXPECT_EQ(latest_strikes(5, 2).last, 5);
    EXPECT_EQ(latest_strikes(7, 3).first, 4);
}

class Kind25 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind25, DrawsOneCritterPerWholeParam) {
    for (const auto &[param, n] : {std::pair{3.9f, 3u}, {0.5f, 0u}, {1e30f, 64u}, {NAN, 0u}, {-1e30f, 0u}}) {
        EXPECT_EQ(eyes(fx.draw({critters(param)}, 1, 1)), 2 * n) << param;
        EXPECT_EQ(fx.draw({critters(param)}, 1, 2).empty(), n == 0) << param;
        EXPECT_FALSE(fx.draw({critters(param)}, 1, 0).empty()) << param;
    }
}

TEST_F(Kind25, StrikeKLeapsCritterKModM) {
    // 0.1 s after strike k the critter whose turn it is sits 8 px above the strike point, eyes at
    // (x - 1, y - 1) and (x + 1, y - 1) of the glyph's centre.
    for (int k : {3, 4, 6}) {
        const double e = 0.5 + 0.5 * k + 0.1;
        const std::vector<Quad> top = fx.draw({critters(3, 10)}, e, 1);
        const Vector2 p(kit::call(fx.fx, "strike_at", 1, k));
        const float ex = std::floor(p.x - 3 + 2), ey = std::floor(p.y - 8 - 3 + 2);
        const auto at_strike = std::find_if(top.begin(), top.end(), [&](const Quad &q) {
            return q.r == 1 && q.g == 1 && q.b == 1 && q.x == ex && q.y == ey;
        });
        ASSERT_NE(at_strike, top.end()) << k;
        // Critters are drawn in order, each with its eyes: the leaping one's eyes come as its own pair.
        const size_t before = eyes(std::vector<Quad>(top.begin(), at_strike));
        EXPECT_EQ(before, size_t(2 * (k % 3))) << k;
    }
}

} // namespace
