// SimShots.draw_run per frame, called natively: 2 000 gun shots of four looks, glowing, with halos on,
// drawn in pass 0 (bodies) and then pass 1 (glow sheets with halos), the server counting commands only.
//
// The baseline issues the same commands for the same shots straight to the server and the painter, with
// every value precomputed: what the run adds over it is the list walk, the filters, the cached look and
// the per-shot arithmetic. Counters: canvas commands per shot (3 per pass plus 1 halo), heap allocations
// per frame.

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_shots.hpp"
#include "draw/fx_draw.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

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
#include <godot_cpp/variant/transform2d.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace godot;
using oskel::FxDraw;
using oskel::ShotRecord;
using oskel::SimShots;

constexpr int SHOTS = 2000;
constexpr int LOOKS = 4;
// Passed to set_gun_look when the looks are registered and again to draw_run each frame, so both
// calls carry the same number.
constexpr int64_t VERSION = 7;
// Held constant so that each frame draws the same picture; the baseline adds it to a shot's age to
// get the halo's time.
constexpr double W_TIME = 3.5;
const char *const LOOK_NAMES[LOOKS] = {"pellet", "slug", "bolt", "orb"};

// The key ends in 8, the one radius that Bench puts in the glow list it hands to setup; change the
// two together.
Dictionary atlas_meta() {
    Dictionary meta;
    Array glow;
    for (double v : {0.0, 0.0, 16.0, 16.0, 4.0, 8.0, 4.0, 0.0}) glow.push_back(v);
    meta["glow_8"] = glow;
    return meta;
}

// What one shot's commands carry, precomputed for the baseline.
struct Precomputed {
    bool halo = false;
    Vector2 p;
    double radius = 0;
    Color halo_col;
    double t = 0;
    Transform2D xf;
    Rect2 dst, src;
    RID sheet, glow;
};

// The scene of one benchmark run: a canvas item, the two drawing modules, four registered looks
// and 2 000 shots. Each benchmark builds its own, and since the generator starts from a fixed
// state both draw the same shots.
struct Bench {
    Node2D *node = nullptr;
    RID ci;
    // These hold the modules; fx and sim below are plain pointers cast out of them, usable only
    // while these are set.
    Variant fx_ref, sim_ref;
    FxDraw *fx = nullptr;
    SimShots *sim = nullptr;
    Array list;
    // Keeps the textures referenced, because the RIDs in sheets and glows are bare handles that do
    // not keep a texture alive.
    std::vector<Ref<Texture2D>> textures;
    std::vector<RID> sheets, glows;
    std::vector<Precomputed> baseline;

    Bench() {
        kit::library();
        // Global to the kit, so the destructor switches it back.
        kit::set_count_only(true);
        node = memnew(Node2D);
        ci = node->get_canvas_item();
        fx_ref = kit::make("FxDraw");
        fx = Object::cast_to<FxDraw>(fx_ref);
        PackedInt32Array glow_r;
        glow_r.push_back(8);
        fx->setup(atlas_meta(), RID(), PackedInt32Array(), glow_r, PackedInt32Array(), PackedInt32Array(),
                  PackedInt32Array());
        sim_ref = kit::make("SimShots");
        sim = Object::cast_to<SimShots>(sim_ref);
        for (int k = 0; k < LOOKS; k++) {
            textures.push_back(standin::make_texture(64, 8));
            sheets.push_back(textures.back()->get_rid());
            textures.push_back(standin::make_texture(64, 8));
            glows.push_back(textures.back()->get_rid());
            Array regions;
            // Look k gets 4 + k frames, each 6 + k wide, side by side: 24 px for look 0, 63 px for
            // look 3, which still fits the 64 px texture.
            for (int f = 0; f < 4 + k; f++) regions.push_back(Rect2(float(f * (6 + k)), 0, float(6 + k), 8));
            sim->set_gun_look(LOOK_NAMES[k], regions, 8.0 + k, sheets[k], glows[k], Color(1, 0.6f, 0.2f, 1),
                              VERSION);
        }
        Rng rng;
        oskel::ShotStore &store = oskel::shot_store();
        for (int i = 0; i < SHOTS; i++) {
            const Variant ref = kit::make("ShotRef");
            list.push_back(ref);
            // The list holds handles only; a shot's values live in the shared store, in the record
            // at the handle's slot.
            const int32_t slot = Object::cast_to<oskel::ShotRef>(ref)->read_slot(store);
            ShotRecord &shot = store.records[size_t(slot)];
            shot.gun = 1;
            // Looks alternate from shot to shot, 500 shots each, so neighbours in the list never
            // share one.
            shot.sprite = LOOK_NAMES[i % LOOKS];
            shot.owner = 0;
            shot.pos = Vector2(float(rng.unit() * 1280), float(rng.unit() * 720));
            const double a = rng.unit() * 6.283185307179586;
            shot.vel = Vector2(float(std::cos(a) * 300), float(std::sin(a) * 300));
            shot.age = rng.unit() * 2;
            shot.pw = 0.5 + rng.unit();
            shot.sc = 0.5 + rng.unit() * 1.5;
            shot.z = rng.unit() * 10;
        }
    }
    ~Bench() {
        list = Array();
        sim_ref = Variant();
        fx_ref = Variant();
        textures.clear();
        memdelete(node);
        kit::set_count_only(false);
    }

