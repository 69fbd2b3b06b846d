// Flame tongues, spikes and bolt paths: slice counts, the bands and tips the definitions promise, the
// alpha rule, and the points of a bolt.

#include "reactions/painter_shapes.hpp"

#include "painter_kit.hpp"

#include "reactions/effect_hash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

int entry_of(const Quad &p_q) {
    return paintkit::entry_of(p_q, 0);
}

std::set<float> rows_of(const std::vector<Quad> &p_quads) {
    std::set<float> rows;
    for (const Quad &q : p_quads) rows.insert(q.y);
    return rows;
}

class Shapes : public ::testing::Test {
protected:
    std::vector<Quad> flame(double p_h, double p_w, double p_alpha,
                            const Vector2 &p_base = Vector2(100.5f, 200.5f)) {
        return target.quads(
            [&](const EffectSurface &s) { draw_flame_tongue(s, pal, p_base, p_h, p_w, 0.7, p_alpha, 3); });
    }
    std::vector<Quad> spike(double p_len, double p_width, double p_alpha, const Vector2 &p_base) {
        return target.quads(
            [&](const EffectSurface &s) { draw_spike(s, pal, p_base, p_len, p_width, 0, p_alpha); });
    }
    paintkit::PrimitiveTarget target;
    EffectPalette pal = paintkit::synthetic_palette(0, 0.5f);
};

TEST_F(Shapes, FlameHasAtLeastTwoSlicesAndOneRowEach) {
    EXPECT_EQ(rows_of(flame(1.4, 6, 1)), (std::set<float>{199, 200}));
    EXPECT_EQ(rows_of(flame(2.5, 6, 1)), (std::set<float>{198, 199, 200}));
    EXPECT_EQ(rows_of(flame(12, 6, 1)).size(), 12u);
    for (const Quad &q : flame(12, 6, 1)) EXPECT_EQ(q.h, 1) << q;
}

TEST_F(Shapes, FlameShadesFromARimToACoreAndEndsInTipPixels) {
    const std::vector<Quad> quads = flame(20, 3, 1);
    // The base row starts with its dark rim; the narrow slices above end in single light pixels.
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.front().y, 200);
    EXPECT_EQ(entry_of(quads.front()), 0);
    EXPECT_EQ(entry_of(quads.back()), 3);
    EXPECT_EQ(quads.back().w, 1);
    bool light_band = false;
    for (const Quad &q : quads) light_band |= q.y == 200 && entry_of(q) > 0;
    EXPECT_TRUE(light_band);

    // A flame of no width: the base slice is one entry-0 pixel at floor(G), every other slice a tip pixel.
    const std::vector<Quad> bare = flame(5, 0, 1);
    ASSERT_EQ(bare.size(), 5u);
    EXPECT_EQ(bare[0].x, 100);
    EXPECT_EQ(entry_of(bare[0]), 0);
    for (size_t i = 1; i < bare.size(); ++i) {
        EXPECT_EQ(entry_of(bare[i]), 3);
        EXPECT_EQ(bare[i].w, 1);
    }
}

TEST_F(Shapes, ShapeAlphaIsClampedAndTinyOrNegativeDrawsNothing) {
    struct Case {
        double alpha;
        bool drawn;
        float a;
    };
    for (const Case &c : {Case{1.7, true, 1}, Case{0.6, true, 0.6f}, Case{0.002, false, 0},
                          Case{-1, false, 0}, Case{NAN, false, 0}}) {
        SCOPED_TRACE(c.alpha);
        const std::vector<Quad> quads[] = {flame(8, 5, c.alpha), spike(8, 4, c.alpha, Vector2(50, 50))};
        for (const std::vector<Quad> &shape : quads) {
            EXPECT_EQ(!shape.empty(), c.drawn);
            for (const Quad &q : shape) EXPECT_EQ(q.a, c.a);
        }
    }
}

