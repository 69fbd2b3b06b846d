// KitDraw's per-frame cost: one mixed frame of kit items on the count-only server, built from a table of
// item rows (family, count, argument maker). Each kit family adds its rows: the shared routines' own
// (art-sheet frames drawn from cache hits, relic glyphs at coverage 0.5), the eleven perk overlays and
// perk items of every kind in four groups, the ordnance and weapon-effect painters, each item one script
// method call (or one per pass) on a prepared element, the card figures (an orbit of 4 bodies with
// 8-point trails drawn by both orbit painters, a dome, a zone of radius 100, 3 chains, wings, a lob, moths,
// 3 orbs, an eye, scales with their eye, and 10 marks in one mesh), the sprite and polygon move
// telegraphs and the ribbon ones (their `tri` does nothing: its one Array per call is the only allocation
// allowed there), the summons, and the relic ground items (20 of mixed kinds, one a puddle of sz 8,
// two zaps, two slides), each drawn by its own relic_items call, one relic_signs call with 12 relics, the
// brand visuals, the art-sheet objects (6 in two passes, rising, sinking, as ghosts and turned), 3
// after-images and the field effects (a fire patch, a 60 px fire line, a miasma field with its cloud, a
// stain, 8 bolts with 6-point trails, 3 sigils and 3 warp ripples).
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

#include "kit/fake.hpp"
#include <standin/texture.hpp>

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace godot;
using oskel::KitDraw;

// Returns an integer from 0 to p_n - 1; p_n must be above zero. The remainder is taken in unsigned
// 64-bit arithmetic, so it cannot come out negative.
int below(Rng &p_rng, int p_n) {
    return int(p_rng.next() % uint64_t(p_n));
}

// Bench registers each of these keys with the art source. The makers choose among them with a
// literal 4, in below(p_rng, 4) and p_index % 4, so a longer list needs those bounds raised too.
const char *const SHEETS[] = {"o_blade", "o_orb", "o_rocket", "o_well"};
// These must be keys of the glyph table that Bench passes to set_relic, and glyph_item picks from
// them with a literal 3.
const char *const GLYPHS[] = {"ember", "bolt", "skull"};

// One item's arguments, made once by its row's maker (from the row's generator and the item's index).
struct Item {
    // Its meaning depends on the row: a sheet or glyph name, a perk item kind, a twister type, a
    // zone kind or a brand entry kind. Rows that need no name leave it empty.
    String key;
    // Also serves as a selector: the overlay and telegraph painters switch on it, card orbs take
    // their style from it, and familiars and brand shots use its parity.
    int32_t frame = 0;
    Vector2 pos;
    bool flip = false;
    // The order of the elements is an agreement between a maker and its painters, which read them
    // by index.
    Array objects;     // what the painter reads: script objects, or the element a script-method row hands it
    // The default lets the makers that list only the first five members in braces leave this one
    // out.
    Dictionary d = {}; // the state of a card figure
};

struct Scene;
using ItemPainter = void (*)(Scene &, const oskel::DrawRoute &, const Item &);

// A row of the frame: a family, how many items, and how each item's arguments are made and drawn.
struct ItemRow {
    const char *family;
    // The number of items at scale 1; Bench makes this many again for each further unit of scale.
    int count;
    // The int is the item's index within its row and starts again at 0 for each unit of scale, so
    // a kind chosen by index % n is spread the same way in every repeat.
    Item (*make)(Rng &, int);
    ItemPainter paint;
};

struct Scene {
    // Borrowed from the Variant in Bench, which holds the reference; valid only while that Variant
    // is set.
    KitDraw *kit = nullptr;
    Object *ci = nullptr;
    // Nothing here advances it, so it stays 0 and each iteration draws the same instant, which
    // keeps the command count per frame steady.
    double clk = 0;
    // One shared empty Array saves building new ones inside the timed loop. Painters must not add
    // to it, as each later row would then draw the addition.
    Array none;             // the empty lists of the rows that fill only one
    Object *soft = nullptr; // the warp ripples' soft texture
};

// The members in braces are evaluated left to right, so the sheet, frame, position and flip take
// their random numbers in that order. Frames run from 0 to 11, in step with the 12 that Bench
// enters first for each of these sheets.
Item art_frame_item(Rng &p_rng, int) {
    return Item{SHEETS[below(p_rng, 4)], below(p_rng, 12), Vector2(p_rng.range(0, 1280), p_rng.range(0, 720)),
                below(p_rng, 2) == 1, Array()};
}
// The sheet is looked up by key on each call, so the lookup is part of the measured cost. A key
// with no entry, or one marked as not found, draws nothing and would make the row look cheaper
// than it is.
void paint_art_frame(Scene &p_scene, const oskel::DrawRoute &p_out, const Item &p_item) {
    const oskel::ArtSheet *e = p_scene.kit->art_entry(p_item.key);
    if (e == nullptr || !e->found) return;
    p_scene.kit->draw_art_frame(p_out, *e, e->sheet_tex, p_item.frame, p_item.pos, Vector2(1, 1),
                                Color(1, 1, 1, 1), p_item.flip);
}

Item glyph_item(Rng &p_rng, int) {
    return Item{GLYPHS[below(p_rng, 3)], 0, Vector2(p_rng.range(0, 1280), p_rng.range(0, 720)),
                below(p_rng, 2) == 1, Array()};
}
// The palette is fetched by glyph key for each item, so this row times that lookup as well as the
// glyph. The closing 0.5 is the coverage named in the row's label.
void paint_glyph(Scene &p_scene, const oskel::DrawRoute &p_out, const Item &p_item) {
    p_scene.kit->paint_glyph(p_out, p_item.key, p_scene.kit->relic_palette(p_item.key), p_item.flip,
                             p_item.pos, 1.0, 0.5);
}

// Keeps a margin inside a 1280 x 720 screen, 40 px at the sides, 80 px above and 20 px below.
// Points that the makers derive by adding offsets may still fall outside it.
Vector2 screen_point(Rng &p_rng) {
    return Vector2(p_rng.range(40, 1240), p_rng.range(80, 700));
}

// Makes a script-like object with just the four enemy properties the makers here rely on. Makers
// that need more add them with set_prop, as overlay_item does.
Ref<kit::Fake> bench_foe(const Vector2 &p_pos) {
    Dictionary props;
    props["pos"] = p_pos;
    props["r"] = 6.0;
    props["air"] = 2.0;
    props["dead"] = false;
    return kit::fake(props);
}

