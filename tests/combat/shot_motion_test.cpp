// SimShots.step as scripts call it, for the motion before the wall and hit stages: which shots a hero pass
// takes, the orbit and its launch, lobs (durations that give no finite progress too), the gun modifiers,
// homing, curve, range and return.

#include "sim_shots_test_kit.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace godot;
using namespace oskel;
using namespace shottest;
using crowdtest::near;

namespace {

// The expected values assume this step length wherever a test leaves Step::dt alone, so it must
// equal the kit's default dt.
constexpr double DT = 1.0 / 60.0;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The engine's rotate_toward, written from its definition: the shorter arc, at most delta.
double reference_rotate_toward(double p_from, double p_to, double p_delta) {
    // Doubling the remainder and wrapping once more folds the difference onto the shorter way
    // round. From 0 to 3π/2, d is 3π/2, 2d wraps to π, and diff becomes -π/2.
    const double d = std::fmod(p_to - p_from, Math::TAU);
    const double diff = std::fmod(2.0 * d, Math::TAU) - d;
    const double abs_diff = std::fabs(diff);
    // The upper bound stops the turn at the target angle instead of passing it. The lower bound is
    // never above zero, so a negative delta turns away, at most as far as the opposite direction.
    // The sign of diff picks the side.
    return p_from + std::clamp(p_delta, abs_diff - Math::PI, abs_diff) * (diff >= 0.0 ? 1.0 : -1.0);
}

TEST_F(SimShotsTest, APassStepsOnlyItsOwnHerosShots) {
    // With two heroes the valid owners are 0 and 1, so -1 and 5 both name nobody. The last shot
    // has a valid owner but is hostile, which must outweigh the owner and move it from pass 1 to
    // pass 0.
    const Array list =
        array({shot(dict({{"owner", -1}})), shot(dict({{"owner", 0}})), shot(dict({{"owner", 1}})),
               shot(dict({{"owner", 5}})), shot(dict({{"owner", 1}, {"hostile", true}}))});
    struct Case {
        int64_t pass;
        std::vector<bool> stepped;
    };
    const Case cases[] = {
        {-1, {true, true, true, true, true}},
        {0, {true, true, false, true, true}}, // no owner, owner out of range and hostile shots are pass 0's
        {1, {false, false, true, false, false}},
        {2, {false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        Step s;
        s.pass = c.pass;
        s.heroes = 2;
        step(list, s);
        for (int64_t i = 0; i < list.size(); ++i) {
            // The same list goes through all four passes, so a stamp left by an earlier pass must
            // not count. That works because the counter moves on with each step: the shot stamped
            // in pass 1 no longer matches in pass 2.
            EXPECT_EQ(record(list[i]).step_stamp == native_sim().get_step_counter(), c.stepped[size_t(i)])
                << "pass " << c.pass << ", shot " << i;
        }
    }
}

TEST_F(SimShotsTest, AnOrbitCirclesTheHeroAndLaunchesOnTheThirdStep) {
    const Variant target = enemy({Vector2(200, 108)});
    for (const bool with_target : {true, false}) {
        SCOPED_TRACE(with_target ? "toward the target" : "along the orbit angle");
        // An orbit_t of 0.04 falls to about 0.023, then 0.007, then below zero, so the third step
        // of 1/60 s is the one that launches.
        const Variant s = shot(dict({{"gun", true},
                                     {"orbit_t", 0.04},
                                     {"orbit_a", 0.3},
                                     {"speed0", 200.0},
                                     {"target", with_target ? target : Variant()}}));
        const Array list = array({s});
        double angle = 0.3;
        for (int n = 1; n <= 3; ++n) {
            const StepResult r = step(list);
            // The orbit turns at 6.5 radians per second, about 0.108 per step, and the launch step
            // still turns it. The launch direction without a target therefore uses the angle after
            // three turns, about 0.625.
            angle += 6.5 * DT;
            const ShotRecord &rec = record(s);
            EXPECT_NEAR(rec.orbit_a, angle, 1e-12);
            EXPECT_NEAR(rec.pos.distance_to(Vector2(100, 100)), 18.0f, 1e-4f);
            EXPECT_NEAR(rec.life, 1.0, 1e-12) << "an orbiting shot does not age away";
            EXPECT_TRUE(rec.special_motion);
            if (n < 3) {
                EXPECT_TRUE(r.events.empty());
                continue;
            }
            ASSERT_EQ(r.codes(), std::vector<int32_t>{ShotEvent::ORBIT_LAUNCH});
            EXPECT_TRUE(near(r.events[0].p1, rec.pos));
            // The shot is still on the 18 px circle in the launch step. Its origin is reset to
            // that point, so distance travelled counts from the launch and not from where the shot
            // was created.
            EXPECT_TRUE(near(rec.origin, rec.pos));
            EXPECT_NEAR(rec.vel.length(), 200.0f, 1e-3f);
            // The aim is the target's position raised by 8, which turns (200, 108) into (200,
            // 100).
            const Vector2 dir = with_target ? (Vector2(200, 100) - rec.pos).normalized()
                                            : Vector2(float(std::cos(angle)), float(std::sin(angle)));
            EXPECT_TRUE(near(rec.vel, dir * 200.0f, 1e-3f));
        }
    }
}

TEST_F(SimShotsTest, ALobArcsLandsAndNeverWritesNaN) {
    const Vector2 from(100, 100), to(200, 160);
    struct Case {
        bool sky;
        double lob_t, lob_dur; // lob_t before the step
        double z;              // after the step
        bool lands;
        const char *why;
    };
    // Times are given one step early: 0.25 - DT becomes 0.25 of 0.5, exactly halfway. A zero,
    // negative or NaN duration, or a NaN time, must count as finished, since dividing by it would
    // otherwise put NaN or a meaningless fraction into the position. A negative time is different:
    // it is a valid wait before the throw.
    const Case cases[] = {
        {false, 0.25 - DT, 0.5, 52.0, false, "halfway, thrown"},
        {true, 0.25 - DT, 0.5, 112.5, false, "halfway, from the sky"},
        {false, 0.5 - 2 * DT, 0.5, -1, false, "one step short"},
        {false, 0.5 - DT, 0.5, 0.0, true, "lands in the step that reaches the duration"},
        {false, 0.0, 0.0, 0.0, true, "zero duration"},
        {false, 0.0, -1.0, 0.0, true, "negative duration"},
        {false, 0.0, NaN, 0.0, true, "NaN duration"},
        {false, NaN, 0.5, 0.0, true, "NaN time"},
        {false, -1.0, 0.5, 9999.0, false, "not yet thrown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Variant s = shot(dict({{"gun", true},
                                     {"lob", true},
                                     {"sky", c.sky},
                                     {"lob_from", from},
                                     {"lob_to", to},
                                     {"lob_t", c.lob_t},
                                     {"lob_dur", c.lob_dur},
                                     {"pos", from},
                                     {"life", 0.1}}));
        const StepResult r = step(array({s}));
        const ShotRecord &rec = record(s);
        EXPECT_EQ(rec.life, 9.0);
        // A z of -1 in the table means the height is not compared.
        if (c.z >= 0) {
            EXPECT_NEAR(rec.z, c.z, 1e-9);
        }
        EXPECT_TRUE(std::isfinite(rec.z) && std::isfinite(rec.rot) && std::isfinite(rec.pos.x) &&
                    std::isfinite(rec.pos.y));
        // Comparing against a bool, not demanding an empty list, leaves room for the sky case,
        // which may report a randomly drawn SKY_LOB event without having landed.
        EXPECT_EQ(r.codes() == std::vector<int32_t>{ShotEvent::LOB_LANDED}, c.lands);
        if (c.lands) {
            EXPECT_TRUE(near(rec.pos, to, 1e-3f));
            EXPECT_TRUE(near(r.events[0].p1, rec.pos));
        }
    }
}

TEST_F(SimShotsTest, ASkyLobReportsItsDrawnPathOnTheEnginesDraws) {
    for (int64_t seed = 1; seed <= 12; ++seed) {
        UtilityFunctions::seed(seed);
        const bool expected = UtilityFunctions::randf() < 0.4;
        // Seeding again rewinds the generator, so the step sees the same number that was just used
        // for the prediction. Nothing between here and the step may draw from it, or the two would
        // disagree.
        UtilityFunctions::seed(seed);
        const Variant s = shot(dict({{"gun", true},
                                     {"lob", true},
                                     {"sky", true},
                                     {"lob_from", Vector2(0, 50)},
                                     {"lob_to", Vector2(100, 50)},
                                     {"pos", Vector2(0, 50)}}));
        const StepResult r = step(array({s}));
        ASSERT_EQ(r.codes() == std::vector<int32_t>{ShotEvent::SKY_LOB}, expected) << "seed " << seed;
        if (!expected) continue;
        const ShotRecord &rec = record(s);
        EXPECT_TRUE(near(r.events[0].p1, Vector2(0, 50)));
        // The drawn point is the ground position lifted by the height, hence y minus z. The
        // rotation follows this drawn path and not the path along the ground.
        EXPECT_TRUE(near(r.events[0].p2, Vector2(rec.pos.x, rec.pos.y - float(rec.z)), 1e-3f));
        EXPECT_NEAR(rec.rot, (r.events[0].p2 - r.events[0].p1).angle(), 1e-6);
    }
}

TEST_F(SimShotsTest, GunModifiersShapeTheFlight) {
    struct Case {
        const char *why;
        Dictionary fields;
        double dt;
        void (*check)(const ShotRecord &);
    };
    // Each case runs one step, so the results can be worked out by hand. A scale of 1 growing by 1
    // per second for 0.1 s gives 1.1, and four times that is the radius of 4.4. The acceleration
    // cap is 1.5 times speed0, where a missing launch speed counts as 1.
    const Case cases[] = {
        {"grow caps the scale at 3.2 and the radius at 12.8", dict({{"grow", 10.0}, {"sc", 3.0}}), 0.1,
         [](const ShotRecord &r) {
             // Uncapped, the scale would reach 3 + 10 * 0.1 = 4.
             EXPECT_EQ(r.sc, 3.2);
             EXPECT_EQ(r.r, 12.8);
         }},
        {"grow below the cap sets the radius from the scale", dict({{"grow", 1.0}, {"sc", 1.0}}), 0.1,
         [](const ShotRecord &r) { EXPECT_NEAR(r.r, 4.4, 1e-12); }},
        {"accel caps the speed at 1.5 launch speeds",
         dict({{"accel", 100.0}, {"speed0", 100.0}, {"vel", Vector2(100, 0)}}), 0.1,
         [](const ShotRecord &r) { EXPECT_NEAR(r.vel.length(), 150.0f, 1e-3f); }},
        {"accel of a shot without launch speed caps at 1.5", dict({{"accel", 100.0}, {"vel", Vector2(1, 0)}}),
         0.1, [](const ShotRecord &r) { EXPECT_NEAR(r.vel.length(), 1.5f, 1e-5f); }},
        {"a mine keeps 0.02^dt of its speed and holds its trail at -1",
         dict({{"mine", 1.0}, {"vel", Vector2(100, 0)}, {"trail", 0.5}}), 0.1,
         [](const ShotRecord &r) {
             EXPECT_NEAR(r.vel.x, 100.0 * std::pow(0.02, 0.1), 1e-3);
             EXPECT_EQ(r.trail, -1.0);
         }},
        {"seeking running out starts homing at 5", dict({{"seek_t", 0.01}}), DT,
         [](const ShotRecord &r) { EXPECT_EQ(r.home, 5.0); }},
        {"seeking still running", dict({{"seek_t", 0.5}}), DT,
         [](const ShotRecord &r) { EXPECT_EQ(r.home, 0.0); }},
        {"wave displaces sideways by w - wave_off",
         dict({{"wave", 4.0}, {"wave_off", 1.0}, {"vel", Vector2(100, 0)}}), 0.1,
         [](const ShotRecord &r) {
             // Here w is about 3.565, so the shot shifts sideways by about 2.565. Storing w in
             // wave_off makes the next step apply just the difference, which keeps the shot
             // swinging around its line instead of drifting off it.
             const double w = 4.0 * std::sin(11.0 * 0.1);
             EXPECT_NEAR(r.pos.y, -(w - 1.0), 1e-5);
             EXPECT_NEAR(r.pos.x, 10.0, 1e-5) << "the move is along the unchanged velocity";
             EXPECT_EQ(r.wave_off, w);
         }},
        {"wave skips a shot at rest", dict({{"wave", 4.0}}), 0.1,
         [](const ShotRecord &r) {
             // A shot at rest has no sideways direction, so neither the position nor the stored
             // offset may change.
             EXPECT_EQ(r.wave_off, 0.0);
             EXPECT_TRUE(near(r.pos, Vector2(0, 0)));
         }},
        {"curve turns the velocity", dict({{"curve", 1.0}, {"vel", Vector2(100, 0)}}), 0.1,
         [](const ShotRecord &r) { EXPECT_TRUE(near(r.vel, Vector2(100, 0).rotated(0.1f), 1e-3f)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Copies of a Dictionary share their contents, so the fields are duplicated before "gun"
        // is added to keep the case table unchanged.
        Dictionary fields = c.fields.duplicate();
        fields["gun"] = true;
        const Variant s = shot(fields);
        Step st;
        st.dt = c.dt;
        step(array({s}), st);
        c.check(record(s));
    }
}

TEST_F(SimShotsTest, DrillAndPullActEveryTick) {
    const Variant foe = enemy({Vector2(500, 500)});
    // The 0.01 s left on drill_t runs out within this step, which empties the hit list and sets
    // the timer back to 0.2, so foes already struck can be struck again.
    const Variant s = shot(dict({{"gun", true}, {"drill", true}, {"drill_t", 0.01}, {"pull", true}}));
    Dictionary hit = kit::get(s, "hit");
    hit[foe] = true;
    const StepResult r = step(array({s}));
    EXPECT_TRUE(hit.is_empty()) << "emptied in place: the script's copy sees it";
    EXPECT_EQ(record(s).drill_t, 0.2);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events[0].code, ShotEvent::PULL);
    EXPECT_TRUE(near(r.events[0].p1, Vector2(0, 0)) && near(r.events[0].p2, Vector2(0, 0)));
}

TEST_F(SimShotsTest, HomingTurnsTowardItsAimAtMostHomeTimesDt) {
    const Variant live = enemy({Vector2(50, 58)});
    // The fourth value marks the enemy as dead and, in the next line, the fifth marks it as
    // hidden. Both stand where the live one does, so a missing turn can come from the flag alone.
    const Variant dead = enemy({Vector2(50, 58), 8, 0, true});
    const Variant hidden = enemy({Vector2(50, 58), 8, 0, false, true});
    struct Case {
        const char *why;
        Dictionary fields;
        Vector2 aim; // (0, 0): no turn
        PackedVector2Array chests;
    };
    // The far chest comes first, so taking the first entry would fail. The nearer one is listed
    // twice to show that a tie does no harm.
    PackedVector2Array chests;
    chests.push_back(Vector2(300, 300));
    chests.push_back(Vector2(-20, 62)); // nearer: aim (-20, 50)
    chests.push_back(Vector2(-20, 62));
    const Case cases[] = {
        {"toward a live target, raised by 8", dict({{"target", live}}), Vector2(50, 50), {}},
        {"a dead target gives no turn", dict({{"target", dead}}), Vector2(), {}},
        {"a hidden target gives no turn", dict({{"target", hidden}}), Vector2(), {}},
        {"a target that is no EnemyRef gives no turn", dict({{"target", make_ref()}}), Vector2(), {}},
        {"hostile: the nearest chest, raised by 12", dict({{"hostile", true}}), Vector2(-20, 50), chests},
        {"hostile without chests: the hero's position, raised",
         dict({{"hostile", true}}),
         Vector2(100, 88),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Dictionary fields = c.fields.duplicate();
        fields["home"] = 2.0;
        fields["vel"] = Vector2(100, 0);
        const Variant s = shot(fields);
        Step st;
        st.chests = c.chests;
        step(array({s}), st);
        const Vector2 vel = record(s).vel;
        if (c.aim == Vector2()) {
            EXPECT_TRUE(near(vel, Vector2(100, 0)));
            continue;
        }
        // The shot starts at (0, 0) heading along +x, so its angle is 0 and the aim's angle is the
        // wanted heading. For the live target that is π/4, far more than the 1/30 radian allowed,
        // so the turn is cut short while the speed stays 100.
        const double angle = reference_rotate_toward(0.0, double(c.aim.angle()), 2.0 * DT);
        EXPECT_TRUE(near(vel, Vector2(float(std::cos(angle)), float(std::sin(angle))) * 100.0f, 1e-3f));
    }
}

TEST_F(SimShotsTest, RangeTurnsTheShotBackAndItArrivesAtTheHero) {
    const Variant foe = enemy({Vector2(500, 500)});
    // The shot is already 60 px from its origin with a range of 50, so this step must turn it
    // back.
    const Variant out = shot(dict({{"range", 50.0},
                                   {"pos", Vector2(160, 100)},
                                   {"origin", Vector2(100, 100)},
                                   {"vel", Vector2(100, 0)}}));
    Dictionary hit = kit::get(out, "hit");
    hit[foe] = true;
    const Variant close = shot(dict({{"back", true}, {"pos", Vector2(105, 100)}}));
    const Variant far = shot(dict({{"back", true}, {"pos", Vector2(150, 100)}}));
    step(array({out, close, far}));

    EXPECT_TRUE(record(out).back);
    // The list is emptied in place as the shot turns, so the script's handle sees it and foes
    // struck on the way out can be struck again on the way back. Steering toward the hero already
    // begins in this same step.
    EXPECT_TRUE(hit.is_empty());
    // k = 6 dt = 0.1 of the swing toward the hero at 160 px/s: (100, 0) + ((-160, 0) - (100, 0)) * 0.1.
    EXPECT_TRUE(near(record(out).vel, Vector2(74, 0), 1e-3f));
    EXPECT_EQ(record(close).life, 0.0) << "within 10 px of the hero";
    // At 50 px from the hero this returning shot has not arrived, so it merely ages by one step.
    EXPECT_NEAR(record(far).life, 1.0 - DT, 1e-12);
}

} // namespace
