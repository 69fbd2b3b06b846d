// SimShots.step as scripts call it, for the stages after the move: trails, walls and screen limits with
// their bounces, the hero test of hostile shots and the enemy candidates of the others.

#include "sim_shots_test_kit.hpp"

#include "combat/sim_shots.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <cmath>

using namespace godot;
using namespace oskel;
using namespace shottest;
using crowdtest::near;
using crowdtest::Room;

namespace {

// Shots and enemies are built through their script properties and passed to SimShots.step with a
// Step of settings. The outcome is then read from two places: the returned events with their
// candidate runs, and the native records of the shots. The cases follow the order in which a step
// works: trail rules, then walls and screen limits with their bounces, then the hero or enemy test
// at the position that is left. A step lasts 1/60 s, so a speed of 600 moves a shot 10 px. Where
// trail events would get in the way, a trail of -1 keeps the timer silent.
constexpr double DT = 1.0 / 60.0;

// Enemies far from everything the tests shoot at, to lift a crowd above the 13 of the plain scan.
std::vector<Foe> padding(int p_count) {
    std::vector<Foe> foes;
    // The feet stand at y 600 from x 600 on, so 20 of them end at x 1170, out of reach of shots
    // tested at x 500 or less.
    for (int i = 0; i < p_count; ++i) foes.push_back(Foe(Vector2(600.0f + 30.0f * float(i), 600)));
    return foes;
}

const Room OPEN_ROOM{std::vector<std::string>(36, std::string(50, '.'))};

// The rows go down the rule list, and several shots qualify for more than one rule, so the code
// returned shows which rule wins. A brand beats a card, for example, and a hostile shot whose kind
// is not listed falls through to its card. Rules that don't use the timer must leave it alone: the
// branded gun shot keeps its 1.0.
TEST_F(SimShotsTest, TrailsFollowTheFirstRuleThatApplies) {
    struct Case {
        const char *why;
        Dictionary fields;
        int32_t code; // 0: none
        double trail; // after the step; NaN: not checked
    };
    // NaN marks the rows without a timer check, because no real timer value can be mistaken for
    // it. It never equals itself, so it has to be asked for with isnan.
    const double unchecked = std::nan("");
    const Case cases[] = {
        {"evolved gun shot", dict({{"gun", true}, {"evo", true}, {"brand", ""}}), ShotEvent::GUN_TRAIL,
         unchecked},
        {"branded gun shot", dict({{"gun", true}, {"brand", "b"}, {"trail", 1.0}}), ShotEvent::GUN_TRAIL,
         1.0},
        {"heavy gun shot 30 px out", dict({{"gun", true}, {"heavy", true}, {"pos", Vector2(30, 0)}}),
         ShotEvent::GUN_TRAIL, unchecked},
        {"heavy gun shot 10 px out",
         dict({{"gun", true}, {"heavy", true}, {"pos", Vector2(10, 0)}, {"trail", 1.0}}), 0, 1.0 - DT},
        {"gun timer running out", dict({{"gun", true}}), ShotEvent::GUN_TIMED_TRAIL, 0.035},
        {"gun timer held below 0 without element", dict({{"gun", true}, {"trail", -1.0}}), 0, -1.0},
        {"gun timer below 0 with an element", dict({{"gun", true}, {"trail", -1.0}, {"el", "fire"}}),
         ShotEvent::GUN_TIMED_TRAIL, 0.035},
        {"branded shot", dict({{"brand", "b"}, {"card", "c"}}), ShotEvent::BRAND_TRAIL, unchecked},
        {"hostile shot of a hostile kind", dict({{"hostile", true}, {"sprite", "bolt"}, {"card", "c"}}),
         ShotEvent::HOSTILE_TRAIL, unchecked},
        {"hostile shot of another kind", dict({{"hostile", true}, {"sprite", "orb"}, {"card", "c"}}),
         ShotEvent::CARD_TRAIL, unchecked},
        {"card shot", dict({{"card", "c"}}), ShotEvent::CARD_TRAIL, unchecked},
        {"plain timer running out", Dictionary(), ShotEvent::PLAIN_TRAIL, 0.02},
        {"plain timer running", dict({{"trail", 0.5}}), 0, 0.5 - DT},
        {"plain timer below 0", dict({{"trail", -1.0}, {"el", "fire"}}), 0, -1.0},
    };
    // "bolt" stands second in the list, so the hostile row passes only if the whole list is
    // searched and not just its first entry.
    kit::call(sim, "set_hostile_kinds", PackedStringArray({"spark", "bolt"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Variant s = shot(c.fields);
        Step st;
        // The evolved gun shot needs this switch for its trail. It is on for every row, so the
        // other rows also show that it gives nothing to shots that are not evolved.
        st.evo_trail = true;
        const StepResult r = step(array({s}), st);
        EXPECT_EQ(r.codes(), c.code ? std::vector<int32_t>{c.code} : std::vector<int32_t>{});
        if (c.code) {
            // At rest: the position before the move is where it stands.
            EXPECT_TRUE(near(r.events[0].p1, record(s).pos) && near(r.events[0].p2, record(s).pos));
        }
        // A timer that runs out is set to its interval rather than having the interval added: a
        // trail of 0 ends at exactly 0.035 or 0.02, with no remainder of the 1/60 s carried over.
        if (!std::isnan(c.trail)) {
            EXPECT_NEAR(record(s).trail, c.trail, 1e-12);
        }
    }
}

TEST_F(SimShotsTest, GunTrailsComeLessOftenInLongLists) {
    Array list;
    // The timers start at 0, so each shot fires its trail in this one step and gets the interval
    // that belongs to a list of 60, 0.07 instead of 0.035.
    for (int i = 0; i < 60; ++i) list.push_back(shot(dict({{"gun", true}})));
    step(list);
    EXPECT_NEAR(record(list[0]).trail, 2 * 0.035, 1e-12) << "60 shots: twice the interval";
}

// One shot meets the same wall twice. The first time it has a bounce to spend, so it goes back to
// (70, 64) with its velocity turned round. The second time the count is 0 and it ends. The timer
// is left at its default here, so a trail event comes before the bounce, which is why the wall
// event is read from the back of the list.
TEST_F(SimShotsTest, AWallBouncesThenEndsAGunShot) {
    const Room room{{"........", "....#...", "........"}};
    const Variant foe = enemy(Foe(Vector2(500, 500)));
    const Variant s =
        shot(dict({{"gun", true}, {"bounce", 1}, {"pos", Vector2(70, 64)}, {"vel", Vector2(600, 0)}}));
    // A Dictionary is a shared reference, so this variable and the shot hold the same table. The
    // entry written here reaches the shot, and the check after the step sees whether that very
    // table was emptied instead of being replaced by a new one.
    Dictionary hit = kit::get(s, "hit");
    hit[foe] = true;
    Step st;
    st.room = room_with_query(room, Array());

    // The size is asserted before back() is used, since back() on an empty vector is undefined.
    StepResult r = step(array({s}), st);
    ASSERT_FALSE(r.events.empty());
    const Event &bounce = r.events.back();
    EXPECT_EQ(bounce.code, ShotEvent::BOUNCED);
    EXPECT_TRUE(near(bounce.p1, Vector2(70, 64)));
    EXPECT_TRUE(near(bounce.p2, Vector2(-1, 0))) << "the wall's normal";
    EXPECT_TRUE(near(record(s).pos, Vector2(70, 64))) << "the move is undone";
    EXPECT_TRUE(near(record(s).vel, Vector2(-600, 0)));
    EXPECT_TRUE(hit.is_empty()) << "emptied in place: the script's copy sees it";
    EXPECT_EQ(record(s).bounce, 0);
    EXPECT_FALSE(record(s).ended);

    // The bounce left the velocity at -600, which would carry the shot away from the wall, so it
    // is pointed to the right again.
    kit::set(s, "vel", Vector2(600, 0));
    r = step(array({s}), st);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back().code, ShotEvent::ENDED_AT_WALL);
    EXPECT_TRUE(near(r.events.back().p1, Vector2(70, 64)));
    EXPECT_TRUE(record(s).ended);
    EXPECT_TRUE(near(record(s).pos, Vector2(80, 64))) << "an ended shot keeps its move";
}

// A shot with a range is exempt from both limits. The first one enters a wall cell and the second
// is far from the only screen, yet neither gives an event. The second half takes the range away: a
// friendly shot then ends when it is connected and lies on no screen, while a hostile one goes on.
TEST_F(SimShotsTest, RangedShotsPassWallsAndScreensAndNetworkedShotsEndOutsideEveryScreen) {
    const Room room{{"........", "....#...", "........"}};
    Step st;
    st.room = room_with_query(room, Array());
    st.connected = true;
    st.screens.push_back(Vector2(1000, 1000));
    // It moves from (70, 64) to (80, 64), the same move that ends a gun shot without a bounce in
    // the test above. Only 10 of its 100 px are used, so the range itself does not end it.
    const Variant ranged = shot(dict({{"range", 100.0},
                                      {"origin", Vector2(70, 64)},
                                      {"pos", Vector2(70, 64)},
                                      {"vel", Vector2(600, 0)},
                                      {"trail", -1.0}}));
    const Variant outside = shot(dict({{"range", 100.0},
                                       {"origin", Vector2(40, 50)},
                                       {"pos", Vector2(40, 50)},
                                       {"vel", Vector2(60, 0)},
                                       {"trail", -1.0}}));
    EXPECT_TRUE(step(array({ranged, outside}), st).events.empty());
    EXPECT_TRUE(near(record(ranged).pos, Vector2(80, 64))) << "inside the wall cell";

    // The list of screens stays empty here. That counts as being outside all of them, not as
    // having no limit.
    Step lone;
    lone.connected = true;
    const Variant plain = shot(dict({{"trail", -1.0}, {"pos", Vector2(50, 50)}}));
    const Variant hostile = shot(dict({{"trail", -1.0}, {"hostile", true}}));
    const StepResult r = step(array({plain, hostile}), lone);
    EXPECT_EQ(r.codes_of(0), std::vector<int32_t>{ShotEvent::ENDED_AT_WALL})
        << "no screens: outside every one";
    EXPECT_TRUE(r.codes_of(1).empty()) << "hostile shots know no screens";
}

// The flipped component is the one that left the screen holding the old position. From (395, 250)
// the shot reaches x 405, past 400, so x turns and y keeps its 30. If no screen held the old
// position, there is no edge to judge by, and both components turn. They also both turn when there
// is no room.
TEST_F(SimShotsTest, AScreenLimitBounceFlipsAcrossTheScreensEdges) {
    struct Case {
        const char *why;
        bool with_room;
        Vector2 old, vel, flipped;
    };
    // The screen: centre (300, 250), half (100, 60), so x 200..400 and y 190..310.
    const Case cases[] = {
        {"right edge", true, Vector2(395, 250), Vector2(600, 30), Vector2(-600, 30)},
        {"left edge", true, Vector2(205, 250), Vector2(-600, 30), Vector2(600, 30)},
        {"top edge, inside one room cell", true, Vector2(300, 195), Vector2(30, -600), Vector2(30, 600)},
        {"bottom edge, inside one room cell", true, Vector2(300, 305), Vector2(30, 600), Vector2(30, -600)},
        {"corner", true, Vector2(395, 305), Vector2(600, 600), Vector2(-600, -600)},
        {"outside every screen before: back the way it came", true, Vector2(500, 250), Vector2(60, 30),
         Vector2(-60, -30)},
        {"no room: both components", false, Vector2(300, 195), Vector2(30, -600), Vector2(-30, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Step st;
        // The room has no walls, so only the screen limit can stop the shot. In the top and bottom
        // rows the move stays inside one cell, so comparing cells would not tell which component
        // to flip, and the screen's edges have to decide.
        if (c.with_room) st.room = room_with_query(OPEN_ROOM, Array());
        st.connected = true;
        st.screens.push_back(Vector2(300, 250));
        st.half = Vector2(100, 60);
        // There are three bounces to spend, but the exact list of codes below allows only one of
        // them to be used in a step.
        const Variant s =
            shot(dict({{"gun", true}, {"bounce", 3}, {"pos", c.old}, {"vel", c.vel}, {"trail", -1.0}}));
        const StepResult r = step(array({s}), st);
        ASSERT_EQ(r.codes(), std::vector<int32_t>{ShotEvent::BOUNCED});
        EXPECT_TRUE(near(record(s).vel, c.flipped));
        EXPECT_TRUE(near(record(s).pos, c.old));
        // The reported normal is the direction in which the velocity changed. At the right edge it
        // goes from (600, 30) to (-600, 30), a change of (-1200, 0), which gives (-1, 0).
        EXPECT_TRUE(near(r.events[0].p2, (c.flipped - c.vel).normalized()));
    }
}

// The cell of the old position is compared with that of the new one, and each axis on which they
// differ is flipped. From (74, 50) to (84, 60) both differ, so both components turn. Leaving the
// room counts like entering a wall.
TEST_F(SimShotsTest, AGridBounceFlipsTheComponentsWhoseCellChanged) {
    const Room room{{"........", "....#...", "........"}};
    struct Case {
        const char *why;
        Vector2 old, vel, flipped;
    };
    const Case cases[] = {
        {"into the wall from the left", Vector2(70, 64), Vector2(600, 0), Vector2(-600, 0)},
        {"into the wall from above", Vector2(88, 50), Vector2(0, 600), Vector2(0, -600)},
        {"diagonally across a corner", Vector2(74, 50), Vector2(600, 600), Vector2(-600, -600)},
        {"out through the room's right limit", Vector2(140, 80), Vector2(600, 0), Vector2(-600, 0)},
        {"out through the room's top", Vector2(50, 43), Vector2(0, -600), Vector2(0, 600)},
        {"a NaN velocity still spends a bounce", Vector2(70, 64), Vector2(std::nanf(""), 0), Vector2(0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Step st;
        st.room = room_with_query(room, Array());
        const Variant s = shot(dict({{"bounce", 1}, {"pos", c.old}, {"vel", c.vel}, {"trail", -1.0}}));
        const StepResult r = step(array({s}), st);
        EXPECT_TRUE(r.events.empty()) << "only gun shots report their bounce";
        EXPECT_EQ(record(s).bounce, 0);
        EXPECT_TRUE(near(record(s).pos, c.old));
        // The NaN row checks only that the bounce is spent and the move undone. Its flipped value
        // is a filler, because a NaN cannot be compared.
        if (!std::isnan(c.vel.x)) {
            EXPECT_TRUE(near(record(s).vel, c.flipped));
        }
    }
}

// The chest is raised by 12 px before the distance is taken, so (108, 112) counts as (108, 100), 8
// px from the shot. The limit is the shot's radius 4 plus 5, and the distance must be below 9.
// Several chests in reach still give one event, and blockers alone give one even with no chest
// listed.
TEST_F(SimShotsTest, AHostileShotHitsAHeroOnceWithinItsRadiusAndFive) {
    struct Case {
        const char *why;
        std::vector<Vector2> chests;
        bool blockers;
        bool hit;
    };
    const Case cases[] = {
        {"10 px from the raised chest: 10 < 9 fails", {Vector2(110, 112)}, false, false},
        {"8 px from it", {Vector2(108, 112)}, false, true},
        {"several chests in reach: once",
         {Vector2(108, 112), Vector2(100, 112), Vector2(104, 112)},
         false,
         true},
        {"the second chest in reach", {Vector2(300, 300), Vector2(104, 112)}, false, true},
        {"blockers without chests", {}, true, true},
        {"no chests", {}, false, false},
    };
    const Array enemies = crowd({Foe(Vector2(100, 108))}); // touching, but hostile shots never collect
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Variant s = shot(dict({{"hostile", true}, {"pos", Vector2(100, 100)}, {"trail", -1.0}}));
        Step st;
        st.chests = crowdtest::packed(c.chests);
        st.blockers = c.blockers;
        st.enemies = enemies;
        const StepResult r = step(array({s}), st);
        EXPECT_EQ(r.codes(), c.hit ? std::vector<int32_t>{ShotEvent::HERO_HIT} : std::vector<int32_t>{});
        EXPECT_TRUE(r.candidates.empty());
    }
}

// The elements a shot at (100, 300) with r 4 must skip, and one it must find, with padding enough to take
// the crowd above 13 enemies when asked.
struct Skippers {
    Array enemies;
    Variant shooter;
    // This is the crowd's size before the live enemy is added, so it equals the padding: 0 or 20.
    // Candidates are reported as indices into the enemies array, which makes it the expected
    // answer.
    int32_t live_index = -1;

    explicit Skippers(int p_pad) {
        const Vector2 at(100, 308); // body centre at (100, 300)
        enemies = crowd(padding(p_pad));
        live_index = int32_t(enemies.size());
        enemies.push_back(enemy(Foe(at)));
        // This enemy and the two after it share the live one's place and each differ from it in a
        // single argument, so it is that state and not the distance that rules them out.
        enemies.push_back(enemy(Foe(at, 8, 0, true)));
        enemies.push_back(enemy(Foe(at, 8, 0, false, true)));
        enemies.push_back(enemy(Foe(at, 8, 0, false, false, 0.5f)));
        const Variant already = enemy(Foe(at));
        enemies.push_back(already);
        const Variant stale = enemy(Foe(at));
        // Releasing the slot leaves the ref object in the array while its handle no longer matches
        // a record, so the scan has to check the handle before it reads.
        enemy_store().release(as_enemy_ref(stale)->slot());
        enemies.push_back(stale);
        // The array is untyped and a script can put anything in it, so a plain number must be
        // passed over.
        enemies.push_back(5);
        enemies.push_back(make_ref());
        shooter = shot(dict({{"pos", Vector2(100, 300)}, {"trail", -1.0}}));
        // The shot's own table is changed through this shared reference; no write back is needed.
        Dictionary hit = kit::get(shooter, "hit");
        hit[already] = true;
    }
};

// The scene has 8 elements of its own, so the padding of 0 stays within the plain scan and 20 goes
// above its limit. Both sizes run with and without a query, and all four ways must give the same
// single index.
TEST_F(SimShotsTest, CandidatesAreLiveVisibleSpawnedEnemiesNotYetHit) {
    for (const int pad : {0, 20}) {
        for (const bool with_query : {false, true}) {
            SCOPED_TRACE(std::to_string(pad) + " padding, query " + std::to_string(with_query));
            Skippers scene(pad);
            Step st;
            st.enemies = scene.enemies;
            if (with_query) st.query = room_with_query(OPEN_ROOM, scene.enemies);
            const StepResult r = step(array({scene.shooter}), st);
            EXPECT_EQ(r.candidates, std::vector<int32_t>{scene.live_index});
            ASSERT_EQ(r.codes(), std::vector<int32_t>{ShotEvent::CANDIDATES});
            // For a candidates event, a is where the shot's run starts in the shared candidate
            // list and b is the run's length.
            EXPECT_EQ(r.events[0].a, 0);
            EXPECT_EQ(r.events[0].b, 1);
        }
    }
}

// The query remembers where the enemies stood when it was built, while a plain scan reads their
// present positions. Moving enemy 0 afterwards tells the two apart: with 13 enemies it is found,
// with 14 it is missed.
TEST_F(SimShotsTest, AboveThirteenEnemiesOnlyTheQueryAndTheBigFoesAreTested) {
    for (const int count : {13, 14}) {
        SCOPED_TRACE(std::to_string(count) + " enemies");
        const Array enemies = crowd(padding(count));
        const Variant query = room_with_query(OPEN_ROOM, enemies);
        // Moved onto the shot after the query was built: only a plain scan finds it.
        kit::set(enemies[0], "pos", Vector2(100, 308));
        const Variant s = shot(dict({{"pos", Vector2(100, 300)}, {"trail", -1.0}}));
        Step st;
        st.enemies = enemies;
        st.query = query;
        EXPECT_EQ(step(array({s}), st).candidates,
                  count == 13 ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        // An object of the wrong class is ignored and the plain scan is used at either count. With
        // 13 enemies the same shot finds enemy 0 a second time, so a step does not itself enter
        // candidates into the shot's hit table.
        st.query = kit::make("RefCounted");
        EXPECT_EQ(step(array({s}), st).candidates, std::vector<int32_t>{0}) << "a query that is no CrowdCore";
    }
}

TEST_F(SimShotsTest, ABigFoesShapeFarFromItsFeetIsFoundThroughTheBigFoeList) {
    std::vector<Foe> foes = padding(20);
    // Its one circle sits 400 px left and 200 px up of its feet, on the shot.
    foes.push_back(Foe(Vector2(500, 500), 8, 0, false, false, 0, {-400, -200, 10, 1}));
    const Array enemies = crowd(foes);
    Step st;
    st.enemies = enemies;
    st.query = room_with_query(OPEN_ROOM, enemies);
    // The feet at (500, 500) plus the offset (-400, -200) put the circle's centre exactly here.
    // The other shot sits at the body centre, 8 px above the feet, where an enemy without a shape
    // would be hit.
    const Variant on_shape = shot(dict({{"pos", Vector2(100, 300)}, {"trail", -1.0}}));
    const Variant on_feet = shot(dict({{"pos", Vector2(500, 492)}, {"trail", -1.0}}));
    const StepResult r = step(array({on_shape, on_feet}), st);
    EXPECT_EQ(r.run_of(0), std::vector<int32_t>{20});
    EXPECT_TRUE(r.run_of(1).empty()) << "an enemy with a shape is hit only on its shape";
}

// The body centres lie at x 100 and 106, and the shots at 100 and 103 reach both. An enemy is not
// used up by the first shot: the list reads 20, 21, 20, 21, and the second run starts at index 2.
TEST_F(SimShotsTest, TwoShotsOnOneEnemyGiveTwoRunsHoldingIt) {
    std::vector<Foe> foes = padding(20);
    foes.push_back(Foe(Vector2(100, 308)));
    foes.push_back(Foe(Vector2(106, 308)));
    const Array enemies = crowd(foes);
    Step st;
    st.enemies = enemies;
    st.query = room_with_query(OPEN_ROOM, enemies);
    const Variant a = shot(dict({{"pos", Vector2(100, 300)}, {"trail", -1.0}}));
    const Variant b = shot(dict({{"pos", Vector2(103, 300)}, {"trail", -1.0}}));
    const StepResult r = step(array({a, b}), st);
    EXPECT_EQ(r.run_of(0), (std::vector<int32_t>{20, 21}));
    EXPECT_EQ(r.run_of(1), (std::vector<int32_t>{20, 21}));
    EXPECT_EQ(r.events[1].a, 2);
}

// The bounce empties the hit table before the enemies are tested, and the test uses the restored
// position (70, 64), where the enemy's body is. If either step came later, the enemy would be
// missed.
TEST_F(SimShotsTest, ABounceMakesAnEnemyAlreadyHitACandidateAgain) {
    const Room room{{"........", "....#...", "........"}};
    const Array enemies = crowd({Foe(Vector2(70, 72))}); // body centre (70, 64), at the shot's old position
    const Variant s = shot(dict(
        {{"gun", true}, {"bounce", 1}, {"pos", Vector2(70, 64)}, {"vel", Vector2(600, 0)}, {"trail", -1.0}}));
    Dictionary hit = kit::get(s, "hit");
    hit[enemies[0]] = true;
    Step st;
    st.room = room_with_query(room, Array());
    st.enemies = enemies;
    const StepResult r = step(array({s}), st);
    EXPECT_EQ(r.codes(), (std::vector<int32_t>{ShotEvent::BOUNCED, ShotEvent::CANDIDATES}));
    EXPECT_EQ(r.run_of(0), std::vector<int32_t>{0});
}

} // namespace
