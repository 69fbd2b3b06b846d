// Brand visuals: the colour routines over the brand ramps that `set_brands` fills, the twelve kinds of brand
// entries around the hero by pass, the decorations of branded shots, the embers of a burning zone and the
// status marks of an enemy. Everything goes through the FxDraw natives. A zero lifetime is absorbed by the
// 0..1 clamp of an entry's progress; a zone without one draws nothing; counts from script values saturate and
// are capped; an entry or object that gives no finite place draws nothing.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The type follows the use: kinds, brands and sprite names are String, dictionary keys are Variant
// for `kit_get`, and property names are StringName for `Object::get`. The same text can therefore
// appear twice, as with `life_key` and `life`. `shard` serves both as an entry kind and as a
// sprite name.
struct BrandNames {
    // Entry kinds.
    String pop = String("pop");
    String lock = String("lock");
    String mote = String("mote");
    String briar = String("briar");
    String crown = String("crown");
    String verdict = String("verdict");
    String spear = String("spear");
    String tether = String("tether");
    String shard = String("shard");
    String bead = String("bead");
    String roots = String("roots");
    String leap = String("leap");
    // Brands with their own painters.
    String soulfire = String("soulfire");
    String cinder = String("cinder");
    String hellfire = String("hellfire");
    String fire_tornado = String("fire_tornado");
    String glacier = String("glacier");
    String hemorrhage = String("hemorrhage");
    String acid = String("acid");
    // Sprites and marks.
    String mk_scorch = String("mk_scorch");
    String crystal = String("crystal");
    String heart = String("heart");
    String thorn = String("thorn");
    String waxdrip = String("waxdrip");
    String sigil = String("sigil");
    String pip = String("pip");
    String tongue = String("tongue");
    String wisp = String("wisp");
    String meteor_rock = String("meteor_rock");
    String chip = String("chip");
    // Entry keys.
    Variant br = String("br");
    Variant t = String("t");
    Variant life_key = String("life");
    Variant k = String("k");
    Variant p = String("p");
    Variant q = String("q");
    Variant foot = String("foot");
    Variant seed_key = String("seed");
    Variant a = String("a");
    Variant b = String("b");
    Variant v = String("v");
    Variant e = String("e");
    Variant chill = String("chill");
    Variant hem = String("hem");
    Variant acid_key = String("acid");
    // Object properties.
    StringName brand = StringName("brand");
    StringName pos = StringName("pos");
    StringName z = StringName("z");
    StringName age = StringName("age");
    StringName life = StringName("life");
    StringName max_life = StringName("max_life");
    StringName r = StringName("r");
    StringName air = StringName("air");
    StringName m = StringName("m");
    StringName scale = StringName("scale");
    StringName freeze = StringName("freeze");
    StringName seed = StringName("seed");
};

const BrandNames &names() {
    return engine_names<BrandNames>();
}

const Color WHITE(1, 1, 1, 1);

// One entry's drawing context: the painter, its target, the entry's brand and progress.
struct BrandEntry {
    // The references and pointers here own nothing, so a BrandEntry must not outlive the call or
    // loop round that builds it; `br` in particular refers to a local String of the caller.
    const KitDraw &kit;
    FxDraw &fx;
    Object *ci;
    const String &br;
    // Its meaning depends on the caller: `brands_draw` passes clamped progress from 0 to 1,
    // `brand_shot` passes 0 because it reads only colours and time, and `brand_embers` passes the
    // zone's unclamped life ratio.
    double f;
    double time;

    Color col(int64_t p_i, double p_alpha) const { return kit.brand_color(br, p_i, p_alpha); }
    Color hi(double p_alpha) const { return kit.brand_color_hi(br, p_alpha); }
    Color lo(double p_alpha) const { return kit.brand_color_lo(br, p_alpha); }
    void sprite(const String &p_name, int32_t p_frame, const Vector2 &p_c, const Color &p_col,
                const Color &p_hot, double p_rot = 0, const Vector2 &p_scale = Vector2(1, 1)) const {
        fx.draw(ci, p_name, p_frame, p_c, p_col, p_hot, p_rot, p_scale);
    }
    int32_t anim(const String &p_name, double p_t) const { return fx.frame_at(fx.find_sprite(p_name), p_t); }
};

