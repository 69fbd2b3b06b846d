// The behaviour machine: think's frame, the dispatch table and its code list, and the operations the kind
// steps share.

#include "behaviour_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "behaviour/once_clip_table.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Exercises the behaviour machine at three levels: whole frames through step, a single enemy
// through think_once, and the shared movement and timing operations through a KindCall built by
// hand. Expectations are read back from the store's arrays, the returned ThinkResult or the
// recorded events. spawn returns an id, which slot turns into an array index before the store is
// read. Some tests also set pass state on the sim themselves, since no pass is running when they
// call an operation directly. The KindTable tests need no enemies and compare the static tables
// with lists written out here.
constexpr float DT = 1.0f / 60.0f;
const Vector2 HERO(300, 300);

class Think : public PassDriver {
protected:
    // The clip table is global, so lengths registered by one test would otherwise clamp anim_t in
    // a later one.
    void TearDown() override {
        once_clip_table.names.clear();
        once_clip_table.lens.clear();
        PassDriver::TearDown();
    }
};

TEST_F(Think, EliteReportsItsFirstStepAgainAfterMIsEmptied) {
    const int elite =
        spawn({{"ai", 16}, {"pos", HERO + Vector2(0, 100)}, {"flags", int64_t(EnemyFlags::ELITE)}});
    const int plain = spawn({{"ai", 16}, {"pos", HERO + Vector2(0, 150)}});
    heroes = {standing_hero(HERO)};
    // The first step is recognised by what m holds, so emptying it in mid-run makes the elite
    // report again. The second event carries frame 5 itself, so the hook takes effect before that
    // frame's think.
    on_frame = [&](int p_frame) {
        if (p_frame == 5) store().m[size_t(slot(elite))].clear();
    };
    step(8);
    EXPECT_EQ(events_of(elite), (std::vector<std::pair<int, int32_t>>{{0, KindCode::ELITE_FIRST_STEP},
                                                                      {5, KindCode::ELITE_FIRST_STEP}}));
    // Same kind without the ELITE flag: it takes its first step too, but reports nothing.
    EXPECT_TRUE(events_of(plain).empty());
}

TEST_F(Think, FirstStepSetsTheTurningSignFromTheSeed) {
    // The two seeds sit on either side of the switch: 49.9 gives +1, and 50 itself already gives
    // -1.
    const int below = spawn({{"ai", 16}, {"seed", 49.9}});
    const int at = spawn({{"ai", 16}, {"seed", 50.0}});
    think_once(slot(below), DT, HERO);
    think_once(slot(at), DT, HERO);
    const StringName sg("sg"), init("init");
    EXPECT_EQ(double(store().m[size_t(slot(below))][sg]), 1.0);
    EXPECT_EQ(double(store().m[size_t(slot(at))][sg]), -1.0);
    EXPECT_EQ(bool(store().m[size_t(slot(at))][init]), true);
    // A script's sign stays: only a first step sets it.
    store().m[size_t(slot(below))][sg] = -1.0;
    // init is already set in m, so this call is no first step and the -1 survives, although the
    // seed would give +1.
    think_once(slot(below), DT, HERO);
    EXPECT_EQ(double(store().m[size_t(slot(below))][sg]), -1.0);
}

TEST_F(Think, StateTimerFallsByTheStepEveryCall) {
    const int e = spawn({{"ai", 30}, {"state_t", 0.05}});
    // The starting move (7, 7) is a marker: zero afterwards shows that the kind wrote the move and
    // did not just leave it alone.
    const ThinkResult r = think_once(slot(e), 0.1f, HERO, Vector2(7, 7));
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.skip);
    EXPECT_EQ(r.move, Vector2(0, 0)) << "the totem never moves";
    // The timer goes below zero and keeps falling, with no clamp. The expected value is worked out
    // in float steps because the comparison is exact.
    EXPECT_EQ(store().state_t[size_t(slot(e))], 0.05f - 0.1f);
    think_once(slot(e), 0.1f, HERO);
    EXPECT_EQ(store().state_t[size_t(slot(e))], 0.05f - 0.1f - 0.1f);
}

TEST_F(Think, UnknownKindRunsTheFrameAndLeavesMove) {
    // No kind has id 70, yet the work around the kind step still happens: the timer falls from 1
    // to 0.75, the elite reports and init is set. A false result and the untouched marker move
    // show that no kind step ran.
    const int e = spawn({{"ai", 70}, {"flags", int64_t(EnemyFlags::ELITE)}, {"state_t", 1.0}});
    const ThinkResult r = think_once(slot(e), 0.25f, HERO, Vector2(7, 7));
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.move, Vector2(7, 7));
    EXPECT_EQ(r.events, (std::vector<Event>{{KindCode::ELITE_FIRST_STEP, 0}}));
    EXPECT_EQ(store().state_t[size_t(slot(e))], 0.75f);
    EXPECT_TRUE(store().m[size_t(slot(e))].has(StringName("init")));
}

