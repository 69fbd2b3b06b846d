/*
 * Works out position, size and alpha from the times passed in and paints straight to the record's
 * surface. Motes and sparks are rebuilt at every call from seed, index and salt, so nothing is
 * carried from frame to frame. The ring, beam and puff lay several bands over each other, and the
 * order of those calls decides which colour ends on top. Motes, sparks and rings return at once
 * outside their time span, so painters can pass a time that has not started yet. The last four
 * functions only unpack the record for the overloads that take a surface.
 */
#include "reactions/styled/style_routines.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The three hashed values of element p_i under salt number p_salt.
struct ElementHashes {
    double h1, h2, h3;
};

// Uses three salts in a row: salt 5 takes 5, 6 and 7. Two effects on one seed need salts at least
// three apart, or they share values and move alike.
ElementHashes element_hashes(uint32_t p_seed, int32_t p_i, uint32_t p_salt) {
    return {effect_hash(p_seed, p_i, salt_channel(int32_t(p_salt))),
            effect_hash(p_seed, p_i, salt_channel(int32_t(p_salt + 1))),
            effect_hash(p_seed, p_i, salt_channel(int32_t(p_salt + 2)))};
}

void dot(const EffectSurface &p_surface, const Color &p_col, double p_x, double p_y, int32_t p_side = 1) {
    // Floor, not a cast, so that -0.5 lands on pixel -1 instead of doubling up on pixel 0.
    fill_pixel_block(p_surface, p_col, std::floor(p_x), std::floor(p_y), p_side, p_side);
}

} // namespace

void draw_converging_motes(const StyleDrawContext &p_sdc, int32_t p_count, const Color *p_ramp,
                           uint32_t p_salt, const Vector2 &p_centre, double p_radius, double p_p,
                           double p_alpha, double p_y_scale) {
    if (!(p_p > 0 && p_p < 1)) return;
    const double fade = smoothstep(std::min(p_p / 0.15, 1.0));
    const int32_t n = figure_count(p_count);
    for (int32_t i = 0; i < n; ++i) {
        const ElementHashes h = element_hashes(p_sdc.seed, i, p_salt);
        // Adding the hash starts each mote at a different point of its pass. The jump from centre
        // back to rim does not show, because the sine below is zero at both ends of the phase.
        const double phase = unit_fraction(h.h1 + 1.6 * p_p);
        const double angle = EFFECT_TAU * h.h2 + 1.4 * p_p;
        // The last factor spreads the starting distances from 0.7 to 1.2 of p_radius, so some
        // motes begin outside it.
        const double d = p_radius * (1 - std::pow(phase, 1.5)) * (0.7 + 0.5 * h.h3);
        const double x = p_centre.x + std::cos(angle) * d;
        const double y = p_centre.y + std::sin(angle) * d * p_y_scale;
        const double a = std::sin(EFFECT_PI * phase) * p_alpha * fade;
        if (!(a >= 0)) continue;
        dot(*p_sdc.surface, ramp_colour(p_ramp, phase > 0.6 ? 3 : 2, a), x, y);
        if (phase > 0.2 && phase < 0.85) {
            dot(*p_sdc.surface, ramp_colour(p_ramp, 1, 0.7 * a), x + 1.5 * std::cos(angle),
                y + 1.5 * std::sin(angle) * p_y_scale);
        }
    }
}

void draw_spark_burst(const StyleDrawContext &p_sdc, int32_t p_count, const Color *p_ramp, uint32_t p_salt,
                      int32_t p_pixel_size, const Vector2 &p_origin, double p_t, double p_speed_min,
                      double p_speed_max, double p_base_angle, double p_spread, double p_gravity,
                      double p_max_life, double p_alpha) {
    if (!(p_t >= 0) || !(p_t <= p_max_life)) return;
    const int32_t side = p_pixel_size >= 2 ? p_pixel_size : 1;
    // The same drop for every spark, so the whole burst sinks together: gravity 50 gives about 20
    // px after 0.9 s.
    const double fall = 0.5 * p_gravity * p_t * p_t;
    const int32_t n = figure_count(p_count);
    for (int32_t i = 0; i < n; ++i) {
        const ElementHashes h = element_hashes(p_sdc.seed, i, p_salt);
        const double life = p_max_life * (0.55 + 0.45 * h.h1);
        // Also keeps w at 1 or below, without which the pow further down would take a negative
        // base and give NaN.
        if (p_t > life) continue;
        const double w = p_t / life;
        const double a = p_alpha * (1 - w * w);
        if (!(a >= 0)) continue;
        // Brightest first: entry 3 until w is about 0.28, 2 until 0.56, 1 until 0.83, then 0.
        const int32_t entry = std::clamp(3 - sat_i32(3.6 * w), 0, 3);
        const double angle = p_base_angle + p_spread * (2 * h.h2 - 1);
        const double speed = p_speed_min + h.h3 * (p_speed_max - p_speed_min);
        // Decelerating to a stop at 0.55 speed life.
        const double distance = speed * life * 0.55 * (1 - std::pow(1 - w, 2.2));
        dot(*p_sdc.surface, ramp_colour(p_ramp, entry, a), p_origin.x + std::cos(angle) * distance,
            p_origin.y + std::sin(angle) * distance + fall, side);
    }
}