// An object's head: its position lifted by its radius and its height off the ground.
Vector2 head_of(const Object *p_object) {
    const BrandNames &n = names();
    const Vector2 pos = p_object->get(n.pos);
    const double r = p_object->get(n.r), air = p_object->get(n.air);
    // Canvas y grows downward, so lifting means subtracting: pos (10, 50) with r 6 and air 4 gives
    // (10, 40).
    return kit_offset(pos, 0, -r - air);
}

// The point of the way from p_a to p_b at fraction p_u, in 32-bit position arithmetic.
Vector2 along(const Vector2 &p_a, const Vector2 &p_b, double p_u) {
    // The fraction is not clamped here; callers pass values within 0..1 to stay between the two
    // points.
    return p_a + (p_b - p_a) * float(p_u);
}

} // namespace

// ---- Colour routines ----

Color KitDraw::brand_color(const String &p_brand, int64_t p_i, double p_alpha) const {
    const auto found = brand_ramps.find(p_brand);
    // An unknown brand or an empty ramp falls back to white with the requested alpha, which also
    // keeps the clamp below from getting an upper bound of -1.
    if (found == brand_ramps.end() || found->second.empty()) return Color(1, 1, 1, float(p_alpha));
    const std::vector<Color> &ramp = found->second;
    // Out-of-range indices take the nearest end, so asking for colour 4 of a three-colour ramp
    // gives index 2. The painters below can thus ask for fixed indices without knowing the ramp's
    // length.
    const Color &c = ramp[size_t(std::clamp<int64_t>(p_i, 0, int64_t(ramp.size()) - 1))];
    // The ramp's own alpha is dropped; the caller's alpha replaces it rather than multiplying it.
    return Color(c.r, c.g, c.b, float(p_alpha));
}

// The third colour of the ramp, or its last when it is shorter.
Color KitDraw::brand_color_hi(const String &p_brand, double p_alpha) const {
    return brand_color(p_brand, 2, p_alpha);
}

Color KitDraw::brand_color_lo(const String &p_brand, double p_alpha) const {
    return brand_color(p_brand, 0, p_alpha);
}

// ---- Script methods ----

