// The telegraphs of enemy moves drawn as soft ribbons through the scripts' `tri`: aiming lines to marked
// targets, a volley's arcs, flapping wings, a whip lash, a turning cross, a falling halo and a rune circle
// being written. Each stroke is built in the stroke_* scratch buffers and handed to `ribbon` once per pass
// (underlay, body, core), a pass with a width factor taking the scaled copy in `stroke_wd_scaled`.
//
// Alphas that fall below 0 (a lash after 0.22 s, wings past their life) are handed on as 0: the strokes are
// still issued. A progress that a zero duration makes infinite or NaN skips the telegraph where it is used
// unclamped, and clamps to 0..1 (NaN to 0) elsewhere; `ribbon` draws no stroke holding a value that is not
// finite.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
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

struct RibbonKeys {
    Variant t = String("t");
    Variant c = String("c");
    Variant r = String("r");
    Variant a = String("a");
    Variant b = String("b");
    Variant wind = String("wind");
    Variant bend = String("bend");
    Variant fall = String("fall");
    Variant sweep = String("sweep");
    Variant arm = String("arm");
    Variant a0 = String("a0");
    Variant life = String("life");
    Variant k = String("k");
    Variant marks = String("marks");
    Variant paths = String("paths");
    StringName dead = StringName("dead");
    StringName pos = StringName("pos");
    StringName radius = StringName("r");
    StringName mover_t = StringName("t");
    String rune = String("rune");
};

const RibbonKeys &keys() {
    return engine_names<RibbonKeys>();
}

// One pass of a stroke: its widths times a factor, its colour and the hardness of its edges.
struct Pass {
    double width_factor;
    Color col;
    double hard;
};

// Wings that live this long or more never fade.
constexpr double WINGS_FOREVER = 50;

// The stroke in the KitDraw's scratch: its n points, widths and alphas (an alpha below 0 kept as 0).
void stroke_resize(KitDraw &p_kd, int64_t p_count) {
    p_kd.stroke_pts.resize(p_count);
    p_kd.stroke_wd.resize(p_count);
    p_kd.stroke_al.resize(p_count);
}

void stroke_set(KitDraw &p_kd, int64_t p_i, const Vector2 &p_point, double p_width, double p_alpha) {
    packed_write(p_kd.stroke_pts)[p_i] = p_point;
    packed_write(p_kd.stroke_wd)[p_i] = float(p_width);
    packed_write(p_kd.stroke_al)[p_i] = float(p_alpha > 0 ? p_alpha : 0.0);
}

// The passes of the stroke, in order; a width factor other than 1 draws the scaled copy of the widths.
void stroke_passes(KitDraw &p_kd, Object *p_ci, const Pass *p_passes, int p_count) {
    for (int i = 0; i < p_count; i++) {
        const Pass &pass = p_passes[i];
        if (pass.width_factor == 1) {
            p_kd.ribbon(p_ci, p_kd.stroke_pts, p_kd.stroke_wd, p_kd.stroke_al, pass.col, pass.hard);
            continue;
        }
        const int64_t n = p_kd.stroke_wd.size();
        p_kd.stroke_wd_scaled.resize(n);
        const float *from = packed_read(p_kd.stroke_wd);
        float *to = packed_write(p_kd.stroke_wd_scaled);
        for (int64_t k = 0; k < n; k++) to[k] = from[k] * float(pass.width_factor);
        p_kd.ribbon(p_ci, p_kd.stroke_pts, p_kd.stroke_wd_scaled, p_kd.stroke_al, pass.col, pass.hard);
    }
}

} // namespace

// ---- Script methods ----

