// mirror_move, driven by method name as a client's scripts drive it: the nearest-hero target, the basic
// movements that only read their replicated phase, the special kinds through think_mirrored, the swarm
// rule with its wall detour, swarm separation and the working off of the correction error.

#include "behaviour_test_kit.hpp"

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// One frame at 60 Hz, the step a mirror_move call takes in these tests unless a test passes
// another.
constexpr float DT = 1.0f / 60.0f;
// Share of the gap between the current and the wanted velocity that one call closes: 7 / 60, about
// 0.117. From rest, a want of 30 px/s therefore shows as 3.5 px/s after one call, which is why
// expectations below multiply a want by this factor.
constexpr float BLEND = 7.0f * DT;
const Vector2 AT(100, 100);

// Fixture that drives mirror_move by its bound name and then reads the store's columns directly.
// Tests spawn enemies into the inherited `enemies` array, call mirror() or mirror_on(), and index
// columns with s_of(). An index into `enemies` is not a store slot, so it has to be translated
// before a column is touched.
class MirrorMove : public PassDriver {
protected:
    // One mirror_move call over `enemies`, checked as the fuzzer checks every call.
    void mirror(const PackedVector2Array &p_heroes, float p_dt = DT, int64_t p_depth = 0,
                const Variant &p_room = Variant()) {
        mirror_on(enemies, p_heroes, p_dt, p_depth, p_room);
    }
    void mirror_on(const Array &p_list, const PackedVector2Array &p_heroes, float p_dt, int64_t p_depth,
                   const Variant &p_room) {
        call("mirror_move", p_list, p_heroes, p_dt, p_depth, p_room);
        // These four hold after each call, whatever the arguments were: the pass context is
        // released, the flag that marks a mirrored run is down again, and both the mirror's own
        // data and the store are consistent. Tests without expectations of their own still rest on
        // them.
        EXPECT_TRUE(sim()->pass_context_idle());
        EXPECT_FALSE(sim()->mirror_run);
        EXPECT_TRUE(sim()->mirror.validate());
        EXPECT_TRUE(store().validate());
    }

    static PackedVector2Array heroes_at(std::initializer_list<Vector2> p_at) {
        PackedVector2Array out;
        for (const Vector2 &at : p_at) out.push_back(at);
        return out;
    }

    // think_mirrored for enemies[p_index] with the pass context mirror_move sets, a hero 100 px right.
    bool think_mirrored(int32_t p_index, Vector2 &r_move, PassEvents &r_scratch) {
        // Stands in for the frame mirror_move puts around a kind's step. The distance of 100 and
        // the direction (1, 0) are handed over ready-made and have to agree with the hero position
        // computed below, so change the three together.
        SimEnemies &se = *sim();
        se.pass_enemies = &enemies;
        se.asleep_cache = -1;
        const int32_t sl = slot(p_index);
        const Vector2 hero = st().pos[size_t(sl)] + Vector2(100, 0);
        const bool result =
            se.think_mirrored(sl, p_index, r_move, DT, hero, 100.0f, Vector2(1, 0), r_scratch);
        // The context points at the fixture's array, so it is cleared by hand before returning;
        // otherwise the next mirror() would start with a pointer left over from this direct call.
        se.pass_enemies = nullptr;
        return result;
    }

    EnemyStore &st() { return store(); }
    size_t s_of(int32_t p_index) const { return size_t(slot(p_index)); }

    // The next call's phase becomes p_phase.
    void set_phase(int32_t p_phase) { sim()->mirror_tick = uint64_t((p_phase + 2) % 3); }
    // Swarm members take turns: the slot modulo 3 is matched against the call counter modulo 3.
    // The counter goes up before it is used, so set_phase stores p_phase + 2: for phase 1 it
    // stores 0, the next call counts to 1, and slots 1, 4, 7 and so on are due.
    int32_t phase_of(int32_t p_index) const { return slot(p_index) % 3; }

    // A walking swarm member that stands still by itself: no speed, no velocity.
    int32_t still_member(const Vector2 &p_at, bool p_fly = false) {
        // With a zero aim and a speed of 0 the swarm rule adds no motion, so a change of position
        // in the tests that use this comes from separation alone.
        return spawn({{"swarm", 1}, {"pos", p_at}, {"aim", Vector2()}, {"speed", 0.0}, {"fly", p_fly}});
    }
};

