// The charged beam beyond the property suite: the aiming phase and its absence, the firing instant, what a
// short beam leaves out, where the scorches lie, the fade of no length and the cap on the length.

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/painters_40_52.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields beam(float p_delay, float p_spread = 120) {
    Fields f;
    f.kind = 43;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.life = 3;
    f.delay = p_delay;
    f.spread = p_spread;
    f.param = 8;
    return f;
}

ResEffect native_beam(double p_delay, double p_life) {
    ResEffect rec;
    rec.kind = 43;
    rec.delay = p_delay;
    rec.life = p_life;
    rec.spread = 120;
    rec.param = 8;
    return rec;
}

// The aiming ball is entry 1 at alpha 1; the fired beam's entry 1 is at most 0.85.
size_t aiming_ball(const std::vector<Quad> &p_quads) {
    return size_t(std::count_if(p_quads.begin(), p_quads.end(),
                                [](const Quad &q) { return paintkit::entry_of(q, 0) == 1 && q.a == 1; }));
}

class Kind43 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind43, AimsOnTopAloneUntilItFires) {
    for (double e : {0.0, 0.25, 0.46875}) {
        EXPECT_TRUE(fx.draw({beam(0.5)}, e, 0).empty()) << e;
        EXPECT_TRUE(fx.draw({beam(0.5)}, e, 2).empty()) << e;
        EXPECT_GT(aiming_ball(fx.draw({beam(0.5)}, e, 1)), 0u) << e;
    }
    // A delay of 0.02 s or less fires at once.
    for (float delay : {0.015625f, 0.0f})
        for (double e : {0.0, 1.0 / 64}) EXPECT_EQ(aiming_ball(fx.draw({beam(delay)}, e, 1)), 0u) << delay;
}

TEST(Kind43Native, AtTheFiringInstantOnlyTheTwoEndDiscsShowOnTheOrigin) {
    paintkit::NativePainter p;
    const ResEffect rec = native_beam(0.52, 3);
    const double fire = rec.delay - 0.02;
    const std::vector<Quad> top = p.paint(paint_kind_43, rec, fire, 1);
    ASSERT_EQ(top.size(), 2u);
    for (const Quad &q : top) EXPECT_EQ(q, (Quad{ANCHOR, ANCHOR - 14, 1, 1, q.r, q.g, q.b, 1, 0}));
    EXPECT_EQ(paintkit::entry_of(top[0], 0), 3);
    EXPECT_EQ(paintkit::entry_of(top[1], 0), 2);
    EXPECT_TRUE(p.paint(paint_kind_43, rec, fire, 0).empty());
    EXPECT_TRUE(p.paint(paint_kind_43, rec, fire, 2).empty());
}

TEST_F(Kind43, AShortBeamLeavesOutItsStepsScorchesAndGlow) {
    struct Case {
        float spread;
        bool steps, scorch, glow;
    };
    for (const Case &c : {Case{1.5f, false, false, false}, Case{7, true, false, false},
                          Case{11, true, false, true}, Case{12, true, true, true}}) {
        SCOPED_TRACE(c.spread);
        // Entry 1 on top is the body's outer line: steps were drawn.
        const std::vector<Quad> top = fx.draw({beam(0.5, c.spread)}, 1, 1);
        EXPECT_EQ(
            std::any_of(top.begin(), top.end(), [](const Quad &q) { return paintkit::entry_of(q, 0) == 1; }),
            c.steps);
        EXPECT_FALSE(top.empty());
        EXPECT_EQ(!fx.draw({beam(0.5, c.spread)}, 1, 0).empty(), c.scorch);
        EXPECT_EQ(!fx.draw({beam(0.5, c.spread)}, 1, 2).empty(), c.glow);
    }
}

TEST(Kind43Native, TheFirstScorchLiesTwoPixelsBelowTheAnchor) {
    paintkit::NativePainter p;
    const ResEffect rec = native_beam(0.52, 3);
    // 0.125 s after firing: full width and length, no narrowing or fade yet.
    const std::vector<Quad> ground = p.paint(paint_kind_43, rec, 0.5 + 0.125, 0);
    const std::vector<Quad> first = p.quads([&](const EffectSurface &s) {
        fill_ellipse_half(s, entry_colour(p.pal, 0, 0.35), Vector2(ANCHOR, ANCHOR + 2), 0.7 * 8, 0.35 * 8);
    });
    ASSERT_GE(ground.size(), first.size());
    EXPECT_EQ(std::vector<Quad>(ground.begin(), ground.begin() + long(first.size())), first);
}

TEST(Kind43Native, AFadeOfNoLengthIsAStep) {
    paintkit::NativePainter p;
    // A delay of 0.02 s fires at 0, and a life of 0.3 s puts the fade's start on its end: no fade before
    // that instant (the scorches keep their 0.35), nothing visible at it.
    const ResEffect rec = native_beam(0.02, 0.3);
    ASSERT_EQ(rec.life - (rec.delay - 0.02) - 0.3, 0.0);
    const std::vector<Quad> before = p.paint(paint_kind_43, rec, 0.28125, 0);
    ASSERT_FALSE(before.empty());
    for (const Quad &q : before) EXPECT_EQ(q.a, 0.35f) << q;
    for (int layer : {0, 1, 2}) {
        const std::vector<Quad> end = p.paint(paint_kind_43, rec, rec.life, layer);
        EXPECT_EQ(paintkit::visible_count(end), 0u) << layer;
        for (const Quad &q : end) EXPECT_TRUE(q.a == q.a) << q;
    }
    // A life of 0.25 s puts the narrowing's start on its end; the fade is over by then.
    const ResEffect short_life = native_beam(0.02, 0.25);
    for (double e : {0.0, 0.125, 0.25})
        for (int layer : {0, 1, 2})
            for (const Quad &q : p.paint(paint_kind_43, short_life, e, layer)) EXPECT_TRUE(q.a == q.a) << q;
}

TEST_F(Kind43, TheBeamIsAtMost4096PixelsLong) {
    for (int layer : {0, 1, 2}) {
        const std::vector<Quad> capped = fx.draw({beam(0.5, 4096)}, 1, layer);
        EXPECT_EQ(fx.draw({beam(0.5, 1e9f)}, 1, layer), capped) << layer;
        EXPECT_NE(fx.draw({beam(0.5, 4000)}, 1, layer), capped) << layer;
    }
}

} // namespace
