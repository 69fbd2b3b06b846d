// monster_pass by method name, as the scripts call it: light monsters in packed records move exactly as
// store enemies of the same kinds do, with their flag word, the script-driven kind, spawning, and inputs
// that do not fit the records.

#include "behaviour_test_kit.hpp"

#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Calls the simulation's monster_pass by name on hand-built monsters and checks the records and
// events it hands back. Monster values travel through pack into three flat arrays, through
// MonsterPass::pass, and back through unpack, so pack and unpack must agree on the order of the
// entries. What a monster carries from frame to frame lives in those arrays, which is why
// multi-frame tests feed one call's result into the next. The first test records a store enemy's
// run and holds the packed monster to it frame by frame; the later ones compare with values worked
// out in place.
constexpr float DT = 1.0f / 60.0f;
// Share of the gap between current and wanted velocity that one frame closes, about 0.117. A
// monster at 60 px/s that wants to stand still is at 60 - 60 * BLEND = 53 after one pass.
constexpr float BLEND = 7.0f * DT;

// One monster's three records, by entry.
struct Monster {
    // The defaults describe a monster at rest that is ready to move: time scale 1, no spawn delay,
    // no stun, facing right. Tests set just the fields they are about.
    Vector2 pos, vel, kb, sep, aim;
    float t = 0, t2 = 0, flash = 0, squash = 0, spawn = 0, cd = 0, state_t = 0, speed = 30, seed = 0, rad = 8,
          air = 0, base_air = 0, slow = 1, stun = 0, face = 1, flank = 0, charge = 0;
    int32_t flags = 0, motion = 0;
};

// Strides per monster are 5 vectors in v2, 17 floats in f and 2 integers in st, so monster i
// starts at i * 5, i * 17 and i * 2.
struct Records {
    PackedVector2Array v2;
    PackedFloat32Array f;
    PackedInt32Array st;
};

// Appends monsters in the given order, so a monster's place in the vector is the index its events
// carry. A field added here needs the same place in unpack and a new stride there.
Records pack(const std::vector<Monster> &p_monsters) {
    Records r;
    for (const Monster &m : p_monsters) {
        for (const Vector2 &v : {m.pos, m.vel, m.kb, m.sep, m.aim}) r.v2.push_back(v);
        for (float x : {m.t, m.t2, m.flash, m.squash, m.spawn, m.cd, m.state_t, m.speed, m.seed, m.rad, m.air,
                        m.base_air, m.slow, m.stun, m.face, m.flank, m.charge})
            r.f.push_back(x);
        r.st.push_back(m.flags);
        r.st.push_back(m.motion);
    }
    return r;
}

// Reads one monster back by going through pointers to its fields in the order pack wrote them. The
// lists must match pack entry for entry, since a swapped pair would compile and quietly mix up two
// values.
Monster unpack(const Records &p_r, int64_t p_i) {
    Monster m;
    Vector2 *v[5] = {&m.pos, &m.vel, &m.kb, &m.sep, &m.aim};
    for (int k = 0; k < 5; ++k) *v[k] = p_r.v2[p_i * 5 + k];
    float *f[17] = {&m.t,   &m.t2,  &m.flash,    &m.squash, &m.spawn, &m.cd,   &m.state_t, &m.speed, &m.seed,
                    &m.rad, &m.air, &m.base_air, &m.slow,   &m.stun,  &m.face, &m.flank,   &m.charge};
    // For monster 1 this reads f[17] to f[33]; the caller must make sure that a whole record
    // exists at p_i.
    for (int k = 0; k < 17; ++k) *f[k] = p_r.f[p_i * 17 + k];
    m.flags = p_r.st[p_i * 2];
    m.motion = p_r.st[p_i * 2 + 1];
    return m;
}

class MonsterPass : public PassDriver {
protected:
    // One call; answers the updated records and the events as pairs.
    Records pass(const Records &p_in, const Vector2 &p_hero, std::vector<int32_t> &r_events,
                 const Variant &p_room = Variant(), bool p_alive = true, float p_reach = 10.0f) {
        // The room goes last and defaults to a null Variant, which runs the pass without walls.
        const Array out =
            call("monster_pass", p_in.v2, p_in.f, p_in.st, p_hero, DT, 1.0f, p_alive, p_reach, p_room);
        // The answer holds the three updated records, in the order they went in, followed by the
        // events.
        EXPECT_EQ(out.size(), 4);
        // Checked after each call made through this helper, so a pass that leaves its context in
        // use fails in the test that caused it.
        EXPECT_TRUE(sim()->pass_context_idle());
        r_events = crowdtest::unpacked(PackedInt32Array(out[3]));
        return {out[0], out[1], out[2]};
    }
    // Single-monster form of pass with the default reach and a living hero. Any event it yields
    // therefore has index 0.
    Monster pass_one(const Monster &p_m, const Vector2 &p_hero, std::vector<int32_t> &r_events,
                     const Variant &p_room = Variant()) {
        return unpack(pass(pack({p_m}), p_hero, r_events, p_room), 0);
    }
};