// The overlays, one painter each; the item's index picks the overlay, its frame a varying state.
Item overlay_item(Rng &p_rng, int p_index) {
    // Eleven overlays and a row count of 11 mean that each overlay is drawn once per frame. A
    // twelfth needs the modulus, the switch and the row count changed together.
    Item item{String(), p_index % 11, screen_point(p_rng), false, Array()};
    const Ref<kit::Fake> obj = bench_foe(item.pos);
    // The loop gives all six properties 0.5, max_life included, so the line after it has to come
    // second: it raises max_life to 3.0 and leaves life at one sixth of it.
    for (const char *k : {"life", "max_life", "t", "dir", "bite", "rot"}) obj->set_prop(k, 0.5);
    obj->set_prop("max_life", 3.0);
    item.objects.push_back(obj);
    return item;
}
// Seven of the numbered cases and the default take only the position; 7 and 8 take the object and
// 9 the whole list. The default is overlay 10, because the frame is already reduced modulo 11.
void paint_overlay(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    KitDraw &k = *p_scene.kit;
    Object *ci = p_scene.ci;
    const Vector2 p = p_item.pos;
    const double clk = p_scene.clk;
    switch (p_item.frame) {
    case 0:
        return k.perk_flash(ci, p, 0.5);
    case 1:
        return k.perk_shield(ci, p);
    case 2:
        return k.perk_pips(ci, p, 5, clk);
    case 3:
        return k.perk_halo(ci, p, 6, clk);
    case 4:
        return k.perk_roots(ci, p, 1, clk);
    case 5:
        return k.cmb_poise(ci, p, false, 0.6, clk);
    case 6:
        return k.perk_furnace(ci, p, clk);
    case 7:
        return k.perk_stars(ci, p_item.objects[0], clk);
    case 8:
        return k.perk_crawler(ci, p_item.objects[0]);
    case 9:
        return k.perk_webs(ci, p_item.objects);
    default:
        return k.perk_cone(ci, p, 0.7, clk);
    }
}

// Perk items in four groups of kinds, each kind at least twice; tendrils and reticles reach Fake foes.
const char *const STROKE_KINDS[] = {"slash", "scratch", "streaks", "clock"};
// Twelve items over four kinds draw each kind three times.
const char *const TENDRIL_KINDS[] = {"tendril", "sting", "cracks", "tail"};
// Fourteen items over six kinds draw the first two kinds three times and the other four twice.
const char *const SPRITE_KINDS[] = {"shard", "heart", "orb", "wisp", "reticle", "fist"};
// Thirteen items over five kinds draw the first three kinds three times and the last two twice.
const char *const CLOUD_KINDS[] = {"puff", "cloud", "hellfire", "flame", "beam"};

// Fills one property set wide enough for the kinds of all four groups, so a new kind usually needs
// only its name in a list. The kind itself travels in the property k.
Item perk_item(Rng &p_rng, const char *p_kind) {
    Item item{String(p_kind), 0, screen_point(p_rng), false, Array()};
    Dictionary props;
    // Must equal the layer number that paint_perk_items passes as its third argument.
    props["layer"] = 1;
    props["dur"] = 1.0;
    // With dur at 1.0 this stays between 5 % and 95 % of the run, clear of both ends, where a
    // painter may have little or nothing to draw.
    props["t"] = double(p_rng.range(0.05f, 0.95f));
    props["k"] = item.key;
    props["pos"] = item.pos;
    props["p2"] = item.pos + Vector2(40, -20);
    props["rot"] = double(p_rng.range(-1, 1));
    props["f"] = 0.8;
    props["sz"] = 2.0;
    props["c"] = Color(0.9f, 0.6f, 0.3f, 1);
    props["e"] = bench_foe(item.pos + Vector2(60, 10));
    props["vel"] = Vector2(3, -4);
    props["did"] = true;
    Array pts;
    // Only cracks takes point lists here; the other kinds get a single material name in the same
    // property.
    if (item.key == String("cracks")) {
        PackedVector2Array crack;
        // The points advance 3 px in x while y runs through 0, 2, 4, 1, 3 and then repeats, a
        // fixed zigzag that takes no random numbers. For i = 3 the point is (9, 21 % 5) = (9, 1).
        for (int i = 0; i < 8; i++) crack.push_back(Vector2(float(3 * i), float((i * 7) % 5)));
        pts.push_back(crack);
        pts.push_back(crack);
    } else {
        // This branch draws a random number and the other does not, so changing the mix of kinds
        // also shifts the values of the items made after it.
        pts.push_back(String(p_rng.next() % 2 ? "rock" : "glass"));
    }
    props["pts"] = pts;
    item.objects.push_back(kit::fake(props));
    return item;
}
// The list length N is deduced from the array, so the kind lists can grow without a bound to
// update here. Passing a plain pointer would not compile.
template <size_t N>
Item perk_item_of(Rng &p_rng, int p_index, const char *const (&p_kinds)[N]) {
    return perk_item(p_rng, p_kinds[size_t(p_index) % N]);
}
// Hands over a list of one, so the fixed cost of a perk_items call is charged to each item instead
// of being shared by the row.
void paint_perk_items(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->perk_items(p_scene.ci, p_item.objects, 1, p_scene.clk, p_item.pos - Vector2(30, 0), 0.5);
}

// Ordnance and weapon effects: one element per item, in a one-element Array.
const char *const ORDNANCE_SHEETS[] = {"o_well_orb", "o_rocket_fire", "fx_flame"};
// A fixed time for the ordnance and weapon-effect painters, so that repeated frames do the same
// work.
constexpr double PAINT_TIME = 0.4;

// Wraps the element in an Array of one, the list form these painters take. An element that is
// itself an Array, such as a flash, stays nested as one entry and is not spread out.
Item with_args(const Variant &p_element, const Vector2 &p_pos = Vector2()) {
    Item item{String(), 0, p_pos, false, Array()};
    item.objects.push_back(p_element);
    return item;
}
// Builds a Dictionary from pairs in the order given. A key listed twice keeps its last value.
Dictionary entries(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
    Dictionary d;
    for (const auto &[k, v] : p_entries) d[k] = v;
    return d;
}

