// The raster primitives of the effect painters: the worked examples as exact rect lists, rings and arcs
// against a per-pixel reference taken straight from their definition, the closed ring as one routine,
// opacity levels, invisible colours, and the faults (negative sizes, NaN, huge radii).

#include "reactions/painter_primitives.hpp"

#include "painter_kit.hpp"

#include "draw/quad_batch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::pixels_of;
using paintkit::Px;
using paintkit::Quad;

namespace {

constexpr double PI = 3.141592653589793;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The three channels are binary fractions and differ from each other, so colours survive the trip
// through the batch unrounded and a swapped channel shows up in the exact Quad comparison.
const Color COL(0.25f, 0.5f, 0.75f, 1);

// Builds an expected quad. The level defaults to 0, which is how a solid quad reads back, so a
// case names a level only when it expects dithering.
Quad rect(float p_x, float p_y, float p_w, float p_h, int32_t p_level = 0, const Color &p_col = COL) {
    return {p_x, p_y, p_w, p_h, p_col.r, p_col.g, p_col.b, p_col.a, p_level};
}

// The ring exactly as defined: its rows and pixel ranges, then every pixel of a box around it tested
// against the ranges and, for arcs, the angle rule and (dithered) opacity > (bayer4 + 0.5) / 16.
std::vector<Px> reference_ring(double cx, double cy, double rx, double ry, double th, double a0, double a1,
                               double opacity, bool dithered) {
    // Pixels go into a list, not a set, because pixels_of also lists a pixel once for every quad
    // that covers it. A primitive that draws a pixel more often than the definition does therefore
    // fails the comparison.
    std::vector<Px> out;
    if (rx < 1) return out;
    // The thickness is measured along x and shrinks by ry / rx along y, so the hole keeps the
    // shape of the outer ellipse. With rx 20, ry 12.4 and th 3 the inner radii are 17 and 12.4 -
    // 1.86 = 10.54. A thickness of rx or more clamps both to 0, which leaves no hole.
    const double rxi = std::max(rx - th, 0.0), ryi = std::max(ry - th * ry / rx, 0.0);
    const double span = a1 - a0;
    // fmod keeps the sign of its first argument, so a negative start needs one more turn to land
    // in 0 .. 2 pi: -pi / 2 becomes 3 pi / 2. Only the start is normalised; the span is taken from
    // the raw angles beforehand.
    double a0n = std::fmod(a0, 2 * PI);
    if (a0n < 0) a0n += 2 * PI;
    // The threshold lies about 1e-6 below 2 * PI, so a whole turn still counts as closed after
    // small rounding errors in a1 - a0. At or above it the start angle no longer matters.
    const bool full = span >= 6.283184307179586;
    // The closed ring covers its ranges solid, or at the opacity's level when dithered (level 16 is solid).
    int full_level = 0;
    bool full_draws = true;
    if (dithered && opacity < 0.999) {
        // Opacity 0.6 gives ceil(9.1) = 10 and 0.2 gives ceil(2.7) = 3. Anything up to 1/32 gives
        // level 0, which draws nothing; it must not be passed on as a quad level, where 0 means
        // solid.
        const int level = std::clamp(int(std::ceil(16 * opacity - 0.5)), 0, 16);
        full_draws = level > 0;
        // Level 16 is written as 0 to match how solid quads read back. Opacity 0.98 gets there:
        // ceil(15.18) = 16.
        full_level = level >= 16 ? 0 : level;
    }
    // The box has a spare row at either end; rows whose centre lies outside the ellipse are
    // dropped by the test on t below. A row with t exactly 0 stays and covers the single pixel
    // floor(cx).
    for (int64_t y = int64_t(std::floor(cy - ry - 1)); y <= int64_t(std::ceil(cy + ry + 1)); ++y) {
        const double dy = y + 0.5 - cy;
        const double t = 1 - dy * dy / (ry * ry);
        if (t < 0) continue;
        const double ho = std::sqrt(t) * rx;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        // A row that crosses the hole has a right and a left range, any other row has one. The
        // value -1 for an inner radius of 0 avoids a division by zero and selects the single
        // range.
        const double ti = ryi > 0 ? 1 - dy * dy / (ryi * ryi) : -1;
        if (ryi > 0 && ti > 0) {
            const double hi = std::sqrt(ti) * rxi;
            ranges.push_back({int64_t(std::floor(cx + hi)), int64_t(std::floor(cx + ho))});
            ranges.push_back({int64_t(std::floor(cx - ho)), int64_t(std::floor(cx - hi))});
        } else {
            ranges.push_back({int64_t(std::floor(cx - ho)), int64_t(std::floor(cx + ho))});
        }
        for (int64_t x = int64_t(std::floor(cx - rx)) - 3; x <= int64_t(std::ceil(cx + rx)) + 3; ++x) {
            // The loop does not stop at the first range that holds x. Near the top and bottom of
            // the hole hi can be so small that both ranges include the pixel floor(cx), and that
            // pixel is then listed twice.
            for (const auto &[x0, x1] : ranges) {
                if (x < x0 || x > x1) continue;
                if (full) {
                    if (full_draws) out.push_back({x, y, full_level});
                    continue;
                }
                // The offsets are divided by the radii first, so this is the angle on a unit
                // circle and not the geometric angle on the ellipse. Since y grows downwards,
                // angles run clockwise on screen: 0 is right, pi / 2 is down.
                double theta = std::atan2(dy / ry, (x + 0.5 - cx) / rx);
                if (theta < 0) theta += 2 * PI;
                // The distance from the start is wrapped into one turn, which lets an arc cross
                // angle 0. For 2.5 .. 7 the span is 4.5, and a pixel at angle 0.2 has d = 0.2 -
                // 2.5 + 2 pi = 3.98, so it is kept. As d is never negative, a negative span keeps
                // nothing, and a span of 0 keeps only pixels exactly on the start angle.
                double d = theta - a0n;
                if (d < 0) d += 2 * PI;
                if (d > span) continue;
                // An open arc is dithered pixel by pixel, and the survivors are recorded as solid,
                // whereas the closed ring above carries a level on its spans. At opacity 0.6 a
                // matrix value of 9 passes (9.5 / 16 = 0.594) and 10 fails (0.656). The mask with
                // 3 picks the right cell for negative coordinates too.
                if (dithered && opacity < 0.999 && !(opacity > (bayer4[(y & 3) * 4 + (x & 3)] + 0.5) / 16))
                    continue;
                out.push_back({x, y, 0});
            }
        }
    }
    // The order must be that of pixels_of, which sorts by row, then column, then level.
    std::sort(out.begin(), out.end());
    return out;
}

using Primitives = paintkit::PrimitiveFixture;

TEST_F(Primitives, WorkedExamplesGiveTheseRects) {
    struct Case {
        const char *name;
        void (*draw)(const EffectSurface &);
        std::vector<Quad> expected;
    };
    // The lists fix the order of the quads as well as their geometry. For the line (0, 0) to (4,
    // 1), y is lround(k / 4): 0, 0, 1, 1, 1, hence runs of 2 and 3 pixels. The brush of 3 moves
    // each run back by 1 and adds 2 to its width and height, turning (0, 0, 2, 1) into (-1, -1, 4,
    // 3). An ellipse span runs from floor(cx - half width) to floor(cx + half width) inclusive: 7
    // to 13 for centre 10.5 and rx 3.
    const std::vector<Case> cases = {
        {"line floored onto one row",
         [](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(0.7f, 0.2f), Vector2(5.1f, 0.9f)); },
         {rect(0, 0, 6, 1)}},
        {"45 degree line",
         [](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(0, 0), Vector2(3, 3)); },
         {rect(0, 0, 1, 1), rect(1, 1, 1, 1), rect(2, 2, 1, 1), rect(3, 3, 1, 1)}},
        {"lround(0.5) is 1",
         [](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(0, 0), Vector2(4, 1)); },
         {rect(0, 0, 2, 1), rect(2, 1, 3, 1)}},
        {"steep line, drawn from a to b; lround(-0.5) is -1",
         [](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(1, 4), Vector2(0, 0)); },
         {rect(1, 3, 1, 2), rect(0, 0, 1, 3)}},
        {"single point",
         [](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(5, 5), Vector2(5.9f, 5.2f)); },
         {rect(5, 5, 1, 1)}},
        {"thick 3 point centred",
         [](const EffectSurface &s) { draw_thick_line(s, COL, 3, Vector2(5, 5), Vector2(5, 5)); },
         {rect(4, 4, 3, 3)}},
        {"thick 2 point from the point",
         [](const EffectSurface &s) { draw_thick_line(s, COL, 2, Vector2(5, 5), Vector2(5, 5)); },
         {rect(5, 5, 2, 2)}},
        {"thick 3 runs widened",
         [](const EffectSurface &s) { draw_thick_line(s, COL, 3, Vector2(0, 0), Vector2(4, 1)); },
         {rect(-1, -1, 4, 3), rect(1, 0, 5, 3)}},
        {"vbar keeps a fractional height",
         [](const EffectSurface &s) { fill_vbar(s, COL, 3.7, -1.2, 2.5); },
         {rect(3, -2, 1, 2.5f)}},
        {"thin ellipse tests rows against half a pixel",
         [](const EffectSurface &s) { fill_ellipse(s, COL, Vector2(10.5f, 10.5f), 3, 0.2, 1); },
         {rect(7, 10, 7, 1)}},
        {"rows at |m| = 1 are one pixel at floor(cx)",
         [](const EffectSurface &s) { fill_ellipse(s, COL, Vector2(10.5f, 10), 3, 0.5, 1); },
         {rect(10, 9, 1, 1), rect(10, 10, 1, 1)}},
        {"opacity 0.999 is solid",
         [](const EffectSurface &s) { fill_ellipse(s, COL, Vector2(10.5f, 10.5f), 3, 0.2, 0.999); },
         {rect(7, 10, 7, 1)}},
        {"opacity 0.9 dithers at level 14",
         [](const EffectSurface &s) { fill_ellipse(s, COL, Vector2(10.5f, 10.5f), 3, 0.2, 0.9); },
         {rect(7, 10, 7, 1, 14)}},
        {"a dot at a pixel centre",
         [](const EffectSurface &s) { fill_ellipse_solid(s, COL, Vector2(10.5f, 10.5f), 0, 0); },
         {rect(10, 10, 1, 1)}},
        {"half fill: the same spans at level 8",
         [](const EffectSurface &s) { fill_ellipse_half(s, COL, Vector2(10.5f, 10.5f), 3, 0.2); },
         {rect(7, 10, 7, 1, 8)}},
        {"dithered ellipse at a fixed level",
         [](const EffectSurface &s) { fill_ellipse_dithered(s, COL, Vector2(10.5f, 10.5f), 3, 0.2, 5); },
         {rect(7, 10, 7, 1, 5)}},
        {"ring of rx 0.9 draws nothing",
         [](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(10, 10), 0.9, 0.9, 1, 1); },
         {}},
        {"ring at opacity 0.02 draws nothing",
         [](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(10, 10), 5, 3, 1, 0.02); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The function pointers in Case accept only lambdas without captures, so each case spells
        // out its arguments and refers to nothing but constants.
        EXPECT_EQ(quads(c.draw), c.expected);
    }
}

