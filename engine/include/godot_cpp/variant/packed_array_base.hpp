/*
 * Holds the storage, element access, iteration and searching common to the packed arrays, and a
 * macro that adds the members needing the concrete class's own name. Reads look straight into the
 * vector behind _d, while changes to elements first call _write(), which makes this array the sole
 * owner. Range checks come before _write(), so a refused call neither allocates nor copies. Values
 * cross the methods in _PackedValue's type and become T on storing. A concrete class derives from
 * _PackedArrayBase<T> and expands the macro with the same T.
 */
#pragma once

// Shared body of the packed arrays: contiguous values with copy-on-write sharing. Copying an array shares
// the storage; the first write through either copy (ptrw, operator[], set, resize, ...) detaches it.

#include <godot_cpp/core/error_macros.hpp>
#include <standin/sort.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace godot {

// The type the bindings' packed-array methods take and return for an element: the script's int and float
// for numbers, the element itself otherwise.
template <typename T>
struct _PackedValue {
    using type = const T &;
};
// Bytes travel as int64_t and are cut to their low 8 bits on storing: set(0, 300) stores 44, since
// 300 - 256 = 44.
template <>
struct _PackedValue<uint8_t> {
    using type = int64_t;
};
template <>
struct _PackedValue<int32_t> {
    using type = int64_t;
};
template <>
struct _PackedValue<int64_t> {
    using type = int64_t;
};
// Floats travel as double and are rounded on storing, so 0.1 comes back as about 0.10000000149.
template <>
struct _PackedValue<float> {
    using type = double;
};
template <>
struct _PackedValue<double> {
    using type = double;
};

// T needs a default constructor (get and resize make default elements), copying, and == for the
// searches.
template <typename T>
class _PackedArrayBase {
protected:
    using _Value = typename _PackedValue<T>::type;

    // Null until something is stored, so default construction allocates nothing. An empty vector
    // is possible too, after resize(0) for instance, which is why the empty checks test both
    // forms.
    std::shared_ptr<std::vector<T>> _d;

    // Gives the vector to change: a fresh one when there is none, a private copy when others hold
    // it, else the one in place. Pointers and references taken earlier still look at the old
    // storage after a detach, so take them again after calling this.
    std::vector<T> &_write() {
        if (!_d) {
            _d = std::make_shared<std::vector<T>>();
        } else if (_d.use_count() > 1) {
            // The other owners keep the old vector untouched; only this array moves to the copy,
            // at the cost of copying every element.
            _d = std::make_shared<std::vector<T>>(*_d);
        }
        return *_d;
    }

public:
    _PackedArrayBase() = default;
    _PackedArrayBase(std::initializer_list<T> p_init) : _d(std::make_shared<std::vector<T>>(p_init)) {}

    int64_t size() const { return _d ? int64_t(_d->size()) : 0; }
    bool is_empty() const { return size() == 0; }
    // The bindings reach the data through the engine's element lookup at index 0, which the engine checks:
    // on an empty array it reports an index error and answers null, every time.
    const T *ptr() const {
        if (!_d || _d->empty()) {
            _err_print_index_error("ptr", __FILE__, __LINE__, 0, 0, "p_index", "size()");
            return nullptr;
        }
        return _d->data();
    }
    T *ptrw() {
        if (!_d || _d->empty()) {
            _err_print_index_error("ptrw", __FILE__, __LINE__, 0, 0, "p_index", "size()");
            return nullptr;
        }
        // Detaching happens at this call only. A copy of the array made later shares the storage
        // again, so fetch the pointer anew before writing after such a copy.
        return _write().data();
    }
    // The bindings' iterators: they step one element at a time (no arithmetic) and start from ptr() and
    // ptrw(), so they report the same error on an empty array.
    class Iterator {
        // A bare pointer into the vector: growing, shrinking or detaching the array can leave it
        // pointing at storage the array no longer uses.
        T *elem_ptr = nullptr;

    public:
        T &operator*() const { return *elem_ptr; }
        T *operator->() const { return elem_ptr; }
        Iterator &operator++() {
            elem_ptr++;
            return *this;
        }
        Iterator &operator--() {
            elem_ptr--;
            return *this;
        }
        bool operator==(const Iterator &p_other) const { return elem_ptr == p_other.elem_ptr; }
        bool operator!=(const Iterator &p_other) const { return elem_ptr != p_other.elem_ptr; }
        Iterator(T *p_ptr) : elem_ptr(p_ptr) {}
        Iterator() = default;
    };
    class ConstIterator {
        const T *elem_ptr = nullptr;

