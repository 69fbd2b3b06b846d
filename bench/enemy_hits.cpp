// The batch hit paths, each beside a plain loop that writes the same columns with the same number of rolls
// from the same generator, so the figures read as the cost of the hit rules and the script-facing checks:
//   hit_many, 300 hits over 2 000 enemies   vs the plain loop over the same hits;
//   dot_hits, 500 hits over 2 000 enemies   vs the plain loop over the same hits.
// A smoke run of EnemyRef field access through the kit's call path sits beside the native accessor; the
// call path's cost is the stand-in's, not the library's.

#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

constexpr int ENEMIES = 2000;
constexpr int MANY_HITS = 300;
constexpr int DOT_HITS = 500;
constexpr double NOW = 12.5;

// A room of live plain enemies set up as the game spawns them, and the hits of one frame.
struct HitScene {
    Ref<SimEnemies> se;
    Ref<RandomNumberGenerator> rng;
    std::vector<int32_t> enemies;
    PackedInt32Array handles;
    PackedFloat64Array dmgs;
    PackedFloat32Array dot_dmgs;
    PackedVector2Array dirs;
    PackedFloat64Array st;     // crit, bonus, burn, bleed, freeze, poison, leech, kb bonus
    PackedFloat64Array dot_st; // the same, then the next leech time and the leech gap
    Dictionary opts;

    explicit HitScene(int p_hits) {
        kit::library();
        se.instantiate();
        rng.instantiate();
        rng->set_seed(7);
        EnemyStore &store = enemy_store();
        for (int i = 0; i < ENEMIES; ++i) {
            const int32_t h = store.alloc(nullptr, nullptr);
            store.init_enemy(h, "ghoul", Dictionary(), Vector2(float(i % 50) * 20, float(i / 50) * 20), 1e9f,
                             30, 0, float(i), 1, 0);
            store.r[size_t(h)] = 7.0f + float(i % 5);
            enemies.push_back(h);
        }
        for (int i = 0; i < p_hits; ++i) {
            handles.push_back(enemies[size_t(rng->randi_range(0, ENEMIES - 1))]);
            dmgs.push_back(rng->randf_range(1, 20));
            dot_dmgs.push_back(float(rng->randf_range(0.5, 4)));
            dirs.push_back(Vector2::from_angle(float(rng->randf_range(0, 6.283))));
        }
        for (double v : {0.2, 0.5, 0.1, 0.1, 0.1, 0.1, 0.05, 0.2}) st.push_back(v);
        dot_st = st;
        dot_st.set(7, 0.0);
        dot_st.push_back(0.5);
    }
    ~HitScene() {
        EnemyStore &store = enemy_store();
        for (int32_t h : enemies) store.release(h);
    }
};

void BM_HitMany300(benchmark::State &p_state) {
    HitScene scene(MANY_HITS);
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(scene.se->hit_many(scene.handles, scene.dmgs, scene.dirs, scene.opts, 40.0,
                                                    120.0f, scene.rng, scene.st, 0.0, 0.5, NOW,
                                                    PackedByteArray(), PackedFloat64Array()));
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * MANY_HITS);
}
BENCHMARK(BM_HitMany300);

// The same batch through the binding layer, as a script calls it once per frame.
void BM_HitMany300_KitCall(benchmark::State &p_state) {
    HitScene scene(MANY_HITS);
    const Variant target(scene.se);
    const Variant rng(scene.rng);
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(kit::call(target, "hit_many", scene.handles, scene.dmgs, scene.dirs,
                                           scene.opts, 40.0, 120.0, rng, scene.st, 0.0, 0.5, NOW));
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * MANY_HITS);
}
BENCHMARK(BM_HitMany300_KitCall);

