/*
 * Lets code ask an object at run time which class it is and whether it descends from another, by
 * comparing names. Each use of the macro adds overrides that answer for the class itself and pass
 * the question on to its parent. Asked for Resource, a Texture2D tries its own name, then
 * Texture's, then finds a match. ClassDB reads the static functions when it registers a class.
 */
#pragma once

// The root of every bound class and the GDCLASS macro that gives a class its name, its parent and the
// class tests, without RTTI.

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

namespace godot {

// Declared only so that GDCLASS can name it as a friend; its definition is not needed here.
class ClassDB;

class Wrapped {
public:
    // Virtual so that deleting through a base pointer also runs the derived destructor, such as
    // the one Texture2D declares.
    virtual ~Wrapped() = default;
};

} // namespace godot

// The name is built on the first call and shared from then on. A class without a _bind_methods of
// its own hands out its parent's address, and ClassDB::_register_class compares the two to notice
// that. The overrides need a parent that already declares both functions virtual. The macro ends
// in private, so members written after it are private until the next label.
#define GDCLASS(m_class, m_inherits)                                                                         \
private:                                                                                                     \
    friend class ::godot::ClassDB;                                                                           \
                                                                                                             \
public:                                                                                                      \
    typedef m_class self_type;                                                                               \
    typedef m_inherits parent_type;                                                                          \
    static const ::godot::StringName &get_class_static() {                                                   \
        static const ::godot::StringName string_name = ::godot::StringName(#m_class);                        \
        return string_name;                                                                                  \
    }                                                                                                        \
    static const ::godot::StringName &get_parent_class_static() {                                            \
        return m_inherits::get_class_static();                                                               \
    }                                                                                                        \
    static void (*_get_bind_methods())() {                                                                   \
        return &m_class::_bind_methods;                                                                      \
    }                                                                                                        \
    const ::godot::StringName &_standin_class_name() const override {                                        \
        return get_class_static();                                                                           \
    }                                                                                                        \
    bool _standin_is_class(const ::godot::StringName &p_name) const override {                               \
        return p_name == get_class_static() || m_inherits::_standin_is_class(p_name);                        \
    }                                                                                                        \
                                                                                                             \
private:

// Engine classes use the same shape.
#define GDEXTENSION_CLASS(m_class, m_inherits) GDCLASS(m_class, m_inherits)
