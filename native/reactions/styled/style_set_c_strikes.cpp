// Style set C's falling strikes: a bolt of light (21), a crystal (8), a star (27), a barbed spear (35) and
// a fireball (15). Each charges on a ground sigil, drops its object over the last 0.14 s and bursts at the
// strike; only layers 0, 1 and 2 draw (styles 21, 27, 35 and 15), or any other layer draws the glow (8).

#include "reactions/styled/style_set_c.hpp"

#include "core/saturate.hpp"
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

// The last 0.14 s before the strike, when the object falls.
constexpr double DROP_TIME = 0.14;

// Fade of a set-C strike at strike age s: 1 until p_hold (the drop before the strike included), out over
// p_length; 0 (nothing to draw) after, and for a NaN age.
double hold_fade(double p_s, double p_hold, double p_length) {
    // The fade is measured in units of p_length from the end of the hold. With a hold of 1.7 and a
    // length of 0.9, age 2.15 gives q = 0.5 and a fade of 0.5, and from age 2.6 on nothing is
    // left.
    const double q = (p_s - p_hold) / p_length;
    // The test is negated so that a NaN q, which fails every comparison, also returns 0. It also
    // caps q at 1, so the last line can use the unclamped smoothstep.
    if (!(q <= 1)) return 0;
    return q < 0 ? 1 : 1 - smoothstep(q);
}

// The flash that lights a strike for p_length seconds: sin(pi s / length) scaled, 0 outside (0, length).
double flash_alpha(double p_s, double p_length, double p_peak) {
    return clamp_unit(swell(p_s, p_length, p_peak));
}

// --- Style 21: a strike of light from the sky --------------------------------------------------------

void style_21_ground(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius;
    if (p_s < 0) {
        // Progress of the charge: 0 at the start, 1 when the delay has run out. The floor of 0.05
        // keeps a zero or tiny delay from dividing by zero.
        const double t = p_sdc.elapsed / std::max(p_sdc.strike_delay, 0.05);
        // These values stand when t is negative: a shadow of 0.4 r with alpha 0, so nothing shows
        // before the charge begins.
        double rx = 0.4 * r, alpha = 0;
        if (t > 1) {
            rx = r;
            alpha = 0.5;
        } else if (t >= 0) {
            // The shadow widens evenly but darkens early, reaching its full 0.5 alpha at t = 0.3.
            // At t = 0.5 the radius is 0.7 r and the alpha is already 0.5.
            rx = (0.4 + 0.6 * t) * r;
            alpha = 0.5 * smoothstep_clamped(t / 0.3);
        }
        fill_ellipse(surface, Color(0, 0, 0.04f, float(alpha)), p_sdc.anchor, rx, GROUND_SQUASH * rx, 0.55);
        draw_rune_sigil(p_sdc, p_sdc.ramp_a->colours, 2, r);
        return;
    }
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 0, 0.55 * p_fade), p_sdc.anchor, r, GROUND_SQUASH * r,
                 0.5);
    draw_ring_wave(p_sdc, p_sdc.ramp_a->colours, p_sdc.anchor, p_s, 0.34, 0.1 * r, 1.35 * r, 6, p_fade, 2.2);
    // The second ring runs on a clock 0.08 s behind the first, so its age is negative just after
    // the strike.
    draw_ring_wave(p_sdc, p_sdc.ramp_b, p_sdc.anchor, p_s - 0.08, 0.5, 0.1 * r, 1.1 * r, 3, 0.8 * p_fade,
                   2.2);
    // The cracks open fast and then slow down: at 0.15 s the reveal is 1 - 0.5^1.6, about 0.67.
    // The min keeps the base of pow from going negative after 0.3 s, which with a fractional
    // exponent would give NaN.
    const double reveal = 1 - std::pow(1 - std::min(1.0, p_s / 0.3), 1.6);
    draw_ground_cracks(p_sdc, 9, 0.15, 0, 0, 1.05 * r, reveal, p_fade, 2);
}

// Four bolts crackling over the ground, each blinking off one frame in three of a 40 Hz cycle and taking a
// new shape every cycle.
void style_21_bolts(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius;
    // Number of the current 25 ms cycle. It drives both the blinking and the shape of the bolts,
    // so both change on the same frame.
    const int32_t k40 = int32_t(40 * p_s);
    // Falls from 0.9 at the strike to 0.18 at 0.5 s, before the fade. It would turn negative after
    // 0.625 s, which the caller's 0.5 s limit prevents.
    const double b = (1 - 1.6 * p_s) * 0.9 * p_fade;
    const Color under = ramp_colour(p_sdc.ramp_a->colours, 2, 0.9 * b);
    const Color over = ramp_colour(p_sdc.ramp_a->colours, 3, b);
    for (int32_t i = 0; i < 4; ++i) {
        // In cycle 0 this drops bolts 0 and 3, in cycle 1 bolt 2 and in cycle 2 bolt 1, so two to
        // three bolts show at a time.
        if ((k40 + i) % 3 == 0) continue;
        // The direction comes from the plain seed, without the cycle number, so a bolt stays in
        // its place while its path is reshaped by the seed below.
        const double phi = EFFECT_TAU * effect_hash(p_sdc.seed, i, 0x903B0DE4u);
        const Vector2 a = ground_point(p_sdc.anchor, 0.2 * r, phi);
        const Vector2 z = ground_point(p_sdc.anchor, 0.95 * r, phi + 0.3);
        const BoltPath path = make_bolt_path(p_sdc.seed + uint32_t(k40), 0, a, z, 6);
        // Segments join each point to the one before, so a path of fewer than two points draws
        // nothing. The wide, fainter line goes first so that the bright pixel line lies on top of
        // it.
        for (int32_t j = 1; j < path.count; ++j) {
            draw_thick_line(surface, under, 1, path.points[j - 1], path.points[j]);
            draw_pixel_line(surface, over, path.points[j - 1], path.points[j]);
        }
    }
}

