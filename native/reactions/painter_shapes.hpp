#pragma once

// Shape builders shared by the effect painters: a swaying flame tongue and a lit crystal spike, drawn
// upward from a base point one pixel row (slice) at a time in palette bands, and the jagged polyline of a
// lightning bolt for a painter to stroke with draw_pixel_line or draw_thick_line. None keeps state or
// allocates.

#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// A bolt has at most this many segments when its count is derived from its length; an explicit count is
// held to MAX_SEGMENTS.
struct BoltPath {
    static constexpr int32_t MAX_DERIVED_SEGMENTS = 14;
    static constexpr int32_t MAX_SEGMENTS = 15;

    godot::Vector2 points[MAX_SEGMENTS + 1];
    int32_t count = 0;
};

// A flame of height h and base width w from base upward: max(2, round(h)) slices, each a dark rim band
// (entry 0) with lighter bands inside (entries 1 to 3) that shrink toward the tip, where slices narrower
// than 0.3 px are single entry-3 pixels. phase sways it and lean drifts the tip sideways. Alphas above 1
// draw opaque; below 0 or at most MIN_VISIBLE_ALPHA nothing is drawn.
void draw_flame_tongue(const EffectSurface &p_surface, const EffectPalette &p_palette,
                       const godot::Vector2 &p_base, double p_h, double p_w, double p_phase, double p_alpha,
                       double p_lean);
// A spike of length len from base upward, its tip lean px to the side: it swells to its full width at 0.3
// of its length and narrows to a point, shaded left (entry 2), lit right (entry 1), with a highlight pixel
// (entry 3) per slice, a dark base slice (entry 0) and a tip pixel. Alphas as for the flame.
void draw_spike(const EffectSurface &p_surface, const EffectPalette &p_palette, const godot::Vector2 &p_base,
                double p_len, double p_width, double p_lean, double p_alpha);
// segs + 1 points from a to b, both exact; the interior points are displaced sideways by up to amp,
// most in the middle, and rounded to whole pixels. segs <= 0 derives the count from the length,
// trunc(L / 9) within 3 .. MAX_DERIVED_SEGMENTS.
BoltPath make_bolt_path(uint32_t p_seed, int32_t p_segs, const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                        double p_amp);

// One jagged crack from start along angle: up to CRACK_SEGMENTS segments of length / 7, segment k heading
// angle + (2u - 1) 0.45 with u = effect_hash(seed, index, salt_channel(k)), its y offset scaled by squash
// (0.62 on the ground plane, 1 upright). Each segment is a three-pixel dark outline (ramp 0 at 0.9 alpha)
// and then a one-pixel line in ramp entry core; after segments 3 and 5 a twig (ramp 1 at 0.9 alpha) leaves
// the segment's start. The crack has one segment per whole seventh of growth, none below 1/7, so a
// growing crack reveals itself from the start outward. Alphas are held to [0, 1].
struct CrackShape {
    static constexpr int32_t CRACK_SEGMENTS = 7;

    godot::Vector2 start;
    double angle = 0;
    double length = 0;
    double growth = 0;
    double squash = 0.62;
    int32_t core = 2;
};
// The core entry of a crack that glows while its brightness is above half (2), else cools to 1.
inline int32_t crack_core(double p_bright) {
    return p_bright > 0.5 ? 2 : 1;
}
void draw_crack(const EffectSurface &p_surface, uint32_t p_seed, int32_t p_index, const godot::Color *p_ramp,
                const CrackShape &p_shape, double p_alpha);

} // namespace oskel