// The state is 1 or 2 at random, and the elapsed value lies anywhere within the duration of 3.0,
// so the row mixes phases of a well.
Item well_item(Rng &p_rng, int) {
    const Vector2 p = screen_point(p_rng);
    return with_args(entries({{"state", int64_t(1 + below(p_rng, 2))},
                              {"t", double(p_rng.range(0, 3))},
                              {"dur", 3.0},
                              {"r", 24.0},
                              {"pos", p},
                              {"to", p + Vector2(0, 12)}}));
}
// One item covers the ground call and both draw passes, so its cost is three calls. Wells go in
// the first list of either method and the remaining lists stay empty.
void paint_well(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_ground(p_scene.ci, p_item.objects, p_scene.none);
    for (int pass = 0; pass < 2; pass++)
        p_scene.kit->ord_draw(p_scene.ci, pass, p_item.objects, p_scene.none, p_scene.none, p_scene.none,
                              PAINT_TIME);
}
// mini and fire are drawn independently, so all four combinations can occur. The start and the
// target lie 30 px left and 40 px right of the body, both 20 px below it.
Item rocket_item(Rng &p_rng, int) {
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
// Rockets are the second list of ord_ground and of ord_draw; in the first list they would be read
// as wells.
void paint_rocket(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_ground(p_scene.ci, p_scene.none, p_item.objects);
    for (int pass = 0; pass < 2; pass++)
        p_scene.kit->ord_draw(p_scene.ci, pass, p_scene.none, p_item.objects, p_scene.none, p_scene.none,
                              PAINT_TIME);
}
Item tracer_item(Rng &p_rng, int) {
    const Vector2 a = screen_point(p_rng);
    return with_args(entries({{"life", double(p_rng.range(0, 1))},
                              {"max", 1.0},
                              {"w", 3.0},
                              {"a", a},
                              {"b", a + Vector2(120, -40)}}));
}
// Tracers are the third list and are drawn in pass 1 only, so an item costs one call.
void paint_tracer(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_draw(p_scene.ci, 1, p_scene.none, p_scene.none, p_item.objects, p_scene.none,
                          PAINT_TIME);
}
// The three angles form one Array, which with_args nests as a single element; paint_breath takes
// it back whole as objects[0].
Item breath_item(Rng &p_rng, int) {
    Array dirs;
    for (double a : {-0.4, 0.0, 0.4}) dirs.push_back(a);
    Item item = with_args(dirs, screen_point(p_rng));
    return item;
}
void paint_breath(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_breath(p_scene.ci, p_item.pos, p_item.objects[0], 60.0, 0.3, 0.7, PAINT_TIME);
}
// A sight needs no element, so a nil Variant fills the place and only the position is used.
Item sight_item(Rng &p_rng, int) {
    return with_args(Variant(), screen_point(p_rng));
}
// The direction (0.8, 0.6) has length 1. The body at (150, 110) lies 0.8 * 150 + 0.6 * 110 = 186
// px along it and 2 px to the side, so it sits almost on the line of the sight.
void paint_sight(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ord_sight(p_scene.ci, p_item.pos, Vector2(0.8f, 0.6f), 200.0, 0.6, 1.0, false, true,
                           p_item.pos + Vector2(150, 110));
}

// The three names are spread over SHEETS and ORDNANCE_SHEETS, and both lists must stay registered
// in Bench. About a third of the sprites are lit, and loop and flip are each set for about half.
Item sprite_item(Rng &p_rng, int) {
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
// Each sprite goes through passes 0, 1 and 2, so an item is three calls even if a pass finds
// nothing to draw. The last argument is 0 here and 1 for flashes, shafts and bolts.
void paint_sprite(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int pass = 0; pass < 3; pass++) {
        p_scene.kit->wfx_draw(p_scene.ci, pass, p_item.objects, p_scene.none, p_scene.none, p_scene.none,
                              PAINT_TIME, 0);
    }
}
// A flash is a positional Array, not a Dictionary: the order of the six values is the format, and
// inserting one in the middle would shift the rest.
Item flash_item(Rng &p_rng, int) {
    Array flash;
    // Each value is wrapped in Variant because the braced list must have a single element type,
    // while the values are a point, numbers and a colour.
    for (const Variant &v : {Variant(screen_point(p_rng)), Variant(24.0), Variant(double(p_rng.range(0, 1))),
                             Variant(1.0), Variant(Color(1, 0.8f, 0.4f)), Variant(1.2)})
        flash.push_back(v);
    return with_args(flash);
}
// Flashes are the second list of wfx_draw and are drawn in pass 1 only.
void paint_flash(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_draw(p_scene.ci, 1, p_scene.none, p_item.objects, p_scene.none, p_scene.none, PAINT_TIME,
                          1);
}
// Positional like a flash, but with five values and the colour at the end.
Item shaft_item(Rng &p_rng, int) {
    Array shaft;
    for (const Variant &v : {Variant(screen_point(p_rng)), Variant(double(p_rng.range(0, 1))), Variant(1.0),
                             Variant(6.0), Variant(Color(0.6f, 0.8f, 1))})
        shaft.push_back(v);
    return with_args(shaft);
}
// Shafts take the third list, again in pass 1 only.
void paint_shaft(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_draw(p_scene.ci, 1, p_scene.none, p_scene.none, p_item.objects, p_scene.none, PAINT_TIME,
                          1);
}
Item bolt_item(Rng &p_rng, int) {
    const Vector2 a = screen_point(p_rng);
    PackedVector2Array path;
    // Eight points 12 px apart, each moved up or down by a whole number from -4 to 4, so the path
    // spans 84 px and is jagged.
    for (int i = 0; i < 8; i++) path.push_back(a + Vector2(12.0f * i, float(below(p_rng, 9)) - 4));
    Array forks;
    for (int f = 0; f < 2; f++) {
        PackedVector2Array fork;
        // Fork 0 starts at path point 2 and fork 1 at point 5. Both indexes must stay below the 8
        // points of the path, which allows for these two forks and no third.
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
// Bolts take the fourth list, in pass 1 only.
void paint_bolt(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_draw(p_scene.ci, 1, p_scene.none, p_scene.none, p_scene.none, p_item.objects, PAINT_TIME,
                          1);
}
// Another positional record, led by the sheet name, which must be one that Bench registers. The
// last value is 0 or 1, stored as a double.
Item decal_item(Rng &p_rng, int) {
    Array decal;
    for (const Variant &v :
         {Variant("o_orb"), Variant(screen_point(p_rng)), Variant(double(p_rng.range(0, 2))), Variant(2.0),
          Variant(2.0), Variant(double(below(p_rng, 2)))})
        decal.push_back(v);
    return with_args(decal);
}
void paint_decal(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->wfx_ground(p_scene.ci, p_item.objects);
}
// One Dictionary carries the keys of many figures, so the card rows and the art-object row can
// share a maker, and each painter reads the keys it needs. Keys are shared between figures, so
// changing a value can alter more than one row.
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
    // Four trails, matching n below, each of eight points. Trail i lies 10 px below the one before
    // and its points step 6 px to the right: trail 1, point 2 is (612, 310).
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
        // Marks 0, 3, 6 and 9 get a curse of 0.5 and the other six get none, so the mesh holds
        // both sorts.
        props["curse"] = i % 3 == 0 ? 0.5 : 0.0;
        Dictionary mark;
        mark["e"] = Variant(kit::fake(props).ptr());
        mark["t0"] = 0.0;
        marks.push_back(mark);
    }
    d["marks"] = marks;
    // Used by the art-object and after-image painters, so it has to be a registered sheet.
    d["name"] = SHEETS[below(p_rng, 4)];
    d["alpha"] = 0.9;
    d["sink"] = 0.3;
    d["rise"] = 0.4;
    d["sc"] = 1.5;
    d["frame"] = -1;
    d["z"] = 2.0;
    d["tint"] = Color(1, 1, 1);
    // About one object in three is a ghost and, independently, about half are turned, so that both
    // plain and altered objects are drawn.
    d["ghost"] = below(p_rng, 3) == 0;
    d["glow"] = true;
    d["rot"] = below(p_rng, 2) == 0 ? 0.0 : 0.3;
    return d;
}
// The figure's state goes in d and objects stays empty. The random frame, 0 to 2, picks the orb's
// style and sets the flag of the after-images.
Item card_item(Rng &p_rng, int) {
    Item item;
    item.frame = below(p_rng, 3);
    item.pos = Vector2(p_rng.range(100, 1100), p_rng.range(100, 600));
    item.d = card_state(p_rng);
    return item;
}
void paint_card_orbit(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_orbit(p_scene.ci, p_item.d, p_item.pos, p_scene.clk);
}
void paint_card_dome(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_dome(p_scene.ci, p_item.d, p_item.pos, p_scene.clk);
}
void paint_card_zone(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_zone(p_scene.ci, p_item.d, p_scene.clk);
}
void paint_card_links(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_links(p_scene.ci, p_item.d);
}
void paint_card_wings(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_wings(p_scene.ci, p_item.d);
}
void paint_card_lob(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    // The painter returns a value that nothing here needs; DoNotOptimize marks it as used, so the
    // compiler cannot drop the work behind it. The moths and marks painters do the same.
    benchmark::DoNotOptimize(p_scene.kit->card_lob(p_scene.ci, p_item.d, p_scene.clk));
}
void paint_card_bodies(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_orbit_bodies(p_scene.ci, p_item.d, p_item.pos, p_scene.clk);
}
void paint_card_orb(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    // Static, so the Strings are built once, during the frame the Bench constructor draws, and not
    // in each timed call, where they would count as the painter's own allocations.
    static const String styles[3] = {"scythe", "glass", "candle"};
    p_scene.kit->card_orb(p_scene.ci, styles[p_item.frame % 3], p_item.pos, Vector2(0.6f, 0.8f),
                          Color(0.6f, 0.8f, 1.0f), Color(1, 1, 0.9f), 1.0, 0.3, p_scene.clk);
}
void paint_card_eye(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_eye(p_scene.ci, p_item.pos, 11, 0.7, 1.0, 0.4);
}
// Counts as one item but makes two calls, the scales and then their eye.
void paint_card_scales(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->card_scales(p_scene.ci, p_item.d, p_item.pos, p_scene.clk);
    p_scene.kit->card_scales_eye(p_scene.ci, p_item.d, p_item.pos);
}
// All ten marks go in one call, and the row counts as one item, so its ns/item is the cost of ten
// marks and not of one.
void paint_card_marks(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    benchmark::DoNotOptimize(p_scene.kit->card_marks(p_scene.ci, p_item.d["marks"], 1.0));
}
// Starts from a card item and overwrites the keys the field painters read differently, such as
// life, b and rot. Four rows share this maker, so each item also carries bolts, a sigil name and
// warps.
Item field_item(Rng &p_rng, int) {
    static const char *const kinds[4] = {"fire", "fireline", "miasma", "ooze"};
    static const char *const sigils[3] = {"halo", "hunt", "cylinder"};
    static const char *const bolts[4] = {"arrow", "fire", "wisp", "orb"};
    // A counter of its own instead of the row index: it runs on across rows and across Bench
    // objects. Consecutive values still cover the cycles, so the four fields of a row show all
    // four kinds and the three sigils all three names, wherever the count starts.
    static int next = 0;
    Item item = card_item(p_rng, 0);
    Dictionary &d = item.d;
    const int i = next++;
    d["max"] = 4.0;
    d["life"] = 2.0;
    d["kind"] = kinds[i % 4];
    d["pos"] = item.pos;
    d["r"] = 30.0;
    // The fire kind, i % 4 == 0, gets an infinite second point, while the others end 60 px to the
    // right of the position, which gives the fire line its length.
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
    // Kept under its own key because kind already holds the field kind; paint_cfx_sigil moves it
    // over before drawing.
    d["sigil"] = sigils[i % 3];
    Array list;
    for (int j = 0; j < 8; j++) {
        Dictionary bolt;
        PackedVector2Array trail;
        // The trail runs from the item's position leftwards in steps of 6 px, ending 30 px away,
        // and each bolt lies 2 px lower than the one before.
        for (int k = 0; k < 6; k++) trail.push_back(item.pos + Vector2(-6.0f * k, 2.0f * j));
        bolt["trail"] = trail;
        bolt["col"] = Color(1, 0.6f, 0.2f);
        bolt["core"] = Color(1, 1, 0.9f);
        bolt["width"] = 2.0;
        bolt["pos"] = item.pos;
        // Only the first of the eight bolts carries a delay, so a list mixes a waiting bolt with
        // seven that have none.
        bolt["delay"] = j == 0 ? 0.3 : 0.0;
        // Eight bolts over four kinds give each kind twice per list.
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
// A miasma item takes a second call for its cloud and the other kinds take one, so the row's time
// per item is an average over unequal work.
void paint_cfx_field(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_field(p_scene.ci, p_item.d, p_scene.clk);
    if (String(p_item.d["kind"]) == "miasma") p_scene.kit->cfx_miasma(p_scene.ci, p_item.d, p_scene.clk);
}
void paint_cfx_bolts(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_bolts(p_scene.ci, p_item.d["bolts"], p_scene.clk);
}
// A Godot Dictionary shares its contents when copied, so this writes kind into the item itself.
// The item belongs to the sigil row alone, and later frames write the same value again.
void paint_cfx_sigil(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    Dictionary d = p_item.d;
    d["kind"] = d["sigil"];
    p_scene.kit->cfx_sigil(p_scene.ci, d, p_scene.clk);
}
void paint_cfx_warp(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_warp(p_scene.ci, p_item.d["warps"], p_scene.soft, false);
}
// Draws the object in both passes, so the row's time per item covers two calls.
void paint_cfx_obj(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int32_t pass = 0; pass < 2; pass++) p_scene.kit->cfx_obj(p_scene.ci, p_item.d, pass);
}
void paint_cfx_after(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->cfx_after(p_scene.ci, p_item.d["name"], p_item.pos, p_item.frame == 0, Color(1, 1, 1, 0.5f));
}
void paint_card_moths(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    benchmark::DoNotOptimize(p_scene.kit->card_moths(p_scene.ci, p_item.d, p_item.pos, p_scene.clk));
}

// The move telegraphs, one each by the item's index (the rose, the heaviest, also alone): the move
// Dictionary and the colour Arrays are made once, the clock lies inside each wind-up.
Item move_item(Rng &p_rng, int p_index) {
    // Ten cases and a row count of 10 give each telegraph once per frame. The last, 9, is the
    // default branch of paint_move.
    Item item{String(), p_index % 10, screen_point(p_rng), false, Array()};
    const Vector2 c = item.pos;
    Array blind, jewels;
    // Three foes at 0, 20 and 40 px to the right of the centre. They are reached through the
    // mover's data and not through the move's own keys.
    for (int i = 0; i < 3; i++) blind.push_back(bench_foe(c + Vector2(float(20 * i), 0)));
    for (int i = 0; i < 4; i++) jewels.push_back(Color(0.2f * float(i), 0.5f, 0.8f));
    const Ref<kit::Fake> mover = kit::fake();
    mover->set_prop("data", kit::dict({{"blind", blind}}));
    // Holds the keys of all ten telegraphs at once. At 0.8 of a wind-up of 1.0 the move is late in
    // its warning but not past it.
    item.objects.push_back(kit::dict({{"t", 0.8},
                                      {"wind", 1.0},
                                      {"from", 0.0},
                                      {"to", 2.0},
                                      {"c", c},
                                      {"r", 40.0},
                                      {"a", 0.5},
                                      {"end", 3.0},
                                      {"dur", 1.2},
                                      {"half", 0.9},
                                      {"r0", 10.0},
                                      {"r1", 70.0},
                                      {"dir", Vector2(0.6f, 0.8f)},
                                      {"sweep", 1.0},
                                      {"m", mover}}));
    // The second element is the colour list; mv_rose takes it for both of its colour arguments and
    // mv_glass for one.
    item.objects.push_back(jewels);
    return item;
}
// Index 8 is the mv_rose case of paint_move, so this must change if the cases are renumbered.
Item rose_item(Rng &p_rng, int) {
    return move_item(p_rng, 8);
}
// The Dictionary and Array taken from the item share its contents, so no telegraph data is copied
// inside the timed loop.
void paint_move(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    KitDraw &k = *p_scene.kit;
    Object *ci = p_scene.ci;
    const Dictionary dd = p_item.objects[0];
    const Array jewels = p_item.objects[1];
    const Color col(0.9f, 0.7f, 0.3f), hot(1, 0.95f, 0.7f);
    switch (p_item.frame) {
    case 0:
        return k.mv_fall_warning(ci, dd, 0.8);
    case 1:
        return k.mv_dazzle(ci, dd, 1.0);
    case 2:
        return k.mv_pull(ci, dd, 1.0, col, hot);
    case 3:
        return k.mv_names(ci, dd, col);
    case 4:
        return k.mv_lane(ci, dd, col, hot, 70, 1.5, 12);
    case 5:
        return k.mv_lantern(ci, dd);
    case 6:
        return k.mv_wave(ci, dd, hot);
    case 7:
        return k.mv_moon(ci, dd);
    case 8:
        return k.mv_rose(ci, dd, jewels, jewels);
    default:
        return k.mv_glass(ci, dd, col, jewels, p_scene.clk);
    }
}

// The ribbon telegraphs, one each by the item's index: a volley of 6 paths and sights on 5 marks.
Item ribbon_item(Rng &p_rng, int p_index) {
    // Seven cases and a row count of 7 draw each ribbon telegraph once per frame, with 6 as the
    // default branch of paint_ribbon.
    Item item{String(), p_index % 7, screen_point(p_rng), false, Array()};
    const Vector2 c = item.pos;
    Array marks, paths;
    // The five marks stand in a row 40 px below the centre, at -60, -30, 0, 30 and 60 px across.
    for (int i = 0; i < 5; i++) marks.push_back(bench_foe(c + Vector2(float(30 * i - 60), 40)));
    for (int i = 0; i < 6; i++) {
        Array path;
        // A path is a number followed by its points. The numbers run from 0.90 to 1.05; against
        // the mover's 0.95 below, the first two are smaller and the other four larger.
        path.push_back(0.9 + 0.03 * i);
        // All six paths share the first two points and fan out at the third, whose height grows by
        // 10 px per path, from 0 to 50.
        for (const Vector2 &p : {Vector2(0, 0), Vector2(60, -50), Vector2(120, float(10 * i))})
            path.push_back(c + p);
        paths.push_back(path);
    }
    const Ref<kit::Fake> mover = kit::fake();
    mover->set_prop("data", kit::dict({{"marks", marks}, {"paths", paths}}));
    mover->set_prop("t", 0.95);
    item.objects.push_back(kit::dict({{"t", 0.3},
                                      {"wind", 1.0},
                                      {"c", c},
                                      {"r", 40.0},
                                      {"a", 0.0},
                                      {"b", c + Vector2(80, 20)},
                                      {"bend", 10.0},
                                      {"fall", 1.0},
                                      {"sweep", 1.0},
                                      {"arm", 40.0},
                                      {"a0", 0.2},
                                      {"m", mover}}));
    // Four colours that only mv_cross reads, as objects[1].
    Array panes;
    for (int i = 0; i < 4; i++) panes.push_back(Color(0.3f, 0.2f * float(i), 0.9f));
    item.objects.push_back(panes);
    return item;
}
void paint_ribbon(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    KitDraw &k = *p_scene.kit;
    Object *ci = p_scene.ci;
    // Not const, unlike in paint_move, because the lash case writes to it; the write reaches the
    // item, since the Dictionary is shared.
    Dictionary dd = p_item.objects[0];
    const Color col(0.9f, 0.6f, 0.3f), hot(1, 0.95f, 0.7f);
    switch (p_item.frame) {
    case 0:
        return k.mv_sights(ci, dd, p_item.pos, p_scene.clk, col);
    case 1:
        return k.mv_volley(ci, dd, col, hot, col);
    case 2:
        return k.mv_wings(ci, dd, col, hot, p_scene.clk);
    case 3: {
        // The lash's start point shares the key "a" with the halo's angle.
        const Variant angle = dd["a"];
        // The key is lent to the lash for one call and given back on the line after it, so the
        // item leaves each frame as it entered it. The saved Variant holds a plain number, which
        // this assignment does not touch.
        dd["a"] = p_item.pos;
        k.mv_lash(ci, dd, col, hot);
        dd["a"] = angle;
        return;
    }
    case 4:
        return k.mv_cross(ci, dd, hot, p_item.objects[1]);
    case 5:
        return k.mv_halo_fall(ci, dd, col, hot, 1.2);
    default:
        return k.mv_writing(ci, dd, col, hot, p_scene.clk);
    }
}

// The summons: twisters (skirt and both passes), arsenal zones, familiars (both passes), bombs (both
// passes) and evolutions (flight and trail), each kind chosen by the item's index.
const char *const TWISTER_TYPES[] = {"fire", "spore", "ice"};
const char *const ZONE_KINDS[] = {"erupt", "spore", "whirl", "eclipse", "void"};
// Ten familiars over five kinds draw each kind twice; the index also sets the parity flag in
// paint_familiar, so each kind is seen with the flag on and off.
const char *const FAMILIAR_KINDS[] = {"hound", "bomb_bat", "wisp", "shade", "imp"};

// Builds what three painters need into one item: objects[0] is the familiar, objects[1] a list
// with one bomb and objects[2] an evolution. Twisters and zones use only the key and the position.
Item summon_item(Rng &p_rng, int p_index, const char *p_key) {
    Item item{String(p_key), p_index, screen_point(p_rng), false, Array()};
    const Ref<kit::Fake> al = kit::fake();
    al->set_prop("src", String(FAMILIAR_KINDS[p_index % 5]));
    al->set_prop("pos", item.pos);
    al->set_prop("vel", Vector2(20, 0));
    al->set_prop("t", 0.3);
    al->set_prop("face", -1.0);
    al->set_prop("state", String("go"));
    item.objects.push_back(al);
    Array bombs;
    bombs.push_back(kit::dict({{"t", 0.2}, {"pos", item.pos}, {"z", 6.0}}));
    item.objects.push_back(bombs);
    // The flight data is nested under fly, and its icon must be a registered sheet name.
    item.objects.push_back(kit::dict({{"t", 0.2},
                                      {"fly", kit::dict({{"a", item.pos},
                                                         {"icon", String("o_orb")},
                                                         {"col", Color(1, 0.8f, 0.3f)},
                                                         {"hot", Color(1, 1, 0.8f)}})}}));
    return item;
}
Item twister_item(Rng &p_rng, int p_index) {
    return summon_item(p_rng, p_index, TWISTER_TYPES[p_index % 3]);
}
Item zone_item(Rng &p_rng, int p_index) {
    return summon_item(p_rng, p_index, ZONE_KINDS[p_index % 5]);
}
// Here the key is a sheet name, for the familiar's art, and the familiar's own kind comes from
// FAMILIAR_KINDS. The bomb and evolution rows use this maker too and ignore the key.
Item familiar_item(Rng &p_rng, int p_index) {
    return summon_item(p_rng, p_index, SHEETS[p_index % 4]);
}
// The skirt is drawn before the two passes, so an item is three calls, all with the same radius of
// 18.
void paint_twister(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    KitDraw &k = *p_scene.kit;
    const Color rim(0.6f, 0.8f, 1, 1);
    k.twister_skirt(p_scene.ci, p_item.pos, 18, rim, 2, 4, p_scene.clk);
    for (int pass = 0; pass < 2; pass++) {
        k.twister_draw(p_scene.ci, pass, p_item.pos, 18, rim, p_item.key, 1.5, 0.5, 2, 4, p_scene.clk);
    }
}
void paint_zone(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->ars_zone(p_scene.ci, p_item.key, p_item.pos, 30, 1.5, 3, 1, p_scene.clk,
                          Color(0.8f, 0.3f, 0.1f), Color(1, 0.7f, 0.3f));
}
// Both passes use the same arguments. The flag is on for items of even index, so half of the row
// is drawn with it.
void paint_familiar(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int pass = 0; pass < 2; pass++) {
        p_scene.kit->fam_ally(p_scene.ci, pass, p_item.objects[0], p_item.key, Color(1, 1, 1), 1,
                              p_item.frame % 2 == 0, Color(1, 0.5f, 0.5f), 0.4, p_scene.clk);
    }
}
void paint_bombs(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int pass = 0; pass < 2; pass++) p_scene.kit->fam_bombs(p_scene.ci, pass, p_item.objects[1]);
}
// Draws the flight towards a point 80 px right of the item and 40 px above it, and then the trail
// from the same Dictionary.
void paint_evolution(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    const Dictionary dd = p_item.objects[2];
    p_scene.kit->evo_fly(p_scene.ci, dd, p_item.pos + Vector2(80, -40));
    p_scene.kit->evo_trail(p_scene.ci, dd, p_scene.clk);
}

