// The crowd's per-frame paths, called natively as the enemy passes and the shot step call them, each
// beside a baseline in the same program so the figures read as ratios. separate_all runs at 500, 2 000 and
// 10 000 enemies beside a brute-force all-pairs separation of the same crowd, and again with the room grown
// to keep the density of 2 000 (pairs/enemy counts the neighbours each enemy examines). build_query with 300
// query_radius calls at 2 000 enemies runs beside a linear scan answering the same circles. Then resolve
// and walkable for 2 000 points in a walled room, build_field on a 60 x 40 grid, and both builds with one
// enemy flung 1e6 px away, which stretches the grids to their 2048 x 2048 span.
// Each benchmark also reports the heap allocations its loop made per iteration (0 in steady state).
//
// Scene: a 960 x 640 px room (60 x 40 cells from the grid's origin at (16, 40)), radii 6-14, 10% fliers,
// 5% swarm members, 2% bosses, positions uniform over the room, from a fixed seed.

#include "enemies/bucket_grid.hpp"
#include "enemies/crowd_core.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

constexpr float DT = 1.0f / 60.0f;
constexpr int32_t ROOM_COLS = 60, ROOM_ROWS = 40;
constexpr float ROOM_X1 = 16.0f + 16.0f * ROOM_COLS, ROOM_Y1 = 40.0f + 16.0f * ROOM_ROWS;
constexpr int QUERIES_PER_FRAME = 300;
constexpr int ROOM_POINTS = 2000;

struct Crowd {
    std::vector<Vector2> pos;
    std::vector<float> r;
    std::vector<int32_t> sep_flags;
    std::vector<float> reach;
    std::vector<int32_t> query_flags;
};

// p_scale stretches the room in both directions (1 = the 960 x 640 room).
Crowd make_crowd(int32_t p_n, float p_scale = 1.0f) {
    Rng rng;
    Crowd c;
    const float x1 = 16.0f + (ROOM_X1 - 16.0f) * p_scale, y1 = 40.0f + (ROOM_Y1 - 40.0f) * p_scale;
    for (int32_t i = 0; i < p_n; ++i) {
        c.pos.push_back({rng.range(16.0f, x1), rng.range(40.0f, y1)});
        c.r.push_back(rng.range(6.0f, 14.0f));
        const float roll = rng.unit();
        const int32_t flags = roll < 0.10f   ? CrowdSepFlags::FLY
                              : roll < 0.15f ? CrowdSepFlags::SWARM
                              : roll < 0.17f ? CrowdSepFlags::BOSS
                                             : 0;
        c.sep_flags.push_back(flags);
        c.reach.push_back(2.0f * c.r.back());
        c.query_flags.push_back(rng.unit() < 0.05f ? CrowdQueryFlags::GONE : 0);
    }
    return c;
}

// A room with a wall ring around a pillar every 8 cells and walk blocks between them.
PackedByteArray make_room_cells() {
    PackedByteArray cells;
    cells.resize(ROOM_COLS * ROOM_ROWS);
    uint8_t *w = cells.ptrw();
    for (int32_t cy = 0; cy < ROOM_ROWS; ++cy) {
        for (int32_t cx = 0; cx < ROOM_COLS; ++cx) {
            const bool edge = cx == 0 || cy == 0 || cx == ROOM_COLS - 1 || cy == ROOM_ROWS - 1;
            const bool pillar = cx % 8 == 4 && cy % 8 == 4;
            const bool block = cx % 8 == 0 && cy % 8 == 4;
            w[cy * ROOM_COLS + cx] = edge || pillar ? 1 : block ? 2 : 0;
        }
    }
    return cells;
}

// The CrowdCore as scripts make it, held for the whole program.
CrowdCore *crowd_core() {
    kit::library();
    static Variant holder = kit::make("CrowdCore");
    return Object::cast_to<CrowdCore>(static_cast<Object *>(holder));
}