void KitDraw::brands_draw(Object *p_ci, int32_t p_pass_i, const Array &p_list, double p_time,
                          const Vector2 &p_hero_pos) {
    if (fx == nullptr || !kit_finite_all(p_time, p_hero_pos)) return;
    const BrandNames &n = names();
    // Pass 0 is the ground; the kinds drawn above it draw in pass 1 only, while "pop", "tether" and "shard"
    // draw their upper parts in every pass but 0.
    const bool ground = p_pass_i == 0, upper = p_pass_i == 1;
    // The size is read again on each round, because the property reads for "tether" and "roots"
    // can run script getters that change the list.
    for (int64_t i = 0; i < p_list.size(); i++) {
        const Variant element = kit_at(p_list, i);
        // An element that is not a dictionary becomes an empty one, so its kind matches no branch
        // and it draws nothing.
        const Dictionary d = element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary();
        const String br = kit_get(d, n.br);
        const double t = kit_get(d, n.t), life = kit_get(d, n.life_key);
        // With t 0.3 and life 1.2 this is 0.25; with life 0 the same t divides to infinity, which
        // the clamp turns into 1.
        const double f = clamp01(t / life);
        const Vector2 p = kit_get(d, n.p, Vector2());
        const String kind = kit_get(d, n.k);
        // This applies to every kind, including "tether", which takes its ends from objects and
        // does not draw at `p`.
        if (!kit_finite(p)) continue;
        const BrandEntry en{*this, *fx, p_ci, br, f, p_time};

        if (kind == n.pop) {
            if (ground) {
                const Vector2 foot = kit_get(d, n.foot);
                if (!kit_finite(foot)) continue;
                // The last argument comes from `p` alone, so it does not change from frame to
                // frame while the entry stays in place.
                fx->mark(p_ci, n.mk_scorch, foot, 9, 4.5, en.col(4, 0.6 * (1 - f)), en.hi(0.5 * (1 - f)),
                         sat_i32(p.x));
                continue;
            }
            // The ring grows from 18 * 0.4 = 7.2 to 18 * 1.4 = 25.2 over the entry's life.
            fx->ring(p_ci, kit_offset(p, 0, 6), 18 * (0.4 + f), 0.6, en.hi(1 - 0.6 * f), f, en.lo(1));
            if (f < 0.4) fx->star(p_ci, p, 8, en.col(1, 1), sat_i32(7 * f), true, Vector2());
            fx->glow(p_ci, p, 8 * (1 - f), 8 * (1 - f), en.hi(0.6), p_time);
        } else if (kind == n.lock) {
            if (!upper) continue;
            // The four crystals start 6 px from the centre and drift out to 10 px while they fade.
            const double radius = 4 * f + 6;
            for (int k = 0; k < 4; k++) {
                const double a = 0.4 + k * Math::TAU * 0.25;
                en.sprite(n.crystal, k % 3, kit_offset(p, std::cos(a) * radius, std::sin(a) * radius),
                          en.col(1, 1 - f), en.lo(1 - f));
            }
            fx->star(p_ci, p, 6, en.lo(1 - f), sat_i32(3 * f), true, Vector2());
        } else if (kind == n.mote) {
            if (!upper) continue;
            // An arc, accelerating toward q.
            const Vector2 q = kit_get(d, n.q, kit_offset(p_hero_pos, 0, -12));
            // Squaring the progress makes the mote start slowly: at f 0.5 it has covered only a
            // quarter of the way. The sine lifts it by 14 px at that moment and by nothing at f 0
            // and 1, so the path still begins at `p` and ends at `q`.
            const Vector2 c = kit_offset(along(p, q, f * f), 0, -14 * std::sin(Math::PI * f));
            // Checking the result also covers `q`: a non-finite `q` carries through `along` even
            // at f 0, since infinity times 0 is NaN.
            if (!kit_finite(c)) continue;
            en.sprite(n.heart, 0, c, en.col(1, 0.9), AUTO_HOT);
            fx->glow(p_ci, c, 3, 3, en.hi(0.6), p_time);
        } else if (kind == n.briar) {
            if (!ground) continue;
            // The thorns reach full height after the first quarter of the life.
            const double grow = std::min(4 * f, 1.0);
            const double seed = kit_get(d, n.seed_key);
            if (!kit_finite(seed)) continue;
            // Opaque until f 0.7, then a linear fade over the last 0.3: f 0.85 gives about 0.5.
            const double alpha = f > 0.7 ? 1 - (f - 0.7) / 0.3 : 1.0;
            for (int k = 0; k < 5; k++) {
                const double a = k * Math::TAU / 5;
                const Vector2 at = kit_offset(p, 7 * std::cos(seed + a), 3 * std::sin(seed + a) - 3 * grow);
                // Full growth would ask for frame 3, so the frame is held at 2. Odd thorns get a
                // negative x scale, which mirrors them so that neighbours differ.
                en.sprite(n.thorn, std::min(sat_i32(3 * grow), 2), at, en.hi(alpha), en.lo(0.6), 0,
                          Vector2(k % 2 ? -1.0f : 1.0f, float(grow)));
            }
        } else if (kind == n.crown) {
            if (!upper) continue;
            // Drips on a fan pointing up.
            for (int k = 0; k < 6; k++) {
                // Subtracting 2.5 centres the six drips on the upward direction, -PI/2: they run
                // from -1.125 to 1.125 radians around it in steps of 0.45.
                const double a = (k - 2.5) * 0.45 - Math::PI / 2;
                const Vector2 dir(float(std::cos(a)), float(std::sin(a)));
                const double reach = 14 * f + 4;
                // At f 1 the frame wraps from 4 to 0, but both colours have alpha 0 by then. The
                // added quarter turn gives a drip pointing straight up a rotation of 0, so the
                // others tilt along their own direction.
                en.sprite(n.waxdrip, sat_i32(4 * f) % 4, kit_offset(p, dir.x * reach, dir.y * reach),
                          en.hi(1 - f), en.lo(1 - f), dir.angle() + Math::PI / 2);
            }
            fx->ring(p_ci, p, 14 * f + 6, 0.6, en.col(1, 1 - f), f, en.lo(1));
        } else if (kind == n.verdict) {
            if (!upper) continue;
            // The ring closes in from 14 to 5 as its alpha rises from 0.5 to 1, so it is strongest
            // when it is smallest.
            fx->rune_ring(p_ci, kit_offset(p, 0, -10), 14 - 9 * f, 0.5, en.hi(0.5 * f + 0.5),
                          (3 * f + 1) * p_time, 2, 4);
        } else if (kind == n.spear) {
            if (!upper) continue;
            // The pillar shoots up during the first fifth of the life, reaching 60 at f 0.1, and
            // then stays at 120 while it thins and fades.
            const double h = 5 * f < 1 ? 120 * 5 * f : 120.0;
            fx->pillar(p_ci, p, h, (1 - 0.7 * f) * 4, en.col(1, 1 - 0.5 * f), p_time, en.lo(1), true);
            if (f < 0.3) fx->star(p_ci, kit_offset(p, 0, -4), 9, en.lo(1), sat_i32(10 * f), true, Vector2());
        } else if (kind == n.tether) {
            // The Variants are kept as locals beside the raw pointers taken from them, so a
            // reference-counted end stays alive while its properties are read.
            const Variant a_v = kit_get(d, n.a), b_v = kit_get(d, n.b);
            const Object *a_obj = a_v.get_validated_object(), *b_obj = b_v.get_validated_object();
            if (a_obj == nullptr || b_obj == nullptr) continue;
            const Vector2 a = head_of(a_obj), b = head_of(b_obj);
            if (!kit_finite_all(a, b)) continue;
            // A wave pinned at both ends, travelling with time; coinciding ends have no normal.
            const Vector2 dist = b - a;
            const Vector2 nrm = Vector2(dist.y, -dist.x).normalized();
            // `line_pts` is a scratch member shared with "roots", which uses 5 points. Each user
            // must resize it first, take the write pointer afterwards and fill every point before
            // drawing.
            line_pts.resize(9);
            Vector2 *pts = packed_write(line_pts);
            for (int k = 0; k < 9; k++) {
                const double u = k * 0.125;
                // The first sine is the envelope: 0 at both ends and 1 at the middle point, u 0.5.
                // The second is the moving wave, and 4 is the largest sideways shift in pixels.
                const double w = std::sin(Math::PI * u) * std::sin(Math::TAU * u + 9 * p_time) * 4;
                pts[k] = kit_offset(along(a, b, u), nrm.x * w, nrm.y * w);
            }
            // The ground line uses ramp colour 4 and a larger width value; the other passes lay a
            // finer, brighter line over the same points, so both must come from the same
            // computation.
            if (ground) {
                fx->tendril(p_ci, line_pts, en.col(4, 1), en.col(1, 1), 3, false);
                continue;
            }
            fx->tendril(p_ci, line_pts, en.hi(0.8), en.lo(0.9), 1, false);
            fx->glow(p_ci, (a + b) * 0.5f, 7, 5, en.col(1, 0.55), p_time);
            for (const Vector2 &end : {a, b}) {
                en.sprite(n.sigil, en.anim(n.sigil, p_time), end, en.col(1, 0.95), AUTO_HOT);
                fx->glow(p_ci, end, 5, 5, en.hi(0.5), p_time);
            }
        } else if (kind == n.shard) {
            if (ground) {
                const Vector2 v = kit_get(d, n.v);
                // The frame alternates between 0 and 1 with each sixth of the life, so f 0.5 gives
                // 3 % 2 = 1. The sprite is turned to the direction of `v`.
                en.sprite(n.shard, sat_i32(6 * f) % 2, p, en.hi(1 - 0.5 * f), en.lo(1), v.angle());
                continue;
            }
            fx->glow(p_ci, p, 3, 3, en.col(1, 0.5 * (1 - f)), p_time);
        } else if (kind == n.bead) {
            if (!upper) continue;
            const Vector2 q = kit_get(d, n.q);
            const Vector2 c = along(p, q, f);
            if (!kit_finite(c)) continue;
            fx->glow(p_ci, c, 4, 4, en.lo(0.9), p_time);
            en.sprite(n.pip, 0, c, WHITE, AUTO_HOT);
        } else if (kind == n.roots) {
            if (!ground) continue;
            const Variant e_v = kit_get(d, n.e);
            const Object *e = e_v.get_validated_object();
            // The roots follow the object while it exists; once it is gone or was never given,
            // they stay at the entry's own `p`.
            const Vector2 base = e != nullptr ? Vector2(e->get(n.pos)) : p;
            // Grows in over the first fifth of its life and withdraws over the last fifth.
            const double g = 5 * f < 1 ? 5 * f : std::min(5 * (1 - f), 1.0);
            const double seed = kit_get(d, n.seed_key);
            if (!kit_finite_all(base, seed)) continue;
            line_pts.resize(5);
            for (const int side : {-1, 1}) {
                // The pointer is taken anew for each side, because the array has been handed to
                // `tendril` in between.
                Vector2 *pts = packed_write(line_pts);
                for (int k = 0; k < 5; k++) {
                    const double u = k * 0.25 * g;
                    // Each root starts 9 px to its side of the base and closes in while rising, up
                    // to 16 px when `g` is 1. `side` also flips the sway, so the two roots mirror
                    // each other. Because `u` is scaled by `g`, growing shortens the curve instead
                    // of squashing it.
                    pts[k] = kit_offset(
                        base, std::sin(seed + 5 * u + 4 * p_time) * 3 * side + side * (9 - 9 * u), -16 * u);
                }
                fx->tendril(p_ci, line_pts, en.col(3, 1), en.col(1, 1), 2, true);
            }
        } else if (kind == n.leap) {
            if (!upper) continue;
            // Without a `q` the leap ends where it began, so the flame only hops up 18 px and
            // back.
            const Vector2 q = kit_get(d, n.q, p);
            const Vector2 head = kit_offset(along(p, q, f), 0, -18 * std::sin(Math::PI * f));
            // The tail follows the same arc 0.3 of the life behind the head. Until f 0.3 it waits
            // at `p`; at f 0.5 the head is at the top of the arc and the tail is at 0.2 of the
            // way.
            const double g = std::max(f - 0.3, 0.0);
            const Vector2 tail = kit_offset(along(p, q, g), 0, -18 * std::sin(Math::PI * g));
            if (!kit_finite_all(head, tail)) continue;
            en.sprite(n.tongue, en.anim(n.tongue, p_time), head, en.hi(1), en.lo(1));
            fx->tracer(p_ci, tail, head, en.col(1, 0.7), 1);
        }
    }
}

