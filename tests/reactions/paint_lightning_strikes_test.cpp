// The lightning strikes beyond the property suite: the area shadow alone without strikes due, half a
// second per strike, the bolt's strict end and its flicker under a fixed sky point.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields storm(float p_count, float p_interval = 0.25f) {
    Fields f;
    f.kind = 44;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 40;
    f.life = 3;
    f.delay = 0.5;
    f.interval = p_interval;
    f.count = p_count;
    return f;
}

class Kind44 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind44, WithoutStrikesDueOnlyTheAreaShadowShows) {
    const std::vector<Quad> shadow = fx.draw({storm(0)}, 1, 0);
    ASSERT_FALSE(shadow.empty());
    for (const Quad &q : shadow) EXPECT_EQ(paintkit::entry_of(q, 0), 0) << q;
    for (const Fields &f : {storm(0), storm(5, 0), storm(5, -1)}) {
        EXPECT_EQ(fx.draw({f}, 1, 0), shadow);
        EXPECT_TRUE(fx.draw({f}, 1, 1).empty());
        EXPECT_TRUE(fx.draw({f}, 1, 2).empty());
    }
    // Before the first strike.
    EXPECT_EQ(fx.draw({storm(5)}, 0.4375, 0), fx.draw({storm(0)}, 0.4375, 0));
    EXPECT_TRUE(fx.draw({storm(5)}, 0.4375, 1).empty());
}

TEST_F(Kind44, EachStrikeShowsForHalfASecond) {
    // The scorch and ring fade out toward 0.5 s, the flash by 0.3 s.
    EXPECT_NE(fx.draw({storm(1)}, 0.5 + 0.4375, 0), fx.draw({storm(0)}, 0.5 + 0.4375, 0));
    EXPECT_EQ(fx.draw({storm(1)}, 0.5 + 0.515625, 0), fx.draw({storm(0)}, 0.5 + 0.515625, 0));
    EXPECT_FALSE(fx.draw({storm(1)}, 0.5 + 0.25, 2).empty());
    EXPECT_TRUE(fx.draw({storm(1)}, 0.5 + 0.3125, 2).empty());
}

TEST_F(Kind44, ABoltShowsStrictlyUnder026Seconds) {
    EXPECT_FALSE(fx.draw({storm(1)}, 0.5 + 0.25, 1).empty());
    // 0.76 - 0.5 is 0.26 in double.
    EXPECT_TRUE(fx.draw({storm(1)}, 0.76, 1).empty());
}

TEST_F(Kind44, TheBoltFlickersPerBucketUnderAFixedSkyPoint) {
    // 45 buckets a second; within the first 0.05 s the bolt is at full brightness, so only its shape differs.
    const std::vector<Quad> a = fx.draw({storm(1)}, 0.5, 1);
    const std::vector<Quad> same_bucket = fx.draw({storm(1)}, 0.5 + 0.015625, 1);
    const std::vector<Quad> next_bucket = fx.draw({storm(1)}, 0.5 + 0.03125, 1);
    EXPECT_EQ(same_bucket, a);
    EXPECT_NE(next_bucket, a);
    // The first quad is the glow around the sky point, 130 px above the strike.
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(next_bucket.empty());
    EXPECT_EQ(next_bucket[0].x, a[0].x);
    EXPECT_EQ(next_bucket[0].y, a[0].y);
    const Vector2 p(kit::call(fx.fx, "strike_at", 1, 0));
    EXPECT_EQ(a[0].y, std::floor(p.y - 130) - 2);
}

} // namespace
