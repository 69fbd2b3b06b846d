// Style set E's orbiting blades (style 20): bodies circling 12 px above the anchor on a flattened orbit,
// each dragging a thinning trail that sheds sparkles, carrying three crescent fans and a pointed tip; on the
// ground a shrinking pool, a ring wave, pulsing rings and the bodies' shadows; a halo round each body in the
// glow. Orbits from the start and fades over the last half second of the record's life.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The orbit is 0.6 as high as it is wide, centred this far above the anchor.
constexpr double ORBIT_SQUASH = 0.6;
constexpr float ORBIT_LIFT = 12;
// The shadows follow the orbit squeezed to this share of its height.
constexpr double SHADOW_SQUASH = 0.3;
constexpr int32_t GROUND_TRAIL = 16;
constexpr int32_t TOP_TRAIL = 20;
constexpr int32_t TIP_ROWS = 7;

// The orbit of n bodies, opening out from the anchor over its first 0.3 s.
struct Orbit {
    const StyleDrawContext &sdc;
    int32_t n;

    double growth(double p_tau) const { return ease_out(p_tau, 0.3, 2); }
    double angle(int32_t p_u, double p_tau) const {
        return p_tau * sdc.spread + sdc.base_angle + EFFECT_TAU * p_u / n;
    }
    Vector2 body(int32_t p_u, double p_tau) const {
        const double theta = angle(p_u, p_tau), rg = sdc.radius * growth(p_tau);
        return Vector2(sdc.anchor.x + float(std::cos(theta) * rg),
                       (sdc.anchor.y - ORBIT_LIFT) + float(ORBIT_SQUASH * std::sin(theta) * rg));
    }
};

void orbit_ground(const Orbit &p_o, double p_t, double p_a) {
    const StyleDrawContext &sdc = p_o.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const Vector2 anchor = sdc.anchor;
    // The pool opens with the orbit, then shrinks to 0.45 between 0.3 s and 0.9 s.
    const double k = p_o.growth(p_t) * (1 - 0.55 * smoothstep_clamped((p_t - 0.3) / 0.6));
    fill_ellipse(surface, ramp_colour(a, 0, 0.7 * p_a), anchor, 26 * k, GROUND_SQUASH * 26 * k, 0.8);
    fill_ellipse(surface, ramp_colour(a, 1, 0.6 * p_a), anchor, 16 * k, GROUND_SQUASH * 16 * k, 0.7);
    draw_ring_wave(sdc, a, anchor, p_t, 0.3, 4, 1.3 * sdc.radius, 3, 1.0, 2.2);
    const double phase = 1.4 * p_t - std::floor(1.4 * p_t);
    const double pulse = 10 + 24 * phase;
    draw_ellipse_ring(surface, ramp_colour(a, 2, (1 - phase) * 0.5 * p_a), anchor, pulse,
                      GROUND_SQUASH * pulse, 1, 0.6);
    for (int32_t u = 0; u < p_o.n; ++u) {
        const double theta = p_o.angle(u, p_t), rg = sdc.radius * p_o.growth(p_t);
        const float ox = float(std::cos(theta) * rg), oy = float(ORBIT_SQUASH * std::sin(theta) * rg);
        const Vector2 shadow(anchor.x + ox, float(SHADOW_SQUASH * oy + anchor.y + 1));
        fill_ellipse_dithered(surface, ramp_colour(a, 0, 0.5 * p_a), shadow, 8, 3.2, 10);
        for (int32_t j = 1; j <= GROUND_TRAIL; ++j) {
            const double tau = p_t - 0.045 * j;
            if (tau < 0) break;
            const double th = p_o.angle(u, tau), r = sdc.radius * p_o.growth(tau);
            const float x = float(anchor.x + std::cos(th) * r);
            const float y = float(SHADOW_SQUASH * ORBIT_SQUASH * std::sin(th) * r + anchor.y + 1);
            fill_pixel_block(surface, ramp_colour(a, 1, (1 - j / 17.0) * 0.28 * p_a), std::floor(x) - 1, y, 3,
                             1);
        }
    }
}

