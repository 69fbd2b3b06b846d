// The enemy store scanner: first scans against the defaults, the change rules per field group, dead-reckoned
// clocks, net-local enemies and the write-back of peers' values.

#include "rep_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;
using oskel::enemy_store;
using oskel::EnemyStore;

// Each test spawns store slots, sets a tick, scans them under a numeric key and reads the outcome
// back from the core's records. The fixture does not own the store, so every slot a test allocates
// through spawn goes into `slots` and is given back in TearDown.
class RepEnemyScan : public RepCoreTest {
protected:
    void SetUp() override {
        RepCoreTest::SetUp();
        defaults = enemy_store().defaults_dict();
    }
    void TearDown() override {
        // The slots go back before validate runs, so the check covers the store after the releases
        // too, not just after the scans.
        for (int32_t slot : slots) enemy_store().release(slot);
        EXPECT_TRUE(enemy_store().validate());
        RepCoreTest::TearDown();
    }

    // A live enemy made natively, with a few columns off their defaults.
    int32_t spawn() {
        uint32_t generation = 0;
        const int32_t slot = enemy_store().alloc(nullptr, &generation);
        slots.push_back(slot);
        EnemyStore &store = enemy_store();
        // Neither coordinate lies on the 0.25 grid, so a scan has to round: 10.3 / 0.25 = 41.2
        // gives 41 and 10.25, 20.6 / 0.25 = 82.4 gives 82 and 20.5. 7.5 is exact in a float, so it
        // can be compared with the double 7.5.
        store.pos[size_t(slot)] = Vector2(10.3f, 20.6f);
        store.hp[size_t(slot)] = 7.5f;
        store.set_kind(slot, "imp");
        return slot;
    }

    // Does not move the tick: the caller sets it first, or the writes of two scans share one tick.
    // With p_now left at 0 no time passes between scans, so clock fields stay on their prediction.
    void scan_one(int32_t p_slot, int64_t p_key, double p_now = 0, double p_slack = 0.05) {
        PackedInt32Array handles;
        handles.push_back(p_slot);
        PackedInt64Array keys;
        keys.push_back(p_key);
        call("scan_enemies_store", handles, keys, p_now, p_slack, defaults);
        EXPECT_TRUE(enemy_store().validate());
    }

    // Key 5 is read as record "e5". The -1 lies below every tick the tests use, so whatever the
    // record has ever written is returned.
    Dictionary full(int64_t p_key) {
        return call("changes", StringName(String("e") + String::num_int64(p_key)), -1);
    }
    // Starting one tick back leaves just what was written at the current tick, provided that the
    // tick was raised before the latest scan.
    Dictionary since_last_tick(int64_t p_key) {
        return call("changes", StringName(String("e") + String::num_int64(p_key)),
                    int64_t(call("get_tick")) - 1);
    }

    Dictionary defaults;
    std::vector<int32_t> slots;
};

TEST_F(RepEnemyScan, AFirstScanReportsWhatDiffersFromTheDefaults) {
    const int32_t slot = spawn();
    call("set_tick", 1);
    scan_one(slot, 5);
    const Dictionary set = full(5);
    EXPECT_EQ(Variant(set[sn("pos")]), Variant(Vector2(10.25f, 20.5f))) << "pos on its 0.25 grid";
    EXPECT_EQ(Variant(set[sn("hp")]), Variant(7.5));
    EXPECT_EQ(Variant(set[sn("kind")]), Variant("imp"));
    EXPECT_FALSE(set.has(sn("max_hp"))) << "equal to the default";
    EXPECT_FALSE(set.has(sn("dead")));
    EXPECT_FALSE(set.has(sn("t"))) << "the age clock equals the default 0.0";
    EXPECT_EQ(String(call("get_def", sn("e5"))), "imp");
    EXPECT_EQ(record("e5")->slot, slot);

    // The slot keeps its values here, so pos can only be reported again because the record is new,
    // not because a column changed.
    call("erase_record", sn("e5"));
    call("set_tick", 2);
    scan_one(slot, 5);
    EXPECT_TRUE(full(5).has(sn("pos"))) << "a new record is scanned as a first scan again";
}