void report_allocations(benchmark::State &p_state, int64_t p_before) {
    p_state.counters["allocs/iter"] = benchmark::Counter(
        double(alloc_counter::heap_allocations() - p_before) / double(p_state.iterations()));
}

// Pairs that the separation examines per enemy: the other non-swarm members in its 3 x 3 cells.
double candidates_per_enemy(const Crowd &p_c) {
    const size_t n = p_c.pos.size();
    int64_t pairs = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p_c.sep_flags[i] & CrowdSepFlags::SWARM) continue;
        const int32_t gx = grid_floor(p_c.pos[i].x / 16.0f), gy = grid_floor(p_c.pos[i].y / 16.0f);
        for (size_t j = 0; j < n; ++j) {
            if (j == i || (p_c.sep_flags[j] & CrowdSepFlags::SWARM)) continue;
            const int32_t hx = grid_floor(p_c.pos[j].x / 16.0f), hy = grid_floor(p_c.pos[j].y / 16.0f);
            pairs += (std::abs(hx - gx) <= 1 && std::abs(hy - gy) <= 1) ? 1 : 0;
        }
    }
    return double(pairs) / double(n);
}

void run_separation(benchmark::State &p_state, const Crowd &p_c) {
    const int32_t n = int32_t(p_c.pos.size());
    CrowdCore *cc = crowd_core();
    std::vector<Vector2> push(static_cast<size_t>(n));
    cc->separate_all(p_c.pos.data(), p_c.r.data(), p_c.sep_flags.data(), n, DT,
                     push.data()); // the growing frame
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        cc->separate_all(p_c.pos.data(), p_c.r.data(), p_c.sep_flags.data(), n, DT, push.data());
        benchmark::DoNotOptimize(push.data());
    }
    report_allocations(p_state, before);
    p_state.counters["ns/enemy"] = benchmark::Counter(
        double(n) * double(p_state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    p_state.counters["pairs/enemy"] = candidates_per_enemy(p_c);
}

void BM_SeparateAll(benchmark::State &p_state) {
    run_separation(p_state, make_crowd(int32_t(p_state.range(0))));
}
BENCHMARK(BM_SeparateAll)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The crowd of 2 000 in the 960 x 640 room, at other sizes with the same density: the room grows with the
// crowd, so each enemy has as many neighbours as at 2 000.
void BM_SeparateAll_SameDensity(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    run_separation(p_state, make_crowd(n, std::sqrt(float(n) / 2000.0f)));
}
BENCHMARK(BM_SeparateAll_SameDensity)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same separation rules over every pair: what the grid saves.
void separate_brute(const Crowd &p_c, std::vector<Vector2> &r_push) {
    const int32_t n = int32_t(p_c.pos.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t fi = p_c.sep_flags[i];
        Vector2 acc;
        if (!(fi & (CrowdSepFlags::HIDDEN | CrowdSepFlags::SWARM))) {
            for (int32_t j = 0; j < n; ++j) {
                const int32_t fj = p_c.sep_flags[j];
                if (j == i || (fj & (CrowdSepFlags::HIDDEN | CrowdSepFlags::SWARM)) ||
                    (fj & CrowdSepFlags::FLY) != (fi & CrowdSepFlags::FLY)) {
                    continue;
                }
                const Vector2 d = p_c.pos[i] - p_c.pos[j];
                const float d_sq = d.x * d.x + d.y * d.y;
                const float reach = (p_c.r[i] + p_c.r[j]) * 0.8f;
                if (d_sq <= 0.01f || !(d_sq < reach * reach)) continue;
                const float len = std::sqrt(d_sq);
                float push = (reach - len) * 6.0f * DT;
                if (fj & (CrowdSepFlags::BOSS | CrowdSepFlags::ELITE)) push *= 2.0f;
                if (fi & CrowdSepFlags::BOSS) push *= 0.2f;
                acc += (d / len) * push;
            }
        }
        if (acc.length_squared() > 2.25f) acc = acc.normalized() * 1.5f;
        r_push[size_t(i)] = acc;
    }
}

void BM_Baseline_SeparateBruteForce(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    const Crowd c = make_crowd(n);
    std::vector<Vector2> push(static_cast<size_t>(n));
    for (auto _ : p_state) {
        separate_brute(c, push);
        benchmark::DoNotOptimize(push.data());
    }
    p_state.counters["ns/enemy"] = benchmark::Counter(
        double(n) * double(p_state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_SeparateBruteForce)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Circles {
    std::vector<Vector2> centre;
    std::vector<float> r;
};

Circles make_circles() {
    Rng rng;
    rng.state = 0x9E3779B97F4A7C15ull;
    Circles q;
    for (int i = 0; i < QUERIES_PER_FRAME; ++i) {
        q.centre.push_back({rng.range(16.0f, ROOM_X1), rng.range(40.0f, ROOM_Y1)});
        q.r.push_back(rng.range(4.0f, 32.0f));
    }
    return q;
}

// One frame of the shot step: a build, then 300 circles.
void BM_BuildQueryAnd300Queries(benchmark::State &p_state) {
    const int32_t n = 2000;
    const Crowd c = make_crowd(n);
    const Circles q = make_circles();
    CrowdCore *cc = crowd_core();
    std::vector<int32_t> found;
    found.reserve(size_t(n));
    cc->build_query(c.pos.data(), n, c.reach.data(), n, c.query_flags.data(), n, 16.0f);
    const int64_t before = alloc_counter::heap_allocations();
    int64_t hits = 0;
    for (auto _ : p_state) {
        cc->build_query(c.pos.data(), n, c.reach.data(), n, c.query_flags.data(), n, 16.0f);
        for (int i = 0; i < QUERIES_PER_FRAME; ++i) {
            cc->query_radius(found, q.centre[size_t(i)], q.r[size_t(i)]);
            hits += int64_t(found.size());
        }
    }
    report_allocations(p_state, before);
    p_state.counters["hits/query"] = double(hits) / double(p_state.iterations()) / QUERIES_PER_FRAME;
}
BENCHMARK(BM_BuildQueryAnd300Queries)->Unit(benchmark::kMicrosecond);

// The same 300 answers by testing every enemy against every circle.
void BM_Baseline_300LinearScans(benchmark::State &p_state) {
    const int32_t n = 2000;
    const Crowd c = make_crowd(n);
    const Circles q = make_circles();
    float reach_max = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!(c.query_flags[size_t(i)] & CrowdQueryFlags::GONE))
            reach_max = std::max(reach_max, c.reach[size_t(i)]);
    }
    std::vector<int32_t> found;
    found.reserve(size_t(n));
    for (auto _ : p_state) {
        for (int i = 0; i < QUERIES_PER_FRAME; ++i) {
            found.clear();
            const float reach = q.r[size_t(i)] + reach_max + 8.0f;
            for (int32_t j = 0; j < n; ++j) {
                if (c.query_flags[size_t(j)] & CrowdQueryFlags::GONE) continue;
                if ((c.pos[size_t(j)] - q.centre[size_t(i)]).length_squared() <= reach * reach)
                    found.push_back(j);
            }
            benchmark::DoNotOptimize(found.data());
        }
    }
}
BENCHMARK(BM_Baseline_300LinearScans)->Unit(benchmark::kMicrosecond);

// 2 000 points, a fifth of them within one cell of a wall or walk block.
std::vector<Vector2> make_room_points() {
    Rng rng;
    rng.state = 0xD1B54A32D192ED03ull;
    std::vector<Vector2> points;
    for (int i = 0; i < ROOM_POINTS; ++i) {
        if (i % 5 == 0) {
            const int32_t px = 4 + 8 * int32_t(rng.next() % 7), py = 4 + 8 * int32_t(rng.next() % 4);
            points.push_back({16.0f + 16.0f * float(px) + rng.range(-16.0f, 32.0f),
                              40.0f + 16.0f * float(py) + rng.range(-16.0f, 32.0f)});
        } else {
            points.push_back({rng.range(16.0f, ROOM_X1), rng.range(40.0f, ROOM_Y1)});
        }
    }
    return points;
}

void BM_Resolve2000Points(benchmark::State &p_state) {
    CrowdCore *cc = crowd_core();
    cc->set_room(make_room_cells(), ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
    const std::vector<Vector2> points = make_room_points();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (const Vector2 &p : points) benchmark::DoNotOptimize(cc->resolve(p, 8.0f, false));
    }
    report_allocations(p_state, before);
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * ROOM_POINTS);
}
BENCHMARK(BM_Resolve2000Points)->Unit(benchmark::kMicrosecond);

