// Card field effects, art-sheet objects and after-images: burning ground and lines of fire, stains and
// miasma clouds, bolts in flight, sigils on the ground and warping ripples, all but the ripples through
// FxDraw; objects that rise out of the ground and sink back into it or glow as ghosts, and after-images,
// from the art sheets.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace oskel {

using namespace godot;

namespace {

// Dictionary keys that cfx_obj reads. They are stored as Variants because kit_get takes its key as
// a Variant, so a read in every frame builds no String and no temporary.
struct ObjectKeys {
    Variant ghost = String("ghost"), glow = String("glow"), name = String("name"), t = String("t"),
            alpha = String("alpha"), life = String("life"), sink = String("sink"), rise = String("rise"),
            sc = String("sc"), frame = String("frame"), z = String("z"), c = String("c"),
            tint = String("tint"), flip = String("flip"), rot = String("rot");
};

// Objects turned less than this are drawn upright.
constexpr double MIN_ROTATION = 0.001;

// Names for fields, bolts, ripples and sigils in one group. The Variant members are Dictionary
// keys; the String members below are values, compared with a "kind" or handed to FxDraw as sprite
// names.
struct FieldKeys {
    Variant max = String("max"), life = String("life"), col = String("col"), seed = String("seed"),
            kind = String("kind"), pos = String("pos"), r = String("r"), b = String("b"),
            width = String("width"), trail = String("trail"), core = String("core"), t = String("t"),
            delay = String("delay"), vel = String("vel"), in = String("in"), c = String("c"),
            sq = String("sq"), rot = String("rot"), spin = String("spin"), lit = String("lit"),
            hot = String("hot"), k = String("k"), r0 = String("r0"), r1 = String("r1"), s = String("s");
    // Kinds of fields, bolts and ripples. `wisp` has two uses in cfx_bolts: it is a bolt kind and
    // also the sprite drawn for the wisp and spirit kinds, so changing its text changes both.
    String fire = "fire", fireline = "fireline", miasma = "miasma", arrow = "arrow", lancet = "lancet",
           round = "round", wisp = "wisp", spirit = "spirit", warp = "warp";
    // Kinds of sigils, tested one after another in cfx_sigil. A kind that matches none still gets
    // the shared glow and rune ring.
    String halo = "halo", bell = "bell", hunt = "hunt", target = "target", ledger = "ledger", rose = "rose",
           wheel = "wheel", grave = "grave", sight = "sight", brand = "brand", cylinder = "cylinder";
    String tongue = "tongue", scorch = "mk_scorch", stain = "mk_stain", star_dir = "star_dir", rune = "rune";
};

const FieldKeys &field_keys() {
    return engine_names<FieldKeys>();
}

// A missing key gives nil and so 0. Where the value is a divisor, such as the "life" of a ripple,
// the quotient becomes infinite or NaN and the kit_finite tests further down stop the figure.
double num(const Dictionary &p_d, const Variant &p_key) {
    return double(kit_get(p_d, p_key));
}

// The remainder of x divided by 1, with the sign of x.
double frac(double p_x) {
    // Used on multiples of 0.618 to spread radii without visible order: i = 1, 2, 3 give 0.618,
    // 0.236, 0.854. The callers pass values that are not negative, so the result stays in 0..1.
    return std::fmod(p_x, 1.0);
}

// A field fades in over its first 0.2 s and out over its last 0.5 s.
double field_fade(const Dictionary &p_f) {
    const FieldKeys &k = field_keys();
    const double life = num(p_f, k.life);
    // In a field "life" is the time left and "max" the whole duration, so max - life is the time
    // passed. With max 4 and life 3.9 the fade is 0.1 / 0.2 = 0.5.
    double fade = std::min((num(p_f, k.max) - life) / 0.2, 1.0);
    // The fade-out multiplies the fade-in, so a field shorter than 0.7 s does not reach full
    // strength: with max 0.4 and life 0.2 the result is 1 * 0.4 = 0.4.
    if (2 * life < 1) fade *= 2 * life;
    return fade;
}

// The angle belongs to the circle before it is squashed; p_sq then scales y alone. Radius 10,
// squash 0.6 and a quarter turn give the point 6 pixels below the centre, since y grows downward.
Vector2 ellipse_point(const Vector2 &p_c, double p_sq, double p_r, double p_angle) {
    return kit_offset(p_c, p_r * std::cos(p_angle), p_r * std::sin(p_angle) * p_sq);
}

// A sprite by name, its frame from the phase p_phase at the sprite's own rate.
void draw_phased(FxDraw &p_fx, Object *p_ci, const String &p_name, double p_phase, const Vector2 &p_at,
                 const Color &p_col, const Color &p_hot, double p_rot, const Vector2 &p_scale) {
    if (!kit_finite(p_at) || !kit_finite(p_col) || !kit_finite(p_rot) || !kit_finite(p_scale)) return;
    p_fx.draw(p_ci, p_name, p_fx.frame_at(p_fx.find_sprite(p_name), p_phase), p_at, p_col, p_hot, p_rot,
              p_scale);
}

// Values that each kind needs are read and tested first; the radius and the far end are tested in
// the branches that use them. A kind other than fire, fireline and miasma falls through to the
// plain stain at the end.
void paint_field(FxDraw &p_fx, Object *p_ci, const Dictionary &p_f, double p_time) {
    const FieldKeys &k = field_keys();
    const double fade = field_fade(p_f);
    const Color col = kit_get(p_f, k.col);
    const double seed_value = num(p_f, k.seed);
    // The seed shifts the clock, so two fields burning at the same moment do not flicker in step.
    const double ph = seed_value + p_time;
    const String kind = kit_get(p_f, k.kind);
    const Vector2 pos = kit_get(p_f, k.pos);
    const int32_t seed = sat_i32(seed_value);
    if (!kit_finite(fade) || !kit_finite(ph) || !kit_finite(pos)) return;
    const Color scorch = kit_color(Color(0.3f, 0.12f, 0.08f), 0.6 * fade);
    const Color scorch_hot = kit_color(Color(1, 0.6f, 0.25f), 0.5 * fade);
    if (kind == k.fire || kind == k.fireline) {
        // The far end decides between patch and line, not the kind. A 32-bit component exceeds the
        // largest float only when it is +infinity, so an infinite b in both axes means a patch. A
        // missing "b" reads as (0, 0) and gives a line to the origin.
        const Vector2 b = kit_get(p_f, k.b);
        const float largest = std::numeric_limits<float>::max();
        if (b.x > largest && b.y > largest) {
            // A fire patch: a scorch mark and nine flames scattered by the golden angle.
            const double r = num(p_f, k.r);
            if (!kit_finite(r)) return;
            p_fx.mark(p_ci, k.scorch, pos, r, 0.7 * r, scorch, scorch_hot, seed);
            for (int i = 0; i < 9; i++) {
                // The first flame takes g = 0 and so stands at 0.25 r; the others lie between 0.25
                // r and 0.95 r. For i = 2, g = 0.236 and the distance is about 0.415 r.
                const double g = i == 0 ? 0.0 : frac(0.618 * i);
                // The term 0.4 * ph is the same for the nine flames, so the whole scatter turns
                // slowly as one while its pattern holds.
                const double theta = 2.39996 * i + 0.4 * ph;
                const float rho = float((0.25 + 0.7 * g) * r);
                const Vector2 q = pos + Vector2(float(std::cos(theta)), float(0.7 * std::sin(theta))) * rho;
                // The phase step of 0.29 puts neighbouring flames on different frames, and the
                // negative x scale mirrors every second one, so that one sprite does not look
                // repeated.
                draw_phased(p_fx, p_ci, k.tongue, 0.29 * i + ph, q + Vector2(0, -5),
                            kit_color(Color(1, 0.62f, 0.25f), 0.9 * fade), AUTO_HOT, 0,
                            Vector2(i % 2 == 0 ? 1.0f : -1.0f, 1));
            }
            return;
        }
        // A fire line: a flame every 6 pixels, a scorch under every other one; bounded for a far end.
        if (!kit_finite(b)) return;
        // n counts gaps, so n + 1 flames are drawn: 60 pixels give n = 10, 11 flames and 6
        // scorches. The minimum of 2 gives a very short line three flames and keeps the division
        // by n below away from zero.
        const int32_t n = std::max(kit_count((b - pos).length() / 6), 2);
        for (int32_t i = 0; i <= n; i++) {
            const Vector2 p = pos + (b - pos) * (float(i) / float(n));
            if (i % 2 == 0) p_fx.draw(p_ci, k.scorch, 0, p, scorch, scorch_hot, 0, Vector2(0.55f, 0.6f));
            const double w = num(p_f, k.width);
            // The size cycles through 0.85, 1 and 1.15 along the line, times a factor that is 1 at
            // width 3. Width 6 would give 2 and is held at 1.8; a missing width gives 0 and is
            // raised to 0.7.
            const double s = (0.85 + 0.15 * (i % 3)) * std::clamp(w / 3, 0.7, 1.8);
            // The lift grows with the flame's scale, so large and small flames keep the same
            // relation to the line.
            draw_phased(p_fx, p_ci, k.tongue, 0.37 * i + ph, kit_offset(p, 0, -5 * s),
                        kit_color(col, 0.95 * fade), AUTO_HOT, 0,
                        Vector2(float(i % 2 == 0 ? -s : s), float(s)));
        }
        return;
    }
    const double r = num(p_f, k.r);
    if (!kit_finite(r)) return;
    if (kind == k.miasma) {
        // For miasma this paints the ground stain alone; the puffs above it come from cfx_miasma,
        // a separate call that reads the same keys from its field Dictionary.
        p_fx.mark(p_ci, k.stain, pos, r, 0.7 * r,
                  Color(0.7f * col.r, 0.7f * col.g, 0.7f * col.b, float(0.5 * fade)), NO_HOT, seed);
        return;
    }
    // The hot colour lies 40% of the way from the field's colour to white: a channel of 0.5
    // becomes 0.7.
    const Color hot(col.r + (1 - col.r) * 0.4f, col.g + (1 - col.g) * 0.4f, col.b + (1 - col.b) * 0.4f,
                    float(0.4 * fade));
    p_fx.mark(p_ci, k.stain, pos, r, 0.7 * r, kit_color(col, 0.45 * fade), hot, seed);
}

} // namespace

