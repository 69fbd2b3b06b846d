// ResFx's records and strike scheduling as the scripts use them: add, step, drain_strikes, strike_at,
// alive, end_token and the rest, with the conversions of the 17 input floats and the hostile inputs.

#include "res_test_kit.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using oskel::ResEffect;
using oskel::ResFx;
using restest::Fields;

namespace {

// Both are floats because they go into the 17 float fields; tests that pass a time or a fade widen
// them with double().
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// An effect with three strikes: due at 0.5, 0.75 and 1.0 s, swept on an arc so every strike lands
// somewhere else.
Fields three_strikes() {
    // Strike i is due at 0.5 + i * 0.25. Delay and interval are exact binary fractions, so strike
    // 2 is due at exactly 1.0 and tests can probe the bound one double to either side. Kind 3 is
    // below 100, so the effect never attaches to an enemy, although mode 6 contains the bit 4 that
    // asks for it.
    Fields f;
    f.kind = 3;
    f.token = 5;
    f.x = 100;
    f.y = 50;
    f.radius = 40.5f;
    f.spread = 2;
    f.delay = 0.5f;
    f.interval = 0.25f;
    f.count = 3;
    f.mode = 6;
    return f;
}

// Time moves only through step, which takes an absolute time in seconds, so each test sets the
// clock itself and the results don't depend on how fast it runs.
class ResFxScheduling : public restest::ResFxTest {
protected:
    // The strike as the queue should hold it, placed where strike_at says.
    std::vector<float> strike(int64_t p_token, int64_t p_i, float p_kind, float p_hero, float p_radius) {
        // The point comes from the record itself, so comparing with this row checks that the queue
        // and strike_at agree, not where the arc lies. The record must still be held: for a token
        // without a record strike_at answers (0, 0).
        const Vector2 p = kit::call(fx, "strike_at", p_token, p_i);
        return {float(p_token), float(p_i), p.x, p.y, p_kind, p_hero, p_radius};
    }
    // Joins the rows in the order of p_indices, so a comparison with the drained queue checks the
    // order of the strikes as well as their values.
    std::vector<float> strikes_of(int64_t p_token, std::vector<int64_t> p_indices, const Fields &p_f) {
        std::vector<float> out;
        for (int64_t i : p_indices) {
            const std::vector<float> s = strike(p_token, i, p_f.kind, p_f.hero, p_f.radius);
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
    // The strike indices in a drained queue.
    static std::vector<int64_t> indices(const std::vector<float> &p_queue) {
        std::vector<int64_t> out;
        // A row is 7 floats with the strike index second, so the indices sit at 1, 8, 15 and so
        // on.
        for (size_t k = 1; k < p_queue.size(); k += ResFx::STRIKE_FLOATS) out.push_back(int64_t(p_queue[k]));
        return out;
    }
};

TEST_F(ResFxScheduling, OneLongStepQueuesEveryDueStrikeInOrder) {
    const Fields f = three_strikes();
    EXPECT_EQ(add(f), 0);
    kit::call(fx, "step", 0.0);
    EXPECT_TRUE(drain().empty());
    // All three due times lie before 2.0, so this single step has to catch up on every one of
    // them, taking fired from 0 to 3.
    kit::call(fx, "step", 2.0);
    const std::vector<float> queue = drain();
    EXPECT_EQ(queue, strikes_of(5, {0, 1, 2}, f));
    EXPECT_EQ(record(0).fired, 3);
    // Every strike lands elsewhere on the arc.
    EXPECT_NE(queue[2], queue[9]);
    // Positions 2, 9 and 16 are the x of rows 0, 1 and 2.
    EXPECT_NE(queue[9], queue[16]);
    // The record is still held but fired has reached its count, so a later step must not queue
    // anything again.
    kit::call(fx, "step", 2.5);
    EXPECT_TRUE(drain().empty());
}

TEST_F(ResFxScheduling, AStrikeIsDueExactlyAtDelayPlusIIntervals) {
    add(three_strikes());
    // Strike 1 is due at 0.5 + 0.25 = 0.75, the very time of this step: the bound is inclusive.
    kit::call(fx, "step", 0.75);
    EXPECT_EQ(indices(drain()), (std::vector<int64_t>{0, 1}));
    // The largest double below 1.0 is still too early for strike 2.
    kit::call(fx, "step", std::nextafter(1.0, 0.0));
    EXPECT_TRUE(drain().empty());
    kit::call(fx, "step", 1.0);
    EXPECT_EQ(indices(drain()), (std::vector<int64_t>{2}));
}

TEST_F(ResFxScheduling, RecordsWithoutCountOrIntervalNeverStrike) {
    // A count of 0 or below and an interval of 0 or below each suffice to stop the strikes,
    // whatever the other value is.
    for (const auto &[count, interval] : {std::pair<float, float>{0, 0.25f}, {-3, 0.25f}, {3, 0}, {3, -1}}) {
        Fields f = three_strikes();
        f.count = count;
        f.interval = interval;
        add(f);
    }
    kit::call(fx, "step", 2.0);
    EXPECT_TRUE(drain().empty());
    // Having no strikes is no reason to drop a record; all four stay until their life is over.
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 4);
}

TEST_F(ResFxScheduling, ARecordStaysUntilItsLifePlusTheMarginHasPassed) {
    Fields kept;
    kept.token = 1;
    kept.life = 1;
    kept.count = 1;
    kept.interval = 1;
    Fields gone = kept;
    gone.token = 2;
    add(kept);
    // The age equals life plus margin exactly, and the record is kept, so only a greater age
    // erases it. Its strike is still queued after the life has passed.
    kit::call(fx, "step", 1.0 + ResFx::ERASE_MARGIN);
    ASSERT_EQ(int64_t(kit::call(fx, "count")), 1);
    EXPECT_FALSE(bool(kit::call(fx, "alive", 1))); // past its life, not yet erased
    EXPECT_EQ(indices(drain()), (std::vector<int64_t>{0}));

    // Seen first just beyond the margin: erased before its due strike is considered.
    kit::call(fx, "clear");
    add(gone);
    // One double later than the step that kept the other record, so the two steps together pin the
    // bound from both sides.
    kit::call(fx, "step", std::nextafter(1.0 + ResFx::ERASE_MARGIN, 2.0));
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 0);
    EXPECT_TRUE(drain().empty());
}

TEST_F(ResFxScheduling, ARecordNotYetStartedIsAliveAndQueuesNothing) {
    Fields f;
    f.token = 4;
    f.start = 10;
    f.delay = -20; // due long ago by the clock, but the effect has not begun
    f.interval = 1;
    f.count = 3;
    add(f);
    kit::call(fx, "step", 0.0);
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 1);
    // A start that lies ahead gives a negative age, which counts as alive but must not let strikes
    // through.
    EXPECT_TRUE(bool(kit::call(fx, "alive", 4)));
    EXPECT_FALSE(bool(kit::call(fx, "alive", 5)));
    EXPECT_TRUE(drain().empty());
}

