// The special kinds 16-38 at their edges: the gaits bit for bit, the range limits, the sleepers' wake-up
// and the woken look, the dash through the hero, the popped bloater, and a mixed crowd's codes.

#include "behaviour_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Probes the special kinds one decision at a time with think_once, which returns the move, events
// and skip flag of a single step, and runs whole frames with step where enemies, walls or a moving
// hero matter. Enemies are spawned in a chosen state at a chosen distance, and the result is read
// from the returned value, the store or the recorded frames. Cases share the fixture's enemies,
// heroes and room, so they clear or reset them in between. Times are counted in steps of DT.
constexpr float DT = 1.0f / 60.0f;
// Enemies are placed relative to this point: HERO - Vector2(d, 0) stands d to the left, so its
// direction to the hero is (1, 0).
const Vector2 HERO(300, 300);

class KindEdges : public PassDriver {};

// A quarter turn: (1, 0) becomes (0, -1). Its sign decides to which side a positive sway pushes.
Vector2 perp(const Vector2 &p_d) {
    return Vector2(p_d.y, -p_d.x);
}

// The sine is worked out in double and rounded to float once, at the end. Rounding earlier could
// change the last bit, and the gaits are compared exactly.
float wave(double p_amp, double p_k, float p_t, float p_seed, double p_seed_k = 1.0) {
    return float(p_amp * std::sin(p_k * double(p_t) + p_seed_k * double(p_seed)));
}

// The six gaits written again: the move each wants for (t, seed, dir) at speed 40.
Vector2 gait(int32_t p_ai, float p_t, float p_seed, const Vector2 &p_dir) {
    // Must equal the speed given to the spawned samples.
    const float speed = 40.0f;
    switch (p_ai) {
    case 18: {
        const float w = wave(0.6, 1.7, p_t, p_seed);
        // The pace swings around 0.75 by 0.35, so between 0.4 and 1.1 of the speed.
        const float k = wave(0.35, 0.9, p_t, p_seed) + 0.75f;
        return (p_dir + perp(p_dir) * w).normalized() * speed * k;
    }
    case 24:
        return p_dir * speed;
    case 25:
        // A 1.6 s cycle shifted by the seed: fast for the first 0.35 s, slow for the rest.
        return p_dir * speed * (std::fmod(p_t + p_seed, 1.6f) < 0.35f ? 2.6f : 0.8f);
    case 26:
        return p_dir.rotated(wave(0.9, 5.0, p_t, p_seed)) * speed;
    case 31: {
        const float s = wave(1.0, 2.3, p_t, p_seed, 3.0);
        // Only the positive half of the wave speeds it up, to at most 1.9 times; in the negative
        // half the factor stays 1.
        const float boost = s > 0.0f ? 0.9f * s + 1.0f : 1.0f;
        return (p_dir * 0.8f + perp(p_dir) * wave(0.9, 6.0, p_t, p_seed)).normalized() * speed * boost;
    }
    default:
        return (p_dir + perp(p_dir) * wave(0.5, 8.0, p_t, p_seed)).normalized() * speed;
    }
}

TEST_F(KindEdges, GaitsMatchTheirFormulasBitForBit) {
    RefRng rng;
    for (int32_t ai : {18, 24, 25, 26, 31, 32}) {
        SCOPED_TRACE(ai);
        for (int i = 0; i < 300; ++i) {
            const float t = rng.next() * 40.0f, seed = rng.next() * 100.0f;
            const float angle = rng.next() * 6.2831853f;
            // Every tenth sample stands on the hero.
            const Vector2 off = i % 10 == 0 ? Vector2() : Vector2(std::cos(angle), std::sin(angle)) * 90.0f;
            const int e = spawn({{"ai", ai},
                                 {"pos", HERO - off},
                                 {"speed", 40.0},
                                 {"t", t},
                                 {"seed", seed},
                                 {"state_t", 5.0}});
            const ThinkResult r = think_once(slot(e), DT, HERO);
            // The direction as the pass computes it.
            const Vector2 to_hero = HERO - store().pos[size_t(slot(e))];
            // The length is floored at 0.01, so a sample standing on the hero gets the direction
            // (0, 0) instead of a division by zero. Each gait is built from that direction and its
            // perpendicular, so the move is then zero too. The position is read back from the
            // store because HERO - off is rounded and may not give off back exactly.
            const Vector2 dir = to_hero / std::max(0.01f, to_hero.length());
            EXPECT_EQ(r.move, gait(ai, t, seed, dir)) << "sample " << i;
            if (i % 10 == 0) {
                EXPECT_EQ(r.move, Vector2(0, 0));
            }
            enemies.clear();
        }
    }
}

