// The heaviest styled painters called natively at R 120, per call and layer: each iteration draws the
// painter at 16 moments spread over its timeline into one batch and flushes it, as a layer pass would.
// Beside each, the replay of the same calls' captured quads through a QuadBatch. The server only counts.
//
// The heavy cases: style 37 with its 16 jets, held 2 s; style 20 with four orbiting bodies; style 3 with 12
// spears in a full ring; style 38 with eight tendrils.

#include "reactions/styled/style_context.hpp"
#include "reactions/styled/style_sets.hpp"

#include "draw/quad_batch.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

constexpr int MOMENTS = 16;

struct HeavyCase {
    int32_t style;
    StylePainter paint;
    double window;   // the moments run over 0 .. window seconds of the painter's own clock
    bool on_elapsed; // the clock is elapsed (else the strike age, the strike 0.5 s after the start)
    double interval, spread, param, life;
};

constexpr HeavyCase HEAVY[] = {
    {37, paint_style_37, 2.8, true, 0, 2, 1, 3},
    {20, paint_style_20, 3.0, true, 4, 0, 0, 3},
    {3, paint_style_3, 1.7, false, 12, 6.2832, 0, 3},
    {38, paint_style_38, 1.5, false, 8, 0, 0, 3},
};

const HeavyCase &heavy_case(int64_t p_style) {
    for (const HeavyCase &c : HEAVY)
        if (c.style == p_style) return c;
    return HEAVY[0];
}

struct PainterScene {
    Variant node;
    RID canvas;
    QuadBatch batch;
    EffectSurface surface;
    std::array<StyleDrawContext, MOMENTS> moments;
    StylePainter paint;

    PainterScene(const HeavyCase &p_case, int32_t p_layer) : paint(p_case.paint) {
        kit::library();
        node = kit::make("Node2D");
        canvas = Object::cast_to<CanvasItem>(static_cast<Object *>(node))->get_canvas_item();
        surface = {RenderingServer::get_singleton(), canvas, &batch};
        for (int m = 0; m < MOMENTS; ++m) {
            StyleDrawContext &s = moments[size_t(m)];
            const double at = p_case.window * (m + 0.5) / MOMENTS;
            s.surface = &surface;
            s.ramp_a = style_palettes() + p_case.style;
            s.ramp_b = s.ramp_a->colours + 4;
            s.strike_delay = p_case.on_elapsed ? 0 : 0.5;
            s.elapsed = at + s.strike_delay;
            s.strike_age = at;
            s.life = p_case.life;
            s.radius = 120;
            s.strike_interval = p_case.interval;
            s.spread = p_case.spread;
            s.param = p_case.param;
            s.base_angle = 0.3 * m;
            s.seed = uint32_t(1000 + m);
            s.layer = p_layer;
            s.anchor = Vector2(480.5f, 320.5f);
        }
    }
    ~PainterScene() { kit::free(node); }
    void draw() {
        for (const StyleDrawContext &s : moments) paint(s);
        batch.flush(surface.rs);
    }
};

// Arguments: style, layer.
void BM_StyledPainter(benchmark::State &p_state) {
    PainterScene scene(heavy_case(p_state.range(0)), int32_t(p_state.range(1)));
    kit::advance_process_frames();
    kit::clear_canvas_log(scene.canvas);
    scene.draw();
    const size_t quads = kit::flat_quads(scene.canvas).size();
    kit::set_count_only(true);
    for (auto _ : p_state) {
        kit::advance_process_frames();
        scene.draw();
    }
    kit::set_count_only(false);
    p_state.counters["quads_per_call"] = double(quads) / MOMENTS;
    p_state.counters["ns_per_call"] = benchmark::Counter(
        double(p_state.iterations()) * MOMENTS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Baseline_StyledPainter_Replay(benchmark::State &p_state) {
    PainterScene scene(heavy_case(p_state.range(0)), int32_t(p_state.range(1)));
    kit::advance_process_frames();
    kit::clear_canvas_log(scene.canvas);
    scene.draw();
    const std::vector<kit::FlatQuad> quads = kit::flat_quads(scene.canvas);
    RenderingServer *rs = scene.surface.rs;
    kit::set_count_only(true);
    for (auto _ : p_state) {
        kit::advance_process_frames();
        for (const kit::FlatQuad &q : quads) {
            if (q.level > 0) {
                scene.batch.dither_span(rs, scene.canvas, q.rect, q.color, q.level);
            } else {
                scene.batch.push_rect(rs, scene.canvas, q.rect, q.color);
            }
        }
        scene.batch.flush(rs);
    }
    kit::set_count_only(false);
    p_state.counters["quads_per_call"] = double(quads.size()) / MOMENTS;
    p_state.counters["ns_per_call"] = benchmark::Counter(
        double(p_state.iterations()) * MOMENTS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void heavy_args(benchmark::internal::Benchmark *p_bench) {
    for (const HeavyCase &c : HEAVY)
        for (int layer = 0; layer < 3; ++layer) p_bench->Args({c.style, layer});
}
BENCHMARK(BM_StyledPainter)->Apply(heavy_args);
BENCHMARK(BM_Baseline_StyledPainter_Replay)->Apply(heavy_args);

} // namespace
