// Change sets: what one view needs to bring a record from the tick it holds up to now, the cache shared by
// the views one tick behind, and a randomised comparison with a reference that keeps the whole history.

#include "rep_test_kit.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;

using RepChanges = RepCoreTest;

// Drives one record, "k", through set_tick, put and push_stream, then asks changes for the set
// that lifts a view from a base tick kt to the current one. The hand-written cases each pin a rule
// on patches, order, sharing, negative ticks or streams. The last test feeds random writes to both
// the core and a History and compares their answers over the whole range of base ticks. A put
// carries a value and may add a patch with the tick that patch builds on. A stream's expected
// entry pairs its elements with a flag that is true for a view holding nothing.
Dictionary stream_entry(const Array &p_elements, bool p_reset) {
    return dict({{"@s", p_elements}, {"r", p_reset}});
}

TEST_F(RepChanges, PatchesGoToViewsThatHoldTheirBase) {
    call("set_tick", 10);
    call("put", sn("k"), sn("f"), "v10");
    call("set_tick", 20);
    call("put", sn("k"), sn("f"), "v20", "p20", 10);
    struct Case {
        int64_t kt;
        Dictionary expected;
    };
    // The latest write is at tick 20 with a patch based on 10. So 10 and 15 get the patch, 5 and
    // -1 predate the base and get the whole value, and 20 or later lacks nothing.
    const Case cases[] = {
        {15, dict({{sn("f"), "p20"}})},
        {10, dict({{sn("f"), "p20"}})},
        {5, dict({{sn("f"), "v20"}})},
        {-1, dict({{sn("f"), "v20"}})},
        {20, Dictionary()},
        {25, Dictionary()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kt);
        EXPECT_EQ(Dictionary(call("changes", sn("k"), c.kt)), c.expected);
    }
}

TEST_F(RepChanges, AFieldWrittenTwiceInATickIsReportedOnceAsItsLatestWrite) {
    call("set_tick", 3);
    call("put", sn("k"), sn("f"), 1, "a", 1);
    call("put", sn("k"), sn("g"), 7);
    call("put", sn("k"), sn("f"), 2, "b", 2);
    // Base tick 2 satisfies the second patch, so "b" is due and the earlier "a" is gone; g has no
    // patch and travels as its value.
    const Dictionary set = call("changes", sn("k"), 2);
    EXPECT_EQ(set, dict({{sn("f"), "b"}, {sn("g"), 7}}));
    // f was first written before g, but its latest write came after g's, so f leads.
    EXPECT_EQ(StringName(set.keys()[0]), sn("f")) << "newest change first";
}

TEST_F(RepChanges, ViewsOneTickBehindShareOneCachedSetUntilAPut) {
    call("set_tick", 7);
    call("put", sn("k"), sn("f"), 1);
    call("set_tick", 8);
    call("put", sn("k"), sn("g"), 2);
    const Variant first = call("changes", sn("k"), 7);
    const Variant second = call("changes", sn("k"), 7);
    // is_same compares identity where == compares contents, so an equal but freshly built
    // Dictionary would fail here.
    EXPECT_TRUE(UtilityFunctions::is_same(first, second));
    EXPECT_EQ(Dictionary(first), dict({{sn("g"), 2}}));
    EXPECT_FALSE(UtilityFunctions::is_same(first, call("changes", sn("k"), 6)))
        << "only kt = tick - 1 is cached";

    // A put within the same tick must drop the cached set, or views at 7 would miss h. The new set
    // holds g and h; f was written at 7, which these views already have.
    call("put", sn("k"), sn("h"), 3);
    const Variant third = call("changes", sn("k"), 7);
    EXPECT_FALSE(UtilityFunctions::is_same(first, third));
    EXPECT_EQ(Dictionary(third).size(), 2);

    call("push_stream", sn("k"), sn("s"), array({1}), 10);
    EXPECT_FALSE(UtilityFunctions::is_same(call("changes", sn("k"), 7), call("changes", sn("k"), 7)))
        << "a record with streams is never cached";
}