// ---- the frame ----

TEST_F(MirrorMove, NoHeroesChangesNothingNotEvenTheTick) {
    const int32_t e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"vel", Vector2(30, 0)}});
    st().net_err[s_of(e)] = Vector2(10, 0);
    // The values set up here are ones a running call would alter: the tick would become 6, the
    // cache -1, and the velocity and error would shrink. All of them staying put shows that a call
    // without heroes returns before it touches anything.
    sim()->mirror_tick = 5;
    sim()->asleep_cache = 1;
    mirror(PackedVector2Array());
    EXPECT_EQ(sim()->mirror_tick, 5u);
    EXPECT_EQ(sim()->asleep_cache, 1);
    EXPECT_EQ(st().pos[s_of(e)], AT);
    EXPECT_EQ(st().vel[s_of(e)], Vector2(30, 0));
    EXPECT_EQ(st().net_err[s_of(e)], Vector2(10, 0));
}

// Unlike a call without heroes, an empty enemy list still runs the frame: the tick goes from 5 to
// 6, so the phases keep rotating, and the cached asleep answer is reset to -1 instead of leaking
// into a later pass.
TEST_F(MirrorMove, NoEnemiesStillCountsTheCallAndClearsThePassContext) {
    sim()->mirror_tick = 5;
    sim()->asleep_cache = 1;
    mirror(heroes_at({AT}));
    EXPECT_EQ(sim()->mirror_tick, 6u);
    EXPECT_EQ(sim()->asleep_cache, -1);
}

TEST_F(MirrorMove, TheNearestHeroIsTheTargetAndTheFirstWinsTies) {
    struct Row {
        const char *name;
        std::vector<Vector2> heroes;
        // 0 does not mean standing still: it marks the row where the target is NaN and the
        // velocity has to come out as NaN too.
        float expect_sign; // of the velocity's x after one call
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {"tie: first is right", {AT + Vector2(50, 0), AT - Vector2(50, 0)}, 1.0f},
        {"tie: first is left", {AT - Vector2(50, 0), AT + Vector2(50, 0)}, -1.0f},
        {"nearer second", {AT + Vector2(90, 0), AT - Vector2(50, 0)}, -1.0f},
        {"an infinitely far first", {Vector2(inf, 0), AT - Vector2(50, 0)}, -1.0f},
        // No distance compares below NaN: hero 0 stays the target, defined.
        {"a NaN first", {Vector2(nan, nan), AT + Vector2(50, 0)}, 0.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        const int32_t e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"cd", 100.0}});
        PackedVector2Array heroes;
        for (const Vector2 &h : row.heroes) heroes.push_back(h);
        // One call from rest is enough to tell the target, because the velocity turns toward the
        // chosen hero. A hero on the right gives +30 x 7 / 60 = +3.5 px/s, one on the left gives
        // -3.5.
        mirror(heroes);
        const float vx = st().vel[s_of(e)].x;
        if (row.expect_sign == 0.0f)
            EXPECT_TRUE(std::isnan(vx));
        else
            EXPECT_FLOAT_EQ(vx, row.expect_sign * 30.0f * BLEND);
    }
}

TEST_F(MirrorMove, StunnedOrFrozenEnemiesGetNoMoveButCoastAndTakeKnockback) {
    for (const char *status : {"stun", "freeze"}) {
        SCOPED_TRACE(status);
        reset();
        const Vector2 vel(60, 0), kb(100, 0);
        const int32_t e = spawn(
            {{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"vel", vel}, {"kb", kb}, {"face", -1.0}, {status, 1.0}});
        // The hero stands to the left while the enemy drifts right, so a chase that was still
        // thinking would pull the velocity below the pure coasting value expected here.
        mirror(heroes_at({AT - Vector2(200, 0)}));
        const size_t s = s_of(e);
        // No move means a want of zero, not an untouched velocity: 60 px/s blends down to 60 - 60
        // x 7 / 60 = 53.
        const Vector2 v = vel + (Vector2() - vel) * BLEND;
        EXPECT_EQ(st().vel[s], v);
        // Knockback is added to the position at full strength and decays only afterwards. Here the
        // step is (53 + 100) / 60 = 2.55 px, and the knockback then drops to 100 x exp(-1/6),
        // about 84.6. Decaying first would shorten the step.
        EXPECT_EQ(st().pos[s], AT + (v + kb) * DT);
        EXPECT_EQ(st().kb[s], kb * std::exp(-10.0f * DT));
        EXPECT_EQ(std::string(status) == "stun" ? st().stun[s] : st().freeze[s], 1.0f); // not counted down
        // Moving right, but only an unfrozen enemy turns to its velocity.
        EXPECT_EQ(st().face[s], std::string(status) == "stun" ? 1.0f : -1.0f);
    }
}

