// scan_list every network frame, natives called directly:
//   1 000 ShotRefs x 20 fields + 2 clocks with shot keyframes, the shots in straight flight and nothing
//   else changing, beside a baseline that reads the same ShotRecord fields directly once;
//   300 PickupRefs x 12 fields at sync revision 2; 200 plain script objects x 12 fields (property path).

#include "combat/pickup_ref.hpp"
#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "net/rep_core.hpp"

#include "alloc_counter.hpp"

#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// Twenty names. With the two clocks they make the 22 values per shot in the item counts below.
const char *const SHOT_FIELDS[] = {"vel",  "life", "dmg",    "pierce", "src",     "r",     "rot",
                                   "spin", "home", "bounce", "kb",     "color",   "trail", "sprite",
                                   "el",   "sc",   "area",   "owner",  "hostile", "gun"};
const char *const PICKUP_FIELDS[] = {"pos",   "vel",   "z",  "vz",   "val",  "state",
                                     "price", "owner", "to", "kind", "open", "magnetic"};

// The arguments of one scan_list call, kept as three groups of parallel arrays: objs with keys,
// names with steps, and clocks with rates and kinds. The constructor fills names and steps, and
// each benchmark fills the rest, keeping the lengths within a group equal.
struct ListScene {
    Ref<RepCore> core;
    Array objs, names, clocks;
    PackedInt64Array keys;
    PackedFloat64Array steps, rates;
    PackedInt32Array kinds;
    Dictionary stack;

    // Taking the table by reference keeps its length in the type, N = 20 for SHOT_FIELDS, so the
    // range loop can walk it. A plain pointer would lose the length.
    template <size_t N>
    ListScene(const char *const (&p_fields)[N]) {
        kit::library();
        core.instantiate();
        for (const char *name : p_fields) {
            names.push_back(name);
            // The step is 1/128, which a double holds exactly. There must be one per name.
            steps.push_back(0.0078125);
        }
    }

    // Fixes the arguments that the benchmarks have in common. Only the time and the shot position
    // flag vary from call to call.
    void scan(double p_now, bool p_shot_pos) {
        core->scan_list(objs, keys, names, steps, Dictionary(), clocks, rates, kinds, p_now, 0.05, p_shot_pos,
                        stack, Callable());
    }
};

void report(benchmark::State &p_state, int64_t p_items, int64_t p_allocations_before) {
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_items);
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - p_allocations_before) / double(p_state.iterations());
}

void BM_ScanShotsInFlight(benchmark::State &p_state) {
    ListScene scene(SHOT_FIELDS);
    // rates and kinds follow this order: life runs at -1 per second and age at +1. fly below moves
    // the two fields at just these rates, so neither strays from its clock.
    scene.clocks = Array::make("life", "age");
    scene.rates.push_back(-1);
    scene.rates.push_back(1);
    scene.kinds.push_back(0);
    scene.kinds.push_back(0);
    for (int i = 0; i < 1000; ++i) {
        Ref<ShotRef> shot;
        shot.instantiate();
        shot->set_vel(Vector2(120, float(i % 40)));
        shot->set_life(5.0);
        scene.objs.push_back(shot);
        scene.keys.push_back(1000000 + i);
    }
    double now = 0;
    // Sets each shot's state from the time alone instead of adding steps, so the path is a
    // straight line with no build-up of rounding. Shot 3 starts at (3, 0) with velocity (120, 3),
    // so at 0.5 seconds it is at (63, 1.5) with life 4.5 and age 0.5.
    const auto fly = [&](double p_now) {
        ShotStore &store = shot_store();
        for (int64_t i = 0; i < scene.objs.size(); ++i) {
            // Writes straight into the store record behind the ref, past the setters used during
            // setup.
            ShotRecord &shot = store.records[size_t(as_shot_ref(scene.objs[i])->slot())];
            shot.pos = Vector2(float(i), 0) + shot.vel * float(p_now);
            shot.life = 5.0 - p_now;
            shot.age = p_now;
        }
    };
    // The shots need their time-zero state before the first scan. That scan is untimed, so the
    // loop measures shots the core already knows.
    fly(now);
    scene.scan(now, true);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        now += 1.0 / 30;
        // Moving the shots is not paused out here, so the reported time covers fly and the scan
        // together.
        fly(now);
        scene.core->set_tick(int64_t(now * 30));
        scene.scan(now, true);
    }
    report(p_state, 1000 * 22, before);
}
BENCHMARK(BM_ScanShotsInFlight)->Unit(benchmark::kMicrosecond);

