// The seraph's pairing and the hulk's watch, and the codes kinds 39-60 emit in a mixed crowd.

#include "behaviour_test_kit.hpp"

#include "../enemies/enemy_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Used both as the length of a think step and to turn seconds into frames, as in 2.4f / DT for
// about 144.
constexpr float DT = 1.0f / 60.0f;
// The point the seraphs circle and, for most hulk tests, the spot where the hulk itself stands.
const Vector2 HERO(300, 300);
// Key under which a seraph's dictionary holds the EnemyRef of its partner.
const StringName MATE("mate");

// A pair is two references, one in each enemy's dictionary, so either partner can keep the other
// alive. The tests watch how those links are made by a step, cut by a death, and freed with the
// store.
class Seraphs : public PassDriver {
protected:
    // The 5 s cooldown keeps a new seraph from attacking, so the first step can be used for
    // pairing alone. Tests that want an attack set cd to 0 themselves.
    int seraph(const Vector2 &p_at, double p_seed) {
        return spawn({{"ai", 59}, {"kind", "seraph"}, {"pos", p_at}, {"seed", p_seed}, {"cd", 5.0}});
    }
    // Reads with nil as the default, so asking for a missing mate does not create the key.
    Variant mate_of(int p_index) { return store().m[size_t(slot(p_index))].get(MATE, Variant()); }
    // Gives 0 when there is no reference, so a test can compare slots without first asking whether
    // a mate exists.
    int32_t mate_slot(int p_index) {
        const EnemyRef *ref = as_enemy_ref(mate_of(p_index));
        return ref ? ref->slot() : 0;
    }
    // Writes "dead" through the EnemyRef, the way a script would, so whatever that write triggers
    // runs too.
    void kill(int p_index) { kit::set(enemies[p_index], "dead", true); }
};

// One step of either partner writes both links. The other's own step must then find its link and
// leave it alone.
TEST_F(Seraphs, TheFirstSteppedPairsBothAndTheSecondKeepsIt) {
    const int a = seraph(HERO + Vector2(-100, 0), 10);
    const int b = seraph(HERO + Vector2(100, 0), 20);
    think_once(slot(a), DT, HERO);
    EXPECT_EQ(mate_slot(a), slot(b));
    EXPECT_EQ(mate_slot(b), slot(a));
    // Holding the old reference keeps its object alive, so the equal address checked below means
    // the same object and not a new one in its place.
    const Variant before = mate_of(b);
    think_once(slot(b), DT, HERO);
    EXPECT_EQ(mate_slot(b), slot(a));
    EXPECT_EQ(as_enemy_ref(mate_of(b)), as_enemy_ref(before));
}

TEST_F(Seraphs, ASurvivorLooksAgainAndFightsAloneWhenNoneIsFree) {
    const int a = seraph(HERO + Vector2(-100, 0), 10);
    const int b = seraph(HERO + Vector2(100, 0), 20);
    think_once(slot(a), DT, HERO);
    kill(b);
    EXPECT_EQ(mate_of(a).get_type(), Variant::NIL) << "the death cut the link";
    // Spawned after the death, so the survivor has to search again to find it.
    const int c = seraph(HERO + Vector2(0, 100), 30);
    think_once(slot(a), DT, HERO);
    EXPECT_EQ(mate_slot(a), slot(c)) << "a new partner in the same step";

    // Alone, a seraph fires by itself at intervals of 2.4 to 3.2 s and never gets a mate entry.
    reset();
    const int alone = seraph(HERO + Vector2(-100, 0), 10);
    store().cd[size_t(slot(alone))] = 0.0f;
    std::vector<int> fired;
    // Ten seconds are enough for at least two shots even at the longest interval, and the
    // comparison of gaps needs two.
    for (int frame = 0; frame < 600; ++frame) {
        const ThinkResult r = think_once(slot(alone), DT, HERO);
        if (!r.events.empty()) fired.push_back(frame);
        EXPECT_TRUE(mate_of(alone).get_type() == Variant::NIL);
    }
    ASSERT_GE(fired.size(), 2u);
    for (size_t i = 1; i < fired.size(); ++i) {
        EXPECT_GE(fired[i] - fired[i - 1], int(2.4f / DT));
        // The longest gap is 3.2 s or about 192 frames, plus one for a timer that float rounding
        // ends a frame late.
        EXPECT_LE(fired[i] - fired[i - 1], int(3.2f / DT) + 1);
    }
}

