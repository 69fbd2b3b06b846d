// KitDraw's per-frame cost: one mixed frame of kit items on the count-only server, built from a table of
// item rows (family, count, argument maker). Each kit family adds its rows; these are the shared routines'
// own: art-sheet frames drawn from cache hits and relic glyphs at coverage 0.5; and the card figures (an
// orbit of 4 bodies with 8-point trails drawn by both orbit painters, a dome, a zone of radius 100, 3
// chains, wings, a lob, moths, 3 orbs, an eye, scales with their eye, and 10 marks in one mesh); and the
// art-sheet objects (6 in two passes, rising, sinking, as ghosts and turned) and 3 after-images; and the
// field effects (a fire patch, a 60 px fire line, a miasma field with its cloud, a stain, 8 bolts with
// 6-point trails, 3 sigils and 3 warp ripples).
//
// Baseline, in the same program: the same frame recorded once into a DrawRec slot and replayed with emit,
// which issues the same server commands with nothing computed. The frame also runs at 10 times its items,
// to show the cost stays linear. Counters: heap allocations, canvas commands and ns per item.

#include "kit/kit_draw.hpp"
#include "kit/kit_canvas.hpp"

#include "alloc_counter.hpp"
#include "scene_rng.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace godot;
using oskel::KitDraw;

int below(Rng &p_rng, int p_n) {
    return int(p_rng.next() % uint64_t(p_n));
}

const char *const SHEETS[] = {"o_blade", "o_orb", "o_rocket", "o_well"};
const char *const GLYPHS[] = {"ember", "bolt", "skull"};

// One item's arguments, made once by its row's maker.
struct Item {
    String key;
    int32_t frame = 0;
    Vector2 pos;
    bool flip = false;
    Dictionary d; // the state of a card figure
};

struct Scene;
using ItemPainter = void (*)(Scene &, const oskel::DrawRoute &, const Item &);

// A row of the frame: a family, how many items, and how each item's arguments are made and drawn.
struct ItemRow {
    const char *family;
    int count;
    Item (*make)(Rng &);
    ItemPainter paint;
};

struct Scene {
    KitDraw *kit = nullptr;
    Object *ci = nullptr;
    Object *soft = nullptr; // the warp ripples' soft texture
    double time = 0;
};

Item art_frame_item(Rng &p_rng) {
    return Item{SHEETS[below(p_rng, 4)], below(p_rng, 12), Vector2(p_rng.range(0, 1280), p_rng.range(0, 720)),
                below(p_rng, 2) == 1, Dictionary()};
}
void paint_art_frame(Scene &p_scene, const oskel::DrawRoute &p_out, const Item &p_item) {
    const oskel::ArtSheet *e = p_scene.kit->art_entry(p_item.key);
    if (e == nullptr || !e->found) return;
    p_scene.kit->draw_art_frame(p_out, *e, e->sheet_tex, p_item.frame, p_item.pos, Vector2(1, 1),
                                Color(1, 1, 1, 1), p_item.flip);
}

Item glyph_item(Rng &p_rng) {
    return Item{GLYPHS[below(p_rng, 3)], 0, Vector2(p_rng.range(0, 1280), p_rng.range(0, 720)),
                below(p_rng, 2) == 1, Dictionary()};
}
void paint_glyph(Scene &p_scene, const oskel::DrawRoute &p_out, const Item &p_item) {
    p_scene.kit->paint_glyph(p_out, p_item.key, p_scene.kit->relic_palette(p_item.key), p_item.flip,
                             p_item.pos, 1.0, 0.5);
}

