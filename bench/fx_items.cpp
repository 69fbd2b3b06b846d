// FxItems per frame, natives called directly, with the server counting commands only. The scene: 300 items
// at spread ages (75 decals, 60 puffs, 60 glows half on the ground, 45 arcs, 30 rings, 15 beams, 15 streaks)
// and 500 or 2 000 motes of sizes 1-6, a fifth with trails, the FIFO at its cap.
//
//   - Frame: step, then the four layers. Step: step alone. Baseline: streaming the items and motes once.
//   - Motes: draw_top with every item kind skipped. Baseline: writing the same quad instances once.
//   - Items: the four layers, motes skipped, with an FxDraw whose atlas is empty, so only the painters count.
//   - Replay: the items' output captured by a DrawRec, replayed; the painters' reference.
// Counters: ns per item or mote, quads per canvas command (one multimesh plus the trail lines), heap
// allocations per frame.

#include "effects/fx_items.hpp"

#include "alloc_counter.hpp"
#include "quad_baseline.hpp"
#include "scene_rng.hpp"

#include "draw/draw_rec.hpp"
#include "draw/fx_draw.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace godot;
using oskel::FxItems;

namespace {

constexpr double DT = 1.0 / 60;
constexpr int64_t ITEMS = 300;
// Items live 2 s and are added over 1.5 s, so none expires within REFILL_FRAMES.
constexpr int64_t REFILL_FRAMES = 25;

PackedInt32Array ints(std::initializer_list<int32_t> p_values) {
    PackedInt32Array out;
    for (int32_t v : p_values) out.push_back(v);
    return out;
}

struct Bench {
    Variant fx_ref;
    Variant items_ref;
    FxItems *items = nullptr;
    Variant node;
    Object *ci = nullptr;
    int64_t motes = 0;
    int64_t frames = 0;

    Bench(int64_t p_motes, bool p_atlas) {
        kit::library();
        kit::set_count_only(true);
        fx_ref = kit::make("FxDraw");
        if (p_atlas) {
            Dictionary meta;
            float x = 0;
            auto add = [&](const char *p_name, float p_w, float p_h, int p_count) {
                Array e;
                for (double v : {double(x), 0.0, double(p_w), double(p_h), double(p_count), 0.0,
                                 double(p_count), double(p_h)})
                    e.push_back(v);
                meta[String(p_name)] = e;
                x += p_w * float(p_count) + 2;
            };
            for (const char *n : {"ring_8", "ring_16", "ring_32"}) add(n, 32, 22, 4);
            for (const char *n : {"glow_8", "glow_16", "glow_32"}) add(n, 32, 32, 6);
            for (const char *n : {"star_8", "star_16", "starx_8", "starx_16"}) add(n, 12, 12, 3);
            add("smear", 34, 12, 4), add("smear_s", 18, 8, 4), add("tracer", 16, 4, 1);
            add("pillar_body", 16, 16, 3), add("pillar_base", 12, 6, 2);
            add("billow_s", 6, 6, 5), add("billow_m", 10, 10, 5), add("billow_l", 16, 16, 5);
            add("mk_scorch", 16, 8, 1);
            kit::call(fx_ref, "setup", meta, RID(), ints({8, 16, 32}), ints({8, 16, 32}), ints({8, 16}),
                      PackedInt32Array(), PackedInt32Array());
        }
        oskel::FxDraw::clock = 0;
        items_ref = kit::make("FxItems");
        items = Object::cast_to<FxItems>(static_cast<Object *>(items_ref));
        items->setup(static_cast<Object *>(fx_ref));
        node = kit::make("Node2D");
        ci = static_cast<Object *>(node);
        motes = p_motes;
        fill();
    }
    ~Bench() {
        items_ref = Variant();
        fx_ref = Variant();
        kit::free(node);
        kit::set_count_only(false);
    }

