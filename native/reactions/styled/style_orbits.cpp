// Set D's orbiting figures: the framed glowing bodies of style 2 and the turning crystals of style 33, both
// circling the anchor 12 px above the ground on one orbit. Drawn from the elapsed time, fading in over
// 0.2 s and out over the last 0.5 s of the life; 0 ground, 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "core/pixel_round.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Bodies beyond this many overlap into one ring; the count follows the script's interval.
constexpr int32_t MAX_ORBIT_BODIES = 64;
constexpr double ORBIT_SQUASH = 0.6;
constexpr float ORBIT_LIFT = 12;

// The orbit at one moment: the master alpha, the body count and what places body i.
struct Orbit {
    const StyleDrawContext &sdc;
    double alpha;
    int32_t count;

    Orbit(const StyleDrawContext &p_sdc)
        : sdc(p_sdc), alpha(smoothstep_clamped(p_sdc.elapsed / 0.2) *
                            (1 - smoothstep_clamped((p_sdc.elapsed - (p_sdc.life - 0.5)) / 0.5))),
          count(bounded_count(p_sdc.strike_interval, 1, MAX_ORBIT_BODIES)) {}

    bool visible() const { return alpha > 0.01; }

    // Body i's offset from the orbit's centre at time p_t; the orbit opens out over the first 0.3 s.
    Vector2 offset(int32_t p_i, double p_t) const {
        const double r = sdc.radius * ease_out(p_t, 0.3, 2);
        const double theta = sdc.spread * p_t + sdc.base_angle + EFFECT_TAU * p_i / count;
        return Vector2(float(r * std::cos(theta)), float(ORBIT_SQUASH * r * std::sin(theta)));
    }
    Vector2 centre(int32_t p_i, double p_t) const {
        const Vector2 o = offset(p_i, p_t);
        return Vector2(sdc.anchor.x + o.x, sdc.anchor.y - ORBIT_LIFT + o.y);
    }
    // How far below the orbit's centre body i hangs, as its centre gives it.
    float drop(const Vector2 &p_centre) const { return p_centre.y - (sdc.anchor.y - ORBIT_LIFT); }

    void ground_ring(const Color &p_col) const {
        const double r = sdc.radius * ease_out(sdc.elapsed, 0.3, 2);
        draw_ellipse_ring(*sdc.surface, p_col, sdc.anchor, r, ORBIT_SQUASH * r, 1, 0.5);
    }
};

const Color BODY_FRAME(0.08f, 0.1f, 0.1f);
const Color BODY_CAP(0.35f, 0.37f, 0.37f);

void bodies_ground(const Orbit &p_o) {
    const StyleDrawContext &sdc = p_o.sdc;
    const Color *a = sdc.ramp_a->colours;
    p_o.ground_ring(ramp_colour(a, 1, 0.4 * p_o.alpha));
    const Color spot = ramp_colour(a, 2, 0.3 * p_o.alpha);
    for (int32_t i = 0; i < p_o.count; ++i) {
        const Vector2 c = p_o.centre(i, sdc.elapsed);
        const Vector2 at(c.x, float(sdc.anchor.y + 2 + 0.2 * p_o.drop(c)));
        fill_ellipse_dithered(*sdc.surface, spot, at, 5, 2.5, 8);
    }
}

struct BodyRect {
    int32_t dx, dy, w, h;
    const Color *col; // null: the ramp colour named by ramp
    int32_t ramp;
    double alpha;
};

void bodies_top(const Orbit &p_o) {
    const StyleDrawContext &sdc = p_o.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const double t = sdc.elapsed, alpha = p_o.alpha;
    for (int32_t i = 0; i < p_o.count; ++i) {
        // Afterimages lag along the orbit and climb 0.4 px per step.
        for (int32_t k = 1; k <= 8; ++k) {
            const double tk = t - 0.045 * k;
            if (tk < 0) break;
            const Vector2 c = p_o.centre(i, tk);
            fill_block_at(surface, a[k <= 3 ? 2 : 1], (1 - k / 9.0) * 0.6 * alpha, c.x - 1, c.y - 0.4 * k - 1,
                          4, 4);
        }
        const Vector2 p = pixel_round(p_o.centre(i, t));
        const BodyRect rects[] = {
            {-5, -7, 11, 15, &BODY_FRAME, 0, alpha},
            {-4, -6, 9, 13, nullptr, 1, alpha},
            {-3, -5, 7, 11, nullptr, 2, alpha},
            {-2, -4, 5, 8, nullptr, 3, (0.8 + 0.2 * std::sin(12 * t + i)) * alpha},
            {-5, -1, 11, 1, &BODY_FRAME, 0, alpha},
            {0, -7, 1, 15, &BODY_FRAME, 0, 0.8 * alpha},
            {-2, -10, 5, 3, &BODY_CAP, 0, alpha},
            {-1, -12, 3, 2, &BODY_CAP, 0, alpha},
        };
        for (const BodyRect &r : rects)
            fill_block_at(surface, r.col != nullptr ? *r.col : a[r.ramp], r.alpha, p.x + r.dx, p.y + r.dy,
                          r.w, r.h);
        for (int32_t j = 0; j < 3; ++j) {
            const double f = frac(0.3 * i + 1.3 * t + j / 3.0);
            fill_block_at(surface, a[3], (1 - f) * alpha, p.x + 3 * std::sin(8 * f + j), p.y - 12 - 14 * f, 2,
                          2);
        }
    }
}

