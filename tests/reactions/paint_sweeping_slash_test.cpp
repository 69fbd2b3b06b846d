// The sweeping slash beyond the property suite: no trail at the start or with a negative spread, the
// slash at rest after its sweep, and lives too short to see, down to the fade of no length.

#include "painter_kit.hpp"

#include "reactions/painters_40_52.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Box;
using paintkit::Fields;
using paintkit::Quad;

namespace {

constexpr float R = 40, BASE = -2.4f;

Fields slash(float p_spread, float p_life = 3) {
    Fields f;
    f.kind = 48;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = R;
    f.base_angle = BASE;
    f.spread = p_spread;
    f.life = p_life;
    return f;
}

class Kind48 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind48, WithoutASweepThereIsNoTrail) {
    // At the start, and with a negative spread at any time: no shadow, and on top only the edge disc and
    // the fourteen ember marks near the base angle.
    const Vector2 edge(ANCHOR + 0.95f * R * std::cos(BASE), ANCHOR - 12 + 0.55f * R * std::sin(BASE));
    const Box near_edge = {edge.x - 8, edge.y - 34, edge.x + 9, edge.y + 5};
    for (const auto &[spread, e] : {std::pair{2.6f, 0.0}, {-2.0f, 0.0}}) {
        EXPECT_TRUE(fx.draw({slash(spread)}, e, 0).empty()) << spread;
        const std::vector<Quad> top = fx.draw({slash(spread)}, e, 1);
        EXPECT_LE(top.size(), 7u + 14u) << spread;
        for (const Quad &q : top) EXPECT_TRUE(near_edge.holds(q)) << spread << " " << q;
        EXPECT_FALSE(fx.draw({slash(spread)}, e, 2).empty()) << spread;
    }
    for (double e : {0.125, 0.25, 1.0}) {
        EXPECT_TRUE(fx.draw({slash(-2)}, e, 0).empty()) << e;
        EXPECT_LE(fx.draw({slash(-2)}, e, 1).size(), 7u + 14u) << e;
    }
    EXPECT_GT(fx.draw({slash(2.6f)}, 0.25, 1).size(), 100u);
}

// The rectangles of the quads, without their colours.
std::vector<Box> rects(const std::vector<Quad> &p_quads) {
    std::vector<Box> out;
    for (const Quad &q : p_quads) out.push_back({q.x, q.y, q.x + q.w, q.y + q.h});
    return out;
}

bool same_rects(const std::vector<Box> &p_a, const std::vector<Box> &p_b) {
    if (p_a.size() != p_b.size()) return false;
    for (size_t i = 0; i < p_a.size(); ++i) {
        if (p_a[i].x0 != p_b[i].x0 || p_a[i].y0 != p_b[i].y0 || p_a[i].x1 != p_b[i].x1 ||
            p_a[i].y1 != p_b[i].y1)
            return false;
    }
    return true;
}

TEST_F(Kind48, RestsAfterItsSweepWhileItFades) {
    const std::vector<Box> rest = rects(fx.draw({slash(2.6f)}, 0.375 + 1.0 / 64, 0));
    for (double e : {0.5, 1.0, 2.0}) EXPECT_TRUE(same_rects(rects(fx.draw({slash(2.6f)}, e, 0)), rest)) << e;
    EXPECT_FALSE(same_rects(rects(fx.draw({slash(2.6f)}, 0.25, 0)), rest));
}

TEST_F(Kind48, ALifeShorterThanTheSweepShowsNothing) {
    for (double e : {0.0, 0.125, 0.25, 0.375})
        for (int layer : {0, 1, 2})
            EXPECT_EQ(paintkit::visible_count(fx.draw({slash(2.6f, 0.375f)}, e, layer)), 0u)
                << e << " " << layer;
}

TEST(Kind48Native, AFadeOfNoLengthIsAStep) {
    // A life of exactly 0.38 s: the fade's start is its end. Whole before that instant, gone at it.
    paintkit::NativePainter p;
    ResEffect rec;
    rec.kind = 48;
    rec.radius = R;
    rec.base_angle = BASE;
    rec.spread = 2.6;
    rec.life = 0.38;
    p.expect_step_fade(paint_kind_48, rec, 0.375);
}

} // namespace
