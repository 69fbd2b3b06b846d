// The effect hash, its salts, the strike patterns and the latest due strike. The patterns are checked by
// the shape each must have over many strikes, and pinned at a few points computed independently from the
// formulas, which catches a wrong salt that a shape cannot show.

#include "reactions/effect_hash.hpp"
#include "reactions/res_fx.hpp"

#include "res_test_kit.hpp"

#include "kit/call.hpp"

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace godot;
using oskel::effect_hash;
using oskel::effect_hash_seed;
using oskel::effect_salt;
using oskel::ResEffect;
using oskel::strike_index_at;

namespace {

constexpr double TAU = Math::TAU;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int POINTS = 200;
// Positions are single precision, a few hundred pixels from the origin.
constexpr double SLACK = 1e-3;

TEST(EffectHash, MatchesTheWorkedExample) {
    const double u = effect_hash(7, 2, 0);
    EXPECT_EQ(u * 16777216.0, 9927551.0);
    EXPECT_NEAR(u, 0.591728150844574, 1e-15);
}

TEST(EffectHash, TheSeedOnlyFormIsTheIndexZeroHashWithAnotherSalt) {
    for (uint32_t seed : {0u, 1u, 7u, 12345u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(effect_hash_seed(seed, 0xF25D7464u), effect_hash(seed, 0, 0x33924BA7u));
    }
}

TEST(EffectHash, ValuesLieInTheUnitIntervalAndSpreadOverIt) {
    int below_half = 0;
    for (int32_t i = -500; i < 500; ++i) {
        const double u = effect_hash(99, i, effect_salt(3));
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        below_half += u < 0.5;
    }
    EXPECT_NEAR(below_half, 500, 60);
}

// The salts the effect descriptions spell out, by channel: channel -1 is where the painters that count
// channels from 0 start, 40 to 47 drive the strike patterns; 10 to 17 jitter the cracks of the flame ring and
// the blast, 19 to 22 aim the lightning's sparks and 29, 30 place its strike bolts.
TEST(EffectHash, SaltChannelsMatchTheSpelledOutSalts) {
    struct Row {
        int32_t channel;
        uint32_t salt;
    };
    const Row rows[] = {
        {-1, 0x4823032Du}, {0, 0x0AD5B16Au},  {1, 0xCD885FA7u},  {2, 0x903B0DE4u},  {3, 0x52EDBC21u},
        {4, 0x15A06A5Eu},  {5, 0xD853189Bu},  {6, 0x9B05C6D8u},  {7, 0x5DB87515u},  {8, 0x206B2352u},
        {9, 0xE31DD18Fu},  {10, 0xA5D07FCCu}, {11, 0x68832E09u}, {12, 0x2B35DC46u}, {13, 0xEDE88A83u},
        {14, 0xB09B38C0u}, {15, 0x734DE6FDu}, {16, 0x3600953Au}, {17, 0xF8B34377u}, {19, 0x7E189FF1u},
        {20, 0x40CB4E2Eu}, {21, 0x037DFC6Bu}, {22, 0xC630AAA8u}, {29, 0x19136E53u}, {30, 0xDBC61C90u},
        {40, 0x76C0EAF2u}, {42, 0xFC26476Cu}, {43, 0xBED8F5A9u}, {44, 0x818BA3E6u}, {45, 0x443E5223u},
        {46, 0x06F10060u}, {47, 0xC9A3AE9Du}, {90, 0x7DA6F2DCu},
    };
    for (const Row &row : rows) EXPECT_EQ(effect_salt(row.channel), row.salt) << "channel " << row.channel;
    static_assert(effect_salt(-1) == 0x4823032Du, "usable in constant expressions");
}

// Painters that count salts from 0 name channel k + 1 "salt k"; a salt number S names three salts.
TEST(EffectHash, PainterSaltsAreTheChannelsOneOn) {
    const uint32_t from_zero[] = {0x4823032Du, 0x0AD5B16Au, 0xCD885FA7u, 0x903B0DE4u,
                                  0x52EDBC21u, 0x15A06A5Eu, 0xD853189Bu, 0x9B05C6D8u,
                                  0x5DB87515u, 0x206B2352u, 0xE31DD18Fu};
    for (int32_t k = 0; k <= 10; ++k) EXPECT_EQ(oskel::salt_channel(k), from_zero[k]) << k;
    EXPECT_EQ(oskel::salt_channel(91), 0x7DA6F2DCu);
    const std::pair<int32_t, std::array<uint32_t, 3>> triples[] = {
        {41, {0x76C0EAF2u, 0x3973992Fu, 0xFC26476Cu}},
        {61, {0xACB687B6u, 0x6F6935F3u, 0x321BE430u}},
        {9, {0x206B2352u, 0xE31DD18Fu, 0xA5D07FCCu}},
    };
    for (const auto &[number, salts] : triples) {
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(oskel::salt_channel(number + i), salts[i]) << number << "+" << i;
    }
    // The seed-only hash as the painters call it, with values worked out from its formula by hand.
    EXPECT_EQ(effect_hash_seed(42, 0x0F980917u), 0.25328874588012695);
    EXPECT_EQ(effect_hash_seed(uint32_t(-5), 0xD46F559Du), 0.04751920700073242);
}

// A ResFx with one hero, for the natives.
class StrikePoints : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        fx_ref = kit::make("ResFx");
        fx = restest::native_fx(fx_ref);
        kit::call(fx_ref, "set_heroes", PackedVector2Array({Vector2(1000, 1000)}));
    }

