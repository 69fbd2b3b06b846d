// Style set E's line-of-fire painters (12, 14, 25): their windows and mirror symmetry, the counts taken
// from the interval (bounded for any value), the cone's half-angle and the phases of each layer.

#include "reactions/styled/style_set_e.hpp"
#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/styled/style_routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Quad;

namespace {

class LineOfFire : public ::testing::Test {
protected:
    LineOfFire() {
        setup.palette = &palette;
        setup.delay = 0.5;
        setup.spread = 1;
        setup.interval = 3;
    }
    std::vector<Quad> at_strike(int32_t p_style, int32_t p_layer, double p_s) {
        setup.layer = p_layer;
        setup.elapsed = setup.delay + p_s;
        const StyleDrawContext sdc = setup.on(target.surface);
        const StylePainter paint =
            p_style == 12 ? paint_style_12 : (p_style == 14 ? paint_style_14 : paint_style_25);
        return target.quads([&](const EffectSurface &) { paint(sdc); });
    }
    std::vector<Quad> all_layers(int32_t p_style, double p_s) {
        std::vector<Quad> out;
        for (int32_t layer : {0, 1, 2}) {
            const std::vector<Quad> q = at_strike(p_style, layer, p_s);
            out.insert(out.end(), q.begin(), q.end());
        }
        return out;
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }
    size_t count(const std::vector<Quad> &p_quads, int p_colour, int32_t p_level = -1) const {
        size_t n = 0;
        for (const Quad &q : p_quads) n += colour(q) == p_colour && (p_level < 0 || q.level == p_level);
        return n;
    }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

// The box round the visible quads.
paintkit::Box bounds(const std::vector<Quad> &p_quads) {
    paintkit::Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Quad &q : p_quads) {
        if (!q.visible()) continue;
        b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x + q.w), std::max(b.y1, q.y + q.h)};
    }
    return b;
}

TEST_F(LineOfFire, WindowsAndMirrorImages) {
    const struct {
        int32_t style;
        double end, reach;
    } windows[] = {{12, 1.5, 70}, {14, 1.5, 80}, {25, 1.6, 40}};
    for (const auto &w : windows) {
        EXPECT_TRUE(all_layers(w.style, -0.01).empty()) << w.style;
        EXPECT_TRUE(all_layers(w.style, w.end).empty()) << w.style;
        EXPECT_FALSE(all_layers(w.style, w.end - 0.1).empty()) << w.style;
        // Fired along 0 the figures reach out to the right; along pi they mirror about the anchor's column.
        // Only the figures fired along the angle mirror: hashed jitter, the bolts' landing marks and the
        // motes do not.
        for (double s : w.style == 25 ? std::vector<double>{0.1} : std::vector<double>{0.1, 0.3}) {
            setup.base_angle = 0;
            const paintkit::Box right = bounds(all_layers(w.style, s));
            setup.base_angle = EFFECT_PI;
            const paintkit::Box left = bounds(all_layers(w.style, s));
            EXPECT_NEAR(right.x1 - ANCHOR, ANCHOR - left.x0, 1.5) << w.style << " at " << s;
            EXPECT_NEAR(right.x0 - ANCHOR, ANCHOR - left.x1, 1.5) << w.style << " at " << s;
            if (s == 0.3) {
                EXPECT_GE(right.x1 - ANCHOR, w.reach) << w.style;
            }
        }
        setup.base_angle = 0;
    }
}

TEST_F(LineOfFire, Style12TakesOneToThreeBeamsFromTheInterval) {
    const auto top = [&](double p_interval) {
        setup.interval = p_interval;
        return at_strike(12, 1, 0.1);
    };
    const std::vector<Quad> one = top(1), two = top(2), three = top(3);
    for (double interval : {0.0, -4.0, 1.99, double(NAN), -1e30}) EXPECT_EQ(top(interval), one) << interval;
    EXPECT_EQ(top(2.9), two);
    for (double interval : {3.5, 1e6, 1e30}) EXPECT_EQ(top(interval), three) << interval;
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    // Param widens the beams' far ends.
    setup.interval = 1;
    setup.param = 1;
    EXPECT_NE(at_strike(12, 1, 0.1), one);
}

TEST_F(LineOfFire, Style12GroundAndGlowPhases) {
    // At the strike no scorch and no crack: nothing in colour 0.
    EXPECT_EQ(count(at_strike(12, 0, 0), 0), 0u);
    EXPECT_GT(count(at_strike(12, 0, 0.2), 0), 0u);
    // Ember feet (colour 4, one per shown ember): none before 0.2 s, all sixteen from 0.45 s to the end.
    EXPECT_EQ(count(at_strike(12, 0, 0.19), 4), 0u);
    for (double s : {0.45, 1.0, 1.45}) EXPECT_EQ(count(at_strike(12, 0, s), 4), 16u) << s;
    // Their heads cool from colour 3 to 2 at heat 0.5 (s = 0.75) and are gone by 1.3 s.
    const auto heads = [&](double p_s, int p_colour) {
        size_t n = 0;
        for (const Quad &q : at_strike(12, 0, p_s)) n += colour(q) == p_colour && q.w == 1 && q.h == 1;
        return n;
    };
    EXPECT_GE(heads(0.7, 3), 16u);
    EXPECT_EQ(heads(1.3, 3) + heads(1.3, 2), 0u);
    EXPECT_TRUE(at_strike(12, 2, 0.4).empty());
    EXPECT_FALSE(at_strike(12, 2, 0.1).empty());
    EXPECT_EQ(at_strike(12, 5, 0.1), at_strike(12, 2, 0.1));
}

