// The cloud burst (kind 8) and the dark sun (kind 12) beyond the property suite: what each layer shows at
// the burst itself and just after, radius 0, delays at the edges, and records whose life is cut short.

#include "painter_direct.hpp"

#include "reactions/painter_roots.hpp"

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
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 8, 12, 16, 17, 18}) {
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
