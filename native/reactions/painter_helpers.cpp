/*
 * Building blocks for effect painters: a fading flash, a point on a curved flight path and a
 * tapering column of light. They are independent of one another and keep no state, so a caller
 * passes the time or alpha with each call and layers the results itself.
 */
#include "reactions/painter_helpers.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr uint32_t BEND_SALT = 0xACB687B6u;
constexpr double FLIGHT_TIME = 0.34;
constexpr float LAUNCH_HEIGHT = 14.0f;
constexpr float ARC_LIFT = 26.0f;
constexpr double MAX_BEND = 70.0;

} // namespace

void draw_flash_glow(const EffectDrawContext &p_ctx, const Vector2 &p_c, double p_t, double p_duration,
                     double p_size) {
    // Written as a negated test so that a NaN time is rejected as well.
    if (!(p_t >= 0 && p_t <= p_duration)) return;
    // A flash of no duration is at its end from the start, where both alphas are 0.
    const double f = p_duration > 0 ? p_t / p_duration : 1;
    const double rest = 1 - clamp_unit(f);
    // The outer ellipse starts at half size and eases to full size: at f = 0.5 grow is 0.875. The
    // inner one below keeps its size and only fades.
    const double grow = 1 - 0.5 * rest * rest;
    const EffectPalette &pal = *p_ctx.palette;
    fill_ellipse_half(*p_ctx.surface, entry_colour(pal, 2, clamp_unit(0.5 * (1 - f))), p_c, p_size * grow,
                      0.8 * p_size * grow);
    fill_ellipse_half(*p_ctx.surface, entry_colour(pal, 3, clamp_unit(0.55 * (1 - f))), p_c, 0.4 * p_size,
                      0.32 * p_size);
}

// Evaluates a quadratic curve from 14 px above the anchor to p_target. The bend depends on the
// seed and p_i but not on p_t, so repeated calls with the same target follow one path. Times
// beyond FLIGHT_TIME stay at the target.
Vector2 arc_path_point(const EffectDrawContext &p_ctx, uint32_t p_i, double p_t, const Vector2 &p_target) {
    const Vector2 s0 = p_ctx.anchor - Vector2(0, LAUNCH_HEIGHT);
    // The flight starts slowly: s = u^1.3.
    const float s = float(std::pow(clamp_unit(p_t / FLIGHT_TIME), 1.3));
    const Vector2 d = p_target - s0;
    const Vector2 normal = Vector2(-d.y, d.x).normalized();
    const double h = effect_hash(p_ctx.record->seed, int32_t(p_i), BEND_SALT);
    const float bend = float(MAX_BEND * (2 * h - 1));
    // The control point pulls the curve without lying on it: the middle of the path gets half the
    // offset, so ARC_LIFT raises it by 13 px.
    const Vector2 control = s0 + (p_target - s0) * 0.5f + normal * bend - Vector2(0, ARC_LIFT);
    const Vector2 a = s0 + (control - s0) * s;
    const Vector2 b = control + (p_target - control) * s;
    return a + (b - a) * s;
}

// Draws p_rows rows upwards from the foot. p_length sets the taper and the colour bands separately
// from the row count and is a divisor, so it must not be 0.
void draw_light_column(const EffectSurface &p_surface, const EffectPalette &p_palette, const Vector2 &p_foot,
                       double p_length, int32_t p_rows, const LightColumn &p_shape, double p_alpha) {
    if (!(p_alpha > MIN_VISIBLE_ALPHA)) return;
    for (int32_t q = 0; q < p_rows; ++q) {
        // The half-width shrinks linearly with height until min_half stops it, which also keeps
        // rows beyond the taper from getting a negative width.
        const double w = std::max(p_shape.min_half, p_shape.scale * (p_shape.top - q / p_length));
        const int32_t entry = q <= p_shape.band_2 * p_length ? 1 : (q <= p_shape.band_3 * p_length ? 2 : 3);
        fill_pixel_span(p_surface, entry_colour(p_palette, entry, p_alpha), p_foot.x - w, p_foot.x + w,
                        double(p_foot.y) - q);
    }
}

} // namespace oskel
