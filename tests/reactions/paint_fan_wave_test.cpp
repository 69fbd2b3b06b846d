// The fan-shaped wave beyond the property suite: the glow alone at the start, the arcs as the wave grows
// with their alphas, and lives too short to see, down to the fade of no length.

#include "painter_kit.hpp"

#include "reactions/painters_40_52.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields wave(float p_radius, float p_life = 3) {
    Fields f;
    f.kind = 49;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = p_radius;
    f.base_angle = 0.4f;
    f.life = p_life;
    return f;
}

// The distinct alphas of the quads of one entry.
std::vector<float> alphas_of(const std::vector<Quad> &p_quads, int p_entry) {
    std::vector<float> out;
    for (const Quad &q : p_quads)
        if (paintkit::entry_of(q, 0) == p_entry && std::find(out.begin(), out.end(), q.a) == out.end())
            out.push_back(q.a);
    std::sort(out.begin(), out.end());
    return out;
}

class Kind49 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind49, AtTheStartOnlyTheGlowShowsAboveTheAnchor) {
    EXPECT_TRUE(fx.draw({wave(60)}, 0, 0).empty());
    EXPECT_TRUE(fx.draw({wave(60)}, 0, 1).empty());
    // Rows 30 x 18 around (ANCHOR, ANCHOR - 8).
    const std::vector<Quad> glow = fx.draw({wave(60)}, 0, 2);
    ASSERT_FALSE(glow.empty());
    EXPECT_EQ(glow.front().y, ANCHOR - 8 - 18);
    EXPECT_EQ(glow.back().y, ANCHOR - 8 + 17);
}

TEST_F(Kind49, ArcsJoinAsTheWaveGrows) {
    // Reach 5.7 px at 1/32 s, 16.3 px at 3/32 s and 38.6 px at 1/4 s: one, two and three arcs, before the
    // fade. Arc 0 is entry 2 at 0.85; arcs 1 and 2 entry 1 at 0.595 and 0.34.
    struct Case {
        double e;
        std::vector<float> inner;
    };
    for (const Case &c : {Case{1.0 / 32, {}}, Case{3.0 / 32, {0.595f}}, Case{0.25, {0.34f, 0.595f}}}) {
        SCOPED_TRACE(c.e);
        const std::vector<Quad> ground = fx.draw({wave(60)}, c.e, 0);
        EXPECT_EQ(alphas_of(ground, 2), std::vector<float>{0.85f});
        EXPECT_EQ(alphas_of(ground, 1), c.inner);
        EXPECT_EQ(alphas_of(ground, 3), std::vector<float>{0.9f});
    }
}

TEST_F(Kind49, ALifeShorterThanItsFadeStartShowsNothing) {
    for (double e : {0.0625, 0.25, 0.375})
        for (int layer : {0, 1, 2})
            EXPECT_EQ(paintkit::visible_count(fx.draw({wave(60, 0.375f)}, e, layer)), 0u)
                << e << " " << layer;
}

TEST(Kind49Native, AFadeOfNoLengthIsAStep) {
    // A life of exactly 0.4 s: whole before that instant, gone at it.
    paintkit::NativePainter p;
    ResEffect rec;
    rec.kind = 49;
    rec.radius = 60;
    rec.base_angle = 0.4;
    rec.life = 0.4;
    p.expect_step_fade(paint_kind_49, rec, 0.375);
}

} // namespace
