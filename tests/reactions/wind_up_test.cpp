// The kind-99 wind-up and the kind-98 burst: their timelines, the style taken from the record, the rune
// order of the ground circle, the look chosen by the variant, the emblem's styles and layers, and the
// burst's shared parts and flourishes.

#include "reactions/styled/style_sets.hpp"
#include "reactions/styled/wind_up.hpp"

#include "painter_kit.hpp"

#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Px;
using paintkit::Quad;

namespace {

// Follows the wind-up and the burst through their lives by drawing single layers at chosen times
// and inspecting the recorded quads. The fixture holds one setup, palette and target, and its
// helpers differ only in the painter they call. Pieces of a figure are picked out by palette
// colour and level, then compared with positions worked out from the formulas or with another
// drawing that must match. The last test goes through the effect records instead, to check how a
// record's palette field becomes a style.
constexpr double PI = 3.141592653589793;

// Setup and palette keep their values between draws within a test, so a test that changes the
// delay, radius, param or variant affects its later draws until it sets them back. The setup
// points at the palette member, so a new variant takes effect without further wiring.
class WindUpBurst : public ::testing::Test {
protected:
    WindUpBurst() {
        setup.palette = &palette;
        setup.anchor = Vector2(100.5f, 100.5f);
        setup.delay = 1;
    }
    template <typename Paint>
    std::vector<Quad> draw(int32_t p_layer, double p_elapsed, Paint &&p_paint) {
        // Layer and elapsed time are written before the context is built from the setup; the
        // painter then works from that context, so the lambda ignores the surface it is given.
        setup.layer = p_layer;
        setup.elapsed = p_elapsed;
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { p_paint(sdc); });
    }
    std::vector<Quad> wind_up(int32_t p_layer, double p_elapsed, int32_t p_style = 0) {
        return draw(p_layer, p_elapsed, [&](const StyleDrawContext &s) { paint_kind_99(s, p_style); });
    }
    std::vector<Quad> burst(int32_t p_layer, double p_t, int32_t p_style = 0) {
        return draw(p_layer, p_t, [&](const StyleDrawContext &s) { paint_kind_98(s, p_style); });
    }
    std::vector<Quad> emblem(int32_t p_layer, int32_t p_style, double p_p) {
        // The progress is passed twice, as elapsed time and as p_p, and the alpha is fixed at 1,
        // so this shows the emblem without the wind-up's own fade.
        return draw(p_layer, p_p,
                    [&](const StyleDrawContext &s) { paint_kind_99_emblem(s, p_style, p_p, 1); });
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(WindUpBurst, WindUpTimeline) {
    // A delay of 0 winds up over 0.05 s: gone at 0.056 s.
    EXPECT_TRUE(wind_up_timeline(0.055, 0).visible);
    EXPECT_FALSE(wind_up_timeline(0.056, 0).visible);
    setup.delay = 0;
    for (int32_t layer : {0, 1, 2}) EXPECT_TRUE(wind_up(layer, 0.056).empty()) << layer;
    setup.delay = 1;
    const WindUpTimeline late = wind_up_timeline(1.05, 1);
    // Progress stops at 1 although the time is past the delay; from there only the alpha falls.
    EXPECT_EQ(late.t, 1);
    EXPECT_NEAR(late.alpha, 0.28175, 1e-5);
    EXPECT_FALSE(wind_up_timeline(-0.01, 1).visible);
    EXPECT_FALSE(wind_up_timeline(double(NAN), 1).visible);
    // At the start nothing shows, not even style 3's emblem.
    for (int32_t layer : {0, 1, 2}) EXPECT_TRUE(wind_up(layer, 0, 3).empty()) << layer;
    // The ground ring closes in to 0.95 S: 24.7 px for param 0, 43.7 for param 1.
    for (const auto &[param, radius] : {std::pair{0.0, 24.7}, {1.0, 43.7}}) {
        setup.param = param;
        float right = 0;
        // Level 14 picks out the ring, and x + w - 1 is the last column a quad covers.
        for (const Quad &q : wind_up(0, 1.0))
            if (q.level == 14) right = std::max(right, q.x + q.w - 1);
        EXPECT_EQ(right, std::floor(100.5 + radius)) << param;
    }
}

TEST_F(WindUpBurst, GroundRunesFollowTheStyle) {
    const double e = 0.5, t = 0.5, s = 26;
    // The closing radius halfway through: 26 * (1.25 - 0.3 * 0.75) = 26.65. The delay is 1, so
    // elapsed time e and progress t are the same number here.
    const double r = s * (1.25 - 0.3 * (1 - (1 - t) * (1 - t)));
    std::vector<Px> expected;
    for (int k = 0; k < 6; ++k) {
        // Six runes stand 60 degrees apart and the whole circle turns at 3 radians per second, so
        // at 0.5 s the first one is at -1.5 radians.
        const double theta = 2 * PI * k / 6 + -3 * e;
        const Vector2 p = setup.anchor + Vector2(float(std::cos(theta) * 0.92 * r),
                                                 float(0.62 * std::sin(theta) * 0.92 * r));
        const int64_t px = std::lround(p.x), py = std::lround(p.y);
        // Style 7 stamps runes 7, 0, 1, 2, 3, 4.
        const int rune = (k + 7) & 7;
        EXPECT_EQ(rune, k == 0 ? 7 : k - 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (rune_glyphs[rune][y][x] == '2') expected.push_back({px - 2 + x, py - 2 + y, 0});
    }
    std::sort(expected.begin(), expected.end());
    std::vector<Quad> ink;
    // Solid quads in colour 2 are the rune strokes; the level test keeps the dithered parts of the
    // ground layer out.
    for (const Quad &q : wind_up(0, e, 7))
        if (q.level == 0 && colour(q) == 2) ink.push_back(q);
    EXPECT_EQ(paintkit::pixels_of(ink), expected);
}

TEST_F(WindUpBurst, VariantsPickTheLook) {
    for (int32_t variant = 0; variant <= 8; ++variant) {
        palette.variant = variant;
        const std::vector<Quad> look = wind_up(1, 0.6);
        EXPECT_FALSE(look.empty()) << variant;
        for (const Quad &q : look) EXPECT_TRUE(colour(q) >= 0 && colour(q) < 4) << variant << " " << q;
    }
    palette.variant = 7;
    // Variant 7 doubles as the look for values outside 0 to 8. The three layers are recorded
    // before the variant changes, since later draws read the new one.
    const std::vector<Quad> fallback = wind_up(1, 0.6);
    const std::vector<Quad> ground = wind_up(0, 0.6), glow = wind_up(2, 0.6);
    for (int32_t odd : {9, -1, 1000}) {
        palette.variant = odd;
        EXPECT_EQ(wind_up(1, 0.6), fallback) << odd;
        EXPECT_EQ(wind_up(0, 0.6), ground) << odd;
        EXPECT_EQ(wind_up(2, 0.6), glow) << odd;
    }
    // A bubble of variant 5 is the closed ring of radius 1.8, 1 px thick.
    const Color c(0.5f, 0.5f, 0.5f);
    const auto bubble = [&](float p_x) {
        return paintkit::pixels_of(target.quads(
            [&](const EffectSurface &s) { draw_ellipse_ring(s, c, Vector2(p_x, 20.5f), 1.8, 1.8, 1, 1); }));
    };
    // The middle row skips x = 10: that gap is the hole, which a filled disc of this size would
    // cover.
    std::vector<Px> holed;
    for (int64_t x : {9, 10, 11}) holed.push_back({x, 19, 0});
    for (int64_t x : {8, 9, 11, 12}) holed.push_back({x, 20, 0});
    for (int64_t x : {9, 10, 11}) holed.push_back({x, 21, 0});
    std::sort(holed.begin(), holed.end());
    EXPECT_EQ(bubble(10.5f), holed);
    // Centred on a column edge, the middle row's two spans (10-11, 8-9) meet.
    std::vector<Px> middle;
    for (const Px &p : bubble(10.0f))
        if (p.y == 20) middle.push_back(p);
    EXPECT_EQ(middle, (std::vector<Px>{{8, 20, 0}, {9, 20, 0}, {10, 20, 0}, {11, 20, 0}}));
}

TEST_F(WindUpBurst, EmblemsBelongToFiveStylesAndTheirLayers) {
    // Nine pairs of style and layer draw something. The loop below compares in both directions, so
    // an emblem that is missing and one that turns up on a further layer both fail.
    const std::set<std::pair<int32_t, int32_t>> drawn = {{3, 0},  {3, 1},  {12, 1}, {12, 2}, {14, 1},
                                                         {14, 2}, {25, 0}, {25, 1}, {38, 1}};
    for (int32_t style = 0; style <= 41; ++style) {
        for (int32_t layer : {0, 1, 2}) {
            EXPECT_EQ(!emblem(layer, style, 0.6).empty(), drawn.count({style, layer}) == 1)
                << "style " << style << " layer " << layer;
        }
    }
    // Style 38's slit: 9 rows at p = 0, 33 at p = 1.
    const auto slit_rows = [&](double p_p) {
        std::set<float> rows;
        for (const Quad &q : emblem(1, 38, p_p))
            if (q.b == 0.02f && q.r == 0) rows.insert(q.y);
        return rows.size();
    };
    EXPECT_EQ(slit_rows(0), 9u);
    EXPECT_EQ(slit_rows(1), 33u);
    // The wind-up draws its style's emblem first.
    const std::vector<Quad> with = wind_up(1, 0.6, 38);
    const WindUpTimeline w = wind_up_timeline(0.6, 1);
    const std::vector<Quad> alone =
        draw(1, 0.6, [&](const StyleDrawContext &s) { paint_kind_99_emblem(s, 38, w.t, w.alpha); });
    // Must stay fatal and come first: std::equal with three iterators reads as many quads from the
    // second range as the first one holds.
    ASSERT_GT(with.size(), alone.size());
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), with.begin()));
}