    public:
        const T &operator*() const { return *elem_ptr; }
        const T *operator->() const { return elem_ptr; }
        ConstIterator &operator++() {
            elem_ptr++;
            return *this;
        }
        ConstIterator &operator--() {
            elem_ptr--;
            return *this;
        }
        bool operator==(const ConstIterator &p_other) const { return elem_ptr == p_other.elem_ptr; }
        bool operator!=(const ConstIterator &p_other) const { return elem_ptr != p_other.elem_ptr; }
        ConstIterator(const T *p_ptr) : elem_ptr(p_ptr) {}
        ConstIterator() = default;
    };
    // The const pair reads the shared storage in place, without detaching.
    ConstIterator begin() const { return ConstIterator(ptr()); }
    ConstIterator end() const { return ConstIterator(ptr() + size()); }
    // The non-const pair detaches even when the loop only reads. The call that comes first makes
    // the array sole owner, so the second finds nothing to copy and both point into the same
    // vector. On an empty array both are null and the loop body never runs, but each call reports
    // its error, two per loop.
    Iterator begin() { return Iterator(ptrw()); }
    Iterator end() { return Iterator(ptrw() + size()); }

    // Stand-in only: the engine's own unchecked access to the data, null when empty.
    const T *_standin_data() const { return _d && !_d->empty() ? _d->data() : nullptr; }
    // Detaches as ptrw() does, but answers null on an empty array without an error.
    T *_standin_data_w() { return _d && !_d->empty() ? _write().data() : nullptr; }

    // The bindings dereference the element pointer the engine answers, which is null out of range.
    const T &operator[](int64_t p_index) const {
        // Must precede the dereference: _d may be null, and size() is 0 then, so no index passes.
        if (p_index < 0 || p_index >= size())
            _standin_crash_bad_index(__FUNCTION__, p_index, size(), "size()");
        return (*_d)[size_t(p_index)];
    }
    // Detaches even if the caller only reads the element; reading through a const reference avoids
    // that copy.
    T &operator[](int64_t p_index) {
        if (p_index < 0 || p_index >= size())
            _standin_crash_bad_index(__FUNCTION__, p_index, size(), "size()");
        return _write()[size_t(p_index)];
    }
    // The engine's own method: out of range it reports and answers the default element.
    std::remove_cv_t<std::remove_reference_t<_Value>> get(int64_t p_index) const {
        // Returns by value, so the answer stays good whatever later happens to the array.
        ERR_FAIL_INDEX_V(p_index, size(), T{});
        return (*_d)[size_t(p_index)];
    }
    void set(int64_t p_index, _Value p_value) {
        // Checked before _write(), so a bad index leaves shared storage shared.
        ERR_FAIL_INDEX(p_index, size());
        _write()[size_t(p_index)] = T(p_value);
    }
    bool push_back(_Value p_value) {
        // T(p_value) is a complete copy before the vector can move its elements, so passing an
        // element of this same array works even when the vector has to grow.
        _write().push_back(T(p_value));
        return true;
    }
    bool append(_Value p_value) { return push_back(p_value); }
    int64_t insert(int64_t p_at, _Value p_value) {
        // One more than size() is the bound because inserting at the end is allowed: with 3
        // elements, 0 to 3 pass and 3 appends. A bad position answers 31, success 0.
        ERR_FAIL_INDEX_V(p_at, size() + 1, 31);
        std::vector<T> &v = _write();
        v.insert(v.begin() + p_at, T(p_value));
        return 0;
    }
    // Later elements move down by one and keep their order, so a loop that removes by index should
    // run from the end.
    void remove_at(int64_t p_index) {
        ERR_FAIL_INDEX(p_index, size());
        std::vector<T> &v = _write();
        v.erase(v.begin() + p_index);
    }
    // Cuts elements off the end, or adds default ones (zero for numbers). A negative size answers
    // 31 and changes nothing.
    int64_t resize(int64_t p_new_size) {
        ERR_FAIL_COND_V(p_new_size < 0, 31);
        // An unchanged size returns before _write(), so no detach takes place.
        if (p_new_size == size()) return 0;
        _write().resize(size_t(p_new_size));
        return 0;
    }
    // Drops this array's hold on the storage; other copies keep their elements, and nothing is
    // copied first as a detach would do.
    void clear() { _d.reset(); }
    void fill(_Value p_value) {
        if (size() == 0) return;
        std::vector<T> &v = _write();
        // The value is copied to a temporary first, so filling with one of the array's own
        // elements is not disturbed as that element is overwritten.
        std::fill(v.begin(), v.end(), T(p_value));
    }
    bool has(_Value p_value) const { return find(p_value) >= 0; }
    // A negative start counts from the end; one still outside the array finds nothing.
    int64_t find(_Value p_value, int64_t p_from = 0) const {
        // Converted to T once, so the search compares as stored: a float array holding 0.1f is
        // found by the double 0.1.
        const T value = T(p_value);
        // With 5 elements, -2 becomes 3; -7 becomes -2 and is turned away by the next line.
        if (p_from < 0) p_from += size();
        if (p_from < 0) return -1;
        for (int64_t i = p_from; i < size(); i++) {
            // Plain ==, unlike the arrays' own equality: a NaN is never found, and 0.0 finds -0.0.
            if ((*_d)[size_t(i)] == value) return i;
        }
        return -1;
    }
    // Likewise from the end: a start outside the array finds nothing (Array::rfind searches from the last).
    int64_t rfind(_Value p_value, int64_t p_from = -1) const {
        const T value = T(p_value);
        // The default -1 becomes the last index: 4 with 5 elements. On an empty array it stays -1,
        // so the next line returns before _d is touched.
        if (p_from < 0) p_from = size() + p_from;
        if (p_from < 0 || p_from >= size()) return -1;
        for (int64_t i = p_from; i >= 0; i--) {
            if ((*_d)[size_t(i)] == value) return i;
        }
        return -1;
    }
    int64_t count(_Value p_value) const {
        const T value = T(p_value);
        int64_t n = 0;
        for (int64_t i = 0; i < size(); i++) n += ((*_d)[size_t(i)] == value) ? 1 : 0;
        return n;
    }
    void reverse() {
        // Nothing to swap below two elements, so shared storage is not copied for no change.
        if (size() < 2) return;
        std::vector<T> &v = _write();
        std::reverse(v.begin(), v.end());
    }

