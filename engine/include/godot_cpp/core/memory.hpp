#pragma once

// Engine memory: objects come from memnew and go back through memdelete (reference-counted objects are
// deleted by their last reference instead).

#include <godot_cpp/core/defs.hpp>

#include <cstddef>
#include <new>

namespace godot {

class Memory {
public:
    static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
    static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
    static void free_static(void *p_ptr, bool p_pad_align = false);
};

class Object;
class Wrapped;

// Finishes construction of an engine object once its most-derived constructor has run.
void _post_initialize_object(Object *p_object);

template <typename T>
T *_post_initialize(T *p_obj) {
    _post_initialize_object(p_obj);
    return p_obj;
}

// Objects are deleted through their virtual destructor; null is ignored as the engine does.
template <typename T>
void memdelete(T *p_class) {
    if (p_class) delete p_class;
}

template <typename T>
T *memnew_arr_template(size_t p_elements) {
    return new T[p_elements];
}

template <typename T>
void memdelete_arr(T *p_class) {
    delete[] p_class;
}

} // namespace godot

#define memalloc(m_size) ::godot::Memory::alloc_static(m_size)
#define memrealloc(m_mem, m_size) ::godot::Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) ::godot::Memory::free_static(m_mem)

#define memnew(m_class) (::godot::_post_initialize(new m_class))
#define memnew_arr(m_class, m_count) ::godot::memnew_arr_template<m_class>(m_count)