// Draws the falling beam during the drop, then the standing beam, sparks, a ring of smoke and the
// ground bolts, each of which ends on its own clock.
void style_21_top(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const double r = p_sdc.radius;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    // Besides hiding the beam during the charge, this keeps p at 0 or more below, as pow with a
    // fractional exponent needs.
    if (p_s < -DROP_TIME) return;
    if (p_s < 0) {
        const double p = (p_s + DROP_TIME) / DROP_TIME;
        // The beam's foot starts 264 px above the anchor and speeds up to 4 px above it. Halfway
        // through the drop 0.5^1.3 is about 0.41, so the foot is still some 158 px up.
        const double foot = anchor.y - 4 - (1 - std::pow(p, 1.3)) * 260;
        draw_wavy_beam(p_sdc, a, anchor.x, foot - 150, foot + 6, 0.55 * r, p_s, 0.95, 0);
        return;
    }
    // Brightness of the standing beam: a rise over 0.14 s times a fall from 0.12 s to 0.6 s. It is
    // 0 at the strike itself and 0.5 at 0.36 s.
    const double l = smoothstep_clamped(p_s / 0.14) * (1 - smoothstep_clamped((p_s - 0.12) / 0.48));
    if (l > 0.02) {
        // The beam widens as it dims, from 0.5 r at full light towards 0.7 r as l nears 0.
        draw_wavy_beam(p_sdc, a, anchor.x, anchor.y - 200, anchor.y - 2, (1 + 0.4 * (1 - l)) * 0.5 * r, p_s,
                       l, 1);
    }
    draw_spark_burst(p_sdc, sat_i32(30 * p_sdc.size_factor), p_sdc.ramp_b, 4, 2, anchor + Vector2(0, -2), p_s,
                     1.6 * r, 3.6 * r, -EFFECT_PI / 2, 0.85 * EFFECT_PI, 280, 1, 1);
    // The smoke starts 0.04 s after the strike and lasts 1.3 s. The test below keeps 1 - e between
    // 0 and 1 for pow.
    const double e = (p_s - 0.04) / 1.3;
    if (e > 0 && e < 1) {
        // The ring of puffs spreads from 0.4 r to 1.3 r, quickly at first and then slower.
        const double rho = (0.4 + 0.9 * (1 - std::pow(1 - e, 1.8))) * r;
        for (int32_t i = 0; i < 14; ++i) {
            const double angle =
                EFFECT_TAU * i / 14 + 0.2 * (2 * effect_hash(p_sdc.seed, i, 0x0AD5B16Au) - 1);
            draw_smoke_puff(*p_sdc.surface, p_sdc.ramp_b, ground_point(anchor, rho, angle), 4 + 5 * e, e,
                            0.75 * p_fade);
        }
    }
    // The limit also keeps the bolts' brightness above zero, see b in style_21_bolts.
    if (p_s < 0.5) style_21_bolts(p_sdc, p_s, p_fade);
}

// --- Style 8: a falling crystal -------------------------------------------------------------------------

// A crystal of 2n + 1 rows around the centre, w wide at the middle and narrowing by rows: the upper half
// lit (colour 2), the lower shaded (colour 1), a highlight on each row's left end and on the tip.
void draw_gem(const EffectSurface &p_surface, const Color *p_ramp, double p_cx, double p_cy, int32_t p_n,
              double p_w, double p_alpha) {
    const Color upper = ramp_colour(p_ramp, 2, p_alpha);
    const Color lower = ramp_colour(p_ramp, 1, p_alpha);
    const Color light = ramp_colour(p_ramp, 3, p_alpha);
    for (int32_t k = -p_n; k <= p_n; ++k) {
        // Dividing by n + 1 rather than n leaves the end rows a little width and allows n = 0.
        // With n = 11 and w = 4.95, the half width is 4.95 in the middle row and about 0.41 in the
        // end rows.
        const double hw = (1 - double(std::abs(k)) / (p_n + 1)) * p_w;
        // The row's left end is floored once and shared by the span and its highlight, so the two
        // start on the same pixel.
        const double x0 = std::floor(p_cx - hw);
        const double y = std::floor(p_cy + k);
        fill_pixel_span(p_surface, k < 0 ? upper : lower, x0, p_cx + hw, y);
        // Drawn after the span, which would otherwise cover it.
        fill_pixel_block(p_surface, light, x0, y, 1, 1);
    }
    fill_pixel_block(p_surface, light, p_cx, p_cy - p_n, 1, 1);
}

