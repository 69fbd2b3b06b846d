// The animation choice of natively moved enemies (called natively; its script face comes with the end
// pass) and run_clocks.

#include "behaviour_test_kit.hpp"

#include "behaviour/enemy_clocks.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

using namespace godot;
using namespace oskel;

namespace {

using EnemyClocks = behaviourtest::StoreFixture;

// One enemy is reused for the whole table, so a row has to set the inputs it depends on or it
// would inherit them from the row before. A row passes when both the clip name and the clip time
// come out as listed.
TEST_F(EnemyClocks, PickAnimChoosesTheClip) {
    struct Case {
        const char *what;
        const char *sprite;
        const char *state; // its motion class follows
        float charge, state_t, hit_t;
        Vector2 vel, kb;
        // Matters for the mother rows: standing still, she gets mother_idle in phase 1 and
        // mother_rage in phase 2.
        int32_t phase;
        const char *anim_before;
        const char *anim;
        float anim_t; // anim_t starts at 5 and t is 2
    };
    // Standing tolerates a little speed but no knockback at all: 2.9 px/s still gives the idle
    // clip, while a push of 0.001 drops it.
    const Vector2 still, moving(10, 0), tiny_kb(0.001f, 0);
    // The ghoul rows lay its states end to end on one attack clip. A wind-up with 0.47 s left
    // starts at 0, the lunge with 0.27 s left starts at 0.47, and recovery starts at 0.47 + 0.27 =
    // 0.74. An empty expected name means the previous clip was cleared.
    const Case cases[] = {
        {"cultist charging", "cultist", "", 0.5f, 0, 99, moving, still, 0, "", "cultist_cast", 0.3f},
        {"cultist recoiling", "cultist", "", 0, 0.2f, 99, moving, still, 0, "", "cultist_cast", 0.87f},
        {"cultist otherwise moves", "cultist", "", 0, 0, 99, moving, still, 0, "cultist_cast", "", 5},
        {"ghoul winding up", "ghoul", "wind", 0, 0.47f, 99, moving, still, 0, "", "ghoul_attack", 0},
        {"ghoul's first lunge frame", "ghoul", "lunge", 0, 0.27f, 99, moving, still, 0, "", "ghoul_attack",
         0.47f},
        {"ghoul recovering", "ghoul", "up", 0, 0.33f, 0, still, still, 0, "", "ghoul_attack", 0.74f},
        {"ghoul hit while landing", "ghoul", "land", 0, 0, 0.1f, moving, still, 0, "", "ghoul_hit", 0.1f},
        {"a kept clip survives a hit", "warden", "", 0, 0, 0, still, still, 0, "warden_bash", "warden_bash",
         5},
        {"a kept clip survives standing", "mother", "", 0, 0, 99, still, still, 0, "mother_scream",
         "mother_scream", 5},
        {"hit 0.26 s ago", "warden", "", 0, 0, 0.26f, moving, still, 0, "", "warden_hit", 0.26f},
        {"hit 0.27 s ago", "warden", "", 0, 0, 0.27f, moving, still, 0, "warden_hit", "", 5},
        {"bat standing", "bat", "", 0, 0, 99, still, still, 0, "bat_idle", "", 5},
        {"bat hit", "bat", "", 0, 0, 0, still, still, 0, "", "bat_hit", 0},
        {"standing", "warden", "", 0, 0, 99, Vector2(2.9f, 0), still, 0, "", "warden_idle", 2},
        {"standing, already idle", "warden", "", 0, 0, 99, still, still, 0, "warden_idle", "warden_idle", 2},
        {"pushed ever so little", "warden", "", 0, 0, 99, still, tiny_kb, 0, "warden_idle", "", 5},
        {"mother in phase 2", "mother", "", 0, 0, 99, still, still, 2, "", "mother_rage", 2},
        {"mother in phase 1", "mother", "", 0, 0, 99, still, still, 1, "", "mother_idle", 2},
        {"a name like the idle clip", "warden", "", 0, 0, 99, still, still, 0, "warden_idlx", "warden_idle",
         2},
        {"no family", "knight", "", 0.5f, 0, 0, still, still, 0, "odd", "odd", 5},
    };
    const int32_t i = spawn();
    const size_t s = size_t(slot(i));
    for (const Case &c : cases) {
        // Sprite and state go through the named setter rather than straight into the columns,
        // because setting the state also updates the motion class.
        SCOPED_TRACE(c.what);
        set(slot(i), "sprite", String(c.sprite));
        set(slot(i), "state", String(c.state));
        EnemyStore &st = store();
        st.charge[s] = c.charge;
        st.state_t[s] = c.state_t;
        st.hit_t[s] = c.hit_t;
        st.vel[s] = c.vel;
        st.kb[s] = c.kb;
        st.phase[s] = c.phase;
        st.anim[s] = String(c.anim_before);
        // The two clocks start at different values so the result shows its source: 5 means the
        // clip time was left alone, 2 means it was taken from t, as the idle clips do.
        st.anim_t[s] = 5.0f;
        st.t[s] = 2.0f;
        pick_anim(st, slot(i));
        EXPECT_EQ(enemytest::text(st.anim[s]), c.anim);
        EXPECT_FLOAT_EQ(st.anim_t[s], c.anim_t);
    }
}

TEST_F(EnemyClocks, RunClocksCountsDownToZeroAndNoFurther) {
    // All of these count down, whereas t, hit_t and anim_t count up and are checked separately.
    const char *const countdowns[] = {"flash", "squash", "dot_tick", "state_t", "burn", "poison", "bleed",
                                      "slow",  "freeze", "stun",     "curse",   "cd",   "cd2",    "spawn"};
    const int32_t a = spawn({{"t", 1.0}, {"hit_t", 0.5}, {"anim_t", 0.25}});
    const int32_t dead = spawn({{"dead", true}, {"cd", 1.0}});
    // This loop must run before the special values below, which overwrite three of its entries.
    for (const char *name : countdowns) set(slot(a), name, 1.0);
    set(slot(a), "dot_tick", -0.2);
    set(slot(a), "cd", 0.01);
    set(slot(a), "cd2", 0.016);
    // A recognisable cooldown is put in the released slot, so an unwanted tick would show as a
    // change from 1.
    const int32_t released = slot(add_junk() + 2);
    store().cd[size_t(released)] = 1.0f;
    // Saved before the call, since the sink may already hold any value.
    const float sink_t = store().t[ENEMY_WRITE_SINK];

    // Unusable entries sit between the two spawned enemies, capacity() being one past the last
    // slot. The dead enemy comes last, so its tick also proves that a bad entry is skipped rather
    // than ending the loop.
    const PackedInt32Array handles =
        enemytest::ints({slot(a), 0, 1, -1, released, store().capacity(), slot(dead)});
    call("run_clocks", handles, 0.016);
    const size_t s = size_t(slot(a));
    EXPECT_FLOAT_EQ(store().t[s], 1.016f);
    EXPECT_FLOAT_EQ(store().hit_t[s], 0.516f);
    EXPECT_FLOAT_EQ(store().anim_t[s], 0.266f);
    for (const char *name : countdowns) {
        SCOPED_TRACE(name);
        const float value = float(double(store().get_by_name(slot(a), StringName(name))));
        const std::string n = name;
        // A timer shorter than the step stops at zero: cd goes from 0.01 to 0, not -0.006. A value
        // already below zero, like dot_tick, is neither lowered further nor raised to zero.
        EXPECT_FLOAT_EQ(value, n == "dot_tick" ? -0.2f : n == "cd" || n == "cd2" ? 0.0f : 1.0f - 0.016f);
    }
    EXPECT_FLOAT_EQ(store().cd[size_t(slot(dead))], 1.0f - 0.016f) << "dead enemies are included";
    // Compared exactly, because an untouched value has no rounding to allow for.
    EXPECT_EQ(store().cd[size_t(released)], 1.0f);
    EXPECT_EQ(store().t[ENEMY_WRITE_SINK], sink_t);
}

} // namespace
