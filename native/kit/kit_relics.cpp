// Relic ground items: the short-lived rings, sparkles, zaps, hops, glyphs, puddles, shards, columns,
// slides and streaks that the hero's relics leave in the world, each a script object read by property.
// Animation comes from the item's progress p = t / dur, the clock and relic_hash of the item's seed.
// Relic signs: the small status sign of each relic the hero carries, placed around the hero's point and
// built from glyphs, shadowed lines, pips, pixels and rects in palettes of fixed names.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace oskel {

using namespace godot;

namespace {

constexpr double TAU = 6.283185307179586;
// Puddle radii are in pixels and the pixels grow with their square: 256 keeps one puddle to 262 144
// rects at most.
constexpr int32_t MAX_PUDDLE_RADIUS = 256;
// The slide's second frames kept by glyph name; past this many names the cache starts again.
constexpr size_t SECOND_FRAME_NAMES = 256;

// The StringName members are the keys handed to kit_prop. The String members from ring to streaks
// are the values an item's k is compared with in paint_relic_item, so a new kind needs a name here
// and a branch there.
struct RelicItemNames {
    StringName layer = StringName("layer"), t = StringName("t"), dur = StringName("dur"),
               theme = StringName("theme"), k = StringName("k"), pos = StringName("pos"),
               p2 = StringName("p2"), f = StringName("f"), sz = StringName("sz"), n = StringName("n"),
               seed = StringName("seed"), s = StringName("s");
    String ring = String("ring"), star = String("star"), zap = String("zap"), hop = String("hop"),
           glyph = String("glyph"), mark = String("mark"), puddle = String("puddle"), shard = String("shard"),
           column = String("column"), slide = String("slide"), streaks = String("streaks");
    // chip is the name the shard branch passes to fx->draw. second_frames is mutable because
    // names() hands out a const reference and second_frame still has to fill the cache.
    String chip = String("chip"), second_suffix = String("2");
    // s + "2" per glyph name, made once per name and freed with the names.
    mutable std::unordered_map<String, String, StringHash> second_frames;
};

const RelicItemNames &names() {
    return engine_names<RelicItemNames>();
}

// The glyph's second animation frame, s + "2".
const String &second_frame(const String &p_glyph) {
    // The returned reference points into the map. Later insertions leave it valid, but the clear
    // below does not, so use it before asking for another name.
    auto &cache = names().second_frames;
    auto found = cache.find(p_glyph);
    if (found != cache.end()) return found->second;
    // Clearing before the insert keeps the size at SECOND_FRAME_NAMES or less, which
    // relic_second_frames_hold checks.
    if (cache.size() >= SECOND_FRAME_NAMES) cache.clear();
    return cache.emplace(p_glyph, p_glyph + names().second_suffix).first->second;
}

// One item's properties, each read once.
struct RelicItem {
    // f and sz change meaning with the kind. A ring takes them as start and end radius, a zap
    // takes f as its jitter in pixels, a hop takes f as the height of its arc, and a slide with f
    // equal to 1 stands still.
    double t, dur, f, sz;
    String theme, k, s;
    Vector2 pos, p2;
    // n also depends on the kind: it is the number of streaks, the number of a slide's trailing
    // copies, the size of a shard, and for a glyph the value 1 means flipped.
    int64_t n, seed;

    explicit RelicItem(const Object *p_item) {
        const RelicItemNames &nm = names();
        t = kit_prop(p_item, nm.t);
        dur = kit_prop(p_item, nm.dur);
        theme = kit_prop(p_item, nm.theme);
        k = kit_prop(p_item, nm.k);
        pos = kit_prop(p_item, nm.pos);
        p2 = kit_prop(p_item, nm.p2);
        f = kit_prop(p_item, nm.f);
        sz = kit_prop(p_item, nm.sz);
        n = kit_i64(kit_prop(p_item, nm.n));
        // The puddle adds small multiples of its cell offsets to the seed with plain 64-bit
        // addition, which a seed of 32-bit range cannot overflow.
        seed = kit_i32(kit_prop(p_item, nm.seed));
        s = kit_prop(p_item, nm.s);
    }
};

// Sums of script integers as hash arguments, formed in 64 bits without overflow.
int64_t hash_arg(int64_t p_a, int64_t p_b) {
    return sat_add_i64(p_a, p_b);
}

// A unit vector at a right angle to p_d: (3, 4) gives (-0.8, 0.6). A zero vector stays zero, so a
// zap or streak of no length gets no sideways offset.
Vector2 side_of(const Vector2 &p_d) {
    return Vector2(-p_d.y, p_d.x).normalized();
}

// The relics with a sign, in the order their names are tested.
enum RelicSign {
    SIGN_PHOENIX,
    SIGN_BELLOWS,
    SIGN_HOURGLASS,
    SIGN_ROD,
    SIGN_FEATHER,
    SIGN_FANG,
    SIGN_MAIL,
    SIGN_LEECH,
    SIGN_GLASS,
    SIGN_PACT,
    SIGN_VOW,
    SIGN_ROPE,
    SIGN_EYE,
    SIGN_PRISM,
    SIGN_MERCHANT,
    SIGN_TOME,
    SIGN_DIE,
    SIGN_SHIELD,
    SIGN_CANDLE4,
    SIGN_ROSARY,
    SIGN_LENS,
    SIGN_QUIVER,
    SIGN_BELT,
    SIGN_MAP,
    SIGN_ROD_D,
    // Sizes the name array in RelicSignNames, so it has to stay last.
    SIGN_COUNT
};

// signs turns a key of the state Dictionary into its RelicSign. die_k and rosary_on have no entry
// there: they are extra keys that the die and rosary signs look up, and as signs of their own they
// draw nothing.
struct RelicSignNames {
    std::unordered_map<String, int, StringHash> signs;
    String fire = String("fire"), bell = String("bell"), storm = String("storm"), bone = String("bone"),
           blood = String("blood"), frost = String("frost"), holy = String("holy"), soul = String("soul"),
           iron = String("iron");
    String ember = String("ember"), hourglass = String("hourglass"), bolt = String("bolt"),
           feather = String("feather"), tooth = String("tooth"), skull = String("skull"),
           page = String("page"), shield = String("shield");
    Variant die_k = String("die_k"), rosary_on = String("rosary_on");