bool KitDraw::brand_shot(Object *p_ci, int32_t p_pass_i, Object *p_shot, double p_time) {
    if (fx == nullptr || p_shot == nullptr) return false;
    const BrandNames &n = names();
    const String br = p_shot->get(n.brand);
    // False means that the brand has no painter here or that nothing can be drawn with; a true
    // answer covers every pass, whichever part that pass draws.
    if (br != n.soulfire && br != n.cinder && br != n.hellfire) return false;
    const Vector2 pos = p_shot->get(n.pos);
    const double z = p_shot->get(n.z), age = p_shot->get(n.age);
    const Vector2 c = kit_offset(pos, 0, -z).round();
    // Adding the age puts shots of different ages out of step, so their animations do not run in
    // unison.
    const double t = p_time + age;
    // Still one of the three brands: the answer is true, only nothing is drawn.
    if (!kit_finite_all(c, t)) return true;
    const BrandEntry en{*this, *fx, p_ci, br, 0, t};
    const bool ground = p_pass_i == 0;
    if (br == n.soulfire) {
        if (ground) {
            en.sprite(n.wisp, 1, kit_offset(c, 0, -3), en.hi(1), en.lo(1), 0, Vector2(1.4f, 1.4f));
        } else {
            fx->glow(p_ci, c, 6, 6, en.hi(0.75), t);
            en.sprite(n.pip, 0, c, en.lo(1), AUTO_HOT);
        }
    } else if (br == n.cinder) {
        if (ground) {
            en.sprite(n.meteor_rock, en.anim(n.meteor_rock, t), c, Color(1, 0.85f, 0.6f, 1), AUTO_HOT);
        } else {
            fx->glow(p_ci, c, 4, 4, en.hi(0.6), t);
            // The remainder is taken in 64 bits before narrowing, so a large time still cycles
            // through frames 0, 1 and 2 instead of sticking at the 32-bit limit.
            fx->star(p_ci, kit_offset(c, 0, -4), 3, en.lo(1), int32_t(sat_i64(16 * t) % 3), false, Vector2());
        }
    } else if (ground) {
        // The flame drawn upside down, trailing below the shot.
        en.sprite(n.tongue, en.anim(n.tongue, t), kit_offset(c, 0, 3), en.col(3, 1), en.col(1, 1), Math::PI);
    } else {
        fx->glow(p_ci, c, 4.5, 4.5, en.col(1, 0.55), t);
    }
    return true;
}