TEST_F(ResFxScheduling, ErasingKeepsTheOrderOfTheOthersAndTheirQueuedStrikes) {
    for (float token : {1.0f, 2.0f, 3.0f, 4.0f}) {
        Fields f;
        f.token = token;
        // Tokens 2 and 3 are neighbours, so the erasing has to remove two records in a row without
        // skipping the second.
        f.life = token == 2 || token == 3 ? 0.5f : 5.0f;
        f.interval = 1;
        f.count = 1;
        add(f);
    }
    // This step has to come first: it queues the strike of all four. With only the step at 1.0,
    // tokens 2 and 3 would be erased before their strikes were considered.
    kit::call(fx, "step", 0.0);
    kit::call(fx, "step", 1.0);
    ASSERT_EQ(native()->get_records().size(), 2u);
    EXPECT_EQ(record(0).token, 1);
    EXPECT_EQ(record(1).token, 4);
    // The strikes of the erased records stay in the queue until drained.
    const std::vector<float> queue = drain();
    std::vector<float> tokens;
    for (size_t k = 0; k < queue.size(); k += ResFx::STRIKE_FLOATS) tokens.push_back(queue[k]);
    EXPECT_EQ(tokens, (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ResFxScheduling, TheHundredSixtyFirstAddEvictsTheFirst) {
    for (int i = 1; i <= ResFx::MAX_RECORDS; ++i) {
        Fields f;
        f.token = float(i);
        EXPECT_EQ(add(f), i - 1);
    }
    Fields last;
    last.token = 161;
    // The list is full at 160, so token 1 leaves the front, the others move down by one and the
    // new record takes index 159 again. An index returned by add is therefore not a lasting
    // handle.
    EXPECT_EQ(add(last), 159);
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 160);
    EXPECT_EQ(record(0).token, 2);
    EXPECT_EQ(record(159).token, 161);
    EXPECT_FALSE(bool(kit::call(fx, "alive", 1)));
}

TEST_F(ResFxScheduling, AShortFieldArrayAddsNothing) {
    PackedFloat32Array sixteen = Fields().pack();
    // One float short of the 17 a record needs: add answers -1 and leaves the list alone.
    sixteen.resize(16);
    EXPECT_EQ(int64_t(kit::call(fx, "add", sixteen)), -1);
    EXPECT_EQ(int64_t(kit::call(fx, "add", PackedFloat32Array())), -1);
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 0);
    // Values after the 17th are ignored.
    PackedFloat32Array longer = Fields().pack();
    longer.push_back(99);
    EXPECT_EQ(int64_t(kit::call(fx, "add", longer)), 0);
}

