// Style set D's strike painters that fly and dash: the bird, dot, trail and pulse counts that follow the
// record's interval and spread, the feather streak's barbs, style 18's wave across its path and their
// windows on every layer.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double HUGE_VALUE = 1e30;

class StyleSetDMoving : public ::testing::Test {
protected:
    StyleSetDMoving() {
        setup.palette = &palette;
        setup.delay = 0.5;
        setup.radius = 40;
        setup.spread = 60;
        setup.interval = 3;
    }
    std::vector<Quad> draw(StylePainter p_paint, int32_t p_layer, double p_sd) {
        setup.layer = p_layer;
        setup.elapsed = setup.delay + p_sd;
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { p_paint(sdc); });
    }
    std::vector<Quad> sized(const std::vector<Quad> &p_quads, float p_w, float p_h, int p_colour) const {
        std::vector<Quad> out;
        for (const Quad &q : p_quads)
            if (q.w == p_w && q.h == p_h && colour(q) == p_colour) out.push_back(q);
        return out;
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(StyleSetDMoving, WindowsOnEveryLayer) {
    setup.interval = 0; // style 34 has no wind-up
    const std::pair<StylePainter, double> windows[] = {
        {paint_style_1, 0.8}, {paint_style_9, 1.0}, {paint_style_18, 0.9}, {paint_style_34, 2.3}};
    for (const auto &[paint, end] : windows) {
        for (int32_t layer : {0, 1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "end " << end << " layer " << layer);
            EXPECT_TRUE(draw(paint, layer, -0.25).empty());
            EXPECT_TRUE(draw(paint, layer, end).empty());
            EXPECT_TRUE(draw(paint, layer, end + 1).empty());
            for (const Quad &q : draw(paint, layer, 0.1)) EXPECT_GE(colour(q), 0) << q;
        }
        EXPECT_FALSE(draw(paint, 0, 0.1).empty());
        EXPECT_FALSE(draw(paint, 1, 0.1).empty());
        EXPECT_FALSE(draw(paint, 2, 0.1).empty());
        EXPECT_EQ(draw(paint, 2, 0.1), draw(paint, 5, 0.1));
    }
}

// One 9 x 5 body per bird: at least six, one more per 2/3 of interval, never more than 64.
TEST_F(StyleSetDMoving, BirdCountsFollowTheIntervalBounded) {
    const std::pair<double, size_t> birds[] = {{0, 6}, {4, 6},  {-1, 6},          {NaN, 6},
                                               {5, 7}, {8, 12}, {HUGE_VALUE, 64}, {-HUGE_VALUE, 6}};
    for (const auto &[interval, n] : birds) {
        setup.interval = interval;
        EXPECT_EQ(sized(draw(paint_style_1, 1, 0.2), 9, 5, 0).size(), n) << interval;
    }
}

// Dots every 3 px along the dash, at least four, none below a 2 px dash, at most 513.
TEST_F(StyleSetDMoving, TrailCountsFollowTheSpreadBounded) {
    const std::pair<double, size_t> dots[] = {{1.9, 0}, {2, 4}, {11.99, 4}, {12, 5}, {-1, 0}, {NaN, 0}};
    for (const auto &[spread, n] : dots) {
        SCOPED_TRACE(spread);
        setup.spread = spread;
        EXPECT_EQ(sized(draw(paint_style_9, 0, 0.05), 3, 3, 1).size(), n);
        const std::vector<Quad> trail = draw(paint_style_18, 0, 0.05);
        EXPECT_EQ(sized(trail, 3, 3, 1).size() + sized(trail, 3, 3, 2).size(), n);
        if (n == 0) {
            for (int32_t layer : {0, 1, 2}) {
                EXPECT_TRUE(draw(paint_style_9, layer, 0.05).empty());
                EXPECT_TRUE(draw(paint_style_18, layer, 0.05).empty());
            }
        }
    }
    setup.spread = HUGE_VALUE;
    for (int32_t layer : {0, 1, 2}) {
        EXPECT_LE(draw(paint_style_9, layer, 0.05).size(), 4000u);
        EXPECT_LE(draw(paint_style_18, layer, 0.05).size(), 4000u);
    }
}

// Six pulses and notes at most; none, and nothing at all, below one.
TEST_F(StyleSetDMoving, NotePulsesHeldToSix) {
    setup.delay = 1.5;
    auto stems = [&](double p_interval) {
        setup.interval = p_interval;
        // Even notes in the first ramp, odd ones in the second.
        const std::vector<Quad> top = draw(paint_style_34, 1, -0.3);
        return sized(top, 1, 6, 3).size() + sized(top, 1, 6, 7).size();
    };
    const std::pair<double, size_t> pulses[] = {{0.9, 0}, {-1, 0}, {NaN, 0}, {1, 1},
                                                {3.5, 3}, {6, 6},  {7, 6},   {HUGE_VALUE, 6}};
    for (const auto &[interval, n] : pulses) EXPECT_EQ(stems(interval), n) << interval;
    setup.interval = 0;
    EXPECT_TRUE(draw(paint_style_34, 0, -0.3).empty());
    // The beam widens by 4 px per pulse and stops growing at six.
    auto beam_width = [&](double p_interval) {
        setup.interval = p_interval;
        float lo = 1e9f, hi = -1e9f;
        for (const Quad &q : draw(paint_style_34, 1, 0.15)) {
            if (q.y > paintkit::ANCHOR - 100) continue;
            lo = std::min(lo, q.x);
            hi = std::max(hi, q.x + q.w);
        }
        return hi - lo;
    };
    EXPECT_GT(beam_width(6), beam_width(2));
    EXPECT_EQ(beam_width(7), beam_width(6));
    EXPECT_EQ(beam_width(HUGE_VALUE), beam_width(6));
}

// The barbs stand off by (sin, cos) of the angle: along the spine's own line at pi / 4, across it at 0 and
// +-pi / 2.
TEST_F(StyleSetDMoving, FeatherStreakBarbsStandOffBySinCos) {
    const Vector2 at(100.5f, 100.5f);
    auto streak = [&](double p_angle) {
        return target.quads([&](const EffectSurface &p_s) {
            draw_feather_streak(p_s, palette.colours, at, p_angle, 10, 3, 1);
        });
    };
    const std::vector<Quad> diagonal = streak(EFFECT_PI / 4);
    ASSERT_GT(diagonal.size(), 10u);
    for (const Quad &q : diagonal) EXPECT_LE(std::abs(q.x - q.y), 1.0f) << q;
    const std::pair<double, bool> across[] = {{0, true}, {EFFECT_PI / 2, false}, {-EFFECT_PI / 2, false}};
    for (const auto &[angle, horizontal] : across) {
        SCOPED_TRACE(angle);
        size_t off_spine = 0, barbs = 0;
        for (const Quad &q : streak(angle)) {
            if (colour(q) == 3) continue;
            ++barbs;
            off_spine += horizontal ? q.y != 100 : q.x != 100;
        }
        EXPECT_GT(barbs, 0u);
        EXPECT_EQ(off_spine, barbs);
    }
}

// Along an angle of 0 the side vector is (0, -1): the trail's dots swing above and below the path.
TEST_F(StyleSetDMoving, Style18TrailWavesAcrossThePath) {
    setup.spread = 9;
    std::vector<std::pair<float, float>> dots;
    for (const Quad &q : draw(paint_style_18, 0, 0.05))
        if (q.w == 3 && q.h == 3) dots.emplace_back(q.x, q.y);
    const float a = paintkit::ANCHOR;
    const std::vector<std::pair<float, float>> expected = {
        {a - 1, a - 1}, {a + 2, a}, {a + 5, a - 3}, {a + 8, a - 1}};
    EXPECT_EQ(dots, expected);
}

} // namespace
