// KitDraw's per-frame cost: one mixed frame of kit items on the count-only server, built from a table of
// item rows (family, count, argument maker). Each kit family adds its rows; these are the shared routines'
// own: art-sheet frames drawn from cache hits and relic glyphs at coverage 0.5; and the ordnance and
// weapon-effect painters, each item one script method call (or one per pass) on a prepared element.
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
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <benchmark/benchmark.h>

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
    Array args; // the element a script-method row hands its painter, made once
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
    Array none; // the empty lists of the rows that fill only one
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

// Ordnance and weapon effects: one element per item, in a one-element Array.
const char *const ORDNANCE_SHEETS[] = {"o_well_orb", "o_rocket_fire", "fx_flame"};
constexpr double PAINT_TIME = 0.4;

Vector2 screen_point(Rng &p_rng) {
    return Vector2(p_rng.range(0, 1280), p_rng.range(0, 720));
}
Item with_args(const Variant &p_element, const Vector2 &p_pos = Vector2()) {
    Item item{String(), 0, p_pos, false, Array()};
    item.args.push_back(p_element);
    return item;
}
Dictionary entries(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
    Dictionary d;
    for (const auto &[k, v] : p_entries) d[k] = v;
    return d;
}

Item well_item(Rng &p_rng) {
    const Vector2 p = screen_point(p_rng);
    return with_args(entries({{"state", int64_t(1 + below(p_rng, 2))},
                              {"t", double(p_rng.range(0, 3))},
                              {"dur", 3.0},
                              {"r", 24.0},
                              {"pos", p},
                              {"to", p + Vector2(0, 12)}}));
}
void paint_well(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_ground(p_scene.ci, p_item.args, p_scene.none);
    for (int pass = 0; pass < 2; pass++)
        p_scene.kit->ord_draw(p_scene.ci, pass, p_item.args, p_scene.none, p_scene.none, p_scene.none,
                              PAINT_TIME);
}
Item rocket_item(Rng &p_rng) {
    const Vector2 p = screen_point(p_rng);
    return with_args(entries({{"t", double(p_rng.range(0, 1))},
                              {"dur", 1.0},
                              {"rot", double(p_rng.range(-3, 3))},
                              {"pos", p},
                              {"from_g", p + Vector2(-30, 20)},
                              {"to", p + Vector2(40, 20)},
                              {"mini", below(p_rng, 2) == 1},
                              {"fire", below(p_rng, 2) == 1}}));
}
void paint_rocket(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_ground(p_scene.ci, p_scene.none, p_item.args);
    for (int pass = 0; pass < 2; pass++)
        p_scene.kit->ord_draw(p_scene.ci, pass, p_scene.none, p_item.args, p_scene.none, p_scene.none,
                              PAINT_TIME);
}
Item tracer_item(Rng &p_rng) {
    const Vector2 a = screen_point(p_rng);
    return with_args(entries({{"life", double(p_rng.range(0, 1))},
                              {"max", 1.0},
                              {"w", 3.0},
                              {"a", a},
                              {"b", a + Vector2(120, -40)}}));
}
void paint_tracer(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_draw(p_scene.ci, 1, p_scene.none, p_scene.none, p_item.args, p_scene.none, PAINT_TIME);
}
Item breath_item(Rng &p_rng) {
    Array dirs;
    for (double a : {-0.4, 0.0, 0.4}) dirs.push_back(a);
    Item item = with_args(dirs, screen_point(p_rng));
    return item;
}
void paint_breath(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_breath(p_scene.ci, p_item.pos, p_item.args[0], 60.0, 0.3, 0.7, PAINT_TIME);
}
Item sight_item(Rng &p_rng) {
    return with_args(Variant(), screen_point(p_rng));
}
void paint_sight(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_sight(p_scene.ci, p_item.pos, Vector2(0.8f, 0.6f), 200.0, 0.6, 1.0, false, true,
                           p_item.pos + Vector2(150, 110));
}

