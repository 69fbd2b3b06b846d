// FxDraw's pixel primitives: span lists of discs, rings and stipples, pixel lines and ribbons, their caches,
// and the pixels they end up covering.

#include "fx_test_kit.hpp"

#include "draw/draw_rec.hpp"

#include "kit/raster.hpp"

using namespace godot;
using namespace fxtest;
using oskel::FxDraw;
using oskel::SpanList;

namespace {

const Color WHITE(1, 1, 1, 1);

// A span list written as (from, to, row centre) triples.
struct Run {
    // from and to are column edges and y is a row centre, so {-1, 1, -0.5f} covers the two pixels
    // in columns -1 and 0 of row -1.
    float from, to, y;
};
// Flattens each run to two consecutive points, left end then right end. The lists are compared
// element by element, so runs must be written in the order the spans have: top row first, and left
// before right within a row.
SpanList runs(std::initializer_list<Run> p_runs) {
    SpanList out;
    for (const Run &r : p_runs) {
        out.emplace_back(r.from, r.y);
        out.emplace_back(r.to, r.y);
    }
    return out;
}

PackedVector2Array points(std::initializer_list<Vector2> p_points) {
    PackedVector2Array out;
    for (const Vector2 &p : p_points) out.push_back(p);
    return out;
}

// The pixels of the filled ellipse with integer radii around the pixel corner o: row i (centre y = i + 0.5)
// spans columns -hw .. hw - 1 with hw = round(rx * sqrt(1 - (y / ry)^2)).
PixelSet analytic_disc(int p_rx, int p_ry, Vector2 p_o) {
    // For rx 3 and ry 2, rows -2 and 1 have |y| = 0.75 and 3 * 0.661 = 1.98 rounds to 2; rows -1
    // and 0 have |y| = 0.25 and 3 * 0.968 = 2.90 rounds to 3. Those are the half-widths the
    // disc_spans(3, 2) table expects.
    PixelSet out;
    for (int i = -p_ry; i < p_ry; i++) {
        const double y = (i + 0.5) / p_ry;
        const int hw = int(std::round(p_rx * std::sqrt(std::max(0.0, 1 - y * y))));
        // int() truncates the corner, so callers pass whole numbers, already rounded the way the
        // draw call is expected to round its centre.
        for (int x = -hw; x < hw; x++) out.insert({int(p_o.x) + x, int(p_o.y) + i});
    }
    return out;
}

// The pixels of the ring: the ellipse minus the hole of half-width rx - th and half-height ry - th * ry / rx
// (th * ry when rx is 1), whose row half-width is round((rx - th) * sqrt(1 - (y / hole height)^2)).
PixelSet analytic_ring(int p_rx, int p_ry, int p_th, Vector2 p_o) {
    // For rx 5, ry 3, th 2 the hole height is 3 - 2 * 3 / 5 = 1.8 and its half-width 3. With th at
    // or above rx neither value is positive, and the ring becomes the whole disc.
    const double hole_h = p_ry - (p_rx > 1 ? double(p_th) * p_ry / p_rx : double(p_th) * p_ry);
    const int hole_w = p_rx - p_th;
    PixelSet out;
    // The hole is tested relative to the centre, so the ellipse is built around (0, 0) and p_o is
    // added only on insertion.
    for (const auto &[x, y] : analytic_disc(p_rx, p_ry, Vector2(0, 0))) {
        const double v = (y + 0.5) / hole_h;
        int e = 0;
        // e stays 0 where the row misses the hole or there is no hole, and |v| < 1 keeps the
        // square root real. In the 5 x 3 example row -2 has v = -1.5 / 1.8 = -0.83, so e = round(3
        // * 0.553) = 2 and columns -2 .. 1 are cut out.
        if (hole_w > 0 && hole_h > 0 && std::abs(v) < 1) e = int(std::round(hole_w * std::sqrt(1 - v * v)));
        const bool in_hole = e >= 1 && x >= -e && x < e;
        if (!in_hole) out.insert({int(p_o.x) + x, int(p_o.y) + y});
    }
    return out;
}

// Only a non-zero low byte counts, not the colour. Pixels beyond the image are not seen, so a
// shape compared this way has to fit inside it.
PixelSet covered(const kit::Image &p_image) {
    PixelSet out;
    for (int y = 0; y < p_image.height; y++) {
        for (int x = 0; x < p_image.width; x++) {
            if ((p_image.at(x, y) & 0xFF) != 0) out.insert({x, y});
        }
    }
    return out;
}

class FxPixelsTest : public FxFixture {
protected:
    struct Multiline {
        PackedVector2Array points;
        PackedColorArray colours;
        double width;
        bool antialiased;
    };
    // Keeps the order of the log, so index i is the i-th multiline since the log was last cleared.
    // Other commands are skipped and do not shift the indices.
    std::vector<Multiline> multilines() {
        std::vector<Multiline> out;
        for (const kit::CanvasCmd &cmd : log()) {
            if (cmd.name != MULTILINE) continue;
            out.push_back(Multiline{cmd.args[0], cmd.args[1], double(cmd.args[2]), bool(cmd.args[3])});
        }
        return out;
    }
};

} // namespace

