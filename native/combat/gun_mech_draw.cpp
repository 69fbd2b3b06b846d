// GunMechCore's drawing: every active rope, stuck charge, vortex and tornado painted through the linked
// FxDraw, one layer per call (pass 0 the bodies, pass 1 the glows; other passes as the rope painter says).
// All looks are procedural, animated by the object's clock and varied by gun_hash16 of each record's seed.
//
// Rope positions are 32-bit floats; timing terms, fractions and the charge, vortex and tornado geometry are
// doubles, converted to 32-bit for points and colours. A rope's segment count grows with its length, so it
// is capped at the cap on script-given counts: a rope end a script placed at 1e30 px draws a bounded number
// of segments, while ropes of any real length (below 12 288 px) draw exactly.

#include "combat/gun_mech_core.hpp"
#include "combat/gun_mech_rules.hpp"
#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/enemy_store.hpp"
#include "frame/prof_zones.hpp"

#include <godot_cpp/variant/string.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;
constexpr double HASH_MAX = 65535.0;

constexpr int64_t BODY_PASS = 0;
constexpr int64_t GLOW_PASS = 1;

constexpr float MIN_ROPE_PX = 3.0f;
constexpr double ROPE_FADE_IN = 8.0; // a rope reaches full strength 1/8 s after it is stepped
const Color ROPE_SHADOW(0.03f, 0.01f, 0.06f);
constexpr double ROPE_SHADOW_ALPHA = 0.38;
const Vector2 SHADOW_DROP(0, 2);
const Color CHAIN_WARM_LIGHT(0.9f, 0.86f, 0.76f), CHAIN_WARM_DARK(0.4f, 0.36f, 0.32f);
const Color CHAIN_COOL_LIGHT(0.74f, 0.76f, 0.86f), CHAIN_COOL_DARK(0.3f, 0.32f, 0.42f);

// Rope looks by `el`; any other value draws the cool chain.
enum RopeLook {
    ROPE_BOLT = 0,
    ROPE_DOTS = 1,
    ROPE_DASHES = 2,
    ROPE_SAG = 3,
    ROPE_WAVE = 4,
    ROPE_BEAM = 5,
    ROPE_RAILS = 6,
    ROPE_WARM_CHAIN = 7
};

struct GunDrawNames {
    String stain = String("mk_stain");
};

// The remainder of x by 1 with the sign of x.
double frac(double p_x) {
    // A growing phase therefore runs from 0 towards 1 and starts over: 2.75 gives 0.75.
    return std::fmod(p_x, 1.0);
}

// A hash of 0 gives 0 and 65535 gives exactly 1, so the upper end is included.
double hash_unit(int32_t p_n) {
    return double(gun_hash16(p_n)) / HASH_MAX;
}

int32_t wrapped_mul(int32_t p_a, int32_t p_b) {
    // Multiplied as unsigned because signed overflow is undefined. The product wraps modulo 2^32:
    // 3 times 2000000000 gives 1705032704.
    return int32_t(uint32_t(p_a) * uint32_t(p_b));
}

Color pal_at(const Color (&p_pal)[GUN_PALETTE], int p_i, double p_alpha) {
    return with_alpha(p_pal[p_i], p_alpha);
}

// N = max(trunc(L / per), least), at most the cap on script-given counts.
int32_t segments(float p_length, double p_per, int32_t p_least) {
    // At 7 px per segment and a least of 3, a 35 px rope gets 5 segments and a 10 px rope 3. The
    // quotient is saturated first, because converting a double beyond the int32 range is
    // undefined.
    return std::clamp(sat_i32(double(p_length) / p_per), p_least, MAX_SCRIPT_COUNT);
}

Vector2 point(double p_x, double p_y) {
    return Vector2(float(p_x), float(p_y));
}

} // namespace

// The painter and its target for one draw call, and the rope's frame (A, d, n, m) for its bodies.
struct GunMechCore::Canvas {
    FxDraw *fx;
    // The target is carried in two forms: beam, bolt, star and mark take the object, while the
    // line, glow and ring calls take the RID.
    Object *ci;
    RID rid;
    double t;

