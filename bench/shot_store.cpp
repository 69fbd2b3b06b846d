// The shot store's hot paths, each beside a baseline in the same program so the figures read as ratios:
//   10 000 alloc/release cycles, with 1 and     vs building and destroying two default records per cycle
//   with 10 000 shots alive at once              (a cycle resets its record twice: at release and at reuse);
//   a sweep of pos, vel and life over 5 000    vs the same sweep over a plain array of the same records
//   live shots through ShotRef::read_slot        (and the heap allocations per sweep); the same sweep by
//                                                bare slot numbers tells the store's share from the cost
//                                                of reaching each ref, a heap object of its own.

#include "combat/shot_store.hpp"
#include "combat/shot_ref.hpp"

#include "alloc_counter.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/memory.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace oskel;

constexpr int CYCLE_SLOTS = 10000;
constexpr int SWEEP_SHOTS = 5000;

// Arg: how many shots are alive at once. With 1, every cycle reuses one hot slot; with 10 000, 10 000 shots
// are made and then dropped, and each reset meets a record (and its Dictionary) that has gone cold.
void BM_AllocReleaseCycles(benchmark::State &p_state) {
    kit::library();
    ShotStore store;
    std::vector<ShotHandle> handles(size_t(p_state.range(0)));
    for (auto _ : p_state) {
        for (int done = 0; done < CYCLE_SLOTS; done += int(handles.size())) {
            for (ShotHandle &handle : handles) handle = store.alloc(nullptr);
            for (const ShotHandle &handle : handles) store.release(handle.slot, handle.generation, nullptr);
        }
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * CYCLE_SLOTS);
}
BENCHMARK(BM_AllocReleaseCycles)->Arg(1)->Arg(CYCLE_SLOTS);

void BM_Baseline_TwoDefaultRecords(benchmark::State &p_state) {
    kit::library();
    for (auto _ : p_state) {
        for (int i = 0; i < CYCLE_SLOTS; ++i) {
            for (int k = 0; k < 2; ++k) {
                ShotRecord record;
                benchmark::DoNotOptimize(&record);
            }
        }
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * CYCLE_SLOTS);
}
BENCHMARK(BM_Baseline_TwoDefaultRecords);

// What a step reads of every shot in a list before it decides anything.
struct SweepSum {
    float x = 0, y = 0;
    double life = 0;
    void add(const ShotRecord &p_record) {
        x += p_record.pos.x + p_record.vel.x;
        y += p_record.pos.y + p_record.vel.y;
        life += p_record.life;
    }
};

// 5 000 live shots made as scripts make them, each with its own life.
std::vector<godot::Ref<ShotRef>> make_live_shots() {
    std::vector<godot::Ref<ShotRef>> refs;
    for (int i = 0; i < SWEEP_SHOTS; ++i) {
        refs.push_back(godot::Ref<ShotRef>(memnew(ShotRef)));
        refs.back()->set_life(1.0 + i);
    }
    return refs;
}

// Runs one sweep per iteration and reports the heap allocations the sweeps made.
template <typename F>
void measure_sweeps(benchmark::State &p_state, F p_sweep) {
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        SweepSum sum;
        p_sweep(sum);
        benchmark::DoNotOptimize(sum);
    }
    p_state.counters["allocs_per_sweep"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - before), benchmark::Counter::kAvgIterations);
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * SWEEP_SHOTS);
}

void BM_SweepThroughReadSlot(benchmark::State &p_state) {
    kit::library();
    const std::vector<godot::Ref<ShotRef>> refs = make_live_shots();
    measure_sweeps(p_state, [&](SweepSum &r_sum) {
        const ShotStore &store = shot_store();
        for (const godot::Ref<ShotRef> &ref : refs) r_sum.add(store.records[size_t(ref->read_slot(store))]);
    });
}
BENCHMARK(BM_SweepThroughReadSlot);

void BM_SweepBySlotNumbers(benchmark::State &p_state) {
    kit::library();
    const std::vector<godot::Ref<ShotRef>> refs = make_live_shots();
    std::vector<int32_t> slots;
    for (const godot::Ref<ShotRef> &ref : refs) slots.push_back(ref->slot());
    measure_sweeps(p_state, [&](SweepSum &r_sum) {
        const ShotStore &store = shot_store();
        for (int32_t slot : slots) r_sum.add(store.records[size_t(slot)]);
    });
}
BENCHMARK(BM_SweepBySlotNumbers);

void BM_Baseline_SweepPlainRecords(benchmark::State &p_state) {
    kit::library();
    std::vector<ShotRecord> records(SWEEP_SHOTS);
    for (int i = 0; i < SWEEP_SHOTS; ++i) records[size_t(i)].life = 1.0 + i;
    measure_sweeps(p_state, [&](SweepSum &r_sum) {
        for (const ShotRecord &record : records) r_sum.add(record);
    });
}
BENCHMARK(BM_Baseline_SweepPlainRecords);

} // namespace
