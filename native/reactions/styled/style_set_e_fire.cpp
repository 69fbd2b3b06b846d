// Style set E's line-of-fire painters: the muzzle blast (12), the cone of fire (14) and the bolt fountain
// (25). The direction's cosine and sine are single-precision values; offsets are taken in double and
// added to float points.

#include "reactions/styled/style_set_e.hpp"

#include "core/pixel_round.hpp"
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

// The fade after a hold of p_hold seconds over p_length; 0 once it is over, and for a NaN age.
double fire_fade(double p_s, double p_hold, double p_length) {
    // With style 12's hold of 0.7 s and length of 0.8 s, an age of 1.1 s gives x = 0.5 and a fade
    // of 0.5, and 1.5 s is the end. A negative x is answered with 1 before the curve is used, so
    // an age before the strike also counts as full; the painters therefore test the age first.
    const double x = (p_s - p_hold) / p_length;
    if (!(x <= 1)) return 0;
    return x < 0 ? 1 : 1 - smoothstep(x);
}

// sin(pi (s - from) / (to - from)) inside (from, to), 0 outside.
double pulse_between(double p_s, double p_from, double p_to) {
    // The pulse is 1 in the middle of the interval. The limits matter because the sine would go
    // negative just outside it and return on later half waves.
    return p_s > p_from && p_s < p_to ? std::sin(EFFECT_PI * (p_s - p_from) / (p_to - p_from)) : 0;
}

struct Aim {
    float c, n; // cos and sin of the base angle
    // p_dy is added straight to the screen height, so a negative value lifts the point whatever
    // the direction. Nothing is foreshortened here; callers that need ground points scale the sine
    // part themselves.
    Vector2 along(double p_d, double p_dy = 0) const {
        return Vector2(float(p_d * c), float(p_d * n + p_dy));
    }
};

Aim aim_of(const StyleDrawContext &p_sdc) {
    return {float(std::cos(p_sdc.base_angle)), float(std::sin(p_sdc.base_angle))};
}

// Glowing embers scattered in a fan round the line of fire, each from its own start, flickering and
// cooling with the heat: a head pixel (colour 3 while hot, then 2), a dimmer one to its right and, with
// a foot, a dark pixel below that neither flickers nor cools.
struct EmberFan {
    // The painters fill this by position, so the order of the fields must stay as it is. An ember
    // starts at start plus up to start_spread, lies within fan radians to either side, and is near
    // to near + far px away: far is the added range, not the outer limit. flicker_i is the phase
    // step between embers, flicker_s the rate in radians per second.
    int32_t count;
    double start, start_spread, fan, near, far, flicker_i, flicker_s, hot;
    uint32_t start_salt, angle_salt, distance_salt;
    bool foot;
};

void draw_ember_fan(const StyleDrawContext &p_sdc, const EmberFan &p_fan, double p_s, double p_fade,
                    double p_heat) {
    const Color *a = p_sdc.ramp_a->colours;
    for (int32_t i = 0; i < p_fan.count; ++i) {
        // An ember is left out until its own start, then stays; nothing here ends it but the fade
        // and the heat. The hash does not depend on time, so the start is the same in every frame.
        if (p_s < p_fan.start + p_fan.start_spread * effect_hash(p_sdc.seed, i, p_fan.start_salt)) continue;
        const double phi =
            p_sdc.base_angle + p_fan.fan * (2 * effect_hash(p_sdc.seed, i, p_fan.angle_salt) - 1);
        const double r = p_fan.near + p_fan.far * effect_hash(p_sdc.seed, i, p_fan.distance_salt);
        const Vector2 e = ground_point(p_sdc.anchor, r, phi);
        const double glow =
            (0.6 + 0.4 * std::sin(p_fan.flicker_s * p_s + p_fan.flicker_i * i)) * p_fade * p_heat;
        // The flicker factor swings between 0.2 and 1. The colour steps down as the heat passes
        // the threshold, for all embers at once, while the brightness sinks gradually.
        fill_pixel_block(*p_sdc.surface, ramp_colour(a, p_heat > p_fan.hot ? 3 : 2, glow), e.x, e.y, 1, 1);
        fill_pixel_block(*p_sdc.surface, ramp_colour(a, 1, 0.8 * glow), e.x + 1, e.y, 1, 1);
        if (p_fan.foot)
            fill_pixel_block(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 0, 0.6 * p_fade), e.x, e.y + 1, 1, 1);
    }
}