// Needs no FxDraw, since the picture comes from the art sheets. A name without an entry, or whose
// entry was not found, draws nothing. The entry pointer is not owned here and is not kept beyond
// the call.
void KitDraw::cfx_after(Object *p_ci, const String &p_name, const Vector2 &p_foot, bool p_flip,
                        const Color &p_mod) {
    check_art_version();
    const ArtSheet *entry = art_entry(p_name);
    if (entry == nullptr || !entry->found) return;
    draw_art_frame(kit_route(p_ci), *entry, entry->sheet_tex, 0, p_foot, Vector2(1, 1), p_mod, p_flip);
}

void KitDraw::cfx_warp(Object *p_ci, const Array &p_items, Object *p_soft, bool p_reduced) {
    // The cast gives null both for a null object and for one that is not a Texture2D, so the
    // single test below covers the two cases.
    const Texture2D *soft = Object::cast_to<Texture2D>(p_soft);
    if (soft == nullptr) return;
    const FieldKeys &k = field_keys();
    const DrawRoute out = kit_route(p_ci);
    const RID tex = soft->get_rid();
    const double m = p_reduced ? 0.4 : 1.0;
    for (int64_t i = 0; i < p_items.size(); i++) {
        const Dictionary it = p_items[i];
        if (String(kit_get(it, k.k, String())) != k.warp) continue;
        // Progress is not clamped here, because the finite test below must see what a life of 0
        // produces. Radius and strength are limited separately.
        const double p = num(it, k.t) / num(it, k.life);
        const double r0 = num(it, k.r0), r1 = num(it, k.r1);
        const double grow = p < 0 ? 0.0 : p > 1 ? 1.0 : ease_out(p);
        // Traced for r0 = 10, r1 = 50 at half life: ease_out(0.5) = 0.75, so r = 40 and half = 60.
        // The modulate then carries red 40 / 60 = 0.667 and green 0.17.
        const double r = r0 + (r1 - r0) * grow;
        // The quad reaches 35% of the radius plus 6 pixels beyond the ring. The constant part
        // keeps the divisor of r / half above zero when the radius is 0.
        const double half = 6 + 1.35 * r;
        const double a = num(it, k.s) * (1 - p) * m;
        const Vector2 c = kit_get(it, k.c);
        const double sq = num(it, k.sq);
        // A ripple of no life, or of no finite size, is skipped.
        if (!kit_finite(p) || !kit_finite(half) || !kit_finite(a) || !kit_finite(c) || !kit_finite(sq))
            continue;
        // The modulate carries the ripple to the game's material: red the ring radius as a fraction of the
        // half size, green a value falling from 0.22 to 0.12 over the life, blue the strength.
        const Color mod(float(r / half), float(0.12 + 0.1 * (1 - p)), float(clamp01(a)), 1);
        const float h = float(half);
        // Squash and position go into the transform, so the rectangle can stay square and centred
        // on the origin. The skips above come before this line, so none of them can leave the
        // transform set.
        out.xform(Transform2D(Vector2(1, 0), Vector2(0, float(sq)), c));
        out.texture_rect(Rect2(-h, -h, 2 * h, 2 * h), tex, false, mod);
        // Back to the identity; otherwise the next ripple's neighbours and whatever else is drawn
        // into this item would inherit the squash and offset.
        out.xform(Transform2D());
    }
}

