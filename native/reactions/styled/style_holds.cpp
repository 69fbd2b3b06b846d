// Set D's held figures, shown for the hold time H (the record's spread, in seconds) from the start and
// faded out after it: the shell of style 7, the sprite swarm of style 24 and the burning columns of
// style 28. Drawn from the elapsed time; 0 ground, 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/barbed_spine.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Pixels above the anchor, subtracted because y grows downward; the centre height of the shell and
// of the swarm.
constexpr float HOVER = 12;

// Fading in over p_fade_in seconds and out over p_fade_out seconds after the hold.
double hold_alpha(const StyleDrawContext &p_sdc, double p_fade_in, double p_fade_out) {
    const double t = p_sdc.elapsed;
    // The two fades multiply, so a hold shorter than the fade-in never reaches full alpha. With a
    // hold of 3 s and a 0.5 s fade-out, alpha is 0.5 at 3.25 s and 0 from 3.5 s.
    return smoothstep_clamped(t / p_fade_in) * (1 - smoothstep_clamped((t - p_sdc.spread) / p_fade_out));
}

// Style 7: the shell over the anchor, flickering for its last half second before the hold ends and
// breaking into six barbed shards 0.4 s before.
struct Shell {
    const StyleDrawContext &sdc;
    // The flicker is kept apart from alpha so that each part can choose: the ground shade uses
    // alpha alone, and the shards, ring wave and opening flash use neither.
    double alpha, flicker;
    Vector2 centre;
};

void shell_ground(const Shell &p_s) {
    const StyleDrawContext &sdc = p_s.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double r = sdc.radius, t = sdc.elapsed;
    draw_rune_circle(sdc, 8, a, 3, sdc.anchor, 0.95 * r, t, 0.8 * p_s.alpha * p_s.flicker, 1);
    fill_ellipse(*sdc.surface, ramp_colour(a, 0, 0.25 * p_s.alpha), sdc.anchor, 0.8 * r,
                 GROUND_SQUASH * 0.8 * r, 0.35);
    // Timed from the start of the hold and drawn at full strength, so the shell's slow fade-in
    // does not dim the opening wave.
    draw_ring_wave(sdc, a, sdc.anchor, t, 0.35, 0.2 * r, 1.5 * r, 3, 1, 2.2);
}

void shell_shards(const Shell &p_s) {
    const StyleDrawContext &sdc = p_s.sdc;
    // Runs 0 to 1 over 0.9 s, which ends 0.5 s after the hold, exactly when the shell's alpha
    // reaches zero. For a hold of 3 s the shards live from 2.6 to 3.5 s. shell_top calls this once
    // that start has passed, so tau is positive here.
    const double tau = (sdc.elapsed - (sdc.spread - 0.4)) / 0.9;
    if (!(tau <= 1)) return;
    const double fade = 1 - tau, r = sdc.radius;
    // The shards start just inside the shell's outline and fly to 1.7 radii both ways, sinking 8
    // px on the way.
    const double reach_x = 0.8 + 0.9 * tau, reach_y = 0.9 + 0.8 * tau;
    for (int32_t i = 0; i < 6; ++i) {
        const double theta = EFFECT_TAU * i / 6;
        const Vector2 start(float(sdc.anchor.x + std::cos(theta) * r * reach_x),
                            float(p_s.centre.y + std::sin(theta) * r * reach_y + 8 * tau));
        // Each shard begins pointing outward and turns by 2 radians over its life.
        const double psi = theta + 2 * tau;
        const Vector2 dir(float(std::cos(psi)), float(std::sin(psi)));
        const Vector2 side(-dir.y, dir.x);
        for (int32_t j = 0; j < 7; ++j) {
            const double u = j / 7.0;
            draw_barbed_point(*sdc.surface, sdc.ramp_a->colours, start + float(j) * dir, side, dir,
                              barb_count(1.8, 1.05 * u + 0.05), (1 - 0.3 * u) * fade, fade);
        }
    }
}