// Writes what hit_many writes for a plain enemy, with the same rolls, minus the rules and checks.
void BM_Baseline_HitMany300_PlainLoop(benchmark::State &p_state) {
    HitScene scene(MANY_HITS);
    EnemyStore &store = enemy_store();
    RandomNumberGenerator *rng = scene.rng.ptr();
    const double *st = scene.st.ptr();
    for (auto _ : p_state) {
        PackedInt64Array records;
        records.resize(MANY_HITS);
        int64_t *out = records.ptrw();
        double next_leech = 0.0;
        for (int i = 0; i < MANY_HITS; ++i) {
            const size_t h = size_t(scene.handles[i]);
            const bool crit = st[0] > rng->randf();
            const double d = std::max(1.0, std::round(scene.dmgs[i] * (crit ? 2.0 + st[1] : 1.0)));
            store.hp[h] = float(double(store.hp[h]) - d);
            bool leech = false;
            if (NOW >= next_leech && st[6] > rng->randf()) {
                leech = true;
                next_leech = NOW + 0.5;
            }
            if (st[2] > rng->randf()) store.burn[h] = 2.5f;
            if (st[3] > rng->randf()) store.bleed[h] = 3.0f;
            if (st[4] > rng->randf()) store.freeze[h] = 1.2f;
            if (st[5] > rng->randf()) store.poison[h] = 4.0f;
            store.kb[h] = (store.kb[h] + scene.dirs[i] * float(40.0 * (1.0 + st[7]))).limit_length(120.0f);
            store.flash[h] = 0.09f;
            store.hit_t[h] = 0.0f;
            store.squash[h] = 0.12f;
            out[i] = int64_t(d) * 4 | (crit ? 1 : 0) | (leech ? 2 : 0);
        }
        benchmark::DoNotOptimize(records);
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * MANY_HITS);
}
BENCHMARK(BM_Baseline_HitMany300_PlainLoop);

void BM_DotHits500(benchmark::State &p_state) {
    HitScene scene(DOT_HITS);
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(
            scene.se->dot_hits(scene.handles, scene.dot_dmgs, scene.rng, scene.dot_st, NOW));
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * DOT_HITS);
}
BENCHMARK(BM_DotHits500);

void BM_Baseline_DotHits500_PlainLoop(benchmark::State &p_state) {
    HitScene scene(DOT_HITS);
    EnemyStore &store = enemy_store();
    RandomNumberGenerator *rng = scene.rng.ptr();
    const double *st = scene.dot_st.ptr();
    for (auto _ : p_state) {
        PackedInt32Array records;
        records.resize(DOT_HITS);
        int32_t *out = records.ptrw();
        double next_leech = st[7];
        for (int i = 0; i < DOT_HITS; ++i) {
            const size_t h = size_t(scene.handles[i]);
            const bool crit = st[0] > rng->randf();
            const double d =
                std::max(1.0, std::round(double(scene.dot_dmgs[i]) * (crit ? 2.0 + st[1] : 1.0)));
            store.hp[h] = float(double(store.hp[h]) - d);
            bool leech = false;
            if (NOW >= next_leech && st[6] > rng->randf()) {
                leech = true;
                next_leech = NOW + st[8];
            }
            if (st[2] > rng->randf()) store.burn[h] = 2.5f;
            if (st[3] > rng->randf()) store.bleed[h] = 3.0f;
            if (st[4] > rng->randf()) store.freeze[h] = 1.2f;
            if (st[5] > rng->randf()) store.poison[h] = 4.0f;
            store.flash[h] = 0.09f;
            store.hit_t[h] = 0.0f;
            store.squash[h] = 0.12f;
            out[i] = int32_t(d) * 4 | (crit ? 1 : 0) | (leech ? 2 : 0);
        }
        benchmark::DoNotOptimize(records);
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * DOT_HITS);
}
BENCHMARK(BM_Baseline_DotHits500_PlainLoop);

// Smoke run: one read and one write of a field per iteration, natively and through the kit's call path.
void BM_EnemyRefFieldAccess_Native(benchmark::State &p_state) {
    kit::library();
    Ref<EnemyRef> ref;
    ref.instantiate();
    double hp = 1.0;
    for (auto _ : p_state) {
        ref->set_hp(hp + 1.0);
        hp = ref->get_hp();
        benchmark::DoNotOptimize(hp);
    }
}
BENCHMARK(BM_EnemyRefFieldAccess_Native);

void BM_EnemyRefFieldAccess_KitCall(benchmark::State &p_state) {
    kit::library();
    const Variant ref = kit::make("EnemyRef");
    double hp = 1.0;
    for (auto _ : p_state) {
        kit::call(ref, "set_hp", hp + 1.0);
        hp = kit::call(ref, "get_hp");
        benchmark::DoNotOptimize(hp);
    }
}
BENCHMARK(BM_EnemyRefFieldAccess_KitCall);

} // namespace