// The beams' or jets' length: out over p_rise s from p_first to p_full px, scaled by q.
double shot_length(double p_s, double p_rise, double p_first, double p_full, double p_q) {
    // For style 12 at 0.06 s, v is 0.5 and the eased length 30 + 46 * 0.75 = 64.5 px. Its q is
    // 0.83 at that moment, which leaves 53.5 px. As q follows the caller's pulse, the shot
    // shortens again after the pulse has peaked, and both branches meet at v = 1.
    const double v = p_s / p_rise;
    return v > 1 ? p_full * p_q : p_q * (p_first + (p_full - p_first) * (1 - (1 - v) * (1 - v)));
}

// --- Style 12: the muzzle blast -------------------------------------------------------------------------

// One beam along theta, two at theta +- 0.15 or three at theta - 0.3, theta, theta + 0.3, by the interval
// taken as a count; a NaN interval gives one.
int32_t beam_count(double p_interval) {
    // The comparisons are made in double and no cast takes place, so a huge interval is harmless.
    // 2.9 gives two beams, and negative values give one.
    const double t = std::trunc(p_interval);
    return t >= 3 ? 3 : (t >= 2 ? 2 : 1);
}

double beam_angle(double p_theta, int32_t p_b, int32_t p_m) {
    return p_m == 1 ? p_theta : p_theta + 0.3 * (p_b - (p_m - 1) / 2.0);
}

void style_12_ground(const StyleDrawContext &p_sdc, const Aim &p_aim, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    for (int32_t j = 0; j < 4; ++j) {
        // The patches appear outwards, 0.04 s apart, and the last is complete at 0.32 s. They lie
        // 22, 44, 66 and 88 px away with half-widths of 13, 11, 9 and 7 px; both the distance and
        // the shape are flattened by 0.62.
        const double g = smoothstep_clamped((p_s - 0.08 - 0.04 * j) / 0.12);
        // An ellipse of no size would still cover its centre pixel.
        if (!(g > 0)) continue;
        const double d = 22.0 * (j + 1), rx = (13 - 2 * j) * g;
        fill_ellipse(surface, ramp_colour(a, 0, 0.5 * p_fade),
                     anchor + Vector2(float(d * p_aim.c), float(0.62 * d * p_aim.n)), rx, 0.62 * rx, 0.55);
    }
    // One cooling value for cracks and embers: 1 until 0.2 s, 0 from 1.3 s. The cracks change
    // their core once it has dropped to 0.4.
    const double heat = 1 - smoothstep_clamped((p_s - 0.2) / 1.1);
    CrackShape crack;
    crack.start = anchor + p_aim.along(12);
    // Growth eases out: at 0.1 s it is 1 - 0.25 = 0.75. The limit on the ratio keeps it at 1
    // later, where the square would otherwise make the cracks shrink.
    const double grow = 1 - std::min(p_s / 0.2, 1.0);
    crack.growth = 1 - grow * grow;
    crack.core = crack_core(heat > 0.4 ? 1 : 0);
    // The cracks stay within 0.5 rad of the line of fire and are 40 to 80 px long. Everything but
    // angle and length is shared.
    for (int32_t k = 0; k < 5; ++k) {
        crack.angle = p_sdc.base_angle + 0.5 * (2 * effect_hash(p_sdc.seed, k, 0x903B0DE4u) - 1);
        crack.length = 40 + 40 * effect_hash(p_sdc.seed, k, 0x52EDBC21u);
        draw_crack(p_sdc, k, a, crack, 0.9 * p_fade);
    }
    draw_ring_wave(p_sdc, a, anchor, p_s, 0.22, 4, 34, 2, p_fade, 2.2);
    // In field order: 16 embers starting between 0.2 s and 0.45 s, up to 0.8 rad to either side,
    // 26 to 100 px away, turning to the cooler colour at a heat of 0.5, and with the dark foot.
    const EmberFan embers = {16, 0.2, 0.25,        0.8,         26,          74,  2.3,
                             20, 0.5, 0x15A06A5Eu, 0xD853189Bu, 0x9B05C6D8u, true};
    draw_ember_fan(p_sdc, embers, p_s, p_fade, heat);
}

