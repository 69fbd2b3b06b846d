#include "reactions/styled/styled_primitives.hpp"

#include "core/saturate.hpp"
#include "reactions/painter_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Ramp colour p_k at p_alpha held to [0, 1]; NaN gives 0, which draws nothing.
Color ramp_colour(const Color *p_ramp, int32_t p_k, double p_alpha) {
    return Color(p_ramp[p_k], float(clamp_unit(p_alpha)));
}

// More dots or spokes than this cannot all be told apart inside the window; a hostile count is held to it.
constexpr int32_t MAX_FIGURE_ELEMENTS = int32_t(2 * RASTER_WINDOW_PX);

} // namespace

void draw_spoke_wheel(const EffectSurface &p_surface, int32_t p_n, const Color *p_ramp,
                      const Vector2 &p_centre, double p_r, double p_rotation, double p_alpha) {
    const Color even = ramp_colour(p_ramp, 2, p_alpha);
    const Color odd = ramp_colour(p_ramp, 1, p_alpha);
    if (!is_visible(even)) return;
    const int32_t n = std::min<int32_t>(p_n, MAX_FIGURE_ELEMENTS);
    for (int32_t i = 0; i < n; ++i) {
        const double theta = EFFECT_TAU * i / n + p_rotation;
        const Vector2 end = p_centre + Vector2(float(p_r * std::cos(theta)), float(p_r * std::sin(theta)));
        draw_pixel_line(p_surface, (i & 1) == 0 ? even : odd, p_centre, end);
    }
    const double hub = 0.28 * p_r;
    fill_ellipse_solid(p_surface, ramp_colour(p_ramp, 3, p_alpha), p_centre, hub, hub);
}

void draw_fading_streak(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_head,
                        const Vector2 &p_step, double p_count, double p_alpha) {
    const int32_t n = std::clamp(sat_i32(p_count), 2, MAX_FIGURE_ELEMENTS);
    for (int32_t e = 0; e < n; ++e) {
        const double f = double(e) / double(n);
        const int32_t k = f < 0.2 ? 3 : (f < 0.5 ? 2 : (f < 0.8 ? 1 : 0));
        const double a = (1 - f * f) * p_alpha;
        if (!(a >= 0)) continue;
        const Vector2 dot = p_head - p_step * float(e);
        fill_pixel_block(p_surface, ramp_colour(p_ramp, k, a), std::floor(dot.x), std::floor(dot.y), 1, 1);
    }
}

} // namespace oskel