void KitDraw::brand_embers(Object *p_ci, Object *p_zone, double p_time) {
    if (fx == nullptr || p_zone == nullptr) return;
    const BrandNames &n = names();
    const double life = p_zone->get(n.life), max_life = p_zone->get(n.max_life), r = p_zone->get(n.r);
    const Vector2 pos = p_zone->get(n.pos);
    // A zone without a lifetime has no progress: nothing is drawn.
    const double f = life / max_life;
    if (!kit_finite_all(f, r, pos, p_time)) return;
    const BrandEntry en{*this, *fx, p_ci, n.fire_tornado, f, p_time};
    // The scorch keeps its full 0.55 while the ratio is at least 0.5 and fades in proportion below
    // that: 0.25 gives 0.275.
    const double scorch = 2 * f < 1 ? 0.55 * 2 * f : 0.55;
    fx->mark(p_ci, n.mk_scorch, pos, r, 0.45 * r, Color(0.2f, 0.08f, 0.04f, float(scorch)), en.hi(0.6 * f),
             sat_i32(max_life * 1000 + pos.x));
    // Two tongues, narrowed to 0.7 and scaled in height with the zone's life.
    for (int j = 0; j < 2; j++) {
        // The second tongue runs 0.4 ahead of the first, and the position term keeps zones at
        // different x from flickering together.
        const double t = j * 0.4 + p_time + 0.01 * pos.x;
        // The tongues stand 0.4 of the radius to the left and right of the centre.
        en.sprite(n.tongue, en.anim(n.tongue, t), kit_offset(pos, 0.8 * r * (j - 0.5), -3), en.hi(f),
                  en.lo(f), 0, Vector2(0.7f, float(0.5 + 0.5 * f)));
    }
}