void shell_top(const Shell &p_s) {
    const StyleDrawContext &sdc = p_s.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const double r = sdc.radius, t = sdc.elapsed, af = p_s.alpha * p_s.flicker;
    // The halo floats 34 px above the anchor and bobs by 1 px.
    const Vector2 halo(sdc.anchor.x, float(sdc.anchor.y - 34 + std::sin(2.5 * t)));
    draw_ellipse_ring(surface, ramp_colour(a, 3, af), halo, 8, 3, 1, 1);
    draw_ellipse_ring(surface, ramp_colour(a, 1, 0.7 * af), halo, 9, 3.6, 1, 0.6);
    draw_ellipse_ring(surface, ramp_colour(a, 2, 0.6 * af), p_s.centre, r, 1.15 * r, 1, 0.7);
    // Two bright arcs run round the outline on opposite sides, a turn taking about 2.1 s. This one
    // spans 1.1 radians, the ramp B one 0.7.
    draw_arc_ring_dithered(surface, ramp_colour(a, 3, 0.95 * af), p_s.centre, r, 1.15 * r, 2, 1, 3 * t,
                           3 * t + 1.1);
    draw_arc_ring_dithered(surface, ramp_colour(sdc.ramp_b, 3, 0.8 * af), p_s.centre, r, 1.15 * r, 2, 1,
                           3 * t + EFFECT_PI, 3 * t + EFFECT_PI + 0.7);
    // Motes slide down the shell on fixed meridians, once every 2 s.
    for (int32_t i = 0; i < 6; ++i) {
        // The hash gives each mote its own starting height; the fraction then carries it from top
        // (0) to bottom (1) and wraps back to the top.
        const double q = frac(effect_hash(sdc.seed, i, 0x0AD5B16Au) + 0.5 * t);
        const double meridian = std::cos(EFFECT_TAU * effect_hash(sdc.seed, i, 0xCD885FA7u));
        // Height mapped to -1 .. 1, so the square root is the shell's half width there: none at
        // the top, full at the middle, 0.866 at q = 0.25. Since q stays in 0 .. 1 the root never
        // sees a negative number.
        const double across = (2 * q - 1);
        fill_block_at(surface, a[3], 0.9 * af, sdc.anchor.x + meridian * r * std::sqrt(1 - across * across),
                      p_s.centre.y - 1.15 * r + 2.3 * r * q);
    }
    if (t > sdc.spread - 0.4) shell_shards(p_s);
}

void shell_glow(const Shell &p_s) {
    const StyleDrawContext &sdc = p_s.sdc;
    const EffectSurface &surface = *sdc.surface;
    const double r = sdc.radius, t = sdc.elapsed;
    fill_ellipse(surface, ramp_colour(sdc.ramp_a->colours, 2, 0.12 * p_s.alpha * p_s.flicker), p_s.centre,
                 1.05 * r, 1.2 * r, 0.3);
    // The wide, faint glow above lasts the whole hold; the flash below is a half sine wave peaking
    // at 0.15 s.
    if (!(t > 0 && t < 0.3)) return;
    // The opening flash, narrower than the shell.
    fill_ellipse_dithered(surface, ramp_colour(sdc.ramp_b, 3, 0.3 * std::sin(EFFECT_PI * t / 0.3)),
                          p_s.centre, 0.5 * r, 0.6 * r, 10);
}

// Style 24: seven winged sprites circling the anchor, bursting into sparks as the hold ends.
void swarm_ground(const StyleDrawContext &p_sdc, double p_alpha) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius, t = p_sdc.elapsed;
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_a->colours, 0, 0.3 * p_alpha), p_sdc.anchor, r,
                 GROUND_SQUASH * r, 0.35);
    const Color arc = ramp_colour(p_sdc.ramp_b, 2, 0.45 * p_alpha);
    // Three arcs at 0.55, 0.8 and 1.05 radii, each 2.5 radians long.
    for (int32_t k = 0; k < 3; ++k) {
        // The middle arc turns against the other two.
        const double rk = (0.55 + 0.25 * k) * r, from = k == 1 ? t : -t;
        draw_arc_ring_dithered(surface, arc, p_sdc.anchor, rk, GROUND_SQUASH * rk, 1, 0.5, from, from + 2.5);
    }
    draw_ring_wave(p_sdc, p_sdc.ramp_a->colours, p_sdc.anchor, t, 0.4, 0.2 * r, 1.6 * r, 2, 1, 2.2);
}

constexpr int32_t SPRITES = 7;
// One salt per sparkle of a sprite, indexed by k in swarm_top, so the array must stay as long as
// that loop.
constexpr uint32_t SPARKLE_SALTS[3] = {0x0AD5B16Au, 0xCD885FA7u, 0x903B0DE4u};

