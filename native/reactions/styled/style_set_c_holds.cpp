// Style set C's held ground circles: a rune circle with standing flames (16), a bubbling pool (36), a
// vortex (39) and an eye (40). Each fades in over 0.35 s, holds until its spread and fades out over 0.7 s;
// any layer other than the ground and the top draws its glow.

#include "reactions/styled/style_set_c.hpp"

#include "core/pixel_round.hpp"
#include "core/saturate.hpp"
#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Below this fade a hold style draws nothing at all.
constexpr double HOLD_MIN_FADE = 0.01;

// --- Style 16: a rune circle ----------------------------------------------------------------------------

void style_16_ground(const StyleDrawContext &p_sdc, double p_e, double p_fade, double p_pulse) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    // Painted back to front: the dark disc, then the lit centre, whose alpha breathes between 0.14
    // and 0.22 of the fade with the pulse, then the rim. With the disc later it would tint the
    // other two.
    fill_ellipse(surface, ramp_colour(a, 0, 0.42 * p_fade), anchor, r, GROUND_SQUASH * r, 0.5);
    const double lit = 0.62 * r;
    fill_ellipse(surface, ramp_colour(a, 1, (0.14 + 0.08 * p_pulse) * p_fade), anchor, lit,
                 GROUND_SQUASH * lit, 0.4);
    draw_ellipse_ring(surface, ramp_colour(a, 1, 0.95 * p_fade), anchor, r, GROUND_SQUASH * r, 2, 1);
    const double r1 = 0.78 * r;
    const double inner = 0.85 * p_fade;
    // A small circle has no room for the inner rings and runes: r = 5 gives r1 = 3.9 and skips
    // them, r = 6 gives 4.68 and draws them. The rim above and the wave below are drawn either
    // way.
    if (r1 >= 4 && inner > HOLD_MIN_FADE) {
        draw_ellipse_ring(surface, ramp_colour(a, 1, 0.9 * inner), anchor, r1, GROUND_SQUASH * r1, 1, 0.85);
        draw_ellipse_ring(surface, ramp_colour(a, 2, 0.7 * inner), anchor, 0.84 * r1,
                          GROUND_SQUASH * 0.84 * r1, 1, 0.6);
        // The runes alone, without a centre pixel.
        const Color ink = ramp_colour(a, 2, inner), none = ramp_colour(a, 3, 0);
        // Twelve runes stand 30 degrees apart and turn by half a radian per second, about 12.6 s
        // for a full turn. The mask keeps the glyph index in 0 to 7: i = 0 takes glyph 2, i = 6
        // wraps to glyph 0, and glyphs 2 to 5 appear twice.
        for (int32_t i = 0; i < 12; ++i) {
            const Vector2 p = pixel_round(ground_point(anchor, 0.92 * r1, EFFECT_TAU * i / 12 - 0.5 * p_e));
            stamp_rune(surface, (i + 2) & 7, sat_round_i64(p.x), sat_round_i64(p.y), ink, none);
        }
    }
    draw_ring_wave(p_sdc, a, anchor, p_e, 0.45, 0.1 * r, 1.05 * r, 5, 1, 2);
}