namespace {

constexpr double GROUND_SQUASH = 0.62;
constexpr int32_t WAVE_BODY_LEVEL = 12;
constexpr int32_t WAVE_SHADOW_LEVEL = 8;
// A wave holds its alpha until FADE_START of its duration and is gone FADE_LENGTH later.
constexpr double WAVE_FADE_START = 0.55;
// The fade outlasts the growth: a 0.4 s wave starts fading at 0.22 s, reaches full radius at 0.4 s
// and is gone at 0.68 s.
constexpr double WAVE_FADE_LENGTH = 1.15;
constexpr double WAVE_END = WAVE_FADE_START + WAVE_FADE_LENGTH;

} // namespace

void draw_ring_wave(const StyleDrawContext &p_sdc, const Color *p_ramp, const Vector2 &p_centre, double p_t,
                    double p_duration, double p_r0, double p_r1, double p_width, double p_alpha,
                    double p_power) {
    if (!(p_t >= 0) || p_t > WAVE_END * p_duration) return;
    const double u = p_t / p_duration;
    // Growth stops at 1 while u runs on for the fade; uncapped, the pow would turn NaN and the
    // ring would vanish early.
    const double v = std::min(u, 1.0);
    const double r = p_r0 + (1 - std::pow(1 - v, p_power)) * (p_r1 - p_r0);
    const double q = (u - WAVE_FADE_START) / WAVE_FADE_LENGTH;
    const double a = q >= 0 ? p_alpha * (1 - smoothstep_clamped(q)) : p_alpha;
    // A NaN radius also stops here, as when time and duration are both zero.
    if (!(r >= 2) || !(a > 0.01)) return;
    const EffectSurface &s = *p_sdc.surface;
    draw_ring_level(s, ramp_colour(p_ramp, 1, 0.85 * a), p_centre, r, GROUND_SQUASH * r, p_width,
                    WAVE_BODY_LEVEL);
    draw_ellipse_ring(s, ramp_colour(p_ramp, 2, a), p_centre, r, GROUND_SQUASH * r,
                      std::max(1.0, 0.5 * p_width), 1);
    const double rim = r + 0.5;
    draw_ellipse_ring(s, ramp_colour(p_ramp, 3, (1 - 0.6 * v) * a), p_centre, rim, GROUND_SQUASH * rim, 1, 1);
    if (p_width >= 3) {
        const double inner = 0.9 * r;
        draw_ring_level(s, ramp_colour(p_ramp, 0, 0.5 * a), p_centre, inner, GROUND_SQUASH * inner,
                        0.7 * p_width, WAVE_SHADOW_LEVEL);
    }
}

namespace {

constexpr int32_t SPLASH_LEVEL = 10;
constexpr int32_t SPLASH_CORE_LEVEL = 14;
// The core leaves a gap on every fifth row, streaming along at this many rows a second.
constexpr double BEAM_GAP_RATE = 40;
constexpr int64_t BEAM_GAP_EVERY = 5;

// Whether p_a + p_b is divisible by 5, without forming the sum.
bool gap_row(int64_t p_a, int64_t p_b) {
    // Adding remainders cannot overflow, even when the phase has saturated. Phase 0 leaves out
    // rows 0, 5 and 10, phase 1 rows 4, 9 and 14.
    return (p_a % BEAM_GAP_EVERY + p_b % BEAM_GAP_EVERY) % BEAM_GAP_EVERY == 0;
}

} // namespace