// Three reasons to leave an enemy alone: it is dead, it is a boss, or it is still appearing.
// Position and velocity stay untouched in each case although a hero is within reach, and the extra
// junk in the list must not upset the call.
TEST_F(MirrorMove, SkipsWhatTheClientDoesNotMove) {
    const int32_t dead = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"dead", true}});
    const int32_t host = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"boss", true}});
    const int32_t spawning =
        spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"spawn", 0.5}, {"state", "lunge"}});
    add_junk();
    mirror(heroes_at({AT + Vector2(100, 0)}));
    for (const int32_t e : {dead, host, spawning}) {
        EXPECT_EQ(st().pos[s_of(e)], AT) << e;
        EXPECT_EQ(st().vel[s_of(e)], Vector2()) << e;
    }
    // The appearing enemy's motion is still noted, so its lunge is not started late.
    EXPECT_EQ(st().prev_motion[s_of(spawning)], MOTION_LUNGE);
    EXPECT_EQ(st().prev_motion[s_of(dead)], 0);
}

// ---- the basic movements ----

TEST_F(MirrorMove, AChaserEnteringItsLungeStartsAtFullSpeedOnce) {
    // The aim points down while the hero stands to the right, so the expected velocity also proves
    // that a lunge follows the replicated aim and not the hero.
    const Vector2 aim(0, 1);
    const int32_t e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"aim", aim}, {"state", "wind"}});
    const size_t s = s_of(e);
    const PackedVector2Array heroes = heroes_at({AT + Vector2(40, 0)});
    mirror(heroes);
    EXPECT_EQ(st().vel[s], Vector2()); // winding up stands still

    // The call before this one saw the enemy winding up. The change of motion between two calls is
    // what triggers the start at full speed, so the state has to change after a mirrored frame,
    // not before the first one.
    st().set_state(int32_t(s), "lunge");
    mirror(heroes);
    // 30 x 6.5 = 195 px/s along the aim, set outright without the blend.
    const Vector2 lunge = aim * 30.0f * 6.5f;
    EXPECT_EQ(st().vel[s], lunge);

    // Zeroing the velocity while the lunge goes on separates the two cases: a second start would
    // give 195 px/s again, whereas ordinary blending gives 195 x 7 / 60 = 22.75.
    st().vel[s] = Vector2();
    mirror(heroes);
    EXPECT_EQ(st().vel[s], lunge * BLEND);
}

