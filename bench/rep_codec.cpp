// The replication codec on a hero-like value: a keyed object of 24 fields (floats, vectors, strings, an
// Array of 64 Dictionaries, a nested object and a reference), each path beside a baseline in this program:
//   encode and encode_packed   vs a deep copy of the same values held as plain containers;
//   value_hash                 vs the engine's own hash of that plain tree;
//   diff of two 200-element encoded arrays with 5 changed elements  vs one engine equality test of them,
//                                and of two equal copies (equality stops at the first difference).

#include "net/rep_core.hpp"

#include "alloc_counter.hpp"

#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

namespace {

using namespace godot;
using namespace oskel;

// Holds one value in two forms: hero, a tree of fake objects for the codec, and plain, the same
// values as nested containers for the baselines. Each benchmark builds its own scene before its
// loop, so none of this setup is timed.
struct HeroScene {
    Ref<RepCore> core;
    Ref<Script> hero_script, gem_script, shot_script;
    Ref<kit::Fake> hero, gem, shot;
    Dictionary plain; // the same values as plain containers

    HeroScene() {
        kit::library();
        core.instantiate();
        hero_script.instantiate();
        gem_script.instantiate();
        shot_script.instantiate();
        Array hero_fields, gem_fields = Array::make("lv", "tint");
        Dictionary hero_props;
        // These 21 fields plus marks, gem and target make the 24. The same loop fills the name
        // list and the property values, so the two can't drift apart.
        for (int i = 0; i < 21; ++i) {
            const String name = String("f") + String::num_int64(i);
            hero_fields.push_back(name);
            // The types cycle by i % 3, seven of each: f3 is the number 4.11, f4 is Vector2(2, -1)
            // and f5 is the string "name5".
            const Variant value = i % 3 == 0   ? Variant(i * 1.37)
                                  : i % 3 == 1 ? Variant(Vector2(i * 0.5f, -i * 0.25f))
                                               : Variant(String("name") + String::num_int64(i));
            hero_props[name] = value;
        }
        Array marks;
        // Each mark has three entries, so this one field carries 192 of the hero's values. Mark 6
        // has at = (6, 3) and kind = 2.
        for (int i = 0; i < 64; ++i) {
            Dictionary mark;
            mark["at"] = Vector2(float(i), float(i) * 0.5f);
            mark["t"] = i * 0.1;
            mark["kind"] = i % 4;
            marks.push_back(mark);
        }
        hero_fields.push_back("marks");
        hero_props["marks"] = marks;
        gem = kit::fake(Dictionary());
        gem->set_prop("lv", 3);
        gem->set_prop("tint", 0.75);
        gem->set_script(gem_script);
        // The shot has no fields of its own. Its key "shot" is listed in ent_lists and it gets an
        // id from assign_ids below, which is what sets it apart from the gem.
        shot = kit::fake(Dictionary());
        shot->set_script(shot_script);
        hero_fields.push_back("gem");
        hero_fields.push_back("target");
        hero = kit::fake(hero_props);
        hero->set_prop("gem", gem);
        hero->set_prop("target", shot);
        hero->set_script(hero_script);

        // Both tables are keyed by script, so an object needs its set_script call above to be
        // matched to a key and a field list.
        Dictionary key_of;
        key_of[hero_script] = "hero";
        key_of[gem_script] = "gem";
        key_of[shot_script] = "shot";
        Dictionary fields;
        fields[hero_script] = hero_fields;
        fields[gem_script] = gem_fields;
        Dictionary ent_lists;
        ent_lists["shot"] = true;
        // The lambda copies the fields handle, and a Dictionary's contents are reference counted,
        // so the table outlives this constructor. A script without an entry, here shot_script,
        // gets an empty list.
        core->codec_setup(key_of, kit::callable([fields](const std::vector<Variant> &p_args) {
                              return fields.get(p_args[0], Array());
                          }),
                          ent_lists, Dictionary());
        core->assign_ids(Array::make(Array::make(shot)));

        // The deep copy gives plain its own 64 mark dictionaries. The two object fields are
        // assigned after it, so plain holds containers and simple values but no objects.
        plain = hero_props.duplicate(true);
        // A shallow copy is enough here, because lv and tint are plain numbers.
        plain["gem"] = Dictionary(gem->props()).duplicate();
        plain["target"] = Array::make(0, 1);
    }
};

// Heap allocations since p_before, averaged over the finished loop: 5000 more after 1000
// iterations reports 5. Take p_before after the scene is built, or its construction is counted
// too.
void report_allocations(benchmark::State &p_state, int64_t p_before) {
    p_state.counters["allocs/call"] =
        double(alloc_counter::heap_allocations() - p_before) / double(p_state.iterations());
}

void BM_Encode(benchmark::State &p_state) {
    HeroScene scene;
    Dictionary stack;
    // Converting the Ref to a Variant once, ahead of the loop, keeps that conversion out of the
    // timing and the allocation count.
    const Variant hero = scene.hero;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) benchmark::DoNotOptimize(scene.core->encode(hero, stack, Callable()));
    report_allocations(p_state, before);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMicrosecond);

