// Position corrections of net-local enemies: which enemies a view is corrected for, in which order, how the
// positions are packed, and how the packed words land on the receiving peer.

#include "rep_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/net_pos.hpp"

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;
using oskel::enemy_store;

// Builds enemy records by hand, asks for the corrections of one view and checks which ids come
// back, in what order and with what packed position. The result is a flat array of id and position
// pairs, and each enemy sent is stamped with the current tick in that view's map of ages, which
// decides when it is due again. The fixture therefore needs set_tick before ages are set. The last
// test sends positions all the way from one set of enemies to another. An infinite hero position,
// built from this constant, stands for having no hero.
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(PackedNetPos, QuarterPixelsRoundHalfAwayAndSaturate) {
    struct Row {
        Vector2 pos;
        int32_t packed;
    };
    // x * 4 goes into the low 16 bits and y * 4 into the high 16. For (10.3, -7.6), 41.2 rounds to
    // 41 and -30.4 to -30, and -30 * 65536 + 41 = -1966039. Halves round away from zero: 0.125
    // gives 0.5 and so 1, -0.375 gives -1.5 and so -2. Values past the range stop at 32767 or
    // -32768, and NaN becomes 0.
    const Row rows[] = {
        {Vector2(10.3f, -7.6f), -1966039},
        {Vector2(0.125f, 0.375f), 131073},
        {Vector2(9000, 0), 32767},
        {Vector2(-9000, 2.5f), 688128},
        {Vector2(-0.125f, -0.375f), int32_t(0xfffeffffu)},
        {Vector2(NAN, 1), 4 << 16},
        {Vector2(1, NAN), 4},
        {Vector2(INF, -INF), int32_t(0x80007fffu)},
        {Vector2(-INF, INF), int32_t(0x7fff8000u)},
        {Vector2(3e38f, -3e38f), int32_t(0x80007fffu)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.pos.x << ", " << row.pos.y);
        EXPECT_EQ(oskel::pack_net_pos(row.pos), row.packed);
    }
    // Unpacking divides by 4 and returns the rounded position, so 41 comes back as 10.25. The
    // extremes are 32767 / 4 = 8191.75 and -32768 / 4 = -8192.
    EXPECT_EQ(oskel::unpack_net_pos(-1966039), Vector2(10.25f, -7.5f));
    EXPECT_EQ(oskel::unpack_net_pos(int32_t(0x80007fffu)), Vector2(8191.75f, -8192));
}

class RepCorrections : public RepCoreTest {
protected:
    void TearDown() override {
        // The slots belong to enemy_store(), not to the core, so they are given back here instead
        // of staying taken for later tests.
        for (int32_t slot : slots) enemy_store().release(slot);
        RepCoreTest::TearDown();
    }

public:
    // A net-local enemy record at pos; with a store slot when it is flung or lunging.
    void enemy(int32_t p_id, Vector2 p_pos, Vector2 p_kb = Vector2(), int32_t p_motion = oskel::MOTION_NONE) {
        oskel::RepRecord &rec = core->record_for_id(p_id);
        rec.net_local = true;
        rec.pos = p_pos;
        // A resting enemy gets no slot, so its record alone must be enough to correct it.
        if (p_kb != Vector2() || p_motion != oskel::MOTION_NONE) {
            uint32_t generation = 0;
            const int32_t slot = enemy_store().alloc(nullptr, &generation);
            slots.push_back(slot);
            enemy_store().kb[size_t(slot)] = p_kb;
            enemy_store().motion[size_t(slot)] = p_motion;
            rec.slot = slot;
        }
        // Marks the record as held by the view. The key's presence is what counts; the last test
        // stores 0 instead of 1.
        kv[String(rec.key)] = 1;
        // The order of the calls is the order in which ids are passed, and ties in the result keep
        // it.
        ids.push_back(p_id);
    }
    void corrected_ago(int32_t p_view, int32_t p_id, int64_t p_ticks) {
        // Relative to the core's tick at the time of the call, so set_tick has to come first.
        core->view_corrections[p_view][p_id] = core->tick - p_ticks;
    }
    PackedInt32Array corrections(int32_t p_view, Vector2 p_hero, int32_t p_max_n, int32_t p_near_every = 10,
                                 int32_t p_far_every = 20) {
        return call("corrections", p_view, ids, kv, p_hero, p_max_n, p_near_every, p_far_every);
    }
    // The ids of a result, in order.
    static std::vector<int32_t> ids_of(const PackedInt32Array &p_pairs) {
        std::vector<int32_t> out;
        for (int64_t i = 0; i + 1 < p_pairs.size(); i += 2) out.push_back(p_pairs[i]);
        return out;
    }