// At tick 0 a view "one tick behind" holds nothing: it must get full values and a set of its own.
TEST_F(RepChanges, NegativeBaseTicksGetFullValuesAndNoCache) {
    // The patch base -5 lies below the base tick -1, so comparing the two alone would hand a patch
    // to a view with nothing to apply it to.
    call("put", sn("k"), sn("f"), 1, "patch", -5);
    const Variant first = call("changes", sn("k"), -1);
    EXPECT_EQ(Dictionary(first), dict({{sn("f"), 1}}));
    EXPECT_FALSE(UtilityFunctions::is_same(first, call("changes", sn("k"), -1)));
    EXPECT_EQ(record("k")->cached_tick, -1);

    // Negative ticks in the log: the walk path must not hand out patches either.
    call("clear");
    call("set_tick", -10);
    call("put", sn("k"), sn("f"), 1);
    for (int i = 0; i < 300; ++i) call("put", sn("k"), sn("g"), i);
    call("set_tick", -4);
    call("put", sn("k"), sn("f"), 2, "patch", -10);
    // Precondition of the next check: the log must still reach back to base tick -5, or the walk
    // would not be what answers. The patch base -10 is below -5, and still the full value 2 is
    // due.
    ASSERT_LE(record("k")->log_floor, -5);
    EXPECT_EQ(Variant(Dictionary(call("changes", sn("k"), -5))[sn("f")]), Variant(2));
}

TEST_F(RepChanges, StreamsReportTheNewestElementsAfterTheBaseTick) {
    const int ticks[] = {5, 7, 9};
    const Array elements[] = {array({"a", "b"}), array({"c"}), array({"d", "e"})};
    for (int i = 0; i < 3; ++i) {
        call("set_tick", ticks[i]);
        call("push_stream", sn("k"), sn("s"), elements[i], 100);
    }
    // After tick 6 come c, d and e; the cap of 2 keeps the newest two, still in push order.
    EXPECT_EQ(Dictionary(call("changes", sn("k"), 6, 2)),
              dict({{sn("s"), stream_entry(array({"d", "e"}), false)}}));
    EXPECT_EQ(Dictionary(call("changes", sn("k"), 9)), Dictionary());
    EXPECT_EQ(Dictionary(call("changes", sn("k"), -1)),
              dict({{sn("s"), stream_entry(array({"a", "b", "c", "d", "e"}), true)}}));
    EXPECT_EQ(Dictionary(call("changes", sn("k"), 4, 0)), dict({{sn("s"), stream_entry(Array(), false)}}))
        << "a cap of 0 still reports the stream";

    call("set_tick", 200);
    call("push_stream", sn("k"), sn("t"), array({"x"}), 0);
    call("set_tick", 300);
    call("push_stream", sn("k"), sn("t"), array({"y"}), 0);
    record("k")->streams.at(sn("t")).clear(); // as if every entry had been trimmed
    const Dictionary full = call("changes", sn("k"), -1);
    // A view that holds nothing must learn of the stream even when it has no entries. For base
    // tick 250 nothing newer is left once the push at 300 is cleared, so the stream is absent.
    EXPECT_EQ(Variant(full[sn("t")]), Variant(stream_entry(Array(), true)));
    EXPECT_FALSE(Dictionary(call("changes", sn("k"), 250)).has(sn("t")));
}

// The reference keeps every put, patch and stream push; for any base tick it knows what a view lacks.
struct History {
    struct Put {
        int64_t tick;
        std::string field;
        int value;
        bool has_patch;
        // Meaningful when has_patch is set; the test stores 0 otherwise.
        int64_t patch_base;
    };
    // Kept in call order, because expected_fields takes a field's last entry as its latest write.
    std::vector<Put> puts;
    std::map<std::string, std::vector<std::pair<int64_t, std::vector<int>>>> streams;

    // field -> what the view must receive: the value, or the patch text when the view holds its base.
    std::map<std::string, Variant> expected_fields(int64_t p_kt) const {
        std::map<std::string, Variant> out;
        std::map<std::string, const Put *> last;
        // Later puts overwrite earlier ones, which leaves each field's latest. The pointers stay
        // valid since puts does not change in here.
        for (const Put &put : puts) last[put.field] = &put;
        for (const auto &[field, put] : last) {
            if (put->tick <= p_kt) continue;
            // For a put at tick 12 with patch base 9, base ticks 9 to 11 expect the patch, 0 to 8
            // and -1 the value, and 12 onwards was skipped above.
            const bool patched = put->has_patch && p_kt >= 0 && p_kt >= put->patch_base;
            out[field] = patched ? Variant(String("p") + String::num_int64(put->value)) : Variant(put->value);
        }
        return out;
    }
};

