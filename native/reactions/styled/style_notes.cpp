// Set D's note pulses (style 34): before the first strike up to six pulses ring out on the ground while as
// many notes circle above the anchor; at the strike a beam stands over it, a rune circle opens between two
// ring waves and fourteen notes fly out. 0 ground, 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The sixth pulse starts 5 x 0.16 = 0.8 s in, so a strike that comes sooner leaves it undrawn.
constexpr int32_t MAX_PULSES = 6;
constexpr int32_t FLYING_NOTES = 14;

// A wind-up note and the pulse with the same index go through here alike, so the two match in
// colour.
const Color *alternate_ramp(const StyleDrawContext &p_sdc, int32_t p_i) {
    return p_i % 2 == 0 ? p_sdc.ramp_a->colours : p_sdc.ramp_b;
}

void notes_ground(const StyleDrawContext &p_sdc, int32_t p_n, double p_fade) {
    const double sd = p_sdc.strike_age, r = p_sdc.radius;
    const Color *a = p_sdc.ramp_a->colours;
    if (sd < 0) {
        // Each later pulse wider and thicker, 0.16 s after the one before.
        for (int32_t i = 0; i < p_n; ++i) {
            const double t = p_sdc.elapsed - 0.16 * i;
            if (!(t > 0)) continue;
            const double step = double(i + 1) / p_n;
            // With six pulses and a radius of 100, the first grows to about 41 px at width 2.3 and
            // the last to 70 px at width 4.
            draw_ring_wave(p_sdc, alternate_ramp(p_sdc, i), p_sdc.anchor, t, 0.3, 6, (0.35 + 0.35 * step) * r,
                           2 + 2 * step, 1, 2.2);
        }
        return;
    }
    draw_ring_wave(p_sdc, a, p_sdc.anchor, sd, 0.4, 0.05 * r, r, 6, p_fade, 1.8);
    // For the first 0.1 s the age passed here is negative and draw_ring_wave draws nothing, which
    // staggers the two rings.
    draw_ring_wave(p_sdc, p_sdc.ramp_b, p_sdc.anchor, sd - 0.1, 0.5, 0.05 * r, 0.8 * r, 3, 0.8 * p_fade, 1.8);
    draw_rune_circle(p_sdc, 12, a, 2, p_sdc.anchor, 0.6 * r * ease_out(sd, 0.3, 2), sd, 0.85 * p_fade, 1);
    fill_ellipse(*p_sdc.surface, ramp_colour(a, 0, 0.3 * p_fade), p_sdc.anchor, 0.9 * r, 0.62 * 0.9 * r,
                 0.35);
}

void notes_top(const StyleDrawContext &p_sdc, int32_t p_n, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const double sd = p_sdc.strike_age, el = p_sdc.elapsed, r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    if (sd < 0) {
        // The wind-up's notes orbit a point 20 px above the anchor, rising 10 px a second.
        for (int32_t i = 0; i < p_n; ++i) {
            const double t = el - 0.16 * i;
            if (!(t > 0)) continue;
            // The turn runs on the shared clock el, not on the note's own t, so the spacing holds
            // however late a note appears.
            const double theta = EFFECT_TAU * i / p_n + 3 * el;
            const Vector2 at(float(anchor.x + 20 * std::cos(theta)),
                             float(anchor.y - 20 + 8 * std::sin(theta) - 10 * t));
            draw_note_glyph(surface, alternate_ramp(p_sdc, i), at, std::min(6 * t, 1.0));
        }
        return;
    }
    // The beam has its own envelope, a 0.1 s swell and then a fade, and p_fade is not applied to
    // it.
    const double beam = sd <= 0.1 ? smoothstep(sd / 0.1) : fade_out_after(sd, 0.2, 0.7);
    if (beam > 0.02)
        draw_wavy_beam(p_sdc, p_sdc.ramp_a->colours, anchor.x, anchor.y - 170, anchor.y - 2, 4 * p_n + 12, sd,
                       beam, 1);
    for (int32_t i = 0; i < FLYING_NOTES; ++i) {
        // Five waves 0.03 s apart.
        const double t = (sd - 0.03 * (i % 5)) / 1.2;
        // Both ends are shut out. Past t = 1 the base of the pow below would be negative and the
        // distance NaN.
        if (!(t > 0 && t < 1)) continue;
        // At a radius of 100 a note halfway through its 1.2 s is already 64 px out.
        const double d = 0.9 * r * (1 - std::pow(1 - t, 1.8)), dir = EFFECT_TAU * i / FLYING_NOTES;
        const Vector2 at(float(anchor.x + d * std::cos(dir)),
                         float(anchor.y + 0.62 * d * std::sin(dir) - 22 * t));
        draw_note_glyph(surface, alternate_ramp(p_sdc, i), at, std::sin(EFFECT_PI * t) * p_fade);
    }
    draw_spark_burst(p_sdc, 20, p_sdc.ramp_a->colours, 5, 2, anchor + Vector2(0, -4), sd, 0.8 * r, 2.2 * r, 0,
                     EFFECT_PI, 50, 0.9, 0.95);
}

} // namespace

void draw_note_glyph(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_position,
                     double p_alpha) {
    // Written this way round, the test turns away NaN as well as negative alpha.
    if (!(p_alpha >= 0)) return;
    const double x = p_position.x, y = p_position.y;
    // Painted in this order, so the stem's lowest row covers a corner of the head. p_position is
    // not the centre: the blocks span -1 to 4 across and 0 to 6 down from it.
    const struct {
        int32_t k;
        double dx, dy;
        int32_t w, h;
    } parts[] = {{2, 0, 5, 3, 2}, {1, -1, 6, 1, 1}, {3, 2, 0, 1, 6},
                 {3, 3, 1, 1, 1}, {2, 4, 2, 1, 1},  {2, 3, 3, 1, 1}};
    for (const auto &p : parts)
        fill_pixel_block(p_surface, ramp_colour(p_ramp, p.k, p_alpha), x + p.dx, y + p.dy, p.w, p.h);
}

void paint_style_34(const StyleDrawContext &p_sdc) {
    const double fade = fade_out_after(p_sdc.strike_age, 1.5, 0.8);
    if (!(fade > 0)) return;
    // Zero is a valid count: the wind-up loops, which divide by it, do not run, and the beam is 12
    // px wide instead of the 36 px six gives.
    const int32_t n = bounded_count(p_sdc.strike_interval, 0, MAX_PULSES);
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        notes_ground(p_sdc, n, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        notes_top(p_sdc, n, fade);
    } else if (p_sdc.strike_age > 0 && p_sdc.strike_age < 0.3) {
        // Peaks at alpha 0.5, 0.15 s after the strike; the fade above only decides whether this is
        // reached.
        fill_ellipse(
            *p_sdc.surface,
            ramp_colour(p_sdc.ramp_a->colours, 3, 0.5 * std::sin(EFFECT_PI * p_sdc.strike_age / 0.3)),
            p_sdc.anchor + Vector2(0, -8), 0.8 * p_sdc.radius, 0.5 * p_sdc.radius, 0.5);
    }
}

} // namespace oskel