// Every special kind runs through the machine; their behaviours are tested per family in
// kind_timelines_test.cpp (16-38) and kinds_later_*_test.cpp, kinds_paired_test.cpp (39-60).
TEST_F(Think, EverySpecialKindIsRunByTheMachine) {
    for (int32_t ai = BEHAVIOUR_FIRST_NAMED; ai <= 60; ++ai) {
        // Starts each kind with a fresh store, so enemies left by the previous kind cannot affect
        // it.
        reset();
        const int e = spawn({{"ai", ai}, {"pos", HERO + Vector2(40, 0)}});
        const ThinkResult r = think_once(slot(e), DT, HERO, Vector2(7, 7));
        EXPECT_TRUE(r.result) << ai;
        EXPECT_TRUE(std::isfinite(r.move.x) && std::isfinite(r.move.y)) << ai;
    }
}

TEST(KindTable, RowsFollowTheBehaviourNamesInIdOrder) {
    // Written in id order, so position i belongs to id BEHAVIOUR_FIRST_NAMED + i. If KIND_COUNT
    // grows, the missing entries here are null and no longer match a row that has a step, so a new
    // kind has to be added to this list too.
    const KindStep declared[KIND_COUNT] = {
        step_wisp,          step_warden,      step_haunt,     step_mimic,      step_raiser,
        step_heap,          step_slinger,     step_leaper,    step_sundered,   step_sundered_top,
        step_sundered_legs, step_juggler,     step_tusker,    step_sapper,     step_totem,
        step_gnat,          step_grub,        step_weaver,    step_bloater,    step_bramble,
        step_thornworm,     step_shaman,      step_lasher,    step_cocoon,     step_slug,
        step_carrier,       step_blinker,     step_lancer,    step_flailer,    step_drake,
        step_lodestone,     step_golem,       step_chorister, step_thurifer,   step_gargoyle,
        step_mirror,        step_toller,      step_saint,     step_inquisitor, step_collector,
        step_treant,        step_forgemaster, step_bishop,    step_seraph,     step_hulk,
    };
    // Must stop the test on a mismatch, because the loop reads both tables with the same index.
    ASSERT_EQ(KIND_COUNT, BEHAVIOUR_NAME_COUNT);
    for (int32_t i = 0; i < KIND_COUNT; ++i) {
        EXPECT_EQ(kind_table[i].id, BEHAVIOUR_FIRST_NAMED + i);
        EXPECT_EQ(kind_table[i].id, behaviour_names[i].id);
        EXPECT_STREQ(kind_table[i].name, behaviour_names[i].name);
        EXPECT_EQ(kind_table[i].step, declared[i]) << kind_table[i].name;
    }
}

TEST(KindTable, CodeListLeavesExactlyTheFreeCodes) {
    // 6 low codes plus the 91 from 100 to 190, less the 15 erased below, leaves 82. Adding or
    // freeing a code means changing this list as well.
    std::set<int32_t> expected = {9, 10, 11, 12, 13, 14};
    for (int32_t code = 100; code <= 190; ++code) expected.insert(code);
    for (int32_t code : {119, 136, 137, 138, 139, 157, 158, 159, 169, 179, 185, 186, 187, 188, 189})
        expected.erase(code);
    const std::vector<int32_t> listed(std::begin(KindCode::ALL), std::end(KindCode::ALL));
    // is_sorted accepts equal neighbours, which is why the set size is compared separately.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::set<int32_t>(listed.begin(), listed.end()).size(), listed.size()) << "no code twice";
    EXPECT_EQ(std::set<int32_t>(listed.begin(), listed.end()), expected);
    // The hero id is added to the base, so the codes following the base are taken as well and
    // cannot be given to something else.
    EXPECT_EQ(KindCode::HULK_STILL_BASE + 2, 183) << "hero id 2";
}

