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

class StyleSetB : public paintkit::StyleStrikeFixture {
protected:
    // Quads of side p_side in colours p_first .. p_first + 3 (a spark burst's 2 x 2 pixels).
    size_t squares(const std::vector<Quad> &p_quads, int p_first, float p_side = 2) const {
        size_t n = 0;
        for (const Quad &q : p_quads)
            n += q.w == p_side && q.h == p_side && q.level == 0 && colour(q) >= p_first &&
                 colour(q) < p_first + 4;
        return n;
    }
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

TEST_F(StyleSetB, SpikeEruptionPhases) {
    // Cracks (colour 0 outlines, 3 px) show from growth 1/7: none at 0.02 s, five segments by 0.14 s.
    const auto outlines = [&](double p_s) {
        size_t n = 0;
        for (const Quad &q : draw(paint_style_0, 0, p_s)) n += q.level == 0 && colour(q) == 0;
        return n;
    };
    EXPECT_EQ(outlines(0.02), 0u);
    EXPECT_GT(outlines(0.14), 0u);
    // The debris (ramp B squares) is gone after 0.9 s.
    EXPECT_GT(squares(draw(paint_style_0, 1, 0.5), 4), 0u);
    EXPECT_EQ(squares(draw(paint_style_0, 1, 0.95), 4), 0u);
    // The glow flash: alpha 0.3 at level 6 at 0.15 s, gone at 0.3 s.
    const std::vector<Quad> glow = draw(paint_style_0, 2, 0.15);
    ASSERT_FALSE(glow.empty());
    for (const Quad &q : glow) EXPECT_TRUE(q.level == 6 && q.a == 0.3f && colour(q) == 3) << q;
    EXPECT_TRUE(draw(paint_style_0, 2, 0.3).empty());
}

TEST_F(StyleSetB, SkullRing) {
    // Skulls are counted by their dark runs: four of entry 0 each ("11" twice in rows 3 and 4), which
    // nothing else of the top layer draws. At 0.5 s skulls 0-9 show (10 has alpha 0, 11 is not due).
    const auto skulls = [&](double p_s) {
        size_t dark = 0;
        for (const Quad &q : draw(paint_style_4, 1, p_s)) dark += q.level == 0 && colour(q) == 0;
        return dark;
    };
    EXPECT_EQ(skulls(0.5) % 4, 0u);
    EXPECT_EQ(skulls(0.5) / 4, 10u);
    // With R 120 the four front skulls (j = 1-4) hide for their first 0.3 s.
    setup.radius = 120;
    const size_t hidden = skulls(0.2) / 4;
    setup.radius = 100;
    const size_t shown = skulls(0.2) / 4;
    EXPECT_EQ(shown - hidden, 3u); // at 0.2 s skulls 0-3 are due; 1-3 of them hide at R 120
    // The rune circle needs a radius of 4: at R 6 its rings and runes are gone, the cracks stay.
    setup.radius = 6;
    for (const Quad &q : draw(paint_style_4, 0, 1.0)) EXPECT_NE(q.level, 14) << q;
}

TEST_F(StyleSetB, FrostFlakes) {
    // Flake 0's clock starts at 0.1 s (invisible) and is fully opaque from 0.45 s.
    const auto centres = [&](double p_s) {
        std::vector<Quad> out;
        for (const Quad &q : draw(paint_style_26, 1, p_s))
            if (colour(q) == 3 && q.w == 1 && q.h == 1) out.push_back(q);
        return out;
    };
    EXPECT_TRUE(centres(0.1).empty());
    // No flake ever stands in the column above the anchor.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        setup.seed = seed;
        for (const Quad &q : draw(paint_style_26, 1, 0.19)) {
            if (colour(q) != 3) continue;
            EXPECT_FALSE(std::abs(q.x + 0.5f - 200.5f) < 16 && q.y > 200.5f - 38 && q.y < 200.5f + 4)
                << seed << " " << q;
        }
    }
    // No crack before 0.05 s; with R = 0 the cracks collapse onto the anchor.
    for (const Quad &q : draw(paint_style_26, 0, 0.04)) EXPECT_FALSE(q.level == 0 && colour(q) == 0) << q;
    setup.radius = 0;
    for (const Quad &q : draw(paint_style_26, 0, 1.0))
        EXPECT_TRUE(!(q.level == 0 && colour(q) == 0) ||
                    (std::abs(q.x - 200) <= 2 && std::abs(q.y - 200) <= 2))
            << q;
}

