// ParticleCore per frame, natives called directly, with the server counting commands only. Pools of 2 000
// and 20 000 particles: 60 % dots of size 1-4, 15 % discs of size 3-8, 10 % shapes 1-3 and 15 % sparks; half
// additive, a fifth with a ramp, a third with gravity and a floor, some swirling or swaying, every other
// one slowed by drag, so that the pool stays inside the 960 x 640 cull rectangle and at its size.
//
//   - Update: update(1/60, clock, cull). Baseline: reading and writing the pool's bytes once.
//   - Draw: both layers into one canvas item. Baseline: writing as many quad instances (16 floats) once.
//   - Frame: update, then both layers.
//   - Burst: a burst of 200 into a pool full at its cap, which evicts a tenth of it first.
// Counters: ns per particle or per quad, quads per batch (quads per multimesh command), canvas commands per
// layer, heap allocations per frame in steady state, and the pool's size after the run.

#include "effects/particle_core.hpp"

#include "alloc_counter.hpp"
#include "quad_baseline.hpp"
#include "scene_rng.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace godot;
using oskel::ParticleCore;

namespace {

constexpr float DT = 1.0f / 60;
const Rect2 CULL(0, 0, 960, 640);
constexpr int32_t BURST = 200;
constexpr int64_t REFILL_FRAMES = 600;

// A ParticleCore held as the scripts hold it, a canvas item, and the server in count-only mode.
struct Bench {
    Variant core_ref;
    ParticleCore *core = nullptr;
    Variant node;
    RID ci;
    float clock = 0;
    int64_t particles = 0;
    int64_t frames = 0;

    explicit Bench(int64_t p_particles) {
        kit::library();
        kit::set_count_only(true);
        UtilityFunctions::seed(3);
        core_ref = kit::make("ParticleCore");
        core = Object::cast_to<ParticleCore>(static_cast<Object *>(core_ref));
        node = kit::make("Node2D");
        ci = Object::cast_to<CanvasItem>(static_cast<Object *>(node))->get_canvas_item();
        particles = p_particles;
        fill(p_particles);
    }
    ~Bench() {
        core_ref = Variant();
        kit::free(node);
        kit::set_count_only(false);
    }