TEST_F(Primitives, RingsAndArcsMatchThePerPixelDefinition) {
    // The centres lie on a pixel corner, at uneven fractions and on a pixel centre. In the last
    // case offsets of exactly 0 occur, so pixels fall right on the axes and on the edges of the
    // angle ranges.
    const Vector2 centres[] = {Vector2(100, 100), Vector2(100.3f, 100.7f), Vector2(99.5f, 100.5f)};
    const double radii[] = {0.9, 1, 3.7, 20.5, 60};
    // a0, a1: the closed ring, the upper-right quarter, a negative start, just below and at the full-ring
    // threshold, a span reaching past 2 pi, edges through pixel centres (half a turn, a span of 0, three
    // quarters), a negative span, and short arcs in each quadrant and across the axes (which only test
    // the pixels in the box of their sector).
    const std::pair<double, double> angles[] = {{0.3, 0.42},
                                                {2, 2.12},
                                                {3.5, 3.6},
                                                {5, 5.3},
                                                {-0.05, 0.05},
                                                {1.5, 1.65},
                                                {6.2, 6.5},
                                                {0, 2 * PI},
                                                {-PI / 2, 0},
                                                {-4, 1},
                                                {1, 1 + 6.283184307179586 - 1e-9},
                                                {1, 1 + 6.283184307179586},
                                                {2.5, 7},
                                                {0, PI},
                                                {PI / 4, PI / 4},
                                                {PI / 2, 2 * PI},
                                                {1, 0.5}};
    for (const Vector2 &c : centres) {
        for (double rx : radii) {
            for (double ry : {rx, 0.62 * rx}) {
                for (double th : {0.0, 1.0, 2.5, rx, rx + 3}) {
                    for (const auto &[a0, a1] : angles) {
                        SCOPED_TRACE(testing::Message() << "c " << c.x << "," << c.y << " rx " << rx << " ry "
                                                        << ry << " th " << th << " a " << a0 << ".." << a1);
                        // The captures a0 = a0 and a1 = a1 copy the structured bindings, which a
                        // lambda cannot capture by name before C++20. Comparing pixels leaves the
                        // split into quads free, while missing, extra or repeated pixels and wrong
                        // levels still fail.
                        EXPECT_EQ(pixels_of(quads([&, a0 = a0, a1 = a1](const EffectSurface &s) {
                                      draw_arc_ring(s, COL, c, rx, ry, th, a0, a1);
                                  })),
                                  reference_ring(c.x, c.y, rx, ry, th, a0, a1, 1, false));
                        // Opacity 1 must give the solid result through the dithered routine. The
                        // other two exercise both forms of dithering: levels 10 and 3 for closed
                        // rings, the matrix test per pixel for arcs.
                        for (double o : {1.0, 0.6, 0.2}) {
                            SCOPED_TRACE(o);
                            EXPECT_EQ(pixels_of(quads([&, a0 = a0, a1 = a1](const EffectSurface &s) {
                                          draw_arc_ring_dithered(s, COL, c, rx, ry, th, o, a0, a1);
                                      })),
                                      reference_ring(c.x, c.y, rx, ry, th, a0, a1, o, true));
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Primitives, QuarterArcIsTheUpperRightOfTheRing) {
    const Vector2 c(50.5f, 50.5f);
    const std::vector<Quad> arc =
        quads([&](const EffectSurface &s) { draw_arc_ring(s, COL, c, 20, 12.4, 3, -PI / 2, 0); });
    // Without this check an arc that draws nothing would pass the loop below.
    ASSERT_FALSE(arc.empty());
    for (const Quad &q : arc) {
        EXPECT_GE(q.x + 0.5f, c.x) << q;
        EXPECT_LE(q.y + 0.5f, c.y) << q;
    }
    // Every ring pixel of that quarter is drawn, the pixels on its two axes included.
    const std::vector<Px> ring =
        pixels_of(quads([&](const EffectSurface &s) { draw_ellipse_ring(s, COL, c, 20, 12.4, 3, 1); }));
    size_t quarter = 0;
    // The centre is itself a pixel centre, so column 50 and row 50 meet these comparisons with
    // equality and count as part of the quarter.
    for (const Px &p : ring) quarter += p.x + 0.5 >= c.x && p.y + 0.5 <= c.y;
    EXPECT_EQ(pixels_of(arc).size(), quarter);
}

TEST_F(Primitives, TheClosedRingIsOneRoutine) {
    for (double th : {0.0, 2.0, 30.0}) {
        const auto ring = [&](double o) {
            return quads([&](const EffectSurface &s) {
                draw_ellipse_ring(s, COL, Vector2(60.3f, 40.6f), 20.5, 12.7, th, o);
            });
        };
        // Whole quads are compared here, not pixels, so the arc form must produce the same spans
        // in the same order as the ring. Opacity 0.999 is the lowest that the ring draws solid.
        EXPECT_EQ(quads([&](const EffectSurface &s) {
                      draw_arc_ring(s, COL, Vector2(60.3f, 40.6f), 20.5, 12.7, th, 0, 2 * PI);
                  }),
                  ring(0.999));
        for (double o : {1.0, 0.7, 0.3}) {
            // The start of -1 differs from the 0 used above, to show that a closed ring does not
            // depend on where it starts.
            EXPECT_EQ(quads([&](const EffectSurface &s) {
                          draw_arc_ring_dithered(s, COL, Vector2(60.3f, 40.6f), 20.5, 12.7, th, o, -1,
                                                 -1 + 2 * PI);
                      }),
                      ring(o));
        }
    }
    // A thickness of rx or more fills the ellipse: one range per row.
    const std::vector<Quad> filled =
        quads([&](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(60, 40), 10, 6.2, 10, 1); });
    std::vector<float> rows;
    for (const Quad &q : filled) rows.push_back(q.y);
    // Two neighbouring quads with the same y would mean a row split around a hole. The check
    // relies on the spans of a row being emitted next to each other.
    EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end()) == rows.end());
}

TEST(PrimitiveLevels, OpacityToLevel) {
    // The level is ceil(16 * opacity - 0.5) held to 0 .. 16: 0.1 gives ceil(1.1) = 2, and 1/32
    // gives exactly 0. NaN has to be caught before the conversion, because turning it into an
    // integer is undefined.
    const std::pair<double, int32_t> cases[] = {{0.5, 8},  {0.9, 14}, {1.0 / 32, 0}, {0.02, 0}, {0.999, 16},
                                                {2.0, 16}, {-1, 0},   {NaN, 0},      {0.1, 2}};
    for (const auto &[o, level] : cases) EXPECT_EQ(opacity_level(o), level) << o;
}

TEST_F(Primitives, InvisibleColoursDrawNothingExceptVbars) {
    for (const Color &col : {Color(1, 1, 1, 0.003f), Color(1, 1, 1, 0), Color(1, 1, 1, float(NaN))}) {
        const Vector2 c(40.5f, 40.5f);
        // All of these share one flush, so a single empty list shows that each of them skipped the
        // colour. The alpha of 0.003 is the limit itself and still counts as invisible; NaN fails
        // every ordering comparison.
        const auto all = [&](const EffectSurface &s) {
            draw_pixel_line(s, col, Vector2(0, 0), c);
            draw_thick_line(s, col, 3, Vector2(0, 0), c);
            fill_ellipse(s, col, c, 5, 3, 1);
            fill_ellipse(s, col, c, 5, 3, 0.5);
            fill_ellipse_solid(s, col, c, 5, 3);
            fill_ellipse_half(s, col, c, 5, 3);
            fill_ellipse_dithered(s, col, c, 5, 3, 9);
            draw_ellipse_ring(s, col, c, 5, 3, 1, 1);
            draw_arc_ring(s, col, c, 5, 3, 1, 0, 1);
            draw_arc_ring_dithered(s, col, c, 5, 3, 1, 0.5, 0, 1);
            fill_pixel_block(s, col, 0, 0, 3, 3);
            fill_pixel_span(s, col, 0, 3, 1);
        };
        EXPECT_TRUE(quads(all).empty());
        // Only the count is checked, because a quad with a NaN alpha does not compare equal even
        // to itself.
        EXPECT_EQ(quads([&](const EffectSurface &s) { fill_vbar(s, col, 1, 2, 3); }).size(), 1u);
    }
    // An opacity of 1/32 or less, or NaN, draws nothing either.
    for (double o : {1.0 / 32, NaN}) {
        // COL is opaque, so nothing but the opacity argument can suppress these. At 1/32 the level
        // is ceil(0.5 - 0.5) = 0.
        EXPECT_TRUE(quads([&](const EffectSurface &s) {
                        fill_ellipse(s, COL, Vector2(9, 9), 5, 3, o);
                        draw_ellipse_ring(s, COL, Vector2(9, 9), 5, 3, 1, o);
                        draw_arc_ring_dithered(s, COL, Vector2(9, 9), 5, 3, 1, o, 0, 1);
                    }).empty());
    }
}

TEST_F(Primitives, FaultyGeometryDrawsNothing) {
    struct Case {
        const char *name;
        void (*draw)(const EffectSurface &);
    };
    const Case cases[] = {
        {"negative rx, solid",
         [](const EffectSurface &s) { fill_ellipse_solid(s, COL, Vector2(20, 20), -5, 3); }},
        {"negative rx, opaque",
         [](const EffectSurface &s) { fill_ellipse(s, COL, Vector2(20, 20), -5, 3, 1); }},
        {"negative rx, half",
         [](const EffectSurface &s) { fill_ellipse_half(s, COL, Vector2(20, 20), -5, 3); }},
        {"negative rx, ring",
         [](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(20, 20), -5, 3, 1, 1); }},
        {"negative thickness",
         [](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(20, 20), 5, 3, -1, 1); }},
        {"negative thickness, arc",
         [](const EffectSurface &s) { draw_arc_ring(s, COL, Vector2(20, 20), 5, 3, -0.5, 0, 1); }},
        {"ry 0, ring",
         [](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(20, 20), 5, 0, 1, 1); }},
        {"ry 0, arc", [](const EffectSurface &s) { draw_arc_ring(s, COL, Vector2(20, 20), 5, 0, 1, 0, 7); }},
        {"ry 0, dithered arc",
         [](const EffectSurface &s) {
             // The vertical radius passed here is -1, so this case covers a negative ry alongside
             // the two with ry 0.
             draw_arc_ring_dithered(s, COL, Vector2(20, 20), 5, -1, 1, 0.5, 0, 1);
         }},
        {"NaN centre, ellipse",
         [](const EffectSurface &s) { fill_ellipse_solid(s, COL, Vector2(NAN, 20), 5, 3); }},
        {"NaN centre, ring",
         [](const EffectSurface &s) { draw_arc_ring(s, COL, Vector2(20, NAN), 5, 3, 1, 0, 1); }},
        {"NaN end, line",
         [](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(NAN, 0), Vector2(5, 5)); }},
        {"infinite end, line",
         [](const EffectSurface &s) { draw_thick_line(s, COL, 2, Vector2(0, 0), Vector2(INFINITY, 5)); }},
        {"NaN vbar", [](const EffectSurface &s) { fill_vbar(s, COL, 1, NaN, 2); }},
        {"NaN angle",
         [](const EffectSurface &s) { draw_arc_ring(s, COL, Vector2(20, 20), 5, 3, 1, NaN, 1); }},
        {"zero-width brush",
         [](const EffectSurface &s) { draw_thick_line(s, COL, 0, Vector2(0, 0), Vector2(5, 5)); }},
    };
    for (const Case &c : cases) EXPECT_TRUE(quads(c.draw).empty()) << c.name;
}