// Eight flames stand on the rim and embers rise from the area inside it. The flames come up one
// after the other from their index, while the embers loop on a phase taken from the seed and the
// elapsed time, so no state is kept between frames.
void style_16_top(const StyleDrawContext &p_sdc, double p_e, double p_fade, double p_pulse) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Color *b = p_sdc.ramp_b;
    const EffectPalette flames = ramp_palette(a);
    for (int32_t i = 0; i < 8; ++i) {
        const double angle = (i + 0.5) * EFFECT_PI / 4;
        const Vector2 p = ground_point(p_sdc.anchor, 0.98 * p_sdc.radius, angle);
        // Flame i starts 0.04 * i seconds in and needs 0.3 s, so the last one, i = 7, stands at
        // 0.58 s. Since g also carries the fade, the bases sink back and the flames shrink while
        // the style fades out.
        const double g = smoothstep_clamped((p_e - 0.04 * i) / 0.3) * p_fade;
        fill_pixel_block(surface, ramp_colour(b, 0, g), p.x - 2, p.y - 3 * g, 5, 3);
        fill_pixel_block(surface, ramp_colour(b, 1, g), p.x - 1, p.y - 4 * g, 3, 1);
        // The four flames on the near half (sine 0.38 or 0.92) reach 8 px at most, so they cover
        // less of what stands in the circle. The far four reach 14 to 19 px with the pulse.
        const double h = std::sin(angle) > 0.3 ? 8 * g : (14 + 5 * p_pulse) * g;
        draw_flame_tongue(surface, flames, Vector2(p.x, p.y - 3), h, 6, 7 * p_e + 1.7 * i, p_fade, 0);
    }
    const int32_t embers = sat_i32(22 * p_sdc.size_factor);
    for (int32_t i = 0; i < embers; ++i) {
        // An ember's phase runs from 0 to 1 in 2 s, from a start given by its hash. Its alpha
        // falls to zero as the phase nears 1, which hides the jump from 36 px up back to the
        // ground.
        const double ph = frac(effect_hash(p_sdc.seed, i, 0x0AD5B16Au) + 0.5 * p_e);
        // The square root spreads the embers evenly over the area; a plain hash would crowd them
        // at the centre. A hash of 0.25 lands at half the reach, inside which lies a quarter of
        // the disc.
        const double d = 0.95 * p_sdc.radius * std::sqrt(effect_hash(p_sdc.seed, i, 0xCD885FA7u));
        const Vector2 p0 =
            ground_point(p_sdc.anchor, d, EFFECT_TAU * effect_hash(p_sdc.seed, i, 0x903B0DE4u));
        const float x = p0.x + float(3 * std::sin(7 * ph + i)), y = p0.y - float(36 * ph);
        const Color *ramp = i % 3 == 0 ? b : a;
        const double alpha = (1 - ph) * 0.9 * p_fade;
        fill_pixel_block(surface, ramp_colour(ramp, ph < 0.4 ? 3 : 2, alpha), x, y, 1, 1);
        fill_pixel_block(surface, ramp_colour(ramp, 1, 0.6 * alpha), x, y + 1, 1, 1);
    }
}

// --- Style 36: a bubbling pool --------------------------------------------------------------------------

void style_36_ground(const StyleDrawContext &p_sdc, double p_e, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    // Three nested ellipses give the pool its depth. The second is shifted left and spans -0.9 r
    // to 0.7 r, the third is shifted right and spans -0.25 r to 0.55 r, so sideways each stays
    // within the one before it.
    fill_ellipse(surface, ramp_colour(a, 0, 0.6 * p_fade), anchor, 1.05 * r, GROUND_SQUASH * 1.05 * r, 0.8);
    fill_ellipse(surface, ramp_colour(a, 1, 0.75 * p_fade), Vector2(anchor.x - float(0.1 * r), anchor.y),
                 0.8 * r, GROUND_SQUASH * 0.8 * r, 0.8);
    fill_ellipse(surface, ramp_colour(a, 2, 0.5 * p_fade), Vector2(anchor.x + float(0.15 * r), anchor.y - 1),
                 0.4 * r, GROUND_SQUASH * 0.4 * r, 0.5);
    draw_ring_wave(p_sdc, a, anchor, p_e, 0.3, 0.2 * r, 1.3 * r, 2, 1, 2.2);
}