// The relic item kinds of a frame, in turn.
const char *const RELIC_KINDS[] = {"puddle", "zap",   "zap",   "slide", "slide",  "ring",    "star",
                                   "hop",    "glyph", "mark",  "shard", "column", "streaks", "ring",
                                   "star",   "hop",   "glyph", "mark",  "shard",  "column"};

Item relic_item(Rng &p_rng, int) {
    // Walks the kind table across calls. Only the row of 20 items uses this maker, so each pass
    // over the row reads the table once from its start, also in later Bench objects. Another row
    // count would let the mix drift between runs.
    static int next = 0;
    // The 20 is the length of RELIC_KINDS and must follow it.
    const char *kind = RELIC_KINDS[next++ % 20];
    const Vector2 pos(p_rng.range(0, 1280), p_rng.range(0, 720));
    Dictionary props;
    // The same property set serves all the kinds, so sz is 8 for each of them and not just for the
    // puddle.
    props["layer"] = 1;
    props["t"] = p_rng.range(0, 0.9f);
    props["dur"] = 1.0;
    // Must name a palette that Bench passes to set_relic; iron is the only one there.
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
    item.objects.push_back(Variant(kit::fake(props)));
    return item;
}
// A list of one per call, so each item carries the whole cost of a relic_items call.
void paint_relic_items(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->relic_items(p_scene.ci, p_item.objects, false, p_scene.clk, false);
}

