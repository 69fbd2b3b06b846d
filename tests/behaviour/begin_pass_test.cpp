// begin_pass_store as scripts call it: which enemies go to the native step and which to the scripts, what
// the script-driven ones get (clocks, statuses, step and slow factor, berserk), the co-op split and the
// order of the draws.

#include "behaviour_test_kit.hpp"

#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

// Each test builds a scene in the shared enemy store, runs one or more begin passes through run(),
// then compares the five returned containers, the native pass list and the store columns with
// hand-worked values. The fixture's run() unpacks the script call into a PassResult and checks
// that its per-enemy lists have equal length. Those lists are indexed by position among the
// script-driven enemies, which equals the index in `enemies` only when every enemy of the scene is
// script-driven. Tests of random events also compare the generator state, so a missing or extra
// draw shows even when no event differs.
constexpr float DT = 1.0f / 60.0f;

// Parallel lists: element i of dots, steps and factors belongs to driven[i]. Events are flat
// (code, value) pairs, where the value is a position in driven, not a store slot.
struct PassResult {
    Array driven;
    std::vector<float> dots, steps, factors;
    std::vector<int32_t> events;
};

// Copies into a std::vector so that whole lists can be compared with a braced list and printed by
// the test framework.
std::vector<float> floats(const PackedFloat32Array &p_a) {
    std::vector<float> out;
    for (int64_t i = 0; i < p_a.size(); ++i) out.push_back(p_a[i]);
    return out;
}

class BeginPass : public behaviourtest::StoreFixture {
protected:
    // The defaults describe the plainest pass: -1 takes the enemies of every hero, tempo 1 leaves
    // steps unscaled, and neither mirroring nor forced berserk is on.
    PassResult run(float p_dt = DT, int64_t p_pass_hero = -1, int64_t p_depth = 0, float p_tempo = 1.0f,
                   bool p_mirror = false, bool p_berserk_now = false) {
        const Variant value =
            call("begin_pass_store", enemies, p_pass_hero, p_dt, p_depth, p_tempo, p_mirror, p_berserk_now);
        EXPECT_TRUE(pass_events().validate());
        const Array result = value;
        EXPECT_EQ(result.size(), 5);
        PassResult r;
        r.driven = result[0];
        r.dots = floats(result[1]);
        r.steps = floats(result[2]);
        r.factors = floats(result[3]);
        r.events = crowdtest::unpacked(PackedInt32Array(result[4]));
        // Callers index these lists by enemy without further checks, so a length mismatch is
        // reported here first.
        EXPECT_EQ(r.dots.size(), size_t(r.driven.size()));
        EXPECT_EQ(r.steps.size(), size_t(r.driven.size()));
        EXPECT_EQ(r.factors.size(), size_t(r.driven.size()));
        return r;
    }

    // A script-driven enemy that nothing else moves: a kind without a basic movement.
    int32_t driven(std::initializer_list<behaviourtest::Column> p_columns = {}) {
        // The column list is written after `ai`, so a case could still override the kind; without
        // an override the enemy stays out of the native step.
        const int32_t i = spawn({{"ai", BEHAVIOUR_NONE}});
        for (const behaviourtest::Column &c : p_columns) set(slot(i), c.first, c.second);
        return i;
    }

    // Takes a pointer to a store column and answers a reference, so tests can write through it as
    // well as read. Use it at once: a later spawn may grow the column and leave the reference
    // dangling.
    float &col(std::vector<float> EnemyStore::*p_column, int32_t p_index) {
        return (store().*p_column)[size_t(slot(p_index))];
    }
};