// Bubbles, circling motes and rising puffs are separate loops over the elapsed time. Places and
// phases come from the seed and the index, so a bubble returns to the same spot in every cycle.
void style_36_top(const StyleDrawContext &p_sdc, double p_e, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Color *b = p_sdc.ramp_b;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    const uint32_t seed = p_sdc.seed;
    for (int32_t k = 0; k < 6; ++k) {
        // A cycle lasts about 1.1 s. For the first 0.85 of it the bubble grows from radius 1 to
        // just over 3; the rest is its pop, where the phase is rescaled to a spark age running
        // from 0 towards 0.45.
        const double ph = frac(effect_hash(seed, k, 0x0AD5B16Au) + 0.9 * p_e);
        const float x0 = anchor.x + float((2 * effect_hash(seed, k, 0xCD885FA7u) - 1) * 0.8 * r);
        const float y0 = anchor.y + float((2 * effect_hash(seed, k, 0x903B0DE4u) - 1) * 0.4 * r);
        if (ph < 0.85) {
            const double rb = 1 + 2.5 * ph;
            // The centre is lifted by the radius, so the bubble's lower edge rests on y0 while it
            // grows. The highlight below scales with rb too and so keeps its place at the upper
            // left, inside the ring.
            draw_ellipse_ring(surface, ramp_colour(a, 2, 0.9 * p_fade), Vector2(x0, y0 - float(rb)), rb, rb,
                              1, 1);
            fill_pixel_block(surface, ramp_colour(a, 3, p_fade), x0 - 0.4 * rb, y0 - 1.4 * rb, 1, 1);
        } else {
            // The pop: the sparks keep their own alpha while the pool fades.
            draw_spark_burst(p_sdc, 4, a, k, 2, Vector2(x0, y0 - 2), 3 * (ph - 0.85), 20, 50, -EFFECT_PI / 2,
                             1.2, 60, 0.4, 0.9);
        }
    }
    // The motes swing across the pool at 3, 4, 5 and 6 radians per second, so they drift apart
    // instead of moving as a group. They stay between 6 and 18 px above the anchor.
    for (int32_t i = 0; i < 4; ++i) {
        const double w = (3 + i) * p_e + 1.9 * i;
        fill_pixel_block(surface, ramp_colour(b, 3, p_fade), anchor.x + 0.9 * r * std::cos(w),
                         anchor.y - 12 + 6 * std::sin(1.3 * w), 1, 1);
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Phases a third apart keep the three puffs at different heights. Each climbs 20 px in 2
        // s, growing from 2 to 6 px while its alpha drops to zero, so its return to the start is
        // not seen as a jump.
        const double ph = frac(i / 3.0 + 0.5 * p_e);
        const double x = anchor.x + (2 * effect_hash(seed, i, 0x52EDBC21u) - 1) * 0.5 * r;
        const double y = anchor.y - 20 * ph;
        const double size = 2 + 4 * ph, alpha = (1 - ph) * 0.5 * p_fade;
        fill_ellipse(surface, ramp_colour(b, 0, 0.7 * alpha), Vector2(float(x), float(y)), size, 0.85 * size,
                     0.55);
        fill_ellipse(surface, ramp_colour(b, 1, 0.5 * alpha),
                     Vector2(float(x - 0.15 * size), float(y - 0.2 * size)), 0.65 * size, 0.55 * size, 0.45);
    }
}

// --- Style 39: a vortex ---------------------------------------------------------------------------------

// Every style-39 core is the same near-black, whatever the palette.
const Color VORTEX_CORE(0.01f, 0.02f, 0.05f);

void style_39_ground(const StyleDrawContext &p_sdc, double p_e, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    fill_ellipse(surface, ramp_colour(a, 0, 0.8 * p_fade), anchor, 1.05 * r, GROUND_SQUASH * 1.05 * r, 0.9);
    // The core does not come from a ramp, so its alpha is clamped and set here by hand. It goes
    // over the base disc and under the arms, which must stay visible across it.
    fill_ellipse(surface, with_alpha(VORTEX_CORE, float(clamp_unit(0.7 * p_fade))), anchor, 0.7 * r,
                 GROUND_SQUASH * 0.7 * r, 0.8);
    for (int32_t j = 0; j < 3; ++j) {
        const double start = EFFECT_TAU * j / 3 - 1.6 * p_e;
        // The arm's first point is the loop's own formula at u = 1/26, which is why the loop
        // starts at 2 and draws 25 segments. A change to the radius or the winding in one place
        // must be made in the other, or the first segment breaks away.
        Vector2 prev = ground_point(anchor, 0.98 * r * (1 - 0.9 / 26), start + 5.2 / 26);
        for (int32_t i = 2; i <= 26; ++i) {
            // Along an arm the radius shrinks from nearly 0.98 r to 0.098 r while the angle winds
            // on by 5.2 radians, about 298 degrees. Alpha falls inwards from 0.81 to 0.35 of the
            // fade, and the colour changes past the middle.
            const double u = i / 26.0;
            const Vector2 p = ground_point(anchor, 0.98 * r * (1 - 0.9 * u), start + 5.2 * u);
            draw_pixel_line(surface, ramp_colour(a, u > 0.5 ? 2 : 1, (0.35 + 0.5 * (1 - u)) * p_fade), prev,
                            p);
            prev = p;
        }
    }
    draw_ellipse_ring(surface, ramp_colour(a, 2, 0.7 * p_fade), anchor, r, GROUND_SQUASH * r, 2, 1);
    // A thinner ring in ramp B over the solid rim, its alpha swinging between 0 and half the fade
    // about every 1.6 s.
    draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 2, (0.5 + 0.5 * std::sin(4 * p_e)) * 0.5 * p_fade),
                      anchor, r, GROUND_SQUASH * r, 1, 0.7);
    draw_ring_wave(p_sdc, a, anchor, p_e, 0.4, 0.1 * r, 1.15 * r, 5, 1, 2.2);
}