    RelicSignNames() {
        // Entry i names the RelicSign of value i. A name inserted here without an enumerator at
        // the same place would shift the signs after it.
        const char *const names[SIGN_COUNT] = {
            "phoenix", "bellows", "hourglass", "rod",    "feather", "fang",     "mail", "leech", "glass",
            "pact",    "vow",     "rope",      "eye",    "prism",   "merchant", "tome", "die",   "shield",
            "candle4", "rosary",  "lens",      "quiver", "belt",    "map",      "rod_d"};
        for (int i = 0; i < SIGN_COUNT; i++) signs.emplace(String(names[i]), i);
    }
};

// The pip cells of die faces 1 to 6, in a 3 x 3 grid row by row.
const std::vector<int> DIE_CELLS[6] = {{4},          {0, 8},          {0, 4, 8},
                                       {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}};

} // namespace

// Checks the two rules of the second-frame cache: its size stays within the limit, and each value
// is its key plus the suffix. If the names were never made there is no cache to check, and the
// answer is true.
bool relic_second_frames_hold() {
    const RelicItemNames *made = EngineNames<RelicItemNames>::made();
    if (made == nullptr) return true;
    if (made->second_frames.size() > SECOND_FRAME_NAMES) return false;
    for (const auto &entry : made->second_frames) {
        if (entry.second != entry.first + made->second_suffix) return false;
    }
    return true;
}

// Paints one layer per call: p_ground true takes the items whose layer is 0, false takes those of
// other values. Items are painted in array order, so later ones cover earlier ones.
void KitDraw::relic_items(Object *p_ci, const Array &p_items, bool p_ground, double p_clk, bool p_crowded) {
    if (fx == nullptr) return;
    for (int64_t i = 0; i < p_items.size(); i++) {
        Object *item = kit_at(p_items, i).get_validated_object();
        if (item == nullptr) continue;
        const bool ground_item = kit_i64(kit_prop(item, names().layer)) == 0;
        if (ground_item != p_ground) continue;
        paint_relic_item(p_ci, item, p_crowded, p_clk);
        // A script callback (the baked glyphs) may have dropped the painter.
        if (fx == nullptr) return;
    }
}

// Hands each key to paint_relic_sign with its value and with the whole Dictionary, since some
// signs read a second key. The value is looked up only when its turn comes, so a key removed in
// the meantime arrives as a null Variant.
void KitDraw::relic_signs(Object *p_ci, const Dictionary &p_st, const Vector2 &p_hp, double p_clk,
                          double p_face_x) {
    if (fx == nullptr || p_st.is_empty()) return;
    // The keys are taken first: a glyph's baked callable may change the Dictionary.
    const Array keys = p_st.keys();
    for (int64_t i = 0; i < keys.size(); i++) {
        const Variant key = keys[i];
        paint_relic_sign(p_ci, String(key), p_st.get(key, Variant()), p_st, p_hp, p_clk, p_face_x);
        if (fx == nullptr) return;
    }
}