// Paints from the bottom up: a soft glow, the outer rune ring, then the figure chosen by kind.
// Size, fade and rotation are worked out first and tested together, so the branches can use them
// freely.
void KitDraw::cfx_sigil(Object *p_ci, const Dictionary &p_d, double p_time) {
    if (fx == nullptr) return;
    const FieldKeys &k = field_keys();
    // The local `fade_in` is a duration and hides the function of the same name from
    // kit_canvas.hpp within this method.
    const double t = num(p_d, k.t), fade_in = num(p_d, k.in), life = num(p_d, k.life);
    const double age = t / life;
    // The fade-out is slow at first: at half life 1 - 0.125 = 0.875 remains. The floor of 0.01
    // keeps a fade-in of 0 from dividing by zero.
    const double fade = (1 - age * age * age) * std::min(t / std::max(fade_in, 0.01), 1.0);
    // With a fade-in of 0.25 and t = 0.25, e is 0.5 and the radius factor is 0.6 + 0.4 * 0.75 =
    // 0.9.
    const double e = t / std::max(2 * fade_in, 0.01);
    const double r = num(p_d, k.r);
    // Grows from 60% to full size over twice the fade-in.
    const double R = (e < 0 ? 0.6 : e > 1 ? 1.0 : 0.6 + 0.4 * ease_out(e)) * r;
    const Color col = kit_get(p_d, k.col);
    const Vector2 c = kit_get(p_d, k.c);
    const double sq = num(p_d, k.sq);
    const double rot = num(p_d, k.rot) + num(p_d, k.spin) * t;
    if (!kit_finite(fade) || !kit_finite(R) || !kit_finite(c) || !kit_finite(sq) || !kit_finite(rot)) return;
    // The figure's lines respect the colour's own alpha, while the glow below takes its alpha from
    // the fade alone.
    const float ka = float(col.a * fade);
    const Color K(col.r, col.g, col.b, ka);
    fx->glow(p_ci, c, 0.8 * R, 0.8 * R * sq, kit_color(col, 0.3 * fade), p_time);
    // The last argument follows the radius within 4..14: R = 20 gives 8, and R = 50 would give 20
    // and is held at 14.
    fx->rune_ring(p_ci, c, R, sq, K, rot, 1, std::clamp(sat_i32(0.4 * R), 4, 14));
    const String kind = kit_get(p_d, k.kind);
    // The same ellipse as ellipse_point around c, but the factors are multiplied in another order,
    // so the two can differ in the last bit. Exchanging one for the other may change the output
    // slightly.
    const auto at = [&](double p_radius, double p_theta) {
        return kit_offset(c, p_radius * std::cos(p_theta), sq * p_radius * std::sin(p_theta));
    };
    const Color pointer_hot(1, 1, 1, 0.8f * ka);
    // The sprite is turned by the direction from its place to the centre, so the pointers around
    // the sigil face inward.
    const auto pointer = [&](const Vector2 &p_p, double p_scale) {
        fx->draw(p_ci, k.star_dir, 0, p_p, K, pointer_hot, double((c - p_p).angle()),
                 Vector2(float(p_scale), float(p_scale)));
    };
    if (kind == k.halo) {
        for (int i = 0; i < 12; i++) {
            draw_phased(*fx, p_ci, k.tongue, 0.21 * i + p_time,
                        at(0.8 * R, Math::TAU * i / 12 + rot) + Vector2(0, -4), K, AUTO_HOT, 0,
                        Vector2(1, 1));
        }
    } else if (kind == k.bell) {
        fx->ring(p_ci, c, 0.62 * R, sq, K, 0, AUTO_HOT);
        fx->ring(p_ci, c, 0.38 * R, sq, Color(col.r, col.g, col.b, 0.8f * ka), 0.25, AUTO_HOT);
    } else if (kind == k.hunt || kind == k.target) {
        // The pointer scale is 1 at R = 22 and stays within 0.6..1.6, so small sigils keep visible
        // pointers and large ones do not get oversized ones.
        const double s = std::clamp(R / 22, 0.6, 1.6);
        for (int i = 0; i < 4; i++) pointer(at(1.05 * R, Math::TAU * i * 0.25 + rot), s);
        fx->star(p_ci, c, std::max(0.25 * R, 3.0), K, 1, false, Vector2());
    } else if (kind == k.ledger) {
        // The inner ring turns against the outer one and 1.3 times as fast, because its angle is
        // the outer angle times -1.3.
        fx->rune_ring(p_ci, c, 0.6 * R, sq, Color(col.r, col.g, col.b, 0.8f * ka), -1.3 * rot, 1,
                      std::clamp(sat_i32(0.3 * R), 4, 10));
    } else if (kind == k.rose) {
        for (int i = 0; i < 8; i++) {
            const double theta = Math::TAU * i / 8 + rot;
            fx->smear(p_ci, at(0.5 * R, theta), theta, 0.5 * R, K, 0.25, AUTO_HOT, 1);
        }
        fx->glow(p_ci, c, 0.2 * R, 0.2 * R * sq, K, p_time);
    } else if (kind == k.wheel) {
        for (int i = 0; i < 8; i++) {
            const double theta = Math::TAU * i / 8 + rot;
            fx->tracer(p_ci, at(0.25 * R, theta), at(0.86 * R, theta), K, 1);
        }
        // Drawn after the spokes, at the radius where they begin, so the hub covers their inner
        // ends.
        fx->ring(p_ci, c, 0.25 * R, sq, K, 0, AUTO_HOT);
    } else if (kind == k.grave) {
        for (int i = 0; i < 9; i++) {
            // Nine copies of frame 6 of the rune sprite. Their places turn with the sigil, but the
            // rotation passed is 0, so the signs stay upright.
            fx->draw(p_ci, k.rune, 6, at(0.78 * R, Math::TAU * i / 9 + rot), K, AUTO_HOT, 0, Vector2(1, 1));
        }
    } else if (kind == k.sight) {
        for (int i = 0; i < 3; i++) pointer(ellipse_point(c, sq, 1.15 * R, Math::TAU * i / 3 + rot), 1);
    } else if (kind == k.brand) {
        for (int i = 0; i < 5; i++) {
            const double theta = Math::TAU * i / 5 + rot;
            fx->tracer(p_ci, ellipse_point(c, sq, 0.25 * R, theta), ellipse_point(c, sq, 0.86 * R, theta), K,
                       1);
        }
    } else if (kind == k.cylinder) {
        // The number of lit chambers: 2 lights chambers 0 and 1 and leaves 2 to 5 as rings. Zero
        // or less lights none, 6 or more lights the whole cylinder.
        const int64_t lit = kit_i64(kit_get(p_d, k.lit, 0));
        const Color hot = kit_get(p_d, k.hot, col);
        for (int i = 0; i < 6; i++) {
            const Vector2 p = ellipse_point(c, sq, 0.56 * R, Math::TAU * i / 6 + rot);
            if (i < lit) {
                fx->glow(p_ci, p, 0.22 * R, 0.22 * R * sq, kit_color(hot, 0.8 * fade), p_time + i);
            } else {
                fx->ring(p_ci, p, std::max(0.18 * R, 2.0), sq, Color(col.r, col.g, col.b, 0.7f * ka), 0,
                         AUTO_HOT);
            }
        }
    }
}

