#pragma once

// The generation rule of the handle stores: a slot's generation changes when it is released (and, for
// enemies, reused), so that handles made for its earlier lives stop matching. Only equality matters, so
// the count wraps on purpose, through the unsigned range; 0 is skipped because an unbound handle holds it
// and must never match a live slot.

#include <cstdint>

namespace oskel {

inline uint32_t next_generation(uint32_t p_generation) {
    const uint32_t next = p_generation + 1u;
    return next == 0 ? 1u : next;
}

// For stores that keep their generations as signed 32-bit values.
inline int32_t next_generation(int32_t p_generation) {
    return int32_t(next_generation(uint32_t(p_generation)));
}

} // namespace oskel
