// The writes that enter changes into a record: the core put with its patch and change log, the quantised
// and raw-memo writes, dead-reckoned clocks, the hash memo and element streams.

#include "rep_test_kit.hpp"

#include "net/quantize.hpp"

#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace godot;
using namespace reptest;

TEST(RepQuantize, FloatsGoOnTheGridThenToSinglePrecision) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {0.1, 0.1015625},          {1.0 / 256, 1.0 / 128}, {-1.0 / 256, 0.0}, {-0.001, 0.0},
        {100000.3, 100000.296875}, {65535.999, 65536.0},   {-2.3, -2.296875},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(oskel::q(c.in), c.out);
    }
    // The table above can't see the sign of a zero, because -0.0 == 0.0 holds. Only signbit tells
    // the two apart.
    EXPECT_FALSE(std::signbit(oskel::q(-0.0))) << "-0 becomes +0";
    EXPECT_FALSE(std::signbit(oskel::q(-0.001)));
    // NaN is unequal even to itself, so EXPECT_EQ would fail here on a correct result.
    EXPECT_TRUE(std::isnan(oskel::q(std::nan(""))));
    EXPECT_EQ(oskel::q(-INFINITY), -INFINITY);
}

TEST(RepQuantize, VectorsSnapInDoubleAndAStepOfZeroKeepsThem) {
    // Each component snaps by itself: 1.004 * 128 = 128.5 goes to 129, and 129/128 = 1.0078125.
    // With a step of 0.25, 4.9 is 19.6 steps and becomes 20 * 0.25 = 5.
    EXPECT_EQ(oskel::snap_vector(Vector2(1.004f, -2.3f), 0.0078125f), Vector2(1.0078125f, -2.296875f));
    EXPECT_EQ(oskel::snap_vector(Vector2(3.3f, 4.9f), 0.25f), Vector2(3.25f, 5.0f));
    EXPECT_EQ(oskel::snap_vector(Vector2(3.3f, 4.9f), 0.0f), Vector2(3.3f, 4.9f));
    // Double arithmetic, as the engine snaps: the quotient 2^23 + 1 plus a half would round up in float,
    // giving 65536.015625.
    EXPECT_EQ(oskel::snap_vector(Vector2(65536.0078125f, 0), 0.0078125f).x, 65536.0078125f);
}

using RepWrites = RepCoreTest;

// Two writes of one field in the same tick stay two log entries, while the field's value and tick
// hold only the latest write.
TEST_F(RepWrites, PutStampsTheTickAndLogsEveryWrite) {
    call("set_tick", 5);
    call("put", sn("k"), sn("f"), 1);
    call("put", sn("k"), sn("f"), 2);
    const oskel::RepRecord &rec = *record("k");
    EXPECT_EQ(rec.change_log.size(), 2u);
    EXPECT_EQ(rec.ticks.at(sn("f")), 5);
    EXPECT_EQ(rec.top, 5);
    EXPECT_EQ(int64_t(call("get_v", sn("k"), sn("f"))), 2);
}

// The patch came with the value 1 and base tick 3. Kept beside the value 2, it would describe a
// change that no longer leads to the stored value, so a put without a patch has to remove it.
TEST_F(RepWrites, APlainPutDropsThePatch) {
    call("put", sn("k"), sn("f"), 1, dict({{"@p", 1}}), 3);
    EXPECT_EQ(record("k")->patches.count(sn("f")), 1u);
    EXPECT_EQ(record("k")->patches.at(sn("f")).base_tick, 3);
    call("put", sn("k"), sn("f"), 2);
    EXPECT_EQ(record("k")->patches.count(sn("f")), 0u);
}

TEST_F(RepWrites, TheChangeLogIsCutByHalvesPastItsCap) {
    // The tick equals the number of the write, so the ticks left in the log show which writes
    // survived. The 257th write triggers the cut, which leaves writes 129 to 257, 129 entries in
    // all.
    for (int i = 1; i <= 257; ++i) {
        call("set_tick", i);
        call("put", sn("k"), sn("f"), i);
    }
    const oskel::RepRecord &rec = *record("k");
    EXPECT_EQ(rec.change_log.size(), 129u);
    EXPECT_EQ(rec.log_floor, 129) << "the tick of the 129th newest write";
    EXPECT_EQ(rec.change_log.front().tick, 129);
    // One more write only appends. The floor moves when entries are cut, not with each put.
    call("set_tick", 258);
    call("put", sn("k"), sn("f"), 258);
    EXPECT_EQ(rec.change_log.size(), 130u);
    EXPECT_EQ(rec.log_floor, 129);
}

