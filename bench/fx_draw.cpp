// FxDraw's per-frame hot paths: one effects frame of 800 mixed pixel discs, rings, stipples and glows over
// about 40 radii, 300 pixel lines of 20-80 px and 100 rotated blits, with the server counting commands only.
//
// The baseline streams the frame's points once (the copy every multiline needs at the least), so the warm
// frame reads as a ratio to it. The cold frame builds every span list again (a fresh FxDraw per frame).
// Counters: heap allocations, canvas commands and span lists built per frame (the lists are the only place a
// square root is taken, so 0 lists built means no square root).

#include "draw/fx_draw.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace godot;
using oskel::FxDraw;

constexpr int PRIMITIVES = 800;
constexpr int LINES = 300;
constexpr int BLITS = 100;
constexpr int RADII = 40;

// xorshift64*, so the scene is the same on every run.
struct Rng {
    uint64_t state;
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    int below(int p_n) { return int(next() % uint64_t(p_n)); }
};

struct Primitive {
    enum Kind { DISC, RING, STIPPLE, GLOW } kind;
    Vector2 c;
    double rx, ry, th;
    Color col;
};
struct Line {
    Vector2 a, b;
    int32_t w;
    Color col;
};
struct Blit {
    Vector2 pos;
    double rot;
    Vector2 scale;
    int32_t frame;
};

struct FrameScene {
    std::vector<Primitive> primitives;
    std::vector<Line> lines;
    std::vector<Blit> blits;

    static FrameScene make() {
        Rng rng{0x9E3779B97F4A7C15ULL};
        std::vector<std::pair<double, double>> radii;
        for (int i = 0; i < RADII; i++) radii.push_back({2.0 + i * 0.9, 1.5 + i * 0.6});
        const double stipple_alphas[] = {0.15, 0.3, 0.45, 0.6};
        FrameScene s;
        for (int i = 0; i < PRIMITIVES; i++) {
            const auto [rx, ry] = radii[rng.below(RADII)];
            const auto kind = Primitive::Kind(i % 4);
            const double alpha = kind == Primitive::STIPPLE ? stipple_alphas[rng.below(4)] : 0.8;
            const Vector2 c(float(rng.unit() * 1280), float(rng.unit() * 720));
            s.primitives.push_back(
                {kind, c, rx, ry, double(1 + rng.below(3)), Color(1, 0.6f, 0.2f, float(alpha))});
        }
        for (int i = 0; i < LINES; i++) {
            const double length = 20 + rng.unit() * 60;
            const double angle = rng.unit() * 6.283185307179586;
            const Vector2 a(float(rng.unit() * 1280), float(rng.unit() * 720));
            const Vector2 b = a + Vector2(float(std::cos(angle) * length), float(std::sin(angle) * length));
            s.lines.push_back({a, b, 1 + rng.below(3), Color(0.4f, 0.8f, 1, 1)});
        }
        for (int i = 0; i < BLITS; i++) {
            const Vector2 pos(float(rng.unit() * 1280), float(rng.unit() * 720));
            const float scale = float(0.5 + rng.unit() * 1.5);
            s.blits.push_back({pos, rng.unit() * 6.283185307179586, Vector2(scale, scale), rng.below(8)});
        }
        return s;
    }
};

const FrameScene &scene() {
    static const FrameScene s = FrameScene::make();
    return s;
}

Dictionary atlas_meta() {
    Dictionary meta;
    Array spark;
    for (double v : {0.0, 0.0, 16.0, 16.0, 8.0, 12.0, 4.0, 32.0}) spark.push_back(v);
    meta["spark"] = spark;
    return meta;
}

// A canvas item, an FxDraw set up with a one-sprite atlas, and the server in count-only mode.
struct Bench {
    Node2D *node = nullptr;
    RID ci;
    Variant fx_ref;
    FxDraw *fx = nullptr;
    int32_t sprite = -1;

    Bench() {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        ci = node->get_canvas_item();
        renew();
    }
    ~Bench() {
        fx_ref = Variant();
        memdelete(node);
        kit::set_count_only(false);
    }
    void renew() {
        fx_ref = kit::make("FxDraw");
        fx = Object::cast_to<FxDraw>(fx_ref);
        fx->setup(atlas_meta(), RID(), PackedInt32Array(), PackedInt32Array(), PackedInt32Array(),
                  PackedInt32Array(), PackedInt32Array());
        sprite = fx->find_sprite("spark");
    }