// Tentacles rise from the rim and motes spiral into the centre. A tentacle's full length is 10 *
// param + 20 steps of one pixel, so param 1 gives 30.
void style_39_top(const StyleDrawContext &p_sdc, double p_e, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    const double full = 10 * p_sdc.param + 20;
    for (int32_t k = 0; k < 4; ++k) {
        // The four directions lie a quarter turn apart and sway by 0.1 radian at most. That is too
        // little to flip the test below: k = 1 has a sine of at least 0.82 and is always skipped,
        // k = 0 stays under 0.57, and the other two are negative.
        const double phi = k * EFFECT_PI / 2 + 0.5 + 0.1 * std::sin(0.8 * p_e + k);
        // The tentacle in front of the anchor would hide the figure there.
        if (std::sin(phi) > 0.6) continue;
        // Tentacle k waits 0.1 * k seconds and then grows for 0.5 s, fast at first, so the last is
        // full at 0.8 s.
        const double c = 1 - clamp_unit(2 * (p_e - 0.1 * k));
        const double g = 1 - c * c;
        const Vector2 root = ground_point(anchor, r, phi);
        // Minus a quarter turn points straight up; the cosine term tilts a tentacle away from the
        // centre, to the right on the right side and to the left on the left.
        const double psi = 0.6 * std::cos(phi) - EFFECT_PI / 2;
        const double cs = std::cos(psi), sn = std::sin(psi);
        // At least three steps are drawn, so a tentacle that has not started yet already shows as
        // a stub at the rim.
        const int32_t n = std::max(3, int32_t(g * full));
        const Color tip = ramp_colour(a, 3, 0.6 * p_fade);
        for (int32_t j = 0; j < n; ++j) {
            // Dividing by the full length rather than by n keeps the wave fixed to the tentacle
            // while it grows. The swing w widens from 1 px at the root towards 5 px at the end and
            // is applied across the tentacle's direction, hence (-sn, cs).
            const double v = j / full;
            const double w = (4 * v + 1) * std::sin(7 * v - 5 * p_e);
            const Vector2 p =
                root + Vector2(float(j * cs), float(j * sn)) + Vector2(float(-w * sn), float(w * cs));
            fill_pixel_block(surface, ramp_colour(a, j < n / 2 ? 1 : 2, (1 - 0.5 * v) * p_fade), p.x, p.y, 2,
                             2);
            fill_pixel_block(surface, tip, p.x, p.y, 1, 1);
        }
    }
    for (int32_t i = 0; i < 9; ++i) {
        // A mote falls from the rim to 0.1 r in about 2.9 s. Both its radius and its angle jump
        // when the phase wraps, and the alpha of zero at that moment hides it.
        const double ph = frac(effect_hash(p_sdc.seed, i, 0x0AD5B16Au) + 0.35 * p_e);
        const double alpha = (1 - ph) * p_fade;
        const double angle = EFFECT_TAU * effect_hash(p_sdc.seed, i, 0xCD885FA7u) - (1.2 + 3 * ph) * p_e;
        const Vector2 p = ground_point(anchor, (1 - 0.9 * ph) * r, angle);
        fill_pixel_block(surface, ramp_colour(p_sdc.ramp_b, 2, alpha), p.x, p.y - 1, 2, 1);
        fill_pixel_block(surface, ramp_colour(a, 3, alpha), p.x, p.y - 2, 1, 1);
    }
}

