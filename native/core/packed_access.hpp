#pragma once

// Raw access to a packed array's elements. The bindings reach the data through the engine's element lookup
// at index 0, which reports an out-of-bounds error on an empty array each time; these answer null for an
// empty array instead, so an empty argument or result costs nothing and prints nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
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

// A packed array holding a copy of p_count elements, sized once and left unallocated when p_count is 0: the
// way a step hands a result it gathered in a reused buffer to the scripts.
template <typename Packed, typename T>
inline Packed packed_copy(const T *p_items, size_t p_count) {
    static_assert(std::is_same_v<std::remove_pointer_t<decltype(std::declval<Packed &>().ptrw())>, T>,
                  "the bytes are copied as they are: the element types must match");
    Packed result;
    if (p_count == 0) return result;
    result.resize(int64_t(p_count));
    std::memcpy(packed_write(result), p_items, p_count * sizeof(T));
    return result;
}

// The same for a whole vector of the packed array's own element type.
template <typename Packed, typename T>
inline Packed packed_copy(const std::vector<T> &p_items) {
    return packed_copy<Packed>(p_items.data(), p_items.size());
}

} // namespace oskel
