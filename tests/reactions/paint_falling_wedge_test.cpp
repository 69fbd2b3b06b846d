// The falling wedge and its crater beyond the property suite: no fall without a delay, the last moment of
// the fall, the impact, what ends after 0.4, 0.6 and 1 s, and a life too short for the crater.

#include "painter_kit.hpp"

#include "reactions/painters_40_52.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

constexpr float R = 40;

Fields wedge(float p_delay, float p_life = 3) {
    Fields f;
    f.kind = 41;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = R;
    f.delay = p_delay;
    f.life = p_life;
    return f;
}

size_t with_alpha(const std::vector<Quad> &p_quads, float p_alpha) {
    return size_t(
        std::count_if(p_quads.begin(), p_quads.end(), [&](const Quad &q) { return q.a == p_alpha; }));
}

size_t of_entry(const std::vector<Quad> &p_quads, int p_entry) {
    return size_t(std::count_if(p_quads.begin(), p_quads.end(),
                                [&](const Quad &q) { return paintkit::entry_of(q, 0) == p_entry; }));
}

class Kind41 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind41, WithoutADelayNothingFalls) {
    // The wedge rows are the only quads at alpha 0.95 on top; the shadow and target ring the only
    // dithered entry-0 and entry-2 ellipses before the crater.
    EXPECT_EQ(with_alpha(fx.draw({wedge(0.5)}, 0.25, 1), 0.95f), 40u);
    for (double e : {0.0, 1.0 / 64, 0.25}) {
        EXPECT_EQ(with_alpha(fx.draw({wedge(0)}, e, 1), 0.95f), 0u) << e;
        // From the start the ground shows the pit at 0.85.
        EXPECT_GT(with_alpha(fx.draw({wedge(0)}, e, 0), 0.85f), 0u) << e;
    }
}

TEST_F(Kind41, JustBeforeTheImpactTheWedgeTouchesDownOverAFullShadow) {
    const double e = 0.5 - 1.0 / (1 << 30);
    const std::vector<Quad> top = fx.draw({wedge(0.5)}, e, 1);
    float bottom = -1e9f;
    for (const Quad &q : top)
        if (q.a == 0.95f) bottom = std::max(bottom, q.y);
    EXPECT_EQ(bottom, ANCHOR - 1);
    // The shadow: 0.6 R to each side, at alpha 0.55.
    const std::vector<Quad> ground = fx.draw({wedge(0.5)}, e, 0);
    for (const Quad &q : ground) {
        if (paintkit::entry_of(q, 0) == 0) {
            EXPECT_NEAR(q.a, 0.55f, 1e-6f);
        }
    }
    const paintkit::Box shadow = paintkit::bounds_of(ground, 0);
    EXPECT_EQ(shadow.x0, ANCHOR - 0.6f * R);
    EXPECT_GE(shadow.x1, ANCHOR + 0.6f * R);
    EXPECT_LE(shadow.x1, ANCHOR + 0.6f * R + 1);
}

TEST_F(Kind41, AtTheImpactTheCracksRunBackToTheAnchorWithoutShockRings) {
    const std::vector<Quad> ground = fx.draw({wedge(0.5)}, 0.5, 0);
    // The inner shock ring is the ground's only entry 3; the outer one its only entry 2 at 0.95.
    EXPECT_EQ(of_entry(ground, 3), 0u);
    EXPECT_EQ(with_alpha(ground, 0.95f), 0u);
    // The even crack segments (entry 2) lie between 0.15 R and the anchor.
    const paintkit::Box near = {ANCHOR - 7, ANCHOR - 5, ANCHOR + 8, ANCHOR + 6};
    size_t cracks = 0;
    for (const Quad &q : ground) {
        if (paintkit::entry_of(q, 0) != 2) continue;
        ++cracks;
        EXPECT_TRUE(near.holds(q)) << q;
    }
    EXPECT_GE(cracks, 11u);
}

TEST_F(Kind41, ShocksDebrisAndPuffsEndWhileTheMarkRepeats) {
    // Entry 3 on the ground is the inner shock ring, gone from 0.4 s after the impact; the outer one, at its
    // own alpha beside the cracks', from 0.6 s.
    EXPECT_GT(of_entry(fx.draw({wedge(0.5)}, 0.5 + 0.25, 0), 3), 0u);
    EXPECT_EQ(of_entry(fx.draw({wedge(0.5)}, 0.5 + 0.40625, 0), 3), 0u);
    // Entry 2 is the cracks' even segments at one alpha, and the outer shock ring at another.
    const auto entry_2_alphas = [&](double p_u) {
        std::vector<float> alphas;
        for (const Quad &q : fx.draw({wedge(0.5)}, 0.5 + p_u, 0))
            if (paintkit::entry_of(q, 0) == 2 && std::find(alphas.begin(), alphas.end(), q.a) == alphas.end())
                alphas.push_back(q.a);
        return alphas.size();
    };
    EXPECT_EQ(entry_2_alphas(0.25), 2u);
    EXPECT_EQ(entry_2_alphas(0.625), 1u);
    // After 1 s only the strike mark is left on top, the same at the same phase every second.
    const std::vector<Quad> one = fx.draw({wedge(0.5)}, 0.5 + 1.25, 1);
    EXPECT_FALSE(one.empty());
    EXPECT_LE(one.size(), 5u);
    EXPECT_EQ(fx.draw({wedge(0.5)}, 0.5 + 2.25, 1), one);
    EXPECT_GT(fx.draw({wedge(0.5)}, 0.5 + 0.25, 1).size(), 30u);
}

TEST_F(Kind41, ALifeTooShortForTheCraterDrawsOnlyTheShocks) {
    // Life 0.3 s after the impact: the pit (entry 0), rim and odd cracks (entry 1) and even cracks at 0.9f
    // never show.
    for (double u : {0.0, 0.125, 0.25, 0.3}) {
        const std::vector<Quad> ground = fx.draw({wedge(0.5, 0.8f)}, 0.5 + u, 0);
        EXPECT_EQ(of_entry(ground, 0), 0u) << u;
        EXPECT_EQ(of_entry(ground, 1), 0u) << u;
    }
}

// A life of exactly D + 0.4 puts the fade's start on its end: the crater is whole before that instant and
// gone at it.
TEST(Kind41Native, TheCraterFadeOfNoLengthIsAStep) {
    paintkit::NativePainter p;
    ResEffect rec;
    rec.kind = 41;
    rec.radius = R;
    rec.delay = 0.5;
    rec.life = 0.9; // 0.9 - 0.5 - 0.4 is 0 in double
    ASSERT_EQ(rec.life - rec.delay - 0.4, 0.0);
    const std::vector<Quad> before = p.paint(paint_kind_41, rec, 0.875, 0);
    EXPECT_GT(with_alpha(before, 0.85f), 0u);
    const std::vector<Quad> at = p.paint(paint_kind_41, rec, 0.9, 0);
    EXPECT_EQ(of_entry(at, 0), 0u);
    EXPECT_EQ(of_entry(at, 1), 0u);
    for (const Quad &q : at) EXPECT_TRUE(q.a == q.a && q.a > 0.003f) << q;
}

} // namespace
