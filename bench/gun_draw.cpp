// GunMechCore.draw per frame, called natively: full pools (28 ropes of 120-300 px spread over the nine rope
// looks, 18 stuck charges, 5 vortexes, 8 tornadoes), pass 0 (bodies) then pass 1 (glows), the server
// counting commands only.
//
// The baseline issues one logged frame's canvas commands again, with their points and colours kept, straight
// to the server: what draw adds over it is the painters' arithmetic, the pixel-line walks and FxDraw's
// sprite choices. Counters: canvas commands per frame, heap allocations per frame (0 in steady state).

#include "combat/gun_mech_core.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/enemy_ref.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace godot;
using oskel::GunMechCore;

// The rope loop walks this table by i % 9, so 28 ropes give look 0 four ropes and the other eight
// looks three each. A look added here needs the 9 in that loop changed with it.
const int64_t ROPE_LOOKS[] = {0, 1, 2, 3, 4, 5, 6, 7, 12};
const Vector2 HERO(640, 360);

// Builds the sprite table FxDraw is set up with. The names must agree with the size lists passed
// beside it in Bench: 8 for the glow and ring sprites, 4 for the star.
Dictionary atlas_meta() {
    Dictionary meta;
    const auto sprite = [&meta](const char *p_name, double p_x, double p_w, double p_h, double p_count) {
        Array entry;
        // The entry is positional: x, 0, width, height, count, 8, count, 0, so glow_8 becomes 0,
        // 0, 16, 16, 4, 8, 4, 0.
        for (double v : {p_x, 0.0, p_w, p_h, p_count, 8.0, p_count, 0.0}) entry.push_back(v);
        meta[p_name] = entry;
    };
    sprite("glow_8", 0, 16, 16, 4);
    sprite("ring_8", 100, 16, 12, 2);
    sprite("beam_body", 200, 8, 6, 2);
    sprite("beam_cap", 300, 6, 6, 1);
    sprite("beam_end", 400, 6, 6, 1);
    sprite("star_4", 500, 4, 4, 3);
    sprite("pip", 600, 3, 3, 1);
    sprite("mk_stain", 700, 20, 10, 1);
    return meta;
}

struct Bench {
    Node2D *node = nullptr;
    Variant fx, core_ref;
    GunMechCore *core = nullptr;
    // The core is handed bare Object pointers; these Variants keep the shots and hosts referenced
    // for as long as the bench draws.
    std::vector<Variant> keep; // shots and hosts
    std::vector<kit::CanvasCmd> logged;

