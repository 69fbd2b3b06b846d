// The shot step, called natively, at 500, 2 000 and 5 000 shots over 2 000 enemies with the crowd's query
// grid, beside the same step with no query (every shot tests every enemy) and beside the walk over the
// list alone (the class test and handle check of every element), so the figures read as ratios; and the
// step's script form with its three result arrays. Each benchmark reports the heap allocations its loop
// made per step.
//
// Scene: the 960 x 640 px room of the crowd benchmarks with 2 000 enemies (radii 6-14, 5% with a hit
// shape, positions uniform over the room) and the query list built over them; networked with 2 screens.
// Shots: 60% friendly plain shots, 25% gun shots with wave, acceleration, seeking and homing on an enemy,
// 15% hostile shots, all with bounces and life enough to stay in play. The shot records are restored every
// 64 steps, outside the timing, so the mix holds.

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_shots.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "alloc_counter.hpp"
#include "room_crowd.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

using benchscene::DT;
using benchscene::ROOM_X1;
using benchscene::ROOM_Y1;

constexpr int ENEMIES = 2000;
constexpr int MAX_SHOTS = 5000;
constexpr int RESTORE_EVERY = 64;

struct Scene {
    Ref<SimShots> sim;
    Ref<CrowdCore> room;
    Array enemies;
    Array all_shots; // MAX_SHOTS shots; each benchmark steps a list of the first n
    PackedVector2Array chests, screens;
    std::vector<ShotRecord> start;

    Scene() {
        kit::library();
        sim.instantiate();
        room.instantiate();
        benchscene::Rng rng;
        benchscene::fill_room_crowd(enemies, ENEMIES, *room.ptr(), rng);

        chests.push_back(Vector2(400, 360));
        chests.push_back(Vector2(560, 380));
        screens.push_back(Vector2(256, 360));
        screens.push_back(Vector2(736, 360));

        for (int i = 0; i < MAX_SHOTS; ++i) {
            Ref<ShotRef> s;
            s.instantiate();
            s->set_pos(Vector2(rng.range(40, ROOM_X1 - 24), rng.range(64, ROOM_Y1 - 24)));
            const float a = rng.range(0, 6.283f);
            const float speed = rng.range(120, 420);
            s->set_vel(Vector2(std::cos(a), std::sin(a)) * speed);
            s->set_life(1e9);
            s->set_bounce(1000000);
            s->set_owner(i % 2);
            s->set_r(rng.range(3, 6));
            const int kind = i % 20;
            if (kind >= 12 && kind < 17) {
                s->set_gun(true);
                s->set_speed0(speed);
                s->set_el("fire");
                s->set_wave(kind % 2 ? 5.0 : 0.0);
                s->set_accel(kind == 13 ? 0.5 : 0.0);
                s->set_seek_t(kind == 14 ? 0.3 : 0.0);
                s->set_home(kind == 15 ? 3.0 : 0.0);
                s->set_target(enemies[i % ENEMIES]);
            } else if (kind >= 17) {
                s->set_hostile(true);
                s->set_home(kind == 18 ? 1.5 : 0.0);
            }
            all_shots.push_back(s);
        }
        start = shot_store().records;
    }

    Array list_of(int64_t p_n) const { return all_shots.slice(0, p_n); }

    ShotStepArgs args(bool p_query) const {
        ShotStepArgs a;
        a.dt = DT;
        a.heroes = 2;
        a.hc = Vector2(400, 360);
        a.hero_pos = a.hc;
        a.chests = chests.ptr();
        a.chest_count = chests.size();
        a.room = room.ptr();
        a.connected = true;
        a.half = Vector2(260, 180);
        a.screens = screens.ptr();
        a.screen_count = screens.size();
        a.enemies = &enemies;
        a.query = p_query ? room.ptr() : nullptr;
        return a;
    }

    // Puts the shots back every RESTORE_EVERY steps, outside the timing.
    void keep_mix(benchmark::State &p_state, int64_t p_frame) {
        if (p_frame % RESTORE_EVERY != 0) return;
        p_state.PauseTiming();
        shot_store().records = start;
        p_state.ResumeTiming();
    }
};

Scene &scene() {
    static Scene the_scene;
    return the_scene;
}

void report(benchmark::State &p_state, int64_t p_shots, int64_t p_allocs_before) {
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_shots);
    p_state.counters["allocs_per_step"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_allocs_before), benchmark::Counter::kAvgIterations);
    p_state.counters["s_per_shot"] = benchmark::Counter(
        double(p_shots), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void run_step(benchmark::State &p_state, bool p_query) {
    Scene &s = scene();
    const int64_t n = p_state.range(0);
    const Array list = s.list_of(n);
    const ShotStepArgs args = s.args(p_query);
    int64_t frame = 0;
    size_t candidates = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.keep_mix(p_state, frame++);
        s.sim->step_native(list, args);
        candidates += s.sim->step_candidates().size();
        benchmark::DoNotOptimize(s.sim->step_events().data());
    }
    report(p_state, n, before);
    p_state.counters["candidates_per_step"] =
        benchmark::Counter(double(candidates), benchmark::Counter::kAvgIterations);
}

void BM_ShotStep(benchmark::State &p_state) {
    run_step(p_state, true);
}
BENCHMARK(BM_ShotStep)->Arg(500)->Arg(2000)->Arg(5000);

// Every shot tests every enemy: what the query grid saves.
void BM_Baseline_ShotStepScan(benchmark::State &p_state) {
    run_step(p_state, false);
}
BENCHMARK(BM_Baseline_ShotStepScan)->Arg(2000);

// What every pass pays before it reaches a record: each element of the scripts' Array tested for a ShotRef
// and its handle checked.
void BM_Baseline_ListWalk(benchmark::State &p_state) {
    Scene &s = scene();
    const int64_t n = p_state.range(0);
    const Array list = s.list_of(n);
    const ShotStore &store = shot_store();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < list.size(); ++i) {
            const ShotRef *ref = as_shot_ref(list[i]);
            sum += ref ? ref->read_slot(store) : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(p_state, n, before);
}
BENCHMARK(BM_Baseline_ListWalk)->Arg(2000);

// The script form: the native step plus its three result arrays.
void BM_ShotStepScript(benchmark::State &p_state) {
    Scene &s = scene();
    const int64_t n = p_state.range(0);
    const Array list = s.list_of(n);
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.keep_mix(p_state, frame++);
        const Array result =
            s.sim->step_list(list, DT, -1, 2, Vector2(400, 360), Vector2(400, 360), s.chests, s.room.ptr(),
                             true, Vector2(260, 180), s.screens, s.enemies, s.room.ptr(), false, false);
        benchmark::DoNotOptimize(result.size());
    }
    report(p_state, n, before);
}
BENCHMARK(BM_ShotStepScript)->Arg(2000);

} // namespace