void swarm_top(const StyleDrawContext &p_sdc, double p_alpha) {
    const EffectSurface &surface = *p_sdc.surface;
    const double r = p_sdc.radius, t = p_sdc.elapsed;
    const Vector2 anchor = p_sdc.anchor;
    for (int32_t j = 0; j < SPRITES; ++j) {
        // Sprites circle at 1.4, 1.55 or 1.7 radians a second by index, so their even starting
        // spacing loosens with time. The distance on the next line breathes between 0.55 and 1.25
        // radii.
        const double angle = (1.4 + 0.15 * (j % 3)) * t + EFFECT_TAU * j / SPRITES;
        const double rj = (0.9 + 0.35 * std::sin(j + 1.3 * t)) * r;
        const float x = float(anchor.x + rj * std::cos(angle));
        const float y = float(anchor.y - HOVER + 0.6 * rj * std::sin(angle) + 4 * std::sin(j + 2 * t));
        // A sprite just in front of the anchor would hide the figure standing there.
        if (std::sin(angle) > 0.5 && std::abs(x - anchor.x) < 8) continue;
        const Color *c = j % 2 == 0 ? p_sdc.ramp_a->colours : p_sdc.ramp_b;
        // Wing beat between 0.35 and 1. The floor keeps the wings from closing completely.
        const double beat = 0.35 + 0.65 * std::abs(std::sin(20 * t + 2 * j));
        fill_block_at(surface, c[0], p_alpha, x, y - 2, 1, 5);
        constexpr double BAR_SCALES[4] = {3.5, 3, 2.5, 2};
        for (int32_t s = -1; s <= 1; s += 2) {
            for (int32_t b = 0; b < 4; ++b) {
                // Half height of a wing bar in whole pixels, tallest next to the body. The
                // innermost goes from 1 at the slowest beat value (3.5 * 0.35 = 1.225) to 4 at
                // full beat, a bar of 4 to 10 px.
                const double h = std::round(BAR_SCALES[b] * beat);
                fill_rect_floored(surface, ramp_colour(c, b < 2 ? 2 : 1, 0.95 * p_alpha), x + (b + 1) * s,
                                  y - (h + 1), 1, 2 * h + 2);
            }
            fill_block_at(surface, c[3], p_alpha, x + 2 * s, y - 1);
        }
        for (int32_t k = 0; k < 3; ++k) {
            // No time enters the hash, so the sparkles hang at fixed offsets below the sprite and
            // travel with it, each fainter than the one above.
            const double u = effect_hash(p_sdc.seed, j, SPARKLE_SALTS[k]);
            fill_block_at(surface, p_sdc.ramp_b[3], (0.75 - 0.25 * k) * 0.7 * p_alpha, x + 3 * (2 * u - 1),
                          y + 3 + 3 * k);
        }
    }
    // Age of the final burst, which starts 0.3 s before the hold ends. It is not scaled by
    // p_alpha, so the sparks do not dim with the swarm.
    const double burst = t - (p_sdc.spread - 0.3);
    if (burst > 0)
        draw_spark_burst(p_sdc, 14, p_sdc.ramp_b, 5, 2, Vector2(anchor.x, anchor.y - HOVER), burst, 40, 110,
                         0, EFFECT_PI, 20, 0.7, 0.9);
}

// Style 28: five candle-like columns in a turning ring, burning down by a third over the hold.
void columns_ground(const StyleDrawContext &p_sdc, double p_alpha) {
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, t = p_sdc.elapsed;
    // The circle turns at 0.7 radians a second, slower than the columns' 1.2, so the columns move
    // over the runes.
    draw_rune_circle(p_sdc, 10, a, 2, p_sdc.anchor, 1.15 * r, 0.7 * t, 0.55 * p_alpha, 1);
    fill_ellipse(*p_sdc.surface, ramp_colour(a, 1, 0.15 * p_alpha), p_sdc.anchor, 1.1 * r,
                 GROUND_SQUASH * 1.1 * r, 0.3);
    draw_ring_wave(p_sdc, a, p_sdc.anchor, t, 0.4, 0.2 * r, 1.6 * r, 3, 1, 2.2);
}

constexpr int32_t COLUMNS = 5;

// How far the columns have burnt down: 0.35 at the hold's end; a hold of 0 is over at once.
double burn_down(const StyleDrawContext &p_sdc) {
    // The separate case avoids dividing by zero. For a hold of 4 s, at 2 s the result is 0.175 and
    // the columns stand at 82.5 percent of their height.
    return p_sdc.spread == 0 ? 0.35 : 0.35 * clamp_unit(p_sdc.elapsed / p_sdc.spread);
}

