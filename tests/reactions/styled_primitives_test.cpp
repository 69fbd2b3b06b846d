// The styled painters' small figures: element counts, colour order along a streak, the alpha rule and
// hostile arguments.

#include "reactions/styled/styled_primitives.hpp"

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

const Color *const RAMP = paintkit::TEST_RAMP;

using StyledPrimitives = paintkit::PrimitiveFixture;

TEST_F(StyledPrimitives, StreakDotsFadeDownTheRamp) {
    const Vector2 head(50.5f, 40.5f), step(1.5f, -0.5f);
    for (double count : {0.0, 1.9, -7.0}) {
        EXPECT_EQ(quads([&](const EffectSurface &s) { draw_fading_streak(s, RAMP, head, step, count, 0.8); }),
                  (std::vector<Quad>{{50, 40, 1, 1, RAMP[3].r, RAMP[3].g, RAMP[3].b, 0.8f, 0},
                                     {49, 41, 1, 1, RAMP[1].r, RAMP[1].g, RAMP[1].b, float(0.75 * 0.8), 0}}))
            << count;
    }
    std::vector<int> entries;
    for (const Quad &q :
         quads([&](const EffectSurface &s) { draw_fading_streak(s, RAMP, head, step, 10, 1); }))
        entries.push_back(paintkit::ramp_entry(q));
    EXPECT_EQ(entries, (std::vector<int>{3, 3, 2, 2, 2, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(
        quads([&](const EffectSurface &s) { draw_fading_streak(s, RAMP, head, step, 10, -1); }).empty());
}

TEST_F(StyledPrimitives, SpokeWheelIsSpokesThenHub) {
    const Vector2 c(80.5f, 60.5f);
    const std::vector<Quad> hub = quads([&](const EffectSurface &s) {
        fill_ellipse_solid(s, Color(RAMP[3], 0.7f), c, 0.28 * 20, 0.28 * 20);
    });
    EXPECT_EQ(quads([&](const EffectSurface &s) { draw_spoke_wheel(s, 0, RAMP, c, 20, 0.3, 0.7); }), hub);
    const std::vector<Quad> wheel =
        quads([&](const EffectSurface &s) { draw_spoke_wheel(s, 6, RAMP, c, 20, 0.3, 0.7); });
    ASSERT_GT(wheel.size(), hub.size());
    EXPECT_TRUE(std::equal(hub.begin(), hub.end(), wheel.end() - hub.size()));
    for (size_t i = 0; i + hub.size() < wheel.size(); ++i)
        EXPECT_TRUE(paintkit::ramp_entry(wheel[i]) == 1 || paintkit::ramp_entry(wheel[i]) == 2);
    for (double a : {0.0, -1.0, double(NAN)})
        EXPECT_TRUE(
            quads([&](const EffectSurface &s) { draw_spoke_wheel(s, 6, RAMP, c, 20, 0.3, a); }).empty());
}

TEST_F(StyledPrimitives, HostileArgumentsAreBounded) {
    const float w = float(RASTER_WINDOW_PX);
    for (double v : {double(NAN), double(INFINITY), -double(INFINITY), 1e9, -1e9}) {
        const Vector2 f(float(v), 10);
        const std::vector<Quad> out = quads([&](const EffectSurface &s) {
            draw_spoke_wheel(s, 8, RAMP, f, 20, 0, 1);
            draw_spoke_wheel(s, 8, RAMP, Vector2(10, 10), v, 0, 1);
            draw_spoke_wheel(s, 8, RAMP, Vector2(10, 10), 20, v, 1);
            draw_spoke_wheel(s, 8, RAMP, Vector2(10, 10), 20, 0, v);
            draw_fading_streak(s, RAMP, f, Vector2(1, 1), 5, 1);
            draw_fading_streak(s, RAMP, Vector2(10, 10), Vector2(float(v), 1), 5, 1);
            draw_fading_streak(s, RAMP, Vector2(10, 10), Vector2(1, 1), v, 1);
            draw_fading_streak(s, RAMP, Vector2(10, 10), Vector2(1, 1), 5, v);
        });
        SCOPED_TRACE(v);
        EXPECT_LE(out.size(), size_t(40 * (2 * RASTER_WINDOW_PX + 8)));
        for (const Quad &q : out) ASSERT_TRUE(q.x >= -w && q.y >= -w && q.x <= w + 1 && q.y <= w + 1) << q;
    }
}

} // namespace
