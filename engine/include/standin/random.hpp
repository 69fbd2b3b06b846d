#pragma once

// Stand-in only (tests; never the library): hooks into RandomNumberGenerator and into the global generator
// behind UtilityFunctions' random functions, so tests can choose the values their float draws give and
// count the draws.

#include <godot_cpp/classes/random_number_generator.hpp>

#include <cstdint>
#include <vector>

namespace godot::standin {

struct RngHook {
    // The next randf / randf_range draws use these values (in [0, 1]) as their unit roll, in order, before
    // the generator's own; the generator's state does not advance for them.
    static void queue_rolls(RandomNumberGenerator &p_rng, const std::vector<double> &p_rolls);
    static void clear_rolls(RandomNumberGenerator &p_rng);
    // Draws made through randf, randf_range, randi and randi_range since creation or reset_draws.
    static int64_t draws(const RandomNumberGenerator &p_rng);
    static void reset_draws(RandomNumberGenerator &p_rng);
};

// The same for the global functions randf, randf_range, randi and randi_range. The global randf() hands a
// roll out rounded to a float, as every value it draws is one.
struct GlobalRngHook {
    static void queue_rolls(const std::vector<double> &p_rolls);
    static void clear_rolls();
    static int64_t draws();
    static void reset_draws();
};

} // namespace godot::standin
