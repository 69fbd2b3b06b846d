#pragma once

// xorshift64*, the generator of the classes that keep random state of their own (so that their draws do
// not disturb the engine's sequence): one step of the state, and its scrambled top 24 bits as a float in
// [0, 1), exact in single precision.

#include <cstdint>

namespace oskel {

inline float xorshift64_unit(uint64_t &r_state) {
    uint64_t x = r_state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    r_state = x;
    return float((x * 0x2545F4914F6CDD1DULL) >> 40) * (1.0f / 16777216.0f);
}

} // namespace oskel