void bodies_glow(const Orbit &p_o) {
    const StyleDrawContext &sdc = p_o.sdc;
    const Color *a = sdc.ramp_a->colours;
    const Color halo = ramp_colour(a, 2, 0.3 * p_o.alpha), core = ramp_colour(a, 3, 0.5 * p_o.alpha);
    for (int32_t i = 0; i < p_o.count; ++i) {
        const Vector2 c = p_o.centre(i, sdc.elapsed);
        fill_ellipse_dithered(*sdc.surface, halo, c, 18, 18, 6);
        fill_ellipse_dithered(*sdc.surface, core, c, 9, 9, 10);
    }
}

// Crystal i's ramp: even ones the first, odd ones the second.
const Color *crystal_ramp(const StyleDrawContext &p_sdc, int32_t p_i) {
    return p_i % 2 == 0 ? p_sdc.ramp_a->colours : p_sdc.ramp_b;
}

void crystals_ground(const Orbit &p_o) {
    const StyleDrawContext &sdc = p_o.sdc;
    p_o.ground_ring(ramp_colour(sdc.ramp_a->colours, 1, 0.5 * p_o.alpha));
    for (int32_t i = 0; i < p_o.count; ++i) {
        const Color *c = crystal_ramp(sdc, i);
        const Vector2 at = p_o.centre(i, sdc.elapsed);
        const double ground_y = sdc.anchor.y + 0.25 * p_o.drop(at);
        fill_block_at(*sdc.surface, c[2], 0.55 * p_o.alpha, at.x - 3, ground_y + 3, 7, 1);
        fill_block_at(*sdc.surface, c[1], 0.5 * p_o.alpha, at.x - 2, ground_y + 4, 5, 1);
    }
}

void crystals_top(const Orbit &p_o) {
    const StyleDrawContext &sdc = p_o.sdc;
    const EffectSurface &surface = *sdc.surface;
    const double t = sdc.elapsed, alpha = p_o.alpha;
    for (int32_t i = 0; i < p_o.count; ++i) {
        const Color *c = crystal_ramp(sdc, i);
        const Vector2 p = pixel_round(p_o.centre(i, t));
        // The spindle swells and narrows as it turns, never thinner than one pixel at its middle.
        const double turn =
            std::max(4.5 * std::abs(std::cos(EFFECT_TAU * (0.9 * t + double(i) / p_o.count))), 1.0);
        for (int32_t k = -10; k <= 10; ++k) {
            const double h = (1 - std::abs(k) / 11.0) * turn;
            const double x0 = std::floor(p.x - h), x1 = std::floor(p.x + h);
            fill_block_at(surface, c[k < 0 ? 2 : 1], alpha, x0, p.y + k, int32_t(x1 - x0 + 1), 1);
            fill_block_at(surface, c[3], alpha, x0, p.y + k, 1, 1);
        }
        fill_block_at(surface, c[3], alpha, p.x, p.y - 10, 1, 1);
        // The sparkle blinks on for 1/6 s of every 2/3 s, the crystals taking turns.
        if (sat_i64(6 * t + i) % 4 == 0)
            draw_sparkle_cross(surface, sdc.ramp_a->colours, Vector2(p.x + 2, p.y - 3), 2, alpha);
        const double f = frac(1.1 * t + 0.17 * i);
        const double r = 3 + 10 * f;
        draw_ellipse_ring(surface, ramp_colour(c, 2, 0.5 * alpha * (1 - f)), p, r, 0.8 * r, 1, 0.6);
    }
}

void crystals_glow(const Orbit &p_o) {
    const StyleDrawContext &sdc = p_o.sdc;
    for (int32_t i = 0; i < p_o.count; ++i) {
        fill_ellipse_dithered(*sdc.surface, ramp_colour(crystal_ramp(sdc, i), 2, 0.25 * p_o.alpha),
                              p_o.centre(i, sdc.elapsed), 9, 9, 6);
    }
}

} // namespace

void paint_style_2(const StyleDrawContext &p_sdc) {
    const Orbit orbit(p_sdc);
    if (!orbit.visible()) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        bodies_ground(orbit);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        bodies_top(orbit);
    else
        bodies_glow(orbit);
}

void paint_style_33(const StyleDrawContext &p_sdc) {
    const Orbit orbit(p_sdc);
    if (!orbit.visible()) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        crystals_ground(orbit);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        crystals_top(orbit);
    else
        crystals_glow(orbit);
}

} // namespace oskel
