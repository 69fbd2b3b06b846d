#include "reactions/painters_40_52.hpp"

#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The disc is thrown from LIFT px above the anchor; it fades in over FADE_IN s and out over the last
// FADE_OUT s, and rests at its launch point for the last REST s.
constexpr float LIFT = 12;
constexpr double FADE_IN = 0.05, FADE_OUT = 0.2, REST = 0.1;
constexpr double SPIN = 22; // rad/s
constexpr int32_t AFTERIMAGES = 9, SPOKES = 4, SHADOW_LEVEL = 11;
constexpr double AFTERIMAGE_STEP = 0.018; // s
constexpr double RIM_RX = 8, RIM_RY = 6.5;

struct Disc {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 dir;    // d
    Vector2 launch; // B
    double fade;    // F
};

// How far out the disc is at time t: out to R at the middle of the flight and back by life - REST.
double reach(const ResEffect &p_rec, double p_t) {
    if (!(p_rec.life > REST)) return 0;
    return p_rec.radius * std::sin(EFFECT_PI * clamp_unit(p_t / (p_rec.life - REST)));
}

void draw_top(const Disc &p_d, const Vector2 &p_t) {
    const ResEffect &rec = *p_d.ctx.record;
    const double e = p_d.ctx.elapsed, f = p_d.fade;
    for (int32_t k = AFTERIMAGES; k >= 1; --k) {
        const double g = 1 - k / 10.0;
        const Vector2 c = p_d.launch + p_d.dir * float(reach(rec, e - AFTERIMAGE_STEP * k));
        const double rx = 7 * g + 2;
        draw_ellipse_ring(p_d.s, entry_colour(p_d.pal, g > 0.5 ? 1 : 0, clamp_unit(0.7 * g * f)), c, rx,
                          0.8 * rx, 1, 0.8);
    }
    const Color rim = entry_colour(p_d.pal, 1, clamp_unit(f));
    draw_arc_ring(p_d.s, rim, p_t, RIM_RX, RIM_RY, 2, 0, EFFECT_TAU);
    const double spin = SPIN * e;
    draw_arc_ring(p_d.s, entry_colour(p_d.pal, 2, clamp_unit(f)), p_t, RIM_RX, RIM_RY, 1, spin, spin + 2.2);
    const Color light = entry_colour(p_d.pal, 3, clamp_unit(f));
    for (int32_t m = 0; m < SPOKES; ++m) {
        const double phi = spin + m * EFFECT_PI / 2;
        const double c = std::cos(phi), s = std::sin(phi);
        draw_thick_line(p_d.s, light, 2, p_t + Vector2(float(7 * c), float(5.5 * s)),
                        p_t + Vector2(float(12 * c), float(9.5 * s)));
    }
    fill_ellipse_solid(p_d.s, light, p_t, 2, 2);
    const double cycle = 3 * e;
    draw_strike_mark(p_d.ctx, 1, p_t - Vector2(0, 8), cycle - std::floor(cycle), f);
}

} // namespace

void paint_kind_52(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fade =
        smoothstep_clamped(e / FADE_IN) * (1 - smoothstep_clamped((e - (rec.life - FADE_OUT)) / FADE_OUT));
    const Vector2 dir(float(std::cos(rec.base_angle)), float(std::sin(rec.base_angle)));
    const Disc d{p_ctx, *p_ctx.surface, *p_ctx.palette, dir, p_ctx.anchor - Vector2(0, LIFT), fade};
    const float out = float(reach(rec, e));
    const Vector2 t = d.launch + dir * out;
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        // The shadow 14 px below the disc, and a faint line along the whole reach.
        fill_ellipse_dithered(d.s, entry_colour(d.pal, 0, clamp_unit(0.5 * fade)),
                              p_ctx.anchor + dir * out + Vector2(0, 2), 8, 4.96, SHADOW_LEVEL);
        draw_pixel_line(d.s, entry_colour(d.pal, 1, std::max(0.2 * fade, 0.0)), p_ctx.anchor,
                        p_ctx.anchor + dir * float(rec.radius));
        break;
    case EFFECT_LAYER_TOP:
        draw_top(d, t);
        break;
    default:
        fill_ellipse_half(d.s, entry_colour(d.pal, 1, std::max(0.28 * fade, 0.0)), t, 14, 12);
        break;
    }
}

} // namespace oskel
