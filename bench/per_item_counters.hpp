#pragma once

// The counters of a benchmark that walks items (enemies, sprites): heap allocations per iteration and time
// per item. Like alloc_counter.hpp, included by the one source file of a benchmark program.

#include "alloc_counter.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

inline void report_per_item(benchmark::State &p_state, int64_t p_allocs_before, int64_t p_items,
                            const char *p_per_item) {
    p_state.counters["allocs/iter"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_allocs_before) / double(p_state.iterations()));
    p_state.counters[p_per_item] =
        benchmark::Counter(double(p_items) * double(p_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
