// SpriteBatch per frame, with the server counting commands only.
//   - Frame: 1 500 sprites in three passes (body, glow, flash pages of 6 creature kinds), 15% of them rimmed
//     with four mirror-symmetric offsets, every one with a shadow; handed over natively with prepare and
//     set_shadows as the enemy draw preparation does, then emit_shadows, eight emit_until and emit_rest of
//     pass 0. Argument: 1 instanced, 0 direct.
//   - Prepare: only the hand-over and the sort.
// Kinds cluster in bands of the screen, as packs of one kind do, but stragglers mix in, so the sorted order
// has a few hundred texture runs.
// Baseline: streaming the frame's input bytes once and writing the 16 instance floats of every quad drawn
// (shadow and sprite), the work a frame cannot avoid.
// Counters: ns per sprite, canvas commands and texture runs per frame (about equal when instanced), heap
// allocations per frame in steady state.

#include "draw/sprite_batch.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>

#include <standin/texture.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace godot;
using oskel::SpriteBatch;

namespace {

constexpr int SPRITES = 1500;
constexpr int KINDS = 6;
constexpr int RANGES = 8; // emit_until calls before emit_rest
constexpr float SCREEN_W = 1280;
constexpr float SCREEN_H = 720;
constexpr float SIZE = 24;

// The server in count-only mode and a canvas item, for the benchmark's lifetime.
struct Target {
    Variant node;
    RID ci;

