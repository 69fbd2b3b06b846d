// The root of kinds 24-31 and the falling swords beyond the property suite: the window of strikes, what
// shows before and without strikes, when a sword goes, the fades and the sword glyph's first row.

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_24_31.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields swords(float p_count, float p_interval = 0.3f, float p_life = 10) {
    Fields f;
    f.kind = 29;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 300;
    f.life = p_life;
    f.delay = 0.5;
    f.interval = p_interval;
    f.count = p_count;
    return f;
}

TEST(Kind29Window, FourDueOnTheGroundAndTwoMoreAbove) {
    struct Case {
        int32_t due, count, layer, first, last;
    };
    const Case cases[] = {
        {-1, 5, 0, 0, -1},
        {-1, 5, 1, 0, 1},
        {-1, 1, 2, 0, 0},
        {-1, 0, 1, 0, -1},
        {0, 5, 0, 0, 0},
        {2, 5, 1, 0, 4},
        {6, 10, 0, 3, 6},
        {6, 10, 1, 3, 8},
        {9, 10, 2, 6, 9},
        {9, 10, 7, 6, 9},
        {INT32_MAX - 1, INT32_MAX, 1, INT32_MAX - 4, INT32_MAX - 1},
    };
    for (const Case &c : cases) {
        const StrikeWindow w = sword_window(c.due, c.count, c.layer);
        EXPECT_EQ(w.first, c.first) << c.due << " " << c.count << " " << c.layer;
        EXPECT_EQ(w.last, c.last) << c.due << " " << c.count << " " << c.layer;
    }
}

TEST(Kind29Root, KindsBesideTheRootDrawNothing) {
    paintkit::PainterFx fx{1};
    for (float kind : {23.0f, 32.0f}) {
        Fields f = swords(5);
        f.kind = kind;
        for (int layer : {0, 1, 2}) EXPECT_TRUE(fx.draw({f}, 1, layer).empty()) << kind;
    }
    EXPECT_FALSE(fx.draw({swords(5)}, 1, 0).empty());
}

class Kind29 : public ::testing::Test {
protected:
    Vector2 point(int p_i) { return Vector2(kit::call(fx.fx, "strike_at", 1, p_i)); }
    paintkit::PainterFx fx{1};
};

TEST_F(Kind29, BeforeAndWithoutStrikesTheGroundShowsItsRingAlone) {
    // Strikes 0.1 s apart from 0.5 s; at 0.4375 s swords 0 and 1 fall, and nothing else is drawn.
    const double e = 0.4375;
    for (const Fields &f : {swords(5, 0.1f), swords(0)}) {
        const std::vector<Quad> ground = fx.draw({f}, e, 0);
        ASSERT_FALSE(ground.empty());
        for (const Quad &q : ground) EXPECT_EQ(paintkit::entry_of(q, 0), 1) << q;
        EXPECT_TRUE(fx.draw({f}, e, 2).empty());
    }
    EXPECT_EQ(fx.draw({swords(5, 0.1f)}, e, 1), fx.draw({swords(2, 0.1f)}, e, 1));
    EXPECT_NE(fx.draw({swords(2, 0.1f)}, e, 1), fx.draw({swords(1, 0.1f)}, e, 1));
    EXPECT_TRUE(fx.draw({swords(0)}, 1, 1).empty());
    EXPECT_EQ(fx.draw({swords(0)}, 1, 0), fx.draw({swords(5)}, 0.4375, 0));
}

TEST_F(Kind29, ASwordGoesWhenTheFourthStrikeAfterItIsDue) {
    // Strike 4 is due from 1.7 s: strike 0's standing sword (its white tip 14 px above the point) goes.
    const auto sword_0 = [&](double p_e) {
        const std::vector<Quad> top = fx.draw({swords(10)}, p_e, 1);
        const Vector2 tip(std::floor(point(0).x), std::floor(point(0).y - 14));
        for (const Quad &q : top)
            if (q.x == tip.x && q.y == tip.y && q.r == 1 && q.g == 1 && q.b == 1) return true;
        return false;
    };
    EXPECT_TRUE(sword_0(1.6875));
    EXPECT_FALSE(sword_0(1.71875));
    // At most two swords fall ahead of the due strike: strikes 0.05 s apart, strike 3 would fall too.
    EXPECT_EQ(fx.draw({swords(10, 0.05f)}, 0.515625, 1), fx.draw({swords(3, 0.05f)}, 0.515625, 1));
    EXPECT_NE(fx.draw({swords(3, 0.05f)}, 0.515625, 1), fx.draw({swords(2, 0.05f)}, 0.515625, 1));
}

TEST_F(Kind29, AStrikeIsGoneAt14Seconds) {
    // 1.9 - 0.5 is 1.4 in double.
    EXPECT_EQ(fx.draw({swords(1)}, 1.9, 0), fx.draw({swords(0)}, 1.9, 0));
    EXPECT_TRUE(fx.draw({swords(1)}, 1.9, 1).empty());
    EXPECT_FALSE(fx.draw({swords(1)}, 1.875, 1).empty());
}

TEST_F(Kind29, FadesInFromNothingAndOutOverTheLast08Seconds) {
    for (int layer : {0, 1, 2})
        EXPECT_EQ(paintkit::visible_count(fx.draw({swords(5)}, 0, layer)), 0u) << layer;
    // Life 0.5: at 0.125 s the fade-out is already at 1 - smoothstep((0.125 + 0.3) / 0.8).
    const double fade = smoothstep(0.125 / 0.3) * (1 - smoothstep((0.125 + 0.3) / 0.8));
    const std::vector<Quad> ring = fx.draw({swords(0, 0.3f, 0.5f)}, 0.125, 0);
    ASSERT_FALSE(ring.empty());
    for (const Quad &q : ring) EXPECT_NEAR(q.a, 0.6 * fade, 1e-6) << q;
}

TEST_F(Kind29, TheSwordsFirstRowIsOneWhitePixelAtItsTip) {
    // Standing 0.25 s after its strike: the glyph's top-left cell at (px - 2, py - 14), its first row
    // "..w..".
    const std::vector<Quad> top = fx.draw({swords(1)}, 0.75, 1);
    const Vector2 p = point(0);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top[0], (Quad{std::floor(p.x - 2 + 2), std::floor(p.y - 14), 1, 1, 1, 1, 1, top[0].a, 0}));
}

} // namespace