// A bolt with a delay left shows its charge and nothing else. Otherwise the trail is drawn first
// and the head over it. A bolt with unusable numbers is skipped by itself and the rest of the list
// goes on.
void KitDraw::cfx_bolts(Object *p_ci, const Array &p_bolts, double p_time) {
    if (fx == nullptr) return;
    const FieldKeys &k = field_keys();
    for (int64_t j = 0; j < p_bolts.size(); j++) {
        const Dictionary b = p_bolts[j];
        const PackedVector2Array trail = kit_get(b, k.trail);
        const Color col = kit_get(b, k.col), core = kit_get(b, k.core);
        const double w = num(b, k.width), t = kit_get(b, k.t, 0.0);
        const double ph = t + p_time;
        const Vector2 pos = kit_get(b, k.pos);
        if (!kit_finite(w) || !kit_finite(ph) || !kit_finite(pos)) continue;
        if (num(b, k.delay) > 0) {
            // Charging: a glow blinking every 1/15 s and a star.
            const double radius = 2.5 * w * ((sat_i64(15 * t) & 1) != 0 ? 0.6 : 1.0);
            fx->glow(p_ci, pos, radius, radius, Color(col.r, col.g, col.b, 0.7f), ph);
            // The star switches between frames 0 and 1 twelve times per second of the bolt's own
            // time.
            fx->star(p_ci, pos, 2 * w, core, int32_t(sat_i64(12 * t) % 2), false, Vector2());
            continue;
        }
        const String kind = kit_get(b, k.kind);
        const int64_t m = trail.size();
        if (m >= 2) {
            const double o = kind == k.wisp || kind == k.fire || kind == k.spirit ? 1.0 : 0.6;
            const Vector2 *pts = packed_read(trail);
            for (int64_t i = 0; i + 1 < m; i++) {
                // Point 0 is the strong end of the trail. With five points and o = 1, the segments
                // have a = 0, 0.25, 0.5, 0.75 and alphas 0.9, 0.675, 0.45, 0.225; the first two
                // take the core colour. At least two points are needed, or m - 1 would be 0.
                const double a = double(i) / double(m - 1);
                const Color &rgb = a <= 0.3 ? core : col;
                const double width = (1 - 0.6 * a) * w * (kind == k.fire ? 1.6 : 1.0);
                // One bad point costs the two segments that touch it, not the whole trail.
                if (!kit_finite(pts[i]) || !kit_finite(pts[i + 1])) continue;
                fx->tracer(p_ci, pts[i + 1], pts[i], Color(rgb.r, rgb.g, rgb.b, float((1 - a) * o * 0.9)),
                           width);
            }
        }
        // A bolt without velocity keeps a zero direction, since normalizing a zero vector gives
        // zero; its offsets along the path vanish and its angle is 0.
        const Vector2 dir = Vector2(kit_get(b, k.vel)).normalized();
        if (kind == k.arrow || kind == k.lancet || kind == k.round) {
            const float l = kind == k.arrow ? 8.0f : 4.0f;
            fx->tracer(p_ci, pos - dir * l, pos + dir, core, kind == k.round ? 1.6 : 1.0);
            fx->glow(p_ci, pos, 1.5 * w, 1.5 * w, Color(col.r, col.g, col.b, 0.8f), ph);
        } else if (kind == k.fire) {
            const float s = float(std::clamp(0.7 * w, 0.8, 2.0));
            // A quarter turn less than the flight angle makes the sprite's upper side point back
            // along the path. The wisp below gets a quarter turn more, so its upper side points
            // forward.
            draw_phased(*fx, p_ci, k.tongue, ph, pos - dir * 3.0f, col, core,
                        double(dir.angle()) - Math::PI / 2, Vector2(s, s));
            fx->glow(p_ci, pos, 1.6 * w, 1.4 * w, Color(col.r, col.g, col.b, 0.75f), ph);
        } else if (kind == k.wisp || kind == k.spirit) {
            const float s = float(std::clamp(0.6 * w, 0.8, 2.0));
            draw_phased(*fx, p_ci, k.wisp, ph, pos, col, core, double(dir.angle()) + Math::PI / 2,
                        Vector2(s, s));
        } else {
            fx->glow(p_ci, pos, 2 * w, 2 * w, Color(col.r, col.g, col.b, 0.75f), ph);
            fx->star(p_ci, pos, 1.4 * w, core, int32_t(sat_i64(20 * ph) % 2), false, Vector2());
        }
    }
}