// --- Style 40: an eye on the ground ---------------------------------------------------------------------

// The lens of half-width w = 0.34 R opened to p_size: per column a bar in colour 3 with dark caps one row
// above and below. At R = 0 it is the centre column alone; a negative R has no columns.
void style_40_lens(const StyleDrawContext &p_sdc, double p_alpha, double p_size) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double w = 0.34 * p_sdc.radius;
    // Written as a negation so that a NaN radius returns here as well and never reaches the
    // integer conversion below.
    if (!(w >= 0)) return;
    const double ax = p_sdc.anchor.x, ay = p_sdc.anchor.y;
    const Color cap = ramp_colour(a, 0, p_alpha), bar = ramp_colour(a, 3, 0.85 * p_alpha);
    // Columns past the clipping window on either side cannot show.
    const int64_t half = int64_t(std::min(w, double(MAX_FIGURE_ELEMENTS)));
    for (int64_t c = -half; c <= half; ++c) {
        const double across = w > 0 ? double(c) / w : 0;
        // The half-height follows a parabola, highest in the middle and zero at the corners. With
        // R = 100 and size 1, w is 34 and the middle gets floor(12.65) = 12, a bar of 25 rows with
        // caps 13 rows off the anchor. At size 0 a one-row slit between its caps remains.
        const double hh = std::floor((1 - across * across) * 0.4 * w * p_size * 0.62 * 1.5);
        const double x = ax + double(c);
        fill_pixel_block(surface, cap, x, ay - hh - 1, 1, 1);
        fill_pixel_block(surface, cap, x, ay + hh + 1, 1, 1);
        if (is_visible(bar)) fill_rect_floored(surface, bar, x, ay - hh, 1, 2 * hh + 1);
    }
}

void style_40_ground(const StyleDrawContext &p_sdc, double p_e, double p_alpha, double p_size) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    fill_ellipse(surface, ramp_colour(a, 0, 0.5 * p_alpha), anchor, r, GROUND_SQUASH * r, 0.6);
    // The cracks open over the first 0.5 s, quickly at first: at 0.25 s the reveal is already
    // about 0.67. The clamp also keeps the base of the power from going negative.
    const double reveal = 1 - std::pow(1 - clamp_unit(2 * p_e), 1.6);
    draw_ground_cracks(p_sdc, 9, 0.2, 0, 0, 0.96 * r, reveal, p_alpha, 2);
    draw_ellipse_ring(surface, ramp_colour(a, 1, 0.9 * p_alpha), anchor, r, GROUND_SQUASH * r, 2, 1);
    draw_ring_wave(p_sdc, a, anchor, p_e, 0.5, 0.1 * r, 1.15 * r, 6, 1, 1.8);
    // The lens comes after the cracks, rim and wave so that it covers them, and the iris and pupil
    // go on top of the lens.
    style_40_lens(p_sdc, p_alpha, p_size);
    // A nearly shut eye shows no iris. Otherwise the iris scales with radius and opening, about
    // 12.2 by 11 at r = 100 and size 1, and is held at 3 by 2.7, the same proportion, so it stays
    // readable on small circles.
    if (p_size > 0.3) {
        double rx = 0.9 * 0.4 * 0.34 * r * p_size, ry = 0.9 * rx;
        if (rx <= 3) {
            rx = 3;
            ry = 2.7;
        }
        fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 2, p_alpha), anchor, rx, ry, 1);
        const Color pupil = ramp_colour(p_sdc.ramp_b, 0, p_alpha);
        if (is_visible(pupil)) fill_rect_floored(surface, pupil, anchor.x - 1, anchor.y - rx, 3, 2 * rx);
    }
}

