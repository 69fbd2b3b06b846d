/*
 * Keeps a RefCounted object alive by count: each non-null Ref owns one count, taken in one of two
 * ways. A raw pointer goes through ref_pointer and init_ref, which claims the initial count of a
 * new object, while another Ref or a Variant goes through reference(), which adds one. unref gives
 * the count back and deletes the object if it was the last, and the destructor relies on it.
 */
#pragma once

// A counted reference to a RefCounted object.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

template <typename T>
class Ref {
    T *reference = nullptr;

    void ref(const Ref &p_from) {
        // Assigning the object already held must stop here: with a count of 1, unref would delete
        // it before it could be taken again.
        if (p_from.reference == reference) return;
        unref();
        reference = p_from.reference;
        if (reference && !reference->reference()) reference = nullptr;
    }
    void ref_pointer(T *p_ref) {
        // Does not release what reference held before, so callers have it null first, as a new Ref
        // and reference_ptr do.
        if (p_ref && p_ref->init_ref()) reference = p_ref;
    }

public:
    Ref() = default;
    Ref(const Ref &p_from) { ref(p_from); }
    // As in the bindings, a moved-from Ref is null.
    Ref(Ref &&p_from) {
        reference = p_from.reference;
        // The count moves with the pointer; left set here, both destructors would drop the same
        // one.
        p_from.reference = nullptr;
    }
    template <typename T_Other>
    Ref(const Ref<T_Other> &p_from) {
        T *r = Object::cast_to<T>(p_from.ptr());
        if (r && r->reference()) reference = r;
    }
    Ref(T *p_reference) { ref_pointer(p_reference); }
    Ref(const Variant &p_variant) {
        T *r = Object::cast_to<T>(p_variant.get_validated_object());
        if (r && r->reference()) reference = r;
    }
    ~Ref() { unref(); }

    void operator=(const Ref &p_from) { ref(p_from); }
    void operator=(Ref &&p_from) {
        if (reference == p_from.reference) return;
        unref();
        reference = p_from.reference;
        p_from.reference = nullptr;
    }
    void operator=(T *p_from) {
        if (p_from == reference) return;
        // For a new object, other claims the initial count, ref adds a second, and other's
        // destructor takes it from 2 back to 1.
        Ref other(p_from);
        ref(other);
    }
    template <typename T_Other>
    void operator=(const Ref<T_Other> &p_from) {
        Ref other(p_from);
        ref(other);
    }
    void operator=(const Variant &p_variant) {
        Ref other(p_variant);
        ref(other);
    }
    template <typename T_Other>
    void reference_ptr(T_Other *p_ptr) {
        if (reference == p_ptr) return;
        unref();
        T *r = Object::cast_to<T>(p_ptr);
        if (r) ref_pointer(r);
    }

    T *operator*() const { return reference; }
    T *operator->() const { return reference; }
    T *ptr() const { return reference; }
    operator Variant() const { return Variant(static_cast<const Object *>(reference)); }

    bool operator==(const T *p_ptr) const { return reference == p_ptr; }
    bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
    bool operator==(const Ref &p_r) const { return reference == p_r.reference; }
    bool operator!=(const Ref &p_r) const { return reference != p_r.reference; }
    bool operator<(const Ref &p_r) const { return reference < p_r.reference; }

    bool is_valid() const { return reference != nullptr; }
    bool is_null() const { return reference == nullptr; }

    void unref() {
        if (reference && reference->unreference()) memdelete(reference);
        reference = nullptr;
    }
    void instantiate() {
        Ref<T> made = memnew(T);
        // made leaves with the previous object, if there was one, and its destructor drops that
        // count.
        SWAP(reference, made.reference);
    }
};

// memnew hands a reference-counted object back in a Ref, as the bindings of 4.7 do.
template <typename T>
struct memnew_result<T, std::enable_if_t<std::is_base_of_v<RefCounted, T>>> {
    using class_name = Ref<T>;
    static class_name capture(T *p_obj) { return Ref<T>(p_obj); }
};

template <typename T>
struct GetTypeInfo<Ref<T>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static constexpr bool IS_OBJECT = true;
    static constexpr bool IS_VARIANT = false;
    static StringName class_name() { return T::get_class_static(); }
};

} // namespace godot