TEST_F(FxPixelsTest, DiscSpansHaveTheRoundedRowHalfWidths) {
    // Both rows lie half a pixel from the centre: sqrt(1 - 0.25) = 0.866 rounds to 1, so the
    // smallest disc is 2 x 2 pixels.
    EXPECT_EQ(native->disc_spans(1, 1), runs({{-1, 1, -0.5f}, {-1, 1, 0.5f}}));
    // The outer rows have |y| = 1.5 / 2 and 2 * 0.661 = 1.32 rounds to 1; the inner ones have 0.5
    // / 2 and 2 * 0.968 = 1.94 rounds to 2.
    EXPECT_EQ(native->disc_spans(2, 2), runs({{-1, 1, -1.5f}, {-2, 2, -0.5f}, {-2, 2, 0.5f}, {-1, 1, 1.5f}}));
    EXPECT_EQ(native->disc_spans(3, 2), runs({{-2, 2, -1.5f}, {-3, 3, -0.5f}, {-3, 3, 0.5f}, {-2, 2, 1.5f}}));
}

TEST_F(FxPixelsTest, RingSpansCutTheInnerEllipseOut) {
    // The hole is 3 x 3. The rows at +-3.5 lie outside it and stay one run; at +-2.5 the ellipse
    // is 3 wide and the hole round(3 * 0.553) = 2, which leaves a left and a right run of one
    // pixel each.
    EXPECT_EQ(native->ring_spans(4, 4, 1), runs({{-2, 2, -3.5f},
                                                 {-3, -2, -2.5f},
                                                 {2, 3, -2.5f},
                                                 {-4, -3, -1.5f},
                                                 {3, 4, -1.5f},
                                                 {-4, -3, -0.5f},
                                                 {3, 4, -0.5f},
                                                 {-4, -3, 0.5f},
                                                 {3, 4, 0.5f},
                                                 {-4, -3, 1.5f},
                                                 {3, 4, 1.5f},
                                                 {-3, -2, 2.5f},
                                                 {2, 3, 2.5f},
                                                 {-2, 2, 3.5f}}));
    // Here the hole has radii 1 and 1, so it reaches only the rows at +-0.5, where round(0.866) =
    // 1 splits -3 .. 3 into -3 .. -1 and 1 .. 3.
    EXPECT_EQ(native->ring_spans(3, 3, 2), runs({{-2, 2, -2.5f},
                                                 {-3, 3, -1.5f},
                                                 {-3, -1, -0.5f},
                                                 {1, 3, -0.5f},
                                                 {-3, -1, 0.5f},
                                                 {1, 3, 0.5f},
                                                 {-3, 3, 1.5f},
                                                 {-2, 2, 2.5f}}));
    // rx != ry: the hole is 2 narrower and 2 * 3 / 5 = 1.2 lower, in floating point.
    EXPECT_EQ(native->ring_spans(5, 3, 2), runs({{-3, 3, -2.5f},
                                                 {-4, -2, -1.5f},
                                                 {2, 4, -1.5f},
                                                 {-5, -3, -0.5f},
                                                 {3, 5, -0.5f},
                                                 {-5, -3, 0.5f},
                                                 {3, 5, 0.5f},
                                                 {-4, -2, 1.5f},
                                                 {2, 4, 1.5f},
                                                 {-3, 3, 2.5f}}));
    // As thick as the ellipse is wide: the disc itself.
    EXPECT_EQ(native->ring_spans(3, 3, 5), native->disc_spans(3, 3));
}

