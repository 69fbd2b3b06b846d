// Style set D's orbiting and held figures: the body and crystal counts that follow the interval, the orbit
// collapsed onto the anchor, the crystals' two ramps, the hold clocks, the shell's shards and their
// windows on every layer.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class StyleSetDHeld : public ::testing::Test {
protected:
    StyleSetDHeld() {
        setup.palette = &palette;
        setup.radius = 40;
        setup.spread = 1.5;
        setup.interval = 3;
        setup.life = 3;
    }
    std::vector<Quad> draw(StylePainter p_paint, int32_t p_layer, double p_t) {
        setup.layer = p_layer;
        setup.elapsed = p_t;
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { p_paint(sdc); });
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }
    static size_t sized(const std::vector<Quad> &p_quads, float p_w, float p_h) {
        size_t n = 0;
        for (const Quad &q : p_quads) n += q.w == p_w && q.h == p_h;
        return n;
    }
    static bool finite(const std::vector<Quad> &p_quads) {
        for (const Quad &q : p_quads)
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.w) || !std::isfinite(q.h) ||
                !(q.a > 0 && q.a <= 1))
                return false;
        return true;
    }

    // Style 2's frame and cap, the only colours outside the palette.
    static bool is_body_grey(const Quad &p_q) {
        return (p_q.r == 0.08f && p_q.g == 0.1f && p_q.b == 0.1f) ||
               (p_q.r == 0.35f && p_q.g == 0.37f && p_q.b == 0.37f);
    }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(StyleSetDHeld, WindowsOnEveryLayer) {
    // Orbits end with the life (3 s), holds 0.5 or 0.6 s after the hold time (1.5 s).
    const std::pair<StylePainter, double> windows[] = {{paint_style_2, 3},
                                                       {paint_style_33, 3},
                                                       {paint_style_7, 2},
                                                       {paint_style_24, 2},
                                                       {paint_style_28, 2.1}};
    for (const auto &[paint, end] : windows) {
        for (int32_t layer : {0, 1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "end " << end << " layer " << layer);
            EXPECT_TRUE(draw(paint, layer, -0.1).empty());
            EXPECT_TRUE(draw(paint, layer, 0).empty());
            EXPECT_TRUE(draw(paint, layer, end).empty());
            EXPECT_TRUE(draw(paint, layer, end + 0.5).empty());
            const std::vector<Quad> mid = draw(paint, layer, 0.75);
            EXPECT_FALSE(mid.empty());
            for (const Quad &q : mid) EXPECT_TRUE(colour(q) >= 0 || is_body_grey(q)) << q;
        }
        EXPECT_EQ(draw(paint, 2, 0.75), draw(paint, 7, 0.75));
    }
}

// The count follows the interval: at least one, trunc below the cap, never more than 64.
TEST_F(StyleSetDHeld, OrbitCountsFollowTheIntervalBounded) {
    const std::pair<double, size_t> counts[] = {{0, 1},
                                                {0.5, 1},
                                                {-1, 1},
                                                {NaN, 1},
                                                {1, 1},
                                                {2.7, 2},
                                                {3.9, 3},
                                                {1e30, 64},
                                                {64.5, 64},
                                                {-1e30, 1},
                                                {std::numeric_limits<double>::infinity(), 64}};
    setup.radius = 200;
    for (const auto &[interval, n] : counts) {
        SCOPED_TRACE(interval);
        setup.interval = interval;
        // Style 2: one 11 x 15 frame per body; style 33: one 7 x 1 ground bar per crystal.
        const std::vector<Quad> bodies = draw(paint_style_2, 1, 0.75);
        EXPECT_EQ(sized(bodies, 11, 15), n);
        EXPECT_TRUE(finite(bodies));
        const std::vector<Quad> bars = draw(paint_style_33, 0, 0.75);
        EXPECT_EQ(sized(bars, 7, 1), n);
        EXPECT_TRUE(finite(bars));
    }
}

