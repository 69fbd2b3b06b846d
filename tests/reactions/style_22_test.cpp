// Style 22, the eruption: its timeline on every layer, the flash colour, the cracks, the flame tongues'
// window, the spark counts under the size factor and the smoke puffs' starts.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include "reactions/styled/style_routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class Style22 : public ::testing::Test {
protected:
    Style22() {
        setup.palette = &palette;
        setup.delay = 0.5;
        setup.radius = 60;
    }
    // Layer p_layer at strike age p_s.
    std::vector<Quad> draw(int32_t p_layer, double p_s) {
        setup.layer = p_layer;
        setup.elapsed = setup.delay + p_s;
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { paint_style_22(sdc); });
    }
    int colour(const Quad &p_q) const { return paintkit::style_colour(p_q, palette); }
    size_t count(const std::vector<Quad> &p_q, int p_colour, float p_side, int32_t p_level = 0) const {
        size_t n = 0;
        for (const Quad &q : p_q)
            n += colour(q) == p_colour && q.w == p_side && q.h == p_side && q.level == p_level;
        return n;
    }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(Style22, DrawsOnlyFromTheStrikeForThreeSeconds) {
    for (int32_t layer : {0, 1, 2, 7}) {
        EXPECT_TRUE(draw(layer, -0.01).empty()) << layer;
        EXPECT_TRUE(draw(layer, 3.01).empty()) << layer;
        EXPECT_FALSE(draw(layer, 0.2).empty()) << layer;
        for (const Quad &q : draw(layer, 0.2)) EXPECT_GE(colour(q), 0) << q;
    }
    // Any layer beyond the three is the glow.
    EXPECT_EQ(draw(7, 0.2), draw(2, 0.2));
    // The scorch comes first, in colour 4 at 0.55 of the fade: half at 2.5 s.
    EXPECT_EQ(draw(0, 1.0).front().a, 0.55f);
    const Quad late = draw(0, 2.5).front();
    EXPECT_EQ(colour(late), 4);
    EXPECT_EQ(late.a, float(0.55 * 0.5));
}

TEST_F(Style22, GroundOpensWithAFlashAndGrowsItsCracks) {
    // At the strike: no crack yet, a crater of at most one pixel in the hottest flash colour.
    const std::vector<Quad> start = draw(0, 0);
    for (const Quad &q : start) EXPECT_FALSE(q.level == 0 && colour(q) == 0) << q;
    size_t crater = 0;
    for (const Quad &q : start) crater += q.level == 13 ? size_t(q.w * q.h) : 0;
    EXPECT_LE(crater, 1u);
    for (const Quad &q : start) EXPECT_TRUE(q.level != 13 || colour(q) == 3) << q;
    // Complete at 0.32 s: the star of nine cracks of seven segments each, in the hot line colour.
    const std::vector<Quad> ground = draw(0, 0.32);
    setup.elapsed = setup.delay + 0.32;
    const StyleDrawContext sdc = setup.on(target.surface);
    const std::vector<Quad> cracks = target.quads(
        [&](const EffectSurface &) { draw_ground_cracks(sdc, 9, 0, 0.2, 0x0AD5B16Au, 0.98 * 60, 1, 1, 2); });
    ASSERT_FALSE(cracks.empty());
    EXPECT_NE(std::search(ground.begin(), ground.end(), cracks.begin(), cracks.end()), ground.end());
}

TEST_F(Style22, TopRaisesTonguesSparksAndSmokeInTurn) {
    // Flames are the one-pixel rows of ramp A (its sparks are 2 x 2); at 0.05 s none stands, from 1.6 s none
    // is left.
    const auto flames = [&](double p_s) {
        size_t n = 0;
        for (const Quad &q : draw(1, p_s)) n += q.h == 1 && q.level == 0 && colour(q) >= 0 && colour(q) < 4;
        return n;
    };
    EXPECT_EQ(flames(0.05), 0u);
    EXPECT_GT(flames(0.5), 0u);
    EXPECT_EQ(flames(1.6), 0u);
    // The sparks are the 2 x 2 quads of a ramp: colours 0-3 (A) or 4-7 (B).
    const auto sparks = [&](double p_s, int p_first) {
        const std::vector<Quad> top = draw(1, p_s);
        size_t n = 0;
        for (int c = p_first; c < p_first + 4; ++c) n += count(top, c, 2);
        return n;
    };
    const auto a_sparks = [&](double p_s) { return sparks(p_s, 0); };
    const auto b_sparks = [&](double p_s) { return sparks(p_s, 4); };
    EXPECT_EQ(b_sparks(0.05), 22u);
    EXPECT_EQ(a_sparks(0.05), 24u);
    setup.size_factor = 0.55;
    EXPECT_EQ(b_sparks(0.05), 12u);
    EXPECT_EQ(a_sparks(0.05), 13u);
    // Puffs (level 9 bodies) start at 0.25 s and the last at 0.73 s.
    const auto puffs = [&](double p_s) {
        size_t n = 0;
        for (const Quad &q : draw(1, p_s)) n += q.level == 9;
        return n > 0;
    };
    EXPECT_FALSE(puffs(0.25));
    EXPECT_TRUE(puffs(0.26));
    EXPECT_TRUE(puffs(2.23));
    EXPECT_FALSE(puffs(0.73 + 1.6 + 0.01));
}

} // namespace
