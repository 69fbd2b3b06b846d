// Thorn auras, spray cones and eruptions: the FxDraw calls each issues, compared with the same calls made
// directly, and what a viewer notices in the log (counts, frames, turns, mirrored thorns, hot strips).

#include "arsenal_test_kit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace godot;
using namespace arsenaltest;

namespace {

// Draws thorn rings, spray cones and eruptions by calling the bound methods by name into one
// canvas item, then repeats the drawing by hand on fx_native into a second one. The geometry is
// worked out again here from literal numbers, so a changed constant, colour or draw order shows up
// as a log mismatch. Further checks read the sprites back through seen_named, where a blit and its
// hot layer are separate entries. The fixture links the painter before each test, and the logs are
// cleared between cases because commands pile up in them.
constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;
// Zero alpha means no hot layer: the ground ring passes this for 9 of its 13 thorns and the log
// then holds just 4 hot entries.
const Color NO_HOT(0, 0, 0, 0);

class ArsenalAuras : public ArsenalFixture {
protected:
    void SetUp() override {
        ArsenalFixture::SetUp();
        link();
    }
    // Hot layers are left out because seen_named defaults to p_hot = false, so a thorn with an
    // accent still counts once.
    size_t thorns() const { return seen_named("thorn").size(); }
};

TEST_F(ArsenalAuras, RingSizesFollowTheRadiusWithinTheirBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        bool ground;
        double r;
        size_t thorns;
    };
    // The aura counts fit TAU * r / 12 truncated, then held to 8..20: r 30 gives 15.7, so 15. The
    // two rings differ on a huge radius: the aura falls to its lower bound, the ground ring goes
    // to its upper one.
    const Case cases[] = {
        {"aura r 10: 5 raised to 8", false, 10, 8},
        {"aura r 100: 52 capped at 20", false, 100, 20},
        {"aura r 1e30: outside int32", false, 1e30, 8},
        {"aura r -1e30", false, -1e30, 8},
        {"aura NaN", false, nan, 8},
        {"aura r 30: 15", false, 30, 15},
        {"ground r 200: 22", true, 200, 22},
        {"ground r 1e30: saturated, capped", true, 1e30, 22},
        {"ground NaN", true, nan, 8},
        {"ground r 30: 17", true, 30, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        if (c.ground) {
            kit::call(ad, "aura_ground", item, Vector2(60, 50), c.r, 0.0, false, 0.0);
        } else {
            // The 0 after the item is the pass that draws thorns; aura_ground takes no such
            // argument.
            kit::call(ad, "aura", item, 0, Vector2(60, 50), c.r, 0.0, false, 0.0);
        }
        EXPECT_EQ(thorns(), c.thorns);
    }
}

TEST_F(ArsenalAuras, StandingAuraThornsThenGlowsOnEvenThorns) {
    const Vector2 hero(60, 50);
    const double r = 18, angle = 0.4, time = 0.55; // n = trunc(9.42) = 9, frame counter 3
    for (bool crown : {false, true}) {
        SCOPED_TRACE(crown);
        const Color c = crown ? Color(0.92f, 0.32f, 0.4f, 1.0f) : Color(0.48f, 0.88f, 0.28f, 1.0f);
        const Color h3 = crown ? Color(1.0f, 0.75f, 0.8f, 1.0f) : Color(0.85f, 1.0f, 0.6f, 1.0f);
        clear_logs();
        kit::call(ad, "aura", item, 0, hero, r, angle, crown, time);
        for (int i = 0; i < 9; i++) {
            const double a = TAU * i / 9 + angle;
            // The ring's centre is the hero raised by 6, and its height is squashed to 0.62.
            // Thorns stand 5 higher still, while the glows of pass 1 sit on the ring itself.
            const Vector2 p = Vector2(60, 44) +
                              Vector2(float(std::cos(a) * r), float(0.62 * std::sin(a) * r)) + Vector2(0, -5);
            // Adding PI / 2 to the ring angle turns each thorn along with its place on the ring;
            // the scale of -1 in x does the mirroring.
            fx_native->blit_rot(expect_ci, sprite("thorn"), (i + 3) % 3, p, c, i % 3 == 0 ? h3 : NO_HOT,
                                a + PI / 2, i % 2 ? Vector2(-1, 1) : Vector2(1, 1));
        }
        EXPECT_TRUE(same_log(log(), expected()));
        const std::vector<Seen> hot = seen_named("thorn", true);
        ASSERT_EQ(hot.size(), 3u) << "i = 0, 3, 6";
        EXPECT_EQ(hot[0].col, h3);
        EXPECT_TRUE(seen_named("thorn")[1].mirrored) << "odd thorns are mirrored";
        EXPECT_FALSE(seen_named("thorn")[2].mirrored);

        clear_logs();
        kit::call(ad, "aura", item, 1, hero, r, angle, crown, time);
        // Nine is odd, so thorns 8 and 0 are neighbours and both glow. The 0.2 * i shifts the time
        // of each glow so that they don't pulse together.
        for (int i = 0; i < 9; i += 2) {
            const double a = TAU * i / 9 + angle;
            fx_native->glow_rid(
                expect_ci, Vector2(60, 44) + Vector2(float(std::cos(a) * r), float(0.62 * std::sin(a) * r)),
                5, 5, Color(c.r, c.g, c.b, 0.45f), time + 0.2 * i);
        }
        EXPECT_TRUE(same_log(log(), expected()));
        EXPECT_EQ(seen_named("glow_4").size(), 5u) << "glows for i = 0, 2, 4, 6, 8";
    }
}

TEST_F(ArsenalAuras, GroundAuraFramesAndAccents) {
    const Vector2 hero(60, 50);
    for (double time : {0.4, -0.4}) {
        SCOPED_TRACE(time);
        clear_logs();
        kit::call(ad, "aura_ground", item, hero, 24.0, 0.1, true, time);
        const int l = int(6 * time); // 2 or -2: negative frames are handed on for FxDraw to wrap
        // Radius 24 gives 13 thorns. Unlike the standing aura, this ring is centred on the hero's
        // own position and its thorns are not turned.
        for (int i = 0; i < 13; i++) {
            const double a = TAU * i / 13 + 0.1;
            const Vector2 p = hero + Vector2(float(std::cos(a)), float(0.55 * std::sin(a))) * 24.0f;
            fx_native->blit_rot(expect_ci, sprite("thorn"), (l + i) % 3, Vector2(p.x, p.y - 4),
                                Color(0.78f, 0.28f, 0.34f, 1.0f),
                                i % 4 == 0 ? Color(1.0f, 0.92f, 0.7f, 0.8f) : NO_HOT, 0,
                                i % 2 ? Vector2(-1, 1) : Vector2(1, 1));
        }
        EXPECT_TRUE(same_log(log(), expected()));
        const std::vector<Seen> plain = seen_named("thorn");
        ASSERT_EQ(plain.size(), 13u);
        // For time -0.4 the first frame handed on is -2 % 3, which stays -2 in C++ and wraps to 1;
        // the next is -1 and wraps to 2.
        EXPECT_EQ(plain[0].frame, time > 0 ? 2 : 1);
        EXPECT_EQ(plain[1].frame, time > 0 ? 0 : 2);
        EXPECT_EQ(seen_named("thorn", true).size(), 4u) << "i = 0, 4, 8, 12";
    }
}

TEST_F(ArsenalAuras, ConePiecesMistAndMuzzleStar) {
    const Vector2 pos(40, 50), dir(0.6f, 0.8f);
    // The odd alphas are deliberate probes: those of body and hot must give way to the fade, and
    // mist's 0.6 becomes 0.55 in the billows but reaches the star unchanged.
    const Color body(0.5f, 0.8f, 1.0f, 0.1f), hot(1.0f, 1.0f, 0.9f, 0.2f), mist(0.8f, 0.9f, 1.0f, 0.6f);
    struct Case {
        double half, k;
        bool glacier;
        size_t pieces;
        bool star;
    };
    // Half angles 3.14 and 3.13 lie on either side of the full-circle limit, PI - 0.01. At k 0.1
    // the odd pieces have not started, which leaves i = 0, 2, 4, 6, 8.
    const Case cases[] = {
        {3.14, 0.5, false, 14, false}, {3.13, 0.5, false, 9, false}, {0.5, 0.1, false, 5, true},
        {0.5, 0.1, true, 5, true},     {0.7, 0.4, true, 9, false},   {0.7, 0.9, false, 9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "half " << c.half << " k " << c.k << " glacier " << c.glacier);
        clear_logs();
        kit::call(ad, "cone", item, pos, 30.0, c.k, dir, c.half, 2.0, c.glacier, body, hot, mist);
        const int n = c.half >= 3.1315926535897933 ? 14 : 9;
        const float a0 = std::atan2(dir.y, dir.x);
        for (int i = 0; i < n; i++) {
            // Odd pieces start at k = 0.12 and are rescaled to still end at t = 1: k 0.5 gives
            // them t = 0.38 / 0.88 = 0.43.
            const double start = i % 2 ? 0.12 : 0.0;
            if (c.k < start) continue;
            const double t = std::clamp(i % 2 ? (c.k - 0.12) / 0.88 : c.k, 0.0, 1.0);
            // Fixed fractions of i replace random numbers, so the spread repeats from frame to
            // frame. For i = 0, g is 0.26 and the angle is -0.48 of the half angle.
            const double g = std::fmod(0.618 * i + 0.26, 1.0), h = std::fmod(7.3 * g, 1.0);
            const float a = float((2 * g - 1) * c.half + a0);
            // A piece starts 4.5 px out (0.15 of 30) and ends between 27 and 34.5 px, depending on
            // h.
            const Vector2 p =
                pos + Vector2(std::cos(a), std::sin(a)) * float(((0.25 * h + 0.75) * t + 0.15) * 30);
            const float al = float(t < 0.7 ? 1 : (1 - t) / 0.3);
            const Color col(body.r, body.g, body.b, al), hc(hot.r, hot.g, hot.b, al);
            if (c.glacier) {
                // Crystals stay upright and hold frame 2 from t = 0.5 on; shards turn to their
                // flight angle and flicker between frames 0 and 1.
                fx_native->blit_rot(expect_ci, sprite("crystal"), std::min(int(4 * t), 2), p, col, hc, 0,
                                    Vector2(1, 1));
            } else {
                fx_native->blit_rot(expect_ci, sprite("shard"), int(8 * t + i) % 3 == 0 ? 1 : 0, p, col, hc,
                                    a, Vector2(1, 1));
            }
        }
        // The four puffs lie at -0.75, -0.25, 0.25 and 0.75 of a cone narrowed to 0.7. They come
        // after the pieces, and the log comparison depends on that order.
        for (int j = 0; j < 4; j++) {
            const double a = ((j + 0.5) * 0.5 - 1) * c.half * 0.7 + a0;
            fx_native->billow(expect_node,
                              pos + Vector2(float(std::cos(a)), float(std::sin(a))) *
                                        float(30 * (0.45 * c.k + 0.2)),
                              3 * c.k + 4, Color(mist.r, mist.g, mist.b, 0.55f), c.k, j % 2 == 0);
        }
        // Stopping at k = 0.25 keeps int(12 * k) within 0..2, the three frames of the directed
        // star.
        if (c.k < 0.25) fx_native->star(expect_node, pos + 4 * dir, 6, mist, int(12 * c.k), false, dir);
        EXPECT_TRUE(same_log(log(), expected()));

        const std::vector<Seen> pieces = seen_named(c.glacier ? "crystal" : "shard");
        EXPECT_EQ(pieces.size(), c.pieces);
        for (const Seen &s : pieces) EXPECT_FLOAT_EQ(s.col.r, 0.5f);
        EXPECT_EQ(seen_named("star_dir").size(), c.star ? 1u : 0u);
        if (c.star) {
            EXPECT_EQ(seen_named("star_dir")[0].frame, 1);
        }
        if (c.glacier && c.k == 0.4) {
            EXPECT_EQ(pieces[0].frame, 1) << "trunc(4 x 0.4)";
        }
        if (!c.glacier && c.k == 0.9) {
            EXPECT_LT(pieces[0].col.a, 1.0f) << "fading past t = 0.7";
        }
    }
}

TEST_F(ArsenalAuras, EruptionLiftsTheMainThornAboveItsRing) {
    const Vector2 pos(60, 60);
    const Color c1(0.5f, 0.8f, 0.3f, 1.0f), hot(1.0f, 0.9f, 0.6f, 1.0f);
    kit::call(ad, "erupt", item, pos, 30.0, 0.5, 3, c1, hot);
    // The sine is 1 at k = 0.5, so the main thorn is at its full height of 22.
    const double lift = 22 * std::sin(0.5 * PI);
    fx_native->blit_rot(expect_ci, sprite("thorn"), 1, pos - Vector2(0, float(lift)), c1, hot, 0,
                        Vector2(1, 1));
    // Radius 30 gives trunc(6.67) = 6 ring thorns, turned by the argument 3. They rise by 0.7 of
    // the lift, 15.4 px, and lean outwards by up to 0.4 radians.
    for (int i = 0; i < 6; i++) {
        const double a = TAU * i / 6 + 3;
        fx_native->blit_rot(
            expect_ci, sprite("thorn"), (1 + i) % 3,
            pos + Vector2(float(0.55 * 30 * std::cos(a)), float(0.3 * 30 * std::sin(a) - 0.7 * lift)), c1,
            hot, 0.4 * std::cos(a), i % 2 == 0 ? Vector2(-1, 1) : Vector2(1, 1));
    }
    EXPECT_TRUE(same_log(log(), expected()));
    const std::vector<Seen> t = seen_named("thorn");
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].frame, 1);
    EXPECT_NEAR(t[0].centre.y, 60 - 22, 1.0);
    // Entry 0 is the main thorn, drawn first, so t[1] is ring thorn i = 0.
    EXPECT_EQ(t[1].frame, 1) << "C = trunc(2 x 0.5) = 1";
    EXPECT_EQ(t[2].frame, 2);
    EXPECT_TRUE(t[1].mirrored) << "even ring thorns are mirrored";
    EXPECT_FALSE(t[2].mirrored);

    // Ring counts: r / 4.5 clamped to 5..14, NaN giving the lower bound.
    const double counts[][2] = {{10, 5}, {45, 10}, {1000, 14}, {std::numeric_limits<double>::quiet_NaN(), 5}};
    for (const auto &row : counts) {
        clear_logs();
        kit::call(ad, "erupt", item, pos, row[0], 0.2, 0, c1, hot);
        // The extra one is the main thorn, which the ring count leaves out.
        EXPECT_EQ(thorns(), size_t(row[1]) + 1) << row[0];
    }
}

} // namespace
