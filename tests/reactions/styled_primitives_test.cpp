// The styled painters' small figures: the sigil's phases, the crack star, the rune circle's glyph order,
// sparkle arms, comet squares and ribbon beads, element counts, colour order along a streak, the alpha rule
// and hostile arguments.

#include "reactions/styled/styled_primitives.hpp"

#include "painter_kit.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::pixels_of;
using paintkit::Px;
using paintkit::Quad;

namespace {

// Checks the small styled figures by recording the quads they emit and comparing them with quads
// built another way. The expected side is either written out pixel by pixel or drawn with the
// lower-level primitives the figure should be made of, joined in drawing order. Most comparisons
// are exact, covering order, colour and alpha, so a change in the order of the pieces fails even
// when the picture looks the same. Colours are told apart by their entry in the shared test ramp,
// and the last test feeds non-finite and huge arguments to the figures.
const Color *const RAMP = paintkit::TEST_RAMP;

using StyledPrimitives = paintkit::PrimitiveFixture;

constexpr double PI = 3.141592653589793;

// Builds the quad of a single solid pixel: 1 by 1, in a ramp colour, with level 0. Dithered fills
// carry a nonzero level, which is how the tests separate the two.
Quad pixel(float p_x, float p_y, int p_entry, float p_a) {
    return {p_x, p_y, 1, 1, RAMP[p_entry].r, RAMP[p_entry].g, RAMP[p_entry].b, p_a, 0};
}

// Concatenates without sorting, because the results are compared as sequences and the order of the
// parts is itself under test.
std::vector<Quad> joined(std::initializer_list<std::vector<Quad>> p_parts) {
    std::vector<Quad> out;
    for (const std::vector<Quad> &part : p_parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST_F(StyledPrimitives, RuneSigilTightensAndBrightensTowardTheStrike) {
    const Vector2 anchor(100.4f, 80.6f);
    const double r = 30, delay = 1;
    const auto sigil = [&](double p_elapsed, double p_radius) {
        return quads(
            [&](const EffectSurface &s) { draw_rune_sigil(s, RAMP, 4, p_radius, anchor, p_elapsed, delay); });
    };
    // Dark before and at the start of the charge.
    EXPECT_TRUE(sigil(-0.2, r).empty());
    // The start is exclusive: at elapsed 0 the sigil is still dark, so the first phase below is
    // sampled at 0.15.
    EXPECT_TRUE(sigil(0, r).empty());
    // The pieces in their order, with the radii, levels and alphas of each phase: (p, outer radius, w).
    const std::tuple<double, double, double> phases[] = {
        {0.15, (1.7 - 0.7 * (1 - std::pow(0.85, 1.6))) * r, 1},
        {1, r, 1},
        {1.5, r, 1},
    };
    // p is elapsed time over the delay. At p = 0.15 the outer ring is still closing in: 0.85 to
    // the power 1.6 is about 0.771, so its radius is (1.7 - 0.7 * 0.229) * 30, about 46.2. From p
    // = 1 on it rests at r.
    for (const auto &[p, r1, w] : phases) {
        SCOPED_TRACE(p);
        // The rune pulses with p instead of brightening steadily: b is about 0.71 at p = 0.15,
        // 0.12 at p = 1 and 0.98 at p = 1.5.
        const double b = w * (0.5 + 0.5 * std::sin(18 * p));
        // The structured bindings w, r1 and p are copied by init captures, as not every compiler
        // lets a lambda capture them directly; b is an ordinary variable and needs none.
        const std::vector<Quad> expected = joined({
            quads([&, w = w, r1 = r1](const EffectSurface &s) {
                draw_ring_level(s, Color(RAMP[2], float(0.9 * w)), anchor, r1, 0.62 * r1, 1, 13);
            }),
            quads([&, w = w](const EffectSurface &s) {
                draw_ring_level(s, Color(RAMP[1], float(0.8 * w)), anchor, r, 0.62 * r, 1, 10);
            }),
            quads([&](const EffectSurface &s) {
                // The rune takes whole pixels, so the anchor (100.4, 80.6) is rounded to (100,
                // 81), not floored. The rings and the shadow keep the fractional anchor.
                stamp_rune(s, 4, 100, 81, Color(RAMP[2], float(b)), Color(RAMP[3], float(b)));
            }),
            quads([&, w = w, p = p](const EffectSurface &s) {
                // The shadow deepens with p and stops at 1: alpha 0.0375 at p = 0.15, and 0.25 at
                // both p = 1 and p = 1.5.
                fill_ellipse_dithered(s, Color(RAMP[0], float(0.25 * w * std::min(p, 1.0))), anchor, 0.9 * r,
                                      0.62 * (0.9 * r), 6);
            }),
        });
        EXPECT_EQ(sigil(p * delay, r), expected);
    }
    // Too small for rings: the rune and the shadow remain.
    const std::vector<Quad> small = sigil(0.5, 0.8);
    // Without this, an empty result would pass the loop below without checking anything.
    ASSERT_FALSE(small.empty());
    for (const Quad &q : small) {
        EXPECT_TRUE(q.level == 6 || (q.level == 0 && q.w == 1 && q.h == 1)) << q;
        // Exactly one of the two conditions must hold: a level 6 quad is shadow and uses a dark
        // entry, while a solid rune pixel uses entry 2 or 3.
        EXPECT_NE(q.level == 6, paintkit::ramp_entry(q) >= 2) << q;
    }
}

// A star is nothing more than a loop over draw_crack, and this test rebuilds that loop. The three
// stars vary what callers can change: jitter alone, offset alone, and a thicker line.
TEST_F(StyledPrimitives, GroundCracksAreTheCracksOfAStar) {
    const Vector2 anchor(200.5f, 150.5f);
    struct Star {
        int32_t count;
        double offset, jitter;
        uint32_t salt;
        int32_t line;
    };
    for (const Star &st :
         {Star{7, 0, 0.2, 0x4823032Du, 1}, Star{12, 0.2, 0, 0, 1}, Star{9, 0, 0.2, 0x0AD5B16Au, 2}}) {
        for (double growth : {0.142, 0.75, 1.0}) {
            SCOPED_TRACE(testing::Message() << st.count << " cracks at growth " << growth);
            std::vector<Quad> expected = quads([&](const EffectSurface &s) {
                for (int32_t i = 0; i < st.count; ++i) {
                    CrackShape c;
                    c.start = anchor;
                    // Even spacing, then the common offset, then a hashed shift scaled by the
                    // jitter. With 12 cracks, offset 0.2 and no jitter, crack 3 points at 2 * PI *
                    // 3 / 12 + 0.2, about 1.771 radians. Seed 77 and index i must match what the
                    // figure passes on, or the hashed shifts differ.
                    c.angle =
                        2 * PI * i / st.count + st.offset + (effect_hash(77, i, st.salt) * 2 - 1) * st.jitter;
                    c.length = 50;
                    c.growth = growth;
                    c.squash = 0.62;
                    c.core = st.line;
                    draw_crack(s, 77, i, RAMP, c, 0.8);
                }
            });
            EXPECT_EQ(quads([&](const EffectSurface &s) {
                          draw_ground_cracks(s, 77, RAMP, anchor, st.count, st.offset, st.jitter, st.salt, 50,
                                             growth, 0.8, st.line);
                      }),
                      expected);
            // Below a growth of 1/7, about 0.1429, nothing is drawn yet. The sample 0.142 sits
            // just under that edge, so the first round compares two empty results on purpose.
            EXPECT_EQ(expected.empty(), growth < 1.0 / 7);
        }
    }
    // Without jitter the salt is never read.
    const auto star = [&](uint32_t p_salt) {
        return quads([&](const EffectSurface &s) {
            draw_ground_cracks(s, 5, RAMP, anchor, 12, 0.2, 0, p_salt, 60, 1, 1, 1);
        });
    };
    EXPECT_EQ(star(0), star(0x9B05C6D8u));
}

TEST_F(StyledPrimitives, RuneCircleIsTwoRingsAndARingOfRunes) {
    const Vector2 c(160.5f, 120.5f);
    const auto circle = [&](int32_t p_n, int32_t p_k, double p_r, double p_alpha) {
        return quads(
            [&](const EffectSurface &s) { draw_rune_circle(s, p_n, RAMP, p_k, c, p_r, 0.3, p_alpha, 2); });
    };
    // Two cutoffs drop the whole figure: a radius just under 4, and an alpha as faint as 0.01.
    EXPECT_TRUE(circle(6, 0, 3.99, 1).empty());
    EXPECT_TRUE(circle(6, 0, 40, 0.01).empty());
    // With no glyphs only the rings are left. At radius 40 the outer one is 40 by 24.8 with alpha
    // 0.72, and the inner one 33.6 by about 20.8 with alpha 0.56.
    const std::vector<Quad> rings = joined({
        quads([&](const EffectSurface &s) {
            draw_ellipse_ring(s, Color(RAMP[1], float(0.9 * 0.8)), c, 40, 0.62 * 40, 2, 0.85);
        }),
        quads([&](const EffectSurface &s) {
            draw_ellipse_ring(s, Color(RAMP[2], float(0.7 * 0.8)), c, 0.84 * 40, 0.62 * (0.84 * 40), 1, 0.6);
        }),
    });
    EXPECT_EQ(circle(0, 3, 40, 0.8), rings);
    for (const Quad &q : rings) EXPECT_EQ(q.level, paintkit::ramp_entry(q) == 1 ? 14 : 10) << q;
    // The glyph offset wraps modulo 8: 3 and 11 differ by 8, and -5 & 7 is 3, so negative offsets
    // are valid too.
    EXPECT_EQ(circle(5, 3, 40, 0.8), circle(5, 11, 40, 0.8));
    EXPECT_EQ(circle(5, -5, 40, 0.8), circle(5, 3, 40, 0.8));
    // Glyph i is rune (i + k) & 7 on its rounded point, written out here from the table.
    const int32_t n = 5, k = 6;
    // The rings are drawn first, so cutting off as many quads as the glyphless circle has leaves
    // the glyphs alone. The alpha must be the same in both calls for the counts to match.
    std::vector<Quad> glyphs = circle(n, k, 40, 1.5);
    glyphs.erase(glyphs.begin(), glyphs.begin() + long(circle(0, k, 40, 1.5).size()));
    std::vector<Px> ink, centres;
    for (int32_t i = 0; i < n; ++i) {
        const double theta = 2 * PI * i / n + 0.3;
        // Glyph centres lie at 0.92 of the radius and are rounded to whole pixels. For i = 0,
        // theta is 0.3 and the point is about (195.66, 127.24), so the glyph is centred on (196,
        // 127) and its 5 by 5 cells run two pixels to either side.
        const int64_t px = int64_t(std::lround(c.x + float(std::cos(theta) * 0.92 * 40)));
        const int64_t py = int64_t(std::lround(c.y + float(0.62 * std::sin(theta) * 0.92 * 40)));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (rune_glyphs[(i + k) & 7][y][x] == '2') ink.push_back({px - 2 + x, py - 2 + y, 0});
        centres.push_back({px, py, 0});
    }
    // Pixels are compared as sorted lists, since the order of pixels within a glyph is no part of
    // the rule.
    std::sort(ink.begin(), ink.end());
    std::sort(centres.begin(), centres.end());
    std::vector<Quad> ink_quads, centre_quads;
    for (const Quad &q : glyphs) {
        // The circle was drawn with alpha 1.5, so this also shows that glyph alpha saturates at 1.
        EXPECT_EQ(q.a, 1.0f) << q;
        (paintkit::ramp_entry(q) == 3 ? centre_quads : ink_quads).push_back(q);
    }
    EXPECT_EQ(pixels_of(ink_quads), ink);
    EXPECT_EQ(pixels_of(centre_quads), centres);
}

TEST_F(StyledPrimitives, SparkleArmsFadeTowardTheirTips) {
    const Vector2 c(30.5f, 20.5f);
    const auto sparkle = [&](double p_size, double p_alpha) {
        return quads([&](const EffectSurface &s) { draw_sparkle_cross(s, RAMP, c, p_size, p_alpha); });
    };
    // Sizes that round to 0 still get arms of one pixel. The list fixes the order too: centre,
    // left, right, up, down, with the vertical arms at 0.9 of the horizontal alpha, here 0.45
    // against 0.5.
    for (double size : {0.0, 0.4}) {
        EXPECT_EQ(sparkle(size, 0.5),
                  (std::vector<Quad>{pixel(30, 20, 3, 0.5f), pixel(29, 20, 3, 0.5f), pixel(31, 20, 3, 0.5f),
                                     pixel(30, 19, 3, 0.45f), pixel(30, 21, 3, 0.45f)}))
            << size;
    }
    // Arms of round(2.5) = 3 at 1, 0.75 and 0.5 of the alpha.
    std::vector<Quad> expected = {pixel(30, 20, 3, 0.8f)};
    // The share at step k is 1 - (k - 1) / (arm + 1). With an arm of 3 that gives 1, 3/4 and 2/4,
    // so the tip never fades to nothing.
    const double share[] = {1, 0.75, 0.5};
    for (int k = 1; k <= 3; ++k) {
        const int e = k == 1 ? 3 : 2;
        // The product is formed in double and narrowed once at the end. Quads are compared
        // exactly, so another grouping could differ in the last bit.
        const float a = float(0.8 * share[k - 1]), v = float(0.9 * (0.8 * share[k - 1]));
        for (const Quad &q : {pixel(30.0f - k, 20, e, a), pixel(30.0f + k, 20, e, a),
                              pixel(30, 20.0f - k, e, v), pixel(30, 20.0f + k, e, v)})
            expected.push_back(q);
    }
    EXPECT_EQ(sparkle(2.5, 0.8), expected);
    // Above 1 the inner pixels saturate while the tips still fade: arms of 4 at 1.6 (1 - (k - 1) / 5).
    const std::vector<Quad> bright = sparkle(4, 1.6);
    // One centre and four pixels for each of 4 steps make 17. Step k fills indices 4k - 3 to 4k.
    ASSERT_EQ(bright.size(), 17u);
    // Indices 0 to 8 are the centre and steps 1 and 2. At step 2 the alphas are 1.28 and 1.152,
    // both cut to 1; step 3 has 0.96 and is no longer cut.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(bright[size_t(i)].a, 1.0f) << i;
    // Step 4 starts at index 13 with its horizontal pixels at 0.64; index 15 is its first vertical
    // pixel, at 0.576.
    EXPECT_EQ(bright[13].a, float(1.6 * (1 - 3.0 / 5)));
    EXPECT_EQ(bright[15].a, float(0.9 * (1.6 * (1 - 3.0 / 5))));
    for (double a : {-0.1, double(NAN)}) EXPECT_TRUE(sparkle(2, a).empty()) << a;
}

TEST_F(StyledPrimitives, CometTrailsShrinkingSquaresBehindItsHead) {
    const Vector2 head(50.5f, 40.5f);
    const auto comet = [&](double p_r, double p_alpha) {
        return quads([&](const EffectSurface &s) { draw_comet_trail(s, RAMP, head, 0, p_r, p_alpha); });
    };
    // r 0.5: two steps, side 1, at distances 2.25 and 1.25 behind the head, then the head's discs and glint.
    const std::vector<Quad> expected = joined({
        {pixel(47, 40, 1, float((1 - 0.7) * 0.8)), pixel(48, 40, 1, float((1 - 0.7 * 0.5) * 0.8))},
        quads([&](const EffectSurface &s) { fill_ellipse_solid(s, Color(RAMP[1], 0.8f), head, 0.5, 0.5); }),
        quads([&](const EffectSurface &s) { fill_ellipse_solid(s, Color(RAMP[2], 0.8f), head, 0.36, 0.36); }),
        {pixel(50, 40, 3, 0.8f)},
    });
    EXPECT_EQ(comet(0.5, 0.8), expected);
    // Counts the quads in the brightest entry, which the trail and the discs do not use. A second
    // glint quad appears once the radius reaches 2.5.
    const auto glints = [&](double p_r) {
        size_t n = 0;
        for (const Quad &q : comet(p_r, 1)) n += paintkit::ramp_entry(q) == 3;
        return n;
    };
    EXPECT_EQ(glints(2.4), 1u);
    EXPECT_EQ(glints(2.5), 2u);
    // Going right, the trail lies to the left and its squares grow toward the head.
    const std::vector<Quad> long_trail = comet(4, 1);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_LT(long_trail[i].x, head.x) << long_trail[i];
        if (i > 0) {
            EXPECT_GE(long_trail[i].w, long_trail[i - 1].w);
        }
    }
    for (double a : {-0.5, double(NAN)}) EXPECT_TRUE(comet(3, a).empty()) << a;
}

TEST_F(StyledPrimitives, RibbonBeadsFollowItsLength) {
    const Vector2 start(40.5f, 60.5f);
    const auto ribbon = [&](double p_length, double p_w0, double p_w1, double p_alpha) {
        return quads([&](const EffectSurface &s) {
            draw_wavy_ribbon(s, RAMP, start, 0.4, p_length, p_w0, p_w1, 0.7, p_alpha);
        });
    };
    // Each bead's body has an alpha of its own, falling along the ribbon; the far bead comes first.
    const auto beads = [](const std::vector<Quad> &p_quads) {
        std::vector<float> alphas;
        for (const Quad &q : p_quads)
            if (alphas.empty() || alphas.back() != q.a) alphas.push_back(q.a);
        EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
        return alphas.size();
    };
    // A ribbon shorter than 3 is not drawn. From there the count is the length over 3 rounded
    // down, but at least 3: 11.99 gives 3, 12 gives 4 and 30 gives 10.
    for (const auto &[length, n] : {std::pair{2.9, 0u}, {3.0, 3u}, {11.99, 3u}, {12.0, 4u}, {30.0, 10u}}) {
        EXPECT_EQ(beads(ribbon(length, 2, 1.5, 1)), size_t(n)) << length;
    }
    // Thin beads have no bright core; wide ones, as in the ribbon of width 5 to 4 below, do.
    for (const Quad &q : ribbon(30, 2, 2, 1)) EXPECT_NE(paintkit::ramp_entry(q), 3) << q;
    size_t cores = 0;
    for (const Quad &q : ribbon(30, 5, 4, 1)) cores += paintkit::ramp_entry(q) == 3;
    EXPECT_GT(cores, 0u);
    EXPECT_TRUE(ribbon(30, 4, 4, 0).empty());
}

TEST_F(StyledPrimitives, StreakDotsFadeDownTheRamp) {
    const Vector2 head(50.5f, 40.5f), step(1.5f, -0.5f);
    // Counts below 2, negative ones included, still give two dots. The second lies one step behind
    // the head: (50.5 - 1.5, 40.5 + 0.5) is (49, 41), because the step is subtracted.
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
    // Ten dots run from the brightest entry at the head to the darkest at the tail, in bands of 2,
    // 3, 3 and 2.
    EXPECT_EQ(entries, (std::vector<int>{3, 3, 2, 2, 2, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(
        quads([&](const EffectSurface &s) { draw_fading_streak(s, RAMP, head, step, 10, -1); }).empty());
}

TEST_F(StyledPrimitives, SpokeWheelIsSpokesThenHub) {
    const Vector2 c(80.5f, 60.5f);
    const std::vector<Quad> hub = quads([&](const EffectSurface &s) {
        fill_ellipse_solid(s, Color(RAMP[3], 0.7f), c, 0.28 * 20, 0.28 * 20);
    });
    // No spokes is a valid count and leaves the hub, a disc of radius 0.28 * 20 = 5.6.
    EXPECT_EQ(quads([&](const EffectSurface &s) { draw_spoke_wheel(s, 0, RAMP, c, 20, 0.3, 0.7); }), hub);
    const std::vector<Quad> wheel =
        quads([&](const EffectSurface &s) { draw_spoke_wheel(s, 6, RAMP, c, 20, 0.3, 0.7); });
    // Must be fatal: the next line steps back hub.size() quads from the end, which is only valid
    // if the wheel has at least that many.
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
            draw_rune_sigil(s, RAMP, 3, 30, f, 0.5, 1);
            draw_rune_sigil(s, RAMP, 3, v, Vector2(10, 10), 0.5, 1);
            draw_rune_sigil(s, RAMP, 3, 30, Vector2(10, 10), v, 1);
            draw_rune_sigil(s, RAMP, 3, 30, Vector2(10, 10), 0.5, v);
            // Each round spoils one argument slot. Slot 0 stands for the position, which is passed
            // as f and not read from the array; slots a figure has no use for just repeat its
            // ordinary call.
            for (int arg = 0; arg < 7; ++arg) {
                double a[7] = {10, 0.2, 0.1, 40, 1, 1, 0};
                a[arg] = v;
                draw_ground_cracks(s, 3, RAMP, arg == 0 ? f : Vector2(10, 10), 8, a[1], a[2], 9, a[3], a[4],
                                   a[5], 1);
                draw_rune_circle(s, 8, RAMP, 2, arg == 0 ? f : Vector2(10, 10), arg == 3 ? v : 30, a[1],
                                 arg == 4 ? v : 1, arg == 2 ? v : 2);
                draw_sparkle_cross(s, RAMP, arg == 0 ? f : Vector2(10, 10), arg == 3 ? v : 3,
                                   arg == 4 ? v : 1);
                draw_comet_trail(s, RAMP, arg == 0 ? f : Vector2(10, 10), a[1], arg == 3 ? v : 3,
                                 arg == 4 ? v : 1);
                // This array hides the window bound w inside the loop only; the position check
                // after the drawing reads the outer one. Its slots are angle, length, two widths,
                // phase and alpha from index 1 on.
                double w[7] = {0, 0.4, 30, 3, 2, 0.5, 1};
                if (arg > 0) w[arg] = v;
                draw_wavy_ribbon(s, RAMP, arg == 0 ? f : Vector2(10, 10), w[1], w[2], w[3], w[4], w[5], w[6]);
            }
        });
        SCOPED_TRACE(v);
        // One budget covers the quads of all calls made for this value, and it grows with the
        // window size.
        EXPECT_LE(out.size(), size_t(200 * (2 * RASTER_WINDOW_PX + 8)));
        // A crack's three-pixel outline is walked a brush width past the window and then widened.
        const float m = 4;
        for (const Quad &q : out)
            ASSERT_TRUE(q.x >= -w - m && q.y >= -w - m && q.x <= w + m && q.y <= w + m) << q;
    }
}

} // namespace
