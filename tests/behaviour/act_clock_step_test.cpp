// ActClock.step as the scripts see it: each case registers one fixture enemy, arms the clock, and checks
// the whole result of every frame (events, move, pull) together with the columns the frame writes.

#include "act_clock_test_kit.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace godot;
using namespace acttest;

namespace {

using ActClockStep = ActClockTest;
using Arm = std::function<void(ActClockTest &, int64_t)>;

// One frame of an hp case: columns set before the step, the whole result, and the hp after it.
struct HpFrame {
    // An empty hp leaves the column as the last step left it, so a second frame like that shows
    // that a drop already handled is not scaled or capped again.
    std::optional<float> hp;
    std::optional<int32_t> phase;
    double dt;
    std::vector<int32_t> events;
    float hp_after;
    // The default is a claim, not a gap: a frame that leaves out move and pull expects both to be
    // exactly zero.
    Vector2 move = Vector2();
    Vector2 pull = Vector2();
};

// The frames run in order on one enemy, so each starts from the clock state and columns the frame
// before it left behind.
struct HpCase {
    const char *name;
    PackedFloat32Array phases;
    bool death;
    Enemy enemy;
    // May be null when the case needs nothing beyond registration; the loop tests it before the
    // call.
    Arm arm;
    std::vector<HpFrame> frames;
};

// Moves by constant velocity while idle and pulls the hero at (0, 0): a frame that ends early shows it.
void move_and_pull(ActClockTest &t, int64_t k) {
    // The speed of 5 and the pull of 10 px/s for 100 s outlast the short frames, so a zero result
    // means the step returned before reaching them, not that they ran out.
    t.call("idle_move", k, 4, 5.0, 0.0, 0.0, 1.0, 0);
    t.call("pull", k, Vector2(50, 0), 10.0, 100.0, false);
}

// One setter on the case's key.
template <typename... Args>
Arm call_with(const char *p_method, Args... p_args) {
    // The arguments are captured by value because the call that made the Arm is over long before
    // the case runs. The method name is kept as a bare pointer, so it has to be a string literal
    // or live as long as the table.
    return [=](ActClockTest &t, int64_t k) { t.call(p_method, k, p_args...); };
}

// Sets the phase column before registration, so the first step already compares the hp with
// thresholds past that phase.
Enemy at_phase(int32_t p_phase) {
    Enemy e;
    e.phase = p_phase;
    return e;
}

// What move_and_pull gives in a 0.1 s frame that runs to its end: the velocity as it is, and a
// pull of 10 * 0.1 = 1 px towards +x. Both are compared with ==, so the pull is computed in single
// precision rather than rounded by hand.
const Vector2 MOVING(5, 0);
const Vector2 PULLED = Vector2(1, 0) * 10.0f * 0.1f;

// Enemies start at 100 hp, so the phase limits 0.66 and 0.33 stand for 66 and 33: hp 50 is under
// the first alone and gives phase 1, hp 20 is under both and gives phase 2 in one event. With the
// multiplier 0.5 a drop of 10 costs 5, hence 95. The burst cap lets 2 of the 10 through plus a
// quarter of the other 8, hence 100 - 4 = 96. A frame that reports a phase or a death gives no
// move and no pull.
TEST_F(ActClockStep, HpGuardsPhasesAndDeath) {
    // clang-format off
    const std::vector<HpCase> cases = {
        {"mult 0.5 halves a drop once", {}, false, Enemy(), call_with("set_mult", 0.5),
         {{90.0f, {}, 0.1, pairs({6, 1}), 95.0f}, {{}, {}, 0.1, {}, 95.0f}}},
        {"mult 2 doubles a drop", {}, false, Enemy(), call_with("set_mult", 2.0),
         {{90.0f, {}, 0.1, pairs({6, 0}), 80.0f}}},
        {"a gain is never scaled", {}, false, Enemy(), call_with("set_mult", 0.5),
         {{120.0f, {}, 0.1, {}, 120.0f}}},
        // The first frame takes the reference, the next lets 20 * 0.1 through and a quarter of the rest.
        {"burst cap leaves ref - 4", {}, false, Enemy(), call_with("burst_cap", 20.0, 0.25),
         {{{}, {}, 0.1, {}, 100.0f}, {90.0f, {}, 0.1, {}, 96.0f}}},
        {"burst cap suspended lets everything through", {}, false, Enemy(),
         [](ActClockTest &t, int64_t k) { t.call("burst_cap", k, 20.0, 0.25); t.call("cap_free", k, true); },
         {{{}, {}, 0.1, {}, 100.0f}, {90.0f, {}, 0.1, {}, 90.0f}}},
        {"lock floor", {}, false, Enemy(), call_with("set_lock", 50.0),
         {{30.0f, {}, 0.1, {}, 50.0f}}},
        {"death once", {}, true, Enemy(), move_and_pull,
         {{0.0f, {}, 0.1, pairs({9, 0}), 0.0f}, {{}, {}, 0.1, {}, 0.0f, MOVING, PULLED}}},
        {"death waits for the last phase", floats({0.66f, 0.33f}), true, at_phase(1), call_with("death_final", true),
         {{0.0f, {}, 0.1, pairs({4, 2}), 0.0f}, {{}, 2, 0.1, pairs({9, 0}), 0.0f}}},
        {"a negative phase counts as past the last", floats({0.66f, 0.33f}), true, at_phase(-1),
         call_with("death_final", true),
         {{0.0f, {}, 0.1, pairs({9, 0}), 0.0f}}},
        {"hp 50 reaches phase 1 and ends the frame", floats({0.66f, 0.33f}), false, Enemy(), move_and_pull,
         {{50.0f, {}, 0.1, pairs({4, 1}), 50.0f}}},
        {"hp 20 reaches phase 2", floats({0.66f, 0.33f}), false, Enemy(), move_and_pull,
         {{20.0f, {}, 0.1, pairs({4, 2}), 20.0f}}},
        {"a phase already reached reports nothing", floats({0.66f, 0.33f}), false, at_phase(1), move_and_pull,
         {{50.0f, {}, 0.1, {}, 50.0f, MOVING, PULLED}}},
        {"no phases, no phase events", {}, false, Enemy(), nullptr,
         {{1.5f, {}, 0.1, {}, 1.5f}}},
        {"morph skips phases", floats({0.5f}), false, Enemy(), call_with("set_morph", true),
         {{20.0f, {}, 0.1, {}, 20.0f}}},
        {"gate holds hp at the threshold and reports at once", floats({0.5f}), false, Enemy(),
         [](ActClockTest &t, int64_t k) { t.call("gate", k, true); t.call("begin", k, -1.0, 1.0); },
         {{30.0f, {}, 0.1, pairs({4, 1}), 50.0f}}},
        // Held frames: gate_t 0, 0.4, 0.8, then 1.2 lifts the block and the phase follows at once.
        {"gate with turn block waits a second", floats({0.5f}), false, Enemy(),
         [](ActClockTest &t, int64_t k) {
             // The open-ended action matters: an idle enemy's gate does not hold, as the next case
             // shows. The first frame at the threshold starts the timer at 0 instead of adding its
             // own 0.4, so four frames are needed to pass one second.
             t.call("gate", k, true); t.call("set_turn_block", k, true); t.call("begin", k, -1.0, 1.0);
         },
         {{30.0f, {}, 0.4, {}, 50.0f}, {{}, {}, 0.4, {}, 50.0f}, {{}, {}, 0.4, {}, 50.0f},
          {{}, {}, 0.4, pairs({4, 1}), 50.0f}}},
        {"gate is open while idle", floats({0.5f}), false, Enemy(),
         [](ActClockTest &t, int64_t k) { t.call("gate", k, true); t.call("set_turn_block", k, true); },
         {{30.0f, {}, 0.1, {}, 30.0f}}},
        {"hp watch fires once", {}, false, Enemy(), call_with("hp_watch", 30.0),
         {{80.0f, {}, 0.1, {}, 80.0f}, {70.0f, {}, 0.1, pairs({12, 0}), 70.0f}, {40.0f, {}, 0.1, {}, 40.0f}}},
    };
    // clang-format on
    for (const HpCase &c : cases) {
        // Names the case in a failure message, since the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(c.name);
        // Each case gets a new enemy made from a copy of the table's, so no hp, phase or guard
        // carries over from one case to the next.
        const int64_t key = spawn_registered(Enemy(c.enemy), c.phases, c.death);
        // Arming comes after registration and before the hp is written. The clock then already
        // knows 100 as the previous hp, and the write below shows up as a drop in the very first
        // step.
        if (c.arm) c.arm(*this, key);
        for (size_t i = 0; i < c.frames.size(); i++) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const HpFrame &f = c.frames[i];
            // Damage is written straight into the column, past the clock, which learns of it by
            // comparing with the hp it remembered.
            if (f.hp) store().hp[size_t(key)] = *f.hp;
            // Plays the script that answers a phase event. In the case where death waits, the
            // first frame reports phase 2, and {9, 0} comes after this write has put the column at
            // 2, although the hp was 0 all along.
            if (f.phase) store().phase[size_t(key)] = *f.phase;
            const StepResult r = step(key, f.dt);
            EXPECT_EQ(r.events, f.events);
            EXPECT_EQ(r.move, f.move);
            EXPECT_EQ(r.pull, f.pull);
            // Compared within a few units in the last place because scaled and capped hp comes
            // from float arithmetic.
            EXPECT_FLOAT_EQ(store().hp[size_t(key)], f.hp_after);
        }
    }
}

