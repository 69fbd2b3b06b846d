// The falling strikes beyond the property suite: which strikes a count and an interval allow, the strict
// bounds of the fall and the impact, the sparks' end before the strike mark's and the ring's full size.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

// Strikes 0.25 s apart from 0.5 s, scattered over a wide ellipse (where strike i lands does not depend on
// the count), so each strike's quads stand alone.
Fields salvo(float p_count, float p_interval = 0.25f) {
    Fields f;
    f.kind = 40;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.life = 10;
    f.delay = 0.5;
    f.interval = p_interval;
    f.count = p_count;
    f.radius = 300;
    return f;
}

class Kind40 : public ::testing::Test {
protected:
    std::vector<Vector2> points(int p_n) {
        std::vector<Vector2> out;
        for (int i = 0; i < p_n; ++i) out.push_back(Vector2(kit::call(fx.fx, "strike_at", 1, i)));
        return out;
    }
    paintkit::PainterFx fx{1};
};

TEST_F(Kind40, DrawsNothingWithoutACount) {
    for (float count : {0.0f, -3.0f})
        for (double e : {0.25, 0.5, 0.75})
            for (int layer : {0, 1, 2})
                EXPECT_TRUE(fx.draw({salvo(count)}, e, layer).empty()) << count << " " << e;
}

TEST_F(Kind40, WithoutAnIntervalOnlyTheFirstThreeStrikesFallTogether) {
    for (float interval : {0.0f, -1.0f}) {
        SCOPED_TRACE(interval);
        // Count 8 draws as count 3, before and after the first strike time, on every layer.
        for (double e : {0.375, 0.5, 0.75, 2.0})
            for (int layer : {0, 1, 2})
                EXPECT_EQ(fx.draw({salvo(8, interval)}, e, layer), fx.draw({salvo(3, interval)}, e, layer));
    }
    // With an interval of 0 all three shadows grow at once under their falling projectiles.
    const std::vector<Quad> shadows = fx.draw({salvo(8, 0)}, 0.375, 0);
    const std::vector<Vector2> at = points(4);
    EXPECT_EQ(paintkit::points_with_quads(shadows, {at[0], at[1], at[2]}, 6), 3u);
    EXPECT_EQ(paintkit::points_with_quads(shadows, {at[3]}, 30), 0u);
}

TEST_F(Kind40, FallsStrictlyWithinTheLastFifthOfASecondAndStrikesAtZero) {
    // dt = -0.2 exactly (0.5 - 0.3 is 0.2 in double): nothing on the ground or the top.
    for (int layer : {0, 1}) EXPECT_TRUE(fx.draw({salvo(1)}, 0.3, layer).empty()) << layer;
    // dt = 0: the scorch and ring, the sparks and the mark, all at the strike point; nothing up in the air.
    const Vector2 p = points(1)[0];
    const paintkit::Box near = {p.x - 20, p.y - 20, p.x + 21, p.y + 21};
    for (int layer : {0, 1}) {
        const std::vector<Quad> quads = fx.draw({salvo(1)}, 0.5, layer);
        EXPECT_GT(paintkit::visible_count(quads), 7u) << layer;
        for (const Quad &q : quads) EXPECT_TRUE(near.holds(q)) << layer << " " << q;
    }
    // Just after -0.2 the projectile is 130 px up and its shadow a speck.
    const std::vector<Quad> high = fx.draw({salvo(1)}, 0.3 + 1.0 / 64, 1);
    EXPECT_TRUE(std::any_of(high.begin(), high.end(), [&](const Quad &q) { return q.y < p.y - 100; }));
}

TEST_F(Kind40, SparksEndJustBeforeHalfASecondWhileTheMarkGoesOn) {
    // Palette 0 marks with one ember pixel; the seven sparks are single pixels too.
    EXPECT_EQ(fx.draw({salvo(1)}, 0.5 + 0.25, 1).size(), 8u);
    EXPECT_EQ(fx.draw({salvo(1)}, 0.5 + 0.4985, 1).size(), 1u);
    EXPECT_EQ(fx.draw({salvo(1)}, 0.5 + 0.499, 1).size(), 1u);
    EXPECT_TRUE(fx.draw({salvo(1)}, 0.5 + 0.5, 1).empty());
}

// The ring's pixels, entry 2 on the ground, and their alpha.
paintkit::Box ring_box(const std::vector<Quad> &p_quads, float &r_alpha) {
    for (const Quad &q : p_quads)
        if (paintkit::entry_of(q, 0) == 2) r_alpha = q.a;
    return paintkit::bounds_of(p_quads, 2);
}

TEST_F(Kind40, TheRingHoldsItsFullSizeWhileItFades) {
    float alpha = 0;
    const paintkit::Box full = ring_box(fx.draw({salvo(1)}, 0.5 + 0.25, 0), alpha);
    // 19 by 11.78 px: 38 or 39 columns, 23 to 25 rows.
    EXPECT_GE(full.x1 - full.x0, 38);
    EXPECT_LE(full.x1 - full.x0, 39);
    EXPECT_GE(full.y1 - full.y0, 23);
    EXPECT_LE(full.y1 - full.y0, 25);
    float last = alpha;
    for (double dt : {0.375, 0.5, 0.75, 0.8125}) {
        const paintkit::Box b = ring_box(fx.draw({salvo(1)}, 0.5 + dt, 0), alpha);
        EXPECT_EQ(b.x0, full.x0) << dt;
        EXPECT_EQ(b.x1, full.x1) << dt;
        EXPECT_EQ(b.y0, full.y0) << dt;
        EXPECT_EQ(b.y1, full.y1) << dt;
        EXPECT_LT(alpha, last) << dt;
        last = alpha;
    }
    EXPECT_TRUE(fx.draw({salvo(1)}, 0.5 + 0.9, 0).empty());
    // Smaller while it grows.
    const paintkit::Box early = ring_box(fx.draw({salvo(1)}, 0.5 + 1.0 / 32, 0), alpha);
    EXPECT_LT(early.x1 - early.x0, full.x1 - full.x0);
}

} // namespace