    void fill() {
        Rng rng;
        items->clear();
        const Color col(1, 0.6f, 0.2f, 1), core(1, 1, 0.8f, 1);
        for (int64_t i = 0; i < ITEMS; i++) {
            const Vector2 p(rng.range(40, 920), rng.range(40, 600));
            const int64_t k =
                i % 20; // 0-4 decals, 5-8 puffs, 9-12 glows, 13-15 arcs, 16-17 rings, 18 beams, 19 streaks
            if (k < 5) {
                items->add_decal(i, p, 10, 2, col, 0.5);
            } else if (k < 9) {
                items->add_puff(i, p, 6, col, 2, Vector2(8, -6), 2);
            } else if (k < 13) {
                items->add_glow(i, p, 8 + double(i % 30), col, 2, 0.6, 1.4, i % 2 == 0, 0.1);
            } else if (k < 16) {
                items->add_arc(i, p, -2, 0.5, 20, 4, col, core, 0.6, 2, 0.3, 3, 0.8);
            } else if (k < 18) {
                items->add_ring(i, p, 4, 24, 2, 5 + double(i % 3), col, core, 0.6, 0, 2);
            } else if (k < 19) {
                items->add_beam(i, p, 40, 6, 2, col, core, 0.1);
            } else {
                items->add_streak(i, p, p + Vector2(40, -10), 2, 2, col, core, 0.3);
            }
            // Spread the ages over 1.5 s.
            if (i % 30 == 29) items->step(0.15);
        }
        for (int64_t i = 0; i < motes; i++) {
            const Vector2 p(rng.range(40, 920), rng.range(40, 600));
            const Vector2 v(rng.range(-30, 30), rng.range(-30, 30));
            items->add_mote(p, v, 1e9 * (1 + rng.unit()), 1 + double(i % 6), col, core, 0.1, 0,
                            i % 5 == 0 ? 0.3 : 0, motes);
        }
    }
    void refill_now_and_then(benchmark::State &p_state) {
        if (++frames % REFILL_FRAMES != 0) return;
        p_state.PauseTiming();
        fill();
        p_state.ResumeTiming();
    }
    void layers(int64_t p_skip) {
        kit::advance_process_frames();
        items->draw_lit(ci, 0, ITEMS);
        items->draw_smoke(ci, 0, ITEMS);
        items->draw_ground(ci, 0.5);
        items->draw_top(ci, 0.5, p_skip);
    }
};

void report(benchmark::State &p_state, int64_t p_elements, const char *p_per, int64_t p_allocations) {
    const double frames = double(p_state.iterations());
    p_state.counters[p_per] = benchmark::Counter(double(p_elements) * frames,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
}

void BM_Frame(benchmark::State &p_state) {
    Bench bench(p_state.range(0), true);
    bench.items->step(DT);
    bench.layers(0);
    const int64_t before = alloc_counter::heap_allocations();
    int64_t refill = 0;
    for (auto _ : p_state) {
        bench.items->step(DT);
        bench.layers(0);
        const int64_t b = alloc_counter::heap_allocations();
        bench.refill_now_and_then(p_state);
        refill += alloc_counter::heap_allocations() - b;
    }
    report(p_state, ITEMS + p_state.range(0), "ns/element",
           alloc_counter::heap_allocations() - before - refill);
}
BENCHMARK(BM_Frame)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Step(benchmark::State &p_state) {
    Bench bench(p_state.range(0), true);
    bench.items->step(DT);
    for (auto _ : p_state) {
        bench.items->step(DT);
        bench.refill_now_and_then(p_state);
    }
    report(p_state, ITEMS + p_state.range(0), "ns/element", 0);
}
BENCHMARK(BM_Step)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Reads and writes the items' and motes' bytes once.
void BM_BaselineStream(benchmark::State &p_state) {
    Bench bench(p_state.range(0), true);
    const std::vector<oskel::FxItem> &items = bench.items->all_items();
    const std::vector<oskel::Mote> &motes = bench.items->all_motes();
    std::vector<oskel::FxItem> item_copy(items.size());
    std::vector<oskel::Mote> mote_copy(motes.size());
    for (auto _ : p_state) {
        std::memcpy(static_cast<void *>(item_copy.data()), items.data(),
                    items.size() * sizeof(oskel::FxItem));
        std::memcpy(static_cast<void *>(mote_copy.data()), motes.data(), motes.size() * sizeof(oskel::Mote));
        benchmark::DoNotOptimize(item_copy.data());
        benchmark::DoNotOptimize(mote_copy.data());
        benchmark::ClobberMemory();
    }
    report(p_state, ITEMS + p_state.range(0), "ns/element", 0);
}
BENCHMARK(BM_BaselineStream)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The commands a layer pass makes, captured by a DrawRec (quads then arrive one by one).
size_t captured(Bench &p_bench, int64_t p_skip, oskel::DrawRec **r_rec, Variant &r_rec_ref) {
    r_rec_ref = kit::make("DrawRec");
    *r_rec = Object::cast_to<oskel::DrawRec>(static_cast<Object *>(r_rec_ref));
    (*r_rec)->begin(0);
    p_bench.layers(p_skip);
    (*r_rec)->end();
    return (*r_rec)->slot(0)->cmds.size();
}

void BM_Motes(benchmark::State &p_state) {
    Bench bench(p_state.range(0), true);
    bench.layers(31);
    const int64_t commands = kit::command_count();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        kit::advance_process_frames();
        bench.items->draw_top(bench.ci, 0.5, 31);
    }
    const double frames = double(p_state.iterations());
    report(p_state, p_state.range(0), "ns/mote", alloc_counter::heap_allocations() - before);
    const double cmds = double(kit::command_count() - commands) / frames;
    oskel::DrawRec *rec = nullptr;
    Variant rec_ref;
    const double quads = double(captured(bench, 31, &rec, rec_ref));
    p_state.counters["quads"] = quads;
    p_state.counters["quads/cmd"] = quads / cmds;
}
BENCHMARK(BM_Motes)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Writing as many quad instances as the motes push, 16 floats each, into a reused buffer.
void BM_BaselineWriteQuads(benchmark::State &p_state) {
    int64_t quads = 0;
    {
        Bench bench(p_state.range(0), true);
        oskel::DrawRec *rec = nullptr;
        Variant rec_ref;
        quads = int64_t(captured(bench, 31, &rec, rec_ref));
    }
    std::vector<float> buffer(size_t(quads) * 16);
    for (auto _ : p_state) write_quad_instances(buffer, quads);
    report(p_state, p_state.range(0), "ns/mote", 0);
}
BENCHMARK(BM_BaselineWriteQuads)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The item painters alone: the atlas is empty, so every sprite routine returns at once.
void BM_ItemsEmptyAtlas(benchmark::State &p_state) {
    Bench bench(0, false);
    bench.layers(128);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) bench.layers(128);
    report(p_state, ITEMS, "ns/item", alloc_counter::heap_allocations() - before);
}
BENCHMARK(BM_ItemsEmptyAtlas)->Unit(benchmark::kMicrosecond);

// The items' painters with the atlas, against replaying the same captured commands.
void BM_Items(benchmark::State &p_state) {
    Bench bench(0, true);
    bench.layers(128);
    for (auto _ : p_state) bench.layers(128);
    report(p_state, ITEMS, "ns/item", 0);
}
BENCHMARK(BM_Items)->Unit(benchmark::kMicrosecond);

void BM_BaselineReplayItems(benchmark::State &p_state) {
    Bench bench(0, true);
    oskel::DrawRec *rec = nullptr;
    Variant rec_ref;
    p_state.counters["cmds"] = double(captured(bench, 128, &rec, rec_ref));
    for (auto _ : p_state) benchmark::DoNotOptimize(rec->emit(0, bench.ci, 1.0));
    report(p_state, ITEMS, "ns/item", 0);
}
BENCHMARK(BM_BaselineReplayItems)->Unit(benchmark::kMicrosecond);

} // namespace