// The width and colour of trail segment k, thinning and darkening behind the body.
int32_t trail_width(int32_t p_k) {
    return p_k <= 3 ? 7 : (p_k <= 9 ? 5 : 3);
}
int32_t trail_colour(int32_t p_k) {
    return p_k <= 5 ? 3 : (p_k <= 11 ? 2 : 1);
}

// A falling drop: a 1 x 2 bar and two darker pixels beside it.
void draw_drop(const EffectSurface &p_surface, const Color *p_ramp, float p_x, float p_y, double p_alpha,
               double p_side_alpha) {
    fill_pixel_block(p_surface, ramp_colour(p_ramp, 2, p_alpha), p_x, p_y, 1, 2);
    const Color side = ramp_colour(p_ramp, 1, p_side_alpha);
    fill_pixel_block(p_surface, side, p_x, p_y - 1.0f, 1, 1);
    fill_pixel_block(p_surface, side, p_x - 1.0f, p_y + 1.0f, 1, 1);
}

void draw_body_trail(const Orbit &p_o, int32_t p_u, double p_t, double p_a) {
    const StyleDrawContext &sdc = p_o.sdc;
    const Color *a = sdc.ramp_a->colours;
    Vector2 from = p_o.body(p_u, p_t);
    for (int32_t k = 1; k <= TOP_TRAIL; ++k) {
        const double tau = p_t - 0.026 * k;
        if (tau < 0) break;
        const Vector2 to = p_o.body(p_u, tau);
        const double fall = 1 - k / 21.0;
        draw_thick_line(*sdc.surface, ramp_colour(a, trail_colour(k), fall * p_a), trail_width(k), from, to);
        from = to;
        if (k % 2 != 0) continue;
        // A sparkle shed 0.8 k further out and falling 0.1701 k^2 px.
        const double theta = p_o.angle(p_u, tau), g = p_o.growth(tau);
        const float out = float(0.8 * k);
        const float x = sdc.anchor.x + float(sdc.radius * std::cos(theta) * g) + float(std::cos(theta)) * out;
        const float y = (sdc.anchor.y - ORBIT_LIFT) + float(ORBIT_SQUASH * std::sin(theta) * sdc.radius * g) +
                        float(ORBIT_SQUASH * std::sin(theta)) * out + float(0.045 * k * 14 * 0.045 * k * 6);
        const double as = 0.9 * fall * p_a;
        draw_drop(*sdc.surface, a, x, y, as, 0.7 * as);
    }
}

// A wedge five pixels wide at 19 px from the body, tapering to one pixel over seven rows.
void draw_blade_tip(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_p, double p_beta,
                    double p_a) {
    const double s1 = std::sin(p_beta + 1.15), c1 = std::cos(p_beta + 1.15);
    const float s2 = float(std::sin(p_beta + 1.15 + EFFECT_PI / 2));
    const float c2 = float(std::cos(p_beta + 1.15 + EFFECT_PI / 2));
    const Vector2 tip(p_p.x + float(19 * c1), p_p.y + float(19 * s1));
    const Color light = ramp_colour(p_ramp, 3, p_a), edge = ramp_colour(p_ramp, 2, p_a);
    for (int32_t i = 0; i < TIP_ROWS; ++i) {
        const int32_t w = int32_t(2 * (1 - i / double(TIP_ROWS)));
        for (int32_t j = -w; j <= w; ++j) {
            fill_pixel_block(p_surface, j < 0 ? light : edge, tip.x + float(i) * c2 - float(j) * s2,
                             tip.y + float(i) * s2 + float(j) * c2, 1, 1);
        }
    }
}