// Brand visuals: entries of all twelve kinds (both passes), shots of the three brands, burning zones and
// enemies with all three status marks; every brand has a four-colour ramp.
const char *const BRAND_KINDS[] = {"pop",   "lock",   "mote",  "briar", "crown", "verdict",
                                   "spear", "tether", "shard", "bead",  "roots", "leap"};
// Each must be a key of the brand table built in Bench, which supplies its colour ramp.
const char *const SHOT_BRANDS[] = {"soulfire", "cinder", "hellfire"};

// One maker for four rows: objects holds the entry, a shot, a burning zone, a marked foe and, at
// index 4, a list containing that same entry. Each painter reads one of them. Thirty entries over
// twelve kinds draw the first six kinds three times and the rest twice.
Item brand_item(Rng &p_rng, int p_index) {
    Item item{String(BRAND_KINDS[p_index % 12]), p_index, screen_point(p_rng), false, Array()};
    const Vector2 p = item.pos;
    item.objects.push_back(kit::dict({{"br", String("cinder")},
                                      {"t", double(p_rng.range(0.05f, 0.95f))},
                                      {"life", 1.0},
                                      {"k", item.key},
                                      {"p", p},
                                      {"q", p + Vector2(40, -20)},
                                      {"foot", p + Vector2(0, 8)},
                                      {"seed", 0.7},
                                      {"a", bench_foe(p)},
                                      {"b", bench_foe(p + Vector2(60, 20))},
                                      {"v", Vector2(3, 1)},
                                      {"e", bench_foe(p)}}));
    const Ref<kit::Fake> shot = kit::fake();
    shot->set_prop("brand", String(SHOT_BRANDS[p_index % 3]));
    shot->set_prop("pos", p);
    shot->set_prop("z", 6.0);
    shot->set_prop("age", 0.3);
    item.objects.push_back(shot);
    const Ref<kit::Fake> zone = kit::fake();
    zone->set_prop("life", 1.5);
    zone->set_prop("max_life", 3.0);
    zone->set_prop("r", 24.0);
    zone->set_prop("pos", p);
    item.objects.push_back(zone);
    const Ref<kit::Fake> foe = kit::fake();
    // All three status marks are set at once, so brand_status has each of them to draw for every
    // foe.
    foe->set_prop("m", kit::dict({{"chill", 0.75}, {"hem", 3}, {"acid", 0.3}}));
    foe->set_prop("r", 8.0);
    foe->set_prop("scale", 1.0);
    foe->set_prop("freeze", 0.0);
    foe->set_prop("seed", 0.4);
    item.objects.push_back(foe);
    Array entries;
    entries.push_back(item.objects[0]);
    item.objects.push_back(entries);
    return item;
}
// Uses objects[4], the list form of the entry, and counts its two passes as one item.
void paint_brand_entry(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    for (int pass = 0; pass < 2; pass++) {
        p_scene.kit->brands_draw(p_scene.ci, pass, p_item.objects[4], p_scene.clk, p_item.pos);
    }
}
// A shot is drawn in one pass only, chosen by the parity of its index. With the brand chosen by
// index % 3, the first six shots already cover each brand in both passes.
void paint_brand_shot(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->brand_shot(p_scene.ci, p_item.frame % 2, p_item.objects[1], p_scene.clk);
}
void paint_brand_embers(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->brand_embers(p_scene.ci, p_item.objects[2], p_scene.clk);
}
void paint_brand_status(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->brand_status(p_scene.ci, p_item.objects[3], p_item.pos, 16, p_scene.clk);
}

