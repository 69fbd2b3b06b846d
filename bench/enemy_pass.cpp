// The opening half of the enemy frame, called natively as the game's frame calls it through the bindings:
// prepare_frame (the crowd's separation over an enemies Array of EnemyRefs, with the write-back) and
// begin_pass_store (the native/script split with the statuses and tempo of the script-driven enemies), at
// 2 000 and 10 000 enemies, alone, together, and as a co-op frame of two hero passes. Beside them in the
// same program:
//   - separate_all alone on the same crowd, handed the columns directly: what prepare_frame adds;
//   - a plain loop that reads and writes once the columns begin_pass_store touches: what its rules and the
//     Array walk cost;
//   - the live-element test alone over the same Array: what walking the script values costs.
// Each benchmark reports ns/enemy and the heap allocations per iteration (only the result containers).
//
// Scene: the walled 960 x 640 room of the crowd benchmark, radii 6-14, positions uniform. 70 % of the
// enemies are native-stepped chasers and ranged enemies; 30 % are script-driven elites and bosses, a fifth
// of them burning, poisoned or slowed.

#include "behaviour/pass_context.hpp"
#include "enemies/bucket_grid.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "alloc_counter.hpp"
#include "per_item_counters.hpp"
#include "room_scene.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;
using benchscene::DT;

struct PassScene {
    Ref<SimEnemies> se;
    Ref<CrowdCore> crowd;
    Array enemies;
    std::vector<int32_t> slots;
    PackedVector2Array one_hero, two_heroes;
    PackedInt32Array one_id, two_ids;

    explicit PassScene(int32_t p_n) {
        kit::library();
        se.instantiate();
        crowd.instantiate();
        crowd->set_room(benchscene::make_room_cells(), benchscene::ROOM_COLS, benchscene::ROOM_ROWS,
                        benchscene::ROOM_X1, benchscene::ROOM_Y1);
        benchscene::Rng rng;
        for (int32_t i = 0; i < p_n; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            enemies.push_back(ref);
            const int32_t slot = ref->slot();
            slots.push_back(slot);
            EnemyStore &store = enemy_store();
            const size_t s = size_t(slot);
            store.pos[s] = Vector2(rng.range(32.0f, benchscene::ROOM_X1 - 16.0f),
                                   rng.range(56.0f, benchscene::ROOM_Y1 - 16.0f));
            store.r[s] = rng.range(6.0f, 14.0f);
            store.hp[s] = store.max_hp[s] = 100.0f;
            const float roll = rng.unit();
            if (roll < 0.55f) {
                store.ai[s] = BEHAVIOUR_CHASE;
            } else if (roll < 0.70f) {
                store.ai[s] = BEHAVIOUR_RANGED;
            } else if (roll < 0.94f) {
                store.ai[s] = BEHAVIOUR_CHASE;
                store.flags[s] = EnemyFlags::ELITE;
            } else {
                store.ai[s] = 55;
                store.flags[s] = EnemyFlags::BOSS;
            }
            // Long statuses, so they run through every iteration.
            if (roll >= 0.70f && rng.unit() < 0.2f) {
                const float kind = rng.unit();
                if (kind < 0.4f)
                    store.burn[s] = 1e9f;
                else if (kind < 0.7f)
                    store.poison[s] = 1e9f;
                else
                    store.slow[s] = 1e9f, store.slow_k[s] = 0.6f;
            }
        }
        one_hero.push_back(Vector2(480, 360));
        one_id.push_back(1);
        two_heroes.push_back(Vector2(300, 360));
        two_heroes.push_back(Vector2(700, 360));
        two_ids.push_back(1);
        two_ids.push_back(2);
    }
    ~PassScene() {
        se->prepare_frame(Array(), nullptr, DT, PackedVector2Array(), PackedInt32Array(), 0.0);
        enemies.clear();
    }
};

void report(benchmark::State &p_state, int64_t p_allocs_before, int32_t p_n) {
    report_per_item(p_state, p_allocs_before, p_n, "ns/enemy");
}