// Whenever a guard rewrites the hp, the remembered hp must follow the rewritten value. Otherwise
// the next step would take the correction itself for a new change.
TEST_F(ActClockStep, GuardsKeepTheirBookkeeping) {
    const int64_t capped = spawn_registered();
    call("burst_cap", capped, 20.0, 0.25);
    // This step sets the reference to 100. Without it the drop below would have nothing to be
    // measured against.
    step(capped, 0.1);
    store().hp[size_t(capped)] = 90.0f;
    step(capped, 0.1);
    // The allowance of 20 * 0.1 = 2 is used up by a drop of 10, so nothing is left for the next
    // frame, and the reference moves down to the 96 that was let through.
    EXPECT_EQ(entry(capped).cap_budget, 0.0f);
    EXPECT_EQ(entry(capped).cap_ref, 96.0f);
    EXPECT_EQ(entry(capped).prev_hp, 96.0f);

    const int64_t floored = spawn_registered();
    call("set_lock", floored, 50.0);
    store().hp[size_t(floored)] = 30.0f;
    step(floored, 0.1);
    // The floor raised 30 to 50, and 50 is remembered. Had it kept 30, the lift would look like a
    // gain on the next frame.
    EXPECT_EQ(entry(floored).prev_hp, 50.0f);

    const int64_t gated = spawn_registered(Enemy(), floats({0.5f}));
    call("gate", gated, true);
    call("set_turn_block", gated, true);
    call("begin", gated, -1.0, 1.0);
    store().hp[size_t(gated)] = 30.0f;
    step(gated, 0.4);
    // The timer reads 0 after the first held frame. The three steps further down bring it to 0.4,
    // 0.8 and 1.2, and the last one clears the turn block.
    EXPECT_EQ(entry(gated).gate_t, 0.0f);
    EXPECT_EQ(entry(gated).prev_hp, 50.0f);
    EXPECT_TRUE(entry(gated).turn_block);
    step(gated, 0.4);
    step(gated, 0.4);
    step(gated, 0.4);
    EXPECT_FALSE(entry(gated).turn_block);
}

