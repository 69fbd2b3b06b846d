// UiMeshN per frame: a busy interface layer (1500 rects, 300 lines, 40 circles) collected and flushed as one
// triangle array. Baseline: streaming the same vertex, colour and index bytes once into fresh packed arrays,
// the copy that flush hands to the engine and cannot avoid.

#include "draw/ui_mesh.hpp"

#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace godot;

namespace {

constexpr int RECTS = 1500, LINES = 300, CIRCLES = 40, CIRCLE_SEGMENTS = 48;
constexpr int OUTLINES = RECTS / 4; // every fourth rect, four bands each
constexpr int QUADS = RECTS - OUTLINES + OUTLINES * 4 + LINES;
constexpr size_t VERTICES = QUADS * 4 + CIRCLES * (CIRCLE_SEGMENTS + 1);
constexpr size_t INDICES = QUADS * 6 + CIRCLES * CIRCLE_SEGMENTS * 3;

void draw_layer(oskel::UiMeshN &p_mesh) {
    const Color panel(0.1f, 0.1f, 0.15f, 0.8f), bar(0.9f, 0.2f, 0.2f, 1), frame(1, 0.85f, 0.3f, 1);
    for (int i = 0; i < RECTS; i++) {
        const float x = float(i % 50) * 12, y = float(i / 50) * 10;
        // Outlined slots between filled panels and bars.
        if (i % 4 == 3) {
            p_mesh.draw_rect(Rect2(x, y, 11, 9), frame, false, 1.0);
        } else {
            p_mesh.draw_rect(Rect2(x, y, 11, 9), i % 2 ? panel : bar, true, -1.0);
        }
    }
    for (int i = 0; i < LINES; i++) {
        p_mesh.draw_line(Vector2(float(i), 5), Vector2(float(i) + 30, 40), frame, 2.0);
    }
    for (int i = 0; i < CIRCLES; i++)
        p_mesh.draw_circle(Vector2(float(i) * 15, 300), 6.0, bar, CIRCLE_SEGMENTS);
}

void BM_UiMeshLayerFlush(benchmark::State &p_state) {
    kit::library();
    kit::set_count_only(true);
    Ref<oskel::UiMeshN> mesh;
    mesh.instantiate();
    Node2D *item = memnew(Node2D);
    // One warm-up frame grows the arrays; later frames reuse their storage.
    draw_layer(**mesh);
    mesh->flush(item);
    for (auto _ : p_state) {
        draw_layer(**mesh);
        mesh->flush(item);
    }
    p_state.counters["vertices_per_frame"] = double(VERTICES);
    p_state.SetItemsProcessed(p_state.iterations() * (RECTS + LINES + CIRCLES));
    memdelete(item);
    kit::set_count_only(false);
}
BENCHMARK(BM_UiMeshLayerFlush);

void BM_BaselineCopySameBytes(benchmark::State &p_state) {
    const std::vector<Vector2> points(VERTICES, Vector2(1, 2));
    const std::vector<Color> colors(VERTICES, Color(1, 0, 0, 1));
    const std::vector<int32_t> tris(INDICES, 7);
    for (auto _ : p_state) {
        PackedVector2Array p;
        PackedColorArray c;
        PackedInt32Array t;
        p.resize(int64_t(VERTICES));
        c.resize(int64_t(VERTICES));
        t.resize(int64_t(INDICES));
        std::memcpy(p.ptrw(), points.data(), VERTICES * sizeof(Vector2));
        std::memcpy(c.ptrw(), colors.data(), VERTICES * sizeof(Color));
        std::memcpy(t.ptrw(), tris.data(), INDICES * sizeof(int32_t));
        benchmark::DoNotOptimize(p.ptr());
        benchmark::DoNotOptimize(c.ptr());
        benchmark::DoNotOptimize(t.ptr());
    }
    p_state.SetItemsProcessed(p_state.iterations() * (RECTS + LINES + CIRCLES));
}
BENCHMARK(BM_BaselineCopySameBytes);

} // namespace