// A hold is started by one partner for both. The seed decides which, so two partners ready in the
// same frame do not both begin one.
TEST_F(Seraphs, OnlyTheLowerSeedStartsAHoldForBoth) {
    struct Case {
        double seed_a, seed_b;
        bool holds;
    };
    // Just a is stepped, so with seeds 20 and 10 nothing happens, as it would be b's turn to
    // start. With equal seeds neither is lower and no hold begins.
    for (const Case &c : std::vector<Case>{{10, 20, true}, {20, 10, false}, {15, 15, false}}) {
        reset();
        const int a = seraph(HERO + Vector2(-100, 0), c.seed_a);
        const int b = seraph(HERO + Vector2(100, 0), c.seed_b);
        think_once(slot(a), DT, HERO); // pairs
        // Both partners are made ready to attack, which leaves the seeds as the difference between
        // the rows.
        for (int i : {a, b}) {
            store().set_state(slot(i), "up");
            store().cd[size_t(slot(i))] = 0.0f;
        }
        const ThinkResult r = think_once(slot(a), DT, HERO);
        EXPECT_EQ(event_codes(r),
                  c.holds ? std::vector<int32_t>{KindCode::SERAPH_HOLD} : std::vector<int32_t>{});
        EXPECT_EQ(store().state[size_t(slot(a))], c.holds ? "hold" : "up");
        EXPECT_EQ(store().state[size_t(slot(b))], c.holds ? "hold" : "up");
        if (c.holds) {
            // The value is still exactly 1.3 because b has not been stepped since a put it into
            // the hold.
            EXPECT_EQ(store().state_t[size_t(slot(b))], 1.3f);
        }
    }
}

// A partner is checked when it is chosen, not again on every step: a later change of its kind or
// of its own mate does not break the link.
TEST_F(Seraphs, AStoredPartnerStaysWhateverItsKindOrItsOwnMate) {
    const int a = seraph(HERO + Vector2(-100, 0), 10);
    const int b = seraph(HERO + Vector2(100, 0), 20);
    const int c = seraph(HERO + Vector2(0, 100), 30);
    think_once(slot(a), DT, HERO);
    // Two free seraphs were there to choose from, so this settles which one was taken before its
    // data is changed.
    ASSERT_EQ(mate_slot(a), slot(b));
    store().set_kind(slot(b), "x");
    // Now b points to c while a still points to b, so the links no longer match each other.
    store().m[size_t(slot(b))][MATE] = enemies[c];
    think_once(slot(a), DT, HERO);
    EXPECT_EQ(mate_slot(a), slot(b));
}

// The lower seed normally tells the two sides of the orbit apart. With equal seeds neither partner
// is the lower, and both aim for the same side.
TEST_F(Seraphs, EqualSeedsBothOrbitTowardThePiSide) {
    const int a = seraph(HERO + Vector2(-100, 0), 15);
    const int b = seraph(HERO + Vector2(100, 0), 15);
    // At time 0 the orbit has not turned yet, so the goal is 88 px from the hero at angle pi,
    // which is (212, 300).
    sim()->now_time = 0.0;
    const ThinkResult ra = think_once(slot(a), DT, HERO);
    const ThinkResult rb = think_once(slot(b), DT, HERO);
    // Both head for hero + (-88, 0).
    EXPECT_NEAR(ra.move.angle(), (HERO + Vector2(-88, 0) - store().pos[size_t(slot(a))]).angle(), 1e-4);
    // Only the direction is compared: a at x 200 has to go right to reach 212, and b at x 400 has
    // to go left.
    EXPECT_NEAR(rb.move.angle(), (HERO + Vector2(-88, 0) - store().pos[size_t(slot(b))]).angle(), 1e-4);
}

