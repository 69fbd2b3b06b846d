// ResFx's per-frame paths, called natively, each beside a plain loop over the same data:
//   - add with attachment (a kind-120 record of mode 4) over 1 000 and 5 000 live enemies, beside a loop
//     over the same enemy columns that computes the same squared distances and keeps the nearest. The list
//     is emptied before each add (an O(1) clear), so the figure is the add and its search, not the shift
//     of a full list;
//   - step of 160 records, half of them following enemies, with about 3 strikes coming due per frame (and
//     once with no strikes, to show the pass apart from placing strikes), beside a loop that streams the
//     records and the followed enemies' alive, generation, flags and pos once.
// Counters: ns per record, heap allocations per frame in step and per drain_strikes (the array it hands to
// the script is the one allocation a frame may make).

#include "reactions/res_fx.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include "alloc_counter.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

constexpr int RECORDS = 160;
constexpr int FOLLOW_ENEMIES = 2000;
constexpr double FRAME = 1.0 / 60.0;
constexpr int64_t DRAIN_EVERY = 32;
constexpr double STRIKES_PER_FRAME = 3;
// Every record strikes at this interval, staggered, so that STRIKES_PER_FRAME come due per frame in all.
constexpr double STRIKE_INTERVAL = RECORDS / STRIKES_PER_FRAME * FRAME;

// A small deterministic generator, so every run places the same enemies.
struct Lcg {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    float next(float p_range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return float(double(state >> 40) / double(1ull << 24)) * p_range;
    }
};

// Live enemies scattered over a 3000 x 3000 room, released when the scene goes.
struct EnemyRoom {
    std::vector<int32_t> slots;

    explicit EnemyRoom(int p_count) {
        kit::library();
        EnemyStore &store = enemy_store();
        Lcg lcg;
        for (int i = 0; i < p_count; ++i) {
            const int32_t s = store.alloc(nullptr, nullptr);
            store.pos[size_t(s)] = Vector2(lcg.next(3000), lcg.next(3000));
            slots.push_back(s);
        }
    }
    ~EnemyRoom() {
        for (int32_t s : slots) enemy_store().release(s);
    }
};

PackedFloat32Array fields(float p_kind, float p_hero, Vector2 p_at, float p_delay, float p_mode,
                          float p_count = 1e10f) {
    // kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay,
    // interval, count, mode
    const float f[RES_EFFECT_FIELDS] = {p_kind,  1,     p_hero, p_at.x,  p_at.y,
                                        0,       1e9f,  77,     0,       60,
                                        0.3f,    1.2f,  3,      p_delay, float(STRIKE_INTERVAL),
                                        p_count, p_mode};
    PackedFloat32Array out;
    for (float v : f) out.push_back(v);
    return out;
}

void BM_AddAttach(benchmark::State &p_state) {
    EnemyRoom room(int(p_state.range(0)));
    Ref<ResFx> fx;
    fx.instantiate();
    const PackedFloat32Array record = fields(120, -1, Vector2(1500, 1500), 0, 4);
    for (auto _ : p_state) {
        fx->clear();
        benchmark::DoNotOptimize(fx->add(record));
    }
    p_state.counters["enemies"] = double(room.slots.size());
}

void BM_Baseline_AddAttach_PlainLoop(benchmark::State &p_state) {
    EnemyRoom room(int(p_state.range(0)));
    const EnemyStore &store = enemy_store();
    const uint8_t *alive = store.alive.data();
    const uint32_t *flags = store.flags.data();
    const Vector2 *pos = store.pos.data();
    const int32_t slots = store.capacity();
    const Vector2 centre(1500, 1500);
    for (auto _ : p_state) {
        float best = 96.0f * 96.0f;
        int32_t nearest = 0;
        for (int32_t s = ENEMY_FIRST_SLOT; s < slots; ++s) {
            if (alive[s] == 0 || (flags[s] & EnemyFlags::DEAD) != 0) continue;
            const float d2 = (pos[s] - centre).length_squared();
            if (d2 < best) {
                best = d2;
                nearest = s;
            }
        }
        benchmark::DoNotOptimize(nearest);
    }
    p_state.counters["enemies"] = double(room.slots.size());
}
// Each size beside its baseline, so both scan the same number of slots (the store keeps its high-water mark).
BENCHMARK(BM_AddAttach)->Arg(1000);
BENCHMARK(BM_Baseline_AddAttach_PlainLoop)->Arg(1000);
BENCHMARK(BM_AddAttach)->Arg(5000);
BENCHMARK(BM_Baseline_AddAttach_PlainLoop)->Arg(5000);