TEST_F(Shapes, ThinSpikeKeepsItsMinimumHalfWidth) {
    // Width 0.2 uses the half width 0.4: left band floor(G - 0.5) .. floor(G - 0.4), right band
    // floor(G + 0.4) .. floor(G + 0.5), with G = 100.25 on every slice of an upright spike.
    const std::vector<Quad> quads = spike(6, 0.2, 1, Vector2(100.25f, 50.5f));
    // Per slice: the shaded left band (entry 2), the lit right band (entry 1), the highlight (entry 3).
    const float xs[] = {99, 100, 99};
    const int entries[] = {2, 1, 3};
    // Six slices of three quads, the base slice's dark band, and the tip.
    ASSERT_EQ(quads.size(), 6u * 3 + 1 + 1);
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        for (int b = 0; b < 3; ++b, ++at) {
            SCOPED_TRACE(testing::Message() << "slice " << i << " band " << b);
            EXPECT_EQ(quads[at].x, xs[b]);
            EXPECT_EQ(quads[at].w, 1);
            EXPECT_EQ(quads[at].y, 50 - i);
            EXPECT_EQ(entry_of(quads[at]), entries[b]);
        }
        if (i == 0) {
            EXPECT_EQ(quads[at].x, 99);
            EXPECT_EQ(quads[at].w, 2);
            EXPECT_EQ(entry_of(quads[at]), 0);
            ++at;
        }
    }
    // The tip, one row above the last slice.
    EXPECT_EQ(quads[at].x, 100);
    EXPECT_EQ(quads[at].y, 44);
    EXPECT_EQ(entry_of(quads[at]), 3);
}

TEST(BoltPath, DerivedCountsAndExactEnds) {
    struct Case {
        Vector2 a, b;
        int32_t segs;
        int32_t points;
    };
    const Case cases[] = {
        {Vector2(0, 0), Vector2(100, 0), 0, 12},  {Vector2(0, 0), Vector2(10, 0), 0, 4},
        {Vector2(0, 0), Vector2(200, 0), 0, 15},  {Vector2(0, 0), Vector2(2000, 0), -3, 15},
        {Vector2(0, 0), Vector2(100, 0), 5, 6},   {Vector2(0, 0), Vector2(100, 0), 1, 2},
        {Vector2(0, 0), Vector2(100, 0), 40, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << " segs " << c.segs);
        const BoltPath path =
            make_bolt_path(7, c.segs, c.a + Vector2(0.3f, 0.7f), c.b + Vector2(0.3f, 0.7f), 6);
        EXPECT_EQ(path.count, c.points);
        EXPECT_EQ(path.points[0], c.a + Vector2(0.3f, 0.7f));
        EXPECT_EQ(path.points[path.count - 1], c.b + Vector2(0.3f, 0.7f));
    }
}

TEST(BoltPath, DisplacementIsBoundedByAmpAndSidewaysToTheBolt) {
    for (uint32_t seed : {1u, 7u, 99u, 0xFFFFFFFFu}) {
        const BoltPath path = make_bolt_path(seed, 0, Vector2(10, 20), Vector2(130, 20), 9);
        for (int32_t i = 1; i + 1 < path.count; ++i) {
            const float along = 10 + 120.0f * float(i) / float(path.count - 1);
            EXPECT_NEAR(path.points[i].x, along, 0.5f);
            EXPECT_LE(std::abs(path.points[i].y - 20), 9.5f);
            EXPECT_EQ(path.points[i].y, std::round(path.points[i].y));
        }
    }
    // Its displacement follows the hash: interior point 1 of 4 moves by (2u - 1) amp sin(pi / 4) along
    // (d.y, -d.x) / L, which is +x for a bolt straight down.
    const BoltPath path = make_bolt_path(5, 4, Vector2(0, 0), Vector2(0, 40), 10);
    const double u = effect_hash(5, 1, 0x903B0DE4u);
    EXPECT_EQ(path.points[1],
              Vector2(std::round(float((2 * u - 1) * 10 * std::sin(3.141592653589793 / 4))), 10));
}

TEST(BoltPath, ABoltOfNoLengthIsDisplacedVerticallyOnly) {
    const BoltPath path = make_bolt_path(3, 0, Vector2(40.6f, 10.2f), Vector2(40.6f, 10.2f), 12);
    ASSERT_EQ(path.count, 4);
    bool moved = false;
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(path.points[i].x, 41);
        moved |= path.points[i].y != 10;
    }
    EXPECT_TRUE(moved);
}

} // namespace
