#include "check.hpp"
#include "value_code.hpp"

#include <istream>
#include <ostream>

namespace engine_check {

namespace {

// How many differing elements of one probe the report shows before it only counts them.
constexpr int SHOWN_ELEMENTS = 8;
constexpr size_t SHOWN_TEXT = 600;

std::string indented(const std::string &p_body) {
    std::string out = "\t";
    for (char c : p_body) {
        out += c;
        if (c == '\n') out += '\t';
    }
    return out;
}

std::string clipped(const std::string &p_text) {
    if (p_text.size() <= SHOWN_TEXT) return p_text;
    return p_text.substr(0, SHOWN_TEXT) + " ...";
}

const char *allowance_name(Allowance p_allowance) {
    return p_allowance == Allowance::DebugOnlyCheck ? "only a debug build checks"
                                                    : "WebAssembly's libm, one unit in the last place";
}

// Called only once two parsed values have failed the zero-tolerance comparison. A debug-only check
// accepts whatever the difference is; the other allowance still limits it to one unit in the last
// place.
bool allowed(const ExpectedDifference &p_expected, const CodeNode &p_engine, const CodeNode &p_stand_in) {
    if (p_expected.allowance == Allowance::DebugOnlyCheck) return true;
    return within_ulp(p_engine, p_stand_in, 1);
}

void report_values(const Probe &p_probe, const CodeNode &p_engine, const CodeNode &p_stand_in,
                   std::ostream &r_report) {
    const bool elementwise =
        p_engine.kind == '[' && p_stand_in.kind == '[' && p_engine.items.size() == p_stand_in.items.size();
    if (!elementwise) {
        r_report << "    engine:   " << clipped(readable(p_engine)) << "\n";
        r_report << "    stand-in: " << clipped(readable(p_stand_in)) << "\n";
        return;
    }
    // Probes built by Table::each() carry one label per input; those from Table::add() carry none,
    // so their array elements are shown by index instead.
    const bool labelled = p_probe.element_inputs.size() == p_engine.items.size();
    int differing = 0;
    for (size_t i = 0; i < p_engine.items.size(); i++) {
        if (within_ulp(p_engine.items[i], p_stand_in.items[i], 0)) continue;
        // The count goes up before the limit is tested, so 11 differences print 8 lines and the
        // last line still says 11.
        if (differing++ >= SHOWN_ELEMENTS) continue;
        r_report << "    ";
        if (labelled) {
            r_report << "(" << p_probe.element_inputs[i] << ")";
        } else {
            r_report << "[" << i << "]";
        }
        r_report << ": engine " << clipped(readable(p_engine.items[i])) << ", stand-in "
                 << clipped(readable(p_stand_in.items[i])) << "\n";
    }
    r_report << "    " << differing << " of " << p_engine.items.size() << " values differ\n";
}

} // namespace

std::string probe_script(const Table &p_table) {
    std::string out = "extends Node\n\n"
                      "# Written by engine_check: every probe's value, printed as its value code.\n\n"
                      "func _f(h: String) -> float:\n"
                      "\treturn h.hex_decode().to_float64_array()[0]\n\n"
                      "func _s(h: String) -> String:\n"
                      "\treturn h.hex_decode().get_string_from_utf8()\n";
    out += GD_ENCODER;
    out += "\nfunc _ready() -> void:\n";
    // Functions are named by table position because probe names such as array.find are no GDScript
    // identifiers. The space after the name is the separator read_results() looks for, as print()
    // adds none.
    for (size_t i = 0; i < p_table.probes().size(); i++) {
        out += "\tprint(\"@@P " + p_table.probes()[i].name + " \", _enc(p_" + std::to_string(i) + "()))\n";
    }
    out += "\tprint(\"@@END\")\n\tget_tree().quit()\n";
    for (size_t i = 0; i < p_table.probes().size(); i++) {
        out += "\n# " + p_table.probes()[i].name + "\nfunc p_" + std::to_string(i) + "() -> Variant:\n";
        out += indented(p_table.probes()[i].gd_body) + "\n";
    }
    return out;
}

Results run_stand_in(const Table &p_table) {
    Results out;
    for (const Probe &probe : p_table.probes()) out[probe.name] = encode(probe.run());
    return out;
}

Results read_results(std::istream &p_in) {
    static const std::string mark = "@@P ";
    Results out;
    std::string line;
    while (std::getline(p_in, line)) {
        if (line.compare(0, mark.size(), mark) != 0) continue;
        // Only the first space after the name splits the line, so the code may contain spaces
        // itself. A line cut off before that space is dropped, and its probe then counts as
        // missing.
        const size_t space = line.find(' ', mark.size());
        if (space == std::string::npos) continue;
        out[line.substr(mark.size(), space - mark.size())] = line.substr(space + 1);
    }
    return out;
}

// Each probe raises exactly one counter, so the three add up to the number of probes.
Outcome compare(const Table &p_table, const Results &p_engine, const Results &p_stand_in,
                std::ostream &r_report) {
    Outcome outcome;
    for (const Probe &probe : p_table.probes()) {
        const auto engine = p_engine.find(probe.name);
        const auto stand_in = p_stand_in.find(probe.name);
        const ExpectedDifference *expected = p_table.expected_for(probe.name);
        if (engine == p_engine.end() || stand_in == p_stand_in.end()) {
            outcome.unexpected++;
            r_report << "MISSING " << probe.name << ": no value from "
                     << (engine == p_engine.end() ? "the engine" : "the stand-in") << "\n";
            continue;
        }
        if (engine->second == stand_in->second) {
            outcome.same++;
            if (expected)
                r_report << "note: " << probe.name << " is listed as expected to differ but agrees\n";
            continue;
        }
        CodeNode engine_value, stand_in_value;
        // The raw codes are printed on failure, since a failed or skipped parse leaves no value to
        // show.
        const bool parsed =
            parse_code(engine->second, engine_value) && parse_code(stand_in->second, stand_in_value);
        if (!parsed) {
            outcome.unexpected++;
            r_report << "DIFFERENT " << probe.name
                     << " (unreadable value code)\n    engine:   " << clipped(engine->second)
                     << "\n    stand-in: " << clipped(stand_in->second) << "\n";
            continue;
        }
        // Codes that differ as text can still parse to values that match at zero tolerance, and
        // these count as agreement.
        if (within_ulp(engine_value, stand_in_value, 0)) {
            outcome.same++;
            continue;
        }
        if (expected && allowed(*expected, engine_value, stand_in_value)) {
            outcome.expected++;
            r_report << "expected " << probe.name << " (" << allowance_name(expected->allowance)
                     << "): " << expected->reason << "\n";
        } else {
            outcome.unexpected++;
            r_report << "DIFFERENT " << probe.name << "\n";
        }
        report_values(probe, engine_value, stand_in_value, r_report);
    }
    return outcome;
}

} // namespace engine_check