    Target() {
        kit::library();
        kit::set_count_only(true);
        node = kit::make("Node2D");
        ci = Object::cast_to<CanvasItem>(static_cast<Object *>(node))->get_canvas_item();
    }
    ~Target() {
        kit::free(node);
        kit::set_count_only(false);
    }
};

// One frame's lists in the form the enemy draw preparation keeps them from frame to frame.
struct FrameLists {
    std::vector<Ref<Texture2D>> pages; // body, glow and flash page per kind, then the shadow texture
    PackedFloat32Array rects;
    PackedColorArray mods;
    std::vector<RID> tex;
    std::vector<float> keys;
    std::vector<float> rims;
    std::vector<float> shadows;
    PackedVector2Array rim_offsets = {Vector2(1, 0), Vector2(-1, 0), Vector2(0, 1), Vector2(0, -1)};
    RID shadow_tex;
    int64_t texture_runs = 0; // runs of one pass-0 texture in key order, plus the one shadow run
};

FrameLists make_frame() {
    FrameLists f;
    for (int i = 0; i < KINDS * 3 + 1; i++) f.pages.push_back(standin::make_texture(256, 256));
    f.shadow_tex = f.pages.back()->get_rid();
    uint32_t seed = 2024;
    const auto next = [&seed](uint32_t p_range) {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed % p_range;
    };
    std::vector<int> kinds;
    for (int i = 0; i < SPRITES; i++) {
        const float x = float(next(uint32_t(SCREEN_W - SIZE)));
        const float y = float(next(uint32_t(SCREEN_H - SIZE)));
        const int band = int(y / (SCREEN_H / KINDS));
        const int kind = next(100) < 7 ? int(next(KINDS)) : band;
        kinds.push_back(kind);
        const float sx = float(next(8)) * SIZE, sy = float(next(8)) * SIZE;
        for (float v : {x, y, next(2) ? SIZE : -SIZE, SIZE, sx, sy, SIZE, SIZE}) f.rects.push_back(v);
        f.mods.push_back(Color(1, 1, 1, 1));
        f.mods.push_back(Color(0.62f, 0.82f, 1.15f, 0.78f));
        f.mods.push_back(Color(1, 1, 1, 0));
        for (int pass = 0; pass < 3; pass++) f.tex.push_back(f.pages[size_t(kind * 3 + pass)]->get_rid());
        f.keys.push_back(y + SIZE);
        f.rims.push_back(next(100) < 15 ? 0.65f : 0.0f);
        for (float v : {x + 3, y + SIZE - 3, 18.0f, 6.0f, 0.0f, 0.0f, 18.0f, 6.0f}) f.shadows.push_back(v);
    }
    std::vector<int32_t> order;
    std::vector<uint64_t> scratch, scratch2;
    oskel::stable_key_order(f.keys.data(), SPRITES, order, scratch, scratch2);
    f.texture_runs = 1;
    for (size_t i = 0; i < order.size(); i++) {
        f.texture_runs += i == 0 || kinds[size_t(order[i])] != kinds[size_t(order[i - 1])];
    }
    return f;
}

// The keys that split the frame into RANGES + 1 parts, as the scripts interleave their own drawing.
std::vector<double> range_keys() {
    std::vector<double> out;
    for (int r = 1; r <= RANGES; r++) out.push_back(double(SCREEN_H) * r / (RANGES + 1));
    return out;
}

void draw_frame(SpriteBatch &p_batch, const FrameLists &p_f, const RID &p_ci,
                const std::vector<double> &p_keys) {
    const Color white(1, 1, 1, 1);
    p_batch.prepare(p_f.rects, p_f.mods, p_f.tex, p_f.keys, p_f.rims, Color(1, 0.9f, 0.3f, 1),
                    p_f.rim_offsets);
    p_batch.set_shadows(p_f.shadows, p_f.shadow_tex);
    p_batch.emit_shadows(p_ci);
    for (double key : p_keys) p_batch.emit_until(p_ci, key, true, 0, white);
    p_batch.emit_rest(p_ci, 0, white);
}

void BM_SpriteFrame(benchmark::State &p_state) {
    Target target;
    const FrameLists f = make_frame();
    const std::vector<double> keys = range_keys();
    const Ref<SpriteBatch> batch = memnew(SpriteBatch);
    batch->set_instanced(p_state.range(0) != 0);
    // The first frame creates the pool and grows every buffer; later frames reuse them.
    kit::advance_process_frames();
    draw_frame(*batch.ptr(), f, target.ci, keys);
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        kit::advance_process_frames();
        draw_frame(*batch.ptr(), f, target.ci, keys);
    }
    const double frames = double(p_state.iterations());
    p_state.counters["commands_per_frame"] = double(kit::command_count() - commands_before) / frames;
    p_state.counters["texture_runs"] = double(f.texture_runs);
    p_state.counters["allocs_per_frame"] =
        double(alloc_counter::heap_allocations() - allocations_before) / frames;
    p_state.counters["ns_per_sprite"] = benchmark::Counter(
        double(SPRITES) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteFrame)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Prepare(benchmark::State &p_state) {
    Target target;
    const FrameLists f = make_frame();
    const Ref<SpriteBatch> batch = memnew(SpriteBatch);
    const auto hand_over = [&] {
        batch->prepare(f.rects, f.mods, f.tex, f.keys, f.rims, Color(1, 0.9f, 0.3f, 1), f.rim_offsets);
        batch->set_shadows(f.shadows, f.shadow_tex);
    };
    hand_over();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        hand_over();
        benchmark::DoNotOptimize(batch->get_draw_order().data());
    }
    p_state.counters["allocs_per_frame"] =
        double(alloc_counter::heap_allocations() - allocations_before) / double(p_state.iterations());
    p_state.counters["ns_per_sprite"] =
        benchmark::Counter(double(SPRITES) * double(p_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMicrosecond);

// Reading the frame's inputs once and writing two instances per sprite into buffers already large enough.
void BM_BaselineStreamFrame(benchmark::State &p_state) {
    const FrameLists f = make_frame();
    std::vector<float> rects(size_t(f.rects.size())), shadows(f.shadows.size()), keys(f.keys.size());
    std::vector<Color> mods(size_t(f.mods.size()));
    std::vector<RID> tex(f.tex.size());
    std::vector<float> instances(size_t(SPRITES) * 2 * 16);
    for (auto _ : p_state) {
        std::memcpy(rects.data(), f.rects.ptr(), rects.size() * sizeof(float));
        std::memcpy(static_cast<void *>(mods.data()), f.mods.ptr(), mods.size() * sizeof(Color));
        std::memcpy(static_cast<void *>(tex.data()), f.tex.data(), tex.size() * sizeof(RID));
        std::memcpy(keys.data(), f.keys.data(), keys.size() * sizeof(float));
        std::memcpy(shadows.data(), f.shadows.data(), shadows.size() * sizeof(float));
        float *w = instances.data();
        for (int i = 0; i < SPRITES * 2; i++, w += 16) {
            const float *q = (i & 1 ? rects.data() : shadows.data()) + (i / 2) * 8;
            w[0] = q[2], w[1] = 0, w[2] = 0, w[3] = q[0], w[4] = 0, w[5] = q[3], w[6] = 0, w[7] = q[1];
            w[8] = 1, w[9] = 1, w[10] = 1, w[11] = 1;
            w[12] = q[4] - 2048, w[13] = q[5] - 2048, w[14] = q[6], w[15] = q[7];
        }
        benchmark::DoNotOptimize(instances.data());
        benchmark::ClobberMemory();
    }
    p_state.counters["ns_per_sprite"] =
        benchmark::Counter(double(SPRITES) * double(p_state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineStreamFrame)->Unit(benchmark::kMicrosecond);

} // namespace