void KitDraw::mv_sights(Object *p_ci, const Dictionary &p_dd, const Vector2 &p_chest, double p_time,
                        const Color &p_blood) {
    const RibbonKeys &k = keys();
    Variant mover_v;
    Array marks;
    if (kit_mover_list(p_dd, k.marks, mover_v, marks) == nullptr) return;
    const double t = kit_get(p_dd, k.t);
    const double progress = clamp01(t / 0.55);
    const Pass body{1, p_blood, 0.5};
    for (int64_t i = 0; i < marks.size(); i++) {
        const Variant target_v = kit_at(marks, i);
        const Object *target = target_v.get_validated_object();
        // Each line vanishes 0.07 s after the one before it; skipped elements keep their index.
        if (target == nullptr || bool(target->get(k.dead)) || t > 0.55 + 0.07 * double(i)) continue;
        const Vector2 pos = target->get(k.pos);
        const double r = target->get(k.radius);
        const Vector2 tip = kit_offset(pos, 0, -r);
        const double a = (0.4 + 0.6 * progress) * (0.7 + 0.3 * std::sin(40 * p_time + double(i)));
        stroke_resize(*this, 3);
        stroke_set(*this, 0, p_chest, 0.6, 0.3 * a);
        stroke_set(*this, 1, p_chest + (tip - p_chest) * 0.5f, 1.0, 0.7 * a);
        stroke_set(*this, 2, tip, 1.4, a);
        stroke_passes(*this, p_ci, &body, 1);
    }
}

void KitDraw::mv_writing(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Color &p_ink,
                         double p_time) {
    if (fx == nullptr) return;
    const RibbonKeys &k = keys();
    const double wind = kit_get(p_dd, k.wind), t = kit_get(p_dd, k.t);
    const double progress = clamp01(t / wind);
    const double fade = clamp01(1 - (t - wind) / 0.35);
    const double r = kit_get(p_dd, k.r);
    const Vector2 c = kit_get(p_dd, k.c);
    // The circle starts at the top and grows clockwise on screen.
    const double span = Math::TAU * ease_out_pow(progress, 1.6);
    const int32_t n = std::max(3, sat_i32(64 * progress));
    const int64_t count = int64_t(n) + 1;
    stroke_resize(*this, count);
    for (int32_t i = 0; i <= n; i++) {
        const double angle = -Math::PI / 2 + i * span / n;
        stroke_set(*this, i, kit_offset(c, r * std::cos(angle), 0.7 * r * std::sin(angle)),
                   1.6 + 0.8 * std::abs(std::sin(2.3 * i)), (0.5 + 0.5 * double(i) / double(count)) * fade);
    }
    const Pass passes[] = {{2.5, with_alpha(p_col, 0.35), 0}, {1, with_alpha(p_ink, 0.9), 0.3}};
    stroke_passes(*this, p_ci, passes, 2);
    if (!kit_finite_all(c, r, fade, p_time)) return;
    const Vector2 *pts = packed_read(stroke_pts);
    const Color rune = with_alpha(p_ink, 0.85 * fade);
    for (int32_t i = 0; i <= n; i += 2) {
        fx->draw(p_ci, k.rune, i & 7, pts[i] - Vector2(0, 3), rune, NO_HOT, 0, Vector2(1, 1));
    }
    // The pen, while the circle is still being written.
    if (progress < 1) fx->glow(p_ci, pts[n], 3, 3, with_alpha(p_ink, 1.0), p_time);
}

void KitDraw::mv_volley(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Color &p_hot,
                        const Color &p_deep) {
    const RibbonKeys &k = keys();
    Variant mover_v;
    Array paths;
    const Object *mover = kit_mover_list(p_dd, k.paths, mover_v, paths);
    if (mover == nullptr) return;
    const double t = mover->get(k.mover_t);
    const Pass passes[] = {
        {2, with_alpha(p_deep, 0.5), 0}, {1, with_alpha(p_col, 0.9), 0.2}, {0.4, p_hot, 0.4}};
    for (int64_t i = 0; i < paths.size(); i++) {
        const Array path = kit_at(paths, i);
        // A path is its fire time and three control points; a shorter one is not a path.
        if (path.size() < 4) continue;
        // e is 0 at 0.2 s before the fire time, 1 at it and 1.6 at 0.12 s after it.
        const double e = (t - double(path[0]) + 0.2) / 0.2;
        if (!(e > 0 && e <= 1.6)) continue;
        double u0 = 0, u1 = e;
        if (e > 1) {
            u0 = std::min(1.0, e - 0.55), u1 = 1;
        } else if (e > 0.55) {
            u0 = e - 0.55;
        }
        const Vector2 p1 = path[1], p2 = path[2], p3 = path[3];
        stroke_resize(*this, 10);
        for (int j = 0; j < 10; j++) {
            const double s = j / 9.0;
            const double u = u0 + (u1 - u0) * s;
            stroke_set(*this, j, kit_offset(kit_bezier(p1, p2, p3, u), 0, -6 * (1 - u)), 0.6 + 3 * s,
                       e <= 1 ? s : s * (1.6 - e) / 0.6);
        }
        stroke_passes(*this, p_ci, passes, 3);
    }
}

