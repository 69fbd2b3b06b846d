#pragma once

// The engine's random generator: PCG32 (XSH RR) with the engine's default seed and stream.

#include <cmath>
#include <cstdint>

namespace godot::standin {

class RandomPCG {
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
    uint64_t seed_ = 0;

public:
    static constexpr uint64_t DEFAULT_SEED = 12047754176567800795ull;
    static constexpr uint64_t DEFAULT_INC = 1442695040888963407ull;

    explicit RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC) : inc_(p_inc) {
        seed(p_seed);
    }

    void seed(uint64_t p_seed) {
        seed_ = p_seed;
        state_ = 0;
        rand();
        state_ += p_seed;
        rand();
    }
    uint64_t get_seed() const { return seed_; }
    uint64_t get_state() const { return state_; }
    void set_state(uint64_t p_state) { state_ = p_state; }

    uint32_t rand() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ull + ((inc_ << 1) | 1u);
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    // Uniform in [0, p_bound).
    uint32_t rand(uint32_t p_bound) {
        if (p_bound == 0) return 0;
        uint32_t threshold = (0u - p_bound) % p_bound;
        for (;;) {
            uint32_t r = rand();
            if (r >= threshold) return r % p_bound;
        }
    }
    // A double in [0, 1]: the exponent comes from the leading zeros of one draw, a 64-bit significand from
    // two more (the engine's expression leaves the order of those two to its compiler; here the first is
    // the high half, as the engine's web build draws them).
    double randd() {
        const uint32_t proto_exp_offset = rand();
        if (proto_exp_offset == 0) return 0;
        const uint64_t high = rand();
        const uint64_t significand = (high << 32) | rand() | 0x8000000000000001ull;
        return std::ldexp(double(significand), -64 - __builtin_clz(proto_exp_offset));
    }
    double random(double p_from, double p_to) { return randd() * (p_to - p_from) + p_from; }
    int64_t random(int64_t p_from, int64_t p_to) {
        if (p_from == p_to) return p_from;
        int64_t lo = p_from < p_to ? p_from : p_to;
        uint64_t span = uint64_t(p_from < p_to ? p_to - p_from : p_from - p_to) + 1;
        if (span > 0xFFFFFFFFull) return lo + int64_t(rand());
        return lo + int64_t(rand(uint32_t(span)));
    }
    double randfn(double p_mean, double p_deviation) {
        double temp = randd();
        if (temp < 0.00001) temp += 0.00001;
        return p_mean +
               p_deviation * (std::cos(6.283185307179586 * randd()) * std::sqrt(-2.0 * std::log(temp)));
    }
};

// The process-wide generator behind the global random functions.
RandomPCG &global_random();

} // namespace godot::standin