TEST_F(RepEnemyScan, ChangeRulesPerFieldGroup) {
    const int32_t slot = spawn();
    call("set_tick", 1);
    scan_one(slot, 5);
    struct Case {
        const char *what;
        void (*change)(EnemyStore &, size_t);
        const char *field; // reported since the last tick, or null for nothing
    };
    // The changes pile up on one slot, so the order of the rows matters. pos.x goes 10.3, 10.35,
    // 10.65: the first two round to 10.25, the third to 10.75. vel.x starting at 0 goes to 3,
    // which rounds to 0 on a step of 8, then to 9, which rounds to 8.
    const Case cases[] = {
        {"pos by 0.05 stays on its grid point", [](EnemyStore &s, size_t i) { s.pos[i].x += 0.05f; },
         nullptr},
        {"pos by 0.3", [](EnemyStore &s, size_t i) { s.pos[i].x += 0.3f; }, "pos"},
        {"vel by 3 (step 8)", [](EnemyStore &s, size_t i) { s.vel[i].x += 3.0f; }, nullptr},
        {"vel by 6", [](EnemyStore &s, size_t i) { s.vel[i].x += 6.0f; }, "vel"},
        {"aim by 0.03 (step 0.02)", [](EnemyStore &s, size_t i) { s.aim[i].y += 0.03f; }, "aim"},
        {"a float below 1/128", [](EnemyStore &s, size_t i) { s.speed[i] += 0.001f; }, nullptr},
        {"a float above 1/128", [](EnemyStore &s, size_t i) { s.speed[i] += 0.5f; }, "speed"},
        {"an int", [](EnemyStore &s, size_t i) { s.xp[i] += 1; }, "xp"},
        {"a string", [](EnemyStore &s, size_t i) { s.anim[i] = "walk"; }, "anim"},
        {"a flag outside the replicated bits", [](EnemyStore &s, size_t i) { s.flags[i] |= 0x80; }, nullptr},
        {"hidden", [](EnemyStore &s, size_t i) { s.flags[i] |= oskel::EnemyFlags::HIDDEN; }, "hidden"},
    };
    int64_t tick = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change(enemy_store(), size_t(slot));
        call("set_tick", ++tick);
        scan_one(slot, 5);
        const Dictionary set = since_last_tick(5);
        if (c.field) {
            // Exactly one field: a change in one column must not drag others along.
            EXPECT_EQ(set.size(), 1);
            EXPECT_TRUE(set.has(sn(c.field)));
        } else {
            EXPECT_TRUE(set.is_empty());
        }
    }
    // NaN is unequal even to itself, so a comparison with the last written value can't find it
    // unchanged. The second pass leaves the column alone and still expects a write.
    enemy_store().hp[size_t(slot)] = NAN;
    for (int i = 0; i < 2; ++i) {
        call("set_tick", ++tick);
        scan_one(slot, 5);
        EXPECT_TRUE(since_last_tick(5).has(sn("hp"))) << "a NaN column is written each scan";
    }
}

