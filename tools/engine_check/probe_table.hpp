// The table of engine probes: each computes one value both in the real engine (a GDScript body) and against
// the engine stand-in (a C++ function), so the two can be compared bit for bit.
#pragma once

#include <godot_cpp/variant/variant.hpp>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine_check {

using godot::Variant;
using Args = std::vector<Variant>;

struct Probe {
    std::string name;
    // Statements of a GDScript function that returns the probed value; lines separated by '\n'.
    std::string gd_body;
    std::function<Variant()> run;
    // For a probe over many inputs, the inputs of each element of the returned Array, as readable text.
    std::vector<std::string> element_inputs;
};

// Why a probe may differ from the engine here. The engine is a release build, so what only a debug build
// checks (a report and a default answer) is not there; and WebAssembly's libm may round sin, cos, log and the
// like one unit in the last place away from glibc's.
enum class Allowance { DebugOnlyCheck, LibmUlp };

struct ExpectedDifference {
    std::string probe;
    Allowance allowance;
    std::string reason;
};

class Table {
public:
    // A probe of sequenced calls: p_gd is the GDScript body (ending in a return), p_run the same calls here.
    void add(const std::string &p_name, const std::string &p_gd, std::function<Variant()> p_run);

    // A probe of one expression over many inputs: p_gd_expr reads the inputs as a, b, c, d, e, f (in that
    // order); the probe's value is the Array of the expression's values over p_inputs, in order.
    void each(const std::string &p_name, const std::vector<Args> &p_inputs, const std::string &p_gd_expr,
              std::function<Variant(const Args &)> p_run);

    void expect(const std::string &p_probe, Allowance p_allowance, const std::string &p_reason);

    const std::vector<Probe> &probes() const { return _probes; }
    const std::vector<ExpectedDifference> &expected() const { return _expected; }
    const ExpectedDifference *expected_for(const std::string &p_probe) const;

private:
    std::vector<Probe> _probes;
    std::vector<ExpectedDifference> _expected;
};

// Every combination of one value from each list, the first list varying slowest.
std::vector<Args> cross(const std::vector<std::vector<Variant>> &p_lists);

// Input lists that most probes share: doubles that break careless arithmetic (signed zeros, tiny, huge,
// infinities, NaN) and ordinary values; seeds of the random generators, among them ones past 32 bits.
std::vector<Variant> hostile_floats();
std::vector<Variant> plain_floats();
std::vector<Variant> seeds();

// Inputs as a script's literals make them: &"text", and a Dictionary whose keys keep their types.
Variant name(const char *p_text);
Variant dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries);

// The GDScript expression that makes exactly this value in the engine (a float through its bits).
std::string gd_literal(const Variant &p_value);

void add_random_probes(Table &r_table);
void add_math_probes(Table &r_table);
void add_variant_probes(Table &r_table);
void add_container_probes(Table &r_table);
void add_text_probes(Table &r_table);
void add_value_type_probes(Table &r_table);

// The whole table, in a fixed order.
Table build_table();

} // namespace engine_check