TEST_F(FxPixelsTest, RingThicknessOutsideOneToSevenSharesTheClampedEntries) {
    // Addresses are compared below, not contents: a clamped thickness has to resolve to the very
    // same cache entry. The references must therefore stay valid across the later calls.
    const SpanList *thin = &native->ring_spans(20, 20, 1);
    const SpanList *thick = &native->ring_spans(20, 20, 7);
    // Counted after both entries exist, so an unchanged count at the end shows that 0, -5 and 9
    // added no entries of their own.
    const size_t cached = native->span_cache_sizes().ring;
    EXPECT_EQ(&native->ring_spans(20, 20, 0), thin);
    EXPECT_EQ(&native->ring_spans(20, 20, -5), thin);
    EXPECT_EQ(&native->ring_spans(20, 20, 9), thick);
    EXPECT_EQ(native->span_cache_sizes().ring, cached);
}

TEST_F(FxPixelsTest, StippleSpansFollowTheDitherMatrixFromTheCentreCorner) {
    // Level 8 keeps half of the disc's 12 pixels as a checkerboard: the six whose column and row
    // add up to an even number, such as (0, -2), (-1, -1) and (1, -1).
    EXPECT_EQ(
        native->stipple_spans(2, 2, 8),
        runs({{0, 1, -1.5f}, {-1, 0, -0.5f}, {1, 2, -0.5f}, {-2, -1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 1.5f}}));
    EXPECT_EQ(native->stipple_spans(2, 2, 1), runs({{0, 1, 0.5f}})); // only the matrix's 0 entry
    // Level 16 keeps the whole disc. Pixel sets are compared because a row may be split into
    // several runs and still cover the same pixels.
    EXPECT_EQ(pixels_of_runs(to_packed(native->stipple_spans(6, 4, 16))),
              pixels_of_runs(to_packed(native->disc_spans(6, 4))));
}

TEST_F(FxPixelsTest, EachPrimitiveIsOneUnantialiasedWidthOneMultiline) {
    const Color col(0.2f, 0.4f, 0.6f, 0.8f);
    // Each primitive is called once, in the order in which got is indexed below: disc, ring,
    // stipple, line.
    kit::call(fx, "px_disc", item, Vector2(10.4f, 20.6f), 3.0, 2.0, col);
    kit::call(fx, "px_ring", item, Vector2(30, 30), 6.0, 4.0, col, 2.0);
    kit::call(fx, "px_stipple", item, Vector2(30, 30), 6.0, 4.0, Color(0.2f, 0.4f, 0.6f, 0.3f));
    kit::call(fx, "px_line", item, Vector2(0, 0), Vector2(30, 7), col, 2);
    const auto got = multilines();
    ASSERT_EQ(got.size(), 4u);
    for (const Multiline &m : got) {
        EXPECT_EQ(m.width, 1.0);
        EXPECT_FALSE(m.antialiased);
        // One colour serves the whole multiline, however many runs it has. This is an ASSERT
        // because colours[0] is read afterwards.
        ASSERT_EQ(m.colours.size(), 1);
    }
    EXPECT_EQ(got[0].colours[0], col);
    // The cached list offset by the rounded centre (10, 21).
    const SpanList &disc = native->disc_spans(3, 2);
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(got[0].points.size(), int64_t(disc.size()));
    for (size_t i = 0; i < disc.size(); i++) EXPECT_EQ(got[0].points[i], disc[i] + Vector2(10, 21));
    // Alpha 0.3 is drawn as 0.6: the stipple covers only part of the pixels, and 8 of 16 levels at
    // 0.6 average 0.3 over the area.
    EXPECT_EQ(got[2].colours[0], Color(0.2f, 0.4f, 0.6f, 0.6f));
    EXPECT_EQ(got[3].points, native->px_line_segs(Vector2(0, 0), Vector2(30, 7), 2));
}

