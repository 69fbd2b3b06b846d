// The helpers of kinds 40-52: the flash glow's sizes and alphas, the flight curve's ends and bend, and the
// strike mark's seven looks over their phases, drawn through the layer pass so that its palette is the
// clamped one.

#include "reactions/painter_helpers.hpp"

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Fields;
using paintkit::Quad;

namespace {

using paintkit::entry_of;

class Helpers : public ::testing::Test {
protected:
    EffectDrawContext context() {
        EffectDrawContext ctx;
        ctx.surface = &target.surface;
        ctx.record = &record;
        ctx.anchor = Vector2(300, 200);
        ctx.palette = &pal;
        return ctx;
    }
    paintkit::PrimitiveTarget target;
    ResEffect record;
    EffectPalette pal = paintkit::synthetic_palette(0);
};

TEST_F(Helpers, FlashGlowGrowsAndFadesOverItsDuration) {
    const EffectDrawContext ctx = context();
    const Vector2 c(100.5f, 80.5f);
    const double r = 20, duration = 0.4;
    struct Case {
        double t;
        double outer_rx, outer_a, core_a;
    };
    // Outer glow 0.5 R by 0.4 R at alpha 0.5 at the start, 0.875 R by 0.7 R at 0.25 halfway; the core keeps
    // its 0.4 R by 0.32 R.
    for (const Case &k : {Case{0, 0.5 * r, 0.5, 0.55}, Case{0.5 * duration, 0.875 * r, 0.25, 0.275}}) {
        SCOPED_TRACE(k.t);
        const std::vector<Quad> expected = target.quads([&](const EffectSurface &s) {
            fill_ellipse_half(s, entry_colour(pal, 2, k.outer_a), c, k.outer_rx, 0.8 * k.outer_rx);
            fill_ellipse_half(s, entry_colour(pal, 3, k.core_a), c, 0.4 * r, 0.32 * r);
        });
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(target.quads([&](const EffectSurface &) { draw_flash_glow(ctx, c, k.t, duration, r); }),
                  expected);
    }
    // Nothing at its end, before its start, after its end, or for a flash of no duration.
    for (const auto &[t, d] :
         {std::pair{duration, duration}, {-0.01, duration}, {0.41, duration}, {0.0, 0.0}}) {
        EXPECT_TRUE(
            target.quads([&, t = t, d = d](const EffectSurface &) { draw_flash_glow(ctx, c, t, d, r); })
                .empty())
            << t;
    }
}

TEST_F(Helpers, FlightStartsAboveTheAnchorAndLandsOnTheTarget) {
    const EffectDrawContext ctx = context();
    const Vector2 s0 = ctx.anchor - Vector2(0, 14);
    const Vector2 target_point(420, 260);
    EXPECT_EQ(arc_path_point(ctx, 3, 0, target_point), s0);
    EXPECT_EQ(arc_path_point(ctx, 3, -1, target_point), s0);
    EXPECT_EQ(arc_path_point(ctx, 3, NAN, target_point), s0);
    EXPECT_EQ(arc_path_point(ctx, 3, 0.34, target_point), target_point);
    EXPECT_EQ(arc_path_point(ctx, 3, 5, target_point), target_point);
    const Vector2 mid = arc_path_point(ctx, 3, 0.2, target_point);
    EXPECT_NE(mid, s0);
    EXPECT_NE(mid, target_point);
}

TEST_F(Helpers, FlightBendsSidewaysAndUpward) {
    // Halfway along the curve, s = 0.5: t = 0.34 * 0.5^(1 / 1.3).
    const double half = 0.34 * std::pow(0.5, 1 / 1.3);
    EffectDrawContext ctx = context();
    const Vector2 s0 = ctx.anchor - Vector2(0, 14);
    // A target straight below: the bend is purely sideways, so only x depends on the seed.
    std::vector<Vector2> points;
    for (uint32_t seed : {1u, 2u, 3u}) {
        record.seed = seed;
        points.push_back(arc_path_point(ctx, 0, half, s0 + Vector2(0, 100)));
    }
    EXPECT_FLOAT_EQ(points[0].y, points[1].y);
    EXPECT_FLOAT_EQ(points[0].y, points[2].y);
    EXPECT_NE(points[0].x, points[1].x);
    // A target at the start: no bend, and the point rises 13 px at s = 0.5.
    const Vector2 top = arc_path_point(ctx, 0, half, s0);
    EXPECT_NEAR(top.x, s0.x, 1e-3);
    EXPECT_NEAR(top.y, s0.y - 13, 1e-3);
}

// The probe root of kind 60 draws one strike mark with these arguments.
struct MarkCall {
    int32_t i = 2;
    Vector2 point = Vector2(200.5f, 150.5f);
    double t = 0;
    double a = 1;
} mark_call;

void mark_root(const EffectDrawContext &p_ctx) {
    draw_strike_mark(p_ctx, mark_call.i, mark_call.point, mark_call.t, mark_call.a);
}

constexpr PainterRootRow MARK_ROWS[] = {{60, 60, mark_root}};
constexpr PainterRootTable MARK_ROOTS = {MARK_ROWS, 1};

class StrikeMark : public ::testing::Test {
protected:
    // The mark of a record of palette index p_look, at phase t and strength a.
    std::vector<Quad> mark(int p_look, double p_t, double p_a = 1, int32_t p_i = 2) {
        mark_call.t = p_t;
        mark_call.a = p_a;
        mark_call.i = p_i;
        Fields f;
        f.kind = 60;
        f.palette = float(p_look);
        f.seed = 1234;
        return fx.draw({f}, 1, 1, &MARK_ROOTS);
    }
    paintkit::PainterFx fx{2};
};

TEST_F(StrikeMark, EveryLookFadesOutByPhaseOne) {
    for (int look : {0, 1, 2, 3, 4, 5, 6, -1}) {
        SCOPED_TRACE(look);
        // Phase 0.1 draws something (the twinkle needs its flash, the others their fade).
        EXPECT_GT(paintkit::visible_count(mark(look, 0.1)), 0u);
        for (double t : {1.0, 1.5, 40.0}) EXPECT_EQ(paintkit::visible_count(mark(look, t)), 0u) << t;
        // A strength above 1 is clamped.
        for (const Quad &q : mark(look, 0.1, 5)) EXPECT_LE(q.a, 1) << q;
        for (const Quad &q : mark(look, 0.1, 5)) EXPECT_TRUE(paintkit::on_pixel_grid(q)) << q;
    }
}

TEST_F(StrikeMark, LooksFollowTheRawIndexColoursTheClampedPalette) {
    // Index 6 and -1 share the wisp; with two palettes index 6 takes palette 1's colours and -1 palette 0's.
    const std::vector<Quad> six = mark(6, 0.3), minus = mark(-1, 0.3);
    ASSERT_EQ(six.size(), 2u);
    ASSERT_EQ(minus.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(six[k].x, minus[k].x);
        EXPECT_EQ(six[k].y, minus[k].y);
        EXPECT_EQ(six[k].a, minus[k].a);
        EXPECT_EQ(entry_of(six[k], 1), k == 0 ? 2 : 1);
        EXPECT_EQ(entry_of(minus[k], 0), k == 0 ? 2 : 1);
    }
    // The other looks differ from the wisp and from each other.
    for (int look = 0; look < 6; ++look) EXPECT_NE(mark(look, 0.3), minus) << look;
}

TEST_F(StrikeMark, LookFacts) {
    // Ember: entry 3 until phase 0.2, then entry 2.
    EXPECT_EQ(entry_of(mark(0, 0.19).at(0), 0), 3);
    EXPECT_EQ(entry_of(mark(0, 0.2).at(0), 0), 2);

    // Twinkle at its peak (index 1, so palette 1): centre at alpha 1, four arms at 0.8.
    const std::vector<Quad> plus = mark(1, 1.0 / 6);
    ASSERT_EQ(plus.size(), 5u);
    EXPECT_FLOAT_EQ(plus[0].a, 1);
    EXPECT_EQ(entry_of(plus[0], 1), 3);
    for (size_t k = 1; k < 5; ++k) {
        EXPECT_FLOAT_EQ(plus[k].a, 0.8f);
        EXPECT_EQ(entry_of(plus[k], 1), 2);
    }
    EXPECT_EQ(paintkit::visible_count(mark(1, 0.34)), 0u);

    // Crackle: the same line within one 1/40 step of the phase, another after it.
    const auto rects = [](const std::vector<Quad> &p_quads) {
        std::vector<Quad> out = p_quads;
        for (Quad &q : out) q.a = 0;
        return out;
    };
    EXPECT_EQ(rects(mark(2, 0.3)), rects(mark(2, 0.31)));
    EXPECT_NE(rects(mark(2, 0.3)), rects(mark(2, 0.33)));
    EXPECT_NE(rects(mark(2, 0.3, 1, 2)), rects(mark(2, 0.3, 1, 3)));

    // Drip: one bar two pixels high, below the point late in its phase.
    const std::vector<Quad> drip = mark(5, 0.8);
    ASSERT_EQ(drip.size(), 1u);
    EXPECT_EQ(drip[0].h, 2);
    EXPECT_GT(drip[0].y, mark_call.point.y + 10);

    // Bubble: a closed ring that rises as it grows.
    const std::vector<Quad> early = mark(3, 0.1), late = mark(3, 0.7);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    EXPECT_LT(late.front().y, early.front().y);
}

} // namespace
