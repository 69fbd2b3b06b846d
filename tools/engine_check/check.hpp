// The two halves of the engine check: the probe script the engine runs, and the comparison of what it printed
// with what the stand-in computes for the same table.
#pragma once

#include "probe_table.hpp"

#include <iosfwd>
#include <map>
#include <string>

namespace engine_check {

// The probe script: helpers, the value encoder, one function per probe, and a _ready() that prints each
// probe's value as "@@P NAME CODE", then "@@END", and quits.
std::string probe_script(const Table &p_table);

using Results = std::map<std::string, std::string>;

// The stand-in's value code of every probe, computed in table order.
Results run_stand_in(const Table &p_table);

// The "@@P" lines of the engine's output; other lines (the engine's banner, errors) are skipped.
Results read_results(std::istream &p_in);

struct Outcome {
    int same = 0;
    int expected = 0;   // differences the table expects, within their allowance
    int unexpected = 0; // differences the table does not expect, and probes the engine did not answer
};

// Compares the engine's results with the stand-in's probe by probe and reports every difference with both
// values (for a probe over many inputs, the inputs of each differing element).
Outcome compare(const Table &p_table, const Results &p_engine, const Results &p_stand_in,
                std::ostream &r_report);

} // namespace engine_check