// In a mirrored run an enemy may read its partner but writes nothing to it, neither the link nor
// the state.
TEST_F(Seraphs, MirroredRunsFollowAPartnerButWriteNothingOfIt) {
    const int a = seraph(HERO + Vector2(-100, 0), 10);
    const int b = seraph(HERO + Vector2(100, 0), 20);
    sim()->mirror_run = true;
    const ThinkResult r = think_once(slot(a), DT, HERO);
    EXPECT_FALSE(store().m[size_t(slot(a))].has(MATE));
    EXPECT_FALSE(store().m[size_t(slot(b))].has(MATE));
    EXPECT_NE(r.move, Vector2(0, 0)) << "it orbits with the partner it found";
    for (int i : {a, b}) {
        store().set_state(slot(i), "up");
        store().cd[size_t(slot(i))] = 0.0f;
    }
    // a enters the hold by its own step as usual, but b stays in "up", where a normal run would
    // have put it into "hold" as well.
    think_once(slot(a), DT, HERO);
    EXPECT_EQ(store().state[size_t(slot(a))], "hold");
    EXPECT_EQ(store().state[size_t(slot(b))], "up");
    sim()->mirror_run = false;
}

// Two linked partners would hold each other for good, so a death must cut both links. After that,
// dropping the test's own references frees both slots.
TEST_F(Seraphs, APairReleasesBothSlotsOnceOneDiesAndTheScriptsDropThem) {
    // Killed through its EnemyRef, or by a field write as a replicated update makes it.
    for (bool by_field : {false, true}) {
        SCOPED_TRACE(by_field);
        reset();
        const int a = seraph(HERO + Vector2(-100, 0), 10);
        const int b = seraph(HERO + Vector2(100, 0), 20);
        // The slot numbers are saved now because slot() needs the enemies list, which is emptied
        // before the checks.
        const int32_t sa = slot(a), sb = slot(b);
        heroes = {standing_hero(HERO)};
        step(3);
        ASSERT_EQ(mate_slot(a), sb);
        ASSERT_EQ(mate_slot(b), sa);
        const int32_t live = store().live_count;
        if (by_field)
            store().set_by_name(sb, StringName("dead"), true);
        else
            kill(a);
        // Drops the references held on the script side. Any link left between the two would keep a
        // slot alive and fail the checks below.
        enemies.clear();
        EXPECT_EQ(store().alive[size_t(sa)], 0);
        EXPECT_EQ(store().alive[size_t(sb)], 0);
        EXPECT_EQ(store().live_count, live - 2);
        EXPECT_TRUE(store().validate());
    }
}

// A slot number alone does not name a partner: once the enemy is gone, whoever takes over its slot
// must not be taken for it.
TEST_F(Seraphs, AReusedPartnerSlotIsNoMateUntilTheyPairAnew) {
    const int a = seraph(HERO + Vector2(-100, 0), 10);
    const int b = seraph(HERO + Vector2(100, 0), 20);
    think_once(slot(a), DT, HERO);
    const int32_t old = slot(b);
    kill(b);
    // Gives up the test's reference to b. As the death already cut the link from a, the slot is
    // freed here.
    enemies[b] = Variant();
    ASSERT_EQ(store().alive[size_t(old)], 0);
    // A hulk is no partner for a seraph, so finding it as the mate could only come from the old
    // slot number.
    const int c = spawn({{"ai", 60}, {"kind", "hulk"}, {"pos", HERO}});
    ASSERT_EQ(slot(c), old) << "the slot is reused";
    think_once(slot(a), DT, HERO);
    EXPECT_EQ(mate_slot(a), 0);
}

