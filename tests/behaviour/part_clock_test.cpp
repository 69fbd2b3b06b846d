// PartClock as the scripts drive it: timers defined once, ticked every frame with the worn bytes and the
// context bits, each reporting its index when it runs out.

#include "behaviour/part_clock.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Drives a PartClock by method name, as a script would, and reads the outcome from the native
// object behind the same Variant. The small builders turn literal lists into packed arrays for
// define and tick; define sets up the timers, tick advances them and returns the indices that ran
// out, and reset puts the countdowns back. The fixture makes a new clock for each test and
// validates it after define and tick, so tests can redefine it freely but must define timers
// before ticking has anything to report.
PackedFloat32Array floats(std::initializer_list<float> p_items) {
    PackedFloat32Array a;
    for (float item : p_items) a.push_back(item);
    return a;
}

PackedInt32Array ints(std::initializer_list<int32_t> p_items) {
    PackedInt32Array a;
    for (int32_t item : p_items) a.push_back(item);
    return a;
}

PackedByteArray bytes(std::initializer_list<uint8_t> p_items) {
    PackedByteArray a;
    for (uint8_t item : p_items) a.push_back(item);
    return a;
}

class PartClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        clock = kit::make("PartClock");
        // Stops the test here if the cast fails, as the helpers below dereference native() without
        // checking it.
        ASSERT_NE(native(), nullptr);
    }
    void TearDown() override { EXPECT_TRUE(native()->validate()); }

    // Gives access to countdowns, parts and needs for checking. The pointer is taken from clock on
    // each call and isn't owned by the caller.
    oskel::PartClock *native() { return Object::cast_to<oskel::PartClock>(static_cast<Object *>(clock)); }

    void define(const PackedFloat32Array &p_periods, const PackedInt32Array &p_parts,
                const PackedInt32Array &p_needs) {
        kit::call(clock, "define", p_periods, p_parts, p_needs);
        EXPECT_TRUE(native()->validate());
    }

    // Copies the returned indices into a vector, which gtest can compare with a literal list and
    // print on failure.
    std::vector<int32_t> tick(double p_dt, const PackedByteArray &p_worn, int64_t p_ctx) {
        const PackedInt32Array ran = kit::call(clock, "tick", p_dt, p_worn, p_ctx);
        EXPECT_TRUE(native()->validate());
        return std::vector<int32_t>(ran.ptr(), ran.ptr() + ran.size());
    }

    // Reads the time left on each timer in index order without advancing any of them.
    std::vector<float> countdowns() {
        std::vector<float> left;
        for (int32_t i = 0; i < native()->timer_count(); i++) left.push_back(native()->countdown(i));
        return left;
    }

    Variant clock;
};

