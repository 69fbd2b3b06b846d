#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painters_8_12.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

const Color DARK(0.04f, 0.02f, 0.08f);
constexpr float SUN_LIFT = 78;
constexpr int32_t RAYS = 28, BEAMS = 16, DOTS = 16, MOTES = 22;
constexpr double FADE_OUT = 0.6;
constexpr double RAY_TURN = 0.35; // rad/s
// The beams flash in over BEAM_RISE s, hold to BEAM_HOLD and fade by BEAM_END: the divisor is 0.8 - 0.1 as a
// double.
constexpr double BEAM_RISE = 0.08, BEAM_HOLD = 0.1, BEAM_FADE = 0.7000000000000001, BEAM_END = 0.8;
constexpr double MOTE_PERIOD = 1.6, MOTE_RISE = 36;
constexpr int32_t SHADOW_LEVEL = 10, MARKER_LEVEL = 13, GLOW_LEVEL = 8;

struct Sun : EffectFigure {
    Vector2 centre; // O, the sun's centre above the anchor
    double radius;  // R, of everything on the ground
    double rb;      // the sun's radius, 15 growing to 18
    double fade;    // F, over the last FADE_OUT s
    double shine;   // n = sun ease times F
    bool struck;    // after the strike; at the delay itself it is still to come
    double a;       // since the strike
    double spread;  // g, the ring spreading over the ground after the strike

    explicit Sun(const EffectDrawContext &p_ctx) : EffectFigure(p_ctx) {
        centre = anchor - Vector2(0, SUN_LIFT);
        radius = rec.radius;
        const double u = t / 0.7;
        const double e = u <= 1 ? 1 - (1 - u) * (1 - u) : 1;
        rb = 15 + 3 * e;
        fade = fade_out_after(t, rec.life - FADE_OUT, rec.life - (rec.life - FADE_OUT));
        shine = e * fade;
        struck = t > rec.delay;
        a = t - rec.delay;
        spread = struck ? radius * (1 - std::pow(1 - std::min(2 * a, 1.0), 2.5)) : 0;
    }
    Color colour(int32_t p_entry, double p_alpha) const { return entry_colour(pal, p_entry, p_alpha); }
    // p_base plus the offset, each part rounded to float.
    static Vector2 off(const Vector2 &p_base, double p_x, double p_y) {
        return Vector2(p_base.x + float(p_x), p_base.y + float(p_y));
    }
};

void draw_ground(const Sun &p_s) {
    const double u = std::min(p_s.t / 0.9, 1.0);
    double k = 1 - (1 - u) * (1 - u);
    if (p_s.struck) k *= 1 - smoothstep_clamped(p_s.a / 0.8);
    const double r = 1.1 * p_s.radius;
    fill_ellipse_dithered(p_s.s, with_alpha(DARK, clamp_unit(0.55 * k * p_s.fade)), p_s.anchor, r, 0.62 * r,
                          SHADOW_LEVEL);
    if (r >= 1)
        draw_ring_level(p_s.s, p_s.colour(1, clamp_unit(0.7 * k * p_s.fade)), p_s.anchor, r, 0.62 * r, 2,
                        MARKER_LEVEL);
    if (!p_s.struck) return;
    const double g = p_s.spread;
    const double q = 1 - smoothstep_clamped(p_s.a / 0.7);
    if (g >= 1)
        draw_ellipse_ring(p_s.s, p_s.colour(3, std::max(0.95 * (1 - smoothstep_clamped(p_s.a / 0.8)), 0.0)),
                          p_s.anchor, g, 0.62 * g, 3, 1);
    if (0.7 * g >= 1)
        draw_ellipse_ring(p_s.s, p_s.colour(2, std::max(0.8 * q, 0.0)), p_s.anchor, 0.7 * g, 0.62 * 0.7 * g,
                          1, 1);
    const Color dot = p_s.colour(3, std::max(q, 0.0));
    for (int32_t j = 0; j < DOTS; ++j) {
        const double phi = EFFECT_TAU * j / DOTS;
        fill_ellipse_solid(p_s.s, dot, Sun::off(p_s.anchor, g * std::cos(phi), 0.62 * g * std::sin(phi)), 3,
                           1.86);
    }
}

// Rays of two lengths turn around the sun; they swell to about 2.6 times their length 0.25 s after the
// strike and are back by 0.9 s. The sun hangs in the air: nothing on it is squashed.
void draw_rays(const Sun &p_s) {
    double pulse = 1;
    if (p_s.struck) {
        const double w = 1 - std::min(4 * p_s.a, 1.0);
        pulse = 1 + 1.6 * (1 - w * w) * (1 - smoothstep_clamped((p_s.a - 0.2) / 0.7));
    }
    const double alpha = std::max(0.95 * p_s.shine, 0.0);
    const double inner = p_s.rb + 2;
    for (int32_t i = 0; i < RAYS; ++i) {
        const double theta = EFFECT_TAU * i / RAYS + RAY_TURN * p_s.t;
        const double wobble = 0.8 + 0.2 * std::sin(i + 6 * p_s.t);
        const bool long_ray = i % 2 == 0;
        const double outer = inner + (long_ray ? 17 : 9) * pulse * wobble;
        const double c = std::cos(theta), s = std::sin(theta);
        draw_pixel_line(p_s.s, p_s.colour(long_ray ? 3 : 2, alpha),
                        Sun::off(p_s.centre, inner * c, inner * s),
                        Sun::off(p_s.centre, outer * c, outer * s));
    }
}