    // A dot is a line of width 1 whose two ends coincide.
    void dot(const Vector2 &p_at, const Color &p_col) const { fx->px_line_rid(rid, 1, p_at, p_at, p_col); }
    void line(const Vector2 &p_a, const Vector2 &p_b, const Color &p_col, int32_t p_w = 1) const {
        fx->px_line_rid(rid, p_w, p_a, p_b, p_col);
    }
};

void GunMechCore::draw(Object *p_ci, int64_t p_pass, const Vector2 &p_hc) {
    // Counted whenever profiling is on, also when nothing is drawn.
    ProfZoneScope zone(PROF_ZONE_GUN_DRAW);
    if (!fx) return;
    // The clock is read here and not advanced, so two passes drawn between the same steps show the
    // same moment of the animation.
    const Canvas canvas{fx, p_ci, FxDraw::canvas_target(p_ci), clock};
    for (GunRope &rope : ropes) {
        if (rope.active) draw_rope(canvas, rope, p_pass, p_hc);
    }
    const EnemyStore &store = enemy_store();
    for (GunStuck &charge : stuck) {
        if (!charge.active) continue;
        // The drawing follows a hidden or dead host as long as its slot lives; the step decides the rest.
        if (store.valid_ref(charge.host_slot, uint32_t(charge.host_gen)))
            charge.pos = store.pos[size_t(charge.host_slot)] + charge.off;
        draw_stuck(canvas, charge, p_pass);
    }
    for (const GunVortex &vortex : vortexes) {
        if (vortex.active) draw_vortex(canvas, vortex, p_pass);
    }
    for (const GunTornado &tornado : tornadoes) {
        if (tornado.active) draw_tornado(canvas, tornado, p_pass);
    }
}

void GunMechCore::draw_rope(const Canvas &p_canvas, const GunRope &p_rope, int64_t p_pass,
                            const Vector2 &p_hc) {
    Vector2 b = p_rope.b_pos;
    live_shot_pos(p_rope.b_slot, p_rope.b_gen, &b);
    Vector2 a = p_hc;
    // Slot 0 stands for the hero, so the lookup is skipped and end A stays at p_hc.
    if (p_rope.a_slot != 0) live_shot_pos(p_rope.a_slot, p_rope.a_gen, &a);
    const Vector2 d = b - a;
    const float length = d.length();
    // The negated test also turns away a NaN length, and the limit keeps the division by the
    // length in draw_rope_body() away from zero.
    if (!(length >= MIN_ROPE_PX)) return;
    // An age of 0.05 s gives 0.4, and from 0.125 s on the value stays 1. A rope that was added but
    // not yet stepped has strength 0.
    const double k = std::min(ROPE_FADE_IN * double(p_rope.age), 1.0);
    const Vector2 mid = (a + b) * 0.5f;

    // The beam is painted whole here, without a shadow. It must return, since draw_rope_body() has
    // no case for it and would draw the cool chain.
    if (p_pass == BODY_PASS && p_rope.el == ROPE_BEAM) {
        fx->beam(p_canvas.ci, a, b, pal_at(p_rope.pal, 1, 0.8 * k), 0.45, p_canvas.t, AUTO_HOT);
        return;
    }
    if (p_pass != BODY_PASS && (p_rope.el == ROPE_DOTS || p_rope.el == ROPE_BEAM)) {
        if (p_rope.el == ROPE_DOTS) {
            fx->glow_rid(p_canvas.rid, mid, 0.4 * length, 3.0, pal_at(p_rope.pal, 1, 0.14 * k), p_canvas.t);
        } else {
            fx->glow_rid(p_canvas.rid, mid, 0.45 * length, 3.5, pal_at(p_rope.pal, 2, 0.12 * k), p_canvas.t);
        }
        return;
    }
    // The other looks have no glow. A pass that is neither 0 nor 1 goes on and draws the body
    // without its shadow.
    if (p_pass == GLOW_PASS) return;
    if (p_pass == BODY_PASS)
        p_canvas.line(a + SHADOW_DROP, b + SHADOW_DROP, with_alpha(ROPE_SHADOW, ROPE_SHADOW_ALPHA * k));
    draw_rope_body(p_canvas, p_rope, a, d, length, k);
}

