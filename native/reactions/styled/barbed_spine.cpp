// The barbed spine points of set D's feathers and shards.

#include "reactions/styled/barbed_spine.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

int32_t barb_count(double p_scale, double p_v) {
    // The negated test also answers 0 for a NaN v, which must not reach the integer conversion.
    // With scale 3, v = 0.5 gives 3 barbs and v = 0.1 gives round(0.93) = 1.
    if (!(p_v >= 0 && p_v <= 1)) return 0;
    return int32_t(std::round(p_scale * std::sin(EFFECT_PI * p_v)));
}

void draw_barbed_point(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_point,
                       const Vector2 &p_side, const Vector2 &p_dir, int32_t p_count, double p_barb_alpha,
                       double p_core_alpha) {
    if (p_count > 0) {
        const Color inner = ramp_colour(p_ramp, 2, p_barb_alpha),
                    outer = ramp_colour(p_ramp, 1, p_barb_alpha);
        for (int32_t side = -1; side <= 1; side += 2) {
            for (int32_t k = 1; k <= p_count; ++k) {
                const Vector2 at = p_point + float(side * k) * p_side - float(0.5 * k) * p_dir;
                // With p_count = 3 only k = 1 is inner; with p_count = 1 the single barb is
                // already outer.
                fill_pixel_block(p_surface, 2 * k <= p_count ? inner : outer, at.x, at.y, 1, 1);
            }
        }
    }
    // Drawn last, so the core covers a barb that floors to the same pixel, and drawn even without
    // barbs.
    fill_pixel_block(p_surface, ramp_colour(p_ramp, 3, p_core_alpha), p_point.x, p_point.y, 1, 1);
}

} // namespace oskel