// Four slugs per beam fly out in an arc with fading tails.
void style_12_slugs(const StyleDrawContext &p_sdc, const Vector2 &p_muzzle, double p_angle, double p_s,
                    double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const float cb = float(std::cos(p_angle)), nb = float(std::sin(p_angle));
    for (int32_t j = 0; j < 4; ++j) {
        const double u = (p_s - 0.025 * j) / 0.4;
        if (!(u > 0 && u < 1)) continue;
        // Later slugs go further: the four end 58, 82, 106 and 130 px from the muzzle. The
        // progress test above keeps the base of the power positive.
        const double d = 12 + (46 + 24.0 * j) * (1 - std::pow(1 - u, 1.6));
        const Vector2 q =
            p_muzzle + Vector2(float(d * cb), float(d * nb - 14 * std::sin(EFFECT_PI * u) + 22 * u * u));
        const double alpha = u >= 0.7 ? p_fade * (1 - smoothstep_clamped((u - 0.7) / 0.3)) : p_fade;
        // Tail and discs share one rounded point, so they do not shift against each other as the
        // slug moves. The tail shortens from 13 px to 7 and follows the beam's direction, not the
        // arc.
        const Vector2 head = pixel_round(q);
        draw_fading_streak(surface, a, head, Vector2(cb, nb), std::trunc(7 + 6 * (1 - u)), 0.9 * alpha);
        fill_ellipse(surface, ramp_colour(a, 1, alpha), head, 2.5, 2.5, 1);
        fill_ellipse(surface, ramp_colour(a, 2, alpha), head, 1.5, 1.5, 1);
        fill_pixel_block(surface, ramp_colour(a, 3, alpha), q.x, q.y, 1, 1);
    }
}

void style_12_top(const StyleDrawContext &p_sdc, const Aim &p_aim, const Vector2 &p_muzzle, double p_s,
                  double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double theta = p_sdc.base_angle;
    const int32_t m = beam_count(p_sdc.strike_interval);
    // The same pulse sets the ribbons' length and their opacity, so they are longest near their
    // brightest and vanish at 0.42 s.
    const double k = pulse_between(p_s, 0, 0.42);
    const double length = shot_length(p_s, 0.12, 30, 76, 0.7 + 0.3 * k);
    for (int32_t b = 0; b < m; ++b) {
        draw_wavy_ribbon(surface, a, p_muzzle, beam_angle(theta, b, m), length, 3, 4 * p_sdc.param + 10,
                         b + 14 * p_s, p_fade * k);
    }
    const double o = pulse_between(p_s, 0, 0.2);
    // The wheel turns with the elapsed time, while its size and strength follow the strike age.
    // Below 0.05 it is not drawn at all.
    if (o > 0.05) draw_spoke_wheel(surface, 6, a, p_muzzle, 6 + 12 * o, 0.5 + 4 * p_sdc.elapsed, o * p_fade);
    for (int32_t b = 0; b < m; ++b) style_12_slugs(p_sdc, p_muzzle, beam_angle(theta, b, m), p_s, p_fade);
    // The two bursts leave from the same point and need different salts, 5 and 17, to scatter
    // differently: a dense fast one near the line and a sparse slower one in a wider fan.
    draw_spark_burst(p_sdc, 26, a, 5, 2, p_muzzle, p_s, 90, 280, theta, 0.62, 170, 0.75, 0.95);
    draw_spark_burst(p_sdc, 10, a, 17, 1, p_muzzle, p_s, 40, 150, theta, 1.2, 190, 0.5, 0.85);
    // Ten sparks rise from the muzzle, 0.02 s apart, for 0.9 s each. Halfway, one is 17 px up
    // before the drift along the aim is added. They weave sideways, drop to the cooler colour at
    // 0.4 and thin out evenly to nothing.
    for (int32_t j = 0; j < 10; ++j) {
        const double u = (p_s - 0.02 * j) / 0.9;
        if (!(u > 0 && u < 1)) continue;
        const double x = p_muzzle.x + 14 * u * p_aim.c + 5 * std::sin(7 * u + j);
        const double y = p_muzzle.y + 12 * u * p_aim.n - 34 * u;
        const double w = 0.9 * p_fade * (1 - u);
        fill_pixel_block(surface, ramp_colour(a, u < 0.4 ? 3 : 2, w), x, y, 1, 1);
        fill_pixel_block(surface, ramp_colour(a, 1, 0.6 * w), x, y + 1, 1, 1);
    }
    // The puffs stand 10 to 66 px along the line, start 0.06 s apart and swell from 3 to 8 px. The
    // last one ends at 1.2 s, before the blast's fade is over at 1.5 s.
    for (int32_t i = 0; i < 5; ++i) {
        const double v = (p_s - 0.06 * (i + 1)) / 0.9;
        if (!(v > 0 && v < 1)) continue;
        draw_smoke_puff(surface, p_sdc.ramp_b, p_muzzle + p_aim.along(10 + 14.0 * i, -22 * v), 3 + 5 * v, v,
                        0.8 * p_fade);
    }
}

