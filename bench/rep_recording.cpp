// Recording script objects every network frame, natives called directly, each beside a baseline that
// reads the same properties once into a flat array:
//   rec_fields on 4 hero objects of 30 fields (scalars, three 50-element containers, a nested keyed object,
//     a reference), nothing changed, and with one container changed;
//   rec_fields over 300 entity objects of 12 scalar fields;
//   rec_stream on a 2 000-element list with 3 new elements.

#include "net/rep_core.hpp"

#include "alloc_counter.hpp"

#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// Script objects to record, with the core and the lists rec_fields takes. objects also holds the
// gems and the shot, so keys[i] does not match objects[i]. It matches the i-th entry of
// recorded().
struct Objects {
    Ref<RepCore> core;
    Ref<Script> hero_script, gem_script, shot_script;
    std::vector<Ref<kit::Fake>> objects;
    std::vector<StringName> keys;
    Array names;
    PackedFloat64Array steps;

    // With p_heroes set, the fields f0 to f4 are overwritten below, so p_fields must be at least
    // 5. A count of 0 is allowed and leaves only the shared shot.
    Objects(int p_count, int p_fields, bool p_heroes) {
        kit::library();
        core.instantiate();
        hero_script.instantiate();
        gem_script.instantiate();
        shot_script.instantiate();
        Dictionary key_of, fields;
        key_of[gem_script] = "gem";
        key_of[shot_script] = "shot";
        fields[gem_script] = Array::make("lv", "tint");
        Dictionary ent_lists;
        ent_lists["shot"] = true;
        // The callable returns the field list for a script. The gem has two fields, and the shot
        // has no entry, so it gets an empty list.
        core->codec_setup(key_of, kit::callable([fields](const std::vector<Variant> &p_args) {
                              return fields.get(p_args[0], Array());
                          }),
                          ent_lists, Dictionary());
        Ref<kit::Fake> shot = kit::fake(Dictionary());
        shot->set_script(shot_script);
        // Gives the shot its id before anything is recorded. All heroes refer to this one shot.
        core->assign_ids(Array::make(Array::make(shot)));
        for (int f = 0; f < p_fields; ++f) {
            names.push_back(String("f") + String::num_int64(f));
            steps.push_back(0.25);
        }
        for (int i = 0; i < p_count; ++i) {
            Dictionary props;
            for (int f = 0; f < p_fields; ++f) {
                // Odd fields hold numbers and even ones vectors: object 2 has 3.5 in f3 and
                // Vector2(2, 4) in f4.
                props[names[f]] = f % 2 ? Variant(i + f * 0.5) : Variant(Vector2(float(i), float(f)));
            }
            // Replaces the first five values: f0 to f2 become 50-element arrays, f3 a gem of the
            // hero's own and f4 the shared shot. In a 30-field hero the other 25 stay simple.
            if (p_heroes) {
                for (int c = 0; c < 3; ++c) {
                    Array container;
                    for (int e = 0; e < 50; ++e) container.push_back(e * 1.5 + c);
                    props[names[c]] = container;
                }
                Ref<kit::Fake> gem = kit::fake(Dictionary());
                gem->set_prop("lv", 3);
                gem->set_prop("tint", 0.5);
                gem->set_script(gem_script);
                // The gem goes in ahead of its hero, so the list runs gem, hero, gem, hero, with
                // the shot last.
                objects.push_back(gem);
                props[names[3]] = gem;
                props[names[4]] = shot;
            }
            Ref<kit::Fake> object = kit::fake(props);
            objects.push_back(object);
            keys.push_back(StringName(String("h") + String::num_int64(i)));
        }
        objects.push_back(shot);
    }

    // The recorded objects, without the nested ones kept alive beside them.
    std::vector<Ref<kit::Fake>> recorded() const {
        std::vector<Ref<kit::Fake>> out;
        for (const Ref<kit::Fake> &object : objects) {
            // The script is the mark: gems and the shot were given one and the recorded objects
            // were not. An object that is given a script drops out of this list, and the keys
            // after it no longer line up.
            if (object->get_script().get_type() == Variant::NIL) out.push_back(object);
        }
        return out;
    }

    // Records every object once and writes back the pairs, as the scripts do.
    void record_all(const std::vector<Ref<kit::Fake>> &p_objects) {
        Dictionary stack;
        for (size_t i = 0; i < p_objects.size(); ++i) {
            // The result is one flat list of field, value, field, value. The loop below steps by
            // two, and its k + 1 test keeps it from reading past the end.
            const Array pairs =
                core->rec_fields(keys[i], p_objects[i].ptr(), names, steps, stack, Callable());
            for (int64_t k = 0; k + 1 < pairs.size(); k += 2) core->put_enc(keys[i], pairs[k], pairs[k + 1]);
        }
    }
};

