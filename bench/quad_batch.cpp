// QuadBatch per frame, with the server counting commands only.
//   - Effect frame: 300 effects, each 40 dithered spans (2 to 40 pixels wide) and 20 solid rects, flushed per
//     effect, as the effect painters draw. Argument: rows_px (0 spans as level-carrying quads, 1 as pixels).
//   - Painter frame: 300 effects drawn by one painter loop, a few hundred quads each (a disc of solid rows,
//     a dithered halo of level-carrying rows, scattered one-pixel sparks), flushed per effect.
//   - Textured flush: 100 000 pixel-exact textured quads in one flush.
// Baselines, the work a frame cannot avoid: writing the same number of instances (16 floats each) once into
// a reused buffer, at each benchmark's quad count; and the painter's own loop writing its instances
// straight into a buffer.
// Counters: quads per frame, canvas commands per batch, heap allocations per frame in steady state.

#include "draw/quad_batch.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>

#include <standin/texture.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace godot;
using oskel::QuadBatch;

namespace {

constexpr int EFFECTS = 300;
constexpr int SPANS = 40;
constexpr int RECTS = 20;
constexpr int TEXTURED = 100000;

struct Span {
    Rect2 rect;
    int32_t level;
};

// A canvas item and the server in count-only mode for the benchmark's lifetime.
struct Target {
    Variant node;
    RID ci;
    RenderingServer *rs;

