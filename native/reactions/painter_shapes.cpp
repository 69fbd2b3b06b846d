#include "reactions/painter_shapes.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr uint32_t BOLT_SALT = 0x903B0DE4u;
// Slices narrower than this above the base are drawn as a single tip pixel.
constexpr double FLAME_TIP_HALF_WIDTH = 0.3;
constexpr double SPIKE_MIN_HALF_WIDTH = 0.4;
constexpr double SPIKE_SWELL_END = 0.3;

// The colour of a shape: entry rgb at the shape's alpha, opaque above 1. Alpha 0 marks "draw nothing".
float shape_alpha(double p_alpha) {
    if (!(p_alpha >= 0)) return 0;
    const float a = p_alpha > 1 ? 1.0f : float(p_alpha);
    return a > MIN_VISIBLE_ALPHA ? a : 0;
}

// Slices 0 .. n - 1 of a shape of n slices upward from base_y, limited to the rows within the window.
struct SliceRange {
    int32_t n = 0;
    int64_t first = 0;
    int64_t last = -1;
};

SliceRange slices_of(double p_length, float p_base_y) {
    SliceRange r;
    r.n = std::max(2, sat_round_i32(p_length));
    // Row y = floor(base_y - i) lies within the window when i lies within base_y -/+ the window.
    r.first = std::max<int64_t>(0, sat_floor_i64(double(p_base_y) - double(RASTER_WINDOW_PX)));
    r.last = std::min<int64_t>(r.n - 1, sat_ceil_i64(double(p_base_y) + double(RASTER_WINDOW_PX)));
    return r;
}

void band(const EffectSurface &p_surface, const Color &p_col, double p_left, double p_right, double p_y) {
    fill_pixel_span(p_surface, p_col, p_left, p_right, p_y);
}

// Rows are floored in single precision.
double slice_row(float p_base_y, int64_t p_i) {
    return std::floor(p_base_y - float(p_i));
}

} // namespace

void draw_flame_tongue(const EffectSurface &p_surface, const EffectPalette &p_palette, const Vector2 &p_base,
                       double p_h, double p_w, double p_phase, double p_alpha, double p_lean) {
    const float a = shape_alpha(p_alpha);
    if (a == 0) return;
    if (!std::isfinite(p_base.x) || !std::isfinite(p_base.y) || !std::isfinite(p_h) || !std::isfinite(p_w) ||
        !std::isfinite(p_phase) || !std::isfinite(p_lean))
        return;
    const Color c0(p_palette.colors[0], a), c1(p_palette.colors[1], a), c2(p_palette.colors[2], a),
        c3(p_palette.colors[3], a);
    const SliceRange slices = slices_of(p_h, p_base.y);
    for (int64_t i = slices.first; i <= slices.last; ++i) {
        const double t = double(i) / slices.n;
        const double taper = std::pow(1 - t, 0.8);
        const double f = std::max(0.0, (1 + 0.25 * std::sin(2.1 * p_phase + 7 * t)) * taper * (p_w / 2));
        const double g = p_base.x + (0.4 + 2.4 * t * t) * std::sin(p_phase + 2.6 * t) * (0.35 * p_w) +
                         0.5 * p_lean * t * t * p_h;
        const double y = slice_row(p_base.y, i);
        if (i > 0 && f < FLAME_TIP_HALF_WIDTH) {
            fill_pixel_block(p_surface, c3, g, y, 1, 1);
            continue;
        }
        // Later bands lie over earlier ones: a dark rim shading to a light core.
        band(p_surface, c0, g - f, g + f, y);
        if (0.72 * f >= 0.4) band(p_surface, c1, g - 0.72 * f, g + 0.72 * f, y);
        const double l = (1 - 0.2 * t) * 0.46 * f;
        if (l >= 0.4 && t < 0.85) band(p_surface, c2, g - l, g + l, y);
        if (0.2 * f >= 0.3 && t < 0.5) band(p_surface, c3, g - 0.2 * f, g + 0.2 * f, y);
    }
}

