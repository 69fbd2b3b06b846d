// The movement half of end_pass_store, driven through whole frames by method name: the four basic
// movements, the flank rotation, knockback and contacts.

#include "behaviour_test_kit.hpp"

#include "behaviour/pass_movement.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Runs enemies through whole frames and compares what each frame recorded. A test spawns enemies,
// sets the heroes and, where needed, depth, room_obj or alive, then calls step(n); frames[f] holds
// the events and each enemy's state after frame f, counted from 0. Table cases go through run(),
// which takes expected phases and events. Since timers advance in whole steps of DT, phase lengths
// are given as frame counts from countdown_frames. The flank and knockback helpers are also tested
// alone, without a store.
constexpr float DT = 1.0f / 60.0f;
// The share of the gap between current and wanted velocity closed in one frame, about 0.117. From
// rest, a wanted 30 px/s therefore gives 3.5 px/s after the first frame.
constexpr float BLEND = 7.0f * DT;
const Vector2 AT(100, 100);

class PassMovement : public PassDriver {};

// The chaser's cycle: wind-up at 50 px, lunge along `aim`, recovery, then walking with its cooldown.
KindCase chase_case() {
    // 0.47 s is 28.2 steps, so a phase cannot end exactly on its nominal time. Everything below is
    // built from these frame counts instead of the seconds.
    const int wind = countdown_frames(0.47f, DT), lunge = countdown_frames(0.27f, DT),
              up = countdown_frames(0.33f, DT);
    // The chaser draws only in the lunge frames after the one it starts in: one lunge cue test each, then
    // the cooldown at the end.
    RefRng rng;
    // Replays the enemy's draws on a reference generator to predict the first cue frame and the
    // number of cues. The lunge starts in frame `wind`, so draw f belongs to frame wind + 1 + f.
    int first_cue = -1, cues = 0;
    for (int f = 0; f < lunge; ++f) {
        if (rng.next() < 0.5f) {
            ++cues;
            if (first_cue < 0) first_cue = wind + 1 + f;
        }
    }
    // After the start columns and the hero come the frames to run, the phases with their lengths,
    // and the events as code, first frame and count. The last phase has -1 in place of a length.
    return {"chase",
            BEHAVIOUR_CHASE,
            {{"pos", AT}, {"aim", Vector2(1, 0)}, {"cd", 0.0}},
            standing_hero(AT + Vector2(50, 0)),
            wind + lunge + up + 10,
            {{"wind", wind * DT}, {"lunge", lunge * DT}, {"up", up * DT}, {"", -1}},
            {{PassCode::WIND_UP, 0, 1}, {PassCode::LUNGE_CUE, first_cue, cues}}};
}

std::vector<KindCase> basic_cases() {
    // The shot falls in the frame where the cooldown runs out, hence index aim_left - 1. The next
    // cooldown is at least 2.8 s, so the 60 frames of that row can hold only one shot.
    const int aim_left = countdown_frames(0.5f, DT);
    return {
        chase_case(),
        // A ranged enemy in its band aims out its cooldown and fires once.
        {"ranged",
         BEHAVIOUR_RANGED,
         {{"pos", AT}, {"cd", 0.5}, {"seed", 1.0}},
         standing_hero(AT + Vector2(85, 0)),
         60,
         {{"", -1}},
         {{PassCode::FIRE, aim_left - 1, 1}}},
        // A hopper starting a cycle creeps, lands between 0.4 and 0.45 s, then jumps.
        {"hop",
         BEHAVIOUR_HOP,
         {{"pos", AT}},
         standing_hero(AT + Vector2(200, 0)),
         60,
         {{"", countdown_frames(0.4f, DT) * DT}, {"land", 3 * DT}, {"air", -1}},
         {}},
        {"weave",
         BEHAVIOUR_WEAVE,
         {{"pos", AT}},
         standing_hero(AT + Vector2(200, 0)),
         30,
         {{"", 30 * DT}},
         {}},
        // A special kind whose behaviour is not written stands still.
        {"standing kind", 40, {{"pos", AT}}, standing_hero(AT + Vector2(30, 0)), 20, {{"", 20 * DT}}, {}},
    };
}

