// The zone gauges: the unlit colour rule, the bounded outline cache, the arc's pixel groups against a
// reference built from the outlines, the dashed ring, thread and string through FxDraw's pixel lines, and
// the mound's rows.

#include "zone_test_kit.hpp"

#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <cmath>
#include <limits>

using namespace godot;
using namespace zonetest;

namespace {

constexpr double PI = 3.141592653589793;
const Color WHITE(1, 1, 1, 1);
const Color ORANGE(1.0f, 0.5f, 0.25f, 1.0f);
const Vector2 C(60, 40);

class ZoneGauges : public ZoneFixture {
protected:
    void TearDown() override {
        // Runs after every test of this fixture, and before the base teardown, while native is
        // still in use.
        EXPECT_TRUE(native->validate()) << "the outline cache broke its bounds";
        ZoneFixture::TearDown();
    }

    // The arc as its groups must come out: backing, track, inner body and head, body and head, each one
    // multiline of one-pixel segments in one colour, empty groups left out.
    void expect_arc(const Vector2 &p_c, int p_rx, int p_ry, double p_k, const Color &p_col, bool p_inner,
                    bool p_inner_backing, double p_track, const Color &p_amb) {
        // Outline points are whole-pixel offsets from the centre, so a fractional centre is
        // rounded once here to keep every segment on the pixel grid.
        const Vector2 c = p_c.round();
        const auto group = [&](std::vector<Vector2> p_pixels, const Color &p_group_col) {
            if (p_pixels.empty()) return;
            PackedVector2Array pts;
            for (const Vector2 &p : p_pixels) {
                // Pixel p becomes a horizontal segment from (x, y + 0.5) to (x + 1, y + 0.5). At
                // width 1 that covers exactly the one pixel square.
                pts.push_back(c + p + Vector2(0, 0.5f));
                pts.push_back(c + p + Vector2(1, 0.5f));
            }
            expect_route().multiline(pts, PackedColorArray({p_group_col}), 1.0f);
        };
        // Takes every p_step-th point of [p_from, p_to). An end at or below the start yields
        // nothing, so a short arc may pass lit - 3 = -1 and its empty group is then skipped.
        const auto pixels = [](const PackedVector2Array &p_outline, int64_t p_from, int64_t p_to,
                               int64_t p_step) {
            std::vector<Vector2> out;
            for (int64_t i = p_from; i < p_to; i += p_step) out.push_back(p_outline[i]);
            return out;
        };
        // The outlines come from the code under test; their shape is checked separately in
        // OutlinesAreCachedWithinTheirBound, so this helper only tests how the arc uses them.
        const PackedVector2Array outer = native->ellipse_points(p_rx, p_ry);
        const int64_t n = outer.size();
        // The lit part is a rounded share of the outline's points, counted clockwise from the top:
        // with 14 points and k = 0.5, points 0 to 6 are lit.
        const int64_t lit = std::llround(n * p_k);
        // The arc is drawn a little stronger than the given colour: alpha 0.5 becomes 0.6, and
        // anything from about 0.84 up is capped at 1.
        const float a1 = std::min(1.0f, 1.2f * p_col.a);
        const auto toward_white = [&](float p_t) {
            return Color(p_col.r + (1 - p_col.r) * p_t, p_col.g + (1 - p_col.g) * p_t,
                         p_col.b + (1 - p_col.b) * p_t, a1);
        };
        // The backing lies one pixel outside the arc and, for a thick arc, also one pixel inside
        // its inner ring. Both outlines share a single group, so they add one command, not two.
        const PackedVector2Array out_backing = native->ellipse_points(p_rx + 1, p_ry + 1);
        std::vector<Vector2> backing = pixels(out_backing, 0, out_backing.size(), 1);
        if (p_inner_backing) {
            const PackedVector2Array in = native->ellipse_points(p_rx - 2, p_ry - 2);
            for (const Vector2 &p : in) backing.push_back(p);
        }
        // The backing colour is used as it is, without the ambient correction the other groups
        // get.
        group(backing, Color(0.04f, 0.02f, 0.07f, 0.8f * a1));
        if (p_track > 0 && lit < n) {
            // The track's strength never drops below 0.55 of the colour's alpha, so a track of 0.3
            // looks the same as one of 0.55.
            const Color track(p_col.r, p_col.g, p_col.b, float(p_col.a * std::max(0.55, p_track)));
            // Only the unlit remainder gets a track, on every second pixel, so it reads as dotted
            // beside the solid arc.
            group(pixels(outer, lit, n, 2), oskel::ZoneDraw::unlit_color(track, p_amb));
        }
        if (p_inner) {
            const PackedVector2Array inner = native->ellipse_points(p_rx - 1, p_ry - 1);
            // The inner ring has fewer points than the outer one, so its lit length is rounded
            // from its own count. Its bright head is two pixels long, against three on the outer
            // ring.
            const int64_t w = std::llround(inner.size() * p_k);
            group(pixels(inner, 0, w - 2, 1),
                  oskel::ZoneDraw::unlit_color(Color(0.88f * p_col.r, 0.88f * p_col.g, 0.88f * p_col.b, a1),
                                               p_amb));
            // The maximum keeps the start at 0 when fewer than two pixels are lit; a negative
            // start would index before the outline.
            group(pixels(inner, std::max<int64_t>(w - 2, 0), w, 1),
                  oskel::ZoneDraw::unlit_color(toward_white(0.6f), p_amb));
        }
        if (lit > 0) {
            group(pixels(outer, 0, lit - 3, 1), oskel::ZoneDraw::unlit_color(toward_white(0.12f), p_amb));
            group(pixels(outer, std::max<int64_t>(lit - 3, 0), lit, 1),
                  oskel::ZoneDraw::unlit_color(toward_white(0.6f), p_amb));
        }
    }
    std::vector<kit::CanvasCmd> groups() { return named(fxtest::MULTILINE); }
};

TEST_F(ZoneGauges, UnlitColoursTakeTheAmbientOutAndPeakAtOne) {
    struct Case {
        Color col, amb, expected;
    };
    // The colour is divided by the ambient, then scaled so that its largest channel is 1, with
    // alpha untouched. In the last case (0.3, 0.3, 0.6) over (0.5, 1, 1) gives (0.6, 0.3, 0.6),
    // then (1, 0.5, 1). The nearly black third case is left as it is rather than blown up to
    // white.
    const Case cases[] = {
        {Color(0.2f, 0.1f, 0.1f, 0.5f), WHITE, Color(1, 0.5f, 0.5f, 0.5f)},
        {Color(0.2f, 0.1f, 0.1f, 0.5f), Color(0.1f, 0.1f, 0.1f, 1), Color(1, 0.5f, 0.5f, 0.5f)},
        {Color(0.001f, 0.001f, 0.001f, 1), WHITE, Color(0.001f, 0.001f, 0.001f, 1)},
        {Color(0.2f, 0.4f, 0.1f, 1), WHITE, Color(0.5f, 1, 0.25f, 1)},
        {Color(0.3f, 0.3f, 0.6f, 0.7f), Color(0.5f, 1, 1, 1), Color(1, 0.5f, 1, 0.7f)},
    };
    for (const Case &c : cases) {
        const Color got = oskel::ZoneDraw::unlit_color(c.col, c.amb);
        for (int ch = 0; ch < 4; ch++) EXPECT_NEAR(got[ch], c.expected[ch], 1e-6) << "channel " << ch;
    }
}

TEST_F(ZoneGauges, OutlinesAreCachedWithinTheirBound) {
    const PackedVector2Array small = native->ellipse_points(2, 2);
    const PackedVector2Array expected({Vector2(0, -2), Vector2(1, -2), Vector2(1, -1), Vector2(2, -1),
                                       Vector2(2, 0), Vector2(2, 1), Vector2(1, 2), Vector2(0, 2),
                                       Vector2(-1, 2), Vector2(-2, 1), Vector2(-2, 0), Vector2(-2, -1),
                                       Vector2(-1, -1), Vector2(-1, -2)});
    EXPECT_EQ(small, expected);
    // Packed arrays share their buffer when copied, so equal pointers mean that the cached outline
    // was returned and not an equal one built again.
    EXPECT_EQ(native->ellipse_points(2, 2).ptr(), small.ptr()) << "the cached outline, shared";

    // 201 outlines fit; the 202nd empties the cache first, and the first one is then built anew.
    for (int i = 0; i < 200; i++) {
        // The indices give 200 different radius pairs, 3 to 42 by 3 to 7. None is (2, 2), so with
        // the first outline the cache holds 201.
        native->ellipse_points(3 + i % 40, 3 + i / 40);
        ASSERT_TRUE(native->validate()) << i;
    }
    EXPECT_EQ(native->ellipse_cache_size(), 201u);
    EXPECT_EQ(native->ellipse_points(2, 2).ptr(), small.ptr()) << "still cached: (2, 2) was the first";
    native->ellipse_points(100, 100);
    EXPECT_EQ(native->ellipse_cache_size(), 1u);
    EXPECT_TRUE(native->validate());
    const PackedVector2Array again = native->ellipse_points(2, 2);
    // The array small still holds the old buffer, so its address can't be reused and a different
    // pointer proves a rebuild.
    EXPECT_NE(again.ptr(), small.ptr());
    EXPECT_EQ(again, expected);

    // Every outline starts at the top, runs clockwise on screen, and repeats no point.
    for (const auto &[rx, ry] :
         std::vector<std::pair<int, int>>{{2, 2}, {3, 7}, {20, 12}, {64, 8}, {0, 5}, {2048, 2048}}) {
        SCOPED_TRACE(std::to_string(rx) + " x " + std::to_string(ry));
        const PackedVector2Array o = native->ellipse_points(rx, ry);
        ASSERT_GE(o.size(), 2);
        EXPECT_EQ(o[0], Vector2(0, float(-ry)));
        // Shoelace sum over the closed outline, with the modulo joining the last point to the
        // first. With y pointing down, a positive sum means clockwise. Radius 0 has no area, so
        // its direction isn't checked.
        double area = 0;
        for (int64_t i = 0; i < o.size(); i++) {
            const Vector2 a = o[i], b = o[(i + 1) % o.size()];
            EXPECT_NE(a, b) << "at " << i;
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        if (rx > 0) {
            EXPECT_GT(area, 0) << "clockwise with y down";
        }
    }
}

TEST_F(ZoneGauges, TheArcIsItsPixelGroupsInOrder) {
    struct Case {
        const char *what;
        double rx, ry, k;
        Color col;
        int th;
        double track;
        Color amb;
        bool inner, inner_backing;
        size_t commands;
    };
    const Color half(0.8f, 0.4f, 0.2f, 0.5f);
    // The inner flags and command counts are written out by hand as a check on the reference
    // itself. Backing, body and head make 3; an inner ring adds 2 and a visible track adds 1.
    // Thickness 2 gives 20 x 12 an inner ring, while 5 x 5 has one even at thickness 1.
    const Case cases[] = {
        {"thin at 20 x 12: backing (21, 13) and the arc", 20, 12, 0.4, ORANGE, 1, 0, WHITE, false, false, 3},
        {"thick at 20 x 12: with (19, 11) and backing (18, 10)", 20, 12, 0.4, ORANGE, 2, 0, WHITE, true, true,
         5},
        {"empty: the backing only", 20, 12, 0.0, ORANGE, 2, 0, WHITE, true, true, 1},
        {"empty with a track", 20, 12, 0.0, ORANGE, 2, 0.3, WHITE, true, true, 2},
        {"full: no track", 20, 12, 1.0, ORANGE, 2, 0.8, WHITE, true, true, 5},
        {"half alpha, dim ambient", 20, 12, 0.6, half, 1, 0.8, Color(0.5f, 0.5f, 0.8f), false, false, 4},
        {"small, too flat for an inner ring", 4, 3, 0.5, ORANGE, 1, 0, WHITE, false, false, 3},
        {"small and thick at 5 x 5", 5, 5, 0.5, ORANGE, 1, 0, WHITE, true, true, 5},
        {"radii below 2 are raised", 0.4, -7, 0.5, ORANGE, 1, 0, WHITE, false, false, 3},
        {"k above 1 is full", 9, 9, 7.0, ORANGE, 1, 0.5, WHITE, false, false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        kit::call(zd, "gauge_arc", item, C, c.rx, c.ry, c.k, c.col, c.th, c.track, c.amb);
        // Radii are rounded and then raised to at least 2, so 0.4 and -7 both become 2. The
        // fraction is clamped, so k = 7 is a full arc and its track of 0.5 has no pixels left to
        // cover.
        expect_arc(C, std::max(2, int(std::lround(c.rx))), std::max(2, int(std::lround(c.ry))),
                   std::clamp(c.k, 0.0, 1.0), c.col, c.inner, c.inner_backing, c.track, c.amb);
        EXPECT_TRUE(drew_expected());
        EXPECT_EQ(groups().size(), c.commands);
        EXPECT_TRUE(native->validate());
    }

    // The full arc's head: the last three pixels before the top; the backing alpha 0.8 a1.
    clear_logs();
    kit::call(zd, "gauge_arc", item, C, 20.0, 12.0, 1.0, half, 1, 0.0, WHITE);
    const std::vector<kit::CanvasCmd> full = groups();
    // A thin, full arc has neither inner ring nor track, leaving backing, body and head at indices
    // 0, 1 and 2.
    ASSERT_EQ(full.size(), 3u);
    EXPECT_FLOAT_EQ(PackedColorArray(full[0].args[1])[0].a, 0.48f);
    EXPECT_FLOAT_EQ(PackedColorArray(full[1].args[1])[0].a, 0.6f);
    const PackedVector2Array head = full[2].args[0];
    const PackedVector2Array outer = native->ellipse_points(20, 12);
    // Three pixels with two ends each; the even indices are the left ends compared below.
    ASSERT_EQ(head.size(), 6);
    for (int j = 0; j < 3; j++) EXPECT_EQ(head[2 * j], C + outer[outer.size() - 3 + j] + Vector2(0, 0.5f));

    // Too large to be a gauge: nothing, and no outline is built.
    clear_logs();
    const size_t cached = native->ellipse_cache_size();
    kit::call(zd, "gauge_arc", item, C, 2048.0, 12.0, 0.5, ORANGE, 1, 0.5, WHITE);
    kit::call(zd, "gauge_arc", item, C, 20.0, 1e30, 0.5, ORANGE, 1, 0.5, WHITE);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(native->ellipse_cache_size(), cached);
    // The limit applies to the rounded radius: 2047.4 becomes 2047 and is drawn, while 2048 is
    // refused. The four groups are backing, track, body and head.
    kit::call(zd, "gauge_arc", item, C, 2047.4, 12.0, 0.5, ORANGE, 1, 0.5, WHITE);
    EXPECT_EQ(groups().size(), 4u);
}

// Adds link() after the usual set-up, for tests whose expected drawing is made through efx().
class ZonePainted : public ZoneGauges {
protected:
    void SetUp() override {
        ZoneGauges::SetUp();
        link();
    }
};

TEST_F(ZonePainted, TheDashedRingIsDashesWithHotTips) {
    kit::call(zd, "gauge_dashed_ring", item, C, 20.0, 0.5, ORANGE, 0.0, 4, WHITE);
    const Color tip = oskel::FxDraw::hot_color(ORANGE);
    // Each dash fills 0.55 of its share of the circle: with four dashes, 49.5 of every 90 degrees,
    // leaving a gap of 40.5.
    const double dash = PI / 2 * 0.55;
    for (int i = 0; i < 4; i++) {
        const double a = PI / 2 * i;
        const Vector2 from = C + Vector2(float(20 * std::cos(a)), float(20 * std::sin(a) * 0.5));
        const Vector2 to = C + Vector2(float(20 * std::cos(a + dash)), float(20 * std::sin(a + dash) * 0.5));
        efx().px_line(expect_obj(), from, to, ORANGE, 1);
        // A line from a point to itself marks the single tip pixel. It follows its dash so that
        // the hot colour ends up on top. ORANGE already peaks at 1, so white ambient leaves it
        // unchanged.
        efx().px_line(expect_obj(), to, to, tip, 1);
    }
    EXPECT_TRUE(drew_expected());
    EXPECT_EQ(log().size(), 8u);
    for (int n : {0, -3}) {
        clear_logs();
        kit::call(zd, "gauge_dashed_ring", item, C, 20.0, 0.5, ORANGE, 0.0, n, WHITE);
        EXPECT_TRUE(log().empty());
    }
    clear_logs();
    kit::call(zd, "gauge_dashed_ring", item, C, 20.0, 0.5, ORANGE, 0.0, INT32_MAX, WHITE);
    // The dash count is capped at 4096, and each dash makes two calls, its body and its tip.
    EXPECT_EQ(log().size(), 2u * 4096);
}

TEST_F(ZonePainted, TheThreadCastsAShadowByItsWidth) {
    const PackedVector2Array pts({Vector2(10, 10), Vector2(30, 14), Vector2(50, 30)});
    const Color col(0.5f, 1.0f, 0.5f, 0.8f);
    struct Case {
        double wd;
        Color shadow;
        int width;
    };
    // The thin thread's shadow has 0.3 of its colour and 0.9 of its alpha; the wide one's has 0.55
    // of the colour at full alpha. A width of 3.0 is drawn only 2 pixels wide.
    const Case cases[] = {{1.4, Color(0.15f, 0.3f, 0.15f, 0.72f), 1},
                          {3.0, Color(0.275f, 0.55f, 0.275f, 0.8f), 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wd);
        clear_logs();
        kit::call(zd, "gauge_thread", item, pts, col, c.wd, WHITE);
        for (int i = 0; i < 2; i++) {
            // Shadow and thread alternate segment by segment, the shadow one pixel lower. Drawing
            // every shadow first would give the same lines in another order and fail the
            // comparison.
            efx().px_line(expect_obj(), pts[i] + Vector2(0, 1), pts[i + 1] + Vector2(0, 1), c.shadow,
                          c.width);
            efx().px_line(expect_obj(), pts[i], pts[i + 1], col, c.width);
        }
        EXPECT_TRUE(drew_expected());
    }
    clear_logs();
    kit::call(zd, "gauge_thread", item, PackedVector2Array({Vector2(1, 1)}), col, 1.0, WHITE);
    EXPECT_TRUE(log().empty());
}

TEST_F(ZonePainted, TheStringsDashesTravelTowardItsStart) {
    const Vector2 a(10, 10), b(40, 10);
    const Color shadow(0.3f, 0.15f, 0.075f, 0.9f);
    const Color pin = oskel::FxDraw::hot_color(ORANGE);
    struct Case {
        double t;
        std::vector<std::pair<float, float>> dashes; // from, to along the string
    };
    // Dashes are 2 long and repeat every 7. After 1/24 s they have moved one pixel toward the
    // start: the first would run from -1 to 1 and is clipped to 0 to 1, and the last moves from 28
    // to 27.
    const Case cases[] = {
        {0.0, {{0, 2}, {7, 9}, {14, 16}, {21, 23}, {28, 30}}},
        {1.0 / 24, {{0, 1}, {6, 8}, {13, 15}, {20, 22}, {27, 29}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        clear_logs();
        kit::call(zd, "gauge_string", item, a, b, ORANGE, 0.0, c.t, WHITE);
        for (const auto &[from, to] : c.dashes) {
            efx().px_line(expect_obj(), a + Vector2(from, 1), a + Vector2(to, 1), shadow, 1);
            efx().px_line(expect_obj(), a + Vector2(from, 0), a + Vector2(to, 0), ORANGE, 1);
        }
        // The end pins come after the dashes so that they stay visible where a dash touches an
        // end.
        efx().px_line(expect_obj(), a, a, pin, 1);
        efx().px_line(expect_obj(), b, b, pin, 1);
        EXPECT_TRUE(drew_expected());
    }
    const double inf = std::numeric_limits<double>::infinity();
    // A string only 1.5 long, or one of infinite length, draws nothing at all, not even its pins.
    for (const Vector2 &end : {Vector2(11.5f, 10), Vector2(float(inf), 10)}) {
        clear_logs();
        kit::call(zd, "gauge_string", item, a, end, ORANGE, 0.5, 0.0, WHITE);
        EXPECT_TRUE(log().empty());
    }
    // A string far longer than the dash bound stops after 4096 dashes.
    clear_logs();
    kit::call(zd, "gauge_string", item, a, Vector2(1e30f, 10), ORANGE, 0.5, 0.0, WHITE);
    // Two lines per dash plus the two pins set the upper limit; without the bound a length of 1e30
    // would practically never finish.
    EXPECT_LE(log().size(), 2u * 4096 + 2);
}

TEST_F(ZoneGauges, TheMoundIsRowsOfItsDome) {
    const Color mid(0.5f, 0.4f, 0.3f, 1), dark(0.2f, 0.15f, 0.1f, 1), lite(0.9f, 0.8f, 0.6f, 1);
    kit::call(zd, "gauge_mound", item, Vector2(50.3f, 50.2f), 4.0, 10.0, mid, dark, lite);
    const oskel::DrawRoute out = expect_route();
    // Half-widths of the rows from the base up. They match 10 * sqrt(1 - (i / 4)^2) rounded down:
    // 10, 9.68, 8.66 and 6.61 become 10, 9, 8 and 6.
    const int widths[4] = {10, 9, 8, 6};
    for (int i = 0; i < 4; i++) {
        // The position (50.3, 50.2) is rounded to (50, 50), and the base row sits just above it at
        // y = 49, with later rows climbing from there.
        const float x = float(50 - widths[i]), y = float(49 - i);
        out.rect(Rect2(x, y, float(2 * widths[i]), 1), i == 0 ? dark : mid);
        // This dark pixel covers the row's left end, so it must follow the row itself. The single
        // light pixel sits beside it, on the third row only.
        out.rect(Rect2(x, y, 1, 1), dark);
        if (i == 2) out.rect(Rect2(x + 1, y, 1, 1), lite);
    }
    EXPECT_TRUE(drew_expected());
    // A height that rounds to zero, or a negative one, leaves no rows to draw.
    for (double up : {0.4, -3.0}) {
        clear_logs();
        kit::call(zd, "gauge_mound", item, Vector2(50, 50), up, 10.0, mid, dark, lite);
        EXPECT_TRUE(log().empty());
    }
    clear_logs();
    kit::call(zd, "gauge_mound", item, Vector2(50, 50), 1e12, 1e12, mid, dark, lite);
    // A row makes at most three rects, and the number of rows is capped at 4096 however large the
    // mound.
    EXPECT_LE(log().size(), 3u * 4096);
}

} // namespace
