/*
 * Drives the zone counters from both ends: ProfZoneScope objects record entries in C++, and the
 * static calls enable and take of NProfApi switch the counters and read them back. A take gives a
 * dictionary from zone name to a pair, time first and entry count second, and leaves the counters
 * at zero. The on flag and the counters are oskel globals that outlast a test, so the fixture
 * switches the zones off before and after each one.
 */
#include "frame/prof_zones.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace godot;
using oskel::ProfZoneScope;

// The names are matched to the keys of a take by index, so a new zone needs its entry at the same
// place here, and both uses of 15 in the first test have to grow with it.
const char *const ZONE_NAMES[] = {"res_ground", "res_top",    "res_glow", "part_draw", "part_update",
                                  "rec_emit",   "inst_flush", "sb_emit",  "fxi_draw",  "kit_draw",
                                  "ars_draw",   "zone_draw",  "gun_draw", "fxd_draw",  "rec_span"};

class ProfZonesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        // Besides switching the zones off this zeroes the counters, so entries left by an earlier
        // test cannot reach the first take.
        enable(false);
    }
    void TearDown() override { enable(false); }

    static void enable(bool p_on) { kit::call_static("NProfApi", "enable", p_on); }
    static Dictionary take() { return kit::call_static("NProfApi", "take"); }
    static Array entry(const Dictionary &p_taken, const char *p_zone) { return p_taken[String(p_zone)]; }
};

TEST_F(ProfZonesTest, TakeListsAllFifteenZonesInTableOrder) {
    enable(true);
    const Dictionary taken = take();
    const Array keys = taken.keys();
    ASSERT_EQ(keys.size(), 15);
    for (int zone = 0; zone < 15; zone++) {
        SCOPED_TRACE(ZONE_NAMES[zone]);
        EXPECT_EQ(keys[zone].get_type(), Variant::STRING);
        EXPECT_EQ(String(keys[zone]), String(ZONE_NAMES[zone]));
        const Array value = taken[keys[zone]];
        ASSERT_EQ(value.size(), 2);
        EXPECT_EQ(value[0].get_type(), Variant::FLOAT);
        EXPECT_EQ(double(value[0]), 0.0);
        EXPECT_EQ(value[1].get_type(), Variant::INT);
        EXPECT_EQ(int64_t(value[1]), 0);
    }
}

TEST_F(ProfZonesTest, ZoneAccumulatesEntriesAndTimeUntilTaken) {
    enable(true);
    for (int k = 0; k < 3; k++) {
        // The scope ends with the loop body, after the sleep, so each pass is one finished entry
        // that contains the whole sleep.
        ProfZoneScope zone(oskel::PROF_ZONE_GUN_DRAW);
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    const Dictionary first = take();
    const Array gun = entry(first, "gun_draw");
    EXPECT_EQ(int64_t(gun[1]), 3);
    EXPECT_GE(double(gun[0]), 2.1); // each entry slept at least 0.7 ms
    EXPECT_EQ(int64_t(entry(first, "rec_emit")[1]), 0);

    const Array again = entry(take(), "gun_draw");
    EXPECT_EQ(double(again[0]), 0.0);
    EXPECT_EQ(int64_t(again[1]), 0);

    // Taking leaves the zones on.
    { ProfZoneScope zone(oskel::PROF_ZONE_GUN_DRAW); }
    EXPECT_EQ(int64_t(entry(take(), "gun_draw")[1]), 1);
}

TEST_F(ProfZonesTest, AnEntryCountsWhenTheZonesWereOnAsItBegan) {
    enable(true);
    // An optional lets the test end each scope with reset() at a chosen moment, here after the
    // flag has changed under it.
    std::optional<ProfZoneScope> began_on;
    began_on.emplace(oskel::PROF_ZONE_SB_EMIT);
    enable(false);
    std::optional<ProfZoneScope> began_off;
    began_off.emplace(oskel::PROF_ZONE_INST_FLUSH);
    enable(true);
    began_on.reset();
    began_off.reset();
    const Dictionary taken = take();
    // The sb_emit scope began with the zones on and counts although they went off and on again
    // before it ended. The inst_flush scope ended with them on but began with them off, so it
    // stays at 0.
    EXPECT_EQ(int64_t(entry(taken, "sb_emit")[1]), 1);
    EXPECT_EQ(int64_t(entry(taken, "inst_flush")[1]), 0);
}

TEST_F(ProfZonesTest, EnableZeroesTheCountersEitherWay) {
    for (bool second : {true, false}) {
        SCOPED_TRACE(second);
        enable(true);
        { ProfZoneScope zone(oskel::PROF_ZONE_PART_DRAW); }
        enable(second);
        EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_PART_DRAW], 0u);
        EXPECT_EQ(oskel::prof_zone_ns[oskel::PROF_ZONE_PART_DRAW], 0u);
        EXPECT_EQ(oskel::prof_zones_enabled, second);
    }
    { ProfZoneScope zone(oskel::PROF_ZONE_PART_DRAW); }
    // The last pass of the loop left the zones off, so the scope just above adds nothing.
    EXPECT_EQ(int64_t(entry(take(), "part_draw")[1]), 0);
}

TEST_F(ProfZonesTest, SampleTakeLeavesTheZonesAlone) {
    enable(true);
    { ProfZoneScope zone(oskel::PROF_ZONE_FXI_DRAW); }
    kit::call_static("NProfApi", "sample_take");
    EXPECT_TRUE(oskel::prof_zones_enabled);
    EXPECT_EQ(int64_t(entry(take(), "fxi_draw")[1]), 1);
}

} // namespace
