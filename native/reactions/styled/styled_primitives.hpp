#pragma once

// Small pixel figures of the styled painters, drawn in a ramp of four colours (0 darkest .. 3 lightest):
// colour k at alpha a is ramp k's rgb with a held to [0, 1]. Like the raster primitives underneath they
// keep no state, allocate nothing and skip invisible colours. Counts taken from their arguments (spokes,
// dots, cracks, glyphs, trail steps, beads, arm pixels) are held to MAX_FIGURE_ELEMENTS, more than the
// clipping window can tell apart.

#include "draw/fx_draw.hpp"
#include "reactions/effect_context.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cstdint>

namespace oskel {

constexpr int32_t MAX_FIGURE_ELEMENTS = int32_t(2 * RASTER_WINDOW_PX);

// A count held to 0 .. MAX_FIGURE_ELEMENTS.
inline int32_t figure_count(int64_t p_n) {
    return int32_t(std::clamp<int64_t>(p_n, 0, MAX_FIGURE_ELEMENTS));
}

// A count that follows an outside value: trunc(p_value), at least p_min and at most p_cap; NaN and
// values below p_min give p_min, and huge ones never reach the undefined float-to-int conversion.
inline int32_t bounded_count(double p_value, int32_t p_min, int32_t p_cap) {
    if (!(p_value > p_min)) return p_min;
    return p_value < p_cap ? int32_t(p_value) : p_cap;
}

// A ramp's four colours as the palette the shape builders (flame tongue, spike) take.
inline EffectPalette ramp_palette(const godot::Color *p_ramp) {
    return EffectPalette{{p_ramp[0], p_ramp[1], p_ramp[2], p_ramp[3]}};
}

// Ramp colour p_k at p_alpha held to [0, 1]; NaN gives 0, which draws nothing.
inline godot::Color ramp_colour(const godot::Color *p_ramp, int32_t p_k, double p_alpha) {
    return with_alpha(p_ramp[p_k], clamp_unit(p_alpha));
}

// The p_w x p_h block at (floor x, floor y) in p_col at p_alpha held to [0, 1]; invisible ones are skipped.
inline void fill_block_at(const EffectSurface &p_surface, const godot::Color &p_col, double p_alpha,
                          double p_x, double p_y, int32_t p_w = 1, int32_t p_h = 1) {
    fill_pixel_block(p_surface, with_alpha(p_col, clamp_unit(p_alpha)), p_x, p_y, p_w, p_h);
}

// The charge-up sigil on the anchor before the first strike, at p = elapsed / max(strike_delay, 0.05): an
// outer ring (colour 2, level 13) closing in from 1.7 radius to the radius over the delay, an inner ring
// at the radius (colour 1, level 10), both brightening over the first 0.15 of p, then rune p_glyph pulsing
// on the anchor's rounded pixel and a shadow disc (colour 0, level 6) darkening with p. Nothing shows
// while p < 0.
void draw_rune_sigil(const EffectSurface &p_surface, const godot::Color *p_ramp, int32_t p_glyph,
                     double p_radius, const godot::Vector2 &p_anchor, double p_elapsed,
                     double p_strike_delay);

// A star of p_count ground cracks from the anchor, crack i heading 2 pi i / n + offset, turned by up to
// p_angle_jitter by effect_hash(seed, i, p_jitter_salt), each the draw_crack of index i on the ground
// plane with its line in ramp colour p_line_colour.
void draw_ground_cracks(const EffectSurface &p_surface, uint32_t p_seed, const godot::Color *p_ramp,
                        const godot::Vector2 &p_anchor, int32_t p_count, double p_angle_offset,
                        double p_angle_jitter, uint32_t p_jitter_salt, double p_length, double p_growth,
                        double p_alpha, int32_t p_line_colour);

// The ground circle of runes: an outer ring of radius R (colour 1, level 14, p_thickness thick), an inner
// ring at 0.84 R (colour 2, level 10), and n runes (i + k) & 7 spaced round 0.92 R from p_rotation, each
// on its rounded pixel. Nothing when alpha <= 0.01 or R < 4.
void draw_rune_circle(const EffectSurface &p_surface, int32_t p_n, const godot::Color *p_ramp, int32_t p_k,
                      const godot::Vector2 &p_centre, double p_radius, double p_rotation, double p_alpha,
                      double p_thickness);

// A four-armed twinkle: the centre pixel in colour 3 and arms of max(1, round(size)) pixels fading toward
// their tips, the first step in colour 3 and the rest in colour 2, the vertical arms at 0.9 of the
// horizontal ones' alpha. A negative alpha draws nothing.
void draw_sparkle_cross(const EffectSurface &p_surface, const godot::Color *p_ramp,
                        const godot::Vector2 &p_centre, double p_size, double p_alpha);

// n spokes of length r from the centre, spoke i at 2 pi i / n + rotation in colour 2 (even i) or 1 (odd),
// then the hub, a disc of radius 0.28 r in colour 3 over their inner ends.
void draw_spoke_wheel(const EffectSurface &p_surface, int32_t p_n, const godot::Color *p_ramp,
                      const godot::Vector2 &p_centre, double p_r, double p_rotation, double p_alpha);

// max(2, trunc(count)) single-pixel dots going back from the head by step each, dot e at
// f = e / n in colour 3, 2, 1, 0 as f passes 0.2, 0.5, 0.8, at alpha (1 - f^2) alpha. The head dot first.
void draw_fading_streak(const EffectSurface &p_surface, const godot::Color *p_ramp,
                        const godot::Vector2 &p_head, const godot::Vector2 &p_step, double p_count,
                        double p_alpha);

// A round head of radius r travelling along p_angle with max(2, trunc(2.6 r)) squares behind it, drawn
// from the tail, shrinking from about 1.7 r to one pixel and fading to 0.3 of the alpha; then the head
// (colour 1), its core (colour 2) and a glint (colour 3, two pixels from r 2.5).
void draw_comet_trail(const EffectSurface &p_surface, const godot::Color *p_ramp,
                      const godot::Vector2 &p_head, double p_angle, double p_r, double p_alpha);

// A swaying ribbon of max(3, trunc(length / 3)) axis-aligned elliptical beads laid from start along
// p_angle, p_w0 wide at the start and p_w1 at the far end, pulsing and swaying with the clock p_t; the far
// bead is drawn first. Beads wider than 2 get a light core. Nothing when length < 3.
void draw_wavy_ribbon(const EffectSurface &p_surface, const godot::Color *p_ramp,
                      const godot::Vector2 &p_start, double p_angle, double p_length, double p_w0,
                      double p_w1, double p_t, double p_alpha);

} // namespace oskel
