// Traps, meteors, kegs and flasks: each moment of their lives drawn through the method and, directly, as
// the calls that moment must make; plus where their sprites land.

#include "zone_test_kit.hpp"

#include <cmath>
#include <functional>
#include <limits>

using namespace godot;
using namespace zonetest;

namespace {

// Checks the canvas commands that the ZoneDraw methods issue for traps, meteors, kegs and flasks.
// In the first test each case calls methods by name through kit::call, then makes the expected
// calls directly on FxDraw, and the two logs must match. The second test reads sprites back from
// the log and checks place, frame and rotation. Some expected positions are literals worked out
// from POS, such as (100, 192), so they must change along with it.
const Vector2 POS(100, 200);
const Vector2 ONE(1, 1);
const Color WHITE(1, 1, 1, 1);
const Color HC(0.5f, 0.25f, 1.0f, 1.0f);

class ZoneSprites : public ZoneFixture {
protected:
    void SetUp() override {
        ZoneFixture::SetUp();
        link();
    }
};

TEST_F(ZoneSprites, EachMomentDrawsItsCalls) {
    oskel::FxDraw &f = efx();
    Object *e = expect_obj();
    const RID r = expect_ci;
    const int32_t trap = sprite("trap"), tail = sprite("meteor_tail"), rock = sprite("meteor_rock");
    const int32_t keg = sprite("keg_air"), flask = sprite("flask_air");
    // Offset of the rock from its target at spawn; it shrinks to zero at impact, and the tail
    // trails along the same direction.
    const Vector2 drop(40, -160);
    // The float angle of the fall (-40, 160), less a quarter turn.
    const double tail_rotation = double(std::atan2(160.0f, -40.0f)) - 1.5707963267948966;
    struct Case {
        const char *what;
        // Both run in the loop at the end and capture the locals above by reference.
        std::function<void()> draw, expect;
    };
    const Case cases[] = {
        {"an armed trap on the ground, idle frame by time and x",
         [&] { kit::call(zd, "trap_ground", item, Vector2(101, 200), true, 0.5, 0.8, 0.0); },
         [&] {
             // The 0.5 argument scales both layers: the shadow's alpha goes from 0.28 to 0.14 and
             // the sprite's from 1 to 0.5.
             f.px_disc(e, Vector2(101, 203), 11, 4, Color(0, 0, 0, 0.14f));
             // Idle frames advance 2.5 a second, so 0.8 s gives 2 and time alone would pick frame
             // 0; x = 101 makes it frame 1.
             f.blit_rot(r, trap, 1, Vector2(101, 196), Color(1, 1, 1, 0.5f), oskel::NO_HOT, 0, ONE);
         }},
        {"a shut trap has no ground layer",
         [&] { kit::call(zd, "trap_ground", item, POS, false, 1.0, 0.0, 0.0); }, [] {}},
        {"an armed trap is not shut", [&] { kit::call(zd, "trap_shut", item, POS, 1.0, true, 0.5, 0.0); },
         [] {}},
        {"snapping, 0.13 s in: frame 4",
         [&] { kit::call(zd, "trap_shut", item, POS, 1.0, false, 1.13, 1.0); },
         [&] {
             f.px_disc(e, POS + Vector2(0, 3), 11, 4, Color(0, 0, 0, 0.28f));
             f.blit_rot(r, trap, 4, POS + Vector2(0, -4), WHITE, oskel::NO_HOT, 0, ONE);
         }},
        {"snapped, 0.30 s in: frame 7", [&] { kit::call(zd, "trap_shut", item, POS, 1.0, false, 1.3, 1.0); },
         [&] {
             f.px_disc(e, POS + Vector2(0, 3), 11, 4, Color(0, 0, 0, 0.28f));
             f.blit_rot(r, trap, 7, POS + Vector2(0, -4), WHITE, oskel::NO_HOT, 0, ONE);
         }},
        {"before the snap time: frame 2, fading at life 0.175",
         [&] { kit::call(zd, "trap_shut", item, POS, 0.175, false, 0.5, 1.0); },
         [&] {
             // Life 0.175 halves the alpha of shadow and sprite alike, where life 1.0 leaves them
             // full.
             f.px_disc(e, POS + Vector2(0, 3), 11, 4, Color(0, 0, 0, 0.14f));
             f.blit_rot(r, trap, 2, POS + Vector2(0, -4), Color(1, 1, 1, 0.5f), oskel::NO_HOT, 0, ONE);
         }},
        {"the snap flash 0.2 s after the snap",
         [&] { kit::call(zd, "trap_glow", item, POS, 5.0, false, 1.2, 1.0, HC); },
         [&] {
             // 0.2 s is half of the 0.4 s flash, hence the ring's alpha of 0.5.
             f.px_ring(e, POS + Vector2(0, 1), 10.8, 5.4, Color(0.625f, 0.4375f, 1.0f, 0.5f), 1.0);
             f.glow_rid(r, Vector2(100, 195), 9, 7, Color(1.0f, 0.95f, 0.8f, 0.25f), 1.2);
         }},
        {"the snap flash is over after 0.4 s",
         [&] { kit::call(zd, "trap_glow", item, POS, 7.0, false, 1.5, 1.0, HC); }, [] {}},
        {"a meteor at spawn: the rock 40 right and 160 up",
         [&] { kit::call(zd, "meteor", item, POS, 2.0, 2.0, 0.25, 0); },
         [&] { f.blit_rot(r, rock, f.frame_at(rock, 0.25), POS + drop, WHITE, oskel::NO_HOT, 0, ONE); }},
        {"a meteor at impact: the rock on pos, its tail and glow",
         [&] {
             // No time is left of the 2.0 s, so the offset is zero. Pass 0 draws the rock, pass 1
             // the tail and glow, and the expected calls keep that order.
             kit::call(zd, "meteor", item, POS, 0.0, 2.0, 0.25, 0);
             kit::call(zd, "meteor", item, POS, 0.0, 2.0, 0.25, 1);
         },
         [&] {
             f.blit_rot(r, rock, f.frame_at(rock, 0.25), POS, WHITE, oskel::NO_HOT, 0, ONE);
             // The tail sits 22 px back up the line of the fall, whatever the height of the rock.
             f.blit_rot(r, tail, f.frame_at(tail, 0.25), POS + drop.normalized() * 22.0f,
                        Color(1.0f, 0.55f, 0.2f, 1.0f), oskel::AUTO_HOT, tail_rotation, ONE);
             f.glow_rid(r, POS, 9, 9, Color(1.0f, 0.6f, 0.25f, 0.65f), 0.25);
         }},
        {"a meteor's shadow at spawn: 3 x 1.5",
         [&] { kit::call(zd, "meteor_shadow", item, POS, 40.0, 2.0, 2.0); },
         [&] { f.px_disc(e, POS + Vector2(0, 2), 3, 1.5, Color(0, 0, 0, 0.12f)); }},
        {"a meteor of no lifetime is not drawn",
         [&] {
             // As a fraction of the lifetime these would be 0/0 and, in the next call, 1/0;
             // neither may reach the canvas.
             for (int pass : {0, 1}) kit::call(zd, "meteor", item, POS, 0.0, 0.0, 0.25, pass);
             kit::call(zd, "meteor", item, POS, 1.0, 0.0, 0.25, 0);
             kit::call(zd, "meteor_shadow", item, POS, 40.0, 0.0, 0.0);
             kit::call(zd, "meteor_shadow", item, POS, 40.0, 1.0, 0.0);
         },
         [] {}},
        {"a keg not yet dropping", [&] { kit::call(zd, "keg_ground", item, POS, 1.5, 1.4, 0.0); },
         [&] { f.px_disc(e, POS + Vector2(0, 2), 4, 2, Color(0, 0, 0, 0.12f)); }},
        {"a keg halfway down: the shadow only",
         // D = 1, k = 0.5, h = 112.5, g = 0.25
         [&] { kit::call(zd, "keg_ground", item, POS, 0.9, 1.4, 0.0); },
         [&] { f.px_disc(e, POS + Vector2(0, 2), 5.25, 2.625, Color(0, 0, 0, 0.17f)); }},
        {"a landed keg, fuse lit (14 life odd)",
         [&] { kit::call(zd, "keg_ground", item, POS, 0.25, 1.4, 0.35); },
         [&] {
             // The shadow grows with g as 4 + 5g by 2 + 2.5g, with alpha 0.12 + 0.2g. Landed means
             // g = 1; the halfway case above has g = 0.25 and so 5.25 x 2.625 at 0.17.
             f.px_disc(e, POS + Vector2(0, 2), 9, 4.5, Color(0, 0, 0, 0.32f));
             // 14 x 0.25 = 3.5 truncates to 3, which is odd, so the keg keeps its plain colour.
             f.blit_rot(r, keg, 3, Vector2(100, 192), WHITE, oskel::NO_HOT, 0, ONE);
         }},
        {"a landed keg, fuse dark (14 life even)",
         [&] { kit::call(zd, "keg_ground", item, POS, 0.15, 1.4, 0.5); },
         [&] {
             f.px_disc(e, POS + Vector2(0, 2), 9, 4.5, Color(0, 0, 0, 0.32f));
             // 14 x 0.15 = 2.1 truncates to 2, which is even, so the keg is tinted.
             f.blit_rot(r, keg, 1, Vector2(100, 192), Color(1.0f, 0.7f, 0.6f, 1.0f), oskel::NO_HOT, 0, ONE);
         }},
        {"a falling keg before the drop, both passes",
         [&] {
             // Pass 1 runs first here, so the glow comes before the sprite and streaks in the
             // expected calls too.
             kit::call(zd, "keg_air", item, POS, 1.5, 1.4, 0.0, 1);
             kit::call(zd, "keg_air", item, POS, 1.5, 1.4, 0.0, 0);
         },
         [&] {
             // 150 px of height plus the 8 px by which a landed keg also sits above pos. With 1.5
             // left of 1.4 the fall has not begun, and the height stays at its full 150.
             const Vector2 q = POS + Vector2(0, -158);
             f.glow_rid(r, q + Vector2(3, -9), 5, 5, Color(1.0f, 0.7f, 0.3f, 0.6f), 0.0);
             // The sway follows the elapsed time, here -0.1 s, which gives 0.35 x sin(-0.9), about
             // -0.27 radians.
             f.blit_rot(r, keg, 0, q, WHITE, oskel::NO_HOT, 0.35 * std::sin(9 * (1.4 - 1.5)), ONE);
             // Three streaks above the keg at x offsets -4, 0 and 4, with lengths 6, 9 and 12 and
             // alphas 0.35, 0.27 and 0.19.
             for (int i = 0; i < 3; i++) {
                 f.px_line(e, q + Vector2(4.0f * (i - 1), -10.0f - 2 * i),
                           q + Vector2(4.0f * (i - 1), -16.0f - 5 * i),
                           Color(1.0f, 0.9f, 0.7f, float(0.35 - 0.08 * i)), 1);
             }
         }},
        {"a falling keg past landing draws nothing",
         [&] {
             // After landing keg_ground draws the sprite, so a second one from here would double
             // the keg.
             for (int pass : {0, 1}) kit::call(zd, "keg_air", item, POS, 0.1, 1.4, 0.0, pass);
         },
         [] {}},
        {"a flask halfway: the shadow between from and to",
         [&] {
             kit::call(zd, "flask", item, POS, Vector2(0, 100), Vector2(60, 140), 0.275, 0.25, 0);
             kit::call(zd, "flask", item, POS, Vector2(0, 100), Vector2(60, 140), 0.275, 0.25, 1);
         },
         [&] {
             // The midpoint of from and to is (30, 120), and the shadow lies 2 px below it; the
             // flask itself is drawn at the position passed in.
             f.px_disc(e, Vector2(30, 122), 4, 1.8, Color(0, 0, 0, 0.25f));
             f.blit_rot(r, flask, 3, POS, WHITE, oskel::NO_HOT, 14 * 0.275, ONE);
             f.glow_rid(r, POS, 5, 5, Color(0.4f, 0.95f, 0.85f, 0.35f), 0.25);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a case would also be compared on the commands of the cases before it.
        clear_logs();
        c.draw();
        c.expect();
        EXPECT_TRUE(drew_expected());
    }
}

TEST_F(ZoneSprites, SpritesLandWhereTheHazardIs) {
    // The meteor's tail trails up and right of the rock, turned along the fall.
    kit::call(zd, "meteor", item, POS, 1.0, 2.0, 0.0, 1);
    // Hot blits are left out by default, so only the plain tail is counted.
    const std::vector<fxtest::Seen> tails = seen_named("meteor_tail");
    ASSERT_EQ(tails.size(), 1u);
    // Half the fall time has passed, and the offset left is 1 - 0.5 x 0.5 = 0.75 of the drop,
    // which puts the rock at (130, 80).
    const Vector2 rock = POS + Vector2(40, -160) * 0.75f;
    // Within a pixel: the blit turns about the whole pixel nearest to the tail's place.
    EXPECT_NEAR(tails[0].centre.x, rock.x + 5.3358f, 1.0);
    // The 22 px of trail split along (40, -160) into 5.3358 across and 21.3431 up.
    EXPECT_NEAR(tails[0].centre.y, rock.y - 21.3431f, 1.0);
    EXPECT_NEAR(tails[0].rotation, 0.2449787, 1e-6);

    // A trap's frame wraps for a negative time; a flask's spins with its flight.
    clear_logs();
    // x = 0 leaves the frame to time alone.
    kit::call(zd, "trap_ground", item, Vector2(0, 50), true, 1.0, -0.5, 0.0);
    kit::call(zd, "flask", item, POS, POS, POS, 0.1, -0.2, 0);
    const std::vector<fxtest::Seen> traps = seen_named("trap"), flasks = seen_named("flask_air");
    ASSERT_EQ(traps.size(), 1u);
    ASSERT_EQ(flasks.size(), 1u);
    EXPECT_EQ(traps[0].frame, 7) << "(int)(-1.25) rem 2 = -1, wrapped into 8 frames";
    EXPECT_EQ(flasks[0].frame, 2) << "(int)(-2.4) rem 4 = -2, wrapped";
    // The spin is 14 radians per unit of flight time: 14 x 0.1.
    EXPECT_NEAR(flasks[0].rotation, 1.4, 1e-6);
    EXPECT_EQ(flasks[0].centre, POS);
}

} // namespace
