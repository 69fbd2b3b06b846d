#pragma once

// Engine memory: objects come from memnew and go back through memdelete (reference-counted objects are
// deleted by their last reference instead).

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <cstddef>
#include <new>

namespace godot {

namespace Memory {
void *alloc_static(size_t p_bytes, bool p_pad_align = false);
void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
void free_static(void *p_ptr, bool p_pad_align = false);
} // namespace Memory

class Wrapped;

// What memnew hands back: the new object, or for a reference-counted one (ref.hpp) a Ref that holds it, as
// in the bindings of 4.7.
template <typename T, typename Enable = void>
struct memnew_result {
    using class_name = T *;
    static class_name capture(T *p_obj) { return p_obj; }
};

template <typename T>
using memnew_result_t = typename memnew_result<T>::class_name;

template <typename T>
memnew_result_t<T> _post_initialize(T *p_obj) {
    return memnew_result<T>::capture(p_obj);
}

// Objects are deleted through their virtual destructor. As in the bindings, null is not ignored: it ends the
// program as deleting through it crashes the game.
template <typename T>
void memdelete(T *p_class) {
    CRASH_COND(p_class == nullptr);
    delete p_class;
}

template <typename T>
T *memnew_arr_template(size_t p_elements) {
    if (p_elements == 0) return nullptr;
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