void draw_wavy_beam(const StyleDrawContext &p_sdc, const Color *p_ramp, double p_x, double p_y0, double p_y1,
                    double p_width, double p_t, double p_alpha, double p_flare) {
    const EffectSurface &s = *p_sdc.surface;
    // A span of one row or less, or NaN, still gives one row, so the division by n below is never
    // by zero.
    const int32_t n = p_y1 - p_y0 > 1 ? std::max(1, figure_count(sat_i64(p_y1 - p_y0))) : 1;
    const int64_t gap_phase = sat_i64(BEAM_GAP_RATE * p_t);
    for (int32_t i = 0; i < n; ++i) {
        const double y = p_y0 + i;
        // Two ripples running in opposite directions vary the half-width between 0.72 and 1.28 of
        // p_width / 2.
        const double hh =
            (1 + 0.18 * std::sin(0.21 * y - 18 * p_t) + 0.1 * std::sin(0.53 * y + 31 * p_t)) * p_width / 2;
        const double b = (0.35 + 0.65 * i / n) * p_alpha;
        fill_span_floored(s, ramp_colour(p_ramp, 1, 0.55 * b), p_x - hh, p_x + hh, y);
        const double core = 0.62 * hh;
        if (!(core >= 0.6)) continue;
        // A gap drops only the core; the outer layer and the hot centre are still drawn on that
        // row.
        if (!gap_row(i, gap_phase))
            fill_span_floored(s, ramp_colour(p_ramp, 2, 0.9 * b), p_x - core, p_x + core, y);
        const double hot = 0.25 * hh;
        if (hot >= 0.5) fill_span_floored(s, ramp_colour(p_ramp, 3, b), p_x - hot, p_x + hot, y);
    }
    if (!(p_flare > 0)) return;
    const Vector2 foot{float(p_x), float(p_y1)};
    // These are radii, so the outer splash is nearly twice as wide as the pillar: 32.4 px to each
    // side for a width of 36.
    const double outer = 0.9 * p_width, inner = 0.45 * p_width;
    fill_ellipse_dithered(s, ramp_colour(p_ramp, 2, 0.5 * p_alpha * p_flare), foot, outer,
                          GROUND_SQUASH * outer, SPLASH_LEVEL);
    fill_ellipse_dithered(s, ramp_colour(p_ramp, 3, 0.8 * p_alpha * p_flare), foot, inner,
                          GROUND_SQUASH * inner, SPLASH_CORE_LEVEL);
}

void draw_smoke_puff(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_centre,
                     double p_size, double p_age, double p_alpha) {
    // Age is not checked here. Past 1 this factor turns negative, so the caller has to stop
    // drawing by then.
    const double k = (1 - p_age) * p_alpha;
    fill_ellipse_dithered(p_surface, ramp_colour(p_ramp, 0, 0.7 * k), p_centre, p_size, 0.85 * p_size, 9);
    // The offset keeps the highlight inside the body: it reaches 0.8 of the size to the left and
    // 0.75 up, against 1 and 0.85.
    const Vector2 light = p_centre + Vector2(float(-0.15 * p_size), float(-0.2 * p_size));
    fill_ellipse_dithered(p_surface, ramp_colour(p_ramp, 1, 0.5 * k), light, 0.65 * p_size, 0.55 * p_size, 7);
}

// The surface as first argument selects the other overload, so this does not call itself.
void draw_rune_sigil(const StyleDrawContext &p_sdc, const Color *p_ramp, int32_t p_glyph, double p_radius) {
    draw_rune_sigil(*p_sdc.surface, p_ramp, p_glyph, p_radius, p_sdc.anchor, p_sdc.elapsed,
                    p_sdc.strike_delay);
}

void draw_crack(const StyleDrawContext &p_sdc, int32_t p_index, const Color *p_ramp,
                const CrackShape &p_shape, double p_alpha) {
    draw_crack(*p_sdc.surface, p_sdc.seed, p_index, p_ramp, p_shape, p_alpha);
}

// Cracks drawn this way take ramp A and the anchor from the record, while draw_crack lets the
// caller choose the ramp.
void draw_ground_cracks(const StyleDrawContext &p_sdc, int32_t p_count, double p_angle_offset,
                        double p_angle_jitter, uint32_t p_jitter_salt, double p_length, double p_growth,
                        double p_alpha, int32_t p_line_colour) {
    draw_ground_cracks(*p_sdc.surface, p_sdc.seed, p_sdc.ramp_a->colours, p_sdc.anchor, p_count,
                       p_angle_offset, p_angle_jitter, p_jitter_salt, p_length, p_growth, p_alpha,
                       p_line_colour);
}

// Takes only the surface from the record; centre and rotation are the caller's, so the circle need
// not sit on the anchor.
void draw_rune_circle(const StyleDrawContext &p_sdc, int32_t p_n, const Color *p_ramp, int32_t p_k,
                      const Vector2 &p_centre, double p_radius, double p_rotation, double p_alpha,
                      double p_thickness) {
    draw_rune_circle(*p_sdc.surface, p_n, p_ramp, p_k, p_centre, p_radius, p_rotation, p_alpha, p_thickness);
}

} // namespace oskel