void style_12_glow(const StyleDrawContext &p_sdc, const Aim &p_aim, const Vector2 &p_muzzle, double p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    // The pulse is already scaled to 0.4, so the size factor 0.6 + k runs from 0.6 to 1 and the
    // disc reaches its full 22 by 17 px at 0.15 s.
    const double k = 0.4 * pulse_between(p_s, 0, 0.3);
    fill_ellipse(surface, ramp_colour(a, 1, k), p_muzzle, 22 * (0.6 + k), 17 * (0.6 + k), 0.5);
    fill_ellipse(surface, ramp_colour(a, 3, 0.65 * pulse_between(p_s, 0, 0.18)), p_muzzle, 10, 8, 0.8);
    for (int32_t j = 0; j < 3; ++j) {
        const double d = 30 + 24.0 * j;
        fill_ellipse(surface, ramp_colour(a, 2, 0.28 * pulse_between(p_s, 0.02 * j, 0.4)),
                     p_sdc.anchor + Vector2(float(d * p_aim.c), float(0.7 * d * p_aim.n - 6)), 10 - 2 * j, 8,
                     0.4);
    }
}

// --- Style 14: the cone of fire -------------------------------------------------------------------------

// The cone's half-angle: half the spread, at least 0.3 (NaN included).
double cone_half_angle(double p_spread) {
    const double h = 0.5 * p_spread;
    return h > 0.3 ? h : 0.3;
}

void style_14_ground(const StyleDrawContext &p_sdc, const Aim &p_aim, double p_half, double p_s,
                     double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    const double heat = 1 - smoothstep_clamped((p_s - 0.3) / 1.1);
    // The scorch widens with the cone up to a half-angle of 0.9.
    const double widening = std::tan(std::min(p_half, 0.9));
    const Color scorch = ramp_colour(a, 0, 0.42 * p_fade);
    // Seventeen overlapping patches from 10 to 90 px fill the cone. The front moves at 900 px/s:
    // the furthest starts at 0.1 s and is complete at 0.24 s. At 50 px and a half-angle of 0.6 the
    // half-width is 0.62 * 50 * 0.684 + 5 = 26.2 px. The cap on the angle matters because the
    // tangent runs away towards a right angle.
    for (int32_t i = 0; i < 17; ++i) {
        const double d = 10 + 5.0 * i;
        const double g = smoothstep_clamped((p_s - d / 900) / 0.14);
        if (!(g > 0)) continue;
        const double rx = (0.62 * d * widening + 5) * g;
        fill_ellipse_half(surface, scorch, anchor + Vector2(float(d * p_aim.c), float(0.62 * d * p_aim.n)),
                          rx, 0.62 * rx);
    }
    CrackShape crack;
    crack.start = anchor;
    const double grow = 1 - std::min(p_s / 0.26, 1.0);
    crack.growth = 1 - grow * grow;
    crack.core = crack_core(heat > 0.45 ? 1 : 0);
    // Seven cracks divide the cone evenly, the outer two lying on its edges. Adding 5 turns the
    // index into 2 to 8, so neither the hash nor the crack number is negative.
    for (int32_t i = -3; i <= 3; ++i) {
        crack.angle = p_sdc.base_angle + i * p_half / 3;
        crack.length = 70 + 14 * effect_hash(p_sdc.seed, i + 5, 0x0AD5B16Au);
        draw_crack(p_sdc, i + 5, a, crack, 0.95 * p_fade);
    }
    draw_ring_wave(p_sdc, a, anchor, p_s, 0.26, 4, 40, 3, p_fade, 2.2);
    // In field order: 18 embers starting between 0.14 s and 0.36 s, 20 to 100 px away and without
    // a foot. The fan is the cone's half-angle, so they stay inside it.
    const EmberFan embers = {18, 0.14, 0.22,        p_half,      20,          80,   1.9,
                             18, 0.55, 0x903B0DE4u, 0x52EDBC21u, 0x15A06A5Eu, false};
    draw_ember_fan(p_sdc, embers, p_s, p_fade, heat);
}

