// Bells: the wind-up and ring-out of the ground layer, the bell's swing, rows and lip, its bounded counts,
// and the strike flash of the glow layer.

#include "zone_test_kit.hpp"

#include <chrono>
#include <cmath>

using namespace godot;
using namespace zonetest;

namespace {

const Vector2 POS(80, 60);
const Vector2 HERO(100, 200);
// The bell's phases are set through the time to the strike s = e - delay - wind.
constexpr double WIND = 0.5, DELAY = 0.2, MAX_LIFE = 5.0;

double life_at(double p_s, double p_wind) {
    return MAX_LIFE - (p_s + DELAY + p_wind);
}

class ZoneBells : public ZoneFixture {
protected:
    void SetUp() override {
        ZoneFixture::SetUp();
        link();
    }
    void ground(double p_s, int p_lvl, double p_wind = WIND, double p_time = 0.0) {
        kit::call(zd, "bell_ground", item, POS, HERO, 40.0, life_at(p_s, p_wind), MAX_LIFE, 1.0, p_time,
                  p_wind, DELAY, p_lvl, 0);
    }
    void bell(double p_s, int p_lvl, double p_wind = WIND) {
        kit::call(zd, "bell_bell", item, HERO, life_at(p_s, p_wind), MAX_LIFE, 1.0, p_wind, DELAY, p_lvl);
    }
    void glow(double p_s, int p_lvl, double p_wind = WIND) {
        kit::call(zd, "bell_glow", item, POS, HERO, 40.0, life_at(p_s, p_wind), MAX_LIFE, 0.0, p_wind, DELAY,
                  p_lvl);
    }