TEST_F(BeginPass, SplitsThePassBetweenTheNativeStepAndTheScripts) {
    const int32_t chaser = spawn({{"ai", BEHAVIOUR_CHASE}});
    const int32_t elite = spawn({{"ai", BEHAVIOUR_CHASE}, {"flags", EnemyFlags::ELITE}});
    // The same kind appears twice on purpose: with no flags it goes to the native step, and with
    // BOSS, on the next line, to the scripts. The flag decides, not the kind number.
    const int32_t special = spawn({{"ai", 20}});
    // Full health keeps the boss from turning berserk, which would add an event and scale its
    // step.
    const int32_t boss = spawn({{"ai", 20}, {"flags", EnemyFlags::BOSS}, {"hp", 100.0}, {"max_hp", 100.0}});
    const int32_t staggered = spawn({{"ai", BEHAVIOUR_CHASE}, {"state", "stagger"}});
    const int32_t spawning = spawn({{"ai", BEHAVIOUR_NONE}, {"spawn", 0.5}, {"anim", "rise"}, {"burn", 2.0}});
    const int32_t member = spawn({{"ai", BEHAVIOUR_CHASE}, {"swarm", 1}});
    const int32_t dead = spawn({{"ai", BEHAVIOUR_NONE}, {"flags", EnemyFlags::DEAD}});
    const int32_t junk = add_junk();
    // Less than one frame (0.01 against about 0.0167), so the countdown has to stop at 0 and not
    // go negative.
    col(&EnemyStore::flash, spawning) = 0.01f;

    const PassResult r = run();
    // The pass list holds indices into `enemies`, in array order. The spawning, swarm, dead and
    // junk elements appear in neither this list nor driven.
    EXPECT_EQ(sim()->pass_list, (std::vector<int32_t>{chaser, special}));
    ASSERT_EQ(r.driven.size(), 3);
    EXPECT_EQ(r.driven[0], enemies[elite]);
    EXPECT_EQ(r.driven[1], enemies[boss]);
    EXPECT_EQ(r.driven[2], enemies[staggered]);
    // Exact comparison works because no factor other than 1 touches dt here.
    EXPECT_EQ(r.steps, (std::vector<float>{DT, DT, DT}));
    EXPECT_EQ(r.factors, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(r.dots, (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(r.events.empty());

    // The native step advances its own enemies' clocks; the skipped ones are not written at all.
    for (int32_t untouched : {chaser, special, member, dead}) {
        SCOPED_TRACE(untouched);
        EXPECT_EQ(col(&EnemyStore::t, untouched), 0.0f);
        EXPECT_EQ(col(&EnemyStore::hit_t, untouched), 99.0f);
    }
    EXPECT_EQ(col(&EnemyStore::t, elite), DT);
    EXPECT_EQ(col(&EnemyStore::hit_t, staggered), 99.0f + DT);
    // The spawning enemy gets its clocks and its spawn, nothing else.
    EXPECT_EQ(col(&EnemyStore::t, spawning), DT);
    EXPECT_EQ(col(&EnemyStore::flash, spawning), 0.0f);
    EXPECT_EQ(col(&EnemyStore::spawn, spawning), 0.5f - DT);
    EXPECT_EQ(col(&EnemyStore::anim_t, spawning), 0.0f);
    EXPECT_EQ(col(&EnemyStore::burn, spawning), 2.0f);
    EXPECT_EQ(rng(), 0x9e3779b97f4a7c15ull) << "a spawning enemy's burn makes no draw";
    (void)junk;
}

TEST_F(BeginPass, AnEmptyArrayGivesFiveEmptyContainers) {
    spawn({{"ai", BEHAVIOUR_CHASE}});
    run();
    // Shows that the list was filled by the first run, so finding it empty later proves that a
    // pass clears it even when it has no enemies.
    ASSERT_EQ(sim()->pass_list.size(), 1u);
    enemies.clear();
    const PassResult r = run();
    EXPECT_TRUE(sim()->pass_list.empty());
    EXPECT_EQ(r.driven.size(), 0);
    EXPECT_TRUE(r.events.empty());
}

// Burn, curse and bleed roll in that order in every frame, each with exactly one draw.
TEST_F(BeginPass, PuffsFollowTheDrawsInBurnCurseBleedOrder) {
    // The first enemy costs three draws a frame and the second one, so a wrong order between
    // enemies shows as well as a wrong order between statuses. Durations of 100 seconds outlast
    // the 60 frames.
    driven({{"burn", 100.0}, {"curse", 100.0}, {"bleed", 100.0}});
    driven({{"curse", 100.0}});
    behaviourtest::RefRng ref;
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<int32_t> expected;
        // Chance is rate times dt against the next draw. In frame 0 burn has 18/60 = 0.3 against
        // 885683 / 2^24, about 0.053, and puffs; curse has 0.133 against about 0.331 and does not;
        // bleed has 0.1 against about 0.657 and does not.
        if (ref.chance(18, DT)) expected.insert(expected.end(), {PassCode::BURN_PUFF, 0});
        if (ref.chance(8, DT)) expected.insert(expected.end(), {PassCode::CURSE_PUFF, 0});
        if (ref.chance(6, DT)) expected.insert(expected.end(), {PassCode::BLEED_PUFF, 0});
        if (ref.chance(8, DT)) expected.insert(expected.end(), {PassCode::CURSE_PUFF, 1});
        ASSERT_EQ(run().events, expected) << "frame " << frame;
        // Equal events alone could hide an extra draw that happened not to fire; equal state rules
        // that out.
        ASSERT_EQ(rng(), ref.state) << "frame " << frame;
    }
}

TEST_F(BeginPass, DamageOverTimeTicksEveryHalfSecond) {
    // dt 1/8 counts dot_tick down exactly: ticks in frames 0, 4, 8.
    const int32_t burning = driven({{"burn", 10.0}, {"poison", 10.0}});
    // At depth 2 a bleed tick is 2 * 2 = 4. A speed of 12 multiplies it by 1.6 to 6.4, while a
    // speed of 10 does not yet count as fast.
    const int32_t fast_bleed = driven({{"bleed", 10.0}, {"vel", Vector2(12, 0)}});
    const int32_t slow_bleed = driven({{"bleed", 10.0}, {"vel", Vector2(10, 0)}});
    const int32_t expiring = driven({{"burn", 0.125}});
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        const PassResult r = run(0.125f, -1, 2);
        // The timer starts at 0, so frame 0 ticks and sets it to 0.5; it then reads 0.375, 0.25,
        // 0.125 and 0, and ticks again in frame 4.
        const bool tick = frame % 4 == 0;
        EXPECT_EQ(r.dots[size_t(burning)], tick ? 11.0f : 0.0f);
        EXPECT_EQ(r.dots[size_t(fast_bleed)], tick ? 2.0f * 2.0f * 1.6f : 0.0f);
        EXPECT_EQ(r.dots[size_t(slow_bleed)], tick ? 4.0f : 0.0f);
        // The burn runs out before the tick is tested: no last tick.
        EXPECT_EQ(r.dots[size_t(expiring)], 0.0f);
    }
    // Frame 8, the last one run, is a tick, so the timer has just been set back.
    EXPECT_EQ(col(&EnemyStore::dot_tick, burning), 0.5f);
    EXPECT_EQ(col(&EnemyStore::dot_tick, expiring), -9 * 0.125f) << "keeps running below 0";
}

TEST_F(BeginPass, StatusesDecideTheStepAndTheSlowFactor) {
    // A step of -1 marks an enemy held in place this frame. The slow factor is reported
    // separately, so a stunned enemy can have step -1 and still factor 1.
    struct Case {
        const char *what;
        std::initializer_list<behaviourtest::Column> columns;
        float step, factor;
    };
    const Case cases[] = {
        {"frozen", {{"freeze", 1.0}}, -1, 0},
        {"stunned", {{"stun", 1.0}}, -1, 1},
        {"stunned and slowed", {{"stun", 1.0}, {"slow", 1.0}, {"slow_k", 0.4}}, -1, 0.4f},
        {"slowed to a standstill", {{"slow", 1.0}, {"slow_k", 0.0}}, -1, 0},
        {"slowed", {{"slow", 1.0}, {"slow_k", 0.4}}, DT * 0.4f, 0.4f},
        {"slow_k without a slow", {{"slow_k", 0.4}}, DT, 1},
    };
    // One enemy per row in table order, so row i is enemy i, and indices 0 and 1 below are the
    // frozen and the stunned row.
    for (const Case &c : cases) driven(c.columns);
    const PassResult r = run();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FLOAT_EQ(r.steps[i], cases[i].step);
        EXPECT_FLOAT_EQ(r.factors[i], cases[i].factor);
    }
    EXPECT_FLOAT_EQ(col(&EnemyStore::freeze, 0), 1.0f - DT);
    EXPECT_EQ(col(&EnemyStore::stun, 1), 1.0f) << "stun is the end pass's to count down";
}

