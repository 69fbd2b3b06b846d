// ResCore as the scripts drive it: sequences of calls by name, each checked for the result code or the
// reported charges it gives, with the invariants checked after every call.

#include "res_test_kit.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace godot;

namespace {

// Drives ResCore objects through scripted calls by method name and checks what each call returns.
// Small builder functions pack a call and its expected outcome into a Call, and the tables
// PREAMBLE and SEQUENCES hold these in order. For each sequence a new core gets the preamble and
// then the listed calls through run, which compares the result and validates the core. Charges,
// cooldowns, gains and the last time seen carry over from call to call, so the order of entries
// and their now values matter. Separate tests cover an unconfigured core and the bound signatures.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Both special values also serve as gains, where the cast to float keeps them NaN or infinite.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double THRESHOLD = 60; // the default, which every sequence keeps unless it calls setup

// One call and what it must give.
struct Call {
    // Selects which of the expected fields below run compares. With NONE the call only has to go
    // through, and the other fields keep their defaults unread.
    enum Check { NONE, CODE, CHARGES, FLAG };
    std::string method;
    std::vector<Variant> args;
    Check check = NONE;
    int64_t code = 0;
    std::vector<double> raw; // the charges before the division by the threshold
    bool flag = false;
};

// The base of the other builders: it leaves check at NONE, which suits the configuring calls whose
// effect shows only in later hits, charges and readings.
Call plain(const char *p_method, std::vector<Variant> p_args) {
    Call c;
    c.method = p_method;
    c.args = std::move(p_args);
    return c;
}
Call coded(const char *p_method, std::vector<Variant> p_args, int64_t p_code) {
    Call c = plain(p_method, std::move(p_args));
    c.check = Call::CODE;
    c.code = p_code;
    return c;
}

// The expected code is 0 when nothing triggers, the element plus 1 when it triggers alone, and 16
// plus the reaction id when a partner takes part. Element 0 reacting with element 1 under id 3
// thus gives 19. The tables write such sums out so that the id stays visible.
Call charge(int64_t p_hero, int64_t p_el, double p_w, double p_now, int64_t p_code) {
    return coded("charge", {p_hero, p_el, p_w, p_now}, p_code);
}
// Gives the same codes as charge, plus -1 for a source name that was never registered. The hero is
// checked first: hero -1 with an unknown source gives 0, not -1.
Call hit(int64_t p_hero, const char *p_src, double p_v, bool p_crit, double p_now, int64_t p_code) {
    return coded("hit", {p_hero, String(p_src), p_v, p_crit, p_now}, p_code);
}
// p_raw lists the seven charges expected at p_now, after decay, in the same units as the weights
// given to charge. Reading is not passive: it drains the charges and moves the hero's last time to
// p_now, so a reading placed between two calls affects the later ones.
Call charges(int64_t p_hero, double p_now, std::vector<double> p_raw) {
    Call c = plain("charges", {p_hero, p_now});
    c.check = Call::CHARGES;
    c.raw = std::move(p_raw);
    return c;
}
Call has_src(const char *p_src, bool p_known) {
    Call c = plain("has_src", {String(p_src)});
    c.check = Call::FLAG;
    c.flag = p_known;
    return c;
}
// A list of eight knobs is ignored as a whole, leaving knobs and reactions alone. A full list of
// nine also empties the reaction table, so a sequence that needs reactions afterwards must set
// them again.
Call setup(std::initializer_list<float> p_knobs) {
    return plain("setup", {PackedFloat32Array(p_knobs)});
}
// Each triple is two elements and their reaction id, valid in both directions. The call replaces
// the whole table, so the reactions of the preamble are gone after it.
Call reactions(std::initializer_list<int32_t> p_triples) {
    return plain("set_reactions", {PackedInt32Array(p_triples)});
}
// The element is stored even when it is out of range: a source of element 9 is known to has_src,
// yet its hits charge nothing.
Call register_src(const char *p_src, int64_t p_el) {
    return plain("register_src", {String(p_src), p_el});
}
// Gains are given from element 0 upward, and a short list leaves the later ones as they were. The
// gain of element 0 also multiplies the hits of other elements: gains of 2 for element 0 and 3 for
// element 3 make a "gust" hit six times as strong.
Call set_gain(int64_t p_hero, std::initializer_list<float> p_gain) {
    return plain("set_gain", {p_hero, PackedFloat32Array(p_gain)});
}
Call reset(int64_t p_hero) {
    return plain("reset", {p_hero});
}
Call clear() {
    return plain("clear", {});
}

// One zero per element. Inside Call the name NONE means the enumerator instead, so run has to
// write Call::NONE.
const std::vector<double> NONE = {0, 0, 0, 0, 0, 0, 0};
// The default knobs and retention, as setup takes them.
const std::initializer_list<float> DEFAULT_KNOBS = {60, 1.4f, 6, 0.5f, 0.35f, 0.2f, 2, 1.5f, 0.5f};

// One scenario on one core; its name appears in the trace of every failure. Different heroes in it
// have separate charges and cooldowns, which lets a scenario start afresh by moving to another
// hero.
struct Sequence {
    const char *name;
    std::vector<Call> calls;
};

// Every sequence starts from a new ResCore with these sources and reactions: elements 0, 1 and 2 react
// with each other (ids 3, 4, 5), elements 3 to 6 react with nothing.
const std::vector<Call> PREAMBLE = {
    register_src("ember", 0),
    register_src("frost", 1),
    register_src("spark", 2),
    register_src("gust", 3),
    reactions({0, 1, 3, 0, 2, 4, 1, 2, 5}),
};

// Times are in the same unit as the cooldown of 6 and the drain of 1.4, and a charge of weight 0
// serves to ask whether a trigger is due. Worked example for the hits that add up: a critical hit
// of 10000 gives 0.35 + 0.2 * 100 = 20.35, is capped at 2, becomes 3 by the critical factor and 30
// by the gain of 10. The second such hit brings element 0 to 60, and element 1 with its 30 is just
// enough to be the partner, giving 16 + 3.
const std::vector<Sequence> SEQUENCES = {
    // Triggers and partners.
    {"a charge of exactly the threshold triggers alone",
     {charge(0, 3, 59.99, 0, 0), charge(1, 3, 60, 0, 4), charges(1, 0, NONE)}},
    {"an element alone gives its number plus one",
     {charge(0, 0, 60, 0, 1), charge(1, 6, 60, 0, 7), charge(2, 4, 80, 0, 5)}},
    {"equal partners: the higher element wins",
     {charge(0, 1, 40, 0, 0), charge(0, 2, 40, 0, 0), charge(0, 0, 60, 0, 16 + 4),
      charges(0, 0, {0, 20, 0, 0, 0, 0, 0})}},
    {"the stronger partner wins over a higher element",
     {charge(0, 1, 50, 0, 0), charge(0, 2, 40, 0, 0), charge(0, 0, 60, 0, 16 + 3)}},
    {"a partner at exactly threshold times partner_frac qualifies",
     {charge(0, 1, 30, 0, 0), charge(0, 0, 60, 0, 16 + 3), charge(1, 1, 29.99, 0, 0),
      charge(1, 0, 60, 0, 1)}},
    {"an element without a reaction is no partner",
     {charge(0, 3, 50, 0, 0), charge(0, 0, 60, 0, 1), charges(0, 0, {0, 0, 0, 25, 0, 0, 0})}},
    {"a reaction empties e and p and halves the rest",
     {charge(0, 3, 20, 0, 0), charge(0, 4, 10, 0, 0), charge(0, 1, 30, 0, 0), charge(0, 0, 60, 0, 16 + 3),
      charges(0, 0, {0, 0, 0, 10, 5, 0, 0})}},
    {"no trigger within the cooldown, one as soon as it has passed",
     {charge(0, 0, 60, 0, 1), charge(0, 3, 70, 1, 0), charge(0, 3, 0, 5.5, 0),
      charges(0, 5.5, {0, 0, 0, 70 - 4.5 * 1.4, 0, 0, 0}), charge(0, 3, 0, 6, 4)}},

    // Decay.
    {"charges drain linearly and stop at 0",
     {charge(0, 3, 14, 0, 0), charges(0, 5, {0, 0, 0, 14 - 5 * 1.4, 0, 0, 0}), charges(0, 100, NONE)}},
    {"an earlier now moves last back without decay",
     {charge(0, 3, 14, 10, 0), charges(0, 4, {0, 0, 0, 14, 0, 0, 0}),
      charges(0, 5, {0, 0, 0, 14 - 1 * 1.4, 0, 0, 0})}},

    // Hits.
    {"a hit of value 0 adds hit_base, times 1.5 when critical",
     {hit(0, "gust", 0, false, 0, 0), charges(0, 0, {0, 0, 0, 0.35, 0, 0, 0}), hit(1, "gust", 0, true, 0, 0),
      charges(1, 0, {0, 0, 0, 0.35 * 1.5, 0, 0, 0})}},
    {"a hit grows with the square root of its value",
     {hit(0, "gust", 4, false, 0, 0), charges(0, 0, {0, 0, 0, 0.35 + 0.2 * 2, 0, 0, 0})}},
    {"the gains scale a hit; gains beyond the array keep their values",
     {set_gain(0, {1, 1, 1, 1, 3}), set_gain(0, {2}), hit(0, "gust", 0, false, 0, 0),
      charges(0, 0, {0, 0, 0, 3 * 2 * 0.35, 0, 0, 0})}},
    {"a hit of value 10000 is capped at 2 before the critical factor and the gains",
     {hit(0, "gust", 10000, false, 0, 0), charges(0, 0, {0, 0, 0, 2, 0, 0, 0}), set_gain(1, {2, 1, 1, 1, 3}),
      hit(1, "gust", 10000, true, 0, 0), charges(1, 0, {0, 0, 0, 3 * 2 * (2 * 1.5), 0, 0, 0})}},
    {"hits add up to a reaction",
     {charge(0, 1, 30, 0, 0), set_gain(0, {10}), hit(0, "ember", 10000, true, 0, 0),
      hit(0, "ember", 10000, true, 0, 16 + 3), charges(0, 0, NONE)}},
    {"an unknown source gives -1", {hit(0, "nope", 5, false, 0, -1), has_src("nope", false)}},
    {"a source of element 9 is known but charges nothing",
     {register_src("odd", 9), has_src("odd", true), hit(0, "odd", 5, false, 0, 0), charges(0, 0, NONE)}},
    {"registering a name again overwrites it",
     {register_src("gust", 4), hit(0, "gust", 0, false, 0, 0), charges(0, 0, {0, 0, 0, 0, 0.35, 0, 0})}},

    // Bad arguments.
    {"a bad hero or element changes nothing",
     {charge(8, 0, 100, 0, 0), charge(-1, 0, 100, 0, 0), hit(8, "ember", 5, false, 0, 0),
      hit(-1, "nope", 5, false, 0, 0), charge(0, 7, 100, 0, 0), charge(0, -1, 100, 0, 0), charges(8, 0, NONE),
      charges(int64_t(1) << 32, 0, NONE), charges(0, 0, NONE)}},

    // The tables and knobs.
    {"set_reactions is symmetric",
     {reactions({2, 5, 3}), charge(0, 2, 30, 0, 0), charge(0, 5, 60, 0, 16 + 3)}},
    {"set_reactions clears the table first and skips bad triples",
     {reactions({7, 1, 4, 0, -1, 4}), charge(0, 1, 30, 0, 0), charge(0, 0, 60, 0, 1)}},
    {"set_reactions ignores a trailing partial triple",
     {reactions({0, 3, 9, 0, 1}), charge(0, 1, 30, 0, 0), charge(0, 0, 60, 0, 1), charge(1, 3, 30, 0, 0),
      charge(1, 0, 60, 0, 16 + 9)}},
    {"later triples overwrite earlier ones",
     {reactions({2, 5, 3, 5, 2, 8}), charge(0, 2, 30, 0, 0), charge(0, 5, 60, 0, 16 + 8)}},
    {"a short setup is ignored",
     {setup({30, 1, 1, 1, 1, 1, 1, 1}), charge(0, 3, 59, 0, 0), charge(0, 1, 30, 0, 0),
      charge(0, 0, 60, 0, 16 + 3)}},
    {"setup replaces the knobs and empties the reaction table",
     {setup({30, 1.4f, 6, 0.5f, 0.35f, 0.2f, 2, 1.5f, 0.25f}), charge(0, 1, 15, 0, 0), charge(0, 3, 8, 0, 0),
      charge(0, 0, 30, 0, 1), charges(0, 0, {0, 15 * 0.25 * 2, 0, 8 * 0.25 * 2, 0, 0, 0})}},
    {"reset empties one hero, its cooldown and its gains",
     {set_gain(0, {3}), charge(0, 0, 60, 0, 1), charge(0, 3, 10, 0, 0), reset(0), charges(0, 0, NONE),
      hit(0, "gust", 0, false, 0, 0), charges(0, 0, {0, 0, 0, 0.35, 0, 0, 0}), charge(0, 3, 60, 1, 4)}},
    {"clear resets every hero and keeps the sources",
     {charge(0, 3, 10, 0, 0), charge(7, 3, 10, 0, 0), clear(), charges(0, 0, NONE), charges(7, 0, NONE),
      has_src("gust", true), hit(0, "ember", 0, false, 0, 0)}},

    // Faults mended.
    {"a reaction id near INT32_MAX gives 16 + r without overflow",
     {reactions({0, 1, INT32_MAX}), charge(0, 1, 30, 0, 0), charge(0, 0, 60, 0, 16 + int64_t(INT32_MAX))}},
    {"a threshold of 0 or below reports 0 and still triggers",
     {setup({0, 1.4f, 6, 0.5f, 0.35f, 0.2f, 2, 1.5f, 0.5f}), charges(0, 0, NONE), charge(0, 3, 1, 0, 4),
      charge(1, 3, 0, 0, 4), charges(1, 0, NONE), setup({-5, 1.4f, 6, 0.5f, 0.35f, 0.2f, 2, 1.5f, 0.5f}),
      charge(2, 3, 0, 0, 4), charges(2, 0, NONE)}},
    {"a NaN hit value adds nothing, +inf is capped",
     {hit(0, "gust", NaN, false, 0, 0), charges(0, 0, NONE), hit(0, "gust", INF, false, 0, 0),
      charges(0, 0, {0, 0, 0, 2, 0, 0, 0})}},
    {"a NaN or infinite gain adds nothing",
     {set_gain(0, {float(NaN)}), hit(0, "gust", 5, false, 0, 0), set_gain(0, {float(INF)}),
      hit(0, "gust", 5, false, 0, 0), set_gain(1, {1, 1, 1, 1, -float(INF)}), hit(1, "gust", 5, false, 0, 0),
      charges(0, 0, NONE), charges(1, 0, NONE)}},
    {"a NaN or infinite charge weight adds nothing",
     {charge(0, 3, 10, 0, 0), charge(0, 3, NaN, 0, 0), charge(0, 3, INF, 0, 0), charge(0, 3, -INF, 0, 0),
      charges(0, 0, {0, 0, 0, 10, 0, 0, 0})}},
    {"a non-finite now changes nothing and reports undecayed",
     {charge(0, 3, 14, 0, 0), hit(0, "gust", 0, false, NaN, 0), charge(0, 3, 100, INF, 0),
      charge(0, 3, 100, -INF, 0), charges(0, NaN, {0, 0, 0, 14, 0, 0, 0}),
      charges(0, INF, {0, 0, 0, 14, 0, 0, 0}), charges(0, 5, {0, 0, 0, 14 - 5 * 1.4, 0, 0, 0})}},
    {"a non-finite now leaves the cooldown as it was",
     {charge(0, 0, 60, 0, 1), charge(0, 3, 60, NaN, 0), charge(0, 3, 0, 5, 0), charge(0, 3, 60, 6, 4)}},
};

// Decides after which calls the invariants are checked. Reading charges counts as mutating because
// it applies the decay and moves the last time.
bool is_mutating(const std::string &p_method) {
    return p_method != "has_src";
}

// Makes one call, compares its result and validates the core. The ASSERT leaves only this
// function, so after a failed call the caller still goes on with the next entry of the sequence.
void run(const Variant &p_core, const Call &p_call) {
    SCOPED_TRACE(p_call.method);
    const kit::CallResult result = kit::try_callv(p_core, p_call.method, p_call.args);
    ASSERT_TRUE(result.ok()) << result.message;
    switch (p_call.check) {
    case Call::CODE:
        EXPECT_EQ(int64_t(result.value), p_call.code);
        break;
    case Call::CHARGES: {
        std::vector<float> expected;
        // The divisor stays 60 even when a sequence sets another threshold, so such entries must
        // scale their raw values. With a threshold of 30, 15 * 0.25 is written with an extra
        // factor 2, since 7.5 / 60 equals 3.75 / 30. The division is done in double and rounded
        // once to float, because the comparison below is exact.
        for (double raw : p_call.raw) expected.push_back(float(raw / THRESHOLD));
        EXPECT_EQ(restest::floats(result.value), expected);
        break;
    }
    case Call::FLAG:
        EXPECT_EQ(bool(result.value), p_call.flag);
        break;
    case Call::NONE:
        break;
    }
    // Checked after the result, so a call that returns the right value but leaves a broken state
    // still fails.
    if (is_mutating(p_call.method)) {
        EXPECT_TRUE(restest::native_core(p_core)->validate());
    }
}

// Runs the whole table, carrying on after a failed sequence so that one run reports them all.
TEST(ResCore, CallSequencesGiveTheirCodesAndCharges) {
    kit::library();
    for (const Sequence &sequence : SEQUENCES) {
        SCOPED_TRACE(sequence.name);
        // A new core for each sequence keeps knobs, sources, gains and cooldowns from leaking into
        // the next one.
        const Variant core = kit::make("ResCore");
        for (const Call &call : PREAMBLE) run(core, call);
        for (size_t i = 0; i < sequence.calls.size(); ++i) {
            // The index tells apart repeated calls of one method. Failures in the preamble carry
            // no index, only the sequence and method names.
            SCOPED_TRACE("call " + std::to_string(i));
            run(core, sequence.calls[i]);
        }
    }
}

TEST(ResCore, NewObjectHasNoSourcesAndTheDefaultKnobs) {
    kit::library();
    const Variant core = kit::make("ResCore");
    // The preamble is not run here, so even "ember" is unknown and gives -1.
    EXPECT_EQ(int64_t(kit::call(core, "hit", 0, String("ember"), 1.0, false, 0.0)), -1);
    EXPECT_EQ(int64_t(kit::call(core, "charge", 0, 0, 60.0, 0.0)), 1);
    // The full default setup changes nothing that the charges show.
    kit::call(core, "setup", PackedFloat32Array(DEFAULT_KNOBS));
    // Hero 1 is used because hero 0 has just triggered. Its 14 drains by 5 * 1.4 = 7, so 7 / 60 is
    // reported below.
    kit::call(core, "charge", 1, 3, 14.0, 0.0);
    EXPECT_EQ(restest::floats(kit::call(core, "charges", 1, 5.0)),
              (std::vector<float>{0, 0, 0, float((14 - 5 * 1.4) / 60), 0, 0, 0}));
    EXPECT_TRUE(restest::native_core(core)->validate());
}

// Scripts reach these methods by name, so a changed name or argument list has to show up here. The
// flag is true for has_src alone, the one method that is_mutating also exempts; charges has false
// because reading it changes the decay state.
TEST(ResCore, BindsItsTenMethodsInTableOrder) {
    restest::expect_bound_methods("ResCore", {
                                                 {"setup", {"knobs"}, false},
                                                 {"set_reactions", {"triples"}, false},
                                                 {"register_src", {"src", "el"}, false},
                                                 {"has_src", {"src"}, true},
                                                 {"set_gain", {"hero", "gain"}, false},
                                                 {"hit", {"hero", "src", "v", "crit", "now"}, false},
                                                 {"charge", {"hero", "el", "w", "now"}, false},
                                                 {"charges", {"hero", "now"}, false},
                                                 {"reset", {"hero"}, false},
                                                 {"clear", {}, false},
                                             });
}

} // namespace
