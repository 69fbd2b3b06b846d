// The routines the styled painters share: mote phases, spark colour steps, the ring wave's bands and
// timeline, the beam's layers and streaming gaps, the smoke puff, and the record forms of the figures.

#include "reactions/styled/style_routines.hpp"

#include "painter_kit.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

// Each test draws one or more figures onto a recording target and checks the resulting quads:
// position, size, palette index, alpha and dither level. Figures that take a StyleDrawContext go
// through the fixture's quads(), the ones that take a bare surface through target.quads(). Where a
// result depends on the seed, the test recomputes the same hash from setup.seed, the item index
// and the salted channel, so a change to a channel or a formula in a painter shows up here. Most
// alphas and levels are compared exactly.
constexpr double PI = 3.141592653589793;

class StyleRoutines : public ::testing::Test {
protected:
    StyleRoutines() { setup.palette = &palette; }
    // The context is rebuilt from setup on every call, so a test must change setup before it
    // draws. The callback ignores the surface it is handed because the context is already bound to
    // target.surface.
    template <typename Draw>
    std::vector<Quad> quads(Draw &&p_draw) {
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { p_draw(sdc); });
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }

    StylePalette palette = paintkit::synthetic_style_palette();
    // Points into palette, which therefore has to be declared above it: members are initialised in
    // declaration order.
    const Color *ramp = palette.colours;
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(StyleRoutines, MotesRunTheirPhases) {
    const Vector2 c(100.5f, 80.5f);
    const auto motes = [&](double p_p, double p_alpha = 1) {
        return quads([&](const StyleDrawContext &s) {
            draw_converging_motes(s, 1, ramp, 11, c, 30, p_p, p_alpha, 0.7);
        });
    };
    // Both ends of the progress range draw nothing, so the phases below need a p strictly between
    // 0 and 1.
    EXPECT_TRUE(motes(0).empty());
    EXPECT_TRUE(motes(1).empty());
    // The one mote's phase is frac(h1 + 1.6 p): pick p for the phase wanted.
    const double h1 = effect_hash(setup.seed, 0, salt_channel(11));
    // Inverts frac(h1 + 1.6 p). Adding 1 / 1.6 = 0.625 to p turns the phase by exactly one round,
    // so the loop finds the smallest positive solution, at most about 0.625. With h1 = 0.5 and
    // phase 0.1, p starts at -0.25 and becomes 0.375, and 0.5 + 0.6 = 1.1 has the fraction 0.1.
    const auto at_phase = [&](double p_phase) {
        double p = (p_phase - h1) / 1.6;
        while (p <= 0) p += 1 / 1.6;
        return p;
    };
    struct PhaseCase {
        double phase;
        int head;
        bool trail;
    };
    // The first element names its type so that the list's element type can be deduced; the others
    // may then be bare braces.
    for (const PhaseCase &pc : {PhaseCase{0.1, 2, false}, {0.7, 3, true}, {0.9, 3, false}}) {
        const double p = at_phase(pc.phase);
        ASSERT_LT(p, 1);
        const std::vector<Quad> q = motes(p, 0.5);
        ASSERT_EQ(q.size(), pc.trail ? 2u : 1u) << pc.phase;
        // The head is drawn before its trail, so it is the first quad.
        EXPECT_EQ(colour(q[0]), pc.head) << pc.phase;
        if (pc.trail) {
            EXPECT_EQ(colour(q[1]), 1);
            EXPECT_FLOAT_EQ(q[1].a, 0.7f * q[0].a);
        }
    }
    // Fading in over the first 0.15 of p: half at 0.075.
    const std::vector<Quad> early = motes(0.075, 0.5);
    ASSERT_FALSE(early.empty());
    const double phase = std::fmod(h1 + 1.6 * 0.075, 1.0);
    // The three factors are the sine over the phase, the fade-in (0.075 / 0.15 = 0.5) and the
    // alpha of 0.5 passed in.
    EXPECT_FLOAT_EQ(early[0].a, float(std::sin(PI * phase) * 0.5 * 0.5));
}

