// Style 37, the closing pool with jets: its window, a pool with no hold, the jet count and the jet's
// lowest heights.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"
#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class Style37 : public paintkit::StyleStrikeFixture {
protected:
    Style37() {
        setup.delay = 0;
        setup.spread = 1.5;
        setup.radius = 40;
    }
    std::vector<Quad> at(int32_t p_layer, double p_t) { return draw(paint_style_37, p_layer, p_t); }
    // The brightest alpha of ramp A (colours 0-3) on the top layer, where every ramp-A piece is drawn at
    // the master alpha or a share of it.
    float brightest_top(double p_t) {
        float most = 0;
        for (const Quad &q : at(1, p_t))
            if (colour(q) >= 0 && colour(q) < 4) most = std::max(most, q.a);
        return most;
    }
    // Quads of the cracks' dark underlay: ramp B colour 0 brighter than the shadow and the ring waves
    // ever draw it (half their alpha).
    size_t crack_quads(const std::vector<Quad> &p_quads) {
        return size_t(std::count_if(p_quads.begin(), p_quads.end(),
                                    [&](const Quad &q) { return colour(q) == 4 && q.a > 0.6f; }));
    }
};

TEST_F(Style37, DrawsOnlyWhileItsFadeIsOpen) {
    for (int32_t layer : {0, 1, 2, 5}) {
        for (double t : {-0.5, 0.0, 1.5 + 0.8, 1.5 + 2.0})
            EXPECT_TRUE(at(layer, t).empty()) << "layer " << layer << " at " << t;
        EXPECT_FALSE(at(layer, 0.05).empty()) << layer;
        EXPECT_FALSE(at(layer, 1.5 + 0.7).empty()) << layer;
    }
    // Any layer other than ground and top is the glow.
    EXPECT_EQ(at(5, 1.0), at(2, 1.0));
    EXPECT_NE(at(2, 1.0), at(1, 1.0));
}

TEST_F(Style37, NoHoldNeverShinesFullyAndCracksFromTheFirstFrame) {
    float held = 0, unheld = 0;
    for (double t = 0; t < 2.4; t += 1.0 / 64) {
        held = std::max(held, brightest_top(t));
        setup.spread = 0;
        unheld = std::max(unheld, brightest_top(t));
        setup.spread = 1.5;
    }
    EXPECT_EQ(held, 1.0f);
    EXPECT_LT(unheld, 0.75f);
    // The first visible frame of a pool with no hold already shows its cracks; a held pool has none yet.
    setup.spread = 0;
    double first = 0;
    while (at(0, first).empty()) first += 1.0 / 256;
    EXPECT_LT(first, 0.1);
    EXPECT_GT(crack_quads(at(0, first)), 0u);
    setup.spread = 1.5;
    EXPECT_EQ(crack_quads(at(0, first)), 0u);
    EXPECT_EQ(crack_quads(at(0, 1.0)), 0u);
    EXPECT_GT(crack_quads(at(0, 1.5)), 0u);
}

TEST_F(Style37, JetCountFollowsTheParam) {
    // A jet's head (a 9 x 5 block in ramp A colour 1) keeps its column while the pool is held, so the
    // columns seen over one full cycle count the jets; at this radius and seed no two jets share one.
    setup.spread = 100;
    setup.radius = 120;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto &[param, jets] :
         {std::pair<double, size_t>{0, 8}, {0.5, 12}, {0.99, 15}, {1, 16}, {nan, 8}, {-3, 8}, {7, 16}}) {
        setup.param = param;
        std::set<float> heads;
        for (double t = 0.6; t < 2.4; t += 1.0 / 64)
            for (const Quad &q : at(1, t))
                if (colour(q) == 1 && q.w == 9 && q.h == 5) heads.insert(q.x);
        EXPECT_EQ(heads.size(), jets) << param;
    }
}

TEST_F(Style37, JetStandsFromTwoPixels) {
    const StylePalette &pal = palette;
    const auto jet = [&](double p_height) {
        return target.quads([&](const EffectSurface &p_s) {
            draw_pool_jet(p_s, pal.colours, pal.colours + 4, Vector2(100.5f, 100.5f), p_height / 22, 0.75,
                          0.5, 1);
        });
    };
    // (height, stem rows): below 2 px only the drip, one pixel 16 lift px up beside the base.
    for (const auto &[height, rows] : {std::pair<double, size_t>{1.9, 0}, {2.0, 2}, {21.5, 21}}) {
        const std::vector<Quad> quads = jet(height);
        size_t drips = 0;
        std::set<float> stem;
        for (const Quad &q : quads) {
            if (colour(q) == 6 && q.w == 1 && q.h == 1 && q.x == 103 &&
                q.y == std::floor(100.5 - 16 * height / 22))
                ++drips;
            if (colour(q) == 5 && q.h == 1) stem.insert(q.y);
        }
        EXPECT_EQ(drips, 1u) << height;
        EXPECT_EQ(stem.size(), rows) << height;
        if (rows == 0) {
            EXPECT_EQ(quads.size(), 1u);
        } else {
            EXPECT_EQ(*stem.rbegin(), 100) << height;
        }
    }
    // Without a splash in its window there is no drip.
    const std::vector<Quad> dry = target.quads([&](const EffectSurface &p_s) {
        draw_pool_jet(p_s, pal.colours, pal.colours + 4, Vector2(100.5f, 100.5f), 1.9 / 22, 0.5, 0.5, 1);
    });
    EXPECT_TRUE(dry.empty());
}

} // namespace
