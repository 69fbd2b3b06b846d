// The whirling disc beyond the property suite: out to R at the middle of its flight and back at the end,
// a disc of no reach, and nothing at the start.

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

constexpr float ANGLE = 0.3f;

Fields disc(float p_radius, float p_life = 2.1f) {
    Fields f;
    f.kind = 52;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = p_radius;
    f.base_angle = ANGLE;
    f.life = p_life;
    return f;
}

// The centre of the glow's rows, which is the disc's.
Vector2 glow_centre(const std::vector<Quad> &p_quads) {
    return paintkit::centre_of(paintkit::bounds_of(p_quads));
}

class Kind52 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind52, GoesOutToItsRadiusAndComesBack) {
    const Vector2 launch(ANCHOR, ANCHOR - 12);
    const Vector2 far = launch + Vector2(std::cos(ANGLE), std::sin(ANGLE)) * 60;
    // Life 2.1 s: farthest at 1 s, back from 2 s.
    EXPECT_LE((glow_centre(fx.draw({disc(60)}, 1, 2)) - far).length(), 1.5f);
    for (double e : {2.0, 2.0625})
        EXPECT_LE((glow_centre(fx.draw({disc(60)}, e, 2)) - launch).length(), 1.5f) << e;
    EXPECT_GT((glow_centre(fx.draw({disc(60)}, 0.5, 2)) - launch).length(), 20);
}

TEST_F(Kind52, WithoutAReachItSpinsAtTheLaunchPoint) {
    // The guide line is one pixel on the anchor; the disc stays on B.
    const std::vector<Quad> ground = fx.draw({disc(0)}, 1, 0);
    std::vector<Quad> guide;
    for (const Quad &q : ground)
        if (paintkit::entry_of(q, 0) == 1) guide.push_back(q);
    ASSERT_EQ(guide.size(), 1u);
    EXPECT_EQ(guide[0].x, ANCHOR);
    EXPECT_EQ(guide[0].y, ANCHOR);
    EXPECT_EQ(guide[0].w, 1);
    EXPECT_EQ(guide[0].h, 1);
    for (double e : {0.25, 1.0})
        EXPECT_LE((glow_centre(fx.draw({disc(0)}, e, 2)) - Vector2(ANCHOR, ANCHOR - 12)).length(), 1.5f);
}

TEST_F(Kind52, DrawsNothingVisibleAtTheStart) {
    for (int layer : {0, 1, 2})
        EXPECT_EQ(paintkit::visible_count(fx.draw({disc(60)}, 0, layer)), 0u) << layer;
}

} // namespace
