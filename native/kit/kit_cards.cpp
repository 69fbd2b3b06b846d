// Card rings, chains and swarms: the orbit ring and its bodies' trails, the dome over the hero, the zone
// ring, the chain between two points, the wings, the lobbed orb and the moth swarm. Every figure is a
// function of the card's state Dictionary, whose "t" is the card's own clock; the scripts' global `time`
// only animates the glow sprites. The orbs, eyes, scales and marks are not painted in this version: those
// methods draw nothing and answer their neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/pixel_round.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

struct CardKeys {
    Variant o = String("o"), hist = String("hist"), col = String("col"), life = String("life"),
            age = String("age"), r = String("r"), n = String("n"), angle = String("angle"), t = String("t"),
            dur = String("dur"), hot = String("hot"), z = String("z"), pos = String("pos"), a = String("a"),
            b = String("b"), seed = String("seed"), c = String("c"), dir = String("dir"),
            open = String("open");
};

const CardKeys &keys() {
    return engine_names<CardKeys>();
}

double num(const Dictionary &p_d, const Variant &p_key) {
    return double(kit_get(p_d, p_key));
}

// Every card glow is boosted: the nominal alpha, as a 32-bit float, times 1.3, capped at 1.
void card_glow(FxDraw *p_fx, Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_rgb,
               double p_alpha, double p_time) {
    const float alpha = std::min(1.0f, float(double(float(p_alpha)) * 1.3));
    if (!kit_finite(p_c) || !kit_finite(p_rx) || !kit_finite(p_ry) || !kit_finite(alpha)) return;
    p_fx->glow(p_ci, p_c, p_rx, p_ry, Color(p_rgb.r, p_rgb.g, p_rgb.b, alpha), p_time);
}

// The card hot colour: each channel 62% of the way toward (1, 1, 0.95).
Color card_hot(const Color &p_c, float p_alpha) {
    return Color(p_c.r + (1 - p_c.r) * 0.62f, p_c.g + (1 - p_c.g) * 0.62f, p_c.b + (0.95f - p_c.b) * 0.62f,
                 p_alpha);
}

void card_line(const DrawRoute &p_out, const Vector2 &p_a, const Vector2 &p_b, const Color &p_col,
               float p_width) {
    if (kit_finite(p_a) && kit_finite(p_b) && kit_finite(p_col)) p_out.line(p_a, p_b, p_col, p_width);
}

// Body i of an orbit: on an ellipse squashed to 0.6 above the hero, growing in over the orbit's first 0.3 s.
Vector2 orbit_point(const Dictionary &p_o, int64_t p_i, const Vector2 &p_hero) {
    const CardKeys &k = keys();
    const double g = double(kit_get(p_o, k.age, 1.0)) / 0.3;
    const double grow = g < 0 ? 0.0 : g > 1 ? 1.0 : ease_out(g);
    const double theta = Math_TAU * double(p_i) / num(p_o, k.n) + num(p_o, k.angle);
    const float radius = float(num(p_o, k.r) * grow);
    return p_hero + Vector2(0, -12) +
           Vector2(float(std::cos(theta)) * radius, 0.6f * float(std::sin(theta)) * radius);
}

// A closed ring of p_points + 1 points (the last repeating the first) into the kit's stroke buffers, with
// one width for all and the alpha of each point from p_alpha.
template <typename PointAt, typename AlphaAt>
void fill_ring(KitDraw &p_kit, int32_t p_points, float p_width, const PointAt &p_point_at,
               const AlphaAt &p_alpha_at) {
    p_kit.stroke_pts.resize(p_points + 1);
    p_kit.stroke_wd.resize(p_points + 1);
    p_kit.stroke_al.resize(p_points + 1);
    Vector2 *pts = p_kit.stroke_pts.ptrw();
    float *wd = p_kit.stroke_wd.ptrw();
    float *al = p_kit.stroke_al.ptrw();
    for (int32_t k = 0; k <= p_points; k++) {
        pts[k] = p_point_at(k);
        wd[k] = p_width;
        al[k] = float(p_alpha_at(k));
    }
}