// Strikes spaced at least 5 apart get fewer shards and a weaker sparkle in style_8_top. Style 27
// tests the same threshold on its own, so a change here does not reach it.
bool heavy_burst(const StyleDrawContext &p_sdc) {
    return p_sdc.strike_interval >= 5;
}

// Needs p_t from -DROP_TIME up to 0, which paint_style_8 ensures; an earlier time would make x
// negative and pow NaN.
void style_8_falling(const StyleDrawContext &p_sdc, double p_t) {
    const EffectSurface &surface = *p_sdc.surface;
    const Vector2 anchor = p_sdc.anchor;
    const double x = (p_t + DROP_TIME) / DROP_TIME;
    // The centre starts 150 px up and accelerates to the anchor. At half the drop 0.5^1.6 is about
    // 0.33, so it is still about 100 px up.
    const double cy = anchor.y - (1 - std::pow(x, 1.6)) * 150;
    draw_gem(surface, p_sdc.ramp_a->colours, anchor.x, cy, 11, 4.95, 0.95);
    for (int32_t k = 1; k <= 6; ++k) {
        const double px = anchor.x + (2 * effect_hash(p_sdc.seed, k, 0x0AD5B16Au) - 1) * 1.5;
        // The trail thins upwards from about 0.69 alpha at k = 1 to 0.11 at k = 6. Dividing by 7.0
        // keeps this in floating point and leaves the last pixel visible.
        const Color c = ramp_colour(p_sdc.ramp_b, k % 2 == 1 ? 2 : 1, 0.8 * (1 - k / 7.0));
        fill_pixel_block(surface, c, px, cy - 6 - 3 * k, 1, 1);
    }
}

// Lays the stain, the growing rune circle, eight spokes and the ring wave over one another in that
// order.
void style_8_ground(const StyleDrawContext &p_sdc, double p_t, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    fill_ellipse(surface, ramp_colour(a, 0, 0.4 * p_fade), anchor, 1.25 * r, GROUND_SQUASH * 1.25 * r, 0.4);
    // The share of the growth still to come, squared below so that the circle slows as it nears
    // full size: at 0.1 s it is 0.5, which gives 0.75 of the final 1.25 r.
    const double grown = 1 - clamp_unit(p_t / 0.2);
    const double rr = 1.25 * r * (1 - grown * grown);
    draw_rune_circle(p_sdc, 8, a, 4, anchor, rr, 0.6 * p_t, p_fade, 1);
    // The spokes have their full length of about 1.06 r from the first frame and do not wait for
    // the circle.
    const double spoke = 0.85 * 1.25 * r;
    for (int32_t i = 0; i < 8; ++i) {
        const Color c = ramp_colour(i % 2 == 0 ? a : p_sdc.ramp_b, 2, 0.7 * p_fade);
        draw_pixel_line(surface, c, anchor, ground_point(anchor, spoke, i * EFFECT_PI / 4 + 0.2));
    }
    draw_ring_wave(p_sdc, p_sdc.ramp_b, anchor, p_t, 0.2, 0.2 * r, 1.4 * r, 2, p_fade, 2.2);
}

// Shards burst out, arc up and fall back, tumbling; then the sparkle at the impact.
void style_8_top(const StyleDrawContext &p_sdc, double p_t, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    const uint32_t seed = p_sdc.seed;
    const int32_t shards = sat_i32((heavy_burst(p_sdc) ? 7 : 12) * p_sdc.size_factor);
    for (int32_t i = 0; i < shards; ++i) {
        // Each shard has its own lifetime of 0.5 s plus up to 0.4 s for a hash in 0 to 1; tau is
        // its share lived, and a shard past 1 is skipped while others still fly.
        const double tau = p_t / (0.5 + 0.4 * effect_hash(seed, i, 0x903B0DE4u));
        if (!(tau <= 1)) continue;
        const double a = EFFECT_TAU * effect_hash(seed, i, 0x0AD5B16Au);
        const double out = 1 - tau;
        const double d = (1.5 + 2.5 * effect_hash(seed, i, 0xCD885FA7u)) * r * (1 - out * out);
        // The lift is a half sine that is 0 at both ends, while the drop grows with the square. At
        // tau = 0.5 the shard is 22 - 3.5 = 18.5 px above its path, and at tau = 1 it is 14 px
        // below.
        const double lift = 22 * std::sin(EFFECT_PI * tau), drop = 14 * tau * tau;
        const double alpha = (1 - tau * tau) * p_fade;
        if (!(alpha > MIN_VISIBLE_ALPHA)) continue;
        const double size = 2 + 3 * effect_hash(seed, i, 0x52EDBC21u);
        // The tumble is faked by width alone: the cosine turns twice a second from a random phase,
        // and the floor of 1 keeps a shard seen edge-on from vanishing.
        const double w =
            std::max(1.0, 0.45 * size *
                              std::abs(std::cos(EFFECT_TAU * (effect_hash(seed, i, 0x15A06A5Eu) + 2 * p_t))));
        // The size is truncated to a row count, so a size of 3.7 gives n = 3 and a shard of 7
        // rows. The extra factor 0.6 flattens the spread vertically to suit the ground.
        draw_gem(surface, i % 3 == 0 ? p_sdc.ramp_b : p_sdc.ramp_a->colours,
                 anchor.x + 0.35 * d * std::cos(a), anchor.y + 0.35 * 0.6 * d * std::sin(a) - lift + drop,
                 int32_t(size), w, alpha);
    }
    const double sparkle = flash_alpha(p_t, 0.22, 1) * (heavy_burst(p_sdc) ? 0.8 : 1);
    draw_sparkle_cross(surface, p_sdc.ramp_b, anchor + Vector2(0, -6), 0.18 * r + 3, sparkle);
}