TEST_F(RepWrites, QuantisedWritesOnlyWriteWhatChangesAtReplicationPrecision) {
    struct Step {
        Variant in;
        double step;
        Variant stored;
        size_t log_after;
    };
    // All rows run in order against the same field, so log_after is a running total: a row that
    // repeats the number above it wrote nothing. 0.1015 * 128 = 12.99 also lands on 13, the grid
    // point of 0.1.
    const Step steps[] = {
        {0.1, 0.0, 0.1015625, 1},
        {0.1, 0.0, 0.1015625, 1},    // same quantised value: silent
        {0.1015, 0.0, 0.1015625, 1}, // different input, same grid point
        {3, 0.0, 3, 2},              // ints pass unchanged
        {3.0, 0.0, 3.0, 3},          // a float after an int is a change of type
        {3, 0.0, 3, 4},
    };
    for (const Step &s : steps) {
        oskel::RepRecord &rec = core->record_for_key(sn("k"));
        core->put_quantized(rec, sn("f"), s.in, s.step);
        const Variant stored = rec.values.at(sn("f"));
        // The type is checked apart from the value, since 3 and 3.0 must be kept as different
        // values here.
        EXPECT_EQ(stored.get_type(), s.stored.get_type());
        EXPECT_EQ(stored, s.stored);
        EXPECT_EQ(rec.change_log.size(), s.log_after);
    }

    oskel::RepRecord &rec = core->record_for_key(sn("v"));
    core->put_quantized(rec, sn("p"), Vector2(3.3f, 4.9f), 0.25);
    EXPECT_EQ(Vector2(rec.values.at(sn("p"))), Vector2(3.25f, 5.0f));
    // The field holds (3.25, 5) when the loop starts, so the first pass has to replace it. The
    // second pass gives the same grid point and must leave it as it is.
    for (double step : {0.0, -1.0}) {
        core->put_quantized(rec, sn("p"), Vector2(1.004f, 0.5f), step);
        EXPECT_EQ(Vector2(rec.values.at(sn("p"))), Vector2(1.0078125f, 0.5f)) << "steps <= 0 use 1/128";
    }
}

TEST_F(RepWrites, RecPlainAnswersWhetherTheRawInputChanged) {
    EXPECT_TRUE(bool(call("rec_plain", sn("k"), sn("f"), 0.1, 0.0)));
    EXPECT_TRUE(bool(call("rec_plain", sn("k"), sn("f"), 0.101, 0.0)));
    EXPECT_EQ(record("k")->change_log.size(), 1u) << "both quantise to 0.1015625";
    EXPECT_FALSE(bool(call("rec_plain", sn("k"), sn("f"), 0.101, 0.0)));
    // The memo has to tell a field never seen from one last seen as nil, or this first call would
    // answer false.
    EXPECT_TRUE(bool(call("rec_plain", sn("k"), sn("n"), Variant(), 0.0))) << "a first nil is a change";
    EXPECT_FALSE(bool(call("rec_plain", sn("k"), sn("n"), Variant(), 0.0)));
}

TEST_F(RepWrites, ClocksAreWrittenOnlyWhenThePredictionMissesBySlack) {
    struct Step {
        double val, rate, now, slack;
        bool written;
        double base_after, t_after;
    };
    struct Sequence {
        const char *what;
        std::vector<Step> steps;
    };
    // The prediction is base + rate * (now - t), and a count-down from above zero is held at 0.
    // From base 10 at time 0, time 4 predicts 6: a value of 6 is silent, while 5 misses by 1 and
    // becomes the new base at t 4. A base of -1 is predicted to stay at -1, neither falling
    // further nor being lifted to 0.
    const Sequence sequences[] = {
        {"count-down",
         {{10, -1, 0, 0.5, true, 10, 0}, {6, -1, 4, 0.5, false, 10, 0}, {5, -1, 4, 0.5, true, 5, 4}}},
        {"error equal to slack is written", {{10, -1, 0, 1, true, 10, 0}, {5, -1, 4, 1, true, 5, 4}}},
        {"count-down stops at zero", {{2, -1, 0, 0.5, true, 2, 0}, {0, -1, 5, 0.5, false, 2, 0}}},
        {"at or below zero stays", {{-1, -1, 0, 0.5, true, -1, 0}, {-1, -1, 9, 0.5, false, -1, 0}}},
        {"count-up without limit", {{1, 2, 0, 0.5, true, 1, 0}, {21, 2, 10, 0.5, false, 1, 0}}},
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        // Without this the clock of the sequence before would make the prediction for the first
        // step, which must count as a first sighting.
        call("clear");
        for (const Step &s : sequence.steps) {
            // After the clear there is no record until the first step makes one, so the lookup can
            // give null.
            const size_t log_before = record("k") ? record("k")->change_log.size() : 0;
            EXPECT_EQ(bool(call("reckon_clock", sn("k"), sn("t"), s.val, s.rate, s.now, s.slack)), s.written);
            const oskel::ClockBase clock = record("k")->clocks.at(sn("t"));
            EXPECT_EQ(clock.base, s.base_after);
            EXPECT_EQ(clock.t, s.t_after);
            EXPECT_EQ(record("k")->change_log.size(), log_before + (s.written ? 1 : 0));
        }
    }
}

