// SimPickups.step as scripts call it: which hero a pickup heads for, when magnets start the pull, the lift
// hop and the flight with its events and points, durations that give no finite progress, and the
// per-hero magnet notes.

#include "pickup_test_kit.hpp"

#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace pickuptest;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t CHOOSE = PickupHeroFlags::CHOOSABLE, ABANDON = PickupHeroFlags::ABANDONED,
                  COLLECT = PickupHeroFlags::COLLECTS, HEARTS = PickupHeroFlags::TAKES_HEARTS;

::testing::AssertionResult near(const Vector2 &p_actual, const Vector2 &p_expected,
                                float p_tolerance = 1e-3f) {
    // Each axis is compared on its own, so the tolerance is a square and not a circle. A NaN
    // coordinate fails, because a comparison with NaN is false.
    if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance &&
        std::fabs(p_actual.y - p_expected.y) <= p_tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p_actual.x << ", " << p_actual.y << ") is not ("
                                         << p_expected.x << ", " << p_expected.y << ")";
}

// The point a flight ends at, 12 pixels above the hero since y grows downwards: a hero at (50, 80)
// gives (50, 68).
Vector2 raised(const Vector2 &p_hero) {
    return Vector2(p_hero.x, p_hero.y - 12.0f);
}

// Which of the two codes a flight step reports is drawn at random, so tests that do not seed the
// generator must accept both.
bool is_flight(int32_t p_code) {
    return p_code == PickupEvent::FLIGHT_A || p_code == PickupEvent::FLIGHT_B;
}

using SimPickupsTest = PickupTest;