TEST_F(FxPixelsTest, RasterisedDiscsAndRingsCoverTheirAnalyticPixels) {
    kit::call(fx, "px_disc", item, Vector2(10.4f, 20.6f), 1.0, 1.0, WHITE);
    // The centre rounds to the corner (10, 21), and a disc of radius 1 covers one pixel on each
    // side of it: columns 9 and 10, rows 20 and 21.
    EXPECT_EQ(covered(kit::rasterize(ci, 64, 64)), (PixelSet{{9, 20}, {10, 20}, {9, 21}, {10, 21}}));

    struct Case {
        int rx, ry, th;
    };
    // The cases mix round, wide and tall ellipses. The last has a thickness above its radius, so
    // its ring must equal the full disc. With the centre at 32, even rx 20 spans only columns 12
    // .. 51 of the 64.
    for (const Case c : {Case{5, 5, 1}, Case{9, 4, 2}, Case{3, 7, 1}, Case{20, 13, 3}, Case{4, 4, 7}}) {
        SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry << " th " << c.th);
        clear_log();
        // This centre and the ring's both round to (32, 32), from different sides: 31.5 goes up,
        // 32.2 and 32.4 go down, 31.6 goes up.
        kit::call(fx, "px_disc", item, Vector2(31.5f, 32.2f), double(c.rx), double(c.ry), WHITE);
        EXPECT_EQ(covered(kit::rasterize(ci, 64, 64)), analytic_disc(c.rx, c.ry, Vector2(32, 32)));
        clear_log();
        kit::call(fx, "px_ring", item, Vector2(32.4f, 31.6f), double(c.rx), double(c.ry), WHITE,
                  double(c.th));
        // The ring is compared on its own, which is why the log is cleared after the disc;
        // leftover disc pixels would fill the hole.
        EXPECT_EQ(covered(kit::rasterize(ci, 64, 64)), analytic_ring(c.rx, c.ry, c.th, Vector2(32, 32)));
    }
}

TEST_F(FxPixelsTest, GlowStacksFilledEllipsesLargestFirst) {
    const Color col(1, 0.5f, 0, 0.5f);
    // Radii of 1 leave a single layer, as large as disc_spans(2, 2), with 0.8 of the given alpha:
    // 0.5 * 0.8 = 0.4.
    kit::call(fx, "px_glow", item, Vector2(20, 20), 1.0, 1.0, col);
    auto got = multilines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].points.size(), int64_t(native->disc_spans(2, 2).size()));
    EXPECT_NEAR(got[0].colours[0].a, 0.4, 1e-6);

    clear_log();
    kit::call(fx, "px_glow", item, Vector2(20, 20), 2.9, 2.9, col);
    EXPECT_EQ(multilines().size(), 3u);

    clear_log();
    kit::call(fx, "px_glow", item, Vector2(20, 20), 10.0, 6.0, col);
    got = multilines();
    ASSERT_EQ(got.size(), 4u);
    // As fractions of the colour's alpha 0.5 these are 0.1, 0.2, 0.32 and 0.38: the smaller the
    // layer, the more opaque. Pixels near the centre lie in all four layers, so the glow is
    // strongest there.
    const double alphas[] = {0.05, 0.1, 0.16, 0.19};
    const int radii[][2] = {{10, 6}, {8, 5}, {6, 3}, {3, 2}}; // 0.55 * 10 = 5.5 rounds up, 0.28 * 6 = 1.68
    // Index i ties the drawing order to the size, so a layer drawn out of turn fails on both its
    // alpha and its pixels.
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(got[i].colours[0].a, alphas[i], 1e-6) << i;
        const PixelSet expected = analytic_disc(radii[i][0], radii[i][1], Vector2(20, 20));
        EXPECT_EQ(pixels_of_runs(got[i].points), expected) << i;
    }
}

