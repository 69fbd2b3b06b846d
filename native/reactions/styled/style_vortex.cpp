// Set D's vortex (style 41, and every kind from 142 on): a dark pit ringed by leaning blades with motes
// spiralling in, contracting for the record's spread (seconds) from the start, then bursting outward with
// sparks, smoke and a flash. Drawn from the elapsed time; 0 ground, 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

const Color PIT_CORE(0.02f, 0.0f, 0.03f);
constexpr int32_t BLADES = 16;
constexpr int32_t MOTES = 10;
constexpr int32_t PUFFS = 6;

struct Vortex {
    const StyleDrawContext &sdc;
    double fade;
    double burst; // seconds since the burst; not above 0 before it
    double r;     // the contracted radius
};

// The pit's radius: shrinking to 0.45 R over the contraction. A contraction of no length is over from the
// start: el / 0 is infinite, or NaN at el = 0, and both fall to the contracted radius. A negative one makes
// the progress run backwards, which leaves the pit whole.
double contracted_radius(double p_radius, double p_elapsed, double p_spread) {
    const double p = p_elapsed / p_spread;
    if (p < 0) return p_radius;
    return p <= 1 ? p_radius * (1 - 0.55 * p * p) : 0.45 * p_radius;
}

void vortex_ground(const Vortex &p_v) {
    const StyleDrawContext &sdc = p_v.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const double r = p_v.r, fade = p_v.fade;
    fill_ellipse(surface, ramp_colour(a, 0, 0.7 * fade), sdc.anchor, r, GROUND_SQUASH * r, 0.8);
    fill_ellipse(surface, with_alpha(PIT_CORE, clamp_unit(0.8 * fade)), sdc.anchor, 0.6 * r,
                 GROUND_SQUASH * 0.6 * r, 0.8);
    // Three rings drawn in from the rim, a third of a period apart.
    for (int32_t j = 0; j < 3; ++j) {
        const double f = frac(j / 3.0 + 1.2 * sdc.elapsed);
        draw_ellipse_ring(surface, ramp_colour(a, 2, 0.6 * fade * std::sin(EFFECT_PI * f)), sdc.anchor,
                          (1 - f) * r, GROUND_SQUASH * (1 - f) * r, 1, 0.6);
    }
    if (p_v.burst > 0)
        draw_ring_wave(sdc, a, sdc.anchor, p_v.burst, 0.3, 0.2 * r, 0.9 * sdc.radius, 6, fade, 1.8);
}

void vortex_blades(const Vortex &p_v) {
    const StyleDrawContext &sdc = p_v.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Vector2 anchor = sdc.anchor;
    const Color light = ramp_colour(sdc.ramp_b, 3, p_v.fade), lit = ramp_colour(sdc.ramp_b, 2, p_v.fade);
    if (!is_visible(light)) return;
    const double lean = p_v.burst > 0 ? 5 * smoothstep(std::min(1.0, p_v.burst / 0.1)) : 0;
    for (int32_t i = 0; i < BLADES; ++i) {
        const double phi = EFFECT_TAU * i / BLADES;
        const Vector2 foot(float(anchor.x + p_v.r * std::cos(phi)),
                           float(anchor.y + GROUND_SQUASH * p_v.r * std::sin(phi)));
        // A blade right in front would hide the pit's figure.
        if (std::sin(phi) > 0.55 && std::abs(foot.x - anchor.x) < 20) continue;
        const double length = (9 + 4 * effect_hash(sdc.seed, i, 0x0AD5B16Au) + (i % 2 == 1 ? 4 : 0)) *
                              ease_out(sdc.elapsed - 0.015 * i, 0.3, 2);
        const int32_t n = int32_t(length);
        const double theta = (0.3 + 0.08 * lean) * std::cos(phi) - EFFECT_PI / 2;
        const Vector2 along(float(std::cos(theta)), float(std::sin(theta)));
        const Vector2 across(-along.y, along.x);
        for (int32_t c = 0; c < n; ++c) {
            const int32_t w = int32_t(2 * (1 - c / length));
            for (int32_t k = -w; k <= w; ++k) {
                const Vector2 at = foot + float(c) * along + float(k) * across;
                fill_pixel_block(surface, k < 0 ? light : lit, at.x, at.y, 1, 1);
            }
        }
    }
}

void vortex_top(const Vortex &p_v) {
    const StyleDrawContext &sdc = p_v.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const Vector2 anchor = sdc.anchor;
    const double el = sdc.elapsed, r = p_v.r;
    vortex_blades(p_v);
    // The motes spiral in from the full radius, beyond the contracted pit.
    for (int32_t i = 0; i < MOTES; ++i) {
        const double f = frac(effect_hash(sdc.seed, i, 0x903B0DE4u) + 0.9 * el);
        const double beta = EFFECT_TAU * effect_hash(sdc.seed, i, 0x52EDBC21u) - 2 * el;
        const double d = 0.95 * sdc.radius * (1 - f);
        fill_pixel_block(surface, ramp_colour(a, 2, p_v.fade * (1 - f)), anchor.x + d * std::cos(beta),
                         anchor.y + GROUND_SQUASH * d * std::sin(beta) - 1, 2, 2);
    }
    if (!(p_v.burst > 0)) return;
    draw_spark_burst(sdc, 26, a, 5, 2, anchor + Vector2(0, -4), p_v.burst, 1.8 * r, 4 * r, -EFFECT_PI / 2,
                     EFFECT_PI, 200, 0.9, 1);
    for (int32_t k = 0; k < PUFFS; ++k) {
        const double s = (p_v.burst - 0.04 * k) / 0.9;
        if (!(s > 0 && s < 1)) continue;
        const double dir = EFFECT_TAU * effect_hash(sdc.seed, k, 0xCD885FA7u);
        const double d = 0.6 * r * effect_hash(sdc.seed, k, 0x0AD5B16Au);
        const Vector2 centre(float(anchor.x + d * std::cos(dir)),
                             float(anchor.y + GROUND_SQUASH * d * std::sin(dir) - 22 * s));
        draw_smoke_puff(surface, a, centre, 6 * s + 3, s, 0.8 * p_v.fade);
    }
}

void vortex_glow(const Vortex &p_v) {
    const StyleDrawContext &sdc = p_v.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double r = p_v.r;
    fill_ellipse(*sdc.surface, ramp_colour(a, 1, 0.14 * p_v.fade), sdc.anchor, 0.9 * r,
                 GROUND_SQUASH * 0.9 * r, 0.3);
    if (p_v.burst > 0 && p_v.burst < 0.25)
        fill_ellipse(*sdc.surface, ramp_colour(a, 3, 0.5 * std::sin(4 * EFFECT_PI * p_v.burst)),
                     sdc.anchor + Vector2(0, -6), r, 0.7 * r, 0.5);
}

} // namespace

void paint_style_41(const StyleDrawContext &p_sdc) {
    const double el = p_sdc.elapsed;
    if (!(el >= 0)) return;
    const double burst = el - p_sdc.spread;
    const double fade = fade_out_after(burst, 1, 0.7);
    if (!(fade > 0)) return;
    const Vortex v{p_sdc, fade, burst, contracted_radius(p_sdc.radius, el, p_sdc.spread)};
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        vortex_ground(v);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        vortex_top(v);
    else
        vortex_glow(v);
}

} // namespace oskel