TEST_F(SimPickupsTest, ChoosesTheHeroBySoloTargetOwnerAndDistance) {
    // Heroes at x = 10 and x = 40 unless a row moves them; the pickup sits at the origin. An airborne idle
    // pickup reports its hero with event 1, a flying one with its flight event.
    struct Case {
        const char *what;
        int32_t state, to, owner;
        int32_t fl0, fl1;
        bool solo;
        int32_t hero; // -1: no hero qualifies
        // The last member has a default, so a row may leave it out. At 10 it puts both heroes at
        // the same distance, at 5 it makes the second one nearer.
        float x1 = 40.0f;
    };
    const int32_t OK = CHOOSE | COLLECT;
    // A flying pickup keeps the hero in its to field even when that hero is not choosable; an
    // abandoned or out-of-range one sends it back to the normal choice. That choice takes the
    // nearest choosable hero, or, with an owner of 0 or more, that hero alone: owner 5 with two
    // heroes finds nobody. Solo overrides flags and to, and names hero 0.
    const Case cases[] = {
        {"nearest", 0, -1, -1, OK, OK, false, 0},
        {"the nearer one is not choosable", 0, -1, -1, COLLECT, OK, false, 1},
        {"tie goes to the lower index", 0, -1, -1, OK, OK, false, 0, 10.0f},
        {"nearer second hero", 0, -1, -1, OK, OK, false, 1, 5.0f},
        {"idle ignores to", 0, 1, -1, OK, OK, false, 0},
        {"flying keeps to", 2, 1, -1, OK, OK, false, 1},
        {"flying keeps to, not choosable", 2, 1, -1, OK, COLLECT, false, 1},
        {"flying away from an abandoned hero", 2, 1, -1, OK, OK | ABANDON, false, 0},
        {"to out of range", 2, 5, -1, OK, OK, false, 0},
        {"to negative", 2, -1, -1, OK, OK, false, 0},
        {"solo names hero 0", 2, 1, -1, 0, OK, true, 0},
        {"solo idle, hero 0 without flags", 0, -1, -1, 0, OK, true, 0},
        {"owner 1 of 2", 0, -1, 1, OK, OK, false, 1},
        {"owner 1 is not choosable", 0, -1, 1, OK, COLLECT, false, -1},
        {"owner 5 with 2 heroes", 0, -1, 5, OK, OK, false, -1},
        {"owner 5 flying to an abandoned hero", 2, 1, 5, OK, OK | ABANDON, false, -1},
        {"nobody choosable", 0, -1, -1, COLLECT, 0, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The vz of 5 keeps an idle pickup airborne, so it reports its hero where a resting one
        // could start a pull without an event. The duration of 100 makes a step of 0.1 a tiny part
        // of the flight, far from arrival.
        const Variant p = pickup(dict({{"state", c.state},
                                       {"to", c.to},
                                       {"owner", c.owner},
                                       {"vz", 5.0},
                                       {"dur", 100.0},
                                       {"from", Vector2(0, 0)},
                                       {"ctrl", Vector2(0, 0)}}));
        const Heroes h = heroes({{Vector2(10, 0), c.fl0}, {Vector2(c.x1, 0), c.fl1}});
        const StepResult r = step(array({p}), 0.1, h, false, c.solo);
        EXPECT_DOUBLE_EQ(double(field(p, "t")), 0.1) << "every pickup ages, chosen or not";
        EXPECT_EQ(int64_t(field(p, "to")), c.to) << "the choice is not written";
        // A pickup without a hero ages but reports nothing, so there is no event to inspect.
        if (c.hero < 0) {
            EXPECT_TRUE(r.events.empty());
            continue;
        }
        ASSERT_FALSE(r.events.empty());
        if (c.state == PickupState::IDLE) {
            EXPECT_EQ(r.events[0][0], PickupEvent::AIRBORNE);
        } else {
            EXPECT_TRUE(is_flight(r.events[0][0]));
        }
        // An event is three numbers: the code, the pickup's index in the list and the hero's
        // index.
        EXPECT_EQ(r.events[0][1], 0);
        EXPECT_EQ(r.events[0][2], c.hero);
    }
}

TEST_F(SimPickupsTest, HeroArraysShorterThanThePositionsTouchNothing) {
    const Variant p = pickup(dict({{"vz", 5.0}}));
    const Array list = array({p});
    Heroes two = heroes({{Vector2(10, 0)}, {Vector2(20, 0)}});
    // Both copies keep two positions and lose one entry of a single array, so each length check is
    // tested by itself. The third has no heroes at all.
    Heroes short_flags = two, short_reach = two, none;
    short_flags.fl.resize(1);
    short_reach.mag.resize(1);
    for (const Heroes *h : {&short_flags, &short_reach, &none}) {
        const StepResult r = step(list, 0.1, *h);
        // The result still comes in its two parts, only empty, so a caller can unpack it as usual.
        // The pickup does not even age, unlike one that merely finds no hero.
        EXPECT_EQ(r.parts, 2);
        EXPECT_TRUE(r.events.empty());
        EXPECT_TRUE(r.points.empty());
        EXPECT_EQ(double(field(p, "t")), 0.0);
    }
    // The control: the same list with complete arrays does report, so the silence above came from
    // the short arrays and not from the pickup.
    EXPECT_EQ(step(list, 0.1, two).events.size(), 1u) << "the full arrays step the same pickup";
}

TEST_F(SimPickupsTest, SkipsElementsThatAreNoLivePickupsWithoutWritingSlotZero) {
    const Variant stale = stale_pickup();
    const Variant enemy = kit::make("EnemyRef");
    const Variant live = pickup(dict({{"vz", 1.0}}));
    // The live pickup stands last so that its event must carry index 5. Skipped elements keep
    // their place in the count, or scripts would look up the wrong entry of their own list.
    const Array list = array({42, Variant(), stale, enemy, "soul", live});
    const StepResult r = step(list, 0.5, heroes({{Vector2(3, 0)}}));
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], (Event{PickupEvent::AIRBORNE, 5, 0}));
    // A stale ref reads the defaults, so a step that had written through it into shared storage
    // would show here.
    expect_defaults(stale);
}

// Steps the pickup alone until it leaves the idle state; the number of the step that started the pull, or
// 0 when it never did within p_steps.
int32_t pull_step(PickupTest &p_test, const Variant &p_pickup, const Heroes &p_heroes, bool p_in_combat,
                  int32_t p_steps, double p_dt = 0.25) {
    // Counts from 1, which leaves 0 free to mean that no pull started. With the default step of
    // 0.25, the pickup's age after step k is k * 0.25.
    for (int32_t k = 1; k <= p_steps; ++k) {
        const StepResult r = p_test.step(array({p_pickup}), p_dt, p_heroes, p_in_combat);
        if (int64_t(field(p_pickup, "state")) != PickupState::IDLE) {
            // Checked on the very step that starts the pull: the state has moved to LIFT and its
            // clock st still reads 0, so none of this step's time goes into the hop.
            EXPECT_TRUE(r.events.empty()) << "the pull starts without an event";
            EXPECT_EQ(int64_t(field(p_pickup, "state")), PickupState::LIFT);
            EXPECT_EQ(double(field(p_pickup, "st")), 0.0);
            return k;
        }
    }
    return 0;
}

