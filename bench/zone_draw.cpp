// ZoneDraw's per-frame cost on the count-only server, calling the natives directly with FxDraw's span
// caches warm: one busy arena frame (20 salt circles, 6 of them tethered, in both layers; 6 bells spread
// over their phases in their three layers; 10 traps, 5 meteors, 5 kegs and 5 flasks; a 40 x 24 raid floor
// with a quarter of its tiles edged; 4 entrance cracks), the raid floor alone, and a frame of gauges and
// embers (30 arcs of radii 6-24 at thickness 1 and 2 with the outline cache warm, 10 dashed rings, 10
// strings of 200 px, 10 threads of 12 points, 10 mounds and 120 embers).
//
// Baseline, in the same program: each figure's command count issued as bare rects, the least a drawer can
// do per command. Counters: heap allocations and canvas commands per frame.

#include "effects/zone_draw.hpp"
#include "draw/fx_draw.hpp"
#include "effects/fury_embers.hpp"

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
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

namespace {

using namespace godot;

// The sprites the drawer reaches.
const SpriteRow SPRITES[] = {
    {"crystal", 5, 8, 3, 9},     {"trap", 12, 10, 8, 0},     {"meteor_tail", 9, 20, 4, 21},
    {"meteor_rock", 9, 9, 4, 0}, {"keg_air", 10, 12, 4, 0},  {"flask_air", 6, 8, 4, 0},
    {"glow_4", 8, 8, 6, 9},      {"glow_16", 32, 32, 6, 33}, {"starx_8", 8, 8, 3, 0},
    {"starx_16", 16, 16, 3, 0},  {"rune", 7, 7, 8, 8},       {"star_3", 5, 5, 2, 0},
};

constexpr int RAID_COLS = 40, RAID_ROWS = 24;

struct Bench {
    Node2D *node = nullptr;
    Variant zd, fx, fe;
    oskel::ZoneDraw *zone = nullptr;
    oskel::FuryEmbers *embers = nullptr;
    PackedVector2Array thread;
    Ref<Texture2D> atlas = standin::make_texture(256, 1024);
    Ref<Texture2D> sheet = standin::make_texture(64, 16);
    PackedFloat32Array rg;
    PackedByteArray floor;

    Bench() {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        zd = kit::make("ZoneDraw");
        fx = kit::make("FxDraw");
        zone = Object::cast_to<oskel::ZoneDraw>(zd);
        fe = kit::make("FuryEmbers");
        embers = Object::cast_to<oskel::FuryEmbers>(fe);
        for (int i = 0; i < 12; i++) thread.push_back(Vector2(20.0f + 9 * i, 40.0f + 6 * float(i % 3)));
        const Dictionary meta = sprite_meta(SPRITES);
        kit::call(fx, "setup", meta, atlas->get_rid(), PackedInt32Array(), sizes({4, 16}), sizes({8, 16}),
                  PackedInt32Array(), PackedInt32Array());
        kit::call(zd, "setup", fx);
        for (int k = 0; k < 8; k++) {
            for (float v : {8.0f * k, 0.0f, 8.0f, 8.0f}) rg.push_back(v);
        }
        // A floor of plain tiles with every fourth one edged, and a few holes and crumbling tiles.
        floor.resize(RAID_COLS * RAID_ROWS);
        uint8_t *tiles = floor.ptrw();
        for (int i = 0; i < RAID_COLS * RAID_ROWS; i++)
            tiles[i] = i % 4 == 0 ? 3 : i % 29 == 0 ? 2 : i % 31 == 0 ? 0 : 1;
    }
    ~Bench() {
        zd = Variant();
        fx = Variant();
        fe = Variant();
        memdelete(node);
        kit::set_count_only(false);
    }

    void raid() {
        zone->raid_tiles(node, sheet->get_rid(), rg, floor, 0, RAID_COLS * RAID_ROWS, 0, 0, RAID_COLS,
                         RAID_ROWS, 16);
    }

    void frame(double p_time) {
        Object *ci = node;
        const Color hc(0.6f, 0.8f, 1.0f, 1.0f);
        const Vector2 hero(480, 320);
        for (int i = 0; i < 20; i++) {
            const Vector2 pos(60.0f + 44 * i, 200.0f + 20 * (i % 3));
            // Six circles are tethered to the hero; the others hold it.
            const Vector2 tied = i < 6 ? hero : pos;
            const double life = 2.0 + 0.1 * i;
            zone->salt_ground(ci, pos, tied, 36, life, 4.0, 1.0, p_time, p_time - 0.1 * i, hc);
            zone->salt_glow(ci, pos, 36, life, 4.0, p_time, p_time - 0.1 * i, hc);
        }
        for (int i = 0; i < 6; i++) {
            // s from the delay through the wind-up to the ring-out.
            const double life = 3.0 - (0.2 + 0.5 + (-0.8 + 0.25 * i));
            const Vector2 pos(100.0f + 120 * i, 420);
            zone->bell_ground(ci, pos, hero, 48, life, 3.0, 1.0, p_time, 0.5, 0.2, i % 4, 7 * i);
            zone->bell_bell(ci, hero, life, 3.0, 1.0, 0.5, 0.2, i % 4);
            zone->bell_glow(ci, pos, hero, 48, life, 3.0, p_time, 0.5, 0.2, i % 4);
        }
        for (int i = 0; i < 10; i++) {
            const Vector2 pos(80.0f + 70 * i, 520);
            const bool armed = i % 2 == 0;
            zone->trap_ground(ci, pos, armed, 1.0, p_time, p_time - 0.05 * i);
            zone->trap_shut(ci, pos, 0.5, armed, p_time, p_time - 0.05 * i);
            zone->trap_glow(ci, pos, 8, armed, p_time, p_time - 0.05 * i, hc);
        }
        for (int i = 0; i < 5; i++) {
            const Vector2 pos(120.0f + 140 * i, 600);
            const double life = 0.2 * i + 0.1;
            zone->meteor_shadow(ci, pos, 30, life, 1.2);
            zone->meteor(ci, pos, life, 1.2, p_time, 1);
            zone->meteor(ci, pos, life, 1.2, p_time, 0);
            zone->keg_ground(ci, pos + Vector2(40, 0), 0.3 * i, 1.4, p_time);
            zone->keg_air(ci, pos + Vector2(40, 0), 0.3 * i, 1.4, p_time, 1);
            zone->keg_air(ci, pos + Vector2(40, 0), 0.3 * i, 1.4, p_time, 0);
            zone->flask(ci, pos + Vector2(0, -60), pos, pos + Vector2(90, 10), 0.1 * i, p_time, 1);
            zone->flask(ci, pos + Vector2(0, -60), pos, pos + Vector2(90, 10), 0.1 * i, p_time, 0);
        }
        raid();
        for (int i = 0; i < 4; i++) {
            zone->entrance_cracks(ci, Vector2(200.0f * i + 100, 700), 40, 0.4 + 0.2 * i, hc, 1000 + i);
        }
    }