    // A record around (300.5, 200.25) with no hero.
    static ResEffect record(int32_t p_mode, uint32_t p_seed = 12345) {
        ResEffect e;
        e.hero = -1;
        e.offset = Vector2(300.5f, 200.25f);
        e.seed = p_seed;
        e.radius = 50;
        e.base_angle = 0.3f;
        e.spread = 80;
        e.param = 0.4f;
        e.delay = 0.5;
        e.interval = 0.25;
        e.count = 5;
        e.mode = p_mode;
        return e;
    }
    Vector2 offset_of(const ResEffect &p_e, int32_t p_i) const {
        return fx->strike_point(p_e, p_i) - p_e.offset;
    }
    // The angle and the distance of an offset measured in the ground ellipse (vertical unsquashed).
    static double ground_angle(const Vector2 &p_d) { return std::atan2(double(p_d.y) / 0.62, double(p_d.x)); }
    static double ground_distance(const Vector2 &p_d) {
        return std::hypot(double(p_d.x), double(p_d.y) / 0.62);
    }
    // The difference of two angles, brought into (-pi, pi].
    static double turn(double p_a, double p_b) { return std::remainder(p_a - p_b, TAU); }

    Variant fx_ref;
    oskel::ResFx *fx = nullptr;
};

TEST_F(StrikePoints, PinnedPointsOfTheHashedPatterns) {
    struct Row {
        int32_t mode;
        Vector2 points[4];
    };
    const Row rows[] = {
        {0,
         {{312.332001f, 183.044952f},
          {306.197784f, 179.68718f},
          {275.329346f, 220.731369f},
          {270.870941f, 181.412369f}}},
        {1,
         {{311.98111f, 203.741089f},
          {328.291809f, 208.538727f},
          {344.556519f, 213.485046f},
          {360.677338f, 218.896362f}}},
        {3,
         {{309.741302f, 192.334213f},
          {310.125641f, 214.122238f},
          {326.081451f, 215.530304f},
          {291.855499f, 223.31572f}}},
        {5,
         {{379.265198f, 208.7005f},
          {365.352417f, 220.215195f},
          {343.388611f, 213.228821f},
          {361.37323f, 241.030319f}}},
    };
    for (const Row &row : rows) {
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "mode " << row.mode << " strike " << i);
            EXPECT_EQ(fx->strike_point(record(row.mode), i), row.points[i]);
        }
    }
}

TEST_F(StrikePoints, ScatterLiesInTheGroundEllipseBand) {
    for (uint32_t seed : {1u, 77u, 4000000000u}) {
        const ResEffect e = record(0, seed);
        for (int32_t i = 0; i < POINTS; ++i) {
            const double d = ground_distance(offset_of(e, i));
            ASSERT_GE(d, 0.28 * e.radius - SLACK) << i;
            ASSERT_LE(d, 0.90 * e.radius + SLACK) << i;
        }
    }
}

