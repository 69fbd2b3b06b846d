/*
 * Exercises GunMechCore through the calls a script makes and reads its pools back through the
 * native object. An add call returns the slot it filled, or -1 when it refuses, and the tests then
 * look in that slot to see what was stored. Fixture tests share a core that already has a painter
 * and an enemy store, while the plain tests build what they need themselves. The hash tests need
 * no core at all: they compare the integer hash with a second implementation written in 64-bit
 * arithmetic.
 */
#include "gun_mech_test_kit.hpp"

#include "combat/gun_mech_rules.hpp"

#include "kit/classes.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <climits>
#include <string>

namespace {

using namespace godot;
using namespace guntest;
using oskel::GunMechCore;

// The shot is a real one, so the refused rope can only be due to the pools having no slots before
// setup.
TEST(GunMechCorePools, EverythingIsEmptyBeforeSetup) {
    kit::library();
    const Variant core = kit::make("GunMechCore");
    const Variant b = GunMechTest::shot_at(Vector2(10, 10));
    const Variant e = kit::make("EnemyRef");
    const PackedColorArray pal;
    EXPECT_EQ(int64_t(kit::call(core, "rope_add", Variant(), b, 0, pal, 0)), -1);
    EXPECT_EQ(int64_t(kit::call(core, "stuck_add", e, Vector2(), Vector2(), Vector2(), 1.0, 0, pal, 0)), -1);
    EXPECT_EQ(int64_t(kit::call(core, "vortex_add", Vector2(), 30.0, 1.0, 0, pal, 0)), -1);
    EXPECT_EQ(int64_t(kit::call(core, "tornado_add", Vector2(), 22.0, 1.0, 0.3, 50.0, 40.0, false, pal, 0)),
              -1);
    EXPECT_FALSE(bool(kit::call(core, "busy")));
    for (const char *count : {"n_ropes", "n_stuck", "n_vort", "n_torn"})
        EXPECT_EQ(int64_t(kit::call(core, count)), 0) << count;
    EXPECT_EQ(PackedFloat32Array(kit::call(core, "step", 0.1, Vector2())).size(), 0);
    const GunMechCore *native = Object::cast_to<GunMechCore>(core.operator Object *());
    // The step above passed 0.1 s, so a zero here shows that time does not run before setup
    // either.
    EXPECT_EQ(native->get_clock(), 0.0);
    EXPECT_TRUE(native->validate());
}

TEST_F(GunMechTest, SetupSizesThePoolsAndFullPoolsRefuse) {
    EXPECT_EQ(core_native().rope_pool().size(), 28u);
    EXPECT_EQ(core_native().stuck_pool().size(), 18u);
    EXPECT_EQ(core_native().vortex_pool().size(), 5u);
    EXPECT_EQ(core_native().tornado_pool().size(), 8u);
    EXPECT_NE(core_native().painter(), nullptr);

    // Keeps every shot alive for the whole test, so that each rope has its own; a dropped shot
    // would free its slot for the next one.
    std::vector<Variant> shots;
    for (int64_t i = 0; i < 28; ++i) {
        shots.push_back(shot_at(Vector2(float(i), 0)));
        EXPECT_EQ(rope(Variant(), shots.back()), i);
    }
    // Reuses a shot that was accepted a moment ago, which leaves the full pool as the only reason
    // for -1.
    EXPECT_EQ(rope(Variant(), shots.back()), -1);
    // One host carries all eighteen charges: several charges on the same enemy are allowed and
    // each takes a slot.
    const Variant host = enemy_ref(place({Vector2(50, 50)}));
    for (int64_t i = 0; i < 18; ++i)
        EXPECT_EQ(int64_t(kit::call(core, "stuck_add", host, Vector2(), Vector2(), Vector2(), 1.0, 0,
                                    palette({}), 0)),
                  i);
    EXPECT_EQ(
        int64_t(kit::call(core, "stuck_add", host, Vector2(), Vector2(), Vector2(), 1.0, 0, palette({}), 0)),
        -1);
    // The vortex pool is left out because a full one does not refuse; it replaces, as the next
    // test shows.
    for (int64_t i = 0; i < 8; ++i) EXPECT_EQ(tornado(Vector2(), 22, 1, 0.3, 50, 40, false), i);
    EXPECT_EQ(tornado(Vector2(), 22, 1, 0.3, 50, 40, false), -1);
    EXPECT_EQ(int64_t(kit::call(core, "n_ropes")), 28);
    EXPECT_EQ(int64_t(kit::call(core, "n_stuck")), 18);
    EXPECT_EQ(int64_t(kit::call(core, "n_torn")), 8);
    EXPECT_TRUE(bool(kit::call(core, "busy")));

    // A second setup empties everything, without events.
    kit::call(core, "setup", Variant());
    EXPECT_FALSE(bool(kit::call(core, "busy")));
    // Setup takes its painter afresh each time, so a null argument drops the one the fixture had
    // passed.
    EXPECT_EQ(core_native().painter(), nullptr);
    EXPECT_TRUE(step(0.1).empty());
}

// Serials count every vortex added. The first five get 1 to 5, the sixth takes slot 0 with 6, and
// the seventh goes to slot 1, whose serial 2 is by then the lowest.
TEST_F(GunMechTest, SixthVortexReplacesTheOldestAndSerialsOutliveClear) {
    for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(vortex(Vector2(float(i), 0), 30, 1), i);
    EXPECT_EQ(vortex(Vector2(99, 0), 30, 1), 0);
    EXPECT_EQ(core_native().vortex_pool()[0].pos, Vector2(99, 0));
    EXPECT_EQ(core_native().vortex_pool()[0].serial, 6);
    EXPECT_EQ(vortex(Vector2(98, 0), 30, 1), 1);
    EXPECT_EQ(int64_t(kit::call(core, "n_vort")), 5);
    // The replaced vortexes ended silently: stepping reports only pulses of nobody.
    EXPECT_TRUE(step(0.01).empty());

    // Read after a step, so that a clear which reset the clock to zero would show. The serial
    // counter survives too: seven vortexes came before, so the next one gets 8 although it lands
    // in slot 0.
    const double clock = core_native().get_clock();
    kit::call(core, "clear");
    EXPECT_FALSE(bool(kit::call(core, "busy")));
    EXPECT_EQ(core_native().get_clock(), clock);
    EXPECT_EQ(vortex(Vector2(), 30, 1), 0);
    EXPECT_EQ(core_native().vortex_pool()[0].serial, 8);
}

TEST_F(GunMechTest, PalettesAreFilledWithWhite) {
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    struct Case {
        PackedColorArray given;
        Color expected[3];
    };
    const Case cases[] = {
        {palette({}), {white, white, white}},
        {palette({red}), {red, white, white}},
        {palette({red, green, blue, red}), {red, green, blue}},
    };
    for (const Case &c : cases) {
        // Four cases fit into five vortex slots, so no case overwrites another. A short palette is
        // padded and a fourth colour is dropped.
        const int64_t slot = kit::call(core, "vortex_add", Vector2(), 30.0, 1.0, 0, c.given, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(core_native().vortex_pool()[size_t(slot)].pal[k], c.expected[k]);
    }
}

TEST_F(GunMechTest, TornadoPosMovesOnlyActiveTornadoes) {
    EXPECT_EQ(tornado(Vector2(10, 10), 22, 1, 0.3, 50, 40, true), 0);
    // 8 is one past the last slot, -1 and INT64_MAX lie outside the range, and 1 is a valid slot
    // without a tornado. None of them may write.
    for (int64_t id : {int64_t(8), int64_t(-1), int64_t(1), INT64_MAX})
        kit::call(core, "tornado_pos", id, Vector2(5, 5));
    EXPECT_EQ(core_native().tornado_pool()[0].pos, Vector2(10, 10));
    EXPECT_EQ(core_native().tornado_pool()[1].pos, Vector2(0, 0));
    kit::call(core, "tornado_pos", 0, Vector2(5, 6));
    EXPECT_EQ(core_native().tornado_pool()[0].pos, Vector2(5, 6));
}

TEST_F(GunMechTest, EnemyOfGivesTheScriptsOwnRef) {
    const int32_t slot = place({Vector2(5, 5)});
    for (int64_t handle : {int64_t(0), int64_t(1), int64_t(-3), INT64_MAX, int64_t(store().capacity())})
        EXPECT_EQ(kit::call(core, "enemy_of", handle).get_type(), Variant::NIL) << handle;
    // Compares object identity, not contents: the script must get back the very ref that it
    // already holds.
    EXPECT_TRUE(UtilityFunctions::is_same(kit::call(core, "enemy_of", slot), enemy_ref(slot)));
}

// The two ends have different rules. End B must be a shot or the rope is refused, while end A may
// be missing or something else.
TEST_F(GunMechTest, RopeEndsAreShots) {
    const Variant a = shot_at(Vector2(1, 1)), b = shot_at(Vector2(2, 2));
    const Variant foe = kit::make("EnemyRef");
    EXPECT_EQ(rope(a, Variant()), -1);
    EXPECT_EQ(rope(a, foe), -1);
    EXPECT_EQ(rope(a, kit::make("FxDraw")), -1);
    // Anything but a shot at end A ties it to the hero centre.
    for (const Variant &end_a : {Variant(), foe}) {
        const int64_t slot = rope(end_a, b);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(core_native().rope_pool()[size_t(slot)].a_slot, 0);
    }
    const int64_t tied = rope(a, b);
    const oskel::GunRope &r = core_native().rope_pool()[size_t(tied)];
    EXPECT_EQ(r.a_slot, shottest::handle_of(a));
    EXPECT_EQ(r.b_slot, shottest::handle_of(b));
    // The tick counts down to the next scan. It starts at 0.05 s, shorter than the 0.16 s that
    // later scans set.
    EXPECT_EQ(r.tick, 0.05f);
    EXPECT_EQ(r.hit_count, 0);
}

// Pins the names, the argument names and their order as scripts see them. With no default values,
// a script has to pass every argument.
TEST(GunMechCoreBinding, MethodTable) {
    kit::library();
    struct Row {
        const char *name;
        std::vector<std::string> args;
    };
    const std::vector<Row> table = {
        {"setup", {"fx"}},
        {"clear", {}},
        {"busy", {}},
        {"n_ropes", {}},
        {"n_stuck", {}},
        {"n_vort", {}},
        {"n_torn", {}},
        {"rope_add", {"a", "b", "el", "pal", "seed"}},
        {"stuck_add", {"enemy", "pos", "off", "dir", "fuse", "el", "pal", "seed"}},
        {"vortex_add", {"pos", "r", "secs", "el", "pal", "seed"}},
        {"tornado_add", {"pos", "r", "secs", "every", "pull", "speed", "still", "pal", "seed"}},
        {"tornado_pos", {"id", "pos"}},
        {"step", {"dt", "hc"}},
        {"draw", {"ci", "pass", "hc"}},
        {"enemy_of", {"handle"}},
    };
    const std::vector<kit::MethodRow> methods = kit::methods_of("GunMechCore");
    // Must stop the test on a mismatch, since the loop indexes both lists by the same counter.
    ASSERT_EQ(methods.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(methods[i].name, table[i].name);
        EXPECT_EQ(methods[i].arg_names, table[i].args) << table[i].name;
        EXPECT_TRUE(methods[i].default_values.empty()) << table[i].name;
    }
    EXPECT_TRUE(methods.back().is_const);
}

// The hash as its formula reads, in exact 64-bit integers: no input here can overflow it.
int64_t reference_hash16(int64_t p_n) {
    // The mask leaves 31 bits, so u is non-negative even for a negative input. Inputs here reach
    // at most 2^32 in size and the factor is below 2^29, so the first product stays within 2^61;
    // the second stays below 2^62.
    const int64_t u = (p_n * 374761393 + 668265263) & 0x7FFFFFFF;
    return ((u ^ (u >> 13)) * 1274126177) & 0xFFFF;
}

TEST(GunHash16, MatchesTheExactFormula) {
    // Fixed results guard against the hash and the reference sharing one mistake.
    EXPECT_EQ(oskel::gun_hash16(0), 24712);
    EXPECT_EQ(oskel::gun_hash16(1), 36730);
    EXPECT_EQ(oskel::gun_hash16(-1), 62026);
    for (int32_t n : {INT32_MAX, INT32_MIN, 123456789, -987654321, 65535})
        EXPECT_EQ(oskel::gun_hash16(n), reference_hash16(n)) << n;
    // A sum that overflows int32 wraps to an input with the exact sum's hash.
    const std::pair<int32_t, int32_t> sums[] = {
        {INT32_MAX, 1}, {INT32_MIN, -1}, {INT32_MAX, INT32_MAX}, {7, 9}};
    // A wrapped sum differs from the exact one by a multiple of 2^32, which the 31-bit mask
    // removes. INT32_MAX + 1 wraps to INT32_MIN, for example, and both hash alike.
    for (const auto &[a, b] : sums)
        EXPECT_EQ(oskel::gun_hash16(oskel::gun_hash_input(a, b)), reference_hash16(int64_t(a) + int64_t(b)))
            << a << " + " << b;
}

TEST_F(GunMechTest, ExtremeSeedsAndTimesWanderWithoutOverflow) {
    // Under the sanitizers: the wander hash input of a long-lived core with extreme seeds, and NaN time.
    tornado(Vector2(100, 100), 22, 1e30, 0.3, 50, 40, false, INT32_MAX);
    tornado(Vector2(100, 100), 22, 1e30, 0.3, 50, 40, false, INT32_MIN);
    tornado(Vector2(100, 100), 22, 1e30, 0.3, 50, 40, false, INT64_MAX);
    // The tornadoes live 1e30 s, so all three outlast even the longest step and each must still
    // report its move.
    for (double dt : {5.0, 1e10, 1e12})
        EXPECT_EQ(of_kind(step(dt), oskel::GunMechEvent::TORNADO_MOVED).size(), 3u);
    step(std::nan(""));
    // The INT64_MAX seed is held at the int32 limit; plain truncation would have made it -1.
    EXPECT_EQ(core_native().tornado_pool()[2].seed, INT32_MAX);
}

} // namespace