TEST_F(StyleRoutines, SparksStepDownTheRampAsTheyAge) {
    const Vector2 o(200.5f, 150.5f);
    const auto sparks = [&](int32_t p_n, int32_t p_size, double p_t) {
        return quads([&](const StyleDrawContext &s) {
            draw_spark_burst(s, p_n, ramp, 3, p_size, o, p_t, 40, 90, -PI / 2, 0.5, 100, 1.0, 1);
        });
    };
    // Lives run from 0.55 to 1.0 s here, so at 1.0 s all 20 sparks have burnt out. The 0.2 s used
    // below is shorter than the shortest life.
    EXPECT_TRUE(sparks(20, 2, 1.0).empty());
    EXPECT_TRUE(sparks(20, 2, -0.01).empty());
    // A size of 0 is raised to one pixel.
    for (int32_t size : {0, 1}) {
        const std::vector<Quad> q = sparks(20, size, 0.2);
        ASSERT_FALSE(q.empty());
        for (const Quad &s : q) EXPECT_TRUE(s.w == 1 && s.h == 1) << s;
    }
    for (const Quad &s : sparks(20, 3, 0.2)) EXPECT_TRUE(s.w == 3 && s.h == 3) << s;
    // Spark 0 lives max_life (0.55 + 0.45 h1): at w = t / life it is colour clamp(3 - trunc(3.6 w), 0, 3).
    const double life = 0.55 + 0.45 * effect_hash(setup.seed, 0, salt_channel(3));
    // The ages sit on both sides of the steps: 3.6 w is 0.9, 1.08, 2.16 and 3.24, which truncates
    // to 0, 1, 2 and 3 and so gives entries 3, 2, 1 and 0.
    for (const auto &[w, entry] : {std::pair{0.25, 3}, {0.3, 2}, {0.6, 1}, {0.9, 0}}) {
        const std::vector<Quad> q = sparks(1, 1, w * life);
        ASSERT_EQ(q.size(), 1u) << w;
        EXPECT_EQ(colour(q[0]), entry) << w;
    }
}

TEST_F(StyleRoutines, RingWaveGrowsFadesAndDropsItsBands) {
    const Vector2 c(300.5f, 200.5f);
    const auto wave = [&](double p_t, double p_r0, double p_width) {
        return quads([&](const StyleDrawContext &s) {
            draw_ring_wave(s, ramp, c, p_t, 0.5, p_r0, 60, p_width, 0.8, 2.2);
        });
    };
    const auto colours = [&](const std::vector<Quad> &p_q) {
        std::set<int> out;
        for (const Quad &q : p_q) out.insert(colour(q));
        return out;
    };
    // At t = 0 the radius is r0: the solid rim band (colour 2) reaches floor(cx + r0).
    float right = 0;
    // x + w - 1 is the last column a quad covers, here 310 for a centre at 300.5 and a radius of
    // 10.
    for (const Quad &q : wave(0, 10, 4))
        if (colour(q) == 2) right = std::max(right, q.x + q.w - 1);
    EXPECT_EQ(right, std::floor(c.x + 10));
    EXPECT_TRUE(wave(0, 1.9, 4).empty());
    // Unfaded up to 0.55 T, gone at 1.7 T.
    for (double t : {0.0, 0.2, 0.275}) {
        // With T = 0.5 the fade begins at 0.275 s and ends at 0.85 s. Only the rim is held to the
        // full 0.8, so quads of other colours pass unchecked.
        for (const Quad &q : wave(t, 10, 4)) EXPECT_TRUE(colour(q) != 2 || q.a == 0.8f) << t << " " << q;
    }
    for (const Quad &q : wave(0.5, 10, 4)) EXPECT_TRUE(colour(q) != 2 || q.a < 0.8f) << q;
    EXPECT_TRUE(wave(0.85, 10, 4).empty());
    EXPECT_EQ(colours(wave(0.1, 10, 4)), (std::set<int>{0, 1, 2, 3}));
    // The narrower wave loses its colour 0 band and keeps the other three.
    EXPECT_EQ(colours(wave(0.1, 10, 2.9)), (std::set<int>{1, 2, 3}));
    // Wider than the radius, the body is a filled dithered ellipse: one span per row.
    std::set<float> rows;
    size_t body = 0;
    for (const Quad &q : wave(0, 10, 12)) {
        if (colour(q) != 1) continue;
        ++body;
        rows.insert(q.y);
        EXPECT_EQ(q.level, 12) << q;
    }
    // A ring would have two spans in its middle rows, making the count larger than the number of
    // distinct rows.
    EXPECT_EQ(body, rows.size());
}