TEST_F(MirrorMove, BasicMovementsOnlyReadTheirReplicatedPhase) {
    struct Row {
        const char *name;
        int32_t ai;
        const char *state;
        float cd, state_t, t;
        Vector2 hero;
        float want_x; // the wanted move's x; the hero is on the x axis
        float charge;
    };
    // Each row picks one phase through state, cd, state_t or t and names the speed that follows
    // from it. The two hop rows differ only in t: at 2.3 the hopper creeps at 3 px/s, at 2.5 it
    // jumps at 51. The ranged row in recoil walks away from a hero 50 px off at 30 x 0.8 x 0.3 =
    // 7.2 px/s, hence the minus sign.
    const std::vector<Row> rows = {
        {"chase walking", BEHAVIOUR_CHASE, "", 0.0f, 0.3f, 0.0f, AT + Vector2(40, 0), 30.0f, 0.0f},
        {"chase recovering", BEHAVIOUR_CHASE, "up", 0.0f, 0.3f, 0.0f, AT + Vector2(40, 0), 9.0f, 0.0f},
        {"hop creeping", BEHAVIOUR_HOP, "", 1.0f, 0.3f, 2.3f, AT + Vector2(200, 0), 3.0f, 0.0f},
        {"hop jumping", BEHAVIOUR_HOP, "", 1.0f, 0.3f, 2.5f, AT + Vector2(200, 0), 51.0f, 0.0f},
        {"ranged approaching", BEHAVIOUR_RANGED, "", 1.0f, 0.0f, 0.0f, AT + Vector2(200, 0), 30.0f, 0.7f},
        {"ranged backing off in recoil", BEHAVIOUR_RANGED, "", 1.0f, 0.2f, 0.0f, AT + Vector2(50, 0),
         -30.0f * 0.8f * 0.3f, 0.7f},
        {"ranged aiming", BEHAVIOUR_RANGED, "", 0.3f, 0.2f, 0.0f, AT + Vector2(200, 0), 30.0f * 0.2f, 0.5f},
        {"ranged fired", BEHAVIOUR_RANGED, "", -1.0f, 0.0f, 0.0f, AT + Vector2(200, 0), 30.0f, 0.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        const int32_t e = spawn({{"ai", row.ai},
                                 {"pos", AT},
                                 {"state", row.state},
                                 {"cd", row.cd},
                                 {"state_t", row.state_t},
                                 {"t", row.t},
                                 {"charge", 0.7}});
        const size_t s = s_of(e);
        const int32_t motion = st().motion[s];
        mirror(heroes_at({row.hero}));
        EXPECT_NEAR(st().vel[s].x, row.want_x * BLEND, 1e-4f);
        // The host owns these phase columns. The mirror may read them to pick a speed but must
        // write neither timers nor state, or the client would run ahead of the next replicated
        // values; the zero squash likewise shows that a mirrored jump starts no squash of its own.
        EXPECT_EQ(st().cd[s], row.cd);
        EXPECT_EQ(st().state_t[s], row.state_t);
        EXPECT_EQ(st().motion[s], motion);
        EXPECT_EQ(String(st().state[s]), String(row.state));
        EXPECT_EQ(st().squash[s], 0.0f);
        // Charge is the exception for ranged enemies: the mirror derives it from cd while they
        // aim, so the 0.7 from the spawn becomes 0.5 at cd 0.3 and 0 once cd is below zero, but
        // stays at cd 1. For the other kinds the row's charge is ignored and 0.7 must survive.
        if (row.ai == BEHAVIOUR_RANGED)
            EXPECT_FLOAT_EQ(st().charge[s], row.charge);
        else
            EXPECT_EQ(st().charge[s], 0.7f);
    }
}

TEST_F(MirrorMove, AWeaverBobsAsOnTheHost) {
    const int32_t e = spawn({{"ai", BEHAVIOUR_WEAVE}, {"pos", AT}, {"t", 0.25}, {"seed", 1.0}});
    mirror(heroes_at({AT + Vector2(200, 0)}));
    // The bob is computed from the replicated t and seed, here 2 x sin(1.75), about 1.97 px. An
    // advanced t would already give another height.
    EXPECT_FLOAT_EQ(st().air[s_of(e)], float(2.0 * std::sin(3.0 * 0.25 + 1.0)));
    EXPECT_EQ(st().motion[s_of(e)], 0);
}

// A client's chaser that walks at the hero moves as the host's passes move it, bit for bit: flank
// rotation at depth 1, field steering, knockback against walls.
TEST_F(MirrorMove, AWalkingChaserMatchesTheHostPassOver120Frames) {
    room_obj = room(crowdtest::Room{{
        "..........",
        "..........",
        "....##....",
        "....##....",
        "..........",
        "..........",
    }});
    const Vector2 hero = crowdtest::cell_centre(8, 2);
    kit::call(room_obj, "build_field", 8, 2);
    heroes = {standing_hero(hero)};
    depth = 1;
    // Both copies are spawned from this one list, so they start equal in each column named here.
    // The large cd keeps the host's copy walking for the 120 frames; the mirror takes no phase
    // change of its own, so the two would part once the host's copy began an attack.
    const std::initializer_list<Column> columns = {{"ai", BEHAVIOUR_CHASE},
                                                   {"pos", crowdtest::cell_centre(1, 3)},
                                                   {"seed", 4.7},
                                                   {"cd", 1000.0},
                                                   {"kb", Vector2(0, -140)},
                                                   {"speed", 40.0}};
    const int32_t mine_index = spawn(columns);
    Array mine;
    mine.push_back(enemies[mine_index]);
    // spawn() appends to `enemies`, which the host's step works on. The first chaser is moved to
    // its own array and `enemies` emptied before the second is spawned, so that each is moved by
    // exactly one of the two code paths.
    enemies.clear();
    const int32_t host = spawn(columns);
    // s_of() looks an index up in `enemies`, where the mirrored chaser no longer is, so its slot
    // is read from the reference itself.
    const size_t h = s_of(host), m = size_t(as_enemy_ref(mine[0])->slot());
    for (int f = 0; f < 120; ++f) {
        SCOPED_TRACE(f);
        step(1);
        mirror_on(mine, heroes_at({hero}), dt, depth, room_obj);
        // Exact equality on purpose: a tolerance would hide a different order of operations, which
        // adds up over frames. The ASSERT stops at the first frame that differs, and the trace
        // names it.
        ASSERT_EQ(st().pos[m], st().pos[h]);
        ASSERT_EQ(st().vel[m], st().vel[h]);
        ASSERT_EQ(st().kb[m], st().kb[h]);
        ASSERT_EQ(st().face[m], st().face[h]);
    }
    // Two chasers that never moved would match as well, so the test also demands that the walk
    // covered some ground.
    EXPECT_GT(st().pos[h].distance_to(crowdtest::cell_centre(1, 3)), 30.0f);
}

// ---- special kinds ----

// The kinds' phases come back after the mirrored step; the frame's own keys and the rest stay.
TEST_F(MirrorMove, ThinkMirroredPutsBackPhaseColumnsAndKeys) {
    const BehaviourStrings::MKeys &k = behaviour_strings().m;
    struct Row {
        const char *name;
        int32_t ai;
        const char *state;
    };
    // Each kind starts inside a phase with state_t at 0.01, less than one step of 1/60 s, so the
    // timer runs out during the call and the kind's step has a reason to change state and timers
    // that then must be put back.
    const std::vector<Row> rows = {
        {"blinker", 42, "gone"}, {"golem", 47, ""},     {"warden", 17, "wind"},
        {"tusker", 28, "wind"},  {"leaper", 23, "air"}, {"gargoyle", 50, "stone"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        Dictionary m;
        m[k.hit] = 3;
        m[k.stone] = Vector2(1, 2);
        const int32_t e = spawn({{"ai", row.ai},
                                 {"pos", AT},
                                 {"state", row.state},
                                 {"state_t", 0.01},
                                 {"cd", 0.4},
                                 {"cd2", 0.2},
                                 {"dmg", 2},
                                 {"m", m}});
        const int32_t sl = slot(e);
        const size_t s = size_t(sl);
        st().flags[s] |= EnemyFlags::ELITE; // the elite's first-step event goes to the scratch buffer
        const uint32_t flags = st().flags[s];
        const int32_t motion = st().motion[s];
        PassEvents scratch, &shared = pass_events();
        // The shared buffer is emptied first so that its being empty at the end proves that
        // nothing was reported there during the mirrored step.
        shared.clear();
        Vector2 move(5, 5);
        think_mirrored(e, move, scratch);
        // The elite's first-step event and whatever the kind's step reported all go to the scratch buffer.
        ASSERT_GE(scratch.pairs.size(), 2u);
        EXPECT_EQ(String(st().state[s]), String(row.state));
        EXPECT_EQ(st().motion[s], motion);
        EXPECT_EQ(st().state_t[s], 0.01f);
        EXPECT_EQ(st().cd[s], 0.4f);
        EXPECT_EQ(st().cd2[s], 0.2f);
        EXPECT_EQ(st().pos[s], AT);
        EXPECT_EQ(st().dmg[s], 2);
        EXPECT_EQ(st().flags[s], flags);
        const Dictionary after = st().m[s];
        EXPECT_EQ(int64_t(after[k.hit]), 3);
        EXPECT_EQ(Vector2(after[k.stone]), Vector2(1, 2));
        // Putting back also means removing: none of these keys was in the dictionary before the
        // step, so one that the kind's step added has to be gone again, not merely reset.
        for (const StringName *absent : {&k.last, &k.popped, &k.dest, &k.fa, &k.fr, &k.from})
            EXPECT_FALSE(after.has(*absent));
        // The frame's own keys are not among the restored ones.
        EXPECT_TRUE(after.has(k.init));
        EXPECT_TRUE(after.has(k.sg));
        EXPECT_TRUE(shared.pairs.empty());
        EXPECT_FALSE(sim()->mirror_run);
    }
}

TEST_F(MirrorMove, ASpecialKindMovesByItsMirroredWant) {
    // Each kind's want comes from think_mirrored on a twin in the same state, from the same generator
    // state; mirror_move then blends the velocity toward it and moves the enemy by it.
    int moving = 0;
    for (const int32_t ai : {17, 23, 28, 31, 42, 47, 55}) {
        SCOPED_TRACE(ai);
        reset();
        const std::initializer_list<Column> columns = {
            {"ai", ai}, {"pos", AT}, {"vel", Vector2(20, 0)}, {"state_t", 0.5}, {"speed", 40.0}};
        const int32_t twin = spawn(columns);
        const int32_t e = spawn(columns);
        // The twin's step may draw random numbers. Keeping the generator state and setting it back
        // before the real call lets the second enemy draw the same ones; without that the two
        // wants could differ.
        const uint64_t start = rng();
        Vector2 want;
        PassEvents scratch;
        think_mirrored(twin, want, scratch);
        set_rng(start);
        // Only the second enemy is handed over. With the twin in the list as well, it would be
        // processed first and could use up the random numbers meant for the other.
        Array list;
        list.push_back(enemies[e]);
        mirror_on(list, heroes_at({AT + Vector2(100, 0)}), DT, 0, Variant());
        const size_t s = s_of(e);
        // The same blend as for basic movements: with a want of (40, 0) the velocity would go from
        // 20 to 20 + 20 x 7 / 60, about 22.3 px/s.
        const Vector2 v = Vector2(20, 0) + (want - Vector2(20, 0)) * BLEND;
        EXPECT_EQ(st().vel[s], v);
        EXPECT_EQ(st().pos[s], AT + v * DT);
        EXPECT_EQ(st().state_t[s], 0.5f);
        EXPECT_TRUE(Dictionary(st().m[s]).has(behaviour_strings().m.init));
        moving += want != Vector2();
    }
    EXPECT_GT(moving, 0); // some of the kinds walk toward the hero
}

// ---- the swarm rule and separation ----

TEST_F(MirrorMove, TheWallDetourSideFollowsTheSeedAndTheOpenSide) {
    // The member stands in cell (1, 1) heading right into the wall of cell (2, 1); turned by +1.1 rad its
    // probe lands in cell (1, 2), by -1.1 rad in cell (1, 0).
    const crowdtest::Room open_sides{{".....", "..#..", ".....", "....."}};
    // The wall in row 2 fills cell (1, 2), the one the +1.1 rad probe lands in, so an even seed
    // that prefers this side has to switch to -1.1.
    const crowdtest::Room walled_below{{".....", "..#..", ".#...", "....."}};
    struct Row {
        const char *name;
        const crowdtest::Room *room;
        float seed;
        bool fly;
        float charge;
    };
    // The member spawns with a charge of 0.3, which holds the detour angle in radians. Rows that
    // expect 0.3 are those where no probe is made; in the others the angle is replaced, with the
    // sign taken from the seed unless that side is walled.
    const std::vector<Row> rows = {
        {"even seed turns +1.1", &open_sides, 0.5f, false, 1.1f},
        {"odd seed turns -1.1", &open_sides, 1.5f, false, -1.1f},
        {"negative seed turns +1.1", &open_sides, -1.5f, false, 1.1f},
        {"the walled side flips", &walled_below, 0.5f, false, -1.1f},
        {"no room keeps the angle", nullptr, 0.5f, false, 0.3f},
        {"a flyer keeps the angle", &open_sides, 0.5f, true, 0.3f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        const int32_t e = spawn({{"swarm", 2},
                                 {"pos", crowdtest::cell_centre(1, 1)},
                                 {"aim", Vector2(1, 0)},
                                 {"seed", row.seed},
                                 {"fly", row.fly},
                                 {"charge", 0.3}});
        // A member looks for a detour only when its slot is due, so the coming call is aligned
        // with it; otherwise 0.3 would stay in the rows that expect a new angle.
        set_phase(phase_of(e));
        mirror(heroes_at({AT}), DT, 0, row.room ? room(*row.room) : Variant());
        EXPECT_FLOAT_EQ(st().charge[s_of(e)], row.charge);
        // The heading turns by the detour angle.
        const Vector2 h = Vector2(1, 0).rotated(row.room && !row.fly ? row.charge : 0.0f);
        // Swarm members blend at 6 per second instead of 7, so from rest they reach 30 x 6 / 60 =
        // 3 px/s along the turned heading. A kept angle of 0.3 is not applied without a room or
        // for a flyer: there the heading stays straight.
        EXPECT_EQ(st().vel[s_of(e)], h * 30.0f * std::min(6.0f * DT, 1.0f));
    }
}

TEST_F(MirrorMove, OnlyMembersInPhaseReprobeTheirDetour) {
    room_obj = room(crowdtest::Room{{".....", "..#..", ".....", "....."}});
    int32_t first = -1, other = -1;
    // Which slots the store hands out is not assumed. Members are added until one falls into
    // another phase than the first; extra ones in the first's phase do no harm, as only these two
    // are checked.
    while (other < 0) {
        const int32_t e = spawn({{"swarm", 2},
                                 {"pos", crowdtest::cell_centre(1, 1)},
                                 {"aim", Vector2(1, 0)},
                                 {"charge", 0.3},
                                 {"seed", 0.5}});
        if (first < 0)
            first = e;
        else if (phase_of(e) != phase_of(first))
            other = e;
    }
    set_phase(phase_of(first));
    mirror(heroes_at({AT}), DT, 0, room_obj);
    EXPECT_FLOAT_EQ(st().charge[s_of(first)], 1.1f);
    EXPECT_FLOAT_EQ(st().charge[s_of(other)], 0.3f);
}

TEST_F(MirrorMove, TheSwarmRuleHeadsForTheOffsetFromTheHero) {
    // swarm 1: `aim` is the place beside the hero; within 0.5 px of it the member stops wanting.
    const int32_t far = spawn({{"swarm", 1}, {"pos", AT}, {"aim", Vector2(0, 30)}});
    // The place beside the hero is (300, 130) and this member stands at (300.3, 130), so it is 0.3
    // px off and within the 0.5 px that count as arrived. The other one is (200, 30) away and
    // heads there at full want.
    const int32_t there = spawn({{"swarm", 1}, {"pos", AT + Vector2(200.3f, 30)}, {"aim", Vector2(0, 30)}});
    mirror(heroes_at({AT + Vector2(200, 0)}));
    const float blend = 6.0f * DT;
    const Vector2 v = Vector2(200, 30);
    EXPECT_EQ(st().vel[s_of(far)], v / v.length() * 30.0f * blend);
    EXPECT_EQ(st().vel[s_of(there)], Vector2());
}

TEST_F(MirrorMove, SeparationPushesOverlappingWalkersAtMostTwoPixels) {
    struct Row {
        const char *name;
        float gap;
        bool other_flies;
        float push; // of the member in phase, away from the other
    };
    // Walkers keep 12 px between them and work off the overlap at 21 per second, cut to 2 px a
    // call. At 4 px apart that is 8 x 21 / 60 = 2.8, cut to 2; at 10 px it is 0.7; at exactly 12
    // there is no overlap left.
    const std::vector<Row> rows = {
        {"4 px apart: 2.8 cut to 2", 4.0f, false, 2.0f},
        {"10 px apart: 2 x 21 / 60", 10.0f, false, 2.0f * 21.0f / 60.0f},
        {"12 px apart: touching only", 12.0f, false, 0.0f},
        {"a flyer does not push a walker", 4.0f, true, 0.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        const int32_t a = still_member(AT);
        const int32_t b = still_member(AT + Vector2(row.gap, 0), row.other_flies);
        // The check that the second member stays put only means something when it is not due in
        // this call, so differing phases are a precondition of the test.
        ASSERT_NE(phase_of(a), phase_of(b));
        set_phase(phase_of(a));
        mirror(heroes_at({AT}));
        EXPECT_NEAR(st().pos[s_of(a)].x, AT.x - row.push, 1e-4f);
        EXPECT_EQ(st().pos[s_of(a)].y, AT.y);
        EXPECT_EQ(st().pos[s_of(b)], AT + Vector2(row.gap, 0)); // out of phase
    }
}

TEST_F(MirrorMove, ALaterMemberSeesTheMovedPositionOfAnEarlierOne) {
    std::vector<int32_t> members;
    // Both have to be due in the same call, so members are spawned far away until two share a
    // phase. The left-over ones stay at (400, 400), out of reach of the pair placed below.
    while (members.size() < 2) {
        const int32_t e = still_member(Vector2(400, 400));
        if (members.empty() || phase_of(e) == phase_of(members[0])) members.push_back(e);
    }
    const int32_t a = members[0], c = members[1];
    st().pos[s_of(a)] = AT;
    st().pos[s_of(c)] = AT + Vector2(9, 0);
    set_phase(phase_of(a));
    mirror(heroes_at({AT}));
    const float rate = 21.0f * DT;
    const float a_x = AT.x - (12.0f - 9.0f) * rate;
    EXPECT_FLOAT_EQ(st().pos[s_of(a)].x, a_x);
    // The first member has already gone 3 x 0.35 = 1.05 px left, so the second sees a gap of 10.05
    // and moves 1.95 x 0.35 = 0.68 px. Using the positions from before the call would give 1.05 px
    // again, so the order of the list matters.
    const float gap = AT.x + 9.0f - a_x;
    EXPECT_FLOAT_EQ(st().pos[s_of(c)].x, AT.x + 9.0f + (12.0f - gap) * rate);
}

// ---- the correction error ----

TEST_F(MirrorMove, TheCorrectionErrorIsWorkedOffAndSnapsInBelowAQuarterPixel) {
    // Neither is moved by the mirror: the error applies to every live enemy of the list all the same.
    const int32_t dead = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", AT}, {"dead", true}});
    const int32_t hosted = spawn({{"ai", 0}, {"pos", AT}});
    for (const int32_t e : {dead, hosted}) st().net_err[s_of(e)] = Vector2(10, 0);
    // One step works off DT / 0.15, a ninth of what is left, so the first call moves a 10 px error
    // by 1.11 px and leaves 8.89.
    const float k = DT / 0.15f;
    int calls = 0;
    // The bound of 100 calls only keeps a decay that never reaches zero from hanging the test.
    while (st().net_err[s_of(dead)] != Vector2() && calls < 100) {
        const float before = st().pos[s_of(dead)].x, err = st().net_err[s_of(dead)].x;
        mirror(heroes_at({AT}));
        ++calls;
        if (calls == 1) {
            EXPECT_NEAR(st().pos[s_of(dead)].x - before, 1.111f, 1e-3f);
        }
        // An error that survives the call must still have been at least a quarter pixel after its
        // share was taken; a smaller rest has to be added to the position in one go and cleared.
        if (st().net_err[s_of(dead)] != Vector2()) {
            EXPECT_GE(err - err * k, 0.25f);
        }
    }
    // After 31 calls 10 x (8/9)^31, about 0.26 px, is left. Call 32 would leave 0.23, which is
    // under 0.25, so that call adds the whole rest.
    EXPECT_EQ(calls, 32);
    for (const int32_t e : {dead, hosted}) {
        // The whole 10 px arrive in the position: the last jump moves the rest instead of dropping
        // it.
        EXPECT_NEAR(st().pos[s_of(e)].x, AT.x + 10.0f, 1e-3f);
        EXPECT_EQ(st().net_err[s_of(e)], Vector2());
    }
}

// ---- hostile values ----

TEST_F(MirrorMove, HostileValuesStayDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    room_obj = room(crowdtest::Room{{".....", "..#..", "....."}});
    kit::call(room_obj, "build_field", 0, 0);
    for (const Vector2 &at :
         {Vector2(nan, 5), Vector2(inf, -inf), Vector2(1e30f, -1e30f), Vector2(-3, -40)}) {
        spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", at}, {"seed", nan}});
        spawn({{"swarm", 1}, {"pos", at}, {"seed", 1e30f}});
        spawn({{"swarm", 2}, {"pos", at}, {"aim", Vector2(nan, 1)}});
        spawn({{"ai", 42}, {"pos", at}, {"state_t", nan}});
    }
    // Nothing is expected of the resulting positions. The checks inside mirror_on() are the test:
    // whatever the depth and the step, the context must be released and both structures stay
    // valid. State carries over from call to call, so later rounds also start from what earlier
    // ones produced.
    for (const int64_t depth_arg : {int64_t(-1), int64_t(INT64_MAX), int64_t(INT64_MIN)}) {
        for (const float step_dt : {DT, nan, -1.0f, 1e30f}) {
            // Three calls in a row raise the tick by three, so each swarm member is due once for
            // each combination of depth and step, whichever slot it got.
            for (int phase = 0; phase < 3; ++phase)
                mirror(heroes_at({AT, Vector2(nan, inf)}), step_dt, depth_arg, room_obj);
        }
    }
}

} // namespace