void GunMechCore::draw_rope_body(const Canvas &p_canvas, const GunRope &p_rope, const Vector2 &p_a,
                                 const Vector2 &p_d, float p_length, double p_k) {
    const double t = p_canvas.t;
    const Vector2 n = p_d / p_length;
    // m is the unit vector at right angles to the rope: for a rope running right, n is (1, 0) and
    // m is (0, -1), which is up on the screen. Below, at(0) is end A and at(1) is end B.
    const Vector2 m(n.y, -n.x);
    const Color(&pal)[GUN_PALETTE] = p_rope.pal;
    const int32_t seed = p_rope.seed;
    const auto at = [&](double p_s) { return p_a + p_d * float(p_s); };

    switch (p_rope.el) {
    case ROPE_BOLT: {
        const int32_t count = segments(p_length, 7.0, 3);
        // The truncated tick holds the jitter for 1/18 s and then changes it, so the bolt's
        // flicker does not depend on the frame rate.
        const int32_t tick = sat_i32(18.0 * t);
        bolt_points.resize(count + 1);
        // Taken after the resize, which may move the storage.
        Vector2 *pts = bolt_points.ptrw();
        pts[0] = p_a;
        for (int32_t j = 1; j < count; ++j) {
            const int32_t h = gun_hash16(gun_hash_input(gun_hash_input(7 * j, seed), tick));
            // Shifts the point across the rope, from -3.5 px for a hash of 0 to 3.5 px for 65535.
            // The two end points are set apart from this loop, so the bolt still meets both ends.
            pts[j] = at(double(j) / count) + m * float(7.0 * (double(h) / HASH_MAX - 0.5));
        }
        pts[count] = p_a + p_d;
        fx->bolt(p_canvas.ci, bolt_points, pal[2], 0.8, p_k);
        break;
    }
    case ROPE_DOTS: {
        const int32_t count = segments(p_length, 5.0, 2);
        const int32_t tick = sat_i32(9.0 * t);
        const int64_t blink = sat_i64(10.0 * t);
        for (int32_t j = 0; j <= count; ++j) {
            const double s = double(j) / count;
            const int32_t h = gun_hash16(gun_hash_input(gun_hash_input(seed, j), tick));
            const Vector2 p = at(s);
            // The dots arch upward, by 3 px at the middle and nothing at the ends, and the hash
            // lifts each by up to 2 px more.
            const double y = double(p.y) - 3.0 * std::sin(PI * s) - 2.0 * double(h) / HASH_MAX;
            // Every third dot is bright. As blink grows by one, bright dots 0, 3, 6 become 2, 5,
            // 8, so the pattern runs towards end A ten times a second.
            const bool bright = (sat_add_i64(blink, j) % 3) == 0;
            p_canvas.dot(point(p.x, y), pal_at(pal, bright ? 2 : 1, p_k));
        }
        break;
    }
    case ROPE_DASHES: {
        const int32_t count = segments(p_length, 8.0, 2);
        const Color col = pal_at(pal, 2, p_k);
        // Each dash fills 62% of its segment: an 80 px rope has ten segments of 8 px, each about 5
        // px of dash and 3 px of gap.
        for (int32_t j = 0; j < count; ++j) p_canvas.line(at(double(j) / count), at((j + 0.62) / count), col);
        fx->star(p_canvas.ci, at(frac(0.01 * seed + 1.3 * t)), 3.0, Color(1, 1, 1, float(p_k)),
                 int32_t(wrap_index(sat_i64(8.0 * t), 3)), false, Vector2());
        break;
    }
    case ROPE_SAG: {
        const int32_t count = segments(p_length, 4.0, 3);
        const Color col = pal_at(pal, 1, p_k);
        Vector2 prev = p_a;
        for (int32_t j = 1; j <= count; ++j) {
            const double s = double(j) / count;
            // Half a sine wave: no sag at the ends, 4 px down at the middle.
            const Vector2 q = at(s) + Vector2(0, float(4.0 * std::sin(PI * s)));
            p_canvas.line(prev, q, col);
            prev = q;
        }
        const double f = frac(0.013 * seed + 0.9 * t);
        // A drop falls from the middle of the sag, from 4 to 12 px below the straight line, while
        // fading to 0.4. Halfway it is at 8 px with 0.7 of the strength.
        p_canvas.dot(at(0.5) + Vector2(0, float(8.0 * f + 4.0)), pal_at(pal, 2, (1.0 - 0.6 * f) * p_k));
        break;
    }
    case ROPE_WAVE: {
        const int32_t count = segments(p_length, 4.0, 3);
        const Color wide = pal_at(pal, 0, p_k), thin = pal_at(pal, 1, p_k);
        Vector2 prev = p_a;
        for (int32_t j = 1; j <= count; ++j) {
            const double s = double(j) / count;
            const Vector2 w = at(s) + m * float(1.2 * std::sin(9.0 * s + 3.0 * t));
            // The wide line goes first so that the thin one lies over it and leaves the wide
            // colour as an edge.
            p_canvas.line(prev, w, wide, 2);
            p_canvas.line(prev, w, thin, 1);
            prev = w;
        }
        const double f = frac(2.2 * t);
        p_canvas.dot(at(f), Color(1, 1, 1, float(p_k)));
        // The second dot keeps half a rope away from the first: with f at 0.7 it is at 0.2.
        p_canvas.dot(at(frac(f + 0.5)), pal_at(pal, 2, 0.8 * p_k));
        break;
    }
    case ROPE_RAILS: {
        const Vector2 off = m * 1.5f, b = p_a + p_d;
        p_canvas.line(p_a + off, b + off, pal_at(pal, 0, 0.7 * p_k));
        p_canvas.line(p_a - off, b - off, pal_at(pal, 1, 0.7 * p_k));
        for (int i = 0; i < 3; ++i) {
            const double f = frac(0.33 * i + 0.7 * t);
            // Each dot swings once from side to side per run, 2 px at most, and so crosses both
            // rails, which lie 1.5 px off the centre line.
            p_canvas.dot(at(f) + m * float(2.0 * std::sin(TAU * f)), pal_at(pal, 2, p_k));
        }
        break;
    }
    default: { // the chain: warm for its own look, cool for any other value
        const bool warm = p_rope.el == ROPE_WARM_CHAIN;
        const Color light = with_alpha(warm ? CHAIN_WARM_LIGHT : CHAIN_COOL_LIGHT, p_k);
        const Color dark = with_alpha(warm ? CHAIN_WARM_DARK : CHAIN_COOL_DARK, p_k);
        const int32_t count = segments(p_length, 3.0, 2);
        // The links skip both ends. Even ones are 3 px strokes along the rope, odd ones two dots
        // side by side, like chain links seen flat and edge-on.
        for (int32_t j = 1; j < count; ++j) {
            const double s = double(j) / count;
            const Vector2 c = at(s) + Vector2(0, float(2.0 * std::sin(PI * s)));
            if (j % 2 == 0) {
                p_canvas.line(c - n * 1.5f, c + n * 1.5f, light);
            } else {
                p_canvas.dot(c + m * 0.6f, dark);
                p_canvas.dot(c - m * 0.6f, dark);
            }
        }
        break;
    }
    }
}

