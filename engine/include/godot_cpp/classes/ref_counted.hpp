#pragma once

// An object freed when its last reference (Ref, Variant, container slot) lets go. A new object holds one
// initial reference that the first Ref takes over (init_ref); once the count has reached zero the object is
// dying and can no longer be referenced.

#include <godot_cpp/classes/object.hpp>

#include <atomic>

namespace godot {

class RefCounted : public Object {
    GDEXTENSION_CLASS(RefCounted, Object)

    std::atomic<int> _refcount{1};
    std::atomic<int> _refcount_init{1};

protected:
    static void _bind_methods();

public:
    RefCounted();

    bool _standin_is_ref_counted() const override { return true; }

    bool init_ref();
    // False once the count has reached zero.
    bool reference();
    // True when this call dropped the last reference: the caller then deletes the object.
    bool unreference();
    int get_reference_count() const;
};

} // namespace godot

#include <godot_cpp/classes/ref.hpp>
