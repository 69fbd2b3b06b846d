#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/painters_0_6.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double OPEN_TIME = 0.7;
constexpr int32_t CRACKS = 6;
constexpr double CRACK_TURN = 0.22; // rad/s
constexpr int32_t SPIKES = 17;
// Spike i starts rising SPIKE_STAGGER i s after the start and stands after SPIKE_RISE s more.
constexpr double SPIKE_STAGGER = 0.05, SPIKE_RISE = 0.35;
constexpr double MIN_SPIKE_LENGTH = 1.5;
constexpr int32_t MOTES = 30;
constexpr double MOTE_FALL = 34;
constexpr int32_t STRIKE_WINDOW = 4;
// Strike spikes shoot up in STRIKE_RISE s, stand until STRIKE_STAND s and sink over STRIKE_FALL s more.
constexpr double STRIKE_RISE = 0.1, STRIKE_STAND = 0.25, STRIKE_FALL = 0.65;
constexpr double STRIKE_GLOW_TIME = 0.3;
constexpr double STRIKE_GLOW_RX = 14;

using Patch = OpeningFigure;

// Straight spokes with two forks each; no hash, so the pattern is the same for every seed. A fork's
// branches spread by 0.88 of their length over their root's distance, which the radius cancels out of, so
// it is taken from the fractions alone (and a zero radius gives no 0 / 0).
void draw_cracks(const Patch &p_p) {
    const Color spoke = fx_colour(p_p.pal, 2, 0.8 * p_p.alpha);
    const Color branch = fx_colour(p_p.pal, 1, 0.8 * p_p.alpha);
    for (int32_t k = 0; k < CRACKS; ++k) {
        const double theta = k * EFFECT_TAU / CRACKS + CRACK_TURN * p_p.t;
        draw_pixel_line(p_p.s, spoke, p_p.anchor, ground_point(p_p.anchor, 0.9 * p_p.r, theta));
        for (int32_t b = 1; b <= 2; ++b) {
            const double root_f = 0.3 + 0.28 * b, length_f = 0.2 - 0.04 * b;
            const double spread = 1.6 * 0.55 * length_f / root_f;
            const double reach = (root_f + 0.7 * length_f) * p_p.r;
            const Vector2 root = floored(ground_point(p_p.anchor, root_f * p_p.r, theta));
            draw_pixel_line(p_p.s, branch, root, floored(ground_point(p_p.anchor, reach, theta + spread)));
            draw_pixel_line(p_p.s, branch, root, floored(ground_point(p_p.anchor, reach, theta - spread)));
        }
    }
}

void draw_ground(const Patch &p_p) {
    const double a = p_p.alpha, rg = p_p.r;
    fill_ellipse(p_p.s, fx_colour(p_p.pal, 0, 0.34 * a), p_p.anchor, rg, GROUND_SQUASH * rg, 0.5);
    fill_ellipse(p_p.s, fx_colour(p_p.pal, 1, 0.16 * a), p_p.anchor, 0.8 * rg, 0.496 * rg, 0.35);
    draw_ellipse_ring(p_p.s, fx_colour(p_p.pal, 2, 0.85 * a), p_p.anchor, rg, GROUND_SQUASH * rg, 2, 0.8);
    draw_cracks(p_p);
    draw_ellipse_ring(p_p.s, fx_colour(p_p.pal, 3, 0.7 * a), p_p.anchor, 0.35 * rg, 0.217 * rg, 1, 0.8);
}

// The spikes behind the anchor (sin < 0) first, then those in front; their length is scaled by the fade
// as well as their alpha, so they shrink as they fade.
void draw_ring_spikes(const Patch &p_p) {
    for (bool front : {false, true}) {
        for (int32_t i = 0; i < SPIKES; ++i) {
            const double theta = i * EFFECT_TAU / SPIKES + 0.15 * (2 * p_p.hash(i, effect_salt(1)) - 1);
            if ((std::sin(theta) >= 0) != front) continue;
            const double g = (p_p.t - SPIKE_STAGGER * i) / SPIKE_RISE;
            const double rise = g < 0 ? 0 : (g > 1 ? 1 : 1 - std::pow(1 - g, 2.5));
            const double length = p_p.alpha * rise * (12 + 12 * p_p.hash(i, effect_salt(2)));
            if (!(length > MIN_SPIKE_LENGTH)) continue;
            draw_spike(p_p.s, p_p.pal, ground_point(p_p.anchor, 0.97 * p_p.r, theta), length,
                       4 + 3 * p_p.hash(i, effect_salt(3)), 2 * std::cos(theta), p_p.alpha);
        }
    }
}

