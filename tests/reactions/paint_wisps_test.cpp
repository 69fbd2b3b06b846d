// The circling wisps beyond the property suite: no hash, which wisp dives to which strike, the weight of a
// dive at its strike, a radius of 0 and too few wisps.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields wisps(float p_param, float p_count = 0, float p_radius = 40) {
    Fields f;
    f.kind = 31;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = p_radius;
    f.spread = 2;
    f.param = p_param;
    f.life = 10;
    f.delay = 0.5;
    f.interval = 0.5;
    f.count = p_count;
    f.mode = 1;
    return f;
}

// The centre pixel of a wisp's head: entry 3, 1 x 1, at alpha 1.
bool head_at(const std::vector<Quad> &p_quads, float p_x, float p_y) {
    for (const Quad &q : p_quads)
        if (q.x == p_x && q.y == p_y && q.w == 1 && paintkit::entry_of(q, 0) == 3 && q.a == 1) return true;
    return false;
}

class Kind31 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind31, UsesNoHash) {
    for (int layer : {0, 1, 2}) {
        Fields other = wisps(4);
        other.seed = 999;
        EXPECT_EQ(fx.draw({other}, 1.25, layer), fx.draw({wisps(4)}, 1.25, layer)) << layer;
    }
}

TEST_F(Kind31, WispsDiveToTheStrikesTheyServe) {
    // Five wisps and strikes 0.5 s apart: 0.1 s after strike 7 wisp 2 sits 6 px above its point (strike 2
    // is no longer among the four recent ones).
    const double e = 0.5 + 7 * 0.5 + 0.1;
    const std::vector<Quad> top = fx.draw({wisps(5, 10)}, e, 1);
    const Vector2 p7(kit::call(fx.fx, "strike_at", 1, 7));
    EXPECT_TRUE(head_at(top, std::floor(p7.x), std::floor(p7.y - 6)));
    // With one wisp every strike is its own.
    const std::vector<Quad> one = fx.draw({wisps(1, 10)}, 0.5 + 3 * 0.5 + 0.1, 1);
    const Vector2 p3(kit::call(fx.fx, "strike_at", 1, 3));
    EXPECT_TRUE(head_at(one, std::floor(p3.x), std::floor(p3.y - 6)));
}

TEST_F(Kind31, WithoutARadiusTheOrbitsCollapseAboveTheAnchor) {
    // The head bobs 5 px about 20 px above the anchor; no anchor ring is drawn.
    const std::vector<Quad> top = fx.draw({wisps(3, 0, 0)}, 1, 1);
    ASSERT_FALSE(top.empty());
    for (const Quad &q : top) {
        if (!(paintkit::entry_of(q, 0) == 3 && q.a == 1)) continue;
        EXPECT_EQ(q.x, ANCHOR);
        EXPECT_GE(q.y, ANCHOR - 26);
        EXPECT_LE(q.y, ANCHOR - 15);
    }
    EXPECT_TRUE(fx.draw({wisps(3, 0, 0)}, 1, 0).empty());
}

TEST_F(Kind31, BelowOneWispOnlyTheGroundRingsShow) {
    for (float param : {0.5f, 0.0f, -2.0f, NAN}) {
        EXPECT_TRUE(fx.draw({wisps(param, 5)}, 1, 1).empty()) << param;
        EXPECT_TRUE(fx.draw({wisps(param, 5)}, 1, 2).empty()) << param;
        EXPECT_FALSE(fx.draw({wisps(param, 5)}, 1, 0).empty()) << param;
    }
    EXPECT_TRUE(fx.draw({wisps(3)}, 0, 1).empty());
}

} // namespace
