#include "reactions/painters_24_31.hpp"

#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The critters fade in over 1 / FADE_IN_RATE s and out over the last FADE_OUT s.
constexpr double FADE_IN_RATE = 2, FADE_OUT = 0.8;
// A leap reaches LEAP_LIFT px above its strike in LEAP_OUT s and is back LEAP_BACK s later; a strike's
// ring grows for RING_GROW s and fades over RING_TIME s.
constexpr double LEAP_OUT = 0.1, LEAP_BACK = 0.2, RING_GROW = 0.4, RING_TIME = 0.7;
constexpr float LEAP_LIFT = 8;
// Leaps and rings come from the due strike and the LEAP_WINDOW before it.
constexpr int32_t LEAP_WINDOW = 2;
// Eight trail dots TRAIL_STEP s apart along the orbit.
constexpr int32_t TRAIL_DOTS = 8;
constexpr double TRAIL_STEP = 0.035;
constexpr int32_t SHADOW_LEVEL = 8, ORBIT_LEVEL = 10, GLOW_LEVEL = 8;

struct Critters {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double fade;
    int32_t m; // creatures
};

// Creature j on its orbit at time t, without leaps.
Vector2 orbit_at(const Critters &p_c, int32_t p_j, double p_t) {
    const ResEffect &rec = *p_c.ctx.record;
    const double theta = rec.spread * p_t + rec.base_angle + EFFECT_TAU * p_j / p_c.m;
    const double r = (0.15 * std::sin(2 * p_t + p_j) + 0.85) * rec.radius;
    const double bob = 3 * std::sin(4 * p_t + 2 * p_j) - 18;
    const Vector2 a = p_c.ctx.anchor;
    return Vector2(float(r * std::cos(theta)) + a.x,
                   (float(SQUASH * r * std::sin(theta)) + a.y) + float(bob));
}

template <typename Each>
void for_window(const Critters &p_c, Each &&p_each) {
    const ResEffect &rec = *p_c.ctx.record;
    const StrikeWindow w = latest_strikes(strike_index_at(rec, p_c.ctx.elapsed), LEAP_WINDOW);
    for (int32_t k = w.first; k <= w.last; ++k) p_each(k, p_c.ctx.elapsed - (k * rec.interval + rec.delay));
}

void draw_ground(const Critters &p_c) {
    const ResEffect &rec = *p_c.ctx.record;
    const Vector2 a = p_c.ctx.anchor;
    const double shadow = 1.05 * rec.radius;
    fill_ellipse_dithered(p_c.s, entry_colour(p_c.pal, 0, clamp_unit(0.35 * p_c.fade)), a, shadow,
                          SQUASH * shadow, SHADOW_LEVEL);
    draw_ring_level(p_c.s, entry_colour(p_c.pal, 1, clamp_unit(0.7 * p_c.fade)), a, rec.radius,
                    SQUASH * rec.radius, 1, ORBIT_LEVEL);
    for_window(p_c, [&](int32_t p_k, double p_dt) {
        if (!(p_dt < RING_TIME)) return;
        const double g = 1 - std::min(p_dt / RING_GROW, 1.0);
        const double q = 4 + 14 * (1 - g * g);
        draw_arc_ring(p_c.s, entry_colour(p_c.pal, 2, clamp_unit((1 - p_dt / RING_TIME) * p_c.fade)),
                      p_c.ctx.fx->strike_point(rec, p_k), q, SQUASH * q, 1, 0, EFFECT_TAU);
    });
}

void draw_creature(const Critters &p_c, int32_t p_j) {
    const ResEffect &rec = *p_c.ctx.record;
    const double e = p_c.ctx.elapsed;
    Vector2 at = orbit_at(p_c, p_j, e);
    // Strike k is creature k mod m's; two leaps of one creature apply one after the other.
    for_window(p_c, [&](int32_t p_k, double p_dt) {
        if (p_k % p_c.m != p_j || !(p_dt < LEAP_OUT + LEAP_BACK)) return;
        double w;
        if (p_dt < LEAP_OUT) {
            const double u = 1 - p_dt / LEAP_OUT;
            w = p_dt < 0 ? 0 : 1 - u * u;
        } else {
            const double v = (p_dt - LEAP_OUT) / LEAP_BACK;
            w = 1 - v * v;
        }
        const Vector2 p = p_c.ctx.fx->strike_point(rec, p_k);
        at.x += (p.x - at.x) * float(w);
        at.y += ((p.y - LEAP_LIFT) - at.y) * float(w);
    });
    for (int32_t l = 1; l <= TRAIL_DOTS; ++l) {
        const Vector2 dot = orbit_at(p_c, p_j, e - TRAIL_STEP * l);
        const double left = 1 - double(l) / TRAIL_DOTS;
        fill_pixel_block(p_c.s, entry_colour(p_c.pal, l <= 3 ? 2 : 1, clamp_unit(0.8 * left * p_c.fade)),
                         dot.x, dot.y, 1, 1);
        fill_pixel_block(p_c.s, entry_colour(p_c.pal, 0, clamp_unit(0.6 * left * p_c.fade)), dot.x,
                         dot.y + 1.0, 1, 1);
    }
    stamp_glyph(p_c.s, critter_glyph, at.x - 3, at.y - 3, p_c.pal.colors, clamp_unit(p_c.fade));
    // A step every 0.2 s, each creature 0.37 of a cycle after the one before.
    const double cycle = 5 * e + 0.37 * p_j;
    if (cycle - std::floor(cycle) < 0.3) {
        const Color feet = entry_colour(p_c.pal, 1, clamp_unit(p_c.fade));
        fill_pixel_block(p_c.s, feet, at.x - 1.0, at.y + 3.0, 1, 1);
        fill_pixel_block(p_c.s, feet, at.x + 1.0, at.y + 3.0, 1, 1);
    }
}

// The glows follow the orbit at 0.9 R, without bob or leaps.
void draw_glows(const Critters &p_c) {
    const ResEffect &rec = *p_c.ctx.record;
    const Vector2 a = p_c.ctx.anchor;
    const Color col = entry_colour(p_c.pal, 1, std::max(0.2 * p_c.fade, 0.0));
    for (int32_t j = 0; j < p_c.m; ++j) {
        const double theta = rec.spread * p_c.ctx.elapsed + rec.base_angle + EFFECT_TAU * j / p_c.m;
        const Vector2 g(float(0.9 * rec.radius * std::cos(theta)) + a.x,
                        float(SQUASH * 0.9 * rec.radius * std::sin(theta)) + a.y - 18);
        fill_ellipse_dithered(p_c.s, col, g, 8, 8, GLOW_LEVEL);
    }
}

} // namespace

void paint_kind_25(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fade =
        smoothstep_clamped(FADE_IN_RATE * e) * (1 - smooth_ramp(e, rec.life - FADE_OUT, rec.life));
    const Critters c{p_ctx, *p_ctx.surface, *p_ctx.palette, fade, param_elements(rec.param)};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(c);
        break;
    case EFFECT_LAYER_TOP:
        for (int32_t j = 0; j < c.m; ++j) draw_creature(c, j);
        break;
    default:
        draw_glows(c);
        break;
    }
}

} // namespace oskel
