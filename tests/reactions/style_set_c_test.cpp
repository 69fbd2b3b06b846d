// Style set C: the windows of its eleven styles, the falling objects and their sigils, the layers each
// draws, the counts that follow the interval, size factor and spread, the eye at R = 0 and huge or
// nonsensical spreads.

#include "reactions/styled/style_set_c.hpp"
#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include "reactions/styled/style_routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Quad;

namespace {

constexpr int32_t STRIKE_STYLES[] = {8, 13, 15, 21, 27, 31, 35};
constexpr int32_t HOLD_STYLES[] = {16, 36, 39, 40};
constexpr int32_t FALLING_STYLES[] = {8, 15, 21, 27, 35};

class StyleSetC : public ::testing::Test {
protected:
    StyleSetC() {
        setup.palette = &palette;
        setup.delay = 0.5;
        setup.radius = 40;
        setup.spread = 60;
        setup.base_angle = 0.4;
    }
    // Style p_style on layer p_layer at elapsed p_e, through the set's dispatcher.
    std::vector<Quad> at_elapsed(int32_t p_style, int32_t p_layer, double p_e) {
        setup.layer = p_layer;
        setup.elapsed = p_e;
        const StyleDrawContext sdc = setup.on(target.surface);
        bool handled = false;
        std::vector<Quad> out =
            target.quads([&](const EffectSurface &) { paint_style_set_c(sdc, p_style, handled); });
        EXPECT_TRUE(handled) << p_style;
        return out;
    }
    // At strike age p_s.
    std::vector<Quad> at_strike(int32_t p_style, int32_t p_layer, double p_s) {
        return at_elapsed(p_style, p_layer, setup.delay + p_s);
    }
    bool any_layer_draws(int32_t p_style, double p_e) {
        for (int32_t layer : {0, 1, 2})
            if (paintkit::visible_count(at_elapsed(p_style, layer, p_e)) > 0) return true;
        return false;
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(StyleSetC, EachStyleEndsWhenItsTimelineDoes) {
    struct Window {
        int32_t style;
        double end; // strike age, or elapsed past the hold for the hold styles
    };
    const Window strikes[] = {{21, 2.6}, {8, 1.6}, {27, 1.8}, {35, 2.0}, {15, 2.8}, {13, 0.9}, {31, 1.0}};
    for (const Window &w : strikes) {
        EXPECT_TRUE(any_layer_draws(w.style, setup.delay + w.end - 0.2)) << w.style;
        EXPECT_FALSE(any_layer_draws(w.style, setup.delay + w.end)) << w.style;
        EXPECT_FALSE(any_layer_draws(w.style, setup.delay + w.end + 5)) << w.style;
    }
    for (int32_t style : HOLD_STYLES) {
        setup.spread = 1.2;
        EXPECT_TRUE(any_layer_draws(style, 1.2 + 0.6)) << style;
        EXPECT_FALSE(any_layer_draws(style, 1.2 + 0.7)) << style;
        EXPECT_FALSE(any_layer_draws(style, -0.01)) << style;
    }
    // Style 16 with no hold fades in and out at once; with 2 s it holds full strength from 0.35 s to 2 s:
    // its dark disc comes first, at 0.42 of the fade.
    setup.spread = 0;
    EXPECT_FALSE(any_layer_draws(16, 0.7));
    EXPECT_TRUE(any_layer_draws(16, 0.3));
    setup.spread = 2;
    for (double e : {0.35, 1.0, 2.0}) EXPECT_EQ(at_elapsed(16, 0, e).front().a, 0.42f) << e;
    EXPECT_LT(at_elapsed(16, 0, 0.2).front().a, 0.42f);
    EXPECT_LT(at_elapsed(16, 0, 2.3).front().a, 0.42f);
    EXPECT_FALSE(any_layer_draws(16, 2.7));
}

TEST_F(StyleSetC, FallingObjectsChargeOnASigilAndLandOnTheAnchor) {
    // Style 27's star: its core (colour 3 of ramp A) at anchor + (-30, -200) as the drop starts, within a
    // pixel of the anchor just before the strike.
    const auto core_at = [&](double p_s) {
        Vector2 sum;
        float area = 0;
        for (const Quad &q : at_strike(27, 1, p_s)) {
            if (colour(q) != 3) continue;
            sum += Vector2(q.x + q.w / 2, q.y + q.h / 2) * (q.w * q.h);
            area += q.w * q.h;
        }
        return sum / area;
    };
    EXPECT_LE((core_at(-0.14) - Vector2(ANCHOR - 30, ANCHOR - 200)).length(), 1.0f);
    EXPECT_LE((core_at(-0.0002) - Vector2(ANCHOR, ANCHOR)).length(), 1.0f);
    for (int32_t style : FALLING_STYLES) {
        EXPECT_TRUE(at_strike(style, 1, -0.15).empty()) << style;
        EXPECT_FALSE(at_strike(style, 1, -0.1).empty()) << style;
        EXPECT_TRUE(at_strike(style, 2, -0.1).empty()) << style;
    }
    // The sigil with its glyph, shadow included, on the ground only before the strike.
    const int32_t glyphs[][2] = {{8, 4}, {15, 1}, {21, 2}, {27, 6}, {35, 7}};
    for (const auto &[style, glyph] : glyphs) {
        for (double s : {-0.3, 0.2}) {
            setup.layer = 0;
            setup.elapsed = setup.delay + s;
            const StyleDrawContext sdc = setup.on(target.surface);
            const std::vector<Quad> sigil = target.quads([&, glyph = glyph](const EffectSurface &) {
                draw_rune_sigil(sdc, palette.colours, glyph, setup.radius);
            });
            const std::vector<Quad> ground = at_strike(style, 0, s);
            ASSERT_FALSE(sigil.empty());
            const bool holds =
                std::search(ground.begin(), ground.end(), sigil.begin(), sigil.end()) != ground.end();
            EXPECT_EQ(holds, s < 0) << style << " at " << s;
            // The sigil's shadow disc is its last figure.
            if (s < 0) {
                EXPECT_EQ(sigil.back().level, 6) << style;
            }
        }
    }
}

TEST_F(StyleSetC, LayersBeyondTheGlowDrawTheGlowOrNothing) {
    for (int32_t style : {13, 15, 21, 27, 31, 35}) EXPECT_TRUE(at_strike(style, 3, 0.1).empty()) << style;
    for (int32_t style : {8}) {
        EXPECT_FALSE(at_strike(style, 3, 0.1).empty());
        EXPECT_EQ(at_strike(style, 3, 0.1), at_strike(style, 2, 0.1));
    }
    for (int32_t style : {16, 36, 39, 40}) {
        EXPECT_FALSE(at_elapsed(style, 3, 0.2).empty()) << style;
        EXPECT_EQ(at_elapsed(style, 3, 0.2), at_elapsed(style, 2, 0.2)) << style;
    }
    for (int32_t style : {13, 31}) {
        for (double s : {0.0, 0.1, 0.4}) EXPECT_TRUE(at_strike(style, 0, s).empty()) << style;
        EXPECT_FALSE(at_strike(style, 1, 0.1).empty()) << style;
    }
}

TEST_F(StyleSetC, CountsFollowIntervalSizeAndSpread) {
    // Style 8's shards after the sparkle: each has an alpha of its own.
    const auto shards = [&]() {
        std::set<float> alphas;
        for (const Quad &q : at_strike(8, 1, 0.25)) alphas.insert(q.a);
        return alphas.size();
    };
    const struct {
        double interval, size;
        size_t shards;
    } counts[] = {{5, 1, 7}, {9, 1, 7}, {4.9, 1, 12}, {0, 1, 12}, {5, 0.55, 3}, {0, 0.55, 6}};
    for (const auto &c : counts) {
        setup.interval = c.interval;
        setup.size_factor = c.size;
        EXPECT_EQ(shards(), c.shards) << c.interval << " " << c.size;
    }
    // Style 31's trail: nothing below 4 px, then max(6, L / 4) + 1 dots once grown (one-pixel quads of
    // ramp A's two lighter colours).
    setup.size_factor = 1;
    setup.spread = 3.9;
    EXPECT_FALSE(any_layer_draws(31, setup.delay + 0.2));
    const auto dots = [&](double p_spread) {
        setup.spread = p_spread;
        size_t n = 0;
        for (const Quad &q : at_strike(31, 1, 0.2))
            n += q.w == 1 && q.h == 1 && (colour(q) == 2 || colour(q) == 3);
        return n;
    };
    EXPECT_EQ(dots(4), 7u);
    EXPECT_EQ(dots(29), 8u);
    EXPECT_EQ(dots(120), 31u);
}

TEST_F(StyleSetC, TheEyeShutIsALineEvenAtRadiusZero) {
    // Closed 0.5 s past the hold: one bar per column of height 1 in colour 3 with its caps (solid 1 x 1
    // quads of colour 0) a row above and below.
    setup.spread = 1;
    for (double r : {40.0, 10.0, 0.0}) {
        setup.radius = r;
        const std::vector<Quad> ground = at_elapsed(40, 0, 1.5);
        const int64_t half = int64_t(0.34 * r);
        std::set<float> bars, caps_above, caps_below;
        for (const Quad &q : ground) {
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.h)) << q;
            if (colour(q) == 3) {
                EXPECT_EQ(q.y, ANCHOR) << q;
                EXPECT_EQ(q.h, 1) << q;
                bars.insert(q.x);
            }
            if (colour(q) == 0 && q.level == 0 && q.w == 1 && q.h == 1) {
                if (q.y == ANCHOR - 1) caps_above.insert(q.x);
                if (q.y == ANCHOR + 1) caps_below.insert(q.x);
            }
        }
        EXPECT_EQ(bars.size(), size_t(2 * half + 1)) << r;
        EXPECT_EQ(*bars.begin(), ANCHOR - half) << r;
        EXPECT_EQ(caps_above, bars) << r;
        EXPECT_EQ(caps_below, bars) << r;
    }
    // A negative radius has no lens at all.
    setup.radius = -5;
    for (const Quad &q : at_elapsed(40, 0, 1.5)) EXPECT_NE(colour(q), 3) << q;
}

TEST_F(StyleSetC, Style21TimesItsShadowByTheLongerDelay) {
    // With a delay of 0.02 s the charge is timed over 0.05 s: at the strike the shadow has reached
    // t = 0.4, radius 0.64 R, at alpha 0.5.
    setup.delay = 0.02;
    setup.radius = 50;
    float left = 1e9f, right = -1e9f;
    for (const Quad &q : at_elapsed(21, 0, 0.02 - 1e-9)) {
        if (!(q.r == 0 && q.g == 0 && q.b == 0.04f)) continue;
        EXPECT_EQ(q.a, 0.5f);
        left = std::min(left, q.x);
        right = std::max(right, q.x + q.w);
    }
    EXPECT_NEAR(right - left, 2 * 0.64 * 50, 2);
}

TEST_F(StyleSetC, HugeOrNonsenseSpreadsStayBoundedForTheLines) {
    for (int32_t style : {13, 31}) {
        for (double spread : {1e6, 1e30, double(NAN), -5.0, 2000.0}) {
            setup.spread = spread;
            const auto start = std::chrono::steady_clock::now();
            size_t quads = 0;
            for (double s : {0.0, 0.05, 0.2, 0.6})
                quads += at_strike(style, 1, s).size() + at_strike(style, 2, s).size();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(quads, 4u * 8 * MAX_LINE_POINTS) << style << " " << spread;
            EXPECT_LT(seconds, 2.0) << style << " " << spread;
            if (!(spread >= 4)) {
                EXPECT_EQ(quads, 0u) << style << " " << spread;
            }
        }
    }
}

TEST_F(StyleSetC, OtherStylesAreLeftToTheNextSet) {
    setup.layer = 1;
    setup.elapsed = 1;
    const StyleDrawContext sdc = setup.on(target.surface);
    for (int32_t style : {-1, 7, 9, 10, 22, 41, 1000}) {
        bool handled = true;
        EXPECT_TRUE(
            target.quads([&](const EffectSurface &) { paint_style_set_c(sdc, style, handled); }).empty());
        EXPECT_FALSE(handled) << style;
    }
    for (int32_t style : STRIKE_STYLES) {
        bool handled = false;
        target.quads([&](const EffectSurface &) { paint_style_set_c(sdc, style, handled); });
        EXPECT_TRUE(handled) << style;
    }
}

} // namespace