    void fill(int64_t p_particles) {
        Rng rng;
        const PackedColorArray ramp({Color(1, 0.9f, 0.5f, 1), Color(1, 0.5f, 0.2f, 1),
                                     Color(0.6f, 0.2f, 0.1f, 1), Color(0.3f, 0.1f, 0.1f, 1)});
        for (int64_t i = 0; i < p_particles; i++) {
            const int64_t kind = i % 20; // 0-11 dots, 12-14 discs, 15-16 shapes, 17-19 sparks
            const bool spark = kind >= 17;
            const bool gravity = i % 3 == 0 || spark;
            const int32_t flags = (i % 2 ? oskel::ParticleFlag::ADD : 0) |
                                  (spark ? oskel::ParticleFlag::MINOR | oskel::ParticleFlag::SPARK : 0);
            const float size = kind < 12 ? float(1 + i % 4) : kind < 15 ? float(3 + i % 6) : 2;
            const int32_t shape = kind >= 15 && kind < 17 ? int32_t(1 + i % 3) : 0;
            const Vector2 pos(rng.range(40, 920), rng.range(40, 560));
            const Vector2 vel(rng.range(-40, 40), rng.range(-60, 20));
            const float floor_y = gravity ? pos.y + rng.range(5, 60) : 1e9f;
            core->spawn(pos, vel, 1e6f, 1e6f, Color(1, 0.8f, 0.3f, 1), Color(0.4f, 0.1f, 0.1f, 1), size,
                        flags, gravity ? 0.5f : 1.0f, gravity ? 120.0f : 0.0f, floor_y, shape,
                        i % 7 == 0 ? 1.5f : 0.0f, i % 11 == 0 ? 2.0f : 0.0f, rng.range(0, 6.28f),
                        i % 5 == 0 ? ramp : PackedColorArray());
        }
    }
    // The scene starts again every REFILL_FRAMES frames, untimed, so the pool keeps a game's ages: over
    // minutes of simulated time the drag would slow velocities into denormal floats.
    void refill_now_and_then(benchmark::State &p_state) {
        if (++frames % REFILL_FRAMES != 0) return;
        p_state.PauseTiming();
        core->clear();
        fill(particles);
        clock = 0;
        p_state.ResumeTiming();
    }
    void update() {
        clock += DT;
        core->update(DT, clock, CULL);
    }
    int64_t draw() {
        kit::advance_process_frames();
        return core->draw(ci, false, clock) + core->draw(ci, true, clock);
    }
};

// Starts the scene again now and then (Bench::refill_now_and_then); answers the allocations that made.
int64_t refill(benchmark::State &p_state, Bench &r_bench) {
    const int64_t before = alloc_counter::heap_allocations();
    r_bench.refill_now_and_then(p_state);
    return alloc_counter::heap_allocations() - before;
}

void report(benchmark::State &p_state, int64_t p_elements, const char *p_per, int64_t p_allocations) {
    const double frames = double(p_state.iterations());
    p_state.counters[p_per] = benchmark::Counter(double(p_elements) * frames,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
}

void BM_Update(benchmark::State &p_state) {
    Bench bench(p_state.range(0));
    bench.update();
    const int64_t allocations = alloc_counter::heap_allocations();
    int64_t refill_allocations = 0;
    for (auto _ : p_state) {
        bench.update();
        refill_allocations += refill(p_state, bench);
    }
    report(p_state, p_state.range(0), "ns/particle",
           alloc_counter::heap_allocations() - allocations - refill_allocations);
    p_state.counters["pool"] = double(bench.core->count());
}
BENCHMARK(BM_Update)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Reads and writes the pool's bytes once: the least any pass over the records costs.
void BM_BaselineTouchPool(benchmark::State &p_state) {
    Bench bench(p_state.range(0));
    const std::vector<oskel::Particle> &pool = bench.core->all_particles();
    std::vector<oskel::Particle> copy(pool.size());
    for (auto _ : p_state) {
        std::memcpy(static_cast<void *>(copy.data()), pool.data(), pool.size() * sizeof(oskel::Particle));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    report(p_state, p_state.range(0), "ns/particle", 0);
}
BENCHMARK(BM_BaselineTouchPool)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Draw(benchmark::State &p_state) {
    Bench bench(p_state.range(0));
    for (int i = 0; i < 30; i++) bench.update(); // let some land and rest
    const int64_t quads = bench.draw();
    const int64_t commands = kit::command_count();
    const int64_t allocations = alloc_counter::heap_allocations();
    int64_t refill_allocations = 0;
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(bench.draw());
        refill_allocations += refill(p_state, bench);
    }
    const double frames = double(p_state.iterations());
    report(p_state, quads, "ns/quad", alloc_counter::heap_allocations() - allocations - refill_allocations);
    const double layer_commands = double(kit::command_count() - commands) / (frames * 2);
    p_state.counters["cmds/layer"] = layer_commands;
    p_state.counters["quads/batch"] = double(quads) / (2 * layer_commands);
    p_state.counters["quads"] = double(quads);
    p_state.counters["ns/particle"] = benchmark::Counter(
        double(p_state.range(0)) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Draw)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Writing as many quad instances as the draw of the same pool pushes, 16 floats each, into a reused buffer.
void BM_BaselineWriteQuads(benchmark::State &p_state) {
    int64_t quads = 0;
    {
        Bench bench(p_state.range(0));
        for (int i = 0; i < 30; i++) bench.update();
        quads = bench.draw();
    }
    std::vector<float> buffer(size_t(quads) * 16);
    for (auto _ : p_state) write_quad_instances(buffer, quads);
    report(p_state, quads, "ns/quad", 0);
}
BENCHMARK(BM_BaselineWriteQuads)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State &p_state) {
    Bench bench(p_state.range(0));
    bench.update();
    bench.draw();
    const int64_t allocations = alloc_counter::heap_allocations();
    int64_t refill_allocations = 0;
    for (auto _ : p_state) {
        bench.update();
        benchmark::DoNotOptimize(bench.draw());
        refill_allocations += refill(p_state, bench);
    }
    report(p_state, p_state.range(0), "ns/particle",
           alloc_counter::heap_allocations() - allocations - refill_allocations);
    p_state.counters["pool"] = double(bench.core->count());
}
BENCHMARK(BM_Frame)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Each burst finds the pool at its cap: the first particle evicts a tenth of it, the rest refill it.
void BM_BurstIntoFullPool(benchmark::State &p_state) {
    const int32_t cap = int32_t(p_state.range(0));
    Bench bench(cap);
    const Color c0(1, 0.7f, 0.2f, 1), c1(0.5f, 0.1f, 0.1f, 1);
    auto burst = [&] {
        return bench.core->burst(Vector2(480, 320), BURST, -1.57, 1.2, 120, 40, 0.8, 0, c0, c1, 2, 0, 1, 200,
                                 600, 0, 0, 0, PackedColorArray(), cap, 0);
    };
    burst();
    for (auto _ : p_state) benchmark::DoNotOptimize(burst());
    report(p_state, BURST, "ns/particle", 0);
    p_state.counters["pool"] = double(bench.core->count());
}
BENCHMARK(BM_BurstIntoFullPool)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
