// The kind-99 wind-up indicator: from the effect's start to just after its first strike, a rune circle and
// a shadow on the ground, a glow above the anchor and the look of the style's variant on top; five styles
// add their emblem underneath.

#include "reactions/styled/style_sets.hpp"
#include "reactions/styled/styled_primitives.hpp"
#include "reactions/styled/wind_up.hpp"

#include "reactions/painter_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Delays shorter than this wind up over this long.
constexpr double MIN_WIND_UP = 0.05;
constexpr double FADE_OUT_START = 0.92;
constexpr double FADE_OUT_END = 1.12;
constexpr double GROUND_SQUASH = 0.62;
constexpr int32_t RUNES = 6;
constexpr int32_t SHADOW_LEVEL = 6;
constexpr int32_t GLOW_LEVEL = 8;
constexpr int32_t GLOW_CORE_LEVEL = 11;
constexpr int32_t LAST_VARIANT = 8;
constexpr int32_t FALLBACK_VARIANT = 7;

void wind_up_ground(const WindUp &p_w, int32_t p_style) {
    const StyleDrawContext &sdc = p_w.sdc;
    const double g = 0.9 * p_w.alpha;
    // Shrinking from 1.25 S to 0.95 S over the wind-up.
    const double r = p_w.size * (1.25 - 0.3 * (1 - (1 - p_w.t) * (1 - p_w.t)));
    draw_rune_circle(*sdc.surface, RUNES, sdc.ramp_a->colours, p_style, sdc.anchor, r, -3 * sdc.elapsed, g,
                     1);
    const double shadow = 0.75 * r;
    fill_ellipse_dithered(*sdc.surface, ramp_colour(sdc.ramp_a->colours, 0, 0.3 * p_w.alpha), sdc.anchor,
                          shadow, GROUND_SQUASH * shadow, SHADOW_LEVEL);
}

void wind_up_glow(const WindUp &p_w) {
    const StyleDrawContext &sdc = p_w.sdc;
    const double r = 5 + 9 * p_w.t * p_w.t;
    fill_ellipse_dithered(*sdc.surface, ramp_colour(sdc.ramp_a->colours, 2, 0.18 * p_w.alpha), p_w.centre, r,
                          r, GLOW_LEVEL);
    fill_ellipse_dithered(*sdc.surface, ramp_colour(sdc.ramp_a->colours, 3, 0.4 * p_w.alpha * p_w.t),
                          p_w.centre, 0.55 * r, 0.55 * r, GLOW_CORE_LEVEL);
}

} // namespace

WindUpTimeline wind_up_timeline(double p_elapsed, double p_strike_delay) {
    WindUpTimeline w;
    const double p = p_elapsed / std::max(p_strike_delay, MIN_WIND_UP);
    // Negated, so a NaN time shows nothing.
    if (!(p >= 0)) return w;
    const double u = (p - FADE_OUT_START) / (FADE_OUT_END - FADE_OUT_START);
    double fade_in = 1;
    if (p > 1) {
        if (u > 1) return w;
        w.t = 1;
    } else {
        w.t = p;
        fade_in = smoothstep(std::min(4 * p, 1.0));
    }
    w.alpha = u >= 0 ? fade_in * (1 - smoothstep(u)) : fade_in;
    w.visible = w.alpha > 0.01;
    return w;
}

void paint_kind_99(const StyleDrawContext &p_sdc, int32_t p_style) {
    const WindUpTimeline timeline = wind_up_timeline(p_sdc.elapsed, p_sdc.strike_delay);
    if (!timeline.visible) return;
    paint_kind_99_emblem(p_sdc, p_style, timeline.t, timeline.alpha);
    const WindUp w = {p_sdc, timeline.t, timeline.alpha, 26 + 20 * p_sdc.param,
                      p_sdc.anchor + Vector2(0, -12)};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        wind_up_ground(w, p_style);
    } else if (p_sdc.layer == EFFECT_LAYER_GLOW) {
        wind_up_glow(w);
    } else {
        const int32_t v = p_sdc.ramp_a->variant;
        draw_wind_up_look(w, v >= 0 && v <= LAST_VARIANT ? v : FALLBACK_VARIANT);
    }
}

} // namespace oskel