// Three walls of flame tongues on arcs across the cone, none over the figure at the anchor.
void style_14_walls(const StyleDrawContext &p_sdc, const Aim &p_aim, double p_half, double p_s,
                    double p_fade) {
    const EffectPalette flames = ramp_palette(p_sdc.ramp_a->colours);
    const Vector2 anchor = p_sdc.anchor;
    for (int32_t j = 0; j < 3; ++j) {
        // The walls start 0.035 s apart, and the outer ones burn slightly longer: 0.5, 0.56 and
        // 0.62 s.
        const double tau = p_s - 0.035 * j, span = 0.5 + 0.06 * j;
        if (!(tau > 0 && tau < span)) continue;
        const double k = std::sin(EFFECT_PI * tau / span);
        if (!(k > 0.03)) continue;
        const double out = 1 - std::min(tau / 0.14, 1.0);
        // The wall slides out to 20, 42 or 64 px within 0.14 s and then stands there while it
        // burns down. Its tongues number m + 1, so 5, 8 and 11, with the first and the last on the
        // cone's edges.
        const double r = (20 + 22.0 * j) * (1 - out * out);
        const int32_t m = 4 + 3 * j;
        for (int32_t p = 0; p <= m; ++p) {
            const double psi = p_sdc.base_angle + (double(p) / m - 0.5) * 2 * p_half;
            const Vector2 base = anchor + Vector2(float(r * std::cos(psi)), float(r * std::sin(psi) - 6));
            // The box left free is 7 px to either side, from 28 px above the anchor to 6 px below.
            // It is tested on the moving base, so a tongue can be left out early and appear once
            // its wall has moved on.
            if (std::abs(base.x - anchor.x) < 7 && base.y > anchor.y - 28 && base.y < anchor.y + 6) continue;
            // The salt depends on the wall, so tongue p has a different height in each. The last
            // argument of the tongue below takes its sign from the horizontal aim.
            const double u = effect_hash(p_sdc.seed, p, effect_salt(j));
            draw_flame_tongue(*p_sdc.surface, flames, base, (7 + 3 * j + 3 * u) * k, 6 + 1.5 * j,
                              13 * p_s + 1.7 * p + j, (0.55 + 0.45 * k) * p_fade, 0.7 * p_aim.c);
        }
    }
}

void style_14_top(const StyleDrawContext &p_sdc, const Aim &p_aim, const Vector2 &p_mouth, double p_half,
                  double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double theta = p_sdc.base_angle;
    // The walls come first, so ribbons, wheel, sparks and smoke are painted over them.
    style_14_walls(p_sdc, p_aim, p_half, p_s, p_fade);
    const double k = pulse_between(p_s, 0, 0.4);
    const double length = shot_length(p_s, 0.14, 24, 78, 0.6 + 0.4 * k);
    // The outer ribbons run at 0.9 of the half-angle, just inside the cone's edges.
    for (int32_t r = 0; r < 3; ++r) {
        draw_wavy_ribbon(surface, a, p_mouth, theta + (r - 1) * 0.9 * p_half, length, 3, 9, 2 * r + 15 * p_s,
                         p_fade * k);
    }
    const double o = pulse_between(p_s, 0, 0.24);
    if (o > 0.05) draw_spoke_wheel(surface, 8, a, p_mouth, 8 + 11 * o, 2 * p_sdc.elapsed, o * p_fade);
    draw_spark_burst(p_sdc, 30, a, 5, 2, p_mouth, p_s, 100, 300, theta, p_half, 90, 0.6, 0.95);
    // Directions cycle through left, middle and right while the distance grows from 26 to 92 px,
    // which scatters the smoke without a hash. A puff lives 1 s and climbs from 20 to 54 px; the
    // last ends at 1.38 s, before the style's fade is over at 1.5 s.
    for (int32_t i = 0; i < 7; ++i) {
        const double t = p_s - 0.08 - 0.05 * i;
        if (!(t > 0 && t < 1)) continue;
        const double d = 26 + 11.0 * i;
        const double phi = theta + (i % 3 - 1) * 0.8 * p_half;
        const Vector2 centre = p_sdc.anchor + Vector2(float(d * std::cos(phi)), float(d * std::sin(phi))) +
                               Vector2(float(4 * std::sin(5 * t + i)), float(-20 - 34 * t));
        draw_smoke_puff(surface, p_sdc.ramp_b, centre, 3 + 6 * t, t, 0.85 * p_fade);
    }
}

void style_14_glow(const StyleDrawContext &p_sdc, const Aim &p_aim, const Vector2 &p_mouth, double p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    // Half a sine wave with its peak at 0.25 s, driving both opacity and size. The discs grow with
    // the distance, from 13 to 28 px half-width before scaling, as the cone does.
    const double k = p_s > 0 && p_s < 0.5 ? std::sin(EFFECT_TAU * p_s) : 0;
    const double z = 0.7 + 0.3 * k;
    for (int32_t j = 0; j < 4; ++j) {
        const double d = 22 + 20.0 * j;
        fill_ellipse(surface, ramp_colour(a, j < 2 ? 3 : 2, 0.36 * k), p_sdc.anchor + p_aim.along(d, -8),
                     (13 + 5 * j) * z, (9 + 3 * j) * z, 0.5);
    }
    fill_ellipse(surface, ramp_colour(a, 3, 0.6 * pulse_between(p_s, 0, 0.2)), p_mouth, 16, 13, 0.75);
}

