// KitDraw's per-frame cost: one mixed frame of kit items on the count-only server, built from a table of
// item rows (family, count, argument maker). Each kit family adds its rows; these are the shared routines'
// own: art-sheet frames drawn from cache hits and relic glyphs at coverage 0.5; and the relic ground items
// (20 of mixed kinds, one a puddle of sz 8, two zaps, two slides), each drawn by its own relic_items call,
// and one relic_signs call with 12 relics (one item of the table).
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

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <benchmark/benchmark.h>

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
    Array relic; // relic_items' list: one item object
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
    godot::Object *target = nullptr;
    double clock = 0.4;
};

Item art_frame_item(Rng &p_rng) {
    return Item{SHEETS[below(p_rng, 4)], below(p_rng, 12), Vector2(p_rng.range(0, 1280), p_rng.range(0, 720)),
                below(p_rng, 2) == 1, Array()};
}
void paint_art_frame(Scene &p_scene, const oskel::DrawRoute &p_out, const Item &p_item) {
    const oskel::ArtSheet *e = p_scene.kit->art_entry(p_item.key);
    if (e == nullptr || !e->found) return;
    p_scene.kit->draw_art_frame(p_out, *e, e->sheet_tex, p_item.frame, p_item.pos, Vector2(1, 1),
                                Color(1, 1, 1, 1), p_item.flip);
}

Item glyph_item(Rng &p_rng) {
    return Item{GLYPHS[below(p_rng, 3)], 0, Vector2(p_rng.range(0, 1280), p_rng.range(0, 720)),
                below(p_rng, 2) == 1, Array()};
}
void paint_glyph(Scene &p_scene, const oskel::DrawRoute &p_out, const Item &p_item) {
    p_scene.kit->paint_glyph(p_out, p_item.key, p_scene.kit->relic_palette(p_item.key), p_item.flip,
                             p_item.pos, 1.0, 0.5);
}

// The relic item kinds of a frame, in turn.
const char *const RELIC_KINDS[] = {"puddle", "zap",   "zap",   "slide", "slide",  "ring",    "star",
                                   "hop",    "glyph", "mark",  "shard", "column", "streaks", "ring",
                                   "star",   "hop",   "glyph", "mark",  "shard",  "column"};

Item relic_item(Rng &p_rng) {
    static int next = 0;
    const char *kind = RELIC_KINDS[next++ % 20];
    const Vector2 pos(p_rng.range(0, 1280), p_rng.range(0, 720));
    Dictionary props;
    props["layer"] = 1;
    props["t"] = p_rng.range(0, 0.9f);
    props["dur"] = 1.0;
    props["theme"] = "iron";
    props["k"] = kind;
    props["pos"] = pos;
    props["p2"] = pos + Vector2(p_rng.range(-60, 60), p_rng.range(-40, 40));
    props["f"] = 3.0;
    props["sz"] = 8.0;
    props["n"] = 3;
    props["seed"] = below(p_rng, 1000);
    props["s"] = "ember";
    Item item;
    item.relic.push_back(Variant(kit::fake(props)));
    return item;
}
void paint_relic_items(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->relic_items(p_scene.target, p_item.relic, false, p_scene.clock, false);
}

Item relic_signs_item(Rng &p_rng) {
    Dictionary st;
    st["bellows"] = 3;
    st["hourglass"] = 0.5;
    st["mail"] = 4;
    st["leech"] = 0.6;
    st["pact"] = true;
    st["vow"] = Vector2(2, 4);
    st["die"] = 5;
    st["candle4"] = true;
    st["rosary"] = Vector2(2, 6);
    st["lens"] = 0.5;
    st["belt"] = 3;
    st["map"] = Vector2(p_rng.range(0, 1280), p_rng.range(0, 720));
    Item item;
    item.pos = Vector2(p_rng.range(0, 1280), p_rng.range(0, 720));
    item.relic.push_back(st);
    return item;
}
void paint_relic_signs(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->relic_signs(p_scene.target, p_item.relic[0], p_item.pos, p_scene.clock, 1.0);
}

const ItemRow ROWS[] = {
    {"art frames (cache hits)", 100, art_frame_item, paint_art_frame},
    {"glyphs at coverage 0.5", 40, glyph_item, paint_glyph},
    {"relic ground items", 20, relic_item, paint_relic_items},
    {"relic signs (12 relics)", 1, relic_signs_item, paint_relic_signs},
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
    std::vector<std::pair<const ItemRow *, Item>> items;

    explicit Bench(int p_scale) {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        kd = kit::make("KitDraw");
        fx = kit::make("FxDraw");
        scene.kit = Object::cast_to<KitDraw>(kd);
        scene.target = node;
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
        Rng rng;
        for (int s = 0; s < p_scale; s++) {
            for (const ItemRow &row : ROWS) {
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

void report(benchmark::State &p_state, int64_t p_items, int64_t p_allocations, int64_t p_commands) {
    const double frames = double(p_state.iterations());
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
    p_state.counters["ns/item"] = benchmark::Counter(
        frames * double(p_items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): the frame's items times this.
void BM_KitFrame(benchmark::State &p_state) {
    Bench bench(int(p_state.range(0)));
    const oskel::DrawRoute out(bench.node->get_canvas_item());
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) bench.frame(out);
    report(p_state, int64_t(bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0);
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

} // namespace
