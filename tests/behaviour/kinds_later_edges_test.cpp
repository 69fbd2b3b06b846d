// Kinds 39-60 one step at a time: the boundaries and worked values of their rules.

#include "behaviour_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// One step lasts a sixtieth of a second, about 0.0167. A state_t of 0.001 set by a test is shorter
// than that, so the very next step runs the timer out.
constexpr float DT = 1.0f / 60.0f;
// Enemies stand here and heroes are placed by an offset from it, so an offset along x is also the
// distance in pixels.
const Vector2 AT(300, 300);

// Each test spawns an enemy, writes the store columns it needs, takes a single think step and
// reads both the returned ThinkResult and the columns. What one step leaves in the store is the
// input of the next.
class KindsLaterEdges : public PassDriver {
protected:
    // spawn() returns an index into the test's enemies, not a store slot, so it has to go through
    // slot() before it can index a column.
    size_t s(int p_index) { return size_t(slot(p_index)); }
    // Godot dictionaries share their contents when copied, so a write through this returned value
    // reaches the enemy's own dictionary.
    Dictionary m(int p_index) { return store().m[s(p_index)]; }
    // The offset counts from AT and not from the enemy, so it equals the distance only for an
    // enemy that stands at AT.
    ThinkResult at(int p_index, const Vector2 &p_offset) {
        return think_once(slot(p_index), DT, AT + p_offset);
    }
};

// The hero is to the right, so a positive move.x approaches him and a negative one retreats.
TEST_F(KindsLaterEdges, LancerBacksOffAimsOrWalksInByDistance) {
    struct Case {
        float px;
        const char *state;
        float move_x; // in units of speed
        std::vector<int32_t> codes;
    };
    // With speed 30 the rows expect a move.x of -30 at 40 px, 0 at 120 px and 30 at 200 px. Only
    // the middle one changes state and reports.
    for (const Case &c :
         std::vector<Case>{{40, "", -1, {}}, {120, "aim", 0, {KindCode::LANCER_AIM}}, {200, "", 1, {}}}) {
        SCOPED_TRACE(c.px);
        reset();
        const int e = spawn({{"ai", 43}, {"pos", AT}, {"speed", 30.0}});
        const ThinkResult r = at(e, Vector2(c.px, 0));
        EXPECT_EQ(store().state[s(e)], c.state);
        EXPECT_FLOAT_EQ(r.move.x, c.move_x * 30.0f);
        EXPECT_EQ(event_codes(r), c.codes);
    }
    reset();
    const int e = spawn({{"ai", 43}, {"pos", AT}});
    at(e, Vector2(120, 0));
    // The first step enters "aim" with 0.7 s, and this one runs inside it. With state_t at 0.7 -
    // dt, the clip time 0.65 - state_t comes to about -0.033, and 0 is expected in its place.
    at(e, Vector2(120, 0));
    EXPECT_EQ(store().anim[s(e)], "lancer_aim");
    EXPECT_EQ(store().anim_t[s(e)], 0.0f) << "0.65 - 0.7 + dt is below 0";
}

// The ring lies between the two distances used: 120 px is outside and 100 px inside. The cue
// depends on a random draw alone, the ring event and cd2 on the distance.
TEST_F(KindsLaterEdges, LodestoneOutsideTheRingStillDrawsItsCue) {
    const int e = spawn({{"ai", 46}, {"pos", AT}, {"state", "pull"}, {"state_t", 1.0}, {"cd2", 0.5}});
    // Starts from the same state as the pass's generator, so drawing from it predicts the step's
    // draw, and comparing the states afterwards shows how many draws were taken.
    RefRng ref;
    const float draw = ref.next();
    const ThinkResult r = at(e, Vector2(120, 0));
    EXPECT_EQ(store().cd2[s(e)], 0.5f);
    EXPECT_EQ(rng(), ref.state) << "one draw per pull step";
    // The cue has a rate of 20 per second, which for one step is a chance of 20 / 60, or one
    // third.
    EXPECT_EQ(event_codes(r),
              draw < 20.0f * DT ? std::vector<int32_t>{KindCode::LODESTONE_CUE} : std::vector<int32_t>{});
    const ThinkResult in = at(e, Vector2(100, 0));
    // Just the first event is compared, because this step makes a draw of its own and may add a
    // cue behind the ring event.
    EXPECT_EQ(in.events.front().code, KindCode::LODESTONE_IN_RING);
    // Exactly dt is expected, so the step in the ring neither adds to the 0.5 left by the step
    // outside nor counts down from it.
    EXPECT_EQ(store().cd2[s(e)], DT);
}

