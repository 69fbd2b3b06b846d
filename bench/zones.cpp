// SimZones' triangle run every frame, natives called directly, with a count-only rendering server:
//   100 grown cracks (40 points, two branches) drawn through crack_draw and one run_flush, vs a baseline
//     copying the same cached vertices into the run once;
//   20 growing cracks (50 points, three branches) built fresh every frame, vs a baseline writing the same
//     number of vertices once.

#include "combat/sim_zones.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// The two arrays run in parallel: dist[i] is the length travelled along the crack on reaching
// pts[i].
struct Polyline {
    PackedVector2Array pts;
    PackedFloat32Array dist;
};

// Random walk of p_count points. The generator comes by reference, so successive walks continue
// one sequence instead of repeating the same shape.
Polyline wander(Rng &r_rng, Vector2 p_from, int p_count, float p_dist) {
    Polyline out;
    Vector2 p = p_from;
    float d = p_dist;
    for (int i = 0; i < p_count; ++i) {
        // The first point is p_from itself at distance p_dist, so p_count points take p_count - 1
        // steps. An arm therefore starts exactly on its trunk point.
        if (i > 0) {
            const Vector2 step(r_rng.range(2, 5), r_rng.range(-3, 3));
            p += step;
            d += step.length();
        }
        out.pts.push_back(p);
        out.dist.push_back(d);
    }
    return out;
}

struct ZonesScene {
    Node2D *node = nullptr;
    Ref<SimZones> zones;
    std::vector<int64_t> handles;
    Rng rng;

    // Each trunk starts at distance 0. The generator is shared by trunks and arms, so changing the
    // point or branch count also changes the cracks that come after.
    ZonesScene(int p_cracks, int p_points, int p_branches) {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        zones.instantiate();
        for (int c = 0; c < p_cracks; ++c) {
            const Polyline trunk = wander(rng, Vector2(rng.range(0, 800), rng.range(0, 600)), p_points, 0);
            Array branches;
            for (int b = 0; b < p_branches; ++b) {
                // Spaces the arms evenly and keeps the index inside the trunk: 40 points with two
                // branches give 13 and 26, and 50 points with three give 12, 25 and 37.
                const int at = (b + 1) * p_points / (p_branches + 1);
                // The arm inherits the trunk's distance at the fork, so distances go on rising
                // from there rather than restarting at 0. It has a third of the trunk's points,
                // rounded down: 13 of 40.
                const Polyline arm = wander(rng, trunk.pts[at], p_points / 3, trunk.dist[at]);
                Array entry;
                entry.push_back(arm.pts);
                entry.push_back(arm.dist);
                branches.push_back(entry);
            }
            // The last cumulative distance is the trunk's whole length; this needs at least one
            // point.
            const double len = trunk.dist[trunk.dist.size() - 1];
            handles.push_back(
                zones->crack_add(trunk.pts, trunk.dist, branches, 100, 3, len, 4, 9, Color(1, 0.5f, 0.2f)));
        }
    }
    ~ZonesScene() {
        // Released by hand because members are destroyed only after this body, by which time the
        // node is gone and count-only mode is off.
        zones.unref();
        memdelete(node);
        kit::set_count_only(false);
    }

    // Leaves the built triangles in the run without flushing, so a caller can read
    // run_points.size() before it submits them.
    void frame(double p_t) {
        zones->run_begin();
        for (int64_t h : handles) {
            zones->crack_draw(h, p_t, false);
            zones->crack_draw(h, p_t, true);
        }
    }
};

// Grown: ages past the growth and within the cooling, where both caches stay on one key.
constexpr double GROWN_AGE = 3.0;
// Growing: the front about two thirds along the crack.
constexpr double GROWING_AGE = 1.2;

