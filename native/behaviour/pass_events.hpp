#pragma once

// PassEvents: the event buffer of the enemy passes. A pass reports what happened as pairs (code, index),
// code first, and every damage-over-time tick (DOT_TICK) adds its number to a parallel list, so the n-th
// DOT_TICK pair owns the n-th number. The index is the enemy's position in the Array the pass reports on.
//
// One buffer serves every pass: each call clears it first and copies it once into the packed arrays of its
// result, so its storage grows to the busiest frame and then allocates no more. A pass never calls a
// script, so no second pass can start while one is filling the buffer.

#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

// Codes of the passes. Codes 9-14 and 100-190 belong to the behaviour machine.
namespace PassCode {
constexpr int32_t WIND_UP = 1;   // a chaser starts its wind-up
constexpr int32_t LUNGE_CUE = 2; // a chaser's lunge frame
constexpr int32_t TOUCH = 3;     // a natively moved enemy touches the pass hero
constexpr int32_t FIRE = 4;      // a ranged enemy fires
constexpr int32_t BURN_PUFF = 5;
constexpr int32_t CURSE_PUFF = 6;
constexpr int32_t BLEED_PUFF = 7;
constexpr int32_t DOT_TICK = 8; // damage over time; its number goes to the parallel list
constexpr int32_t HASTED_CUE = 15;
constexpr int32_t ARMORED_CUE = 16;
constexpr int32_t SPLITTING_CUE = 17;
constexpr int32_t VAMPIRIC_CUE = 18;
constexpr int32_t GALE_CUE = 19;
constexpr int32_t GALE_SPENT = 20; // the gale affix timer has run out
constexpr int32_t BERSERK = 21;    // a boss turns berserk
} // namespace PassCode

struct PassEvents {
    std::vector<int32_t> pairs; // code, index, code, index, ...
    std::vector<float> dots;    // one number per DOT_TICK pair, in order

    void clear() {
        pairs.clear();
        dots.clear();
    }
    void add(int32_t p_code, int32_t p_index) {
        pairs.push_back(p_code);
        pairs.push_back(p_index);
    }
    void add_dot(int32_t p_index, float p_number) {
        add(PassCode::DOT_TICK, p_index);
        dots.push_back(p_number);
    }

    // The copies a pass hands to the scripts.
    godot::PackedInt32Array packed_pairs() const;
    godot::PackedFloat32Array packed_dots() const;

    // Whole pairs only, and exactly one number per DOT_TICK pair.
    bool validate() const;
};

// The buffer every pass reuses. Script thread only.
PassEvents &pass_events();

} // namespace oskel