void orbit_top(const Orbit &p_o, double p_t, double p_a) {
    const StyleDrawContext &sdc = p_o.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const double pulse = 0.5 + 0.5 * std::sin(9 * p_t);
    const Color shade[4] = {a[0], a[0], a[0], a[0]};
    for (int32_t u = 0; u < p_o.n; ++u) {
        const Vector2 p = p_o.body(u, p_t);
        draw_body_trail(p_o, u, p_t, p_a);
        // Set across the direction of travel; odd bodies turned by pi more.
        const double beta = p_o.angle(u, p_t) + EFFECT_PI / 2 + (u % 2 != 0 ? EFFECT_PI : 0);
        draw_crescent_fan(surface, shade, p, beta, 21, 7.5, p_a);
        draw_crescent_fan(surface, a, p, beta, 20, 6, p_a);
        draw_crescent_fan(surface, sdc.ramp_b, p, beta, 17, 1.5, (0.6 + 0.4 * pulse) * p_a);
        draw_blade_tip(surface, a, p, beta, p_a);
        fill_pixel_block(surface, ramp_colour(a, 3, p_a), p.x, p.y, 1, 1);
        fill_pixel_block(surface, ramp_colour(a, 3, 0.8 * p_a), p.x + 1.0f, p.y, 1, 1);
        // One body in three drops a spark each sixteenth of a second, at a side offset fixed for it.
        const int64_t m = int64_t(u + 16 * p_t);
        if (m % 3 == 0) {
            const double hv = effect_hash(sdc.seed, int32_t(m), salt_channel(u));
            draw_drop(surface, a, p.x + float(3 * (2 * hv - 1)), p.y + 6.0f, 0.9 * p_a, 0.63 * p_a);
        }
    }
    if (p_t < 0.45) {
        draw_spark_burst(sdc, 22, a, 5, 2, sdc.anchor + Vector2(0, -6), p_t, 60, 190, -EFFECT_PI / 2, 1.1,
                         260, 0.7, 0.95);
    }
}

void orbit_glow(const Orbit &p_o, double p_t, double p_a) {
    const StyleDrawContext &sdc = p_o.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double pulse = 0.5 + 0.5 * std::sin(9 * p_t);
    for (int32_t u = 0; u < p_o.n; ++u) {
        const Vector2 o = p_o.body(u, p_t);
        const double halo = 10 + 3 * pulse;
        fill_ellipse_dithered(*sdc.surface, ramp_colour(a, 1, 0.2 * p_a), o, halo, halo, 6);
        fill_ellipse_dithered(*sdc.surface, ramp_colour(a, 3, 0.4 * p_a * (0.5 + 0.5 * pulse)), o, 4, 4, 10);
    }
}

} // namespace

void draw_crescent_fan(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_c, double p_beta,
                       double p_r, double p_d, double p_a) {
    const int32_t n = std::max(8, figure_count(int64_t(std::clamp(2.2 * p_r, 0.0, 1e9))));
    const Color stroke = ramp_colour(p_ramp, 2, p_a);
    const Color outer = ramp_colour(p_ramp, 3, p_a), inner = ramp_colour(p_ramp, 1, p_a);
    for (int32_t i = 0; i <= n; ++i) {
        const double u = 2.0 * i / n - 1;
        const double psi = p_beta + 1.25 * u;
        const double r_in = p_r - (1 - u * u) * p_d;
        const Vector2 q(std::floor(p_c.x + float(p_r * std::cos(psi))),
                        std::floor(p_c.y + float(p_r * std::sin(psi))));
        const Vector2 in(std::floor(p_c.x + float(std::cos(psi) * r_in)),
                         std::floor(p_c.y + float(std::sin(psi) * r_in)));
        draw_pixel_line(p_surface, stroke, q, in);
        if (!(p_a >= 0)) continue;
        fill_pixel_block(p_surface, outer, q.x, q.y, 1, 1);
        fill_pixel_block(p_surface, inner, in.x, in.y, 1, 1);
    }
}

void paint_style_20(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.elapsed;
    const double a = smoothstep_clamped(t / 0.2) * (1 - smoothstep_clamped((t - (p_sdc.life - 0.5)) / 0.5));
    if (!(a > 0.01)) return;
    const Orbit orbit = {p_sdc, field_count(p_sdc.strike_interval, 1)};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        orbit_ground(orbit, t, a);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        orbit_top(orbit, t, a);
    } else {
        orbit_glow(orbit, t, a);
    }
}

} // namespace oskel
