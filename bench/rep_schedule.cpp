// Per-view scheduling every network frame, natives called directly, 2 000 enemy records scanned from the
// store with 5% of the enemies moving per tick, one entity list of their ids and 4 views (squeeze 0/1/2/0,
// heroes apart, budget 4 000):
//   collect_entity_deltas for the 4 views, up to date, vs a baseline doing only the per-id index lookup
//     and kv read of the same views;
//   corrections for the 4 views over the 2 000 ids, 30% net-local, max_n 32;
//   view_heroes, 4 heroes x 6 parts, for the 4 views.

#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "net/rep_core.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/host.hpp"

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// Times three RepCore calls, entity deltas, corrections and hero views, on one shared kind of
// scene, and a bare lookup loop as a floor for the first. Each benchmark builds its own
// ScheduleScene, whose constructor fills the global enemy store, scans it into the core and sends
// every view its backlog. From then on a frame raises the tick, changes some records and runs the
// call for each view. Per-view dictionaries live in the scene and are passed back in on each
// frame, so a frame's cost depends on what earlier frames left there.
constexpr int ENEMIES = 2000;
constexpr int VIEWS = 4;

struct View {
    Dictionary kv, order_t;
    Vector2 hero;
    int32_t squeeze;
};

// Entry i of handles, keys and refs describes the same enemy: its store slot, its record key i + 1
// and the object that gave the slot. Keep these filled together, as the scan receives handles and
// keys as a pair. The refs hold the enemy objects for the life of the scene.
struct ScheduleScene {
    Ref<RepCore> core;
    std::vector<Ref<EnemyRef>> refs;
    PackedInt32Array handles, ids;
    PackedInt64Array keys;
    Dictionary defaults, orders;
    std::vector<View> views;
    Rng rng;
    int64_t tick = 1;

    // The order matters: the library host comes up before any Godot object is made, the store is
    // filled before the scan reads it, and the views are sent to last, when there are records to
    // send.
    ScheduleScene() {
        kit::library();
        core.instantiate();
        for (int i = 0; i < ENEMIES; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            const size_t slot = size_t(ref->slot());
            enemy_store().pos[slot] = Vector2(rng.range(16, 960), rng.range(40, 640));
            enemy_store().hp[slot] = rng.range(1, 50);
            handles.push_back(int32_t(slot));
            keys.push_back(i + 1);
            ids.push_back(i + 1);
            refs.push_back(ref);
        }
        defaults = enemy_store().defaults_dict();
        Array entry;
        entry.push_back(ids);
        entry.push_back(1);
        // List 0 is the only order; send_all looks for its result under the same key.
        orders[0] = entry;
        const Vector2 heroes[VIEWS] = {Vector2(200, 200), Vector2(760, 300), Vector2(480, 560),
                                       Vector2(std::numeric_limits<float>::infinity(), 0)};
        const int32_t squeezes[VIEWS] = {0, 1, 2, 0};
        // A Godot Dictionary is shared when copied, so each view gets freshly made ones; reusing
        // one pair would mix the state of all four views.
        for (int v = 0; v < VIEWS; ++v) views.push_back({Dictionary(), Dictionary(), heroes[v], squeezes[v]});
        core->set_tick(tick);
        core->scan_enemies_store(handles, keys, 0, 0.1, defaults);
        // Every view catches up with everything before the measured frames.
        for (int round = 0; round < 4; ++round) send_all(1 << 30);
    }

    // Moves 5% of the enemies, advances the tick and scans the store.
    void next_frame() {
        // 2000 / 20 gives 100 draws. They are made with replacement, so a slot can come up twice
        // and slightly fewer than 100 distinct enemies may move.
        for (int k = 0; k < ENEMIES / 20; ++k) {
            const size_t slot = size_t(handles[int64_t(rng.next() % ENEMIES)]);
            enemy_store().pos[slot] += Vector2(rng.range(-3, 3), rng.range(-3, 3));
        }
        // The tick goes up before the scan, so that the moves are scanned under the new tick, not
        // the one already sent.
        core->set_tick(++tick);
        core->scan_enemies_store(handles, keys, 0, 0.1, defaults); // clocks held still
    }

    // The sets sent to all views.
    int64_t send_all(int32_t p_budget) {
        int64_t sent = 0;
        for (View &view : views) {
            // Element 1 of the list's result is a dictionary whose size is the number of sets. A
            // result without list 0 adds nothing.
            const Dictionary result =
                core->collect_entity_deltas(orders, view.order_t, view.kv, view.hero, view.squeeze, p_budget);
            const Dictionary lists = result["lists"];
            if (lists.has(0)) sent += Dictionary(Array(lists[0])[1]).size();
        }
        return sent;
    }
};

// One frame of a benchmark loop: p_prepare untimed, then p_measure timed. Answers the heap allocations
// p_measure made.
template <typename Prepare, typename Measure>
int64_t measured_frame(benchmark::State &p_state, Prepare p_prepare, Measure p_measure) {
    p_state.PauseTiming();
    p_prepare();
    // The counter is read while the timer is paused, both here and after the measured call, so
    // reading it is not timed and p_prepare's allocations stay out of the difference. The timer
    // must be running again on return, for the next iteration.
    const int64_t before = alloc_counter::heap_allocations();
    p_state.ResumeTiming();
    p_measure();
    p_state.PauseTiming();
    const int64_t made = alloc_counter::heap_allocations() - before;
    p_state.ResumeTiming();
    return made;
}