// Sets twelve relics at once so that one call draws all the signs. The values differ in type by
// relic: counts, fractions, flags, and a Vector2 for the vow and rosary pairs and for the map's
// point.
Item relic_signs_item(Rng &p_rng, int) {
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
    item.objects.push_back(st);
    return item;
}
void paint_relic_signs(Scene &p_scene, const oskel::DrawRoute &, const Item &p_item) {
    p_scene.kit->relic_signs(p_scene.ci, p_item.objects[0], p_item.pos, p_scene.clk, 1.0);
}

// The frame in drawing order, 441 items at scale 1. BM_KitRow addresses rows by index, so
// inserting one renumbers the rows after it and, through the shared generator, changes their
// random values in the full frame.
const ItemRow ROWS[] = {
    {"art frames (cache hits)", 100, art_frame_item, paint_art_frame},
    {"glyphs at coverage 0.5", 40, glyph_item, paint_glyph},
    {"perk overlays", 11, overlay_item, paint_overlay},
    {"perk items: strokes", 10, [](Rng &r, int i) { return perk_item_of(r, i, STROKE_KINDS); },
     paint_perk_items},
    {"perk items: tendrils", 12, [](Rng &r, int i) { return perk_item_of(r, i, TENDRIL_KINDS); },
     paint_perk_items},
    {"perk items: sprites", 14, [](Rng &r, int i) { return perk_item_of(r, i, SPRITE_KINDS); },
     paint_perk_items},
    {"perk items: clouds and flames", 13, [](Rng &r, int i) { return perk_item_of(r, i, CLOUD_KINDS); },
     paint_perk_items},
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
    {"card orbit", 1, card_item, paint_card_orbit},
    {"card dome", 1, card_item, paint_card_dome},
    {"card zone", 1, card_item, paint_card_zone},
    {"card chains", 3, card_item, paint_card_links},
    {"card wings", 1, card_item, paint_card_wings},
    {"card lob", 1, card_item, paint_card_lob},
    {"card moths", 1, card_item, paint_card_moths},
    {"move telegraphs (sprites, polygons)", 10, move_item, paint_move},
    {"move telegraph mv_rose alone", 1, rose_item, paint_move},
    {"ribbon telegraphs (tri does nothing)", 7, ribbon_item, paint_ribbon},
    {"summons: twisters, skirt and two passes", 6, twister_item, paint_twister},
    {"summons: arsenal zones", 4, zone_item, paint_zone},
    {"summons: familiars, two passes", 10, familiar_item, paint_familiar},
    {"summons: bombs, two passes", 6, familiar_item, paint_bombs},
    {"summons: evolutions, flight and trail", 4, familiar_item, paint_evolution},
    {"card orbit bodies", 1, card_item, paint_card_bodies},
    {"card orbs", 3, card_item, paint_card_orb},
    {"card eye", 1, card_item, paint_card_eye},
    {"card scales and eye", 1, card_item, paint_card_scales},
    {"card marks (10 marks)", 1, card_item, paint_card_marks},
    {"relic ground items", 20, relic_item, paint_relic_items},
    {"brands: entries, two passes", 30, brand_item, paint_brand_entry},
    {"brands: shots", 10, brand_item, paint_brand_shot},
    {"brands: embers", 4, brand_item, paint_brand_embers},
    {"brands: status, three marks", 10, brand_item, paint_brand_status},
    {"art objects (two passes)", 6, card_item, paint_cfx_obj},
    {"after-images", 3, card_item, paint_cfx_after},
    {"fields (patch, line, miasma and cloud, stain)", 4, field_item, paint_cfx_field},
    {"bolts (8 per list)", 1, field_item, paint_cfx_bolts},
    {"sigils", 3, field_item, paint_cfx_sigil},
    {"warp ripples", 3, field_item, paint_cfx_warp},
    {"relic signs (12 relics)", 1, relic_signs_item, paint_relic_signs},
};