    // Walks the whole list once per pass, so all bodies are issued before the first glow sheet.
    void frame() {
        for (int64_t pass : {0, 1}) {
            const int64_t stop =
                sim->draw_run(node, list, 0, pass, false, 0, fx, W_TIME, true, VERSION, false);
            benchmark::DoNotOptimize(stop);
        }
    }

    // The baseline's values, taken from the records as draw_run reads them.
    void precompute() {
        const oskel::ShotStore &store = oskel::shot_store();
        for (int64_t pass : {0, 1}) {
            for (int64_t i = 0; i < list.size(); i++) {
                const oskel::ShotRef *ref = Object::cast_to<oskel::ShotRef>(list[i]);
                const ShotRecord &shot = store.records[size_t(ref->read_slot(store))];
                const oskel::GunLook &look = *sim->looks().at(sim->looks().find(shot.sprite));
                Precomputed c;
                // The scale never exceeds 1: pw 1.5 and sc 2 give 1.125 * 1, cut to 1, while pw
                // 0.5 and sc 0.5 give 0.875 * 0.5 = 0.4375.
                const double s = std::min(1.0, (0.75 + 0.25 * shot.pw) * std::min(1.0, shot.sc));
                // Height is subtracted because canvas y grows downwards.
                c.p = Vector2(shot.pos.x, float(shot.pos.y - shot.z));
                c.halo = pass == 1;
                // At full scale a 6 px wide frame gives 4.2 and a 9 px one 4.8, so these looks
                // stay below the cap of 12.
                c.radius = std::min((look.regions[0].size.x * 0.2 + 3) * s, 12.0);
                c.halo_col = Color(look.halo.r, look.halo.g, look.halo.b, 0.26f);
                c.t = shot.age + W_TIME;
                // The sprite sits on whole pixels, whereas the halo keeps the unrounded position.
                c.xf = Transform2D(shot.vel.angle(), Vector2(float(s), float(s)), 0, c.p.round());
                c.src = look.regions[0];
                // Centred on the origin, so the transform turns and scales the sprite about its
                // middle; a 6 x 8 frame starts at (-3, -4).
                c.dst = Rect2(-c.src.size * 0.5f, c.src.size);
                c.sheet = pass == 0 ? look.sheet : look.glow;
                baseline.push_back(c);
            }
        }
    }
    void baseline_frame() {
        RenderingServer *rs = RenderingServer::get_singleton();
        for (const Precomputed &c : baseline) {
            // Takes a canvas position, so it has to come before the shot's own transform is set.
            if (c.halo) fx->glow_rid(ci, c.p, c.radius, c.radius, c.halo_col, c.t);
            rs->canvas_item_add_set_transform(ci, c.xf);
            rs->canvas_item_add_texture_rect_region(ci, c.dst, c.sheet, c.src, Color(1, 1, 1, 1), false,
                                                    true);
            // Back to identity, or the next shot's halo would be placed through this shot's
            // transform.
            rs->canvas_item_add_set_transform(ci, Transform2D());
        }
    }
};

// Both totals cover all timed frames, hence the division by the iteration count; 14 000 commands
// in a frame come out as 7 per shot.
void report(benchmark::State &p_state, int64_t p_commands, int64_t p_allocations) {
    const double frames = double(p_state.iterations());
    p_state.counters["cmds/shot"] = double(p_commands) / frames / SHOTS;
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    // The rate is shots per second, and inverting it gives the time per shot.
    p_state.counters["ns/shot"] =
        benchmark::Counter(frames * SHOTS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DrawRunBodiesThenHalos(benchmark::State &p_state) {
    Bench bench;
    bench.frame(); // resolves and caches every shot's look
    // Read after the warm-up frame, so that building the scene and filling the caches stay out of
    // the counts.
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) bench.frame();
    report(p_state, kit::command_count() - commands_before,
           alloc_counter::heap_allocations() - allocations_before);
}
BENCHMARK(BM_DrawRunBodiesThenHalos)->Unit(benchmark::kMicrosecond);

void BM_BaselinePrecomputedCommands(benchmark::State &p_state) {
    Bench bench;
    // Fills the list that baseline_frame walks, so it must come first; its vector growth happens
    // before the allocation count is read.
    bench.precompute();
    bench.baseline_frame();
    const int64_t commands_before = kit::command_count();
    const int64_t allocations_before = alloc_counter::heap_allocations();
    for (auto _ : p_state) bench.baseline_frame();
    report(p_state, kit::command_count() - commands_before,
           alloc_counter::heap_allocations() - allocations_before);
}
BENCHMARK(BM_BaselinePrecomputedCommands)->Unit(benchmark::kMicrosecond);

} // namespace
