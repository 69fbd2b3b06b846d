// Style set C's lines flung from the anchor along the base angle over spread pixels: a chain (13) and a
// dotted trail (31). Both strike at the first strike, draw nothing on the ground and nothing on a layer
// beyond the glow, and nothing for a spread below 4 px (NaN included).

#include "reactions/styled/style_set_c.hpp"

#include "core/pixel_round.hpp"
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

// Both painters test this before they build the line, so the anchor and the end lie apart and
// style 31 has a direction to take its side vector from.
constexpr double MIN_LINE_SPREAD = 4;

// The line's segment count: spread / p_per_segment, at least p_least, taken in double and capped.
int32_t line_segments(double p_spread, double p_per_segment, int32_t p_least) {
    // With 6 px per segment and at least 4, a spread of 100 gives 16 and a spread of 10 gives 1,
    // raised to 4. Past the cap the count stays put and the segments get longer. Clamping before
    // the conversion keeps a huge quotient from overflowing the integer.
    return int32_t(
        std::clamp(std::trunc(p_spread / p_per_segment), double(p_least), double(MAX_LINE_POINTS)));
}

// The end of the line, spread pixels along the base angle (not flattened).
Vector2 line_end(const StyleDrawContext &p_sdc) {
    return p_sdc.anchor + Vector2(float(p_sdc.spread * std::cos(p_sdc.base_angle)),
                                  float(p_sdc.spread * std::sin(p_sdc.base_angle)));
}

// --- Style 13: a chain ------------------------------------------------------------------------------------

// Link k of the chain around its rounded node: even links seen flat (7 x 3, hollow middle row), odd ones
// edge-on (3 x 7, hollow middle column).
void draw_link(const EffectSurface &p_surface, const Color *p_ramp, int32_t p_k, const Vector2 &p_node,
               double p_fade) {
    const Vector2 c = pixel_round(p_node);
    const Color c0 = ramp_colour(p_ramp, 0, p_fade), c1 = ramp_colour(p_ramp, 1, p_fade);
    const Color c2 = ramp_colour(p_ramp, 2, p_fade), c3 = ramp_colour(p_ramp, 3, p_fade);
    // The flat link is two rows of seven pixels joined by one pixel at either end, which leaves
    // five open in the middle row. The edge-on link is the same shape turned, with the brightest
    // colour at its top and the darkest at its bottom.
    if (p_k % 2 == 0) {
        fill_pixel_block(p_surface, c2, c.x - 3, c.y - 1, 7, 1);
        fill_pixel_block(p_surface, c1, c.x - 3, c.y + 1, 7, 1);
        fill_pixel_block(p_surface, c2, c.x - 3, c.y, 1, 1);
        fill_pixel_block(p_surface, c1, c.x + 3, c.y, 1, 1);
    } else {
        fill_pixel_block(p_surface, c2, c.x - 1, c.y - 3, 1, 7);
        fill_pixel_block(p_surface, c1, c.x + 1, c.y - 3, 1, 7);
        fill_pixel_block(p_surface, c3, c.x, c.y - 3, 1, 1);
        fill_pixel_block(p_surface, c0, c.x, c.y + 3, 1, 1);
    }
}

// The links run out over 0.1 s, sagging and rippling; a hot front runs from the anchor to the tip.
void style_13_links(const StyleDrawContext &p_sdc, const Vector2 &p_tip, double p_t, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const int32_t n = line_segments(p_sdc.spread, 6, 4);
    const Vector2 step = (p_tip - p_sdc.anchor) / float(n);
    // The number of links out so far, quick at first: at 0.05 s it is about 0.65 n, so n = 16
    // draws links 0 to 10. The test on 0.1 keeps the power from getting a negative base. At full
    // reach n + 1 links are drawn, the first on the anchor.
    const double reach = p_t > 0.1 ? n : n * (1 - std::pow(1 - p_t / 0.1, 1.5));
    const double sag = 1 - smoothstep_clamped((p_t - 0.1) / 0.3);
    const double ripple = 1 - smoothstep_clamped(p_t / 0.3);
    for (int32_t k = 0; k <= reach; ++k) {
        const double f = double(k) / n;
        // The bow is zero at both ends and 2.5 px deep in the middle; it is pulled straight
        // between 0.1 and 0.4 s. The ripple dies out by 0.3 s.
        const double bow = 2.5 * std::sin(EFFECT_PI * f) * sag;
        const double wave = 0.6 * std::sin(1.7 * k + 30 * p_t) * ripple;
        const Vector2 node = p_sdc.anchor + step * float(k) + Vector2(0, float(bow + wave));
        // Heat leaves the anchor first. A link drops to ramp A once 5t - 1.5f reaches 0.65, which
        // is at 0.13 s for the anchor and 0.43 s for the tip.
        const double h = std::clamp(1 - (5 * p_t - 1.5 * f), 0.0, 1.0);
        const Color *ramp = h > 0.35 ? p_sdc.ramp_b : p_sdc.ramp_a->colours;
        draw_link(surface, ramp, k, node, p_fade);
        if (h > 0.6)
            fill_pixel_block(surface, ramp_colour(p_sdc.ramp_b, 3, h * p_fade), node.x, node.y - 4, 1, 1);
    }
}