TEST_F(RepChanges, ChangeSetsMatchAReferenceThatKeepsTheWholeHistory) {
    // The fixed seed repeats the same steps on each run, so a reported step and kt can be
    // reproduced.
    std::mt19937 random(20261226);
    // No name starts with s, which the comparison below relies on to tell these fields from the
    // streams s0 and s1.
    const char *fields[] = {"a", "b", "c", "d", "e", "f"};
    History history;
    std::map<std::string, int64_t> last_tick;
    int64_t tick = 0;
    for (int step = 0; step < 3000; ++step) {
        // About one step in four advances the tick, by 1 to 3, so a tick can hold several writes
        // and some base ticks fall into gaps.
        if (random() % 4 == 0) {
            tick += 1 + random() % 3;
            call("set_tick", tick);
        }
        const int value = step;
        if (random() % 10 == 0) {
            const std::string field = std::string("s") + char('0' + random() % 2);
            Array elements;
            std::vector<int> copy;
            for (uint32_t i = 0, n = random() % 3; i < n; ++i) {
                elements.push_back(value * 10 + int(i));
                copy.push_back(value * 10 + int(i));
            }
            call("push_stream", sn("k"), StringName(field.c_str()), elements, 1000000);
            // An empty push is not recorded: it must not make a stream look changed to a view.
            if (!copy.empty()) history.streams[field].push_back({tick, copy});
            continue;
        }
        const std::string field = fields[random() % 6];
        // A patch needs an earlier write to build on. If that write is in the current tick, no
        // view can use the patch: those at the base already hold the tick, and older ones need the
        // value.
        const bool with_patch = random() % 3 == 0 && last_tick.count(field);
        const int64_t base = with_patch ? last_tick[field] : 0;
        if (with_patch) {
            call("put", sn("k"), StringName(field.c_str()), value, String("p") + String::num_int64(value),
                 base);
        } else {
            call("put", sn("k"), StringName(field.c_str()), value);
        }
        history.puts.push_back({tick, field, value, with_patch, base});
        last_tick[field] = tick;

        // Compares on put steps that are multiples of 97, since each comparison walks all base
        // ticks so far; stream steps have already continued.
        if (step % 97 != 0) continue;
        for (int64_t kt = -1; kt <= tick; ++kt) {
            SCOPED_TRACE(testing::Message() << "step " << step << " kt " << kt);
            // The reference applies no cap, so 1000 has to stay above the number of elements a
            // stream collects in this run.
            const Dictionary set = call("changes", sn("k"), kt, 1000);
            std::map<std::string, Variant> fields_seen;
            for (int64_t i = 0; i < set.keys().size(); ++i) {
                const Variant key = set.keys()[i];
                ASSERT_EQ(key.get_type(), Variant::STRING_NAME);
                const std::string name = String(key).utf8().get_data();
                if (name[0] != 's') fields_seen[name] = set[key];
            }
            EXPECT_EQ(fields_seen, history.expected_fields(kt));
            for (const auto &[field, entries] : history.streams) {
                Array expected;
                for (const auto &[entry_tick, elements] : entries) {
                    if (entry_tick > kt) {
                        for (int e : elements) expected.push_back(e);
                    }
                }
                const Variant key = StringName(field.c_str());
                // A view that holds something sees no entry for an unchanged stream, while base
                // tick -1 must find each recorded stream with the flag set.
                if (kt >= 0 && expected.is_empty()) {
                    EXPECT_FALSE(set.has(key)) << field;
                } else {
                    EXPECT_EQ(Variant(set[key]), Variant(stream_entry(expected, kt < 0))) << field;
                }
            }
        }
    }
    // Shows that the run also covered base ticks older than the log reaches; a shorter run could
    // pass without testing them.
    EXPECT_GT(record("k")->log_floor, 0) << "the history outgrew the change log";
}

} // namespace