void style_40_top(const StyleDrawContext &p_sdc, double p_e, double p_alpha) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Color *b = p_sdc.ramp_b;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    const uint32_t seed = p_sdc.seed;
    // The pillars sink within 0.6 s after the hold, slightly faster than the fade of 0.7 s, so
    // they are in the ground before the style vanishes.
    const double sink = 1 - smoothstep_clamped((p_e - p_sdc.spread) / 0.6);
    for (int32_t i = 0; i < 8; ++i) {
        const double theta = (i + 0.5) * EFFECT_PI / 4;
        const double c = 1 - clamp_unit((p_e - 0.04 * i) / 0.35);
        // A pillar is 13 to 18 px tall by its hash, times its own ease-in and the common sink.
        // Pillar i starts 0.04 * i seconds in and takes 0.35 s, so the last is up at 0.63 s.
        double len = (13 + 5 * effect_hash(seed, i, 0x0AD5B16Au)) * (1 - c * c) * sink;
        // The two pillars in front of the anchor stand lower.
        if (std::sin(theta) > 0.4) len *= 0.65;
        // Skips pillars not yet risen or already sunk, and NaN too. What passes is longer than 1,
        // so the lit strip of height len - 1 below keeps a positive height.
        if (!(len > 1)) continue;
        const double bx = anchor.x + 0.96 * r * std::cos(theta);
        const double by = anchor.y + GROUND_SQUASH * 0.96 * r * std::sin(theta);
        const Color body = ramp_colour(a, 0, 0.95 * p_alpha);
        // The rectangle ends at the ground point and its top is at by - len, so a changing length
        // moves the top and leaves the foot in place.
        if (is_visible(body)) fill_rect_floored(surface, body, bx - 3, by - len, 7, len);
        if (p_alpha > MIN_VISIBLE_ALPHA) {
            fill_rect_floored(surface, ramp_colour(a, 1, p_alpha), bx - 2, by - len + 1, 2, len - 1);
            fill_rect_floored(surface, ramp_colour(a, 2, p_alpha), bx - 1, by - len, 3, 1);
        }
        // The mark glimmers between 0.2 and 1 of the alpha; adding i puts the pillars out of step
        // with one another.
        const double mark = (0.6 + 0.4 * std::sin(4 * p_e + i)) * p_alpha;
        if (mark >= 0) fill_pixel_block(surface, ramp_colour(b, 3, mark), bx, by - len / 2, 1, 1);
    }
    const int32_t motes = sat_i32(18 * p_sdc.size_factor);
    for (int32_t k = 0; k < motes; ++k) {
        const double f = frac(effect_hash(seed, k, 0x903B0DE4u) + 0.5 * p_e);
        const double phi = EFFECT_TAU * effect_hash(seed, k, 0x15A06A5Eu);
        const double d = std::sqrt(effect_hash(seed, k, 0x52EDBC21u)) * r;
        const Color *ramp = k % 2 == 0 ? b : a;
        const double x = anchor.x + d * std::cos(phi);
        const double y = anchor.y + GROUND_SQUASH * d * std::sin(phi) - 30 * f;
        const double m = (1 - f) * 0.9 * p_alpha;
        fill_pixel_block(surface, ramp_colour(ramp, f < 0.4 ? 3 : 2, m), x, y, 1, 1);
        fill_pixel_block(surface, ramp_colour(ramp, 1, 0.6 * m), x, y + 1, 1, 1);
    }
    // Timed by the elapsed time itself, not by a looping phase as the motes are, so nothing here
    // restarts the burst during the hold.
    draw_spark_burst(p_sdc, sat_i32(22 * p_sdc.size_factor), a, 5, 2, anchor + Vector2(0, -4), p_e, 1.2 * r,
                     2.6 * r, -EFFECT_PI / 2, EFFECT_PI, 120, 0.9, 0.9);
}

// The soft ellipse over the circle on the glow layer, in ramp A colour p_colour.
void hold_glow(const StyleDrawContext &p_sdc, int32_t p_colour, double p_alpha) {
    const double r = p_sdc.radius;
    fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, p_colour, p_alpha), p_sdc.anchor, 0.9 * r,
                 GROUND_SQUASH * 0.9 * r, 0.3);
}

using HeldLayer = void (*)(const StyleDrawContext &p_sdc, double p_e, double p_fade);

