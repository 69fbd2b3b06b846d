// The falling hammers beyond the property suite: their window, before and without strikes, when a crater
// goes, the end of the hammer and its chips, and chips that ignore the fade.

#include "painter_kit.hpp"

#include "reactions/painters_24_31.hpp"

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

Fields hammers(float p_count, float p_interval = 0.5f, float p_delay = 0.5f, float p_life = 10) {
    Fields f;
    f.kind = 27;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 300;
    f.life = p_life;
    f.delay = p_delay;
    f.interval = p_interval;
    f.count = p_count;
    return f;
}

size_t with_alpha(const std::vector<Quad> &p_quads, float p_alpha) {
    return size_t(
        std::count_if(p_quads.begin(), p_quads.end(), [&](const Quad &q) { return q.a == p_alpha; }));
}

TEST(Kind27Window, TwoBeforeToTwoAfterTheDueStrike) {
    const std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> cases[] = {
        {{-1, 5}, {0, 1}},
        {{-1, 1}, {0, 0}},
        {{-1, 0}, {0, -1}},
        {{0, 5}, {0, 2}},
        {{4, 5}, {2, 4}},
        {{5, 20}, {3, 7}},
        {{INT32_MAX - 1, INT32_MAX}, {INT32_MAX - 3, INT32_MAX - 1}}};
    for (const auto &[in, out] : cases) {
        const StrikeWindow w = hammer_window(in.first, in.second);
        EXPECT_EQ(w.first, out.first) << in.first << " " << in.second;
        EXPECT_EQ(w.last, out.second) << in.first << " " << in.second;
    }
}

class Kind27 : public ::testing::Test {
protected:
    Vector2 point(int p_i) { return Vector2(kit::call(fx.fx, "strike_at", 1, p_i)); }
    paintkit::PainterFx fx{1};
};

TEST_F(Kind27, BeforeTheFirstStrikeTheFirstHammerFallsOverItsShadow) {
    // 0.08 s before the delay ends: the anchor ring (entry 1) and the shadow (entry 0) on the ground.
    const std::vector<Quad> ground = fx.draw({hammers(5)}, 0.5 - 0.078125, 0);
    size_t shadow = 0;
    for (const Quad &q : ground) {
        const int entry = paintkit::entry_of(q, 0);
        EXPECT_TRUE(entry == 0 || entry == 1) << q;
        shadow += entry == 0;
    }
    EXPECT_GT(shadow, 0u);
    EXPECT_FALSE(fx.draw({hammers(5)}, 0.5 - 0.078125, 1).empty());
    // Without strikes only the anchor ring.
    for (const Quad &q : fx.draw({hammers(0)}, 1, 0)) EXPECT_EQ(paintkit::entry_of(q, 0), 1) << q;
    EXPECT_TRUE(fx.draw({hammers(0)}, 1, 1).empty());
    EXPECT_TRUE(fx.draw({hammers(0)}, 1, 2).empty());
}

TEST_F(Kind27, ACraterGoesWhenTheThirdStrikeAfterItIsDue) {
    // Strikes 0.2 s apart: strike 3 is due from 1.1 s, when strike 0's crater (level 13) is 0.6 s old.
    const auto crater_0 = [&](double p_e) {
        const std::vector<Quad> ground = fx.draw({hammers(10, 0.2f)}, p_e, 0);
        std::vector<Quad> crater;
        for (const Quad &q : ground)
            if (q.level == 13) crater.push_back(q);
        return paintkit::points_with_quads(crater, {point(0)}, 13) == 1;
    };
    EXPECT_TRUE(crater_0(1.09375));
    EXPECT_FALSE(crater_0(1.109375));
}

TEST_F(Kind27, TheHammerStandsHalfASecondAndItsChipsFlyAtFullStrength) {
    // 0.49 s after the strike: fourteen chips at alpha 1 - 0.98; from 0.5 s nothing on top.
    EXPECT_EQ(with_alpha(fx.draw({hammers(1)}, 0.99, 1), float(1 - 2 * 0.49)), 14u);
    EXPECT_TRUE(fx.draw({hammers(1)}, 1.0, 1).empty());
    // While the effect fades out (life 1 s), the chips keep their 1 - 2 dt.
    EXPECT_EQ(with_alpha(fx.draw({hammers(1, 0.5f, 0.5f, 1)}, 0.75, 1), 0.5f), 14u);
    // A delay of 0 at elapsed 0: only the chips, all on one pixel at alpha 1.
    const std::vector<Quad> start = fx.draw({hammers(1, 0.5f, 0)}, 0, 1);
    const Vector2 p = point(0);
    size_t visible = 0;
    for (const Quad &q : start) {
        if (!q.visible()) continue;
        ++visible;
        EXPECT_EQ(q, (Quad{std::floor(p.x), std::floor(p.y - 4), 1, 1, q.r, q.g, q.b, 1, 0}));
    }
    EXPECT_EQ(visible, 14u);
}

} // namespace