struct PullFrame {
    double dt;
    // Passed on to step as it stands; 1 marks a hero dash in that frame, 0 none.
    int64_t flags;
    std::vector<int32_t> events;
    Vector2 pull;
    // Asked after the step, so the frame that reports the end must already read false.
    bool pulling_after;
};

struct PullCase {
    const char *name;
    Vector2 to;
    double dur;
    bool breaks;
    std::vector<PullFrame> frames;
};

// The event {7, 1} means a dash ended the pull and {7, 0} that its time ran out. The ending frame
// pulls nothing, and the frame after it stays silent, so the end is reported once. A duration of
// 0.15 survives the first 0.1 s frame and ends in the second. The target (3, 4) is 5 px away: no
// pull results, yet 0.25 s still runs out in the third frame.
TEST_F(ActClockStep, HeroPullEndsByDashOrTime) {
    // 60 px/s over 0.1 s, so 6 px towards +x, built in single precision because the result is
    // compared exactly.
    const Vector2 step_pull = Vector2(1, 0) * 60.0f * 0.1f;
    // clang-format off
    const std::vector<PullCase> cases = {
        {"broken by a dash", Vector2(100, 0), 2.0, true,
         {{0.1, 0, {}, step_pull, true}, {0.1, 1, pairs({7, 1}), Vector2(), false}, {0.1, 0, {}, Vector2(), false}}},
        {"a dash does not break an unbreakable pull", Vector2(100, 0), 2.0, false,
         {{0.1, 1, {}, step_pull, true}}},
        {"times out", Vector2(100, 0), 0.15, false,
         {{0.1, 0, {}, step_pull, true}, {0.1, 0, pairs({7, 0}), Vector2(), false}, {0.1, 0, {}, Vector2(), false}}},
        {"within 6 px it pulls nothing but keeps counting", Vector2(3, 4), 0.25, false,
         {{0.1, 0, {}, Vector2(), true}, {0.1, 0, {}, Vector2(), true}, {0.1, 0, pairs({7, 0}), Vector2(), false}}},
    };
    // clang-format on
    for (const PullCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t key = spawn_registered();
        call("pull", key, c.to, 60.0, c.dur, c.breaks);
        for (size_t i = 0; i < c.frames.size(); i++) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const PullFrame &f = c.frames[i];
            // The hero is put at the origin in each frame although earlier frames pulled, so the
            // direction and distance to the target stay the same throughout a case.
            const StepResult r = step(key, f.dt, Vector2(0, 0), f.flags);
            EXPECT_EQ(r.events, f.events);
            EXPECT_EQ(r.pull, f.pull);
            // The pull is for the hero; the enemy that casts it has to stay where it is.
            EXPECT_EQ(r.move, Vector2());
            EXPECT_EQ(call("pulling", key), Variant(f.pulling_after));
        }
    }
}