// --- Style 27: a falling star ---------------------------------------------------------------------------

void style_27_falling(const StyleDrawContext &p_sdc, double p_s) {
    // Needs p_s from -DROP_TIME up to 0, so that q is not negative in the pow below.
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double q = (p_s + DROP_TIME) / DROP_TIME;
    // The share of the way still to go, used for both axes, so the star flies a straight line from
    // 30 px left and 200 px above the anchor and lands on it at q = 1.
    const double rest = 1 - std::pow(q, 1.3);
    const Vector2 head = p_sdc.anchor + Vector2(float(-30 * rest), float(-200 * rest));
    for (int32_t k = 0; k < 4; ++k) {
        // Quarter-turn spacing plus a spin of 18 radians a second. The clock is negative here, so
        // the arms come to rest at angle 0 at the strike.
        const double alpha = EFFECT_TAU * k / 4 + 18 * p_s;
        draw_pixel_line(surface, ramp_colour(a, k % 2 == 0 ? 2 : 1, 1), head,
                        head + Vector2(float(5 * std::cos(alpha)), float(5 * std::sin(alpha))));
    }
    fill_ellipse(surface, ramp_colour(a, 3, 1), head, 1.4, 1.4, 1);
    for (int32_t i = 1; i <= 16; ++i) {
        // The trail runs up and to the left of the head, stepping down the ramp from entry 3 to 1
        // as its alpha falls from about 0.85 to 0.05.
        const int32_t entry = i <= 4 ? 3 : (i <= 9 ? 2 : 1);
        const double jitter = 1.4 * (2 * effect_hash(p_sdc.seed, i, 0x903B0DE4u) - 1);
        fill_pixel_block(surface, ramp_colour(p_sdc.ramp_b, entry, 0.9 * (1 - i / 17.0)),
                         head.x - 1.8 * i + jitter, head.y - 5.2 * i, 1, 1);
    }
}

// Four arms of length z turning with the clock from the floored centre, and a small core.
void draw_twinkle(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_centre, double p_z,
                  double p_turn, double p_alpha) {
    const Vector2 hub = floored(p_centre);
    for (int32_t k = 0; k < 4; ++k) {
        const double beta = EFFECT_TAU * k / 4 + p_turn;
        draw_pixel_line(p_surface, ramp_colour(p_ramp, k % 2 == 0 ? 2 : 1, p_alpha), hub,
                        hub + Vector2(float(p_z * std::cos(beta)), float(p_z * std::sin(beta))));
    }
    fill_ellipse(p_surface, ramp_colour(p_ramp, 3, p_alpha), p_centre, 0.28 * p_z, 0.28 * p_z, 1);
}

// Combines a short flash of eight rays with thrown stars that each live and fade on their own
// clock, then adds sparks from the same point as the flash.
void style_27_burst(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    const Vector2 flash = anchor + Vector2(0, -6);
    const bool short_rays = p_sdc.strike_interval >= 5;
    // Half a sine over 0.3 s, used as the alpha of the rays and core and for their length; from
    // 0.3 s on it is 0 and they are transparent.
    const double h = p_s < 0.3 ? std::sin(EFFECT_PI * p_s / 0.3) : 0;
    // The rays pulse between 0.4 and 1 of their full length. With r = 40 and long rays the full
    // length is 16 px, so they start at 6.4 px and peak at 0.15 s.
    const double m = (short_rays ? 6 : 0.15 * r + 10) * (0.6 * h + 0.4);
    for (int32_t k = 0; k < 8; ++k) {
        const double alpha = EFFECT_TAU * k / 8;
        draw_pixel_line(surface, ramp_colour(a, k % 2 == 0 ? 2 : 1, h), flash,
                        flash + Vector2(float(m * std::cos(alpha)), float(m * std::sin(alpha))));
    }
    fill_ellipse(surface, ramp_colour(a, 3, h), flash, 0.28 * m, 0.28 * m, 1);
    const int32_t stars = sat_i32((short_rays ? 5 : 8) * p_sdc.size_factor);
    for (int32_t j = 0; j < stars; ++j) {
        const double tau = p_s / (0.7 + 0.4 * effect_hash(p_sdc.seed, j, 0xCD885FA7u));
        if (!(tau <= 1)) continue;
        // The stars are spread evenly around the circle and then nudged by up to 0.3 radians for a
        // hash in 0 to 1. The division is reached only when there is at least one star.
        const double theta = EFFECT_TAU * j / stars + 0.3 * (2 * effect_hash(p_sdc.seed, j, 0x0AD5B16Au) - 1);
        // Eases the flight out: halfway through its life a star has covered 0.75 of its distance.
        const double p = 1 - (1 - tau) * (1 - tau);
        const double lift = 12 * std::sin(EFFECT_PI * tau);
        const double d = (0.6 + 1.2 * effect_hash(p_sdc.seed, j, 0x903B0DE4u)) * r * p;
        const Vector2 at =
            anchor + Vector2(float(std::cos(theta) * d), float(std::sin(theta) * d * 0.55 - lift));
        // The arm length swings between 1.5 and 3.5 px, and the 2 * j shifts the phase so that the
        // stars do not twinkle together.
        const double z = 2.5 + std::sin(2 * j + 22 * p_s);
        draw_twinkle(surface, j % 2 == 0 ? a : p_sdc.ramp_b, at, z, 4 * p_s, (1 - tau * tau) * p_fade);
    }
    draw_spark_burst(p_sdc, 16, p_sdc.ramp_b, 7, 2, flash, p_s, r, 2.4 * r, -EFFECT_PI / 2, EFFECT_PI, 40,
                     1.2, 0.9);
}