    PackedInt32Array ids;
    Dictionary kv;
    std::vector<int32_t> slots;
};

TEST_F(RepCorrections, DueEnemiesComeLongestWaitingFirst) {
    const Vector2 hero(100, 100);
    // Large enough that 999 ticks ago is still a positive tick.
    call("set_tick", 5000);
    struct Row {
        const char *name;
        int64_t ago; // -1: never corrected
        Vector2 offset;
        Vector2 kb;
        int32_t motion;
        bool due;
    };
    // near_every 10, far_every 20.
    const Row rows[] = {
        {"never corrected, 50 px", -1, Vector2(50, 0), Vector2(), oskel::MOTION_NONE, true},
        {"999 ticks ago, at the hero", 999, Vector2(), Vector2(), oskel::MOTION_NONE, true},
        {"near, 5 ticks ago", 5, Vector2(0, 10), Vector2(), oskel::MOTION_NONE, false},
        {"near, 10 ticks ago", 10, Vector2(0, 10), Vector2(), oskel::MOTION_NONE, true},
        {"flung, 1 tick ago", 1, Vector2(0, 20), Vector2(0.5f, 0), oskel::MOTION_NONE, true},
        {"lunging, 1 tick ago", 1, Vector2(0, 30), Vector2(), oskel::MOTION_LUNGE, true},
        {"winding up is no lunge", 1, Vector2(0, 30), Vector2(), oskel::MOTION_WIND, false},
        {"flung but 250 px off, 1 tick ago", 1, Vector2(250, 0), Vector2(0.5f, 0), oskel::MOTION_NONE, false},
        {"lunging 250 px off, 20 ticks ago", 20, Vector2(250, 0), Vector2(), oskel::MOTION_LUNGE, true},
        {"far, 19 ticks ago", 19, Vector2(0, 301), Vector2(), oskel::MOTION_NONE, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        enemy(int32_t(i + 1), hero + rows[i].offset, rows[i].kb, rows[i].motion);
        // An enemy without an entry in the map counts as never corrected, which differs from one
        // corrected long ago.
        if (rows[i].ago >= 0) corrected_ago(3, int32_t(i + 1), rows[i].ago);
    }
    const PackedInt32Array pairs = corrections(3, hero, 32);
    // Never corrected first (-1000000 + 50), then by wait, near before far; the distance breaks the tie
    // between the flung and the lunging one.
    EXPECT_EQ(ids_of(pairs), (std::vector<int32_t>{1, 2, 4, 5, 6, 9}));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const auto &ages = core->view_corrections[3];
        // Each age set above lies before tick 5000, so an entry equal to 5000 can only have been
        // written by this call.
        const bool sent = ages.count(int64_t(i + 1)) && ages.at(int64_t(i + 1)) == 5000;
        EXPECT_EQ(sent, rows[i].due);
    }
    // Id 1 comes first, so its position is at index 1: (150, 100) packs as 600 and 400 quarter
    // pixels.
    EXPECT_EQ(pairs[1], oskel::pack_net_pos(hero + rows[0].offset));
}

// Enemy 1 meets all the conditions and each other id fails exactly one, so a condition that stops
// being checked shows up as an extra id.
TEST_F(RepCorrections, OnlyIndexedNetLocalEnemiesWithAPositionKnownToTheView) {
    call("set_tick", 70);
    enemy(1, Vector2(0, 0));
    enemy(2, Vector2(NAN, 0)); // no position
    enemy(3, Vector2(1, 1));
    core->record_for_id(3).net_local = false;
    enemy(4, Vector2(2, 2));
    kv.erase(String("e4")); // the view does not hold it
    ids.push_back(99);      // no record
    EXPECT_EQ(ids_of(corrections(0, Vector2(INF, INF), 32)), std::vector<int32_t>{1});
}

