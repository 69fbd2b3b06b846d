#include "reactions/painters_40_52.hpp"

#include "core/saturate.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The ground is squashed vertically by 0.62.
constexpr double OUTER_RX = 34, OUTER_RY = 21.08;
constexpr double INNER_RX = 24, INNER_RY = 14.88;
constexpr double SPOKE_TURN = 0.8; // rad/s
constexpr double ORBIT_TURN = 1.6; // rad/s
constexpr double ORBIT_R = 44;
constexpr double ORBIT_SQUASH = 0.62;
constexpr double GLOW_RY = 27.28; // 0.62 * 44
constexpr double ORBIT_LIFT = 12;
// Spirit j enters ENTRY_STAGGER s after spirit j - 1 and rises ENTRY_RISE px into place over ENTRY_TIME s.
constexpr double ENTRY_STAGGER = 0.08, ENTRY_TIME = 0.4, ENTRY_RISE = 16;
// A dash reaches a point DASH_LIFT px above its strike in DASH_OUT s and is back on the orbit after
// DASH_BACK s more; it looks at the strikes at most DASH_WINDOW behind the latest.
constexpr double DASH_OUT = 0.1, DASH_BACK = 0.22;
constexpr float DASH_LIFT = 8;
constexpr int32_t DASH_WINDOW = 3;
// trunc(param) spirits, at least one; a script's huge param is held to this many.
constexpr int32_t MAX_SPIRITS = 64;
constexpr int32_t TAIL_ROWS = 11;

struct Circle {
    const EffectDrawContext &ctx;
    const EffectPalette &pal;
    Vector2 anchor;
    double e;    // elapsed
    double fade; // F: 0.4 s in, 0.6 s out at the end of the life
    int32_t n;   // spirits
};

void draw_ground(const Circle &p_c) {
    const EffectSurface &s = *p_c.ctx.surface;
    const double f = p_c.fade;
    draw_arc_ring(s, entry_colour(p_c.pal, 1, clamp_unit(0.9 * f)), p_c.anchor, OUTER_RX, OUTER_RY, 2, 0,
                  EFFECT_TAU);
    draw_arc_ring(s, entry_colour(p_c.pal, 2, clamp_unit(0.8 * f)), p_c.anchor, INNER_RX, INNER_RY, 1, 0,
                  EFFECT_TAU);
    const Color spoke = entry_colour(p_c.pal, 3, clamp_unit(f));
    for (int32_t j = 0; j < p_c.n; ++j) {
        const double theta = EFFECT_TAU * j / p_c.n + SPOKE_TURN * p_c.e;
        const double c = std::cos(theta), sn = std::sin(theta);
        const Vector2 from = p_c.anchor + Vector2(float(INNER_RX * c), float(INNER_RY * sn));
        const Vector2 to = p_c.anchor + Vector2(float(OUTER_RX * c), float(OUTER_RY * sn));
        draw_pixel_line(s, spoke, from, to);
    }
    fill_ellipse_half(s, entry_colour(p_c.pal, 0, clamp_unit(0.35 * f)), p_c.anchor, OUTER_RX, OUTER_RY);
}

// How far spirit j is out on a dash (0 on the orbit, 1 at the target) and its target, from the strikes
// it serves (s mod n = j) among the latest DASH_WINDOW + 1; the last one still under way wins.
double dash_of(const Circle &p_c, int32_t p_j, Vector2 &r_target) {
    const ResEffect &rec = *p_c.ctx.record;
    double k = 0;
    for_latest_strikes(p_c.ctx, DASH_WINDOW, [&](int32_t p_s, double p_dt) {
        if (p_s % p_c.n != p_j || !(p_dt < DASH_OUT + DASH_BACK)) return;
        if (p_dt < DASH_OUT) {
            const double u = 1 - p_dt / DASH_OUT;
            k = p_dt < 0 ? 0 : 1 - u * u;
        } else {
            const double v = (p_dt - DASH_OUT) / DASH_BACK;
            k = 1 - v * v;
        }
        r_target = p_c.ctx.fx->strike_point(rec, p_s) - Vector2(0, DASH_LIFT);
    });
    return k;
}

