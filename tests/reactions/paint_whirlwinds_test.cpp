// The whirlwinds beyond the property suite: how many a param gives, the trail, a radius too small for the
// orbit ring, nothing at the start, and the glow for any other layer value.

#include "painter_kit.hpp"

#include "reactions/painters_24_31.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields winds(float p_param, float p_radius = 40) {
    Fields f;
    f.kind = 24;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = p_radius;
    f.spread = 2;
    f.param = p_param;
    f.life = 10;
    return f;
}

size_t solid_of_entry(const std::vector<Quad> &p_quads, int p_entry) {
    return size_t(std::count_if(p_quads.begin(), p_quads.end(), [&](const Quad &q) {
        return q.level == 0 && paintkit::entry_of(q, 0) == p_entry;
    }));
}

class Kind24 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind24, AParamGivesItsWholeNumberOfWhirlwinds) {
    // On the ground each whirlwind has a 13-pixel trail: 5 in entry 2 and 8 in entry 1, all solid.
    EXPECT_EQ(solid_of_entry(fx.draw({winds(1)}, 1, 0), 2), 5u);
    EXPECT_EQ(solid_of_entry(fx.draw({winds(1)}, 1, 0), 1), 8u);
    EXPECT_EQ(solid_of_entry(fx.draw({winds(2.9f)}, 1, 0), 2), 10u);
    // None for 0.5, 0 and -1: the ground's orbit ring, no top, the wide glow alone.
    const std::vector<Quad> ring = fx.draw({winds(0)}, 1, 0);
    const std::vector<Quad> wide = fx.draw({winds(0)}, 1, 2);
    ASSERT_FALSE(ring.empty());
    for (const Quad &q : ring) EXPECT_EQ(paintkit::entry_of(q, 0), 1) << q;
    for (float param : {0.5f, -1.0f, NAN, -1e30f}) {
        EXPECT_EQ(fx.draw({winds(param)}, 1, 0), ring) << param;
        EXPECT_TRUE(fx.draw({winds(param)}, 1, 1).empty()) << param;
        EXPECT_EQ(fx.draw({winds(param)}, 1, 2), wide) << param;
    }
    // A huge param draws 64.
    EXPECT_EQ(solid_of_entry(fx.draw({winds(1e30f)}, 1, 0), 2), 5u * 64);
}

TEST_F(Kind24, WithoutARadiusTheWideGlowIsOnePixel) {
    EXPECT_TRUE(fx.draw({winds(0, 0.5f)}, 1, 0).empty());
    const std::vector<Quad> glow = fx.draw({winds(0, 0)}, 1, 2);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(glow[0].x, ANCHOR);
    EXPECT_EQ(glow[0].y, ANCHOR);
    EXPECT_EQ(glow[0].w, 1);
    EXPECT_EQ(glow[0].level, 8);
}

TEST_F(Kind24, DrawsNothingVisibleAtTheStart) {
    for (int layer : {0, 1, 2})
        EXPECT_EQ(paintkit::visible_count(fx.draw({winds(3)}, 0, layer)), 0u) << layer;
}

TEST(Kind24Native, EveryOtherLayerIsTheGlow) {
    paintkit::NativePainter p;
    ResEffect rec;
    rec.kind = 24;
    rec.radius = 40;
    rec.spread = 2;
    rec.param = 3;
    rec.life = 10;
    const std::vector<Quad> glow = p.paint(paint_kind_24, rec, 1, 2);
    EXPECT_FALSE(glow.empty());
    for (int layer : {3, -1}) EXPECT_EQ(p.paint(paint_kind_24, rec, 1, layer), glow) << layer;
}

} // namespace