TEST_F(SimPickupsTest, MagnetsPullByReachKindAndAge) {
    // dt 0.25 makes the ages exact: the step with t 0.5 is the first past 0.4, the one with t 6.25 the first
    // past 6.
    struct Case {
        const char *what;
        const char *kind;
        float distance;
        int32_t flags;
        bool in_combat;
        int32_t pulled_on; // 0: never within 30 steps
    };
    // The reach is 40. The coin at 39 is pulled, which shows that the distance runs to the hero
    // and not to the raised point, where it would be about 40.8. Far souls wait for their age:
    // past 0.4 when calm, so step 2, and past 6 in combat, so step 25, as step 24 lands on exactly
    // 6. The coin at 40.5 never comes, however old it gets. Hearts need the TAKES_HEARTS flag,
    // while souls beside a hero without COLLECTS stay put.
    const Case cases[] = {
        {"soul far away, calm", "soul_s", 100, CHOOSE | COLLECT, false, 2},
        {"soul far away, in combat", "soul_m", 100, CHOOSE | COLLECT, true, 25},
        {"soul in reach", "soul_l", 30, CHOOSE | COLLECT, true, 1},
        {"coin in reach", "coin", 39, CHOOSE | COLLECT, true, 1},
        {"coin just out of reach", "coin", 40.5f, CHOOSE | COLLECT, false, 0},
        {"heart beside a hero that takes none", "heart", 5, CHOOSE | COLLECT, false, 0},
        {"half heart beside a hero that takes hearts", "heart_half", 5, CHOOSE | COLLECT | HEARTS, false, 1},
        {"soul beside a hero that does not collect", "soul_s", 5, CHOOSE | HEARTS, false, 0},
        {"key in reach", "key", 10, CHOOSE | COLLECT, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Variant p = pickup(dict({{"kind", c.kind}, {"pos", Vector2(c.distance, 0)}}));
        // Thirty steps reach an age of 7.5, beyond the later of the two age limits, so a 0 means
        // that age alone does not start the pull.
        EXPECT_EQ(pull_step(*this, p, heroes({{Vector2(0, 0), c.flags, 40.0}}), c.in_combat, 30),
                  c.pulled_on);
        // The start of the pull is where the chosen hero is written into the pickup.
        if (c.pulled_on) {
            EXPECT_EQ(int64_t(field(p, "to")), 0);
        }
    }
}

TEST_F(SimPickupsTest, NonMagneticPickupsReportTouchesAndAirbornePickupsWait) {
    struct Case {
        const char *what;
        Dictionary fields;
        int32_t flags;
        int32_t code; // reported on every step; 0: nothing
    };
    // A touch needs a distance below 14, so exactly 14 reports nothing. Each row lies well inside
    // the magnet reach of 40, so what holds the pickup back is its magnetic flag or its being in
    // the air. A NaN vertical speed counts as airborne, so such a pickup is not pulled.
    const Case cases[] = {
        {"non-magnetic at 13.9", dict({{"magnetic", false}, {"pos", Vector2(13.9f, 0)}}), CHOOSE | COLLECT,
         PickupEvent::TOUCH},
        {"non-magnetic at 14", dict({{"magnetic", false}, {"pos", Vector2(14, 0)}}), CHOOSE | COLLECT, 0},
        {"non-magnetic, hero does not collect", dict({{"magnetic", false}, {"pos", Vector2(1, 0)}}), CHOOSE,
         0},
        {"in the air", dict({{"z", 1.0}, {"pos", Vector2(1, 0)}}), CHOOSE | COLLECT, PickupEvent::AIRBORNE},
        {"still rising", dict({{"vz", 20.0}, {"pos", Vector2(1, 0)}}), CHOOSE | COLLECT,
         PickupEvent::AIRBORNE},
        {"vertical speed NaN", dict({{"vz", NaN}, {"pos", Vector2(1, 0)}}), CHOOSE | COLLECT,
         PickupEvent::AIRBORNE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Variant p = pickup(c.fields);
        // Three steps show that a report is repeated for as long as its cause lasts: a touch
        // neither removes the pickup nor silences it.
        for (int k = 0; k < 3; ++k) {
            const StepResult r = step(array({p}), 1.0, heroes({{Vector2(0, 0), c.flags, 40.0}}));
            EXPECT_EQ(r.events.size(), c.code ? 1u : 0u);
            if (c.code && !r.events.empty()) {
                EXPECT_EQ(r.events[0], (Event{c.code, 0, 0}));
            }
            EXPECT_EQ(int64_t(field(p, "state")), PickupState::IDLE) << "never pulled while it reports";
        }
    }
    // The test lands the pickup itself by writing z, and the next step then pulls it. This is the
    // counterpart to the airborne rows above.
    const Variant landed = pickup(dict({{"z", 1.0}, {"pos", Vector2(1, 0)}}));
    step(array({landed}), 0.1, heroes({{Vector2(0, 0)}}));
    kit::set(landed, "z", 0.0);
    step(array({landed}), 0.1, heroes({{Vector2(0, 0)}}));
    EXPECT_EQ(int64_t(field(landed, "state")), PickupState::LIFT) << "pulled once it rests";
}

TEST_F(SimPickupsTest, LiftHopsBackThenLaysOutAFlightWithAClampedDuration) {
    struct Case {
        float distance; // from the pickup to the hero's raised point
        double dur;
    };
    // The duration is the distance divided by 380, kept between 0.12 and 0.32. From 380 the flight
    // covers 381.62 pixels, about 1.004, cut to 0.32; from 20 it is 21.62 / 380, about 0.057,
    // raised to 0.12. From 76 it is about 0.204, inside the limits.
    const Case cases[] = {{380, 0.32}, {20, 0.12}, {76, 0.2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        const Vector2 hero(0, 0);
        // Placed straight above the hero's raised point at y -12, so the distance in the table is
        // the true distance and backing away only makes y smaller.
        const Variant p = pickup(dict({{"state", 1}, {"to", 0}, {"pos", Vector2(0, -12.0f - c.distance)}}));
        // The hop lasts 0.09, so this step ends at its middle, where the height peaks, and the
        // next one ends at its close. The retreat is even: 0.81 pixels after half the time and
        // 1.62 after all of it.
        step(array({p}), 0.045, heroes({{hero}}));
        EXPECT_NEAR(double(field(p, "z")), 5.0, 1e-12) << "the top of the hop";
        EXPECT_TRUE(near(Vector2(field(p, "pos")), Vector2(0, -12.0f - c.distance - 0.81f)))
            << "backs away from the hero";
        EXPECT_EQ(int64_t(field(p, "state")), PickupState::LIFT);

        step(array({p}), 0.045, heroes({{hero}}));
        EXPECT_EQ(int64_t(field(p, "state")), PickupState::FLIGHT);
        EXPECT_EQ(double(field(p, "z")), 0.0);
        EXPECT_EQ(double(field(p, "st")), 0.0);
        EXPECT_TRUE(near(Vector2(field(p, "from")), Vector2(field(p, "pos"))));
        // The flight starts 1.62 pixels further out than the pickup started.
        const double expected = c.dur == 0.2 ? (c.distance + 1.62) / 380.0 : c.dur;
        EXPECT_NEAR(double(field(p, "dur")), expected, 1e-5);
    }
}

TEST_F(SimPickupsTest, TheFlightsBendAndEventCodesFollowTheGlobalGenerator) {
    for (const char *kind : {"soul_s", "coin"}) {
        SCOPED_TRACE(kind);
        const Vector2 hero(100, 60), target = raised(hero);
        // With st at 0.09 the hop is already over, so the first step of 0.01 lays out the flight
        // and makes the bend draw.
        const Variant p =
            pickup(dict({{"kind", kind}, {"state", 1}, {"to", 0}, {"st", 0.09}, {"pos", Vector2(20, 30)}}));
        // The draws the step makes, made here first: the bend when the flight is laid out, then one per
        // flight step for its code.
        UtilityFunctions::seed(1234);
        const float side = float(UtilityFunctions::randf_range(-1.0, 1.0));
        std::vector<int32_t> codes;
        for (int k = 0; k < 12; ++k)
            codes.push_back(UtilityFunctions::randf() < 0.5 ? PickupEvent::FLIGHT_B : PickupEvent::FLIGHT_A);
        // Guards the seed: if the twelve draws gave one code only, the loop below could not tell a
        // random choice from a constant.
        ASSERT_NE(std::count(codes.begin(), codes.end(), PickupEvent::FLIGHT_A), 0);
        ASSERT_NE(std::count(codes.begin(), codes.end(), PickupEvent::FLIGHT_B), 0);

        // Seeding again replays the same sequence, this time consumed by the steps themselves.
        UtilityFunctions::seed(1234);
        step(array({p}), 0.01, heroes({{hero}}));
        ASSERT_EQ(int64_t(field(p, "state")), PickupState::FLIGHT);
        // Read back from the pickup, because the lift step has moved it away from (20, 30) before
        // the curve is laid out.
        const Vector2 from = field(p, "from");
        // The pickup starts about 82 pixels from the target, so 0.45 of that is about 36.9 and the
        // upper limit of 28 applies. The random side between -1 and 1 then scales the bend and
        // picks the direction along the normal.
        const float bend = std::clamp(from.distance_to(target) * 0.45f, 8.0f, 28.0f);
        const Vector2 normal = Vector2(target.y - from.y, -(target.x - from.x)).normalized();
        const float lift = String(kind) == String("coin") ? -10.0f : -4.0f;
        EXPECT_TRUE(near(Vector2(field(p, "ctrl")),
                         (from + target) / 2.0f + normal * side * bend + Vector2(0, lift)));

        for (size_t k = 0; k < codes.size(); ++k) {
            const StepResult r = step(array({p}), 0.01, heroes({{hero}}));
            ASSERT_FALSE(r.events.empty());
            EXPECT_EQ(r.events[0][0], codes[k]) << k;
        }
    }
}

TEST_F(SimPickupsTest, FlightReportsEveryMoveWithItsPointsAndArrivesAtTheRaisedTarget) {
    Vector2 hero(50, 80);
    const Variant p = pickup(dict({{"state", 2},
                                   {"to", 0},
                                   {"dur", 0.2},
                                   {"pos", Vector2(0, 0)},
                                   {"from", Vector2(0, 0)},
                                   {"ctrl", Vector2(10, 40)}}));
    // Placed first so that the flying pickup has index 1, which tells the list index apart from a
    // count of flights. It is too far off to be pulled and stays younger than 0.4, so it adds no
    // events or points.
    const Variant resting = pickup(dict({{"pos", Vector2(500, 500)}}));
    const Array list = array({resting, p});
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        if (k == 3) hero = Vector2(60, 90); // the curve follows a moving hero
        // Read before the step, since the first reported point must be where the pickup was and
        // the second where it ended up.
        const Vector2 before = field(p, "pos");
        const StepResult r = step(list, 0.05, heroes({{hero, CHOOSE | COLLECT, 1.0}}));
        // A duration of 0.2 takes four steps of 0.05. Step 5 arrives again because the step leaves
        // the state at FLIGHT, so a caller sees ARRIVED repeated until it changes the state
        // itself.
        const bool arrives = k >= 4;
        ASSERT_EQ(r.events.size(), arrives ? 2u : 1u);
        // The flight event comes before the arrival in the same step, so the last stretch of the
        // path is reported as well.
        EXPECT_TRUE(is_flight(r.events[0][0]));
        EXPECT_EQ(r.events[0][1], 1);
        EXPECT_EQ(r.events[0][2], 0);
        if (arrives) {
            EXPECT_EQ(r.events[1], (Event{PickupEvent::ARRIVED, 1, 0}));
        }
        ASSERT_EQ(r.points.size(), 2u);
        EXPECT_EQ(r.points[0], before);
        EXPECT_EQ(r.points[1], Vector2(field(p, "pos")));
        if (arrives) {
            EXPECT_TRUE(near(r.points[1], raised(hero)));
        } else {
            EXPECT_FALSE(near(r.points[1], raised(hero), 1.0f));
        }
        EXPECT_EQ(int64_t(field(p, "state")), PickupState::FLIGHT) << "the scripts end the flight";
    }
    kit::set(p, "state", PickupState::GONE);
    EXPECT_TRUE(step(list, 0.05, heroes({{hero}})).events.empty());
    // Five flight steps and one as GONE, each of 0.05, add up to 0.3.
    EXPECT_NEAR(double(field(p, "t")), 0.3, 1e-12) << "a gone pickup still ages";
}

TEST_F(SimPickupsTest, ADurationWithoutFiniteProgressEndsTheFlightAtTheTarget) {
    const Vector2 hero(30, 30);
    // Elapsed time over duration goes wrong differently for each value. At an elapsed 0.1, a
    // duration of 0 gives infinity, -1 gives -0.1, and NaN stays NaN. Infinity gives 0, which
    // would leave the pickup hanging at its start for good. In each case the flight must end at
    // once.
    for (double dur : {0.0, -1.0, NaN, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(dur);
        const Variant p = pickup(
            dict({{"state", 2}, {"to", 0}, {"dur", 0.25}, {"from", Vector2(0, 0)}, {"ctrl", Vector2(5, 5)}}));
        // One normal step first, so that the bad duration meets a flight already under way and not
        // one that has just been laid out.
        step(array({p}), 0.05, heroes({{hero}}));
        kit::set(p, "dur", dur); // written by a script or a peer mid-flight
        const StepResult r = step(array({p}), 0.05, heroes({{hero}}));
        ASSERT_EQ(r.events.size(), 2u);
        EXPECT_TRUE(is_flight(r.events[0][0]));
        EXPECT_EQ(r.events[1][0], PickupEvent::ARRIVED);
        const Vector2 pos = field(p, "pos");
        EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y));
        EXPECT_TRUE(near(pos, raised(hero)));
    }
    const Variant lost = pickup(dict({{"state", 2}, {"to", 0}, {"st", NaN}}));
    step(array({lost}), 0.05, heroes({{hero}}));
    EXPECT_TRUE(near(Vector2(field(lost, "pos")), raised(hero))) << "a NaN clock ends the flight too";
}

TEST_F(SimPickupsTest, MagnetNotesCoverHeroesZeroToSixtyFour) {
    // Writes the highest hero first and then reads the lower ones, which must still be 0: noting
    // one hero must not leave a value for another.
    kit::call(sim, "note_magnet", 64, 55.0);
    EXPECT_EQ(double(kit::call(sim, "noted_magnet", 64)), 55.0);
    for (int64_t hero : {0, 1, 63}) EXPECT_EQ(double(kit::call(sim, "noted_magnet", hero)), 0.0) << hero;
    // Heroes 65 and -1 lie just outside the range. Their notes are dropped, and reading them gives
    // 0 as for a hero never noted.
    kit::call(sim, "note_magnet", 65, 9.0);
    kit::call(sim, "note_magnet", -1, 9.0);
    for (int64_t hero : {65, -1, 70}) EXPECT_EQ(double(kit::call(sim, "noted_magnet", hero)), 0.0) << hero;
    kit::call(sim, "note_magnet", 2, 30.0);
    EXPECT_EQ(double(kit::call(sim, "noted_magnet", 2)), 30.0);
    EXPECT_EQ(double(kit::call(sim, "noted_magnet", 64)), 55.0);
}

TEST(SimPickupsBinding, ModuleOrderAndMethodTable) {
    // This test does not use the pickup fixture, so it starts the library itself before making an
    // object of one of its classes.
    kit::library();
    const Variant sim = kit::make("SimPickups");
    const SimPickups *native_sim = Object::cast_to<SimPickups>(sim.operator Object *());
    ASSERT_NE(native_sim, nullptr);
    EXPECT_EQ(native_sim->get_order(), 50);
    struct Row {
        const char *name;
        std::vector<std::string> args;
    };
    // Compared row by row, so the order of registration counts as well as names and arguments. A
    // new method must be added here at the place where it is bound.
    const std::vector<Row> table = {
        {"step", {"list", "dt", "hero_pos", "hero_fl", "hero_mag", "in_combat", "solo"}},
        {"compact", {"list"}},
        {"drop_step", {"list", "dt", "room"}},
        {"set_looks", {"looks", "twinkle_dur", "version"}},
        {"looks_version", {}},
        {"note_magnet", {"hero", "reach"}},
        {"noted_magnet", {"hero"}},
        {"prep_draw", {"list", "w_time", "local_i", "cull", "vr", "frame"}},
        {"gd_drawables", {"list", "cull", "vr", "local_i", "nat", "frame"}},
    };
    const std::vector<kit::MethodRow> methods = kit::methods_of("SimPickups");
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(methods.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(methods[i].name, table[i].name);
        EXPECT_EQ(methods[i].arg_names, table[i].args) << table[i].name;
        // No argument may have a default, so a script has to pass every one of them.
        EXPECT_TRUE(methods[i].default_values.empty()) << table[i].name;
    }
}

} // namespace
