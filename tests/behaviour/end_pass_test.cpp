// end_pass_store's frame, as scripts call it: the status tick with damage over time, the clocks and spawn
// countdown, the affixes and their draws, the external enemies and the result.

#include "behaviour_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

constexpr float DT = 1.0f / 60.0f;
const Vector2 HERO(300, 300);

Dictionary affixes(std::initializer_list<const char *> p_names) {
    Array names;
    for (const char *name : p_names) names.push_back(String(name));
    Dictionary m;
    m["affix"] = names;
    return m;
}

class EndPass : public PassDriver {
protected:
    void SetUp() override {
        PassDriver::SetUp();
        heroes = {standing_hero(HERO)};
    }
    // A chaser that only the statuses, affixes and knockback touch: stunned, far from the hero.
    int32_t bystander(std::initializer_list<Column> p_columns) {
        const int32_t e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", HERO + Vector2(0, 200)}, {"stun", 100.0}});
        for (const Column &column : p_columns) set(slot(e), column.first, column.second);
        return e;
    }
};

TEST_F(EndPass, StatusTickCountsDownBeforeDamageIsDue) {
    // A burn running out in the frame its tick falls due deals no last tick.
    const int expiring = bystander({{"burn", double(DT)}, {"dot_tick", double(DT)}});
    // Bleeding while moving at 12 px/s, at depth 1.
    const int bleeding = bystander({{"bleed", 5.0}, {"vel", Vector2(12, 0)}});
    depth = 1;
    step(1);
    EXPECT_EQ(count_of(PassCode::DOT_TICK, expiring), 0);
    EXPECT_EQ(count_of(PassCode::DOT_TICK, bleeding), 1);
    EXPECT_EQ(frames[0].dots, (std::vector<float>{2.0f * 1.5f * 1.6f}));
}

TEST_F(EndPass, BurningTicksThreeEveryHalfSecond) {
    const int e = bystander({{"burn", 100.0}});
    step(61);
    int ticks = 0;
    for (const FrameRecord &frame : frames) {
        for (float dot : frame.dots) EXPECT_EQ(dot, 3.0f);
        ticks += int(frame.dots.size());
    }
    const int period = countdown_frames(0.5f, DT);
    EXPECT_EQ(ticks, 1 + 60 / period);
    EXPECT_EQ(first_frame(PassCode::DOT_TICK, e), 0);
    EXPECT_GT(count_of(PassCode::BURN_PUFF, e), 5);
}

TEST_F(EndPass, SpawningEnemyOnlyRunsItsClocks) {
    const int chaser = spawn({{"ai", BEHAVIOUR_CHASE},
                              {"pos", HERO},
                              {"spawn", 0.5},
                              {"burn", 3.0},
                              {"anim", "grow"},
                              {"m", affixes({"splitting"})}});
    const int special = spawn({{"ai", 16}, {"pos", HERO}, {"spawn", 0.5}, {"anim", "grow"}});
    dt = 0.5f; // every affix chance test would fire
    step(1);
    EXPECT_TRUE(frames[0].events.empty()) << "no status, affix, movement or contact";
    const size_t s = size_t(slot(chaser));
    EXPECT_EQ(store().spawn[s], 0.0f);
    EXPECT_EQ(store().t[s], 0.5f);
    EXPECT_EQ(store().burn[s], 3.0f);
    EXPECT_EQ(store().pos[s], HERO);
    EXPECT_EQ(store().anim_t[s], 0.5f);
    // A special kind's clip waits for the end of its spawn.
    EXPECT_EQ(store().anim_t[size_t(slot(special))], 0.0f);
    EXPECT_EQ(rng(), RefRng().state);
}