void paint_card_zone(KitDraw &p_kit, Object *p_ci, const Dictionary &p_d, double p_time) {
    const CardKeys &k = keys();
    const Dictionary z = kit_get(p_d, k.z);
    const Color col = kit_get(p_d, k.col);
    const double t = num(p_d, k.t);
    const double a = std::min(t / 0.2, 1.0) * clamp01(num(z, k.life) / 0.6);
    const double r = num(z, k.r);
    const Vector2 p = kit_get(z, k.pos);
    if (!kit_finite(a) || !kit_finite(r)) return;
    const double breath = std::sin(3.5 * t);
    card_glow(p_kit.fx, p_ci, p, r * 1.05 * 0.75, 0.8 * r * 1.05 * 0.75, col,
              (0.1 + 0.06 * (0.5 + 0.5 * breath)) * a, p_time);
    const int32_t n = std::max(std::min(sat_i32(0.5 * r), 64), 28);
    fill_ring(
        p_kit, n, 1.4f,
        [&](int32_t p_k) {
            const double theta = Math_TAU * p_k / n;
            return kit_offset(p, r * std::cos(theta), 0.8 * r * std::sin(theta));
        },
        // Three bright waves run around the ring.
        [&](int32_t p_k) { return (0.4 + 0.3 * std::sin(3 * Math_TAU * p_k / n - 4 * t)) * a; });
    p_kit.ribbon(p_ci, p_kit.stroke_pts, p_kit.stroke_wd, p_kit.stroke_al, col, 0.3);
}

} // namespace

void KitDraw::card_links(Object *p_ci, const Dictionary &p_d) {
    const CardKeys &keys_ = keys();
    const DrawRoute out = kit_route(p_ci);
    const double t = num(p_d, keys_.t), life = num(p_d, keys_.life);
    const double k = t / life;
    const Vector2 a = kit_get(p_d, keys_.a), b = kit_get(p_d, keys_.b);
    const Color col = kit_get(p_d, keys_.col);
    const double seed = num(p_d, keys_.seed);
    if (!kit_finite(k) || !kit_finite(t) || !kit_finite(seed)) return;
    const Vector2 v = b - a;
    const int32_t links = std::max(kit_count(v.length() / 5), 3);
    const Vector2 along = v.normalized();
    const Vector2 across(along.y, -along.x);
    double alpha = 1 - k;
    if (30 * t < 1) alpha *= 30 * t; // fades in over a thirtieth of a second
    const double wobble = 1 - std::min(6 * t, 1.0);
    for (int32_t i = 0; i < links; i++) {
        const float w = float(1.6 * std::sin(1.3 * i + seed) * wobble);
        const Vector2 c = a + v * float((i + 0.5) / links) + across * w;
        // A flash runs down the chain while it forms.
        const double x = 1 - (8 * t - 2.0 * i / links);
        const double flash = x < 0 ? 0.0 : x > 1 ? 0.8 : 0.8 * x;
        const Color rgb(float(col.r + (1 - col.r) * flash), float(col.g + (1 - col.g) * flash),
                        float(col.b + (1 - col.b) * flash));
        if (i % 2 == 0) {
            card_line(out, c - along * 2.0f, c + along * 2.0f, kit_color(rgb, alpha), 2);
        } else {
            card_line(out, c - across * 1.6f, c + across * 1.6f, kit_color(rgb, 0.9 * alpha), 1);
        }
    }
}

void KitDraw::card_scales(Object *, const Dictionary &, const Vector2 &, double) {}

void KitDraw::card_scales_eye(Object *, const Dictionary &, const Vector2 &) {}

void KitDraw::card_eye(Object *, const Vector2 &, double, double, double, double) {}

Array KitDraw::card_marks(Object *, const Array &, double) {
    return Array();
}

void KitDraw::card_zone(Object *p_ci, const Dictionary &p_d, double p_time) {
    if (fx == nullptr) return;
    paint_card_zone(*this, p_ci, p_d, p_time);
}