TEST_F(StrikePoints, DiscPointsLieInsideTheRoundDisc) {
    const ResEffect e = record(3);
    double farthest = 0;
    for (int32_t i = 0; i < POINTS; ++i) farthest = std::max(farthest, double(offset_of(e, i).length()));
    EXPECT_LE(farthest, e.radius + SLACK);
    EXPECT_GT(farthest, 0.9 * e.radius); // round, not squashed
}

TEST_F(StrikePoints, ConePointsLieInsideTheCone) {
    const ResEffect e = record(5);
    for (int32_t i = 0; i < POINTS; ++i) {
        const Vector2 d = offset_of(e, i);
        ASSERT_LE(std::abs(turn(std::atan2(double(d.y), double(d.x)), e.base_angle)), e.param + SLACK) << i;
        ASSERT_GE(d.length(), 0.55 * e.spread - SLACK) << i;
        ASSERT_LE(d.length(), e.spread + SLACK) << i;
    }
}

TEST_F(StrikePoints, ALineWithOneStrikePutsItAtSixTenthsOfTheSpread) {
    ResEffect e = record(1);
    e.count = 1;
    const Vector2 dir(float(std::cos(e.base_angle)), float(std::sin(e.base_angle)));
    for (int32_t i = 0; i < POINTS; ++i) {
        const Vector2 d = offset_of(e, i);
        ASSERT_NEAR(d.dot(dir), 0.6 * e.spread, SLACK) << i;
        ASSERT_LE(std::abs(d.cross(dir)), e.param + SLACK) << i;
    }
    e.param = 0;
    const float along = float(0.6 * e.spread);
    EXPECT_EQ(fx->strike_point(e, 0), e.offset + Vector2(along * dir.x, along * dir.y));
}

TEST_F(StrikePoints, AnArcSweepsFromTheBaseAngleOverTheSpread) {
    ResEffect e = record(6);
    e.spread = 1.5;
    const Vector2 at_base(float(e.radius * std::cos(e.base_angle)),
                          float(e.radius * std::sin(e.base_angle) * 0.62));
    EXPECT_EQ(fx->strike_point(e, 0), e.offset + at_base);
    EXPECT_NEAR(turn(ground_angle(offset_of(e, e.count - 1)), e.base_angle + e.spread), 0, SLACK);
    EXPECT_NEAR(ground_distance(offset_of(e, e.count - 1)), e.radius, SLACK);
    e.count = 1;
    EXPECT_EQ(fx->strike_point(e, 0), e.offset + at_base);
}

TEST_F(StrikePoints, TheSpiralStepsByTheGoldenAngleOnTheRim) {
    const ResEffect e = record(2);
    for (int32_t i = 1; i < POINTS; ++i) {
        ASSERT_NEAR(ground_distance(offset_of(e, i)), e.radius, 0.01) << i;
        const double step = turn(ground_angle(offset_of(e, i)), ground_angle(offset_of(e, i - 1)));
        ASSERT_NEAR(step, turn(2.399963, 0), 1e-3) << i;
    }
}

TEST_F(StrikePoints, ArmsTurnWithTheDueTime) {
    ResEffect e = record(4);
    e.spread = 0.8; // radians per second
    e.param = 0.7;  // one arm
    const double per_strike = e.interval * e.spread;
    for (int32_t i = 1; i < POINTS; ++i) {
        const double step = turn(ground_angle(offset_of(e, i)), ground_angle(offset_of(e, i - 1)));
        ASSERT_NEAR(step, per_strike, 1e-3) << i;
    }
    EXPECT_NEAR(turn(ground_angle(offset_of(e, 0)), e.delay * e.spread + e.base_angle), 0, 1e-4);
    // Three arms: strike i sits on arm i mod 3, which takes the sign of i.
    e.param = 3.9;
    for (int32_t i : {-4, -1, 0, 1, 2, 5}) {
        SCOPED_TRACE(i);
        const double expected = (i * e.interval + e.delay) * e.spread + e.base_angle + (i % 3) * TAU / 3;
        EXPECT_NEAR(turn(ground_angle(offset_of(e, i)), expected), 0, 1e-4);
    }
}

TEST_F(StrikePoints, ModesOutsideTheTableScatter) {
    for (int32_t mode : {9, -2, 7, INT32_MIN, INT32_MAX}) {
        for (int32_t i = 0; i < POINTS; ++i) {
            ASSERT_EQ(fx->strike_point(record(mode), i), fx->strike_point(record(0), i)) << mode << " " << i;
        }
    }
}