void style_27_ground(const StyleDrawContext &p_sdc, double p_s, double p_fade) {
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 0, 0.4 * p_fade), anchor, r,
                 GROUND_SQUASH * r, 0.45);
    draw_ring_wave(p_sdc, p_sdc.ramp_a->colours, anchor, p_s, 0.22, 0.2 * r, 1.35 * r, 2, p_fade, 2.2);
    const double rise = 1 - p_s / 0.2;
    // The spokes fade in over 0.2 s and then follow the fade: at 0.1 s, rise is 0.5 and the alpha
    // is 0.75 of its full 0.6.
    const double c = p_s > 0.2 ? 0.6 * p_fade : 0.6 * p_fade * (1 - rise * rise);
    for (int32_t j = 0; j < 5; ++j) {
        const double theta = EFFECT_TAU * j / 5 - EFFECT_PI / 2;
        draw_pixel_line(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 2, c), anchor,
                        ground_point(anchor, 1.1 * r, theta));
    }
}

// --- Style 35: a barbed spear ---------------------------------------------------------------------------

// A spear of p_samples spine pixels from p_origin along (c, d) over p_length, its barbs sweeping back on
// both sides, most near the middle: the inner half of each barb lit (colour 2), the outer shaded.
void draw_barbed_spear(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_origin,
                       float p_c, float p_d, double p_length, int32_t p_samples, double p_barbs,
                       double p_alpha) {
    const Color spine = ramp_colour(p_ramp, 3, p_alpha);
    // With p_samples at 0 or less the loop does not run, so the division by it below is never by
    // zero.
    for (int32_t n = 0; n < p_samples; ++n) {
        const double f = double(n) / p_samples;
        const Vector2 q = p_origin + Vector2(p_c, p_d) * float(p_length * f);
        const double v = 1.05 * f + 0.05;
        // The barb length follows a half sine along the spear, and past v = 1, where the sine
        // would be negative, it is set to 0. With 12 samples and p_barbs 2.7, n = 6 gives v =
        // 0.575 and 2.63, rounded to 3 pixels a side, while n = 11 gives v = 1.0125 and a bare
        // tip.
        const int32_t w = v < 0 || v > 1 ? 0 : sat_round_i32(p_barbs * std::sin(EFFECT_PI * v));
        const double alpha = (1 - 0.3 * f) * p_alpha;
        for (int32_t side = -1; w > 0 && side <= 1; side += 2) {
            for (int32_t k = 1; k <= w; ++k) {
                // Pixel k of a barb lies k steps to the side of the spine and k / 2 steps back.
                // For a spear pointing down, (0, 1), side 1 and k = 2 give an offset of 2 left and
                // 1 up. This holds only if (c, d) has unit length.
                const float sk = float(side * k), hk = 0.5f * float(k);
                // With w = 3 only k = 1 counts as the inner half; k = 2 and 3 are shaded.
                fill_pixel_block(p_surface, ramp_colour(p_ramp, 2 * k <= w ? 2 : 1, alpha),
                                 q.x - sk * p_d - hk * p_c, q.y + sk * p_c - hk * p_d, 1, 1);
            }
        }
        fill_pixel_block(p_surface, spine, q.x, q.y, 1, 1);
    }
}

// The head is the spear's upper end: the spear is drawn 12 px downwards from it and the trail goes
// up from it. It falls 170 px, so p_s must be at least -DROP_TIME for the pow.
void style_35_falling(const StyleDrawContext &p_sdc, double p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const Vector2 anchor = p_sdc.anchor;
    const double q = (p_s + DROP_TIME) / DROP_TIME;
    const Vector2 head(anchor.x, anchor.y - float(170 * (1 - std::pow(q, 1.4))));
    draw_barbed_spear(surface, p_sdc.ramp_a->colours, head, float(std::cos(EFFECT_PI / 2)), 1, 12, 12, 2.7,
                      1);
    for (int32_t i = 1; i <= 10; ++i) {
        const double x = head.x + 2 * (2 * effect_hash(p_sdc.seed, i, 0x0AD5B16Au) - 1);
        fill_pixel_block(surface, ramp_colour(p_sdc.ramp_a->colours, i < 4 ? 3 : 2, 0.8 * (1 - i / 11.0)), x,
                         head.y - 4 * i, 1, 1);
    }
}

