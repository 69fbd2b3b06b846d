#pragma once

// Raw access to a packed array's elements. The bindings reach the data through the engine's element lookup
// at index 0, which reports an out-of-bounds error on an empty array each time; these answer null for an
// empty array instead, so an empty argument or result costs nothing and prints nothing.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace oskel {

template <typename Packed>
inline auto packed_read(const Packed &p_array) -> decltype(p_array.ptr()) {
    return p_array.is_empty() ? nullptr : p_array.ptr();
}

template <typename Packed>
inline auto packed_write(Packed &p_array) -> decltype(p_array.ptrw()) {
    return p_array.is_empty() ? nullptr : p_array.ptrw();
}

// A new packed array holding p_values: one allocation at its final size, then one copy.
template <typename Packed, typename T>
inline Packed packed_copy_of(const std::vector<T> &p_values) {
    Packed out;
    out.resize(int64_t(p_values.size()));
    std::copy(p_values.begin(), p_values.end(), packed_write(out));
    return out;
}

} // namespace oskel