void KitDraw::cfx_field(Object *p_ci, const Dictionary &p_f, double p_time) {
    if (fx == nullptr) return;
    paint_field(*fx, p_ci, p_f, p_time);
}

// The cloud part of a miasma field, with the same fade and seeded clock as paint_field, so that
// the puffs and the stain appear and vanish together.
void KitDraw::cfx_miasma(Object *p_ci, const Dictionary &p_f, double p_time) {
    if (fx == nullptr) return;
    const FieldKeys &k = field_keys();
    const double fade = field_fade(p_f), r = num(p_f, k.r), ph = num(p_f, k.seed) + p_time;
    const Color col = kit_get(p_f, k.col);
    const Vector2 pos = kit_get(p_f, k.pos);
    if (!kit_finite(fade) || !kit_finite(r) || !kit_finite(ph) || !kit_finite(pos)) return;
    const Color puff(0.75f * col.r, 0.75f * col.g, 0.75f * col.b, float(0.55 * fade));
    // Seven puffs bobbing above the ground ellipse, neighbours drifting opposite ways.
    for (int i = 0; i < 7; i++) {
        const double v = i == 0 ? 0.2 : frac(0.618 * i + 0.2);
        const double theta = 2.39996 * i + (i % 2 == 0 ? 0.35 : -0.35) * ph;
        // The puffs keep between 0.15 r and 0.75 r from the centre; the first, with v = 0.2, sits
        // at 0.27 r.
        const float rho = float((0.15 + 0.6 * v) * r);
        const Vector2 p(pos.x + float(std::cos(theta)) * rho,
                        pos.y + float(0.7 * std::sin(theta)) * rho - 6 - float(3 * std::sin(ph + i)));
        const double radius = (0.3 + 0.08 * std::sin(i + 1.3 * ph)) * r;
        // From here to the end of the loop body `k` is a number and hides the key group. For a
        // phase of 0 or more it climbs from 0.1 towards 0.7 and starts again, every 2.4 units of
        // phase: puff 0 at phase 3 has 0.15 + 0.1 = 0.25.
        const double k = std::fmod(0.14 * i + 0.25 * ph, 0.6) + 0.1;
        fx->billow(p_ci, p, radius, puff, k, i % 2 == 0);
    }
}

