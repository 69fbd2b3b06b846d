// The enemy store's hot paths, each beside a baseline in the same program so the figures read as ratios:
//   alloc/release churn of 10 000 slots        vs the bare LIFO stack of the same numbers;
//   a sweep of one float column, 5 000 slots   vs a plain std::vector<float> of the same length;
//   field access by name                        vs access by id (and the heap allocations per access).

#include "enemies/enemy_store.hpp"
#include "enemies/enemy_fields.hpp"

#include "alloc_counter.hpp"

#include "kit/host.hpp"

#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace oskel;

constexpr int CHURN_SLOTS = 10000;
constexpr int SWEEP_SLOTS = 5000;
constexpr float DT = 1.0f / 60.0f;

void BM_AllocReleaseSlots(benchmark::State &p_state) {
    kit::library();
    EnemyStore store;
    std::vector<int32_t> slots(CHURN_SLOTS);
    for (auto _ : p_state) {
        for (int32_t &slot : slots) slot = store.alloc(nullptr, nullptr);
        for (int32_t slot : slots) store.release(slot);
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * CHURN_SLOTS);
}
BENCHMARK(BM_AllocReleaseSlots);

void BM_Baseline_FreeListStack(benchmark::State &p_state) {
    std::vector<int32_t> stack;
    stack.reserve(CHURN_SLOTS);
    std::vector<int32_t> slots(CHURN_SLOTS);
    for (auto _ : p_state) {
        for (int i = 0; i < CHURN_SLOTS; ++i) stack.push_back(i);
        for (int32_t &slot : slots) {
            slot = stack.back();
            stack.pop_back();
        }
        benchmark::DoNotOptimize(slots.data());
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * CHURN_SLOTS);
}
BENCHMARK(BM_Baseline_FreeListStack);

// The sweep a clock pass makes: every live slot's age clock advances by one step.
void BM_SweepStoreColumn(benchmark::State &p_state) {
    kit::library();
    EnemyStore store;
    for (int i = 0; i < SWEEP_SLOTS; ++i) store.alloc(nullptr, nullptr);
    for (auto _ : p_state) {
        const size_t n = size_t(store.capacity());
        const uint8_t *alive = store.alive.data();
        float *t = store.t.data();
        for (size_t s = ENEMY_FIRST_SLOT; s < n; ++s) {
            if (alive[s]) t[s] += DT;
        }
        benchmark::ClobberMemory();
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * store.capacity());
}
BENCHMARK(BM_SweepStoreColumn);

void BM_Baseline_SweepPlainVector(benchmark::State &p_state) {
    const size_t n = size_t(SWEEP_SLOTS + ENEMY_FIRST_SLOT);
    std::vector<uint8_t> alive(n, 1);
    std::vector<float> t(n, 0.0f);
    for (auto _ : p_state) {
        const uint8_t *a = alive.data();
        float *v = t.data();
        for (size_t s = ENEMY_FIRST_SLOT; s < n; ++s) {
            if (a[s]) v[s] += DT;
        }
        benchmark::ClobberMemory();
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Baseline_SweepPlainVector);

// Arg: the field id; 5 (hp) is found early in the name list, 53 (look) last.
void BM_FieldByName(benchmark::State &p_state) {
    kit::library();
    EnemyStore &store = enemy_store();
    const int32_t slot = store.alloc(nullptr, nullptr);
    const godot::StringName name(enemy_field_specs(nullptr)[p_state.range(0)].name);
    enemy_field_id(name); // the first call builds the name list
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        godot::Variant value = store.get_by_name(slot, name);
        benchmark::DoNotOptimize(value);
    }
    p_state.counters["allocs_per_read"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - before), benchmark::Counter::kAvgIterations);
    store.release(slot);
}
BENCHMARK(BM_FieldByName)->Arg(FIELD_HP)->Arg(FIELD_LOOK);

void BM_Baseline_FieldById(benchmark::State &p_state) {
    kit::library();
    EnemyStore &store = enemy_store();
    const int32_t slot = store.alloc(nullptr, nullptr);
    const int64_t id = p_state.range(0);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        godot::Variant value = store.get_field(slot, id);
        benchmark::DoNotOptimize(value);
    }
    p_state.counters["allocs_per_read"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - before), benchmark::Counter::kAvgIterations);
    store.release(slot);
}
BENCHMARK(BM_Baseline_FieldById)->Arg(FIELD_HP)->Arg(FIELD_LOOK);

} // namespace
