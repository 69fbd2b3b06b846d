// The flame ring, spike ring, lightning and bubbling pool beyond the property suite: how their figures
// open, when their strike parts show and vanish, what the fade does, and that huge or NaN radii stay
// bounded. Painters are called through ResFx, or natively (painter_direct.hpp) where the fade must be set
// apart from the time.

#include "painter_direct.hpp"

#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;
using namespace paintkit::direct;

namespace {

// The flame ring's disc, the spike ring's patch and the pool open from R/4 to R: 0.55, 0.7 and 0.8 s.
TEST_F(DirectPainter, GroundFiguresOpenFromAQuarterToTheFullRadius) {
    struct Row {
        int kind;
        double t;
        float width; // of the entry-0 ground figure, R = 80
        int level;   // its dither level, apart from the pool's blobs
    };
    const Row rows[] = {{0, 0, 2 * 20, 7},   {0, 0.55, 2 * 80, 7}, {0, 2, 2 * 80, 7}, {1, 0, 2 * 20, 8},
                        {1, 0.7, 2 * 80, 8}, {1, 3, 2 * 80, 8},    {3, 0, 2 * 20, 9}, {3, 0.8, 2 * 80, 9}};
    for (const Row &r : rows) {
        const float w = width_of(of_entry(paint(record(r.kind, 80), r.t, 0), 0, r.level));
        EXPECT_GE(w, r.width - 1) << r.kind << " at " << r.t;
        EXPECT_LE(w, r.width + 2) << r.kind << " at " << r.t;
    }
    // Still opening just before.
    EXPECT_LT(width_of(of_entry(paint(record(0, 80), 0.3, 0), 0, 7)), 155);
}

TEST_F(DirectPainter, AZeroFadeDrawsNothingVisible) {
    Fields f = one_strike(0);
    for (int kind = 0; kind < 4; ++kind) {
        f.kind = float(kind);
        for (double t : {0.0, 0.52, 1.0, 3.0})
            for (int layer : {0, 1, 2})
                EXPECT_EQ(paintkit::visible_count(paint(f, t, layer, 0)), 0u)
                    << kind << " " << t << " " << layer;
    }
}

// Huge and NaN radii stay inside the raster window and draw a bounded number of quads.
TEST_F(DirectPainter, HugeAndNanRadiiStayBounded) {
    for (int kind = 0; kind < 4; ++kind) {
        for (float r : {1e6f, NAN}) {
            Fields f = record(kind, r);
            f.count = 4;
            f.interval = 0.1f;
            for (int layer : {0, 1, 2}) {
                const std::vector<Quad> quads = fx.draw({f}, 1.0, layer);
                EXPECT_LT(quads.size(), 1000000u) << kind << " " << r << " " << layer;
                for (const Quad &q : quads) {
                    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.a)) << q;
                    ASSERT_LE(std::fabs(q.x), float(RASTER_WINDOW_PX) + 1) << q;
                    ASSERT_LE(std::fabs(q.y), float(RASTER_WINDOW_PX) + 1) << q;
                }
            }
        }
    }
}

// Without strikes (none, no interval, or before the first) the strike parts are gone and the rest is the
// same in all three.
TEST_F(DirectPainter, RecordsWithoutStrikesDrawTheSameFigure) {
    for (int kind = 0; kind < 4; ++kind) {
        Fields base = record(kind, 40);
        base.count = 5;
        base.interval = 0.1f;
        base.delay = 0.5f;
        base.mode = 3;
        Fields none = base, no_interval = base, before = base;
        none.count = 0;
        no_interval.interval = 0;
        before.delay = 2;
        for (int layer : {0, 1, 2}) {
            const std::vector<Quad> expected = fx.draw({none}, 1.0, layer);
            EXPECT_EQ(fx.draw({no_interval}, 1.0, layer), expected) << kind << " " << layer;
            EXPECT_EQ(fx.draw({before}, 1.0, layer), expected) << kind << " " << layer;
        }
        // Kind 3 draws its strikes on the ground only.
        if (kind == 3) {
            for (int layer : {1, 2}) EXPECT_EQ(fx.draw({base}, 1.0, layer), fx.draw({none}, 1.0, layer));
        }
    }
}

// Near a lone strike, by age: each part shows until its own end, then nothing.
TEST_F(DirectPainter, StrikePartsShowForTheirOwnTimes) {
    struct Row {
        int kind, layer;
        double last_age; // the part shows well before (at 0.8 of it), and not just after
        Vector2 offset;
    };
    const Row rows[] = {
        {0, 0, 0.9, Vector2()},       // flame ring: mark
        {0, 1, 0.5, Vector2(0, -4)},  // flame
        {1, 1, 0.9, Vector2(0, -6)},  // spike ring: spikes
        {1, 2, 0.3, Vector2()},       // glow
        {2, 0, 0.8, Vector2()},       // lightning: ground mark
        {2, 1, 0.28, Vector2(0, -4)}, // bolt
        {2, 2, 0.22, Vector2()},      // flash
        {3, 0, 1.2, Vector2()},       // pool: splash
    };
    for (const Row &r : rows) expect_strike_part_until(r.kind, r.layer, r.last_age, r.offset);
}