    Target() {
        kit::library();
        kit::set_count_only(true);
        node = kit::make("Node2D");
        ci = Object::cast_to<CanvasItem>(static_cast<Object *>(node))->get_canvas_item();
        rs = RenderingServer::get_singleton();
    }
    ~Target() {
        kit::free(node);
        kit::set_count_only(false);
    }
};

// Spans and rects of one effect frame, laid out like ellipse rows: fixed, so every frame draws the same.
std::vector<Span> effect_spans() {
    std::vector<Span> spans;
    for (int e = 0; e < EFFECTS; e++) {
        const float cx = float((e * 37) % 600), cy = float((e * 53) % 400);
        for (int s = 0; s < SPANS; s++) {
            const float w = float(2 + (s * 7 + e) % 39);
            spans.push_back({Rect2(cx - w / 2, cy + float(s), w, 1), 1 + (s + e) % 15});
        }
    }
    return spans;
}

int64_t pixels_of(const Span &p_span) {
    int64_t n = 0;
    for (int i = 0; i < int(p_span.rect.size.x); i++) {
        n += oskel::bayer_covers(int64_t(p_span.rect.position.x) + i, int64_t(p_span.rect.position.y),
                                 p_span.level);
    }
    return n;
}

// Quads per effect frame: one per span, or one per covered pixel when spans are drawn as pixels.
int64_t effect_quads(int32_t p_rows_px) {
    int64_t quads = int64_t(EFFECTS) * RECTS;
    for (const Span &s : effect_spans()) quads += p_rows_px == 1 ? pixels_of(s) : 1;
    return quads;
}

void draw_effects(QuadBatch &p_batch, const Target &p_target, const std::vector<Span> &p_spans) {
    const Color glow(1, 0.7f, 0.2f, 0.8f), core(1, 1, 0.9f, 1);
    for (int e = 0; e < EFFECTS; e++) {
        const Span *spans = &p_spans[size_t(e) * SPANS];
        for (int s = 0; s < SPANS; s++)
            p_batch.dither_span(p_target.rs, p_target.ci, spans[s].rect, glow, spans[s].level);
        const Vector2 at = spans[0].rect.position;
        for (int r = 0; r < RECTS; r++) {
            p_batch.push_rect(p_target.rs, p_target.ci,
                              Rect2(at.x + float(r % 5) * 2, at.y + float(r / 5), 2, 1), core);
        }
        p_batch.flush(p_target.rs);
    }
}

// Runs p_frame once to create the pool and grow every allocation, then once per iteration in a new process
// frame, and reports the counters of the steady frames.
template <typename Frame>
void measure_frames(benchmark::State &p_state, int64_t p_quads, int64_t p_batches, Frame &&p_frame) {
    kit::advance_process_frames();
    p_frame();
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        kit::advance_process_frames();
        p_frame();
    }
    const double frames = double(p_state.iterations());
    p_state.counters["quads_per_frame"] = double(p_quads);
    p_state.counters["commands_per_batch"] =
        double(kit::command_count() - commands_before) / (frames * double(p_batches));
    p_state.counters["allocs_per_frame"] =
        double(alloc_counter::heap_allocations() - allocations_before) / frames;
    p_state.counters["ns_per_quad"] = benchmark::Counter(
        double(p_quads) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EffectFrame(benchmark::State &p_state) {
    Target target;
    QuadBatch::rows_px = int32_t(p_state.range(0));
    const std::vector<Span> spans = effect_spans();
    QuadBatch batch;
    measure_frames(p_state, effect_quads(QuadBatch::rows_px), EFFECTS,
                   [&] { draw_effects(batch, target, spans); });
    QuadBatch::rows_px = 0;
}
BENCHMARK(BM_EffectFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TexturedFlush(benchmark::State &p_state) {
    Target target;
    const Ref<Texture2D> atlas = standin::make_texture(2048, 2048);
    const RID tex = atlas->get_rid();
    std::vector<Rect2> dst(TEXTURED);
    std::vector<Rect2> src(TEXTURED);
    for (int i = 0; i < TEXTURED; i++) {
        dst[size_t(i)] = Rect2(float(i % 640), float((i / 640) % 360), 16, 16);
        src[size_t(i)] = Rect2(float((i * 16) % 2048), float((i / 128) % 128 * 16), 16, 16);
    }
    const Color white(1, 1, 1, 1);
    QuadBatch batch;
    measure_frames(p_state, TEXTURED, 1, [&] {
        for (int i = 0; i < TEXTURED; i++)
            batch.push_quad(target.rs, target.ci, tex, dst[size_t(i)], src[size_t(i)], 0, white);
        batch.flush(target.rs);
    });
}
BENCHMARK(BM_TexturedFlush)->Unit(benchmark::kMicrosecond);

// The painter of the painter frame, drawing effect p_e into any sink with rect(rect, col) and
// span(rect, col, level): a disc of solid rows, a halo of dithered rows around it and sparks scattered by a
// hash of the effect and spark index, as the effect painters draw.
template <typename Sink>
void paint_effect(Sink &p_sink, int p_e) {
    constexpr int SPARKS = 200;
    const float cx = float((p_e * 37) % 600), cy = float((p_e * 53) % 400);
    const int r = 8 + p_e % 7;
    const Color core(1, 0.95f, 0.8f, 1), halo(1, 0.6f, 0.2f, 0.7f), spark(1, 1, 0.6f, 1);
    for (int row = -r - 6; row < r + 6; row++) {
        const float y = cy + float(row);
        const float hw = std::sqrt(float((r + 6) * (r + 6) - row * row));
        p_sink.span(Rect2(cx - hw, y, 2 * hw, 1), halo, 1 + (row + r + 6) % 14);
        if (row >= -r && row < r) {
            const float w = std::sqrt(float(r * r - row * row));
            p_sink.rect(Rect2(cx - w, y, 2 * w, 1), core);
        }
    }
    for (int k = 0; k < SPARKS; k++) {
        const uint32_t h = uint32_t(p_e * 7919 + k) * 2654435761u;
        p_sink.rect(Rect2(cx + float(int(h >> 24) - 128) * 0.25f,
                          cy + float(int((h >> 16) & 255) - 128) * 0.25f, 1, 1),
                    spark);
    }
}

struct BatchSink {
    QuadBatch &batch;
    const Target &target;
    void rect(const Rect2 &p_rect, const Color &p_col) {
        batch.push_rect(target.rs, target.ci, p_rect, p_col);
    }
    void span(const Rect2 &p_rect, const Color &p_col, int32_t p_level) {
        batch.dither_span(target.rs, target.ci, p_rect, p_col, p_level);
    }
};

// Writes each quad's instance as a flush would, without bounds, pools or a server: the floor of the painter.
struct BufferSink {
    float *w;
    int64_t quads = 0;
    void rect(const Rect2 &p_rect, const Color &p_col) { put(p_rect, p_col, 0); }
    void span(const Rect2 &p_rect, const Color &p_col, int32_t p_level) {
        put(p_rect, p_col, float(p_level));
    }
    void put(const Rect2 &p_rect, const Color &p_col, float p_level) {
        w[0] = p_rect.size.x, w[1] = 0, w[2] = 0, w[3] = p_rect.position.x;
        w[4] = 0, w[5] = p_rect.size.y, w[6] = 0, w[7] = p_rect.position.y;
        w[8] = p_col.r, w[9] = p_col.g, w[10] = p_col.b, w[11] = p_col.a;
        w[12] = p_level, w[13] = 0, w[14] = 0, w[15] = p_level > 0 ? p_rect.size.x : 0;
        w += 16;
        quads++;
    }
};

int64_t painter_quads() {
    struct Counter {
        int64_t n = 0;
        void rect(const Rect2 &, const Color &) { n++; }
        void span(const Rect2 &, const Color &, int32_t) { n++; }
    } counter;
    for (int e = 0; e < EFFECTS; e++) paint_effect(counter, e);
    return counter.n;
}

void BM_PainterFrame(benchmark::State &p_state) {
    Target target;
    QuadBatch batch;
    BatchSink sink{batch, target};
    measure_frames(p_state, painter_quads(), EFFECTS, [&] {
        for (int e = 0; e < EFFECTS; e++) {
            paint_effect(sink, e);
            batch.flush(target.rs);
        }
    });
}
BENCHMARK(BM_PainterFrame)->Unit(benchmark::kMicrosecond);

void BM_BaselinePainterWrite(benchmark::State &p_state) {
    const int64_t quads = painter_quads();
    std::vector<float> buffer(size_t(quads) * 16);
    for (auto _ : p_state) {
        BufferSink sink{buffer.data()};
        for (int e = 0; e < EFFECTS; e++) paint_effect(sink, e);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    p_state.counters["ns_per_quad"] =
        benchmark::Counter(double(quads) * double(p_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselinePainterWrite)->Unit(benchmark::kMicrosecond);

// Writing 16 floats per quad into a buffer that is already large enough: the floor of any flush. Argument:
// the quad count, one per benchmark above.
void BM_BaselineWriteInstances(benchmark::State &p_state) {
    const int64_t quads = p_state.range(0);
    std::vector<float> buffer(size_t(quads) * 16);
    for (auto _ : p_state) {
        float *w = buffer.data();
        for (int64_t i = 0; i < quads; i++, w += 16) {
            const float x = float(i % 640), y = float((i / 640) % 360);
            w[0] = 16, w[1] = 0, w[2] = 0, w[3] = x, w[4] = 0, w[5] = 16, w[6] = 0, w[7] = y;
            w[8] = 1, w[9] = 1, w[10] = 1, w[11] = 1, w[12] = x - 2048, w[13] = y - 2048, w[14] = 16,
            w[15] = 16;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    p_state.counters["ns_per_quad"] =
        benchmark::Counter(double(quads) * double(p_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineWriteInstances)
    ->ArgName("quads")
    ->Arg(effect_quads(0))
    ->Arg(effect_quads(1))
    ->Arg(painter_quads())
    ->Arg(TEXTURED)
    ->Unit(benchmark::kMicrosecond);

} // namespace
