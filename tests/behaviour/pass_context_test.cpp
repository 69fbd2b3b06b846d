// The pass context: the chance test's generator, the co-op target rule, prepare_frame's separation
// write-back, set_pass_ctx, the co-op contact list and the pass event buffer.

#include "behaviour_test_kit.hpp"

#include "behaviour/enemy_clocks.hpp"
#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "behaviour/status_tick.hpp"
#include "enemies/bucket_grid.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

// Exercises enemy state by two routes: free functions and fields are reached directly through
// store() and sim(), while prepare_frame, set_pass_ctx and coop_touch_list are called by method
// name. Enemies are spawned into an Array, and slot(i) turns an Array index into the row used to
// address the store's columns. The store tests set columns, make a call and read the columns or
// the returned list back. Random draws are checked against a second generator kept in step, and
// expected separations come from asking the crowd directly with the same members.
constexpr float DT = 1.0f / 60.0f;

using PassContext = behaviourtest::StoreFixture;

TEST(RefRng, FirstDrawsFromTheDefaultSeed) {
    behaviourtest::RefRng ref;
    // Each expected draw is a 24-bit integer divided by 2^24, which a float holds exactly, so
    // strict equality is right here and no tolerance is needed.
    EXPECT_EQ(ref.next(), 885683.0f / 16777216.0f);
    EXPECT_EQ(ref.next(), 5555276.0f / 16777216.0f);
    EXPECT_EQ(ref.next(), 11027955.0f / 16777216.0f);
}

TEST_F(PassContext, EveryChanceTestMakesExactlyOneDraw) {
    behaviourtest::RefRng ref;
    // The three rates take turns, so a draw skipped for a zero or a certain rate shows up within
    // the first few steps.
    for (int i = 0; i < 500; ++i) {
        // Rates that never fire, always fire and sometimes fire each draw once.
        const float rate = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1e9f : 18.0f;
        const bool fired = sim()->chance(rate, DT);
        ASSERT_EQ(fired, ref.chance(rate, DT)) << i;
        // Comparing the generator state, and not just the outcome, catches an extra or missing
        // draw at the step where it happens; outcomes alone could agree by luck.
        ASSERT_EQ(rng(), ref.state) << i;
        if (rate == 0.0f) {
            ASSERT_FALSE(fired);
        }
    }
    EXPECT_EQ(sim()->next_random(), ref.next());
}

TEST_F(PassContext, EachObjectKeepsItsOwnGenerator) {
    const Variant other = kit::make("SimEnemies");
    SimEnemies *second = Object::cast_to<SimEnemies>(other.operator Object *());
    sim()->next_random();
    // The draw made on the first object must leave this one at the default seed, so its own first
    // draw is again 885683 / 2^24.
    EXPECT_EQ(second->rng, 0x9e3779b97f4a7c15ull);
    EXPECT_EQ(second->next_random(), 885683.0f / 16777216.0f);
}