TEST_F(PartClockTest, DefineTakesPartsAndNeedsWhereGivenAndZeroElsewhere) {
    struct Case {
        const char *label;
        PackedFloat32Array periods;
        PackedInt32Array parts, needs;
        std::vector<int32_t> want_parts, want_needs;
    };
    // The number of periods alone sets the number of timers. One period with three parts makes one
    // timer, and two periods with one part give timer 1 part 0.
    const Case cases[] = {
        {"parts short, no needs", floats({1.0f, 0.5f}), ints({0}), ints({}), {0, 0}, {0, 0}},
        {"both given", floats({1.0f, 0.5f}), ints({3, 1}), ints({6, -2}), {3, 1}, {6, -2}},
        {"extra elements ignored", floats({2.0f}), ints({4, 5, 6}), ints({1, 2}), {4}, {1}},
        {"no periods", floats({}), ints({1, 2}), ints({3}), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The same clock is redefined for each case, so timers left over from a longer earlier
        // case would show up in the lists below.
        define(c.periods, c.parts, c.needs);
        std::vector<int32_t> parts, needs;
        std::vector<float> periods;
        for (int32_t i = 0; i < native()->timer_count(); i++) {
            parts.push_back(native()->part_of(i));
            needs.push_back(native()->needs_of(i));
        }
        EXPECT_EQ(parts, c.want_parts);
        EXPECT_EQ(needs, c.want_needs);
        // Every countdown starts at its period.
        EXPECT_EQ(countdowns(), std::vector<float>(c.periods.ptr(), c.periods.ptr() + c.periods.size()));
    }
}

TEST_F(PartClockTest, RunningOutRestartsAWholePeriodAndDropsTheOvershoot) {
    define(floats({0.5f}), ints({0}), ints({0}));
    EXPECT_EQ(tick(0.2, bytes({1}), 0), std::vector<int32_t>{});
    EXPECT_FLOAT_EQ(native()->countdown(0), 0.3f);
    // 0.3 - 0.6 is 0.3 past the end. Carrying that over would leave 0.2, but the timer starts
    // again at its whole period of 0.5.
    EXPECT_EQ(tick(0.6, bytes({1}), 0), std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(native()->countdown(0), 0.5f) << "not 0.2 and not 0.4";
    EXPECT_EQ(tick(0.5, bytes({1}), 0), std::vector<int32_t>{0}) << "exactly reaching 0 runs out";
}

// A timer of period 1 ticked by 0.25 either runs (countdown 0.75) or stands still (countdown 1).
TEST_F(PartClockTest, ATimerRunsOnlyWhileItsPartIsWornAndTheContextHoldsItsNeeds) {
    struct Case {
        const char *label;
        int32_t part, needs;
        PackedByteArray worn;
        int64_t ctx;
        bool runs;
    };
    // A timer needs every bit of its mask in the context: needs 6 with context 4 lacks the bit of
    // value 2 and stands still. Its part is an index into the worn bytes, and an index outside
    // them, negative or too large, counts as not worn.
    const Case cases[] = {
        {"needs 6, ctx 7", 0, 6, bytes({1}), 7, true},
        {"needs 6, ctx 6", 0, 6, bytes({1}), 6, true},
        {"needs 6, ctx 4", 0, 6, bytes({1}), 4, false},
        {"needs 0, ctx 0", 0, 0, bytes({1}), 0, true},
        {"needs 6, ctx with bits above 31", 0, 6, bytes({1}), (int64_t(1) << 40) | 6, true},
        // Widened with its sign: a negative need asks for every bit above 31 as well.
        {"needs -1, ctx of 32 bits", 0, -1, bytes({1}), 0xffffffffll, false},
        {"needs -1, ctx -1", 0, -1, bytes({1}), -1, true},
        {"needs INT32_MIN, ctx bit 31 only", 0, INT32_MIN, bytes({1}), 0x80000000ll, false},
        {"needs INT32_MIN, ctx from bit 31 up", 0, INT32_MIN, bytes({1}), ~int64_t(0x7fffffff), true},
        {"any nonzero byte is worn", 2, 0, bytes({0, 0, 255}), 0, true},
        {"part not worn", 1, 0, bytes({1, 0}), 0, false},
        {"empty worn", 0, 0, bytes({}), 0, false},
        {"worn shorter than the part", 2, 0, bytes({1, 1}), 0, false},
        {"negative part", -1, 0, bytes({1, 1}), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Defining again puts the countdown back to 1, so each case sees the effect of exactly one
        // tick.
        define(floats({1.0f}), ints({c.part}), ints({c.needs}));
        tick(0.25, c.worn, c.ctx);
        // 1, 0.25 and 0.75 are exact in binary, so plain equality is enough.
        EXPECT_EQ(native()->countdown(0), c.runs ? 0.75f : 1.0f);
    }
}

TEST_F(PartClockTest, APeriodOfZeroOrLessReportsInEveryCallInWhichItRuns) {
    // Timers 0 and 1 restart at 0 and -1, so any further tick finds them run out again. Timer 2,
    // with period 10, stays silent and shows that the reports come from the period and not from
    // the tick.
    define(floats({0.0f, -1.0f, 10.0f}), ints({0, 1, 0}), ints({}));
    for (int call = 0; call < 3; call++) {
        SCOPED_TRACE(call);
        EXPECT_EQ(tick(0.016, bytes({1, 1}), 0), (std::vector<int32_t>{0, 1}));
    }
    // Timer 1 is past its end the whole time, yet without its part it isn't looked at and reports
    // nothing.
    EXPECT_EQ(tick(0.016, bytes({1, 0}), 0), std::vector<int32_t>{0}) << "timer 1's part is off";
}

TEST_F(PartClockTest, ReportsComeInAscendingOrderEachTimerAtMostOnce) {
    define(floats({0.1f, 0.5f, 0.05f, 2.0f, 0.3f}), ints({0, 0, 0, 0, 1}), ints({}));
    // Timer 2 ends first in time, and its 0.05 fits into the tick twenty times, but the result is
    // ordered by index and names it once. Timer 3 still has 1.0 left.
    EXPECT_EQ(tick(1.0, bytes({1, 1}), 0), (std::vector<int32_t>{0, 1, 2, 4}));
    // A huge step must not cause a loop over missed periods or leave a huge negative remainder;
    // the countdowns checked next are whole periods again.
    EXPECT_EQ(tick(1e30, bytes({1, 1}), 0), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(countdowns(), (std::vector<float>{0.1f, 0.5f, 0.05f, 2.0f, 0.3f}));
}

TEST_F(PartClockTest, ResetRestartsEveryCountdownAndDefineReplacesTheTimers) {
    define(floats({1.0f, 2.0f, 4.0f}), ints({0, 0, 1}), ints({}));
    // Leaves 0.25, 1.25 and 3.25.
    tick(0.75, bytes({1, 1}), 0);
    // With part 1 off, timer 2 keeps its 3.25. Timer 0 goes to -0.25 and restarts at 1, and timer
    // 1 drops to 0.75.
    tick(0.5, bytes({1, 0}), 0);
    EXPECT_EQ(countdowns(), (std::vector<float>{1.0f, 0.75f, 3.25f})) << "timer 0 ran out in the second tick";
    // Reset applies to timers that are running, restarted or standing still alike, and keeps their
    // periods.
    kit::call(clock, "reset");
    EXPECT_EQ(countdowns(), (std::vector<float>{1.0f, 2.0f, 4.0f}));
    define(floats({3.0f}), ints({}), ints({}));
    EXPECT_EQ(countdowns(), std::vector<float>{3.0f});
    // Only index 0 may come back: the two other timers of the earlier definition are gone, and the
    // new one has part 0 because no parts were given.
    EXPECT_EQ(tick(5.0, bytes({1}), 0), std::vector<int32_t>{0});
}

} // namespace