Item sprite_item(Rng &p_rng) {
    const char *const names[] = {"o_blade", "fx_flame", "o_orb"};
    return with_args(kit::fake(entries({{"lit", below(p_rng, 3) == 0},
                                        {"name", names[below(p_rng, 3)]},
                                        {"t", double(p_rng.range(0, 1))},
                                        {"dur", 1.0},
                                        {"loop", below(p_rng, 2) == 1},
                                        {"mod", Color(1, 1, 1, 1)},
                                        {"pos", screen_point(p_rng)},
                                        {"sc", 1.5},
                                        {"flip", below(p_rng, 2) == 1},
                                        {"rot", double(p_rng.range(-1, 1))}})));
}
void paint_sprite(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int pass = 0; pass < 3; pass++) {
        p_scene.kit->wfx_draw(p_scene.ci, pass, p_item.args, p_scene.none, p_scene.none, p_scene.none,
                              PAINT_TIME, 0);
    }
}
Item flash_item(Rng &p_rng) {
    Array flash;
    for (const Variant &v : {Variant(screen_point(p_rng)), Variant(24.0), Variant(double(p_rng.range(0, 1))),
                             Variant(1.0), Variant(Color(1, 0.8f, 0.4f)), Variant(1.2)})
        flash.push_back(v);
    return with_args(flash);
}
void paint_flash(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_draw(p_scene.ci, 1, p_scene.none, p_item.args, p_scene.none, p_scene.none, PAINT_TIME,
                          1);
}
Item shaft_item(Rng &p_rng) {
    Array shaft;
    for (const Variant &v : {Variant(screen_point(p_rng)), Variant(double(p_rng.range(0, 1))), Variant(1.0),
                             Variant(6.0), Variant(Color(0.6f, 0.8f, 1))})
        shaft.push_back(v);
    return with_args(shaft);
}
void paint_shaft(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_draw(p_scene.ci, 1, p_scene.none, p_scene.none, p_item.args, p_scene.none, PAINT_TIME,
                          1);
}
Item bolt_item(Rng &p_rng) {
    const Vector2 a = screen_point(p_rng);
    PackedVector2Array path;
    for (int i = 0; i < 8; i++) path.push_back(a + Vector2(12.0f * i, float(below(p_rng, 9)) - 4));
    Array forks;
    for (int f = 0; f < 2; f++) {
        PackedVector2Array fork;
        fork.push_back(path[2 + 3 * f]);
        fork.push_back(path[2 + 3 * f] + Vector2(8, 14));
        fork.push_back(path[2 + 3 * f] + Vector2(14, 26));
        forks.push_back(fork);
    }
    return with_args(entries({{"life", double(p_rng.range(0, 1))},
                              {"max", 1.0},
                              {"col", Color(0.7f, 0.8f, 1)},
                              {"w", 1.5},
                              {"pts", path},
                              {"forks", forks},
                              {"b", path[7]},
                              {"ground", true}}));
}
void paint_bolt(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_draw(p_scene.ci, 1, p_scene.none, p_scene.none, p_scene.none, p_item.args, PAINT_TIME,
                          1);
}
Item decal_item(Rng &p_rng) {
    Array decal;
    for (const Variant &v :
         {Variant("o_orb"), Variant(screen_point(p_rng)), Variant(double(p_rng.range(0, 2))), Variant(2.0),
          Variant(2.0), Variant(double(below(p_rng, 2)))})
        decal.push_back(v);
    return with_args(decal);
}
void paint_decal(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_ground(p_scene.ci, p_item.args);
}

const ItemRow ROWS[] = {
    {"art frames (cache hits)", 100, art_frame_item, paint_art_frame},
    {"glyphs at coverage 0.5", 40, glyph_item, paint_glyph},
    {"ordnance: wells, ground and two passes", 8, well_item, paint_well},
    {"ordnance: rockets, shadow and two passes", 6, rocket_item, paint_rocket},
    {"ordnance: tracers", 6, tracer_item, paint_tracer},
    {"ordnance: breath of three angles", 1, breath_item, paint_breath},
    {"ordnance: sight with a body", 1, sight_item, paint_sight},
    {"weapon sprites, three passes", 30, sprite_item, paint_sprite},
    {"weapon flashes", 10, flash_item, paint_flash},
    {"weapon shafts", 5, shaft_item, paint_shaft},
    {"weapon bolts with two forks", 5, bolt_item, paint_bolt},
    {"ground decals", 10, decal_item, paint_decal},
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

    // p_only: the index of the one row to draw, or -1 for all.
    explicit Bench(int p_scale, int p_only = -1) {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        kd = kit::make("KitDraw");
        fx = kit::make("FxDraw");
        scene.kit = Object::cast_to<KitDraw>(kd);
        for (const char *key : SHEETS) art.sheets[key] = {12, 10, 8, 10};
        for (const char *key : ORDNANCE_SHEETS) art.sheets[key] = {4, 10, 8, 10};
        scene.ci = node;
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

// One row alone, for the cost per item of each family; range(0) is the row's index.
void BM_KitRow(benchmark::State &p_state) {
    const int row = int(p_state.range(0));
    Bench bench(1, row);
    p_state.SetLabel(ROWS[row].family);
    const oskel::DrawRoute out(bench.node->get_canvas_item());
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) bench.frame(out);
    report(p_state, int64_t(bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0);
}
BENCHMARK(BM_KitRow)->DenseRange(0, int(std::size(ROWS)) - 1);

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
