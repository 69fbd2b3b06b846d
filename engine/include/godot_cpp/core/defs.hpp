#pragma once

// Small helpers and attributes shared by the bindings' headers.

#include <godot_cpp/core/math_defs.hpp>

#include <cstddef>
#include <cstdint>

#ifndef _FORCE_INLINE_
#define _FORCE_INLINE_ inline __attribute__((always_inline))
#endif

#ifndef _NO_INLINE_
#define _NO_INLINE_ __attribute__((noinline))
#endif

#ifndef GDE_EXPORT
#define GDE_EXPORT __attribute__((visibility("default")))
#endif

#ifndef likely
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#endif

#ifndef ABS
#define ABS(m_v) (((m_v) < 0) ? (-(m_v)) : (m_v))
#endif
#ifndef SIGN
#define SIGN(m_v) (((m_v) == 0) ? (0.0f) : (((m_v) < 0) ? (-1.0f) : (+1.0f)))
#endif
#ifndef MIN
#define MIN(m_a, m_b) (((m_a) < (m_b)) ? (m_a) : (m_b))
#endif
#ifndef MAX
#define MAX(m_a, m_b) (((m_a) > (m_b)) ? (m_a) : (m_b))
#endif
#ifndef CLAMP
#define CLAMP(m_a, m_min, m_max) (((m_a) < (m_min)) ? (m_min) : (((m_a) > (m_max)) ? m_max : m_a))
#endif

namespace godot {

template <typename T>
inline void SWAP(T &x, T &y) {
    T tmp = x;
    x = y;
    y = tmp;
}

} // namespace godot