// The default already tells the reader 3.0, so nothing is logged, but the base still needs its
// time: later predictions count from t 2. The default must match in type too, so the int 3 against
// 3.0 is a write.
TEST_F(RepWrites, AClockFirstSeenAtItsDefaultOnlySetsItsBase) {
    call("init_from_defaults", sn("k"), dict({{"t", 3.0}}));
    EXPECT_FALSE(bool(call("reckon_clock", sn("k"), sn("t"), 3.0, -1.0, 2.0, 0.5)));
    EXPECT_TRUE(record("k")->change_log.empty());
    EXPECT_EQ(record("k")->clocks.at(sn("t")).t, 2.0);
    call("init_from_defaults", sn("j"), dict({{"t", 3}}));
    EXPECT_TRUE(bool(call("reckon_clock", sn("j"), sn("t"), 3.0, -1.0, 2.0, 0.5)))
        << "an int default differs";
}

// A call that answers false also stores the new hash, which is why each value matches on its
// second call.
TEST_F(RepWrites, CheckHashRemembersTheLastHash) {
    EXPECT_FALSE(bool(call("check_hash", sn("k"), sn("f"), 5)));
    EXPECT_TRUE(bool(call("check_hash", sn("k"), sn("f"), 5)));
    EXPECT_FALSE(bool(call("check_hash", sn("k"), sn("f"), 6)));
    EXPECT_TRUE(bool(call("check_hash", sn("k"), sn("f"), 6)));
    EXPECT_FALSE(bool(call("check_hash", sn("k"), sn("f"), -1))) << "all 64 bits count";
}

TEST_F(RepWrites, StreamsTrimOldEntriesAndKeepTheCallersArray) {
    // At tick 100 with a keep of 10, entries older than tick 90 go: 85 and 89 are dropped, 95
    // stays.
    for (int t : {85, 89, 95}) {
        call("set_tick", t);
        call("push_stream", sn("k"), sn("s"), array({t}), 10);
    }
    call("set_tick", 100);
    const Array fresh = array({100});
    call("push_stream", sn("k"), sn("s"), fresh, 10);
    const std::vector<oskel::StreamEntry> &stream = record("k")->streams.at(sn("s"));
    ASSERT_EQ(stream.size(), 2u);
    EXPECT_EQ(stream[0].tick, 95);
    EXPECT_EQ(stream[1].tick, 100);
    // Identity, not equality: the entry shares the caller's array, so a caller that changes it
    // after the push changes the stream as well.
    EXPECT_TRUE(UtilityFunctions::is_same(stream[1].elements, fresh));
    // Streams raise the record's top tick but stay out of the change log.
    EXPECT_EQ(record("k")->top, 100);
    EXPECT_TRUE(record("k")->change_log.empty());

    call("push_stream", sn("absent"), sn("s"), Array(), 10);
    EXPECT_FALSE(bool(call("has_record", sn("absent")))) << "an empty push creates nothing";
}

// Ticks come from scripts and may be anywhere in int64.
TEST_F(RepWrites, ExtremeTicksNeitherOverflowNorTrimWrongly) {
    call("set_tick", INT64_MIN);
    call("push_stream", sn("k"), sn("s"), array({1}), 5);
    // The distance from INT64_MIN to INT64_MAX does not fit in int64, so a plain subtraction of
    // the ticks would overflow and could keep the old entry.
    call("set_tick", INT64_MAX);
    call("push_stream", sn("k"), sn("s"), array({2}), 5);
    ASSERT_EQ(record("k")->streams.at(sn("s")).size(), 1u) << "the gap is larger than any keep";
    // The entry already held is now far ahead of the current tick. Its age is negative, not huge,
    // so both entries stay.
    call("set_tick", INT64_MIN);
    call("push_stream", sn("k"), sn("s"), array({3}), 5);
    EXPECT_EQ(record("k")->streams.at(sn("s")).size(), 2u) << "a tick back in time trims nothing";
    // Only changes later than the given tick count. The entry stamped INT64_MAX is not later than
    // itself, but it is later than INT64_MIN.
    EXPECT_TRUE(Dictionary(call("changes", sn("k"), INT64_MAX)).is_empty());
    EXPECT_FALSE(Dictionary(call("changes", sn("k"), INT64_MIN)).is_empty());
}

} // namespace