void columns_top(const StyleDrawContext &p_sdc, double p_alpha) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours, *b = p_sdc.ramp_b;
    // The flames take their colours from ramp A, while the columns and drips below use ramp B.
    const EffectPalette flame = ramp_palette(a);
    const double r = p_sdc.radius, t = p_sdc.elapsed, burnt = burn_down(p_sdc);
    const Vector2 anchor = p_sdc.anchor;
    for (int32_t i = 0; i < COLUMNS; ++i) {
        const double theta = EFFECT_TAU * i / COLUMNS + 1.2 * t;
        const float x = float(anchor.x + r * std::cos(theta));
        const float y = float(anchor.y + GROUND_SQUASH * r * std::sin(theta));
        // Leaves out a column passing in front of the anchor, as swarm_top does with its sprites;
        // a positive sine is the near, lower side of the ring.
        if (std::sin(theta) > 0.6 && std::abs(x - anchor.x) < 10) continue;
        // Each column rises over 0.3 s, 0.06 s after the one before.
        const double h = (i % 2 == 0 ? 11 : 14) * ease_out(t - 0.06 * i, 0.3, 2) * (1 - burnt);
        // The foot stays on the ring and the top comes down. The flame sits on this point, so it
        // sinks with the column.
        const double top = y - h;
        if (p_alpha > MIN_VISIBLE_ALPHA) {
            // The 3 px body goes first; the light left edge and dark right edge are then painted
            // over it.
            fill_rect_floored(surface, ramp_colour(b, 2, p_alpha), x - 1, top, 3, h);
            fill_rect_floored(surface, ramp_colour(b, 3, p_alpha), x - 1, top, 1, h);
            fill_rect_floored(surface, ramp_colour(b, 1, p_alpha), x + 1, top, 1, h);
        }
        draw_flame_tongue(surface, flame, Vector2(x, float(top)), 7, 3, 6 * t + 1.3 * i, p_alpha, 0);
        // Two drips per column, half a cycle apart, each taking about 3.3 s to slide 8 px down the
        // right edge. They fade as they go and are fully transparent at the bottom, which hides
        // the jump back to the top.
        const double u = 0.37 * i + 0.3 * t;
        for (double f : {frac(u), frac(u + 0.5)})
            fill_block_at(surface, b[2], (1 - f) * 0.8 * p_alpha, x + 1, y - 8 * (1 - burnt) + 8 * f);
    }
}

} // namespace

void paint_style_7(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.elapsed;
    // The flicker is steady at 1 until 0.5 s before the hold ends, then swings between 0 and 1
    // almost five times a second, on through the fade-out.
    const Shell shell{p_sdc, hold_alpha(p_sdc, 0.25, 0.5),
                      t <= p_sdc.spread - 0.5 ? 1 : 0.5 + 0.5 * std::sin(30 * t),
                      Vector2(p_sdc.anchor.x, p_sdc.anchor.y - HOVER)};
    // Ends all layers together, including the parts that do not use alpha themselves.
    if (!(shell.alpha > 0.01)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        shell_ground(shell);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        shell_top(shell);
    else
        shell_glow(shell);
}

void paint_style_24(const StyleDrawContext &p_sdc) {
    // In over 0.3 s, out over 0.5 s: a hold of 2 s is gone by 2.5 s.
    const double alpha = hold_alpha(p_sdc, 0.3, 0.5);
    if (!(alpha > 0.01)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        swarm_ground(p_sdc, alpha);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        swarm_top(p_sdc, alpha);
    else
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, 0.12 * alpha),
                     Vector2(p_sdc.anchor.x, p_sdc.anchor.y - HOVER), 1.1 * p_sdc.radius, 0.8 * p_sdc.radius,
                     0.3);
}

void paint_style_28(const StyleDrawContext &p_sdc) {
    // The longest fades of the three figures, 0.35 s in and 0.6 s out. The columns have stopped
    // shrinking by the time the fade-out starts, and their glow pulses between 40 and 100 percent
    // of its strength.
    const double alpha = hold_alpha(p_sdc, 0.35, 0.6);
    if (!(alpha > 0.01)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        columns_ground(p_sdc, alpha);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        columns_top(p_sdc, alpha);
    else
        fill_ellipse(
            *p_sdc.surface,
            ramp_colour(p_sdc.ramp_a->colours, 2, 0.18 * alpha * (0.7 + 0.3 * std::sin(7 * p_sdc.elapsed))),
            Vector2(p_sdc.anchor.x, p_sdc.anchor.y - 6), 1.2 * p_sdc.radius, 0.9 * p_sdc.radius, 0.3);
}

} // namespace oskel