// The tick rate is 10 per second, and the value reported is the elapsed time in milliseconds. A
// 0.25 s frame spans two periods but gives one event with 250, and nothing is carried over, or the
// second frame would report 300.
TEST_F(ActClockStep, TickReportsTheWholeElapsedTime) {
    const int64_t key = spawn_registered();
    call("set_tick", key, 10.0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(step(key, 0.25).events, pairs({5, 250}));

    // dt is not clamped: a huge frame saturates the value instead of overflowing it (and spends the
    // idle cooldown).
    EXPECT_EQ(step(key, 1e10).events, pairs({5, INT32_MAX, 1, 0}));
    // A NaN frame leaves a NaN accumulator that never reaches the period, and no undefined conversion.
    EXPECT_EQ(step(key, std::nan("")).events, pairs({}));
    // NaN plus anything is NaN, so the accumulator cannot recover by itself. Setting the tick
    // again starts it afresh, and 0.1 s then gives 100.
    call("set_tick", key, 10.0);
    EXPECT_EQ(step(key, 0.1).events, pairs({5, 100}));
}

TEST_F(ActClockStep, CuesFireInTimeOrderTimelineFirstOnTies) {
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("rep", key, 0.0, 1.0, 0.25, 1);
    // These cues are added after the repeating one and still win the ties, so the order of the
    // calls does not decide. 0.25 and 0.5 are exact in binary, which makes the ties real.
    for (const auto &[t, id] :
         std::vector<std::pair<double, int>>{{0.25, 10}, {0.3, 11}, {0.5, 12}, {0.7, 13}})
        call("wake", key, t, id);

    // The repeating cue fires at 0, 0.25 and 0.5; the timeline cue goes first at 0.25 and 0.5.
    EXPECT_EQ(step(key, 0.6).events, pairs({2, 1, 2, 10, 2, 1, 2, 11, 2, 12, 2, 1}));
    // The action time is now 0.8, which covers 13 at 0.7 and the repeat at 0.75.
    EXPECT_EQ(step(key, 0.2).events, pairs({2, 13, 2, 1}));
    // 1.0 is the end of the repeating cue's window.
    EXPECT_EQ(step(key, 0.5).events, pairs({}));
    // The cursor is the index of the next timeline cue; 4 means it has passed all four, so none
    // can fire again.
    EXPECT_EQ(entry(key).cursor, 4u);
}

// Lasts 0.5 s with a cooldown of 3. The first step stops at 0.3 and shows pose, charge and move at
// work; the second reaches 0.6, past the end, and must clear them all.
TEST_F(ActClockStep, DurationEndFinishesTheAction) {
    const int64_t key = spawn_registered();
    call("begin", key, 0.5, 3.0);
    call("pose", key, 0.0, String("boss_swing"), 2, 10.0);
    call("charge", key, 0.0, 1.0, 2.0, 0.0);
    call("act_move", key, 4, 7.0, 0.0, 0.0, 1.0, 0);

    StepResult r = step(key, 0.3);
    EXPECT_EQ(r.events, pairs({}));
    EXPECT_EQ(r.move, Vector2(7, 0));
    EXPECT_EQ(anim_of(key), "boss_swing");
    // Frame 2 at 10 fps is shown a little inside its span, at 0.22 s, so rounding cannot tip it
    // into the frame before.
    EXPECT_FLOAT_EQ(store().anim_t[size_t(key)], (2.0f + 0.2f) / 10.0f);
    EXPECT_FLOAT_EQ(store().charge[size_t(key)], 0.3f);

    r = step(key, 0.3);
    EXPECT_EQ(r.events, pairs({3, 0}));
    EXPECT_EQ(r.move, Vector2(7, 0)) << "the last acting frame still moves";
    EXPECT_EQ(call("acting", key), Variant(false));
    // The cooldown starts at its full length; the 0.1 s by which the step overshot the end is not
    // taken off.
    EXPECT_EQ(call("get_cd", key), Variant(3.0));
    EXPECT_EQ(call("get_t", key), Variant(0.0));
    EXPECT_EQ(anim_of(key), "");
    EXPECT_EQ(store().anim_t[size_t(key)], 0.0f);
    EXPECT_EQ(store().charge[size_t(key)], 0.0f);
}

// The event repeats until a script reacts, so a listener that skips one frame is asked again on
// the next. From 0.25 the steps leave 0.15, 0.05 and -0.05, and the third reports.
TEST_F(ActClockStep, IdleCooldownReportsEveryFrameAtOrBelowZero) {
    const int64_t spent = spawn_registered();
    call("set_cd", spent, -1.0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(step(spent, 0.1).events, pairs({1, 0}));

    const int64_t counting = spawn_registered();
    call("set_cd", counting, 0.25);
    EXPECT_EQ(step(counting, 0.1).events, pairs({}));
    EXPECT_EQ(step(counting, 0.1).events, pairs({}));
    EXPECT_EQ(step(counting, 0.1).events, pairs({1, 0}));
}

// One pose case: the poses, then frames of (dt, expected anim, expected anim_t).
struct PoseFrame {
    double dt;
    const char *anim;
    float anim_t;
};

// Unlike in the hp cases, the arm runs inside an action the test has already begun, so it holds
// nothing but the poses.
struct PoseCase {
    const char *name;
    Arm arm;
    std::vector<PoseFrame> frames;
};

// The run starts at 0.2. At 0.1 no pose has started and the columns keep what they held, at 0.5 it
// shows 0.5 - 0.2 = 0.3, and at 1.0 the 0.8 s passed are cut to the cap of 0.5.
TEST_F(ActClockStep, PosesSetTheAnimationEveryFrame) {
    const std::vector<PoseCase> cases = {
        {"fps at least 1 shows the frame's middle in seconds",
         [](ActClockTest &t, int64_t k) { t.call("pose", k, 0.0, String("a"), 3, 10.0); },
         {{0.1, "a", (3.0f + 0.2f) / 10.0f}, {0.1, "a", (3.0f + 0.2f) / 10.0f}}},
        {"fps below 1 shows the frame number",
         [](ActClockTest &t, int64_t k) { t.call("pose", k, 0.0, String("a"), 3, 0.5); },
         {{0.1, "a", 3.0f + 0.2f}}},
        {"a run follows the action time up to its cap",
         [](ActClockTest &t, int64_t k) { t.call("pose_run", k, 0.2, String("r"), 0.5); },
         {{0.1, "before", 7.0f}, {0.4, "r", 0.5f - 0.2f}, {0.5, "r", 0.5f}}},
        {"the latest started pose applies",
         [](ActClockTest &t, int64_t k) {
             // Added in reverse on purpose: the start time picks the pose, not the order of the
             // calls. At 0.3 only a has started, at 0.6 both have and b is the later one.
             t.call("pose", k, 0.5, String("b"), 1, 10.0);
             t.call("pose", k, 0.0, String("a"), 0, 10.0);
         },
         {{0.3, "a", 0.2f / 10.0f}, {0.3, "b", 1.2f / 10.0f}}},
    };
    for (const PoseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t key = spawn_registered();
        // Recognisable values no pose would produce, so an untouched column can be told from one
        // reset to empty or 0.
        store().anim[size_t(key)] = "before";
        store().anim_t[size_t(key)] = 7.0f;
        call("begin", key, -1.0, 1.0);
        c.arm(*this, key);
        for (const PoseFrame &f : c.frames) {
            SCOPED_TRACE(f.anim);
            EXPECT_EQ(step(key, f.dt).events, pairs({}));
            EXPECT_EQ(anim_of(key), f.anim);
            EXPECT_FLOAT_EQ(store().anim_t[size_t(key)], f.anim_t);
        }
    }
}

struct ChargeCase {
    float t0, t1, t2, fall;
    double act_t;
    float charge;
};

// Half way up is (0.4 - 0.2) / (0.6 - 0.2) = 0.5. A fall of 2 per second from the top at 0.6 gives
// 1 - 0.2 * 2 = 0.6 at 0.8; at 1.5 it would be -0.8 and is held at 0. With a fall of 0 the charge
// stays full and drops out at t2.
TEST_F(ActClockStep, ChargeCurveRisesHoldsAndFalls) {
    const std::vector<ChargeCase> cases = {
        {0.2f, 0.6f, 1.0f, 0.0f, 0.1, 0.0f},  // before the rise
        {0.2f, 0.6f, 1.0f, 0.0f, 0.4, 0.5f},  // half way up
        {0.2f, 0.6f, 1.0f, 0.0f, 0.8, 1.0f},  // held
        {0.2f, 0.6f, 1.0f, 0.0f, 1.2, 0.0f},  // the hold is over
        {0.2f, 0.6f, 1.0f, 2.0f, 0.8, 0.6f},  // falling at 2 per second
        {0.2f, 0.6f, 1.0f, 2.0f, 1.5, 0.0f},  // fallen
        {0.5f, 0.5f, 1.0f, 0.0f, 0.45, 0.0f}, // an empty rise counts as 0.001 s
        {0.5f, 0.6f, 1.0f, 0.0f, 0.55, 0.5f},
    };
    for (const ChargeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "t0 " << c.t0 << " fall " << c.fall << " at " << c.act_t);
        const int64_t key = spawn_registered();
        call("begin", key, -1.0, 1.0);
        call("charge", key, c.t0, c.t1, c.t2, c.fall);
        // A single step from 0 puts the action time right at act_t.
        step(key, c.act_t);
        EXPECT_NEAR(store().charge[size_t(key)], c.charge, 1e-5f);
    }
}

struct TweenCase {
    float t0, t1, curve;
    double act_t;
    float x; // from (0, 10) to (100, 10)
    bool done;
};

// With u as the share of the span passed, curve 2 at half time gives 0.25 and curve 0.5 uses the
// inverse exponent, 1 - 0.5^2 = 0.75. Curve -2 splits at the middle: u 0.25 gives (2 * 0.25)^2 / 2
// = 0.125, and u 0.75 mirrors it to 0.875.
TEST_F(ActClockStep, TweensEaseThePositionAndStopTheMove) {
    const std::vector<TweenCase> cases = {
        {0.0f, 1.0f, 2.0f, 0.5, 25.0f, false},   // ease in: u^2
        {0.0f, 1.0f, 0.5f, 0.5, 75.0f, false},   // ease out: 1 - (1 - u)^2
        {0.0f, 1.0f, -2.0f, 0.25, 12.5f, false}, // in and out, first half
        {0.0f, 1.0f, -2.0f, 0.75, 87.5f, false}, // second half
        {0.0f, 1.0f, 0.0f, 0.5, 0.0f, false},    // curve 0 holds the start
        {0.0f, 1.0f, 1.0f, 1.5, 100.0f, true},   // past the end: at the target, done
        {0.5f, 0.2f, 1.0f, 0.5, 0.0f, false},    // an empty span stands at the start at t0
    };
    for (const TweenCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.act_t);
        const int64_t key = spawn_registered();
        // A velocity and an action move are set so that the zeros expected below prove the tween
        // clears the one and suppresses the other. Left running, they would be added on top of the
        // tweened position.
        store().vel[size_t(key)] = Vector2(9, 9);
        call("begin", key, -1.0, 1.0);
        call("act_move", key, 4, 7.0, 0.0, 0.0, 1.0, 0);
        call("tween", key, c.t0, c.t1, Vector2(0, 10), Vector2(100, 10), c.curve);
        const StepResult r = step(key, c.act_t);
        EXPECT_EQ(r.move, Vector2()) << "a tween moves the enemy itself";
        EXPECT_NEAR(store().pos[size_t(key)].x, c.x, 1e-4f);
        // Both ends share y 10, so no easing may disturb it.
        EXPECT_EQ(store().pos[size_t(key)].y, 10.0f);
        EXPECT_EQ(store().vel[size_t(key)], Vector2());
        ASSERT_EQ(entry(key).tweens.size(), 1u);
        EXPECT_EQ(entry(key).tweens[0].done, c.done);
    }

    // An empty span reaches the target at the first step past t0 + 0.001, and a done tween stays put.
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("act_move", key, 4, 7.0, 0.0, 0.0, 1.0, 0);
    call("tween", key, 0.5, 0.2, Vector2(0, 10), Vector2(100, 10), 1.0);
    // Leaves a gap between the end of the first tween and 2.0, in which neither may touch the
    // position and the action move must be back.
    call("tween", key, 2.0, 3.0, Vector2(0, 0), Vector2(50, 0), 1.0);
    step(key, 0.5);
    step(key, 0.01);
    EXPECT_EQ(store().pos[size_t(key)], Vector2(100, 10));
    // Moves the enemy off the target by hand; a finished tween that still applied would put it
    // back at (100, 10).
    store().pos[size_t(key)] = Vector2(1, 1);
    EXPECT_EQ(step(key, 0.1).move, Vector2(7, 0)) << "no tween applies between the two";
    EXPECT_EQ(store().pos[size_t(key)], Vector2(1, 1));
    step(key, 1.9); // act_t 2.51: the later tween takes over
    // u is 0.51 in the span from 2 to 3, and 0.51 * 50 = 25.5.
    EXPECT_NEAR(store().pos[size_t(key)].x, 25.5f, 1e-3f);
}

