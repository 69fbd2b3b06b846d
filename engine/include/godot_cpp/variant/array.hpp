#pragma once

// A list of Variants with reference semantics: copies of an Array share one list (a default-constructed
// Array is a new, empty list of its own); duplicate() makes an independent copy.

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <cstdint>
#include <memory>
#include <type_traits>

namespace godot {

class Variant;
class Object;
class PackedByteArray;
class PackedInt32Array;
class PackedInt64Array;
class PackedFloat32Array;
class PackedFloat64Array;
class PackedStringArray;
class PackedVector2Array;
class PackedVector3Array;
class PackedColorArray;

template <typename P>
struct _IsPackedArray : std::false_type {};
template <>
struct _IsPackedArray<PackedByteArray> : std::true_type {};
template <>
struct _IsPackedArray<PackedInt32Array> : std::true_type {};
template <>
struct _IsPackedArray<PackedInt64Array> : std::true_type {};
template <>
struct _IsPackedArray<PackedFloat32Array> : std::true_type {};
template <>
struct _IsPackedArray<PackedFloat64Array> : std::true_type {};
template <>
struct _IsPackedArray<PackedStringArray> : std::true_type {};
template <>
struct _IsPackedArray<PackedVector2Array> : std::true_type {};
template <>
struct _IsPackedArray<PackedVector3Array> : std::true_type {};
template <>
struct _IsPackedArray<PackedColorArray> : std::true_type {};

struct _ArrayData;

class Array {
    std::shared_ptr<_ArrayData> _p;

    void _from_packed(const Variant &p_packed);
    // The engine's recursive forms behind hash() and ==, which the bindings do not offer.
    uint32_t recursive_hash(int p_depth) const;
    bool recursive_equal(const Array &p_array, int p_recursion_count) const;

    friend class Variant;

public:
    Array();
    Array(const Array &p_from) = default;
    Array(Array &&p_from);
    Array &operator=(const Array &p_from) = default;
    Array &operator=(Array &&p_from);
    ~Array();
    // A typed array over the elements of p_base (converted where they can be).
    Array(const Array &p_base, int64_t p_type, const StringName &p_class_name, const Variant &p_script);
    template <typename P, std::enable_if_t<_IsPackedArray<P>::value, int> = 0>
    Array(const P &p_from) : Array() {
        _from_packed(p_from);
    }

    template <typename... Args>
    static Array make(const Args &...p_args) {
        Array a;
        (a.push_back(p_args), ...);
        return a;
    }

    int64_t size() const;
    bool is_empty() const;
    void clear();
    const Variant &operator[](int64_t p_index) const;
    Variant &operator[](int64_t p_index);
    Variant get(int64_t p_index) const;
    void set(int64_t p_index, const Variant &p_value);
    void push_back(const Variant &p_value);
    void append(const Variant &p_value);
    void append_array(const Array &p_array);
    void push_front(const Variant &p_value);
    Variant pop_back();
    Variant pop_front();
    Variant pop_at(int64_t p_position);
    int64_t resize(int64_t p_size);
    int64_t insert(int64_t p_position, const Variant &p_value);
    void remove_at(int64_t p_position);
    // Removes the first element of the same type and value (a StringName does not erase a String).
    void erase(const Variant &p_value);
    void fill(const Variant &p_value);
    Variant front() const;
    Variant back() const;
    // find, rfind, count and has match elements of the same type and value, or a String and a StringName
    // of one text; an int never matches a float.
    int64_t find(const Variant &p_what, int64_t p_from = 0) const;
    int64_t rfind(const Variant &p_what, int64_t p_from = -1) const;
    int64_t count(const Variant &p_value) const;
    bool has(const Variant &p_value) const;
    void reverse();
    // sort, max and min compare by the engine's < and >; max and min are nil for elements it cannot order.
    void sort();
    Array slice(int64_t p_begin, int64_t p_end = 2147483647, int64_t p_step = 1, bool p_deep = false) const;
    Array duplicate(bool p_deep = false) const;
    Variant max() const;
    Variant min() const;
    int64_t hash() const;

    bool is_typed() const;
    bool is_same_typed(const Array &p_array) const;
    int64_t get_typed_builtin() const;
    StringName get_typed_class_name() const;
    Variant get_typed_script() const;
    void make_read_only();
    bool is_read_only() const;

    bool operator==(const Array &p_array) const;
    bool operator!=(const Array &p_array) const { return !(*this == p_array); }
    _STANDIN_VARIANT_COMPARE

    // Identity of the shared list, for is_same.
    const void *_standin_id() const { return _p.get(); }
    void _standin_set_typed(int64_t p_type, const StringName &p_class_name);
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