TEST_F(WindUpBurst, BurstTimelineAndSharedParts) {
    for (int32_t layer : {0, 1, 2})
        for (double t : {0.48, 0.5, -0.01}) EXPECT_TRUE(burst(layer, t).empty()) << layer << " " << t;
    // At 0: the ring at radius 3, ten sparks on the anchor in colour 3 at 0.95, no flash, no glow.
    float right = 0;
    for (const Quad &q : burst(0, 0))
        if (colour(q) == 2) right = std::max(right, q.x + q.w - 1);
    // The ring starts at radius 3, so its last column is the floor of 103.5, which is 103.
    EXPECT_EQ(right, std::floor(100.5f + 3));
    EXPECT_TRUE(burst(2, 0).empty());
    const std::vector<Quad> top = burst(1, 0);
    // The ten sparks have not moved yet and lie on the same pixel, so they can all be compared
    // with one quad.
    ASSERT_EQ(top.size(), 10u);
    for (const Quad &q : top)
        EXPECT_EQ(q, (Quad{100, 100, 1, 1, palette.colours[3].r, palette.colours[3].g, palette.colours[3].b,
                           0.95f, 0}));
    // The ground ring is the same for every radius up to 6.
    setup.radius = 2;
    const std::vector<Quad> small = burst(0, 0.1);
    setup.radius = 6;
    EXPECT_EQ(burst(0, 0.1), small);
    // The radius is kept by the fixture, so it is raised above the floor of 6 before the style
    // comparisons.
    setup.radius = 40;
    // Styles without a flourish draw style 0's burst; any other layer value draws the top.
    for (double t : {0.05, 0.2, 0.4}) {
        for (int32_t layer : {0, 1, 2}) {
            const std::vector<Quad> plain = burst(layer, t, 0);
            for (int32_t style : {2, 10, 39, 41}) EXPECT_EQ(burst(layer, t, style), plain) << style;
        }
        // An unknown layer falls through to the top one, not to an empty drawing.
        EXPECT_EQ(burst(3, t), burst(1, t));
        // The flame and ember of styles 12 and 14 are gone from 0.4 s.
        for (int32_t style : {1, 3, 12, 14, 25, 38}) {
            if (t < 0.4 || (style != 12 && style != 14)) {
                EXPECT_NE(burst(1, t, style), burst(1, t, 0)) << style << " " << t;
            }
        }
    }
    // Style 6 is compared only at this early moment, apart from the styles in the loop above.
    EXPECT_NE(burst(1, 0.05, 6), burst(1, 0.05, 0));
}

TEST_F(WindUpBurst, KindsNinetyEightAndNinetyNineTakeTheirStyleFromTheRecord) {
    paintkit::PainterFx fx{2};
    paintkit::Fields r;
    r.x = r.y = paintkit::ANCHOR;
    r.delay = 1;
    for (float kind : {98.0f, 99.0f}) {
        r.kind = kind;
        for (int layer : {0, 1, 2}) {
            // Each time lies inside its effect's life: 0.1 s is before the burst's end at 0.48 s,
            // and 0.6 s is within the wind-up's delay of 1 s.
            const double now = kind == 98 ? 0.1 : 0.6;
            r.palette = 0;
            const std::vector<Quad> first = fx.draw({r}, now, layer);
            // Palette values beyond the styles 0 to 41 are held at the nearest end: -1 draws as 0,
            // and 57 below draws as 41.
            r.palette = -1;
            EXPECT_EQ(fx.draw({r}, now, layer), first) << kind << " " << layer;
            r.palette = 41;
            const std::vector<Quad> last = fx.draw({r}, now, layer);
            r.palette = 57;
            EXPECT_EQ(fx.draw({r}, now, layer), last) << kind << " " << layer;
        }
    }
}

} // namespace