// Hero ids 1 and 2; the enemy sits at the origin.
TEST_F(PassContext, CoopTargetRule) {
    // Columns are the two hero positions, the enemy's target and hold time before the call, the
    // boss flag, how many heroes to look at, then the expected answer and hold time afterwards.
    struct Case {
        const char *what;
        Vector2 hero_one, hero_two;
        int32_t current;
        float until;
        bool boss;
        int32_t count;
        int32_t answer;
        float until_after;
    };
    // A fresh pick is held for 0.7 s, so the rows expect 10 + 0.7 = 10.7, and for 6 s on a boss,
    // giving 16. A hold must end strictly after this time to bind: 10.5 still does, 10.0 does not.
    const double now = 10.0;
    const Case cases[] = {
        {"the current target at 12 px stays against 10 px", {12, 0}, {10, 0}, 1, 0, false, 2, 1, 10.7f},
        {"without a target the nearer hero wins", {12, 0}, {10, 0}, -1, 0, false, 2, 2, 10.7f},
        {"a clearly nearer hero takes over", {20, 0}, {10, 0}, 1, 0, false, 2, 2, 10.7f},
        {"a boss holds its pick for 6 s", {12, 0}, {10, 0}, -1, 0, true, 2, 2, 16.0f},
        {"a held target stays even when far", {500, 0}, {1, 0}, 1, 10.5f, false, 2, 1, 10.5f},
        {"a held target that left the heroes is dropped", {500, 0}, {1, 0}, 7, 10.5f, false, 2, 2, 10.7f},
        {"a hold ending now is over", {500, 0}, {1, 0}, 1, 10.0f, false, 2, 2, 10.7f},
        {"ties go to the earlier hero", {0, 10}, {10, 0}, -1, 0, false, 2, 1, 10.7f},
        {"only the first count heroes count", {500, 0}, {1, 0}, -1, 0, false, 1, 1, 10.7f},
        {"no heroes: -1 and nothing changes", {1, 0}, {1, 0}, 2, 3.0f, false, 0, -1, 3.0f},
    };
    // With the enemy at the origin a hero's coordinates give the distance directly. The tie row
    // also shows that vertical distance has no extra weight in this rule, unlike in the contact
    // test.
    const int32_t i = spawn({{"pos", Vector2(0, 0)}});
    const size_t s = size_t(slot(i));
    const int32_t ids[2] = {1, 2};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All three columns are rewritten for each row because the call stores its pick, which
        // would otherwise leak into the next row.
        store().tgt_hero[s] = c.current;
        store().tgt_until[s] = c.until;
        store().flags[s] = c.boss ? EnemyFlags::BOSS : 0;
        const Vector2 heroes[2] = {c.hero_one, c.hero_two};
        EXPECT_EQ(coop_target(store(), slot(i), heroes, ids, c.count, now), c.answer);
        // With no heroes the answer is -1 but the stored target must stay as it was, so the two
        // expectations differ in that row alone.
        EXPECT_EQ(store().tgt_hero[s], c.count < 1 ? c.current : c.answer);
        EXPECT_FLOAT_EQ(store().tgt_until[s], c.until_after);
    }
}

// A crowd with overlapping members of every separation class, a dead enemy and junk.
TEST_F(PassContext, PrepareFrameWritesTheCrowdsSeparation) {
    const crowdtest::Room open_room{{"..........", "..........", "..........", ".........."}};
    const Variant crowd = room(open_room);
    const std::vector<std::vector<behaviourtest::Column>> members = {
        {{"pos", Vector2(60, 60)}, {"r", 8.0}},
        {{"pos", Vector2(64, 62)}, {"r", 10.0}, {"flags", EnemyFlags::BOSS}},
        {{"pos", Vector2(58, 66)}, {"r", 6.0}, {"flags", EnemyFlags::ELITE}},
        {{"pos", Vector2(61, 58)}, {"r", 8.0}, {"flags", EnemyFlags::FLY}},
        {{"pos", Vector2(62, 61)}, {"r", 8.0}, {"flags", EnemyFlags::FLY}},
        {{"pos", Vector2(59, 61)}, {"r", 8.0}, {"flags", EnemyFlags::HIDDEN}},
        {{"pos", Vector2(63, 59)}, {"r", 8.0}, {"swarm", 1}},
        {{"pos", Vector2(57, 60)}, {"r", 8.0}, {"flags", EnemyFlags::DEAD}},
    };
    for (const auto &m : members) {
        const int32_t i = spawn();
        for (const behaviourtest::Column &c : m) set(slot(i), c.first, c.second);
    }
    // The junk adds three Array entries after the eight members, and the last of them refers to a
    // released slot.
    const int32_t junk = add_junk();
    const int32_t released = slot(junk + 2);
    // A marker value: if prepare_frame wrote a result through the released slot, the (7, 7)
    // checked at the end would be gone.
    store().sep[size_t(released)] = Vector2(7, 7);

    // The separation the crowd gives for the same members, asked by name.
    std::vector<Vector2> pos;
    std::vector<float> r;
    std::vector<int32_t> flags;
    // Same order as the members. The swarm class comes from the swarm column and not from a flag,
    // and the dead member is expected to separate as a plain one.
    const int32_t sep_flags[] = {0,
                                 CrowdSepFlags::BOSS,
                                 CrowdSepFlags::ELITE,
                                 CrowdSepFlags::FLY,
                                 CrowdSepFlags::FLY,
                                 CrowdSepFlags::HIDDEN,
                                 CrowdSepFlags::SWARM,
                                 0};
    for (size_t i = 0; i < members.size(); ++i) {
        // Position and radius are read back from the store, so the direct request uses exactly the
        // floats that prepare_frame will see.
        pos.push_back(store().pos[size_t(slot(int32_t(i)))]);
        r.push_back(store().r[size_t(slot(int32_t(i)))]);
        flags.push_back(sep_flags[i]);
    }
    // One filler per junk entry, hidden and with zero radius, keeps the direct request as long as
    // the enemies Array, so index i means the same enemy in both.
    for (int k = 0; k < 3; ++k) {
        pos.push_back(Vector2());
        r.push_back(0.0f);
        flags.push_back(CrowdSepFlags::HIDDEN);
    }
    const std::vector<Vector2> expected = crowdtest::unpacked(PackedVector2Array(kit::call(
        crowd, "separate_all", crowdtest::packed(pos), crowdtest::packed(r), crowdtest::packed(flags), DT)));

    call("prepare_frame", enemies, crowd, DT, PackedVector2Array(), PackedInt32Array(), 1.0);
    EXPECT_TRUE(sim()->separation.validate());
    int32_t pushed = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store().sep[size_t(slot(int32_t(i)))], expected[i]);
        // Counts members that really move. Without this, a scene in which nobody overlaps would
        // pass by comparing zeros with zeros.
        pushed += expected[i] != Vector2() ? 1 : 0;
    }
    EXPECT_GE(pushed, 4) << "the scene really separates";
    EXPECT_EQ(store().sep[size_t(released)], Vector2(7, 7));
}