// With seed 0 the time alone sets the place in the 1.6 s cycle: 0.3 is inside the first 0.35 s,
// 0.4 is past it, and 1.7 wraps to 0.1 and is fast again.
TEST_F(KindEdges, SunderedTopLurchesInTheFirstPartOfItsCycle) {
    for (const auto &[ts, k] :
         std::vector<std::pair<float, float>>{{0.3f, 2.6f}, {0.4f, 0.8f}, {1.7f, 2.6f}}) {
        const int e =
            spawn({{"ai", 25}, {"pos", HERO - Vector2(100, 0)}, {"speed", 10.0}, {"t", ts}, {"seed", 0.0}});
        EXPECT_EQ(think_once(slot(e), DT, HERO).move, Vector2(1, 0) * 10.0f * k) << ts;
        enemies.clear();
    }
    // A positive sway with the hero to the right pushes toward negative y.
    const int g = spawn({{"ai", 32}, {"pos", HERO - Vector2(100, 0)}, {"t", 0.2}, {"seed", 0.0}});
    // sin(8 * 0.2) is close to 1, so the sway is about +0.5 along (0, -1).
    EXPECT_LT(think_once(slot(g), DT, HERO).move.y, 0.0f);
}

// The pulse timer is long overdue at -3, so only the spawn time still holds the pulse back during
// the first five steps.
TEST_F(KindEdges, HauntPulsesOnlyOnceItHasAppeared) {
    const int e = spawn({{"ai", 18}, {"pos", HERO - Vector2(100, 0)}, {"spawn", 1.0}, {"state_t", -3.0}});
    int pulses = 0;
    for (int i = 0; i < 5; ++i) pulses += int(think_once(slot(e), DT, HERO).events.size());
    EXPECT_EQ(pulses, 0);
    // Ends the appearing at once instead of waiting for it to run out.
    store().spawn[size_t(slot(e))] = 0.0f;
    std::vector<int> at;
    for (int i = 0; i < 120; ++i)
        if (!think_once(slot(e), DT, HERO).events.empty()) at.push_back(i);
    const int period = countdown_frames(0.8f, DT);
    // The overdue time is not caught up with extra pulses: the first comes at once and the next a
    // full period later. At about 48 steps a period, a fourth pulse would fall beyond the 120
    // steps.
    EXPECT_EQ(at, (std::vector<int>{0, period, 2 * period}));
}

TEST_F(KindEdges, RangeLimitsDecideTheAttack) {
    struct Case {
        int32_t ai;
        float dist;
        std::string state; // after one step with the cooldown out
    };
    // The limits are strict. Kinds 23 and 28 attack only from beyond 30 and 40, so a distance of
    // exactly 30 or 40 leaves the state empty. Kinds 22, 34 and 16 attack only below 170, 38 and
    // 150, and 22 still throws at 60. Kind 38 does nothing yet at 64.
    const std::vector<Case> cases = {
        {23, 30.0f, ""},      {23, 31.0f, "crouch"}, {22, 170.0f, ""},    {22, 169.9f, "throw"},
        {22, 60.0f, "throw"}, {34, 38.0f, ""},       {34, 37.9f, "fuse"}, {16, 150.0f, ""},
        {16, 149.0f, "aim"},  {28, 40.0f, ""},       {28, 41.0f, "wind"}, {38, 64.0f, ""},
    };
    for (const Case &c : cases) {
        const int e = spawn({{"ai", c.ai}, {"pos", HERO - Vector2(c.dist, 0)}, {"speed", 30.0}});
        const ThinkResult r = think_once(slot(e), DT, HERO);
        EXPECT_EQ(std::string(store().state[size_t(slot(e))].utf8().get_data()), c.state)
            << c.ai << " at " << c.dist;
        if (c.ai == 34 && c.state == "fuse") {
            EXPECT_EQ(r.move, Vector2(30, 0)) << "lights its fuse at full speed";
            EXPECT_EQ(r.events, (std::vector<Event>{{KindCode::BLOATER_FUSE, 0}}));
        }
        if (c.ai == 16 && c.state.empty()) {
            // At the limit of 150 the sideways and inward parts weigh the same: (1, -1)
            // normalized, times 30, is about (21.2, -21.2).
            EXPECT_EQ(r.move, (perp(Vector2(1, 0)) + Vector2(1, 0)).normalized() * 30.0f)
                << "full inward drift";
        }
        enemies.clear();
    }
}