void GunMechCore::draw_stuck(const Canvas &p_canvas, const GunStuck &p_charge, int64_t p_pass) {
    const double t = p_canvas.t;
    const Vector2 c = p_charge.pos;
    // A charge added with no fuse is painted fully burnt until the next step detonates it.
    const double p =
        p_charge.fuse_total == 0.0f ? 1.0 : 1.0 - double(p_charge.fuse) / double(p_charge.fuse_total);
    const Color(&pal)[GUN_PALETTE] = p_charge.pal;
    if (p_pass == BODY_PASS) {
        const Vector2 tail = c - p_charge.dir * 5.0f;
        p_canvas.line(tail, c, pal_at(pal, 0, 1.0), 2);
        p_canvas.line(tail, c, pal_at(pal, 1, 1.0), 1);
        p_canvas.dot(tail, pal_at(pal, 2, 1.0));
        // No sparks until more than 15% of the fuse has burnt.
        if (!(p > 0.15)) return;
        const double w = (9.0 * p + 3.0) * t;
        for (int32_t i = 0; i < 2; ++i) {
            // The two sparks are half a cycle apart, and the seed shifts the phase so that charges
            // do not spark in unison.
            const double f = frac(hash_unit(gun_hash_input(i, p_charge.seed)) + 0.5 * i + w);
            const int32_t g =
                gun_hash16(gun_hash_input(gun_hash_input(i, wrapped_mul(3, p_charge.seed)), sat_i32(w)));
            const Vector2 spark(float(4.0 * (double(g) / HASH_MAX - 0.5)), float(-9.0 * f));
            p_canvas.dot(tail + spark, pal_at(pal, 2, 1.0 - f));
        }
        return;
    }
    // Pulses between 0 and 1, with a rate factor that rises from 10 to 46 as the fuse burns.
    const double e = 0.5 * std::sin((36.0 * p + 10.0) * t) + 0.5;
    fx->glow_rid(p_canvas.rid, c, 5.0 * p + 5.0, 3.0 * p + 3.0, pal_at(pal, 2, (0.4 * p + 0.18) * e), t);
    if (p > 0.7)
        fx->ring_rid(p_canvas.rid, c, 8.0 * (p - 0.7) / 0.3 + 6.0, 0.6, pal_at(pal, 2, 0.7 * e), 0.0,
                     AUTO_HOT);
}

