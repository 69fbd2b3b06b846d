// The gunfire beyond the property suite: without shots, without an interval, and the first instant of a
// shot.

#include "painter_kit.hpp"

#include "reactions/painters_24_31.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields volley(float p_count, float p_interval = 0.25f) {
    Fields f;
    f.kind = 30;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 40;
    f.life = 10;
    f.delay = 0.5;
    f.interval = p_interval;
    f.count = p_count;
    return f;
}

TEST(Kind30Window, EightBeforeOnTheGroundAndTwoAheadOnTop) {
    EXPECT_EQ(gunfire_window(10, 20, 0).first, 2);
    EXPECT_EQ(gunfire_window(10, 20, 0).last, 10);
    EXPECT_EQ(gunfire_window(10, 20, 1).last, 12);
    EXPECT_EQ(gunfire_window(10, 11, 2).last, 10);
    EXPECT_EQ(gunfire_window(-1, 5, 1).last, 1);
    EXPECT_EQ(gunfire_window(-1, 5, 0).last, -1);
}

class Kind30 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind30, WithoutShotsOnlyTheRingAndTicksShow) {
    const std::vector<Quad> ground = fx.draw({volley(0)}, 1, 0);
    ASSERT_FALSE(ground.empty());
    for (const Quad &q : ground) {
        const int entry = paintkit::entry_of(q, 0);
        EXPECT_TRUE(entry == 1 || entry == 2) << q;
    }
    EXPECT_TRUE(fx.draw({volley(0)}, 1, 1).empty());
    EXPECT_TRUE(fx.draw({volley(0)}, 1, 2).empty());
}

TEST_F(Kind30, WithoutAnIntervalShotsZeroAndOneFireUnflashed) {
    // J stays -1: the top still draws shots 0 and 1 around the delay, but no muzzle flash, scorch or glow.
    for (float interval : {0.0f, -1.0f}) {
        EXPECT_FALSE(fx.draw({volley(5, interval)}, 0.53125, 1).empty()) << interval;
        EXPECT_TRUE(fx.draw({volley(5, interval)}, 0.53125, 2).empty()) << interval;
        EXPECT_EQ(fx.draw({volley(5, interval)}, 0.75, 0), fx.draw({volley(0)}, 0.75, 0)) << interval;
    }
}

TEST_F(Kind30, AtTheShotTheTracerIsADotAtTheMuzzle) {
    // d = 0 (0.5 s): a 2 x 2 dot with its entry-3 pixel at the muzzle, the 5 x 5 flash at the target,
    // five sparks on the target's pixel and the casing at (M.x + 4, M.y + 4).
    const std::vector<Quad> top = fx.draw({volley(1)}, 0.5, 1);
    const Vector2 p(kit::call(fx.fx, "strike_at", 1, 0));
    const float mx = ANCHOR + 10, my = ANCHOR - 14;
    const auto has = [&](float p_x, float p_y, float p_w) {
        return std::any_of(top.begin(), top.end(), [&](const Quad &q) {
            return q.x == p_x && q.y == p_y && q.w == p_w && q.h == p_w;
        });
    };
    EXPECT_TRUE(has(mx, my, 2));
    EXPECT_TRUE(has(mx, my, 1));
    EXPECT_TRUE(has(std::floor(p.x - 2), std::floor(p.y - 2), 5));
    EXPECT_EQ(std::count_if(top.begin(), top.end(),
                            [&](const Quad &q) {
                                return q.x == std::floor(p.x) && q.y == std::floor(p.y) && q.w == 1 &&
                                       paintkit::entry_of(q, 0) == 2;
                            }),
              5);
    EXPECT_TRUE(has(mx + 4, my + 4, 1));
}

} // namespace