TEST_F(BeginPass, SteadyEnemiesTurnFreezeIntoSlowAndAreNeverStunned) {
    const uint32_t steady = EnemyFlags::STEADY;
    const int32_t frozen = driven({{"flags", steady}, {"freeze", 2.0}, {"stun", 1.0}});
    const int32_t frozen_slowed =
        driven({{"flags", steady}, {"freeze", 1.0}, {"slow", 3.0}, {"slow_k", 0.3}});
    const int32_t slowed = driven({{"flags", steady}, {"slow", 1.0}, {"slow_k", 0.9}});
    const PassResult r = run();
    EXPECT_EQ(col(&EnemyStore::freeze, frozen), 0.0f);
    EXPECT_EQ(col(&EnemyStore::stun, frozen), 0.0f);
    // The freeze becomes a slow before slows count down, so the 2 seconds carried over already
    // lose one frame in this pass.
    EXPECT_FLOAT_EQ(col(&EnemyStore::slow, frozen), 2.0f - DT);
    EXPECT_FLOAT_EQ(col(&EnemyStore::slow_k, frozen), 0.65f);
    // The existing 3 second slow outlasts the 1 second freeze and is kept; the two are not added.
    EXPECT_FLOAT_EQ(col(&EnemyStore::slow, frozen_slowed), 3.0f - DT);
    // The factor is held from both sides: an untouched one comes down to 0.65 in the case above,
    // while 0.3 comes up to 0.5.
    EXPECT_FLOAT_EQ(col(&EnemyStore::slow_k, frozen_slowed), 0.5f);
    EXPECT_FLOAT_EQ(col(&EnemyStore::slow_k, slowed), 0.9f) << "only a freeze caps the factor";
    // Slowed, but a steady enemy keeps its pace.
    EXPECT_FLOAT_EQ(r.factors[size_t(frozen)], 0.65f);
    EXPECT_FLOAT_EQ(r.steps[size_t(frozen)], DT);
}

