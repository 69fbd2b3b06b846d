#pragma once

// The raster primitives of the effect painters. Every shape becomes axis-aligned, pixel-aligned rectangles
// of one colour, solid through QuadBatch::push_rect or ordered-dithered through QuadBatch::dither_span, and
// each run of pixels is one rectangle so a painter emits few quads.
//
// Every primitive takes the surface and the colour first, keeps no state and allocates nothing. A colour
// whose alpha is at most MIN_VISIBLE_ALPHA (NaN included) draws nothing, except through fill_vbar.
// Non-finite geometry draws nothing, and all rows, span ends and line walks are clipped to
// [-RASTER_WINDOW_PX, RASTER_WINDOW_PX] in canvas pixels: inside that window the pixels are exactly those
// of the shape, and a huge radius costs at most the window.
//
// Underneath there are two walkers: the rows of a filled ellipse, and the pixel ranges of an elliptic ring
// (two per row where the inner ellipse cuts the row, else one). Each range is covered solid, dithered at a
// level, or pixel by pixel by an angle test, optionally against bayer4. The closed ring is one routine,
// whichever name calls it.
//
// Angles are radians from +x toward +y, clockwise on screen because y grows downward.

#include "draw/fx_draw.hpp"
#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>

namespace oskel {

// Half the side of the clipping window, in canvas pixels; a multiple of 4, so clipping keeps the dither
// phase of every pixel it keeps.
constexpr int64_t RASTER_WINDOW_PX = 32768;
// A colour at or below this alpha is not drawn.
constexpr float MIN_VISIBLE_ALPHA = 0.003f;
// From this opacity on, shapes are drawn solid.
constexpr double SOLID_OPACITY = 0.999;
// An arc spanning at least this much (2 pi less 1e-6) is drawn as the closed ring.
constexpr double FULL_RING_SPAN = 6.283184307179586;
constexpr double EFFECT_PI = 3.141592653589793;
constexpr double EFFECT_TAU = 2 * EFFECT_PI;
// Level of the half-density fills: 8 of every 16 pixels.
constexpr int32_t HALF_DITHER_LEVEL = 8;

// Written so that a NaN alpha counts as invisible.
inline bool is_visible(const godot::Color &p_col) {
    return p_col.a > MIN_VISIBLE_ALPHA;
}

// Into [0, 1]; NaN gives 0.
inline double clamp_unit(double p_value) {
    return p_value > 1 ? 1 : (p_value > 0 ? p_value : 0);
}

// (3 - 2z) z^2, the fades' ease for z in [0, 1].
inline double smoothstep(double p_z) {
    return (3 - 2 * p_z) * p_z * p_z;
}

// smoothstep with z first held to [0, 1]: 0 below, 1 above; NaN gives 0.
inline double smoothstep_clamped(double p_z) {
    return smoothstep(clamp_unit(p_z));
}

// How far x is along a ramp from p_from to p_to, eased: smoothstep_clamped((x - from) / (to - from)). A ramp
// of no length is a step, 0 before p_from and 1 at and after it, where the quotient would be 0 / 0. A fade
// that ends with the record's life is 1 - smooth_ramp(e, fade start, life).
inline double smooth_ramp(double p_x, double p_from, double p_to) {
    const double span = p_to - p_from;
    if (span == 0) return p_x < p_from ? 0 : 1;
    return smoothstep_clamped((p_x - p_from) / span);
}

// 1 until p_start, then down to 0 over p_length seconds with smoothstep, 0 from then on: the fade-out of
// the painters with fades of their own. A length of 0 steps from 1 to 0 at p_start itself, where the
// division would give 0 / 0; a negative one is taken as it stands.
inline double fade_out_after(double p_t, double p_start, double p_length) {
    const double x = (p_t - p_start) / p_length;
    if (x < 0) return 1;
    return x <= 1 ? 1 - smoothstep(x) : 0;
}

// 1 - (1 - u)^p with u = t / duration held to [0, 1]: an ease-out from 0 at the start to 1 at the end.
inline double ease_out(double p_t, double p_duration, double p_power) {
    return 1 - std::pow(1 - clamp_unit(p_t / p_duration), p_power);
}

// Palette entry p_entry (0 dark .. 3 light) with an alpha of the painter's own; the entry's alpha is unused.
// Fixed colours take theirs through with_alpha.
inline godot::Color entry_colour(const EffectPalette &p_palette, int32_t p_entry, double p_alpha) {
    return with_alpha(p_palette.colors[p_entry], p_alpha);
}

// Dither level of an opacity: ceil(16 o - 0.5) within 0 .. 16; NaN gives 0, which draws nothing.
int32_t opacity_level(double p_opacity);

// One rect(floor x, floor y, 1, h); h is used unrounded. The one primitive that draws invisible colours.
void fill_vbar(const EffectSurface &p_surface, const godot::Color &p_col, double p_x, double p_y, double p_h);
// The pixels (X0 + lround(dx k / n), Y0 + lround(dy k / n)), k = 0 .. n, between the floored ends, as one
// rect per horizontal run (|dx| >= |dy|) or vertical run, in order from a to b.
void draw_pixel_line(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_a,
                     const godot::Vector2 &p_b);
// The runs of draw_pixel_line widened by a square brush of p_w pixels (p_w < 1 draws nothing); even
// widths reach one pixel further right and down.
void draw_thick_line(const EffectSurface &p_surface, const godot::Color &p_col, int32_t p_w,
                     const godot::Vector2 &p_a, const godot::Vector2 &p_b);

// Filled ellipses: rows floor(cy - ry) .. ceil(cy + ry), a row kept where |m| <= 1 with
// m = (y + 0.5 - cy) / max(ry, 0.5), spanning floor(cx - w) .. floor(cx + w), w = rx sqrt(1 - m^2).

// Solid from SOLID_OPACITY on, else dithered at opacity_level.
void fill_ellipse(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_c,
                  double p_rx, double p_ry, double p_opacity);
// Every row dithered at p_level (below 1 nothing, above 15 solid).
void fill_ellipse_dithered(const EffectSurface &p_surface, const godot::Color &p_col,
                           const godot::Vector2 &p_c, double p_rx, double p_ry, int32_t p_level);
void fill_ellipse_solid(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_c,
                        double p_rx, double p_ry);
// At HALF_DITHER_LEVEL.
void fill_ellipse_half(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_c,
                       double p_rx, double p_ry);

// Elliptic rings of outer radii rx, ry and inner radii shrunk by the thickness (ry in proportion):
// rows floor(cy - ry - 1) .. ceil(cy + ry + 1). Nothing is drawn when rx < 1, ry <= 0 or the thickness is
// negative; a thickness of rx or more fills the ellipse.

// The closed ring, solid from SOLID_OPACITY on, else dithered at opacity_level.
void draw_ellipse_ring(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_c,
                       double p_rx, double p_ry, double p_thickness, double p_opacity);
// The ring between the angles a0 and a1 (the closed ring from a span of FULL_RING_SPAN on), pixels
// tested one by one.
void draw_arc_ring(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_c,
                   double p_rx, double p_ry, double p_thickness, double p_a0, double p_a1);
// draw_arc_ring at an opacity: the closed ring as draw_ellipse_ring; an arc keeps the pixels whose bayer4
// entry e has opacity > (e + 0.5) / 16, so its pattern is fixed to the screen grid as the batch's is.
void draw_arc_ring_dithered(const EffectSurface &p_surface, const godot::Color &p_col,
                            const godot::Vector2 &p_c, double p_rx, double p_ry, double p_thickness,
                            double p_opacity, double p_a0, double p_a1);

// The closed ring with every span at p_level (below 1 nothing, above 15 solid): the dithered ring of the
// painters that name their level.
void draw_ring_level(const EffectSurface &p_surface, const godot::Color &p_col, const godot::Vector2 &p_c,
                     double p_rx, double p_ry, double p_thickness, int32_t p_level);
// draw_arc_ring_dithered from angle 0 to p_sweep.
void draw_sweep_ring_dithered(const EffectSurface &p_surface, const godot::Color &p_col,
                              const godot::Vector2 &p_c, double p_rx, double p_ry, double p_thickness,
                              double p_opacity, double p_sweep);

// For painters that place their own pixels: the block of p_w x p_h whole pixels at (floor x, floor y), and
// the one-pixel row floor(y) from column floor(x_left) to floor(x_right) inclusive (nothing when empty).
// Both skip invisible colours and non-finite positions and clip to the window.
void fill_pixel_block(const EffectSurface &p_surface, const godot::Color &p_col, double p_x, double p_y,
                      int32_t p_w, int32_t p_h);
void fill_pixel_span(const EffectSurface &p_surface, const godot::Color &p_col, double p_x_left,
                     double p_x_right, double p_y);
// The rectangle (floor x, floor y, w, h), its size unrounded. Like fill_vbar it draws invisible colours
// too; a negative or non-finite size draws nothing, a zero one passes. Clipped to the window.
void fill_rect_floored(const EffectSurface &p_surface, const godot::Color &p_col, double p_x, double p_y,
                       double p_w, double p_h);
// The one-pixel row floor(y) from floor(min(x0, x1)) to floor(max(x0, x1)): the ends in either order.
void fill_span_floored(const EffectSurface &p_surface, const godot::Color &p_col, double p_x0, double p_x1,
                       double p_y);

} // namespace oskel