TEST_F(FxPixelsTest, StippleAlphaSetsTheDensityAndWideStipplesAreSolid) {
    kit::call(fx, "px_stipple", item, Vector2(20, 20), 8.0, 8.0, Color(1, 0, 0, 0.3f));
    auto got = multilines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].colours[0], Color(1, 0, 0, 0.6f));
    // A disc's pixel count is a multiple of four, since each row has even width and a mirrored
    // twin, so halving it below is exact.
    const size_t disc_pixels = analytic_disc(8, 8, Vector2()).size();
    EXPECT_EQ(pixels_of_runs(got[0].points).size(), disc_pixels / 2); // level 8 of 16

    clear_log();
    // Alpha 0.9 is past the densest level: every pixel of the disc is covered, and the drawn alpha
    // remains 0.6 instead of rising to 0.9.
    kit::call(fx, "px_stipple", item, Vector2(20, 20), 8.0, 8.0, Color(1, 0, 0, 0.9f));
    got = multilines();
    EXPECT_EQ(pixels_of_runs(got[0].points), analytic_disc(8, 8, Vector2(20, 20)));
    EXPECT_EQ(got[0].colours[0].a, 0.6f);

    clear_log();
    // rx 71 is one beyond the widest stipple, so a plain disc is drawn and the caller's alpha 0.9
    // passes through unchanged.
    kit::call(fx, "px_stipple", item, Vector2(100, 100), 71.0, 20.0, Color(1, 0, 0, 0.9f));
    got = multilines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].colours[0], Color(1, 0, 0, 0.9f));
    EXPECT_EQ(pixels_of_runs(got[0].points), analytic_disc(71, 20, Vector2(100, 100)));

    clear_log();
    // By the ratio seen above, 0.018 / 0.6 of 16 levels is 0.48, less than half a level, and
    // nothing is drawn. A negative alpha likewise draws nothing.
    kit::call(fx, "px_stipple", item, Vector2(20, 20), 8.0, 8.0, Color(1, 0, 0, 0.018f));
    kit::call(fx, "px_stipple", item, Vector2(20, 20), 8.0, 8.0, Color(1, 0, 0, -1));
    EXPECT_TRUE(log().empty());
}

