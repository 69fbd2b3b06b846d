// RepCore's per-network-frame paths over 2 000 records of 12 fields, natives called directly, each figure
// per field write (or per change set), beside a baseline that writes the same values into a flat
// std::vector<Variant> per record:
//   rec_plain with unchanged raw input        (one lookup and one comparison);
//   put_quantized with 20 % of values changed;
//   put_value of every field;
//   changes(key, tick - 1) for four views     (the first computes, the others hit the cache).

#include "net/rep_core.hpp"

#include "alloc_counter.hpp"

#include "kit/host.hpp"

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// One pass over all records is 2000 x 12 = 24,000 field writes, the item count that most
// benchmarks here report per iteration.
constexpr int RECORDS = 2000;
constexpr int FIELDS = 12;
constexpr int VIEWS = 4;

// A core with its records already created, plus the names to reach them. keys[r] and records[r]
// belong together: rec_plain and changes go by key, the put calls by record.
struct Scene {
    Ref<RepCore> core;
    std::vector<StringName> keys;
    std::vector<StringName> fields;
    std::vector<RepRecord *> records;

    Scene() {
        kit::library();
        core.instantiate();
        for (int f = 0; f < FIELDS; ++f)
            fields.push_back(StringName(String("field_") + String::num_int64(f)));
        for (int r = 0; r < RECORDS; ++r) {
            keys.push_back(StringName(String("e") + String::num_int64(r + 1)));
            // Keeps the record's address so the put benchmarks skip the key lookup. This relies on
            // the address staying valid while later records are added, and on core living as long
            // as the pointers are used.
            records.push_back(&core->record_for_key(keys.back()));
        }
    }
};

double value_of(int p_record, int p_field, int64_t p_frame) {
    return p_record * 0.37 + p_field * 1.9 + double(p_frame) * 0.25;
}

// p_items is the work of one iteration, and one iteration counts as one frame. Call it after the
// loop, when iterations() holds the final total.
void report(benchmark::State &p_state, int64_t p_items, int64_t p_allocations_before) {
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_items);
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - p_allocations_before) / double(p_state.iterations());
}

void BM_RecPlainUnchanged(benchmark::State &p_state) {
    Scene scene;
    // Writes the frame-0 values once, untimed. The loop then sends exactly the same ones, so each
    // timed call finds its raw input unchanged.
    for (int r = 0; r < RECORDS; ++r)
        for (int f = 0; f < FIELDS; ++f)
            scene.core->rec_plain(scene.keys[size_t(r)], scene.fields[size_t(f)], value_of(r, f, 0), 0);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int r = 0; r < RECORDS; ++r)
            for (int f = 0; f < FIELDS; ++f)
                benchmark::DoNotOptimize(scene.core->rec_plain(scene.keys[size_t(r)], scene.fields[size_t(f)],
                                                               value_of(r, f, 0), 0));
    }
    report(p_state, RECORDS * FIELDS, before);
}
BENCHMARK(BM_RecPlainUnchanged)->Unit(benchmark::kMicrosecond);

void BM_PutQuantizedFifthChanged(benchmark::State &p_state) {
    Scene scene;
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        ++frame;
        // The tick moves before the writes, so that the puts of this frame run under its own
        // number.
        scene.core->set_tick(frame);
        for (int r = 0; r < RECORDS; ++r) {
            RepRecord &rec = *scene.records[size_t(r)];
            for (int f = 0; f < FIELDS; ++f) {
                // Spreads the chosen fields evenly over records and fields. For r = 0 and f = 0,
                // frames 5, 10 and 15 write that frame's value, and the frames between write the
                // frame-0 value.
                const bool changes = (r + f + frame) % 5 == 0;
                scene.core->put_quantized(rec, scene.fields[size_t(f)], value_of(r, f, changes ? frame : 0),
                                          0);
            }
        }
    }
    report(p_state, RECORDS * FIELDS, before);
}
BENCHMARK(BM_PutQuantizedFifthChanged)->Unit(benchmark::kMicrosecond);

