// The pickups' per-frame paths, called natively, each beside a baseline in the same program so the figures
// read as ratios: drop_step and step over 1 000 pickups, each beside one loop that streams the columns its
// pass reads and writes once over plain vectors, and beside the walk over the list alone (the class test
// and handle check of every element); a whole frame (drop_step, then step through its script
// form with its two result arrays); and compact with nothing gone and with 5% gone.
// Each benchmark reports the heap allocations its loop made per frame.
//
// Scene: 1 000 pickups in a 640 x 400 px walled room with 2 heroes: 50% resting out of the heroes' reach,
// 20% falling (thrown up with a sideways speed), 30% lifting or flying to a hero; souls, coins and hearts
// mixed, from a fixed seed. The scene is restored every 64 frames, outside the timing, so the mix holds.

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"
#include "enemies/crowd_core.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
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

constexpr int PICKUPS = 1000;
constexpr double DT = 1.0 / 60.0;
constexpr int RESTORE_EVERY = 64;
constexpr int32_t ROOM_COLS = 40, ROOM_ROWS = 25;
constexpr float ROOM_X1 = 16.0f + 16.0f * ROOM_COLS, ROOM_Y1 = 40.0f + 16.0f * ROOM_ROWS;

const Vector2 HERO_POS[2] = {Vector2(250, 240), Vector2(420, 260)};

// The columns the passes change, kept to put the scene back.
struct Motion {
    std::vector<Vector2> pos, vel, from, ctrl;
    std::vector<double> z, vz, t, st, dur;
    std::vector<int32_t> state, to;

    void save(const PickupStore &p_s) {
        pos = p_s.pos, vel = p_s.vel, from = p_s.from, ctrl = p_s.ctrl;
        z = p_s.z, vz = p_s.vz, t = p_s.t, st = p_s.st, dur = p_s.dur;
        state = p_s.state, to = p_s.to;
    }
    void restore(PickupStore &p_s) const {
        p_s.pos = pos, p_s.vel = vel, p_s.from = from, p_s.ctrl = ctrl;
        p_s.z = z, p_s.vz = vz, p_s.t = t, p_s.st = st, p_s.dur = dur;
        p_s.state = state, p_s.to = to;
    }
};

struct Scene {
    Ref<SimPickups> sim;
    Ref<CrowdCore> room;
    Array list;
    PackedVector2Array hero_pos;
    PackedInt32Array hero_fl;
    PackedFloat64Array hero_mag;
    Motion start;