TEST_F(StyleRoutines, BeamLayersAndStreamingGaps) {
    const auto beam = [&](double p_y0, double p_y1, double p_width, double p_t, double p_flare = 0) {
        return quads([&](const StyleDrawContext &s) {
            draw_wavy_beam(s, ramp, 100.5, p_y0, p_y1, p_width, p_t, 0.9, p_flare);
        });
    };
    // An end one row down, on the start or above it still leaves a single row, at floor(20.5) =
    // 20.
    for (double y1 : {20.5, 21.5, 3.0}) {
        const std::vector<Quad> one = beam(20.5, y1, 6, 0.3);
        ASSERT_FALSE(one.empty());
        for (const Quad &q : one) EXPECT_EQ(q.y, 20) << q;
    }
    // Layers appear with width: colour 1 alone at 1.5, colour 2 by 2, and colour 3 somewhere above
    // 3.1 and by 4.
    for (const Quad &q : beam(10, 60, 1.5, 0.3)) EXPECT_EQ(colour(q), 1) << q;
    const auto has = [&](const std::vector<Quad> &p_q, int p_colour) {
        for (const Quad &q : p_q)
            if (colour(q) == p_colour) return true;
        return false;
    };
    EXPECT_TRUE(has(beam(10, 60, 2, 0.3), 2));
    EXPECT_FALSE(has(beam(10, 60, 3.1, 0.3), 3));
    EXPECT_TRUE(has(beam(10, 60, 4, 0.3), 3));
    // The core leaves out the rows where i + trunc(40 t) is divisible by 5: moving 40 rows a second.
    for (double t : {0.0, 0.025, 0.3}) {
        std::set<float> core;
        for (const Quad &q : beam(10, 60, 8, t))
            if (colour(q) == 2) core.insert(q.y);
        // The gaps climb: rows 0, 5, 10 at t = 0, rows 4, 9 at 0.025 s (shift 1) and rows 3, 8 at
        // 0.3 s (shift 12).
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(core.count(float(10 + i)), (i + int(40 * t)) % 5 == 0 ? 0u : 1u) << t << " row " << i;
    }
    // The splash: two dithered ellipses on the foot, after the rows.
    const std::vector<Quad> flared = beam(10, 60, 8, 0.3, 1);
    EXPECT_EQ(flared.back().level, 14);
    // With alpha 0 the splash vanishes along with the beam, even at full flare.
    EXPECT_TRUE(quads([&](const StyleDrawContext &s) {
                    draw_wavy_beam(s, ramp, 100.5, 10, 60, 8, 0.3, 0, 1);
                }).empty());
}

TEST_F(StyleRoutines, SmokePuffFadesWithAge) {
    const auto puff = [&](double p_size, double p_age, double p_alpha) {
        return target.quads([&](const EffectSurface &s) {
            draw_smoke_puff(s, ramp, Vector2(40.5f, 30.5f), p_size, p_age, p_alpha);
        });
    };
    // A puff of size 0 shrinks to the single pixel under its centre, drawn once or twice.
    const std::vector<Quad> tiny = puff(0, 0.2, 1);
    ASSERT_GE(tiny.size(), 1u);
    ASSERT_LE(tiny.size(), 2u);
    for (const Quad &q : tiny) EXPECT_TRUE(q.x == 40 && q.y == 30 && q.w == 1 && q.h == 1) << q;
    EXPECT_EQ(tiny.front().level, 9);
    EXPECT_TRUE(puff(6, 1, 1).empty());
    EXPECT_TRUE(puff(6, 0.3, 0).empty());
    const std::vector<Quad> full = puff(6, 0.25, 0.8);
    EXPECT_EQ(full.front().level, 9);
    // At age 0.25 the fade is 1 - 0.25 = 0.75, times alpha 0.8 gives 0.6, so the two layers come
    // to 0.42 and 0.3. The brackets matter: regrouping the product could change the last bit and
    // break the exact comparison.
    EXPECT_EQ(full.front().a, float(0.7 * (0.75 * 0.8)));
    EXPECT_EQ(full.back().level, 7);
    EXPECT_EQ(full.back().a, float(0.5 * (0.75 * 0.8)));
}