// The counterpart to a death: with both partners alive the links are left in place, and it takes
// the shutdown of the store to break them.
TEST(SeraphPair, ALivingPairHoldsEachOtherUntilTheStoreIsCleared) {
    // The store is shut down here and its live count is compared exactly, so the test runs in a
    // process where no other test has left enemies.
    enemytest::in_fresh_process([] {
        kit::library();
        const Variant se = kit::make("SimEnemies");
        uint64_t ids[2];
        {
            // Lives in the inner block so that the script's references are gone when it closes,
            // leaving the two links as what holds the pair.
            Array enemies;
            for (int i = 0; i < 2; ++i) {
                const Variant ref = kit::make("EnemyRef");
                enemies.push_back(ref);
                const size_t s = size_t(as_enemy_ref(ref)->slot());
                EnemyStore &st = enemy_store();
                st.ai[s] = 59;
                st.set_kind(int32_t(s), "seraph");
                st.pos[s] = HERO + Vector2(i ? 100.0f : -100.0f, 0);
                // Keeps the plain id, since a reference saved here would itself hold the object
                // alive after the block.
                ids[i] = Object::cast_to<Object>(ref.operator Object *())->get_instance_id();
            }
            PackedVector2Array hero_pos;
            hero_pos.push_back(HERO);
            PackedInt32Array hero_idx;
            hero_idx.push_back(1);
            // The three calls make up one whole frame, in this order: prepare, step the enemies,
            // finish. The pairing happens during it.
            kit::call(se, "prepare_frame", enemies, Variant(), DT, hero_pos, hero_idx, 0.0);
            kit::call(se, "begin_pass_store", enemies, -1, DT, 0, 1.0, false, false);
            kit::call(se, "end_pass_store", enemies, Array(), PackedVector2Array(), PackedFloat32Array(),
                      HERO, DT, 1.0, 0, true, 10.0, Variant(), false);
        }
        EXPECT_EQ(enemy_store().live_count, 2) << "each holds the other";
        EXPECT_NE(ObjectDB::get_instance(ids[0]), nullptr);
        // Clearing the store drops both links, so neither id can be found afterwards.
        shutdown_enemy_store();
        EXPECT_EQ(ObjectDB::get_instance(ids[0]), nullptr);
        EXPECT_EQ(ObjectDB::get_instance(ids[1]), nullptr);
    });
}

// The hulk tracks each hero's last position and standing time by hero id, in the store's
// hero_watch. These tests fill the sim's hero arrays by hand, because single think steps do not
// take them from heroes.
class Hulks : public PassDriver {
protected:
    // The two lists may differ in length on purpose: the watch test uses this to give more ids
    // than positions.
    void heroes_at(std::vector<Vector2> p_pos, std::vector<int32_t> p_ids) {
        sim()->hero_pos = PackedVector2Array();
        sim()->hero_idx = PackedInt32Array();
        for (const Vector2 &p : p_pos) sim()->hero_pos.push_back(p);
        for (int32_t id : p_ids) sim()->hero_idx.push_back(id);
    }
    // Empties the hero arrays before the base class cleans up, so no other test starts with this
    // one's heroes.
    void TearDown() override {
        heroes_at({}, {});
        PassDriver::TearDown();
    }
    // The first toll comes after 0.7 of the interval, so the default of 1000 puts it 700 s away
    // and leaves the step's events to the watch.
    int hulk(double p_toll_every = 1000.0) {
        Dictionary def;
        def["toll_every"] = p_toll_every;
        return spawn({{"def", def}, {"ai", 60}, {"kind", "hulk"}, {"pos", HERO}});
    }
    const HeroWatch &watch(int p_index) { return store().hero_watch[size_t(slot(p_index))]; }
};