TEST_F(RepCorrections, NoHeroMeansNothingIsFarAndNonFiniteCoordinatesStayInBounds) {
    call("set_tick", 70);
    enemy(1, Vector2(5000, 5000));
    // Unlike a NaN in x, which marks a record without a position, a NaN in y does not exclude the
    // enemy; it is sent with 0 for y.
    enemy(2, Vector2(0, NAN));
    enemy(3, Vector2(-20000, INF));
    enemy(4, Vector2(0, 0));
    corrected_ago(0, 4, 1);
    // With no hero, every enemy is near and weighs 100 for the distance; 1 and 2 tie and keep their order.
    PackedInt32Array pairs = corrections(0, Vector2(INF, INF), 32, 1, 1000000);
    EXPECT_EQ(ids_of(pairs), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(pairs[3], 0) << "a NaN coordinate packs as 0";
    // Index 5 is the position of id 3: x of -20000 stops at -32768 and the infinite y at 32767.
    EXPECT_EQ(pairs[5], int32_t(0x7fff8000u));

    // With a hero, a NaN distance sorts after every number, and an infinite one just before.
    core->view_corrections.clear();
    pairs = corrections(0, Vector2(0, 0), 32, 1, 1);
    EXPECT_EQ(ids_of(pairs), (std::vector<int32_t>{4, 1, 3, 2}));
}

TEST_F(RepCorrections, MaxNCapsTheResultAndOnlyTheSentAge) {
    call("set_tick", 70);
    for (int32_t id = 1; id <= 5; ++id) enemy(id, Vector2(float(id), 0));
    EXPECT_TRUE(corrections(1, Vector2(), 0).is_empty());
    EXPECT_TRUE(corrections(1, Vector2(), -5).is_empty());
    EXPECT_FALSE(core->view_corrections.count(1)) << "max_n 0 makes no ages map";

    // The closest three win. The two cut off by the cap get no age, or they would seem corrected
    // and wait a whole interval for nothing.
    const PackedInt32Array pairs = corrections(1, Vector2(), 3);
    ASSERT_EQ(pairs.size(), 6);
    EXPECT_EQ(ids_of(pairs), (std::vector<int32_t>{1, 2, 3}));
    const auto &ages = core->view_corrections[1];
    EXPECT_EQ(ages.size(), 3u);
    for (int64_t id : {1, 2, 3}) EXPECT_EQ(ages.at(id), 70);

    // The next call sends the two that waited, and none of the three corrected now.
    EXPECT_EQ(ids_of(corrections(1, Vector2(), 3)), (std::vector<int32_t>{4, 5}));
}

TEST_F(RepCorrections, AgesArePrunedEvery64TicksAndResetPerView) {
    call("set_tick", 127);
    enemy(1, Vector2());
    enemy(2, Vector2());
    corrected_ago(0, 2, 1);
    corrected_ago(0, 7, 1); // an enemy without a record
    corrected_ago(5, 2, 1);
    // With no ids nothing is sent, so a change in the size of the map can only come from pruning.
    ids = PackedInt32Array();
    corrections(0, Vector2(), 32);
    EXPECT_EQ(core->view_corrections[0].size(), 2u) << "kept between multiples of 64";
    // 128 is a multiple of 64, 127 is not. Pruning asks whether a record exists, not whether the
    // id was passed.
    call("set_tick", 128);
    corrections(0, Vector2(), 32);
    EXPECT_EQ(core->view_corrections[0].size(), 1u) << "the record of 7 is gone";

    // Absent from ids is not gone: 2 stays. After a reset, every enemy counts as never corrected.
    ids.push_back(1);
    ids.push_back(2);
    // View 5 corrected id 2 at tick 126; a wait of 2 is short of the near interval of 10, so id 1
    // goes alone. The reset then drops both ages of this view.
    EXPECT_EQ(ids_of(corrections(5, Vector2(), 32)), std::vector<int32_t>{1});
    call("corr_reset", 5);
    EXPECT_FALSE(core->view_corrections.count(5));
    EXPECT_EQ(ids_of(corrections(5, Vector2(), 32)), (std::vector<int32_t>{1, 2}));
    call("clear");
    EXPECT_TRUE(core->view_corrections.empty());
}

TEST_F(RepCorrections, ExtremeTicksSaturateTheAge) {
    call("set_tick", INT64_MAX);
    enemy(1, Vector2());
    // The true difference does not fit 64 bits and would wrap to -1, which is below the interval
    // of INT32_MAX and would never be due.
    core->view_corrections[0][1] = INT64_MIN;
    EXPECT_EQ(corrections(0, Vector2(), 32, INT32_MAX, 0).size(), 2) << "the longest wait, not a wrapped one";
    call("set_tick", INT64_MIN);
    core->view_corrections[0][1] = INT64_MAX;
    // The reverse case would wrap to 1 and pass the interval of INT32_MIN; held at the lowest
    // value it stays below it.
    EXPECT_TRUE(corrections(0, Vector2(), 32, INT32_MIN, 0).is_empty()) << "corrected after now: no wait";
}

TEST_F(RepCorrections, CorrectionsLandOnThePeersCopiesWithinAQuarterPixel) {
    // The sending peer scans its enemies and corrects a view; the receiving peer's copies share the network
    // ids and apply the pairs through the enemies' correction hook.
    const Vector2 positions[] = {Vector2(10.3f, -7.6f), Vector2(-0.125f, 0.375f), Vector2(8191.7f, -8191.9f),
                                 Vector2(9000, -12000), Vector2(123.456f, 654.321f)};
    auto local_enemy = [](int64_t p_net_id, Vector2 p_pos) {
        Variant ref = kit::make("EnemyRef");
        kit::set(ref, "def", dict({{"ai", "chase"}}));
        kit::set(ref, "net_id", p_net_id);
        kit::set(ref, "pos", p_pos);
        return ref;
    };
    // The arrays hold on to the enemies, since the calls below pass plain handles and ids that
    // keep nothing alive.
    Array hosts, copies;
    PackedInt32Array handles, net_ids;
    PackedInt64Array keys;
    for (int32_t i = 0; i < int32_t(std::size(positions)); ++i) {
        const Variant host = local_enemy(40 + i, positions[i]);
        hosts.push_back(host);
        handles.push_back(int32_t(int64_t(kit::get(host, "handle"))));
        keys.push_back(40 + i);
        net_ids.push_back(40 + i);
        // Starts away from all the target positions, so a copy that is not corrected fails the
        // comparison.
        copies.push_back(local_enemy(40 + i, Vector2(-3, -3)));
        kv[String("e") + String::num_int64(40 + i)] = 0;
    }
    call("set_sync_events", true);
    call("set_tick", 1);
    // The scan must come before corrections: it is what carries the hosts' positions from the
    // enemy store into the records that corrections reads.
    call("scan_enemies_store", handles, keys, 0.0, 0.05, enemy_store().defaults_dict());
    const PackedInt32Array pairs = call("corrections", 0, net_ids, kv, Vector2(INF, INF), 32, 0, 0);
    ASSERT_EQ(pairs.size(), 2 * int64_t(std::size(positions)));

    // Only the copies take part: the hosts have the same network ids.
    const Variant sim = kit::make("SimEnemies");
    EXPECT_EQ(int64_t(kit::call(sim, "net_correct", copies, pairs, 0.0)), int64_t(std::size(positions)));
    for (int32_t i = 0; i < int32_t(std::size(positions)); ++i) {
        SCOPED_TRACE(i);
        // The expected position is limited to what 16 bits of quarter pixels can hold, so (9000,
        // -12000) lands on (8191.75, -8192).
        const Vector2 want(std::clamp(positions[i].x, -8192.0f, 8191.75f),
                           std::clamp(positions[i].y, -8192.0f, 8191.75f));
        const Vector2 got = kit::get(copies[i], "pos");
        // Rounding to quarters is off by at most half a quarter. The bound is reached: -0.125
        // packs as -1 and comes back as -0.25, so the comparison has to allow equality.
        EXPECT_LE(std::abs(got.x - want.x), 0.125f);
        EXPECT_LE(std::abs(got.y - want.y), 0.125f);
    }
}

} // namespace