// Each write carries a new value, since value_of moves by 0.25 with the frame. No call here can
// get away with a comparison alone.
void BM_PutValue(benchmark::State &p_state) {
    Scene scene;
    const Variant none;
    int64_t frame = 0;
    // Past the first frames the logs have reached their size and trimming is in steady state.
    for (; frame < 40; ++frame) {
        scene.core->set_tick(frame);
        for (int r = 0; r < RECORDS; ++r)
            for (int f = 0; f < FIELDS; ++f)
                scene.core->put_value(*scene.records[size_t(r)], scene.fields[size_t(f)],
                                      value_of(r, f, frame), none, 0);
    }
    // Taken after the warm-up, so the growth of the logs is not charged to the loop. The warm-up
    // leaves frame at 40, so the first timed tick is 41.
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        ++frame;
        scene.core->set_tick(frame);
        for (int r = 0; r < RECORDS; ++r)
            for (int f = 0; f < FIELDS; ++f)
                scene.core->put_value(*scene.records[size_t(r)], scene.fields[size_t(f)],
                                      value_of(r, f, frame), none, 0);
    }
    report(p_state, RECORDS * FIELDS, before);
}
BENCHMARK(BM_PutValue)->Unit(benchmark::kMicrosecond);

void BM_Baseline_FlatVariantWrites(benchmark::State &p_state) {
    // The storage is sized in full before the count is taken. The loop only assigns doubles to
    // existing Variants by index, with no names, ticks or logs.
    std::vector<std::vector<Variant>> records(RECORDS, std::vector<Variant>(FIELDS));
    int64_t frame = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        ++frame;
        for (int r = 0; r < RECORDS; ++r)
            for (int f = 0; f < FIELDS; ++f) records[size_t(r)][size_t(f)] = value_of(r, f, frame);
        benchmark::DoNotOptimize(records.data());
    }
    report(p_state, RECORDS * FIELDS, before);
}
BENCHMARK(BM_Baseline_FlatVariantWrites)->Unit(benchmark::kMicrosecond);

// Per change set: one frame writes three fields of every record, then four views one tick behind ask.
void BM_ChangesFourViews(benchmark::State &p_state) {
    Scene scene;
    int64_t frame = 1;
    const Variant none;
    int64_t sets = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // Pausing stops the clock but not the allocation counter, so allocs/frame below includes
        // the allocations of these writes while the time does not.
        p_state.PauseTiming();
        ++frame;
        scene.core->set_tick(frame);
        // The three fields rotate with the frame: frame 2 writes fields 2, 3 and 4, and frame 11
        // writes 11, 0 and 1. Over twelve frames each field gets its turn.
        for (int r = 0; r < RECORDS; ++r)
            for (int f = 0; f < 3; ++f)
                scene.core->put_value(*scene.records[size_t(r)], scene.fields[size_t((f + frame) % FIELDS)],
                                      value_of(r, f, frame), none, 0);
        p_state.ResumeTiming();
        // The views are the outer loop, so the first computes all 2000 change sets and the other
        // three ask the same questions again. The next frame asks about a newer tick, so its first
        // view has to compute afresh.
        for (int view = 0; view < VIEWS; ++view)
            for (int r = 0; r < RECORDS; ++r)
                benchmark::DoNotOptimize(scene.core->changes(scene.keys[size_t(r)], frame - 1));
        sets += RECORDS * VIEWS;
    }
    p_state.SetItemsProcessed(sets);
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - before) / double(p_state.iterations());
}
BENCHMARK(BM_ChangesFourViews)->Unit(benchmark::kMicrosecond);

// The three cache hits alone.
void BM_ChangesCacheHit(benchmark::State &p_state) {
    Scene scene;
    scene.core->set_tick(2);
    for (int r = 0; r < RECORDS; ++r)
        scene.core->put_value(*scene.records[size_t(r)], scene.fields[0], 1.0, Variant(), 0);
    // Fills the cache with the very query that the loop repeats. Nothing below writes a field or
    // moves the tick, so each timed call can be a hit.
    for (int r = 0; r < RECORDS; ++r) scene.core->changes(scene.keys[size_t(r)], 1);
    for (auto _ : p_state) {
        for (int r = 0; r < RECORDS; ++r)
            benchmark::DoNotOptimize(scene.core->changes(scene.keys[size_t(r)], 1));
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * RECORDS);
}
BENCHMARK(BM_ChangesCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace
