#pragma once

// Small helpers and attributes shared by the bindings' headers.

#include <godot_cpp/core/math_defs.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>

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

// Turns a macro argument into a string constant.
#ifndef _STR
#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)
#endif

namespace godot {

// Templates rather than macros, as in the bindings: each argument is read once, and a sign keeps the
// argument's type.
#undef SIGN
#undef MIN
#undef MAX
#undef CLAMP

template <typename T>
constexpr const T SIGN(const T p_value) {
    return p_value > 0 ? +1.0f : (p_value < 0 ? -1.0f : 0.0f);
}

template <typename T, typename T2>
constexpr auto MIN(const T p_left, const T2 p_right) {
    return p_left < p_right ? p_left : p_right;
}

template <typename T, typename T2>
constexpr auto MAX(const T p_left, const T2 p_right) {
    return p_left > p_right ? p_left : p_right;
}

template <typename T, typename T2, typename T3>
constexpr auto CLAMP(const T p_value, const T2 p_min, const T3 p_max) {
    return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

#ifndef SWAP
#define SWAP(m_x, m_y) std::swap((m_x), (m_y))
#endif

class Variant;

} // namespace godot

// A builtin's comparison with a Variant, as the bindings generate it: they hand the engine the other side as
// nil, so the two are never equal, whatever the Variant holds. Comparing with a Variant needs the Variant on
// the left (its own comparison) or a conversion first.
#define _STANDIN_VARIANT_COMPARE                                                                             \
    bool operator==(const ::godot::Variant &) const {                                                        \
        return false;                                                                                        \
    }                                                                                                        \
    bool operator!=(const ::godot::Variant &) const {                                                        \
        return true;                                                                                         \
    }