    // The bell's outline rects (3 high, one per row) and its body rows (1 high, the first rect of each row).
    std::vector<Rect2> outline() {
        std::vector<Rect2> out;
        for (const kit::CanvasCmd &cmd : named(RECT)) {
            const Rect2 r = cmd.args[0];
            if (r.size.y == 3) out.push_back(r);
        }
        return out;
    }
};

TEST_F(ZoneBells, TheGroundRingWindsUpAroundTheHeroAndRingsOutAtThePos) {
    // The wind-up, command for command, halfway through: t = 0.5, u = 0.35, v = 0.55.
    ground(-0.25, 1, WIND, 2.0);
    efx().px_ring(expect_obj(), HERO, 0.35 * 40, 0.55 * 0.35 * 40, Color(1.0f, 0.8f, 0.34f, 0.55f), 1.0);
    efx().rune_ring(expect_obj(), HERO, 0.9 * 0.35 * 40, 0.55, Color(1.0f, 0.95f, 0.74f, 0.7f), 2.0, 2.0, 6);
    EXPECT_TRUE(drew_expected());

    // Still in the delay: the widest, faintest ring.
    clear_logs();
    ground(-WIND - 0.1, 1, WIND, 2.0);
    efx().px_ring(expect_obj(), HERO, 20, 11, Color(1.0f, 0.8f, 0.34f, 0.3f), 1.0);
    efx().rune_ring(expect_obj(), HERO, 18, 0.55, Color(1.0f, 0.95f, 0.74f, 0.5f), 2.0, 2.0, 6);
    EXPECT_TRUE(drew_expected());

    // No wind-up: nothing before the strike.
    clear_logs();
    ground(-0.1, 1, 0.0);
    EXPECT_TRUE(log().empty());

    // From the strike on the ring sits on pos; its spokes are 2 lvl + 10.
    for (int lvl : {0, 3}) {
        clear_logs();
        ground(0.2, lvl);
        const size_t lines = fxtest::count_named(log(), fxtest::MULTILINE);
        EXPECT_EQ(lines, 4u + size_t(2 * lvl + 10)) << "stipple, three rings and the spokes";
    }

    // 0.45 s after the strike and later, the calls are still made, at alpha 0.
    for (double s : {0.5, 2.0}) {
        clear_logs();
        ground(s, 1);
        EXPECT_FALSE(log().empty());
        for (const kit::CanvasCmd &cmd : named(fxtest::MULTILINE)) {
            for (const Color &c : PackedColorArray(cmd.args[1])) EXPECT_EQ(c.a, 0.0f);
        }
    }
}

TEST_F(ZoneBells, TheBellSwingsThroughItsPhases) {
    // The crown B hangs a rope length (12 at level 0) below the pivot (100, 122), turned by the swing angle;
    // the first outline row lies just above it.
    struct Case {
        const char *what;
        double s;
        Vector2 crown;
        size_t rows;
    };
    const Case cases[] = {
        {"in the delay: unswung at scale 0.55", -WIND - 0.1, Vector2(100, 134), 8},
        {"wound up halfway: -0.6375 rad", -0.25, Vector2(93, 132), 14},
        {"wound up fully: -0.85 rad", -1e-9, Vector2(91, 130), 14},
        {"mid swing, s = 0.03: -0.075 rad", 0.03, Vector2(99, 134), 14},
        {"the far side, s = 0.06: 0.7 rad", 0.06, Vector2(108, 131), 14},
        {"rung out", 3.0, Vector2(100, 134), 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        bell(c.s, 0);
        const std::vector<Rect2> rows = outline();
        ASSERT_EQ(rows.size(), c.rows);
        const Rect2 first = rows.front();
        EXPECT_EQ(first.position.y + 1, c.crown.y);
        EXPECT_EQ(first.position.x + std::floor((first.size.x) / 2), c.crown.x);
    }
    // No wind at all: unswung at scale 0.55 before the strike.
    clear_logs();
    bell(-0.1, 0, 0.0);
    EXPECT_EQ(outline().size(), 8u);
}

TEST_F(ZoneBells, TheBellsRowsFollowItsProfile) {
    struct Case {
        int lvl;
        std::vector<float> widths;
        int lip;
    };
    const Case cases[] = {
        {0, {3, 5, 6, 8, 9, 9, 9, 10, 10, 11, 12, 14, 15, 16}, 11},
        {3, {4, 4, 6, 9, 11, 11, 13, 13, 13, 14, 14, 14, 14, 15, 16, 16, 19, 21, 23, 23}, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lvl);
        clear_logs();
        bell(3.0, c.lvl);
        const std::vector<Rect2> rows = outline();
        ASSERT_EQ(rows.size(), c.widths.size());
        for (size_t i = 0; i < rows.size(); i++) EXPECT_EQ(rows[i].size.x - 2, c.widths[i]) << "row " << i;
        // The lip row is drawn twice over, the second time in pale gold.
        int lip = -1;
        for (const kit::CanvasCmd &cmd : named(RECT)) {
            const Color col = cmd.args[1];
            if (col.a == 0.9f && col.r == 1.0f)
                lip = int(Rect2(cmd.args[0]).position.y - rows.front().position.y - 1);
        }
        EXPECT_EQ(lip, c.lip);
    }

    // Below level -8 the bell has no rows: the rope (two lines), the hook and the clapper only.
    for (int lvl : {-8, -100}) {
        clear_logs();
        bell(3.0, lvl);
        EXPECT_EQ(named(RECT).size(), 4u);
        EXPECT_EQ(fxtest::count_named(log(), fxtest::MULTILINE), 2u);
    }
}

TEST_F(ZoneBells, AWildLevelStaysBounded) {
    for (int lvl : {INT32_MAX, INT32_MIN, 1 << 24}) {
        SCOPED_TRACE(lvl);
        const auto start = std::chrono::steady_clock::now();
        clear_logs();
        ground(0.2, lvl);
        bell(3.0, lvl);
        glow(0.05, lvl);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        EXPECT_LE(log().size(), size_t(6 * 4096 + 64));
    }
}

TEST_F(ZoneBells, TheStrikeFlashesAtTheBellAndRingsOverTheGround) {
    struct Case {
        double s;
        bool flash;
        int star_frame;
        bool ring;
    };
    const Case cases[] = {
        {0.001, true, 0, true}, {0.1, true, 2, true}, {0.2, false, -1, true}, {0.5, false, -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        clear_logs();
        glow(c.s, 0);
        const std::vector<fxtest::Seen> stars = seen_named("starx_8");
        ASSERT_EQ(stars.size(), c.flash ? 1u : 0u);
        EXPECT_EQ(seen_named("glow_16").size(), c.flash ? 1u : 0u) << "the flash glow, radius 14";
        if (c.flash) {
            EXPECT_EQ(stars[0].frame, c.star_frame);
            EXPECT_EQ(stars[0].centre, HERO + Vector2(0, -44));
        }
        EXPECT_EQ(fxtest::count_named(log(), fxtest::MULTILINE), c.ring ? 1u : 0u);
    }
    // The wind-up glow above the hero, and none without a wind-up.
    clear_logs();
    glow(-0.25, 0);
    EXPECT_EQ(seen_named("glow_4").size(), 1u);
    clear_logs();
    glow(-0.25, 0, 0.0);
    EXPECT_TRUE(log().empty());
}

} // namespace