void BM_PrepareFrame(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_PrepareFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BeginPass(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state)
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false));
    report(p_state, before, n);
}
BENCHMARK(BM_BeginPass)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PrepareFrameAndBeginPass(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
    scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false));
    }
    report(p_state, before, n);
}
BENCHMARK(BM_PrepareFrameAndBeginPass)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A co-op frame: the frame context once, then one pass per hero, each handling the enemies that chase it.
void BM_CoopFrameTwoHeroes(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.two_heroes, scene.two_ids, 1.0);
    const int64_t before = alloc_counter::heap_allocations();
    double now = 1.0;
    for (auto _ : p_state) {
        now += DT;
        scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.two_heroes, scene.two_ids, now);
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, 1, DT, 1, 1.0f, false, false));
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, 2, DT, 1, 1.0f, false, false));
    }
    report(p_state, before, n);
}
BENCHMARK(BM_CoopFrameTwoHeroes)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The crowd's separation of the same members, from columns already gathered.
void BM_Baseline_SeparateAllAlone(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    const EnemyStore &store = enemy_store();
    std::vector<Vector2> pos, push(static_cast<size_t>(n));
    std::vector<float> r;
    std::vector<int32_t> flags;
    for (int32_t slot : scene.slots) {
        pos.push_back(store.pos[size_t(slot)]);
        r.push_back(store.r[size_t(slot)]);
        const uint32_t f = store.flags[size_t(slot)];
        flags.push_back(((f & EnemyFlags::BOSS) ? CrowdSepFlags::BOSS : 0) |
                        ((f & EnemyFlags::ELITE) ? CrowdSepFlags::ELITE : 0));
    }
    scene.crowd->separate_all(pos.data(), r.data(), flags.data(), n, DT, push.data());
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.crowd->separate_all(pos.data(), r.data(), flags.data(), n, DT, push.data());
        benchmark::DoNotOptimize(push.data());
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_SeparateAllAlone)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every column begin_pass_store reads for an enemy, read once, and the ones it writes written once, over the
// slots directly.
void BM_Baseline_PlainColumnLoop(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    EnemyStore &store = enemy_store();
    std::vector<float> step(static_cast<size_t>(n)), factor(static_cast<size_t>(n)),
        dot(static_cast<size_t>(n));
    int64_t probe = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int32_t i = 0; i < n; ++i) {
            const size_t s = size_t(scene.slots[size_t(i)]);
            const uint32_t f = store.flags[s];
            probe += store.ai[s] + store.swarm[s] + store.motion[s] + int32_t(f) +
                     (store.anim[s].is_empty() ? 1 : 0);
            store.t[s] += DT;
            store.hit_t[s] += DT;
            store.flash[s] = std::max(store.flash[s] - DT, 0.0f);
            store.squash[s] = std::max(store.squash[s] - DT, 0.0f);
            store.spawn[s] = std::max(store.spawn[s] - DT, 0.0f);
            store.freeze[s] = std::max(store.freeze[s] - DT, 0.0f);
            store.slow[s] = std::max(store.slow[s] - DT, 0.0f);
            store.stun[s] = std::max(store.stun[s] - DT, 0.0f);
            store.dot_tick[s] -= DT;
            store.burn[s] -= DT;
            store.poison[s] -= DT;
            store.curse[s] -= DT;
            store.bleed[s] -= DT;
            store.slow_k[s] = std::max(store.slow_k[s], 0.5f);
            dot[size_t(i)] = store.vel[s].length() > 10.0f ? 1.6f : 1.0f;
            factor[size_t(i)] = store.slow[s] > 0 ? store.slow_k[s] : 1.0f;
            const bool half = store.hp[s] <= 0.5f * store.max_hp[s];
            step[size_t(i)] = DT * factor[size_t(i)] * (half ? 1.35f : 1.0f);
            if (half) store.speed[s] *= 1.35f;
        }
        benchmark::DoNotOptimize(step.data());
        benchmark::DoNotOptimize(dot.data());
        benchmark::DoNotOptimize(probe);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_PlainColumnLoop)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The live-element test alone over the same Array: the part of both passes that walks script values.
void BM_Baseline_ArrayWalk(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    const EnemyStore &store = enemy_store();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += live_enemy_slot(store, scene.enemies[i]);
        benchmark::DoNotOptimize(sum);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_ArrayWalk)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
