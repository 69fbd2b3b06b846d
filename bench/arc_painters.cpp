// The two painters whose arcs test the angle of every pixel they cover, at R 120: the sweeping slash
// (kind 48, 16 trail segments and 7 cores on top, 16 dithered shadow segments on the ground, after its
// sweep of 2.6 rad) and the fan-shaped wave (kind 49, three dithered arcs and the bright edge on the
// ground, its columns on top), each called natively for one layer and flushed, beside pushing the very
// quads it emits (captured once) through the same QuadBatch.
// Counters: ns per arc pixel (the pixels of every arc call's whole annulus, which an arc would test one by
// one if it did not first clip them to the box of its sector; quads included), quads per call, heap
// allocations per call.

#include "reactions/painters_40_52.hpp"

#include "draw/quad_batch.hpp"
#include "reactions/effect_context.hpp"
#include "reactions/res_effect.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

constexpr double PI = 3.141592653589793;
constexpr double R = 120;
constexpr double TIME = 0.5; // both are at full size and fading a little

// The pixels of the rows an elliptic ring of outer radii rx, ry and the given thickness covers, about.
double annulus_pixels(double p_rx, double p_ry, double p_thickness) {
    const double rxi = std::max(p_rx - p_thickness, 0.0),
                 ryi = std::max(p_ry - p_thickness * p_ry / p_rx, 0.0);
    return PI * (p_rx * p_ry - rxi * ryi);
}

// The pixels of the annuli of a layer's arcs, from the figures' sizes: the slash's segment i has radius
// (0.95 - 0.08 i / 16) R and thickness 20 (1 - 0.6 i / 16), squashed 0.55 on top (the first 7 with a core
// 0.35 as thick) and 0.62 on the ground at half the thickness; the wave's arcs are R, R - 11 and R - 22,
// 3, 2 and 2 px thick, with the edge 3 px inside the first.
double annulus_pixel_count(int p_kind, int p_layer) {
    double n = 0;
    if (p_kind == 48) {
        for (int i = 0; i < 16; ++i) {
            const double q = (0.95 - 0.08 * i / 16) * R, w = 20 * (1 - 0.6 * i / 16);
            if (p_layer == 0) {
                n += annulus_pixels(q, 0.62 * q, 0.5 * w);
            } else {
                n += annulus_pixels(q, 0.55 * q, w) + (i < 7 ? annulus_pixels(q, 0.55 * q, 0.35 * w) : 0);
            }
        }
    } else if (p_layer == 0) {
        n = annulus_pixels(R, 0.62 * R, 3) + annulus_pixels(R - 11, 0.62 * (R - 11), 2) +
            annulus_pixels(R - 22, 0.62 * (R - 22), 2) + annulus_pixels(R - 3, 0.62 * (R - 3), 1);
    }
    return n;
}

struct Scene {
    Variant node;
    QuadBatch batch;
    EffectSurface surface;
    ResEffect record;
    EffectPalette palette;
    EffectDrawContext ctx;
    std::vector<kit::FlatQuad> rects;

    Scene(int p_kind, int p_layer) {
        kit::library();
        node = kit::make("Node2D");
        surface = {RenderingServer::get_singleton(),
                   Object::cast_to<CanvasItem>(static_cast<Object *>(node))->get_canvas_item(), &batch};
        record.kind = p_kind;
        record.radius = R;
        record.life = 3;
        record.seed = 77;
        record.base_angle = p_kind == 48 ? -2.4 : 0.4;
        record.spread = 2.6;
        for (int k = 0; k < 4; ++k) palette.colors[k] = Color(0.2f * float(k), 0.3f, 0.5f, 1);
        ctx.surface = &surface;
        ctx.record = &record;
        ctx.anchor = Vector2(400, 300);
        ctx.elapsed = TIME;
        ctx.layer = p_layer;
        ctx.palette = &palette;
        kit::advance_process_frames();
        paint();
        rects = kit::flat_quads(surface.canvas);
        kit::set_count_only(true);
    }
    ~Scene() {
        kit::set_count_only(false);
        kit::free(node);
    }
    void paint() {
        (record.kind == 48 ? paint_kind_48 : paint_kind_49)(ctx);
        batch.flush(surface.rs);
    }
};

void count(benchmark::State &p_state, const Scene &p_scene, int64_t p_allocations) {
    const double pixels = annulus_pixel_count(int(p_state.range(0)), int(p_state.range(1)));
    p_state.counters["quads"] = double(p_scene.rects.size());
    p_state.counters["annulus_pixels"] = pixels;
    if (pixels > 0) {
        p_state.counters["ns_per_arc_pixel"] = benchmark::Counter(
            double(p_state.iterations()) * pixels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    p_state.counters["allocs_per_call"] = double(p_allocations) / double(p_state.iterations());
}

// Arguments: kind and layer.
void BM_ArcPainter(benchmark::State &p_state) {
    Scene scene(int(p_state.range(0)), int(p_state.range(1)));
    int64_t allocations = 0;
    for (auto _ : p_state) {
        kit::advance_process_frames();
        const int64_t before = alloc_counter::heap_allocations();
        scene.paint();
        allocations += alloc_counter::heap_allocations() - before;
    }
    count(p_state, scene, allocations);
}

void BM_Baseline_ArcPainter_PushQuads(benchmark::State &p_state) {
    Scene scene(int(p_state.range(0)), int(p_state.range(1)));
    for (auto _ : p_state) {
        kit::advance_process_frames();
        for (const kit::FlatQuad &q : scene.rects) {
            if (q.level > 0) {
                scene.batch.dither_span(scene.surface.rs, scene.surface.canvas, q.rect, q.color, q.level);
            } else {
                scene.batch.push_rect(scene.surface.rs, scene.surface.canvas, q.rect, q.color);
            }
        }
        scene.batch.flush(scene.surface.rs);
    }
    count(p_state, scene, 0);
}

void arc_args(benchmark::internal::Benchmark *p_bench) {
    for (int kind : {48, 49})
        for (int layer : {0, 1}) p_bench->Args({kind, layer});
}
BENCHMARK(BM_ArcPainter)->Apply(arc_args);
BENCHMARK(BM_Baseline_ArcPainter_PushQuads)->Apply(arc_args);

} // namespace