TEST_F(PassMovement, BasicMovementsRunTheirCycles) {
    for (const KindCase &row : basic_cases()) run(row);
}

TEST_F(PassMovement, ChaserLungesAlongItsAimAndCoolsDown) {
    // The hero at 50 px is inside the wind-up distance and the cooldown is zero, so the cycle
    // starts in the very first frame.
    const int e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"aim", Vector2(1, 0)}, {"cd", 0.0}});
    heroes = {standing_hero(AT + Vector2(50, 0))};
    const int wind = countdown_frames(0.47f, DT), lunge = countdown_frames(0.27f, DT),
              up = countdown_frames(0.33f, DT);
    // One frame more than the whole cycle, so that the first walking frame, index wind + lunge +
    // up, is recorded too.
    step(wind + lunge + up + 1);
    EXPECT_EQ(frames[0].enemies[e].motion, MOTION_WIND);
    EXPECT_EQ(frames[0].enemies[e].vel, Vector2(0, 0));
    // The lunge starts at full speed in its first frame; the blend then takes its share as usual.
    const Vector2 jump = Vector2(1, 0) * 30.0f * 6.5f;
    EXPECT_EQ(frames[wind].enemies[e].motion, MOTION_LUNGE);
    // The lunge speed is 30 x 6.5 = 195 px/s and the wanted move is zero, so the blend already
    // takes it down to about 172 px/s.
    EXPECT_EQ(frames[wind].enemies[e].vel, jump + (Vector2(0, 0) - jump) * BLEND);
    EXPECT_EQ(frames[wind + lunge - 1].enemies[e].motion, MOTION_LUNGE);
    const EnemyFrame &recovering = frames[wind + lunge].enemies[e];
    EXPECT_EQ(recovering.motion, MOTION_UP);
    // The cooldown is drawn at random when the lunge ends, so only its range can be checked: from
    // 2.2 up to but not including 3.2.
    EXPECT_GE(recovering.cd, 2.2f);
    EXPECT_LT(recovering.cd, 3.2f);
    EXPECT_EQ(frames[wind + lunge + up - 1].enemies[e].motion, MOTION_UP);
    EXPECT_EQ(frames[wind + lunge + up].enemies[e].motion, MOTION_NONE);
}

TEST_F(PassMovement, ChaserWalksFromFiftySixPixels) {
    const int e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"cd", 0.0}});
    // 56 px is the first distance that does not trigger a wind-up, even with the cooldown at zero.
    heroes = {standing_hero(AT + Vector2(56, 0))};
    step(1);
    EXPECT_TRUE(frames[0].events.empty());
    EXPECT_EQ(frames[0].enemies[e].motion, MOTION_NONE);
    EXPECT_EQ(frames[0].enemies[e].vel, Vector2(30, 0) * BLEND);
}

TEST_F(PassMovement, SlowedChaserRunsAtHalfRate) {
    const int e =
        spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"cd", 0.0}, {"slow", 100.0}, {"slow_k", 0.5}});
    // Placed 300 px away so that it just walks, which shows the slow acting on speed, while the
    // other enemy shows it acting on timers.
    const int walker =
        spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT + Vector2(0, 300)}, {"slow", 100.0}, {"slow_k", 0.5}});
    heroes = {standing_hero(AT + Vector2(50, 0))};
    // A slow_k of 0.5 halves the time step the wind-up counts with, so it takes about twice as
    // many frames.
    const int wind = countdown_frames(0.47f, DT * 0.5f);
    step(wind + 1);
    EXPECT_EQ(frames[wind - 1].enemies[e].motion, MOTION_WIND);
    EXPECT_EQ(frames[wind].enemies[e].motion, MOTION_LUNGE);
    // The wanted move is halved again by the blend.
    const Vector2 v = frames[0].enemies[walker].vel;
    // 30 x 0.5 x BLEND is 1.75 px/s. The length is compared because the walker heads for the hero
    // diagonally.
    EXPECT_NEAR(v.length(), 30.0f * 0.5f * BLEND, 1e-4f);
}

