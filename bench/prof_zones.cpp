// Cost of a timing zone around a small hot operation, against the bare operation.
//
// The operation stands for one instrumented draw call: a few dozen float multiply-adds over a quad's
// worth of data. With the zones off, the scoped version should cost one byte test more than the bare one.

#include "frame/prof_zones.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The fastest of several runs is the figure least disturbed by other work on the machine.
double fastest(const std::vector<double> &p_runs) {
    return *std::min_element(p_runs.begin(), p_runs.end());
}

constexpr int VALUES = 32;

std::array<float, VALUES> make_values() {
    std::array<float, VALUES> values{};
    for (int i = 0; i < VALUES; i++) values[i] = 0.5f + 0.01f * static_cast<float>(i);
    return values;
}

float hot_operation(const std::array<float, VALUES> &p_values) {
    float sum = 0.0f;
    for (float value : p_values) sum = sum * 0.999f + value;
    return sum;
}

void BM_BareOperation(benchmark::State &state) {
    const auto values = make_values();
    for (auto _ : state) {
        benchmark::DoNotOptimize(values);
        benchmark::DoNotOptimize(hot_operation(values));
    }
}
BENCHMARK(BM_BareOperation)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

void BM_ZoneOffAroundOperation(benchmark::State &state) {
    oskel::prof_zones_enabled = false;
    const auto values = make_values();
    for (auto _ : state) {
        benchmark::DoNotOptimize(values);
        oskel::ProfZoneScope zone(oskel::PROF_ZONE_REC_EMIT);
        benchmark::DoNotOptimize(hot_operation(values));
    }
}
BENCHMARK(BM_ZoneOffAroundOperation)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

// For comparison only: with the zones on each entry reads the steady clock twice.
void BM_ZoneOnAroundOperation(benchmark::State &state) {
    oskel::prof_zones_enabled = true;
    const auto values = make_values();
    for (auto _ : state) {
        benchmark::DoNotOptimize(values);
        oskel::ProfZoneScope zone(oskel::PROF_ZONE_REC_EMIT);
        benchmark::DoNotOptimize(hot_operation(values));
    }
    oskel::prof_zones_enabled = false;
}
BENCHMARK(BM_ZoneOnAroundOperation)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

} // namespace