TEST_F(StrikePoints, AHeroOutsideTheFeetPlacesStrikesAroundTheOffset) {
    ResEffect on_feet = record(3);
    on_feet.hero = 0;
    for (int32_t hero : {-1, 1, INT32_MAX, INT32_MIN}) {
        ResEffect e = record(3);
        e.hero = hero;
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_EQ(fx->strike_point(e, i), fx->strike_point(record(3), i)) << hero;
    }
    const Vector2 anchor = Vector2(1000, 1000) + on_feet.offset;
    EXPECT_EQ(fx->anchor(on_feet), anchor);
    for (int32_t i = 0; i < 20; ++i) ASSERT_LE((fx->strike_point(on_feet, i) - anchor).length(), 50 + SLACK);
}

TEST_F(StrikePoints, HostileFieldsGiveAPointWithoutFault) {
    const auto finite = [](const Vector2 &p_v) { return std::isfinite(p_v.x) && std::isfinite(p_v.y); };
    // Extreme counts and indices are only divided or taken modulo: every pattern still gives a finite point.
    for (int32_t mode = 0; mode <= 6; ++mode) {
        for (int32_t count : {INT32_MIN, INT32_MAX}) {
            for (int32_t i : {INT32_MIN, INT32_MAX}) {
                ResEffect e = record(mode);
                e.count = count;
                EXPECT_TRUE(finite(fx->strike_point(e, i))) << mode << " " << count << " " << i;
            }
        }
    }
    for (double v : {NaN, std::numeric_limits<double>::infinity(), -1e300, 1e300}) {
        SCOPED_TRACE(v);
        // The arms' number is saturated from param: a hostile param still puts every strike on the rim.
        ResEffect arms = record(4);
        arms.param = v;
        for (int32_t i : {INT32_MIN, -1, 0, 7, INT32_MAX})
            EXPECT_NEAR(ground_distance(offset_of(arms, i)), arms.radius, 0.01) << i;
        // Scatter, spiral and disc read neither param, spread, interval nor count: the hostile values leave
        // their points as they were. The other patterns carry the values into their lengths and angles.
        for (int32_t mode = 0; mode <= 6; ++mode) {
            const bool unread = mode == 0 || mode == 2 || mode == 3;
            ResEffect e = record(mode);
            e.param = v;
            e.spread = v;
            e.count = INT32_MIN;
            const Vector2 first = fx->strike_point(e, INT32_MIN);
            if (unread) {
                EXPECT_EQ(first, fx->strike_point(record(mode), INT32_MIN)) << mode;
            }
            e.count = INT32_MAX;
            e.interval = v;
            const Vector2 last = fx->strike_point(e, INT32_MAX);
            if (unread) {
                EXPECT_EQ(last, fx->strike_point(record(mode), INT32_MAX)) << mode;
            }
        }
    }
}

TEST(StrikeIndexAt, GivesTheLatestDueStrike) {
    struct Row {
        int32_t count;
        double delay, interval, t;
        int32_t expected;
    };
    const Row rows[] = {
        {5, 0.5, 0.25, 0.5, 0},              // at the delay
        {5, 0.5, 0.25, 0.5 + 2.5 * 0.25, 2}, // half way between strikes 2 and 3
        {5, 0.5, 0.25, 1.5, 4},              // the last
        {5, 0.5, 0.25, 1e9, 4},              // long after the last
        {5, 0.5, 0.25, 0.49, -1},            // before the first
        {0, 0.5, 0.25, 1.0, -1},             // no strikes
        {-1, 0.5, 0.25, 1.0, -1},
        {5, 0.5, 0.0, 1.0, -1}, // no interval
        {5, 0.5, -1.0, 1.0, -1},
        {INT32_MAX, 0, 1e-300, 1e300, INT32_MAX - 1}, // far too many intervals for an int
        {5, 0.5, 0.25, NaN, -1},
        {5, NaN, 0.25, 1.0, -1},
        {5, 0.5, NaN, 1.0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.count << " " << row.delay << " " << row.interval << " " << row.t);
        ResEffect e;
        e.count = row.count;
        e.delay = row.delay;
        e.interval = row.interval;
        EXPECT_EQ(strike_index_at(e, row.t), row.expected);
    }
}

} // namespace