TEST_F(PassMovement, RangedHoldsItsBand) {
    struct Row {
        float dist, seed;
        Vector2 move; // the wanted move per unit of speed, hero to the right
    };
    // Hero distance, seed and expected move. For seed 1 the strafe is sin(1) x 0.4, about 0.34
    // upward; sin(4) is negative, which flips it to about 0.30 downward.
    const Row rows[] = {
        {60, 1, Vector2(-0.8f, 0)},                        // backs off
        {85, 1, Vector2(0, -1) * (std::sin(1.0f) * 0.4f)}, // strafes with sin(seed)
        {85, 4, Vector2(0, -1) * (std::sin(4.0f) * 0.4f)}, // the other way
        {120, 1, Vector2(1, 0)},                           // approaches
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dist);
        reset();
        // Aiming fills the last 0.6 s of the cooldown and slows the walk, so a cooldown of 5 s
        // keeps it out of these numbers.
        const int e = spawn({{"ai", BEHAVIOUR_RANGED}, {"pos", AT}, {"cd", 5.0}, {"seed", row.seed}});
        heroes = {standing_hero(AT + Vector2(row.dist, 0))};
        step(1);
        const Vector2 v = frames[0].enemies[e].vel;
        EXPECT_NEAR(v.x, row.move.x * 30.0f * BLEND, 1e-4f);
        EXPECT_NEAR(v.y, row.move.y * 30.0f * BLEND, 1e-4f);
    }
}

TEST_F(PassMovement, RangedAimsFiresAndRecoils) {
    const int aiming = spawn({{"ai", BEHAVIOUR_RANGED}, {"pos", AT}, {"cd", 0.3}});
    // 0.01 s is less than one step, so this enemy fires in the first frame.
    const int firing = spawn({{"ai", BEHAVIOUR_RANGED}, {"pos", AT + Vector2(0, 300)}, {"cd", 0.01}});
    heroes = {standing_hero(AT + Vector2(120, 0))};
    step(2);
    const EnemyFrame &a = frames[0].enemies[aiming];
    // One step leaves about 0.283 s of the 0.6 s aiming time, so the charge is 1 - 0.283 / 0.6,
    // about 0.53.
    EXPECT_FLOAT_EQ(a.charge, 1.0f - (0.3f - DT) / 0.6f);
    // While aiming, the enemy approaches at a fifth of its speed.
    EXPECT_NEAR(a.vel.x, 30.0f * 0.2f * BLEND, 1e-4f);

    const EnemyFrame &fired = frames[0].enemies[firing];
    EXPECT_EQ(frames[0].events, (std::vector<Event>{{PassCode::FIRE, firing}}));
    EXPECT_EQ(fired.charge, 0.0f);
    // Exactly 0.47, because the timer is set after this frame's countdown and loses its first step
    // in the next frame.
    EXPECT_EQ(fired.state_t, 0.47f);
    EXPECT_GE(fired.cd, 2.8f);
    EXPECT_LT(fired.cd, 3.6f);
    // Recoil: the next frame wants only 0.3 of the move.
    const Vector2 v0 = fired.vel;
    // The direction is taken from where frame 0 left the enemy, since that is where the move of
    // frame 1 starts.
    const Vector2 dir = (AT + Vector2(120, 0) - fired.pos).normalized();
    EXPECT_TRUE(crowdtest::near(frames[1].enemies[firing].vel, v0 + (dir * 30.0f * 0.3f - v0) * BLEND));
}

TEST_F(PassMovement, HopperSquashesOnlyOnTouchingDown) {
    // The first step brings t to 0.41, just inside the landing window.
    const int e = spawn({{"ai", BEHAVIOUR_HOP}, {"pos", AT}, {"t", 0.41 - double(DT)}});
    const int airborne =
        spawn({{"ai", BEHAVIOUR_HOP}, {"pos", AT + Vector2(0, 300)}, {"t", 0.1}, {"state", "air"}});
    heroes = {standing_hero(AT + Vector2(200, 0))};
    step(2);
    EXPECT_EQ(frames[0].enemies[e].motion, MOTION_LAND);
    // The squash is set to 0.12 in the first frame and loses one step in the second. Setting it
    // again on every landing frame would leave 0.12 here.
    EXPECT_EQ(store().squash[size_t(slot(e))], 0.12f - DT);
    // Before 0.4 s the hopper creeps with its motion left as it was.
    EXPECT_EQ(frames[1].enemies[airborne].motion, MOTION_AIR);
    EXPECT_NEAR(frames[0].enemies[airborne].vel.length(), 30.0f * 0.1f * BLEND, 1e-4f);
}

