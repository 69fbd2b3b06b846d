// The cloud burst (kind 8), the orb strike (kind 10) and the dark sun (kind 12) beyond the property suite:
// what each layer shows at the burst itself and just after, radius 0, delays at the edges, and records whose
// life is cut short.

#include "painter_direct.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_8_12.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;
using namespace paintkit::direct;

namespace {

const Color ICE_WHITE(0.94f, 0.97f, 1.0f);
const Color PALE_BLUE(0.62f, 0.72f, 0.86f);

std::vector<Quad> visible_of(const std::vector<Quad> &p_quads, const Color &p_c) {
    std::vector<Quad> out;
    for (const Quad &q : p_quads)
        if (q.visible() && has_rgb(q, p_c)) out.push_back(q);
    return out;
}

Fields burst(int p_kind, float p_radius, float p_delay) {
    Fields f = record(p_kind, p_radius);
    f.delay = p_delay;
    return f;
}

// At t = D: the closing ring at 0.2 R on the ground, the burst rays as 2 x 2 squares 4 px above the
// anchor on top, nothing in the glow; at 0.5 s after it no ray.
TEST_F(DirectPainter, CloudBurstAtItsDelay) {
    const Fields f = burst(8, 50, 0.5f);
    const std::vector<Quad> ring = visible_of(paint(f, 0.5, 0), PALE_BLUE);
    ASSERT_FALSE(ring.empty());
    EXPECT_NEAR(width_of(ring), 2 * 0.2f * 50, 2);
    size_t squares = 0;
    for (const Quad &q : visible_of(paint(f, 0.5, 1), ICE_WHITE)) {
        EXPECT_EQ(q.x, std::floor(ANCHOR)) << q;
        EXPECT_EQ(q.y, std::floor(ANCHOR - 4)) << q;
        squares += q.w == 2 && q.h == 2;
    }
    EXPECT_EQ(squares, 12u);
    EXPECT_EQ(paintkit::visible_count(paint(f, 0.5, 2)), 0u);
    // The rays (solid ice white; the puffs' highlights are dithered) are gone 0.5 s after the burst.
    for (const Quad &q : visible_of(paint(f, 1.0, 1), ICE_WHITE)) EXPECT_GT(q.level, 0) << q;
}

// A delay of 0 reaches the end of its charge-up at t = 0: the ring at 0.2 R, not 0 / 0.
TEST_F(DirectPainter, CloudBurstWithoutDelay) {
    for (float delay : {0.0f, -1.0f}) {
        const std::vector<Quad> ground = paint(burst(8, 50, delay), 0, 0);
        for (const Quad &q : ground) EXPECT_FALSE(std::isnan(q.a) || std::isnan(q.x)) << q;
        if (delay == 0) {
            EXPECT_NEAR(width_of(visible_of(ground, PALE_BLUE)), 2 * 0.2f * 50, 2);
        }
    }
}

TEST_F(DirectPainter, CloudBurstWithoutRadius) {
    const Fields f = burst(8, 0, 0.5f);
    // No ring on the ground before the burst; the converging rays are 4 px strokes from 3 px above.
    EXPECT_EQ(paintkit::visible_count(paint(f, 0.3, 0)), 0u);
    const std::vector<Quad> rays = visible_of(paint(f, 0.3, 1), ICE_WHITE);
    ASSERT_FALSE(rays.empty());
    for (const Quad &q : rays) {
        EXPECT_LE(std::fabs(q.x + q.w / 2 - ANCHOR), 5) << q;
        EXPECT_LE(std::fabs(q.y + q.h / 2 - (ANCHOR - 3)), 4) << q;
    }
    // After the burst the shadow is at most a pixel or two, and no ring shows.
    EXPECT_LE(paintkit::visible_count(paint(f, 0.8, 0)), 2u);
}

// A life of 0.5 s puts the shadow's tail fade below 1 from the start.
TEST_F(DirectPainter, CloudBurstShortLifeFadesTheShadow) {
    const Color slate(0.34f, 0.42f, 0.56f);
    Fields short_life = burst(8, 40, 0.05f), long_life = burst(8, 40, 0.05f);
    short_life.life = 0.5f;
    const std::vector<Quad> faded = visible_of(paint(short_life, 0.1, 0), slate);
    const std::vector<Quad> full = visible_of(paint(long_life, 0.1, 0), slate);
    ASSERT_FALSE(faded.empty());
    ASSERT_FALSE(full.empty());
    EXPECT_LT(faded[0].a, full[0].a);
}

const Color CREAM(1.0f, 0.97f, 0.86f);
const Color WHITE(1.0f, 1.0f, 1.0f);

// The orb strike's bolts: white lines laid over cream ones (the same pixels), on a 1/20 s clock.
std::vector<Quad> bolt_pixels(const std::vector<Quad> &p_quads, const Color &p_c) {
    std::vector<Quad> out = visible_of(p_quads, p_c);
    for (Quad &q : out) q.r = q.g = q.b = q.a = 0;
    return out;
}

TEST_F(DirectPainter, OrbStrikeBolts) {
    const Fields f = burst(10, 50, 0.5f);
    const std::vector<Quad> top = paint(f, 0.65, 1);
    const std::vector<Quad> white = bolt_pixels(top, WHITE);
    ASSERT_FALSE(white.empty());
    // Each white stroke lies over a cream one of the same pixels.
    const std::vector<Quad> cream = bolt_pixels(top, CREAM);
    for (const Quad &q : white) EXPECT_NE(std::find(cream.begin(), cream.end(), q), cream.end()) << q;
    // Equal within one twentieth of a second (0.65 .. 0.7), different across it.
    EXPECT_EQ(bolt_pixels(paint(f, 0.66, 1), WHITE), bolt_pixels(paint(f, 0.69, 1), WHITE));
    EXPECT_NE(bolt_pixels(paint(f, 0.69, 1), WHITE), bolt_pixels(paint(f, 0.71, 1), WHITE));
}

TEST_F(DirectPainter, OrbStrikePhases) {
    // At E = D the burst with no growth: no bolt, the orb rings at 0.175 R (magenta, thickness 3).
    const Fields f = burst(10, 80, 0.5f);
    const std::vector<Quad> at_strike = paint(f, 0.5, 1);
    EXPECT_TRUE(visible_of(at_strike, WHITE).empty());
    const std::vector<Quad> ring = visible_of(at_strike, Color(0.74f, 0.18f, 0.62f));
    ASSERT_FALSE(ring.empty());
    EXPECT_NEAR(width_of(ring), 2 * 0.175f * 80, 2);
    // A delay of 0 skips the charge-up: at the start the ground already shows the burst's shadow.
    EXPECT_FALSE(visible_of(paint(burst(10, 80, 0), 0, 0), Color(0.1f, 0.02f, 0.1f)).empty());
    // From 1.0 to 1.2 s after the strike only the 2 x 2 sparks are left on top.
    for (double a : {1.02, 1.1, 1.18}) {
        for (const Quad &q : paint(f, 0.5 + a, 1)) {
            if (q.visible()) {
                EXPECT_TRUE(q.w == 2 && q.h == 2) << a << " " << q;
            }
        }
    }
    // Radius 0: no ring, and the bolts' middle points sit straight above or below the orb point.
    for (const Quad &q : bolt_pixels(paint(burst(10, 0, 0.5f), 0.65, 1), WHITE))
        EXPECT_EQ(q.x, std::floor(ANCHOR)) << q;
    // A life ending within 0.3 s of the strike keeps the scorch to its end instead of a 0/0 fade.
    Fields brief = f;
    brief.life = 0.7f;
    for (double t : {0.6, 0.69}) {
        for (const Quad &q : paint(brief, t, 0)) EXPECT_FALSE(std::isnan(q.a)) << q;
        EXPECT_FALSE(visible_of(paint(brief, t, 0), Color(0.74f, 0.18f, 0.62f)).empty()) << t;
    }
}

// Strikes every p_interval from 0.5 s along a line far to the right of the anchor.
Fields chain(int p_count, float p_interval) {
    Fields f = record(9, 30);
    f.mode = 1;
    f.spread = 600;
    f.count = float(p_count);
    f.delay = 0.5f;
    f.interval = p_interval;
    return f;
}

const Color WHITE_CORE(1.0f, 1.0f, 1.0f);

// Whether a quad covers the pixel of p_point.
bool covers(const std::vector<Quad> &p_quads, const Vector2 &p_point) {
    const float x = std::floor(p_point.x), y = std::floor(p_point.y);
    for (const Quad &q : p_quads)
        if (q.x <= x && x < q.x + q.w && q.y <= y && y < q.y + q.h) return true;
    return false;
}

TEST_F(DirectPainter, ChainBoltsRunFromPointToPoint) {
    // Nothing without strikes or before the first.
    for (const Fields &f : {chain(0, 0.3f), chain(4, 0), chain(4, 0.3f)})
        for (int layer : {0, 1, 2})
            EXPECT_TRUE(paint(f, f.count > 0 && f.interval > 0 ? 0.4 : 1.0, layer).empty());
    // Strike 0's bolt (its white core) starts at (ax, ay - 14); strike 1's at strike point 0 and ends 8 px
    // above strike point 1. Every core pixel lies within 11 px of its chord.
    const Fields f = chain(4, 0.3f);
    const Vector2 p0 = strike_point(f, 0), p1 = strike_point(f, 1);
    const auto within = [](const std::vector<Quad> &p_quads, const Vector2 &p_a, const Vector2 &p_b) {
        const Vector2 d = (p_b - p_a).normalized();
        for (const Quad &q : p_quads) {
            const Vector2 c(q.x + q.w / 2, q.y + q.h / 2);
            if (std::fabs((c - p_a).cross(d)) > 11 + std::max(q.w, q.h)) return false;
        }
        return true;
    };
    const std::vector<Quad> first = visible_of(paint(f, 0.6, 1), WHITE_CORE);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(covers(first, Vector2(ANCHOR, ANCHOR - 14)));
    EXPECT_TRUE(covers(first, p0 - Vector2(0, 8)));
    EXPECT_TRUE(within(first, Vector2(ANCHOR, ANCHOR - 14), p0 - Vector2(0, 8)));
    const std::vector<Quad> second = visible_of(paint(f, 0.9, 1), WHITE_CORE);
    EXPECT_TRUE(covers(second, p0));
    EXPECT_TRUE(covers(second, p1 - Vector2(0, 8)));
    EXPECT_TRUE(within(second, p0, p1 - Vector2(0, 8)));
    // The bolt changes shape when the whole part of 50 a does: ages 0.019 and 0.021.
    EXPECT_NE(visible_of(paint(f, 0.519, 1), WHITE_CORE), visible_of(paint(f, 0.521, 1), WHITE_CORE));
    // Puff 6 is still drawn at 1.45 s of age (leaf, level 10), and the twin sparks are solid, 4 px apart.
    const Color leaf(0.42f, 0.78f, 0.18f);
    EXPECT_FALSE(visible_of(paint(chain(1, 1), 0.5 + 1.45, 1), leaf).empty());
    const std::vector<Quad> sparks = visible_of(paint(chain(1, 1), 0.6, 1), Color(1.0f, 0.95f, 0.5f));
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(sparks[0].level, 0);
    EXPECT_EQ(sparks[1].x - sparks[0].x, 4);
    // With a strike every 0.1 s up to 13 strikes' ground marks show at once.
    Fields dense = chain(40, 0.1f);
    dense.spread = 4000;
    std::vector<Vector2> points;
    for (int i = 0; i < 40; ++i) points.push_back(strike_point(dense, i));
    const size_t marks = paintkit::points_with_quads(paint(dense, 3.0, 0), points, 20);
    EXPECT_GE(marks, 12u);
    EXPECT_LE(marks, 13u);
}

// Every fired strike, as a painter: kind 9's, or kind 11's top (its spikes and arcs).
void visit_all(const EffectDrawContext &p_ctx) {
    const int32_t latest = strike_index_at(*p_ctx.record, p_ctx.elapsed);
    if (latest < 0) return;
    if (p_ctx.record->kind == 9) paint_chain_strikes(p_ctx, 0, latest);
    if (p_ctx.record->kind == 11) paint_eruption_strikes(p_ctx, 0, latest);
}

// Visiting only the strikes young enough to show draws what visiting every fired strike draws.
TEST_F(DirectPainter, ChainBoltsVisitOnlyTheShownStrikes) {
    std::mt19937 rng(9);
    const auto next = [&](float p_range) { return std::uniform_real_distribution<float>(0, p_range)(rng); };
    for (int r = 0; r < 30; ++r) {
        Fields f = chain(1 + int(next(39.9f)), 0.05f + next(0.4f));
        f.seed = float(r);
        f.delay = next(1);
        f.mode = float(r % 7);
        f.radius = 20 + next(100);
        f.life = 30;
        const double t = next(12);
        for (int layer : {0, 1, 2}) {
            EXPECT_EQ(paint(f, t, layer), paint_with(f, t, layer, 1, -1, visit_all)) << r << " " << layer;
        }
        // The eruption's strikes are its top's spikes and arcs; its thrown shards come after them.
        f.kind = 11;
        const double late = 2.0 + t; // every shard has landed
        EXPECT_EQ(paint(f, late, 1), paint_with(f, late, 1, 1, -1, visit_all)) << r;
    }
    // A huge count at a tiny interval draws what 64 strikes draw at most (its allocations are measured by
    // the effect-frame benchmark).
    Fields huge = chain(2147483647, 1e-6f);
    for (int kind : {9, 11}) {
        huge.kind = float(kind);
        for (int layer : {0, 1, 2})
            EXPECT_LT(paint(huge, 5.0, layer).size(), 64u * 300) << kind << " " << layer;
    }
}

TEST_F(DirectPainter, SpikeEruptionTimeline) {
    Fields f = chain(8, 0.1f);
    f.kind = 11;
    f.radius = 60;
    // Before the first strike, or without strikes, the top and glow are the same: no spike, arc or glow.
    Fields none = f;
    none.count = 0;
    for (int layer : {1, 2}) EXPECT_EQ(paint(f, 0.45, layer), paint(none, 0.45, layer)) << layer;
    // With strikes 0.1 s apart, at c = 5 strikes 4 and 5 glow and strike 3 does not.
    const std::vector<Quad> glow = paint(f, 0.5 + 0.5 + 0.01, 2);
    EXPECT_EQ(near(glow, strike_point(f, 5), 8), 1u);
    EXPECT_EQ(near(glow, strike_point(f, 4), 8), 1u);
    EXPECT_EQ(near(glow, strike_point(f, 3), 8), 0u);
    // Layers 3 and -1 draw the glow.
    for (int layer : {3, -1}) EXPECT_EQ(paint(f, 0.8, layer), paint(f, 0.8, 2)) << layer;
    // Shard i is thrown at 0.12 + 0.01 i s: its centre pixel (entry 3, without strikes) counts them.
    const auto shards = [&](double p_t) {
        size_t n = 0;
        for (const Quad &q : of_entry(paint(none, p_t, 1), 3)) n += q.w == 1 && q.h == 1;
        return n;
    };
    EXPECT_EQ(shards(0.405), 29u);
    EXPECT_EQ(shards(0.415), 30u);
    // A life of 0.35 s is in its tail fade from the start (0.5 at t = 0): the patch at 0.28 times it.
    Fields brief = none;
    brief.life = 0.35f;
    const std::vector<Quad> patch = of_entry(paint(brief, 0.2, 0, 1, 0.35), 0, 6);
    ASSERT_FALSE(patch.empty());
    EXPECT_EQ(fade_out_after(0, 0.35 - 0.7, 0.7), 0.5);
    EXPECT_FLOAT_EQ(patch[0].a, float(0.28 * fade_out_after(0.2, 0.35 - 0.7, 0.35 - (0.35 - 0.7))));
}

TEST_F(DirectPainter, DarkSunStrikesOnlyAfterItsDelay) {
    // The beams (3-px entry-2 lines reaching down to the ground) come only after D.
    const auto beams = [&](const Fields &p_f, double p_t) {
        size_t n = 0;
        for (const Quad &q : of_entry(paint(p_f, p_t, 1), 2)) n += q.y > ANCHOR - 40 && q.w >= 3 && q.h >= 3;
        return n;
    };
    const Fields f = burst(12, 50, 0.5f);
    EXPECT_EQ(beams(f, 0.5), 0u);
    EXPECT_GT(beams(f, 0.55), 0u);
    // A delay at or past the life never strikes; one of 0 or less strikes at once.
    Fields never = burst(12, 50, 10);
    for (double t : {0.5, 5.0, 9.9}) EXPECT_EQ(beams(never, t), 0u) << t;
    EXPECT_GT(beams(burst(12, 50, 0), 0.05), 0u);
    // Struck 2 s before the start: its ground marker has already faded; one never struck keeps it.
    EXPECT_EQ(paintkit::visible_count(paint(burst(12, 50, -2), 0.95, 0)), 0u);
    EXPECT_GT(paintkit::visible_count(paint(never, 0.95, 0)), 0u);
}

TEST_F(DirectPainter, DarkSunWithoutRadius) {
    const Fields zero = burst(12, 0, 0.5f), some = burst(12, 50, 0.5f);
    // No rings on the ground; the dots sit on the anchor.
    for (const Quad &q : paint(zero, 0.7, 0)) {
        if (!q.visible()) continue;
        EXPECT_LE(std::fabs(q.x - ANCHOR), 4) << q;
        EXPECT_LE(std::fabs(q.y - ANCHOR), 3) << q;
    }
    // The sun itself (everything more than 40 px above the anchor but the rising motes, single entry-3
    // pixels) does not depend on R.
    const auto sun = [&](const Fields &p_f) {
        std::vector<Quad> out;
        for (const Quad &q : paint(p_f, 0.3, 1))
            if (q.y < ANCHOR - 40 && !(q.w == 1 && q.h == 1 && paintkit::entry_of(q, 0) == 3))
                out.push_back(q);
        return out;
    };
    EXPECT_FALSE(sun(zero).empty());
    EXPECT_EQ(sun(zero), sun(some));
    // Palette colour 0 is never used.
    for (double t : {0.3, 0.6, 1.2})
        for (int layer : {0, 1, 2})
            EXPECT_TRUE(of_entry(paint(some, t, layer), 0).empty()) << t << " " << layer;
}

// A record cut to a life of 0.01 s (end_token) draws no NaN colour or position on any kind built here.
TEST_F(DirectPainter, LivesCutShortDrawNoNan) {
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 17, 18}) {
        Fields f = burst(kind, 40, 0.2f);
        f.count = 3;
        f.interval = 0.1f;
        for (double t : {0.0, 0.005, 0.01}) {
            for (int layer : {0, 1, 2}) {
                for (const Quad &q : paint(f, t, layer, 1, 0.01)) {
                    ASSERT_FALSE(std::isnan(q.a) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.w))
                        << kind << " " << t << " " << layer << " " << q;
                }
            }
        }
    }
}

} // namespace
