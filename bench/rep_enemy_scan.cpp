// The enemy store scanner every network frame and the receive path, natives called directly, beside
// baselines in this program:
//   scan_enemies_store at 2 000 and 10 000 enemies with nothing changed, and with every enemy moving,
//     vs reading the same columns of every slot once into a local record;
//   apply_enemy_store, 2 000 enemies x 12 fields, vs copying the same Dictionary values into a flat array;
//   SnapScan scan over 2 000 EnemyRefs x 12 fields with nothing changed.

#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "net/rep_core.hpp"
#include "net/snap_scan.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/host.hpp"

#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// Enemies placed in the global enemy_store(), which the scanner and the baseline both read.
// handles[i], keys[i] and refs[i] describe the same enemy. A handle is a bare slot number that
// owns nothing, so the scene holds the refs for as long as the handles are in use.
struct EnemyScene {
    Ref<RepCore> core;
    std::vector<Ref<EnemyRef>> refs;
    PackedInt32Array handles;
    PackedInt64Array keys;
    Dictionary defaults;

    explicit EnemyScene(int p_count) {
        kit::library();
        core.instantiate();
        Rng rng;
        for (int i = 0; i < p_count; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            const size_t slot = size_t(ref->slot());
            EnemyStore &store = enemy_store();
            store.pos[slot] = Vector2(rng.range(16, 960), rng.range(40, 640));
            // At up to 40 units a second on each axis, an enemy moves at most about 1.33 units in
            // one 1/30 second step.
            store.vel[slot] = Vector2(rng.range(-40, 40), rng.range(-40, 40));
            store.hp[slot] = rng.range(1, 50);
            store.t[slot] = rng.range(0, 10);
            store.cd[slot] = rng.range(0, 3);
            handles.push_back(int32_t(slot));
            // Keys count from 1, so key and slot are separate numbers and must not be swapped.
            keys.push_back(i + 1);
            refs.push_back(ref);
        }
        // Fetched once here, so the timed scans don't pay for building the dictionary.
        defaults = enemy_store().defaults_dict();
    }

    // Clocks at their nominal rates; with p_move, every enemy moves by its velocity.
    void advance(double p_dt, bool p_move) {
        EnemyStore &store = enemy_store();
        for (int64_t i = 0; i < handles.size(); ++i) {
            const size_t s = size_t(handles[i]);
            store.t[s] += float(p_dt);
            store.hit_t[s] += float(p_dt);
            store.anim_t[s] += float(p_dt);
            // The one clock here that counts down, and it stops at zero: 0.02 less a step of 0.033
            // gives 0, not -0.013. Both arguments must be float for std::max to deduce one type.
            store.cd[s] = std::max(0.0f, store.cd[s] - float(p_dt));
            if (p_move) store.pos[s] += store.vel[s] * float(p_dt);
        }
    }
};

// The untimed first scan records the starting state, so the timed scans measure later frames
// rather than first contact. In each iteration the world steps with the clock paused, and only the
// scan itself is timed.
void run_scan(benchmark::State &p_state, bool p_move) {
    EnemyScene scene(int(p_state.range(0)));
    double now = 0;
    scene.core->scan_enemies_store(scene.handles, scene.keys, now, 0.1, scene.defaults);
    int64_t tick = 1;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        p_state.PauseTiming();
        // now and the store's clocks must advance by the same 1/30. That keeps the clocks at their
        // nominal rates, which is what makes the still case count as unchanged.
        now += 1.0 / 30;
        scene.advance(1.0 / 30, p_move);
        // Starts at 2 and rises by one per scan, so no two timed scans share a tick.
        scene.core->set_tick(++tick);
        p_state.ResumeTiming();
        scene.core->scan_enemies_store(scene.handles, scene.keys, now, 0.1, scene.defaults);
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_state.range(0));
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - before) / double(p_state.iterations());
}

void BM_ScanEnemiesUnchanged(benchmark::State &p_state) {
    run_scan(p_state, false);
}
// The argument is the enemy count that run_scan reads back through range(0).
BENCHMARK(BM_ScanEnemiesUnchanged)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScanEnemiesMoving(benchmark::State &p_state) {
    run_scan(p_state, true);
}
BENCHMARK(BM_ScanEnemiesMoving)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Where the baseline puts one enemy's columns. The array sizes must match the lists in
// BM_Baseline_ReadColumns, which are copied in whole.
struct LocalRecord {
    Vector2 pos, vel, aim;
    float floats[13];
    int32_t ints[4];
    uint32_t flags;
    float clocks[17];
};