// The limit is strict: 130 px exactly leaves the state empty, 129.9 px starts the toll.
TEST_F(KindsLaterEdges, TollerTollsOnlyNearerThan130) {
    const int e = spawn({{"ai", 52}, {"pos", AT}, {"speed", 30.0}});
    ThinkResult r = at(e, Vector2(130, 0));
    EXPECT_EQ(store().state[s(e)], "");
    EXPECT_FLOAT_EQ(r.move.x, 30.0f);
    r = at(e, Vector2(129.9f, 0));
    EXPECT_EQ(store().state[s(e)], "toll");
    EXPECT_FLOAT_EQ(r.move.x, 30.0f) << "it walks in the step that starts the toll";
}

// The step that lights the fuse still returns the walking move, and standing still begins with the
// step after it.
TEST_F(KindsLaterEdges, CarrierLightsItsFuseWhileMovingAndPopsEveryStepAfter) {
    const int e = spawn({{"ai", 41}, {"pos", AT}, {"speed", 30.0}});
    ThinkResult r = at(e, Vector2(45, 0));
    EXPECT_EQ(event_codes(r), std::vector<int32_t>{KindCode::CARRIER_FUSE});
    EXPECT_FLOAT_EQ(r.move.x, 30.0f);
    r = at(e, Vector2(45, 0));
    EXPECT_EQ(r.move, Vector2(0, 0));
    // Runs the fuse out at once instead of stepping through its full time.
    store().state_t[s(e)] = 0.0f;
    // Two rounds show that popping does not use itself up: an enemy still stepped afterwards
    // reports again, with skip set and "popped" still true.
    for (int i = 0; i < 2; ++i) {
        r = at(e, Vector2(45, 0));
        EXPECT_EQ(event_codes(r), std::vector<int32_t>{KindCode::CARRIER_POPPED});
        EXPECT_TRUE(r.skip);
        EXPECT_TRUE(bool(m(e)[StringName("popped")]));
    }
}

// The same 9 px gap reports along x but not along y, so vertical distance weighs more in the test
// against the ball.
TEST_F(KindsLaterEdges, FlailerBallTestStretchesYAndReadsAMissingAngleAsZero) {
    const int e = spawn({{"ai", 44}, {"pos", AT}, {"seed", 2.0}, {"state", "spin"}, {"state_t", 1.0}});
    // The ball sits at AT + radius * (cos, sin) of its angle, which for angle 0 and radius 20 is
    // 20 px to the right.
    const Vector2 ball = AT + Vector2(20, 0); // angle 0, radius 20
    struct Case {
        Vector2 hero;
        bool angle_stored;
        bool reports;
    };
    for (const Case &c : std::vector<Case>{{ball - Vector2(9, 0), true, true},
                                           {ball - Vector2(0, 9), true, false},
                                           {ball - Vector2(9, 0), false, true}}) {
        // This handle shares its contents with the stored dictionary: the values set here are what
        // the step reads, and the new angle is read back through it below.
        Dictionary mm = m(e);
        mm[StringName("fr")] = 20.0;
        if (c.angle_stored)
            mm[StringName("fa")] = 0.0;
        else
            mm.erase(StringName("fa"));
        const ThinkResult r = think_once(slot(e), DT, c.hero);
        EXPECT_EQ(event_codes(r),
                  c.reports ? std::vector<int32_t>{KindCode::FLAILER_BALL_NEAR} : std::vector<int32_t>{});
        // The update restarts a missing angle from the seed.
        const double from = c.angle_stored ? 0.0 : 2.0;
        // The ball turns 8 radians per second, 0.133 per step. A stored 0 becomes 0.133, while a
        // missing angle becomes 2.133 from seed 2, even though the ball test of that same step
        // took it as 0.
        EXPECT_NEAR(double(mm[StringName("fa")]), from + 8.0 * DT, 1e-6);
    }
}