TEST_F(PassMovement, WeaverBobsAroundItsDefinitionHeight) {
    Dictionary def;
    def["air"] = 10.0;
    def["ai"] = "weave";
    const int e = spawn({{"def", def}, {"pos", AT}, {"seed", 0.5}});
    // The definition names its behaviour as text; this makes sure spawning resolved it before the
    // height is judged.
    ASSERT_EQ(store().ai[size_t(slot(e))], BEHAVIOUR_WEAVE);
    heroes = {standing_hero(AT + Vector2(200, 0))};
    step(1);
    // One step in, the phase is 3 x DT + 0.5 = 0.55, so the height is 10 + 2 x sin(0.55), about
    // 11.05.
    EXPECT_NEAR(frames[0].enemies[e].air, 10.0 + 2.0 * std::sin(3.0 * DT + 0.5), 1e-5);
}

TEST(FlankRotation, AngleTableBySeed) {
    struct Row {
        float seed, angle;
    };
    // The seed's whole part, without sign, picks one of six entries: -2.9 gives 2 and so -0.55,
    // while 6 wraps to 0. The 1e30 rows fit a conversion that stops at the integer limits: 2^31 -
    // 1 leaves 1 when divided by 6, and 2^31 leaves 2. NaN gives no turn.
    const Row rows[] = {{0, 0},           {1.5f, 0.55f},
                        {-2.9f, -0.55f},  {3, 0},
                        {4.7f, 0.9f},     {5, -0.9f},
                        {6, 0},           {1e30f, 0.55f},
                        {-1e30f, -0.55f}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Row &row : rows) EXPECT_EQ(flank_angle(row.seed), row.angle) << row.seed;
}

TEST(FlankRotation, TurnsOnlyFarMovesHeadingAtTheHero) {
    const Vector2 to_hero(126, 0);
    const Vector2 rotated = flank_rotate(Vector2(30, 0), to_hero, 126, 30, 0.9f);
    EXPECT_NEAR(std::atan2(rotated.y, rotated.x), 0.9f, 1e-6f);
    // The turn grows from nothing at 36 px to the full angle at 126 px. At 81 px it is (81 - 36) /
    // 90 = 0.5 of 0.9, so 0.45.
    const Vector2 halfway = flank_rotate(Vector2(30, 0), Vector2(81, 0), 81, 30, 0.9f);
    EXPECT_NEAR(std::atan2(halfway.y, halfway.x), 0.45f, 1e-6f);
    EXPECT_EQ(flank_rotate(Vector2(30, 0), Vector2(36, 0), 35.9f, 30, 0.9f), Vector2(30, 0));
    EXPECT_EQ(flank_rotate(Vector2(0, 30), to_hero, 126, 30, 0.9f), Vector2(0, 30)) << "not heading at it";
    // The limit is 1.3 x 30 = 39 px/s, so a move of 40 is left alone.
    EXPECT_EQ(flank_rotate(Vector2(40, 0), to_hero, 126, 30, 0.9f), Vector2(40, 0))
        << "faster than 1.3 speed";
}

TEST_F(PassMovement, FlankTurnsFarChasersFromDepthOn) {
    struct Row {
        int64_t depth;
        float dist;
        bool turned;
    };
    for (const Row row : {Row{2, 126, true}, Row{2, 36, false}, Row{0, 126, false}}) {
        reset();
        depth = row.depth;
        // Seed 4.7 selects the 0.9 turn. The long cooldown matters for the 36 px row, where the
        // chaser would otherwise start its wind-up instead of walking.
        const int e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"seed", 4.7}, {"cd", 9.0}});
        heroes = {standing_hero(AT + Vector2(row.dist, 0))};
        step(1);
        const Vector2 v = frames[0].enemies[e].vel;
        // Starting from rest, the blend only scales the wanted move, so the velocity's angle is
        // the flank angle itself.
        if (row.turned)
            EXPECT_NEAR(std::atan2(v.y, v.x), 0.9f, 1e-5f);
        else
            EXPECT_EQ(v.y, 0.0f) << row.depth << " " << row.dist;
    }
}