void draw_beams(const Sun &p_s) {
    const double a = p_s.a;
    double strength = 0;
    if (a < BEAM_HOLD) {
        const double b = a / BEAM_RISE;
        strength = b <= 1 ? 1 - (1 - b) * (1 - b) : 1;
    } else if (a <= BEAM_END) {
        strength = 1 - smoothstep_clamped((a - BEAM_HOLD) / BEAM_FADE);
    }
    const Color wide = p_s.colour(2, std::max(0.7 * strength, 0.0)),
                core = p_s.colour(3, std::max(strength, 0.0));
    for (int32_t j = 0; j < BEAMS; ++j) {
        const Vector2 from =
            Sun::off(p_s.centre, 0.6 * p_s.rb * std::cos(2.1 * j), 0.6 * p_s.rb * std::sin(2.1 * j));
        const double phi = EFFECT_TAU * j / BEAMS + 0.2;
        const Vector2 to =
            Sun::off(p_s.anchor, p_s.spread * std::cos(phi), 0.62 * p_s.spread * std::sin(phi));
        draw_thick_line(p_s.s, wide, 3, from, to);
        draw_pixel_line(p_s.s, core, from, to);
    }
}

// Motes rise MOTE_RISE px from the ground disc over their cycles, fading as they go.
void draw_motes(const Sun &p_s) {
    const double fade_in = p_s.t <= 0.5 ? 1 - (1 - 2 * p_s.t) * (1 - 2 * p_s.t) : 1;
    for (int32_t j = 0; j < MOTES; ++j) {
        const double p = frac(p_s.hash(j, effect_salt(90)) + p_s.t / MOTE_PERIOD);
        const double alpha = (1 - p) * fade_in * p_s.fade;
        if (alpha < 0) continue;
        const double psi = EFFECT_TAU * p_s.hash(j, effect_salt(2));
        const double rho = std::sqrt(p_s.hash(j, effect_salt(1))) * p_s.radius;
        const Vector2 base = Sun::off(p_s.anchor, rho * std::cos(psi), 0.62 * rho * std::sin(psi));
        fill_pixel_block(p_s.s, p_s.colour(3, std::min(alpha, 1.0)), base.x, double(base.y) - MOTE_RISE * p,
                         1, 1);
    }
}

void draw_top(const Sun &p_s) {
    const double n = std::max(p_s.shine, 0.0);
    draw_rays(p_s);
    draw_ellipse_ring(p_s.s, p_s.colour(1, n), p_s.centre, p_s.rb + 3, p_s.rb + 3, 2, 1);
    draw_ellipse_ring(p_s.s, p_s.colour(3, n), p_s.centre, p_s.rb + 1, p_s.rb + 1, 1, 1);
    fill_ellipse_solid(p_s.s, with_alpha(DARK, n), p_s.centre, p_s.rb, p_s.rb);
    // The lit crescent along the lower edge (angles grow downward).
    draw_arc_ring(p_s.s, p_s.colour(2, 0.8 * n), p_s.centre + Vector2(0, 1), p_s.rb, p_s.rb, 1, 0.2, 2.9);
    if (p_s.struck) draw_beams(p_s);
    draw_motes(p_s);
}

void draw_glow(const Sun &p_s) {
    const double flare = p_s.struck ? 20 * (1 - smoothstep_clamped(p_s.a / 0.7)) : 0;
    fill_ellipse_dithered(p_s.s, p_s.colour(1, std::max(0.28 * p_s.shine, 0.0)), p_s.centre,
                          p_s.rb + 12 + flare, p_s.rb + 12, GLOW_LEVEL);
    if (!p_s.struck) return;
    const double w = 1 - std::min(p_s.a / 0.4, 1.0);
    const double grow = 1 - w * w;
    fill_ellipse_dithered(p_s.s, p_s.colour(2, std::max(0.34 * (1 - smoothstep_clamped(p_s.a / 0.6)), 0.0)),
                          p_s.anchor, 0.9 * p_s.radius * grow, 0.7 * p_s.radius * grow, GLOW_LEVEL);
}

} // namespace

void paint_kind_12(const EffectDrawContext &p_ctx) {
    const Sun s(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(s);
        break;
    case EFFECT_LAYER_TOP:
        draw_top(s);
        break;
    default:
        draw_glow(s);
        break;
    }
}

} // namespace oskel
