#include "check.hpp"
#include "value_code.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

using namespace engine_check;
using namespace godot;

namespace {

// Moves up by p_steps neighbouring doubles; zero steps return the value unchanged.
double next_up(double p_value, int p_steps) {
    for (int i = 0; i < p_steps; i++) p_value = std::nextafter(p_value, INFINITY);
    return p_value;
}

// The float overload steps in float32 units. A double passed here by mistake would pick the other
// overload and move by a far smaller amount.
float next_up(float p_value, int p_steps) {
    for (int i = 0; i < p_steps; i++) p_value = std::nextafter(p_value, INFINITY);
    return p_value;
}

// One probe whose stand-in value is p_value; the engine's answer is given to compare() by the test.
Table one_probe(const Variant &p_value) {
    Table table;
    table.add("probe.one", "return 0", [p_value]() { return p_value; });
    return table;
}

// Encodes p_engine under the fixed name "probe.one", so p_table has to come from one_probe() or
// use that same name. r_report is overwritten on each call, which lets a test reuse one string.
Outcome compare_one(const Table &p_table, const Variant &p_engine, std::string &r_report) {
    std::ostringstream report;
    const Outcome outcome =
        compare(p_table, Results{{"probe.one", encode(p_engine)}}, run_stand_in(p_table), report);
    r_report = report.str();
    return outcome;
}

TEST(EngineCheck, OneBitOfAFloatIsADifferenceNamedWithBothValues) {
    const Table table = one_probe(0.1);
    std::string report;
    const Outcome outcome = compare_one(table, next_up(0.1, 1), report);
    EXPECT_EQ(outcome.unexpected, 1);
    EXPECT_NE(report.find("DIFFERENT probe.one"), std::string::npos) << report;
    // The two doubles are neighbours and only part at the 17th significant digit, so a report with
    // fewer digits would print the same text for both.
    EXPECT_NE(report.find("0.10000000000000001"), std::string::npos) << report;
    EXPECT_NE(report.find("0.10000000000000002"), std::string::npos) << report;
}

TEST(EngineCheck, SignedZerosDifferAndAnyNaNEqualsAnyNaN) {
    std::string report;
    // 0.0 == -0.0 holds in C++, so this passes only if the comparison looks beyond numeric
    // equality.
    EXPECT_EQ(compare_one(one_probe(0.0), -0.0, report).unexpected, 1);
    EXPECT_EQ(compare_one(one_probe(std::nan("")), std::nan(""), report).same, 1);
    // The sign and payload of a NaN an operation makes are the machine's.
    EXPECT_EQ(compare_one(one_probe(std::nan("")), -std::nan("5"), report).same, 1);
    // The NaN rule has to reach the components inside a vector, not just a bare float.
    EXPECT_EQ(compare_one(one_probe(Vector2(NAN, 1)), Vector2(-NAN, 1), report).same, 1);
    // NaN matches only another NaN; against an ordinary number it is still a difference.
    EXPECT_EQ(compare_one(one_probe(std::nan("")), 0.0, report).unexpected, 1);
    // Int and float of one value are different values.
    EXPECT_EQ(compare_one(one_probe(int64_t(1)), 1.0, report).unexpected, 1);
}

TEST(EngineCheck, TheLibmAllowanceTakesOneUnitInTheLastPlaceAndNoMore) {
    struct Case {
        Variant stand_in, engine;
        // True when the gap is at most one step in every differing part. The steps are counted per
        // component or element, and one element outside the allowance ("x" against "y") spoils the
        // whole array. Zeros of opposite sign are not a rounding matter and stay refused.
        bool allowed;
    } cases[] = {
        {0.7, next_up(0.7, 1), true},
        {0.7, next_up(0.7, 2), false},
        {Vector2(0.3f, 2.0f), Vector2(next_up(0.3f, 1), 2.0f), true},
        {Vector2(0.3f, 2.0f), Vector2(next_up(0.3f, 2), 2.0f), false},
        {Array::make(1.5, "x"), Array::make(next_up(1.5, 1), "x"), true},
        // A float32 result widened to a double: one float32 step, not 2^29 double steps.
        {double(0.3f), double(next_up(0.3f, 1)), true},
        {double(0.3f), double(next_up(0.3f, 2)), false},
        {Array::make(1.5, "x"), Array::make(next_up(1.5, 1), "y"), false},
        {0.0, -0.0, false},
    };
    // Each case gets its own table, because expect() attaches the allowance to the table's probe.
    for (const Case &c : cases) {
        Table table = one_probe(c.stand_in);
        table.expect("probe.one", Allowance::LibmUlp, "rounding");
        std::string report;
        const Outcome outcome = compare_one(table, c.engine, report);
        // A tolerated difference moves from unexpected to expected, so exactly one of the two
        // counts is 1 in each case.
        EXPECT_EQ(outcome.expected, c.allowed ? 1 : 0) << report;
        EXPECT_EQ(outcome.unexpected, c.allowed ? 0 : 1) << report;
    }
}

TEST(EngineCheck, ADebugOnlyCheckAllowsAnyValueAndSaysWhy) {
    Table table = one_probe(Vector2());
    table.expect("probe.one", Allowance::DebugOnlyCheck, "the release build does not check the normal");
    std::string report;
    // (0, 0) against (3, 4) is far beyond rounding, so only the kind of allowance can let it
    // through. The reason given to expect() must reach the report.
    const Outcome outcome = compare_one(table, Vector2(3, 4), report);
    EXPECT_EQ(outcome.expected, 1);
    EXPECT_EQ(outcome.unexpected, 0);
    EXPECT_NE(report.find("the release build does not check the normal"), std::string::npos) << report;
}

TEST(EngineCheck, AProbeTheEngineDidNotAnswerFails) {
    const Table table = one_probe(1.0);
    std::ostringstream report;
    const Outcome outcome = compare(table, Results{}, run_stand_in(table), report);
    EXPECT_EQ(outcome.unexpected, 1);
    EXPECT_NE(report.str().find("MISSING probe.one"), std::string::npos) << report.str();
}

TEST(EngineCheck, ADifferenceOverManyInputsNamesTheInputsOfEachDifferingValue) {
    Table table;
    // cross() pairs every first value with every second one, giving four argument lists. Their
    // products are 10, 20, 20 and 40, collected under one probe name.
    table.each("probe.one", cross({{1.0, 2.0}, {int64_t(10), int64_t(20)}}), "a * b",
               [](const Args &t) { return Variant(double(t[0]) * double(t[1])); });
    // Only the last value is off, 41 where 2 * 20 gives 40, so the report must name the inputs (2,
    // 20) and count 1 of 4.
    Array engine = Array::make(10.0, 20.0, 20.0, 41.0);
    std::ostringstream report;
    const Outcome outcome =
        compare(table, Results{{"probe.one", encode(engine)}}, run_stand_in(table), report);
    EXPECT_EQ(outcome.unexpected, 1);
    EXPECT_NE(report.str().find("(2, 20): engine 41, stand-in 40"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("1 of 4 values differ"), std::string::npos) << report.str();
}

TEST(EngineCheck, ValueCodesReadBackIntoReadableValues) {
    Dictionary d;
    // The quotes inside the string and the StringName key test escaping and the & prefix in the
    // readable form.
    d.set(StringName("k"), Array::make(int64_t(1), 2.5, "a \"q\""));
    d.set(int64_t(3), Vector2(0.5f, -1.0f));
    CodeNode node;
    // An assertion, since node is read right after and means nothing if parsing failed.
    ASSERT_TRUE(parse_code(encode(d), node)) << encode(d);
    EXPECT_EQ(readable(node), "{&\"k\": [1, 2.5, \"a \\\"q\\\"\"], 3: Vector2(0.5, -1)}");
    // Malformed codes such as an array that is never closed, a dictionary key without a value, or
    // two spaces between elements must be refused as a whole, not read as far as they go.
    for (const char *bad : {"", "[", "[I1", "{I1}", "[I1  I2]", "{I1=I2", "P28I1"}) {
        EXPECT_FALSE(parse_code(bad, node)) << bad;
    }
}

TEST(EngineCheck, OnlyTheProbeLinesOfTheEngineOutputAreResults) {
    // Only lines starting with @@P carry a result: the name runs to the next space and the code
    // follows. The banner, the error line and the @@END marker must leave no entry.
    std::istringstream output(
        "Godot Engine v4.6\n@@P a.b I1\nERROR: something\n@@P c F000000000000f03f\n@@END\n");
    const Results results = read_results(output);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.at("a.b"), "I1");
    EXPECT_EQ(results.at("c"), "F000000000000f03f");
}

TEST(EngineCheck, TheProbeScriptPrintsEveryProbeInTableOrder) {
    Table table;
    table.add("first.probe", "return 1", []() { return Variant(int64_t(1)); });
    table.each("second.probe", cross({{0.5}}), "a", [](const Args &t) { return t[0]; });
    const std::string script = probe_script(table);
    // The number in p_0 and p_1 is the probe's position in the table, which ties each print line
    // to its function.
    const size_t first = script.find("print(\"@@P first.probe \", _enc(p_0()))");
    const size_t second = script.find("print(\"@@P second.probe \", _enc(p_1()))");
    ASSERT_NE(first, std::string::npos) << script;
    ASSERT_NE(second, std::string::npos) << script;
    EXPECT_LT(first, second);
    // A probe made with each() becomes a loop over its argument lists that gathers answers in out.
    // The single input 0.5 gives one list holding one value, written as an encoded string passed
    // to _f and not as decimal text.
    EXPECT_NE(
        script.find("func p_1() -> Variant:\n\tvar out := []\n\tfor t in [[_f(\"000000000000e03f\")]]:"),
        std::string::npos)
        << script;
}

} // namespace