void draw_spike(const EffectSurface &p_surface, const EffectPalette &p_palette, const Vector2 &p_base,
                double p_len, double p_width, double p_lean, double p_alpha) {
    const float a = shape_alpha(p_alpha);
    if (a == 0) return;
    if (!std::isfinite(p_base.x) || !std::isfinite(p_base.y) || !std::isfinite(p_len) ||
        !std::isfinite(p_width) || !std::isfinite(p_lean))
        return;
    const Color c0(p_palette.colors[0], a), c1(p_palette.colors[1], a), c2(p_palette.colors[2], a),
        c3(p_palette.colors[3], a);
    const SliceRange slices = slices_of(p_len, p_base.y);
    const double hw = p_width / 2;
    for (int64_t i = slices.first; i <= slices.last; ++i) {
        const double t = double(i) / slices.n;
        // Swells from 0.55 of the width to all of it at SPIKE_SWELL_END, then narrows linearly to a point.
        const double p = t < SPIKE_SWELL_END ? 0.55 + 0.45 * t / SPIKE_SWELL_END
                                             : 1 - (t - SPIKE_SWELL_END) / (1 - SPIKE_SWELL_END);
        const double e = std::max(p * hw, SPIKE_MIN_HALF_WIDTH);
        const double g = p_base.x + p_lean * t;
        const double y = slice_row(p_base.y, i);
        band(p_surface, c2, std::min(g - e, g - 0.5), std::max(g - e, g - 0.5), y);
        band(p_surface, c1, std::min(g + 0.5, g + e), std::max(g + 0.5, g + e), y);
        fill_pixel_block(p_surface, c3, g - 0.4, y, 1, 1);
        if (i == 0) band(p_surface, c0, g - e, g + e, y);
    }
    // The tip sits one row above the last slice.
    fill_pixel_block(p_surface, c3, p_base.x + p_lean, slice_row(p_base.y, slices.n), 1, 1);
}

BoltPath make_bolt_path(uint32_t p_seed, int32_t p_segs, const Vector2 &p_a, const Vector2 &p_b,
                        double p_amp) {
    const Vector2 d = p_b - p_a;
    const float length = d.length();
    int32_t segs = p_segs;
    if (segs <= 0) segs = std::clamp(sat_i32(double(length) / 9.0), 3, BoltPath::MAX_DERIVED_SEGMENTS);
    segs = std::min(segs, BoltPath::MAX_SEGMENTS);
    const Vector2 q = length > 0.01f ? Vector2(d.y / length, -d.x / length) : Vector2(0, 1);
    BoltPath path;
    path.count = segs + 1;
    path.points[0] = p_a;
    for (int32_t i = 1; i < segs; ++i) {
        const double t = double(i) / segs;
        const double u = effect_hash(p_seed, i, BOLT_SALT);
        // Largest mid-bolt, vanishing at both ends.
        const double off = (2 * u - 1) * p_amp * std::sin(EFFECT_PI * t);
        const Vector2 p = (p_a + d * float(t)) + q * float(off);
        path.points[i] = Vector2(std::round(p.x), std::round(p.y));
    }
    path.points[segs] = p_b;
    return path;
}

namespace {

// Each segment strays from the crack's heading by up to this, independently of the others.
constexpr double CRACK_WANDER = 0.45;
constexpr double CRACK_TWIG_LENGTH = 0.25;

// The twig after segment k (3 or 5) turns this far from that segment's heading; 0 for no twig.
double twig_turn(int32_t p_k) {
    return p_k == 3 ? 0.7 : (p_k == 5 ? -0.8 : 0);
}

} // namespace

void draw_crack(const EffectSurface &p_surface, uint32_t p_seed, int32_t p_index, const Color *p_ramp,
                const CrackShape &p_shape, double p_alpha) {
    const double segments = CrackShape::CRACK_SEGMENTS;
    // Negated, so NaN growth draws nothing.
    if (!(p_shape.growth >= 1 / segments)) return;
    const Color outline(p_ramp[0], shape_alpha(0.9 * p_alpha));
    const Color core(p_ramp[std::clamp(p_shape.core, 0, 3)], shape_alpha(p_alpha));
    const Color twig(p_ramp[1], shape_alpha(0.9 * p_alpha));
    const double len = p_shape.length;
    Vector2 from = p_shape.start;
    for (int32_t k = 1; k <= CrackShape::CRACK_SEGMENTS; ++k) {
        const double u = effect_hash(p_seed, p_index, salt_channel(k));
        const double phi = p_shape.angle + (u * 2 - 1) * CRACK_WANDER;
        // The products in this order: another order rounds differently and can move a pixel.
        const Vector2 to = from + Vector2(float(len * std::cos(phi) / segments),
                                          float(std::sin(phi) * len / segments * p_shape.squash));
        draw_thick_line(p_surface, outline, 3, from, to);
        draw_pixel_line(p_surface, core, from, to);
        if (twig_turn(k) != 0) {
            const double psi = phi + twig_turn(k);
            const Vector2 off(float(std::cos(psi) * len * CRACK_TWIG_LENGTH),
                              float(std::sin(psi) * len * CRACK_TWIG_LENGTH * p_shape.squash));
            draw_pixel_line(p_surface, twig, from, from + off);
        }
        if (!(double(k + 1) / segments <= p_shape.growth)) break;
        from = to;
    }
}

} // namespace oskel
