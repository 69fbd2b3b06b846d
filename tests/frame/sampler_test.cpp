/*
 * Exercises the sampler, which gathers samples at an interval while the process runs and reports
 * them as a histogram of text keys. Tests start it through NProfApi, burn CPU until samples wait
 * in the buffer, and read them with sample_take. The sampler, its buffer and the phase outlive a
 * test, so the fixture stops, drains and resets them. The making and cutting of keys is tested
 * without sampling, by direct calls of sample_key and cut_sample_key.
 */
#include "frame/sampler.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace godot;

// Burns CPU on this thread until at least p_samples samples wait in the buffer, or a generous budget runs
// out (the test then fails on the count rather than hanging).
int32_t burn_until_samples(int32_t p_samples) {
    const auto started = std::chrono::steady_clock::now();
    // Volatile keeps the compiler from dropping a loop whose result is not used, and the unsigned
    // type lets the product wrap without undefined behaviour.
    volatile uint64_t x = 1;
    while (oskel::pending_sample_count() < p_samples &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
        for (int i = 0; i < 200000; i++) x = x * 6364136223846793005ull + 1442695040888963407ull;
    }
    // Read afresh, so the result may be above p_samples, or below it when the time ran out.
    // Callers have to check it.
    return oskel::pending_sample_count();
}

std::string utf8_of(const String &p_string) {
    return std::string(p_string.utf8().get_data());
}

std::string hex(uint64_t p_value) {
    // A 64-bit value takes at most 16 hexadecimal digits and a terminator, so 24 bytes suffice.
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRIx64, p_value);
    return text;
}

void function_of_the_test_program() {}

class SamplerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        oskel::stop_sampling();
        // Drains only after the stop, so no new sample can land in the emptied buffer.
        oskel::take_sample_histogram();
        set_phase(0);
    }
    void TearDown() override {
        oskel::stop_sampling();
        set_phase(0);
    }

    static void set_phase(int64_t p_phase) { kit::call_static("NProfApi", "set_phase", p_phase); }
    static void sample_start(int64_t p_us) { kit::call_static("NProfApi", "sample_start", p_us); }
    static Dictionary sample_take() { return kit::call_static("NProfApi", "sample_take"); }
};

TEST_F(SamplerTest, SamplesCarryThePhaseAndComeBackAsASortedHistogram) {
    struct PhaseCase {
        int64_t phase;
        const char *prefix;
    };
    // Only the low eight bits of a phase survive: 300 - 256 gives 44, -1 becomes 255, and 7 stays
    // as it is.
    const PhaseCase cases[] = {{300, "p44|"}, {-1, "p255|"}, {7, "p7|"}};
    sample_start(500);
    ASSERT_TRUE(oskel::sampling_running());
    for (const PhaseCase &c : cases) {
        SCOPED_TRACE(c.prefix);
        sample_take();
        set_phase(c.phase);
        const int32_t pending = burn_until_samples(3);
        ASSERT_GE(pending, 3);

        const Dictionary histogram = sample_take();
        const Array keys = histogram.keys();
        ASSERT_GT(keys.size(), 0);
        int64_t total = 0;
        std::string previous;
        for (int64_t k = 0; k < keys.size(); k++) {
            ASSERT_EQ(keys[k].get_type(), Variant::STRING);
            const std::string key = utf8_of(keys[k]);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test for the prefix.
            EXPECT_EQ(key.rfind(c.prefix, 0), 0u) << key;
            if (k > 0) {
                // Strictly less, so the keys are sorted and none appears twice.
                EXPECT_LT(previous, key);
            }
            previous = key;
            ASSERT_EQ(histogram[keys[k]].get_type(), Variant::INT);
            EXPECT_GT(int64_t(histogram[keys[k]]), 0);
            total += int64_t(histogram[keys[k]]);
        }
        // Sampling continues between the count and the take, so the total may exceed pending, but
        // not what the buffer can hold.
        EXPECT_GE(total, pending);
        EXPECT_LE(total, oskel::SAMPLE_CAPACITY);
    }
    // Sampling goes on after a take.
    EXPECT_TRUE(oskel::sampling_running());
}

TEST_F(SamplerTest, TakeWithNoSamplesIsEmpty) {
    EXPECT_EQ(sample_take().size(), 0);
    EXPECT_EQ(oskel::pending_sample_count(), 0);
}

