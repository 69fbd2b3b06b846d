/*
 * Draws shapes that style painters can share: wheels, streaks, sigils, cracks, rune circles,
 * sparkles, comets and ribbons. The functions keep no state and do not call each other; movement
 * comes from the time, growth, rotation or alpha the caller passes in each frame. Within a shape
 * the order of the draws matters, because later pieces cover earlier ones. Shapes lying on the
 * ground have their vertical radius squashed, while the others keep the proportions given.
 */
#include "reactions/styled/styled_primitives.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Squash of shapes lying on the ground plane.
constexpr double GROUND_SQUASH = 0.62;

} // namespace

// Spokes run from the centre at even angles, alternating colours 2 and 1. With an odd count the
// first and last spokes are neighbours of the same colour: for 5 spokes, numbers 0 and 4.
void draw_spoke_wheel(const EffectSurface &p_surface, int32_t p_n, const Color *p_ramp,
                      const Vector2 &p_centre, double p_r, double p_rotation, double p_alpha) {
    const Color even = ramp_colour(p_ramp, 2, p_alpha);
    const Color odd = ramp_colour(p_ramp, 1, p_alpha);
    // The whole wheel shares one alpha, so this one colour decides for the odd spokes and the hub
    // too.
    if (!is_visible(even)) return;
    const int32_t n = figure_count(p_n);
    for (int32_t i = 0; i < n; ++i) {
        const double theta = EFFECT_TAU * i / n + p_rotation;
        const Vector2 end = p_centre + Vector2(float(p_r * std::cos(theta)), float(p_r * std::sin(theta)));
        draw_pixel_line(p_surface, (i & 1) == 0 ? even : odd, p_centre, end);
    }
    // The hub comes last to cover the spot where the spokes meet.
    const double hub = 0.28 * p_r;
    fill_ellipse_solid(p_surface, ramp_colour(p_ramp, 3, p_alpha), p_centre, hub, hub);
}

// Pixels run backwards from the head, one p_step apart, growing darker and fainter. With 10
// pixels, numbers 0 and 1 take colour 3, 2 to 4 colour 2, 5 to 7 colour 1, and 8 and 9 colour 0;
// the last has 1 - 0.81 = 0.19 of the alpha.
void draw_fading_streak(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_head,
                        const Vector2 &p_step, double p_count, double p_alpha) {
    const int32_t n = std::max(2, figure_count(sat_i64(p_count)));
    for (int32_t e = 0; e < n; ++e) {
        const double f = double(e) / double(n);
        const int32_t k = f < 0.2 ? 3 : (f < 0.5 ? 2 : (f < 0.8 ? 1 : 0));
        const double a = (1 - f * f) * p_alpha;
        // Written as a negated test so that a NaN alpha is skipped along with a negative one.
        if (!(a >= 0)) continue;
        const Vector2 dot = p_head - p_step * float(e);
        fill_pixel_block(p_surface, ramp_colour(p_ramp, k, a), std::floor(dot.x), std::floor(dot.y), 1, 1);
    }
}

namespace {

// The sigil's outer ring radius (in radii), brightness and shadow progress at p.
struct SigilPhase {
    double outer = 1.7;
    double bright = 0;
    double shadow = 0;
};

SigilPhase sigil_phase(double p_p) {
    SigilPhase s;
    // Negated, so a NaN p shows nothing, as before the delay.
    if (!(p_p >= 0)) return s;
    if (p_p <= 1) {
        // The ring closes quickly at first and slows as it arrives: at p = 0.5 it stands at about
        // 1.23 radii. It reaches exactly 1 at p = 1, so there is no jump into the settled state
        // below.
        s.outer = 1.7 - 0.7 * (1 - std::pow(1 - p_p, 1.6));
        // Full brightness comes after the first 15 percent of the charge, long before the ring has
        // closed.
        s.bright = smoothstep(std::min(p_p / 0.15, 1.0));
        s.shadow = p_p;
    } else {
        s.outer = 1;
        s.bright = 1;
        s.shadow = 1;
    }
    return s;
}

constexpr int32_t SIGIL_OUTER_LEVEL = 13;
constexpr int32_t SIGIL_INNER_LEVEL = 10;
constexpr int32_t SIGIL_SHADOW_LEVEL = 6;
// Delays shorter than this charge over this long.
constexpr double MIN_CHARGE_TIME = 0.05;

} // namespace