TEST_F(BeginPass, RaidPartAndDyingBossesShrugOffControl) {
    const std::initializer_list<behaviourtest::Column> control = {
        {"freeze", 1.0}, {"stun", 1.0}, {"slow", 1.0}};
    const int32_t raid = driven({{"flags", EnemyFlags::RAID}});
    const int32_t part = driven({{"flags", EnemyFlags::PART}});
    const int32_t dying = driven({{"flags", EnemyFlags::BOSS}, {"state", "dying"}});
    // The counter-example: a boss that is not dying is still stopped by the same control, so BOSS
    // alone gives no immunity.
    const int32_t boss = driven({{"flags", EnemyFlags::BOSS}});
    for (int32_t i : {raid, part, dying, boss}) {
        for (const behaviourtest::Column &c : control) set(slot(i), c.first, c.second);
    }
    const PassResult r = run();
    for (int32_t i : {raid, part, dying}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(col(&EnemyStore::freeze, i), 0.0f);
        EXPECT_EQ(col(&EnemyStore::stun, i), 0.0f);
        EXPECT_EQ(col(&EnemyStore::slow, i), 0.0f);
        EXPECT_EQ(r.steps[size_t(i)], DT);
    }
    EXPECT_EQ(r.steps[size_t(boss)], -1.0f);
}

