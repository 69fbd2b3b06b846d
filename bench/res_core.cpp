// ResCore.hit at the rate of a busy frame, called natively: 1 000 hits over the 8 heroes from 20 registered
// sources, tuned so that about one hit in 200 sets off a reaction. Baseline: a plain loop that looks the
// same names up in a map of the same type and adds the same increment to a flat array of charges.
// Counters: reactions per frame, heap allocations per hit.

#include "reactions/res_core.hpp"

#include "core/string_hash.hpp"

#include "alloc_counter.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

using namespace godot;
using oskel::ResCore;

namespace {

constexpr int HITS = 1000;
constexpr int SOURCES = 20;
constexpr double FRAME = 1.0 / 60.0;
// No decay and no cooldown; the threshold sets how often a reaction comes.
const PackedFloat32Array KNOBS({72, 0, 0, 0.5f, 0.35f, 0.2f, 2, 1.5f, 0.5f});

struct Hit {
    int32_t hero;
    int32_t source;
    double v;
    bool crit;
};

struct HitScene {
    std::vector<String> names;
    std::vector<Hit> hits;

    HitScene() {
        kit::library();
        uint64_t state = 12345;
        auto next = [&state](uint32_t p_range) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return uint32_t(state >> 33) % p_range;
        };
        for (int i = 0; i < SOURCES; ++i) names.push_back(String("weapon_") + String::num_int64(i));
        for (int i = 0; i < HITS; ++i)
            hits.push_back(
                {int32_t(next(ResCore::HEROES)), int32_t(next(SOURCES)), double(next(40)), next(5) == 0});
    }
};

Ref<ResCore> make_core(const HitScene &p_scene) {
    Ref<ResCore> core;
    core.instantiate();
    core->setup(KNOBS);
    core->set_reactions(PackedInt32Array({0, 1, 0, 0, 2, 1, 1, 3, 2, 4, 5, 3, 2, 6, 4}));
    for (int i = 0; i < SOURCES; ++i) core->register_src(p_scene.names[size_t(i)], i % ResCore::ELEMENTS);
    return core;
}

void BM_Hit1000(benchmark::State &p_state) {
    const HitScene scene;
    Ref<ResCore> core = make_core(scene);
    double now = 0;
    int64_t reactions = 0, allocations = 0;
    for (auto _ : p_state) {
        now += FRAME;
        const int64_t before = alloc_counter::heap_allocations();
        for (const Hit &h : scene.hits)
            reactions += core->hit(h.hero, scene.names[size_t(h.source)], h.v, h.crit, now) != 0;
        allocations += alloc_counter::heap_allocations() - before;
    }
    const double frames = double(p_state.iterations());
    p_state.counters["reactions_per_frame"] = double(reactions) / frames;
    p_state.counters["allocs_per_hit"] = double(allocations) / (frames * HITS);
    p_state.counters["ns_per_hit"] =
        benchmark::Counter(frames * HITS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Hit1000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Hit1000_MapAndAdd(benchmark::State &p_state) {
    const HitScene scene;
    std::unordered_map<String, int32_t, oskel::StringHash> sources;
    for (int i = 0; i < SOURCES; ++i) sources[scene.names[size_t(i)]] = i % ResCore::ELEMENTS;
    std::vector<double> charges(size_t(ResCore::HEROES * ResCore::ELEMENTS), 0.0);
    for (auto _ : p_state) {
        for (const Hit &h : scene.hits) {
            const auto found = sources.find(scene.names[size_t(h.source)]);
            if (found == sources.end()) continue;
            double a = std::min(0.35 + 0.2 * std::sqrt(h.v), 2.0);
            if (h.crit) a *= 1.5;
            charges[size_t(h.hero * ResCore::ELEMENTS + found->second)] += a;
        }
        benchmark::DoNotOptimize(charges.data());
    }
    p_state.counters["ns_per_hit"] = benchmark::Counter(
        double(p_state.iterations()) * HITS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_Hit1000_MapAndAdd)->Unit(benchmark::kMicrosecond);

} // namespace
