// One whole frame of a crowded fight (combat_scene.hpp), through the natives the scripts' frame calls, in
// the game's order, drawn into the count-only server. Each iteration is one frame; the counters give every
// stage's time and share, the heap allocations, canvas commands, multimesh uploads and quads of a frame.
// The scene runs at 1/4, 1/2, 1 and 2 times its counts (argument: percent) to show how the cost grows.
//
// Baseline in the same program: streaming once over the bytes the frame reads and writes (the enemy,
// shot, pickup and particle storage, and the instance buffers of the quads it draws), so the frame reads as
// a ratio against what this machine's memory allows.
//
// The shots and pickups are put back and the effect items refilled every 64 frames, outside the timing, so
// the mix holds over a long run.

#include "combat_scene.hpp"

#include "alloc_counter.hpp"

#include "effects/particle.hpp"

#include "kit/canvas.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using benchscene::CombatCounts;
using benchscene::CombatScene;
using benchscene::STAGE_COUNT;

constexpr int64_t RESTORE_EVERY = 64;
constexpr int32_t WARM_FRAMES = 3;
constexpr size_t INSTANCE_BYTES = 16 * sizeof(float);

CombatCounts counts_of(const benchmark::State &p_state) {
    return CombatCounts::scaled(double(p_state.range(0)) / 100.0);
}

// Per-frame totals of the server's counters, read around the timed frames.
struct ServerCounters {
    int64_t commands = kit::command_count();
    int64_t uploads = kit::multimesh_uploads();
    int64_t quads = kit::multimesh_quads_drawn();
};

void BM_CombatFrame(benchmark::State &p_state) {
    CombatScene scene(counts_of(p_state));
    for (int32_t i = 0; i < WARM_FRAMES; ++i) scene.frame();

    double stage_seconds[STAGE_COUNT] = {};
    int64_t stage_allocs[STAGE_COUNT] = {};
    int64_t hits = 0, sprites = 0, frames = 0;
    const ServerCounters server_before;
    const int64_t allocs_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        if (++frames % RESTORE_EVERY == 0) {
            p_state.PauseTiming();
            scene.restore_mix();
            p_state.ResumeTiming();
        }
        for (int32_t stage = 0; stage < STAGE_COUNT; ++stage) {
            const int64_t allocs = alloc_counter::heap_allocations();
            const auto start = std::chrono::steady_clock::now();
            scene.run_stage(benchscene::CombatStage(stage));
            stage_seconds[stage] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            stage_allocs[stage] += alloc_counter::heap_allocations() - allocs;
        }
        hits += scene.hits_last_frame;
        sprites += scene.sprites_last_frame;
    }
    const ServerCounters server_after;

    const double n = double(p_state.iterations());
    double total = 0;
    for (double s : stage_seconds) total += s;
    for (int32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        const std::string name = benchscene::COMBAT_STAGE_NAMES[stage];
        p_state.counters["us_" + name] = stage_seconds[stage] * 1e6 / n;
        p_state.counters["pct_" + name] = total > 0 ? 100.0 * stage_seconds[stage] / total : 0.0;
        p_state.counters["allocs_" + name] = double(stage_allocs[stage]) / n;
    }
    p_state.counters["ms_frame"] = total * 1e3 / n;
    p_state.counters["allocs/frame"] = double(alloc_counter::heap_allocations() - allocs_before) / n;
    p_state.counters["commands/frame"] = double(server_after.commands - server_before.commands) / n;
    p_state.counters["uploads/frame"] = double(server_after.uploads - server_before.uploads) / n;
    p_state.counters["quads/frame"] = double(server_after.quads - server_before.quads) / n;
    p_state.counters["hits/frame"] = double(hits) / n;
    p_state.counters["sprites/frame"] = double(sprites) / n;
    p_state.counters["enemies"] = scene.counts.enemies;
}
BENCHMARK(BM_CombatFrame)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The bytes one frame of the scene at these counts reads: every column of the enemy store, the shot records,
// the pickup columns and the particle pool, once each.
size_t frame_read_bytes(const CombatCounts &p_counts) {
    using namespace oskel;
    size_t enemy = 0;
#define OSKEL_COLUMN_BYTES(p_type, p_name, p_default) enemy += sizeof(p_type);
    OSKEL_ENEMY_HEADER_COLUMNS(OSKEL_COLUMN_BYTES)
    OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_COLUMN_BYTES)
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_COLUMN_BYTES)
#undef OSKEL_COLUMN_BYTES
    size_t pickup = 0;
#define OSKEL_COLUMN_BYTES(p_name, p_field, p_kind, p_type, p_default, p_replicated) pickup += sizeof(p_type);
    OSKEL_PICKUP_COLUMNS(OSKEL_COLUMN_BYTES)
#undef OSKEL_COLUMN_BYTES
    return enemy * size_t(p_counts.enemies) + sizeof(oskel::ShotRecord) * size_t(p_counts.shots) +
           pickup * size_t(p_counts.pickups) + sizeof(oskel::Particle) * size_t(p_counts.particles);
}

// The quads one frame of the scene draws, from one counted frame.
size_t frame_quads(const CombatCounts &p_counts) {
    CombatScene scene(p_counts);
    for (int32_t i = 0; i < WARM_FRAMES; ++i) scene.frame();
    const int64_t before = kit::multimesh_quads_drawn();
    scene.frame();
    return size_t(kit::multimesh_quads_drawn() - before);
}

void BM_Baseline_StreamFrameBytes(benchmark::State &p_state) {
    const CombatCounts counts = counts_of(p_state);
    const size_t read_bytes = frame_read_bytes(counts);
    const size_t write_bytes = frame_quads(counts) * INSTANCE_BYTES;
    std::vector<uint64_t> source(read_bytes / sizeof(uint64_t) + 1, 1);
    std::vector<float> instances(write_bytes / sizeof(float) + 1);
    for (auto _ : p_state) {
        uint64_t sum = 0;
        for (uint64_t word : source) sum += word;
        benchmark::DoNotOptimize(sum);
        float *w = instances.data();
        for (size_t i = 0; i < instances.size(); ++i) w[i] = float(i & 15);
        benchmark::ClobberMemory();
    }
    p_state.counters["MB_read"] = double(read_bytes) / 1e6;
    p_state.counters["MB_written"] = double(write_bytes) / 1e6;
}
BENCHMARK(BM_Baseline_StreamFrameBytes)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
