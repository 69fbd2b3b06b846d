// SimWeapons' script methods called natively over 2 000 enemies with the crowd's query grid, each beside
// the same call with no query (every enemy tested), so the figures read as ratios: enemies_in with r 40,
// touch with 16 points along a 90 px arc (hit_r 6), vein as a tree (fork 3, cap 20, hop 60). Each reports
// the heap allocations per call (the answer is one) and the candidates it tested per call.
//
// vein_draw runs every frame too: a chain of 8 and a tree of 16 nodes drawn on the count-only server,
// beside a baseline that issues the same FxDraw bolts and glows with their points and times precomputed.
//
// Scene: the 960 x 640 px room of the crowd benchmarks with 2 000 enemies (radii 6-14, 5% with a hit
// shape, positions uniform over the room) and the query list built over them; 64 fixed asking points.

#include "combat/sim_weapons.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "alloc_counter.hpp"
#include "room_crowd.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

using benchscene::ROOM_X1;
using benchscene::ROOM_Y1;

constexpr int ENEMIES = 2000;
constexpr int ASKS = 64;
constexpr double CIRCLE_R = 40.0;
constexpr int ARC_POINTS = 16;
constexpr float ARC_RADIUS = 60.0f;
constexpr float ARC_ANGLE = 1.5f; // radians: 90 px of arc
constexpr double HIT_R = 6.0;
constexpr double VEIN_RANGE = 60.0, VEIN_HOP = 60.0;
constexpr int64_t VEIN_FORK = 3, VEIN_CAP = 20;

struct Arc {
    PackedVector2Array pts;
    Vector2 centre;
    double reach = 0;
};

struct Scene {
    Ref<SimWeapons> sim;
    Ref<CrowdCore> room;
    Array enemies;
    std::vector<Vector2> asks;
    std::vector<Arc> arcs;

    Scene() {
        kit::library();
        sim.instantiate();
        room.instantiate();
        benchscene::Rng rng;
        benchscene::fill_room_crowd(enemies, ENEMIES, *room.ptr(), rng);

        for (int k = 0; k < ASKS; ++k) {
            const Vector2 hero(rng.range(80, ROOM_X1 - 80), rng.range(100, ROOM_Y1 - 80));
            asks.push_back(hero);
            Arc arc;
            const float a0 = rng.range(0, 6.283f);
            for (int j = 0; j < ARC_POINTS; ++j) {
                const float a = a0 + ARC_ANGLE * float(j) / float(ARC_POINTS - 1);
                arc.pts.push_back(hero + Vector2(std::cos(a), std::sin(a)) * ARC_RADIUS);
            }
            arc.centre = (arc.pts[0] + arc.pts[ARC_POINTS - 1]) * 0.5f;
            for (int j = 0; j < ARC_POINTS; ++j)
                arc.reach = std::max(arc.reach, double(arc.pts[j].distance_to(arc.centre)) + HIT_R + 1);
            arcs.push_back(arc);
        }
    }
};

Scene &scene() {
    static Scene the_scene;
    return the_scene;
}

void report_allocs(benchmark::State &p_state, int64_t p_allocs_before) {
    p_state.counters["allocs_per_call"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_allocs_before), benchmark::Counter::kAvgIterations);
}

void report(benchmark::State &p_state, int64_t p_allocs_before, double p_candidates) {
    report_allocs(p_state, p_allocs_before);
    p_state.counters["candidates_per_call"] =
        benchmark::Counter(p_candidates, benchmark::Counter::kAvgIterations);
    // Time per candidate tested.
    p_state.counters["s_per_candidate"] =
        benchmark::Counter(p_candidates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

CrowdCore *query_of(benchmark::State &p_state) {
    return p_state.range(0) ? scene().room.ptr() : nullptr;
}

void BM_EnemiesIn(benchmark::State &p_state) {
    Scene &s = scene();
    CrowdCore *query = query_of(p_state);
    double candidates = 0;
    int64_t k = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        const PackedInt32Array found =
            s.sim->enemies_in(s.enemies, query, s.asks[size_t(k++ % ASKS)], CIRCLE_R);
        benchmark::DoNotOptimize(found.size());
        candidates += double(s.sim->candidate_list().size());
    }
    report(p_state, before, candidates);
}
// Arg 1: with the query grid; arg 0, the baseline: every enemy tested.
BENCHMARK(BM_EnemiesIn)->ArgName("query")->Arg(1)->Arg(0);

void BM_Touch(benchmark::State &p_state) {
    Scene &s = scene();
    CrowdCore *query = query_of(p_state);
    double candidates = 0;
    int64_t k = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        const Arc &arc = s.arcs[size_t(k++ % ASKS)];
        const PackedInt32Array found =
            s.sim->touch(s.enemies, query, arc.centre, arc.reach, arc.pts, HIT_R, false);
        benchmark::DoNotOptimize(found.size());
        candidates += double(s.sim->candidate_list().size());
    }
    report(p_state, before, candidates);
}
BENCHMARK(BM_Touch)->ArgName("query")->Arg(1)->Arg(0);

void BM_Vein(benchmark::State &p_state) {
    Scene &s = scene();
    CrowdCore *query = query_of(p_state);
    const Array prev;
    double links = 0;
    int64_t k = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        const PackedInt32Array found = s.sim->vein(s.enemies, query, s.asks[size_t(k++ % ASKS)], VEIN_RANGE,
                                                   VEIN_HOP, 0, VEIN_FORK, VEIN_CAP, prev, Rect2());
        benchmark::DoNotOptimize(found.size());
        links += double(found.size() / 2);
    }
    report_allocs(p_state, before);
    p_state.counters["links_per_call"] = benchmark::Counter(links, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Vein)->ArgName("query")->Arg(1)->Arg(0);

