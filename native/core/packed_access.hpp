#pragma once

// Raw access to a packed array's elements. The bindings reach the data through the engine's element lookup
// at index 0, which reports an out-of-bounds error on an empty array each time; these answer null for an
// empty array instead, so an empty argument or result costs nothing and prints nothing.

#include <cstdint>
#include <cstring>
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

// A packed array holding a copy of p_items, made with one allocation and none when p_items is empty: the
// way a step hands a result it gathered in a reused buffer to the scripts.
template <typename Packed, typename T>
inline Packed packed_copy(const std::vector<T> &p_items) {
    Packed result;
    if (p_items.empty()) return result;
    result.resize(int64_t(p_items.size()));
    std::memcpy(packed_write(result), p_items.data(), p_items.size() * sizeof(T));
    return result;
}

} // namespace oskel