TEST_F(FxPixelsTest, RadiiOf2048OrMoreDrawNothingAndBuildNothing) {
    // Taken before the oversized calls and compared after them: refusing to draw is not enough, no
    // list may be cached either.
    const oskel::SpanCacheSizes before = native->span_cache_sizes();
    kit::call(fx, "px_disc", item, Vector2(0, 0), 2048.0, 3.0, WHITE);
    kit::call(fx, "px_ring", item, Vector2(0, 0), 3.0, 2048.0, WHITE, 1.0);
    kit::call(fx, "px_glow", item, Vector2(0, 0), 8000.0, 8000.0, WHITE); // even 0.28 * 8000 is too wide
    kit::call(fx, "px_stipple", item, Vector2(0, 0), 71.0, 5000.0, WHITE);
    // The stipple path (rx at most 70) bounds ry too, so a huge ry builds no huge list.
    kit::call(fx, "px_stipple", item, Vector2(0, 0), 5.0, 1.0e9, Color(1, 1, 1, 0.3f));
    // A NaN radius compares false with any limit, so a test written as rx >= 2048 alone would let
    // it through. It must draw nothing.
    kit::call(fx, "px_disc", item, Vector2(0, 0), std::nan(""), 3.0, WHITE);
    EXPECT_TRUE(log().empty());
    const oskel::SpanCacheSizes after = native->span_cache_sizes();
    EXPECT_EQ(after.disc, before.disc);
    EXPECT_EQ(after.ring, before.ring);
    EXPECT_EQ(after.stipple, before.stipple);

    // Radii that round below 1 still cover the 2 x 2 pixels around the centre corner.
    kit::call(fx, "px_disc", item, Vector2(5, 5), 0.2, -3.0, WHITE);
    // Both 0.2 and -3.0 end up as radius 1, so the runs reach from 4 to 6 around the corner (5,
    // 5), which is pixels 4 and 5 on each axis.
    EXPECT_EQ(pixels_of_runs(multilines()[0].points), (PixelSet{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
}

TEST_F(FxPixelsTest, CachesStayWithinTheirBounds) {
    // 900 different rx values make 900 different keys, and 1 + rx % 7 stays within 1 .. 7, so
    // clamping merges none of them. The bound leaves room for one list beyond the limit.
    for (int32_t rx = 1; rx <= 900; rx++) native->ring_spans(rx, 3, 1 + rx % 7);
    EXPECT_LE(native->span_cache_sizes().ring, FxDraw::RING_CACHE_LIMIT + 1);
    // Remainder and quotient by 70 give a different (rx, ry) pair for each count: 1 becomes (2, 1)
    // and 1300 becomes (41, 19).
    for (int32_t rx = 1; rx <= 1300; rx++) native->disc_spans(rx % 70 + 1, rx / 70 + 1);
    EXPECT_LE(native->span_cache_sizes().disc, FxDraw::DISC_CACHE_LIMIT + 1);
    // 40 radii times 16 levels make 640 keys.
    for (int32_t rx = 1; rx <= 40; rx++) {
        for (int32_t level = 1; level <= 16; level++) native->stipple_spans(rx, 2, level);
    }
    EXPECT_LE(native->span_cache_sizes().stipple, FxDraw::STIPPLE_CACHE_LIMIT + 1);

    // Emptying is invisible: a list built again after it is the same list.
    EXPECT_EQ(native->disc_spans(2, 2), runs({{-1, 1, -1.5f}, {-2, 2, -0.5f}, {-2, 2, 0.5f}, {-1, 1, 1.5f}}));
    EXPECT_EQ(native->stipple_spans(2, 2, 1), runs({{0, 1, 0.5f}}));
}

TEST_F(FxPixelsTest, TwoFxDrawObjectsKeepSeparateCaches) {
    Variant other = kit::make("FxDraw");
    // second is a raw pointer into the object held by other, so other has to stay in scope while
    // it is used.
    FxDraw *second = Object::cast_to<FxDraw>(other);
    native->disc_spans(7, 7);
    EXPECT_EQ(second->span_cache_sizes().disc, 0u);
    // native already has the 7 x 7 list, yet second must build its own. The exact counts of 1 also
    // need both disc caches to be empty when the test starts.
    kit::call(other, "px_disc", item, Vector2(10, 10), 7.0, 7.0, WHITE);
    EXPECT_EQ(second->span_cache_sizes().disc, 1u);
    EXPECT_EQ(native->span_cache_sizes().disc, 1u);
}

TEST_F(FxPixelsTest, PixelLineSegmentsTable) {
    // a and b are the ends as passed in, w the width, and expected the flat list of run ends, two
    // points per run.
    struct Case {
        const char *what;
        Vector2 a, b;
        int32_t w;
        PackedVector2Array expected;
    };
    // In the flat case y is 0 for x 0 and 1, then 1 for x 2 and 3, hence runs 0 .. 2 and 2 .. 4.
    // Steep lines run along columns instead. Width w starts at row offset -((w - 1) / 2) in
    // integer division: 0 for 2, -1 for 3 and 4. A run is emitted only when it closes, so a line
    // cut at 600 steps loses its open run: (700, 1) keeps 0 .. 351 alone.
    const Case cases[] = {
        {"flat", Vector2(0, 0), Vector2(3, 1), 1, points({{0, 0.5f}, {2, 0.5f}, {2, 1.5f}, {4, 1.5f}})},
        {"flat, width 2 doubles each run one row lower", Vector2(0, 0), Vector2(3, 1), 2,
         points({{0, 0.5f}, {2, 0.5f}, {0, 1.5f}, {2, 1.5f}, {2, 1.5f}, {4, 1.5f}, {2, 2.5f}, {4, 2.5f}})},
        {"steep", Vector2(0, 0), Vector2(1, 3), 1, points({{0.5f, 0}, {0.5f, 2}, {1.5f, 2}, {1.5f, 4}})},
        {"a point, width 3", Vector2(0, 0), Vector2(0, 0), 3,
         points({{0, -0.5f}, {1, -0.5f}, {0, 0.5f}, {1, 0.5f}, {0, 1.5f}, {1, 1.5f}})},
        {"width 4 offsets -1 .. 2", Vector2(0, 0), Vector2(1, 0), 4,
         points({{0, -0.5f}, {2, -0.5f}, {0, 0.5f}, {2, 0.5f}, {0, 1.5f}, {2, 1.5f}, {0, 2.5f}, {2, 2.5f}})},
        {"floored ends on the diagonal", Vector2(0.7f, 0.2f), Vector2(2.2f, 2.9f), 1,
         points({{0, 0.5f}, {1, 0.5f}, {1, 1.5f}, {2, 1.5f}, {2, 2.5f}, {3, 2.5f}})},
        {"negative coordinates floor downward", Vector2(-1.5f, 0), Vector2(2, 0), 1,
         points({{-2, 0.5f}, {3, 0.5f}})},
        {"right to left", Vector2(3, 0), Vector2(0, 0), 1, points({{0, 0.5f}, {4, 0.5f}})},
        {"599 steps is complete", Vector2(0, 0), Vector2(599, 0), 1, points({{0, 0.5f}, {600, 0.5f}})},
        {"600 steps is cut before its run closes", Vector2(0, 0), Vector2(600, 0), 1, points({})},
        {"700 steps", Vector2(0, 0), Vector2(700, 0), 1, points({})},
        {"only the run closed where y changes", Vector2(0, 0), Vector2(700, 1), 1,
         points({{0, 0.5f}, {351, 0.5f}})},
        {"width 0", Vector2(0, 0), Vector2(5, 5), 0, points({})},
        {"negative width", Vector2(0, 0), Vector2(5, 5), -3, points({})},
        {"width beyond 4096", Vector2(0, 0), Vector2(5, 0), 5000, points({})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Variant got = kit::call(fx, "px_line_segs", c.a, c.b, c.w);
        EXPECT_EQ(PackedVector2Array(got), c.expected);
    }
}

TEST_F(FxPixelsTest, PixelLineDrawsItsSegmentsOrNothing) {
    kit::call(fx, "px_line", item, Vector2(2.5f, 3), Vector2(40, 17.5f), Color(0, 1, 0, 1), 3);
    auto got = multilines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].points, native->px_line_segs(Vector2(2.5f, 3), Vector2(40, 17.5f), 3));
    EXPECT_EQ(got[0].colours[0], Color(0, 1, 0, 1));

    clear_log();
    // Three ways to get an empty segment list: no width, a single flat run cut off by the step
    // limit, and ends far outside the range of a 32-bit integer. None may issue even an empty
    // multiline.
    kit::call(fx, "px_line", item, Vector2(0, 0), Vector2(5, 5), WHITE, 0);
    kit::call(fx, "px_line", item, Vector2(0, 0), Vector2(900, 0), WHITE, 1);
    kit::call(fx, "px_line", item, Vector2(-1e30f, 0), Vector2(1e30f, 0), WHITE, 1);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxPixelsTest, AnActiveRecorderTakesTheMultilines) {
    Variant rec = kit::make("DrawRec");
    oskel::DrawRec *recorder = Object::cast_to<oskel::DrawRec>(rec);
    ASSERT_NE(recorder, nullptr);
    // Between begin and end the draws go to slot 0 of the recorder. The empty log afterwards shows
    // that they were diverted, not duplicated.
    kit::call(rec, "begin", 0);
    kit::call(fx, "px_disc", item, Vector2(8.6f, 8), 3.0, 3.0, Color(1, 0, 0, 1));
    kit::call(fx, "px_line", item, Vector2(0, 0), Vector2(9, 2), Color(0, 0, 1, 1), 1);
    kit::call(rec, "end");
    EXPECT_TRUE(log().empty());

    const oskel::DrawSlot *slot = recorder->slot(0);
    ASSERT_EQ(slot->cmds.size(), 2u);
    const oskel::DrawCmd &disc = slot->cmds[0];
    EXPECT_EQ(disc.op, oskel::DRAW_OP_MULTILINE);
    EXPECT_EQ(disc.flags, 0);
    EXPECT_EQ(disc.width, 1.0f);
    ASSERT_EQ(disc.color_count, 1);
    // Commands hold no data of their own: color_off and point_off index arrays shared by the whole
    // slot, with color_count and point_count giving the length.
    EXPECT_EQ(slot->colors[disc.color_off], Color(1, 0, 0, 1));
    const SpanList &spans = native->disc_spans(3, 3);
    // The centre (8.6, 8) rounds to (9, 8), so the recorded points are the cached spans shifted by
    // that, as on the canvas.
    ASSERT_EQ(disc.point_count, int32_t(spans.size()));
    for (size_t i = 0; i < spans.size(); i++)
        EXPECT_EQ(slot->points[disc.point_off + i], spans[i] + Vector2(9, 8));
    EXPECT_EQ(slot->cmds[1].op, oskel::DRAW_OP_MULTILINE);
}

TEST_F(FxPixelsTest, RibbonMeshOfAnOpenAndAClosedPair) {
    const PackedVector2Array pair = points({{0, 0}, {10, 0}});
    PackedFloat32Array two;
    two.push_back(2);
    two.push_back(2);
    PackedFloat32Array ones;
    ones.push_back(1);
    ones.push_back(1);
    const Color col(0.1f, 0.2f, 0.3f, 1);

    // The returned array holds indices, vertices and colours, in that order.
    Array open = kit::call(fx, "ribbon_mesh", pair, two, col, ones, 0.0, false, 0.0);
    ASSERT_EQ(open.size(), 3);
    // Each point gives three vertices: one side, the centre, the other side. The value 2 is a
    // half-width, since the sides lie at y 2 and -2.
    EXPECT_EQ(PackedVector2Array(open[1]), points({{0, 2}, {0, 0}, {0, -2}, {10, 2}, {10, 0}, {10, -2}}));
    const PackedColorArray colours = open[2];
    ASSERT_EQ(colours.size(), 6);
    // Only the middle vertex of each three (i % 3 == 1) is opaque; the sides have alpha 0, so the
    // ribbon fades out toward its edges.
    for (int i = 0; i < 6; i++) EXPECT_EQ(colours[i], Color(0.1f, 0.2f, 0.3f, i % 3 == 1 ? 1.0f : 0.0f)) << i;
    PackedInt32Array open_idx;
    // Vertices 0 .. 2 belong to the first point and 3 .. 5 to the second. The first two triangles
    // fill the strip between one side and the centre line, the last two the strip on the other
    // side.
    for (int v : {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}) open_idx.push_back(v);
    EXPECT_EQ(PackedInt32Array(open[0]), open_idx);

    Array closed = kit::call(fx, "ribbon_mesh", pair, two, col, ones, 0.0, true, 0.0);
    PackedInt32Array closed_idx = open_idx;
    // Closing repeats the same four triangles from the last point back to the first: each index
    // moves on by 3 modulo 6, so 0, 1, 4 becomes 3, 4, 1.
    for (int v : {3, 4, 1, 3, 1, 0, 4, 5, 2, 4, 2, 1}) closed_idx.push_back(v);
    EXPECT_EQ(PackedInt32Array(closed[0]), closed_idx);
    // Each point's neighbours coincide, so the tangents vanish and every point's three vertices coincide.
    EXPECT_EQ(PackedVector2Array(closed[1]), points({{0, 0}, {0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}}));
}

TEST_F(FxPixelsTest, RibbonMeshHalfWidthsAndShortInputs) {
    const PackedVector2Array pair = points({{0, 0}, {10, 0}});
    PackedFloat32Array ones;
    ones.push_back(1);
    ones.push_back(1);
    // Measures the half-width as the y of the first vertex, which works because the pair is
    // horizontal at y 0.
    const auto half_width = [&](float p_width) {
        PackedFloat32Array wd;
        wd.push_back(p_width);
        wd.push_back(p_width);
        Array mesh = kit::call(fx, "ribbon_mesh", pair, wd, WHITE, ones, 1.0, false, 1.0);
        return PackedVector2Array(mesh[1])[0].y;
    };
    EXPECT_EQ(half_width(0.005f), 0.005f); // at or below 0.01: not raised to min_half
    // 0.5 is above the 0.01 threshold and is raised to the minimum of 1, while a negative width
    // below becomes 0 and is not raised.
    EXPECT_EQ(half_width(0.5f), 1.0f);
    EXPECT_EQ(half_width(-3.0f), 0.0f);

    PackedFloat32Array one;
    one.push_back(1);
    // Fewer widths or alphas than points, or a single point, gives an empty array and not one with
    // three empty parts, so callers must check its size before indexing.
    EXPECT_EQ(Array(kit::call(fx, "ribbon_mesh", pair, one, WHITE, ones, 1.0, false, 1.0)).size(), 0);
    EXPECT_EQ(Array(kit::call(fx, "ribbon_mesh", pair, ones, WHITE, one, 1.0, false, 1.0)).size(), 0);
    EXPECT_EQ(Array(kit::call(fx, "ribbon_mesh", points({{0, 0}}), one, WHITE, one, 1.0, false, 1.0)).size(),
              0);
}