TEST_F(Primitives, HugeShapesStayWithinTheWindow) {
    const float w = float(RASTER_WINDOW_PX);
    // The list must not be empty, since dropping a huge shape altogether would satisfy the limits
    // too. The ASSERT leaves only this lambda, at the first quad outside the window.
    const auto within = [&](const std::vector<Quad> &p_quads, size_t p_max) {
        EXPECT_FALSE(p_quads.empty());
        EXPECT_LE(p_quads.size(), p_max);
        for (const Quad &q : p_quads) {
            // The far edges may reach w + 1 because the last pixel inside the window starts at w
            // and is one wide.
            ASSERT_TRUE(q.x >= -w && q.y >= -w && q.x + q.w <= w + 1 && q.y + q.h <= w + 1) << q;
        }
    };
    // Pixel rows run from -RASTER_WINDOW_PX to +RASTER_WINDOW_PX. A filled shape needs at most one
    // span in each, an outline two, which is why the thin ring below is allowed 2 * rows.
    const size_t rows = size_t(2 * RASTER_WINDOW_PX + 1);
    within(quads([](const EffectSurface &s) { fill_ellipse_solid(s, COL, Vector2(768, 768), 1e6, 1e6); }),
           rows);
    within(quads([](const EffectSurface &s) { fill_ellipse(s, COL, Vector2(768, 768), 1e6, 1e6, 0.5); }),
           rows);
    within(
        quads([](const EffectSurface &s) { draw_ellipse_ring(s, COL, Vector2(768, 768), 1e6, 6e5, 1e6, 1); }),
        rows);
    // The centre is moved down by the radius so that the top of the outline passes through the
    // window; centred at (768, 768) it would lie far outside.
    within(quads([](const EffectSurface &s) {
               draw_arc_ring(s, COL, Vector2(768, 1e6f), 1e6, 1e6, 2, 0, 2 * PI);
           }),
           2 * rows);
    within(
        quads([](const EffectSurface &s) { draw_pixel_line(s, COL, Vector2(-1e9f, 0), Vector2(1e9f, 5)); }),
        8);

    // Inside the window the line's pixels are exactly those of the whole line.
    const Vector2 a(-40000.5f, 3), b(40000.5f, 20);
    std::vector<Px> whole;
    const int64_t x0 = int64_t(std::floor(a.x)), y0 = 3, dx = int64_t(std::floor(b.x)) - x0, dy = 17;
    // Each y is computed from the step k counted from the true start of the line, x0 = -40001 with
    // dx = 80001. A clipped line that restarted its rounding at the window's edge would break its
    // runs at other columns and fail.
    for (int64_t k = 0; k <= dx; ++k) {
        const Px p{x0 + k, y0 + std::lround(double(dy) * double(k) / double(dx)), 0};
        if (std::llabs(p.x) <= RASTER_WINDOW_PX) whole.push_back(p);
    }
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(pixels_of(quads([&](const EffectSurface &s) { draw_pixel_line(s, COL, a, b); })), whole);
}