// 20 by 7 cells. The border is solid, and the lone '+' inside is the cell the flag test stands its
// monster on.
const crowdtest::Room WALLED = {{
    "####################",
    "#..................#",
    "#..................#",
    "#.......+..........#",
    "#..................#",
    "#..................#",
    "####################",
}};

TEST_F(MonsterPass, BasicKindsMoveExactlyAsStoreEnemiesOfTheirKind) {
    struct Row {
        const char *name;
        int32_t ai;
        Vector2 hero;
    };
    // The chaser walks in, winds up, lunges and recovers; the ranged one holds its band and fires; knockback
    // into the left wall is damped there.
    const Vector2 at(44, 100);
    const std::vector<Row> rows = {
        {"chase", BEHAVIOUR_CHASE, Vector2(100, 100)},
        {"weave", BEHAVIOUR_WEAVE, Vector2(250, 120)},
        {"hop", BEHAVIOUR_HOP, Vector2(200, 90)},
        {"ranged", BEHAVIOUR_RANGED, Vector2(120, 100)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each kind gets a fresh simulation, because frames and enemies[0] are read below as
        // belonging to this row alone.
        reset();
        room_obj = room(WALLED);
        heroes = {standing_hero(row.hero)};
        // The knockback points left, from x = 44 towards the border wall, so wall handling is part
        // of the comparison from the start.
        const Vector2 aim(1, 0), kb(-150, 40);
        const float speed = 40, seed = 2.5f, r = 7, cd = 0.9f;
        spawn({{"ai", row.ai},
               {"pos", at},
               {"kb", kb},
               {"aim", aim},
               {"speed", speed},
               {"seed", seed},
               {"r", r},
               {"cd", cd}});
        step(120);
        // Keep the generator state the store run ended on, before the next line rewinds it for the
        // packed run.
        const uint64_t store_rng = rng();

        // Both runs have to draw the same random numbers from the same start, or kinds that draw
        // would drift apart.
        set_rng(RefRng().state);
        Monster m;
        m.pos = at;
        m.kb = kb;
        m.aim = aim;
        m.speed = speed;
        m.seed = seed;
        m.rad = r;
        m.cd = cd;
        // The kind sits in the low bits of the flag word. 0x400 lets the monster report touches;
        // without it the event lists could differ from the store's.
        m.flags = row.ai | 0x400;
        Records records = pack({m});
        bool cued = false;
        for (int frame = 0; frame < 120; ++frame) {
            SCOPED_TRACE(frame);
            std::vector<int32_t> events;
            // The output becomes the next input, so a value that the pass failed to write back
            // would show up as a mismatch in a later frame.
            records = pass(records, row.hero, events, room_obj);
            const Monster now = unpack(records, 0);
            const EnemyFrame &store_now = frames[size_t(frame)].enemies[0];
            // Exact comparison is intended: both paths must do the same float arithmetic in the
            // same order, not merely land close. ASSERT stops at the first differing frame, since
            // later ones would only repeat the error.
            ASSERT_EQ(now.pos, store_now.pos);
            ASSERT_EQ(now.vel, store_now.vel);
            ASSERT_EQ(now.motion, store_now.motion);
            ASSERT_EQ(now.cd, store_now.cd);
            ASSERT_EQ(now.charge, store_now.charge);
            ASSERT_EQ(now.air, store_now.air);
            ASSERT_EQ(now.face, store_now.face);
            ASSERT_EQ(now.kb, store_now.kb);
            // Flatten the store's events to code, index, code, index, the layout the pass uses, so
            // that order and count are compared too.
            std::vector<int32_t> store_events;
            for (const Event &e : frames[size_t(frame)].events) {
                store_events.push_back(e.code);
                store_events.push_back(e.index);
            }
            ASSERT_EQ(events, store_events);
            // Steps by two to look at codes and skip indices. Touches don't count, as they say
            // nothing about the kind running through its cycle.
            for (size_t k = 0; k < events.size(); k += 2) cued |= events[k] != PassCode::TOUCH;
        }
        // Equal end states show that the packed run drew as often as the store run, even where a
        // draw left no mark on the compared fields.
        EXPECT_EQ(rng(), store_rng);
        // The chaser and the ranged monster run through their cycles, drawing as they go.
        if (row.ai == BEHAVIOUR_CHASE || row.ai == BEHAVIOUR_RANGED) {
            EXPECT_TRUE(cued);
            EXPECT_NE(store_rng, RefRng().state);
        }
    }
}

TEST_F(MonsterPass, TheFlagWordDecidesWallsContactsAndFacing) {
    struct Row {
        int32_t flags;
        bool flies; // stays in the walk-blocked cell
        bool touches;
        bool turns; // facing follows the velocity
    };
    // Either 0x100 or 0x200 lets a monster move in the blocked cell, 0x400 enables touches, and
    // 0x800 stops turning and also overrides 0x400, as the fifth row shows.
    const std::vector<Row> rows = {
        {0x100, true, false, true},   {0x200, true, false, true},           {0x400, false, true, true},
        {0x800, false, false, false}, {0x400 | 0x800, false, false, false}, {0, false, false, true},
    };
    // The '+' cell (col 8, row 3) blocks walkers only.
    const Vector2 blocked = crowdtest::cell_centre(8, 3);
    const Variant walls = room(WALLED);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        Monster m;
        m.pos = blocked;
        m.vel = Vector2(60, 0);
        // Faces against its velocity, so a turn is visible as a change from -1 to 1.
        m.face = -1;
        m.speed = 0; // keeps still apart from the velocity it has
        m.flags = 9 | row.flags;
        std::vector<int32_t> events;
        // The hero stands on the monster, so distance can't be the reason for a missing touch;
        // only the flags decide.
        const Monster out = pass_one(m, blocked, events, walls);
        // With speed 0 the velocity drops from 60 to 53, and one frame at 53 px/s moves the
        // monster about 0.88 px to the right.
        const Vector2 moved = blocked + Vector2(60 - 60 * BLEND, 0) * DT;
        // Comparing with the expected bool tests both directions: a flier must arrive exactly
        // there, and a walker must not.
        EXPECT_EQ(out.pos == moved, row.flies);
        EXPECT_EQ(events == std::vector<int32_t>({PassCode::TOUCH, 0}), row.touches);
        // Rules out any other event as well, which the line above would let through for the rows
        // that don't touch.
        EXPECT_EQ(events.empty(), !row.touches);
        EXPECT_EQ(out.face, row.turns ? 1.0f : -1.0f);
    }
}