void GunMechCore::draw_vortex(const Canvas &p_canvas, const GunVortex &p_vortex, int64_t p_pass) {
    const double t = p_canvas.t;
    double a = std::min((double(p_vortex.secs) - double(p_vortex.left)) * 5.0, 1.0);
    // Fades in over the first 0.2 s and out over the last 0.4 s. The factors multiply, so a vortex
    // too short for both never reaches full strength.
    if (2.5 * double(p_vortex.left) < 1.0) a *= 2.5 * double(p_vortex.left);
    const double r = p_vortex.r;
    const double rr = r * a;
    const Vector2 v = p_vortex.pos;
    const Color(&pal)[GUN_PALETTE] = p_vortex.pal;
    if (p_pass != BODY_PASS) {
        fx->glow_rid(p_canvas.rid, v, 0.7 * rr, 0.4 * rr, pal_at(pal, 1, 0.2 * a), t);
        return;
    }
    fx->mark(p_canvas.ci, engine_names<GunDrawNames>().stain, v, rr, 0.55 * rr, pal_at(pal, 0, 0.55 * a),
             pal_at(pal, 1, 0.4 * a), p_vortex.seed);
    for (int i = 0; i < 3; ++i) {
        // Three arms a third of a turn apart. Along each, u runs from 0 at the rim to 1 near the
        // centre, winding 3.2 radians while the radius shrinks to 15% and the dots grow stronger.
        // The factor 0.55 on y flattens the circle into an ellipse.
        const double phi = TAU * i / 3.0 + 3.4 * t;
        for (int j = 0; j <= 8; ++j) {
            const double u = 0.125 * j;
            const double theta = 3.2 * u + phi;
            const double rho = (1.0 - 0.85 * u) * rr;
            p_canvas.dot(v + point(rho * std::cos(theta), 0.55 * rho * std::sin(theta)),
                         pal_at(pal, j % 2 == 0 ? 1 : 2, (0.6 * u + 0.4) * a));
        }
    }
    for (int32_t i = 0; i < 10; ++i) {
        const double f = frac(hash_unit(gun_hash_input(p_vortex.seed, 13 * i)) + 1.6 * t);
        const double theta = TAU * hash_unit(gun_hash_input(wrapped_mul(3, p_vortex.seed), 5 * i)) + 2.0 * f;
        // Specks are drawn in from 1.15 r to the centre, fading on the way. This uses r and not
        // rr, so their paths keep full size while the vortex itself grows or shrinks.
        const double rho = 1.15 * r * (1.0 - f);
        p_canvas.dot(v + point(rho * std::cos(theta), 0.55 * rho * std::sin(theta)),
                     pal_at(pal, 2, (1.0 - f) * a));
    }
}