TEST_F(Primitives, SweepRingIsTheArcFromZero) {
    const Vector2 c(80.5f, 60.5f);
    for (double sweep : {PI / 2, 0.0, 2.0, 2 * PI}) {
        for (double o : {1.0, 0.6, 0.85}) {
            SCOPED_TRACE(testing::Message() << "sweep " << sweep << " opacity " << o);
            EXPECT_EQ(pixels_of(quads([&](const EffectSurface &s) {
                          draw_sweep_ring_dithered(s, COL, c, 20, 12.4, 2, o, sweep);
                      })),
                      reference_ring(c.x, c.y, 20, 12.4, 2, 0, sweep, o, true));
        }
    }
    // Sweep pi / 2 is the lower-right quarter on screen; sweep 0 keeps only pixels at angle 0 exactly,
    // right of a centre that lies on a row's centre line.
    for (const Quad &q : quads(
             [&](const EffectSurface &s) { draw_sweep_ring_dithered(s, COL, c, 20, 12.4, 2, 1, PI / 2); })) {
        // Adding 0.5 gives the centre of a span's first pixel. The centre c is a pixel centre, so
        // pixels on the axes pass with equality.
        EXPECT_TRUE(q.x + 0.5f >= c.x && q.y + 0.5f >= c.y) << q;
    }
    const std::vector<Quad> ray =
        quads([&](const EffectSurface &s) { draw_sweep_ring_dithered(s, COL, c, 20, 12.4, 2, 1, 0); });
    ASSERT_FALSE(ray.empty());
    // Row 60 is the only one whose pixel centres have dy = 0. There the pixels right of the centre
    // have angle 0 and those left of it have angle pi, which a sweep of 0 leaves out.
    for (const Quad &q : ray) EXPECT_TRUE(q.y == 60 && q.x > c.x) << q;
    // Closed, the opacity picks one level for every span: ceil(16 o - 0.5).
    for (const auto &[o, level] : {std::pair<double, int32_t>{0.6, 10}, {0.85, 14}}) {
        for (const Quad &q : quads([&, o = o](const EffectSurface &s) {
                 draw_sweep_ring_dithered(s, COL, c, 20, 12.4, 2, o, 2 * PI);
             })) {
            EXPECT_EQ(q.level, level) << q;
        }
    }
    // The size cutoff looks at rx alone: 0.99 is below 1, so the ring vanishes although ry is 9.
    EXPECT_TRUE(quads([&](const EffectSurface &s) {
                    draw_sweep_ring_dithered(s, COL, c, 0.99, 9, 1, 1, 2 * PI);
                }).empty());
}