    void primitives() {
        for (const Primitive &p : scene().primitives) {
            switch (p.kind) {
            case Primitive::DISC:
                fx->px_disc(node, p.c, p.rx, p.ry, p.col);
                break;
            case Primitive::RING:
                fx->px_ring(node, p.c, p.rx, p.ry, p.col, p.th);
                break;
            case Primitive::STIPPLE:
                fx->px_stipple(node, p.c, p.rx, p.ry, p.col);
                break;
            case Primitive::GLOW:
                fx->px_glow(node, p.c, p.rx, p.ry, p.col);
                break;
            }
        }
    }
    void lines() {
        for (const Line &l : scene().lines) fx->px_line(node, l.a, l.b, l.col, l.w);
    }
    void blits() {
        const Color hot(-1, 0, 0, 1);
        for (const Blit &b : scene().blits) {
            fx->blit_rot(ci, sprite, b.frame, b.pos, Color(1, 1, 1, 1), hot, b.rot, b.scale);
        }
    }
    void frame() {
        primitives();
        lines();
        blits();
    }
    size_t lists() const {
        const oskel::SpanCacheSizes s = fx->span_cache_sizes();
        return s.ring + s.disc + s.stipple;
    }
};

void report(benchmark::State &p_state, int64_t p_elements, int64_t p_allocations, int64_t p_commands,
            int64_t p_lists) {
    const double frames = double(p_state.iterations());
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
    p_state.counters["lists_built/frame"] = double(p_lists) / frames;
    p_state.counters["ns/element"] = benchmark::Counter(
        frames * double(p_elements), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// part 0: the whole frame; 1: pixel primitives only; 2: pixel lines only; 3: rotated blits only.
void BM_FxFrameWarm(benchmark::State &p_state) {
    Bench bench;
    const int64_t which = p_state.range(0);
    const int64_t elements = which == 1   ? PRIMITIVES
                             : which == 2 ? LINES
                             : which == 3 ? BLITS
                                          : PRIMITIVES + LINES + BLITS;
    const auto part = [&bench, which]() {
        switch (which) {
        case 1:
            bench.primitives();
            break;
        case 2:
            bench.lines();
            break;
        case 3:
            bench.blits();
            break;
        default:
            bench.frame();
            break;
        }
    };
    part(); // warm the caches and the scratch buffers
    part();
    const size_t lists_before = bench.lists();
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) part();
    report(p_state, elements, alloc_counter::heap_allocations() - allocations_before,
           kit::command_count() - commands_before, int64_t(bench.lists()) - int64_t(lists_before));
}
BENCHMARK(BM_FxFrameWarm)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// Every span list built again: a fresh FxDraw per frame (its construction is outside the timing).
void BM_FxFrameCold(benchmark::State &p_state) {
    Bench bench;
    int64_t lists = 0;
    int64_t allocations = 0; // the frames' own, without the renewals
    const int64_t commands_before = kit::command_count();
    for (auto _ : p_state) {
        p_state.PauseTiming();
        bench.renew();
        p_state.ResumeTiming();
        const int64_t allocations_before = alloc_counter::heap_allocations();
        bench.frame();
        allocations += alloc_counter::heap_allocations() - allocations_before;
        lists += int64_t(bench.lists());
    }
    report(p_state, PRIMITIVES + LINES + BLITS, allocations, kit::command_count() - commands_before, lists);
}
BENCHMARK(BM_FxFrameCold)->Unit(benchmark::kMicrosecond);

// The floor: streaming the warm frame's multiline points once, offset by a centre, as every draw must. The
// point count is taken from one logged frame.
void BM_BaselineStreamFramePoints(benchmark::State &p_state) {
    Bench bench;
    kit::set_count_only(false);
    kit::clear_canvas_log(bench.ci);
    bench.frame();
    size_t points = 0;
    for (const kit::CanvasCmd &cmd : kit::canvas_log(bench.ci)) {
        if (cmd.name == "canvas_item_add_multiline") points += size_t(PackedVector2Array(cmd.args[0]).size());
    }
    kit::clear_canvas_log(bench.ci);
    kit::set_count_only(true);
    std::vector<Vector2> src(points, Vector2(3, 4));
    std::vector<Vector2> dst(points);
    for (auto _ : p_state) {
        const Vector2 offset(float(p_state.iterations() & 7), 1);
        for (size_t i = 0; i < points; i++) dst[i] = src[i] + offset;
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    p_state.counters["points/frame"] = double(points);
}
BENCHMARK(BM_BaselineStreamFramePoints)->Unit(benchmark::kMicrosecond);

} // namespace