TEST_F(KindEdges, DashingWispThroughTheHeroSkipsAndStaysInDash) {
    // reach 10 + r 8 + 2 = 20.
    for (const auto &[dist, hits] : std::vector<std::pair<float, bool>>{{19.9f, true}, {20.0f, false}}) {
        const int e = spawn({{"ai", 16},
                             {"pos", HERO - Vector2(dist, 0)},
                             {"state", "dash"},
                             {"state_t", 0.4},
                             {"aim", Vector2(1, 0)},
                             {"speed", 30.0}});
        // think_once reports the wanted move without applying it, so the distance stays the same
        // and the three steps must agree. If the wisp were moved, the one at 20.0 would advance
        // 132 / 60 = 2.2 in a step and be within reach at the second.
        for (int i = 0; i < 3; ++i) {
            const ThinkResult r = think_once(slot(e), DT, HERO);
            EXPECT_EQ(r.skip, hits);
            EXPECT_EQ(r.move, hits ? Vector2(0, 0) : Vector2(30.0f * 4.4f, 0));
            // Searched for rather than compared as a whole list, because a dashing wisp may also
            // report trail events.
            const bool reported = std::find(r.events.begin(), r.events.end(),
                                            Event{KindCode::WISP_DASH_HIT, 0}) != r.events.end();
            EXPECT_EQ(reported, hits);
        }
        EXPECT_EQ(store().state[size_t(slot(e))], String("dash"));
        enemies.clear();
    }
}

// A state_t of 0.01 is shorter than one step, so the first step already pops it. The state does
// not clear itself: as long as the enemy is stepped, it reports the pop and asks to be skipped
// again, with a move of 0.3 times its speed.
TEST_F(KindEdges, PoppedBloaterSkipsEveryLaterStep) {
    const int e = spawn({{"ai", 34}, {"pos", HERO - Vector2(30, 0)}, {"state", "fuse"}, {"state_t", 0.01}});
    for (int i = 0; i < 4; ++i) {
        const ThinkResult r = think_once(slot(e), DT, HERO);
        EXPECT_TRUE(r.skip);
        EXPECT_EQ(r.events, (std::vector<Event>{{KindCode::BLOATER_POPPED, 0}}));
        EXPECT_EQ(r.move, Vector2(1, 0) * store().speed[size_t(slot(e))] * 0.3f);
    }
}

// The ready report is not sent just once. While nothing starts the channel, it comes again with
// each step.
TEST_F(KindEdges, RaiserReportsReadyEveryStepWithoutMoving) {
    const int e = spawn({{"ai", 20}, {"pos", HERO - Vector2(120, 0)}});
    for (int i = 0; i < 5; ++i) {
        const ThinkResult r = think_once(slot(e), DT, HERO);
        EXPECT_EQ(r.events, (std::vector<Event>{{KindCode::RAISER_READY, 0}}));
        EXPECT_EQ(r.move, Vector2(0, 0));
    }
}

TEST_F(KindEdges, SleepersWakeByDistanceAndTime) {
    // With marks not empty the group wake cannot happen, which leaves distance and time as the
    // only causes. The value is set on both the driver and the sim.
    marks_empty = false;
    sim()->marks_empty = false;
    struct Case {
        int32_t ai;
        float dist, cd2;
        bool wakes;
    };
    // Kind 19 wakes strictly nearer than 48. Kind 21, far away at 200, wakes by its cd2: starting
    // at 10 is enough, starting one step short of it is not.
    for (const Case &c : std::vector<Case>{{19, 47.9f, 0, true},
                                           {19, 48.0f, 0, false},
                                           {21, 200, 10.0f - DT, false},
                                           {21, 200, 10.0f, true}}) {
        const int e =
            spawn({{"ai", c.ai}, {"pos", HERO - Vector2(c.dist, 0)}, {"state", "sleep"}, {"cd2", c.cd2}});
        think_once(slot(e), DT, HERO);
        EXPECT_EQ(store().state[size_t(slot(e))] != String("sleep"), c.wakes) << c.ai << " " << c.dist;
        enemies.clear();
    }
}