void KitDraw::mv_wings(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Color &p_hot,
                       double p_time) {
    if (fx == nullptr) return;
    const RibbonKeys &k = keys();
    const double life = kit_get(p_dd, k.life, 0.35);
    const double fade = life < WINGS_FOREVER ? 1 - double(kit_get(p_dd, k.t)) / life : 1.0;
    const Vector2 c = kit_get(p_dd, k.c);
    const double size = kit_get(p_dd, k.k, 1.0);
    if (!kit_finite_all(fade, c, size, p_time)) return;
    const double flap = 0.12 * std::sin(9 * p_time);
    const Color under = with_alpha(p_col, 0.45), body = with_alpha(p_hot, 0.9);
    for (const int side : {-1, 1}) {
        const Vector2 base = kit_offset(c, 2 * side, 0);
        for (int i = 0; i < 3; i++) {
            // Fanning up and outward.
            const double angle = (0.42 * i + 0.55 + flap) * side - Math::PI / 2;
            const double len = (16 - 2 * i) * size;
            const Vector2 tip = kit_offset(base, len * std::cos(angle), len * std::sin(angle));
            const Vector2 ctrl = base + (tip - base) * 0.5f - Vector2(0, 3);
            stroke_resize(*this, 3);
            stroke_set(*this, 0, base, 3.5 * size, 0.6 * fade);
            stroke_set(*this, 1, ctrl, 4.5 * size, fade);
            stroke_set(*this, 2, tip, 0.5, 0.3 * fade);
            // The underlay's and the body's widths are their own, not scaled copies.
            stroke_wd_scaled.resize(3);
            float *thin = packed_write(stroke_wd_scaled);
            thin[0] = float(1.2 * size), thin[1] = float(1.6 * size), thin[2] = 0.3f;
            ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, under, 0);
            ribbon(p_ci, stroke_pts, stroke_wd_scaled, stroke_al, body, 0.3);
            fx->glow(p_ci, ctrl, 1.2 * size, 0.9 * size, Color(1, 1, 1, float(std::min(1.0, 1.3 * fade))),
                     p_time);
        }
    }
}

void KitDraw::mv_cross(Object *p_ci, const Dictionary &p_dd, const Color &p_hot, const Array &p_panes) {
    const RibbonKeys &k = keys();
    const double t = kit_get(p_dd, k.t), sweep = kit_get(p_dd, k.sweep);
    const double g = (t - sweep) / 0.3;
    if (g > 1) return;
    const double fade = g < 0 ? 1.0 : 1 - g;
    if (!(fade > 0)) return;
    const Vector2 c = kit_get(p_dd, k.c);
    const double arm = kit_get(p_dd, k.arm), a0 = kit_get(p_dd, k.a0);
    const double p = t / sweep;
    if (!kit_finite(p)) return;
    // The leading copy first; echoes lag 0.045 behind in progress each and are drawn over it.
    for (int j = 0; j < 4; j++) {
        const double pj = p - 0.045 * j;
        if (j > 0 && pj <= 0) break;
        const double turn = Math::PI / 2 * ease_out_pow(j == 0 ? clamp01(p) : std::min(pj, 1.0), 1.6);
        const double alpha = j == 0 ? fade : (0.5 - 0.12 * j) * fade;
        const double width = j == 0 ? 1.0 : 0.7;
        for (int q = 0; q < 4; q++) {
            const double angle = a0 + turn + q * Math::PI / 2;
            const double dx = std::cos(angle), dy = 0.7 * std::sin(angle);
            const Color pane = kit_at(p_panes, q);
            stroke_resize(*this, 9);
            for (int i = 0; i <= 8; i++) {
                const double s = i / 8.0;
                const double len = 6 + s * (arm - 6);
                stroke_set(*this, i, kit_offset(c, dx * len, dy * len - 4), (7 - 4 * s) * width,
                           (0.5 + 0.5 * s) * alpha);
            }
            const Color toward_hot(pane.r + 0.4f * (p_hot.r - pane.r), pane.g + 0.4f * (p_hot.g - pane.g),
                                   pane.b + 0.4f * (p_hot.b - pane.b), 0.9f);
            const Pass passes[] = {
                {2, with_alpha(pane, 0.4), 0}, {1, toward_hot, 0.3}, {0.35, Color(1, 1, 1, 1), 0.5}};
            stroke_passes(*this, p_ci, passes, j == 0 ? 3 : 2);
        }
    }
}