TEST_F(PassContext, PrepareFrameWithoutACrowdStoresOnlyTheContext) {
    const int32_t a = spawn({{"pos", Vector2(60, 60)}});
    spawn({{"pos", Vector2(61, 60)}});
    // A nonzero start value makes an unwanted write visible, since two enemies 1 px apart would
    // get a new separation if the crowd step ran.
    store().sep[size_t(slot(a))] = Vector2(3, 4);
    const Variant plain = kit::make("Object");
    const PackedVector2Array hero_pos = crowdtest::packed(std::vector<Vector2>{{1, 2}});
    // Both a null Variant and an object of the wrong class have to count as no crowd.
    for (const Variant &not_a_crowd : {Variant(), plain}) {
        call("prepare_frame", enemies, not_a_crowd, DT, hero_pos, enemytest::ints({5}), 2.5);
        EXPECT_EQ(store().sep[size_t(slot(a))], Vector2(3, 4));
        EXPECT_EQ(sim()->hero_pos, hero_pos);
        EXPECT_EQ(sim()->hero_idx, enemytest::ints({5}));
        EXPECT_EQ(sim()->now_time, 2.5);
        EXPECT_TRUE(sim()->separation.pos.empty());
    }
    // A plain Object is not reference counted, so it has to be freed by hand.
    kit::free(plain);

    // An empty Array still runs the separation, over nothing.
    call("prepare_frame", Array(), room(crowdtest::Room{{"...."}}), DT, hero_pos, enemytest::ints({5}), 3.0);
    // The time differs from the 2.5 of the earlier calls, which proves that this call stored its
    // context too.
    EXPECT_EQ(sim()->now_time, 3.0);
    EXPECT_TRUE(sim()->separation.validate());
}

TEST_F(PassContext, SetPassCtxStoresTheHerosPass) {
    call("set_pass_ctx", Vector2(1, 2), Vector2(0, -1), false, 9.25);
    EXPECT_EQ(sim()->hero_vel, Vector2(1, 2));
    EXPECT_EQ(sim()->hero_face, Vector2(0, -1));
    // The flag has to arrive as passed, not inverted.
    EXPECT_FALSE(sim()->marks_empty);
    EXPECT_EQ(sim()->now_time, 9.25);
}