// A hold style whose glow is the soft ellipse alone at p_glow of the fade.
void paint_held(const StyleDrawContext &p_sdc, HeldLayer p_ground, HeldLayer p_top, int32_t p_glow_colour,
                double p_glow) {
    const double e = p_sdc.elapsed;
    const double fade = hold_fade(e, p_sdc.spread);
    // The negated test also drops a NaN fade. The layer functions can therefore count on a fade
    // above 0.01 and do not test it again.
    if (!(fade > HOLD_MIN_FADE)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        p_ground(p_sdc, e, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        p_top(p_sdc, e, fade);
    } else {
        hold_glow(p_sdc, p_glow_colour, p_glow * fade);
    }
}

} // namespace

// The product of a rise and a fall. With a hold of 3 s the fade is 0 at e = 0, 0.5 at 0.175, 1
// from 0.35 to 3, 0.5 again at 3.35 and 0 from 3.7. With a hold shorter than 0.35 s the two
// overlap and the fade never reaches 1.
double hold_fade(double p_e, double p_hold) {
    return smoothstep_clamped(p_e / 0.35) * (1 - smoothstep_clamped((p_e - p_hold) / 0.7));
}

// Does the same gating and layer choice as paint_held by itself, because its layers also share a
// pulse between 0 and 1 and its glow adds an opening flash.
void paint_style_16(const StyleDrawContext &p_sdc) {
    const double e = p_sdc.elapsed;
    const double fade = hold_fade(e, p_sdc.spread);
    if (!(fade > HOLD_MIN_FADE)) return;
    const double pulse = 0.5 + 0.5 * std::sin(3 * e);
    const double r = p_sdc.radius;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_16_ground(p_sdc, e, fade, pulse);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_16_top(p_sdc, e, fade, pulse);
    } else {
        hold_glow(p_sdc, 1, (0.12 + 0.08 * pulse) * fade);
        // Half a sine over 0.3 s with its peak of 0.4 at 0.15 s. It is not scaled by the fade,
        // which has only reached about 0.39 by then, so the flash leads the circle in.
        const double flash = e > 0 && e < 0.3 ? clamp_unit(0.4 * std::sin(EFFECT_PI * e / 0.3)) : 0;
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 3, flash), p_sdc.anchor + Vector2(0, -6),
                     0.55 * r, 0.3 * r, 0.6);
    }
}

void paint_style_36(const StyleDrawContext &p_sdc) {
    paint_held(p_sdc, style_36_ground, style_36_top, 2, 0.2);
}

void paint_style_39(const StyleDrawContext &p_sdc) {
    paint_held(p_sdc, style_39_ground, style_39_top, 1, 0.14);
}

void paint_style_40(const StyleDrawContext &p_sdc) {
    const double e = p_sdc.elapsed;
    const double alpha = hold_fade(e, p_sdc.spread);
    if (!(alpha > HOLD_MIN_FADE)) return;
    const double open = 1 - clamp_unit(e / 0.7);
    // The eye opens over 0.7 s, starts to close 0.2 s before the hold ends and flutters between
    // 0.84 and 1. With a spread of 3 it closes from 2.8 to 3.5 s, so it is shut before the fade
    // ends at 3.7 s.
    const double size = (1 - open * open) * (1 - smoothstep_clamped((e - (p_sdc.spread - 0.2)) / 0.7)) *
                        (0.92 + 0.08 * std::sin(5 * e));
    const double r = p_sdc.radius;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_40_ground(p_sdc, e, alpha, size);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_40_top(p_sdc, e, alpha);
    } else {
        const Color *a = p_sdc.ramp_a->colours;
        hold_glow(p_sdc, 2, 0.16 * alpha);
        const double flash = e > 0 && e < 1 ? clamp_unit(0.35 * alpha * std::sin(EFFECT_PI * e)) : 0;
        // The flash ellipse follows the opening, so it grows with the lens and has no extent when
        // the eye is shut.
        const double eye = 0.25 * r * size;
        fill_ellipse(*p_sdc.surface, ramp_colour(a, 3, flash), p_sdc.anchor, eye, GROUND_SQUASH * eye, 0.5);
    }
}

} // namespace oskel
