#pragma once

// The stateless hash behind every varying choice of the effects: where a strike lands, how long a flame
// tongue is, which way a spark flies. A choice is a hash of the record's seed, an element index and a salt
// that names the choice, so a record draws the same picture at the same elapsed time on every frame and on
// every peer, and no painter keeps random state.
//
// All arithmetic is unsigned 32-bit with wrap-around; the shifts are logical. The functions are inline
// because a painter evaluates dozens of them per record per frame.
//
// Salts: almost every salt is a channel of one sequence, effect_salt(c) = 0x0AD5B16A + c * 0xC2B2AE3D for c
// from -1 to 90. Channel -1 is 0x4823032D, which is where painters that number their channels from 0 start:
// their channel k is effect_salt(k - 1).

#include <cstdint>

namespace oskel {

// Finishes a hash: a 32-bit avalanche, then the low 24 bits as a value in [0, 1). Shared by every form of
// the hash so the forms cannot drift apart.
inline double effect_mix(uint32_t p_x) {
    p_x ^= p_x >> 15;
    p_x *= 0x2C1B3C6Du;
    p_x ^= p_x >> 12;
    p_x *= 0x297A2D39u;
    p_x ^= p_x >> 15;
    return double(p_x & 0xFFFFFFu) * (1.0 / 16777216.0);
}

// The hash of choice p_salt for element p_index of the record seeded with p_seed, in [0, 1).
// effect_hash(7, 2, 0) = 0.591728150844574.
inline double effect_hash(uint32_t p_seed, int32_t p_index, uint32_t p_salt) {
    const uint32_t base = (p_seed * 0x9E3779B1u) ^ (uint32_t(p_index) * 0x85EBCA77u + 0xC1CF3FC3u);
    return effect_mix(base ^ p_salt);
}

// A choice that depends on the seed alone, without the index term. effect_hash(seed, 0, s) equals
// effect_hash_seed(seed, s ^ 0xC1CF3FC3); for example the spiral start of the strike pattern is
// effect_hash_seed(seed, 0xF25D7464) = effect_hash(seed, 0, 0x33924BA7).
inline double effect_hash_seed(uint32_t p_seed, uint32_t p_salt) {
    return effect_mix((p_seed * 0x9E3779B1u) ^ p_salt);
}

// The salt of channel p_channel (-1 to 90) of the salt sequence.
constexpr uint32_t effect_salt(int32_t p_channel) {
    return 0x0AD5B16Au + uint32_t(p_channel) * 0xC2B2AE3Du;
}

// Channel p_k of the painters that number their channels from 0: salt_channel(0) = 0x4823032D. A painter
// that derives three salts from one salt number S uses salt_channel(S), (S + 1) and (S + 2).
constexpr uint32_t salt_channel(int32_t p_k) {
    return effect_salt(p_k - 1);
}

} // namespace oskel
