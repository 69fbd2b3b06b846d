// Style 3, the spinning slab with spears: its window, the side the slab is thrown to, the slab's rows as
// it turns, and the spear count and the bound on it.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class Style3 : public paintkit::StyleStrikeFixture {
protected:
    // The landed slab's highlight runs down its middle, 15 rows high: its left column tells the side.
    float highlight_x() {
        for (const Quad &q : draw(paint_style_3, 0, 1.0))
            if (colour(q) == 3 && q.w == 3 && q.h == 15) return q.x;
        return -1;
    }
    // Every spear has one 3 x 2 block at its base.
    size_t spears(double p_interval) {
        setup.interval = p_interval;
        size_t n = 0;
        for (const Quad &q : draw(paint_style_3, 1, 0.1)) n += q.w == 3 && q.h == 2;
        return n;
    }
};

TEST_F(Style3, NothingBeforeTheStrikeOrAfterItsFade) {
    for (double delay : {0.5, 5.0, 100.0}) {
        setup.delay = delay;
        for (int32_t layer : {0, 1, 2, 5}) {
            EXPECT_TRUE(draw(paint_style_3, layer, -1e-9).empty()) << delay << " " << layer;
            EXPECT_TRUE(draw(paint_style_3, layer, -delay).empty()) << delay << " " << layer;
            EXPECT_TRUE(draw(paint_style_3, layer, 1.7 + 1e-9).empty()) << delay << " " << layer;
        }
    }
    EXPECT_FALSE(draw(paint_style_3, 0, 0).empty());
    EXPECT_FALSE(draw(paint_style_3, 0, 1.6).empty());
    EXPECT_EQ(draw(paint_style_3, 5, 0.1), draw(paint_style_3, 2, 0.1));
    EXPECT_FALSE(draw(paint_style_3, 2, 0.1).empty());
}

TEST_F(Style3, SlabSideFollowsTheSeedAlone) {
    // The anchor is at x 200.5: the slab lands 44 px to one side, its highlight starting a pixel left of
    // its centre. 0x443A8800 is a seed whose side hash is exactly one half, so 2h - 1 = 0.
    constexpr float LEFT = 155, RIGHT = 243;
    ASSERT_EQ(effect_hash_seed(0x443A8800u, 0x0F980917u), 0.5);
    const std::map<uint32_t, float> sides = {
        {1, RIGHT}, {2, LEFT}, {7, RIGHT}, {9, LEFT}, {0x443A8800u, LEFT}};
    for (const auto &[seed, x] : sides) {
        setup.seed = seed;
        EXPECT_EQ(highlight_x(), x) << seed;
    }
    std::map<float, int> seen;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        setup.seed = seed;
        ++seen[highlight_x()];
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[LEFT], 50);
    EXPECT_GT(seen[RIGHT], 50);
}

TEST_F(Style3, SlabRowsAsItTurns) {
    // About (100.5, 100.5), W 20: the middle row spans 80 .. 120, the end rows of the flat slab 16.4 - 2
    // and of the edge-on one 16.4 to each side.
    struct Case {
        double theta, length, alpha;
        size_t rows;
        float end_left, end_w;
        bool highlight;
        float a;
    } cases[] = {
        {0, 8, 1, 17, 86, 29, true, 1},
        {EFFECT_PI, 8, 0.5, 17, 86, 29, true, 0.5f},
        {EFFECT_PI / 2, 8, 1, 3, 84, 33, false, 1},
        {EFFECT_PI / 2, 8, 7, 3, 84, 33, false, 1},
        {0, 0.4, 1, 1, 80, 41, false, 1},
    };
    for (const Case &c : cases) {
        const std::vector<Quad> quads = target.quads([&](const EffectSurface &p_s) {
            draw_spinning_slab(p_s, palette.colours, Vector2(100.5f, 100.5f), 20, c.length, c.theta, c.alpha);
        });
        std::map<float, std::vector<Quad>> rows;
        bool lit = false;
        for (const Quad &q : quads) {
            if (colour(q) == 3) {
                lit = true;
                continue;
            }
            EXPECT_EQ(q.a, c.a) << q;
            if (q.w > 1) rows[q.y].push_back(q);
        }
        SCOPED_TRACE(c.theta);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(lit, c.highlight);
        const std::vector<Quad> &end = rows.rbegin()->second, &mid = rows[100];
        ASSERT_EQ(end.size(), 1u);
        ASSERT_EQ(mid.size(), 1u);
        EXPECT_EQ(end[0].x, c.end_left);
        EXPECT_EQ(end[0].w, c.end_w);
        EXPECT_EQ(colour(end[0]), 0);
        EXPECT_EQ(mid[0].x, 80);
        EXPECT_EQ(mid[0].w, 41);
    }
    EXPECT_TRUE(target
                    .quads([&](const EffectSurface &p_s) {
                        draw_spinning_slab(p_s, palette.colours, Vector2(100.5f, 100.5f), 20, 8, 0, -0.1);
                    })
                    .empty());
}

TEST_F(Style3, SpearCountIsBounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    setup.spread = 2;
    const struct {
        double interval;
        size_t n;
    } cases[] = {{nan, 8}, {-1, 8}, {0, 8}, {7.9, 8}, {12.7, 12}, {64, 64}, {1e30, 64}, {inf, 64}};
    for (const auto &c : cases) EXPECT_EQ(spears(c.interval), c.n) << c.interval;
    // A full ring from a spread above 3.
    setup.spread = 3.5;
    EXPECT_EQ(spears(12), 12u);
}

} // namespace
