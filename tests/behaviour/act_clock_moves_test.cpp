// The movement modes of ActClock as step reports them: one fixture enemy per case, standing at the origin
// with speed 30 unless the case says otherwise, and the velocity and facing of one frame.

#include "act_clock_test_kit.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using namespace godot;
using namespace acttest;

namespace {

using ActClockMoves = ActClockTest;
using Arm = std::function<void(ActClockTest &, int64_t)>;

// A path spec: 22 values, all 0 except the ones given.
PackedFloat32Array path(std::initializer_list<std::pair<int, float>> p_set, int p_count = 22) {
    // Fills every slot by hand so that a parameter the caller leaves out is 0 whatever resize
    // leaves behind. A count of 21 builds an array one value short, which the table below uses to
    // show that such a path makes the enemy stand still.
    PackedFloat32Array p;
    p.resize(p_count);
    for (int i = 0; i < p_count; i++) p.set(i, 0.0f);
    // Each index must be below p_count; the highest one used with the short array is 19.
    for (const auto &[i, v] : p_set) p.set(i, v);
    return p;
}

Arm idle(int32_t p_mode, float p_a, float p_b, float p_c, float p_d, int32_t p_face = 0) {
    // The parameters are captured by copy because the returned arm outlives this call: the table
    // is built first, and the key exists only once the loop has spawned that case's enemy.
    return [=](ActClockTest &t, int64_t k) { t.call("idle_move", k, p_mode, p_a, p_b, p_c, p_d, p_face); };
}

Arm idle_p(int32_t p_mode, const PackedFloat32Array &p_p) {
    return [=](ActClockTest &t, int64_t k) { t.call("idle_move_p", k, p_mode, p_p, 0); };
}

Arm acting_p(int32_t p_mode, const PackedFloat32Array &p_p) {
    return [=](ActClockTest &t, int64_t k) {
        // begin has to come before act_move_p, since begin puts the action's move mode back to 0
        // and would wipe a spec set earlier.
        t.call("begin", k, -1.0, 1.0);
        t.call("act_move_p", k, p_mode, p_p, 0);
    };
}

// p_t matters only to the strafe case that starts at t = 4, where sin(4 * 1) is negative and the
// sideways direction flips from -30 to 30.
Enemy at(const Vector2 &p_pos, float p_face = 1.0f, float p_t = 0.0f) {
    Enemy e;
    e.pos = p_pos;
    e.face = p_face;
    e.t = p_t;
    return e;
}

// One row of the table. move is the expected velocity in pixels per second, not the distance
// covered in the frame. face and dt are trailing defaults, so a row that needs its own dt must
// spell out face as well, as the amplitude ramp does.
struct MoveCase {
    const char *name;
    Enemy enemy;
    Vector2 hero;
    Arm arm;
    Vector2 move;
    float face = 1.0f;
    double dt = 0.1;
};

const Vector2 ORIGIN;
// Fixed point (200, 100) shifted by the offsets (5, -5), reached at one pixel per second per pixel.
const PackedFloat32Array TO_FIXED_POINT =
    path({{2, 200}, {3, 100}, {8, -5}, {9, 5}, {11, 1}, {18, 100}, {19, 1}});

// Rows pin both the formula of a mode and the order of its checks. In the band row with b 80 and c
// 40, the distance 50 is inside b and beyond c at once, and the approach wins. The ramp row gets
// its 100 from an anchor at 80 plus the doubled amplitude of 20.
TEST_F(ActClockMoves, EveryModeAndFacingRule) {
    // At 50 px to the right, the hero's distance sits on or between the limits the rows choose.
    // The offset rows aim at 50 + 10 = 60: a gain of 0.1 gives 6, and a gain of 1 gives 60, cut to
    // the speed of 30.
    const Vector2 hero(50, 0);
    // In the strafe rows, 10 px outside a ring of 40 at gain 0.5 gives a pull of 5, and a speed
    // factor of 2 lifts the cap to 60, so 50 passes uncut. A walk of 30 px over 1.1 s yields 30,
    // not 27.3, because the frame's 0.1 s is taken off the time before dividing. For facing, 2 px
    // to the left is too little to turn the enemy while 5 px is enough.
    const std::vector<MoveCase> cases = {
        {"none", at(ORIGIN), hero, idle(0, 1, 0, 0, 1), Vector2()},
        {"chase stops at dist = b", at(ORIGIN), hero, idle(1, 2, 50, 0, 1), Vector2()},
        {"chase beyond b", at(ORIGIN), hero, idle(1, 2, 40, 0, 1), Vector2(60, 0)},
        {"band with b > c approaches first", at(ORIGIN), hero, idle(2, 1, 80, 40, 1), Vector2(30, 0)},
        {"band retreats inside b", at(ORIGIN), hero, idle(2, 1, 60, 100, 0.5f), Vector2(-15, 0)},
        {"band holds between", at(ORIGIN), hero, idle(2, 1, 40, 60, 1), Vector2()},
        {"offset with d 0 stands", at(ORIGIN), hero, idle(3, 1, 10, 0, 0), Vector2()},
        {"offset closes at d per pixel", at(ORIGIN), hero, idle(3, 1, 10, 0, 0.1f), Vector2(6, 0)},
        {"offset capped at the speed", at(ORIGIN), hero, idle(3, 1, 10, 0, 1), Vector2(30, 0)},
        {"constant", at(ORIGIN), hero, idle(4, 7, -3, 0, 0), Vector2(7, -3)},
        {"point with d 1 is the displacement", at(ORIGIN), hero, idle(6, 100, 20, 10, 1), Vector2(20, 10)},
        {"point capped at the speed", at(ORIGIN), hero, idle(6, 0.5f, 20, 10, 1),
         Vector2(20, 10).normalized() * 15},
        {"path with 21 params", at(ORIGIN), hero, idle_p(7, path({{19, 1}, {18, 100}, {2, 200}}, 21)),
         Vector2()},
        {"path to the fixed point", at(ORIGIN), hero, idle_p(7, TO_FIXED_POINT), Vector2(205, 95)},
        {"path with gain 0", at(ORIGIN), hero, idle_p(7, path({{2, 200}, {18, 100}})), Vector2()},
        {"path with cap 0", at(ORIGIN), hero, idle_p(7, path({{2, 200}, {19, 1}})), Vector2()},
        {"path within its dead zone", at(Vector2(198, 0)), hero,
         idle_p(7, path({{2, 200}, {18, 100}, {19, 1}, {20, 3}})), Vector2()},
        {"path with an absolute cap", at(ORIGIN), hero,
         idle_p(7, path({{2, 200}, {18, 100}, {19, 1}, {21, 10}})), Vector2(10, 0)},
        // Anchor 20 px short of the hero at (100, 0), a cosine of 10 px, clamped to x <= 85.
        {"path around the hero, clamped", at(ORIGIN), Vector2(100, 0),
         idle_p(7, path({{0, 1}, {1, 20}, {4, 10}, {15, 85}, {18, 100}, {19, 1}})), Vector2(85, 0)},
        // The ramp runs on the action time: 0.5 s into a 1 s ramp toward 3 doubles the amplitude.
        {"path amplitude ramp", at(ORIGIN), Vector2(100, 0),
         acting_p(7, path({{0, 1}, {1, 20}, {4, 10}, {11, 3}, {12, 1}, {18, 100}, {19, 1}})), Vector2(100, 0),
         1.0f, 0.5},
        {"strafe without params is capped at the speed", at(ORIGIN), hero, idle(8, 0, 0, 50, 1),
         Vector2(0, -30)},
        {"strafe switches side with sin(t d)", at(ORIGIN, 1.0f, 4.0f), hero, idle(8, 0, 0, 50, 1),
         Vector2(0, 30)},
        {"strafe ring pull with a speed factor", at(ORIGIN), hero, idle_p(8, floats({40, 0.5f, 0, 1, 2})),
         Vector2(5, 0)},
        {"strafe speed factor raises the cap", at(ORIGIN), hero, idle_p(8, floats({0, 0, 50, 1, 2})),
         Vector2(0, -50)},
        {"walk at 200 px/s", at(ORIGIN), hero,
         [](ActClockTest &t, int64_t k) { t.call("walk_by", k, Vector2(30, 0), 0.1); }, Vector2(200, 0)},
        {"walk over its time", at(ORIGIN), hero,
         [](ActClockTest &t, int64_t k) { t.call("walk_by", k, Vector2(30, 0), 1.1); }, Vector2(30, 0)},
        {"face 1 ignores a hero 2 px to the left", at(ORIGIN), Vector2(-2, 0), idle(0, 1, 0, 0, 1, 1),
         Vector2(), 1.0f},
        {"face 1 turns toward a hero 5 px to the left", at(ORIGIN), Vector2(-5, 0), idle(0, 1, 0, 0, 1, 1),
         Vector2(), -1.0f},
        {"face 1 turns right", at(ORIGIN, -1.0f), Vector2(5, 0), idle(0, 1, 0, 0, 1, 1), Vector2(), 1.0f},
        {"face 2 looks right", at(ORIGIN, -1.0f), Vector2(-50, 0), idle(0, 1, 0, 0, 1, 2), Vector2(), 1.0f},
        {"face 3 with mode 3 faces the target", at(ORIGIN), Vector2(10, 0), idle(3, 1, -20, 0, 1, 3),
         Vector2(-10, 0), -1.0f},
        {"face 3 with another mode does nothing", at(ORIGIN), Vector2(-50, 0), idle(1, 1, 0, 0, 1, 3),
         Vector2(-30, 0), 1.0f},
        {"unknown mode stands but still faces", at(ORIGIN), Vector2(-50, 0), idle(42, 1, 0, 0, 1, 1),
         Vector2(), -1.0f},
        {"negative mode", at(ORIGIN), hero, idle(-1, 1, 0, 0, 1), Vector2()},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh enemy and entry for each row keep a spec or facing from leaking into the next
        // one.
        const int64_t key = spawn_registered(c.enemy);
        c.arm(*this, key);
        const StepResult r = step(key, c.dt, c.hero);
        EXPECT_NEAR(r.move.x, c.move.x, 1e-3f);
        EXPECT_NEAR(r.move.y, c.move.y, 1e-3f);
        // The key serves directly as the column index here, which works only while its high bits
        // are zero.
        EXPECT_EQ(store().face[size_t(key)], c.face);
        // Moving alone must report no events.
        EXPECT_EQ(r.events, pairs({}));
    }
}

// Mode 5 takes its random numbers from the engine's global generator, so the test predicts them by
// making the same draws from the same seed.
TEST_F(ActClockMoves, CircleDrawsItsFirstDirectionAtOnce) {
    int signs_seen[2] = {0, 0};
    // Eight seeds, so that both directions come up; the counts are checked after the loop.
    for (int64_t seed = 1; seed <= 8; seed++) {
        SCOPED_TRACE(seed);
        const int64_t key = spawn_registered(at(ORIGIN));
        call("idle_move", key, 5, 1.0, 20.0, 80.0, 1.0, 0);

        // A rehearsal of the draws. Their order is part of the contract: first the timer, then the
        // side.
        UtilityFunctions::seed(seed);
        const float timer = float(UtilityFunctions::randf_range(1.6, 3.0));
        const float sign = UtilityFunctions::randf() < 0.5 ? 1.0f : -1.0f;
        // The value that follows the two expected draws. Meeting it again at the end proves that
        // the two steps together took exactly two numbers.
        const double next_draw = UtilityFunctions::randf();
        signs_seen[sign > 0 ? 1 : 0]++;

        // Rewinds the generator so that the step sees the numbers just rehearsed.
        UtilityFunctions::seed(seed);
        // Between the distances it circles sideways: 0.8 * sign * (dir.y, -dir.x), at full speed.
        StepResult r = step(key, 0.1, Vector2(50, 0));
        EXPECT_NEAR(r.move.x, 0.0f, 1e-4f);
        EXPECT_NEAR(r.move.y, -30.0f * sign, 1e-4f);
        // The frame that draws the timer takes nothing off it, hence the exact comparison. With at
        // least 1.6 s on it, the next step cannot run it out.
        EXPECT_EQ(entry(key).circle_timer, timer);
        EXPECT_EQ(entry(key).circle_sign, sign);

        // Farther than c it also closes in; the timer runs on without a new draw.
        r = step(key, 0.1, Vector2(200, 0));
        // The direction is still (1, 0) because step only reports a velocity and leaves the enemy
        // at the origin. For sign 1 the sum (1, -0.8) has length 1.28, giving about (23.4, -18.7).
        const Vector2 q = Vector2(1.0f, -0.8f * sign).normalized() * 30.0f;
        EXPECT_NEAR(r.move.x, q.x, 1e-4f);
        EXPECT_NEAR(r.move.y, q.y, 1e-4f);
        EXPECT_FLOAT_EQ(entry(key).circle_timer, timer - 0.1f);
        EXPECT_EQ(UtilityFunctions::randf(), next_draw);
    }
    // Without both sides seen, the loop could pass with a sign that never changes.
    EXPECT_GT(signs_seen[0], 0);
    EXPECT_GT(signs_seen[1], 0);
}

} // namespace