Dictionary card_state(Rng &p_rng) {
    Dictionary d;
    d["t"] = p_rng.range(0.1, 0.9);
    d["life"] = 1.0;
    d["dur"] = 1.0;
    d["col"] = Color(0.5f, 0.8f, 1.0f);
    d["hot"] = Color(1.0f, 0.95f, 0.8f);
    d["a"] = Vector2(p_rng.range(0, 600), p_rng.range(0, 400));
    d["b"] = Vector2(p_rng.range(600, 1200), p_rng.range(300, 700));
    d["c"] = Vector2(p_rng.range(100, 1100), p_rng.range(100, 600));
    d["seed"] = p_rng.range(0, 6);
    d["dir"] = p_rng.range(-1, 1);
    Dictionary z;
    z["life"] = 2.0;
    z["r"] = 100.0;
    z["pos"] = Vector2(640, 360);
    d["z"] = z;
    Dictionary o;
    Array hist;
    for (int i = 0; i < 4; i++) {
        Array trail;
        for (int j = 0; j < 8; j++) trail.push_back(Vector2(600.0f + 6 * j, 300.0f + 10 * i));
        hist.push_back(trail);
    }
    o["hist"] = hist;
    o["col"] = Color(0.6f, 0.4f, 1.0f);
    o["life"] = 3.0;
    o["age"] = 1.0;
    o["r"] = 30.0;
    o["n"] = 4;
    o["angle"] = 0.5;
    o["style"] = "lantern";
    d["o"] = o;
    Array marks;
    for (int i = 0; i < 10; i++) {
        Dictionary props;
        props["dead"] = false;
        props["hidden"] = false;
        props["pos"] = Vector2(p_rng.range(0, 1280), p_rng.range(0, 720));
        props["r"] = 8.0;
        props["air"] = 0.0;
        props["curse"] = i % 3 == 0 ? 0.5 : 0.0;
        Dictionary mark;
        mark["e"] = Variant(kit::fake(props).ptr());
        mark["t0"] = 0.0;
        marks.push_back(mark);
    }
    d["marks"] = marks;
    d["name"] = SHEETS[below(p_rng, 4)];
    d["alpha"] = 0.9;
    d["sink"] = 0.3;
    d["rise"] = 0.4;
    d["sc"] = 1.5;
    d["frame"] = -1;
    d["z"] = 2.0;
    d["tint"] = Color(1, 1, 1);
    d["ghost"] = below(p_rng, 3) == 0;
    d["glow"] = true;
    d["rot"] = below(p_rng, 2) == 0 ? 0.0 : 0.3;
    return d;
}
Item card_item(Rng &p_rng) {
    Item item;
    item.frame = below(p_rng, 3);
    item.pos = Vector2(p_rng.range(100, 1100), p_rng.range(100, 600));
    item.d = card_state(p_rng);
    return item;
}
void paint_card_orbit(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_orbit(p_scene.ci, p_item.d, p_item.pos, p_scene.time);
}
void paint_card_dome(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_dome(p_scene.ci, p_item.d, p_item.pos, p_scene.time);
}
void paint_card_zone(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_zone(p_scene.ci, p_item.d, p_scene.time);
}
void paint_card_links(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_links(p_scene.ci, p_item.d);
}
void paint_card_wings(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_wings(p_scene.ci, p_item.d);
}
void paint_card_lob(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    benchmark::DoNotOptimize(p_scene.kit->card_lob(p_scene.ci, p_item.d, p_scene.time));
}
void paint_card_bodies(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_orbit_bodies(p_scene.ci, p_item.d, p_item.pos, p_scene.time);
}
void paint_card_orb(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    static const String styles[3] = {"scythe", "glass", "candle"};
    p_scene.kit->card_orb(p_scene.ci, styles[p_item.frame % 3], p_item.pos, Vector2(0.6f, 0.8f),
                          Color(0.6f, 0.8f, 1.0f), Color(1, 1, 0.9f), 1.0, 0.3, p_scene.time);
}
void paint_card_eye(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_eye(p_scene.ci, p_item.pos, 11, 0.7, 1.0, 0.4);
}
void paint_card_scales(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_scales(p_scene.ci, p_item.d, p_item.pos, p_scene.time);
    p_scene.kit->card_scales_eye(p_scene.ci, p_item.d, p_item.pos);
}
void paint_card_marks(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    benchmark::DoNotOptimize(p_scene.kit->card_marks(p_scene.ci, p_item.d["marks"], 1.0));
}
Item field_item(Rng &p_rng) {
    static const char *const kinds[4] = {"fire", "fireline", "miasma", "ooze"};
    static const char *const sigils[3] = {"halo", "hunt", "cylinder"};
    static const char *const bolts[4] = {"arrow", "fire", "wisp", "orb"};
    static int next = 0;
    Item item = card_item(p_rng);
    Dictionary &d = item.d;
    const int i = next++;
    d["max"] = 4.0;
    d["life"] = 2.0;
    d["kind"] = kinds[i % 4];
    d["pos"] = item.pos;
    d["r"] = 30.0;
    d["b"] = i % 4 == 0 ? Vector2(INFINITY, INFINITY) : item.pos + Vector2(60, 0);
    d["width"] = 3.0;
    d["in"] = 0.2;
    d["sq"] = 0.6;
    d["rot"] = 0.3;
    d["spin"] = 0.5;
    d["lit"] = 2;
    d["k"] = "warp";
    d["r0"] = 4.0;
    d["r1"] = 30.0;
    d["s"] = 0.8;
    d["sigil"] = sigils[i % 3];
    Array list;
    for (int j = 0; j < 8; j++) {
        Dictionary bolt;
        PackedVector2Array trail;
        for (int k = 0; k < 6; k++) trail.push_back(item.pos + Vector2(-6.0f * k, 2.0f * j));
        bolt["trail"] = trail;
        bolt["col"] = Color(1, 0.6f, 0.2f);
        bolt["core"] = Color(1, 1, 0.9f);
        bolt["width"] = 2.0;
        bolt["pos"] = item.pos;
        bolt["delay"] = j == 0 ? 0.3 : 0.0;
        bolt["kind"] = bolts[j % 4];
        bolt["vel"] = Vector2(3, 1);
        list.push_back(bolt);
    }
    d["bolts"] = list;
    Array warps;
    warps.push_back(d);
    d["warps"] = warps;
    return item;
}
void paint_cfx_field(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_field(p_scene.ci, p_item.d, p_scene.time);
    if (String(p_item.d["kind"]) == "miasma") p_scene.kit->cfx_miasma(p_scene.ci, p_item.d, p_scene.time);
}
void paint_cfx_bolts(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_bolts(p_scene.ci, p_item.d["bolts"], p_scene.time);
}
void paint_cfx_sigil(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    Dictionary d = p_item.d;
    d["kind"] = d["sigil"];
    p_scene.kit->cfx_sigil(p_scene.ci, d, p_scene.time);
}
void paint_cfx_warp(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_warp(p_scene.ci, p_item.d["warps"], p_scene.soft, false);
}
void paint_cfx_obj(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int32_t pass = 0; pass < 2; pass++) p_scene.kit->cfx_obj(p_scene.ci, p_item.d, pass);
}
void paint_cfx_after(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_after(p_scene.ci, p_item.d["name"], p_item.pos, p_item.frame == 0, Color(1, 1, 1, 0.5f));
}
void paint_card_moths(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    benchmark::DoNotOptimize(p_scene.kit->card_moths(p_scene.ci, p_item.d, p_item.pos, p_scene.time));
}