// Hero 1 at the origin, hero 2 at (300, 0). An enemy held on hero 2 near hero 1 touches hero 1.
class CoopTouch : public behaviourtest::StoreFixture {
protected:
    // Spawns an enemy of radius 8 whose target is pinned to hero 2. The extra columns are set
    // last, so they can override anything chosen here.
    int32_t held_on_two(const Vector2 &p_pos, std::initializer_list<behaviourtest::Column> p_columns = {}) {
        const int32_t i = spawn({{"pos", p_pos}, {"r", 8.0}});
        store().tgt_hero[size_t(slot(i))] = 2;
        // The list is asked for at time 5, so a hold until 100 keeps the target rule from
        // switching the enemy to the nearer hero 1, which would take it off the list.
        store().tgt_until[size_t(slot(i))] = 100.0f;
        for (const behaviourtest::Column &c : p_columns) set(slot(i), c.first, c.second);
        return i;
    }
    // The result is a flat list of pairs, Array index then hero id. With the default reach an
    // enemy touches within 10 + 8 = 18 px.
    std::vector<int32_t> touches(float p_reach = 10.0f) {
        const PackedInt32Array heroes_pos_ids = enemytest::ints({1, 2});
        return crowdtest::unpacked(PackedInt32Array(
            call("coop_touch_list", enemies, crowdtest::packed(std::vector<Vector2>{{0, 0}, {300, 0}}),
                 heroes_pos_ids, p_reach, 5.0)));
    }
};

TEST_F(CoopTouch, ListsEnemiesTouchingAHeroTheyDoNotChase) {
    const int32_t touching = held_on_two(Vector2(17, 0));
    const int32_t too_low = held_on_two(Vector2(0, 15)); // 15 x 1.25 = 18.75, out of reach 18
    const int32_t low = held_on_two(Vector2(0, 14));     // 17.5
    // No hold is set here, so the call itself picks hero 1 as the nearer one. Touching its own
    // target keeps this enemy off the list.
    const int32_t own_target = spawn({{"pos", Vector2(5, 0)}, {"r", 8.0}});
    // Each of these stands 1 px from hero 1 and would be listed but for its single column: frozen,
    // still spawning, hidden, dead or without damage.
    for (const behaviourtest::Column &c :
         std::initializer_list<behaviourtest::Column>{{"freeze", 1.0},
                                                      {"spawn", 1.0},
                                                      {"flags", EnemyFlags::HIDDEN},
                                                      {"flags", EnemyFlags::DEAD},
                                                      {"dmg", 0}})
        held_on_two(Vector2(1, 0), {c});
    add_junk();
    EXPECT_EQ(touches(), (std::vector<int32_t>{touching, 1, low, 1}));
    EXPECT_EQ(store().tgt_hero[size_t(slot(own_target))], 1) << "its target was refreshed on the way";
    (void)too_low;
}

TEST_F(CoopTouch, PairsAreGroupedByHero) {
    // Spawned first but expected last: the list follows the order of the heroes, not of the
    // enemies. It is pinned to hero 1 while standing 5 px from hero 2.
    const int32_t at_two = spawn({{"pos", Vector2(295, 0)}, {"r", 8.0}});
    store().tgt_hero[size_t(slot(at_two))] = 1;
    store().tgt_until[size_t(slot(at_two))] = 100.0f;
    const int32_t at_one = held_on_two(Vector2(3, 0));
    EXPECT_EQ(touches(), (std::vector<int32_t>{at_one, 1, at_two, 2}));
}

TEST_F(CoopTouch, NeedsTwoHeroesWithPositions) {
    held_on_two(Vector2(1, 0));
    // Returns the number of integers, so 2 means one pair.
    const auto list = [&](const PackedVector2Array &p_pos, const PackedInt32Array &p_ids) {
        return PackedInt32Array(call("coop_touch_list", enemies, p_pos, p_ids, 10.0, 5.0)).size();
    };
    const PackedVector2Array two = crowdtest::packed(std::vector<Vector2>{{0, 0}, {300, 0}});
    EXPECT_EQ(list(two, enemytest::ints({1, 2})), 2);
    // Positions and ids have to cover two heroes each; a surplus in one does not make up for the
    // other.
    EXPECT_EQ(list(two, enemytest::ints({1})), 0);
    EXPECT_EQ(list(crowdtest::packed(std::vector<Vector2>{{0, 0}}), enemytest::ints({1, 2})), 0);
    EXPECT_EQ(
        PackedInt32Array(call("coop_touch_list", Array(), two, enemytest::ints({1, 2}), 10.0, 5.0)).size(),
        0);
}