// The flame's rise, hold and sink: up over 0.08 s, full to 0.3 s, down to nothing at 0.9 s.
double style_35_flame(double p_s) {
    if (p_s <= 0.08) return smoothstep_clamped(p_s / 0.08);
    if (p_s < 0.3) return 1;
    if (p_s <= 0.9) return 1 - smoothstep_clamped((p_s - 0.3) / (0.9 - 0.3));
    return 0;
}

// Draws the flame first, then a fan of spears thrown from a root just above the anchor, and the
// sparks last.
void style_35_blaze(const StyleDrawContext &p_sdc, double p_s, double p_g) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    draw_flame_tongue(surface, ramp_palette(a), anchor + Vector2(0, 2),
                      (8 * p_sdc.param + 13) * style_35_flame(p_s), 8, 8 * p_s, p_g, 0);
    const int32_t spikes = sat_i32(7 * p_sdc.size_factor);
    const double tau = p_s / 0.35;
    // The spears shoot out over 0.35 s, slowing as they go; at half that time they are at 0.75 of
    // their reach. The cap at 1 keeps the parabola from pulling them back in.
    const double p = tau <= 1 ? 1 - (1 - tau) * (1 - tau) : 1;
    const double y = p_s - 0.3;
    // From 0.3 s to 1.3 s the fan sinks by up to 16 px and loses half its alpha.
    const double sag = y < 0 ? 0 : smoothstep_clamped(y);
    const double drop = 16 * sag, alpha = (1 - 0.5 * sag) * p_g;
    const Vector2 root(anchor.x, anchor.y - 3);
    for (int32_t j = 0; j < spikes; ++j) {
        // Centres the fan on straight up with 0.5 radians between spears: with 7 spikes the
        // offsets run from -1.5 to 1.5 before the jitter.
        const double theta = (j - (spikes - 1) / 2.0) * 0.5 - EFFECT_PI / 2 +
                             0.12 * (2 * effect_hash(p_sdc.seed, j, 0x0AD5B16Au) - 1);
        const float dx0 =
            float(20 * std::cos(theta) * p * (0.8 + 0.4 * effect_hash(p_sdc.seed, j, 0xCD885FA7u)));
        const float dy0 = float(20 * std::sin(theta) * p + drop);
        const Vector2 dir = Vector2(root.x + dx0, root.y + dy0) - root;
        // The heading is taken from the direction with the sag already added, so the spears tilt
        // downwards as they sink instead of only sliding down.
        const float heading = std::atan2(dir.y, dir.x);
        const double length = 10 + 4 * effect_hash(p_sdc.seed, j, 0x903B0DE4u);
        draw_barbed_spear(surface, j % 3 == 0 ? p_sdc.ramp_b : a, root + dir * 0.2f, std::cos(heading),
                          std::sin(heading), length, std::max(3, int32_t(length)), 1.8, alpha);
    }
    draw_spark_burst(p_sdc, 10, p_sdc.ramp_b, 5, 2, anchor + Vector2(0, -4), p_s, 1.6 * p_sdc.radius,
                     3.4 * p_sdc.radius, -EFFECT_PI / 2, 0.8, 120, 1.0, 0.95);
}

// --- Style 15: a fireball -------------------------------------------------------------------------------

void style_15_falling(const StyleDrawContext &p_sdc, double p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const double q = (p_s + DROP_TIME) / DROP_TIME;
    // The share of the way still to go; the ball comes in a straight line from 60 px right and 190
    // px above the anchor. As with the other falling objects, p_s must not be below -DROP_TIME.
    const double rest = 1 - std::pow(q, 1.4);
    const Vector2 ball = p_sdc.anchor + Vector2(float(60 * rest), float(-190 * rest));
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 2, 0.95), ball, 5, 5, 1);
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_a->colours, 3, 1), ball, 2.6, 2.6, 1);
    for (int32_t i = 1; i <= 14; ++i) {
        const double x = double(ball.x) + 2.2 * i + 1.5 * (2 * effect_hash(p_sdc.seed, i, 0xCD885FA7u) - 1);
        fill_pixel_block(surface, ramp_colour(p_sdc.ramp_b, i < 6 ? 2 : 1, 0.85 * (1 - i / 15.0)), x,
                         double(ball.y) + 6.2 * i, 2, 2);
    }
}

// The flames' rise, hold and sink: up over 0.1 s, full to 0.4 s, down to nothing at 1.2 s.
double style_15_flame(double p_s) {
    if (p_s <= 0.1) return smoothstep_clamped(p_s / 0.1);
    if (p_s < 0.4) return 1;
    if (p_s <= 1.2) return 1 - smoothstep_clamped((p_s - 0.4) / (1.2 - 0.4));
    return 0;
}

