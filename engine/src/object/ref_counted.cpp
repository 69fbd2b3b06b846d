/*
 * Keeps the reference count of shared objects and binds the methods of RefCounted and Resource.
 * Both counting methods work on an atomic without a lock and refuse to move a count that has
 * reached zero.
 */
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// Passing true gives the object an id with the reference-counted bit set.
RefCounted::RefCounted() : Object(true) {}

void RefCounted::_bind_methods() {
    ClassDB::bind_method(D_METHOD("init_ref"), &RefCounted::init_ref);
    ClassDB::bind_method(D_METHOD("reference"), &RefCounted::reference);
    ClassDB::bind_method(D_METHOD("unreference"), &RefCounted::unreference);
    ClassDB::bind_method(D_METHOD("get_reference_count"), &RefCounted::get_reference_count);
}

bool RefCounted::init_ref() {
    if (!reference()) return false;
    // The first reference replaces the one the object was created with.
    int expected = 1;
    // The exchange succeeds for one caller only, so the creation reference is dropped once: a
    // count of 1 goes to 2 and back to 1. Later calls simply add a reference.
    if (_refcount_init.compare_exchange_strong(expected, 0)) unreference();
    return true;
}

bool RefCounted::reference() {
    int count = _refcount.load();
    do {
        // A failed exchange reloads count, so zero is tested again on each try and a dying object
        // cannot be revived.
        if (count == 0) return false;
    } while (!_refcount.compare_exchange_weak(count, count + 1));
    return true;
}

bool RefCounted::unreference() {
    int count = _refcount.load();
    do {
        if (count == 0) return false;
    } while (!_refcount.compare_exchange_weak(count, count - 1));
    // count holds the value before the decrement, so 1 means that this call released the last
    // reference.
    return count == 1;
}

int RefCounted::get_reference_count() const {
    return _refcount.load();
}

void Resource::_bind_methods() {
    ClassDB::bind_method(D_METHOD("get_rid"), &Resource::get_rid);
    ClassDB::bind_method(D_METHOD("set_name", "name"), &Resource::set_name);
    ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
    ClassDB::bind_method(D_METHOD("set_path", "path"), &Resource::set_path);
    ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
}

RID Resource::_get_rid() const {
    return RID();
}

void Script::_bind_methods() {}

} // namespace godot