// The step at 95 px starts nothing, so the same golem is still free to slam in the step at 89 px.
TEST_F(KindsLaterEdges, GolemSlamsOnlyWithin90) {
    const int e = spawn({{"ai", 47}, {"pos", AT}});
    EXPECT_TRUE(event_codes(at(e, Vector2(95, 0))).empty());
    EXPECT_EQ(event_codes(at(e, Vector2(89, 0))), std::vector<int32_t>{KindCode::GOLEM_SLAM});
}

// The destination is picked in the step that ends "out" and stored under "dest". The enemy is put
// there later, when "gone" ends.
TEST_F(KindsLaterEdges, BlinkerDestinationOnTheRingAroundTheHero) {
    const Vector2 hero = AT + Vector2(100, 0);
    // Without a room: the first candidate, from two draws.
    int e = spawn({{"ai", 42}, {"pos", AT}, {"state", "out"}, {"state_t", 0.001}});
    RefRng ref;
    // Repeats the candidate with the same order of draws, radius before angle, and the same float
    // and double steps, because the result is compared exactly. A radius draw of 0.5 gives 70 +
    // 22.5 = 92.5 px.
    auto candidate = [&]() {
        const float r1 = ref.next(), r2 = ref.next();
        const double radius = double(70.0f + 45.0f * r1), angle = Math::TAU * double(r2);
        return hero + Vector2(float(std::cos(angle) * radius), float(std::sin(angle) * radius));
    };
    ThinkResult r = think_once(slot(e), DT, hero);
    EXPECT_EQ(event_codes(r), std::vector<int32_t>{KindCode::BLINKER_GONE});
    EXPECT_EQ(Vector2(m(e)[StringName("dest")]), candidate());
    EXPECT_EQ(rng(), ref.state);

    // A room that rejects every candidate (the hero stands far outside it): the twelfth, pushed into it.
    reset();
    const crowdtest::Room walls{{"....", "....", "...."}};
    room_obj = room(walls);
    e = spawn({{"ai", 42}, {"pos", Vector2(40, 60)}, {"state", "out"}, {"state_t", 0.001}});
    // The reference goes back to its first state to match the generator after reset(). Without
    // this the twelve candidates would be computed from later draws.
    ref = RefRng();
    Vector2 twelfth;
    // Rejected candidates use up their draws as well, so the twelfth is built from draws 23 and
    // 24.
    for (int i = 0; i < 12; ++i) twelfth = candidate();
    const Vector2 far_hero = hero;
    think_once(slot(e), DT, far_hero);
    const CrowdCore *crowd = Object::cast_to<CrowdCore>(room_obj.operator Object *());
    // The expected point comes from the room's own resolve(), with radius 7, so the test does not
    // depend on how a point is pushed inside.
    EXPECT_EQ(Vector2(m(e)[StringName("dest")]), crowd->resolve(twelfth, 7.0f, false));
    EXPECT_EQ(rng(), ref.state) << "24 draws";

    // The end of "gone" puts it exactly on the destination.
    store().set_state(slot(e), "gone");
    store().state_t[s(e)] = 0.001f;
    // Both coordinates are exact in a float, which lets the position be compared without a
    // tolerance.
    m(e)[StringName("dest")] = Vector2(123.25f, 77.5f);
    r = think_once(slot(e), DT, far_hero);
    EXPECT_EQ(store().pos[s(e)], Vector2(123.25f, 77.5f));
    EXPECT_EQ(event_codes(r), std::vector<int32_t>{KindCode::BLINKER_APPEARS});
}

// Damage has to be 0 from the step that enters "out" until the one that leaves "in", and be back
// at its old value in "up".
TEST_F(KindsLaterEdges, BlinkerIsHarmlessThroughTheWholeVanish) {
    const int e = spawn({{"def", Dictionary()}, {"ai", 42}, {"pos", AT}});
    // The definition and the damage column both hold 4, so the value expected at the end agrees
    // with either.
    store().def[s(e)][StringName("dmg")] = 4;
    store().dmg[s(e)] = 4;
    at(e, Vector2(150, 0));
    EXPECT_EQ(store().state[s(e)], "out");
    // Each round checks the current state, then cuts its timer short so that the step at the end
    // of the round moves on to the next name in the list.
    for (const char *state : {"out", "gone", "in"}) {
        EXPECT_EQ(store().state[s(e)], state);
        EXPECT_EQ(store().dmg[s(e)], 0) << state;
        store().state_t[s(e)] = 0.001f;
        at(e, Vector2(150, 0));
    }
    EXPECT_EQ(store().state[s(e)], "up");
    EXPECT_EQ(store().dmg[s(e)], 4);
}