// Pass 0 draws the object, pass 1 its glow if the "glow" flag is set, and pass 2 nothing. A ghost
// uses the glow texture in both passes.
void KitDraw::cfx_obj(Object *p_ci, const Dictionary &p_d, int32_t p_pass_i) {
    if (fx == nullptr || p_pass_i == 2) return;
    const ObjectKeys &k = engine_names<ObjectKeys>();
    const bool ghost = kit_get(p_d, k.ghost);
    if (p_pass_i == 1 && !bool(kit_get(p_d, k.glow))) return;
    check_art_version();
    const ArtSheet *entry = art_entry(kit_get(p_d, k.name));
    if (entry == nullptr || !entry->found || entry->regions.empty()) return;
    // The entry is used before anything else could call a script (and so flush the cache): the reads below
    // are of the Dictionary only.
    const int64_t frames = int64_t(entry->regions.size());
    const double fps = entry->fps;
    const Vector2 size = entry->size;
    const RID tex = ghost || p_pass_i != 0 ? entry->glow_tex : entry->sheet_tex;

    // Unlike in a field, "life" is here the whole duration and t the time passed since the start.
    const double t = kit_get(p_d, k.t), alpha = kit_get(p_d, k.alpha), life = kit_get(p_d, k.life);
    const double sink = kit_get(p_d, k.sink), rise = kit_get(p_d, k.rise);
    // It sinks back into the ground over its last `sink` seconds, and grows out of it over its first `rise`.
    double f = 1;
    if (!(t <= life - sink)) {
        // With life 5, sink 1 and t = 4.5, half of the object is left. The floor of 0.01 makes a
        // sink time of 0 an instant end once t passes life.
        const double c = (life - t) / std::max(sink, 0.01);
        f = c < 0 ? 0.0 : std::min(1.0, c);
    }
    double g = std::min(f, 1.0);
    if (rise > 0) {
        const double h = t / rise;
        if (h < 0) return;
        // The rise is fast at first: halfway through, 1 - 0.125 = 0.875 of the height shows. The
        // smaller of rise and sink wins, so a short-lived object can start sinking before it is
        // fully out.
        if (h <= 1) g = std::min(f, 1 - std::pow(1 - h, 3));
    }
    if (!(g > 0) || !kit_finite(g) || !kit_finite(alpha)) return;

    const double sc = kit_get(p_d, k.sc), z = kit_get(p_d, k.z);
    int64_t frame = kit_i64(kit_get(p_d, k.frame));
    // An animated object runs at the sheet's rate; a negative time still lands on a frame of the sheet.
    if (frame < 0) frame = fps == 0 ? 0 : sat_floor_i64(fps * t);
    const Rect2 r = entry->regions[size_t(wrap_index(frame, frames))];
    const Vector2 c = kit_get(p_d, k.c);
    const Color tint = kit_get(p_d, k.tint);
    // A ghost fades with its height in both directions. An ordinary object fades while it sinks
    // but rises at full alpha, which is why f and not g is tested.
    const double shown = ghost ? (p_pass_i == 0 ? 0.8 : 0.55) * alpha * g : f < 1 ? alpha * g : alpha;
    const Color col = kit_color(tint, shown);
    const bool flip = kit_get(p_d, k.flip);
    const double rot = kit_get(p_d, k.rot);
    if (!kit_finite(sc) || !kit_finite(z) || !kit_finite(c) || !kit_finite(rot) || !kit_finite(col)) return;
    const DrawRoute out = kit_route(p_ci);
    if (std::abs(rot) > MIN_ROTATION) {
        const float s = float(sc);
        // A turned object is shown whole instead of being cut at the ground line. The centre lies
        // half the scaled height above the foot, lifted by z, because the rectangle below is
        // centred on the origin.
        const Vector2 centre(c.x, float(c.y - z - 0.5 * sc * size.y));
        out.xform(Transform2D(real_t(rot), Vector2(flip ? -s : s, s), 0, centre));
        out.texture_region(Rect2(-r.size.x / 2, -r.size.y / 2, r.size.x, r.size.y), tex, r, col);
        out.xform(Transform2D());
        return;
    }
    // Upright: the top part of the frame, in proportion g, stands on the ground line.
    const float w = float(sc * size.x), h = float(sc * size.y * g);
    // Godot mirrors the picture for a negative width and still takes the position as the left
    // edge, so x needs no correction for a flip.
    const Rect2 dst(c.x - w / 2, float(c.y - z - h), flip ? -w : w, h);
    // Source and target height shrink by the same g, so the picture is cut and not squeezed: a
    // frame 40 pixels high at scale 1 and g = 0.25 shows its top 10 rows just above the ground
    // line.
    out.texture_region(dst, tex, Rect2(r.position, Vector2(r.size.x, float(r.size.y * g))), col);
}

} // namespace oskel