TEST_F(Primitives, RingAtALevelIsTheClosedRingsSpans) {
    const Vector2 c(60.3f, 40.6f);
    const std::vector<Quad> solid =
        quads([&](const EffectSurface &s) { draw_ellipse_ring(s, COL, c, 20.5, 12.7, 2, 1); });
    for (int32_t level : {1, 7, 15}) {
        // The expected list reuses the solid spans and changes the level only, so the level must
        // not affect geometry, order or colour.
        std::vector<Quad> expected = solid;
        for (Quad &q : expected) q.level = level;
        EXPECT_EQ(quads([&](const EffectSurface &s) { draw_ring_level(s, COL, c, 20.5, 12.7, 2, level); }),
                  expected);
    }
    EXPECT_EQ(quads([&](const EffectSurface &s) { draw_ring_level(s, COL, c, 20.5, 12.7, 2, 16); }), solid);
    EXPECT_TRUE(quads([&](const EffectSurface &s) { draw_ring_level(s, COL, c, 20.5, 12.7, 2, 0); }).empty());
    EXPECT_TRUE(
        quads([&](const EffectSurface &s) { draw_ring_level(s, COL, c, 20.5, 12.7, -1, 9); }).empty());
}

TEST_F(Primitives, FlooredRectsAndSpans) {
    struct Case {
        const char *name;
        void (*draw)(const EffectSurface &);
        std::vector<Quad> expected;
    };
    // A floored rect keeps its fractional size and ignores the colour's alpha, while a span covers
    // whole pixels and skips invisible colours. A span from 1.2 to 4.9 includes both end pixels, 1
    // to 4, so it is 4 wide.
    const std::vector<Case> cases = {
        {"rect position floored, size kept",
         [](const EffectSurface &s) { fill_rect_floored(s, COL, 2.7, -0.5, 3, 1.5); },
         {rect(2, -1, 3, 1.5f)}},
        {"rect of zero height passes",
         [](const EffectSurface &s) { fill_rect_floored(s, COL, 2, 4, 1, 0); },
         {rect(2, 4, 1, 0)}},
        {"rect draws a transparent colour",
         [](const EffectSurface &s) { fill_rect_floored(s, Color(1, 1, 1, 0), 1, 1, 2, 2); },
         {rect(1, 1, 2, 2, 0, Color(1, 1, 1, 0))}},
        {"negative width", [](const EffectSurface &s) { fill_rect_floored(s, COL, 1, 1, -2, 2); }, {}},
        {"NaN height", [](const EffectSurface &s) { fill_rect_floored(s, COL, 1, 1, 2, NaN); }, {}},
        {"infinite width", [](const EffectSurface &s) { fill_rect_floored(s, COL, 1, 1, INFINITY, 2); }, {}},
        {"span in order",
         [](const EffectSurface &s) { fill_span_floored(s, COL, 1.2, 4.9, 3.5); },
         {rect(1, 3, 4, 1)}},
        {"span with swapped ends",
         [](const EffectSurface &s) { fill_span_floored(s, COL, 4.9, 1.2, 3.5); },
         {rect(1, 3, 4, 1)}},
        {"span of one point",
         [](const EffectSurface &s) { fill_span_floored(s, COL, 2.7, 2.7, 0); },
         {rect(2, 0, 1, 1)}},
        {"span skips an invisible colour",
         [](const EffectSurface &s) { fill_span_floored(s, Color(1, 1, 1, 0.003f), 1, 4, 0); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quads(c.draw), c.expected);
    }
}

TEST_F(Primitives, HostileGeometryInTheNewFormsIsBounded) {
    const double hostile[] = {NaN, INFINITY, -INFINITY, 1e9, -1e9};
    const float w = float(RASTER_WINDOW_PX);
    for (double v : hostile) {
        const float f = float(v);
        const auto all = [&](const EffectSurface &s) {
            // Each round replaces one argument by the hostile value and leaves the others normal,
            // so no fault can hide behind another. Index 0 stands for one centre coordinate, or
            // for x in the rect and span calls. No call uses index 6, so the last round draws the
            // ordinary shapes.
            for (int arg = 0; arg < 7; ++arg) {
                const auto pick = [&](int p_i, double p_normal) { return p_i == arg ? v : p_normal; };
                draw_ring_level(s, COL, Vector2(arg == 0 ? f : 50, 50), pick(1, 9), pick(2, 5), pick(3, 1),
                                9);
                draw_sweep_ring_dithered(s, COL, Vector2(50, arg == 0 ? f : 50), pick(1, 9), pick(2, 5),
                                         pick(3, 1), pick(4, 0.5), pick(5, 2));
                fill_rect_floored(s, COL, pick(0, 1), pick(1, 1), pick(2, 3), pick(3, 3));
                fill_span_floored(s, COL, pick(0, 1), pick(1, 5), pick(2, 3));
            }
        };
        SCOPED_TRACE(v);
        const std::vector<Quad> out = quads(all);
        // The ceiling is loose on purpose of scale: it grows with the window's height and not with
        // the argument, so a loop running over 1e9 rows would exceed it.
        EXPECT_LE(out.size(), size_t(16 * (2 * RASTER_WINDOW_PX + 8)));
        // Only the top left corner is tested, not the far edge as in the test of huge shapes, so a
        // very wide rect passes if it starts inside the window. A NaN coordinate fails, as every
        // comparison with it is false.
        for (const Quad &q : out) ASSERT_TRUE(q.x >= -w && q.y >= -w && q.x <= w + 1 && q.y <= w + 1) << q;
    }
}

} // namespace