void draw_rune_sigil(const EffectSurface &p_surface, const Color *p_ramp, int32_t p_glyph, double p_radius,
                     const Vector2 &p_anchor, double p_elapsed, double p_strike_delay) {
    // The floor on the delay also prevents a division by zero. With a delay of 0.02 the charge
    // takes 0.05 s, so 0.04 s in it is at p = 0.8.
    const SigilPhase s = sigil_phase(p_elapsed / std::max(p_strike_delay, MIN_CHARGE_TIME));
    const double r1 = s.outer * p_radius;
    draw_ring_level(p_surface, ramp_colour(p_ramp, 2, 0.9 * s.bright), p_anchor, r1, GROUND_SQUASH * r1, 1,
                    SIGIL_OUTER_LEVEL);
    // This ring stays at the full radius throughout; the one above shrinks onto it and the two
    // coincide once the charge is complete.
    draw_ring_level(p_surface, ramp_colour(p_ramp, 1, 0.8 * s.bright), p_anchor, p_radius,
                    GROUND_SQUASH * p_radius, 1, SIGIL_INNER_LEVEL);
    // About 2.9 pulses a second.
    const double pulse = s.bright * (0.5 + 0.5 * std::sin(18 * p_elapsed));
    // False only when the pulse is NaN or negative. A NaN elapsed time gives a NaN sine, which
    // stays NaN even when multiplied by zero brightness.
    if (pulse >= 0) {
        stamp_rune(p_surface, p_glyph, sat_round_i64(p_anchor.x), sat_round_i64(p_anchor.y),
                   ramp_colour(p_ramp, 2, pulse), ramp_colour(p_ramp, 3, pulse));
    }
    // The shadow keeps its size and only darkens with the charge, so it does not follow the
    // closing ring.
    const double shadow = 0.9 * p_radius;
    fill_ellipse_dithered(p_surface, ramp_colour(p_ramp, 0, 0.25 * s.bright * s.shadow), p_anchor, shadow,
                          GROUND_SQUASH * shadow, SIGIL_SHADOW_LEVEL);
}

void draw_ground_cracks(const EffectSurface &p_surface, uint32_t p_seed, const Color *p_ramp,
                        const Vector2 &p_anchor, int32_t p_count, double p_angle_offset,
                        double p_angle_jitter, uint32_t p_jitter_salt, double p_length, double p_growth,
                        double p_alpha, int32_t p_line_colour) {
    // All cracks share this shape; only the angle is replaced for each one in the loop.
    CrackShape crack;
    crack.start = p_anchor;
    crack.length = p_length;
    crack.growth = p_growth;
    crack.squash = GROUND_SQUASH;
    crack.core = p_line_colour;
    const int32_t n = figure_count(p_count);
    for (int32_t i = 0; i < n; ++i) {
        // Doubling a hash of 0 .. 1 and taking off 1 gives -1 .. 1, so a jitter of 0.2 moves a
        // crack at most 0.2 rad from its even slot. Growth plays no part here, so a crack keeps
        // its direction while it lengthens.
        crack.angle = EFFECT_TAU * i / n + p_angle_offset +
                      (effect_hash(p_seed, i, p_jitter_salt) * 2 - 1) * p_angle_jitter;
        draw_crack(p_surface, p_seed, i, p_ramp, crack, p_alpha);
    }
}

namespace {

constexpr double RUNE_CIRCLE_MIN_ALPHA = 0.01;
constexpr double RUNE_CIRCLE_MIN_RADIUS = 4;
constexpr double RUNE_CIRCLE_OUTER_OPACITY = 0.85;
constexpr double RUNE_CIRCLE_INNER_OPACITY = 0.6;
constexpr double RUNE_CIRCLE_INNER = 0.84;
// Halfway between the inner ring at 0.84 and the outer at 1, so the runes sit centred in the band.
constexpr double RUNE_CIRCLE_GLYPHS = 0.92;

} // namespace

