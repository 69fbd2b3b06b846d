// The two actor clocks that scripts step every frame, called natively, each beside a baseline that streams
// the same records once, reading and writing their fields, so the figures read as ratios.
//
// MarkClock: 300 marks owned by a live boss, half timed (ticking every 0.5 s) and half ramps, all long enough
// that none ends during the run; every tenth has random pulses. PartClock: 300 timers over 16 worn bytes and
// 4 context bits, set so that about half of them run. Each benchmark also reports the heap allocations per
// frame: only the event array each call returns, and none in a frame without events.

#include "behaviour/mark_clock.hpp"
#include "behaviour/part_clock.hpp"
#include "enemies/enemy_store.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

constexpr float DT = 1.0f / 60.0f;
constexpr int MARKS = 300;
constexpr int TIMERS = 300;
constexpr int WORN_PARTS = 16;
constexpr double FOREVER = 1e9; // no mark ends within a run

template <typename T>
T *native(const Variant &p_object) {
    return Object::cast_to<T>(static_cast<Object *>(p_object));
}

void report(benchmark::State &p_state, int64_t p_allocations_before, int p_items, const char *p_per_item) {
    p_state.counters["allocs/frame"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_allocations_before) / double(p_state.iterations()));
    p_state.counters[p_per_item] =
        benchmark::Counter(double(p_items) * double(p_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct MarkScene {
    Variant holder = kit::make("MarkClock");
    int64_t boss = enemy_store().alloc(nullptr, nullptr);
    MarkClock &clock() { return *native<MarkClock>(holder); }

    MarkScene() {
        for (int i = 0; i < MARKS; i++) {
            const bool ramp = i % 2 == 1;
            const int64_t id = clock().add(ramp ? MarkKind::RAMP : 0, float(i % 7) * 0.1f, boss);
            clock().set_f(id, MarkField::DUR, FOREVER);
            clock().set_f(id, MarkField::TICK, 0.5);
            clock().set_f(id, MarkField::RAMP_T, FOREVER);
            clock().set_f(id, MarkField::RAMP_TO, 100.0);
            clock().set_f(id, MarkField::RANDOM, i % 10 == 0 ? 1.0 : 0.0);
        }
    }
    ~MarkScene() { enemy_store().release(boss); }
};

// Runs one clock frame per iteration after a first frame that grows the clock's buffers; also reports the
// length of the result array per frame.
template <typename Frame>
void run_frames(benchmark::State &p_state, int p_items, const char *p_per_item, Frame p_frame) {
    p_frame();
    int64_t result_ints = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        const PackedInt32Array result = p_frame();
        result_ints += result.size();
        benchmark::DoNotOptimize(result);
    }
    report(p_state, before, p_items, p_per_item);
    p_state.counters["result ints/frame"] = double(result_ints) / double(p_state.iterations());
}

void BM_MarkClockStep300(benchmark::State &p_state) {
    kit::library();
    MarkScene scene;
    MarkClock &clock = scene.clock();
    run_frames(p_state, MARKS, "s/mark", [&] { return clock.step(DT, scene.boss); });
}
BENCHMARK(BM_MarkClockStep300)->Unit(benchmark::kMicrosecond);

// The same marks streamed once: each one's clock advanced and its ramp value rewritten.
void BM_Baseline_StreamMarks300(benchmark::State &p_state) {
    kit::library();
    MarkScene scene;
    std::vector<Mark> marks = scene.clock().all_marks();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (Mark &m : marks) {
            m.age += DT;
            m.tick_left -= DT;
            m.ramp_v = m.ramp_from + (m.age - m.warn) * (m.ramp_to - m.ramp_from);
        }
        benchmark::DoNotOptimize(marks.data());
    }
    report(p_state, before, MARKS, "s/mark");
}
BENCHMARK(BM_Baseline_StreamMarks300)->Unit(benchmark::kMicrosecond);

struct PartScene {
    Variant holder = kit::make("PartClock");
    PackedByteArray worn;
    int64_t ctx = 0b0101;
    PartClock &clock() { return *native<PartClock>(holder); }

    // Three parts in four are worn, and two timers in three need only bits of ctx (the third needs bit 1,
    // which ctx lacks): half of the timers run. Periods from 0.25 s to 6.25 s, so some run out now and then.
    PartScene() {
        for (int p = 0; p < WORN_PARTS; p++) worn.push_back(p % 4 != 3 ? 1 : 0);
        PackedFloat32Array periods;
        PackedInt32Array parts, needs;
        for (int i = 0; i < TIMERS; i++) {
            periods.push_back(0.25f + float(i % 13) * 0.5f);
            parts.push_back(i % WORN_PARTS);
            needs.push_back(i % 3 == 2 ? 0b0010 : i % 2 == 0 ? 0b0100 : 0b0001);
        }
        clock().define(periods, parts, needs);
    }
};

void BM_PartClockTick300(benchmark::State &p_state) {
    kit::library();
    PartScene scene;
    PartClock &clock = scene.clock();
    run_frames(p_state, TIMERS, "s/timer", [&] { return clock.tick(DT, scene.worn, scene.ctx); });
}
BENCHMARK(BM_PartClockTick300)->Unit(benchmark::kMicrosecond);

// The same timers streamed once: the four columns read, every countdown written.
void BM_Baseline_StreamTimers300(benchmark::State &p_state) {
    kit::library();
    PartScene scene;
    PartClock &clock = scene.clock();
    std::vector<float> periods, countdowns;
    std::vector<int32_t> parts, needs;
    for (int32_t i = 0; i < clock.timer_count(); i++) {
        periods.push_back(clock.countdown(i));
        countdowns.push_back(clock.countdown(i));
        parts.push_back(clock.part_of(i));
        needs.push_back(clock.needs_of(i));
    }
    const uint8_t *worn = scene.worn.ptr();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (size_t i = 0; i < periods.size(); i++) {
            const bool runs = worn[parts[i]] != 0 && (int64_t(needs[i]) & ~scene.ctx) == 0;
            const float left = countdowns[i] - (runs ? DT : 0.0f);
            countdowns[i] = left <= 0 ? periods[i] : left;
        }
        benchmark::DoNotOptimize(countdowns.data());
    }
    report(p_state, before, TIMERS, "s/timer");
}
BENCHMARK(BM_Baseline_StreamTimers300)->Unit(benchmark::kMicrosecond);

} // namespace
