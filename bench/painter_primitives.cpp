// The raster primitives of the effect painters, each beside pushing the very rects it emits (captured
// once) through the same QuadBatch, so the figure reads as the primitive's own cost over the batch's:
//   - fill_ellipse at R 120 by 74.4, solid and at dither level 8;
//   - the closed ring at R 120, 6 px thick;
//   - an arc of the ring, 20 px thick over half a turn, every pixel tested by angle;
//   - a 200 px line at a shallow slope;
//   - the closed ring at a named level (10), rx 120;
//   - an open sweep ring over 0.7 of a turn, dithered at opacity 0.6, one angle test per pixel;
//   - a full crack of seven segments, 120 px long, with both twigs;
//   - a 60 px ribbon of beads 6 to 3 px wide;
//   - a comet trail of head radius 4;
//   - a rune circle of radius 60 with eight runes.
// Counters: quads per call, time per covered pixel, heap allocations per call in steady state.

#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include "draw/quad_batch.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>

#include <benchmark/benchmark.h>

#include <vector>

using namespace godot;
using namespace oskel;

namespace {

constexpr double PI = 3.141592653589793;
const Color COL(0.8f, 0.4f, 0.2f, 0.9f);
const Vector2 CENTRE(400.5f, 300.25f);

enum Shape {
    ELLIPSE_SOLID,
    ELLIPSE_LEVEL_8,
    RING,
    ARC,
    LINE,
    RING_LEVEL,
    SWEEP,
    CRACK,
    RIBBON,
    COMET,
    RUNE_CIRCLE
};

const Color RAMP[4] = {Color(0.1f, 0.1f, 0.1f, 1), Color(0.3f, 0.2f, 0.1f, 1), Color(0.6f, 0.4f, 0.2f, 1),
                       Color(0.9f, 0.8f, 0.6f, 1)};

CrackShape full_crack() {
    CrackShape c;
    c.start = CENTRE;
    c.angle = 0.4;
    c.length = 120;
    c.growth = 1;
    return c;
}

void draw_shape(const EffectSurface &p_surface, int p_shape) {
    switch (p_shape) {
    case ELLIPSE_SOLID:
        fill_ellipse(p_surface, COL, CENTRE, 120, 74.4, 1);
        break;
    case ELLIPSE_LEVEL_8:
        fill_ellipse(p_surface, COL, CENTRE, 120, 74.4, 0.5);
        break;
    case RING:
        draw_ellipse_ring(p_surface, COL, CENTRE, 120, 74.4, 6, 1);
        break;
    case ARC:
        draw_arc_ring(p_surface, COL, CENTRE, 120, 74.4, 20, -0.3, PI - 0.3);
        break;
    case LINE:
        draw_pixel_line(p_surface, COL, CENTRE, CENTRE + Vector2(200, 37));
        break;
    case RING_LEVEL:
        draw_ring_level(p_surface, COL, CENTRE, 120, 74.4, 2, 10);
        break;
    case SWEEP:
        draw_sweep_ring_dithered(p_surface, COL, CENTRE, 120, 74.4, 6, 0.6, 0.7 * 2 * PI);
        break;
    case CRACK:
        draw_crack(p_surface, 7, 3, RAMP, full_crack(), 0.9);
        break;
    case RIBBON:
        draw_wavy_ribbon(p_surface, RAMP, CENTRE, 0.6, 60, 6, 3, 1.3, 0.9);
        break;
    case COMET:
        draw_comet_trail(p_surface, RAMP, CENTRE, 2.2, 4, 0.9);
        break;
    default:
        draw_rune_circle(p_surface, 8, RAMP, 3, CENTRE, 60, 0.25, 0.9, 2);
        break;
    }
}

// A canvas item, a batch, and the shape's rects drawn once with the log on.
struct Scene {
    Variant node;
    QuadBatch batch;
    EffectSurface surface;
    std::vector<kit::FlatQuad> rects;
    double pixels = 0; // covered by the rects, dithered spans counted whole

    explicit Scene(int p_shape) {
        kit::library();
        node = kit::make("Node2D");
        surface = {RenderingServer::get_singleton(),
                   Object::cast_to<CanvasItem>(static_cast<Object *>(node))->get_canvas_item(), &batch};
        kit::advance_process_frames();
        draw_shape(surface, p_shape);
        batch.flush(surface.rs);
        rects = kit::flat_quads(surface.canvas);
        for (const kit::FlatQuad &q : rects) pixels += double(q.rect.size.x) * double(q.rect.size.y);
        kit::set_count_only(true);
    }
    ~Scene() {
        kit::set_count_only(false);
        kit::free(node);
    }
};

void BM_Primitive(benchmark::State &p_state) {
    Scene scene(int(p_state.range(0)));
    int64_t calls = 0, allocations = 0;
    for (auto _ : p_state) {
        kit::advance_process_frames();
        const int64_t before = alloc_counter::heap_allocations();
        draw_shape(scene.surface, int(p_state.range(0)));
        scene.batch.flush(scene.surface.rs);
        allocations += alloc_counter::heap_allocations() - before;
        ++calls;
    }
    p_state.counters["quads"] = double(scene.rects.size());
    p_state.counters["per_pixel"] = benchmark::Counter(
        scene.pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    p_state.counters["allocs_per_call"] = double(allocations) / double(calls);
}

void BM_Baseline_Primitive_PushRects(benchmark::State &p_state) {
    Scene scene(int(p_state.range(0)));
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
    p_state.counters["quads"] = double(scene.rects.size());
}

// Each shape beside its baseline.
BENCHMARK(BM_Primitive)->Arg(ELLIPSE_SOLID);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(ELLIPSE_SOLID);
BENCHMARK(BM_Primitive)->Arg(ELLIPSE_LEVEL_8);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(ELLIPSE_LEVEL_8);
BENCHMARK(BM_Primitive)->Arg(RING);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(RING);
BENCHMARK(BM_Primitive)->Arg(ARC);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(ARC);
BENCHMARK(BM_Primitive)->Arg(LINE);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(LINE);
BENCHMARK(BM_Primitive)->Arg(RING_LEVEL);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(RING_LEVEL);
BENCHMARK(BM_Primitive)->Arg(SWEEP);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(SWEEP);
BENCHMARK(BM_Primitive)->Arg(CRACK);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(CRACK);
BENCHMARK(BM_Primitive)->Arg(RIBBON);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(RIBBON);
BENCHMARK(BM_Primitive)->Arg(COMET);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(COMET);
BENCHMARK(BM_Primitive)->Arg(RUNE_CIRCLE);
BENCHMARK(BM_Baseline_Primitive_PushRects)->Arg(RUNE_CIRCLE);

} // namespace