// record_all first brings the core up to date, so an unchanged run has nothing new to find. The
// timed loop asks for the pairs but doesn't write them back, so put_enc is no part of the figure.
void run_rec_fields(benchmark::State &p_state, Objects &p_scene, bool p_change_one) {
    const std::vector<Ref<kit::Fake>> recorded = p_scene.recorded();
    p_scene.record_all(recorded);
    Dictionary stack;
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // Building the new array and setting it happen inside the timing and the allocation count,
        // so both are part of this variant's cost.
        if (p_change_one) {
            Array changed;
            // The values shift with the frame, 0 to 49 and then 1 to 50, so the container differs
            // from the one before it in every iteration.
            for (int e = 0; e < 50; ++e) changed.push_back(double(frame + e));
            recorded[0]->set_prop("f0", changed);
        }
        ++frame;
        for (size_t i = 0; i < recorded.size(); ++i) {
            benchmark::DoNotOptimize(p_scene.core->rec_fields(
                p_scene.keys[i], recorded[i].ptr(), p_scene.names, p_scene.steps, stack, Callable()));
        }
    }
    // One item is one field of one object: 4 x 30 = 120 per iteration for the heroes and 300 x 12
    // = 3600 for the entities.
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(recorded.size()) *
                              p_scene.names.size());
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - before) / double(p_state.iterations());
}

void BM_RecFieldsHeroesUnchanged(benchmark::State &p_state) {
    Objects scene(4, 30, true);
    run_rec_fields(p_state, scene, false);
}
BENCHMARK(BM_RecFieldsHeroesUnchanged)->Unit(benchmark::kMicrosecond);

void BM_RecFieldsHeroesOneContainerChanged(benchmark::State &p_state) {
    Objects scene(4, 30, true);
    run_rec_fields(p_state, scene, true);
}
BENCHMARK(BM_RecFieldsHeroesOneContainerChanged)->Unit(benchmark::kMicrosecond);

void BM_RecFieldsEntities(benchmark::State &p_state) {
    Objects scene(300, 12, false);
    run_rec_fields(p_state, scene, false);
}
BENCHMARK(BM_RecFieldsEntities)->Unit(benchmark::kMicrosecond);

// Reads each property of the same objects once, with no comparing or encoding. Containers and
// objects are fetched but not looked into.
void run_baseline(benchmark::State &p_state, Objects &p_scene) {
    const std::vector<Ref<kit::Fake>> recorded = p_scene.recorded();
    std::vector<StringName> props;
    // The names are converted to StringName beforehand, so the loop pays for the property reads
    // and not for the conversions.
    for (int64_t f = 0; f < p_scene.names.size(); ++f) props.push_back(StringName(p_scene.names[f]));
    std::vector<Variant> flat(recorded.size() * props.size());
    for (auto _ : p_state) {
        size_t at = 0;
        for (const Ref<kit::Fake> &object : recorded)
            for (const StringName &prop : props) flat[at++] = object->get(prop);
        benchmark::DoNotOptimize(flat.data());
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(flat.size()));
}

void BM_Baseline_ReadHeroProperties(benchmark::State &p_state) {
    // The same shape as the hero recording benchmarks, so the figures can be set side by side.
    // Change both together.
    Objects scene(4, 30, true);
    run_baseline(p_state, scene);
}
BENCHMARK(BM_Baseline_ReadHeroProperties)->Unit(benchmark::kMicrosecond);

void BM_Baseline_ReadEntityProperties(benchmark::State &p_state) {
    Objects scene(300, 12, false);
    run_baseline(p_state, scene);
}
BENCHMARK(BM_Baseline_ReadEntityProperties)->Unit(benchmark::kMicrosecond);

void BM_RecStreamThreeNew(benchmark::State &p_state) {
    // No objects and no fields: only the core, with its codec set up, is wanted here.
    Objects scene(0, 0, false);
    Array list;
    for (int i = 0; i < 2000; ++i) list.push_back(i);
    Dictionary stack;
    // Hands over the first 2000 elements untimed. The timed calls use the same three names, so
    // they continue this stream and face only the elements added since.
    scene.core->rec_stream(StringName("k"), StringName("s"), StringName("feed"), list, 32, 1000, stack,
                           Callable());
    int64_t next = 2000;
    int64_t tick = 0;
    for (auto _ : p_state) {
        p_state.PauseTiming();
        // next carries on from 2000, so no value repeats. The list is never cut back: after 100
        // iterations it holds 2300 elements.
        for (int k = 0; k < 3; ++k) list.push_back(next++);
        // Appending and moving the tick are done with the clock paused, so the time is that of one
        // rec_stream call.
        scene.core->set_tick(++tick);
        p_state.ResumeTiming();
        benchmark::DoNotOptimize(scene.core->rec_stream(StringName("k"), StringName("s"), StringName("feed"),
                                                        list, 32, 30, stack, Callable()));
    }
}
BENCHMARK(BM_RecStreamThreeNew)->Unit(benchmark::kMicrosecond);

} // namespace
