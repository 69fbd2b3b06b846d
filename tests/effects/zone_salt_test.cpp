// Salt circles: the ground layer's shapes for one fully open circle, command for command; when the circle,
// its pulse ring, its tether and its crystals show; and the glow layer's fade.

#include "zone_test_kit.hpp"

#include <algorithm>
#include <cmath>

using namespace godot;
using namespace zonetest;

namespace {

constexpr double PI = 3.141592653589793;
const Color HC(0.5f, 0.25f, 1.0f, 1.0f);
const Vector2 POS(80, 60);

class ZoneSalt : public ZoneFixture {
protected:
    void SetUp() override {
        ZoneFixture::SetUp();
        link();
    }
    // A circle open for long enough (e = max_life - life > 0.22) whose breathing is at rest: with
    // max_life = pi and time 0 the sine term vanishes.
    void ground(double p_r, const Vector2 &p_hero, double p_time, double p_pulse, double p_life = 1.0,
                double p_max_life = PI, double p_a = 1.0) {
        kit::call(zd, "salt_ground", item, POS, p_hero, p_r, p_life, p_max_life, p_a, p_time, p_pulse, HC);
    }
    size_t multilines() { return fxtest::count_named(log(), fxtest::MULTILINE); }
};

// The salt colour of HC, 55% of the way to salt white.
Color salt_c1() {
    return Color(0.5f + (0.96f - 0.5f) * 0.55f, 0.25f + (0.97f - 0.25f) * 0.55f, 1.0f, 1.0f);
}

TEST_F(ZoneSalt, AnOpenCircleDrawsItsShapesInOrder) {
    // R = 40, pulse now (f = 1), the hero inside: no tether.
    ground(40, POS, 0.0, 0.0);
    const Color c1 = salt_c1();
    oskel::FxDraw &f = efx();
    Object *e = expect_obj();
    f.px_stipple(e, POS, 38.4, 21.12, Color(0.5f, 0.25f, 1.0f, 0.36f));
    f.px_stipple(e, POS, 20, 11, Color(0.96f, 0.97f, 1.0f, 0.26f));
    f.px_ring(e, POS, 41, 23, Color(0.05f, 0.04f, 0.1f, 0.55f), 1.0);
    f.px_ring(e, POS, 40, 22, Color(c1.r, c1.g, c1.b, 1.0f), 2.0);
    f.px_ring(e, POS, 38, 20.8, Color(0.5f, 0.25f, 1.0f, 0.75f), 1.0);
    f.rune_ring(e, POS, 28, 0.55, Color(c1.r, c1.g, c1.b, 0.85f), PI, 0.45, 8);
    const double ph = PI - 3;
    f.px_ring(e, POS, 40 * (0.2 + 0.78 * ph), 22 * (0.2 + 0.78 * ph),
              Color(0.5f, 0.25f, 1.0f, float((1 - ph) * 0.45)), 1.0);
    f.px_ring(e, POS, 20, 11, Color(0.96f, 0.97f, 1.0f, 0.9f), 2.0); // the pulse ring at half the radius
    for (int i = 0; i < 14; i++) {
        const double angle = 2 * PI * i / 14 + PI;
        const Vector2 p =
            POS + Vector2(float(40 * std::cos(angle)), float(22 * std::sin(angle))) + Vector2(0, -3);
        f.blit_rot(expect_ci, sprite("crystal"), i % 3, p, c1, Color(1, 1, 1, 1), 0, Vector2(1.25f, 1.25f));
    }
    EXPECT_TRUE(drew_expected());
    EXPECT_EQ(seen_named("crystal").size(), 14u);
    EXPECT_TRUE(named(RECT).empty());
}

TEST_F(ZoneSalt, TheCircleItsPulseAndItsCrystalsShowAsTheyShould) {
    struct Case {
        const char *what;
        double r, life, pulse;
        bool drawn;
        bool pulse_ring;
        size_t crystals;
    };
    const Case cases[] = {
        {"not yet opening (q < 0)", 40, 5.0, 0.0, false, false, 0},
        {"opened to exactly 3", 3, 1.0, -9.0, true, false, 6},
        {"opened to just below 3", 2.99, 1.0, -9.0, false, false, 0},
        {"a pulse 0.29 s ago", 40, 1.0, -0.29, true, true, 14},
        {"a pulse 0.3 s ago is gone", 40, 1.0, -0.3, true, false, 14},
        {"crystals at least 6", 8, 1.0, -9.0, true, false, 6},
        {"crystals at most 14", 200, 1.0, -9.0, true, false, 14},
        {"a pulse stamped ahead still shows", 40, 1.0, 0.5, true, true, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        ground(c.r, POS, 0.0, -9.0, c.life);
        const size_t without_pulse = multilines();
        clear_logs();
        ground(c.r, POS, 0.0, c.pulse, c.life);
        EXPECT_EQ(!log().empty(), c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(seen_named("crystal").size(), c.crystals);
        EXPECT_EQ(multilines(), without_pulse + (c.pulse_ring ? 1 : 0));
    }
}

TEST_F(ZoneSalt, TheTetherRunsFromAHeroOutsideToTheNearEdge) {
    struct Case {
        const char *what;
        Vector2 hero;
        double time;
        size_t min_motes, max_motes;
    };
    const Case cases[] = {
        {"hero inside", POS + Vector2(0, 10), 0.0, 0, 0},
        {"hero at 0.9 R (with the hero's offset)", POS + Vector2(36, -2), 0.0, 0, 0},
        {"hero 300 px away", POS + Vector2(300, -2), 0.0, 30, 30},
        {"hero 300 px away, motes moving", POS + Vector2(300, -2), 0.3, 29, 30},
        {"hero just outside", POS + Vector2(50, -2), 0.0, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        ground(40, c.hero, c.time, -9.0);
        std::vector<kit::CanvasCmd> rects = named(RECT);
        ASSERT_EQ(rects.size() % 3, 0u);
        const size_t motes = rects.size() / 3;
        EXPECT_GE(motes, c.min_motes);
        EXPECT_LE(motes, c.max_motes);
        if (motes == 0) continue;
        // The motes come after every FxDraw command.
        const std::vector<kit::CanvasCmd> &all = log();
        const size_t first_rect = size_t(
            std::find_if(all.begin(), all.end(), [](const kit::CanvasCmd &p) { return p.name == RECT; }) -
            all.begin());
        EXPECT_EQ(first_rect, all.size() - rects.size());
        // Each mote is a plus sign: 1, 3 and 1 pixels wide, stacked, centred on one pixel.
        float peak = 0;
        for (size_t m = 0; m < motes; m++) {
            const Rect2 top = rects[3 * m].args[0], mid = rects[3 * m + 1].args[0],
                        low = rects[3 * m + 2].args[0];
            EXPECT_EQ(top, Rect2(mid.position.x + 1, mid.position.y - 1, 1, 1));
            EXPECT_EQ(mid.size, Vector2(3, 1));
            EXPECT_EQ(low, Rect2(mid.position.x + 1, mid.position.y + 1, 1, 1));
            peak = std::max(peak, Color(rects[3 * m + 1].args[1]).a);
        }
        EXPECT_FLOAT_EQ(peak, 0.85f);
        // The alpha ramps in over the first fifth of the way: the first mote of the resting tether is at s =
        // 0.
        if (c.time == 0.0) {
            EXPECT_EQ(Color(rects[1].args[1]).a, 0.0f);
        }
        // The motes lie between the circle's near edge and the hero.
        for (size_t m = 0; m < motes; m++) {
            const float x = Rect2(rects[3 * m + 1].args[0]).position.x + 1;
            EXPECT_GE(x, POS.x + 39);
            EXPECT_LE(x, c.hero.x + 1);
        }
    }
}

TEST_F(ZoneSalt, TheGlowFadesOverTheLastThirdOfASecond) {
    struct Case {
        double life, time, pulse;
        float ring_alpha, orbit_alpha;
        size_t glows; // glow sprites, each with its hot layer
    };
    const Case cases[] = {
        {1.0, 0.0, -9.0, 0.55f, 0.55f, 8},
        {0.15, 0.0, -9.0, 0.275f, 0.275f, 8},
        {1.0, 0.0, 0.0, 0.95f, 0.55f, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.life);
        clear_logs();
        kit::call(zd, "salt_glow", item, POS, 40.0, c.life, PI, c.time, c.pulse, HC);
        const std::vector<fxtest::Seen> glows = seen();
        EXPECT_EQ(glows.size(), c.glows);
        EXPECT_NEAR(glows.front().col.a, c.orbit_alpha, 1e-6);
        const std::vector<kit::CanvasCmd> rings = named(fxtest::MULTILINE);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_NEAR(PackedColorArray(rings[0].args[1])[0].a, c.ring_alpha, 1e-6);
        // A quarter of the way to white.
        EXPECT_FLOAT_EQ(PackedColorArray(rings[0].args[1])[0].r, 0.625f);
    }
}

} // namespace