// The envelope of a strike's spikes at age a; 0 for none.
double strike_envelope(double p_a) {
    const double u = p_a / STRIKE_RISE, v = (p_a - STRIKE_STAND) / STRIKE_FALL;
    if (u < 0) return 0;
    if (u <= 1) return 1 - (1 - u) * (1 - u) * (1 - u);
    if (v < 0) return 1;
    return v > 1 ? 0 : 1 - smoothstep(v);
}

// Three spikes per strike; the side ones are deliberately not mirror images.
void draw_strike_spikes(const Patch &p_p) {
    const StrikeWindow win = strike_window(p_p.rec, p_p.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double e = strike_envelope(strike_age(p_p.rec, j, p_p.t));
        if (!(e > 0.03)) continue;
        const Vector2 at = p_p.strike_point(j);
        draw_spike(p_p.s, p_p.pal, at, 24 * e, 6, 0, p_p.alpha);
        draw_spike(p_p.s, p_p.pal, at + Vector2(-6, 2), 14 * e, 4, -2, p_p.alpha);
        draw_spike(p_p.s, p_p.pal, at + Vector2(6, 1), 16 * e, 4, 2, p_p.alpha);
    }
}

// Dust falls onto its ground point from MOTE_FALL px above it over its cycle, fading in over the first
// quarter of its cycle and out over the last 0.15.
void draw_motes(const Patch &p_p) {
    for (int32_t j = 0; j < MOTES; ++j) {
        const double period = 2.2 + p_p.hash(j, effect_salt(5));
        const double p = frac(p_p.t / period + p_p.hash(j, effect_salt(90)));
        const Vector2 ground = ground_point(p_p.anchor, p_p.r * std::sqrt(p_p.hash(j, effect_salt(7))),
                                            EFFECT_TAU * p_p.hash(j, effect_salt(6)));
        const Vector2 at = ground + Vector2(float(3 * std::sin(6 * p + j)), float(-(1 - p) * MOTE_FALL));
        double w;
        if (4 * p < 1) {
            w = 4 * p;
        } else {
            const double z = (p - 0.85) / (1 - 0.85);
            w = z < 0 ? 1 : (z <= 1 ? 1 - smoothstep(z) : 0);
        }
        fill_pixel_block(p_p.s, fx_colour(p_p.pal, j % 3 == 0 ? 3 : 2, w * p_p.alpha), at.x, at.y, 1, 1);
    }
}

void draw_glow(const Patch &p_p) {
    fill_ellipse(p_p.s, fx_colour(p_p.pal, 1, 0.09 * p_p.alpha), p_p.anchor, p_p.r, GROUND_SQUASH * p_p.r,
                 0.5);
    const StrikeWindow win = strike_window(p_p.rec, p_p.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_p.rec, j, p_p.t);
        if (!(a < STRIKE_GLOW_TIME)) continue;
        fill_ellipse_dithered(p_p.s, fx_colour(p_p.pal, 2, 0.3 * (1 - a / STRIKE_GLOW_TIME) * p_p.alpha),
                              p_p.strike_point(j), STRIKE_GLOW_RX, GROUND_SQUASH * STRIKE_GLOW_RX,
                              HALF_DITHER_LEVEL);
    }
}

} // namespace

void paint_kind_1(const EffectDrawContext &p_ctx) {
    const Patch p(p_ctx, OPEN_TIME);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(p);
        break;
    case EFFECT_LAYER_TOP:
        draw_ring_spikes(p);
        draw_strike_spikes(p);
        draw_motes(p);
        break;
    default:
        draw_glow(p);
        break;
    }
}

} // namespace oskel