// A lower bound for the shot scan: it resolves each ref to its slot and reads the record's fields,
// with no comparing or storing per field.
void BM_Baseline_ReadShotRecords(benchmark::State &p_state) {
    kit::library();
    std::vector<Ref<ShotRef>> shots(1000);
    for (Ref<ShotRef> &shot : shots) shot.instantiate();
    std::vector<double> sink(22);
    for (auto _ : p_state) {
        const ShotStore &store = shot_store();
        for (const Ref<ShotRef> &ref : shots) {
            const ShotRecord &shot = store.records[size_t(ref->read_slot(store))];
            // Adding everything into one sum forces the reads to happen. Vectors and the colour
            // give one component and strings their length, so no contents are copied.
            sink[0] += shot.vel.x + shot.life + shot.dmg + double(shot.pierce) + double(shot.src.length()) +
                       shot.r + shot.rot + shot.spin + shot.home + double(shot.bounce) + shot.kb +
                       shot.color.r + shot.trail + double(shot.sprite.length()) + double(shot.el.length()) +
                       shot.sc + shot.area + double(shot.owner) + shot.hostile + shot.gun + shot.life +
                       shot.age + shot.pos.x;
        }
        benchmark::DoNotOptimize(sink.data());
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 1000 * 22);
}
BENCHMARK(BM_Baseline_ReadShotRecords)->Unit(benchmark::kMicrosecond);

void BM_ScanPickupsRevisionTwo(benchmark::State &p_state) {
    ListScene scene(PICKUP_FIELDS);
    for (int i = 0; i < 300; ++i) {
        Ref<PickupRef> pickup;
        pickup.instantiate();
        pickup->set_pos(Vector2(float(i), 5));
        // Every third pickup has z at 4, so 100 of the 300 differ from the rest in that field.
        pickup->set_z(i % 3 == 0 ? 4.0 : 0.0);
        scene.objs.push_back(pickup);
        scene.keys.push_back(2000000 + i);
    }
    // Set before the first scan, so that the untimed scan and the timed ones run under the same
    // revision.
    scene.core->set_sync_rev(2);
    scene.scan(0, false);
    const int64_t before = alloc_counter::heap_allocations();
    // Time stays at 0, the tick doesn't move and no pickup is touched, so each pass looks at 300 x
    // 12 unchanged values. The clock arrays stay empty.
    for (auto _ : p_state) scene.scan(0, false);
    report(p_state, 300 * 12, before);
}
BENCHMARK(BM_ScanPickupsRevisionTwo)->Unit(benchmark::kMicrosecond);

void BM_ScanPlainObjects(benchmark::State &p_state) {
    ListScene scene(PICKUP_FIELDS);
    for (int i = 0; i < 200; ++i) {
        Dictionary props;
        // The properties are keyed by the scene's own name list, so each scanned name exists on
        // the object. Object 2 holds 4.0 for the name at index 3.
        for (int64_t k = 0; k < scene.names.size(); ++k) props[scene.names[k]] = i * 0.5 + double(k);
        // A fake is not a ShotRef or PickupRef, so its fields have to be read as properties by
        // name.
        scene.objs.push_back(kit::fake(props));
        scene.keys.push_back(3000000 + i);
    }
    scene.scan(0, false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) scene.scan(0, false);
    report(p_state, 200 * 12, before);
}
BENCHMARK(BM_ScanPlainObjects)->Unit(benchmark::kMicrosecond);

} // namespace