TEST_F(Think, OnceClipHoldsItsLastFrame) {
    const int e = spawn({{"anim", "leaper_air"}, {"anim_t", 0.3}});
    KindCall call_on(*sim(), slot(e), HERO);
    // A negative time sets no position: a clip that is already playing goes on from 0.3, and a
    // different one starts at 0.
    play_once_clip(call_on.ctx, "leaper_air", -1.0f);
    EXPECT_EQ(store().anim_t[size_t(slot(e))], 0.3f) << "the same clip keeps its time";
    play_once_clip(call_on.ctx, "leaper_land", -1.0f);
    EXPECT_EQ(store().anim[size_t(slot(e))], "leaper_land");
    EXPECT_EQ(store().anim_t[size_t(slot(e))], 0.0f);

    PackedStringArray names;
    names.push_back("leaper_air");
    names.push_back("leaper_land");
    names.push_back("leaper_crouch");
    PackedFloat32Array lens;
    lens.push_back(0.5f);
    lens.push_back(0.25f);
    // Three names but two lengths: pairs are kept as far as both lists go, so leaper_crouch gets
    // no entry.
    kit::call_static("SimEnemies", "set_once_clips", names, lens);
    EXPECT_TRUE(once_clip_table.validate());
    EXPECT_EQ(once_clip_table.names.size(), 2u);
    EXPECT_EQ(once_clip_table.lens, (std::vector<float>{0.5f, 0.25f}));
    play_once_clip(call_on.ctx, "leaper_air", 0.7f);
    // The given time 0.7 lies past the 0.5 s clip, so it is held 0.001 s before the end.
    EXPECT_EQ(store().anim_t[size_t(slot(e))], 0.5f - 0.001f);
    play_once_clip(call_on.ctx, "leaper_crouch", 0.7f);
    EXPECT_EQ(store().anim_t[size_t(slot(e))], 0.7f) << "not in the table: no clamp";
}

// pass_asleep works out the answer afresh and stores it in asleep_cache, while asleep_for_pass
// uses the stored one when there is one. The three living enemies are each in a state that counts
// as asleep: sleep, up and stone.
TEST_F(Think, PassAsleepOnlyWithSleepersAndNoMarks) {
    const int mimic = spawn({{"ai", 19}, {"state", "sleep"}});
    spawn({{"ai", 21}, {"state", "up"}});
    spawn({{"ai", 50}, {"state", "stone"}});
    spawn({{"ai", BEHAVIOUR_CHASE}, {"flags", int64_t(EnemyFlags::DEAD)}}); // dead enemies do not count
    add_junk();
    sim()->pass_enemies = &enemies;
    KindCall call_on(*sim(), slot(mimic), HERO);

    // Marks alone are enough for a no, even with each living enemy asleep.
    sim()->marks_empty = false;
    EXPECT_FALSE(pass_asleep(call_on.ctx));
    EXPECT_EQ(sim()->asleep_cache, 0);

    sim()->marks_empty = true;
    EXPECT_TRUE(pass_asleep(call_on.ctx));
    EXPECT_EQ(sim()->asleep_cache, 1);
    // Once known, the answer stands for the rest of the pass.
    spawn({{"ai", 19}, {"state", "hunt"}});
    sim()->pass_enemies = &enemies;
    // The new enemy is awake, but the stored 1 is returned without another look.
    EXPECT_TRUE(asleep_for_pass(call_on.ctx));
    // -1 stands for not yet known, so the next question looks at the enemies again and finds the
    // awake one.
    sim()->asleep_cache = -1;
    EXPECT_FALSE(asleep_for_pass(call_on.ctx));

    sim()->pass_enemies = nullptr;
    sim()->asleep_cache = -1;
    EXPECT_TRUE(asleep_for_pass(call_on.ctx)) << "no enemies: all asleep";
}

TEST_F(Think, LungeLeadDependsOnTheTimeToReach) {
    struct Row {
        float speed;
        Vector2 aim; // before normalising, hero 30 px to the right moving down at 100 px/s
    };
    // The lead is half the time to reach, at most 0.3 s, times the hero's velocity. At speed 100,
    // 30 px takes 0.3 s, so 0.15 s * 100 = 15 px. At speed 10 it takes 3 s, and the cap gives 0.3
    // s * 100 = 30 px.
    const Row rows[] = {
        {100, Vector2(30, 15)},  // 0.3 s to reach: half of it as lead
        {10, Vector2(30, 30)},   // 3 s: the fixed 0.3 s lead
        {0.5f, Vector2(30, 30)}, // too slow to time: the distance stands in, far above 0.6
    };
    const int e = spawn({{"pos", HERO - Vector2(30, 0)}});
    sim()->hero_vel = Vector2(0, 100);
    KindCall call_on(*sim(), slot(e), HERO);
    for (const Row &row : rows)
        EXPECT_TRUE(crowdtest::near(lunge_lead(call_on.ctx, row.speed), row.aim.normalized(), 1e-6f));
    // The hero stands exactly on the enemy: no distance means no time and so no lead, and the
    // result is zero although hero_vel is still set.
    KindCall on_hero(*sim(), slot(e), HERO - Vector2(30, 0));
    EXPECT_EQ(lunge_lead(on_hero.ctx, 100), Vector2(0, 0));
}