// Looks the name up and draws that sign at offsets from p_hp, where negative y is above the point.
// Unknown names draw nothing. How p_v is read depends on the sign: a flag, a count, a fraction or
// a Vector2.
void KitDraw::paint_relic_sign(Object *p_ci, const String &p_name, const Variant &p_v, const Dictionary &p_st,
                               const Vector2 &p_hp, double p_clk, double p_face_x) {
    if (!kit_finite(p_hp) || !kit_finite(p_clk) || !kit_finite(p_face_x)) return;
    const RelicSignNames &nm = engine_names<RelicSignNames>();
    const auto found = nm.signs.find(p_name);
    if (found == nm.signs.end()) return;
    const DrawRoute out = kit_route(p_ci);
    const Vector2 hp = p_hp;
    const double t = p_clk;
    const auto at = [&](double p_dx, double p_dy) { return kit_offset(hp, p_dx, p_dy); };
    // The scale is fixed at 1, without the doubling of glyph_scale. Coverage 1 goes to the baked
    // texture, anything lower is drawn pixel by pixel with dithering.
    const auto glyph = [&](const String &p_glyph, const RelicPalette &p_pal, const Vector2 &p_at,
                           double p_cov, bool p_flip = false) {
        paint_glyph(out, p_glyph, p_pal, p_flip, p_at, 1.0, p_cov);
    };
    const auto rect = [&](double p_x, double p_y, double p_w, double p_h, const Color &p_col) {
        relic_rect(out, Rect2(float(p_x), float(p_y), float(p_w), float(p_h)), p_col);
    };
    const auto count = [&]() { return kit_count(double(kit_i64(p_v))); };

    switch (found->second) {
    case SIGN_PHOENIX: {
        if (!bool(p_v)) return;
        // A copy, because the spark below reads pal.colors after the glyph call, which may run the
        // baked callable.
        const RelicPalette pal = relic_palette(nm.fire);
        const double a = 2.2 * t;
        // The ember circles on a flat ellipse, 9 pixels to each side and 2 up and down, centred 34
        // pixels above the point.
        const Vector2 c = at(9 * std::cos(a), 2 * std::sin(a) - 34);
        glyph(nm.ember, pal, c, 1.0);
        if (sat_i64(6 * t) % 2 == 0) pixel_rect(out, kit_offset(c, 0, -4), pal.colors[2]);
        break;
    }
    case SIGN_BELLOWS: {
        const RelicPalette pal = relic_palette(nm.fire);
        const int32_t n = count();
        for (int32_t i = 0; i < n; i++) {
            // The bars stand 5 pixels apart from x = -10 and are not centred on their number: five
            // of them fill -10 to 10.
            const Vector2 b = at(5.0 * i - 10, -2);
            // The sine gives 0 to 3 and the cast drops the fraction, so the flame moves in whole
            // pixels. 2 * i shifts the phase so that neighbours do not rise together.
            const int64_t h = sat_i64(1.5 * std::sin(11 * t + 2 * i) + 1.5);
            const Vector2 r = b.round();
            // The bar stands on r.y and grows upward, the narrow cap starts one pixel above it and
            // the tip one above that. With h = 2 they start at 5, 6 and 7 pixels above r.y.
            rect(r.x, double(r.y) - double(h) - 3, 2, double(h) + 3, pal.colors[1]);
            rect(r.x, double(r.y) - double(h) - 4, 1, 2, pal.colors[2]);
            pixel_rect(out, kit_offset(b, 0, -double(h) - 5), pal.colors[3]);
        }
        break;
    }
    case SIGN_HOURGLASS: {
        // Written as a negated test so that NaN returns as well.
        if (!(double(p_v) > 0)) return;
        const RelicPalette pal = relic_palette(nm.bell);
        // 28 pixels of alternating colour on a slowly turning ellipse, 76 pixels to each side and
        // 45.6 up and down.
        for (int i = 0; i < 28; i++) {
            const double a = TAU * i / 28 + 0.6 * t;
            pixel_rect(out, at(76 * std::cos(a), 0.6 * 76 * std::sin(a) + 2), pal.colors[i % 2 == 0 ? 1 : 2]);
        }
        glyph(nm.hourglass, pal, at(0, -44), 1.0);
        // The grain falls through three positions, 44, 43 and 42 pixels above the point, then
        // starts again at the top.
        pixel_rect(out, at(0, -44.0 + double(wrap_index(sat_i64(14 * t), 3))), pal.colors[3]);
        break;
    }
    case SIGN_ROD: {
        const RelicPalette pal = relic_palette(nm.storm);
        const int32_t n = count();
        for (int32_t i = 0; i < n; i++) {
            // Adding i gives neighbouring bolts opposite parity, so they bob in turn.
            const bool low = sat_i64(4 * t + i) % 2 == 0;
            // Centres the row: three bolts stand at -8, 0 and 8, two at -4 and 4. The division by
            // 2.0 matters, because an integer division would shift rows of even length.
            glyph(nm.bolt, pal, at(8 * (i - (n - 1) / 2.0), low ? -41 : -42), 1.0);
        }
        break;
    }
    case SIGN_FEATHER: {
        if (!bool(p_v)) return;
        const RelicPalette pal = relic_palette(nm.storm);
        const double s = std::sin(12 * t);
        const bool flip = p_face_x < 0;
        // Both feathers trail on the side away from p_face_x and bob in opposite directions. The
        // second has coverage 0.7, so it is dithered but keeps its outline.
        glyph(nm.feather, pal, at(-9 * p_face_x, s - 20), 1.0, flip);
        glyph(nm.feather, pal, at(-13 * p_face_x, -16 - s), 0.7, flip);
        break;
    }
    case SIGN_FANG: {
        const RelicPalette pal = relic_palette(nm.bone);
        const int32_t n = count();
        for (int32_t i = 0; i < n; i++) glyph(nm.tooth, pal, at(5 * (i - (n - 1) / 2.0), -42), 1.0);
        break;
    }
    case SIGN_MAIL: {
        const RelicPalette pal = relic_palette(nm.blood);
        const int32_t n = count();
        for (int32_t i = 0; i < n; i++) {
            // Spikes sit 60 degrees apart starting at 30, so a seventh would land on the first.
            const double a = (i + 0.5) * TAU / 6;
            const Vector2 s = at(9 * std::cos(a), 4.5 * std::sin(a) - 6);
            const Vector2 e = kit_offset(s, 4 * std::cos(a), 3 * std::sin(a) - 2);
            pixel_line(out, s, e, pal.colors[2], 1.0);
            pixel_rect(out, e, pal.colors[3]);
        }
        break;
    }
    case SIGN_LEECH: {
        double v = p_v;
        if (!(v > 0)) return;
        v = std::min(v, 1.0);
        const RelicPalette pal = relic_palette(nm.blood);
        const Vector2 b = at(-16, -40).round();
        // The casing is 5 by 9 pixels and leaves a border of one pixel around the 3 by 7 interior
        // filled below.
        rect(double(b.x) - 1, double(b.y) - 1, 5, 9, pal.colors[0]);
        const int64_t k = sat_i64(std::round(7 * v));
        // Less than half a pixel of blood leaves the vial empty.
        if (k < 1) return;
        // The blood fills from the bottom: v = 0.5 gives round(3.5) = 4 rows, from b.y + 3 down to
        // b.y + 7. The line after it marks the surface.
        rect(b.x, double(b.y) + 7 - double(k), 3, double(k), pal.colors[1]);
        rect(b.x, double(b.y) + 7 - double(k), 3, 1, pal.colors[2]);
        break;
    }
    case SIGN_GLASS: {
        if (!bool(p_v)) return;
        // Coverage 0.9 keeps the skull off the baked path: it gets an outline, and the dither
        // drops only the cells that meet the table's 1.00 entry, one position in sixteen.
        glyph(nm.skull, relic_palette(nm.frost), at(0, sat_i64(2 * t) % 2 != 0 ? -42 : -41), 0.9);
        break;
    }
    case SIGN_PACT: {
        if (!bool(p_v)) return;
        const RelicPalette pal = relic_palette(nm.blood);
        for (int i = 0; i < 16; i++) {
            const double a = TAU * i / 16 + 0.8 * t;
            pixel_rect(out, at(15 * std::cos(a), 0.55 * 15 * std::sin(a) + 1),
                       pal.colors[i % 4 == 0 ? 2 : 1]);
        }
        for (int j = 0; j < 4; j++) {
            // b lies half a turn from a, so each line runs through the centre of the ellipse. The
            // minus sign turns the lines against the ring of pixels.
            const double a = TAU * j / 4 + TAU / 8 - 0.5 * t, b = a + TAU / 2;
            pixel_line(out, at(15 * std::cos(a), 8.2 * std::sin(a) + 1),
                       at(15 * std::cos(b), 8.2 * std::sin(b) + 1), pal.colors[0], 1.0);
        }
        break;
    }
    // The five pip signs sit at heights 3 pixels apart, from -45 to -57. Pips are 2 pixels high,
    // so one clear row is left between signs shown together.
    case SIGN_VOW:
        pip_row(out, p_v, nm.holy, hp, -48);
        break;
    case SIGN_ROPE:
        pip_row(out, p_v, nm.bell, hp, -51);
        break;
    case SIGN_EYE:
        pip_row(out, p_v, nm.iron, hp, -54);
        break;
    case SIGN_PRISM:
        pip_row(out, p_v, nm.soul, hp, -45);
        break;
    case SIGN_MERCHANT:
        pip_row(out, p_v, nm.bell, hp, -57);
        break;
    case SIGN_TOME: {
        if (!bool(p_v)) return;
        const RelicPalette pal = relic_palette(nm.soul);
        for (int i = 0; i < 3; i++) {
            const double a = TAU * i / 3 + 2.4 * t;
            // Coverage follows the height on the orbit: 0.55 at the top, 0.775 at the sides and 1
            // at the bottom, so pages look nearer as they come down. It never falls below 0.5,
            // which keeps the outline.
            glyph(nm.page, pal, at(15 * std::cos(a), 6 * std::sin(a) - 15),
                  0.55 + 0.45 * (0.5 * std::sin(a) + 0.5));
        }
        break;
    }
    case SIGN_DIE: {
        const int64_t face = kit_i64(p_v);
        if (face < 1) return;
        // Without die_k the default of 1 keeps the die steady. Below 0.2 it is hidden on every
        // other tick and so blinks.
        const double k = p_st.get(nm.die_k, 1.0);
        if (k < 0.2 && sat_i64(6 * t) % 2 == 0) return;
        const RelicPalette pal = relic_palette(nm.bell);
        const Vector2 b = at(15, -40).round();
        rect(double(b.x) - 1, double(b.y) - 1, 9, 9, pal.colors[0]);
        rect(b.x, b.y, 7, 7, pal.colors[face == 6 ? 3 : 2]);
        // Cell d lies in column d % 3 and row d / 3, two pixels apart: cell 5 is drawn at x + 5, y
        // + 3 of the 7 by 7 face. Faces above 6 borrow the pips of 6.
        for (int d : DIE_CELLS[std::min<int64_t>(face, 6) - 1])
            rect(double(b.x) + 2 * (d % 3) + 1, double(b.y) + 2 * (d / 3) + 1, 1, 1, pal.colors[0]);
        break;
    }
    case SIGN_SHIELD: {
        if (!bool(p_v)) return;
        glyph(nm.shield, relic_palette(nm.frost), at(-14, -34 + 1.5 * std::sin(3 * t)), 1.0);
        break;
    }
    case SIGN_CANDLE4: {
        const RelicPalette pal = relic_palette(nm.fire);
        const double y0 = std::round(double(hp.y) - 44);
        // A whole-number tick holds each flame's hash for a ninth of a clock unit, so the flames
        // flicker in steps instead of changing with every frame.
        const int64_t tick = sat_i64(9 * t);
        for (int i = 0; i < 4; i++) {
            const double x = std::round(double(hp.x) + 5 * (i - 1.5));
            // 31 * i gives each candle its own hash sequence. The cast leaves 0 or 1, and 2 only
            // when the hash is exactly 1.
            const int64_t h = sat_i64(2 * relic_hash(sat_add_i64(tick, 31 * i)));
            rect(x, y0, 1, 3, pal.colors[0]);
            rect(x, y0 - 1 - double(h), 1, double(h) + 1, pal.colors[h == 1 ? 3 : 2]);
        }
        break;
    }
    case SIGN_ROSARY: {
        // x is the number of lit beads and y the total. With rosary_on set the rosary is drawn
        // even when none is lit.
        const Vector2 v = p_v;
        const int32_t m = kit_count(v.y);
        const bool on = p_st.get(nm.rosary_on, false);
        if (m <= 0 || !(v.x > 0 || on)) return;
        const RelicPalette pal = relic_palette(nm.holy);
        const int64_t lit = sat_i64(v.x), run = sat_i64(10 * t);
        for (int32_t i = 0; i < m; i++) {
            const double w = (i + 0.5) / m;
            // Beads sit at the middles of m equal parts of an arch that rises 5 pixels at its
            // centre: four beads have x offsets of -10.5, -3.5, 3.5 and 10.5 before rounding.
            const Vector2 p = at(28 * w - 14, -40 - 5 * std::sin(TAU / 2 * w)).round();
            // While on, every third bead is highlighted, and as run grows the highlight moves
            // towards lower i. Otherwise the first lit beads are coloured.
            const Color &col = on ? pal.colors[wrap_index(sat_add_i64(run, i), 3) == 0 ? 3 : 2]
                                  : pal.colors[i < lit ? 2 : 0];
            rect(p.x, p.y, 2, 2, col);
        }
        break;
    }
    case SIGN_LENS: {
        const double v = p_v;
        if (!(v > 0)) return;
        const RelicPalette pal = relic_palette(nm.bell);
        // The four corner marks close in as v grows, from a distance near 20 down to 11 at v = 1,
        // where the colour changes too.
        const double r = 20 - 9 * v;
        const Color &col = pal.colors[v >= 1 ? 3 : 1];
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                const double x = std::round(double(hp.x) + sx * r),
                             y = std::round(double(hp.y) - 12 + 0.8 * sy * r);
                for (int k = 0; k < 3; k++) {
                    // On the right and bottom sides the arms start 3 pixels back, so that all of
                    // them point inwards.
                    rect(sx < 0 ? x + k : x - 3 + k, y, 1, 1, col);
                    rect(x, sy < 0 ? y + k : y - 3 + k, 1, 1, col);
                }
            }
        }
        break;
    }
    case SIGN_QUIVER: {
        const RelicPalette pal = relic_palette(nm.bone);
        const int32_t n = count();
        for (int32_t i = 0; i < n; i++) {
            // Each arrow is a shaft leaning 3 pixels right over 9 up, with one pixel past its end
            // and one on either side to form the head.
            const Vector2 base = at(5.0 + 2 * i, -14);
            pixel_line(out, base, kit_offset(base, 3, -9), pal.colors[1], 1.0);
            pixel_rect(out, kit_offset(base, 3, -10), pal.colors[3]);
            pixel_rect(out, kit_offset(base, 2, -8), pal.colors[2]);
            pixel_rect(out, kit_offset(base, 4, -8), pal.colors[2]);
        }
        break;
    }
    case SIGN_BELT: {
        const RelicPalette pal = relic_palette(nm.bell);
        const int32_t n = count();
        // Squares 2 pixels wide at a pitch of 4, centred on the point: three of them start at -5,
        // -1 and 3 and so span -5 to 5.
        for (int32_t i = 0; i < n; i++)
            rect(std::round(double(hp.x) - 2.0 * n + 4.0 * i + 1), std::round(double(hp.y) + 5), 2, 2,
                 pal.colors[2]);
        break;
    }
    case SIGN_MAP: {
        const Vector2 v = p_v;
        // v is a position in the same space as hp, and the zero vector stands for no target.
        if (v == Vector2() || !kit_finite(v)) return;
        const Vector2 d = v - hp;
        double length = d.length();
        if (!(length >= 24)) return;
        // Targets nearer than 24 pixels show no trail. The cap of 150 affects only the number of
        // marks, no more than 14, since the direction comes from d.
        length = std::min(length, 150.0);
        const Vector2 u = d.normalized(), side(-u.y, u.x);
        const int32_t steps = kit_count(length / 11);
        // With no steps the divisor would be 0, hence the max. The lit mark moves outwards as the
        // clock runs.
        const int64_t lit = wrap_index(sat_i64(5 * t), std::max(steps, 1));
        const RelicPalette pal = relic_palette(nm.bell);
        for (int32_t i = 0; i < steps; i++) {
            // Marks fall 2 pixels to alternate sides of the line, like footprints, 11 pixels apart
            // and starting 14 out.
            const double e = i % 2 == 0 ? 2 : -2, along = 11.0 * i + 14;
            const Vector2 p = at(u.x * along + e * side.x, u.y * along + e * side.y + 2).round();
            rect(p.x, p.y, 2, 3, pal.colors[i == lit ? 3 : 1]);
        }
        break;
    }
    case SIGN_ROD_D: {
        const Vector2 v = p_v;
        if (v == Vector2() || !kit_finite(v)) return;
        const RelicPalette pal = relic_palette(nm.bell);
        const Vector2 hand = at(11, -10);
        // Here v is a pull on the rod and not a position: (0, 0) would leave the tip 9 pixels
        // straight above the hand, (1, 0) moves it 6 to the right.
        const Vector2 tip = kit_offset(hand, 6 * double(v.x), -9 + 3 * double(v.y));
        pixel_line(out, hand, tip, pal.colors[1], 1.0);
        pixel_line(out, tip, kit_offset(tip, -2, -3), pal.colors[2], 1.0);
        pixel_line(out, tip, kit_offset(tip, 2, -3), pal.colors[2], 1.0);
        if (v.length() > 0.7f && sat_i64(8 * t) % 2 == 0)
            pixel_rect(out, kit_offset(tip, 0, -5), pal.colors[3]);
        break;
    }
    default:
        break;
    }
}