void KitDraw::brand_status(Object *p_ci, Object *p_foe, const Vector2 &p_foot, double p_wid, double p_time) {
    if (fx == nullptr || p_foe == nullptr) return;
    const BrandNames &n = names();
    const Variant m_v = p_foe->get(n.m);
    const Dictionary m = m_v.get_type() == Variant::DICTIONARY ? Dictionary(m_v) : Dictionary();
    const double r = p_foe->get(n.r), scale = p_foe->get(n.scale);
    // Negative because it is an offset upward from the foot: r 10 at scale 1.5 gives -15. The
    // marks below scale or shift their height from it.
    const double top = -r * scale;
    if (!kit_finite_all(top, p_foot, p_wid, p_time)) return;
    // Chill: a centred row of crystals 4 px apart, alternate ones 3 px higher.
    const double chill = kit_get(m, n.chill, 0.0);
    // Crystals are left out while `freeze` is above 0.
    if (chill > 0 && !(double(p_foe->get(n.freeze)) > 0)) {
        // Each quarter of chill is one crystal. The 0.01 makes up for values just under a step:
        // 0.7499 gives 3.0096 and so counts 3 instead of 2.
        const int32_t count = kit_count(chill * 4 + 0.01);
        const Color col = brand_color(n.glacier, 1, 0.95), hot = brand_color_lo(n.glacier, 0.8);
        for (int32_t i = 0; i < count; i++) {
            // Subtracting half of the last index centres the row: three crystals sit at -4, 0 and
            // 4 px.
            fx->draw(p_ci, n.crystal, i % 3,
                     kit_offset(p_foot, (i - (count - 1) * 0.5) * 4, 0.8 * top - 3 * (i % 2)), col, hot, 0,
                     Vector2(1, 1));
        }
    }
    // Hemorrhage: pips circling on a flattened ring, faster and tighter the more there are.
    const int32_t pips = std::min(kit_i32(kit_get(m, n.hem, 0)), MAX_SCRIPT_COUNT);
    if (pips > 0) {
        const Color col = brand_color_hi(n.hemorrhage, 1);
        // Each pip takes a tenth off the base radius, so three pips circle at 0.7 * 0.55 = 0.385
        // of the width.
        const double radius = (1 - 0.1 * pips) * p_wid * 0.55;
        for (int32_t i = 0; i < pips; i++) {
            // The pips are spaced evenly around the circle, and their speed rises with their
            // number: three turn at 1.5 * 3 + 3 = 7.5 radians per unit of time.
            const double a = i * Math::TAU / pips + (1.5 * pips + 3) * p_time;
            fx->draw(p_ci, n.pip, 0,
                     kit_offset(p_foot, std::cos(a) * radius, std::sin(a) * radius * 0.4 + top), col,
                     AUTO_HOT, 0, Vector2(1, 1));
        }
    }
    // Acid: chips rising from 0.4 to 1.4 of the height, fading as they rise.
    if (!m.has(n.acid_key)) return;
    // One chip per tenth, with the same 0.01 allowance as for chill.
    const int32_t chips = kit_count(double(kit_get(m, n.acid_key)) * 10 + 0.01);
    const double seed = p_foe->get(n.seed);
    if (!kit_finite(seed)) return;
    for (int32_t i = 0; i < chips; i++) {
        // Each chip loops through its own rise: the 0.37 step spreads them along the height, so
        // with time and seed at 0 the first three are at 0, 0.37 and 0.74.
        const double g = std::fmod(0.37 * i + 1.4 * p_time + seed, 1.0);
        // `g` stays below 1, so the frame does not go past 3. The sideways offset depends on seed
        // and index but not on time, so each chip rises in a straight column.
        fx->draw(p_ci, n.chip, sat_i32(4 * g),
                 kit_offset(p_foot, std::sin(seed + 2.3 * i) * p_wid * 0.4, top * (g + 0.4)),
                 brand_color(n.acid, 1, 1 - g), AUTO_HOT, 0, Vector2(1, 1));
    }
}

} // namespace oskel