TEST_F(BeginPass, ABossTurnsBerserkOnce) {
    const uint32_t boss = EnemyFlags::BOSS;
    const int32_t wounded = driven({{"flags", boss}, {"hp", 40.0}, {"max_hp", 100.0}, {"speed", 20.0}});
    const int32_t healthy = driven({{"flags", boss}, {"hp", 100.0}, {"max_hp", 100.0}, {"speed", 20.0}});
    const int32_t part = driven({{"flags", boss | EnemyFlags::PART}, {"hp", 1.0}, {"max_hp", 100.0}});
    // With hp -1 and max_hp 0 any plain comparison of hp with a share of max_hp would hold, so
    // this case needs max_hp itself to be checked.
    const int32_t no_max = driven({{"flags", boss}, {"hp", -1.0}, {"max_hp", 0.0}});

    // Never while mirroring.
    run(DT, -1, 0, 1.0f, true, true);
    EXPECT_EQ(store().flags[size_t(slot(wounded))] & EnemyFlags::BERSERK, 0u);

    // At 40 of 100 hp the boss turns in this pass, and the gain applies at once: speed goes from
    // 20 to 27 and the same frame's step is already scaled by 1.35.
    PassResult r = run();
    EXPECT_EQ(r.events, (std::vector<int32_t>{PassCode::BERSERK, wounded}));
    EXPECT_FLOAT_EQ(store().speed[size_t(slot(wounded))], 20.0f * 1.35f);
    EXPECT_FLOAT_EQ(r.steps[size_t(wounded)], DT * 1.35f);
    // A second pass must not multiply again: the speed stays 27 and does not become 36.45.
    r = run();
    EXPECT_TRUE(r.events.empty());
    EXPECT_FLOAT_EQ(store().speed[size_t(slot(wounded))], 20.0f * 1.35f);

    // Forcing berserk turns the boss at full health, but the wounded one already has the flag and
    // reports nothing more.
    r = run(DT, -1, 0, 1.0f, false, true);
    EXPECT_EQ(r.events, (std::vector<int32_t>{PassCode::BERSERK, healthy}));
    for (int32_t never : {part, no_max})
        EXPECT_EQ(store().flags[size_t(slot(never))] & EnemyFlags::BERSERK, 0u);
}

TEST_F(BeginPass, TempoOfBossesHastedAndOrdinaryEnemies) {
    const Dictionary hasted = enemytest::dict({{"affix", enemytest::array({"hasted"})}});
    const uint32_t boss = EnemyFlags::BOSS;
    struct Case {
        const char *what;
        uint32_t flags;
        bool hasted;
        float step;
    };
    const float tempo = 1.2f, slow_k = 0.8f;
    // Bosses ignore the tempo argument; hasted and berserk each multiply by 1.35, together 1.8225.
    // The last row combines everything for an ordinary enemy: 1.2 * 1.35 * 0.8 = 1.296 times dt.
    const Case cases[] = {
        {"boss", boss, false, DT},
        {"hasted boss", boss, true, DT * 1.35f},
        {"hasted berserk boss", boss | EnemyFlags::BERSERK, true, DT * (1.35f * 1.35f)},
        {"berserk boss", boss | EnemyFlags::BERSERK, false, DT * 1.35f},
        {"ordinary", 0, false, DT * tempo},
        {"hasted ordinary, slowed", 0, true, DT * (tempo * 1.35f) * slow_k},
    };
    for (const Case &c : cases) {
        // Full health keeps the boss rows from turning berserk by themselves, so only the flags in
        // the table count.
        const int32_t i = driven({{"flags", c.flags}, {"hp", 100.0}, {"max_hp", 100.0}});
        if (c.hasted) set(slot(i), "m", hasted);
    }
    set(slot(5), "slow", 1.0);
    set(slot(5), "slow_k", slow_k);
    const PassResult r = run(DT, -1, 0, tempo);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_FLOAT_EQ(r.steps[i], cases[i].step) << cases[i].what;
}