void BM_Walkable2000Points(benchmark::State &p_state) {
    CrowdCore *cc = crowd_core();
    cc->set_room(make_room_cells(), ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
    const std::vector<Vector2> points = make_room_points();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (const Vector2 &p : points) benchmark::DoNotOptimize(cc->walkable(p));
    }
    report_allocations(p_state, before);
    p_state.SetItemsProcessed(int64_t(p_state.iterations()) * ROOM_POINTS);
}
BENCHMARK(BM_Walkable2000Points)->Unit(benchmark::kMicrosecond);

// The hero moves to another cell every frame.
void BM_BuildField60x40(benchmark::State &p_state) {
    CrowdCore *cc = crowd_core();
    cc->set_room(make_room_cells(), ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
    cc->build_field(30, 20);
    const int64_t before = alloc_counter::heap_allocations();
    int32_t frame = 0;
    for (auto _ : p_state) {
        cc->build_field(28 + frame % 5, 18 + frame % 3);
        ++frame;
    }
    report_allocations(p_state, before);
}
BENCHMARK(BM_BuildField60x40)->Unit(benchmark::kMicrosecond);

// One enemy flung 1e6 px away: both grids span 2048 x 2048 buckets, of which only the rows holding
// members are filled.
void BM_StrayMember(benchmark::State &p_state) {
    const int32_t n = 2000;
    Crowd c = make_crowd(n);
    c.pos[0] = Vector2(1e6f, 1e6f);
    c.sep_flags[0] = 0;
    c.query_flags[0] = 0;
    CrowdCore *cc = crowd_core();
    std::vector<Vector2> push(static_cast<size_t>(n));
    cc->separate_all(c.pos.data(), c.r.data(), c.sep_flags.data(), n, DT, push.data());
    cc->build_query(c.pos.data(), n, c.reach.data(), n, c.query_flags.data(), n, 16.0f);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        cc->separate_all(c.pos.data(), c.r.data(), c.sep_flags.data(), n, DT, push.data());
        cc->build_query(c.pos.data(), n, c.reach.data(), n, c.query_flags.data(), n, 16.0f);
        benchmark::DoNotOptimize(push.data());
    }
    report_allocations(p_state, before);
}
BENCHMARK(BM_StrayMember)->Unit(benchmark::kMicrosecond);

// The same two builds without the stray member.
void BM_Baseline_NoStrayMember(benchmark::State &p_state) {
    const int32_t n = 2000;
    const Crowd c = make_crowd(n);
    CrowdCore *cc = crowd_core();
    std::vector<Vector2> push(static_cast<size_t>(n));
    for (auto _ : p_state) {
        cc->separate_all(c.pos.data(), c.r.data(), c.sep_flags.data(), n, DT, push.data());
        cc->build_query(c.pos.data(), n, c.reach.data(), n, c.query_flags.data(), n, 16.0f);
        benchmark::DoNotOptimize(push.data());
    }
}
BENCHMARK(BM_Baseline_NoStrayMember)->Unit(benchmark::kMicrosecond);

} // namespace