void draw_spirit(const Circle &p_c, int32_t p_j) {
    const EffectSurface &s = *p_c.ctx.surface;
    const double e = p_c.e;
    const double theta = EFFECT_TAU * p_j / p_c.n + ORBIT_TURN * e;
    const double r = ORBIT_R + 8 * std::sin(2 * e + p_j);
    const double bob = 3 * std::sin(5 * e + p_j) - ORBIT_LIFT;
    const Vector2 orbit =
        p_c.anchor + Vector2(float(r * std::cos(theta)), float(ORBIT_SQUASH * r * std::sin(theta) + bob));
    const double u = (e - ENTRY_STAGGER * p_j) / ENTRY_TIME;
    const double w = u < 0 ? 0 : (u > 1 ? 1 : 1 - (1 - u) * (1 - u));
    Vector2 target = orbit;
    const double k = dash_of(p_c, p_j, target);
    const Vector2 d = orbit + (target - orbit) * float(k);
    const double y = double(d.y) + ENTRY_RISE * (1 - w);
    const double a = clamp_unit(w * p_c.fade);

    fill_ellipse_solid(s, entry_colour(p_c.pal, 1, a), Vector2(d.x, float(y)), 8, 8);
    fill_ellipse_solid(s, entry_colour(p_c.pal, 2, a), Vector2(d.x - 1.5f, float(y - 1.5)), 5.6, 5.2);
    // The tail narrows from 15 to 7 px and waves.
    for (int32_t m = 0; m < TAIL_ROWS; ++m) {
        const double sway = 2 * std::sin(9 * e + 0.9 * m + p_j);
        const double x1 = d.x - 7 + 0.4 * m + sway;
        const double x2 = d.x + 7 - 0.4 * m + sway;
        const Color col = entry_colour(p_c.pal, m <= 4 ? 1 : 0, clamp_unit((1 - m / 12.0) * a));
        fill_pixel_span(s, col, x1, x2, y + 4 + m);
    }
    const Color eyes = entry_colour(p_c.pal, 3, a);
    fill_pixel_block(s, eyes, d.x - 4.0, y - 2, 2, 3);
    fill_pixel_block(s, eyes, d.x + 1.0, y - 2, 2, 3);
}

// The glows follow the undisturbed orbit: no wobble, bob, dash or entrance.
void draw_glows(const Circle &p_c) {
    const Color col = entry_colour(p_c.pal, 1, std::max(0.2 * p_c.fade, 0.0));
    for (int32_t j = 0; j < p_c.n; ++j) {
        const double theta = EFFECT_TAU * j / p_c.n + ORBIT_TURN * p_c.e;
        const Vector2 c = p_c.anchor + Vector2(float(ORBIT_R * std::cos(theta)),
                                               float(GLOW_RY * std::sin(theta) - ORBIT_LIFT));
        fill_ellipse_half(*p_c.ctx.surface, col, c, 9, 9);
    }
}

} // namespace

void paint_kind_50(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fade =
        smoothstep(clamp_unit(e / 0.4)) * (1 - smoothstep(clamp_unit((e - (rec.life - 0.6)) / 0.6)));
    // A param at or below 1, or NaN, gives one spirit.
    const int32_t n = rec.param > 1 ? std::min(sat_i32(rec.param), MAX_SPIRITS) : 1;
    const Circle c{p_ctx, *p_ctx.palette, p_ctx.anchor, e, fade, n};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(c);
        break;
    case EFFECT_LAYER_TOP:
        for (int32_t j = 0; j < n; ++j) draw_spirit(c, j);
        break;
    default:
        draw_glows(c);
        break;
    }
}

} // namespace oskel
