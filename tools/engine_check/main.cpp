// engine_check: the table of engine probes, as a script for the real engine and as values of the stand-in.
//
//   engine_check --script FILE     writes the probe script (GDScript) the engine runs
//   engine_check --stand-in FILE   writes the stand-in's results in the engine's output form
//   engine_check --compare FILE    compares the engine's output in FILE with the stand-in, reports every
//                                  difference; exit 0 when all agree or differ only as the table expects,
//                                  1 on any other difference, 2 when FILE holds no results
//   engine_check --list            names the probes and the expected differences with their reasons

#include "check.hpp"

#include <cstring>
#include <fstream>
#include <iostream>

using namespace engine_check;

namespace {

int usage() {
    std::cerr << "usage: engine_check --script FILE | --stand-in FILE | --compare FILE | --list\n";
    return 2;
}

bool write_file(const char *p_path, const std::string &p_text) {
    std::ofstream out(p_path, std::ios::binary);
    out << p_text;
    return bool(out);
}

int compare_with(const Table &p_table, const char *p_path) {
    std::ifstream in(p_path);
    const Results engine = read_results(in);
    if (engine.empty()) {
        std::cerr << "engine_check: " << p_path << " holds no probe results\n";
        return 2;
    }
    const Outcome outcome = compare(p_table, engine, run_stand_in(p_table), std::cout);
    std::cout << "engine check: " << p_table.probes().size() << " probes, " << outcome.same << " agree, "
              << outcome.expected << " differ as expected, " << outcome.unexpected
              << " differ unexpectedly\n";
    return outcome.unexpected == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    const Table table = build_table();
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const Probe &probe : table.probes()) std::cout << probe.name << "\n";
        for (const ExpectedDifference &expected : table.expected())
            std::cout << "expected to differ: " << expected.probe << ": " << expected.reason << "\n";
        return 0;
    }
    if (argc < 3) return usage();
    if (std::strcmp(argv[1], "--script") == 0) return write_file(argv[2], probe_script(table)) ? 0 : 2;
    if (std::strcmp(argv[1], "--stand-in") == 0) {
        std::string out;
        for (const auto &[name, code] : run_stand_in(table)) out += "@@P " + name + " " + code + "\n";
        return write_file(argv[2], out) ? 0 : 2;
    }
    if (std::strcmp(argv[1], "--compare") == 0) return compare_with(table, argv[2]);
    return usage();
}