void per_frame(benchmark::State &p_state, const char *p_name, int64_t p_total) {
    // The division is in doubles, so 5 allocations over 2 frames show as 2.5. Call it after the
    // loop, when iterations() is the number of frames run.
    p_state.counters[p_name] = double(p_total) / double(p_state.iterations());
}

void BM_CollectEntityDeltas(benchmark::State &p_state) {
    ScheduleScene scene;
    int64_t sent = 0;
    int64_t allocs = 0;
    for (auto _ : p_state) {
        allocs += measured_frame(
            p_state, [&] { scene.next_frame(); }, [&] { sent += scene.send_all(4000); });
    }
    // One item is one enemy looked at for one view, 2000 x 4 = 8000 per frame. The baseline counts
    // the same way, so the two rates compare directly.
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * ENEMIES * VIEWS);
    per_frame(p_state, "sets/frame", sent);
    per_frame(p_state, "allocs/frame", allocs);
}
BENCHMARK(BM_CollectEntityDeltas)->Unit(benchmark::kMicrosecond);

void BM_Baseline_IndexAndKvRead(benchmark::State &p_state) {
    ScheduleScene scene;
    // Built once outside the loop, so that the default for a missing key is not made again for
    // each read. At -1, a key absent from kv counts as older than any top from 0 up.
    const Variant none = int64_t(-1);
    int64_t allocs = 0;
    const auto read_all = [&] {
        int64_t newer = 0;
        for (const View &view : scene.views) {
            const int32_t *ids = scene.ids.ptr();
            for (int64_t i = 0; i < scene.ids.size(); ++i) {
                const auto found = scene.core->entity_index.find(ids[i]);
                if (found == scene.core->entity_index.end()) continue;
                newer += int64_t(view.kv.get(found->second->key, none)) < found->second->top;
            }
        }
        // The sum is otherwise unused; without this the compiler could drop the reads being
        // measured.
        benchmark::DoNotOptimize(newer);
    };
    for (auto _ : p_state)
        allocs += measured_frame(
            p_state, [&] { scene.next_frame(); }, read_all);
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * ENEMIES * VIEWS);
    per_frame(p_state, "allocs/frame", allocs);
}
BENCHMARK(BM_Baseline_IndexAndKvRead)->Unit(benchmark::kMicrosecond);

void BM_Corrections(benchmark::State &p_state) {
    ScheduleScene scene;
    // Remainders 0 to 2 are marked, so ids 1, 2, 3, 11, 12, 13 and so on: 600 of the 2000, spread
    // evenly through the list.
    for (int i = 0; i < ENEMIES; ++i) scene.core->record_for_id(i + 1).net_local = i % 10 < 3;
    int64_t pairs = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // No enemy moves and no scan runs here; only the tick changes. Setting it is inside both
        // the timing and the allocation count, unlike in the benchmarks that use measured_frame.
        scene.core->set_tick(++scene.tick);
        for (int v = 0; v < VIEWS; ++v) {
            const View &view = scene.views[size_t(v)];
            // The result is flat with two entries per correction, hence the halving.
            pairs += scene.core->corrections(v, scene.ids, view.kv, view.hero, 32, 10, 30).size() / 2;
        }
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * ENEMIES * VIEWS);
    per_frame(p_state, "pairs/frame", pairs);
    per_frame(p_state, "allocs/frame", alloc_counter::heap_allocations() - before);
}
BENCHMARK(BM_Corrections)->Unit(benchmark::kMicrosecond);

void BM_ViewHeroes(benchmark::State &p_state) {
    ScheduleScene scene;
    const char *const parts[] = {"m", "pos", "hp", "aim", "gear", "fx"};
    Array hero_keys;
    std::vector<StringName> record_keys;
    // VIEWS doubles as the number of heroes, so changing it changes both.
    for (int h = 0; h < VIEWS; ++h) {
        Array hero;
        for (const char *part : parts) {
            // Hero 2's "pos" part gets the key "h2pos". The same string goes into record_keys for
            // writing and into the [part, key] pair for viewing, so the views find what next_tick
            // puts.
            const String key = String("h") + String::num_int64(h) + part;
            record_keys.push_back(key);
            Array pair;
            pair.push_back(part);
            pair.push_back(key);
            hero.push_back(pair);
        }
        hero_keys.push_back(hero);
    }
    Dictionary part_every;
    for (const char *part : parts) {
        Array pe;
        pe.push_back(1);
        pe.push_back(3);
        part_every[part] = pe;
    }
    const StringName field("v");
    int64_t allocs = 0;
    const auto next_tick = [&] {
        scene.core->set_tick(++scene.tick);
        // All 24 records are written at the new tick, so each timed frame starts with every part
        // freshly stamped.
        for (const StringName &key : record_keys) scene.core->put(key, field, scene.tick, Variant(), 0);
    };
    const auto send_heroes = [&] {
        for (int v = 0; v < VIEWS; ++v) {
            View &view = scene.views[size_t(v)];
            benchmark::DoNotOptimize(
                scene.core->view_heroes(hero_keys, view.kv, Dictionary(), v, view.squeeze, part_every, 8, 4));
        }
    };
    for (auto _ : p_state) allocs += measured_frame(p_state, next_tick, send_heroes);
    // 4 views x 4 heroes x 6 parts is 96 items per frame; the 6 has to follow the length of parts.
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * VIEWS * VIEWS * 6);
    per_frame(p_state, "allocs/frame", allocs);
}
BENCHMARK(BM_ViewHeroes)->Unit(benchmark::kMicrosecond);

} // namespace