TEST_F(MonsterPass, ScriptDrivenAndOtherKinds) {
    // Kind 5 blends toward its aim times its time scale, without clocks, and touches like the others.
    Monster scripted;
    scripted.pos = Vector2(100, 100);
    scripted.aim = Vector2(30, 0);
    scripted.stun = 0.5f;
    scripted.t = 1.0f;
    // A positive spawn time holds back kind 1 in the spawning test below. Here it must neither
    // delay the movement nor count down.
    scripted.spawn = 1.0f;
    scripted.flags = 5 | 0x400;
    std::vector<int32_t> events;
    Monster out = pass_one(scripted, Vector2(100, 100), events);
    // From rest, 30 * BLEND gives 3.5 px/s, and the position then moves by the new velocity, about
    // 0.058 px.
    EXPECT_EQ(out.vel, Vector2(30, 0) * BLEND);
    EXPECT_EQ(out.pos, Vector2(100, 100) + out.vel * DT);
    // Stun is the exception among the timers set here: it still loses one frame while t and spawn
    // keep their values.
    EXPECT_EQ(out.stun, 0.5f - DT);
    EXPECT_EQ(out.t, 1.0f);
    EXPECT_EQ(out.spawn, 1.0f);
    EXPECT_EQ(events, std::vector<int32_t>({PassCode::TOUCH, 0}));

    // Kind 9 walks straight at the hero at its speed, with its flank angle applied unscaled.
    for (const float flank : {0.0f, 0.5f}) {
        SCOPED_TRACE(flank);
        Monster walker;
        walker.pos = Vector2(100, 100);
        walker.flags = 9;
        walker.flank = flank;
        out = pass_one(walker, Vector2(300, 100), events);
        const Vector2 want = Vector2(30, 0).rotated(flank * 1.0f); // 200 px: the full angle
        // For flank 0.5 the wanted velocity is about (26.3, 14.4), blended to about (3.07, 1.68).
        // The rotation goes through sine and cosine, hence a tolerance instead of equality.
        EXPECT_TRUE(crowdtest::near(out.vel, want * BLEND, 1e-5f));
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(MonsterPass, SpawningMonstersOnlyCountDownAndHoppersLandOnce) {
    Monster rising;
    rising.pos = Vector2(100, 100);
    rising.spawn = 0.5f;
    rising.flash = 0.2f;
    rising.flags = 1 | 0x400;
    std::vector<int32_t> events;
    // The hero is on top of a monster with the touch flag, so the empty event list below shows
    // that spawning itself suppresses contact.
    const Monster out = pass_one(rising, Vector2(100, 100), events);
    EXPECT_EQ(out.spawn, 0.5f - DT);
    // The two clocks t and t2 run forward during spawning while the spawn and flash timers run
    // down.
    EXPECT_EQ(out.t, DT);
    EXPECT_EQ(out.t2, DT);
    EXPECT_EQ(out.flash, 0.2f - DT);
    EXPECT_EQ(out.pos, rising.pos);
    EXPECT_EQ(out.vel, Vector2());
    EXPECT_TRUE(events.empty());

    Monster hopper;
    hopper.pos = Vector2(100, 100);
    // One frame short of 2.42, so that the first pass brings the clock to the landing and the
    // second goes past it.
    hopper.t = 2.42f - DT;
    hopper.flags = 3;
    Records records = pack({hopper});
    records = pass(records, Vector2(300, 100), events);
    Monster landed = unpack(records, 0);
    EXPECT_EQ(landed.motion, MOTION_LAND);
    // The squash timer has its full value at the end of the landing pass; the countdown starts
    // with the next one.
    EXPECT_EQ(landed.squash, 0.12f);
    records = pass(records, Vector2(300, 100), events);
    landed = unpack(records, 0);
    EXPECT_EQ(landed.motion, MOTION_LAND);
    // Still in the landing motion, but the timer has lost a frame. Landing anew in each pass would
    // put it back to 0.12.
    EXPECT_EQ(landed.squash, 0.12f - DT);
}

TEST_F(MonsterPass, IndicesAndInputsThatDoNotFitTheRecords) {
    Monster a, b;
    a.pos = b.pos = Vector2(100, 100);
    a.flags = b.flags = 9 | 0x400;
    std::vector<int32_t> events;
    pass(pack({a, b}), Vector2(105, 100), events);
    // Both monsters are 5 px from the hero, within the reach of 10, and report in record order.
    EXPECT_EQ(events, std::vector<int32_t>({PassCode::TOUCH, 0, PassCode::TOUCH, 1}));

    // Zero monsters must give four empty arrays, not a null or a shorter answer.
    const Records empty;
    const Array out =
        call("monster_pass", empty.v2, empty.f, empty.st, Vector2(), DT, 1.0f, true, 10.0f, Variant());
    EXPECT_EQ(PackedVector2Array(out[0]).size(), 0);
    EXPECT_EQ(PackedFloat32Array(out[1]).size(), 0);
    EXPECT_EQ(PackedInt32Array(out[2]).size(), 0);
    EXPECT_EQ(PackedInt32Array(out[3]).size(), 0);

    struct Row {
        const char *name;
        int64_t v2_cut, f_cut, st_cut; // entries dropped from the end of two monsters' records
        int64_t stepped;
    };
    // Two monsters fill 10 vectors, 34 floats and 4 integers. The number stepped is the smallest
    // count of whole records among the three arrays: 33 floats hold one record of 17, and 16
    // floats hold none.
    const std::vector<Row> rows = {
        {"odd st", 0, 0, 1, 1},
        {"short v2", 1, 0, 0, 1},
        {"short f", 0, 1, 0, 1},
        {"no whole f record", 0, 18, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Records in = pack({a, b});
        in.v2.resize(in.v2.size() - row.v2_cut);
        in.f.resize(in.f.size() - row.f_cut);
        in.st.resize(in.st.size() - row.st_cut);
        // Real copies, so that a pass writing into the caller's arrays would be noticed by the
        // comparisons with in below.
        const Records before{in.v2.duplicate(), in.f.duplicate(), in.st.duplicate()};
        const Records got = pass(in, Vector2(105, 100), events);
        EXPECT_EQ(in.v2, before.v2);
        EXPECT_EQ(in.f, before.f);
        EXPECT_EQ(in.st, before.st);
        // Leftover entries that make up no whole record must come back too, so the sizes stay as
        // they were passed.
        EXPECT_EQ(got.v2.size(), in.v2.size());
        EXPECT_EQ(got.f.size(), in.f.size());
        EXPECT_EQ(got.st.size(), in.st.size());
        // Each stepped monster touches the hero once, and an event takes two integers.
        EXPECT_EQ(int64_t(events.size()), 2 * row.stepped);
        // Only position and velocity, entries 0 and 1 of a stepped monster, may and must change.
        // With one monster stepped, i = 1 has to differ, while i = 2 (knockback) and i = 5 (the
        // second monster's position) have to stay.
        for (int64_t i = 0; i < got.v2.size(); ++i)
            EXPECT_EQ(got.v2[i] == before.v2[i], !(i / 5 < row.stepped && i % 5 <= 1)) << i;
        // Checks the floats from the first unstepped monster on, so from f[17] when one was
        // stepped, including a cut-off record at the end.
        for (int64_t i = row.stepped * 17; i < got.f.size(); ++i) EXPECT_EQ(got.f[i], before.f[i]) << i;
        for (int64_t i = row.stepped * 2; i < got.st.size(); ++i) EXPECT_EQ(got.st[i], before.st[i]) << i;
    }
}

} // namespace
