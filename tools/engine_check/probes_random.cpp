// The random draws the library takes: the global generator (seed, randi, randf, randf_range, randfn,
// randi_range) and RandomNumberGenerator objects, each from several seeds, with ranges the scripts may hand
// over (reversed, empty, huge, not finite).

#include "probe_table.hpp"

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <limits>

namespace engine_check {

using namespace godot;

namespace {

// FLOAT_RANGES below is built from this constant, so it has to stay above the table. The unnamed
// namespace keeps it apart from the constant of the same name in probes_text.cpp.
const double INF = std::numeric_limits<double>::infinity();

// Ranges for the float draws: ordinary, reversed, empty, huge, and not finite.
const double FLOAT_RANGES[][2] = {{0.0, 1.0},      {-2.5, 7.25}, {7.25, -2.5}, {3.0, 3.0},
                                  {-1e300, 1e300}, {0.0, INF},   {-INF, INF},  {0.0, std::nan("")}};
// Ends past 32 bits too: the engine's randi_range wraps them to 32-bit ints.
const int64_t INT_RANGES[][2] = {{0, 10},
                                 {-5, 5},
                                 {5, -5},
                                 {7, 7},
                                 {-2147483648LL, 2147483647LL},
                                 {0, 4294967295LL},
                                 {-3, 0},
                                 {0, 2147483648LL},
                                 {-5, 4294967300LL},
                                 {1LL << 33, (1LL << 33) + 10}};

// Turns a seed into the tail of a probe name. The minus sign becomes the letter m, so -5 gives
// "m5" and 5 gives "5", and the two probes keep different names.
std::string seed_name(int64_t p_seed) {
    return p_seed < 0 ? "m" + std::to_string(-p_seed) : std::to_string(p_seed);
}

// Writes one script line per range, each appending the result of p_call to the script's own `out`,
// which must already be declared. The ends go through gd_literal because std::to_string would
// write infinity as "inf", which is no GDScript constant. Passing the call as text lets the global
// function and the method of `r` share the table.
std::string gd_float_ranges(const char *p_call) {
    std::string out;
    for (const auto &range : FLOAT_RANGES) {
        out += std::string("out.append(") + p_call + "(" + gd_literal(Variant(range[0])) + ", " +
               gd_literal(Variant(range[1])) + "))\n";
    }
    return out;
}

// The integer twin of gd_float_ranges. The ends are written at full 64-bit width, 4294967295 for
// one, so any narrowing on the script side is done by the engine and not here.
std::string gd_int_ranges(const char *p_call) {
    std::string out;
    for (const auto &range : INT_RANGES) {
        out += std::string("out.append(") + p_call + "(" + std::to_string(range[0]) + ", " +
               std::to_string(range[1]) + "))\n";
    }
    return out;
}

// The script and the lambda must make the same draws in the same order, 24 results each: 3 + 1 +
// 1, then 8 float ranges, 10 integer ranges and a last randi. Every draw moves the shared state
// on, so a call added to one side alone shifts all that follow it.
void add_global(Table &r_table, int64_t p_seed) {
    const std::string gd = "seed(" + gd_literal(Variant(p_seed)) +
                           ")\n"
                           "var out := []\n"
                           "for i in 3:\n\tout.append(randf())\n"
                           "out.append(randi())\n"
                           "out.append(randf())\n" +
                           gd_float_ranges("randf_range") + gd_int_ranges("randi_range") +
                           "out.append(randi())\n"
                           "return out";
    r_table.add("random.global.seed_" + seed_name(p_seed), gd, [p_seed]() {
        // The global generator is shared by the whole process, so seeding first makes the results
        // independent of what drew from it before.
        UtilityFunctions::seed(p_seed);
        Array out;
        for (int i = 0; i < 3; i++) out.push_back(UtilityFunctions::randf());
        out.push_back(UtilityFunctions::randi());
        out.push_back(UtilityFunctions::randf());
        for (const auto &range : FLOAT_RANGES)
            out.push_back(UtilityFunctions::randf_range(range[0], range[1]));
        for (const auto &range : INT_RANGES) out.push_back(UtilityFunctions::randi_range(range[0], range[1]));
        // This draw shows whether the ranges above, the empty and reversed ones among them, used
        // up as many numbers as they do in the engine.
        out.push_back(UtilityFunctions::randi());
        return Variant(out);
    });
}

// randfn goes through cos, log and sqrt, so it has a probe of its own, from every seed; the draw after each
// run shows that it took as many draws as the engine's.
void add_global_normal(Table &r_table) {
    // Joins the seeds into the items of a GDScript array; the separator is left out while the list
    // is still empty, so none leads.
    std::string seed_list;
    for (const Variant &seed : seeds()) seed_list += (seed_list.empty() ? "" : ", ") + gd_literal(seed);
    const std::string gd = "var out := []\n"
                           "for s in [" +
                           seed_list +
                           "]:\n"
                           "\tseed(s)\n"
                           "\tfor i in 3:\n\t\tout.append(randfn(0.0, 1.0))\n"
                           "\tout.append(randfn(10.0, -2.5))\n"
                           "\tout.append(randi())\n"
                           "return out";
    r_table.add("random.global.randfn", gd, []() {
        Array out;
        for (const Variant &seed : seeds()) {
            // Seeding again on each round keeps a difference under one seed from spilling into the
            // five values of the next.
            UtilityFunctions::seed(int64_t(seed));
            for (int i = 0; i < 3; i++) out.push_back(UtilityFunctions::randfn(0.0, 1.0));
            out.push_back(UtilityFunctions::randfn(10.0, -2.5));
            out.push_back(UtilityFunctions::randi());
        }
        return Variant(out);
    });
    // The allowance is tied to the probe by its name, so the two strings have to stay the same.
    r_table.expect("random.global.randfn", Allowance::LibmUlp, "randfn's cos and log");
}

// Works like add_global, but the state belongs to the object, so the global seed plays no part.
void add_generator(Table &r_table, int64_t p_seed) {
    const std::string gd = "var r := RandomNumberGenerator.new()\n"
                           "r.seed = " +
                           gd_literal(Variant(p_seed)) +
                           "\n"
                           "var out := [r.seed]\n"
                           "for i in 3:\n\tout.append(r.randf())\n"
                           "out.append(r.randi())\n" +
                           gd_float_ranges("r.randf_range") + gd_int_ranges("r.randi_range") +
                           "out.append(r.randf())\n"
                           "var again := RandomNumberGenerator.new()\n"
                           "again.seed = r.seed\n"
                           "out.append(again.randi())\n"
                           "return out";
    r_table.add("random.generator.seed_" + seed_name(p_seed), gd, [p_seed]() {
        Ref<RandomNumberGenerator> r;
        r.instantiate();
        r->set_seed(uint64_t(p_seed));
        Array out;
        // The seed is unsigned in C++ and signed in a script. Casting back makes a seed of -1,
        // held as 18446744073709551615, read as -1 again on both sides.
        out.push_back(int64_t(r->get_seed()));
        for (int i = 0; i < 3; i++) out.push_back(r->randf());
        out.push_back(r->randi());
        for (const auto &range : FLOAT_RANGES)
            out.push_back(r->randf_range(float(range[0]), float(range[1])));
        // These casts wrap the ends to 32 bits: 4294967295 becomes -1, 4294967300 becomes 4, and
        // the last range becomes 0 to 10.
        for (const auto &range : INT_RANGES)
            out.push_back(r->randi_range(int32_t(range[0]), int32_t(range[1])));
        out.push_back(r->randf());
        // The seed is read back after all the draws above, so this also shows whether drawing
        // changes what the seed property reports.
        Ref<RandomNumberGenerator> again;
        again.instantiate();
        again->set_seed(r->get_seed());
        out.push_back(again->randi());
        return Variant(out);
    });
}

} // namespace

void add_random_probes(Table &r_table) {
    for (const Variant &seed : seeds()) add_global(r_table, int64_t(seed));
    add_global_normal(r_table);
    for (const Variant &seed : seeds()) add_generator(r_table, int64_t(seed));
}

} // namespace engine_check
