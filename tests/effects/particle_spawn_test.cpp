// The spawners that draw from the engine's global random functions: particle's result codes, quotas and
// options, and burst's and spark's running minor counts, velocities and fields, with queued unit rolls
// standing in for the draws (a roll of 0.5 makes a varied life equal to the given one).

#include "particle_test_kit.hpp"

#include "core/limits.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <cmath>

using namespace godot;
using namespace ptest;

namespace {

constexpr double TAU = 6.283185307179586;
const Color C0(0.9f, 0.6f, 0.2f, 1);
const Color C1(0.3f, 0.1f, 0.1f, 0.5f);

class ParticleSpawnTest : public ParticleTest {
protected:
    int64_t particle(const Dictionary &p_opts, bool p_force_minor, bool p_tagged, int32_t p_cap,
                     const Color &p_c1 = C1, double p_life = 1.0) {
        return call("particle", Vector2(4, 5), Vector2(6, 7), p_life, C0, p_c1, p_opts, p_force_minor,
                    p_tagged, p_cap);
    }
    int64_t burst(int32_t p_n, int32_t p_flags, int32_t p_cap, int32_t p_minor_in, double p_spread = 1.0) {
        return call("burst", Vector2(50, 60), p_n, 0.5, p_spread, 100.0, 20.0, 1.0, 0.0, C0, C1, 2.0f,
                    p_flags, 1.0f, 30.0f, 200.0f, 1, 0.0f, 0.0f, PackedColorArray(), p_cap, p_minor_in);
    }
    int64_t spark(int32_t p_n, int32_t p_cap, int32_t p_minor_in, const PackedColorArray &p_ramp = {}) {
        return call("spark", Vector2(20, 30), p_n, -1.0, 1.5, C0, p_ramp, 90.0f, p_cap, p_minor_in);
    }
};

TEST_F(ParticleSpawnTest, ParticleAnswersWithItsResultCode) {
    call("set_src", 3);
    Dictionary minor;
    minor["minor"] = true;
    // Minor: counted and answered 3 while the source has room.
    EXPECT_EQ(particle(minor, false, false, 100), 3);
    EXPECT_TRUE(last().minor);
    // Tagged: held to the quota but not minor.
    EXPECT_EQ(particle(Dictionary(), false, true, 100), 1);
    EXPECT_FALSE(last().minor);
    EXPECT_EQ(int64_t(call("minor_count")), 1);
    // Ordinary: 1 under the cap, 5 after trimming a full pool (a tenth of it, minor ones first).
    EXPECT_EQ(particle(Dictionary(), false, false, 100), 1);
    call("clear");
    spawn_n(18);
    spawn_n(2, true);
    EXPECT_EQ(particle(Dictionary(), false, false, 20), 5);
    EXPECT_EQ(count(), 19);
    EXPECT_EQ(int64_t(call("minor_count")), 0);
}

TEST_F(ParticleSpawnTest, FullQuotaDropsMinorAndTaggedParticlesWithoutDrawing) {
    // cap 10 gives the source a share of 3.
    call("set_src", 3);
    spawn_n(3);
    GlobalRngHook::reset_draws();
    EXPECT_EQ(particle(Dictionary(), true, false, 10), 0);
    EXPECT_EQ(particle(Dictionary(), false, true, 10), 0);
    EXPECT_EQ(GlobalRngHook::draws(), 0);
    EXPECT_EQ(count(), 3);
    // A spawned particle draws its life, then its phase.
    EXPECT_EQ(particle(Dictionary(), false, true, 100), 1);
    EXPECT_EQ(GlobalRngHook::draws(), 2);
}

TEST_F(ParticleSpawnTest, ParticleLivesColoursAndPhaseFollowTheDraws) {
    // Life roll 0.75 gives L = 1.1 x life; phase roll 0.25 gives a quarter turn.
    GlobalRngHook::queue_rolls({0.75, 0.25});
    Dictionary opts;
    opts["life_add"] = 0.5;
    particle(opts, false, false, 100, Color(-1, 0, 0, 1), 2.0);
    const double L = 2.0 * (0.75 * (1.2 - 0.8) + 0.8);
    EXPECT_EQ(last().life, float(0.5 + L));
    EXPECT_EQ(last().max_life, float(L));
    EXPECT_EQ(last().phase, float(0.25 * TAU));
    // A negative end red stands for the start colour.
    EXPECT_EQ(last().c1, C0);
    EXPECT_EQ(last().c0, C0);
}

TEST_F(ParticleSpawnTest, ParticleOptionsHaveDefaultsAndEngineConversions) {
    particle(Dictionary(), false, false, 100);
    const oskel::Particle plain = last();
    EXPECT_TRUE(!plain.add && !plain.minor && !plain.spark);
    EXPECT_EQ(plain.size, 1);
    EXPECT_EQ(plain.drag, 2);
    EXPECT_EQ(plain.grav, 0);
    EXPECT_EQ(plain.floor_y, 1e9f);
    EXPECT_EQ(plain.shape, 0);
    EXPECT_EQ(plain.swirl, 0);
    EXPECT_EQ(plain.sway, 0);
    EXPECT_EQ(plain.ramp_count, 0);
    EXPECT_EQ(plain.c1, C1);

    Dictionary opts;
    opts["add"] = true;
    opts["spark"] = 1;
    opts["size"] = 4; // an int where a float is read
    opts["drag"] = 0.5;
    opts["grav"] = 80.0;
    opts["floor"] = 140.0;
    opts["shape"] = 0x102; // the low 8 bits
    opts["swirl"] = 1.5;
    opts["sway"] = 2.5;
    particle(opts, false, false, 100);
    const oskel::Particle &p = last();
    EXPECT_TRUE(p.add && p.spark && !p.minor);
    EXPECT_EQ(p.size, 4);
    EXPECT_EQ(p.drag, 0.5f);
    EXPECT_EQ(p.grav, 80);
    EXPECT_EQ(p.floor_y, 140);
    EXPECT_EQ(p.shape, 2);
    EXPECT_EQ(p.swirl, 1.5f);
    EXPECT_EQ(p.sway, 2.5f);
}

TEST_F(ParticleSpawnTest, ParticleRampComesFromAnArrayOrAPackedColorArray) {
    Array ten;
    for (int i = 0; i < 10; i++) ten.push_back(Color(float(i) / 10, 0, 0, 1));
    struct Case {
        const char *name;
        Variant ramp;
        int want_count;
    };
    const Case cases[] = {
        {"array", ten, 8},
        {"packed", PackedColorArray({Color(1, 0, 0, 1), Color(0, 1, 0, 1)}), 2},
        {"other type", String("red"), 0},
        {"empty", Array(), 0},
    };
    for (const Case &c : cases) {
        Dictionary opts;
        opts["ramp"] = c.ramp;
        particle(opts, false, false, 100);
        EXPECT_EQ(last().ramp_count, c.want_count) << c.name;
    }
    const oskel::Particle &packed = parts()[1];
    EXPECT_EQ(packed.ramp[1], Color(0, 1, 0, 1));
    EXPECT_EQ(parts()[0].ramp[7], Color(0.7f, 0, 0, 1));
}

TEST_F(ParticleSpawnTest, BurstAndSparkHandBackTheRunningMinorCount) {
    EXPECT_EQ(burst(0, oskel::ParticleFlag::MINOR, 100, 7), 7);
    EXPECT_EQ(burst(-3, oskel::ParticleFlag::MINOR, 100, 7), 7);
    EXPECT_EQ(spark(0, 100, 9), 9);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(burst(4, oskel::ParticleFlag::MINOR, 100, 2), 6);
    EXPECT_EQ(burst(4, 0, 100, 2), 2);
    EXPECT_EQ(int64_t(call("minor_count")), 4);
    // A script's count at the int32 limit saturates.
    EXPECT_EQ(spark(3, 100, INT32_MAX), INT32_MAX);
}

TEST_F(ParticleSpawnTest, BurstAndSparkMakeAtMostTheScriptCountBoundPerCall) {
    // A count in the millions at cap 0 once held the call for about a minute, each particle evicting the
    // one before it. Per particle burst draws four numbers and spark five.
    const int64_t bound = oskel::MAX_SCRIPT_COUNT;
    struct Case {
        const char *name;
        bool is_spark;
        int32_t n;
        int32_t cap;
        int64_t want_draws;
        int64_t want_count;
    };
    const Case cases[] = {
        {"burst at the bound", false, oskel::MAX_SCRIPT_COUNT, 1 << 20, 4 * bound, bound},
        {"burst past the bound", false, INT32_MAX, 1 << 20, 4 * bound, bound},
        {"spark past the bound at cap 0", true, 134089733, 0, 5 * bound, 1},
    };
    for (const Case &c : cases) {
        call("clear");
        GlobalRngHook::reset_draws();
        if (c.is_spark)
            spark(c.n, c.cap, 0);
        else
            burst(c.n, 0, c.cap, 0);
        EXPECT_EQ(GlobalRngHook::draws(), c.want_draws) << c.name;
        EXPECT_EQ(count(), c.want_count) << c.name;
    }
}

TEST_F(ParticleSpawnTest, SparkIntoAFullPoolEvictsMinorParticlesAndRestartsTheCount) {
    spawn_n(22);
    spawn_n(3, true);
    // 25 at cap 25: the first spark evicts 25 / 10 = 2 of the minor particles, so the count restarts at 1
    // and counts both sparks; the second finds room.
    EXPECT_EQ(spark(2, 25, 40), 3);
    EXPECT_EQ(count(), 25);
    EXPECT_EQ(int64_t(call("minor_count")), 3);
    EXPECT_EQ(parts()[21].minor, false);
    EXPECT_TRUE(parts()[22].minor && !parts()[22].spark);
}

TEST_F(ParticleSpawnTest, BurstVelocitiesLivesAndFieldsFollowTheQueuedRolls) {
    // Per particle: fan, speed factor, life, phase.
    GlobalRngHook::queue_rolls({0.75, 0.5, 0.5, 0.125, 0.0, 1.0, 0.25, 0.5});
    const PackedColorArray ramp({Color(1, 1, 1, 1), Color(0, 0, 0, 1)});
    call("burst", Vector2(50, 60), 2, 0.5, 1.0, 100.0, 20.0, 1.0, 0.25, C0, C1, 2.0f, 1, 1.5f, 30.0f, 200.0f,
         3, 0.5f, 0.75f, ramp, 100, 0);
    ASSERT_EQ(count(), 2);
    struct Want {
        double fan_roll, m_roll, life_roll, phase_roll;
    };
    const Want wants[] = {{0.75, 0.5, 0.5, 0.125}, {0.0, 1.0, 0.25, 0.5}};
    for (int i = 0; i < 2; i++) {
        const Want &w = wants[i];
        const oskel::Particle &p = parts()[size_t(i)];
        const double angle = 0.5 + (w.fan_roll * 2.0 - 1.0) * 0.5;
        const double m = w.m_roll * (1.0 - 0.3) + 0.3;
        const Vector2 v = Vector2(float(std::cos(angle)), float(std::sin(angle))) * 100.0f * float(m);
        EXPECT_EQ(p.vel, Vector2(v.x, v.y - 20)) << i;
        const double L = 1.0 * (w.life_roll * (1.2 - 0.8) + 0.8);
        EXPECT_EQ(p.life, float(0.25 + L)) << i;
        EXPECT_EQ(p.max_life, float(L)) << i;
        EXPECT_EQ(p.phase, float(w.phase_roll * TAU)) << i;
        EXPECT_EQ(p.pos, Vector2(50, 60));
        EXPECT_TRUE(p.add && !p.minor && !p.spark);
        EXPECT_EQ(p.size, 2);
        EXPECT_EQ(p.drag, 1.5f);
        EXPECT_EQ(p.grav, 30);
        EXPECT_EQ(p.floor_y, 200);
        EXPECT_EQ(p.shape, 3);
        EXPECT_EQ(p.swirl, 0.5f);
        EXPECT_EQ(p.sway, 0.75f);
        EXPECT_EQ(p.ramp_count, 2);
    }
}

TEST_F(ParticleSpawnTest, SparksAreShortLivedAdditiveMinorStreaks) {
    call("set_src", 12);
    // Angle, speed, base life, life factor, phase.
    GlobalRngHook::queue_rolls({0.25, 0.5, 1.0, 0.5, 0.75});
    spark(1, 100, 0, PackedColorArray({Color(1, 1, 0, 1)}));
    const oskel::Particle &p = last();
    const double angle = -1.0 + (0.25 * 1.2 - 0.6);
    const double speed = (0.5 * (200.0 - 70.0) + 70) * 1.5;
    const Vector2 want =
        Vector2(float(std::cos(angle)), float(std::sin(angle))) * float(speed) + Vector2(0, -16);
    EXPECT_EQ(p.vel, want);
    EXPECT_EQ(p.life, float((1.0 * (0.3 - 0.14) + 0.14) * (0.5 * (1.2 - 0.8) + 0.8)));
    EXPECT_EQ(p.max_life, p.life);
    EXPECT_EQ(p.phase, float(0.75 * TAU));
    EXPECT_EQ(p.c0, C0);
    EXPECT_EQ(p.c1, C0);
    EXPECT_TRUE(p.add && p.minor && p.spark);
    EXPECT_EQ(p.size, 1);
    EXPECT_EQ(p.drag, 2.4f);
    EXPECT_EQ(p.grav, 330);
    EXPECT_EQ(p.floor_y, 90);
    EXPECT_EQ(p.shape, 0);
    EXPECT_EQ(p.ramp_count, 1);
    EXPECT_EQ(p.source, 12);
    EXPECT_EQ(int64_t(call("src_count", 12)), 1);
    EXPECT_EQ(GlobalRngHook::draws(), 5);
}

} // namespace