void GunMechCore::draw_tornado(const Canvas &p_canvas, const GunTornado &p_tornado, int64_t p_pass) {
    const double t = p_canvas.t;
    double a = std::min((double(p_tornado.secs) - double(p_tornado.left)) * 4.0, 1.0);
    // Fades in over a quarter of a second and out over the last third of one; w, and with it the
    // whole funnel, scales along.
    if (3.0 * double(p_tornado.left) < 1.0) a *= 3.0 * double(p_tornado.left);
    const double w = 0.75 * double(p_tornado.r) * a;
    const double g = 0.55 * w;
    // With r = 22 at full strength, w is 16.5, g about 9.1 and h about 27.2. The body's radius
    // then widens from about 4.5 at the foot to 18 at the top, 49.5 px up.
    const double h = 1.65 * w;
    const Vector2 foot = p_tornado.pos;
    const Color(&pal)[GUN_PALETTE] = p_tornado.pal;
    if (p_pass != BODY_PASS) {
        for (int i = 0; i < 5; ++i) {
            const double f = frac(0.8 * t + 0.2 * i);
            const double theta = 7.0 * t + 1.7 * i;
            // The factor 0.55, against 0.5 for the body's dots, keeps these rising streaks just
            // outside the funnel.
            const double rho = 0.55 * (h * std::pow(f, 1.25) + g);
            const double rise = -3.0 * w * f;
            p_canvas.line(foot + point(rho * std::cos(theta), 0.25 * rho * std::sin(theta) + rise),
                          foot +
                              point(rho * std::cos(theta - 0.7), 0.25 * rho * std::sin(theta - 0.7) + rise),
                          pal_at(pal, 2, 0.8 * a * (1.0 - f)));
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const double theta = TAU * i / 8.0 + 5.0 * t;
        p_canvas.dot(foot + point(1.3 * w * std::cos(theta), 0.42 * w * std::sin(theta)),
                     pal_at(pal, 0, 0.65 * a));
    }
    for (int32_t i = 0; i < 12; ++i) {
        const double f = frac(hash_unit(gun_hash_input(p_tornado.seed, 7 * i)) + 0.55 * t);
        // The hash gives each dot its own turning speed, from 5 to 8 radians a second, so the dots
        // do not circle as one rigid body.
        const double theta = (3.0 * hash_unit(gun_hash_input(p_tornado.seed, 3 * i)) + 5.0) * t + 2.4 * i;
        const double rho = 0.5 * (h * std::pow(f, 1.25) + g);
        const Vector2 q = foot + point(rho * std::cos(theta), 0.25 * rho * std::sin(theta) - 3.0 * w * f);
        // Full strength over the lower half, then down to 0 at the top: f = 0.75 gives 0.5.
        const double fade = 2.0 * (1.0 - f);
        const Color col = pal_at(pal, i % 3 == 0 ? 2 : i % 3 == 1 ? 1 : 0, fade >= 1.0 ? a : fade * a);
        p_canvas.dot(q, col);
        // A second dot one pixel to the right makes each speck two pixels wide.
        p_canvas.dot(q + Vector2(1, 0), col);
    }
}

} // namespace oskel