TEST_F(KindEdges, WokenMimicDrawsItsNewLook) {
    // The contact damage that the mimic takes on once it hunts, checked after its wake has run
    // out.
    Dictionary def;
    def["dmg"] = 5;
    const int e = spawn(
        {{"def", def}, {"ai", 19}, {"pos", HERO - Vector2(40, 0)}, {"state", "sleep"}, {"sprite", "chest"}});
    const size_t s = size_t(slot(e));
    // Made-up look indices. Waking changes the sprite, so any index kept from the chest would draw
    // the wrong look; -1 makes it be looked up again.
    store().look_sprite[s] = 7;
    store().look_anim[s] = 7;
    store().look_swarm[s] = 7;
    think_once(slot(e), DT, HERO);
    EXPECT_EQ(store().state[s], String("wake"));
    EXPECT_EQ(store().sprite[s], String("mimic"));
    EXPECT_EQ(store().look_sprite[s], -1);
    EXPECT_EQ(store().look_anim[s], -1);
    EXPECT_EQ(store().look_swarm[s], -1);
    const uint8_t family = store().sprite_family[s];
    // Setting the same sprite through the store's own setter must leave the family as it is, which
    // shows that waking had already updated it along with the name.
    store().set_sprite(int32_t(s), "mimic");
    EXPECT_EQ(family, store().sprite_family[s]);
    // Enough steps to outlast the wake of 0.45 s, about 27 of them.
    for (int i = 0; i < 40; ++i) think_once(slot(e), DT, HERO);
    EXPECT_EQ(store().state[s], String("hunt"));
    EXPECT_EQ(store().dmg[s], 5);
    // First stepped while hunting: hunts at once, contact damage as it was.
    const int h = spawn({{"ai", 19}, {"pos", HERO - Vector2(100, 0)}, {"state", "hunt"}, {"dmg", 9}});
    const ThinkResult r = think_once(slot(h), DT, HERO);
    EXPECT_NE(r.move, Vector2(0, 0));
    EXPECT_EQ(store().dmg[size_t(slot(h))], 9);
}

TEST_F(KindEdges, GroupWakeNeedsOnlySleepersAndNoMarks) {
    struct Case {
        bool hunter, marks;
        bool wakes;
    };
    // The second value goes into marks_empty, so true means that there are no marks. The rows are:
    // only sleepers and no marks, an awake hunter among them, and marks present.
    for (const Case &c : std::vector<Case>{{false, true, true}, {true, true, false}, {false, false, false}}) {
        reset();
        marks_empty = c.marks;
        heroes = {standing_hero(HERO)};
        // Both sleepers stand 200 away, too far for the mimic's wake-up distance, and their time
        // has not run up, so a wake here can only come from the group rule.
        const int a = spawn({{"ai", 19}, {"pos", HERO - Vector2(200, 0)}, {"state", "sleep"}});
        const int b = spawn({{"ai", 21}, {"pos", HERO + Vector2(200, 0)}, {"state", "sleep"}});
        if (c.hunter) spawn({{"ai", 24}, {"pos", HERO + Vector2(0, 200)}});
        step(1);
        EXPECT_EQ(frames[0].enemies[size_t(a)].state != String("sleep"), c.wakes);
        EXPECT_EQ(frames[0].enemies[size_t(b)].state != String("sleep"), c.wakes);
        if (c.wakes) {
            // The cached answer still says asleep after the step, although both have left their
            // sleep in it.
            EXPECT_EQ(sim()->asleep_cache, 1);
        }
    }
}

