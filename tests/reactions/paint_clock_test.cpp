// The clock and hourglass beyond the property suite: the sand at the start and the end of its cycle, a
// clock of no radius and one too small for its inner ring, and the strike bursts.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields clock_of(float p_radius, float p_count = 0) {
    Fields f;
    f.kind = 26;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = p_radius;
    f.life = 10;
    f.delay = 1;
    f.interval = 0.25;
    f.count = p_count;
    return f;
}

// The sand rows (entry 3, one pixel high, more than one wide) as (y - H.y, width).
std::vector<std::pair<float, float>> sand_rows(const std::vector<Quad> &p_quads, double p_t) {
    const float hy = ANCHOR + float(2 * std::sin(1.6 * p_t) - 62);
    std::vector<std::pair<float, float>> out;
    for (const Quad &q : p_quads)
        if (paintkit::entry_of(q, 0) == 3 && q.h == 1 && q.w > 1) out.push_back({q.y - std::floor(hy), q.w});
    return out;
}

class Kind26 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind26, TheSandRunsFromTheUpperBulbToThePile) {
    // At 0.2 s four rows of 7, 5, 3 and 1 px above the neck, the last on H.y - 1, and no pile (the 1 px row
    // is not a run of more than one).
    const std::vector<std::pair<float, float>> start = sand_rows(fx.draw({clock_of(40)}, 0.2, 1), 0.2);
    EXPECT_EQ(start, (std::vector<std::pair<float, float>>{{-4, 7}, {-3, 5}, {-2, 3}}));
    // At 3.7 s the upper bulb is empty and the pile full: 9, 7, 5 and 3 px up from H.y + 5.
    const std::vector<std::pair<float, float>> end = sand_rows(fx.draw({clock_of(40)}, 3.7, 1), 3.7);
    EXPECT_EQ(end, (std::vector<std::pair<float, float>>{{5, 9}, {4, 7}, {3, 5}, {2, 3}}));
}

TEST_F(Kind26, AClockOfNoRadiusCollapsesOntoTheAnchor) {
    // The disc a dithered pixel, ticks and the short hand on the anchor, the long hand a 2 x 2 square.
    const std::vector<Quad> ground = fx.draw({clock_of(0)}, 1, 0);
    ASSERT_FALSE(ground.empty());
    for (const Quad &q : ground) {
        EXPECT_EQ(q.x, ANCHOR) << q;
        EXPECT_EQ(q.y, ANCHOR) << q;
        EXPECT_LE(q.w, 2) << q;
    }
    EXPECT_EQ(std::count_if(ground.begin(), ground.end(), [](const Quad &q) { return q.w == 2 && q.h == 2; }),
              1);
    // R = 1.4: the outer ring (entry 1) but no inner ring.
    const std::vector<Quad> small = fx.draw({clock_of(1.4f)}, 1, 0);
    EXPECT_TRUE(
        std::any_of(small.begin(), small.end(), [](const Quad &q) { return paintkit::entry_of(q, 0) == 1; }));
    EXPECT_FALSE(std::any_of(small.begin(), small.end(), [](const Quad &q) { return q.level == 11; }));
}

TEST_F(Kind26, EachStrikeBurstsUntilTheNext) {
    // Strikes at 1, 1.25 and 1.5 s: a burst ring shows at each (level 11 on the glow), none after 1.9 s.
    const auto burst = [&](double p_e) {
        const std::vector<Quad> glow = fx.draw({clock_of(40, 3)}, p_e, 2);
        return std::any_of(glow.begin(), glow.end(), [](const Quad &q) { return q.level == 11; });
    };
    for (double e : {1.125, 1.375, 1.625, 1.875}) EXPECT_TRUE(burst(e)) << e;
    for (double e : {0.875, 1.90625, 2.5}) EXPECT_FALSE(burst(e)) << e;
    EXPECT_EQ(fx.draw({clock_of(40, 3)}, 2, 2), fx.draw({clock_of(40, 0)}, 2, 2));
}

} // namespace
