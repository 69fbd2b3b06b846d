// Co-op ownership and position correction as scripts call them: which enemies a client simulates itself,
// and how the host's packed positions snap them or leave a residual error.

#include "enemy_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace godot;
using namespace oskel;
using enemytest::ints;

namespace {

// The host's packing: each coordinate x 4, rounded and clamped to 16 bits; x low, y high.
int32_t pack(double p_x, double p_y) {
    // Turns one coordinate into its 16-bit half of the word. For pack(10.25, -3.5), x becomes 41
    // (0x0029) and y becomes -14 (0xFFF2), which together give 0xFFF20029.
    auto quarter = [](double p_v) {
        // Clamping comes before the cast because converting a double outside the range of int16_t
        // is undefined.
        const double q = std::min(32767.0, std::max(-32768.0, std::round(p_v * 4.0)));
        // Going through uint16_t keeps a negative value to its low 16 bits; widened directly, its
        // sign bits would overwrite the other coordinate.
        return uint32_t(uint16_t(int16_t(q)));
    };
    return int32_t(quarter(p_x) | (quarter(p_y) << 16));
}

// Adds ready-made refs and two readers to the shared fixture. Positions are read through the ref,
// as a script would, while the residual error comes from the store's net_err column at the ref's
// handle.
class NetCorrectTest : public enemytest::SimEnemiesTest {
public:
    using SimEnemiesTest::call;