TEST_F(KindEdges, CrowdReportsOnlyItsOwnCodesAndRepeats) {
    // Indexed by kind - 16, with 23 entries for kinds 16 to 38. The empty sets belong to 24, 25,
    // 26, 31 and 32, which must report no kind events at all.
    const std::vector<std::set<int32_t>> codes = {{12, 13, 14},
                                                  {9, 10},
                                                  {11},
                                                  {112},
                                                  {113, 114},
                                                  {100},
                                                  {101},
                                                  {102, 103, 104},
                                                  {},
                                                  {},
                                                  {},
                                                  {105},
                                                  {106, 107, 108, 109},
                                                  {110},
                                                  {111},
                                                  {},
                                                  {},
                                                  {120},
                                                  {121, 122},
                                                  {123, 124},
                                                  {125, 126, 127},
                                                  {128, 129},
                                                  {130}};
    auto run_crowd = [&]() {
        reset();
        // States are dealt out without regard to the kind, so many enemies start in one that
        // belongs to another kind and have to cope with it.
        const std::vector<const char *> states = {"",      "up",    "aim",  "dash",   "wind",
                                                  "sleep", "throw", "air",  "charge", "roll",
                                                  "under", "fuse",  "heal", "channel"};
        RefRng pick;
        // A fixed start, so both runs build the same crowd.
        pick.state = 12345;
        for (int i = 0; i < 92; ++i) {
            // 92 enemies are four of each of the 23 kinds.
            const int32_t ai = 16 + i % 23;
            spawn({{"ai", ai},
                   {"pos", Vector2(60 + pick.next() * 500, 60 + pick.next() * 400)},
                   {"state", states[size_t(pick.next() * float(states.size())) % states.size()]},
                   {"state_t", pick.next() * 2.0},
                   {"cd", pick.next() * 2.0},
                   {"seed", pick.next() * 100}});
        }
        // The hero circles an ellipse around (300, 250). The second function is the derivative of
        // the first, so the velocity fits the path.
        heroes = {{1,
                   [](double p_t) { return Vector2(300 + 150 * std::cos(p_t), 250 + 100 * std::sin(p_t)); },
                   [](double p_t) { return Vector2(-150 * std::sin(p_t), 100 * std::cos(p_t)); }}};
        step(2000);
        std::vector<std::pair<int, int32_t>> all;
        for (int i = 0; i < enemies.size(); ++i)
            for (const auto &e : events_of(i)) all.push_back(e);
        return all;
    };
    const auto first = run_crowd();
    for (int i = 0; i < enemies.size(); ++i) {
        const int32_t ai = 16 + i % 23;
        for (const auto &[f, code] : events_of(i)) {
            // The table lists only codes tied to one kind, so codes outside that range and the
            // elite's first step are passed over.
            if (!KindCode::is_kind_code(code) || code == KindCode::ELITE_FIRST_STEP) continue;
            const std::set<int32_t> &own = codes[size_t(ai - 16)];
            EXPECT_TRUE(own.count(code)) << "kind " << ai << " code " << code << " frame " << f;
        }
        for (const FrameRecord &fr : frames) {
            EXPECT_TRUE(std::isfinite(fr.enemies[size_t(i)].pos.x) &&
                        std::isfinite(fr.enemies[size_t(i)].pos.y));
        }
    }
    // The second run comes last because it resets the enemies and frames that the checks above
    // read.
    EXPECT_EQ(run_crowd(), first);
}

} // namespace

namespace {

// A 30 x 20 room with a wall down column 20 (x 336 to 352).
crowdtest::Room walled_room() {
    crowdtest::Room room;
    for (int y = 0; y < 20; ++y) room.rows.push_back(std::string(20, '.') + "#" + std::string(9, '.'));
    return room;
}

TEST_F(KindEdges, ChargersNoticeTheWall) {
    const Vector2 start = crowdtest::cell_centre(12, 10);
    // Five cells of 16 are 80, beyond the 40 that the tusker needs to start its wind-up.
    const Vector2 hero = crowdtest::cell_centre(17, 10);
    const int wind = countdown_frames(0.8f, DT), charge = countdown_frames(1.0f, DT);
    for (const bool walls : {true, false}) {
        SCOPED_TRACE(walls);
        reset();
        // Only the first pass has a room; the open one relies on reset() having dropped it.
        if (walls) room_obj = room(walled_room());
        heroes = {standing_hero(hero)};
        const int e = spawn({{"ai", 28}, {"pos", start}, {"speed", 30.0}});
        step(wind + charge + 2);
        const int stunned = first_frame(KindCode::TUSKER_STUNNED, e);
        // Stops here if there was no stun, since the frame number is used as an index below.
        ASSERT_GE(stunned, 0);
        if (walls) {
            // Not in the first 0.15 s of the charge, then on the first blocked step, well before its second.
            EXPECT_GT(stunned - wind, countdown_frames(0.15f, DT));
            EXPECT_LT(stunned, wind + charge);
            EXPECT_LT(frames[size_t(stunned)].enemies[size_t(e)].pos.x, 336.0f);
        } else {
            // Without a wall the charge runs its full time and the stun follows it.
            EXPECT_EQ(stunned, wind + charge);
        }
    }
}

TEST_F(KindEdges, BlockedBrambleKeepsRollingItsFullTime) {
    room_obj = room(walled_room());
    heroes = {standing_hero(crowdtest::cell_centre(15, 10))};
    const int e = spawn({{"ai", 35}, {"pos", crowdtest::cell_centre(8, 10)}, {"speed", 30.0}});
    const int curl = countdown_frames(0.55f, DT), roll = countdown_frames(1.6f, DT);
    step(curl + roll + 2);
    EXPECT_GT(count_of(KindCode::BRAMBLE_BLOCKED, e), 0);
    // The last frame of the full roll is still a roll and the next one is dizzy. Unlike the
    // tusker's charge, a blocked roll is not cut short.
    EXPECT_EQ(frames[size_t(curl + roll - 1)].enemies[size_t(e)].state, String("roll"));
    EXPECT_EQ(frames[size_t(curl + roll)].enemies[size_t(e)].state, String("dizzy"));
}

} // namespace
