#pragma once

// Rules that GunMechCore's step and its painters share: the 16-bit hash of a seed, which shot ends still
// stand, and which enemies the gun objects touch.

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// u = (n * 374761393 + 668265263), low 31 bits, with n sign-extended; the hash is the low 16 bits of
// ((u ^ (u >> 13)) * 1274126177). Unsigned 64-bit arithmetic gives the same low bits as the signed formula
// without its overflow.
inline int32_t gun_hash16(int32_t p_n) {
    const uint64_t n = uint64_t(int64_t(p_n));
    const uint64_t u = (n * 374761393ull + 668265263ull) & 0x7FFFFFFFull;
    return int32_t(((u ^ (u >> 13)) * 1274126177ull) & 0xFFFFull);
}

// The sum of two script integers as a hash input: wrapping 32-bit arithmetic, so a large seed wraps
// instead of overflowing. The hash keeps only low bits, so the result equals the exact sum's.
inline int32_t gun_hash_input(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) + uint32_t(p_b));
}

// A rope end: is the shot of (slot, generation) still in play, and where is it drawn. Present while the
// slot is a live shot store slot above 0 of that generation whose record has not ended, has life left and
// is not spent; the position is the record's `pos` lifted by its height `z` (below 9000 only).
bool live_shot_pos(int32_t p_slot, int32_t p_generation, godot::Vector2 *r_pos);

// An enemy the gun objects touch: 2 <= slot < slot count, alive, neither dead nor hidden, done spawning.
// Scans visit these in ascending slot order, through the columns hoisted once per scan; the pointers hold
// while the store does not grow, which nothing in a step makes it do.
struct GunEnemyColumns {
    const uint8_t *alive;
    const uint32_t *flags;
    const float *spawn;
    int32_t count; // the slot count; scans run from ENEMY_FIRST_SLOT to here

    explicit GunEnemyColumns(const EnemyStore &p_store)
        : alive(p_store.alive.data()), flags(p_store.flags.data()), spawn(p_store.spawn.data()),
          count(p_store.capacity()) {}

    // For ENEMY_FIRST_SLOT <= slot < count.
    bool eligible(int32_t p_slot) const {
        return alive[p_slot] && !(flags[p_slot] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN)) &&
               spawn[p_slot] <= 0.0f;
    }
};

inline bool gun_eligible(const EnemyStore &p_store, int64_t p_slot) {
    return p_slot >= ENEMY_FIRST_SLOT && p_slot < p_store.capacity() &&
           GunEnemyColumns(p_store).eligible(int32_t(p_slot));
}

} // namespace oskel
