// SimPickups' draw preparation per frame, called natively: 1 000 pickups of every class (30 % in flight,
// 10 % keys), culled to a view that holds 80 % of them, prep_draw and then gd_drawables with `nat`.
//
// The baseline writes the same batch once (the bytes of its per-entry arrays, entry by entry, into arrays
// sized once): what the two calls add over it is the list walk, the looks, the per-class arithmetic and
// the culling. Counters: entries per frame, heap allocations per call.

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace godot;
using oskel::SimPickups;

constexpr int PICKUPS = 1000;
constexpr int64_t FRAME = 12;
const Rect2 VIEW(0, 0, 1280, 720);
const char *const KINDS[] = {"soul_s", "soul_m", "soul_l", "coin", "heart_half", "heart", "bomb"};

// The scene both benchmarks build for themselves. The pickups' data sits in the shared
// pickup_store(), written column by column at each ref's slot, while `list` holds the refs handed
// to the sim.
struct Bench {
    Variant sim_ref;
    SimPickups *sim = nullptr;
    std::vector<Ref<Texture2D>> textures;
    Array list;

    Bench() {
        kit::library();
        sim_ref = kit::make("SimPickups");
        // A borrowed pointer: `sim_ref` owns the object, so `sim` is usable only until the
        // destructor resets that Variant.
        sim = Object::cast_to<SimPickups>(sim_ref);
        Array looks;
        for (int i = 0; i < 16; i++) {
            Array regions;
            // Look i takes row y = 16 * i and steps 20 px per region: look 2's last region is
            // Rect2(60, 32, 8, 8).
            for (int f = 0; f < 4; f++) regions.push_back(Rect2(float(20 * f), float(16 * i), 8, 8));
            Array look;
            // A look is positional: 4 (as many as the regions pushed), 6.0, the regions, a size
            // vector, then three texture RIDs.
            look.push_back(4);
            look.push_back(6.0);
            look.push_back(regions);
            look.push_back(Vector2(8, 8));
            for (int l = 0; l < 3; l++) {
                // The look receives only the RID, which keeps nothing alive; the Ref in `textures`
                // does, for all 16 * 3 = 48 of them.
                textures.push_back(standin::make_texture(4, 4));
                look.push_back(textures.back()->get_rid());
            }
            looks.push_back(look);
        }
        sim->set_looks(looks, 0.2, 3);
        Rng rng;
        oskel::PickupStore &store = oskel::pickup_store();
        for (int i = 0; i < PICKUPS; i++) {
            const Variant ref = kit::make("PickupRef");
            list.push_back(ref);
            const int32_t slot = Object::cast_to<oskel::PickupRef>(ref)->read_slot(store);
            // Indices 0, 10, 20 and so on become keys, 100 of the 1 000. Keys skip the rng.next()
            // draw, so changing their share also shifts every later random position and state.
            oskel::pickup_kind_class(slot, i % 10 == 0 ? "key" : KINDS[rng.next() % 7]);
            // 80 % inside the view, the rest beyond its right edge.
            const float x = rng.unit() < 0.8f ? rng.range(0, 1279) : rng.range(1300, 1500);
            // y stays inside the view's 720 px for every pickup, so x alone decides which ones lie
            // outside.
            store.pos[size_t(slot)] = Vector2(x, rng.range(0, 719));
            store.state[size_t(slot)] =
                rng.unit() < 0.3f ? oskel::PickupState::FLIGHT : oskel::PickupState::IDLE;
            store.t[size_t(slot)] = rng.range(0, 10);
        }
    }
    // Lets go of the pickups first, then the sim, and the textures last, after the object that was
    // given their RIDs.
    ~Bench() {
        list = Array();
        sim_ref = Variant();
        textures.clear();
    }
};

// Time is divided by all PICKUPS, culled ones included, not by the entries. The inverted rate is
// in seconds per pickup: 1 000 frames in 0.5 s give 0.5 / 1 000 000 s, or 500 ns. Allocations are
// averaged over frames and calls, so 12 in a frame of 2 calls report as 6.
void report(benchmark::State &p_state, int64_t p_entries, int64_t p_allocations, int64_t p_calls) {
    const double frames = double(p_state.iterations());
    p_state.counters["entries/frame"] = double(p_entries);
    p_state.counters["allocs/call"] = double(p_allocations) / frames / double(p_calls);
    p_state.counters["ns/pickup"] =
        benchmark::Counter(frames * PICKUPS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PrepDrawThenDrawables(benchmark::State &p_state) {
    Bench bench;
    // An untimed first call supplies the entry count from element 0 and keeps first-use
    // allocations out of the count taken below.
    const Array first = bench.sim->prep_draw(bench.list, 1.5, 0, true, VIEW, FRAME);
    const int64_t entries = first[0];
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // Both results die at the end of the loop body, so releasing them is timed along with
        // building them.
        const Array batch = bench.sim->prep_draw(bench.list, 1.5, 0, true, VIEW, FRAME);
        const Array left = bench.sim->gd_drawables(bench.list, true, VIEW, 0, true, FRAME);
        benchmark::DoNotOptimize(batch.size() + left.size());
    }
    report(p_state, entries, alloc_counter::heap_allocations() - allocations_before, 2);
}
BENCHMARK(BM_PrepDrawThenDrawables)->Unit(benchmark::kMicrosecond);

// The floor: the same number of entries written once into per-entry arrays sized once per frame.
void BM_BaselineWriteTheBatch(benchmark::State &p_state) {
    // The scene serves only to learn the entry count and lend a real RID; the loop never calls the
    // sim.
    Bench bench;
    const Array first = bench.sim->prep_draw(bench.list, 1.5, 0, true, VIEW, FRAME);
    const int64_t entries = first[0];
    const RID tex = bench.textures[0]->get_rid();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // Declared inside the loop, so every frame pays for allocating and freeing the arrays as
        // well as for filling them.
        PackedFloat32Array quads, keys, zero, zeros;
        PackedColorArray cols;
        Array rids;
        // Each entry takes 8 quad floats, 8 zeros, one key, one single zero, and 3 colours and 3
        // RIDs, one per layer. 800 entries would make 6 400 quad floats and 2 400 colours.
        quads.resize(entries * 8);
        keys.resize(entries);
        zero.resize(entries);
        zeros.resize(entries * 8);
        cols.resize(entries * 3);
        rids.resize(entries * 3);
        // Write pointers are taken once, after the last resize, since a resize may move the
        // storage. `rids` is an Array of Variants and is written by index instead.
        float *q = quads.ptrw();
        float *k = keys.ptrw();
        Color *c = cols.ptrw();
        float *z1 = zero.ptrw();
        float *z8 = zeros.ptrw();
        for (int64_t e = 0; e < entries; e++) {
            // Entry 2 fills q[16] to q[23], and its three layers land in c[6] to c[8].
            for (int j = 0; j < 8; j++) q[8 * e + j] = float(e + j);
            for (int j = 0; j < 8; j++) z8[8 * e + j] = 0.0f;
            for (int l = 0; l < 3; l++) {
                c[3 * e + l] = Color(1, 1, 1, 1);
                rids[3 * e + l] = tex;
            }
            k[e] = float(e);
            z1[e] = 0.0f;
        }
        // Keeps the compiler from dropping stores that nothing reads back.
        benchmark::DoNotOptimize(q);
        benchmark::ClobberMemory();
    }
    report(p_state, entries, alloc_counter::heap_allocations() - allocations_before, 1);
}
BENCHMARK(BM_BaselineWriteTheBatch)->Unit(benchmark::kMicrosecond);

} // namespace