TEST(PassEvents, KeepsOneNumberPerDamageTick) {
    PassEvents events;
    events.add(PassCode::BURN_PUFF, 3);
    // One call appends both an event pair with code 8 and a number to the separate list of
    // amounts.
    events.add_dot(3, 11.0f);
    events.add(PassCode::BERSERK, -1);
    events.add_dot(0, 4.8f);
    EXPECT_TRUE(events.validate());
    EXPECT_EQ(crowdtest::unpacked(events.packed_pairs()), (std::vector<int32_t>{5, 3, 8, 3, 21, -1, 8, 0}));
    const PackedFloat32Array dots = events.packed_dots();
    ASSERT_EQ(dots.size(), 2);
    // Amounts are matched to code 8 pairs by order: the second such pair, for index 0, owns
    // dots[1].
    EXPECT_EQ(dots[1], 4.8f);
    // Dropping one amount leaves two code 8 pairs with a single number, which validate must
    // report. Clearing empties both lists and restores the match.
    events.dots.pop_back();
    EXPECT_FALSE(events.validate());
    events.clear();
    EXPECT_TRUE(events.validate());
    EXPECT_EQ(events.packed_pairs().size(), 0);
}

TEST_F(PassContext, ActiveStatusesAreTheOnesThatTick) {
    const int32_t i = spawn();
    EXPECT_FALSE(has_active_status(store(), slot(i)));
    // Each status is set alone and zeroed again, so every pass shows that this one status is
    // enough.
    for (const char *status : {"burn", "poison", "bleed", "curse", "freeze", "slow"}) {
        set(slot(i), status, 0.1);
        EXPECT_TRUE(has_active_status(store(), slot(i))) << status;
        set(slot(i), status, 0.0);
    }
    set(slot(i), "stun", 1.0);
    EXPECT_FALSE(has_active_status(store(), slot(i))) << "stun is counted down by the movement";
}

} // namespace

namespace {

// Script numbers that no frame should carry still leave the store and the buffers whole, with live enemies
// of every kind in the Array.
TEST_F(PassContext, HostileNumbersWithLiveEnemiesAreAbsorbed) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // NaN compares false with every number, so a range test written as "x < limit" does not sort
    // it out the way it does an infinity.
    spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", Vector2(nan, 1)}, {"burn", 1.0}});
    spawn(
        {{"ai", BEHAVIOUR_NONE}, {"flags", EnemyFlags::BOSS}, {"hp", nan}, {"max_hp", inf}, {"bleed", 1.0}});
    spawn({{"ai", BEHAVIOUR_NONE}, {"sprite", "ghoul"}, {"slow", inf}, {"slow_k", nan}});
    add_junk();
    const Variant crowd = room(crowdtest::Room{{"...."}});
    const PackedVector2Array heroes =
        crowdtest::packed(std::vector<Vector2>{{float(nan), 0}, {float(inf), 1}});
    // The store is not reset between rounds, so each step size also meets whatever the earlier
    // rounds left behind.
    for (double dt : {nan, inf, -inf, -1.0, 1e30}) {
        SCOPED_TRACE(dt);
        // Three ids go with two positions, so the lengths disagree as well as the values being
        // extreme.
        call("prepare_frame", enemies, crowd, dt, heroes, enemytest::ints({INT32_MIN, -1, 7}), nan);
        call("begin_pass_store", enemies, INT64_MAX, dt, INT64_MIN, nan, false, true);
        call("begin_pass_store", enemies, -1, dt, INT64_MAX, inf, false, false);
        call("coop_touch_list", enemies, heroes, enemytest::ints({1, 2}), nan, inf);
        // Here slots are passed directly, and the last two lie far outside any store.
        call("run_clocks", enemytest::ints({slot(0), slot(1), slot(2), INT32_MIN, INT32_MAX}), dt);
        for (int32_t i = 0; i < 3; ++i) pick_anim(store(), slot(i));
        // No particular values are expected after such input, only that the structures still pass
        // their own checks.
        EXPECT_TRUE(store().validate());
        EXPECT_TRUE(pass_events().validate());
        EXPECT_TRUE(sim()->separation.validate());
    }
}

} // namespace