Variant KitDraw::card_lob(Object *p_ci, const Dictionary &p_d, double p_time) {
    if (fx == nullptr) return Variant();
    const CardKeys &keys_ = keys();
    const double k = clamp01(num(p_d, keys_.t) / num(p_d, keys_.life));
    const Vector2 a = kit_get(p_d, keys_.a), b = kit_get(p_d, keys_.b);
    const Color col = kit_get(p_d, keys_.col);
    // The orb rises 36 pixels above the straight path at mid-flight.
    const float k32 = float(k);
    const Vector2 p(a.x + (b.x - a.x) * k32, a.y + (b.y - a.y) * k32 - float(36 * std::sin(Math_PI * k)));
    if (!kit_finite(p)) return Variant();
    card_glow(fx, p_ci, p, 5.25, 5.25, col, 0.55, p_time);
    kit_route(p_ci).rect(Rect2(pixel_round(p) + Vector2(-2, -2), Vector2(4, 4)), card_hot(col, 0.95f));
    return UtilityFunctions::randf() < 0.7 ? Variant(p) : Variant();
}

void KitDraw::card_wings(Object *p_ci, const Dictionary &p_d) {
    const CardKeys &keys_ = keys();
    const DrawRoute out = kit_route(p_ci);
    const double t = num(p_d, keys_.t);
    const double k = t / num(p_d, keys_.life);
    const Vector2 c = kit_get(p_d, keys_.c);
    const double tilt = -0.15 * num(p_d, keys_.dir);
    const Color col = kit_get(p_d, keys_.col), hot = kit_get(p_d, keys_.hot);
    const bool open = kit_get(p_d, keys_.open, false);
    if (!kit_finite(k) || !kit_finite(t)) return;
    double alpha = 1 - k;
    if (24 * t < 1) alpha *= 24 * t;
    // Open wings spread fully by 1/1.4 of the card's life; folded ones keep widening without a limit.
    double spread, length;
    if (open) {
        const double o = 1.4 * k;
        const double e = o < 0 ? 0.0 : o > 1 ? 1.0 : ease_out(o);
        spread = 0.5 + 0.5 * e;
        length = 0.6 + 0.4 * e;
    } else {
        const double o = 0.6 * k;
        spread = 0.5 + 0.5 * o;
        length = 0.6 + 0.4 * o;
    }
    const Color feather = kit_color(col, 0.75 * alpha), shine = kit_color(hot, 0.85 * alpha);
    for (int side = -1; side <= 1; side += 2) {
        const Vector2 root(c.x + 4.0f * side, c.y - 2);
        for (int j = 0; j < 6; j++) {
            const double u = j / 5.0;
            const double theta = (spread * u + 0.25) * side - Math_PI / 2 + tilt;
            const double l = 14 + 22 * length * (1 - std::abs(u - 0.35)); // longest at u = 0.35
            const Vector2 tip = kit_offset(root, l * std::cos(theta), 0.75 * l * std::sin(theta));
            card_line(out, root, tip, feather, 2);
            card_line(out, root + (tip - root) * 0.15f, tip, shine, 1);
        }
    }
}

void KitDraw::card_dome(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero, double p_time) {
    if (fx == nullptr) return;
    const CardKeys &keys_ = keys();
    const double t = num(p_d, keys_.t), rem = num(p_d, keys_.dur) - t;
    const Color col = kit_get(p_d, keys_.col), hot = kit_get(p_d, keys_.hot);
    double a = std::min(t / 0.15, 1.0);
    if (rem < 0.6) a *= (0.55 + 0.45 * std::sin(32 * t)) * std::max(rem / 0.6, 0.0); // flickers out
    if (!kit_finite(a)) return;
    const Vector2 c = p_hero + Vector2(0, -12);
    card_glow(fx, p_ci, c, 16.5, 18, col, 0.16 * a, p_time);
    fill_ring(
        *this, 36, 1.3f,
        [&](int32_t p_k) {
            const double theta = Math_TAU * p_k / 36;
            return kit_offset(c, 17 * std::cos(theta), -2 + 21 * std::sin(theta));
        },
        // Two bright arcs run around the dome.
        [&](int32_t p_k) { return (0.55 + 0.4 * std::sin(2 * Math_TAU * p_k / 36 + 5 * t)) * a; });
    ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, Color(col.r, col.g, col.b, 0.9f), 0.3);
    ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, hot, 0.5);
}

