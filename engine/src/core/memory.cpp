/*
 * Wraps the C heap functions, asking for one byte when zero are requested and ignoring the bool
 * argument.
 */
#include <godot_cpp/core/memory.hpp>

#include <cstdlib>

namespace godot {

namespace Memory {

void *alloc_static(size_t p_bytes, bool) {
    return std::malloc(p_bytes ? p_bytes : 1);
}

void *realloc_static(void *p_memory, size_t p_bytes, bool) {
    return std::realloc(p_memory, p_bytes ? p_bytes : 1);
}

void free_static(void *p_ptr, bool) {
    std::free(p_ptr);
}

} // namespace Memory

} // namespace godot
