#pragma once

// xorshift64*, so a benchmark's scene is the same on every run. Header-only, for the benchmark programs.

#include <cstdint>

struct Rng {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    float unit() { return float(next() >> 40) / float(1 << 24); }
    float range(float p_lo, float p_hi) { return p_lo + (p_hi - p_lo) * unit(); }
};