// The context forms take what they need of seed, ramp, anchor, elapsed time and delay from setup,
// while the surface forms get them spelled out. The literals 99, 0.3 and 0.5 must therefore stay
// equal to the values set here.
TEST_F(StyleRoutines, RecordFormsDrawTheFigures) {
    setup.elapsed = 0.3;
    setup.delay = 0.5;
    setup.seed = 99;
    EXPECT_EQ(quads([&](const StyleDrawContext &s) { draw_rune_sigil(s, ramp, 4, 30); }),
              target.quads(
                  [&](const EffectSurface &s) { draw_rune_sigil(s, ramp, 4, 30, setup.anchor, 0.3, 0.5); }));
    CrackShape crack;
    crack.start = setup.anchor;
    crack.angle = 0.7;
    crack.length = 50;
    crack.growth = 1;
    EXPECT_EQ(quads([&](const StyleDrawContext &s) { draw_crack(s, 3, ramp, crack, 0.9); }),
              target.quads([&](const EffectSurface &s) { draw_crack(s, 99, 3, ramp, crack, 0.9); }));
    EXPECT_EQ(quads([&](const StyleDrawContext &s) { draw_ground_cracks(s, 9, 0, 0.2, 5, 40, 1, 1, 2); }),
              target.quads([&](const EffectSurface &s) {
                  draw_ground_cracks(s, 99, ramp, setup.anchor, 9, 0, 0.2, 5, 40, 1, 1, 2);
              }));
    EXPECT_EQ(quads([&](const StyleDrawContext &s) {
                  draw_rune_circle(s, 6, ramp + 4, 1, setup.anchor, 40, 0.2, 1, 2);
              }),
              target.quads([&](const EffectSurface &s) {
                  draw_rune_circle(s, 6, ramp + 4, 1, setup.anchor, 40, 0.2, 1, 2);
              }));
}

TEST_F(StyleRoutines, HostileArgumentsAreBounded) {
    const float w = float(RASTER_WINDOW_PX);
    for (double v : {double(NAN), double(INFINITY), -double(INFINITY), 1e9, -1e9}) {
        SCOPED_TRACE(v);
        const std::vector<Quad> out = quads([&](const StyleDrawContext &s) {
            // One argument at a time takes the extreme value while the rest stay ordinary, so an
            // early return caused by one bad value cannot hide how another is handled. The array
            // is rebuilt each round to undo the last substitution.
            for (int arg = 0; arg < 8; ++arg) {
                double a[8] = {30, 0.5, 1, 0.7, 0.2, 4, 0.8, 2.2};
                a[arg] = v;
                draw_converging_motes(s, 8, ramp, 11, Vector2(10, 10), a[0], a[1] / 2, a[2], a[3]);
                draw_spark_burst(s, 8, ramp, 3, 2, Vector2(10, 10), a[1], a[0], a[0] * 2, a[4], a[3],
                                 a[5] * 50, a[2], a[6]);
                draw_ring_wave(s, ramp, Vector2(10, 10), a[4], a[1], a[5], a[0], a[5], a[6], a[7]);
                draw_wavy_beam(s, ramp, a[0], a[4] * 10, a[5] * 20, a[5], a[3], a[6], a[2]);
                draw_smoke_puff(*s.surface, ramp, Vector2(10, 10), a[5], a[4], a[6]);
            }
        });
        // The limit covers all eight rounds of five figures together, 40 draws in one recording.
        EXPECT_LE(out.size(), size_t(100 * (2 * RASTER_WINDOW_PX + 8)));
        // A NaN coordinate fails these comparisons too, so this also proves that none reaches the
        // surface.
        for (const Quad &q : out) ASSERT_TRUE(q.x >= -w && q.y >= -w && q.x <= w + 1 && q.y <= w + 1) << q;
    }
}

} // namespace