    Scene() {
        kit::library();
        sim.instantiate();
        room.instantiate();
        PackedByteArray cells;
        cells.resize(ROOM_COLS * ROOM_ROWS);
        for (int32_t cy = 0; cy < ROOM_ROWS; ++cy) {
            for (int32_t cx = 0; cx < ROOM_COLS; ++cx) {
                const bool edge = cx == 0 || cy == 0 || cx == ROOM_COLS - 1 || cy == ROOM_ROWS - 1;
                const bool pillar = cx % 8 == 4 && cy % 6 == 3;
                cells.set(cy * ROOM_COLS + cx, edge || pillar ? 1 : 0);
            }
        }
        room->set_room(cells, ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
        for (const Vector2 &p : HERO_POS) {
            hero_pos.push_back(p);
            hero_fl.push_back(PickupHeroFlags::CHOOSABLE | PickupHeroFlags::COLLECTS |
                              PickupHeroFlags::TAKES_HEARTS);
            hero_mag.push_back(40.0);
        }

        Rng rng;
        const char *kinds[] = {"soul_s", "soul_m", "coin", "heart", "key"};
        for (int i = 0; i < PICKUPS; ++i) {
            Ref<PickupRef> ref;
            ref.instantiate();
            ref->set_kind(kinds[rng.next() % 5]);
            const Vector2 hero = HERO_POS[i % 2];
            const int kind_of_motion = i % 10; // 0-4 resting, 5-6 falling, 7-9 lifting or flying
            if (kind_of_motion < 5) {
                // Out of every hero's reach: at least 80 px from both.
                Vector2 p;
                do {
                    p = Vector2(rng.range(40, ROOM_X1 - 24), rng.range(64, ROOM_Y1 - 24));
                } while (p.distance_to(HERO_POS[0]) < 80 || p.distance_to(HERO_POS[1]) < 80);
                ref->set_pos(p);
            } else if (kind_of_motion < 7) {
                ref->set_pos(Vector2(rng.range(60, ROOM_X1 - 60), rng.range(80, ROOM_Y1 - 60)));
                ref->set_z(rng.range(5, 30));
                ref->set_vz(rng.range(60, 160));
                ref->set_vel(Vector2(rng.range(-80, 80), rng.range(-80, 80)));
            } else {
                const float a = rng.range(0, 6.283f), r = rng.range(20, 120);
                ref->set_pos(hero + Vector2(std::cos(a), std::sin(a)) * r);
                ref->set_to(i % 2);
                if (kind_of_motion == 7) {
                    ref->set_state(PickupState::LIFT);
                    ref->set_st(rng.range(0, 0.08f));
                } else {
                    ref->set_state(PickupState::FLIGHT);
                    ref->set_from(ref->get_pos());
                    ref->set_ctrl((ref->get_pos() + hero) / 2.0f + Vector2(0, -10));
                    ref->set_dur(rng.range(0.12f, 0.32f));
                    ref->set_st(rng.range(0, 0.1f));
                }
            }
            list.push_back(ref);
        }
        start.save(pickup_store());
    }

    PickupHeroes heroes() const {
        return {hero_pos.ptr(), hero_fl.ptr(), hero_mag.ptr(), int32_t(hero_pos.size())};
    }

    // Puts the scene back every RESTORE_EVERY frames, outside the timing.
    void keep_mix(benchmark::State &p_state, int64_t p_frame) const {
        if (p_frame % RESTORE_EVERY != 0) return;
        p_state.PauseTiming();
        start.restore(pickup_store());
        p_state.ResumeTiming();
    }
};

Scene &scene() {
    static Scene the_scene;
    return the_scene;
}

void report(benchmark::State &p_state, int64_t p_allocs_before) {
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * PICKUPS);
    p_state.counters["allocs_per_frame"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_allocs_before), benchmark::Counter::kAvgIterations);
}

void BM_PickupDropStep(benchmark::State &p_state) {
    Scene &s = scene();
    Object *room = s.room.ptr();
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.keep_mix(p_state, frame++);
        s.sim->drop_step(s.list, DT, room);
    }
    report(p_state, before);
}
BENCHMARK(BM_PickupDropStep);

// The columns drop_step reads and writes, streamed once over plain vectors of the same length, with the
// same list of slots to go through.
void BM_Baseline_DropColumns(benchmark::State &p_state) {
    const size_t n = PICKUPS + 1;
    std::vector<int32_t> slots(PICKUPS), generation(n, 1), state(n, 0);
    std::vector<double> z(n, 1.0), vz(n, 1.0);
    std::vector<Vector2> pos(n, Vector2(100, 100)), vel(n, Vector2(1, 1));
    for (int i = 0; i < PICKUPS; ++i) slots[size_t(i)] = i + 1;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int32_t slot : slots) {
            const size_t i = size_t(slot);
            if (generation[i] != 1 || state[i] != 0) continue;
            z[i] += vz[i] * DT;
            pos[i] += vel[i] * float(DT);
            vel[i] *= 0.95f;
        }
        benchmark::ClobberMemory();
    }
    report(p_state, before);
}
BENCHMARK(BM_Baseline_DropColumns);