TEST_F(EndPass, VampiricHealsByShareOfMaxHpUpToIt) {
    const int elite = spawn({{"ai", 16},
                             {"pos", HERO + Vector2(0, 200)},
                             {"flags", int64_t(EnemyFlags::ELITE)},
                             {"hp", 50.0},
                             {"max_hp", 100.0},
                             {"m", affixes({"vampiric"})}});
    const int plain = bystander({{"hp", 50.0}, {"max_hp", 100.0}, {"m", affixes({"vampiric"})}});
    const int full = bystander({{"hp", 99.999}, {"max_hp", 100.0}, {"m", affixes({"vampiric"})}});
    step(1);
    EXPECT_FLOAT_EQ(store().hp[size_t(slot(elite))], 50.0f + 0.01f * 100.0f * DT);
    EXPECT_FLOAT_EQ(store().hp[size_t(slot(plain))], 50.0f + 0.02f * 100.0f * DT);
    EXPECT_EQ(store().hp[size_t(slot(full))], 100.0f);
}

TEST_F(EndPass, HastedDrawsOnlyWhileRunning) {
    bystander({{"m", affixes({"hasted"})}});
    step(1);
    EXPECT_EQ(rng(), RefRng().state) << "standing: no draw";
    bystander({{"m", affixes({"hasted"})}, {"vel", Vector2(25, 0)}});
    step(1);
    RefRng one;
    one.next();
    EXPECT_EQ(rng(), one.state);
}

TEST_F(EndPass, SpentGaleRepeatsEveryFrame) {
    const int e = bystander({{"m", affixes({"gale"})}, {"afx_t", 0.01}});
    step(4);
    for (int f = 0; f < 4; ++f)
        EXPECT_GT(std::count(frames[f].events.begin(), frames[f].events.end(), Event{20, e}), 0);
    EXPECT_EQ(store().afx_t[size_t(slot(e))], 0.0f);
}

// One lunging chaser with three statuses and all five affixes: the draws come in the order statuses,
// affixes, lunge cue, cooldown.
TEST_F(EndPass, DrawsFollowStatusesAffixesLungeCueAndCooldown) {
    const int e = spawn({{"ai", BEHAVIOUR_CHASE},
                         {"pos", HERO + Vector2(0, 200)},
                         {"state", "lunge"},
                         {"state_t", 0.001},
                         {"aim", Vector2(1, 0)},
                         {"vel", Vector2(30, 0)},
                         {"burn", 5.0},
                         {"curse", 5.0},
                         {"bleed", 5.0},
                         {"dot_tick", 1.0},
                         {"m", affixes({"hasted", "armored", "splitting", "vampiric", "gale"})}});
    RefRng ref;
    std::vector<Event> expected;
    const auto test = [&](int32_t p_code, float p_rate) {
        if (ref.chance(p_rate, DT)) expected.push_back({p_code, e});
    };
    test(PassCode::BURN_PUFF, 18);
    test(PassCode::CURSE_PUFF, 8);
    test(PassCode::BLEED_PUFF, 6);
    test(PassCode::VAMPIRIC_CUE, 5);
    test(PassCode::HASTED_CUE, 14);
    test(PassCode::SPLITTING_CUE, 4);
    test(PassCode::GALE_CUE, 6);
    test(PassCode::ARMORED_CUE, 3);
    if (ref.next() < 0.5f) expected.push_back({PassCode::LUNGE_CUE, e});
    const float cooldown = 2.2f + ref.next();
    step(1);
    EXPECT_EQ(frames[0].events, expected);
    EXPECT_EQ(store().cd[size_t(slot(e))], cooldown);
    EXPECT_EQ(store().motion[size_t(slot(e))], MOTION_UP);
    EXPECT_EQ(rng(), ref.state);
}

TEST_F(EndPass, ExternalEnemiesReportUnderComplementedIndices) {
    // No native enemy at all: the external step still runs.
    add_external({{"pos", HERO}, {"m", affixes({"splitting"})}});
    dt = 0.5f; // the splitting cue fires for certain
    step(1);
    EXPECT_EQ(frames[0].events, (std::vector<Event>{{PassCode::SPLITTING_CUE, -1}}));
    EXPECT_EQ(frames[0].contacts, (std::vector<int32_t>{0}));
}