void style_13_top(const StyleDrawContext &p_sdc, const Vector2 &p_tip, double p_t, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    style_13_links(p_sdc, p_tip, p_t, p_fade);
    // The ring around the tip starts to close at 0.08 s, just before the last link arrives, and is
    // complete at 0.18 s. It slows towards the end: halfway through, at m = 0.5, three quarters of
    // the turn are drawn.
    const double m = (p_t - 0.08) / 0.1;
    if (m > 0) {
        const double sweep = m > 1 ? EFFECT_TAU : (1 - (1 - m) * (1 - m)) * EFFECT_TAU;
        const Vector2 centre = p_tip + Vector2(0, 2);
        draw_sweep_ring_dithered(surface, ramp_colour(p_sdc.ramp_a->colours, 2, p_fade), centre, 6, 5, 2, 1,
                                 sweep);
        // A thinner ring in ramp B lies over the first and cools away between 0.2 and 0.6 s,
        // leaving the ramp A ring.
        const double rim = p_fade * (1 - smoothstep_clamped((p_t - 0.2) / 0.4));
        draw_sweep_ring_dithered(surface, ramp_colour(p_sdc.ramp_b, 2, rim), centre, 6, 5, 1, 1, sweep);
    }
    draw_spark_burst(p_sdc, 8, p_sdc.ramp_b, 3, 2, p_tip + Vector2(0, -2), p_t, 60, 150, 0, EFFECT_PI, 140,
                     0.45, 0.95);
    // Half a sine from 0.05 to 0.5 s, 6 px high at its peak. Before 0.05 s it is negative, so the
    // height test below also holds the flame back at the start.
    const double flame = 6 * std::sin(EFFECT_PI * (p_t - 0.05) / 0.45);
    if (p_t < 0.5 && flame > 1) {
        draw_flame_tongue(surface, ramp_palette(p_sdc.ramp_b), p_tip + Vector2(0, 2), flame, 4, 10 * p_t,
                          p_fade, 0);
    }
}

// --- Style 31: a dotted trail -----------------------------------------------------------------------------

struct Trail {
    Vector2 end, side; // the end point and the unit vector across the trail
    // The strike age in seconds, and the fade of the whole style, which the painter has already
    // checked to be above zero.
    double s, fade;
};

// The trail grows to its end in 0.14 s, bowing to one side and shimmering, then burns out from the anchor.
void style_31_trail(const StyleDrawContext &p_sdc, const Trail &p_trail) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double s = p_trail.s;
    const int32_t n = line_segments(p_sdc.spread, 4, 6);
    // Growth slows towards the end: at 0.07 s about 0.65 of the trail is out, so with n = 25 the
    // dots 0 to 16 are drawn.
    const double k = s < 0.14 ? 1 - std::pow(1 - s / 0.14, 1.5) : 1;
    const double m = n * k;
    const Vector2 d = p_trail.end - p_sdc.anchor;
    for (int32_t j = 0; j <= m; ++j) {
        const double f = double(j) / n;
        // A shimmer of 1.6 px on top of a bow of 10 px. style_31_marks repeats the bow without the
        // shimmer, so both must change together or the marks leave the trail.
        const double o = 1.6 * std::sin(18 * f - 14 * s) - 10 * std::sin(EFFECT_PI * f);
        const Vector2 p = p_sdc.anchor + d * float(f) + p_trail.side * float(o);
        double alpha = (0.4 + 0.6 * std::sin(EFFECT_PI * f)) * p_trail.fade;
        // The dot at f burns out from 0.1 + 0.2f to 0.5 + 0.2f seconds, so the one at the anchor
        // is gone at 0.5 s and the one at the end at 0.7 s. The range tests below keep smoothstep
        // within 0 to 1.
        const double u = (s - 0.2 * f - 0.1) / 0.4;
        if (u > 1) alpha = 0;
        if (u >= 0 && u <= 1) alpha *= 1 - smoothstep(u);
        // The leading fifth takes the brightest colour while the trail grows. Once k is 1, that is
        // the last fifth of the line.
        fill_pixel_block(surface, ramp_colour(a, f >= k - 0.2 ? 3 : 2, alpha), p.x, p.y, 1, 1);
        if (j % 3 == 0) fill_pixel_block(surface, ramp_colour(a, 1, 0.7 * alpha), p.x, p.y + 1, 1, 1);
    }
}