TEST(Knockback, DecaysExponentiallyAndStopsBelowTwoPixelsPerSecond) {
    const KnockbackDecay decay(DT);
    EXPECT_EQ(decay.apply(Vector2(1.9f, 0), false), Vector2(0, 0));
    // A zero vector has to stay zero even with the wall flag set.
    EXPECT_EQ(decay.apply(Vector2(0, 0), true), Vector2(0, 0));
    int frames = 0;
    // Falling from 100 to 2 at a rate of 10 per second takes ln(50) / 10, about 0.39 s, which is
    // about 24 frames.
    for (Vector2 kb(100, 0); kb != Vector2(0, 0); kb = decay.apply(kb, false)) ++frames;
    EXPECT_NEAR(frames * DT, 0.4f, 0.02f);
    // The second argument means a wall was hit, which keeps 0.4 of the speed on top of the normal
    // decay: about 33.9 px/s.
    EXPECT_FLOAT_EQ(decay.apply(Vector2(100, 0), true).x, 100.0f * 0.4f * std::exp(-10.0f * DT));
}

TEST_F(PassMovement, WallsAbsorbKnockbackOnlyWithARoom) {
    const Vector2 kb(-600, 0);
    // Stunned, so only the knockback moves them, toward the wall at x < 32.
    const int walled = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", Vector2(40, 60)}, {"kb", kb}, {"stun", 10.0}});
    heroes = {standing_hero(Vector2(100, 60))};
    room_obj = room(crowdtest::Room{{"#....", ".....", "....."}});
    step(1);
    EXPECT_FLOAT_EQ(store().kb[size_t(slot(walled))].x, -600.0f * 0.4f * std::exp(-10.0f * DT));

    reset();
    const int free = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", Vector2(40, 60)}, {"kb", kb}, {"stun", 10.0}});
    heroes = {standing_hero(Vector2(100, 60))};
    step(1);
    // Without a room there is no wall to lose speed to, so only one frame of decay applies and
    // about -508 px/s remain.
    EXPECT_FLOAT_EQ(store().kb[size_t(slot(free))].x, -600.0f * std::exp(-10.0f * DT));
    // The frame moves the enemy by the speed it had before decaying: 600 / 60 = 10 px.
    EXPECT_NEAR(frames[0].enemies[free].pos.x, 40.0f - 10.0f, 1e-4f);
}

TEST_F(PassMovement, ContactsNeedAVisibleArmedEnemyAndALiveHero) {
    struct Row {
        Vector2 pos;
        uint32_t flags;
        int dmg;
        bool touches;
    };
    // Reach 10 plus radius 8: 18 px, with vertical distances counting 1.25 times.
    const Row rows[] = {
        {Vector2(0, 14), 0, 1, true},  {Vector2(0, 15), 0, 1, false},
        {Vector2(17, 0), 0, 1, true},  {Vector2(0, 5), EnemyFlags::HIDDEN, 1, false},
        {Vector2(0, -5), 0, 0, false},
    };
    const Vector2 hero(300, 300);
    std::vector<Event> expected;
    for (const Row &row : rows) {
        // The stun keeps each enemy at its offset, so the distances in the table are the ones the
        // contact test sees.
        const int e = spawn({{"ai", BEHAVIOUR_CHASE},
                             {"pos", hero + row.pos},
                             {"flags", int64_t(row.flags)},
                             {"dmg", row.dmg},
                             {"stun", 10.0}});
        if (row.touches) expected.push_back({PassCode::TOUCH, e});
    }
    heroes = {standing_hero(hero)};
    step(1);
    EXPECT_EQ(frames[0].events, expected);
    // The enemies have not moved away, so the missing contacts can only come from the hero being
    // dead.
    alive = false;
    step(1);
    EXPECT_TRUE(frames[1].events.empty());
}

} // namespace