void BM_Baseline_ReadColumns(benchmark::State &p_state) {
    EnemyScene scene(int(p_state.range(0)));
    // Sized up front, so the loop writes in place and never grows it.
    std::vector<LocalRecord> out(size_t(scene.handles.size()));
    for (auto _ : p_state) {
        const EnemyStore &s = enemy_store();
        for (int64_t i = 0; i < scene.handles.size(); ++i) {
            // The store is indexed by slot and the output by position in the list. The two numbers
            // need not agree.
            const size_t k = size_t(scene.handles[i]);
            LocalRecord &r = out[size_t(i)];
            r.pos = s.pos[k];
            r.vel = s.vel[k];
            r.aim = s.aim[k];
            // The order inside the list has no meaning, since nothing reads the records back. t
            // and cd appear here and again among the clocks, so both are read twice.
            const float floats[13] = {s.hp[k],        s.max_hp[k], s.face[k],   s.air[k], s.speed[k],
                                      s.scale[k],     s.seed[k],   s.charge[k], s.r[k],   s.slow_k[k],
                                      s.burn_tick[k], s.t[k],      s.cd[k]};
            std::copy(std::begin(floats), std::end(floats), r.floats);
            r.ints[0] = s.dmg[k];
            r.ints[1] = s.xp[k];
            r.ints[2] = s.phase[k];
            r.ints[3] = s.swarm[k];
            r.flags = s.flags[k];
            const float clocks[17] = {s.t[k],        s.hit_t[k],   s.anim_t[k], s.flash[k],  s.squash[k],
                                      s.dot_tick[k], s.state_t[k], s.burn[k],   s.poison[k], s.bleed[k],
                                      s.slow[k],     s.freeze[k],  s.stun[k],   s.curse[k],  s.cd[k],
                                      s.cd2[k],      s.spawn[k]};
            std::copy(std::begin(clocks), std::end(clocks), r.clocks);
            // kind and m have no place in LocalRecord. Reading a length and a size touches both
            // columns without copying their contents.
            benchmark::DoNotOptimize(s.kind[k].length() + s.m[k].size());
        }
        benchmark::DoNotOptimize(out.data());
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}
BENCHMARK(BM_Baseline_ReadColumns)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Twelve names, shared by the apply, copy and snapshot benchmarks. The 12 is written out again in
// their item counts and in the size of flat below, so change them together: one more name here
// would write past the end of flat.
const char *const DELTA_FIELDS[] = {"hp",    "max_hp", "pos", "vel", "face", "air",
                                    "speed", "scale",  "t",   "cd",  "stun", "flash"};

// One enemy's delta with a value for each name: for p_i = 3, pos and vel are (3, 1) and the other
// ten are 1.5. The string comparisons are slow, but this runs only during setup.
Dictionary delta_of(int p_i) {
    Dictionary d;
    for (const char *name : DELTA_FIELDS) {
        if (String(name) == "pos" || String(name) == "vel") {
            d[name] = Vector2(float(p_i), 1);
        } else {
            d[name] = p_i * 0.5;
        }
    }
    return d;
}

void BM_ApplyEnemyStore(benchmark::State &p_state) {
    EnemyScene scene(2000);
    std::vector<Dictionary> deltas;
    for (int i = 0; i < 2000; ++i) deltas.push_back(delta_of(i));
    for (auto _ : p_state) {
        // deltas[i] goes to handles[i]. The same deltas are applied in each iteration, so after
        // the first pass the store already holds the values being written.
        for (int64_t i = 0; i < scene.handles.size(); ++i)
            scene.core->apply_enemy_store(scene.handles[i], deltas[size_t(i)]);
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 2000 * 12);
}
BENCHMARK(BM_ApplyEnemyStore)->Unit(benchmark::kMicrosecond);

void BM_Baseline_CopyDeltas(benchmark::State &p_state) {
    kit::library();
    std::vector<Dictionary> deltas;
    for (int i = 0; i < 2000; ++i) deltas.push_back(delta_of(i));
    std::vector<Variant> flat(2000 * 12);
    for (auto _ : p_state) {
        // Goes back to 0 in each iteration, so every pass refills the same 24,000 places.
        size_t at = 0;
        for (const Dictionary &d : deltas) {
            // Asking for the keys builds an Array per delta, and each value is then looked up by
            // key. Both are part of this baseline's cost.
            const Array keys = d.keys();
            for (int64_t k = 0; k < keys.size(); ++k) flat[at++] = d[keys[k]];
        }
        benchmark::DoNotOptimize(flat.data());
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 2000 * 12);
}
BENCHMARK(BM_Baseline_CopyDeltas)->Unit(benchmark::kMicrosecond);

void BM_SnapScanEnemyRefs(benchmark::State &p_state) {
    EnemyScene scene(2000);
    Ref<SnapScan> snap;
    snap.instantiate();
    Array objs, names;
    for (const Ref<EnemyRef> &ref : scene.refs) objs.push_back(ref);
    for (const char *name : DELTA_FIELDS) names.push_back(name);
    // Gives the scanner its first look at all 2000 objects, untimed. The scene is never advanced
    // afterwards, so the timed scans find the same values.
    snap->scan(objs, scene.keys, names, PackedFloat64Array(), Array());
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state)
        benchmark::DoNotOptimize(snap->scan(objs, scene.keys, names, PackedFloat64Array(), Array()));
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 2000 * 12);
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - before) / double(p_state.iterations());
}
BENCHMARK(BM_SnapScanEnemyRefs)->Unit(benchmark::kMicrosecond);

} // namespace
