// KitDraw as the scripts see it: its place in the registration list, its 73-method table, and the links,
// relic tables and brand ramps its setters keep.

#include "kit_test_kit.hpp"

#include "core/engine_names.hpp"

#include "kit/classes.hpp"

#include <godot_cpp/classes/ref_counted.hpp>

#include <cstdlib>
#include <sstream>

using namespace godot;
using kittest::KitFixture;

namespace {

// Checks how KitDraw is registered and what its setters store. The registration tests read the
// library's class list and method list, and compare the methods, in binding order, with a table of
// text signatures. The fixture tests call the setters as a script would, through the Variant `kd`,
// then read the resulting members directly through `native`, so both must refer to the same live
// object. The last test stops the library in a child process, because doing so in this one would
// disturb the other tests.
struct TableRow {
    const char *name;
    // The text is split at commas and then at the colon. A type must start exactly two characters
    // after its colon, so keep one space there and put no comma inside a type.
    const char *args; // "name: Type, ..."
    // Empty for a method that returns nothing. "Variant" is not empty, so such a method must still
    // report a return value.
    const char *result;
};

// The script interface, in binding order.
const TableRow METHOD_TABLE[] = {
    {"mv_sights", "ci: Object, dd: Dictionary, chest: Vector2, time: float, blood: Color", ""},
    {"mv_names", "ci: Object, dd: Dictionary, col: Color", ""},
    {"mv_lane",
     "ci: Object, dd: Dictionary, col: Color, hot: Color, wall_speed: float, wall_t: float, wall_half: float",
     ""},
    {"mv_pull", "ci: Object, dd: Dictionary, pull: float, bronze: Color, hot: Color", ""},
    {"mv_wave", "ci: Object, dd: Dictionary, hot: Color", ""},
    {"mv_writing", "ci: Object, dd: Dictionary, col: Color, ink: Color, time: float", ""},
    {"mv_moon", "ci: Object, dd: Dictionary", ""},
    {"mv_volley", "ci: Object, dd: Dictionary, col: Color, hot: Color, deep: Color", ""},
    {"mv_wings", "ci: Object, dd: Dictionary, col: Color, hot: Color, time: float", ""},
    {"mv_cross", "ci: Object, dd: Dictionary, hot: Color, panes: Array", ""},
    {"mv_glass", "ci: Object, dd: Dictionary, col: Color, panes: Array, time: float", ""},
    {"mv_rose", "ci: Object, dd: Dictionary, jewels: Array, jewel_light: Array", ""},
    {"mv_lantern", "ci: Object, dd: Dictionary", ""},
    {"mv_dazzle", "ci: Object, dd: Dictionary, blind: float", ""},
    {"mv_fall_warning", "ci: Object, dd: Dictionary, halo_half: float", ""},
    {"mv_halo_fall", "ci: Object, dd: Dictionary, col: Color, hot: Color, halo_half: float", ""},
    {"mv_lash", "ci: Object, dd: Dictionary, col: Color, hot: Color", ""},
    {"evo_fly", "ci: Object, dd: Dictionary, hero: Vector2", ""},
    {"evo_trail", "ci: Object, dd: Dictionary, time: float", "bool"},
    {"cfx_after", "ci: Object, name: String, foot: Vector2, flip: bool, mod: Color", ""},
    {"cfx_warp", "ci: Object, items: Array, soft: Object, reduced: bool", ""},
    {"ord_sight",
     "ci: Object, hc: Vector2, dir: Vector2, reach: float, t: float, aim_t: float, locked: bool, has_body: "
     "bool, body: Vector2",
     ""},
    {"fam_ally",
     "ci: Object, pass_i: int, al: Object, name: String, tint: Color, sc: float, form: bool, form_tint: "
     "Color, charge: float, time: float",
     ""},
    {"ars_zone",
     "ci: Object, kind: String, pos: Vector2, r: float, life: float, max_life: float, a: float, time: float, "
     "c0: Color, c1: Color",
     ""},
    {"setup", "fx: Object, art: Object", ""},
    {"wfx_draw",
     "ci: Object, pass_i: int, sprites: Array, flashes: Array, shafts: Array, bolts: Array, time: float, "
     "off: int",
     ""},
    {"wfx_ground", "ci: Object, decals: Array", ""},
    {"ord_zone", "ci: Object, zone: Object, alpha: float, time: float", ""},
    {"ord_ground", "ci: Object, wells: Array, rockets: Array", ""},
    {"ord_draw",
     "ci: Object, pass_i: int, wells: Array, rockets: Array, tracers: Array, zones: Array, time: float", ""},
    {"ord_breath",
     "ci: Object, hc: Vector2, dirs: Array, reach: float, half: float, fuel: float, time: float", ""},
    {"cfx_sigil", "ci: Object, d: Dictionary, time: float", ""},
    {"cfx_bolts", "ci: Object, bolts: Array, time: float", ""},
    {"cfx_field", "ci: Object, f: Dictionary, time: float", ""},
    {"cfx_miasma", "ci: Object, f: Dictionary, time: float", ""},
    {"fam_bombs", "ci: Object, pass_i: int, bombs: Array", ""},
    {"set_relic", "glyphs: Dictionary, pals: Dictionary, baked: Callable", ""},
    {"relic_items", "ci: Object, items: Array, ground: bool, clk: float, crowded: bool", ""},
    {"relic_signs", "ci: Object, st: Dictionary, hp: Vector2, clk: float, face_x: float", ""},
    {"cmb_poise", "ci: Object, top: Vector2, broken: bool, p: float, time: float", ""},
    {"twister_skirt",
     "ci: Object, pos: Vector2, r: float, rim: Color, life: float, max_life: float, time: float", ""},
    {"twister_draw",
     "ci: Object, pass_i: int, pos: Vector2, r: float, rim: Color, type: String, t: float, warn: float, "
     "life: float, max_life: float, time: float",
     ""},
    {"cfx_obj", "ci: Object, d: Dictionary, pass_i: int", ""},
    {"set_helpers", "tri: Callable, dither: Callable", ""},
    {"card_links", "ci: Object, d: Dictionary", ""},
    {"card_scales", "ci: Object, d: Dictionary, hero: Vector2, time: float", ""},
    {"card_scales_eye", "ci: Object, d: Dictionary, hero: Vector2", ""},
    {"card_eye", "ci: Object, c: Vector2, hw: float, open: float, a: float, t: float", ""},
    {"card_marks", "ci: Object, marks: Array, time: float", "Array"},
    {"card_zone", "ci: Object, d: Dictionary, time: float", ""},
    {"card_lob", "ci: Object, d: Dictionary, time: float", "Variant"},
    {"card_wings", "ci: Object, d: Dictionary", ""},
    {"card_dome", "ci: Object, d: Dictionary, hero: Vector2, time: float", ""},
    {"card_moths", "ci: Object, d: Dictionary, hero: Vector2, time: float", "PackedVector2Array"},
    {"card_orbit", "ci: Object, d: Dictionary, hero: Vector2, time: float", ""},
    {"card_orbit_bodies", "ci: Object, d: Dictionary, hero: Vector2, time: float", ""},
    {"card_orb",
     "ci: Object, style: String, p: Vector2, tang: Vector2, col: Color, hc: Color, a: float, t: float, time: "
     "float",
     ""},
    {"set_brands", "all: Dictionary", ""},
    {"perk_items", "ci: Object, items: Array, layer: int, clk: float, hero_pos: Vector2, dens: float", ""},
    {"perk_webs", "ci: Object, webs: Array", ""},
    {"perk_crawler", "ci: Object, c: Object", ""},
    {"perk_furnace", "ci: Object, hp: Vector2, clk: float", ""},
    {"perk_flash", "ci: Object, hp: Vector2, k: float", ""},
    {"perk_roots", "ci: Object, hp: Vector2, still_t: float, clk: float", ""},
    {"perk_cone", "ci: Object, hp: Vector2, face_angle: float, clk: float", ""},
    {"perk_halo", "ci: Object, head: Vector2, recharge: float, clk: float", ""},
    {"perk_shield", "ci: Object, p: Vector2", ""},
    {"perk_pips", "ci: Object, p: Vector2, shots: int, clk: float", ""},
    {"perk_stars", "ci: Object, foe: Object, clk: float", ""},
    {"brands_draw", "ci: Object, pass_i: int, list: Array, time: float, hero_pos: Vector2", ""},
    {"brand_shot", "ci: Object, pass_i: int, shot: Object, time: float", "bool"},
    {"brand_embers", "ci: Object, zone: Object, time: float", ""},
    {"brand_status", "ci: Object, foe: Object, foot: Vector2, wid: float, time: float", ""},
};

// Maps a type word of the table to the engine's type by a linear search. "Variant" maps to NIL,
// which is also what an unknown word returns, so the recorded failure is what tells the two apart.
// A new type word in the table needs a row here.
Variant::Type type_named(const std::string &p_name) {
    static const std::pair<const char *, Variant::Type> types[] = {
        {"Object", Variant::OBJECT}, {"Dictionary", Variant::DICTIONARY},
        {"Array", Variant::ARRAY},   {"Vector2", Variant::VECTOR2},
        {"Color", Variant::COLOR},   {"float", Variant::FLOAT},
        {"int", Variant::INT},       {"bool", Variant::BOOL},
        {"String", Variant::STRING}, {"Callable", Variant::CALLABLE},
        {"Variant", Variant::NIL},   {"PackedVector2Array", Variant::PACKED_VECTOR2_ARRAY}};
    for (const auto &t : types) {
        if (p_name == t.first) return t.second;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a mistyped word is reported
    // together with the other mismatches of its row.
    ADD_FAILURE() << "unknown type " << p_name;
    return Variant::NIL;
}

TEST(KitDrawClass, RegistersSeventeenthBetweenShapeGenAndUiMeshN) {
    kit::library();
    const std::vector<kit::ClassRow> rows = kit::classes();
    // Both positions start at the list's size, which stands for "not found".
    size_t at = rows.size(), shape_gen = rows.size();
    for (size_t i = 0; i < rows.size(); i++) {
        if (rows[i].name == "KitDraw") at = i;
        if (rows[i].name == "ShapeGen") shape_gen = i;
    }
    // These two checks must be fatal: the code below reads rows[at] and rows[at + 1], which would
    // lie past the end if KitDraw were absent or last.
    ASSERT_LT(at, rows.size());
    ASSERT_LT(at + 1, rows.size());
    // The classes of positions 14 to 16 (ZoneDraw, FxItems, FuryEmbers) may stand in between.
    EXPECT_LT(shape_gen, at);
    // The distance is 1 when none of the three classes stands in between and 4 when all of them
    // do. Were ShapeGen missing or after KitDraw, the unsigned subtraction would wrap to a huge
    // number and fail here too.
    EXPECT_LE(at - shape_gen, 4u);
    EXPECT_EQ(rows[at + 1].name, "UiMeshN");
    EXPECT_EQ(rows[at].parent, "RefCounted");
    EXPECT_FALSE(rows[at].is_abstract);
}

// Walks the table and the bound methods side by side, so a method bound in another place fails at
// its index even if its signature is right.
TEST(KitDrawClass, BindsTheMethodTableInOrder) {
    kit::library();
    const std::vector<kit::MethodRow> bound = kit::methods_of("KitDraw");
    constexpr size_t count = sizeof(METHOD_TABLE) / sizeof(METHOD_TABLE[0]);
    // Adding or removing a table row stops the build here until the count is changed as well, so
    // the interface cannot grow or shrink unnoticed.
    static_assert(count == 73);
    // Fatal, because the loop indexes `bound` with the table's count.
    ASSERT_EQ(bound.size(), count);
    for (size_t i = 0; i < count; i++) {
        const TableRow &row = METHOD_TABLE[i];
        const kit::MethodRow &m = bound[i];
        // Adds the method's name to each failure in this pass, which the bare comparisons of types
        // would not show.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m.name, row.name);
        std::vector<std::string> names;
        std::vector<Variant::Type> types;
        std::stringstream args(row.args);
        std::string arg;
        // For "ci: Object, dd: Dictionary" the second piece is " dd: Dictionary". Its first
        // non-space is at 1 and its colon at 3, so the name is the 2 characters "dd" and the type
        // starts at 5.
        while (std::getline(args, arg, ',')) {
            const size_t colon = arg.find(':');
            names.push_back(arg.substr(arg.find_first_not_of(' '), colon - arg.find_first_not_of(' ')));
            types.push_back(type_named(arg.substr(colon + 2)));
        }
        EXPECT_EQ(m.arg_names, names);
        EXPECT_EQ(m.arg_types, types);
        // For card_lob this check matters most: its result type is NIL, so only has_return tells a
        // returned Variant from no result.
        EXPECT_EQ(m.has_return, row.result[0] != '\0');
        if (row.result[0] != '\0') {
            EXPECT_EQ(m.return_type, type_named(row.result));
        }
        // No method has a default, so a script has to pass each argument; giving one a default, or
        // making a method static or const, changes the interface and fails here.
        EXPECT_TRUE(m.default_values.empty());
        EXPECT_FALSE(m.is_static);
        EXPECT_FALSE(m.is_const);
    }
}

// ---- setup ----

class KitLinks : public KitFixture {};

// Takes setup through its kinds of first argument: an FxDraw, another reference-counted object, a
// plain node, null and the kit itself. `fx` is set only for the first, while `fx_ref` may hold an
// object that `fx` does not point to.
TEST_F(KitLinks, SetupKeepsAnFxDrawAndOnlyAnFxDraw) {
    EXPECT_EQ(native->fx, nullptr);
    link();
    EXPECT_EQ(native->fx, fx_native);
    EXPECT_EQ(native->fx_ref.ptr(), static_cast<RefCounted *>(fx_native));

    // A reference-counted object that is not an FxDraw: no fx, but kept alive until the next setup.
    uint64_t fake_id = 0;
    {
        // The inner block ends this Ref's life right after the call, leaving the kit's own
        // reference as the one that can keep the object alive.
        Ref<kit::Fake> other = kit::fake();
        // Only the id is kept. A second Ref out here would keep the object alive and the checks
        // below would prove nothing.
        fake_id = other->get_instance_id();
        kit::call(kd, "setup", Variant(other), Variant());
    }
    EXPECT_EQ(native->fx, nullptr);
    EXPECT_NE(ObjectDB::get_instance(fake_id), nullptr) << "fx_ref holds it";
    EXPECT_TRUE(native->validate());

    // A plain node is not reference-counted: nothing is kept.
    kit::call(kd, "setup", item, Variant());
    EXPECT_EQ(ObjectDB::get_instance(fake_id), nullptr) << "released by the next setup";
    EXPECT_EQ(native->fx, nullptr);
    EXPECT_TRUE(native->fx_ref.is_null());

    // Linked again first, so that the null call has a reference to drop.
    link();
    kit::call(kd, "setup", Variant(), Variant());
    EXPECT_EQ(native->fx, nullptr);
    EXPECT_TRUE(native->fx_ref.is_null());

    // The kit itself is not held: it would never be freed.
    link();
    kit::call(kd, "setup", kd, Variant());
    EXPECT_TRUE(native->fx_ref.is_null());
    // The one reference is the Variant `kd`; `native` is a plain pointer and adds none. A kit
    // holding itself would show 2 here.
    EXPECT_EQ(native->get_reference_count(), 1);
}

// A repeated setup must not add a reference, nor lose the one it has: the count goes from before
// to before + 1, stays there, and returns to before once null is passed.
TEST_F(KitLinks, TheSameFxDrawTwiceKeepsOneReference) {
    const int before = fx_native->get_reference_count();
    link();
    EXPECT_EQ(fx_native->get_reference_count(), before + 1);
    link();
    EXPECT_EQ(fx_native->get_reference_count(), before + 1);
    kit::call(kd, "setup", Variant(), Variant());
    EXPECT_EQ(fx_native->get_reference_count(), before);
}

TEST_F(KitLinks, TheKitKeepsTheLastReferenceToItsFxDraw) {
    link();
    const uint64_t id = fx_native->get_instance_id();
    // Drops the test's own reference, so the FxDraw now lives through the kit alone. From here on
    // it may be looked up only by id.
    fx = Variant();
    EXPECT_NE(ObjectDB::get_instance(id), nullptr);
    // Frees the kit, after which `native` points to a destroyed object and must not be used until
    // it is set again below.
    kd = Variant();
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr) << "destroyed with the kit's reference";
    // A new kit is made so that `kd` and `native` again refer to a live object when the test body
    // ends.
    kd = kit::make("KitDraw");
    native = Object::cast_to<oskel::KitDraw>(kd);
}

// Passing the same object again could look like no change, yet it must empty the cache: the
// version goes from the 1 just read back to -1, and the one cached entry disappears.
TEST_F(KitLinks, SetupFlushesTheCacheEvenForTheSameArtObject) {
    kittest::ArtSource src;
    src.sheets["a"] = {};
    link(Variant(src.art));
    native->check_art_version();
    // Fatal, and needed for its effect too: this lookup puts "a" into the cache, without which the
    // later check for an empty cache would hold trivially.
    ASSERT_NE(native->art_entry("a"), nullptr);
    EXPECT_EQ(native->art_version, 1);
    EXPECT_EQ(native->art_cache.size(), 1u);
    link(Variant(src.art));
    EXPECT_EQ(native->art_version, -1);
    EXPECT_TRUE(native->art_cache.empty());
    EXPECT_TRUE(native->validate());
}

// Covers two states of a freed art object: gone before the first lookup, and gone after an entry
// was cached.
TEST_F(KitLinks, AFreedArtObjectDrawsNothingAndAsksNothing) {
    Variant plain = kit::make("Object");
    link(plain);
    // `plain` is not reference-counted, so the kit's stored value cannot keep it alive; after this
    // it names an object that no longer exists.
    kit::free(plain);
    native->check_art_version();
    EXPECT_EQ(native->art_entry("a"), nullptr);
    EXPECT_TRUE(native->art.is_null()) << "the first use forgets it";

    // A freed source with entries cached: they are flushed on the first use that finds it gone.
    auto *src = new kittest::ArtSource();
    src->sheets["a"] = {};
    link(Variant(src->art));
    native->check_art_version();
    ASSERT_NE(native->art_entry("a"), nullptr);
    // Shows that the source really was consulted while alive. The count has to be read before the
    // delete, since `src` is gone afterwards.
    const int asked = src->total_calls();
    EXPECT_GT(asked, 0);
    delete src;
    // The draw call is the first use after the source has gone, so it has to notice this by
    // itself, without a check_art_version call before it. No canvas command may come out, though
    // "a" was cached a moment ago.
    native->draw_art_rotated(route(), "a", false, Vector2(10, 10), 0.0, Color(1, 1, 1), 1.0);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(native->art_cache.empty());
    EXPECT_TRUE(native->validate());
}

// ---- set_relic ----

TEST_F(KitLinks, SetRelicBuildsPalettesFromTheFirstFourColours) {
    const Color c0(0.1f, 0.2f, 0.3f), c1(0.4f, 0.5f, 0.6f), black(0, 0, 0, 1);
    // Two colours only, so slots 2 and 3 of the palette have to be filled with opaque black.
    Array iron;
    iron.push_back(c0);
    iron.push_back(c1);
    Array five;
    // Reds of 0, 0.1, 0.2, 0.3 and 0.4: slot 3 must read 0.3, and the fifth colour has no slot.
    for (int i = 0; i < 5; i++) five.push_back(Color(0.1f * i, 0, 0));
    Dictionary pals;
    pals["iron"] = iron;
    pals["bell"] = five;
    // A palette that is not an Array still gets its entry, with black colours, instead of being
    // left out.
    pals["odd"] = 7;
    Dictionary glyphs;
    glyphs["bell"] = Array();
    kit::call(kd, "set_relic", glyphs, pals, Callable());

    const oskel::RelicPalette &p = native->relic_palettes.at("iron");
    EXPECT_EQ(p.colors[0], c0);
    EXPECT_EQ(p.colors[1], c1);
    EXPECT_EQ(p.colors[2], black);
    EXPECT_EQ(p.colors[3], black);
    EXPECT_TRUE(p.source == iron) << "the script's Array itself";
    EXPECT_EQ(native->relic_palettes.at("bell").colors[3], Color(0.3f, 0, 0));
    EXPECT_EQ(native->relic_palettes.at("odd").colors[0], black) << "a value that is no Array";
    EXPECT_TRUE(native->glyphs == glyphs);

    // Lookups: an unknown name takes "iron"; without "iron" the fallback.
    EXPECT_EQ(&native->relic_palette("nope"), &native->relic_palettes.at("iron"));
    // The second call leaves out "iron", which both tests the replacement of the whole table and
    // takes away the name that unknown lookups fall back on.
    Dictionary only_bell;
    only_bell["bell"] = five;
    kit::call(kd, "set_relic", glyphs, only_bell, Callable());
    EXPECT_EQ(native->relic_palettes.count("iron"), 0u) << "palettes missing from the new call are gone";
    // With no "iron" the lookup must still return a usable palette: four black colours and an
    // empty source Array.
    const oskel::RelicPalette &fallback = native->relic_palette("nope");
    for (const Color &c : fallback.colors) EXPECT_EQ(c, black);
    EXPECT_TRUE(fallback.source.is_empty());
}

// ---- set_brands ----

Array ramp_of(std::initializer_list<Variant> p_elements) {
    Array a;
    for (const Variant &v : p_elements) a.push_back(v);
    return a;
}

// Builds the smallest brand entry, a Dictionary with nothing but its "ramp". The value may be of
// any type, so that tests can pass a ramp that is no Array.
Dictionary brand(const Variant &p_ramp) {
    Dictionary d;
    d["ramp"] = p_ramp;
    return d;
}

// Runs set_brands over a list of inputs, comparing the stored ramps and the number of engine
// errors for each. The cases share one kit, so they also rely on each call replacing the brands of
// the one before.
TEST_F(KitLinks, SetBrandsParsesRampsOfColourCodes) {
    const Color orange = Color::html("#ff8040");
    struct Case {
        const char *what;
        Dictionary all;
        std::map<std::string, std::vector<Color>> expected;
        // Number of engine errors the call must raise, one for each rejected ramp element.
        size_t errors;
    };
    Dictionary plain;
    // Four spellings of a ramp element: the first two give the same orange, the third adds an
    // alpha pair, and the empty text gives black without an error.
    plain["fire"] = brand(ramp_of({String("ff8040"), String("#ff8040"), String("#ff804080"), String("")}));
    Dictionary no_ramp;
    // Three ways to have no usable ramp. Each brand is still stored, with an empty ramp, so a
    // lookup finds the name.
    no_ramp["ice"] = Dictionary();
    no_ramp["mud"] = brand(7);
    no_ramp["odd"] = 3;
    Dictionary color_element;
    // A ramp holds text codes, so even a real Color is rejected: one error, and opaque black in
    // its place rather than red.
    color_element["bolt"] = brand(ramp_of({Color(1, 0, 0)}));
    Dictionary same_text;
    // The Dictionary has two separate keys, the int 1 and the text "1", but brands are stored by
    // text, so one brand must remain.
    same_text[1] = brand(ramp_of({String("000")}));
    same_text["1"] = brand(ramp_of({String("fff")}));
    // Malformed codes, the first two of which the engine's parser would read as colours.
    Dictionary malformed;
    // A non-hex digit, three non-ASCII characters and a wrong digit count, then one good code to
    // show that a bad element does not stop the rest of the ramp.
    malformed["odd"] =
        brand(ramp_of({String("#1g2233"), String(U"\u0133\u0133\u0133"), String("#12345"), String("#fff")}));
    Color half = orange;
    // The pair 80 is hexadecimal for 128, out of 255.
    half.a = 128.0f / 255.0f;
    const Case cases[] = {
        {"empty", Dictionary(), {}, 0},
        {"with and without #, alpha pair, empty text",
         plain,
         {{"fire", {orange, orange, half, Color(0, 0, 0)}}},
         0},
        {"no ramp, a ramp that is no Array, an entry that is no Dictionary",
         no_ramp,
         {{"ice", {}}, {"mud", {}}, {"odd", {}}},
         0},
        {"a Color element", color_element, {{"bolt", {Color(0, 0, 0, 1)}}}, 1},
        {"malformed codes are opaque black, even where the engine's parser finds a colour",
         malformed,
         {{"odd", {Color(0, 0, 0), Color(0, 0, 0), Color(0, 0, 0), Color(1, 1, 1)}}},
         3},
        // Both keys read the entry under the text "1"; the later stores it again.
        {"int key 1, then String \"1\"", same_text, {{"1", {Color(1, 1, 1)}}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears errors left by earlier calls, so that the count below belongs to this case alone.
        kit::clear_engine_errors();
        kit::call(kd, "set_brands", c.all);
        EXPECT_EQ(kit::engine_errors().size(), c.errors);
        if (c.errors > 0) {
            EXPECT_NE(kit::engine_errors().front().find("Invalid color code: "), std::string::npos);
        }
        kit::clear_engine_errors();
        // Comparing sizes first catches surplus brands, since the loop below looks up only the
        // expected ones. For the "empty" case this is the whole check.
        ASSERT_EQ(native->brand_ramps.size(), c.expected.size());
        for (const auto &e : c.expected) {
            const auto found = native->brand_ramps.find(String(e.first.c_str()));
            ASSERT_NE(found, native->brand_ramps.end()) << e.first;
            EXPECT_EQ(found->second, e.second) << e.first;
        }
    }
    // Each with the engine's words.
    kit::call(kd, "set_brands", malformed);
    // One message per bad element, in ramp order, quoting the text as given with a full stop after
    // it; the good "#fff" adds none. The second is spelled as the UTF-8 bytes of the three
    // characters.
    EXPECT_EQ(kit::engine_errors(), (std::vector<std::string>{"Invalid color code: #1g2233.",
                                                              "Invalid color code: \xc4\xb3\xc4\xb3\xc4\xb3.",
                                                              "Invalid color code: #12345."}));
    kit::clear_engine_errors();
    // Called twice: the second call's brands alone remain.
    kit::call(kd, "set_brands", plain);
    // This call raises one error for its Color element, which the next line clears because only
    // the stored brands matter here.
    kit::call(kd, "set_brands", color_element);
    kit::clear_engine_errors();
    EXPECT_EQ(native->brand_ramps.count("fire"), 0u);
    EXPECT_EQ(native->brand_ramps.count("bolt"), 1u);
}

TEST_F(KitLinks, SetHelpersStoresBothCallables) {
    // Two separate captures give two unequal callables, so storing them swapped would fail.
    kittest::Capture a, b;
    const Callable ca = a.callable(), cb = b.callable();
    kit::call(kd, "set_helpers", ca, cb);
    EXPECT_TRUE(native->tri == ca);
    EXPECT_TRUE(native->dither == cb);
}

// ---- lifecycle ----

// The kit's names are engine values: made on first use, freed at shutdown, made again when used after.
TEST(KitDrawLifecycle, NamesAreFreedAtShutdownAndMadeAgain) {
    // In this style the child process starts the test program afresh and runs only this test in
    // it, instead of continuing from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if name groups existed before the stop, none
    // were left after it, and the next set_brands made exactly one group and stored its brand.
    // _Exit ends the child without running static destructors or exit handlers, which would
    // otherwise act on a library already stopped.
    EXPECT_EXIT(
        {
            kit::library();
            Ref<oskel::KitDraw> kd;
            kd.instantiate();
            Dictionary all;
            all["fire"] = brand(ramp_of({String("fff")}));
            kd->set_brands(all);
            const int made = oskel::engine_name_groups_made();
            kit::library().stop();
            const bool freed = oskel::engine_name_groups_made() == 0;
            kd->set_brands(all);
            const bool again = oskel::engine_name_groups_made() == 1 && kd->brand_ramps.size() == 1;
            std::_Exit(made > 0 && freed && again ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