// Hero 1 stands at the origin and hero 2 at (200, 0); each enemy chases the nearer one.
TEST_F(BeginPass, ACoopPassHandlesOnlyTheEnemiesOfItsHero) {
    const int32_t near_two = driven({{"pos", Vector2(190, 0)}});
    const int32_t near_one = driven({{"pos", Vector2(10, 0)}});
    const int32_t native_near_two = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", Vector2(180, 0)}});
    const int32_t native_near_one = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", Vector2(20, 0)}});
    call("prepare_frame", enemies, Variant(), DT, crowdtest::packed(std::vector<Vector2>{{0, 0}, {200, 0}}),
         enemytest::ints({1, 2}), 5.0);

    const PassResult r = run(DT, 2);
    ASSERT_EQ(r.driven.size(), 1);
    EXPECT_EQ(r.driven[0], enemies[near_two]);
    EXPECT_EQ(sim()->pass_list, (std::vector<int32_t>{native_near_two}));
    EXPECT_EQ(col(&EnemyStore::t, near_one), 0.0f) << "another hero's enemy keeps its values";
    for (int32_t i : {near_two, near_one, native_near_two, native_near_one}) {
        SCOPED_TRACE(i);
        // All four enemies have a target, including the two this pass left alone. The choice is
        // held until 5.0 + 0.7 seconds.
        EXPECT_EQ(store().tgt_hero[size_t(slot(i))], i == near_one || i == native_near_one ? 1 : 2);
        EXPECT_FLOAT_EQ(store().tgt_until[size_t(slot(i))], 5.7f);
    }
}

// A frame context whose hero_pos is shorter than hero_idx counts only the heroes that have a position.
TEST_F(BeginPass, ACoopPassCountsOnlyHeroesWithAPosition) {
    const int32_t e = driven({{"pos", Vector2(190, 0)}});
    call("prepare_frame", enemies, Variant(), DT, crowdtest::packed(std::vector<Vector2>{{0, 0}}),
         enemytest::ints({1, 2}), 5.0);
    // The enemy stands 10 from where hero 2 would be, but that id has no position, so hero 1 at
    // distance 190 is its target.
    EXPECT_EQ(run(DT, 2).driven.size(), 0);
    EXPECT_EQ(run(DT, 1).driven.size(), 1);
    EXPECT_EQ(store().tgt_hero[size_t(slot(e))], 1);

    // No heroes at all: a co-op pass selects nobody.
    call("prepare_frame", enemies, Variant(), DT, PackedVector2Array(), enemytest::ints({1, 2}), 5.0);
    EXPECT_EQ(run(DT, 1).driven.size(), 0);
    // A pass for -1 does not filter by hero, so it still handles the enemy when there are no
    // heroes.
    EXPECT_EQ(run(DT, -1).driven.size(), 1);
}

// The same scene stepped by two objects, frame by frame in turns: identical results, and neither object's
// draws disturb the other's.
TEST_F(BeginPass, TwoObjectsWithTheSameSceneAndSeedAgree) {
    // Answers a slice holding only the enemies it just added. Both scenes stay in `enemies`, but
    // each has its own slots, so one pass never changes the other's columns.
    auto scene = [&]() {
        const int32_t first = int32_t(enemies.size());
        driven({{"burn", 3.0}, {"curse", 3.0}, {"bleed", 3.0}, {"vel", Vector2(20, 0)}});
        driven({{"flags", EnemyFlags::BOSS}, {"hp", 10.0}, {"max_hp", 100.0}, {"poison", 2.0}});
        driven({{"flags", EnemyFlags::STEADY}, {"freeze", 1.0}, {"burn", 1.0}});
        spawn({{"ai", BEHAVIOUR_CHASE}});
        return enemies.slice(first, enemies.size());
    };
    const Array a = scene(), b = scene();
    const Variant other = kit::make("SimEnemies");
    for (int frame = 0; frame < 90; ++frame) {
        const Array ra = call("begin_pass_store", a, -1, DT, 1, 1.1, false, false);
        const Array rb = kit::call(other, "begin_pass_store", b, -1, DT, 1, 1.1, false, false);
        ASSERT_EQ(Array(ra[0]).size(), Array(rb[0]).size());
        // Element 0 holds different enemy objects in the two results, so only its size is
        // compared. The event values are positions in driven and therefore match although the
        // slots differ.
        for (int e = 1; e < 5; ++e) ASSERT_EQ(ra[e], rb[e]) << "frame " << frame << " element " << e;
    }
    const SimEnemies *other_sim = Object::cast_to<SimEnemies>(other.operator Object *());
    EXPECT_EQ(other_sim->rng, rng());
    // Without this check the test would also pass if neither object had drawn anything.
    EXPECT_NE(rng(), 0x9e3779b97f4a7c15ull);
}

} // namespace