// The test never applies the returned move, so an enemy that asks for 100 px/s and is not shifted
// counts as blocked. Both steps together reach 0.2 s, short of a grace of 0.5. The arrival point
// (102, 100) is within 5 px of the enemy, (110, 100) is not.
TEST_F(ActClockStep, BumpAndArriveWatchesFireOnce) {
    struct WatchCase {
        const char *name;
        Arm arm;
        Vector2 shift; // moved by the scripts before the step
        std::vector<int32_t> first, second;
    };
    const std::vector<WatchCase> cases = {
        {"blocked enemy bumps",
         [](ActClockTest &t, int64_t k) { t.call("bump_watch", k, 0.05, 0.3); },
         Vector2(),
         pairs({8, 0}),
         {}},
        {"moving enemy bumps only once it stops",
         [](ActClockTest &t, int64_t k) { t.call("bump_watch", k, 0.05, 0.3); },
         Vector2(10, 0),
         {},
         pairs({8, 0})},
        {"no bump within the grace",
         [](ActClockTest &t, int64_t k) { t.call("bump_watch", k, 0.5, 0.3); },
         Vector2(),
         {},
         {}},
        {"arrives within the radius",
         [](ActClockTest &t, int64_t k) { t.call("arrive", k, 0.05, Vector2(102, 100), 5.0); },
         Vector2(),
         pairs({10, 0}),
         {}},
        {"no arrival within the grace",
         [](ActClockTest &t, int64_t k) { t.call("arrive", k, 0.5, Vector2(102, 100), 5.0); },
         Vector2(),
         {},
         {}},
        {"no arrival outside the radius",
         [](ActClockTest &t, int64_t k) { t.call("arrive", k, 0.05, Vector2(110, 100), 5.0); },
         Vector2(),
         {},
         {}},
    };
    for (const WatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t key = spawn_registered();
        call("begin", key, -1.0, 1.0);
        call("act_move", key, 4, 100.0, 0.0, 0.0, 1.0, 0); // asks for 100 px/s
        c.arm(*this, key);
        // 10 px is just what 100 px/s covers in 0.1 s, so the first step sees free motion. The
        // second gets no shift and sees the enemy stopped.
        store().pos[size_t(key)] += c.shift;
        const StepResult first = step(key, 0.1);
        EXPECT_EQ(first.events, c.first);
        // The watches report and nothing more: the move is the same in the frame that fires.
        EXPECT_EQ(first.move, Vector2(100, 0));
        EXPECT_EQ(step(key, 0.1).events, c.second);
    }
}

