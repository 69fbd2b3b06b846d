#pragma once

// Stand-in only: the engine's sort, behind Array::sort and the packed arrays' sort. Values the comparison
// cannot tell apart (1 and 1.0, -0.0 and 0.0, NaN against anything) end up where this very algorithm
// leaves them, so it is the engine's introsort step for step: median-of-three partitions down to runs of
// 16, a heap sort past twice the depth of a balanced split, then one insertion pass, unguarded past the
// first 16. A comparison that is no order (NaN) is not checked, as in a release build.

#include <cstdint>
#include <utility>

namespace godot::standin {

template <typename T, typename Less>
class EngineSort {
    static constexpr int64_t THRESHOLD = 16;
    Less less;
    T *a;

    const T &median_of_3(const T &p_a, const T &p_b, const T &p_c) const {
        if (less(p_a, p_b)) {
            if (less(p_b, p_c)) return p_b;
            return less(p_a, p_c) ? p_c : p_a;
        }
        if (less(p_a, p_c)) return p_a;
        return less(p_b, p_c) ? p_c : p_b;
    }

    static int64_t bitlog(int64_t p_n) {
        int64_t k = 0;
        for (; p_n != 1; p_n >>= 1) k++;
        return k;
    }

    void push_heap(int64_t p_first, int64_t p_hole, int64_t p_top, T p_value) {
        int64_t parent = (p_hole - 1) / 2;
        while (p_hole > p_top && less(a[p_first + parent], p_value)) {
            a[p_first + p_hole] = std::move(a[p_first + parent]);
            p_hole = parent;
            parent = (p_hole - 1) / 2;
        }
        a[p_first + p_hole] = std::move(p_value);
    }

    void adjust_heap(int64_t p_first, int64_t p_hole, int64_t p_len, T p_value) {
        const int64_t top = p_hole;
        int64_t child = 2 * p_hole + 2;
        while (child < p_len) {
            if (less(a[p_first + child], a[p_first + child - 1])) child--;
            a[p_first + p_hole] = std::move(a[p_first + child]);
            p_hole = child;
            child = 2 * (child + 1);
        }
        if (child == p_len) {
            a[p_first + p_hole] = std::move(a[p_first + child - 1]);
            p_hole = child - 1;
        }
        push_heap(p_first, p_hole, top, std::move(p_value));
    }

    void pop_heap(int64_t p_first, int64_t p_last, int64_t p_result, T p_value) {
        a[p_result] = std::move(a[p_first]);
        adjust_heap(p_first, 0, p_last - p_first, std::move(p_value));
    }

    void make_heap(int64_t p_first, int64_t p_last) {
        const int64_t len = p_last - p_first;
        if (len < 2) return;
        for (int64_t parent = (len - 2) / 2;; parent--) {
            adjust_heap(p_first, parent, len, a[p_first + parent]);
            if (parent == 0) return;
        }
    }

    void heap_sort(int64_t p_first, int64_t p_last) {
        make_heap(p_first, p_last);
        for (; p_last - p_first > 1; p_last--) pop_heap(p_first, p_last - 1, p_last - 1, a[p_last - 1]);
    }

    int64_t partition(int64_t p_first, int64_t p_last, const T &p_pivot) {
        while (true) {
            while (less(a[p_first], p_pivot)) p_first++;
            p_last--;
            while (less(p_pivot, a[p_last])) p_last--;
            if (!(p_first < p_last)) return p_first;
            std::swap(a[p_first], a[p_last]);
            p_first++;
        }
    }

    void introsort(int64_t p_first, int64_t p_last, int64_t p_depth) {
        while (p_last - p_first > THRESHOLD) {
            if (p_depth == 0) {
                heap_sort(p_first, p_last);
                return;
            }
            p_depth--;
            // The pivot is a copy: the partition moves the element it came from.
            const T pivot = median_of_3(a[p_first], a[p_first + (p_last - p_first) / 2], a[p_last - 1]);
            const int64_t cut = partition(p_first, p_last, pivot);
            introsort(cut, p_last, p_depth);
            p_last = cut;
        }
    }

    void unguarded_insert(int64_t p_last, T p_value) {
        for (int64_t next = p_last - 1; less(p_value, a[next]); next--) {
            a[p_last] = std::move(a[next]);
            p_last = next;
        }
        a[p_last] = std::move(p_value);
    }

    void insertion_sort(int64_t p_first, int64_t p_last) {
        for (int64_t i = p_first + 1; i < p_last; i++) {
            T value = a[i];
            if (less(value, a[p_first])) {
                for (int64_t k = i; k > p_first; k--) a[k] = std::move(a[k - 1]);
                a[p_first] = std::move(value);
            } else {
                unguarded_insert(i, std::move(value));
            }
        }
    }

public:
    EngineSort(T *p_array, Less p_less) : less(p_less), a(p_array) {}

    void sort(int64_t p_len) {
        if (p_len == 0) return;
        introsort(0, p_len, bitlog(p_len) * 2);
        if (p_len > THRESHOLD) {
            insertion_sort(0, THRESHOLD);
            for (int64_t i = THRESHOLD; i < p_len; i++) unguarded_insert(i, a[i]);
        } else {
            insertion_sort(0, p_len);
        }
    }
};

// Sorts p_len values in place as the engine does, by p_less.
template <typename T, typename Less>
void engine_sort(T *p_array, int64_t p_len, Less p_less) {
    EngineSort<T, Less>(p_array, p_less).sort(p_len);
}

} // namespace godot::standin