// PackedInt32Array has no list form used here, so the sizes are pushed one at a time; an empty
// list gives an empty array.
PackedInt32Array ints(std::initializer_list<int32_t> p_values) {
    PackedInt32Array out;
    for (int32_t v : p_values) out.push_back(v);
    return out;
}

// FxDraw's sprite families and the kit's own sprites, each frame 12 x 12 in one strip, with hot layers.
void link_atlas(const Variant &p_fx) {
    Dictionary meta;
    const char *const names[] = {
        "ring_8",      "ring_16",     "ring_32",     "glow_8",      "glow_16",     "glow_32",
        "star_8",      "star_16",     "starx_8",     "starx_16",    "star_3",      "tracer",
        "smear",       "smear_s",     "pillar_body", "pillar_base", "billow_s",    "billow_m",
        "billow_l",    "rune",        "chip",        "pip",         "tongue",      "shard",
        "wisp",        "heart",       "bubble",      "thorn",       "reticle",     "gauntlet",
        "shield",      "crawler",     "tn_front_16", "tn_back_16",  "tn_skirt_14", "tn_skirt_22",
        "tn_skirt_33", "tn_skirt_48", "tn_skirt_70", "mk_stain",    "mk_soot",     "mk_scorch",
        "crystal",     "waxdrip",     "sigil",       "meteor_rock"};
    double x = 0;
    for (const char *name : names) {
        Array e;
        // Four frames of 12 px make a strip 48 px wide, so the step of 50 below leaves a 2 px gap
        // and no two sprites overlap.
        for (double v : {x, 0.0, 12.0, 12.0, 4.0, 8.0, 4.0, 12.0}) e.push_back(v);
        meta[String(name)] = e;
        x += 50;
    }
    // The size lists must match the names above: 8, 16 and 32 exist for rings and glows, 8 and 16
    // for stars, and 16 for the tn_front and tn_back pair.
    kit::call(p_fx, "setup", meta, RID(), ints({8, 16, 32}), ints({8, 16, 32}), ints({8, 16}), ints({16}),
              PackedInt32Array());
}

// Turns the text rows of a glyph into the Array of Strings that set_relic is given.
Array rows_of(std::initializer_list<const char *> p_rows) {
    Array out;
    for (const char *r : p_rows) out.push_back(String(r));
    return out;
}

// A KitDraw linked to an FxDraw and the shared art source, with relic tables, drawing into a canvas item
// on the count-only server; the items of `scale` frames' worth of rows (or of one row only).
struct Bench {
    Node2D *node = nullptr;
    // Holds the KitDraw that scene.kit points into, so it must stay set as long as frames are
    // drawn.
    Variant kd;
    Variant fx;
    kit::ArtSource art;
    Scene scene;
    // Owns the texture; the scene keeps only a bare pointer to it.
    Ref<Texture2D> soft = standin::make_texture(32, 32);
    // Each item points to its row in the static ROWS table, which is how frame finds the painter.
    std::vector<std::pair<const ItemRow *, Item>> items;
    // The tri callable holds the address of this counter, so a Bench must not be copied or moved
    // once it is built.
    int tri_calls = 0;

