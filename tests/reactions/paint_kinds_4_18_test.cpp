// The sigil circle, heartbeat pool, whirlpool, pulsing fire circle, fire burst and charged fire blast beyond
// the property suite: when their strike parts and phases show and vanish, the parts that keep their sizes,
// the fades of their own at their edges (a divisor of zero included), and the root of kinds 16-18.

#include "painter_direct.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_16_18.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;
using namespace paintkit::direct;

namespace {

bool any_nan(const std::vector<Quad> &p_quads) {
    for (const Quad &q : p_quads)
        if (std::isnan(q.a) || std::isnan(q.x) || std::isnan(q.y)) return true;
    return false;
}

// Near a lone strike (at 0.5 s), by age: each part shows well before its end and not just after it.
TEST_F(DirectPainter, StrikePartsOfKinds4To6ShowForTheirOwnTimes) {
    struct Row {
        int kind, layer;
        double last_age;
        Vector2 offset;
    };
    const Row rows[] = {
        {4, 0, 0.9, Vector2()},      // sigil: ring
        {4, 1, 0.6, Vector2(0, -2)}, // column
        {5, 1, 0.7, Vector2(0, -4)}, // heartbeat: spikes
        {6, 0, 0.7, Vector2()},      // whirlpool: hole and ring
        {6, 2, 0.4, Vector2()},      // flash
    };
    for (const Row &r : rows) expect_strike_part_until(r.kind, r.layer, r.last_age, r.offset);
}

// Kinds 4-6 draw their strikes in some layers only; the others are the same with or without strikes.
TEST_F(DirectPainter, LayersWithoutStrikePartsIgnoreTheStrikes) {
    const std::pair<int, int> rows[] = {{4, 2}, {5, 0}, {5, 2}, {6, 1}};
    for (const auto &[kind, layer] : rows) {
        Fields with = one_strike(kind), without = one_strike(kind);
        without.count = 0;
        for (double t : {0.5, 0.6, 0.9}) EXPECT_EQ(paint(with, t, layer), paint(without, t, layer)) << kind;
    }
    // The whirlpool's glow without strikes is its halo alone, in entry 1.
    for (const Quad &q : paint(record(6, 40), 1, 2)) EXPECT_EQ(paintkit::entry_of(q, 0), 1) << q;
}

// The column (entry 1 on top, the embers being entries 2 and 3) is 121 rows at the strike, one row from
// about 0.159 s and gone at 0.6 s; the ring (entry 3 on the ground) starts just after the strike.
TEST_F(DirectPainter, SigilColumnAndRingFollowTheStrike) {
    const Fields f = one_strike(4);
    const Vector2 p = strike_point(f, 0);
    const auto column_rows = [&](double p_t) { return height_of(of_entry(paint(f, p_t, 1), 1)); };
    EXPECT_EQ(column_rows(0.5), 121);
    EXPECT_EQ(column_rows(0.5 + 0.16), 1);
    EXPECT_EQ(column_rows(0.5 + 0.5), 1);
    EXPECT_EQ(column_rows(0.5 + 0.61), 0);
    const auto ring = [&](double p_t) { return near(of_entry(paint(f, p_t, 0), 3), p, 24); };
    EXPECT_EQ(ring(0.5), 0u);
    EXPECT_EQ(ring(0.5 + 1.0 / 64), 1u);
}

// While the circle opens the centre dot, the glow core and the strike ring keep their sizes.
TEST_F(DirectPainter, SigilFixedPartsKeepTheirSizes) {
    const Fields f = record(4, 60);
    const auto centre = [&](double p_t) {
        std::vector<Quad> out;
        for (const Quad &q : of_entry(paint(f, p_t, 0), 3, 0))
            if (std::fabs(q.x + q.w / 2 - ANCHOR) < 4 && std::fabs(q.y - ANCHOR) < 3) out.push_back(q);
        return out;
    };
    EXPECT_FALSE(centre(0.1).empty());
    EXPECT_EQ(centre(0.1), centre(2));
    const auto core = [&](double p_t) {
        std::vector<Quad> out = of_entry(paint(f, p_t, 2), 2);
        for (Quad &q : out) q.a = 0; // the core pulses; its shape is what counts
        return out;
    };
    EXPECT_FALSE(core(0.2).empty());
    EXPECT_EQ(core(0.2), core(2.3));
    Fields small = one_strike(4), large = one_strike(4);
    large.radius = 90;
    EXPECT_EQ(of_entry(paint(small, 0.8, 0), 3, 0).size() > 0, true);
    const Vector2 p = strike_point(small, 0);
    const auto ring = [&](const Fields &p_f) {
        std::vector<Quad> out;
        for (const Quad &q : of_entry(paint(p_f, 0.8, 0), 3, 0))
            if (std::fabs(q.x - p.x) < 30) out.push_back(q);
        return out;
    };
    EXPECT_EQ(ring(small), ring(large));
}

// The veins (solid lines near the centre; the rim is far out, the core dithered) are entry 2 at the start
// of a beat and entry 1 late in it.
TEST_F(DirectPainter, HeartbeatVeinsFlashOnTheBeat) {
    const Fields f = record(5, 60);
    const auto veins = [&](double p_t, int p_entry) {
        size_t n = 0;
        for (const Quad &q : of_entry(paint(f, p_t, 0), p_entry, 0))
            n += std::fabs(q.x - ANCHOR) < 20 && std::fabs(q.y - ANCHOR) < 10;
        return n;
    };
    for (double period : {1.1, 2.2}) {
        EXPECT_GT(veins(period + 0.01, 2), 0u) << period;
        EXPECT_EQ(veins(period + 0.01, 1), 0u) << period;
        EXPECT_GT(veins(period + 0.88, 1), 0u) << period;
        EXPECT_EQ(veins(period + 0.88, 2), 0u) << period;
    }
    // A strike's spikes are not drawn at the very instant it falls.
    const Fields s = one_strike(5);
    EXPECT_EQ(near(paint(s, 0.5, 1), strike_point(s, 0), 14), 0u);
}

// Every mote's trail pixel shows at 0.7 alpha (fx_colour's 0.92) through the whole cycle.
TEST_F(DirectPainter, HeartbeatMoteTrailsAlwaysShow) {
    for (double t : {0.3, 0.77, 1.5, 2.9}) {
        size_t trails = 0;
        for (const Quad &q : of_entry(paint(record(5, 60), t, 1), 1))
            trails += q.w == 1 && q.h == 1 && q.a == 0.92f;
        EXPECT_EQ(trails, 16u) << t;
    }
}

TEST_F(DirectPainter, WhirlpoolWispsRiseWithTheFade) {
    const Fields f = record(6, 60);
    const float rim_top = ANCHOR - 0.62f * 60;
    const auto top_of = [](const std::vector<Quad> &p_quads) {
        float y = 1e9f;
        for (const Quad &q : p_quads)
            if (q.visible()) y = std::min(y, q.y);
        return y;
    };
    EXPECT_GE(top_of(paint(f, 1, 1, 0.01)), rim_top - 3);
    EXPECT_LT(top_of(paint(f, 1, 1, 1)), rim_top - 10);
    // The twinkles' centre pixel has its own colour, one pixel, whatever the palette.
    size_t centres = 0;
    for (int i = 0; i < 40; ++i) {
        for (const Quad &q : paint(f, 0.25 * i, 1)) {
            if (!has_rgb(q, Color(1.0f, 0.3f, 0.5f))) continue;
            ++centres;
            EXPECT_EQ(q.w * q.h, 1) << q;
        }
    }
    EXPECT_GT(centres, 0u);
}

TEST_F(DirectPainter, PulsingCircleBeatRingAndFixedGlow) {
    const Fields f = record(16, 50);
    // The beat ring (glow, level 10) shows in the first half of each 0.9 s beat only.
    EXPECT_FALSE(of_entry(paint(f, 1.8 + 0.2, 2), 1, 10).empty());
    EXPECT_TRUE(of_entry(paint(f, 1.8 + 0.55, 2), 1, 10).empty());
    // With R = 0 no rim (ground, level 14) and no beat ring; the tall glow is still 44 x 52.
    const Fields zero = record(16, 0);
    EXPECT_TRUE(of_entry(paint(zero, 2.0, 0), 1, 14).empty());
    EXPECT_TRUE(of_entry(paint(zero, 2.0, 2), 1, 10).empty());
    const std::vector<Quad> tall = of_entry(paint(zero, 2.0, 2), 2, 6);
    EXPECT_NEAR(width_of(tall), 45, 1);
    EXPECT_NEAR(height_of(tall), 53, 1);
}

TEST_F(DirectPainter, PulsingCircleShortLifeStartsFaded) {
    const auto brightest = [](const std::vector<Quad> &p_quads) {
        float a = 0;
        for (const Quad &q : p_quads) a = std::max(a, q.a);
        return a;
    };
    Fields long_life = record(16, 50), short_life = record(16, 50);
    short_life.life = 0.6f;
    EXPECT_LT(brightest(paint(short_life, 0.2, 0)), 0.9f * brightest(paint(long_life, 0.2, 0)));
}

// The burst: 2 x 2 embers on top, the column (entry 3) in the glow, the shock ring beyond the rays.
TEST_F(DirectPainter, FireBurstPartsEndOnTime) {
    const Fields f = record(17, 40);
    const auto embers = [&](double p_t) {
        size_t n = 0;
        for (const Quad &q : paint(f, p_t, 1)) n += q.visible() && q.w == 2 && q.h == 2;
        return n;
    };
    EXPECT_GT(embers(0.89), 0u);
    EXPECT_EQ(embers(0.95), 0u);
    EXPECT_FALSE(of_entry(paint(f, 0.4, 2), 3).empty());
    EXPECT_TRUE(of_entry(paint(f, 0.5, 2), 3).empty());
    const auto shock = [&](double p_t) {
        size_t n = 0;
        for (const Quad &q : of_entry(paint(f, p_t, 0), 2)) n += std::fabs(q.x - ANCHOR) > 1.4f * 40;
        return n;
    };
    EXPECT_GT(shock(0.6), 0u);
    EXPECT_EQ(shock(0.71), 0u);
}

// A life under 0.3 s fades the burst out from the start: only embers, rings and the column remain.
TEST_F(DirectPainter, FireBurstShortLifeKeepsOnlyTheUnfadedParts) {
    Fields f = record(17, 40);
    f.life = 0.25f;
    // On the ground the rings (entries 2 and 3), not the rays; on top the embers; in the glow the column.
    for (const Quad &q : paint(f, 0.1, 0)) {
        if (q.visible()) {
            EXPECT_GE(paintkit::entry_of(q, 0), 2) << q;
        }
    }
    for (const Quad &q : paint(f, 0.1, 1)) {
        if (q.visible()) {
            EXPECT_TRUE(q.w == 2 && q.h == 2) << q;
        }
    }
    for (const Quad &q : paint(f, 0.1, 2)) {
        if (q.visible()) {
            EXPECT_EQ(paintkit::entry_of(q, 0), 3) << q;
        }
    }
    // With R = 0 the eight rays are 2 x 2 squares on the anchor.
    size_t squares = 0;
    for (const Quad &q : paint(record(17, 0), 0.5, 0)) {
        if (!q.visible()) continue;
        EXPECT_LE(std::fabs(q.x - ANCHOR), 1) << q;
        EXPECT_LE(std::fabs(q.y - ANCHOR), 1) << q;
        squares += q.w == 2 && q.h == 2;
    }
    EXPECT_EQ(squares, 8u);
}

TEST_F(DirectPainter, ChargedBlastPhases) {
    const Fields f = record(18, 50);
    EXPECT_EQ(paintkit::visible_count(paint(f, 0.3199, 2)), 0u);
    // At the burst itself: no flame, tick or debris, and the ground at most the scorches' single pixels.
    EXPECT_EQ(paintkit::visible_count(paint(f, 0.32, 1)), 0u);
    const std::vector<Quad> ground = paint(f, 0.32, 0);
    EXPECT_LE(paintkit::visible_count(ground), 2u);
    for (const Quad &q : ground) EXPECT_LE(q.w, 1) << q;
    // 0.85 s after it only debris falls (ash and entry-2 specks); 0.55 s after it the glow is gone; from
    // 1.7 s nothing is left on top.
    for (const Quad &q : paint(f, 0.32 + 0.86, 1)) {
        if (!q.visible()) continue;
        EXPECT_TRUE(has_rgb(q, Color(0.36f, 0.32f, 0.32f)) || paintkit::entry_of(q, 0) == 2) << q;
        EXPECT_EQ(q.w * q.h, 1) << q;
    }
    EXPECT_EQ(paintkit::visible_count(paint(f, 0.32 + 0.56, 2)), 0u);
    EXPECT_EQ(paintkit::visible_count(paint(f, 0.32 + 1.71, 1)), 0u);
    // A life under 0.82 s: no scorch (entry 0) and no odd crack or inner scorch (entry 1) is visible.
    Fields short_life = f;
    short_life.life = 0.8f;
    const std::vector<Quad> early = paint(short_life, 0.6, 0);
    EXPECT_TRUE(of_entry(early, 0).empty());
    EXPECT_TRUE(of_entry(early, 1).empty());
    EXPECT_FALSE(of_entry(early, 3).empty());
    // With R = 0 the streaks (odd ones entry 2 at the charge's alpha) run 16 px out from the anchor.
    const std::vector<Quad> streaks = paint(record(18, 0), 0.1, 1);
    float reach = 0;
    for (const Quad &q : of_entry(streaks, 2)) {
        if (q.a != float(0.1 / 0.32)) continue;
        reach = std::max(reach, std::fabs(q.x + q.w / 2 - ANCHOR));
        EXPECT_LE(std::fabs(q.y - ANCHOR), 0.62f * 16 + 1) << q;
    }
    EXPECT_NEAR(reach, 14, 3);
}

// A life of exactly 0.3 s (the burst) or 0.82 s (the blast) leaves a fade with no length: it holds until
// its start (the blast's ground until its end) and is 0 from that instant, and no NaN reaches a quad.
TEST_F(DirectPainter, EmptyFadesStepAtTheirStart) {
    const Fields burst = record(17, 40);
    for (int layer : {0, 1, 2}) EXPECT_FALSE(any_nan(paint(burst, 0.3, layer, 1, 0.3))) << layer;
    // The scorch (entry 1 on the ground) is there just before and gone at 0.3 s.
    EXPECT_FALSE(of_entry(paint(burst, 0.299, 0, 1, 0.3), 1).empty());
    EXPECT_TRUE(of_entry(paint(burst, 0.3, 0, 1, 0.3), 1).empty());
    const Fields blast = record(18, 40);
    for (double t : {0.6, 0.81, 0.82}) {
        for (int layer : {0, 1, 2})
            EXPECT_FALSE(any_nan(paint(blast, t, layer, 1, 0.82))) << t << " " << layer;
        EXPECT_FALSE(of_entry(paint(blast, t, 0, 1, 0.82), 0).empty()) << t;
    }
    EXPECT_EQ(fade_out_after(0.5, 0.5, 0), 0);
    EXPECT_EQ(fade_out_after(0.49, 0.5, 0), 1);
    EXPECT_EQ(fade_out_after(0.51, 0.5, 0), 0);
}

// The root adds nothing to kinds 16 and 18 and draws nothing for its neighbours.
TEST_F(DirectPainter, Root16To18Dispatches) {
    for (double t : {0.2, 0.45, 1.3}) {
        for (int layer : {0, 1, 2}) {
            EXPECT_EQ(paint(record(16, 50), t, layer),
                      paint_with(record(16, 50), t, layer, 1, -1, paint_kind_16));
            EXPECT_EQ(paint(record(18, 50), t, layer),
                      paint_with(record(18, 50), t, layer, 1, -1, paint_kind_18));
            EXPECT_TRUE(paint_with(record(15, 50), t, layer, 1, -1, paint_kinds_16_18).empty());
            EXPECT_TRUE(paint_with(record(19, 50), t, layer, 1, -1, paint_kinds_16_18).empty());
        }
    }
    // Seeds move only the burst's embers (the 2 x 2 quads on top).
    Fields a = record(17, 40), b = record(17, 40);
    b.seed = 999;
    const auto flames = [&](const Fields &p_f) {
        std::vector<Quad> out;
        for (const Quad &q : paint(p_f, 0.2, 1))
            if (!(q.w == 2 && q.h == 2)) out.push_back(q);
        return out;
    };
    EXPECT_EQ(flames(a), flames(b));
    EXPECT_NE(paint(a, 0.2, 1), paint(b, 0.2, 1));
}

} // namespace
