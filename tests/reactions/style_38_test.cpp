// Style 38, the rift with eye: where the rift and the hole stand, its tendril count and the bound on it,
// and its window.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"
#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class Style38 : public paintkit::StyleStrikeFixture {};

TEST_F(Style38, RiftAndHoleStandBesideTheAnchor) {
    // At the strike the eye is a flat line of 37 pixels on the rift point, 22 px right of and 20 px above
    // the anchor (200.5, 200.5), rounded.
    std::set<float> line;
    for (const Quad &q : draw(paint_style_38, 1, 0))
        if (colour(q) == 3 && q.w == 1 && q.h == 1) {
            EXPECT_EQ(q.y, 181) << q;
            line.insert(q.x);
        }
    EXPECT_EQ(line.size(), 37u);
    EXPECT_EQ(*line.begin(), 223 - 18);
    EXPECT_EQ(*line.rbegin(), 223 + 18);
    // The hole is centred 22 px right of the anchor at its height.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Quad &q : draw(paint_style_38, 0, 0.3)) {
        if (!(q.r == 0.01f && q.g == 0 && q.b == 0.03f)) continue;
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x + q.w);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y + q.h);
    }
    EXPECT_NEAR((x0 + x1) / 2, 222.5f, 1);
    EXPECT_NEAR((y0 + y1) / 2, 200.5f, 1);
}

TEST_F(Style38, TendrilCountIsBounded) {
    const auto top = [&](double p_interval) {
        setup.interval = p_interval;
        return draw(paint_style_38, 1, 0.2);
    };
    const std::vector<Quad> three = top(3);
    for (double interval : {0.0, 2.9, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(top(interval), three) << interval;
    EXPECT_NE(top(4), three);
    const std::vector<Quad> most = top(64);
    EXPECT_EQ(top(1e30), most);
    EXPECT_EQ(top(std::numeric_limits<double>::infinity()), most);
}

TEST_F(Style38, Window) {
    for (int32_t layer : {0, 1, 2, 5}) {
        EXPECT_TRUE(draw(paint_style_38, layer, -0.01).empty()) << layer;
        EXPECT_TRUE(draw(paint_style_38, layer, 1.5 + 1e-9).empty()) << layer;
    }
    EXPECT_EQ(draw(paint_style_38, 5, 0.2), draw(paint_style_38, 2, 0.2));
    EXPECT_FALSE(draw(paint_style_38, 2, 0.2).empty());
    // From 1.1 s the top is empty while the ground fades on.
    EXPECT_TRUE(draw(paint_style_38, 1, 1.15).empty());
    EXPECT_FALSE(draw(paint_style_38, 0, 1.15).empty());
}

} // namespace