PackedVector2Array KitDraw::card_moths(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero,
                                       double p_time) {
    PackedVector2Array landed;
    if (fx == nullptr) return landed;
    const CardKeys &keys_ = keys();
    const double t = num(p_d, keys_.t), dur = num(p_d, keys_.dur);
    const Color hot = kit_get(p_d, keys_.hot), col = kit_get(p_d, keys_.col);
    const double a = std::min(t / 0.2, 1.0) * clamp01(2 * (dur - t)); // fades out over the last 0.5 s
    if (!kit_finite(a) || !kit_finite(t)) return landed;
    const DrawRoute out = kit_route(p_ci);
    const Vector2 c(p_hero.x, p_hero.y - 14);
    const Color upper = kit_color(hot, 0.9 * a), lower = kit_color(col, 0.9 * a),
                body = kit_color(Color(1, 1, 1), a);
    for (int i = 0; i < 10; i++) {
        // Each moth turns at its own rate and its radius breathes between 13 and 31.
        const double theta = (0.07 * i + 1.1) * t + Math_TAU * i / 10;
        const double r = 22 + 9 * std::sin(i + 1.7 * t);
        const Vector2 p =
            kit_offset(c, r * std::cos(theta), 0.55 * r * std::sin(theta) - 4 * std::sin(i + 3 * t));
        const double flap = 0.4 + 0.6 * std::abs(std::sin(i + 18 * t));
        card_glow(fx, p_ci, p, 4.5, 3.75, col, 0.35 * a, p_time);
        card_line(out, p, kit_offset(p, -6 * flap, -3), upper, 2);
        card_line(out, p, kit_offset(p, 6 * flap, -3), upper, 2);
        const Vector2 under(p.x, p.y + 1);
        card_line(out, under, kit_offset(p, -4.5 * flap, 2.5), lower, 1);
        card_line(out, under, kit_offset(p, 4.5 * flap, 2.5), lower, 1);
        if (kit_finite(p)) out.rect(Rect2(pixel_round(p), Vector2(1, 3)), body);
        if (UtilityFunctions::randf() < 0.1) landed.push_back(p);
    }
    return landed;
}

void KitDraw::card_orbit(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero, double p_time) {
    if (fx == nullptr) return;
    const CardKeys &keys_ = keys();
    const Dictionary o = kit_get(p_d, keys_.o);
    if (!o.has(keys_.hist)) return;
    const Color col = kit_get(o, keys_.col);
    const double age = num(o, keys_.age);
    const double fade = std::min(age / 0.15, 1.0) * clamp01(num(o, keys_.life) / 0.45);
    const double grow = ease_out(clamp01(age / 0.3));
    const double rx = num(o, keys_.r) * grow, ry = 0.6 * rx;
    if (!kit_finite(fade) || !kit_finite(rx)) return;
    const Vector2 c = p_hero + Vector2(0, -12);
    fill_ring(
        *this, 40, 0.9f,
        [&](int32_t p_k) {
            const double theta = Math_TAU * p_k / 40;
            return c + Vector2(float(std::cos(theta) * rx), float(std::sin(theta) * ry));
        },
        [&](int32_t) { return 0.18 * fade; });
    ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, col, 0.3);

    // Each body's trail, thin and clear at its old end, then the body's glow. A body without a trail still
    // glows.
    const int32_t bodies = std::min(kit_i32(kit_get(o, keys_.n)), MAX_SCRIPT_COUNT);
    const Array hist = kit_get(o, keys_.hist);
    for (int32_t i = 0; i < bodies; i++) {
        const Array trail = kit_at(hist, i);
        const int64_t m = trail.size();
        if (m >= 2) {
            stroke_pts.resize(m);
            stroke_wd.resize(m);
            stroke_al.resize(m);
            Vector2 *pts = stroke_pts.ptrw();
            float *wd = stroke_wd.ptrw();
            float *al = stroke_al.ptrw();
            for (int64_t j = 0; j < m; j++) {
                const double u = double(j) / double(m - 1);
                pts[j] = trail[j];
                wd[j] = float(1 + 2.2 * u);
                al[j] = float(0.8 * u * u * fade);
            }
            ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, col, 0.2);
        }
        card_glow(fx, p_ci, orbit_point(o, i, p_hero), 6.75, 6.75, col, 0.4 * fade, p_time);
    }
}

void KitDraw::card_orbit_bodies(Object *, const Dictionary &, const Vector2 &, double) {}

void KitDraw::card_orb(Object *, const String &, const Vector2 &, const Vector2 &, const Color &,
                       const Color &, double, double, double) {}

} // namespace oskel