    Bench() {
        kit::library();
        node = memnew(Node2D);
        fx = kit::make("FxDraw");
        PackedInt32Array sizes;
        sizes.push_back(8);
        PackedInt32Array stars;
        stars.push_back(4);
        kit::call(fx, "setup", atlas_meta(), RID(), sizes, sizes, stars, PackedInt32Array(),
                  PackedInt32Array());
        core_ref = kit::make("GunMechCore");
        core = Object::cast_to<GunMechCore>(core_ref);
        core->setup(Object::cast_to<Object>(fx));
        PackedColorArray pal;
        for (const Color &c : {Color(0.9f, 0.3f, 0.1f), Color(0.2f, 0.8f, 0.4f), Color(0.3f, 0.4f, 1.0f)})
            pal.push_back(c);
        Rng rng;
        // The first rope end is null and the second is a shot placed 120 to 300 px from HERO, the
        // same point that step_native and draw receive.
        for (int i = 0; i < oskel::GUN_ROPES; i++) {
            const float angle = rng.range(0, 6.2831853f), length = rng.range(120, 300);
            const Variant shot = kit::make("ShotRef");
            kit::set(shot, "pos", HERO + Vector2(std::cos(angle), std::sin(angle)) * length);
            kit::set(shot, "life", 100.0);
            keep.push_back(shot);
            core->rope_add(nullptr, Object::cast_to<Object>(shot), ROPE_LOOKS[i % 9], pal, i * 7);
        }
        // The durations rise by 0.1 per charge, from 1.0 to 2.7 for 18 charges, so each is longer
        // than the single 0.6 step taken below.
        for (int i = 0; i < oskel::GUN_STUCK; i++) {
            const Variant host = kit::make("EnemyRef");
            const Vector2 at(rng.range(0, 1280), rng.range(0, 720));
            kit::set(host, "pos", at);
            keep.push_back(host);
            core->stuck_add(Object::cast_to<Object>(host), at, Vector2(0, -6), Vector2(1, 0), 1.0 + i * 0.1,
                            0, pal, i);
        }
        for (int i = 0; i < oskel::GUN_VORTEXES; i++)
            core->vortex_add(Vector2(rng.range(0, 1280), rng.range(0, 720)), 30, 10, 0, pal, i);
        for (int i = 0; i < oskel::GUN_TORNADOES; i++)
            core->tornado_add(Vector2(rng.range(0, 1280), rng.range(0, 720)), 22, 10, 0.3, 0, 0, true, pal,
                              i);
        // This is the only step. Later frames just draw, so each iteration paints the same state
        // and matches the logged frame.
        core->step_native(0.6, HERO); // full strength; the charges 40-60 % burnt

        // The log is emptied first so that it holds exactly one frame. It is then copied into
        // logged, which the second clearing leaves untouched.
        kit::clear_canvas_log(node->get_canvas_item());
        frame();
        logged = kit::canvas_log(node->get_canvas_item());
        kit::clear_canvas_log(node->get_canvas_item());
        // Counting only may start after the log is taken, because the baseline needs the arguments
        // of the commands and not just their number.
        kit::set_count_only(true);
    }
    // Count-only mode is global, so it is switched off for the next Bench, whose constructor has
    // to log again. The core goes before FxDraw and the shots and hosts, since it was given
    // pointers to them.
    ~Bench() {
        kit::set_count_only(false);
        core_ref = Variant();
        fx = Variant();
        keep.clear();
        memdelete(node);
    }
    void frame() {
        core->draw(node, 0, HERO);
        core->draw(node, 1, HERO);
    }
    // Replays the log in its recorded order. The arguments are stored without the canvas item, so
    // a[0] is the one after it. Commands of other names are passed over, so a painter that starts
    // using another kind needs a branch here.
    void baseline_frame() {
        RenderingServer *rs = RenderingServer::get_singleton();
        const RID ci = node->get_canvas_item();
        for (const kit::CanvasCmd &cmd : logged) {
            const std::vector<Variant> &a = cmd.args;
            if (cmd.name == "canvas_item_add_multiline") {
                rs->canvas_item_add_multiline(ci, a[0], a[1], a[2], a[3]);
            } else if (cmd.name == "canvas_item_add_texture_rect_region") {
                rs->canvas_item_add_texture_rect_region(ci, a[0], a[1], a[2], a[3], a[4], a[5]);
            } else if (cmd.name == "canvas_item_add_set_transform") {
                rs->canvas_item_add_set_transform(ci, a[0]);
            }
        }
    }
};

// Turns totals over the whole loop into per-frame figures, so it must run after the loop: 2000
// commands in 10 iterations report 200.
void report(benchmark::State &p_state, int64_t p_commands, int64_t p_allocations) {
    const double frames = double(p_state.iterations());
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
}

void BM_GunDrawBodiesThenGlows(benchmark::State &p_state) {
    Bench bench;
    bench.frame(); // warms FxDraw's span caches and the bolt points
    // Both counters are read after the warming frame, which keeps one-time allocations out of the
    // result.
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) bench.frame();
    report(p_state, kit::command_count() - commands_before,
           alloc_counter::heap_allocations() - allocations_before);
}
BENCHMARK(BM_GunDrawBodiesThenGlows)->Unit(benchmark::kMicrosecond);

// Needs no warming frame, since the Bench constructor has already drawn and logged the frame that
// is replayed here.
void BM_BaselineLoggedCommands(benchmark::State &p_state) {
    Bench bench;
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) bench.baseline_frame();
    report(p_state, kit::command_count() - commands_before,
           alloc_counter::heap_allocations() - allocations_before);
}
BENCHMARK(BM_BaselineLoggedCommands)->Unit(benchmark::kMicrosecond);

} // namespace
