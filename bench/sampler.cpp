// Overhead of the sampling profiler at a 1 ms interval on a CPU-bound loop, against the same loop with the
// sampler stopped. One iteration runs for tens of milliseconds, so a sampled iteration takes tens of
// samples (the kernel checks CPU-time timers on its scheduler tick, so a tick longer than the interval
// caps the rate); `samples_per_iter` shows how many. The buffer is drained between iterations, untimed.

#include "frame/sampler.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The fastest of several runs is the figure least disturbed by other work on the machine.
double fastest(const std::vector<double> &p_runs) {
    return *std::min_element(p_runs.begin(), p_runs.end());
}

constexpr int64_t INTERVAL_US = 1000;
constexpr uint64_t LOOP_ROUNDS = 40'000'000;

// xorshift64* rounds: pure integer work with a loop-carried dependency, so nothing can be hoisted.
uint64_t cpu_bound_loop(uint64_t p_seed) {
    uint64_t x = p_seed | 1;
    for (uint64_t i = 0; i < LOOP_ROUNDS; i++) {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
    }
    return x * 0x2545F4914F6CDD1DULL;
}

void BM_CpuLoopUnsampled(benchmark::State &state) {
    oskel::stop_sampling();
    for (auto _ : state) benchmark::DoNotOptimize(cpu_bound_loop(state.iterations()));
}
BENCHMARK(BM_CpuLoopUnsampled)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

void BM_CpuLoopSampled1ms(benchmark::State &state) {
    oskel::start_sampling(INTERVAL_US);
    int64_t samples = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cpu_bound_loop(state.iterations()));
        state.PauseTiming();
        samples += oskel::pending_sample_count();
        oskel::take_sample_histogram();
        state.ResumeTiming();
    }
    oskel::stop_sampling();
    state.counters["samples_per_iter"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CpuLoopSampled1ms)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

} // namespace