TEST_F(Think, MovementRulesFollowTheTurningSign) {
    const int e = spawn({{"pos", HERO - Vector2(50, 0)}, {"speed", 20.0}});
    // Two calls on the same enemy that differ only in turning sign; each keeps its own move.
    KindCall cw(*sim(), slot(e), HERO, 1.0f), ccw(*sim(), slot(e), HERO, -1.0f);
    // Half of speed 20 gives 10 px/s at right angles to the line to the hero. Sign +1 goes toward
    // negative y, which is up on the screen.
    strafe(cw.ctx, 0.5f);
    strafe(ccw.ctx, 0.5f);
    EXPECT_EQ(cw.move, Vector2(0, -10));
    EXPECT_EQ(ccw.move, Vector2(0, 10));
    // The hero is 50 px away, nearer than 60, so it backs off at 0.5 * 20 = 10.
    band(cw.ctx, 60, 100, 0.5f, 1.0f);
    EXPECT_EQ(cw.move, Vector2(-10, 0)) << "flees inside the band";
    // Now 50 px is beyond the far edge of 40, so it closes in at the other factor, 1 * 20 = 20.
    band(cw.ctx, 20, 40, 0.5f, 1.0f);
    EXPECT_EQ(cw.move, Vector2(20, 0)) << "approaches beyond it";
    face_toward(cw.ctx, store().pos[size_t(slot(e))].x - 1.5f);
    EXPECT_EQ(store().face[size_t(slot(e))], 1.0f) << "within 2 px the facing stays";
    face_toward(cw.ctx, store().pos[size_t(slot(e))].x - 3.0f);
    EXPECT_EQ(store().face[size_t(slot(e))], -1.0f);
}

TEST_F(Think, WobbleApproachSwaysByTheClockAndSeed) {
    // The seed is a quarter turn (pi / 2), which puts the sway at its peak, so the sideways part
    // is the full 0.5. The direction is normalised before the speed is applied, so swaying does
    // not make the enemy faster.
    const int e = spawn({{"pos", HERO - Vector2(50, 0)}, {"speed", 20.0}, {"seed", 1.5707963267948966}});
    KindCall call_on(*sim(), slot(e), HERO, -1.0f);
    wobble_approach(call_on.ctx, 8.0f);
    // Half a sway to the clockwise side, whatever the turning sign.
    EXPECT_TRUE(crowdtest::near(call_on.move, Vector2(1, -0.5f).normalized() * 20.0f, 1e-5f));
}

TEST_F(Think, RandomCooldownSpansInSinglePrecision) {
    const int e = spawn();
    KindCall call_on(*sim(), slot(e), HERO);
    // In double precision the span would be 0.8. The cooldown must use the float difference, or
    // the exact comparison below would miss by the last digits.
    EXPECT_EQ(3.4f - 2.6f, 0.8000002f);
    RefRng ref;
    random_cooldown(call_on.ctx, 2.6f, 3.4f);
    // Takes exactly one random number. A second draw would shift each later value drawn from the
    // same sequence.
    EXPECT_EQ(store().cd[size_t(slot(e))], 2.6f + ref.next() * 0.8000002f);
    store().state_t[size_t(slot(e))] = 0.25f;
    // The charge rises as the timer runs out: 1 - 0.25 / 1 = 0.75. With the timer at -0.5 the same
    // sum gives 1.5, which is cut to 1.
    charge_ramp(call_on.ctx, 1.0f);
    EXPECT_EQ(store().charge[size_t(slot(e))], 0.75f);
    store().state_t[size_t(slot(e))] = -0.5f;
    charge_ramp(call_on.ctx, 1.0f);
    EXPECT_EQ(store().charge[size_t(slot(e))], 1.0f);
}

TEST_F(Think, ContactDamageSwitchesFromTheDefinition) {
    Dictionary def;
    def["dmg"] = 7;
    const int armed = spawn({{"def", def}});
    const int bare = spawn({{"def", Dictionary()}});
    KindCall a(*sim(), slot(armed), HERO), b(*sim(), slot(bare), HERO);
    // True means the harmless phase: dmg goes to 0. False brings back the value from def, so
    // nothing needs to remember the old damage, and a def without dmg gives 0.
    arm_contact(a.ctx, true);
    EXPECT_EQ(store().dmg[size_t(slot(armed))], 0);
    arm_contact(a.ctx, false);
    EXPECT_EQ(store().dmg[size_t(slot(armed))], 7);
    arm_contact(b.ctx, false);
    EXPECT_EQ(store().dmg[size_t(slot(bare))], 0);
}

} // namespace
