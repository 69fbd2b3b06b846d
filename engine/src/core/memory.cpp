#include <godot_cpp/core/memory.hpp>

#include <cstdlib>

namespace godot {

void *Memory::alloc_static(size_t p_bytes, bool) {
    return std::malloc(p_bytes ? p_bytes : 1);
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool) {
    return std::realloc(p_memory, p_bytes ? p_bytes : 1);
}

void Memory::free_static(void *p_ptr, bool) {
    std::free(p_ptr);
}

void _post_initialize_object(Object *) {}

} // namespace godot