void style_15_blaze(const StyleDrawContext &p_sdc, double p_s, double p_g) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    const EffectPalette flames = ramp_palette(p_sdc.ramp_b);
    // The flame height scales with the radius, 40 being the size at which the factor is 1: with
    // param 1 and r = 40 the main tongue is 48 px at its fullest.
    const double h = (28 * p_sdc.param + 20) * style_15_flame(p_s) * r / 40;
    draw_flame_tongue(surface, flames, anchor + Vector2(0, 2), h, 0.45 * r, 9 * p_s, p_g, 0);
    // The side tongues run at other rates and from other starting points than the main one, so the
    // three do not flicker in step.
    draw_flame_tongue(surface, flames, anchor + Vector2(float(0.4 * r), 4), 0.5 * h, 0.25 * r, 8 * p_s + 1,
                      p_g, 0);
    draw_flame_tongue(surface, flames, anchor + Vector2(float(-0.4 * r), 4), 0.55 * h, 0.25 * r, 7 * p_s + 3,
                      p_g, 0);
    const Vector2 origin = anchor + Vector2(0, -4);
    draw_spark_burst(p_sdc, sat_i32(26 * p_sdc.size_factor), p_sdc.ramp_b, 2, 2, origin, p_s, 1.8 * r, 4 * r,
                     -EFFECT_PI / 2, 0.9, 260, 1.1, 1);
    draw_spark_burst(p_sdc, sat_i32(14 * p_sdc.size_factor), p_sdc.ramp_a->colours, 12, 2, origin, p_s, r,
                     2.4 * r, -EFFECT_PI / 2, EFFECT_PI, 90, 0.8, 0.9);
    for (int32_t j = 0; j < 7; ++j) {
        // The puffs start 0.07 s apart from 0.2 s on, and the factor 0.5 gives each a life of 2 s.
        // The last, j = 6, starts at 0.62 s and ends at 2.62 s, inside the 2.8 s this style draws
        // for.
        const double age = (p_s - 0.2 - 0.07 * j) * 0.5;
        if (!(age > 0 && age < 1)) continue;
        const double wobble = std::sin(4 * age + j);
        const double psi = EFFECT_TAU * effect_hash(p_sdc.seed, j, 0xCD885FA7u);
        const double d = 0.8 * r * effect_hash(p_sdc.seed, j, 0x0AD5B16Au);
        // Each puff stays over its own random spot on the ground, rising 26 px over its life and
        // swaying up to 3 px sideways.
        const Vector2 centre = ground_point(anchor, d, psi) + Vector2(float(3 * wobble), float(-26 * age));
        draw_smoke_puff(surface, p_sdc.ramp_a->colours, centre, 8 * age + 4, age, 0.55 * p_g);
    }
}

void style_15_ground(const StyleDrawContext &p_sdc, double p_s, double p_g, double p_heat) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 0, 0.5 * p_g), anchor, 1.15 * r, GROUND_SQUASH * 1.15 * r,
                 0.5);
    // The hot patch cools in two ways: its ramp entry steps from 2 to 1 once the heat is down to
    // 0.5, at 0.8 s, while its alpha sinks smoothly from 0.9 to 0.36 before the fade.
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, p_heat > 0.5 ? 2 : 1, (0.4 + 0.6 * p_heat) * 0.9 * p_g),
                 anchor, 0.8 * r, GROUND_SQUASH * 0.8 * r, 0.7);
    draw_ring_wave(p_sdc, p_sdc.ramp_b, anchor, p_s, 0.28, 0.2 * r, 1.7 * r, 5, p_g, 2.2);
    CrackShape crack;
    crack.start = anchor;
    crack.length = 1.3 * r;
    // The same easing as the cracks of style 21: about 0.67 of the length at 0.15 s, with the min
    // keeping the base of pow from going negative.
    crack.growth = 1 - std::pow(1 - std::min(p_s / 0.3, 1.0), 1.6);
    // The core changes once the heat is down to 0.4, about 0.9 s after the strike.
    crack.core = crack_core(p_heat > 0.4 ? 1 : 0);
    for (int32_t i = 0; i < 8; ++i) {
        // Only the angle changes between the eight cracks; start, length, growth and core are
        // shared, so they must be set before the loop.
        crack.angle = EFFECT_TAU * i / 8 + 0.1;
        draw_crack(p_sdc, i, p_sdc.ramp_b, crack, p_g);
    }
}

} // namespace

// The strike age is negative while charging, when the fade is 1, and the style stops drawing at
// 1.7 + 0.9 = 2.6 s.
void paint_style_21(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    const double fade = hold_fade(s, 1.7, 0.9);
    if (!(fade > 0)) return;
    const double r = p_sdc.radius;
    switch (p_sdc.layer) {
    case EFFECT_LAYER_GROUND:
        style_21_ground(p_sdc, s, fade);
        break;
    case EFFECT_LAYER_TOP:
        style_21_top(p_sdc, s, fade);
        break;
    case EFFECT_LAYER_GLOW:
        // Both flashes are 0 before the strike, so leaving here only spares two transparent
        // ellipses.
        if (s < 0) break;
        // A strong flash of 0.26 s above the ground lies over the start of a weak one that lights
        // the ground for a full second.
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 3, flash_alpha(s, 0.26, 0.7)),
                     p_sdc.anchor + Vector2(0, -6), r, 0.7 * r, 0.7);
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, flash_alpha(s, 1, 0.2)),
                     p_sdc.anchor, 1.4 * r, GROUND_SQUASH * 1.4 * r, 0.3);
        break;
    default:
        break;
    }
}

