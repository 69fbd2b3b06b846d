// ArsenalDraw's per-frame cost: one frame of a well-armed hero on the count-only server, calling the natives
// directly: the six orbiting looks (4 weapons each at level 6), 8 thrown blades with 4 trail lists, 3 flail
// heads, mirror shards and both auras in both passes, four spray cones and four eruptions.
//
// Baseline, in the same program: the frame's command count issued as bare rects, the least a drawer can do
// per command. Counters: heap allocations and canvas commands per frame.

#include "effects/arsenal_draw.hpp"
#include "draw/fx_draw.hpp"

#include "alloc_counter.hpp"
#include "sprite_rows.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace godot;

// The sprites the drawer reaches.
const SpriteRow SPRITES[] = {
    {"thorn", 5, 7, 3, 8},      {"link", 3, 4, 2, 0},       {"crystal", 5, 8, 3, 9},
    {"shard", 5, 5, 6, 6},      {"smear", 34, 14, 4, 15},   {"smear_s", 18, 8, 4, 9},
    {"glow_4", 8, 8, 6, 9},     {"glow_8", 16, 16, 6, 17},  {"billow_s", 6, 6, 5, 0},
    {"billow_m", 10, 10, 5, 0}, {"billow_l", 16, 16, 5, 0}, {"star_dir", 12, 6, 3, 0},
};

// Owns the drawer, its inputs and the canvas node for one benchmark run. The constructor turns the
// count-only mode on and the destructor turns it off again, so the lifetimes of two instances must
// not overlap.
struct Bench {
    Node2D *node = nullptr;
    Variant ad, fx;
    oskel::ArsenalDraw *arsenal = nullptr;
    Ref<Texture2D> atlas = standin::make_texture(256, 1024);
    Ref<Texture2D> weapon = standin::make_texture(16, 16);
    Array blades, flails, trail;
    PackedFloat32Array flash;

    Bench() {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        ad = kit::make("ArsenalDraw");
        fx = kit::make("FxDraw");
        // A plain pointer into the object that ad refers to, kept so frame() can call the methods
        // directly. It must not be used once ad is cleared.
        arsenal = Object::cast_to<oskel::ArsenalDraw>(ad);
        const Dictionary meta = sprite_meta(SPRITES);
        kit::call(fx, "setup", meta, atlas->get_rid(), PackedInt32Array(), sizes({4, 8}), PackedInt32Array(),
                  PackedInt32Array(), PackedInt32Array());
        kit::call(ad, "setup", fx);
        // Eight points on a 40 by 30 ellipse around the hero's spot (300, 200), 0.8 rad apart. The
        // last stands at 5.6 rad, short of a full turn, so no two blades coincide.
        for (int i = 0; i < 8; i++)
            blades.push_back(Vector2(300 + 40 * std::cos(i * 0.8f), 200 + 30 * std::sin(i * 0.8f)));
        for (int i = 0; i < 3; i++) flails.push_back(Vector2(260 + 40 * i, 250 - 10 * i));
        // Each list is the whole blade ring moved up and left by (6, 3) per step, so blades must
        // be filled first. Blade 0 at (340, 200) gives (340, 200) in list 0 and (322, 191) in list
        // 3.
        for (int l = 0; l < 4; l++) {
            PackedVector2Array pts;
            for (int i = 0; i < 8; i++) pts.push_back(Vector2(blades[i]) - Vector2(6.0f * l, 3.0f * l));
            trail.push_back(pts);
        }
        flash = PackedFloat32Array({0.5f, 0.0f, 0.3f, 0.0f});
    }
    ~Bench() {
        // The two drawers are let go while the node still exists, and the count-only mode ends
        // last, so the node too is deleted under it.
        ad = Variant();
        fx = Variant();
        memdelete(node);
        kit::set_count_only(false);
    }

    // Only p_time changes between frames; positions, counts and sizes are constant, so differences
    // in command count come from the animation alone.
    void frame(double p_time) {
        Object *ci = node;
        const RID tex = weapon->get_rid();
        const Rect2 src(0, 0, 12, 8);
        const Vector2 hero(300, 200);
        for (int kind = 0; kind < 6; kind++) {
            // Adding kind to the time puts the six looks at different moments of their animation
            // within one frame.
            arsenal->orbit_look(ci, hero, 40, p_time + kind, 4, 1, kind, 6, -1, flash, tex, src);
        }
        arsenal->orbit(ci, 1, blades, p_time, 1.2, false, true, false, trail, tex, src);
        arsenal->flail(ci, 0, flails, hero, p_time, true, tex, src, p_time);
        // mirror and aura take the pass number itself, while aura_ground takes a flag, false in
        // the first round and true in the second.
        for (int pass = 0; pass < 2; pass++) {
            arsenal->mirror(ci, pass, hero, 30, p_time, true, tex, src);
            arsenal->aura(ci, pass, hero, 40, p_time, false, p_time);
            arsenal->aura_ground(ci, hero, 60, p_time, pass == 1, p_time);
        }
        for (int i = 0; i < 4; i++) {
            // k takes 0.1, 0.35, 0.6 and 0.85, so one frame holds four different moments of the
            // cone and of the eruption.
            const double k = 0.1 + 0.25 * i;
            arsenal->cone(ci, Vector2(200 + 60 * i, 300), 40, k, Vector2(0.6f, 0.8f), 0.6, i, i % 2 == 0,
                          Color(0.5f, 0.8f, 1.0f), Color(1, 1, 0.9f), Color(0.8f, 0.9f, 1.0f, 0.6f));
            arsenal->erupt(ci, Vector2(200 + 60 * i, 400), 36, k, i, Color(0.5f, 0.8f, 0.3f),
                           Color(1, 0.9f, 0.6f));
        }
    }
};

// Turns the totals of a whole run into averages per iteration, so it is called after the timing
// loop, when the iteration count is final.
void report(benchmark::State &p_state, int64_t p_allocations, int64_t p_commands) {
    const double frames = double(p_state.iterations());
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
}

void BM_ArsenalFrame(benchmark::State &p_state) {
    Bench bench;
    double time = 0;
    // Read after the Bench is built, so its setup is not counted. There is no warm-up frame:
    // whatever the first frame allocates is part of the average.
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) {
        bench.frame(time);
        time += 1.0 / 60;
    }
    report(p_state, alloc_counter::heap_allocations() - allocs0, kit::command_count() - cmds0);
}
BENCHMARK(BM_ArsenalFrame);

// The baseline: one frame's command count issued as bare rects.
void BM_BareRects(benchmark::State &p_state) {
    Bench bench;
    const int64_t before = kit::command_count();
    bench.frame(0);
    // Taken from a single frame at time 0, outside the timing loop; that count is then repeated in
    // each iteration.
    const int64_t per_frame = kit::command_count() - before;
    RenderingServer *rs = RenderingServer::get_singleton();
    const RID ci = bench.node->get_canvas_item();
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) {
        for (int64_t i = 0; i < per_frame; i++) {
            // The index is spread over rows of 256 positions: i = 300 lands at x 44, y 1.
            rs->canvas_item_add_rect(ci, Rect2(float(i & 255), float(i >> 8), 2, 2), Color(1, 1, 1, 1),
                                     false);
        }
    }
    report(p_state, alloc_counter::heap_allocations() - allocs0, kit::command_count() - cmds0);
}
BENCHMARK(BM_BareRects);

} // namespace