TEST_F(ResFxScheduling, EndTokenShortensTheLifeToAFade) {
    Fields running;
    running.token = 8;
    running.life = 5;
    Fields waiting = running;
    waiting.start = 10;
    Fields other = running;
    other.token = 9;
    add(running);
    add(waiting);
    add(other);
    kit::call(fx, "step", 1.0);
    kit::call(fx, "end_token", 8, 0.3);
    // end_token works from the clock of the last step: the record is 1.0 s old, so its life
    // becomes 1.0 + 0.3.
    EXPECT_EQ(record(0).life, 1.0 + 0.3);
    // This record starts at 10, so its age is -9. That counts as 0 and the life becomes the bare
    // fade; adding the negative age would give -8.7.
    EXPECT_EQ(record(1).life, 0.3);
    EXPECT_EQ(record(2).life, 5.0);
    // A longer fade never lengthens a life, and a NaN fade changes nothing.
    kit::call(fx, "end_token", 8, 10.0);
    // The candidate here is 1.0 + 10.0 = 11, and the smaller of it and the present life wins.
    EXPECT_EQ(record(0).life, 1.0 + 0.3);
    kit::call(fx, "end_token", 9, double(NaN));
    EXPECT_EQ(record(2).life, 5.0);
}

TEST_F(ResFxScheduling, StrikeAtAsksTheFirstRecordOfTheToken) {
    Fields first = three_strikes();
    Fields second = first;
    // The two records share token 5 and differ only in x, so the answer shows which of them was
    // asked.
    second.x = 500;
    add(first);
    add(second);
    const ResEffect &r = record(0);
    // Indices 7 and -3 lie outside the three strikes, yet strike_at answers them like strike_point
    // does, without checking the count.
    for (int64_t i : {0, 2, 7, -3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Vector2(kit::call(fx, "strike_at", 5, i)), native()->strike_point(r, int32_t(i)));
    }
    EXPECT_EQ(Vector2(kit::call(fx, "strike_at", 6, 0)), Vector2());
    // The low 32 bits of this token are 5, but it must not match: unlike the index, a token is not
    // cut to 32 bits.
    EXPECT_EQ(Vector2(kit::call(fx, "strike_at", int64_t(5) + (int64_t(1) << 32), 0)), Vector2());
    // A 64-bit index keeps its low 32 bits.
    EXPECT_EQ(Vector2(kit::call(fx, "strike_at", 5, (int64_t(1) << 32) + 2)), native()->strike_point(r, 2));
}

TEST_F(ResFxScheduling, DrainEmptiesTheQueueAndClearEmptiesEverything) {
    add(three_strikes());
    kit::call(fx, "set_heroes", PackedVector2Array({Vector2(1, 2)}));
    kit::call(fx, "step", 2.0);
    EXPECT_EQ(drain().size(), 3u * ResFx::STRIKE_FLOATS);
    EXPECT_TRUE(drain().empty());

    kit::call(fx, "step", 0.0);
    add(three_strikes());
    // Fills the queue again and leaves it undrained, so that clear has strikes to drop as well as
    // records.
    kit::call(fx, "step", 2.0);
    kit::call(fx, "clear");
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 0);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(native()->get_now(), 2.0); // the clock and the feet stay
    Fields on_hero;
    // Hero 0 finds the feet (1, 2) only if clear left them in place. The token keeps its default
    // of 1, which the strike_at call below asks for.
    on_hero.hero = 0;
    on_hero.mode = 6;
    add(on_hero);
    EXPECT_EQ(Vector2(kit::call(fx, "strike_at", 1, 0)), native()->strike_point(record(0), 0));
    EXPECT_EQ(native()->anchor(record(0)), Vector2(1, 2));
}