TEST_F(EndPass, ExternalEnemyWithoutWantCoastsToAStop) {
    const int32_t s = add_external({{"pos", HERO + Vector2(0, 200)}, {"vel", Vector2(100, 0)}});
    float last = 100.0f;
    for (int f = 0; f < 120; ++f) {
        step(1);
        const float speed = store().vel[size_t(s)].length();
        EXPECT_LT(speed, last);
        last = speed;
    }
    EXPECT_LT(last, 0.01f);
}

TEST_F(EndPass, ExternalWantIsFlankedExceptForElitesAndBosses) {
    depth = 2;
    std::vector<int32_t> slots;
    for (uint32_t flags : {0u, EnemyFlags::ELITE, EnemyFlags::BOSS}) {
        slots.push_back(add_external(
            {{"pos", HERO - Vector2(126, 0)}, {"seed", 4.7}, {"flags", int64_t(flags)}}, Vector2(30, 0)));
    }
    step(1);
    const Vector2 turned = store().vel[size_t(slots[0])];
    EXPECT_NEAR(std::atan2(turned.y, turned.x), 0.9f, 1e-5f);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(store().vel[size_t(slots[size_t(i)])].y, 0.0f);
}

// Scripts pass parallel arrays; an external enemy without both a wanted move and a time scale is left
// alone rather than read past the shorter array.
TEST_F(EndPass, ShortExternalArraysLeaveTheRestUntouched) {
    for (int i = 0; i < 2; ++i) {
        add_external({{"pos", HERO + Vector2(float(i) * 5, 0)},
                      {"vel", Vector2(50, 0)},
                      {"stun", 1.0},
                      {"m", affixes({"gale", "splitting"})}},
                     Vector2(10, 0), 1.0f, i == 0);
    }
    // The second enemy has its time scale but no wanted move.
    ext_ts.push_back(1.0f);
    dt = 0.5f;
    step(1);
    const size_t second = size_t(as_enemy_ref(ext_enemies[1])->slot());
    EXPECT_EQ(store().pos[second], HERO + Vector2(5, 0));
    EXPECT_EQ(store().vel[second], Vector2(50, 0));
    EXPECT_EQ(store().stun[second], 1.0f);
    EXPECT_EQ(store().afx_t[second], 3.0f);
    EXPECT_EQ(frames[0].contacts, (std::vector<int32_t>{0}));
    for (const Event &e : frames[0].events) EXPECT_EQ(e.index, -1);
}

TEST_F(EndPass, PassListEntriesThatNameNoLiveEnemyAreSkipped) {
    const int e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", HERO + Vector2(0, 100)}});
    const int junk = add_junk();
    call("begin_pass_store", enemies, -1, DT, 0, 1.0f, false, false);
    // Entries out of range and junk elements, as a script could leave them by changing the Array.
    sim()->pass_list = {-1, 99, junk, junk + 1, junk + 2, e, e};
    const Vector2 before = store().pos[size_t(slot(e))];
    const Array result = call("end_pass_store", enemies, Array(), PackedVector2Array(), PackedFloat32Array(),
                              HERO, DT, 1.0f, 0, true, 10.0f, Variant(), false);
    EXPECT_EQ(result.size(), 4);
    EXPECT_TRUE(sim()->pass_context_idle());
    EXPECT_NE(store().pos[size_t(slot(e))], before);
    EXPECT_TRUE(store().validate());
}

TEST_F(EndPass, AnythingButACrowdCoreMeansNoRoom) {
    const int e = spawn({{"ai", BEHAVIOUR_CHASE}, {"pos", Vector2(20, 20)}, {"stun", 10.0}});
    heroes = {standing_hero(Vector2(200, 200))};
    room_obj = kit::make("Object");
    step(1);
    // Outside the room's limits, yet not resolved back into it.
    EXPECT_EQ(frames[0].enemies[e].pos, Vector2(20, 20));
    kit::free(room_obj);
    room_obj = Variant();
}

} // namespace
