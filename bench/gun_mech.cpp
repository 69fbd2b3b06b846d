// GunMechCore's step, called natively, beside a baseline that streams the same enemy columns once per
// object, so the figures read as ratios.
//
// Scene: an enemy store of 2 000 slots in the 960 x 640 px room of the crowd benchmarks, 1 500 of them
// eligible (the rest dead, hidden or spawning in), radii 6-14, positions uniform over the room.
// - Full pools: 28 ropes of 60-120 px between shot pairs, 18 stuck charges with long fuses, 5 vortexes and 8
//   roaming tornadoes, all long-lived. The frame is 0.16 s, so every rope scans in every measured frame.
// - Retarget: 8 still tornadoes inside the crowd (each has far more than 96 enemies within 200 px) and a
//   frame of 0.5 s, so every tornado chooses a target, scoring 96 x 96 = 9 216 pairs, in every frame.
// Baselines: a plain loop over the pos, flags and spawn columns with one distance test per object and slot
// (41 objects, the scanning ones of the full pools), and the bare 96 x 96 pair loop of the scoring.
// Each benchmark reports the heap allocations its loop made per step.

#include "combat/gun_mech_core.hpp"
#include "combat/shot_ref.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "alloc_counter.hpp"
#include "room_scene.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

using benchscene::ROOM_X1;
using benchscene::ROOM_Y1;

constexpr int SLOTS = 2000;
constexpr int ELIGIBLE = 1500;
constexpr double SCAN_FRAME = 0.16;    // every rope's scan timer runs out in every frame
constexpr double RETARGET_FRAME = 0.5; // every tornado's target timer runs out in every frame
// The objects of the full pools that visit every slot in a frame: ropes, vortexes, tornadoes.
constexpr int SCANNING_OBJECTS = GUN_ROPES + GUN_VORTEXES + GUN_TORNADOES;
constexpr int PAIRS_PER_RETARGET = GunMechCore::TORNADO_CANDIDATES * GunMechCore::TORNADO_CANDIDATES;

struct Scene {
    std::vector<Ref<EnemyRef>> enemies;
    std::vector<Ref<ShotRef>> shots;
    Ref<GunMechCore> full;
    Ref<GunMechCore> retarget;
    std::vector<Vector2> scan_points; // one per scanning object of the full pools

    Scene() {
        kit::library();
        benchscene::Rng rng;
        EnemyStore &store = enemy_store();
        for (int i = 0; i < SLOTS - ENEMY_FIRST_SLOT; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            const size_t slot = size_t(ref->slot());
            store.pos[slot] = Vector2(rng.range(24, ROOM_X1 - 8), rng.range(48, ROOM_Y1 - 8));
            store.r[slot] = rng.range(6, 14);
            if (i >= ELIGIBLE) {
                const int kind = i % 3;
                if (kind == 0) store.flags[slot] |= EnemyFlags::DEAD;
                if (kind == 1) store.flags[slot] |= EnemyFlags::HIDDEN;
                if (kind == 2) store.spawn[slot] = 1e9f;
            } else if (i % 50 == 0) {
                store.flags[slot] |= EnemyFlags::BOSS;
            }
            enemies.push_back(ref);
        }

        const PackedColorArray pal;
        full.instantiate();
        full->setup(nullptr);
        for (int i = 0; i < GUN_ROPES; ++i) {
            const Vector2 a(rng.range(80, ROOM_X1 - 80), rng.range(100, ROOM_Y1 - 80));
            const float angle = rng.range(0, 6.283f), length = rng.range(60, 120);
            Ref<ShotRef> end_a, end_b;
            end_a.instantiate();
            end_b.instantiate();
            end_a->set_pos(a);
            end_b->set_pos(a + Vector2(std::cos(angle), std::sin(angle)) * length);
            full->rope_add(end_a.ptr(), end_b.ptr(), i % 8, pal, i);
            shots.push_back(end_a);
            shots.push_back(end_b);
            scan_points.push_back(a);
        }
        for (int i = 0; i < GUN_STUCK; ++i)
            full->stuck_add(enemies[size_t(i * 7)].ptr(), Vector2(), Vector2(2, -6), Vector2(1, 0), 1e9, 0,
                            pal, i);
        for (int i = 0; i < GUN_VORTEXES; ++i) {
            const Vector2 v(rng.range(100, ROOM_X1 - 100), rng.range(120, ROOM_Y1 - 100));
            full->vortex_add(v, 36, 1e9, 0, pal, i);
            scan_points.push_back(v);
        }
        for (int i = 0; i < GUN_TORNADOES; ++i) {
            const Vector2 t(rng.range(200, ROOM_X1 - 200), rng.range(220, ROOM_Y1 - 200));
            full->tornado_add(t, 24, 1e9, 0.3, 50, 40, false, pal, i);
            scan_points.push_back(t);
        }

        retarget.instantiate();
        retarget->setup(nullptr);
        for (int i = 0; i < GUN_TORNADOES; ++i) {
            const Vector2 t(240.0f + 160.0f * float(i % 4), 260.0f + 200.0f * float(i / 4));
            retarget->tornado_add(t, 24, 1e9, 0.3, 50, 40, true, pal, i);
        }
    }
};