TEST_F(Hulks, WatchesHeroIdsZeroToThreeAndNeverReadsPastThePositions) {
    // The position an id keeps while no hero has been seen under it.
    const Vector2 far(1e9f, 1e9f);
    struct Case {
        std::vector<Vector2> pos;
        std::vector<int32_t> ids;
        std::vector<int32_t> watched;
    };
    const Vector2 p0(1, 1), p1(2, 2), p2(3, 3), p3(4, 4);
    // In the first row id 5 is out of range and skipped, and the fourth position goes to id 1. The
    // second row has four ids but two positions, so the last two ids are not read. In the third a
    // lone hero is watched as id 0, whatever id was given.
    for (const Case &c : std::vector<Case>{{{p0, p1, p2, p3}, {0, 2, 5, 1}, {0, 2, -1, 1}},
                                           {{p0, p1}, {0, 2, 5, 1}, {0, 2}},
                                           {{p0}, {3}, {}}}) {
        reset();
        heroes_at(c.pos, c.ids);
        const int e = hulk();
        // Differs from all listed positions, so the single-player check can tell whether the pass
        // hero or the list was used.
        const Vector2 pass_hero(7, 7);
        think_once(slot(e), DT, pass_hero);
        std::set<int32_t> seen;
        for (size_t i = 0; i < c.watched.size(); ++i) {
            if (c.watched[i] < 0) continue;
            EXPECT_EQ(watch(e).last_pos[c.watched[i]], c.pos[i]);
            seen.insert(c.watched[i]);
        }
        if (c.pos.size() == 1) {
            EXPECT_EQ(watch(e).last_pos[0], pass_hero) << "a single player is the pass hero, as id 0";
            seen.insert(0);
        }
        // Ids without a hero must be untouched, which also shows that nothing was stored under a
        // wrong id.
        for (int32_t id = 0; id < 4; ++id) {
            if (!seen.count(id)) {
                EXPECT_EQ(watch(e).last_pos[id], far) << id;
            }
        }
    }
}

TEST_F(Hulks, AStandingHeroIsReportedAfter1_2SecondsAndAgain4_2Later) {
    // All three stand still, but ids 0 and 1 are 300 px from the hulk and id 2 is 100 px away.
    // Only id 2 may be reported.
    heroes_at({HERO + Vector2(0, 300), HERO + Vector2(300, 0), HERO + Vector2(100, 0)}, {0, 1, 2});
    const int e = hulk();
    std::vector<int> at;
    for (int frame = 0; frame < 400; ++frame) {
        for (int32_t code : event_codes(think_once(slot(e), DT, HERO + Vector2(0, 300)))) {
            EXPECT_EQ(code, KindCode::HULK_STILL_BASE + 2);
            at.push_back(frame);
        }
    }
    ASSERT_EQ(at.size(), 2u);
    // 1.2 s are 72 frames, plus the first step, which has no earlier position to compare with, so
    // the report is due near frame 73.
    EXPECT_NEAR(at[0], 1 + 1.2f / DT, 1) << "the first step never counts";
    // The standing time climbs back from -3 in float steps of dt.
    EXPECT_NEAR(at[1] - at[0], 4.2f / DT, 2);
}

TEST_F(Hulks, FirstTollWaitsSevenTenthsOfItsIntervalAndPlaysTheKindsClip) {
    Dictionary def;
    const int e = spawn({{"def", def}, {"ai", 60}, {"kind", "hulk_x"}, {"pos", HERO}});
    think_once(slot(e), DT, HERO + Vector2(100, 0));
    // The definition has no toll_every, so the interval is 5 s and 0.7 of it is 3.5. The first
    // step sets this wait and already takes one dt from it.
    EXPECT_FLOAT_EQ(store().cd[size_t(slot(e))], 3.5f - DT);
    store().cd[size_t(slot(e))] = 0.0f;
    EXPECT_EQ(event_codes(think_once(slot(e), DT, HERO + Vector2(100, 0))),
              std::vector<int32_t>{KindCode::HULK_TOLL});
    think_once(slot(e), DT, HERO + Vector2(100, 0));
    // The clip appears one step after the toll starts, and its name is the enemy's kind with
    // "_toll" added.
    EXPECT_EQ(store().anim[size_t(slot(e))], "hulk_x_toll");
    // Ending the timer twice takes the hulk from the toll through the rest and into "up" in two
    // steps.
    store().state_t[size_t(slot(e))] = 0.0f;
    think_once(slot(e), DT, HERO + Vector2(100, 0));
    store().state_t[size_t(slot(e))] = 0.0f;
    think_once(slot(e), DT, HERO + Vector2(100, 0));
    EXPECT_EQ(store().state[size_t(slot(e))], "up");
    // The whole interval is expected, without the 0.7 of the first wait and not yet lowered in the
    // step that enters "up".
    EXPECT_EQ(store().cd[size_t(slot(e))], 5.0f);
}

