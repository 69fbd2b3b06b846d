// The arcing missiles beyond the property suite: the landing instant, no interval, the flight along the
// bent curve (written out here), and the glow while in flight.

#include "painter_kit.hpp"

#include "reactions/effect_hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Box;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields volley(float p_count, float p_interval = 0.25f) {
    Fields f;
    f.kind = 51;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 200;
    f.life = 10;
    f.delay = 0.125;
    f.interval = p_interval;
    f.count = p_count;
    return f;
}

// Where the missile of strike i to p_target is at time t: a quadratic curve from 14 px above the anchor,
// bent sideways by up to 70 px and lifted 26 px, landing at 0.34 s after a slow start.
Vector2 flight(uint32_t p_seed, int p_i, double p_t, const Vector2 &p_target) {
    const Vector2 s(ANCHOR, ANCHOR - 14);
    const float u = float(std::pow(std::clamp(p_t / 0.34, 0.0, 1.0), 1.3));
    const Vector2 d = p_target - s;
    const Vector2 n = Vector2(-d.y, d.x).normalized();
    const float bend = float(70 * (2 * oskel::effect_hash(p_seed, p_i, 0xACB687B6u) - 1));
    const Vector2 c = s + (p_target - s) * 0.5f + n * bend - Vector2(0, 26);
    const Vector2 a = s + (c - s) * u, b = c + (p_target - c) * u;
    return a + (b - a) * u;
}

class Kind51 : public ::testing::Test {
protected:
    Vector2 point(int p_i) { return Vector2(kit::call(fx.fx, "strike_at", 1, p_i)); }
    paintkit::PainterFx fx{1};
};

TEST_F(Kind51, AtTheLandingTheMissileGivesWayToTheBurst) {
    // 0.34 + 0.125 - 0.125 is 0.34 in double: sparks and mark on P, the scorch and a ring 3 px across.
    const std::vector<Quad> top = fx.draw({volley(1)}, 0.34 + 0.125, 1);
    const Vector2 p = point(0);
    const Box at_p = {std::floor(p.x) - 3, std::floor(p.y) - 3, std::floor(p.x) + 4, std::floor(p.y) + 4};
    ASSERT_FALSE(top.empty());
    for (const Quad &q : top) EXPECT_TRUE(at_p.holds(q)) << q;
    const Box ring = paintkit::bounds_of(fx.draw({volley(1)}, 0.34 + 0.125, 0), 2);
    EXPECT_GE(ring.x1 - ring.x0, 6);
    EXPECT_LE(ring.x1 - ring.x0, 8);
    // The glow shows only while the missile flies.
    EXPECT_FALSE(fx.draw({volley(1)}, 0.125 + 0.3, 2).empty());
    EXPECT_TRUE(fx.draw({volley(1)}, 0.34 + 0.125, 2).empty());
}

TEST_F(Kind51, WithoutAnIntervalNothingIsDrawn) {
    for (float interval : {0.0f, -1.0f})
        for (double e : {0.125, 0.25, 0.75})
            for (int layer : {0, 1, 2})
                EXPECT_TRUE(fx.draw({volley(3, interval)}, e, layer).empty()) << interval << e;
}

TEST_F(Kind51, TheHeadAndTrailFollowTheBentFlight) {
    const Fields f = volley(1);
    for (double dt : {0.0625, 0.125, 0.25, 0.3125}) {
        SCOPED_TRACE(dt);
        const std::vector<Quad> top = fx.draw({f}, 0.125 + dt, 1);
        const Vector2 p = point(0);
        // The core: one entry-3 pixel on the head, drawn last.
        ASSERT_FALSE(top.empty());
        const Vector2 head = flight(uint32_t(f.seed), 0, dt, p);
        EXPECT_EQ(top.back(), (Quad{std::floor(head.x), std::floor(head.y), 1, 1, top.back().r, top.back().g,
                                    top.back().b, 1, 0}));
        // The seven dots, oldest first, 0.022 s apart behind it.
        for (int k = 7; k >= 1; --k) {
            const Vector2 q = flight(uint32_t(f.seed), 0, std::max(dt - 0.022 * k, 0.0), p);
            const Quad &dot = top[size_t(7 - k)];
            EXPECT_EQ(dot.x, std::floor(q.x)) << k;
            EXPECT_EQ(dot.y, std::floor(q.y)) << k;
            EXPECT_EQ(dot.w, k <= 3 ? 2 : 1) << k;
        }
    }
}

} // namespace