    // A ref to an enemy that a client simulates itself: a basic chaser at rest.
    Variant local_enemy(int64_t p_net_id, Vector2 p_pos) {
        Variant ref = kit::make("EnemyRef");
        Dictionary def;
        // The behaviour matters: a slot with none is not simulated locally, so net_correct would
        // pass it over.
        def["ai"] = "chase";
        kit::set(ref, "def", def);
        kit::set(ref, "net_id", p_net_id);
        kit::set(ref, "pos", p_pos);
        return ref;
    }
    static Vector2 pos(const Variant &p_ref) { return kit::get(p_ref, "pos"); }
    Vector2 err(const Variant &p_ref) { return store().net_err[size_t(int64_t(kit::get(p_ref, "handle")))]; }
};

// The rule reads the slot's columns; rows set them directly.
struct LocalCase {
    const char *name;
    // Only a swarm above 0 means membership. In the table ai 1, 2 and 4 are basic kinds, 16, 30
    // and 60 are named kinds, and 0, 15 and 61 are neither.
    int32_t swarm, ai;
    uint32_t flags;
    int32_t motion;
    bool local;
};

// The rows fix the order of the rule. Swarm membership decides first and overrides flags, kind and
// motion. A named kind is local unless it has the boss, raid, part, steady or goal bit, and elite,
// biome or an unknown motion does not stop it. A basic kind is stricter in that respect: elite,
// biome or MOTION_OTHER makes it not local.
TEST_F(NetCorrectTest, LocalSimulationRuleTable) {
    using namespace EnemyFlags;
    // clang-format off
    const std::vector<LocalCase> cases = {
        {"swarm member, whatever its flags and kind", 1,  0,  BOSS | RAID | GOAL, MOTION_OTHER, true},
        {"negative swarm is no swarm",                -1, 0,  0,                  MOTION_NONE,  false},
        {"named kind with the elite bit",             0,  16, ELITE | BIOME,      MOTION_OTHER, true},
        {"named kind with the boss bit",              0,  16, BOSS,               MOTION_NONE,  false},
        {"named kind 60 with the raid bit",           0,  60, RAID,               MOTION_NONE,  false},
        {"named kind with the part bit",              0,  30, PART,               MOTION_NONE,  false},
        {"named kind with the steady bit",            0,  30, STEADY,             MOTION_NONE,  false},
        {"named kind with the goal bit",              0,  30, GOAL,               MOTION_NONE,  false},
        {"basic chaser",                              0,  1,  0,                  MOTION_NONE,  true},
        {"basic ranged in a motion state",            0,  4,  HIDDEN | FLY,       MOTION_AIR,   true},
        {"basic chaser with the elite bit",           0,  1,  ELITE,              MOTION_NONE,  false},
        {"basic chaser with the biome bit",           0,  1,  BIOME,              MOTION_NONE,  false},
        {"basic chaser in an unknown state",          0,  1,  0,                  MOTION_OTHER, false},
        {"the dead bit is not tested",                0,  2,  DEAD,               MOTION_NONE,  true},
        {"no behaviour",                              0,  0,  0,                  MOTION_NONE,  false},
        {"between the basic and named kinds",         0,  15, 0,                  MOTION_NONE,  false},
        {"beyond the named kinds",                    0,  61, 0,                  MOTION_NONE,  false},
    };
    // clang-format on
    for (const LocalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own allocation and frees it at the end, so no column value carries
        // over into the next row.
        const int32_t h = alloc();
        const size_t s = size_t(h);
        store().swarm[s] = c.swarm;
        store().ai[s] = c.ai;
        store().flags[s] = c.flags;
        store().motion[s] = c.motion;
        // Called on the class without an object, since net_local is bound as static.
        EXPECT_EQ(bool(kit::call_static("SimEnemies", "net_local", h)), c.local);
        EXPECT_EQ(bool(call("net_local", h)), c.local) << "also through an instance";
        call("free_handle", h);
    }
}

TEST_F(NetCorrectTest, OnlyLiveSlotsAboveTheReservedOnesAreLocal) {
    // The reserved slots are never local, even holding a swarm member's data.
    store().swarm[ENEMY_READ_SINK] = 1;
    store().swarm[ENEMY_WRITE_SINK] = 1;
    const int32_t freed = alloc();
    // Set while the slot is live, when it would qualify as local; after the free it must not.
    store().swarm[size_t(freed)] = 1;
    call("free_handle", freed);
    const int64_t capacity = call("capacity");
    // 1 << 40 cut to 32 bits would land on slot 0, and capacity is the first index past the end.
    for (int64_t h : {int64_t(0), int64_t(1), int64_t(-1), int64_t(freed), capacity, int64_t(1) << 40}) {
        SCOPED_TRACE(h);
        EXPECT_FALSE(bool(kit::call_static("SimEnemies", "net_local", h)));
    }
    // The store is shared by every SimEnemies object, so the reserved slots are put back for the
    // tests that follow.
    store().swarm[ENEMY_READ_SINK] = 0;
    store().swarm[ENEMY_WRITE_SINK] = 0;
}

TEST_F(NetCorrectTest, NetLocalRefAppliesTheRuleToTheSlotOfARef) {
    Variant ref = local_enemy(3, Vector2());
    EXPECT_TRUE(bool(call("net_local_ref", ref)));
    // A basic chaser stops being local once it is elite, as in the rule table, so the answer
    // follows the slot's current state.
    kit::set(ref, "elite", true);
    EXPECT_FALSE(bool(call("net_local_ref", ref)));

    // No generation test: a stale ref answers for whatever enemy now lives in its slot.
    Variant stale = kit::make("EnemyRef");
    const int64_t h = kit::get(stale, "handle");
    call("free_handle", h);
    // The rest depends on the freed slot being handed out again at once; with another handle the
    // stale ref would not point at the new enemy.
    ASSERT_EQ(alloc(), h);
    store().swarm[size_t(h)] = 1;
    EXPECT_TRUE(bool(call("net_local_ref", stale)));
    call("free_handle", h);
    // With the slot free again the same ref answers false: liveness is tested even though the
    // generation is not.
    EXPECT_FALSE(bool(call("net_local_ref", stale)));

    EXPECT_FALSE(bool(call("net_local_ref", Variant())));
    EXPECT_FALSE(bool(call("net_local_ref", se))) << "an object that is no EnemyRef";
}

TEST_F(NetCorrectTest, SmallErrorIsKeptAsResidualAndLargeErrorSnaps) {
    Variant near = local_enemy(7, Vector2(10, -3.5));
    // The packed array alternates net id and position word. The error is the host's position minus
    // the current one, here (0.25, 0), within the limit of 2, so the enemy stays put and the error
    // is stored. The result counts snapped enemies only, hence 0.
    EXPECT_EQ(int64_t(call("net_correct", Array::make(near), ints({7, pack(10.25, -3.5)}), 2.0)), 0);
    EXPECT_EQ(pos(near), Vector2(10, -3.5));
    EXPECT_EQ(err(near), Vector2(0.25, 0));

    // Reusing id 7 does not clash with the enemy above, because ids are matched only among the
    // enemies passed in. The error is about 10.8 long, so this one takes the host's position and
    // its residual is cleared.
    Variant far = local_enemy(7, Vector2(0, 0));
    EXPECT_EQ(int64_t(call("net_correct", Array::make(far), ints({7, pack(10.25, -3.5)}), 2.0)), 1);
    EXPECT_EQ(pos(far), Vector2(10.25, -3.5));
    EXPECT_EQ(err(far), Vector2(0, 0));

    // An error of exactly snap_px stays a residual; a negative snap_px counts by its size.
    Variant edge = local_enemy(8, Vector2(8.25, -3.5));
    // 10.25 - 8.25 is exactly 2, and quarter steps are exact in floating point, so this really
    // tests the boundary. A residual leaves the position alone, so the next two calls meet the
    // same error; only the limit of 1.5 is exceeded.
    EXPECT_EQ(int64_t(call("net_correct", Array::make(edge), ints({8, pack(10.25, -3.5)}), 2.0)), 0);
    EXPECT_EQ(err(edge), Vector2(2, 0));
    EXPECT_EQ(int64_t(call("net_correct", Array::make(edge), ints({8, pack(10.25, -3.5)}), -2.0)), 0);
    EXPECT_EQ(int64_t(call("net_correct", Array::make(edge), ints({8, pack(10.25, -3.5)}), -1.5)), 1);
    EXPECT_EQ(pos(edge), Vector2(10.25, -3.5));
}

TEST_F(NetCorrectTest, DeadHostOwnedAndUnmatchedEnemiesAreNeverCorrected) {
    Variant dead = local_enemy(7, Vector2(1, 1));
    // net_local does not look at the dead bit, so net_correct has to leave dead enemies out by
    // itself.
    kit::set(dead, "dead", true);
    Variant boss = local_enemy(8, Vector2(1, 1));
    kit::set(boss, "boss", true);
    // A net id of 0 counts as no id, even though the packed array below holds a pair for 0.
    Variant no_id = local_enemy(0, Vector2(1, 1));
    Variant freed = local_enemy(9, Vector2(1, 1));
    call("free_handle", kit::get(freed, "handle"));
    Variant other = local_enemy(10, Vector2(1, 1));

    // The number, the null and the object that is no EnemyRef must be skipped without stopping the
    // pass over the array.
    const Array enemies = Array::make(dead, boss, no_id, freed, 42, Variant(), se, other);
    // Id 11 belongs to nobody, and the closing 10 has no position word after it, so the enemy with
    // id 10 must not be corrected from it.
    const PackedInt32Array cx =
        ints({7, pack(50, 50), 8, pack(50, 50), 0, pack(50, 50), 9, pack(50, 50), 11, pack(50, 50), 10});
    // Each target lies about 69 from (1, 1) against a limit of 1, so an enemy matched by mistake
    // would snap and be counted.
    EXPECT_EQ(int64_t(call("net_correct", enemies, cx, 1.0)), 0);
    for (const Variant &ref : {dead, boss, no_id, other}) {
        EXPECT_EQ(pos(ref), Vector2(1, 1));
        EXPECT_EQ(err(ref), Vector2(0, 0));
    }
    EXPECT_EQ(int64_t(call("net_correct", Array(), cx, 1.0)), 0);
    EXPECT_EQ(int64_t(call("net_correct", enemies, PackedInt32Array(), 1.0)), 0);
    EXPECT_EQ(int64_t(call("net_correct", Array::make(other), ints({10}), 1.0)), 0) << "an unpaired id";
    EXPECT_EQ(pos(other), Vector2(1, 1));
}

TEST_F(NetCorrectTest, LaterEnemyWinsASharedIdAndEveryPairApplies) {
    Variant first = local_enemy(5, Vector2(0, 0));
    Variant second = local_enemy(5, Vector2(0, 0));
    // When two enemies carry one id, the one later in the array takes the correction and the
    // earlier one is left alone; the result is 1, not 2.
    EXPECT_EQ(int64_t(call("net_correct", Array::make(first, second), ints({5, pack(40, 0)}), 1.0)), 1);
    EXPECT_EQ(pos(first), Vector2(0, 0));
    EXPECT_EQ(pos(second), Vector2(40, 0));

    // One id in two pairs: corrected once per pair, in array order.
    EXPECT_EQ(int64_t(call("net_correct", Array::make(second), ints({5, pack(0, 0), 5, pack(0.5, 0)}), 1.0)),
              1);
    // The first pair is 40 away and snaps the enemy to (0, 0). The second is then measured from
    // there, finds 0.5, within the limit of 1, and leaves it as the residual.
    EXPECT_EQ(pos(second), Vector2(0, 0));
    EXPECT_EQ(err(second), Vector2(0.5, 0));
}

TEST_F(NetCorrectTest, PackedWordDecodesSignedQuarterPixels) {
    struct Word {
        uint32_t bits;
        Vector2 decoded;
    };
    // Each half is a signed 16-bit number divided by 4: 0xFFFF is -1, so -0.25; 0x8000 is -32768,
    // so -8192; 0x7FFF is 32767, so 8191.75. The words mix signs to show that one half does not
    // leak into the other.
    const std::vector<Word> words = {
        {0x8000FFFFu, Vector2(-0.25f, -8192)}, // x all ones, y the sign bit alone
        {0x7FFF7FFFu, Vector2(8191.75f, 8191.75f)}, {0x00000001u, Vector2(0.25f, 0)},
        {0x00010000u, Vector2(0, 0.25f)},           {0xFFFF8000u, Vector2(-8192, -0.25f)},
    };
    for (const Word &w : words) {
        SCOPED_TRACE(w.bits);
        // 9000 is beyond the largest coordinate a word can hold, so each decoded position differs
        // from the start, and with a limit of 0 any difference snaps.
        Variant ref = local_enemy(4, Vector2(9000, 9000));
        EXPECT_EQ(int64_t(call("net_correct", Array::make(ref), ints({4, int32_t(w.bits)}), 0.0)), 1);
        EXPECT_EQ(pos(ref), w.decoded);
    }
    EXPECT_EQ(uint32_t(pack(-0.25, -8192)), 0x8000FFFFu) << "the host's packing of the same position";
}

} // namespace