void BM_PickupStep(benchmark::State &p_state) {
    Scene &s = scene();
    const PickupHeroes heroes = s.heroes();
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.keep_mix(p_state, frame++);
        s.sim->step_native(s.list, DT, heroes, true, false);
        benchmark::DoNotOptimize(s.sim->step_events().data());
    }
    report(p_state, before);
}
BENCHMARK(BM_PickupStep);

// The columns step reads and writes, streamed once: the handle test, the hero choice's inputs, the age and
// the motion columns.
void BM_Baseline_StepColumns(benchmark::State &p_state) {
    const size_t n = PICKUPS + 1;
    std::vector<int32_t> slots(PICKUPS), generation(n, 1), state(n, 0), to(n, 0), owner(n, -1), kind(n, 1);
    std::vector<uint8_t> magnetic(n, 1);
    std::vector<double> z(n, 0.0), vz(n, 0.0), t(n, 0.0), st(n, 0.0), dur(n, 0.3);
    std::vector<Vector2> pos(n, Vector2(100, 100)), from(n), ctrl(n);
    for (int i = 0; i < PICKUPS; ++i) slots[size_t(i)] = i + 1;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int32_t slot : slots) {
            const size_t i = size_t(slot);
            if (generation[i] != 1) continue;
            t[i] += DT;
            st[i] += z[i] + vz[i] + dur[i] + double(state[i] + to[i] + owner[i] + kind[i] + magnetic[i]);
            pos[i] += from[i] + ctrl[i];
        }
        benchmark::ClobberMemory();
    }
    report(p_state, before);
}
BENCHMARK(BM_Baseline_StepColumns);

// What every pass pays before it reaches a column: each element of the scripts' Array tested for a
// PickupRef and its handle checked. The engine's Variant-to-object conversion is most of it.
void BM_Baseline_ListWalk(benchmark::State &p_state) {
    Scene &s = scene();
    const PickupStore &store = pickup_store();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < s.list.size(); ++i) {
            sum += live_pickup_slot(s.list[i], store);
        }
        benchmark::DoNotOptimize(sum);
    }
    report(p_state, before);
}
BENCHMARK(BM_Baseline_ListWalk);

// A whole frame as the scripts run it; the only allocations are the step's result arrays.
void BM_PickupFrame(benchmark::State &p_state) {
    Scene &s = scene();
    Object *room = s.room.ptr();
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        s.keep_mix(p_state, frame++);
        s.sim->drop_step(s.list, DT, room);
        Array result = s.sim->step_list(s.list, DT, s.hero_pos, s.hero_fl, s.hero_mag, true, false);
        benchmark::DoNotOptimize(result);
    }
    report(p_state, before);
}
BENCHMARK(BM_PickupFrame);

// Arg: the share of pickups gone, in percent. Gone pickups are made again outside the timing, so every
// frame removes the same number.
void BM_PickupCompact(benchmark::State &p_state) {
    kit::library();
    const int gone = int(PICKUPS * p_state.range(0) / 100);
    Ref<SimPickups> sim;
    sim.instantiate();
    Array list;
    for (int i = 0; i < PICKUPS - gone; ++i) list.push_back(Ref<PickupRef>(memnew(PickupRef)));
    auto add_gone = [&] {
        for (int i = 0; i < gone; ++i) {
            Ref<PickupRef> ref(memnew(PickupRef));
            ref->set_state(PickupState::GONE);
            // Spread through the list, as collected pickups are.
            list.insert(int64_t(i) * (PICKUPS / (gone ? gone : 1)), ref);
        }
    };
    int64_t allocs = 0;
    for (auto _ : p_state) {
        p_state.PauseTiming();
        add_gone();
        p_state.ResumeTiming();
        const int64_t before = alloc_counter::heap_allocations();
        sim->compact(list);
        allocs += alloc_counter::heap_allocations() - before;
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * PICKUPS);
    // Each release gives its slot a new empty item: one allocation per pickup removed.
    p_state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PickupCompact)->Arg(0)->Arg(5);

} // namespace