// The bob reads the enemy's own t column, which the step leaves at 0.5: 10 + 4 * sin(1), about
// 13.37. The arc reads the action time and takes the place of the bob on the same base: 10 + 20 *
// sin(0.1 * pi), about 16.18.
TEST_F(ActClockStep, HeightBobsUnlessAnArcRuns) {
    Enemy clocked;
    clocked.t = 0.5f;
    const float bob = 10.0f + 4.0f * float(std::sin(double(0.5f * 2.0f)));
    const float arc = 10.0f + 20.0f * float(std::sin(M_PI * double(0.1f / 1.0f)));

    const int64_t acting = spawn_registered(clocked);
    call("air", acting, 10.0, 4.0, 2.0);
    call("begin", acting, -1.0, 1.0);
    call("arc", acting, 0.0, 1.0, 20.0);
    step(acting, 0.1);
    EXPECT_NEAR(store().air[size_t(acting)], arc, 1e-4f);

    // The action ends in this very step, so its arc no longer counts.
    const int64_t ended = spawn_registered(clocked);
    call("air", ended, 10.0, 4.0, 2.0);
    call("begin", ended, 0.05, 1.0);
    call("arc", ended, 0.0, 1.0, 20.0);
    EXPECT_EQ(step(ended, 0.1).events, pairs({3, 0}));
    EXPECT_NEAR(store().air[size_t(ended)], bob, 1e-5f);

    const int64_t idle = spawn_registered(clocked);
    call("air", idle, 10.0, 4.0, 2.0);
    step(idle, 0.1);
    EXPECT_NEAR(store().air[size_t(idle)], bob, 1e-5f);
    // Once switched off, the clock no longer writes the column, so the 3.0 set by hand survives
    // the step.
    call("air_off", idle);
    store().air[size_t(idle)] = 3.0f;
    step(idle, 0.1);
    EXPECT_EQ(store().air[size_t(idle)], 3.0f);
}