    void gauges(double p_time) {
        Object *ci = node;
        const Color col(1.0f, 0.7f, 0.3f, 0.9f), amb(0.6f, 0.6f, 0.8f, 1.0f);
        for (int i = 0; i < 30; i++) {
            const double r = 6 + (i * 7) % 19;
            zone->gauge_arc(ci, Vector2(30.0f * i, 100), r, 0.6 * r, std::fmod(0.3 * p_time + 0.07 * i, 1.0),
                            col, 1 + i % 2, 0.6, amb);
        }
        for (int i = 0; i < 10; i++) {
            const Vector2 at(60.0f * i + 40, 200);
            zone->gauge_dashed_ring(ci, at, 18, 0.55, col, p_time + i, 4 + i, amb);
            zone->gauge_string(ci, at, at + Vector2(160, 120), col, 0.1 * i, p_time, amb);
            zone->gauge_thread(ci, thread, col, 1 + i % 3, amb);
            zone->gauge_mound(ci, at + Vector2(0, 80), 4 + i, 6 + i, col, amb, Color(1, 1, 1, 1));
        }
        embers->draw(ci, Rect2(0, 0, 640, 360), p_time, 1.0, 120, 24, col, Color(1, 1, 0.8f, 1));
    }
};

void report(benchmark::State &p_state, int64_t p_allocations, int64_t p_commands) {
    const double frames = double(p_state.iterations());
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
}

void run(benchmark::State &p_state, const std::function<void(Bench &, double)> &p_draw) {
    Bench bench;
    p_draw(bench, 0); // warms FxDraw's span caches and the scratch buffers
    double time = 0;
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) {
        p_draw(bench, time);
        time += 1.0 / 60;
    }
    report(p_state, alloc_counter::heap_allocations() - allocs0, kit::command_count() - cmds0);
}

// The baseline of a figure: its command count as bare rects, or as bare texture regions of the sheet (the
// server's own cost of a region, the raid floor's only command, is higher than that of a rect).
void run_bare(benchmark::State &p_state, const std::function<void(Bench &, double)> &p_draw, bool p_regions) {
    Bench bench;
    const int64_t before = kit::command_count();
    p_draw(bench, 0);
    const int64_t per_frame = kit::command_count() - before;
    RenderingServer *rs = RenderingServer::get_singleton();
    const RID ci = bench.node->get_canvas_item();
    const RID sheet = bench.sheet->get_rid();
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) {
        for (int64_t i = 0; i < per_frame; i++) {
            const Rect2 dst(float(i & 255), float(i >> 8), 2, 2);
            if (p_regions) {
                rs->canvas_item_add_texture_rect_region(ci, dst, sheet, Rect2(0, 0, 2, 2), Color(1, 1, 1, 1),
                                                        false, true);
            } else {
                rs->canvas_item_add_rect(ci, dst, Color(1, 1, 1, 1), false);
            }
        }
    }
    report(p_state, alloc_counter::heap_allocations() - allocs0, kit::command_count() - cmds0);
}

void whole_frame(Bench &p_bench, double p_time) {
    p_bench.frame(p_time);
}
void raid_floor(Bench &p_bench, double) {
    p_bench.raid();
}
void gauge_frame(Bench &p_bench, double p_time) {
    p_bench.gauges(p_time);
}

void BM_ZoneFrame(benchmark::State &p_state) {
    run(p_state, whole_frame);
}
BENCHMARK(BM_ZoneFrame);

void BM_ZoneFrameBareRects(benchmark::State &p_state) {
    run_bare(p_state, whole_frame, false);
}
BENCHMARK(BM_ZoneFrameBareRects);

void BM_RaidTiles(benchmark::State &p_state) {
    run(p_state, raid_floor);
}
BENCHMARK(BM_RaidTiles);

void BM_RaidTilesBareRects(benchmark::State &p_state) {
    run_bare(p_state, raid_floor, false);
}
BENCHMARK(BM_RaidTilesBareRects);

void BM_RaidTilesBareRegions(benchmark::State &p_state) {
    run_bare(p_state, raid_floor, true);
}
BENCHMARK(BM_RaidTilesBareRegions);

void BM_Gauges(benchmark::State &p_state) {
    run(p_state, gauge_frame);
}
BENCHMARK(BM_Gauges);

void BM_GaugesBareRects(benchmark::State &p_state) {
    run_bare(p_state, gauge_frame, false);
}
BENCHMARK(BM_GaugesBareRects);

} // namespace