void KitDraw::mv_halo_fall(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Color &p_hot,
                           double p_halo_half) {
    const RibbonKeys &k = keys();
    const double t = kit_get(p_dd, k.t), fall = kit_get(p_dd, k.fall);
    const double progress = clamp01(t / fall);
    const double g = 2 * (t - fall);
    if (g > 1) return;
    const double fade = g < 0 ? 1.0 : 1 - g;
    if (!(fade > 0.02)) return;
    const Vector2 c = kit_get(p_dd, k.c);
    const double a = kit_get(p_dd, k.a), r = kit_get(p_dd, k.r);
    // The ring starts 156 px above its place at 0.35 of its radius and falls with k^2 while it widens.
    const double drop = 150 * (1 - progress * progress);
    const double radius = (0.35 + 0.65 * progress) * r;
    const double h = p_halo_half;
    constexpr int RING = 41;
    constexpr int DRIPS = 11;
    stroke_resize(*this, RING);
    for (int i = 0; i < RING; i++) {
        const double s = i / 40.0;
        const double theta = a - h + 2 * h * s;
        stroke_set(*this, i,
                   kit_offset(c, radius * std::cos(theta), 0.7 * radius * std::sin(theta) - 6 - drop),
                   4 + 2.5 * std::sin(22 * s + 30 * t) * (1 - 0.5 * progress), std::sin(Math::PI * s) * fade);
    }
    const Pass passes[] = {
        {2.4, with_alpha(p_col, 0.5), 0}, {1, with_alpha(p_hot, 0.95), 0.2}, {0.35, Color(1, 1, 1, 1), 0.5}};
    stroke_passes(*this, p_ci, passes, 3);
    Vector2 anchors[DRIPS];
    for (int j = 0; j < DRIPS; j++) anchors[j] = packed_read(stroke_pts)[4 * j];
    const Pass drip{1, with_alpha(p_col, 0.9), 0};
    for (int j = 0; j < DRIPS; j++) {
        const double len = (4 + 5 * std::abs(std::sin(20 * t + 1.7 * j))) * (1 - 0.4 * progress);
        stroke_resize(*this, 3);
        stroke_set(*this, 0, anchors[j], 2.0, fade);
        stroke_set(*this, 1, kit_offset(anchors[j], 0, -0.5 * len), 1.4, fade);
        stroke_set(*this, 2, kit_offset(anchors[j], 0, -len), 0.2, 0);
        stroke_passes(*this, p_ci, &drip, 1);
    }
}

void KitDraw::mv_lash(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Color &p_hot) {
    const RibbonKeys &k = keys();
    const double t = kit_get(p_dd, k.t);
    const double progress = t / 0.22;
    const Vector2 a = kit_get(p_dd, k.a), b = kit_get(p_dd, k.b);
    const double bend = kit_get(p_dd, k.bend);
    const Vector2 n = Vector2(b.y - a.y, a.x - b.x).normalized();
    const Vector2 ctrl = kit_offset((a + b) * 0.5f, n.x * bend, n.y * bend);
    // The whip unrolls over the first 0.0733 s and fades out until 0.22 s.
    const double reach = std::min(3 * progress, 1.0);
    stroke_resize(*this, 13);
    for (int i = 0; i <= 12; i++) {
        const double u = (i / 12.0) * reach;
        stroke_set(*this, i, kit_bezier(a, ctrl, b, u), 2.4 * (1 - 0.6 * u),
                   (1 - progress) * (0.4 + 0.6 * u));
    }
    const Pass passes[] = {{2, with_alpha(p_col, 0.45), 0}, {1, with_alpha(p_hot, 1.0), 0.3}};
    stroke_passes(*this, p_ci, passes, 2);
}

} // namespace oskel
