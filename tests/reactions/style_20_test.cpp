// Style 20, the orbiting blades: the body count and its bound, the crescent fan's strokes, the window.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"
#include "reactions/styled/style_routines.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

// Each test sets fields of the shared setup, turns them into a draw context on the target's
// surface, paints, and checks the quads the target hands back. The setup keeps its values between
// paints within a test, so a context has to be built after the fields it depends on are set.
class Style20 : public paintkit::StyleStrikeFixture {
protected:
    Style20() {
        // With no delay, elapsed is also the time since the strike.
        setup.delay = 0;
        setup.radius = 40;
        setup.spread = 1;
    }
    // The glow's core discs, one per body (colour 3 at level 10).
    size_t bodies(double p_interval) {
        setup.interval = p_interval;
        setup.layer = 2;
        setup.elapsed = 1;
        const StyleDrawContext sdc = setup.on(target.surface);
        // The lambda ignores the surface it is given because the context already carries the
        // target's.
        const std::vector<Quad> quads = target.quads([&](const EffectSurface &) { paint_style_20(sdc); });
        return paintkit::blob_count(in_colour(quads, 3), 1);
    }
    std::vector<Quad> in_colour(const std::vector<Quad> &p_quads, int p_colour) const {
        std::vector<Quad> out;
        for (const Quad &q : p_quads)
            if (colour(q) == p_colour) out.push_back(q);
        return out;
    }
};

TEST_F(Style20, BodyCountFollowsTheIntervalWithinBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // (strike interval, bodies)
    for (const auto &[interval, n] :
         {std::pair<double, size_t>{0, 1}, {0.9, 1}, {-1, 1}, {nan, 1}, {2.9, 2}, {3, 3}}) {
        EXPECT_EQ(bodies(interval), n) << interval;
    }
    // A huge interval is held to the most bodies a style draws.
    setup.layer = 1;
    setup.elapsed = 1;
    setup.interval = 1e30;
    const StyleDrawContext huge = setup.on(target.surface);
    const std::vector<Quad> held = target.quads([&](const EffectSurface &) { paint_style_20(huge); });
    setup.interval = MAX_STYLE_ELEMENTS;
    const StyleDrawContext most = setup.on(target.surface);
    // Comparing the whole quad lists shows that 1e30 draws exactly what the limit itself draws,
    // without counting bodies on this layer.
    EXPECT_EQ(held, target.quads([&](const EffectSurface &) { paint_style_20(most); }));
}

TEST_F(Style20, CrescentFanStrokes) {
    const StylePalette &pal = palette;
    // (radius, strokes): at least 8 + 1, else trunc(2.2 r) + 1; the outer end of each in colour 3.
    for (const auto &[r, strokes] : {std::pair<double, size_t>{3, 9}, {21, 47}}) {
        // The init capture copies r because C++17 lambdas cannot capture a structured binding by
        // name.
        const std::vector<Quad> quads = target.quads([&, r = r](const EffectSurface &p_s) {
            draw_crescent_fan(p_s, pal.colours, Vector2(100.5f, 100.5f), 0.3, r, 4, 1);
        });
        EXPECT_EQ(in_colour(quads, 3).size(), strokes) << r;
        EXPECT_EQ(in_colour(quads, 1).size(), strokes) << r;
    }
    // A negative last argument must draw nothing, even at a radius that otherwise gives 47
    // strokes.
    EXPECT_TRUE(target
                    .quads([&](const EffectSurface &p_s) {
                        draw_crescent_fan(p_s, pal.colours, Vector2(100.5f, 100.5f), 0.3, 21, 4, -0.5);
                    })
                    .empty());
}

TEST_F(Style20, OrbitsFromTheStartAndFadesWithTheLife) {
    setup.life = 3;
    setup.interval = 2;
    for (int32_t layer : {0, 1, 2, 5}) {
        setup.layer = layer;
        // Both ends of the life are already empty: the start at 0 and the end at 3.
        for (double t : {0.0, 3.0}) {
            setup.elapsed = t;
            const StyleDrawContext sdc = setup.on(target.surface);
            EXPECT_TRUE(target.quads([&](const EffectSurface &) { paint_style_20(sdc); }).empty()) << t;
        }
        // The loop above leaves elapsed at 3, so it is moved back inside the life.
        setup.elapsed = 1;
        const StyleDrawContext sdc = setup.on(target.surface);
        EXPECT_FALSE(target.quads([&](const EffectSurface &) { paint_style_20(sdc); }).empty()) << layer;
    }
}

} // namespace