TEST_F(LineOfFire, Style14ConeWidensToItsLimit) {
    const auto layers = [&](double p_spread, double p_s) {
        setup.spread = p_spread;
        return all_layers(14, p_s);
    };
    // Below 0.6 the half-angle is 0.3.
    for (double spread : {0.0, -3.0, 0.59, double(NAN)})
        EXPECT_EQ(layers(spread, 0.3), layers(0.6, 0.3)) << spread;
    // The scorch ellipses (colour 0 at level 8, seen after the ring wave) stop widening at spread 1.8 while
    // the rest keeps spreading.
    const auto scorch = [&](double p_spread) {
        setup.spread = p_spread;
        std::vector<Quad> out;
        for (const Quad &q : at_strike(14, 0, 0.5))
            if (colour(q) == 0 && q.level == 8) out.push_back(q);
        return out;
    };
    EXPECT_EQ(scorch(2.4), scorch(1.8));
    EXPECT_NE(scorch(1.2), scorch(1.8));
    setup.spread = 1.8;
    const std::vector<Quad> ground = at_strike(14, 0, 0.5);
    setup.spread = 2.4;
    EXPECT_NE(at_strike(14, 0, 0.5), ground);
    // No cone ellipse and no crack at the strike; the glow is empty from 0.5 s.
    // At the strike the ground is the ring wave alone.
    setup.layer = 0;
    setup.elapsed = setup.delay;
    const StyleDrawContext sdc = setup.on(target.surface);
    const std::vector<Quad> wave = target.quads([&](const EffectSurface &) {
        draw_ring_wave(sdc, palette.colours, sdc.anchor, 0, 0.26, 4, 40, 3, 1, 2.2);
    });
    EXPECT_FALSE(wave.empty());
    EXPECT_EQ(at_strike(14, 0, 0), wave);
    EXPECT_TRUE(at_strike(14, 2, 0.5).empty());
    EXPECT_FALSE(at_strike(14, 2, 0.25).empty());
}

TEST_F(LineOfFire, Style25BoltCountIsBounded) {
    const auto top = [&](double p_interval) {
        setup.interval = p_interval;
        return at_strike(25, 1, 0.2);
    };
    const std::vector<Quad> four = top(4);
    for (double interval : {0.0, -1.0, 3.9, double(NAN), -1e30}) EXPECT_EQ(top(interval), four) << interval;
    EXPECT_EQ(top(7.9), top(7));
    EXPECT_NE(top(7), four);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Quad> most = top(1e30);
    EXPECT_EQ(most, top(MAX_FOUNTAIN_BOLTS));
    EXPECT_EQ(top(1e6), most);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_NE(most, top(MAX_FOUNTAIN_BOLTS - 1));
    // With no interval and no spread the four bolts fly along one line: the same spot, their trails
    // alternating the two ramps, so the fountain looks like one bolt of each.
    setup.interval = 0;
    setup.spread = 0;
    // Their glow discs (level 10) lie four deep.
    const std::vector<Quad> glow = at_strike(25, 2, 0.2);
    size_t discs = 0;
    for (const Quad &q : glow) {
        if (q.level != 10) continue;
        ++discs;
        EXPECT_EQ(std::count(glow.begin(), glow.end(), q) % 4, 0) << q;
    }
    EXPECT_GT(discs, 0u);
    size_t ramp_a = 0, ramp_b = 0;
    for (const Quad &q : at_strike(25, 1, 0.2)) {
        ramp_a += colour(q) >= 0 && colour(q) < 4;
        ramp_b += colour(q) >= 4;
    }
    EXPECT_GT(ramp_a, 0u);
    EXPECT_GT(ramp_b, 0u);
    // A fan up to a spread of 3, a ring above.
    setup.interval = 4;
    setup.spread = 3;
    const std::vector<Quad> fan = at_strike(25, 1, 0.2);
    setup.spread = 3.01;
    EXPECT_NE(at_strike(25, 1, 0.2), fan);
    // The bolts and their glows are gone at 0.6 s; the glow ring at 0.4 s; the marks twinkle to the end.
    EXPECT_TRUE(at_strike(25, 2, 0.6).empty());
    EXPECT_FALSE(at_strike(25, 2, 0.5).empty());
    EXPECT_FALSE(at_strike(25, 0, 1.45).empty());
}

} // namespace
