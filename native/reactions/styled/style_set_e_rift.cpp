// Style set E's rift with eye (style 38): at the first strike a dark rift tears open in the air beside the
// anchor, rings pulse out of it, an eye opens inside and looks about, tendrils lash out along the spread;
// on the ground a dark hole opens with cracks and two shock rings. Timed from the strike, gone 1.5 s later.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double RIFT_REACH = 22;
// The rift's core and the hole under it are darker than any ramp.
const Color RIFT_CORE(0, 0, 0.02f);
const Color HOLE(0.01f, 0, 0.03f);
constexpr int32_t HOLE_CRACKS = 6;
constexpr int32_t RING_PULSES = 3;
constexpr int32_t EYE_HALF_WIDTH = 18;
constexpr int32_t LASHES = 2; // either side of the middle one

struct Rift {
    double sd, fade;
    Vector2 p; // the rift point, whole pixels
    Vector2 q; // the ground point under it
};

// Ring pulse k's phase: it starts 0.07 s after pulse k - 1 and runs 0.5 s.
double pulse_phase(double p_sd, int32_t p_k) {
    return 2 * (p_sd - 0.07 * p_k);
}

double pulse_radius(double p_phase) {
    return 8 + 62 * (1 - std::pow(1 - p_phase, 1.6));
}

void rift_ground(const StyleDrawContext &p_sdc, const Rift &p_r) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double g = ease_out(p_r.sd, 0.2, 2);
    fill_ellipse(surface, ramp_colour(a, 0, 0.6 * p_r.fade), p_r.q, 30 * g, GROUND_SQUASH * 30 * g, 0.7);
    fill_ellipse(surface, with_alpha(HOLE, clamp_unit(0.8 * p_r.fade)), p_r.q, 18 * g, GROUND_SQUASH * 18 * g,
                 0.85);
    CrackShape crack;
    crack.start = p_r.q;
    crack.growth = ease_out(p_r.sd, 0.3, 2);
    crack.squash = GROUND_SQUASH;
    crack.core = crack_core(1);
    for (int32_t j = 0; j < HOLE_CRACKS; ++j) {
        crack.angle = EFFECT_TAU * j / HOLE_CRACKS + 0.4;
        crack.length = 36 + 12 * effect_hash(p_sdc.seed, j, 0x0AD5B16Au);
        draw_crack(p_sdc, j, a, crack, p_r.fade);
    }
    draw_ring_wave(p_sdc, a, p_sdc.anchor, p_r.sd, 0.34, 4, 62, 3, p_r.fade, 2.2);
    draw_ring_wave(p_sdc, p_sdc.ramp_b, p_sdc.anchor, p_r.sd - 0.1, 0.44, 4, 44, 2, 0.8 * p_r.fade, 2.2);
}

// The rift: open over 0.12 s, 22 px long until 0.7 s, closed by 1.1 s; a lit rim round a dark core.
void draw_rift(const StyleDrawContext &p_sdc, const Rift &p_r) {
    const double sd = p_r.sd;
    double b = 0;
    if (sd <= 0.12) {
        b = RIFT_REACH * (1 - (1 - sd / 0.12) * (1 - sd / 0.12));
    } else if (sd <= 1.1) {
        b = RIFT_REACH * (1 - smoothstep_clamped((sd - 0.7) / 0.4));
    }
    if (!(b > 1)) return;
    const int32_t c = int32_t(b);
    const Color rim = ramp_colour(p_sdc.ramp_a->colours, 1, 0.85 * p_r.fade);
    const Color core = with_alpha(RIFT_CORE, clamp_unit(p_r.fade));
    for (int32_t i = -c; i <= c; ++i) {
        const double y = p_r.p.y + float(i);
        const double w = (1 - (i / b) * (i / b)) * 4 * (1 + 0.3 * std::sin(0.6 * i + 24 * sd)) + 2;
        fill_span_floored(*p_sdc.surface, rim, p_r.p.x - w - 1, p_r.p.x + w + 1, y);
        fill_span_floored(*p_sdc.surface, core, p_r.p.x - w, p_r.p.x + w, y);
    }
}

// The eye opens and closes with u, which peaks at 0.44 s, and its pupil looks from side to side.
void draw_eye(const StyleDrawContext &p_sdc, const Rift &p_r) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double sd = p_r.sd, fade = p_r.fade;
    const double u = std::sin(EFFECT_PI * (sd + 0.02) / 0.92);
    if (!(u > 0.05)) return;
    const double opening = std::max(9.9 * u, 0.7);
    const Vector2 p = p_r.p;
    if (fade > MIN_VISIBLE_ALPHA) {
        const Color lid = ramp_colour(a, 0, fade), white = ramp_colour(a, 3, fade);
        for (int32_t j = -EYE_HALF_WIDTH; j <= EYE_HALF_WIDTH; ++j) {
            const double x = p.x + j;
            const double f = double(j) / EYE_HALF_WIDTH;
            const double h = std::floor((1 - f * f) * opening);
            fill_vbar(surface, lid, x, p.y - h - 1, 1);
            fill_vbar(surface, lid, x, p.y + h + 1, 1);
            fill_vbar(surface, white, x, p.y - h, 2 * h + 1);
        }
    }
    if (u > 0.4) {
        const double r = std::max(0.9 * opening, 1.5);
        const Vector2 centre(float(p.x + 18 * 0.35 * std::sin(9 * sd)), p.y);
        fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 2, fade), centre, r, r, 1);
        fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 0, fade), centre, r / 2, r / 2, 1);
    }
    const Color lash = ramp_colour(a, 1, 0.85 * fade);
    for (int32_t k = -LASHES; k <= LASHES; ++k) {
        const double angle = k * 0.38 - EFFECT_PI / 2;
        const double c = std::cos(angle), s = std::sin(angle);
        draw_pixel_line(surface, lash, p + Vector2(float(8 * c), float(6 * s * u)),
                        p + Vector2(float(13 * c), float(11 * s * u)));
    }
    if (u > 0.5) draw_visible_vbar(surface, ramp_colour(a, 3, fade), p.x - 3, p.y - 2, 1);
}

