#pragma once

// Routines every styled painter shares: motes converging on a point, a burst of hashed sparks, an
// expanding ground ring of four bands, a rippling pillar of light and a two-tone smoke puff, plus the forms
// of the styled figures that take their surface, seed and times from the record. Each takes a ramp of four
// colours (ramp_a->colours or ramp_b) of which only the rgb is used. No state, no allocation.
//
// Elements hashed from a salt number S draw their three values from effect_hash(seed, i, salt_channel(S)),
// (S + 1) and (S + 2).

#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/style_context.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>

namespace oskel {

// 0.9 pi, the half-width of the upward spark fans.
constexpr double SPARK_FAN = 2.827433388230814;

// A strike painter's fade: 1 until p_hold, then 1 - smoothstep over p_length; negative once gone (and
// before the strike), so "nothing when <= 0" covers both.
inline double strike_fade(double p_t, double p_hold, double p_length) {
    if (!(p_t >= 0)) return -1;
    if (p_t < p_hold) return 1;
    const double m = (p_t - p_hold) / p_length;
    return m > 1 ? -1 : 1 - smoothstep(m);
}

// A flash's swell: p_peak sin(pi t / length) while 0 < t < length, else 0.
inline double swell(double p_t, double p_length, double p_peak) {
    return p_t > 0 && p_t < p_length ? p_peak * std::sin(EFFECT_PI * p_t / p_length) : 0;
}

// The most elements a style draws from a count read off a record field.
constexpr int32_t MAX_STYLE_ELEMENTS = 64;

// A count read off a record field (the strike interval of some styles): truncated in double, at least
// p_least (also for NaN and negative values) and at most MAX_STYLE_ELEMENTS, since truncating a huge value
// to int is undefined.
inline int32_t field_count(double p_value, int32_t p_least) {
    const double n = std::trunc(p_value);
    if (!(n >= p_least)) return p_least;
    return n < MAX_STYLE_ELEMENTS ? int32_t(n) : MAX_STYLE_ELEMENTS;
}

// The heading of element j of n thrown out along the spread from the base angle: spread evenly round a
// full circle when the spread exceeds 3 radians, else across a fan of that width centred on the base angle.
inline double fan_or_ring_angle(const StyleDrawContext &p_sdc, int32_t p_j, int32_t p_n) {
    return p_sdc.spread > 3 ? p_sdc.base_angle + (p_j - p_n / 2) * EFFECT_TAU / p_n
                            : p_sdc.base_angle + (double(p_j) / (p_n - 1) - 0.5) * p_sdc.spread;
}

// fill_vbar, which draws invisible colours too, for the bars that skip them.
inline void draw_visible_vbar(const EffectSurface &p_surface, const godot::Color &p_col, double p_x,
                              double p_y, double p_h) {
    if (is_visible(p_col)) fill_vbar(p_surface, p_col, p_x, p_y, p_h);
}

// p_count motes spiralling in on the centre while the charge p runs through (0, 1), each passing 1.6 times,
// fading in over the first 0.15 of p; vertical offsets scaled by p_y_scale. A head pixel (colour 3 late in
// its pass, else 2) and, mid-pass, a trail pixel (colour 1) 1.5 px further out.
void draw_converging_motes(const StyleDrawContext &p_sdc, int32_t p_count, const godot::Color *p_ramp,
                           uint32_t p_salt, const godot::Vector2 &p_centre, double p_radius, double p_p,
                           double p_alpha, double p_y_scale);

// p_count sparks flung from the origin p_t seconds ago, each living 0.55 to 1 of p_max_life, slowing to a
// stop at 0.55 speed life while falling under p_gravity, stepping down the ramp as they age; squares of
// p_pixel_size from 2 on, else single pixels.
void draw_spark_burst(const StyleDrawContext &p_sdc, int32_t p_count, const godot::Color *p_ramp,
                      uint32_t p_salt, int32_t p_pixel_size, const godot::Vector2 &p_origin, double p_t,
                      double p_speed_min, double p_speed_max, double p_base_angle, double p_spread,
                      double p_gravity, double p_max_life, double p_alpha);

// A ground ring growing from r0 to r1 over p_duration (eased by p_power), unfaded until 0.55 of it and
// gone at 1.7: a dithered body (colour 1, level 12), a solid rim of half the width (colour 2), a one-pixel
// highlight (colour 3) and, from width 3, a faint inner shadow (colour 0, level 8).
void draw_ring_wave(const StyleDrawContext &p_sdc, const godot::Color *p_ramp, const godot::Vector2 &p_centre,
                    double p_t, double p_duration, double p_r0, double p_r1, double p_width, double p_alpha,
                    double p_power);

// A vertical pillar of light on column x from y0 down to y1 (row y1 not drawn), its width rippling with the
// clock p_t and brightening toward the bottom: an outer layer (colour 1), a core (colour 2) with gaps that
// stream down 40 rows a second, a hot centre (colour 3); then, when p_flare > 0, a splash on the ground.
void draw_wavy_beam(const StyleDrawContext &p_sdc, const godot::Color *p_ramp, double p_x, double p_y0,
                    double p_y1, double p_width, double p_t, double p_alpha, double p_flare);

// A dithered puff of size b (colour 0, level 9) with a highlight up and to the left (colour 1, level 7),
// fading with its age (0 new, 1 gone).
void draw_smoke_puff(const EffectSurface &p_surface, const godot::Color *p_ramp,
                     const godot::Vector2 &p_centre, double p_size, double p_age, double p_alpha);

// The record forms of the styled figures (styled_primitives.hpp, painter_shapes.hpp).
void draw_rune_sigil(const StyleDrawContext &p_sdc, const godot::Color *p_ramp, int32_t p_glyph,
                     double p_radius);
void draw_crack(const StyleDrawContext &p_sdc, int32_t p_index, const godot::Color *p_ramp,
                const CrackShape &p_shape, double p_alpha);
void draw_ground_cracks(const StyleDrawContext &p_sdc, int32_t p_count, double p_angle_offset,
                        double p_angle_jitter, uint32_t p_jitter_salt, double p_length, double p_growth,
                        double p_alpha, int32_t p_line_colour);
void draw_rune_circle(const StyleDrawContext &p_sdc, int32_t p_n, const godot::Color *p_ramp, int32_t p_k,
                      const godot::Vector2 &p_centre, double p_radius, double p_rotation, double p_alpha,
                      double p_thickness);

} // namespace oskel
