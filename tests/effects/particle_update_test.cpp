// update: expiry and culling, the motion terms against a float32 reference, landing (bounce or rest) and the
// recount of the pool's counters.

#include "particle_test_kit.hpp"

#include "frame/prof_zones.hpp"

#include <godot_cpp/variant/array.hpp>

#include <cmath>
#include <limits>

using namespace godot;
using namespace ptest;

namespace {

using ParticleUpdateTest = ParticleTest;

// Each case places its particle between two others that always survive, at (1, 1) and (2, 2), so
// the front and back checks show that removing the middle one doesn't reorder its neighbours.
TEST_F(ParticleUpdateTest, ExpiredAndCulledParticlesGoAndTheRestKeepTheirOrder) {
    struct Case {
        const char *name;
        Vector2 pos;
        float life;
        Rect2 cull;
        bool kept;
    };
    const Rect2 box(0, 0, 100, 100);
    // The box is half-open: a particle at x = 0 stays and one at x = 100 goes. A cull rect whose
    // width or height isn't positive turns culling off, which is why x = 500 survives those two
    // cases.
    const Case cases[] = {
        {"inside", Vector2(50, 50), 1, box, true},
        {"right edge", Vector2(100, 50), 1, box, false},
        {"just inside the right edge", Vector2(99.9f, 50), 1, box, true},
        {"bottom edge", Vector2(50, 100), 1, box, false},
        {"left of it", Vector2(-0.1f, 50), 1, box, false},
        {"left edge", Vector2(0, 0), 1, box, true},
        {"no width: no culling", Vector2(500, 50), 1, Rect2(0, 0, 0, 100), true},
        {"negative height: no culling", Vector2(500, 50), 1, Rect2(0, 0, 100, -100), true},
        {"life runs out", Vector2(50, 50), 0.1f, box, false},
        {"life already out", Vector2(50, 50), -1, box, false},
        {"life not a number", Vector2(50, 50), std::numeric_limits<float>::quiet_NaN(), box, false},
    };
    for (const Case &c : cases) {
        call("clear");
        SpawnArgs a;
        a.pos = Vector2(1, 1);
        spawn(a);
        a.pos = c.pos;
        // The step is 0.1, so a life of 0.1 lands on exactly 0 and must count as expired. NaN has
        // to go as well, which a plain "life <= 0" removal test would miss because comparisons
        // with NaN are false.
        a.life = c.life;
        spawn(a);
        a.pos = Vector2(2, 2);
        // The argument struct is reused, so without this the last particle would inherit the life
        // under test and expire with it.
        a.life = 1;
        spawn(a);
        update(0.1f, c.cull);
        ASSERT_EQ(count(), c.kept ? 3 : 2) << c.name;
        EXPECT_EQ(parts().front().pos, Vector2(1, 1)) << c.name;
        EXPECT_EQ(parts().back().pos, Vector2(2, 2)) << c.name;
    }
}

TEST_F(ParticleUpdateTest, CullingUsesThePositionBeforeTheMotion) {
    SpawnArgs a;
    a.pos = Vector2(95, 50);
    a.vel = Vector2(100, 0);
    spawn(a);
    // The particle starts this update inside, at x = 95, and moves 100 * 0.1 = 10 to 105. It is
    // only dropped by the next update, which finds it already outside.
    update(0.1f, Rect2(0, 0, 100, 100));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(last().pos.x, 105.0f);
    update(0.1f, Rect2(0, 0, 100, 100));
    EXPECT_EQ(count(), 0);
}

TEST_F(ParticleUpdateTest, MotionTermsMatchAFloat32Reference) {
    struct Case {
        const char *name;
        float swirl, sway, grav, drag;
    };
    // At drag 90 the factor 1 - 90 / 60 is -0.5 and is clamped to 0, so the particle stops instead
    // of reversing. Negative drag is ignored and doesn't speed it up.
    const Case cases[] = {
        {"swirl", 2.5f, 0, 0, 0},        {"sway", 0, 3, 0, 0},
        {"gravity", 0, 0, 120, 0},       {"drag", 0, 0, 0, 1.7f},
        {"drag past stop", 0, 0, 0, 90}, {"negative drag", 0, 0, 0, -2},
        {"all", 0.8f, 1.5f, 60, 0.9f},
    };
    const float dt = 1.0f / 60, clock = 3.25f, phase = 0.7f;
    for (const Case &c : cases) {
        call("clear");
        SpawnArgs a;
        a.pos = Vector2(40, 30);
        a.vel = Vector2(12.5f, -33);
        a.swirl = c.swirl;
        a.sway = c.sway;
        a.grav = c.grav;
        a.drag = c.drag;
        a.phase = phase;
        a.life = 10;
        spawn(a);
        // The reference carries its own float position and velocity from frame to frame and is
        // compared exactly. Doing the terms in another order, or in double, could change the last
        // bits and fail the test.
        Vector2 pos = a.pos, vel = a.vel;
        for (int frame = 0; frame < 5; frame++) {
            update(dt, Rect2(), clock + float(frame) * dt);
            const float t = clock + float(frame) * dt;
            if (c.swirl != 0) {
                const float s = std::sin(c.swirl * dt), k = std::cos(c.swirl * dt);
                // Both components are built from the old velocity in one expression; assigning x
                // first would feed the rotated x into y.
                vel = Vector2(vel.x * k - vel.y * s, vel.x * s + vel.y * k);
            }
            if (c.sway != 0) vel.x += c.sway * std::cos(t * 5 + phase) * dt * 6;
            vel.y += c.grav * dt;
            if (c.drag > 0) vel *= std::max(1 - c.drag * dt, 0.0f);
            // Position advances with the velocity just updated, so this frame's gravity, sway and
            // drag already affect it.
            pos += vel * dt;
            ASSERT_EQ(count(), 1);
            EXPECT_EQ(last().vel, vel) << c.name << " frame " << frame;
            EXPECT_EQ(last().pos, pos) << c.name << " frame " << frame;
        }
    }
}

TEST_F(ParticleUpdateTest, FastLandingBouncesAndSlowLandingRests) {
    SpawnArgs a;
    a.pos = Vector2(20, 95);
    a.vel = Vector2(10, 100);
    a.floor_y = 100;
    a.life = 5;
    spawn(a);
    update(0.1f);
    // The fall reaches y = 95 + 100 * 0.1 = 105 and is put back on the floor at 100. The bounce
    // keeps 0.4 of the sideways speed and returns 0.3 of the downward speed upwards.
    EXPECT_EQ(last().pos, Vector2(21, 100));
    EXPECT_EQ(last().vel, Vector2(10 * 0.4f, -(100 * 0.3f)));
    EXPECT_FALSE(last().resting);

    // At 20 px/s: y 97, 99, then 101, which lands on the floor and rests.
    call("clear");
    a.vel = Vector2(10, 20);
    spawn(a);
    const float ys[] = {97, 99, 100};
    for (float y : ys) {
        // Checked before each step, so the particle may not be marked as resting until the third
        // update, the one that reaches the floor.
        EXPECT_FALSE(last().resting);
        update(0.1f);
        EXPECT_FLOAT_EQ(last().pos.y, y);
    }
    EXPECT_TRUE(last().resting);
    EXPECT_EQ(last().pos.y, 100);
    // A resting particle never moves again; its velocity is kept.
    const oskel::Particle rested = last();
    for (int i = 0; i < 10; i++) update(0.1f);
    EXPECT_EQ(last().pos, rested.pos);
    EXPECT_EQ(last().vel, rested.vel);
    // A resting particle still ages: ten steps of 0.1 take 1.0 off its life. The comparison allows
    // for the rounding those steps add up.
    EXPECT_FLOAT_EQ(last().life, rested.life - 1.0f);
}

TEST_F(ParticleUpdateTest, UpdateRecountsMinorAndSourceCountsOverTheSurvivors) {
    call("set_src", 3);
    spawn_n(4, true);
    // New particles are filed under the source set at the time, so this must come between the two
    // groups. Of the three spawned next, two have a life of 0.05 and die in the 0.1 step.
    call("set_src", 8);
    SpawnArgs a;
    a.life = 0.05f;
    spawn(a);
    spawn(a);
    a.life = 1;
    spawn(a);
    Array px;
    Array e;
    e.push_back(1.0);
    e.push_back(1.0);
    e.push_back(Color(1, 1, 1, 1));
    for (int i = 0; i < 5; i++) px.push_back(e);
    call("spawn_ash", px, 4.0f, 4.0f, 1, false, Vector2(), 1.0f, Color(1, 1, 1, 1), 50.0f, 1.0f);
    // Seven particles were spawned by hand, 4 + 3; the rest are ash. Measuring the number keeps
    // the test independent of how many spawn_ash makes from five entries.
    const int64_t ash = count() - 7;
    update(0.1f);
    EXPECT_EQ(count(), 4 + 1 + ash);
    EXPECT_EQ(int64_t(call("minor_count")), 4);
    EXPECT_EQ(int64_t(call("src_count", 3)), 4);
    EXPECT_EQ(int64_t(call("src_count", 8)), 1);
    // Ash is counted under source 0 even though source 8 is current, and the minor count of 4
    // above shows that it isn't minor either.
    EXPECT_EQ(int64_t(call("src_count", 0)), ash);
}

TEST_F(ParticleUpdateTest, UpdateAndDrawCountTheirZonesOnlyWhileProfiling) {
    spawn_n(3);
    // The zone counters are global and may already hold counts from earlier tests, so only
    // differences from these starting values are compared.
    const uint64_t updates = oskel::prof_zone_counts[oskel::PROF_ZONE_PART_UPDATE];
    const uint64_t draws = oskel::prof_zone_counts[oskel::PROF_ZONE_PART_DRAW];
    update(0.01f);
    drawn();
    EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_PART_UPDATE], updates);
    EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_PART_DRAW], draws);
    oskel::prof_zones_enabled = true;
    update(0.01f);
    update(0.01f);
    drawn();
    // The switch is global too. It is turned off before the checks so that later tests start
    // without profiling.
    oskel::prof_zones_enabled = false;
    EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_PART_UPDATE], updates + 2);
    EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_PART_DRAW], draws + 1);
}

} // namespace