// ---- vein_draw
// ---------------------------------------------------------------------------------------------

Dictionary draw_atlas() {
    Dictionary meta;
    Array glow, pip;
    for (double v : {0.0, 0.0, 32.0, 32.0, 8.0, 12.0, 8.0, 0.0}) glow.push_back(v);
    for (double v : {0.0, 40.0, 5.0, 5.0, 1.0, 0.0, 1.0, 0.0}) pip.push_back(v);
    meta["glow_16"] = glow;
    meta["pip"] = pip;
    return meta;
}

// A chain (each node from the one before) or a tree (node i from node (i - 1) / 2) of enemies 40-60 px
// apart, an FxDraw with a glow and a pip sprite, and the server in count-only mode. The nodes are the
// scene's first enemies, moved: the query benchmarks run before.
struct DrawScene {
    Node2D *node = nullptr;
    Variant fx_ref;
    FxDraw *fx = nullptr;
    Array chain;
    PackedInt32Array par;
    Vector2 from = Vector2(200, 300);
    Color col = Color(0.6f, 0.4f, 1.0f, 1.0f);
    double wd = 2.0;
    int64_t seed = 41;

    DrawScene(int p_nodes, bool p_tree) {
        Scene &s = scene();
        kit::set_count_only(true);
        node = memnew(Node2D);
        fx_ref = kit::make("FxDraw");
        fx = Object::cast_to<FxDraw>(fx_ref);
        PackedInt32Array glow_r;
        glow_r.push_back(16);
        fx->setup(draw_atlas(), RID(), PackedInt32Array(), glow_r, PackedInt32Array(), PackedInt32Array(),
                  PackedInt32Array());
        EnemyStore &store = enemy_store();
        for (int i = 0; i < p_nodes; ++i) {
            const Variant e = s.enemies[i];
            const int32_t parent = i == 0 ? -1 : p_tree ? (i - 1) / 2 : i - 1;
            const Vector2 base = parent < 0 ? from : store.pos[size_t(as_enemy_ref(chain[parent])->slot())];
            const float a = 0.7f * float(i);
            store.pos[size_t(as_enemy_ref(e)->slot())] =
                base + Vector2(std::cos(a), std::sin(a)) * (40.0f + 2.5f * float(i));
            chain.push_back(e);
            par.push_back(parent);
        }
    }
    ~DrawScene() {
        fx_ref = Variant();
        memdelete(node);
        kit::set_count_only(false);
    }
};

void run_vein_draw(benchmark::State &p_state, bool p_tree) {
    const int nodes = int(p_state.range(0));
    DrawScene d(nodes, p_tree);
    Scene &s = scene();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) s.sim->vein_draw(d.node, d.fx, d.from, d.chain, d.par, d.seed, d.col, d.wd);
    report_allocs(p_state, before);
}

void BM_VeinDrawChain(benchmark::State &p_state) {
    run_vein_draw(p_state, false);
}
BENCHMARK(BM_VeinDrawChain)->Arg(8);

void BM_VeinDrawTree(benchmark::State &p_state) {
    run_vein_draw(p_state, true);
}
BENCHMARK(BM_VeinDrawTree)->Arg(16);

// The same bolts and glows issued straight to FxDraw, their points, flicker and times computed beforehand.
void run_precomputed(benchmark::State &p_state, bool p_tree) {
    const int nodes = int(p_state.range(0));
    DrawScene d(nodes, p_tree);
    const EnemyStore &store = enemy_store();
    const uint32_t hash = VeinBolt::seed_hash(d.seed);
    const double k0 = VeinBolt::flicker(hash);
    std::vector<Vector2> points;
    for (int i = 0; i < nodes; ++i) {
        const int32_t s = as_enemy_ref(d.chain[i])->slot();
        points.push_back(store.pos[size_t(s)] - Vector2(0, store.r[size_t(s)]));
    }
    std::vector<PackedVector2Array> bolts;
    std::vector<double> times;
    for (int i = 0; i < nodes; ++i) {
        const Vector2 start = d.par[i] < 0 ? d.from : points[size_t(d.par[i])];
        PackedVector2Array pts;
        if (VeinBolt::points(start, points[size_t(i)], uint32_t(i), hash, pts)) bolts.push_back(pts);
        times.push_back(VeinBolt::glow_time(d.seed, i));
    }
    const RID target = FxDraw::canvas_target(d.node);
    const Color glow = with_alpha(d.col, 0.55 * k0);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (const PackedVector2Array &pts : bolts) d.fx->bolt(d.node, pts, d.col, d.wd, k0);
        for (int i = 0; i < nodes; ++i)
            d.fx->glow_rid(target, points[size_t(i)], 4 * d.wd, 4 * d.wd, glow, times[size_t(i)]);
    }
    report_allocs(p_state, before);
}

void BM_Baseline_VeinDrawChainPrecomputed(benchmark::State &p_state) {
    run_precomputed(p_state, false);
}
BENCHMARK(BM_Baseline_VeinDrawChainPrecomputed)->Arg(8);

void BM_Baseline_VeinDrawTreePrecomputed(benchmark::State &p_state) {
    run_precomputed(p_state, true);
}
BENCHMARK(BM_Baseline_VeinDrawTreePrecomputed)->Arg(16);

} // namespace