void BM_GrownCracksRun(benchmark::State &p_state) {
    ZonesScene scene(100, 40, 2);
    // Fills the caches before timing starts, and leaves one frame's vertices in the run to be
    // counted on the next line.
    scene.frame(GROWN_AGE);
    const int64_t vertices = int64_t(scene.zones->run_points.size());
    const RID ci = scene.node->get_canvas_item();
    // Read after set-up and the warm frame, so their allocations stay out of the per-frame figure.
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.frame(GROWN_AGE);
        scene.zones->run_flush(ci);
    }
    // The age is fixed, so one frame's count holds for each iteration, and items per second means
    // vertices per second here and in the baseline.
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * vertices);
    p_state.counters["vertices"] = double(vertices);
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - before) / double(p_state.iterations());
}
BENCHMARK(BM_GrownCracksRun)->Unit(benchmark::kMicrosecond);

void BM_Baseline_CopyCachedVertices(benchmark::State &p_state) {
    ZonesScene scene(100, 40, 2);
    // Drawn once only to fill the cached arrays that the loop copies.
    scene.frame(GROWN_AGE);
    std::vector<Vector2> run_points;
    std::vector<Color> run_colors;
    for (auto _ : p_state) {
        // Clearing keeps the capacity, so after the first pass the copies reuse the same memory.
        run_points.clear();
        run_colors.clear();
        for (const CrackRecord &rec : scene.zones->cracks) {
            run_points.insert(run_points.end(), rec.cold_points.begin(), rec.cold_points.end());
            run_colors.insert(run_colors.end(), rec.cold_colors.begin(), rec.cold_colors.end());
            run_points.insert(run_points.end(), rec.hot_points.begin(), rec.hot_points.end());
            run_colors.insert(run_colors.end(), rec.hot_colors.begin(), rec.hot_colors.end());
        }
        // Makes the buffers count as used, since nothing else reads their contents.
        benchmark::DoNotOptimize(run_points.data());
        benchmark::DoNotOptimize(run_colors.data());
    }
    // Each pass clears first, so the size left after the loop is one frame's vertices.
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(run_points.size()));
}
BENCHMARK(BM_Baseline_CopyCachedVertices)->Unit(benchmark::kMicrosecond);

// Time stands still at GROWING_AGE, so each iteration builds the same partly grown shape and the
// vertex count stays constant.
void BM_GrowingCracksRun(benchmark::State &p_state) {
    ZonesScene scene(20, 50, 3);
    scene.frame(GROWING_AGE);
    const int64_t vertices = int64_t(scene.zones->run_points.size());
    const RID ci = scene.node->get_canvas_item();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.frame(GROWING_AGE);
        scene.zones->run_flush(ci);
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * vertices);
    p_state.counters["vertices"] = double(vertices);
    p_state.counters["allocs/frame"] =
        double(alloc_counter::heap_allocations() - before) / double(p_state.iterations());
}
BENCHMARK(BM_GrowingCracksRun)->Unit(benchmark::kMicrosecond);

void BM_Baseline_WriteVertices(benchmark::State &p_state) {
    ZonesScene scene(20, 50, 3);
    scene.frame(GROWING_AGE);
    // Only the count is taken from the scene; the loop writes made-up vertices.
    const size_t vertices = scene.zones->run_points.size();
    std::vector<Vector2> run_points;
    std::vector<Color> run_colors;
    for (auto _ : p_state) {
        run_points.clear();
        run_colors.clear();
        for (size_t i = 0; i < vertices; ++i) {
            run_points.push_back(Vector2(float(i), 1));
            // Alpha cycles through eight values from 0 to 0.7, so the colours are not one
            // constant: i = 9 gives 0.1.
            run_colors.push_back(Color(1, 0.5f, 0.2f, float(i & 7) * 0.1f));
        }
        benchmark::DoNotOptimize(run_points.data());
        benchmark::DoNotOptimize(run_colors.data());
    }
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(vertices));
}
BENCHMARK(BM_Baseline_WriteVertices)->Unit(benchmark::kMicrosecond);

} // namespace