TEST_F(ResFxScheduling, SetupKeepsWholeGroupsOfFourColours) {
    PackedColorArray colours;
    for (int i = 0; i < 10; ++i) colours.push_back(Color(float(i) / 10, 0, 0, 1));
    kit::call(fx, "setup", colours);
    // Ten colours make two whole groups of four and the last two are dropped. Colour 3 of palette
    // 1 is input 1 * 4 + 3 = 7.
    ASSERT_EQ(native()->get_palettes().size(), 2u);
    EXPECT_EQ(native()->get_palettes()[1].colors[3], colours[7]);
    colours.resize(3);
    kit::call(fx, "setup", colours);
    // Three colours make no group, and the earlier palettes are replaced by none rather than kept.
    EXPECT_TRUE(native()->get_palettes().empty());
}

TEST_F(ResFxScheduling, AViewOfNoWidthTurnsCullingOff) {
    kit::call(fx, "set_view", Rect2(0, 0, 800, 600));
    EXPECT_TRUE(native()->is_culling());
    kit::call(fx, "set_view", Rect2(10, 10, 0, 600));
    EXPECT_FALSE(native()->is_culling());
    // The view is stored as given even when it turns culling off.
    EXPECT_EQ(native()->get_view(), Rect2(10, 10, 0, 600));
    kit::call(fx, "set_view", Rect2(0, 0, -5, 600));
    EXPECT_FALSE(native()->is_culling());
}