TEST_F(RepEnemyScan, ClocksAreDeadReckoned) {
    struct Step {
        double now;
        float stun;
        bool written;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    // stun counts down with time. 2.0 at 10.0 predicts 1.5 at 10.5, so 1.5 is silent, while 1.8 is
    // 0.3 off and beyond the slack of 0.1. 0.2 at 1.0 would predict -3.8 at 5.0; the clamp to 0
    // makes the stored 0.0 match.
    const Case cases[] = {
        {"on its prediction", {{10.0, 2.0f, true}, {10.5, 1.5f, false}}},
        {"off by 0.3", {{10.0, 2.0f, true}, {10.5, 1.8f, true}}},
        {"clamped at 0", {{1.0, 0.2f, true}, {5.0, 0.0f, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the record of key 9, so each case begins with a first scan and can restart its
        // ticks at 1.
        call("clear");
        const int32_t slot = spawn();
        int64_t tick = 0;
        for (const Step &s : c.steps) {
            enemy_store().stun[size_t(slot)] = s.stun;
            call("set_tick", ++tick);
            scan_one(slot, 9, s.now, 0.1);
            EXPECT_EQ(since_last_tick(9).has(sn("stun")), s.written) << s.now;
        }
    }
    call("clear");
    const int32_t slot = spawn();
    enemy_store().t[size_t(slot)] = 1.0f;
    call("set_tick", 1);
    scan_one(slot, 9, 0.0, 0.5);
    bool written = false;
    double now = 0;
    // The prediction is 1.0 + now while the column stays at 1.0, so the error equals now and meets
    // the slack of 0.5 at the fifth step. The tolerance of 0.11 also admits the sixth. The bound
    // of 2 ends the loop if no write ever comes.
    while (!written && now < 2) {
        now += 0.1;
        call("set_tick", int64_t(call("get_tick")) + 1);
        scan_one(slot, 9, now, 0.5); // "t" stalled at 1.0
        written = since_last_tick(9).has(sn("t"));
    }
    EXPECT_NEAR(now, 0.5, 0.11) << "a stalled count-up is written once its error reaches the slack";
}

TEST_F(RepEnemyScan, NetLocalEnemiesRefreshTheirMotionSilently) {
    const int32_t slot = spawn();
    enemy_store().swarm[size_t(slot)] = 1; // swarm members are simulated by every peer
    call("set_sync_events", true);
    call("set_tick", 1);
    scan_one(slot, 3);
    EXPECT_TRUE(full(3).has(sn("pos")));
    EXPECT_TRUE(record("e3")->net_local);
    // Both coordinates are on the 0.25 grid, so the value read back can be compared exactly.
    enemy_store().pos[size_t(slot)] = Vector2(50, 60);
    call("set_tick", 2);
    scan_one(slot, 3);
    EXPECT_FALSE(since_last_tick(3).has(sn("pos"))) << "no change tick";
    EXPECT_EQ(Variant(call("get_v", sn("e3"), sn("pos"))), Variant(Vector2(50, 60)))
        << "but the value follows";
    // The slot is still a swarm member; turning sync events off is enough, as net_local is worked
    // out again on a later scan and not fixed when the record is made.
    call("set_sync_events", false);
    call("set_tick", 3);
    scan_one(slot, 3);
    EXPECT_FALSE(record("e3")->net_local);
}

TEST_F(RepEnemyScan, TickZeroAndShortKeys) {
    const int32_t slot = spawn();
    // No tick is set in this test, so both scans fall on the same one; the second must still be
    // recognised as a repeat.
    scan_one(slot, 4);
    enemy_store().hp[size_t(slot)] = 3.0f;
    scan_one(slot, 4);
    EXPECT_EQ(Variant(call("get_v", sn("e4"), sn("hp"))), Variant(3.0))
        << "the defaults are not applied again";

    const int32_t other = spawn();
    PackedInt32Array handles;
    handles.push_back(other);
    handles.push_back(slot);
    handles.push_back(1);
    handles.push_back(9999);
    PackedInt64Array keys;
    keys.push_back(11);
    // Handles and keys are paired by index and the shorter list sets the count: `other` gets key
    // 11 and `slot` has no partner. With e4 from above that makes two records.
    call("scan_enemies_store", handles, keys, 0.0, 0.1, defaults);
    EXPECT_TRUE(bool(call("has_record", sn("e11"))));
    EXPECT_EQ(core->records.size(), 2u) << "one key: one enemy; reserved and out-of-range slots are skipped";
}

TEST_F(RepEnemyScan, PeersValuesAreWrittenThroughTheFieldRules) {
    const int32_t slot = spawn();
    // The unknown name must not stop the other entries of the same dictionary from being written.
    call("apply_enemy_store", slot, dict({{"hp", 5.0}, {"not_a_field", 1}, {"pos", Vector2(1, 2)}}));
    EXPECT_EQ(enemy_store().hp[size_t(slot)], 5.0f);
    EXPECT_EQ(enemy_store().pos[size_t(slot)], Vector2(1, 2));
    struct Case {
        const char *what;
        int64_t handle;
    };
    // The last handle would become `slot` itself if it were cut to 32 bits, and the live enemy's
    // hp would turn to 99.
    const Case ignored[] = {{"read sink", 0},
                            {"write sink", 1},
                            {"out of range", 1 << 20},
                            {"beyond 32 bits", (int64_t(1) << 32) + slot}};
    for (const Case &c : ignored) {
        SCOPED_TRACE(c.what);
        call("apply_enemy_store", c.handle, dict({{"hp", 99.0}}));
        EXPECT_EQ(enemy_store().hp[size_t(slot)], 5.0f);
    }
    // Wrong types convert or are refused by the field rules; the store holds together either way.
    call("apply_enemy_store", slot, dict({{"hp", "abc"}, {"pos", array({1, 2})}, {"m", 3}, {"kind", 7}}));
    EXPECT_TRUE(enemy_store().validate());
}

} // namespace
