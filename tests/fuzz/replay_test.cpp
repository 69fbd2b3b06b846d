// The call fuzzer's corpus and every input that ever failed, replayed through the same harness the fuzzer
// runs: each program must run to its end with every validator holding after every operation.

#include "call_session.hpp"
#include "program_text.hpp"
#include "validators.hpp"

#include "enemies/enemy_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path FUZZ_DIR = fs::path(OSKEL_SOURCE_DIR) / "tests" / "fuzz";

std::vector<fs::path> files_in(const fs::path &p_dir, const std::string &p_extension) {
    std::vector<fs::path> out;
    for (const fs::directory_entry &entry : fs::directory_iterator(p_dir)) {
        if (entry.path().extension() == p_extension) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string read_text(const fs::path &p_file) {
    std::ifstream in(p_file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> read_bytes(const fs::path &p_file) {
    std::ifstream in(p_file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A written program assembles, runs with every validator holding, and its bytes replay the same way.
void expect_program_holds(const fs::path &p_file) {
    SCOPED_TRACE(p_file.filename().string());
    const fuzz::Assembled program = fuzz::assemble(read_text(p_file));
    ASSERT_EQ(program.error, "");
    EXPECT_EQ(program.failure, "");
    EXPECT_EQ(fuzz::run_program(program.bytes.data(), program.bytes.size()), "");
}

TEST(CallCorpus, EverySeedProgramRunsWithTheValidatorsHolding) {
    const std::vector<fs::path> seeds = files_in(FUZZ_DIR / "corpus", ".calls");
    EXPECT_GE(seeds.size(), 24u);
    for (const fs::path &seed : seeds) expect_program_holds(seed);
}

TEST(CallCorpus, EveryKeptFailureNowRunsWithTheValidatorsHolding) {
    for (const fs::path &written : files_in(FUZZ_DIR / "regressions", ".calls"))
        expect_program_holds(written);
    // Raw inputs as the fuzzer saved them.
    for (const fs::path &raw : files_in(FUZZ_DIR / "regressions", ".bin")) {
        SCOPED_TRACE(raw.filename().string());
        const std::vector<uint8_t> bytes = read_bytes(raw);
        EXPECT_EQ(fuzz::run_program(bytes.data(), bytes.size()), "");
    }
}

// The trace is the reproducer CI prints: written back as a program it must do the same again, for any
// input, including the truncated and the nonsensical.
TEST(CallCorpus, TraceOfAnyInputAssemblesToTheSameProgram) {
    std::mt19937 random(15);
    for (int round = 0; round < 40; round++) {
        std::vector<uint8_t> bytes(size_t(random() % 300));
        for (uint8_t &b : bytes) b = uint8_t(random());
        const std::string trace = fuzz::trace_of(bytes);
        const fuzz::Assembled again = fuzz::assemble(trace);
        ASSERT_EQ(again.error, "") << trace;
        EXPECT_EQ(fuzz::trace_of(again.bytes), trace);
    }
}

TEST(CallCorpus, TextFormRejectsWhatItCannotEncode) {
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"make NoSuchClass", "line 1: no class 'NoSuchClass' to make"},
        {"# comment\ncall 9 advance f:1", "line 2: no such object"},
        {"make CombatSim\ncall 3 no_such f:1", "line 2: object 3 has no method 'no_such'"},
        {"make CombatSim\ncall 3 advance q:1", "line 2: bad argument 'q:1'"},
        {"frame 9", "line 1: frame takes 1 to 4"},
        {"explode 1", "line 1: unknown operation 'explode'"},
    };
    for (const auto &c : cases) EXPECT_EQ(fuzz::assemble(c.text).error, c.error) << c.text;
    std::string too_long;
    for (size_t i = 0; i <= fuzz::CallSession::MAX_OPS; i++) too_long += "frame 1\n";
    EXPECT_EQ(fuzz::assemble(too_long).error, "line 49: more than 48 operations");
}

// A store broken behind the library's back is what the validators exist to catch; the harness names the
// store and stops the program there.
TEST(CallValidators, BrokenStoreEndsTheProgramNamingTheStore) {
    oskel::EnemyStore &store = oskel::enemy_store();
    ASSERT_EQ(fuzz::failing_validator({}), nullptr);
    store.live_count += 1;
    EXPECT_STREQ(fuzz::failing_validator({}), "enemy store");
    fuzz::CallSession session;
    const uint8_t frame[] = {fuzz::OP_FRAME, 0};
    fuzz::ByteSource in(frame, sizeof frame);
    EXPECT_FALSE(session.step(in));
    EXPECT_EQ(session.failure(), "validator 'enemy store' failed after operation 1: frame 1");
    store.live_count -= 1;
    EXPECT_EQ(fuzz::failing_validator({}), nullptr);
}

} // namespace