// The conversions of the input floats: integers truncate with saturation, NaN gives 0.
TEST_F(ResFxScheduling, FieldsConvertWithSaturation) {
    struct Row {
        float in;
        int32_t as_int;
        uint32_t as_seed;
    };
    // The seed column is what a saturating conversion to a signed 64-bit integer leaves in its low
    // 32 bits: -3 gives 0xFFFFFFFD, the largest value gives all ones and the smallest gives 0.
    // 6442450944 is 2^32 + 2^31, hence 0x80000000.
    const Row rows[] = {
        {3.9f, 3, 3},
        {-3.9f, -3, 0xFFFFFFFDu},
        {NaN, 0, 0},
        {INF, INT32_MAX, 0xFFFFFFFFu},
        {-INF, INT32_MIN, 0},
        {1e30f, INT32_MAX, 0xFFFFFFFFu},
        {-1e30f, INT32_MIN, 0},
        {4294967296.0f, INT32_MAX, 0}, // 2^32: the seed keeps the low 32 bits
        {6442450944.0f, INT32_MAX, 0x80000000u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        Fields f;
        f.kind = f.token = f.hero = f.palette = f.count = f.mode = f.seed = row.in;
        kit::call(fx, "clear");
        ASSERT_EQ(add(f), 0);
        const ResEffect &r = record(0);
        for (int32_t v : {r.kind, r.token, r.hero, r.palette, r.count, r.mode}) EXPECT_EQ(v, row.as_int);
        EXPECT_EQ(r.seed, row.as_seed);
        EXPECT_EQ(r.fired, 0);
        // Where kind and mode saturate to INT32_MAX the record does ask for an enemy; slot 0 means
        // that none was found.
        EXPECT_EQ(r.enemy_slot, 0);
    }
}

TEST_F(ResFxScheduling, ALifeBelowTheMinimumOrNaNBecomesTheMinimum) {
    // NaN compares false with everything, so a plain "less than the minimum" test would let it
    // through.
    for (float life : {0.01f, NaN, -INF, 0.0f}) {
        Fields f;
        f.life = life;
        add(f);
    }
    Fields exact;
    exact.life = 7;
    add(exact);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(record(i).life, oskel::RES_MIN_LIFE);
    EXPECT_EQ(record(4).life, 7.0);
}

TEST_F(ResFxScheduling, AHugeCountComesDueAtMostAThousandTwentyFourPerStep) {
    Fields f;
    f.life = 100;
    // As a float this rounds up to 2^31, which the conversion saturates back to INT32_MAX.
    f.count = float(INT32_MAX);
    f.interval = 1e-30f;
    add(f);
    kit::call(fx, "step", 1.0);
    const std::vector<int64_t> first = indices(drain());
    ASSERT_EQ(first.size(), size_t(ResFx::MAX_STRIKES_PER_STEP));
    // The same time again: the rest of the backlog is still due, so the step resumes at fired =
    // 1024 and queues 1024 to 2047.
    kit::call(fx, "step", 1.0);
    const std::vector<int64_t> second = indices(drain());
    ASSERT_EQ(second.size(), size_t(ResFx::MAX_STRIKES_PER_STEP));
    // Reads both drains as one sequence, so a strike skipped or repeated where the two steps meet
    // would show.
    for (int64_t k = 0; k < 2 * ResFx::MAX_STRIKES_PER_STEP; ++k) {
        const int64_t got = k < ResFx::MAX_STRIKES_PER_STEP ? first[size_t(k)]
                                                            : second[size_t(k - ResFx::MAX_STRIKES_PER_STEP)];
        ASSERT_EQ(got, k);
    }
    EXPECT_EQ(record(0).fired, 2 * ResFx::MAX_STRIKES_PER_STEP);
}

TEST_F(ResFxScheduling, ARecordWithANonFiniteStartIsErased) {
    // add accepts these; the step removes them. An infinite start would otherwise look like an
    // effect that never begins, and a NaN one would fail every comparison of its age.
    for (float start : {NaN, INF, -INF}) {
        Fields f;
        f.start = start;
        add(f);
    }
    add(Fields());
    kit::call(fx, "step", 0.0);
    ASSERT_EQ(int64_t(kit::call(fx, "count")), 1);
    EXPECT_EQ(record(0).start, 0.0);
}

TEST_F(ResFxScheduling, ANonFiniteStepTimeIsIgnored) {
    add(three_strikes());
    kit::call(fx, "step", 0.6);
    EXPECT_EQ(indices(drain()), (std::vector<int64_t>{0}));
    // If one of these reached the clock, every age would turn NaN or infinite. The step has to
    // leave clock, records and queue as they were.
    for (double now : {double(NaN), double(INF), -double(INF)}) {
        kit::call(fx, "step", now);
        EXPECT_EQ(native()->get_now(), 0.6);
    }
    EXPECT_EQ(int64_t(kit::call(fx, "count")), 1);
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(bool(kit::call(fx, "alive", 5)));
}

// NaN, the infinities and 1e30 in every slot, in turn and all at once: every call stays well-defined.
TEST_F(ResFxScheduling, HostileFieldsInEverySlotAreAbsorbed) {
    kit::call(fx, "set_heroes", PackedVector2Array({Vector2(3, 4)}));
    const float hostile[] = {NaN, INF, -INF, 1e30f, -1e30f};
    const int slots = oskel::RES_EFFECT_FIELDS;
    for (float value : hostile) {
        // Five values times 18 rounds make 90 records, below the limit of 160, so all of them are
        // still held when the steps below begin.
        for (int slot = -1; slot < slots; ++slot) {
            // A working effect with strikes and attachment, then one slot (or, at -1, every slot) hostile.
            Fields base = three_strikes();
            base.kind = 120;
            // Bit 4 together with a kind above 99 makes add look for an enemy, so the hostile
            // positions and radii also go through that search.
            base.mode = 4 + 1;
            base.param = 3;
            PackedFloat32Array fields = base.pack();
            for (int k = 0; k < slots; ++k) {
                if (slot < 0 || k == slot) fields.set(k, value);
            }
            kit::call(fx, "add", fields);
            EXPECT_TRUE(native()->validate());
        }
    }
    // 1e30 is finite and therefore moves the clock, NaN is ignored, and 2.0 then turns the clock
    // back.
    for (double now : {0.0, 0.6, 1.0, 1e30, double(NaN), 2.0}) {
        kit::call(fx, "step", now);
        ASSERT_TRUE(native()->validate());
        for (const ResEffect &r : native()->get_records()) {
            // The results are dropped: these two calls only run the arithmetic on whatever the
            // hostile fields became.
            native()->strike_point(r, r.fired);
            oskel::strike_index_at(r, now);
        }
        kit::call(fx, "strike_at", 5, 1);
        kit::call(fx, "end_token", 5, 0.1);
        kit::call(fx, "alive", 5);
    }
    const std::vector<float> queue = drain();
    // The strikes may lie anywhere, but the queue must still consist of whole rows, or a reader
    // would lose step with it.
    EXPECT_EQ(queue.size() % ResFx::STRIKE_FLOATS, 0u);
}

// The bindings are looked up by class name, so this needs neither the fixture nor a ResFx
// instance.
TEST(ResFx, BindsFourteenMethodsInTableOrder) {
    restest::expect_bound_methods("ResFx", {
                                               {"setup", {"pals"}, false},
                                               {"add", {"fields"}, false},
                                               {"step", {"now"}, false},
                                               {"set_heroes", {"feet"}, false},
                                               {"set_view", {"view"}, false},
                                               {"end_token", {"token", "fade"}, false},
                                               {"clear", {}, false},
                                               {"count", {}, true},
                                               {"alive", {"token"}, true},
                                               {"drain_strikes", {}, false},
                                               {"strike_at", {"token", "i"}, true},
                                               {"draw_ground", {"ci"}, false},
                                               {"draw_top", {"ci"}, false},
                                               {"draw_glow", {"ci"}, false},
                                           });
}

} // namespace