TEST_F(DirectPainter, FlameRingInnerRimNeedsFourPixels) {
    // The inner rim is the ground's one dithered ring in entry 2 (the cracks are solid lines).
    EXPECT_TRUE(of_entry(paint(record(0, 15.9f), 0, 0), 2, 8).empty());
    EXPECT_FALSE(of_entry(paint(record(0, 16), 0, 0), 2, 8).empty());
}

// Each ring spike has one entry-0 quad on top, its base band; motes never use entry 0.
TEST_F(DirectPainter, RingSpikesRiseInTurn) {
    const Fields f = record(1, 60);
    EXPECT_TRUE(of_entry(paint(f, 0, 1), 0).empty());
    size_t before = 0;
    for (int i = 1; i <= 17; ++i) {
        // No spike beyond the first i may have started by 0.05 i s.
        const size_t spikes = of_entry(paint(f, 0.05 * i, 1), 0).size();
        EXPECT_LE(spikes, size_t(i)) << i;
        EXPECT_GE(spikes, before) << i;
        before = spikes;
    }
    EXPECT_EQ(of_entry(paint(f, 1.15, 1), 0).size(), 17u);
}

TEST_F(DirectPainter, EachStrikeRaisesThreeUnevenSpikes) {
    const Fields f = one_strike(1);
    const Vector2 s = strike_point(f, 0);
    std::vector<Quad> bases;
    for (const Quad &q : of_entry(paint(f, 0.7, 1), 0))
        if (std::fabs(q.x - s.x) < 12) bases.push_back(q);
    ASSERT_EQ(bases.size(), 3u);
    std::sort(bases.begin(), bases.end(), [](const Quad &a, const Quad &b) { return a.x < b.x; });
    const float row = std::floor(s.y);
    const float dy[] = {2, 0, 1}, dx[] = {-6, 0, 6};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bases[k].y, row + dy[k]) << k;
        EXPECT_NEAR(bases[k].x + bases[k].w / 2, s.x + dx[k], 1.5f) << k;
    }
}

TEST_F(DirectPainter, LightningRimArcsNeedAPixelOfRadius) {
    // Rim arcs are the ground's entries 2 and 3.
    for (float r : {3.9f, 4.1f}) {
        const std::vector<Quad> ground = paint(record(2, r), 0, 0);
        EXPECT_EQ(of_entry(ground, 2).empty() && of_entry(ground, 3).empty(), r < 4) << r;
    }
}

// The node discs (entry 1 on top without strikes) circle at 0.78 Rg, 18 px up: R = 80 at t = 0.
TEST_F(DirectPainter, LightningNodesOrbitTheOpeningRing) {
    const std::vector<Quad> nodes = of_entry(paint(record(2, 80), 0, 1), 1);
    ASSERT_FALSE(nodes.empty());
    EXPECT_NEAR(width_of(nodes), 2 * (0.78f * 20 + 4), 2);
}

// Bolt strokes take the alpha as it is, held to [0, 1]; fx_colour would give 1.45 a.
TEST_F(DirectPainter, LightningBoltsUseThePlainAlpha) {
    const std::vector<Quad> top = paint(record(2, 60), 1, 1, 0.5);
    size_t core = 0, under = 0;
    for (const Quad &q : top) {
        core += paintkit::entry_of(q, 0) == 3 && q.a == 0.4f;
        under += paintkit::entry_of(q, 0) == 2 && q.a == 0.36f;
        if (paintkit::entry_of(q, 0) == 3) {
            EXPECT_NE(q.a, 0.58f) << q;
        }
    }
    EXPECT_GT(core, 0u);
    EXPECT_GT(under, 0u);
}

// The pool's own sizes do not follow R: the splash is the same, the puffs and blobs as wide.
TEST_F(DirectPainter, PoolPartsKeepTheirSizes) {
    Fields small = one_strike(3), large = one_strike(3);
    small.radius = 40;
    large.radius = 100;
    const auto splash = [&](const Fields &p_f) { return of_entry(paint(p_f, 0.9, 0), 1, 11); };
    EXPECT_FALSE(splash(small).empty());
    EXPECT_EQ(splash(small), splash(large));
    const auto widest = [](const std::vector<Quad> &p_quads) {
        float w = 0;
        for (const Quad &q : p_quads) w = std::max(w, q.w);
        return w;
    };
    for (const auto &[layer, level] : {std::pair{1, 6}, {0, 10}}) {
        const float a = widest(of_entry(paint(small, 1.5, layer), layer == 1 ? 1 : 0, level));
        const float b = widest(of_entry(paint(large, 1.5, layer), layer == 1 ? 1 : 0, level));
        EXPECT_GT(a, 0) << level;
        EXPECT_NEAR(a, b, 1) << level;
    }
}

// The drip streaks are the one piece with fractional heights: 1 px wide, entry 1.
TEST_F(DirectPainter, OnlyPoolDripsHaveFractionalHeights) {
    size_t fractional = 0;
    for (int kind = 0; kind < 4; ++kind) {
        for (double t : {0.3, 0.9, 1.7, 2.45}) {
            for (int layer : {0, 1, 2}) {
                for (const Quad &q : paint(record(kind, 50), t, layer)) {
                    if (q.h == std::floor(q.h)) continue;
                    ++fractional;
                    EXPECT_TRUE(kind == 3 && layer == 1 && q.w == 1 && paintkit::entry_of(q, 0) == 1) << q;
                }
            }
        }
    }
    EXPECT_GT(fractional, 0u);
}

} // namespace