TEST_F(SamplerTest, KeysNameModuleAndSymbolOrModuleOffsetOrRawAddress) {
    // Symbol form: an exported function of the C library.
    const std::string libc_key =
        oskel::sample_key((uint64_t(3) << 56) | reinterpret_cast<uintptr_t>(&getpid));
    // The top eight bits of a sample word are the phase and the lower 56 the address, so 3 shifted
    // by 56 yields the prefix p3.
    EXPECT_EQ(libc_key.rfind("p3|libc.so.6:", 0), 0u) << libc_key;
    EXPECT_NE(libc_key.find("getpid"), std::string::npos) << libc_key;

    // Module form: a function with internal linkage has no dynamic symbol.
    const uintptr_t own = reinterpret_cast<uintptr_t>(&function_of_the_test_program);
    Dl_info info;
    ASSERT_NE(dladdr(reinterpret_cast<void *>(own), &info), 0);
    const std::string own_key = oskel::sample_key((uint64_t(1) << 56) | own);
    // The expected offset is measured from the base that dladdr reports, because the load address
    // can differ from run to run.
    EXPECT_EQ(own_key, "p1|tests_frame+0x" + hex(own - reinterpret_cast<uintptr_t>(info.dli_fbase)));

    // Unknown form: lowercase hexadecimal without leading zeros.
    struct RawCase {
        uint64_t word;
        const char *key;
    };
    const RawCase raws[] = {
        {(uint64_t(7) << 56) | 0x1f, "p7|?+0x1f"},
        {0, "p0|?+0x0"},
        {(uint64_t(255) << 56) | 0xABCDEF, "p255|?+0xabcdef"},
        {~uint64_t(0), "p255|?+0xffffffffffffff"},
    };
    // With all bits set the phase is 255 and the remaining 56 bits print as 14 digits f.
    for (const RawCase &raw : raws) EXPECT_EQ(oskel::sample_key(raw.word), raw.key);
}

TEST_F(SamplerTest, LongKeysAreCutOnACharacterBoundary) {
    struct CutCase {
        const char *name;
        std::string key;
        std::string kept;
    };
    const std::string a557(557, 'a');
    // At most 559 bytes are kept, and a character that would cross the limit goes entirely. After
    // 558 letters a two-byte character would end at 560, so 558 remain; after 557 it ends at 559
    // and stays, while xyz is dropped.
    const CutCase cases[] = {
        {"ascii", std::string(600, 'a'), std::string(559, 'a')},
        {"exactly the limit", std::string(559, 'a'), std::string(559, 'a')},
        {"two-byte character across the cut", std::string(558, 'a') + "\xC3\xA9", std::string(558, 'a')},
        {"three-byte character across the cut", a557 + "\xE2\x82\xAC", a557},
        {"character before the cut", a557 + "\xC3\xA9" + "xyz", a557 + "\xC3\xA9"},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = c.key;
        oskel::cut_sample_key(key);
        EXPECT_EQ(key, c.kept);
    }
}

TEST_F(SamplerTest, RefusedIntervalLeavesTheSamplerRestartable) {
    for (int64_t bad : {int64_t(0), int64_t(-1), int64_t(-1000000)}) {
        SCOPED_TRACE(bad);
        sample_start(bad);
        EXPECT_FALSE(oskel::sampling_running());
    }
    // A valid start straight after the refusals shows that they left no half-started state behind.
    sample_start(500);
    ASSERT_TRUE(oskel::sampling_running());
    EXPECT_GE(burn_until_samples(2), 2);
}

TEST_F(SamplerTest, SecondStartChangesNothing) {
    sample_start(500);
    ASSERT_TRUE(oskel::sampling_running());
    // An interval of 0 is refused when the sampler is stopped, so samples that still arrive after
    // this call show that the running one kept its interval.
    sample_start(0);
    EXPECT_TRUE(oskel::sampling_running());
    EXPECT_GE(burn_until_samples(2), 2);
}

TEST_F(SamplerTest, IntervalsOfASecondOrMoreAreArmed) {
    sample_start(2000000);
    EXPECT_TRUE(oskel::sampling_running());
    oskel::stop_sampling();
    EXPECT_FALSE(oskel::sampling_running());
}

TEST_F(SamplerTest, StoppedSamplerTakesNoMoreSamples) {
    sample_start(500);
    ASSERT_GE(burn_until_samples(1), 1);
    oskel::stop_sampling();
    // Empties the buffer after the stop, so anything counted at the end must have been added
    // since.
    sample_take();
    // The signal is ignored from now on, so even a pending expiry adds nothing.
    volatile uint64_t x = 1;
    for (int i = 0; i < 20000000; i++) x = x * 6364136223846793005ull + 1;
    EXPECT_EQ(oskel::pending_sample_count(), 0);
}

} // namespace