// Three things are checked: waking beside a sleeper, waking after long enough in stone, and the
// final step of a dive.
TEST_F(KindsLaterEdges, GargoyleWakesWithAPassOfSleepersAndDivesAtFullSpeed) {
    const int e = spawn({{"ai", 50}, {"pos", AT}, {"state", "stone"}});
    // This sleeper is 200 px away from the gargoyle, so it matters by being in the same pass and
    // not by being close.
    spawn({{"ai", 19}, {"pos", AT + Vector2(0, 200)}, {"state", "sleep"}});
    const ThinkResult r = at(e, Vector2(200, 0));
    EXPECT_EQ(event_codes(r), std::vector<int32_t>{KindCode::GARGOYLE_WAKE});
    EXPECT_EQ(sim()->asleep_cache, 1);

    // Not asleep, 80 px away, 8 s of stone: it waits; past 9 s it wakes on its own.
    reset();
    const int g = spawn({{"ai", 50}, {"pos", AT}, {"state", "stone"}, {"cd2", 8.0}});
    // The second enemy is awake this time, which leaves the time in cd2 as what separates the two
    // steps below.
    spawn({{"ai", 1}, {"pos", AT + Vector2(0, 200)}});
    EXPECT_TRUE(event_codes(at(g, Vector2(80, 0))).empty());
    store().cd2[s(g)] = 9.0f;
    EXPECT_EQ(event_codes(at(g, Vector2(80, 0))), std::vector<int32_t>{KindCode::GARGOYLE_WAKE});

    store().set_state(slot(g), "dive");
    // The aim has length 1, so the dive's speed is 30 * 5.2 = 156 and the expected move is (93.6,
    // 124.8). The timer ends in this same step, yet the move is still the dive's.
    store().aim[s(g)] = Vector2(0.6f, 0.8f);
    store().speed[s(g)] = 30.0f;
    store().state_t[s(g)] = 0.001f;
    const ThinkResult last = at(g, Vector2(80, 0));
    EXPECT_EQ(last.move, Vector2(0.6f, 0.8f) * 30.0f * 5.2f) << "the last dive step still dives";
    EXPECT_EQ(store().state[s(g)], "rest");
}

// Being watched depends on where the hero faces: the position stays the same throughout and only
// hero_face changes.
TEST_F(KindsLaterEdges, SaintTurnsToStoneWhileWatched) {
    Dictionary def;
    def["dmg"] = 3;
    const int e = spawn({{"def", def}, {"ai", 53}, {"pos", AT}, {"speed", 30.0}});
    // The hero stands 100 px to the left, facing the saint.
    sim()->hero_face = Vector2(1, 0);
    ThinkResult r = at(e, Vector2(-100, 0));
    EXPECT_EQ(r.move, Vector2(0, 0));
    EXPECT_EQ(store().sprite[s(e)], "saint_stone");
    EXPECT_EQ(store().dmg[s(e)], 0);
    EXPECT_EQ(event_codes(r), std::vector<int32_t>{KindCode::SAINT_STONE});
    EXPECT_TRUE(event_codes(at(e, Vector2(-100, 0))).empty()) << "once per change";

    // The hero now looks away. The saint gets its sprite and damage back and walks left toward him
    // at 30 * 1.35 = 40.5, and turning back from stone reports nothing.
    sim()->hero_face = Vector2(-1, 0);
    r = at(e, Vector2(-100, 0));
    EXPECT_EQ(store().sprite[s(e)], "saint");
    EXPECT_EQ(store().dmg[s(e)], 3);
    EXPECT_FLOAT_EQ(r.move.x, -30.0f * 1.35f);
    EXPECT_TRUE(event_codes(r).empty());
    // Clears the facing so that this test's value does not stay behind on the sim.
    sim()->hero_face = Vector2();
}