// A radius of 0 stacks every body on the point 12 px above the anchor and draws no ground ring.
TEST_F(StyleSetDHeld, ZeroRadiusStacksTheOrbitAboveTheAnchor) {
    setup.radius = 0;
    setup.interval = 3;
    const std::vector<Quad> top = draw(paint_style_2, 1, 0.75);
    ASSERT_EQ(sized(top, 11, 15), 3u);
    for (const Quad &q : top) {
        if (q.w != 11 || q.h != 15) continue;
        EXPECT_EQ(std::make_pair(q.x, q.y), std::make_pair(paintkit::ANCHOR - 5, paintkit::ANCHOR - 19));
    }
    for (StylePainter paint : {paint_style_2, paint_style_33}) {
        const std::vector<Quad> ground = draw(paint, 0, 0.75);
        EXPECT_FALSE(ground.empty());
        // Ring colour 1 never appears except as style 33's 5 x 1 second bar.
        for (const Quad &q : ground) EXPECT_TRUE(colour(q) != 1 || (q.w == 5 && q.h == 1)) << q;
    }
}

TEST_F(StyleSetDHeld, EvenCrystalsInTheFirstRampOddInTheSecond) {
    setup.interval = 4;
    setup.radius = 60;
    std::multiset<int> bars;
    for (const Quad &q : draw(paint_style_33, 0, 0.75))
        if (q.w == 7 && q.h == 1) bars.insert(colour(q));
    EXPECT_EQ(bars, (std::multiset<int>{2, 2, 6, 6}));
    std::set<int> glow;
    for (const Quad &q : draw(paint_style_33, 2, 0.75)) glow.insert(colour(q));
    EXPECT_EQ(glow, (std::set<int>{2, 6}));
}

// A hold of 0 or less fades at once: the swarm is gone 0.5 s in, the columns have burnt down from the
// first frame, the shell shows its shards from the start.
TEST_F(StyleSetDHeld, HoldsOfZeroOrLessEndEarly) {
    for (double hold : {0.0, -1.0}) {
        SCOPED_TRACE(hold);
        setup.spread = hold;
        for (int32_t layer : {0, 1, 2}) {
            EXPECT_TRUE(draw(paint_style_24, layer, 0.5).empty());
            EXPECT_TRUE(draw(paint_style_24, layer, 0.75).empty());
        }
    }
    setup.spread = 0;
    EXPECT_FALSE(draw(paint_style_24, 1, 0.2).empty());
    // Columns past their rise: 11 and 14 px high, burnt to 65 % at once.
    std::set<float> heights;
    for (const Quad &q : draw(paint_style_28, 1, 0.5625))
        if (q.w == 3 && colour(q) == 6) heights.insert(q.h);
    EXPECT_FALSE(heights.empty());
    for (float h : heights) EXPECT_TRUE(std::abs(h - 7.15f) < 1e-4f || std::abs(h - 9.1f) < 1e-4f) << h;
    setup.spread = 3;
    heights.clear();
    for (const Quad &q : draw(paint_style_28, 1, 0.75))
        if (q.w == 3 && colour(q) == 6) heights.insert(q.h);
    for (float h : heights) EXPECT_GT(h, 9.5f);
}

// 0.4 s before the hold ends the shell breaks: the frame is the unbroken one with six shards of seven
// core pixels and sixteen barb pixels after it.
TEST_F(StyleSetDHeld, ShellBreaksIntoShardsBeforeTheHoldEnds) {
    // Both flicker alike; only the shards tell them apart.
    setup.spread = 1.65;
    const std::vector<Quad> whole = draw(paint_style_7, 1, 1.2);
    setup.spread = 1.5;
    const std::vector<Quad> broken = draw(paint_style_7, 1, 1.2);
    ASSERT_EQ(broken.size(), whole.size() + 6 * (7 + 16));
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), broken.begin()));
    std::multiset<int> shard_colours;
    for (size_t i = whole.size(); i < broken.size(); ++i) {
        EXPECT_EQ(std::make_pair(broken[i].w, broken[i].h), std::make_pair(1.0f, 1.0f));
        shard_colours.insert(colour(broken[i]));
    }
    EXPECT_EQ(shard_colours.count(3), 42u);
    EXPECT_EQ(shard_colours.count(2), 6u * 6);
    EXPECT_EQ(shard_colours.count(1), 6u * 10);
}

} // namespace
