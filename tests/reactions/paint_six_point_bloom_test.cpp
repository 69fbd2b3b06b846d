// The six-point bloom beyond the property suite: a bloom of no radius, nothing at the start, the full
// size from 0.45 s and a burst visited at exactly 0.8 s.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Box;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields bloom(float p_radius, float p_count = 0) {
    Fields f;
    f.kind = 47;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = p_radius;
    f.life = 3;
    f.delay = 0.5;
    f.interval = 0.25;
    f.count = p_count;
    return f;
}

class Kind47 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind47, WithoutARadiusOnlyTheCentreGrows) {
    // The spokes are single pixels on the anchor; the centre is 6 by 3.72 px.
    const std::vector<Quad> ground = fx.draw({bloom(0)}, 1, 0);
    const Box around = {ANCHOR - 7, ANCHOR - 5, ANCHOR + 8, ANCHOR + 6};
    for (const Quad &q : ground) EXPECT_TRUE(around.holds(q)) << q;
    const Box all = paintkit::bounds_of(ground);
    EXPECT_GE(all.x1 - all.x0, 12);
}

TEST_F(Kind47, OpensFromNothingToItsFullSizeAt045) {
    for (int layer : {0, 1, 2})
        EXPECT_EQ(paintkit::visible_count(fx.draw({bloom(40, 5)}, 0, layer)), 0u) << layer;
    // Faded in by 0.25 s, not fading out before 2.4 s: the same picture from 0.45 s on.
    const std::vector<Quad> full = fx.draw({bloom(40)}, 0.45, 0);
    for (double e : {0.5, 1.0, 2.375}) EXPECT_EQ(fx.draw({bloom(40)}, e, 0), full) << e;
    EXPECT_NE(fx.draw({bloom(40)}, 0.375, 0), full);
}

TEST_F(Kind47, ABurstAtExactly08SecondsShowsOnlyItsMark) {
    // 1.3 - 0.5 is 0.8 in double: no sparks (their alpha is 0), the ember mark at phase 0.8.
    const std::vector<Quad> top = fx.draw({bloom(40, 1)}, 1.3, 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NEAR(top[0].a, 0.2f, 1e-6f);
    EXPECT_TRUE(fx.draw({bloom(40, 1)}, 1.3 + 1.0 / 64, 1).empty());
    // Earlier, the eight 2 x 2 sparks and the mark.
    EXPECT_EQ(fx.draw({bloom(40, 1)}, 0.75, 1).size(), 9u);
}

} // namespace