// --- Style 25: the bolt fountain ------------------------------------------------------------------------

// Where the bolts are: their count, the fan or ring they leave in, and their flight at strike age s.
struct Fountain {
    int32_t count;
    bool ring;
    double theta, spread, p, d, fall;

    double angle(int32_t p_j) const {
        // The fan includes both edges: five bolts over a spread of 1 leave at -0.5, -0.25, 0, 0.25
        // and 0.5. count is at least 4, so the divisor cannot be 0.
        if (!ring) return theta + spread * (double(p_j) / (count - 1) - 0.5);
        // The ring divides by count instead, because its first and last bolts would otherwise
        // coincide. The halved count is an integer: with 5 bolts the steps run from -2 to 2, with
        // 4 from -2 to 1.
        return theta + EFFECT_TAU * (p_j - count / 2) / count;
    }
    // The bolt's point, p_lift above its flight.
    Vector2 at(const Vector2 &p_source, int32_t p_j, double p_lift) const {
        const double phi = angle(p_j);
        return p_source + Vector2(float(d * std::cos(phi)), float(0.7 * d * std::sin(phi) + fall - p_lift));
    }
};

// N = max(4, trunc(interval)) in double, at most MAX_FOUNTAIN_BOLTS; NaN and negative give 4.
int32_t fountain_bolts(double p_interval) {
    // The limits are tested before the cast, so the conversion sees just values between 4 and the
    // maximum. 7.9 gives 7, and infinity gives the maximum.
    const double t = std::trunc(p_interval);
    return t >= MAX_FOUNTAIN_BOLTS ? MAX_FOUNTAIN_BOLTS : (t > 4 ? int32_t(t) : 4);
}

Fountain fountain_of(const StyleDrawContext &p_sdc, double p_s) {
    Fountain f;
    f.count = fountain_bolts(p_sdc.strike_interval);
    // Above 3 rad the bolts leave all round instead of in a fan; the negated test sends a NaN
    // spread there too.
    f.ring = !(p_sdc.spread <= 3);
    f.theta = p_sdc.base_angle;
    f.spread = p_sdc.spread;
    // The flight is over at 0.5 s, after which the bolts hang in place while they finish dimming.
    // At 0.25 s p is 0.5, the distance 7 + 54 * 0.69 = 44 px and the fall 6.5 px; the end values
    // are 61 and 26.
    f.p = std::min(2 * p_s, 1.0);
    f.d = 7 + 54 * (1 - std::pow(1 - f.p, 1.7));
    f.fall = 26 * f.p * f.p;
    return f;
}

// The bolts' strength: full until 0.34 s, gone at 0.6 s.
double bolt_dimming(double p_s) {
    // At 0.47 s q is 0.5 and the strength one half. The two limits are handled apart because the
    // curve is used unclamped.
    const double q = (p_s - 0.34) / 0.26;
    if (q > 1) return 0;
    return q <= 0 ? 1 : 1 - smoothstep(q);
}

void style_25_ground(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    draw_ring_wave(p_sdc, a, anchor, p_s, 0.32, 4, 56, 3, p_fade, 2.2);
    draw_ring_wave(p_sdc, p_sdc.ramp_b, anchor, p_s - 0.08, 0.4, 3, 36, 2, 0.8 * p_fade, 2.2);
    // Nine impact marks appear between 0.28 s and 0.68 s, 22 to 56 px from the anchor. They are
    // placed by hash and not computed from the bolts' flight.
    for (int32_t i = 0; i < 9; ++i) {
        const double t0 = 0.28 + 0.4 * effect_hash(p_sdc.seed, i, 0x0AD5B16Au);
        if (p_s < t0) continue;
        const double r = 22 + 34 * effect_hash(p_sdc.seed, i, 0xCD885FA7u);
        const Vector2 mark = ground_point(anchor, r, EFFECT_TAU * effect_hash(p_sdc.seed, i, 0x903B0DE4u));
        // The age stops at 1 after 0.6 s. By then the ring has opened from 2 to 13 px and faded to
        // nothing, while the disc keeps half its strength and lasts until the common fade. The
        // limit also keeps the power below from getting a negative base.
        const double age = std::min((p_s - t0) / 0.6, 1.0);
        const double e = 1 - std::pow(1 - age, 1.5);
        fill_ellipse_dithered(surface, ramp_colour(a, 2, 0.42 * p_fade * (1 - 0.5 * age)), mark, 5 * e,
                              3.1 * e, 11);
        const double ring = 2 + 11 * age;
        draw_ellipse_ring(surface, ramp_colour(a, 3, 0.75 * p_fade * (1 - age)), mark, ring, 0.62 * ring, 1,
                          1);
        fill_pixel_block(surface, ramp_colour(a, 3, (0.5 + 0.5 * std::sin(3.1 * i + 14 * p_s)) * p_fade),
                         mark.x, mark.y, 1, 1);
    }
    // Laid last, this faint patch tints the marks beneath it; 24.8 is 0.62 * 40.
    fill_ellipse(surface, ramp_colour(a, 0, 0.3 * p_fade), anchor, 40, 24.8, 0.4);
}

