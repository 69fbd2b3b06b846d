// Style set B's impact painters: counts under the size factor, the spike ring of style 0, the tapered column
// and style 32's drop, the burn mark's cooling, and their windows on every layer.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class StyleSetB : public ::testing::Test {
protected:
    StyleSetB() {
        setup.palette = &palette;
        setup.anchor = Vector2(200.5f, 200.5f);
        setup.delay = 0.5;
    }
    std::vector<Quad> draw(StylePainter p_paint, int32_t p_layer, double p_s) {
        setup.layer = p_layer;
        setup.elapsed = setup.delay + p_s;
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { p_paint(sdc); });
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }
    // Quads of side p_side in colours p_first .. p_first + 3 (a spark burst's 2 x 2 pixels).
    size_t squares(const std::vector<Quad> &p_quads, int p_first, float p_side = 2) const {
        size_t n = 0;
        for (const Quad &q : p_quads)
            n += q.w == p_side && q.h == p_side && q.level == 0 && colour(q) >= p_first &&
                 colour(q) < p_first + 4;
        return n;
    }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(StyleSetB, WindowsOnEveryLayer) {
    const std::pair<StylePainter, double> windows[] = {{paint_style_0, 1.9},  {paint_style_4, 2.6},
                                                       {paint_style_19, 2.4}, {paint_style_26, 2.8},
                                                       {paint_style_30, 2.3}, {paint_style_32, 1.9}};
    for (const auto &[paint, end] : windows) {
        for (int32_t layer : {0, 1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "end " << end << " layer " << layer);
            EXPECT_TRUE(draw(paint, layer, -0.13).empty());
            EXPECT_TRUE(draw(paint, layer, end).empty());
            EXPECT_TRUE(draw(paint, layer, end + 0.01).empty());
            for (const Quad &q : draw(paint, layer, 0.2)) EXPECT_GE(colour(q), 0) << q;
        }
        EXPECT_FALSE(draw(paint, 1, 0.2).empty()) << end;
        EXPECT_EQ(draw(paint, 5, 0.2), draw(paint, 2, 0.2)) << end;
    }
    // Style 0 draws from the strike on; its glow starts empty.
    EXPECT_TRUE(draw(paint_style_0, 1, -0.001).empty());
    EXPECT_FALSE(draw(paint_style_0, 0, 0).empty());
    EXPECT_TRUE(draw(paint_style_0, 2, 0).empty());
}

TEST_F(StyleSetB, SparkCountsFollowTheSizeFactor) {
    // (painter, first colour of its spark ramp, strike age, sparks at size factor 1 and 0.55)
    struct Count {
        StylePainter paint;
        int ramp;
        double s;
        size_t full, small;
    };
    for (const Count &c : {Count{paint_style_0, 0, 0.05, 16, 8}, Count{paint_style_19, 4, 0.05, 18, 9},
                           Count{paint_style_32, 0, 0.02, 14, 7}}) {
        setup.size_factor = 1;
        EXPECT_EQ(squares(draw(c.paint, 1, c.s), c.ramp), c.full) << c.full;
        setup.size_factor = 0.55;
        EXPECT_EQ(squares(draw(c.paint, 1, c.s), c.ramp), c.small) << c.full;
    }
    // Style 0's debris (ramp B) stays at eight.
    for (double factor : {1.0, 0.55}) {
        setup.size_factor = factor;
        EXPECT_EQ(squares(draw(paint_style_0, 1, 0.05), 4), 8u) << factor;
    }
}

TEST_F(StyleSetB, SpikeRingGrowsWithTheRadius) {
    // One dark base slice per spike: 14 + trunc(R / 8) of them, all on the anchor for R = 0.
    for (const auto &[radius, spikes] : {std::pair{30.0, 17u}, {0.0, 14u}}) {
        setup.radius = radius;
        std::vector<Quad> bases;
        for (const Quad &q : draw(paint_style_0, 1, 0.5))
            if (q.h == 1 && q.level == 0 && colour(q) == 0) bases.push_back(q);
        EXPECT_EQ(bases.size(), size_t(spikes)) << radius;
        if (radius == 0) {
            for (const Quad &q : bases) EXPECT_EQ(q.y, 200) << q;
        }
    }
}

TEST_F(StyleSetB, TaperedColumn) {
    const auto column = [&](double p_height, double p_alpha) {
        return target.quads([&](const EffectSurface &s) {
            draw_tapered_column(s, palette.colours, Vector2(10, 20), p_height, 0, p_alpha);
        });
    };
    const std::vector<Quad> q = column(22, 1);
    std::set<float> rows;
    for (const Quad &r : q)
        if (colour(r) == 1 && r.h == 1) rows.insert(r.y);
    EXPECT_EQ(*rows.begin(), 20);
    EXPECT_EQ(*rows.rbegin(), 41);
    EXPECT_EQ(rows.size(), 22u);
    EXPECT_EQ(q.front(),
              (Quad{9, 20, 3, 1, palette.colours[1].r, palette.colours[1].g, palette.colours[1].b, 1, 0}));
    EXPECT_EQ(q.back(),
              (Quad{9, 42, 3, 2, palette.colours[0].r, palette.colours[0].g, palette.colours[0].b, 1, 0}));
    std::set<float> short_rows;
    for (const Quad &r : column(3, 1))
        if (colour(r) == 1 && r.h == 1) short_rows.insert(r.y);
    EXPECT_EQ(short_rows.size(), 6u);
    EXPECT_TRUE(column(22, -0.1).empty());
    EXPECT_TRUE(column(22, 0.002).empty());
    for (const Quad &r : column(22, 5)) EXPECT_EQ(r.a, 1.0f) << r;
}

TEST_F(StyleSetB, ColumnDropsInBeforeTheStrike) {
    // Half-way through the drop: only the column, 30 px above its rest, at alpha 0.5.
    EXPECT_TRUE(draw(paint_style_32, 0, -0.06).empty());
    const std::vector<Quad> top = draw(paint_style_32, 1, -0.06);
    ASSERT_FALSE(top.empty());
    float highest = 1e9f;
    for (const Quad &q : top) {
        EXPECT_EQ(q.a, q.level == 0 && colour(q) == 0 && q.h == 1 && q.w > 1 ? float(0.9 * 0.5) : 0.5f) << q;
        highest = std::min(highest, q.y);
    }
    // The cap sits two rows above the column's top.
    EXPECT_EQ(highest, std::floor(200.5f - 62 - 30) - 2);
}

TEST_F(StyleSetB, BurnMarkCools) {
    // The rim (3 px ring) is the hottest colour at the strike and the darkest from 1.3 s.
    const auto rim = [&](double p_s) {
        std::set<int> colours;
        for (const Quad &q : draw(paint_style_19, 0, p_s))
            if (q.level == 0 && colour(q) >= 1 && colour(q) <= 3) colours.insert(colour(q));
        return colours;
    };
    EXPECT_TRUE(rim(0).count(3));
    EXPECT_FALSE(rim(1.4).count(3));
    EXPECT_TRUE(rim(1.4).count(1));
    EXPECT_FALSE(draw(paint_style_19, 2, 0).empty());
    EXPECT_TRUE(draw(paint_style_19, 2, 1.4).empty());
    // No flame at 0.03 s: the top draws only sparks (ramp B).
    for (const Quad &q : draw(paint_style_19, 1, 0.03)) EXPECT_GE(colour(q), 4) << q;
}

} // namespace