    // The engine compares packed arrays of numbers byte for byte: a float NaN equals the same NaN, -0.0
    // differs from 0.0. Other elements compare with their own ==.
    static bool _standin_same_element(const T &p_a, const T &p_b) {
        // Decided at compile time, so memcmp is never applied to a type such as String, whose
        // bytes can differ for equal text.
        if constexpr (std::is_arithmetic_v<T>) {
            return std::memcmp(&p_a, &p_b, sizeof(T)) == 0;
        } else {
            return p_a == p_b;
        }
    }

    // Asks whether both hold the same vector, not equal values; two arrays without storage do not
    // count as sharing.
    bool _standin_shares(const _PackedArrayBase &p_other) const { return _d && _d == p_other._d; }
};

} // namespace godot

// Expanded inside the class body, and ends in a public section. slice() adds the size to negative
// bounds, then clamps both: with 5 elements slice(-3) runs from 2 to 5 and answers 3 elements.
// append_array() copies the tail before writing, so an array can be appended to itself: [1, 2]
// becomes [1, 2, 1, 2]. sort() orders by the element's own < and leaves arrays below two elements
// shared. operator== compares sizes first, so two empty arrays are equal without touching a null
// _d.
#define _GDE_PACKED_ARRAY_COMMON(m_class, m_elem)                                                            \
public:                                                                                                      \
    m_class() = default;                                                                                     \
    m_class(std::initializer_list<m_elem> p_init) : _PackedArrayBase<m_elem>(p_init) {}                      \
    /* Only an Array converts: a Variant must go through its own packed conversion. */                       \
    template <typename A, std::enable_if_t<std::is_base_of_v<Array, A>, int> = 0>                            \
    m_class(const A &p_from) {                                                                               \
        _from_array(p_from);                                                                                 \
    }                                                                                                        \
    /* Not const, as in the bindings. */                                                                     \
    m_class duplicate() {                                                                                    \
        m_class copy;                                                                                        \
        if (_d) copy._d = std::make_shared<std::vector<m_elem>>(*_d);                                        \
        return copy;                                                                                         \
    }                                                                                                        \
    m_class slice(int64_t p_begin, int64_t p_end = 2147483647) const {                                       \
        m_class out;                                                                                         \
        int64_t n = size();                                                                                  \
        if (p_begin < 0) p_begin += n;                                                                       \
        if (p_end < 0) p_end += n;                                                                           \
        p_begin = std::clamp<int64_t>(p_begin, 0, n);                                                        \
        p_end = std::clamp<int64_t>(p_end, 0, n);                                                            \
        for (int64_t i = p_begin; i < p_end; i++) out.push_back((*_d)[size_t(i)]);                           \
        return out;                                                                                          \
    }                                                                                                        \
    void append_array(const m_class &p_other) {                                                              \
        if (p_other.size() == 0) return;                                                                     \
        std::vector<m_elem> tail = *p_other._d;                                                              \
        std::vector<m_elem> &v = _write();                                                                   \
        v.insert(v.end(), tail.begin(), tail.end());                                                         \
    }                                                                                                        \
    void sort() {                                                                                            \
        if (size() < 2) return;                                                                              \
        std::vector<m_elem> &v = _write();                                                                   \
        standin::engine_sort(v.data(), int64_t(v.size()),                                                    \
                             [](const m_elem &p_a, const m_elem &p_b) { return p_a < p_b; });                \
    }                                                                                                        \
    bool operator==(const m_class &p_other) const {                                                          \
        if (size() != p_other.size()) return false;                                                          \
        for (int64_t i = 0; i < size(); i++) {                                                               \
            if (!_standin_same_element((*_d)[size_t(i)], (*p_other._d)[size_t(i)])) return false;            \
        }                                                                                                    \
        return true;                                                                                         \
    }                                                                                                        \
    bool operator!=(const m_class &p_other) const {                                                          \
        return !(*this == p_other);                                                                          \
    }                                                                                                        \
    _STANDIN_VARIANT_COMPARE                                                                                 \
                                                                                                             \
private:                                                                                                     \
    void _from_array(const Array &p_from);                                                                   \
                                                                                                             \
public:
