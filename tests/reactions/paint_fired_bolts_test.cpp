// The fired bolts beyond the property suite: the bolt at its start and its arrival, the glow ahead of the
// arrival, and the muzzle flash of the latest shot along the base angle.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Box;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields salvo(float p_count, float p_interval = 0.25f, float p_angle = 0) {
    Fields f;
    f.kind = 46;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 300;
    f.life = 10;
    f.delay = 0.5;
    f.interval = p_interval;
    f.count = p_count;
    f.base_angle = p_angle;
    return f;
}

Vector2 centre_of(const std::vector<Quad> &p_quads) {
    return paintkit::centre_of(paintkit::bounds_of(p_quads));
}

class Kind46 : public ::testing::Test {
protected:
    Vector2 point(int p_i) { return Vector2(kit::call(fx.fx, "strike_at", 1, p_i)); }
    paintkit::PainterFx fx{1};
};

TEST_F(Kind46, TheBoltStartsAsAPointAtTheMuzzleAndIsGoneOnArrival) {
    // dt = 0: the lines and the head all on S, 14 px above the anchor.
    const Box muzzle = {ANCHOR - 5, ANCHOR - 14 - 5, ANCHOR + 6, ANCHOR - 14 + 6};
    const std::vector<Quad> start = fx.draw({salvo(1)}, 0.5, 1);
    ASSERT_FALSE(start.empty());
    for (const Quad &q : start) EXPECT_TRUE(muzzle.holds(q)) << q;
    // dt = 0.13 (0.63 - 0.5 in double): the sparks and the mark on P, the ring 3 px wide on the ground.
    const std::vector<Quad> arrived = fx.draw({salvo(1)}, 0.63, 1);
    const Vector2 p = point(0);
    const Box at_p = {std::floor(p.x) - 3, std::floor(p.y) - 3, std::floor(p.x) + 4, std::floor(p.y) + 4};
    ASSERT_FALSE(arrived.empty());
    for (const Quad &q : arrived) EXPECT_TRUE(at_p.holds(q)) << q;
    const Box ring = paintkit::bounds_of(fx.draw({salvo(1)}, 0.63, 0), 2);
    EXPECT_LE(ring.x1 - ring.x0, 8);
    EXPECT_GE(ring.x1 - ring.x0, 6);
}

TEST_F(Kind46, ThePointGlowsFrom012SecondsWhileTheBoltArrives) {
    EXPECT_TRUE(fx.draw({salvo(1)}, 0.5 + 0.109375, 2).empty());
    const std::vector<Quad> glow = fx.draw({salvo(1)}, 0.5 + 0.125, 2);
    ASSERT_FALSE(glow.empty());
    EXPECT_LE((centre_of(glow) - point(0)).length(), 1.5f);
    EXPECT_FALSE(fx.draw({salvo(1)}, 0.5 + 0.125, 1).empty());
}

TEST_F(Kind46, TheMuzzleFlashFollowsTheLatestShotAlongTheBaseAngle) {
    // 0.03 s after the only shot the glow is the flash alone, 8 px along the base angle from S.
    for (float angle : {0.0f, 1.5707964f, 3.1415927f}) {
        const std::vector<Quad> flash = fx.draw({salvo(1, 0.25f, angle)}, 0.53125, 2);
        ASSERT_FALSE(flash.empty()) << angle;
        const Vector2 expected = Vector2(ANCHOR, ANCHOR - 14) + Vector2(std::cos(angle), std::sin(angle)) * 8;
        EXPECT_LE((centre_of(flash) - expected).length(), 1.5f) << angle;
    }
    // 0.1 s after shot 0 the flash is over, unless shot 1 followed 0.05 s after it.
    const auto flashes = [](const std::vector<Quad> &p_quads) {
        return std::count_if(p_quads.begin(), p_quads.end(),
                             [](const Quad &q) { return paintkit::entry_of(q, 0) == 3; });
    };
    EXPECT_EQ(flashes(fx.draw({salvo(1, 0.05f)}, 0.6, 2)), 0);
    EXPECT_GT(flashes(fx.draw({salvo(2, 0.05f)}, 0.6, 2)), 0);
}

} // namespace