void draw_rune_circle(const EffectSurface &p_surface, int32_t p_n, const Color *p_ramp, int32_t p_k,
                      const Vector2 &p_centre, double p_radius, double p_rotation, double p_alpha,
                      double p_thickness) {
    // The negated tests reject NaN as well. An alpha of exactly 0.01 draws nothing, while a radius
    // of exactly 4 is drawn.
    if (!(p_alpha > RUNE_CIRCLE_MIN_ALPHA) || !(p_radius >= RUNE_CIRCLE_MIN_RADIUS)) return;
    draw_ellipse_ring(p_surface, ramp_colour(p_ramp, 1, 0.9 * p_alpha), p_centre, p_radius,
                      GROUND_SQUASH * p_radius, p_thickness, RUNE_CIRCLE_OUTER_OPACITY);
    const double inner = RUNE_CIRCLE_INNER * p_radius;
    draw_ellipse_ring(p_surface, ramp_colour(p_ramp, 2, 0.7 * p_alpha), p_centre, inner,
                      GROUND_SQUASH * inner, 1, RUNE_CIRCLE_INNER_OPACITY);
    const Color ink = ramp_colour(p_ramp, 2, p_alpha);
    const Color centre = ramp_colour(p_ramp, 3, p_alpha);
    const int32_t n = figure_count(p_n);
    for (int32_t i = 0; i < n; ++i) {
        const double theta = EFFECT_TAU * i / n + p_rotation;
        const Vector2 p =
            p_centre + Vector2(float(std::cos(theta) * RUNE_CIRCLE_GLYPHS * p_radius),
                               float(GROUND_SQUASH * std::sin(theta) * RUNE_CIRCLE_GLYPHS * p_radius));
        // Wrapping, so any offset picks a rune.
        const int32_t rune = int32_t((uint32_t(i) + uint32_t(p_k)) & uint32_t(RUNE_COUNT - 1));
        // The stamp gets a position but no angle, so the runes travel round the circle without
        // turning.
        stamp_rune(p_surface, rune, sat_round_i64(p.x), sat_round_i64(p.y), ink, centre);
    }
}

// A centre pixel with four arms, one pixel wide, that fade outward; the upright pair is slightly
// fainter than the level pair.
void draw_sparkle_cross(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_centre,
                        double p_size, double p_alpha) {
    if (!(p_alpha >= 0)) return;
    const double cx = std::floor(p_centre.x), cy = std::floor(p_centre.y);
    fill_pixel_block(p_surface, ramp_colour(p_ramp, 3, p_alpha), cx, cy, 1, 1);
    // Even a size of 0 keeps arms one pixel long.
    const int32_t n = std::max(1, figure_count(sat_round_i64(p_size)));
    for (int32_t k = 1; k <= n; ++k) {
        // Dividing by n + 1 keeps the tips visible: for n = 3 the shares are 1, 0.75 and 0.5.
        const double a = p_alpha * (1 - double(k - 1) / double(n + 1));
        const int32_t entry = k == 1 ? 3 : 2;
        const Color across = ramp_colour(p_ramp, entry, a);
        const Color upright = ramp_colour(p_ramp, entry, 0.9 * a);
        fill_pixel_block(p_surface, across, cx - k, cy, 1, 1);
        fill_pixel_block(p_surface, across, cx + k, cy, 1, 1);
        fill_pixel_block(p_surface, upright, cx, cy - k, 1, 1);
        fill_pixel_block(p_surface, upright, cx, cy + k, 1, 1);
    }
}