    // Links the helpers, glyphs and brands first, then makes the items, and draws one frame last.
    // That frame needs everything before it in place. A null p_only means all rows.
    explicit Bench(int p_scale, const ItemRow *p_only = nullptr) {
        kit::library();
        kit::set_count_only(true);
        node = memnew(Node2D);
        kd = kit::make("KitDraw");
        fx = kit::make("FxDraw");
        link_atlas(fx);
        scene.kit = Object::cast_to<KitDraw>(kd);
        scene.ci = node;
        scene.soft = soft.ptr();
        // Sheets must be registered before the first frame looks them up by key.
        for (const char *key : SHEETS) art.sheets[key] = {12, 10, 8, 10};
        for (const char *key : ORDNANCE_SHEETS) art.sheets[key] = {4, 10, 8, 10};
        scene.ci = node;
        kit::call(kd, "setup", fx, Variant(art.art));
        kit::call(kd, "set_helpers", kit::callable([](const std::vector<Variant> &) { return Variant(); }),
                  Callable());
        Dictionary glyphs;
        glyphs["ember"] = rows_of({"..1..", ".121.", "12321", "12321", ".111."});
        glyphs["bolt"] = rows_of({"...22", "..22.", ".2222", "..22.", ".22..", "22..."});
        glyphs["skull"] = rows_of({".1111.", "122221", "130031", "122221", ".1221.", ".1..1."});
        Dictionary pals;
        Array iron;
        // A grey ramp with a blue tint, from black at i = 0 to (0.6, 0.6, 0.75) at i = 3.
        for (int i = 0; i < 4; i++) iron.push_back(Color(0.2f * i, 0.2f * i, 0.25f * i));
        pals["iron"] = iron;
        kit::call(kd, "set_relic", glyphs, pals, Callable());
        // The card figures' meshes go to a tri that only counts them.
        kit::call(kd, "set_helpers",
                  kit::callable([](const std::vector<Variant> &) { return Variant(); }, &tri_calls),
                  Callable());
        Dictionary brands;
        for (const char *b :
             {"cinder", "soulfire", "hellfire", "fire_tornado", "glacier", "hemorrhage", "acid"}) {
            Array codes;
            for (const char *c : {"#401000", "#ff6000", "#ffd040", "#ffffff"}) codes.push_back(String(c));
            Dictionary entry;
            entry["ramp"] = codes;
            brands[b] = entry;
        }
        kit::call(kd, "set_brands", brands);
        // One generator feeds all rows in table order. A row built alone therefore starts at the
        // head of the stream and gets other positions and states than it has inside the full
        // frame.
        Rng rng;
        for (int s = 0; s < p_scale; s++) {
            for (const ItemRow &row : ROWS) {
                // Rows are compared by address, so p_only has to point into ROWS itself; a copy of
                // a row would match nothing and leave the frame empty.
                if (p_only != nullptr && p_only != &row) continue;
                for (int i = 0; i < row.count; i++) items.push_back({&row, row.make(rng, i)});
            }
        }
        frame(oskel::DrawRoute(node->get_canvas_item())); // fills the art cache: the frames below hit it
    }
    // KitDraw is released before the FxDraw it was linked to, and both before the node. The art
    // source, the texture and the items are members and outlive this body. Count-only mode is
    // global, so it is switched back.
    ~Bench() {
        kd = Variant();
        fx = Variant();
        memdelete(node);
        kit::set_count_only(false);
    }
    // One painter call per family row starts with the version check, as the art-sheet painters do.
    void frame(const oskel::DrawRoute &p_out) {
        scene.kit->check_art_version();
        // Items are drawn in the order they were made. Painters that take the route draw through
        // p_out and the others through scene.ci, so the route passed in should lead to the same
        // canvas item.
        for (const auto &item : items) item.first->paint(scene, p_out, item.second);
    }
};

// Converts loop totals into figures per frame, so it must be called after the loop. The replay
// leaves p_tri_calls at its default, as it runs no painter code in its loop.
void report(benchmark::State &p_state, int64_t p_items, int64_t p_allocations, int64_t p_commands,
            int64_t p_tri_calls = 0) {
    const double frames = double(p_state.iterations());
    p_state.counters["tri/frame"] = double(p_tri_calls) / frames;
    p_state.counters["allocs/frame"] = double(p_allocations) / frames;
    p_state.counters["cmds/frame"] = double(p_commands) / frames;
    // The rate is items per second and kInvert turns it into seconds per item, which the library
    // prints with a unit prefix. For 1000 frames of 441 items in 0.0441 s the rate is 10 million
    // per second and the figure 100 n, that is 100 ns.
    p_state.counters["ns/item"] = benchmark::Counter(
        frames * double(p_items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Draws the bench's frame on every iteration and reports its counters.
void run_frames(benchmark::State &p_state, Bench &p_bench) {
    // The route is made once, outside the loop, so that its cost is not timed.
    const oskel::DrawRoute out(p_bench.node->get_canvas_item());
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    // The constructor's first frame has already called tri, so the count does not start from zero
    // and only the difference is reported.
    const int tri0 = p_bench.tri_calls;
    for (auto _ : p_state) p_bench.frame(out);
    report(p_state, int64_t(p_bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0, p_bench.tri_calls - tri0);
}

// range(0): the frame's items times this.
void BM_KitFrame(benchmark::State &p_state) {
    // The Bench is built before timing starts, so making the items and filling the art cache stay
    // out of the result.
    Bench bench(int(p_state.range(0)));
    run_frames(p_state, bench);
}
// The two runs draw 441 and 4410 items; if the cost is linear, ns/item is about the same in both.
BENCHMARK(BM_KitFrame)->Arg(1)->Arg(10);

// The baseline: the same frame recorded once, replayed by DrawRec.emit.
void BM_KitFrameReplay(benchmark::State &p_state) {
    Bench bench(int(p_state.range(0)));
    Variant rec = kit::make("DrawRec");
    // Recording covers exactly one frame, between begin and end. The slot number 0 has to match
    // the one given to emit below.
    kit::call(rec, "begin", 0);
    bench.frame(oskel::DrawRoute(bench.node->get_canvas_item()));
    kit::call(rec, "end");
    // The native pointer lets the loop call emit directly, without the cost of a script-style call
    // in the baseline.
    oskel::DrawRec *native = Object::cast_to<oskel::DrawRec>(rec);
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    for (auto _ : p_state) native->emit(0, bench.node, 1.0);
    // Divides by the same number of items as BM_KitFrame, so the two ns/item figures can be
    // compared directly.
    report(p_state, int64_t(bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0);
}
BENCHMARK(BM_KitFrameReplay)->Arg(1)->Arg(10);

// One row of the frame alone, per item: range(0) indexes the rows; the label names it.
void BM_KitRow(benchmark::State &p_state) {
    // A reference, not a copy, because the Bench constructor recognises the row by its address.
    const ItemRow &row = ROWS[p_state.range(0)];
    // Scale 1 means the row's own count: 100 items for the art frames but a single one for the
    // card dome, so the fixed cost of a frame weighs more on short rows.
    Bench bench(1, &row);
    p_state.SetLabel(row.family);
    const oskel::DrawRoute out(bench.node->get_canvas_item());
    const int64_t allocs0 = alloc_counter::heap_allocations();
    const int64_t cmds0 = kit::command_count();
    const int tri0 = bench.tri_calls;
    for (auto _ : p_state) bench.frame(out);
    report(p_state, int64_t(bench.items.size()), alloc_counter::heap_allocations() - allocs0,
           kit::command_count() - cmds0, bench.tri_calls - tri0);
}
// DenseRange includes its upper bound, hence the - 1. The bound follows the table, so a new row
// gets its own benchmark without a change here.
BENCHMARK(BM_KitRow)->DenseRange(0, int(std::size(ROWS)) - 1);

} // namespace
