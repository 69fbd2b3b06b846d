#pragma once

// The engine's hash steps, so that Variant, Array and Dictionary hash to the engine's very numbers: which
// values collide then follows the engine too (a Vector2 of zeros and a Vector2i of zeros, an empty
// PackedByteArray and 0.0), and the library takes an equal hash for an unchanged value. MurmurHash3's
// 32-bit block and finaliser with the engine's seed; Thomas Wang's 64-bit mix for integers. Zeros and NaNs
// are normalised before hashing, so -0.0 meets 0.0 and every NaN meets every other.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace godot {

namespace standin {

constexpr uint32_t HASH_SEED = 0x7F07C65u;

inline uint32_t rotl32(uint32_t p_value, int p_by) {
    return (p_value << p_by) | (p_value >> (32 - p_by));
}

inline uint32_t scramble(uint32_t p_block) {
    return rotl32(p_block * 0xcc9e2d51u, 15) * 0x1b873593u;
}

inline uint32_t hash_one_32(uint32_t p_value, uint32_t p_seed = HASH_SEED) {
    return rotl32(p_seed ^ scramble(p_value), 13) * 5 + 0xe6546b64u;
}

inline uint32_t hash_one_64(uint64_t p_value, uint32_t p_seed = HASH_SEED) {
    return hash_one_32(uint32_t(p_value >> 32), hash_one_32(uint32_t(p_value), p_seed));
}

inline uint32_t hash_fmix32(uint32_t p_hash) {
    p_hash ^= p_hash >> 16;
    p_hash *= 0x85ebca6bu;
    p_hash ^= p_hash >> 13;
    p_hash *= 0xc2b2ae35u;
    return p_hash ^ (p_hash >> 16);
}

inline uint32_t hash_one_float(float p_value, uint32_t p_seed = HASH_SEED) {
    if (p_value == 0.0f) p_value = 0.0f;
    if (std::isnan(p_value)) p_value = NAN;
    uint32_t bits;
    std::memcpy(&bits, &p_value, sizeof(bits));
    return hash_one_32(bits, p_seed);
}

inline uint32_t hash_one_double(double p_value, uint32_t p_seed = HASH_SEED) {
    if (p_value == 0.0) p_value = 0.0;
    if (std::isnan(p_value)) p_value = double(NAN);
    uint64_t bits;
    std::memcpy(&bits, &p_value, sizeof(bits));
    return hash_one_64(bits, p_seed);
}

inline uint32_t hash_int64(uint64_t p_value) {
    p_value = ~p_value + (p_value << 18);
    p_value ^= p_value >> 31;
    p_value *= 21;
    p_value ^= p_value >> 11;
    p_value += p_value << 6;
    p_value ^= p_value >> 22;
    return uint32_t(p_value);
}

// MurmurHash3 over bytes: whole little-endian blocks of four, then the tail, then the length.
inline uint32_t hash_buffer(const void *p_data, size_t p_length, uint32_t p_seed = HASH_SEED) {
    const unsigned char *bytes = static_cast<const unsigned char *>(p_data);
    uint32_t h = p_seed;
    size_t i = 0;
    for (; i + 4 <= p_length; i += 4) {
        uint32_t block;
        std::memcpy(&block, bytes + i, sizeof(block));
        h = hash_one_32(block, h);
    }
    uint32_t tail = 0;
    for (size_t k = p_length - i; k > 0; k--) tail = (tail << 8) | bytes[i + k - 1];
    if (p_length > i) h ^= scramble(tail);
    return hash_fmix32(h ^ uint32_t(p_length));
}

} // namespace standin

} // namespace godot