const ItemRow ROWS[] = {
    {"art frames (cache hits)", 100, art_frame_item, paint_art_frame},
    {"glyphs at coverage 0.5", 40, glyph_item, paint_glyph},
    {"card orbit", 1, card_item, paint_card_orbit},
    {"card dome", 1, card_item, paint_card_dome},
    {"card zone", 1, card_item, paint_card_zone},
    {"card chains", 3, card_item, paint_card_links},
    {"card wings", 1, card_item, paint_card_wings},
    {"card lob", 1, card_item, paint_card_lob},
    {"card moths", 1, card_item, paint_card_moths},
    {"card orbit bodies", 1, card_item, paint_card_bodies},
    {"card orbs", 3, card_item, paint_card_orb},
    {"card eye", 1, card_item, paint_card_eye},
    {"card scales and eye", 1, card_item, paint_card_scales},
    {"card marks (10 marks)", 1, card_item, paint_card_marks},
    {"art objects (two passes)", 6, card_item, paint_cfx_obj},
    {"after-images", 3, card_item, paint_cfx_after},
    {"fields (patch, line, miasma and cloud, stain)", 4, field_item, paint_cfx_field},
    {"bolts (8 per list)", 1, field_item, paint_cfx_bolts},
    {"sigils", 3, field_item, paint_cfx_sigil},
    {"warp ripples", 3, field_item, paint_cfx_warp},
};

Array rows_of(std::initializer_list<const char *> p_rows) {
    Array out;
    for (const char *r : p_rows) out.push_back(String(r));
    return out;
}

// A KitDraw linked to an FxDraw and the shared art source, with relic tables, drawing into a canvas item
// on the count-only server; the items of `scale` frames' worth of rows.
struct Bench {
    Node2D *node = nullptr;
    Variant kd;
    Variant fx;
    kit::ArtSource art;
    Scene scene;
    Ref<Texture2D> soft = standin::make_texture(32, 32);
    std::vector<std::pair<const ItemRow *, Item>> items;
    int tri_calls = 0;