// Tendrils lash out between 0.04 s and 0.4 s along the spread (all round when it exceeds 3 radians) and
// fade between 0.3 s and 0.5 s.
void draw_tendrils(const StyleDrawContext &p_sdc, const Rift &p_r) {
    const double sd = p_r.sd;
    const double s = (sd - 0.04) / 0.36;
    if (s < 0 || sd > 0.5) return;
    const double alpha = sd < 0.3 ? p_r.fade : p_r.fade * (1 - smoothstep((sd - 0.3) / 0.2));
    if (!(alpha > 0.02)) return;
    const Color *a = p_sdc.ramp_a->colours;
    const int32_t n = field_count(p_sdc.strike_interval, 3);
    const double sc = std::min(s, 1.0);
    const double reach = 6 + 52 * (1 - std::pow(1 - sc, 1.7));
    for (int32_t j = 0; j < n; ++j) {
        const double angle = fan_or_ring_angle(p_sdc, j, n);
        const Vector2 tip =
            p_r.p + Vector2(float(reach * std::cos(angle)), float(0.8 * reach * std::sin(angle)));
        const Vector2 head(std::round(tip.x), std::round(tip.y));
        draw_fading_streak(*p_sdc.surface, a, head, Vector2(float(std::cos(angle)), float(std::sin(angle))),
                           4 + 16 * (1 - sc), alpha);
        draw_comet_trail(*p_sdc.surface, a, head, angle, 2, alpha);
        draw_visible_vbar(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 3, alpha), tip.x - 1, tip.y - 1, 1);
    }
}

void rift_top(const StyleDrawContext &p_sdc, const Rift &p_r) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    for (int32_t k = 0; k < RING_PULSES; ++k) {
        const double ph = pulse_phase(p_r.sd, k);
        if (!(ph > 0 && ph < 1)) continue;
        const double e = (1 - ph) * 0.9 * p_r.fade;
        const double r = pulse_radius(ph);
        draw_ellipse_ring(surface, ramp_colour(a, 0, 0.85 * e), p_r.p, r, 0.8 * r, 3, 0.55);
        draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 2, e), p_r.p, r + 2, 0.8 * (r + 2), 1, 0.7);
        draw_ellipse_ring(surface, ramp_colour(a, 2, 0.7 * e), p_r.p, r - 3, 0.8 * (r - 3), 1, 0.5);
    }
    draw_rift(p_sdc, p_r);
    draw_eye(p_sdc, p_r);
    draw_converging_motes(p_sdc, 10, a, 61, p_r.p, 34, std::min(p_r.sd / 0.3, 1.0), p_r.fade, 0.8);
    draw_tendrils(p_sdc, p_r);
    draw_spark_burst(p_sdc, 16, p_sdc.ramp_b, 5, 1, p_r.p, p_r.sd, 25, 100, 0, EFFECT_PI, 30, 0.7, 0.9);
}

void rift_glow(const StyleDrawContext &p_sdc, const Rift &p_r) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double sd = p_r.sd;
    if (sd > 0 && sd < 0.7) {
        const double s7 = std::sin(EFFECT_PI * sd / 0.7);
        fill_ellipse(surface, ramp_colour(a, 1, 0.32 * s7), p_r.p, 26 * (0.6 + 0.4 * s7),
                     22 * (0.6 + 0.4 * s7), 0.4);
        fill_ellipse(surface, ramp_colour(a, 2, 0.4 * s7), p_r.p, 12, 10, 0.5);
    }
    fill_ellipse(surface, ramp_colour(a, 3, swell(sd, 0.3, 0.55)), p_r.p, 6, 5, 0.8);
    for (int32_t k = 0; k < RING_PULSES; ++k) {
        const double ph = pulse_phase(sd, k);
        if (!(ph > 0 && ph < 1)) continue;
        const double r = pulse_radius(ph);
        draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 2, 0.3 * (1 - ph) * p_r.fade), p_r.p, r, 0.8 * r,
                          2, 0.5);
    }
}

} // namespace

void paint_style_38(const StyleDrawContext &p_sdc) {
    const double sd = p_sdc.strike_age;
    const double fade = strike_fade(sd, 0.8, 0.7);
    if (!(fade > 0)) return;
    const Vector2 d(float(RIFT_REACH * std::cos(p_sdc.base_angle)),
                    float(RIFT_REACH * std::sin(p_sdc.base_angle)));
    const Vector2 p(p_sdc.anchor.x + d.x, p_sdc.anchor.y - 12.0f + d.y - 8.0f);
    const Rift rift = {sd, fade, Vector2(std::round(p.x), std::round(p.y)), p_sdc.anchor + d};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        rift_ground(p_sdc, rift);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        rift_top(p_sdc, rift);
    } else {
        rift_glow(p_sdc, rift);
    }
}

} // namespace oskel