void style_25_bolts(const StyleDrawContext &p_sdc, const Fountain &p_f, const Vector2 &p_source, double p_s,
                    double p_alpha) {
    const EffectSurface &surface = *p_sdc.surface;
    // The extra lift is 0 at both ends of the flight and 6 px in the middle, so it bends the path
    // without moving its start or end.
    const double bob = 6 * std::sin(EFFECT_PI * p_f.p);
    for (int32_t j = 0; j < p_f.count; ++j) {
        const double phi = p_f.angle(j);
        const Vector2 x = p_f.at(p_source, j, bob);
        const bool odd = j % 2 == 1;
        if (p_alpha > 0.02) {
            // The heading approximates the direction of travel: along the launch direction at
            // first, straight down at p = 1, where the horizontal part is 0 and the other 1.2. The
            // two parts are not 0 together, so the angle is defined throughout.
            const float heading = std::atan2(float(0.7 * (1 - p_f.p) * std::sin(phi) + 1.2 * p_f.p),
                                             float((1 - p_f.p) * std::cos(phi)));
            draw_comet_trail(surface, odd ? p_sdc.ramp_a->colours : p_sdc.ramp_b, pixel_round(x), heading,
                             odd ? 3.8 : 3, p_alpha);
        }
        // The sparkles stop at 0.4 s, before the bolts come to rest. j in the sine makes
        // neighbours twinkle out of step.
        if (p_f.p < 0.8) {
            draw_sparkle_cross(surface, p_sdc.ramp_a->colours,
                               x + Vector2(float(3 * std::cos(phi + 2)), float(3 * std::sin(phi + 2))), 1,
                               0.7 * p_alpha * (0.5 + 0.5 * std::sin(j + 40 * p_s)));
        }
    }
}

void style_25_top(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    const Vector2 source = anchor + Vector2(0, -12);
    // Two trails side by side mark the launch for the first 0.12 s, sinking about 3 px as they
    // shrink.
    if (p_s / 0.12 <= 1) {
        const double g = 1 - smoothstep_clamped(p_s / 0.12);
        if (g > 0.05) {
            const float sink = float(3 * (1 - g) - 2);
            draw_comet_trail(surface, a, source + Vector2(-4, sink), EFFECT_PI / 2, 1.5 * g + 2, g * p_fade);
            draw_comet_trail(surface, a, source + Vector2(4, sink), EFFECT_PI / 2, 1.5 * g + 2, g * p_fade);
        }
    }
    const double dim = bolt_dimming(p_s);
    // The bolts are worked out just while they are visible, until 0.6 s, although the style itself
    // runs on to 1.6 s.
    if (dim > 0) style_25_bolts(p_sdc, fountain_of(p_sdc, p_s), source, p_s, dim * p_fade);
    for (int32_t i = 0; i < 6; ++i) {
        const double t0 = 0.3 + 0.35 * effect_hash(p_sdc.seed, i, 0x52EDBC21u);
        if (p_s < t0 || p_s > t0 + 0.5) continue;
        // Doubling maps the splash's 0.5 s life to 0 to 1. tau ends at 0.4, so a drop goes out
        // 10.4 px and falls 14.4 px; the five headings lie 0.55 rad apart round straight up.
        const double age = 2 * (p_s - t0), w = (1 - age) * p_fade, tau = 0.4 * age;
        const double gamma = 0.7 + EFFECT_TAU * effect_hash(p_sdc.seed, i, 0xD853189Bu);
        const Vector2 c = ground_point(anchor, 24 + 36 * effect_hash(p_sdc.seed, i, 0x15A06A5Eu), gamma);
        for (int32_t k = 0; k < 5; ++k) {
            const double delta = -EFFECT_PI / 2 + 0.55 * (k - 2);
            fill_pixel_block(surface, ramp_colour(a, k % 2 == 0 ? 2 : 3, w), c.x + 26 * tau * std::cos(delta),
                             c.y + 26 * tau * std::sin(delta) + 90 * tau * tau, 1, 1);
        }
    }
    const Color head = ramp_colour(a, 3, 0.9 * p_fade), tail = ramp_colour(a, 2, 0.5 * p_fade);
    for (int32_t i = 0; i < 16; ++i) {
        // Sixteen drops start 0.025 s apart and fall for 0.42 s, the last landing at about 0.9 s.
        const double v = (p_s - 0.1 - 0.025 * i) / 0.42;
        if (!(v > 0 && v < 1)) continue;
        const double gamma = EFFECT_TAU * effect_hash(p_sdc.seed, i, 0x5DB87515u);
        const Vector2 g = ground_point(anchor, 18 + 40 * effect_hash(p_sdc.seed, i, 0x9B05C6D8u), gamma);
        // None falls onto the figure at the anchor.
        if (g.y < anchor.y - 4 && std::abs(g.x - anchor.x) < 12) continue;
        // The squared progress makes the drop speed up: halfway through its time it is still 37.5
        // px above its spot, and at the end exactly on it.
        const double y0 = g.y - 50 * (1 - v * v);
        if (is_visible(head)) fill_vbar(surface, head, g.x, y0, 2);
        if (is_visible(tail)) fill_vbar(surface, tail, g.x, y0 - 1, 1);
    }
    draw_spark_burst(p_sdc, 14, p_sdc.ramp_b, 5, 1, Vector2(anchor.x, anchor.y - 14), p_s, 30, 110,
                     -EFFECT_PI / 2, EFFECT_PI, 120, 0.8, 0.9);
}

