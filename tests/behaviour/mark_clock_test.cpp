// MarkClock as the scripts drive it: marks added with a kind, a warning time and their owner's slot,
// fields adjusted by number, and step() once per frame with the current boss, whose events tell when a mark
// goes off, ticks, ramps, pulses and is freed.

#include "behaviour/mark_clock.hpp"
#include "enemies/enemy_fields.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using namespace godot;
namespace MarkField = oskel::MarkField;

namespace {

// Drives a MarkClock through the script call path and checks the flat (code, id) events that
// step() returns, plus the field values left behind. The fixture's wrappers call validate() after
// each add, set, remove and step, so a broken internal state shows at the call that caused it.
// Marks need an owner that is the live boss named to step(), so the fixture allocates one enemy
// slot and uses it as the default for both. Most frame steps are binary fractions such as 0.125,
// which keeps ages exact and lets the tests name the frame of an event. TWO_32 builds numbers
// whose low 32 bits equal a valid slot, id or field, to catch narrowing before a range check.
constexpr int64_t TWO_32 = int64_t(1) << 32;

// An event as (frame number counted from 1, code) for one mark followed over several frames.
using Timeline = std::vector<std::pair<int, int32_t>>;

// The clock is never handed `enemies`, yet its results depend on slots allocated, released or
// flagged dead there, so both objects work on shared enemy state.
class MarkClockTest : public ::testing::Test {
protected:
    // The library must be up before any object is made. The null check is fatal because the
    // wrappers dereference native() without testing it.
    void SetUp() override {
        kit::library();
        enemies = kit::make("SimEnemies");
        boss = alloc_slot();
        clock = kit::make("MarkClock");
        ASSERT_NE(native(), nullptr);
    }
    void TearDown() override {
        EXPECT_TRUE(native()->validate());
        for (int64_t slot : slots) kit::call(enemies, "free_handle", slot);
    }

    // Records each slot so that TearDown can give it back; a test that allocates its own owners
    // should go through here too.
    int64_t alloc_slot() {
        const int64_t slot = kit::call(enemies, "alloc_handle");
        slots.push_back(slot);
        return slot;
    }

    oskel::MarkClock *native() { return Object::cast_to<oskel::MarkClock>(static_cast<Object *>(clock)); }

    // The EXPECT_EQ and Timeline checks rely on the id returned here: after a clear the first mark
    // gets 0, the next 1, and so on.
    int64_t add(int64_t p_kind, double p_warn, int64_t p_owner) {
        const int64_t id = kit::call(clock, "add", p_kind, p_warn, p_owner);
        EXPECT_TRUE(native()->validate());
        return id;
    }
    int64_t add(int64_t p_kind, double p_warn) { return add(p_kind, p_warn, boss); }

    void set(int64_t p_id, int64_t p_field, double p_v) {
        kit::call(clock, "set_f", p_id, p_field, p_v);
        EXPECT_TRUE(native()->validate());
    }
    double get(int64_t p_id, int64_t p_field) { return kit::call(clock, "get_f", p_id, p_field); }

    void remove(int64_t p_id) {
        kit::call(clock, "remove", p_id);
        EXPECT_TRUE(native()->validate());
    }

    // The flat (code, id) pairs of one step.
    std::vector<int32_t> step(double p_dt, int64_t p_boss) {
        // Events come as one flat array, so two events of marks 0 and 1 being freed read 7, 0, 7,
        // 1.
        const PackedInt32Array events = kit::call(clock, "step", p_dt, p_boss);
        EXPECT_TRUE(native()->validate());
        return std::vector<int32_t>(events.ptr(), events.ptr() + events.size());
    }
    // Names the same slot that the two-argument add() uses as owner, so marks made with the short
    // forms stay alive until their own end.
    std::vector<int32_t> step(double p_dt) { return step(p_dt, boss); }