// The codes each kind may emit.
const std::map<int32_t, std::set<int32_t>> KIND_CODES = {
    {39, {131}},
    {40, {140}},
    {41, {141, 142}},
    {42, {143, 144, 145, 146}},
    {43, {147, 148}},
    {44, {149, 150}},
    {45, {151}},
    {46, {152, 153, 154}},
    {47, {155, 156}},
    {48, {160}},
    {49, {161}},
    {50, {162, 163, 164, 165}},
    {51, {}},
    {52, {166}},
    {53, {167}},
    {54, {168}},
    {55, {115, 116, 117, 118}},
    {56, {132, 133, 134, 135}},
    {57, {170, 171, 172, 173}},
    {58, {174, 175, 176}},
    {59, {177, 178}},
    {60, {180, 181, 182, 183, 184}},
};

// Runs kinds 39 to 60 together for long enough that most of their events occur, then hands back
// the events for comparison with KIND_CODES and with a second run.
class LaterCrowd : public PassDriver {
protected:
    // A crowd of every kind 39-60 around a hero walking a circle; answers every frame's events.
    std::vector<Event> run_crowd(uint64_t p_seed) {
        // Brings the generator and the store back to their start, without which a second run could
        // not repeat the first.
        reset();
        RefRng pick;
        // This generator only lays out the crowd and is separate from the one the enemies draw
        // from.
        pick.state = p_seed;
        // 66 enemies make three of each of the 22 kinds. The kind follows from the index, so a
        // reader of the events can work it back out.
        for (int i = 0; i < 66; ++i) {
            const int32_t ai = 39 + i % 22;
            const Vector2 at(100 + 400 * pick.next(), 100 + 400 * pick.next());
            spawn({{"ai", ai},
                   {"kind", ai == 59 ? "seraph" : "x"},
                   {"pos", at},
                   {"seed", 100.0 * pick.next()},
                   {"hp", i % 2 ? 100.0 : 40.0},
                   {"max_hp", 100.0},
                   {"state", ai == 50 ? "up" : ""}});
        }
        // The first function is the hero's position and the second its derivative, the velocity.
        // He goes round at 1 radian per second, a lap in about 6.3 s.
        heroes = {{1, [](double t) { return Vector2(300 + 120 * std::cos(t), 300 + 120 * std::sin(t)); },
                   [](double t) { return Vector2(-120 * std::sin(t), 120 * std::cos(t)); }}};
        // 900 frames are 15 s, a little over two laps.
        step(900);
        // Events are joined in frame order, so comparing two runs also compares the order in which
        // things happened.
        std::vector<Event> all;
        for (const FrameRecord &frame : frames)
            all.insert(all.end(), frame.events.begin(), frame.events.end());
        return all;
    }
};

TEST_F(LaterCrowd, EachEnemyEmitsOnlyItsKindsCodesAndTheStreamRepeats) {
    const std::vector<Event> first = run_crowd(0x1234567ull);
    std::set<int32_t> seen;
    for (const Event &e : first) {
        if (!KindCode::is_kind_code(e.code)) continue; // the passes' own codes
        // The reverse of the spawn rule: index 25 gives 39 + 3 = 42. The result stays between 39
        // and 60, so the lookup in KIND_CODES finds an entry.
        const int32_t ai = 39 + e.index % 22;
        EXPECT_TRUE(KIND_CODES.at(ai).count(e.code)) << "kind " << ai << " code " << e.code;
        seen.insert(e.code);
    }
    for (int32_t unused : {119, 136, 137, 138, 139, 157, 158, 159, 169, 179, 185, 186, 187, 188, 189})
        EXPECT_FALSE(seen.count(unused)) << unused;
    // KIND_CODES lists 49 codes, so up to nine may stay unseen. A crowd that hardly attacked would
    // fail here instead of passing with little checked.
    EXPECT_GE(seen.size(), 40u) << "the crowd reaches most codes";
    const std::vector<Event> again = run_crowd(0x1234567ull);
    // With the same seed the whole stream must match, the passes' own events included.
    EXPECT_EQ(again, first);
}

} // namespace