void style_25_glow(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Vector2 source = p_sdc.anchor + Vector2(0, -12);
    const double k = pulse_between(p_s, 0, 0.4);
    const double ring = 32 + 14 * k;
    draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 2, 0.26 * k), source, ring, 0.8 * ring, 3, 0.4);
    // The ring above follows its own pulse; the discs below follow the bolts and end with them at
    // 0.6 s.
    const double dim = bolt_dimming(p_s);
    if (!(dim > 0)) return;
    const Fountain f = fountain_of(p_sdc, p_s);
    const Color glow = ramp_colour(p_sdc.ramp_b, 2, dim * 0.3 * p_fade);
    // The discs use a fixed lift of 6 px where the bolts bob between 0 and 6, so the two coincide
    // in mid-flight and part by up to 6 px at the ends.
    for (int32_t j = 0; j < f.count; ++j) fill_ellipse_dithered(surface, glow, f.at(source, j, 6), 3, 3, 10);
}

} // namespace

void paint_style_12(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    // This test has to come before the fade, which returns 1 for a negative age and would let the
    // blast show ahead of the strike. It stops a NaN age too.
    if (!(s >= 0)) return;
    const double fade = fire_fade(s, 0.7, 0.8);
    if (!(fade > 0)) return;
    const Aim aim = aim_of(p_sdc);
    // The muzzle is 10 px along the aim and 9 px up. Top and glow share it; the ground layer
    // starts from the anchor instead.
    const Vector2 muzzle = p_sdc.anchor + aim.along(10, -9);
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_12_ground(p_sdc, aim, s, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_12_top(p_sdc, aim, muzzle, s, fade);
    } else {
        style_12_glow(p_sdc, aim, muzzle, s);
    }
}

void paint_style_14(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    if (!(s >= 0)) return;
    const double fade = fire_fade(s, 0.6, 0.9);
    if (!(fade > 0)) return;
    const Aim aim = aim_of(p_sdc);
    // The spread is an angle here: 1.2 gives a half-angle of 0.6, and 0.4 is raised from 0.2 to
    // 0.3.
    const double half = cone_half_angle(p_sdc.spread);
    const Vector2 mouth = p_sdc.anchor + aim.along(12, -8);
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_14_ground(p_sdc, aim, half, s, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_14_top(p_sdc, aim, mouth, half, s, fade);
    } else {
        style_14_glow(p_sdc, aim, mouth, s);
    }
}

void paint_style_25(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    if (!(s >= 0)) return;
    // The long hold of 0.9 s leaves time for the marks and drops that follow the bolts; the fade
    // then ends at 1.6 s.
    const double fade = fire_fade(s, 0.9, 0.7);
    if (!(fade > 0)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_25_ground(p_sdc, s, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_25_top(p_sdc, s, fade);
    } else {
        style_25_glow(p_sdc, s, fade);
    }
}

} // namespace oskel