// Same scene and arguments as BM_Encode, so the gap between the two figures is the difference
// between the two encoders.
void BM_EncodePacked(benchmark::State &p_state) {
    HeroScene scene;
    Dictionary stack;
    const Variant hero = scene.hero;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) benchmark::DoNotOptimize(scene.core->encode_packed(hero, stack, Callable()));
    report_allocations(p_state, before);
}
BENCHMARK(BM_EncodePacked)->Unit(benchmark::kMicrosecond);

void BM_Baseline_DeepCopy(benchmark::State &p_state) {
    HeroScene scene;
    const int64_t before = alloc_counter::heap_allocations();
    // The copy has to be deep: a shallow one would share the marks array and the gem dictionary
    // and do far less work than an encode.
    for (auto _ : p_state) benchmark::DoNotOptimize(scene.plain.duplicate(true));
    report_allocations(p_state, before);
}
BENCHMARK(BM_Baseline_DeepCopy)->Unit(benchmark::kMicrosecond);

void BM_ValueHash(benchmark::State &p_state) {
    HeroScene scene;
    Dictionary stack;
    const Variant hero = scene.hero;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // The hash state starts from the seed in each iteration. Declared outside the loop, it
        // would chain from one iteration into the next and hash from a different start each time.
        uint64_t h = RepCore::HASH_SEED;
        scene.core->value_hash(hero, stack, Callable(), h);
        benchmark::DoNotOptimize(h);
    }
    report_allocations(p_state, before);
}
BENCHMARK(BM_ValueHash)->Unit(benchmark::kMicrosecond);

void BM_Baseline_EngineHash(benchmark::State &p_state) {
    HeroScene scene;
    // The Variant is made once so that the loop times the hash alone. This benchmark reports no
    // allocation counter.
    const Variant plain = scene.plain;
    for (auto _ : p_state) benchmark::DoNotOptimize(plain.hash());
}
BENCHMARK(BM_Baseline_EngineHash)->Unit(benchmark::kMicrosecond);

// Encoded values are built afresh every frame, so the two arrays share no element.
struct DiffPair {
    Array prev, cur;
    DiffPair() {
        for (int i = 0; i < 200; ++i) {
            Dictionary element;
            element["at"] = Vector2(float(i), 0.5f);
            element["hp"] = i;
            prev.push_back(element);
        }
        // Has to be deep: with a shallow copy the edits below would reach the same dictionaries
        // through prev, and the arrays would not differ.
        cur = prev.duplicate(true);
        // Hits indices 7, 47, 87, 127 and 167, the five changed elements. Starting above 0
        // matters, since negating an hp of 0 would change nothing.
        for (int i = 7; i < 200; i += 40) {
            // A Dictionary is a shared handle, so writing through this local changes the element
            // inside cur without storing it back.
            Dictionary changed = cur[i];
            changed["hp"] = -i;
        }
    }
};

void BM_Diff(benchmark::State &p_state) {
    kit::library();
    const DiffPair pair;
    const int64_t before = alloc_counter::heap_allocations();
    // diff is called on the class, so this benchmark needs no RepCore instance, only the host
    // started above.
    for (auto _ : p_state) benchmark::DoNotOptimize(RepCore::diff(pair.prev, pair.cur));
    report_allocations(p_state, before);
}
BENCHMARK(BM_Diff)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Equality(benchmark::State &p_state) {
    kit::library();
    const DiffPair pair;
    const Variant prev = pair.prev, cur = pair.cur;
    // The first difference is at index 7, so this stops after eight of the 200 elements. The
    // full-walk baseline below covers the rest.
    for (auto _ : p_state) benchmark::DoNotOptimize(prev == cur);
}
BENCHMARK(BM_Baseline_Equality)->Unit(benchmark::kMicrosecond);

// Equality stops at the first difference; this one walks all 200 elements, as the diff must.
void BM_Baseline_EqualityFullWalk(benchmark::State &p_state) {
    kit::library();
    const DiffPair pair;
    // A deep copy gives each element its own Dictionary, as in DiffPair, so the comparison has
    // contents to walk rather than the same shared elements.
    const Variant prev = pair.prev, copy = pair.prev.duplicate(true);
    for (auto _ : p_state) benchmark::DoNotOptimize(prev == copy);
}
BENCHMARK(BM_Baseline_EqualityFullWalk)->Unit(benchmark::kMicrosecond);

} // namespace