// The clock draws from the engine's global generator, so the test seeds it, records the events,
// seeds it again and replays the draws by hand. The two agree only if each cue draws exactly once,
// in the order added, and just when it is allowed and its chance is above 0. One draw too many or
// too few shifts all the later ones.
TEST_F(ActClockStep, AmbientCuesDrawTheGlobalGeneratorInCueOrder) {
    struct Cue {
        int32_t id;
        float rate, per_phase;
        int32_t when;
    };
    const std::vector<Cue> cues = {
        {1, 2.0f, 1.0f, 0}, // always
        {2, 0.0f, 0.0f, 0}, // chance 0: no draw
        {3, 3.0f, 0.0f, 1}, // idle only
        {4, 3.0f, 0.0f, 2}, // acting only
        {5, 3.0f, 0.0f, 3}, // acting only, dropped by the next begin
        {6, 3.0f, 0.0f, 9}, // behaves as 2
    };
    Enemy at_phase_1;
    at_phase_1.phase = 1;
    const int64_t key = spawn_registered(at_phase_1);
    for (const Cue &c : cues) call("ambient", key, c.id, c.rate, c.per_phase, c.when);

    // The frames: idle, then acting; dt 1.0 counts as 0.25.
    const std::vector<std::pair<bool, double>> frames = {{false, 0.1}, {false, 0.1}, {false, 1.0},
                                                         {true, 0.1},  {true, 0.1},  {true, 1.0}};
    UtilityFunctions::seed(4242);
    std::vector<std::vector<int32_t>> seen;
    for (const auto &[acting, dt] : frames) {
        // Begins once, at the first acting frame; a second begin would restart the action.
        if (acting && !entry(key).acting) call("begin", key, -1.0, 1.0);
        seen.push_back(step(key, dt).events);
    }
    EXPECT_EQ(entry(key).ambients.size(), 5u) << "begin dropped the action's own cue";

    UtilityFunctions::seed(4242);
    bool begun = false;
    size_t fired = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        const auto &[acting, dt] = frames[i];
        begun = begun || acting;
        // The cap keeps a long frame from making a cue certain: cue 1 at phase 1 has (1 + 2) *
        // 0.25 = 0.75 instead of 3.
        const float capped = std::min(float(dt), 0.25f);
        std::vector<int32_t> expected;
        for (const Cue &c : cues) {
            const bool allowed = c.when <= 0 || (c.when == 1 ? !acting : acting);
            if (c.when == 3 && begun) continue; // dropped once the action began
            const float chance = (1.0f * c.per_phase + c.rate) * capped;
            // A skipped cue must not reach randf, or the replay would run ahead of the clock.
            if (!allowed || !(chance > 0.0f)) continue;
            if (UtilityFunctions::randf() < double(chance)) expected.insert(expected.end(), {11, c.id});
        }
        fired += expected.size() / 2;
        EXPECT_EQ(seen[i], expected) << "frame " << i;
    }
    // Without this, a clock that never fired would pass whenever the replay was empty too.
    EXPECT_GT(fired, 0u);
}