// 160 records: the even ones follow an enemy each (hero -1, mode 4), the odd ones stand at one of four
// heroes' feet (mode 0). Strikes are staggered over the interval; without strikes the records have none.
struct StepScene {
    EnemyRoom room{FOLLOW_ENEMIES};
    Ref<ResFx> fx;
    double now = 10.0;

    explicit StepScene(bool p_strikes) {
        const float count = p_strikes ? 1e10f : 0.0f;
        fx.instantiate();
        fx->set_heroes(
            PackedVector2Array({Vector2(100, 100), Vector2(900, 300), Vector2(400, 800), Vector2(50, 600)}));
        const EnemyStore &store = enemy_store();
        for (int i = 0; i < RECORDS; ++i) {
            const float delay = float(STRIKE_INTERVAL * i / RECORDS);
            if (i % 2 == 0) {
                const Vector2 at = store.pos[size_t(room.slots[size_t(i * 7)])];
                fx->add(fields(120, -1, at, delay, 4, count));
            } else {
                fx->add(fields(3, float(i % 4), Vector2(20, -10), delay, 0, count));
            }
        }
        // Catch up and reach the steady queue capacity.
        for (int frame = 0; frame < 600; ++frame) advance();
    }
    void advance() {
        now += FRAME;
        fx->step(now);
        benchmark::DoNotOptimize(fx->drain_strikes());
    }
};

// Argument: 1 with about STRIKES_PER_FRAME strikes due per frame, 0 without strikes (the pass alone).
void BM_Step160(benchmark::State &p_state) {
    StepScene scene(p_state.range(0) != 0);
    int followed = 0;
    for (const ResEffect &r : scene.fx->get_records()) followed += r.enemy_slot != 0;
    int64_t frames = 0, step_allocations = 0, drain_allocations = 0, drains = 0, strikes = 0;
    for (auto _ : p_state) {
        scene.now += FRAME;
        const int64_t before = alloc_counter::heap_allocations();
        scene.fx->step(scene.now);
        step_allocations += alloc_counter::heap_allocations() - before;
        // Drained every DRAIN_EVERY frames, so that the figure is the step's; a drain costs about as much as
        // a step (it hands over a new array) and is counted on its own.
        if (++frames % DRAIN_EVERY == 0) {
            const int64_t drained = alloc_counter::heap_allocations();
            const PackedFloat32Array queue = scene.fx->drain_strikes();
            drain_allocations += alloc_counter::heap_allocations() - drained;
            strikes += queue.size() / ResFx::STRIKE_FLOATS;
            ++drains;
        }
    }
    p_state.counters["followed"] = followed;
    p_state.counters["strikes_per_frame"] = double(strikes) / double(drains * DRAIN_EVERY);
    p_state.counters["step_allocs_per_frame"] = double(step_allocations) / double(frames);
    p_state.counters["allocs_per_drain"] = double(drain_allocations) / double(drains);
    p_state.counters["ns_per_record"] = benchmark::Counter(
        double(frames) * RECORDS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Step160)->Arg(1)->Arg(0);

// Streams the same records and their followed enemies' header, flags and position once, as step must.
void BM_Baseline_Step160_StreamOnce(benchmark::State &p_state) {
    StepScene scene(true);
    std::vector<ResEffect> records = scene.fx->get_records();
    const EnemyStore &store = enemy_store();
    for (auto _ : p_state) {
        scene.now += FRAME;
        double ages = 0;
        const int32_t slots = store.capacity();
        for (ResEffect &r : records) {
            ages += scene.now - r.start;
            const int32_t s = r.enemy_slot;
            if (s > 0 && s < slots && store.alive[size_t(s)] != 0 &&
                store.generation[size_t(s)] == r.enemy_gen &&
                (store.flags[size_t(s)] & EnemyFlags::DEAD) == 0)
                r.offset = store.pos[size_t(s)];
        }
        benchmark::DoNotOptimize(ages);
        benchmark::DoNotOptimize(records.data());
    }
    p_state.counters["ns_per_record"] = benchmark::Counter(
        double(p_state.iterations()) * RECORDS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_Step160_StreamOnce);

} // namespace