// The trail is laid out against p_angle, so the angle is the direction in which the comet points.
void draw_comet_trail(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_head,
                      double p_angle, double p_r, double p_alpha) {
    // Every piece would be drawn at this alpha or a share of it.
    if (!(p_alpha > 0)) return;
    const float sn = float(std::sin(p_angle));
    const float cs = float(std::cos(p_angle));
    const int32_t n = std::max(2, figure_count(sat_i64(2.6 * p_r)));
    // From the tail toward the head, so the larger squares lie on top.
    for (int32_t k = n; k >= 1; --k) {
        // Here f is 1 at the tail. For a radius of 4 there are 10 squares: number 10 lies 12 px
        // behind the head, 1 px wide at 0.3 of the alpha, and number 1 lies 3 px behind, 6 px wide
        // at 0.93.
        const double f = double(k) / double(n);
        const double a = (1 - 0.7 * f) * p_alpha;
        const double z = std::max((1 - f) * 1.7 * p_r, 1.0);
        const float d = float(k + 0.5 * p_r);
        const float x = p_head.x - d * cs;
        const float y = p_head.y - d * sn;
        const int32_t side = sat_round_i32(z);
        fill_pixel_block(p_surface, ramp_colour(p_ramp, f < 0.5 ? 2 : 1, a), std::floor(x - z / 2),
                         std::floor(y - z / 2), side, side);
    }
    // The head is drawn after the trail to cover its nearest squares, then the lighter disc and
    // the glint go on top.
    fill_ellipse_solid(p_surface, ramp_colour(p_ramp, 1, p_alpha), p_head, p_r, p_r);
    fill_ellipse_solid(p_surface, ramp_colour(p_ramp, 2, p_alpha), p_head, 0.72 * p_r, 0.72 * p_r);
    const Color glint = ramp_colour(p_ramp, 3, p_alpha);
    const double gx = p_head.x - 0.35 * p_r, gy = std::floor(p_head.y - 0.4 * p_r);
    fill_pixel_block(p_surface, glint, std::floor(gx), gy, 1, 1);
    // Larger heads get a glint two pixels wide.
    if (p_r >= 2.5) fill_pixel_block(p_surface, glint, std::floor(gx + 1), gy, 1, 1);
}

namespace {

// Beads wider than this get a light core.
constexpr double RIBBON_CORE_WIDTH = 2;

} // namespace

// A row of overlapping beads about 3 px apart, whose radius runs from p_w0 at the start to p_w1 at
// the far end while p_t moves the wave along. Lengths under 3, and NaN, draw nothing.
void draw_wavy_ribbon(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_start,
                      double p_angle, double p_length, double p_w0, double p_w1, double p_t, double p_alpha) {
    if (!(p_length >= 3)) return;
    const float sn = float(std::sin(p_angle));
    const float cs = float(std::cos(p_angle));
    const int32_t n = std::max(3, figure_count(sat_i64(p_length / 3)));
    // The far end first, so beads nearer the start lie on top.
    for (int32_t k = n - 1; k >= 0; --k) {
        // The half step centres each bead in its share of the length: 10 beads sit at 0.05, 0.15
        // and so on to 0.95.
        const double f = (k + 0.5) / n;
        // Each bead swells and shrinks between 0.64 and 1 times its tapered width, out of step
        // with its neighbours because k is part of the phase.
        const double w = (0.82 + 0.18 * std::sin(1.7 * k + 2 * p_t)) * (p_w0 + (p_w1 - p_w0) * f);
        // A travelling wave, zero at the start and widest at the far end.
        const float o = float(std::sin(8 * f - p_t) * (1 + 0.3 * p_w1) * f);
        const float d = float(p_length * f);
        // The wave offset is applied at right angles to the ribbon's direction, along (-sn, cs).
        const Vector2 c(p_start.x + d * cs - o * sn, p_start.y + d * sn + o * cs);
        // The body darkens in steps: colour 2 up to f of about 0.42, colour 1 up to about 0.83,
        // then colour 0.
        const int32_t body = std::clamp(2 - sat_i32(2.4 * f), 0, 2);
        fill_ellipse_solid(p_surface, ramp_colour(p_ramp, body, (1 - 0.5 * f) * p_alpha), c, w, 0.82 * w);
        // The core fades faster than the body, so the far end looks duller: at f = 0.95 it has
        // about 0.34 of the alpha against 0.53.
        if (w > RIBBON_CORE_WIDTH)
            fill_ellipse_solid(p_surface, ramp_colour(p_ramp, 3, (1 - 0.7 * f) * p_alpha), c, 0.55 * w,
                               0.45 * w);
    }
}

} // namespace oskel