// At a period of 0.001 the 100 s step owes about 100000 firings. It stops after 10000, near 10 s,
// drops the rest and still goes on to the timeline cue at 50: 10001 pairs in all.
TEST_F(ActClockStep, RepeatingCueFiresAtMostTenThousandTimesPerStep) {
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("rep", key, 0.0, 1e9, 0.001, 5);
    call("wake", key, 50.0, 99);

    const std::vector<int32_t> events = step(key, 100.0).events;
    ASSERT_EQ(events.size(), 2u * 10001u);
    for (size_t i = 0; i + 2 < events.size(); i += 2) ASSERT_EQ(events[i + 1], 5) << i;
    EXPECT_EQ(events[events.size() - 1], 99) << "the dropped backlog leaves the timeline cue in place";
    // The next firing lies past the present, so the dropped backlog cannot come back on the
    // following step.
    EXPECT_GT(entry(key).reps[0].next_t, 100.0f);
    // From there on the cue runs at its period again.
    EXPECT_EQ(step(key, 0.0005).events, pairs({2, 5}));
}

// Floats near 40000 are about 0.004 apart, so adding 0.001 changes nothing and the cue's next time
// cannot advance. Looping until it passes the action time would then go on to the cap, so such a
// cue fires once and waits for the time to move.
TEST_F(ActClockStep, CueBeyondTheFloatPeriodFiresOncePerStep) {
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("rep", key, 40000.0, 1e9, 0.001, 5); // 40000 + 0.001 rounds back to 40000 in single precision
    EXPECT_EQ(step(key, 40000.0).events, pairs({2, 5}));
    for (int i = 0; i < 3; i++) EXPECT_EQ(step(key, 0.01).events, pairs({2, 5}));
    EXPECT_EQ(step(key, 1e-6).events, pairs({})) << "the action time did not move";
}

// The main claim is that these steps end at all. An infinite step leaves cue 5 with endless
// firings to catch up on, and cue 6 can never leave -inf by adding its period.
TEST_F(ActClockStep, NonFiniteFramesReturn) {
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("rep", key, 0.0, inf, 0.001, 5);
    call("rep", key, -inf, inf, 0.001, 6);
    EXPECT_EQ(step(key, inf).events.size(), 2u * 10001u)
        << "once for the cue stuck at -inf, then the capped one";
    // Infinity plus infinity is the same infinity, so the action time has not moved and nothing is
    // due. With NaN in the next step each comparison is false, which again fires nothing.
    EXPECT_EQ(step(key, inf).events.size(), 0u);
    EXPECT_EQ(step(key, std::nan("")).events.size(), 0u);
}

// Two keys must fail the lookup: one never registered, and one with a clock entry but no live
// enemy, which shares its column slot with a live one. Matching on the slot alone would step the
// wrong enemy.
TEST_F(ActClockStep, KeysWithoutALiveEnemyGiveTheEmptyResult) {
    const int64_t live = spawn_registered();
    call("set_cd", live, -1.0);
    const int64_t shadow = live + HIGH_BITS; // the same low 32 bits
    call("reg", shadow, -1.0, floats({0.5f}), true);
    // Zero hp in the shared slot is bait: taken for the live enemy, the shadow entry with its
    // phase and death flag would have something to report.
    store().hp[size_t(live)] = 0.0f;
    for (const int64_t key : {int64_t(987654), shadow}) {
        const StepResult r = step(key, 0.1);
        EXPECT_EQ(r.events, pairs({}));
        EXPECT_EQ(r.move, Vector2());
        EXPECT_EQ(r.pull, Vector2());
    }
    EXPECT_EQ(step(live, 0.1).events, pairs({1, 0})) << "the live slot's own entry";
    // Still the value given at registration, so the step left before reading the hp column into
    // this entry.
    EXPECT_EQ(entry(shadow).prev_hp, -1.0f);
}

} // namespace