// Reads the item once, then picks the branch by its kind; an unknown kind draws nothing. Positions
// and the clock are checked here, while f and sz are left to the branches or to the routines they
// call.
void KitDraw::paint_relic_item(Object *p_ci, Object *p_item, bool p_crowded, double p_clk) {
    const RelicItem it(p_item);
    if (!kit_finite(it.pos) || !kit_finite(it.p2) || !kit_finite(p_clk)) return;
    const RelicItemNames &nm = names();
    const DrawRoute out = kit_route(p_ci);
    // A copy: a glyph's baked callable may replace the palettes.
    const RelicPalette palette = relic_palette(it.theme);
    const Color *c = palette.colors;
    const double p = clamp01(it.t / it.dur);
    const Vector2 pos = it.pos, p2 = it.p2;

    if (it.k == nm.ring) {
        // f is the radius where the easing is 0 and sz where it is 1.
        const double radius = it.f + (it.sz - it.f) * ease_out_pow(p, 3);
        if (kit_finite(radius)) fx->ring(p_ci, pos, radius, it.n == 1 ? 0.6 : 1.0, c[2], p, c[3]);
    } else if (it.k == nm.star) {
        // The star grows from 35 percent of sz to its full size. 3 * p reaches 3 only at p = 1,
        // and the min below holds that moment at step 2.
        const double size = it.sz * (0.35 + 0.65 * ease_out(p));
        if (kit_finite(size))
            fx->star(p_ci, pos, size, c[2], std::min(sat_i32(3 * p), 2), it.n > 4, Vector2());
    } else if (it.k == nm.zap) {
        const Vector2 d = p2 - pos;
        // About one segment per 6 pixels, and at least two, so even a short zap has an inner point
        // to displace.
        const int32_t count = std::max(2, kit_count(double(d.length()) / 6));
        const Vector2 v = side_of(d);
        const int64_t tick = sat_i64(20 * p_clk);
        line_pts.resize(count + 1);
        // Taken after the resize, which may move the storage. Both ends are set exactly and only
        // the points between them are displaced.
        Vector2 *pts = line_pts.ptrw();
        pts[0] = pos;
        for (int32_t i = 1; i < count; i++) {
            Vector2 at = pos + d * float(double(i) / count);
            if (it.f > 0) {
                const double jitter =
                    (relic_hash(hash_arg(hash_arg(7 * int64_t(i), it.seed), tick)) - 0.5) * 2 * it.f;
                at = kit_offset(at, double(v.x) * jitter, double(v.y) * jitter);
            }
            pts[i] = at;
        }
        pts[count] = p2;
        fx->bolt(p_ci, line_pts, c[2], 1.0, 1 - 0.5 * p);
        if (p < 0.6) fx->star(p_ci, p2, 4, c[3], sat_i32(5 * p), false, Vector2());
    } else if (it.k == nm.hop) {
        if (!kit_finite(it.f)) return;
        // A straight path minus a parabola that peaks at f halfway: with f = 10 the lift is 7.5 at
        // a quarter of the way and 10 at the middle.
        const auto arc = [&](double p_tau) {
            return Vector2(float(pos.x + (p2.x - pos.x) * p_tau),
                           float(pos.y + (p2.y - pos.y) * p_tau - 4 * it.f * p_tau * (1 - p_tau)));
        };
        const Vector2 head = arc(p);
        // The tail follows 0.22 of the path behind the head and waits at the start until the head
        // is that far along.
        fx->tracer(p_ci, p <= 0.22 ? pos : arc(p - 0.22), head, c[2], 2);
        fx->glow(p_ci, head, 2, 2, c[2], p_clk);
        if (p > 0.22 && p > 0.9) fx->star(p_ci, p2, 4, c[3], sat_i32((p - 0.9) * 30) % 3, false, Vector2());
    } else if (it.k == nm.glyph) {
        const Vector2 at = kit_offset(pos, 0, -it.f * ease_out(p));
        // The glyph is solid until p = 0.6 and then dithers away: p = 0.8 gives coverage 0.5, and
        // past that paint_glyph drops the outline as well.
        paint_glyph(out, it.s, palette, it.n == 1, at, glyph_scale(glyphs, it.s, it.sz),
                    p < 0.6 ? 1.0 : 1 - (p - 0.6) / 0.4);
    } else if (it.k == nm.mark) {
        paint_glyph(out, it.s, palette, false, pos, glyph_scale(glyphs, it.s, it.sz),
                    p < 0.8 ? 1.0 : 1 - (p - 0.8) / 0.2);
    } else if (it.k == nm.puddle) {
        const int32_t radius = std::min(sat_ceil_i32(it.sz), MAX_PUDDLE_RADIUS);
        const float x0 = round_half_away(pos.x), y0 = round_half_away(pos.y);
        const bool fading = p >= 0.75;
        // Falls from 1 at p = 0.75 to 0 at p = 1. It is used only while fading.
        const double coverage = 1 - 4 * (p - 0.75);
        const auto kept = [&](double p_x, double p_y) {
            return !fading || relic_dither_keeps(coverage, sat_i64(p_x), sat_i64(p_y));
        };
        for (int32_t i = -radius; i <= radius; i++) {
            for (int32_t j = -radius; j <= radius; j++) {
                // Rows count 1.7 times as far as columns, which flattens the circle into a puddle
                // seen at an angle.
                const double e = std::hypot(double(j), 1.7 * i);
                // Each cell gets its own limit between 0.82 and 1.10 of sz, which roughens the
                // rim. The hash depends on seed and cell but not on the clock, so the shape holds
                // still.
                const double limit =
                    (0.82 + 0.28 * relic_hash(it.seed + 13 * (int64_t(j) + 40) + 29 * (int64_t(i) + 40))) *
                    it.sz;
                if (e > limit) continue;
                Color col = c[0];
                // Inside 0.55 of the limit some cells take c[1] as speckles; beyond 0.8 the rim is
                // mostly c[2]. The band between stays c[0].
                if (e < 0.55 * limit && relic_hash(it.seed + 5 * int64_t(j) + 17 * int64_t(i)) > 0.55) {
                    col = c[1];
                } else if (e > 0.8 * limit) {
                    col = relic_hash(it.seed + 7 * int64_t(j) + 3 * int64_t(i)) > 0.35 ? c[2] : c[1];
                }
                const double x = double(x0) + j, y = double(y0) + i;
                if (kept(x, y)) relic_rect(out, Rect2(float(x), float(y), 1, 1), col);
            }
        }
        // m0 changes five times per clock unit, so the three glints below jump to new places at
        // that rate.
        const int64_t m0 = hash_arg(sat_i64(double(it.seed) + 5 * p_clk), it.seed);
        for (int64_t k = 0; k < 3; k++) {
            const double a = relic_hash(hash_arg(m0, 31 * k)) * TAU;
            const double r = relic_hash(hash_arg(m0, 17 * k)) * 0.6 * it.sz;
            // The factor 0.6 on y keeps the glints within the flattened shape.
            const Vector2 at = kit_offset(pos, r * std::cos(a), r * 0.6 * std::sin(a)).round();
            if (kit_finite(at) && kept(at.x, at.y)) pixel_rect(out, at, c[2]);
        }
    } else if (it.k == nm.shard) {
        // One dither test at the shard's position decides for the whole shard, so it vanishes at
        // once and shards in different places go at different times.
        if (p > 0.6 && !relic_dither_keeps(1 - (p - 0.6) / 0.4, sat_i64(pos.x), sat_i64(pos.y))) return;
        const Color col = p < 0.75 ? c[it.seed <= 0 ? 1 : std::min<int64_t>(it.seed, 3)] : c[1];
        const int32_t frame = int32_t(sat_add_i64(sat_i64(12 * p), it.seed) % 4);
        // n = 1 gives 0.7, 3 gives 1.5, and 4 or more gives 2.
        const float scale = float(std::clamp(0.5 * double(it.n), 0.7, 2.0));
        fx->draw(p_ci, nm.chip, frame, pos, col, NO_HOT, 0, Vector2(scale, scale));
    } else if (it.k == nm.column) {
        // The column shoots up from a fifth of its height and is full by p = 0.134, when 0.2 + 6 *
        // p reaches 1.
        const double height = p < 0.35 ? it.sz * std::min(0.2 + 6 * p, 1.0) : it.sz;
        // Narrows with p but never below 1.6: f = 10 gives 7 at the start and 2.8 at the end.
        const double half = 1 + 0.6 * std::max((1 - 0.7 * p) * it.f, 1.0);
        if (kit_finite(height) && kit_finite(half))
            fx->pillar(p_ci, pos, height, half, kit_color(c[2], 1 - p * p), p_clk, c[3], true);
    } else if (it.k == nm.slide) {
        const bool mirrored = pos.x > p2.x;
        const bool has_second = glyphs.has(second_frame(it.s));
        // The standing form: one glyph at pos, swapping frames if there is a second one, with no
        // trail and no fade.
        if (it.f == 1.0) {
            const bool second = has_second && (sat_i64(12 * p_clk) & 1);
            paint_glyph(out, second ? second_frame(it.s) : it.s, palette, mirrored, pos,
                        it.sz > 1 ? it.sz : 1.0, 1.0);
            return;
        }
        // The number of trailing copies, at most one when crowded. A negative n gives 0, which
        // still draws the leading glyph.
        const int32_t last = std::max(0, kit_count(double(p_crowded ? std::min<int64_t>(it.n, 1) : it.n)));
        const double fade = 1 - std::max(0.0, (p - 0.85) / 0.15);
        // Counts down so that the leading glyph, k = 0, is drawn last and covers its trail.
        for (int32_t k = last; k >= 0; k--) {
            const double tau = clamp01(p - 0.06 * k);
            const Vector2 at = kit_offset(pos, double(p2.x - pos.x) * tau, double(p2.y - pos.y) * tau);
            const bool second = has_second && (sat_i64(14 * p_clk + k) & 1);
            // Copies thin out with k: 0.55 for the first, which keeps its outline, and 0.275 for
            // the second, which has none. Until the fade starts at p = 0.85 the leading glyph has
            // coverage 1 and uses the baked texture.
            paint_glyph(out, second ? second_frame(it.s) : it.s, palette, mirrored, at, std::max(it.sz, 1.0),
                        fade * (k == 0 ? 1.0 : 0.55 / k));
        }
    } else if (it.k == nm.streaks) {
        const Vector2 d = p2 - pos;
        const Vector2 v = side_of(d);
        const int32_t count = kit_count(double(it.n));
        for (int32_t i = 0; i < count; i++) {
            // Streaks run side by side 3 pixels apart, centred on the path: three lie at -3, 0 and
            // 3.
            const double offset = 3 * (i - (count - 1) / 2.0);
            // Each streak starts 0.08 after the one before. The factor 1.3 brings the first to its
            // end at about p = 0.77, leaving time for those behind.
            const double tau = clamp01(1.3 * p - 0.08 * i);
            // The tail follows 0.35 behind the head and stays at the start until then, so a streak
            // first grows and then moves.
            const double sigma = std::max(0.0, tau - 0.35);
            const Vector2 base = kit_offset(pos, double(v.x) * offset, double(v.y) * offset);
            fx->tracer(p_ci, kit_offset(base, double(d.x) * sigma, double(d.y) * sigma),
                       kit_offset(base, double(d.x) * tau, double(d.y) * tau),
                       kit_color(c[i % 2 ? 1 : 2], 1 - p), 1);
        }
    }
}

} // namespace oskel