    // Steps p_frames frames and gathers the events of mark p_id.
    Timeline follow(int64_t p_id, double p_dt, int p_frames) {
        // Frame 1 is the first step after the call, so with p_dt 0.125 a mark added just before
        // has age 1.0 in frame 8.
        Timeline seen;
        for (int frame = 1; frame <= p_frames; frame++) {
            const std::vector<int32_t> events = step(p_dt);
            // Comparing k + 1 with the size keeps an empty result out of the loop; size() - 1
            // would wrap around, being unsigned.
            for (size_t k = 0; k + 1 < events.size(); k += 2) {
                if (events[k + 1] == p_id) seen.emplace_back(frame, events[k]);
            }
        }
        return seen;
    }

    Variant enemies, clock;
    int64_t boss = 0;
    std::vector<int64_t> slots;
};

TEST_F(MarkClockTest, IdsAreReusedLastInFirstOut) {
    for (int64_t expected = 0; expected < 6; expected++) EXPECT_EQ(add(0, 1.0), expected);
    // Freeing 3 and then 5 puts 5 on top of the free list, so the next adds give 5, then 3, and
    // only then the new id 6.
    remove(3);
    remove(5);
    remove(5); // already freed: not listed twice
    EXPECT_EQ(step(0.1), std::vector<int32_t>{}) << "remove frees silently";
    EXPECT_EQ(add(0, 1.0), 5);
    EXPECT_EQ(add(0, 1.0), 3);
    EXPECT_EQ(add(0, 1.0), 6) << "a new id equal to the mark count";
}

// A timed mark is freed at warn + max(dur, 0.5): warn 0.25 and dur 0.25 give 0.75, which is frame
// 6 at 0.125 s. Ticks stop earlier, once age - warn reaches dur. A ramp is freed at the first
// frame with age of at least warn + ramp_t + 0.15, and still sends its 5 in that frame before the
// 7.
TEST_F(MarkClockTest, EachKindGoesThroughItsStagesAndIsFreedAtItsEnd) {
    struct Case {
        const char *label;
        int64_t kind;
        double warn;
        std::vector<std::pair<int64_t, double>> fields;
        double dt;
        int frames;
        Timeline expected;
    };
    const int64_t DUR = MarkField::DUR, TICK = MarkField::TICK, RAMP_T = MarkField::RAMP_T;
    // Fields left out keep the values add() gives, so the ramp rows without RAMP_T run for 1 s.
    // Negative ramp_t: 1 - 1 + 0.15 = 0.15 is passed at age 0.25, frame 2, well before the warning
    // time.
    const Case cases[] = {
        {"timed, warn 1, dur 0: goes off at 1, freed at 1.5, never ticks",
         0,
         1.0,
         {},
         0.125,
         16,
         {{8, 1}, {12, 7}}},
        {"timed, warn 0, dur 2, tick 0.5: ticks at once, then every 0.5 s, freed at 2.0",
         0,
         0.0,
         {{DUR, 2.0}, {TICK, 0.5}},
         0.125,
         20,
         {{1, 1}, {1, 3}, {5, 3}, {9, 3}, {13, 3}, {16, 7}}},
        {"timed, dur 0.25 ends after the 0.5 s tail",
         7,
         0.25,
         {{DUR, 0.25}, {TICK, 0.1}},
         0.125,
         8,
         {{2, 1}, {2, 3}, {3, 3}, {6, 7}}},
        {"any kind but 4 and 5 is timed", 255, 0.125, {}, 0.125, 8, {{1, 1}, {5, 7}}},
        {"one-shot: 2 then 7 in the same frame", 5, 0.5, {}, 0.125, 8, {{4, 2}, {4, 7}}},
        {"one-shot, warn 0: at the first step", 5, 0.0, {}, 0.125, 2, {{1, 2}, {1, 7}}},
        {"ramp, ramp_t 0: 4 at once, then 5 until freed 0.15 s after warn",
         4,
         0.5,
         {{RAMP_T, 0.0}},
         0.125,
         8,
         {{4, 4}, {5, 5}, {6, 5}, {6, 7}}},
        {"ramp over 1 s: 4 once, 5 on each later step",
         4,
         0.0,
         {},
         0.25,
         8,
         {{1, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {5, 7}}},
        {"kind 260 keeps its low 8 bits: a ramp",
         260,
         0.0,
         {},
         0.25,
         8,
         {{1, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {5, 7}}},
        {"kind 261 is a one-shot", 261, 0.25, {}, 0.125, 4, {{2, 2}, {2, 7}}},
        // A ramp that ends before its warning time is freed without ever ramping.
        {"ramp with a negative ramp_t", 4, 1.0, {{RAMP_T, -1.0}}, 0.125, 4, {{2, 7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Restarts the ids and drops the previous row's marks, so no row depends on the one before
        // it.
        kit::call(clock, "clear");
        const int64_t id = add(c.kind, c.warn);
        for (const auto &field : c.fields) set(id, field.first, field.second);
        EXPECT_EQ(follow(id, c.dt, c.frames), c.expected);
    }
}

// Setting FIRED does not move the age: the end stays at warn + dur = 3.0, frame 24, while ticking
// starts at frame 1 instead of frame 8.
TEST_F(MarkClockTest, FiringAWaitingTimedMarkEarlySuppressesEvent1AndStartsItsTicks) {
    const int64_t id = add(0, 1.0);
    set(id, MarkField::DUR, 2.0);
    set(id, MarkField::TICK, 0.5);
    set(id, MarkField::FIRED, 1.0);
    // Active while age - warn < dur, so it ticks from the first step until age 3, when it is freed.
    EXPECT_EQ(follow(id, 0.125, 26), (Timeline{{1, 3}, {5, 3}, {9, 3}, {13, 3}, {17, 3}, {21, 3}, {24, 7}}));
}

TEST_F(MarkClockTest, ARampMovesItsValueFromStartToEndAndAFreedMarkKeepsItsLastValues) {
    const int64_t id = add(4, 0.5);
    set(id, MarkField::RAMP_FROM, 10.0);
    set(id, MarkField::RAMP_TO, 20.0);
    // Ages 0.25 to 1.75; freed at 0.5 + 1 + 0.15.
    const double expected[] = {0.0, 10.0, 12.5, 15.0, 17.5, 20.0, 20.0};
    // The value stays at its initial 0 during the warning, not at RAMP_FROM. From age 0.5 it is 10
    // + 10 x (age - 0.5), so age 0.75 gives 12.5, and it holds at 20 past the end.
    for (double value : expected) {
        step(0.25);
        EXPECT_DOUBLE_EQ(get(id, MarkField::RAMP_V), value);
    }
    EXPECT_EQ(step(0.25), std::vector<int32_t>{}) << "freed in the last frame";
    // The age stays at 1.75 after one more step, which shows that a freed mark is no longer
    // advanced.
    EXPECT_DOUBLE_EQ(get(id, MarkField::AGE), 1.75);
    EXPECT_DOUBLE_EQ(get(id, MarkField::FIRED), 1.0);
    EXPECT_DOUBLE_EQ(get(id, MarkField::RAMP_TO), 20.0);
}

TEST_F(MarkClockTest, EveryMarkIsFreedWhenItsOwnerIsNoLongerTheLiveBoss) {
    struct Case {
        const char *label;
        int64_t owner_high; // added to the owner's slot in add
        bool other_boss;    // step names another live slot
        int64_t boss_high;  // added to the slot step names
        bool release_owner, flag_dead;
    };
    // The last two rows separate two checks: the first fails if slots are compared in 32 bits, the
    // second if equal slots are accepted without testing that the full number is a live one.
    const Case cases[] = {
        {"another boss", 0, true, 0, false, false},
        {"owner slot released", 0, false, 0, true, false},
        {"owner flagged dead", 0, false, 0, false, true},
        {"owner 2^32 above the boss slot", TWO_32, false, 0, false, false},
        {"owner and boss 2^32 above a live slot", TWO_32, false, TWO_32, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        kit::call(clock, "clear");
        const int64_t owner = alloc_slot(), other = alloc_slot();
        // One mark of each behaviour, timed, ramp and one-shot, with a warning of 5 s so that none
        // could end by itself in a 0.1 s step.
        for (int64_t kind : {0, 4, 5}) add(kind, 5.0, owner + c.owner_high);
        if (c.release_owner) kit::call(enemies, "free_handle", owner);
        if (c.flag_dead) kit::call(enemies, "set_field", owner, int64_t(oskel::FIELD_DEAD), true);
        const int64_t named = (c.other_boss ? other : owner) + c.boss_high;
        EXPECT_EQ(step(0.1, named), (std::vector<int32_t>{7, 0, 7, 1, 7, 2}));
        EXPECT_EQ(step(0.1, named), std::vector<int32_t>{}) << "freed once";
    }
    // The same marks live on while their owner is the live boss.
    kit::call(clock, "clear");
    for (int64_t kind : {0, 4, 5}) add(kind, 5.0);
    EXPECT_EQ(step(0.1), std::vector<int32_t>{});
    // Ages are held in single precision, so the expected value is 0.1f widened to double, not 0.1.
    EXPECT_DOUBLE_EQ(get(2, MarkField::AGE), double(0.1f));
}

TEST_F(MarkClockTest, AReservedOrEmptySlotIsNoBoss) {
    // Owner and named boss are equal here, so a bare equality test would keep the mark; it must be
    // freed because the slot holds no live enemy.
    for (int64_t slot : {int64_t(0), int64_t(1), int64_t(-1), INT64_MAX}) {
        SCOPED_TRACE(slot);
        kit::call(clock, "clear");
        add(0, 5.0, slot);
        EXPECT_EQ(step(0.1, slot), (std::vector<int32_t>{7, 0}));
    }
}

TEST_F(MarkClockTest, FieldsReadBackAsWrittenAndFlagsAsOneOrZero) {
    struct Case {
        int64_t field;
        double v, read;
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // The flags store whether the value is nonzero, so 0.5, -3 and NaN all read back as 1. Other
    // fields take negative values unclamped and round to float, as the 0.1 row shows.
    const Case cases[] = {
        {MarkField::AGE, 0.25, 0.25},     {MarkField::WARN, 3.5, 3.5},
        {MarkField::DUR, -2.0, -2.0},     {MarkField::TICK, 0.125, 0.125},
        {MarkField::RAMP_T, 4.0, 4.0},    {MarkField::RAMP_FROM, -8.0, -8.0},
        {MarkField::RAMP_TO, 16.0, 16.0}, {MarkField::RAMP_V, 0.5, 0.5},
        {MarkField::RANDOM, 0.5, 1.0},    {MarkField::RANDOM, 0.0, 0.0},
        {MarkField::FIRED, NaN, 1.0},     {MarkField::FIRED, -3.0, 1.0},
        {MarkField::FIRED, 0.0, 0.0},     {MarkField::WARN, 0.1, double(0.1f)},
    };
    const int64_t id = add(0, 1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        set(id, c.field, c.v);
        EXPECT_EQ(get(id, c.field), c.read);
    }
    // The values after add.
    const int64_t fresh = add(9, 2.0);
    // Indexed by field number; the 2.0 is the warning time passed to add().
    const double defaults[] = {0.0, 2.0, 0.0, double(0.6f), 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (int64_t field = 0; field < 10; field++) EXPECT_EQ(get(fresh, field), defaults[field]) << field;
}

TEST_F(MarkClockTest, OutOfRangeIdsAndFieldsAreIgnoredAndReadZero) {
    for (int i = 0; i < 4; i++) add(0, 7.0);
    remove(2);
    // Id 4 is one past the last mark. The sums with TWO_32 would become ids 3 or 0 if cut to 32
    // bits and then overwrite or free a real mark.
    const int64_t bad_ids[] = {-1, 4, TWO_32 + 3, TWO_32, -TWO_32 + 3, INT64_MIN, INT64_MAX};
    for (int64_t id : bad_ids) {
        SCOPED_TRACE(id);
        set(id, MarkField::WARN, 1.0);
        remove(id);
        EXPECT_EQ(get(id, MarkField::WARN), 0.0);
    }
    const int64_t bad_fields[] = {-1, 10, TWO_32 + 1, INT64_MIN};
    for (int64_t field : bad_fields) {
        SCOPED_TRACE(field);
        set(3, field, 1.0);
        EXPECT_EQ(get(3, field), 0.0);
    }
    set(2, MarkField::WARN, 1.0); // a freed mark takes no writes
    // Catches stray writes from both loops: field TWO_32 + 1 cut to 32 bits would be field 1. Mark
    // 2 still reads 7 because removal leaves its values in place.
    for (int64_t id = 0; id < 4; id++) EXPECT_EQ(get(id, MarkField::WARN), 7.0) << id;
    EXPECT_EQ(add(0, 7.0), 2) << "no bad id reached the free list";
    EXPECT_EQ(add(0, 7.0), 4);
}

TEST_F(MarkClockTest, ClearStartsTheIdsAgainAtZero) {
    for (int i = 0; i < 3; i++) add(0, 1.0);
    // Leaves an id on the free list, so a clear that forgot the list would hand out 1 first
    // instead of 0.
    remove(1);
    kit::call(clock, "clear");
    EXPECT_TRUE(native()->validate());
    EXPECT_EQ(step(0.1), std::vector<int32_t>{});
    EXPECT_EQ(add(0, 1.0), 0);
    EXPECT_EQ(add(0, 1.0), 1);
}

// Marks with pulses draw one global random number per active frame, in id order; the prediction seeds the
// generator again and draws in that order. Waiting marks, marks without pulses and ramp marks draw nothing.
TEST_F(MarkClockTest, RandomPulsesFollowTheGlobalGeneratorInIdOrder) {
    constexpr double DT = 0.05;
    constexpr int FRAMES = 30;
    constexpr int64_t SEED = 20261226;
    struct Setup {
        int64_t kind;
        double warn, dur;
        bool random;
    };
    const Setup setups[] = {
        {0, 0.0, 1.0, true},  // active in frames 1-19
        {0, 0.0, 2.0, false}, // no pulses
        {0, 0.3, 2.0, true},  // waits 5 frames, then active
        {4, 0.0, 2.0, true},  // a ramp never pulses
    };
    // The pulses of FRAMES frames as (frame, id), followed by the next number the generator gives.
    auto run = [&](double *r_next) {
        kit::call(clock, "clear");
        // RAMP_T 5 keeps the ramp alive through all 30 frames (1.5 s); with the default it would
        // be freed at 1.15 s and prove less.
        for (const Setup &s : setups) {
            const int64_t id = add(s.kind, s.warn);
            set(id, MarkField::DUR, s.dur);
            set(id, MarkField::RANDOM, s.random ? 1.0 : 0.0);
            set(id, MarkField::RAMP_T, 5.0);
        }
        // Seeded after the marks are set up and right before the first step, so the draws start at
        // the same point as in the prediction.
        UtilityFunctions::seed(SEED);
        Timeline pulses;
        for (int frame = 1; frame <= FRAMES; frame++) {
            const std::vector<int32_t> events = step(DT);
            for (size_t k = 0; k + 1 < events.size(); k += 2) {
                if (events[k] == 6) pulses.emplace_back(frame, events[k + 1]);
            }
        }
        *r_next = UtilityFunctions::randf();
        return pulses;
    };
    double next_after_run = 0;
    const Timeline pulses = run(&next_after_run);

    UtilityFunctions::seed(SEED);
    Timeline predicted;
    // Six pulses per second on average: 0.3 per frame at 0.05 s. The arithmetic is in float, as
    // are the ages below, because rounding decides in which frame a mark starts or stops drawing.
    const double chance = double(6.0f * float(DT));
    float age = 0;
    for (int frame = 1; frame <= FRAMES; frame++) {
        age += float(DT);
        // Ids equal the indices of `setups` after a clear; only these two marks draw, in ascending
        // order within a frame.
        for (int32_t id : {0, 2}) {
            const Setup &s = setups[id];
            if (age < float(s.warn) || age - float(s.warn) >= float(s.dur)) continue;
            if (UtilityFunctions::randf() < chance) predicted.emplace_back(frame, id);
        }
    }
    EXPECT_EQ(pulses, predicted);
    // Guards against an empty or always-pulsing match: 19 + 25 active frames at 0.3 give about 13
    // pulses.
    EXPECT_GT(pulses.size(), 3u);
    EXPECT_LT(pulses.size(), 30u);
    // Finds extra or missing draws that changed no pulse, such as one made for the ramp in the
    // last frame.
    EXPECT_EQ(next_after_run, UtilityFunctions::randf()) << "both drew the same count of numbers";
}

} // namespace