    // p_only: the index of the one row to make items of, or -1 for all.
    explicit Bench(int p_scale, int p_only = -1) {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        kd = kit::make("KitDraw");
        fx = kit::make("FxDraw");
        scene.kit = Object::cast_to<KitDraw>(kd);
        scene.ci = node;
        scene.soft = soft.ptr();
        for (const char *key : SHEETS) art.sheets[key] = {12, 10, 8, 10};
        kit::call(kd, "setup", fx, Variant(art.art));
        Dictionary glyphs;
        glyphs["ember"] = rows_of({"..1..", ".121.", "12321", "12321", ".111."});
        glyphs["bolt"] = rows_of({"...22", "..22.", ".2222", "..22.", ".22..", "22..."});
        glyphs["skull"] = rows_of({".1111.", "122221", "130031", "122221", ".1221.", ".1..1."});
        Dictionary pals;
        Array iron;
        for (int i = 0; i < 4; i++) iron.push_back(Color(0.2f * i, 0.2f * i, 0.25f * i));
        pals["iron"] = iron;
        kit::call(kd, "set_relic", glyphs, pals, Callable());
        // The card figures' meshes go to a tri that only counts them.
        kit::call(kd, "set_helpers",
                  kit::callable([](const std::vector<Variant> &) { return Variant(); }, &tri_calls),
                  Callable());
        Rng rng;
        for (int s = 0; s < p_scale; s++) {
            for (const ItemRow &row : ROWS) {
                if (p_only >= 0 && &row != &ROWS[p_only]) continue;
                for (int i = 0; i < row.count; i++) items.push_back({&row, row.make(rng)});
            }
        }
        frame(oskel::DrawRoute(node->get_canvas_item())); // fills the art cache: the frames below hit it
    }
    ~Bench() {
        kd = Variant();
        fx = Variant();
        memdelete(node);
        kit::set_count_only(false);
    }
    // One painter call per family row starts with the version check, as the art-sheet painters do.
    void frame(const oskel::DrawRoute &p_out) {
        scene.kit->check_art_version();
        for (const auto &item : items) item.first->paint(scene, p_out, item.second);
    }
};

void report(benchmark::State &p_state, int64_t p_items, int64_t p_allocations, int64_t p_commands,
            int64_t p_tri_calls = 0) {
    const double frames = double(p_state.iterations());
    p_state.counters["tri/frame"] = double(p_tri_calls) / frames;
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
    p_state.counters["ns/item"] = benchmark::Counter(
        frames * double(p_items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Draws the bench's frame on every iteration and reports its counters.
void run_frames(benchmark::State &p_state, Bench &p_bench) {
    const oskel::DrawRoute out(p_bench.node->get_canvas_item());
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    const int tri0 = p_bench.tri_calls;
    for (auto _ : p_state) p_bench.frame(out);
    report(p_state, int64_t(p_bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0, p_bench.tri_calls - tri0);
}

// range(0): the frame's items times this.
void BM_KitFrame(benchmark::State &p_state) {
    Bench bench(int(p_state.range(0)));
    run_frames(p_state, bench);
}
BENCHMARK(BM_KitFrame)->Arg(1)->Arg(10);

// The baseline: the same frame recorded once, replayed by DrawRec.emit.
void BM_KitFrameReplay(benchmark::State &p_state) {
    Bench bench(int(p_state.range(0)));
    Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    bench.frame(oskel::DrawRoute(bench.node->get_canvas_item()));
    kit::call(rec, "end");
    oskel::DrawRec *native = Object::cast_to<oskel::DrawRec>(rec);
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) native->emit(0, bench.node, 1.0);
    report(p_state, int64_t(bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0);
}
BENCHMARK(BM_KitFrameReplay)->Arg(1)->Arg(10);

// One row of the frame alone, per item: range(0) indexes the rows; the label names it.
void BM_KitRow(benchmark::State &p_state) {
    const int row = int(p_state.range(0));
    Bench bench(1, row);
    p_state.SetLabel(ROWS[row].family);
    run_frames(p_state, bench);
}
BENCHMARK(BM_KitRow)->DenseRange(0, int(std::size(ROWS)) - 1);

} // namespace