Scene &scene() {
    static Scene the_scene;
    return the_scene;
}

void report(benchmark::State &p_state, int64_t p_per_step, const char *p_unit, int64_t p_allocs_before) {
    p_state.counters["allocs_per_step"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_allocs_before), benchmark::Counter::kAvgIterations);
    p_state.counters[p_unit] = benchmark::Counter(
        double(p_per_step), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One frame of full pools: 41 scans over the 2 000 slots, the 28 rope scans among them.
void BM_GunMechStepFullPools(benchmark::State &p_state) {
    Scene &s = scene();
    s.full->step_native(SCAN_FRAME, Vector2(480, 360)); // the event list reaches its size
    size_t events = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.full->step_native(SCAN_FRAME, Vector2(480, 360));
        events += s.full->step_events().size();
    }
    report(p_state, int64_t(SCANNING_OBJECTS) * SLOTS, "s_per_visit", before);
    p_state.counters["events_per_step"] =
        benchmark::Counter(double(events / GunMechEvent::FLOATS), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GunMechStepFullPools);

// What any scan pays: the pos, flags and spawn columns streamed once per object, one distance test each.
void BM_Baseline_ColumnScan(benchmark::State &p_state) {
    Scene &s = scene();
    const EnemyStore &store = enemy_store();
    const Vector2 *pos = store.pos.data();
    const uint32_t *flags = store.flags.data();
    const float *spawn = store.spawn.data();
    const int32_t count = store.capacity();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        int64_t near = 0;
        for (const Vector2 &point : s.scan_points) {
            for (int32_t j = ENEMY_FIRST_SLOT; j < count; ++j) {
                const bool eligible =
                    !(flags[j] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN)) && spawn[j] <= 0.0f;
                near += eligible && (pos[j] - point).length_squared() < 2500.0f;
            }
        }
        benchmark::DoNotOptimize(near);
    }
    report(p_state, int64_t(SCANNING_OBJECTS) * SLOTS, "s_per_visit", before);
}
BENCHMARK(BM_Baseline_ColumnScan);

// A frame in which all 8 tornadoes choose a target, each scoring 96 x 96 pairs, beside their scans.
void BM_GunMechStepRetarget(benchmark::State &p_state) {
    Scene &s = scene();
    s.retarget->step_native(RETARGET_FRAME, Vector2());
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.retarget->step_native(RETARGET_FRAME, Vector2());
        benchmark::DoNotOptimize(s.retarget->step_events().data());
    }
    report(p_state, int64_t(GUN_TORNADOES) * PAIRS_PER_RETARGET, "s_per_pair", before);
}
BENCHMARK(BM_GunMechStepRetarget);

// The bare pair loop of eight choices: 96 points against 96, one squared distance test each.
void BM_Baseline_PairLoop(benchmark::State &p_state) {
    const EnemyStore &store = enemy_store();
    Vector2 points[GunMechCore::TORNADO_CANDIDATES];
    for (int32_t i = 0; i < GunMechCore::TORNADO_CANDIDATES; ++i)
        points[i] = store.pos[size_t(ENEMY_FIRST_SLOT + i)];
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        int32_t total = 0;
        for (int32_t t = 0; t < GUN_TORNADOES; ++t) {
            for (const Vector2 &a : points) {
                for (const Vector2 &b : points) total += (a - b).length_squared() < 1600.0f;
            }
            benchmark::DoNotOptimize(points);
        }
        benchmark::DoNotOptimize(total);
    }
    report(p_state, int64_t(GUN_TORNADOES) * PAIRS_PER_RETARGET, "s_per_pair", before);
}
BENCHMARK(BM_Baseline_PairLoop);

// The script form: the native step and its one result array.
void BM_GunMechStepScript(benchmark::State &p_state) {
    Scene &s = scene();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        const PackedFloat32Array events = s.full->step(SCAN_FRAME, Vector2(480, 360));
        benchmark::DoNotOptimize(events.size());
    }
    report(p_state, int64_t(SCANNING_OBJECTS) * SLOTS, "s_per_visit", before);
}
BENCHMARK(BM_GunMechStepScript);

} // namespace