// Three small flagged marks running the trail's arc, 0.024 s apart.
void style_31_marks(const StyleDrawContext &p_sdc, const Trail &p_trail) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *b = p_sdc.ramp_b;
    const Vector2 d = p_trail.end - p_sdc.anchor;
    const Color c1 = ramp_colour(b, 1, p_trail.fade), c2 = ramp_colour(b, 2, p_trail.fade);
    const Color c3 = ramp_colour(b, 3, p_trail.fade);
    for (int32_t c = 0; c < 3; ++c) {
        // A mark crosses the line in 0.2 s, and outside 0 to 1 it is not drawn. The third one
        // leaves at 0.248 s.
        const double v = p_trail.s / 0.2 - 0.12 * c;
        if (!(v > 0 && v < 1)) continue;
        const Vector2 p = p_sdc.anchor + d * float(v) - p_trail.side * float(10 * std::sin(EFFECT_PI * v));
        // The top left corner of a figure seven rows high, placed so that its lowest row lies just
        // above the arc.
        const double x = p.x - 1, y = p.y - 7;
        fill_pixel_block(surface, c2, x, y + 5, 3, 2);
        fill_pixel_block(surface, c1, x - 1, y + 6, 1, 1);
        fill_pixel_block(surface, c3, x + 2, y, 1, 6);
        fill_pixel_block(surface, c3, x + 3, y + 1, 1, 1);
        fill_pixel_block(surface, c2, x + 4, y + 2, 1, 1);
        fill_pixel_block(surface, c2, x + 3, y + 3, 1, 1);
    }
}

void style_31_top(const StyleDrawContext &p_sdc, const Trail &p_trail) {
    const EffectSurface &surface = *p_sdc.surface;
    const double s = p_trail.s;
    const Vector2 e = p_trail.end;
    style_31_trail(p_sdc, p_trail);
    style_31_marks(p_sdc, p_trail);
    // Six dots circle above the end from 0.12 to 0.92 s. Meanwhile their ring narrows from 7 to
    // 4.2 px and climbs from 14 to 22 px above the end point.
    const double t2 = (s - 0.12) / 0.8;
    if (t2 > 0 && t2 < 1) {
        const double alpha = (1 - t2) * p_trail.fade;
        for (int32_t i = 0; i < 6; ++i) {
            const double w = EFFECT_TAU * i / 6 + 3 * s;
            const float x = e.x + float(7 * std::cos(w) * (1 - 0.4 * t2));
            const float y = e.y + float(4 * std::sin(w) - 14 - 8 * t2);
            fill_pixel_block(surface, ramp_colour(p_sdc.ramp_b, t2 < 0.4 ? 3 : 2, alpha), x, y, 1, 1);
            fill_pixel_block(surface, ramp_colour(p_sdc.ramp_b, 1, 0.6 * alpha), x, y + 1, 1, 1);
        }
    }
    draw_spark_burst(p_sdc, 8, p_sdc.ramp_a->colours, 5, 2, e + Vector2(0, -3), s, 30, 90, -EFFECT_PI / 2,
                     1.2, 40, 0.7, 0.9);
}

} // namespace

void paint_style_13(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    if (!(t >= 0)) return;
    // Full strength until 0.5 s, half at 0.7 s, gone at 0.9 s. The q <= 1 test below is needed
    // beside the fade test, since past 1 the result of smoothstep is not to be relied on.
    const double q = (t - 0.5) / 0.4;
    const double fade = q < 0 ? 1 : 1 - smoothstep(q);
    if (!(q <= 1) || !(fade > 0) || !(p_sdc.spread >= MIN_LINE_SPREAD)) return;
    const Vector2 tip = line_end(p_sdc);
    if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_13_top(p_sdc, tip, t, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_GLOW) {
        // The glow peaks at 0.5 after 0.15 s and ends at 0.3 s. It needs no fade factor because
        // the fade only starts at 0.5 s.
        fill_ellipse(
            *p_sdc.surface,
            ramp_colour(p_sdc.ramp_b, 2, t < 0.3 ? clamp_unit(0.5 * std::sin(EFFECT_PI * t / 0.3)) : 0),
            tip + Vector2(0, -2), 9, 9, 0.6);
    }
}

// Built like paint_style_13 but slower to go: the fade runs from 0.55 to 1 s. Negative ages, from
// before the strike, and NaN return at the first test.
void paint_style_31(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    if (!(s >= 0)) return;
    const double q = (s - 0.55) / 0.45;
    const double fade = q < 0 ? 1 : 1 - smoothstep(q);
    if (!(q <= 1) || !(fade > 0) || !(p_sdc.spread >= MIN_LINE_SPREAD)) return;
    const Vector2 end = line_end(p_sdc);
    if (p_sdc.layer == EFFECT_LAYER_TOP) {
        const Vector2 d = end - p_sdc.anchor;
        // The side vector is the direction turned by a quarter. For a trail to the right it points
        // up, and as the bow is subtracted along it, that trail hangs 10 px down in the middle;
        // one to the left arches up.
        style_31_top(p_sdc, {end, Vector2(d.y, -d.x).normalized(), s, fade});
    } else if (p_sdc.layer == EFFECT_LAYER_GLOW) {
        const double glow =
            s > 0.08 && s < 0.5 ? clamp_unit(0.4 * std::sin(EFFECT_PI * (s - 0.08) / 0.42)) : 0;
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, glow), end + Vector2(0, -8), 8, 8,
                     0.6);
    }
}

} // namespace oskel
