// Style set B: the eruptions that burst out of the ground at the first strike (styles 0, 4, 19, 22, 26, 30,
// 32), its dispatcher and the style-22 painter.

#include "reactions/styled/style_sets.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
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

constexpr StyleEntry SET_B_ENTRIES[] = {
    {0, paint_style_pending},  {4, paint_style_pending},  {19, paint_style_pending}, {22, paint_style_22},
    {26, paint_style_pending}, {30, paint_style_pending}, {32, paint_style_pending},
};
constexpr StyleTable<33> SET_B = style_table<33>(0, SET_B_ENTRIES);

constexpr double GROUND_SQUASH = 0.62;
// 0.9 pi, the half-width of the upward spark fans.
constexpr double SPARK_FAN = 2.827433388230814;

// Style 22's clocks at strike age s: the fade f (1 until 2 s, gone at 3 s) and the heat b cooling over
// 1.8 s, which picks the flash colour.
struct EruptionClock {
    double s, fade, heat;
};

const Color &flash_colour(const Color *p_a, double p_heat) {
    return p_heat > 0.7 ? p_a[3] : (p_heat > 0.35 ? p_a[2] : p_a[1]);
}

void style_22_ground(const StyleDrawContext &p_sdc, const EruptionClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, s = p_c.s, f = p_c.fade;
    const double scorch = 0.95 * r;
    fill_ellipse_dithered(surface, ramp_colour(p_sdc.ramp_b, 0, 0.55 * f), p_sdc.anchor, scorch,
                          GROUND_SQUASH * scorch, 8);
    const double growth = 1 - std::pow(1 - std::min(1.0, s / 0.32), 1.6);
    draw_ground_cracks(p_sdc, 9, 0, 0.2, 0x0AD5B16Au, 0.98 * r, growth, f, p_c.heat > 0.35 ? 2 : 1);
    // The crater opens over the first quarter second.
    const double g = s < 0.25 ? 1 - (1 - 4 * s) * (1 - 4 * s) : 1;
    const double crater = 0.22 * r * g;
    fill_ellipse_dithered(surface, with_alpha(flash_colour(a, p_c.heat), clamp_unit(0.9 * f)), p_sdc.anchor,
                          crater, GROUND_SQUASH * crater, 13);
    draw_ring_wave(p_sdc, a, p_sdc.anchor, s, 0.32, 0.1 * r, 1.05 * r, 6, f, 2.2);
    draw_ring_wave(p_sdc, p_sdc.ramp_b, p_sdc.anchor, s - 0.1, 0.5, 0.1 * r, r, 4, 0.7 * f, 1.8);
}

// Tongue k's height at strike age s: rising over 0.15 s after its own delay, sinking from 0.7 s to 1.6 s.
double tongue_height(uint32_t p_seed, int32_t p_k, double p_s) {
    const double delay = 0.1 + 0.2 * effect_hash(p_seed, p_k, 0xCD885FA7u);
    const double u = (p_s - delay) / 0.15;
    double h = 11 + 17 * effect_hash(p_seed, p_k, 0x903B0DE4u);
    if (u < 0) return 0;
    if (u <= 1) h *= smoothstep(u);
    if (p_s >= 0.7) {
        const double sink = (p_s - 0.7) / 0.9;
        if (sink > 1) return 0;
        h *= 1 - smoothstep(sink);
    }
    return h;
}

constexpr int32_t TONGUES = 9;
constexpr int32_t PUFFS = 7;

void style_22_top(const StyleDrawContext &p_sdc, const EruptionClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, s = p_c.s, f = p_c.fade;
    const Vector2 anchor = p_sdc.anchor;
    const EffectPalette flames = ramp_palette(a);
    for (int32_t k = 0; k < TONGUES; ++k) {
        const double theta =
            (2 * effect_hash(p_sdc.seed, k, 0x0AD5B16Au) - 1) * 0.2 + EFFECT_TAU * k / TONGUES;
        const double h = tongue_height(p_sdc.seed, k, s);
        if (!(h > 2)) continue;
        const double d = (0.25 + 0.65 * effect_hash(p_sdc.seed, k, 0x52EDBC21u)) * r;
        const Vector2 foot =
            anchor + Vector2(float(d * std::cos(theta)), float(GROUND_SQUASH * d * std::sin(theta)));
        // A tongue standing right in front of the anchor would hide the figure there.
        const bool in_front = std::sin(theta) > 0.4 && std::abs(foot.x - anchor.x) < 22 &&
                              foot.y - anchor.y < 20 && foot.y > anchor.y;
        if (in_front) continue;
        draw_flame_tongue(surface, flames, foot, h, 7, k + 7 * s, f, 0.2 * std::cos(theta));
    }
    const Vector2 origin = anchor + Vector2(0, -2);
    draw_spark_burst(p_sdc, sat_i32(22 * p_sdc.size_factor), p_sdc.ramp_b, 3, 2, origin, s, 1.2 * r, 3 * r,
                     -EFFECT_PI / 2, SPARK_FAN, 260, 1.0, 1.0);
    draw_spark_burst(p_sdc, sat_i32(24 * p_sdc.size_factor), a, 33, 2, origin, s, 0.8 * r, 2.4 * r,
                     -EFFECT_PI / 2, SPARK_FAN, 120, 1.2, 0.95);
    for (int32_t k = 0; k < PUFFS; ++k) {
        const double q = (s - 0.25 - 0.08 * k) / 1.6;
        if (!(q > 0 && q < 1)) continue;
        const double phi = EFFECT_TAU * effect_hash(p_sdc.seed, k, 0xCD885FA7u);
        const double d = 0.7 * r * effect_hash(p_sdc.seed, k, 0x0AD5B16Au);
        const Vector2 centre =
            anchor + Vector2(float(d * std::cos(phi)), float(GROUND_SQUASH * d * std::sin(phi) - 30 * q));
        draw_smoke_puff(surface, p_sdc.ramp_b, centre, 7 * q + 3, q, 0.8 * f);
    }
}

// Two soft flashes, unfaded.
void style_22_glow(const StyleDrawContext &p_sdc, const EruptionClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, s = p_c.s;
    if (s > 0 && s < 0.3) {
        fill_ellipse_dithered(surface, ramp_colour(a, 3, 0.5 * std::sin(EFFECT_PI * s / 0.3)),
                              p_sdc.anchor + Vector2(0, -6), 0.55 * r, 0.4 * r, 8);
    }
    if (s > 0 && s < 1.2) {
        const double wide = 0.9 * r;
        fill_ellipse_dithered(surface, ramp_colour(a, 2, 0.2 * std::sin(EFFECT_PI * s / 1.2)), p_sdc.anchor,
                              wide, GROUND_SQUASH * wide, 5);
    }
}

} // namespace

void paint_style_set_b(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled) {
    paint_style_from(p_sdc, p_style, SET_B, r_handled);
}

void paint_style_22(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    if (!(s >= 0)) return;
    const double fade = s < 2 ? 1 : 1 - smoothstep_clamped(s - 2);
    if (!(fade > 0)) return;
    const double cooled = s / 1.8;
    const EruptionClock clock = {s, fade, cooled <= 1 ? 1 - smoothstep(cooled) : 0};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_22_ground(p_sdc, clock);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_22_top(p_sdc, clock);
    } else {
        style_22_glow(p_sdc, clock);
    }
}

} // namespace oskel