// A counter in the enemy's dictionary picks the attack, and health changes the pick: at 40 of 100
// the second attack is PODS_HURT where full health gives a second slam.
TEST_F(KindsLaterEdges, TreantCyclesItsAttacksByHealth) {
    struct Case {
        float hp;
        std::vector<int32_t> codes;
    };
    for (const Case &c : std::vector<Case>{
             {100,
              {KindCode::TREANT_SLAM, KindCode::TREANT_SLAM, KindCode::TREANT_PODS, KindCode::TREANT_SLAM}},
             {40,
              {KindCode::TREANT_SLAM, KindCode::TREANT_PODS_HURT, KindCode::TREANT_PODS,
               KindCode::TREANT_SLAM}}}) {
        reset();
        const int e = spawn({{"ai", 56}, {"pos", AT}, {"hp", double(c.hp)}, {"max_hp", 100.0}});
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            // Forcing "up" with no cooldown makes the next step start an attack, so four attacks
            // take four steps without playing their states out.
            store().set_state(slot(e), "up");
            store().cd[s(e)] = 0.0f;
            // Codes from all the steps go into one list, so a missing or extra event in any of
            // them makes the comparison fail.
            for (int32_t code : event_codes(at(e, Vector2(100, 0)))) got.push_back(code);
        }
        EXPECT_EQ(got, c.codes) << c.hp;
        EXPECT_EQ(int64_t(m(e)[StringName("n")]), 4);
    }
}

// The target lies min(30, distance) toward the hero: 30 px out for a hero at 100 px, and on the
// hero himself at 20 px.
TEST_F(KindsLaterEdges, CollectorSlamTargetsAtMost30PixelsTowardTheHero) {
    struct Case {
        float px;
        float target_px;
    };
    for (const Case &c : std::vector<Case>{{100, 30}, {20, 20}}) {
        reset();
        const int e = spawn({{"ai", 55}, {"pos", AT}});
        EXPECT_EQ(event_codes(at(e, Vector2(c.px, 0))), std::vector<int32_t>{KindCode::COLLECTOR_SLAM});
        EXPECT_EQ(store().state[s(e)], "slam");
        EXPECT_EQ(int64_t(m(e)[StringName("n")]), 1);
        EXPECT_EQ(Vector2(m(e)[StringName("target")]), AT + Vector2(c.target_px, 0));
    }
    // At 150 px the odd attack is a throw, with no event until its release.
    reset();
    const int e = spawn({{"ai", 55}, {"pos", AT}});
    EXPECT_TRUE(event_codes(at(e, Vector2(150, 0))).empty());
    EXPECT_EQ(store().state[s(e)], "throw");
}

// The counter goes up by one before the attack is chosen from it, so the stored value is one less
// than the value that decides.
TEST_F(KindsLaterEdges, BossCounterWrapsInsteadOfOverflowing) {
    const int e = spawn({{"ai", 55}, {"pos", AT}});
    // The largest count is odd. One more wraps to the smallest value, which is even, so a throw
    // follows although the hero is at the distance where a first attack slams.
    m(e)[StringName("n")] = std::numeric_limits<int64_t>::max();
    at(e, Vector2(100, 0));
    EXPECT_EQ(int64_t(m(e)[StringName("n")]), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(store().state[s(e)], "throw") << "an even count throws";
    // A negative odd count has remainder -1: not the odd attack.
    store().set_state(slot(e), "up");
    store().cd[s(e)] = 0.0f;
    // One more gives -3, and -3 % 2 is -1 in C++, so a comparison with 1 fails and the attack is a
    // throw.
    m(e)[StringName("n")] = -4;
    at(e, Vector2(100, 0));
    EXPECT_EQ(store().state[s(e)], "throw");
}

TEST_F(KindsLaterEdges, ForgemasterHalfHealthCueEveryTenSecondsOfRoaming) {
    // The cooldown of 1000 s outlasts the test, so the boss keeps roaming and never leaves for an
    // attack that would interrupt the ten seconds.
    const int e = spawn({{"ai", 57}, {"pos", AT}, {"hp", 40.0}, {"max_hp", 100.0}, {"cd", 1000.0}});
    std::vector<int> at_frames;
    // Ten seconds are 600 steps, so 605 frames hold the cue at frame 0 and the next one near 600,
    // well short of a third.
    for (int frame = 0; frame < 605; ++frame) {
        for (int32_t code : event_codes(at(e, Vector2(300, 0)))) {
            if (code == KindCode::FORGEMASTER_HALF_HEALTH) at_frames.push_back(frame);
        }
    }
    ASSERT_EQ(at_frames.size(), 2u);
    EXPECT_EQ(at_frames[0], 0);
    EXPECT_NEAR(at_frames[1], 600, 1);
}

} // namespace