TEST_F(StyleSetB, SpikeCrownRings) {
    // Ring 0 (colour 2, level 11) opens from 0.1 s: not there at 0.1, fully there at 0.22.
    const auto ring_alpha = [&](double p_s) {
        float a = 0;
        for (const Quad &q : draw(paint_style_30, 0, p_s))
            if (colour(q) == 2 && q.level == 11) a = std::max(a, q.a);
        return a;
    };
    EXPECT_EQ(ring_alpha(0.1), 0.0f);
    EXPECT_EQ(ring_alpha(0.22), 0.9f);
    // No glint before 0.1 s; the glow ring is empty at 0 and from 0.6 s.
    for (const Quad &q : draw(paint_style_30, 1, 0.09))
        EXPECT_FALSE(colour(q) == 3 && q.w == 1 && q.h == 1 && q.a > 0.85f) << q;
    EXPECT_TRUE(draw(paint_style_30, 2, 0).empty());
    EXPECT_TRUE(draw(paint_style_30, 2, 0.6).empty());
    EXPECT_FALSE(draw(paint_style_30, 2, 0.3).empty());
}

TEST_F(StyleSetB, ColumnImpact) {
    // The ground rings start at 0, 0.2 and 0.4 s (ramp A, B, A); the flash row is at alpha 0.9 at 0.1 s.
    const auto ramps = [&](double p_s) {
        std::set<int> out;
        for (const Quad &q : draw(paint_style_32, 0, p_s)) out.insert(colour(q) / 4);
        return out;
    };
    EXPECT_EQ(ramps(0.1), (std::set<int>{0}));
    EXPECT_EQ(ramps(0.3), (std::set<int>{0, 1}));
    bool flash = false;
    for (const Quad &q : draw(paint_style_32, 1, 0.1)) flash |= colour(q) == 3 && q.w == 19 && q.a == 0.9f;
    EXPECT_TRUE(flash);
    // Debris piece k first shows at 0.05 + 0.12 k: its stem is a 1 x 6 rect of colour 7.
    const auto stems = [&](double p_s) {
        size_t n = 0;
        for (const Quad &q : draw(paint_style_32, 1, p_s)) n += colour(q) == 7 && q.w == 1 && q.h == 6;
        return n;
    };
    EXPECT_EQ(stems(0.05), 0u);
    EXPECT_EQ(stems(0.06), 1u);
    EXPECT_EQ(stems(0.17 + 0.01), 2u);
}

TEST_F(StyleSetB, BurnMarkPhases) {
    // At the strike the mark is 1.2 R wide and the glow at 0.3; the fade is half at 1.95 s.
    setup.radius = 40;
    float right = 0;
    for (const Quad &q : draw(paint_style_19, 0, 0))
        if (colour(q) == 3) right = std::max(right, q.x + q.w - 1);
    EXPECT_EQ(right, std::floor(200.5 + 1.2 * 40));
    for (const Quad &q : draw(paint_style_19, 2, 0)) EXPECT_EQ(q.a, 0.3f) << q;
    EXPECT_EQ(draw(paint_style_19, 0, 1.95).front().a, float(0.45 * 0.5));
    // With R 4 the inner ring is skipped but rim, scar and bars remain.
    setup.radius = 4;
    const std::vector<Quad> small = draw(paint_style_19, 0, 0.2);
    EXPECT_FALSE(small.empty());
    // All six puffs rise at 1.4 s (ramp B, levels 9 and 7).
    size_t puffs = 0;
    setup.radius = 40;
    for (const Quad &q : draw(paint_style_19, 1, 1.4)) puffs += q.level == 9;
    EXPECT_GT(puffs, 0u);
}

} // namespace