void paint_style_8(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    const double fade = hold_fade(t, 0.9, 0.7000000000000001);
    if (!(fade > 0)) return;
    const double r = p_sdc.radius;
    // Before the strike the ground layer shows the sigil and the top layer the falling crystal;
    // the return keeps the glow and the burst from drawing early.
    if (t < 0) {
        if (p_sdc.layer == EFFECT_LAYER_GROUND) draw_rune_sigil(p_sdc, p_sdc.ramp_a->colours, 4, r);
        if (p_sdc.layer == EFFECT_LAYER_TOP && t >= -DROP_TIME) style_8_falling(p_sdc, t);
        return;
    }
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_8_ground(p_sdc, t, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_8_top(p_sdc, t, fade);
    } else {
        const Vector2 flash = p_sdc.anchor + Vector2(0, -6);
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 3, flash_alpha(t, 0.2, 0.55)), flash, 0.8 * r,
                     0.55 * r, 0.6);
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, flash_alpha(t, 0.9, 0.2)),
                     p_sdc.anchor, 1.2 * r, GROUND_SQUASH * 1.2 * r, 0.3);
    }
}

// The star draws until 1.8 s after the strike. Each branch on the sign of s chooses between the
// charge or fall and the burst, so s = 0 already counts as the strike.
void paint_style_27(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    const double fade = hold_fade(s, 1, 0.8);
    if (!(fade > 0)) return;
    const double r = p_sdc.radius;
    switch (p_sdc.layer) {
    case EFFECT_LAYER_GROUND:
        if (s < 0) {
            draw_rune_sigil(p_sdc, p_sdc.ramp_a->colours, 6, r);
        } else {
            style_27_ground(p_sdc, s, fade);
        }
        break;
    case EFFECT_LAYER_TOP:
        if (s >= 0) {
            style_27_burst(p_sdc, s, fade);
        } else if (s >= -DROP_TIME) {
            style_27_falling(p_sdc, s);
        }
        break;
    case EFFECT_LAYER_GLOW:
        if (s < 0) break;
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 3, flash_alpha(s, 0.22, 0.65)),
                     p_sdc.anchor + Vector2(0, -6), 0.8 * r, 0.6 * r, 0.6);
        break;
    default:
        break;
    }
}

// Draws until 2 s after the strike, with g as the common fade for the ground and the blaze.
void paint_style_35(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    const double g = hold_fade(s, 1.2, 0.8);
    if (!(g > 0)) return;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    switch (p_sdc.layer) {
    case EFFECT_LAYER_GROUND:
        if (s < 0) {
            draw_rune_sigil(p_sdc, p_sdc.ramp_a->colours, 7, r);
            break;
        }
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 0, 0.5 * g), anchor, r,
                     GROUND_SQUASH * r, 0.5);
        draw_ring_wave(p_sdc, p_sdc.ramp_a->colours, anchor, s, 0.22, 0.2 * r, 1.4 * r, 3, g, 2.2);
        {
            // The cracks reach full length in 0.25 s, easing out: at 0.125 s the remainder is 0.5
            // and 0.75 is shown. The braces confine this variable, since C++ forbids later case
            // labels from jumping past its initialisation.
            const double grow = 1 - std::min(4 * s, 1.0);
            draw_ground_cracks(p_sdc, 4, 0.5, 0, 0, 1.2 * r, 1 - grow * grow, g, 2);
        }
        break;
    case EFFECT_LAYER_TOP:
        if (s >= 0) {
            style_35_blaze(p_sdc, s, g);
        } else if (s >= -DROP_TIME) {
            style_35_falling(p_sdc, s);
        }
        break;
    case EFFECT_LAYER_GLOW:
        if (s < 0) break;
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, flash_alpha(s, 0.26, 0.55)),
                     anchor + Vector2(0, -6), 0.9 * r, 0.7 * r, 0.6);
        break;
    default:
        break;
    }
}

void paint_style_15(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    const double g = hold_fade(s, 1.8, 2.8 - 1.8);
    if (!(g > 0)) return;
    const double r = p_sdc.radius;
    // The heat falls from 1 at the strike to 0.5 at 0.8 s and 0 at 1.6 s, before the fade begins
    // at 1.8 s. It drives the hot patch, the crack cores and the lingering glow, so they cool
    // together.
    const double heat = s <= 1.6 ? 1 - smoothstep_clamped(s / 1.6) : 0;
    switch (p_sdc.layer) {
    case EFFECT_LAYER_GROUND:
        if (s < 0) {
            draw_rune_sigil(p_sdc, p_sdc.ramp_a->colours, 1, r);
        } else {
            style_15_ground(p_sdc, s, g, heat);
        }
        break;
    case EFFECT_LAYER_TOP:
        if (s >= 0) {
            style_15_blaze(p_sdc, s, g);
        } else if (s >= -DROP_TIME) {
            style_15_falling(p_sdc, s);
        }
        break;
    case EFFECT_LAYER_GLOW:
        if (s < 0) break;
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 3, flash_alpha(s, 0.3, 0.6)),
                     p_sdc.anchor + Vector2(0, -8), 1.1 * r, 0.9 * r, 0.6);
        // This glow follows the heat rather than a flash: 0.22 at the strike, 0.11 at 0.8 s and
        // gone by 1.6 s.
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 2, 0.22 * heat), p_sdc.anchor, 1.6 * r,
                     GROUND_SQUASH * 1.6 * r, 0.3);
        break;
    default:
        break;
    }
}

} // namespace oskel
