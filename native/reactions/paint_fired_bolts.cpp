#include "reactions/painters_40_52.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Bolts leave MUZZLE_LIFT px above the anchor and fly for FLIGHT s, the bolt 40 % of the path long.
constexpr float MUZZLE_LIFT = 14;
constexpr double FLIGHT = 0.13, BOLT_LENGTH = 0.4;
// After the flight: the scorch and ring for SCORCH_TIME s, the ring full size after RING_GROW of that;
// sparks for SPARK_TIME s; the glow at the point from GLOW_FROM to GLOW_TO s after the shot, the muzzle
// flash for MUZZLE_TIME s after the latest.
constexpr double SCORCH_TIME = 0.7, RING_GROW = 0.4, SPARK_TIME = 0.45, GLOW_FROM = 0.12, GLOW_TO = 0.35;
constexpr double MUZZLE_TIME = 0.08;
constexpr int32_t BEHIND = 8, SPARKS = 5, SCORCH_LEVEL = 13;

struct Salvo {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 muzzle;
};

void draw_scorch(const Salvo &p_sv, const Vector2 &p_p, double p_dt) {
    if (!(p_dt >= FLIGHT && p_dt < SCORCH_TIME)) return;
    const double v = (p_dt - FLIGHT) / (SCORCH_TIME - FLIGHT);
    fill_ellipse_dithered(p_sv.s, entry_colour(p_sv.pal, 0, 0.8 * (1 - v)), p_p, 5, 3.1, SCORCH_LEVEL);
    const double w = v / RING_GROW;
    const double rx = w <= 1 ? 3 + 11 * (1 - (1 - w) * (1 - w)) : 14;
    const double ry = w <= 1 ? 0.62 * rx : 8.68;
    draw_arc_ring(p_sv.s, entry_colour(p_sv.pal, 2, 1 - v), p_p, rx, ry, 1, 0, EFFECT_TAU);
}

void draw_bolt(const Salvo &p_sv, int32_t p_i, const Vector2 &p_p, double p_dt) {
    if (p_dt >= 0 && p_dt < FLIGHT) {
        const float p = float(1 - std::pow(1 - p_dt / FLIGHT, 1.4));
        const Vector2 path = p_p - p_sv.muzzle;
        const Vector2 head = p_sv.muzzle + path * p;
        const Vector2 tail = p_sv.muzzle + path * std::max(p - float(BOLT_LENGTH), 0.0f);
        draw_thick_line(p_sv.s, entry_colour(p_sv.pal, 1, 0.9), 5, tail, head);
        draw_thick_line(p_sv.s, entry_colour(p_sv.pal, 2, 1), 3, tail, head);
        draw_pixel_line(p_sv.s, entry_colour(p_sv.pal, 3, 1), tail, head);
        fill_ellipse_solid(p_sv.s, entry_colour(p_sv.pal, 3, 1), head, 4, 4);
    } else if (p_dt >= FLIGHT && p_dt < SPARK_TIME) {
        const double v = (p_dt - FLIGHT) / (SPARK_TIME - FLIGHT);
        if (float(1 - v) > MIN_VISIBLE_ALPHA) {
            for (int32_t k = 0; k < SPARKS; ++k) {
                const double phi = EFFECT_TAU * effect_hash(p_sv.ctx.record->seed, p_i, salt_channel(k));
                fill_pixel_block(p_sv.s, entry_colour(p_sv.pal, k % 2 == 0 ? 3 : 2, 1 - v),
                                 p_p.x + 12 * v * std::cos(phi), p_p.y + 9 * v * std::sin(phi), 1, 1);
            }
        }
        draw_strike_mark(p_sv.ctx, p_i, p_p, v, 1);
    }
}

void draw_glow(const Salvo &p_sv, const Vector2 &p_p, double p_dt) {
    if (!(p_dt >= GLOW_FROM && p_dt < GLOW_TO)) return;
    const double a = 0.4 * (1 - (p_dt - GLOW_FROM) / (GLOW_TO - GLOW_FROM));
    fill_ellipse_half(p_sv.s, entry_colour(p_sv.pal, 2, a), p_p, 12, 9);
}

} // namespace

void paint_kind_46(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const Salvo sv{p_ctx, *p_ctx.surface, *p_ctx.palette, p_ctx.anchor - Vector2(0, MUZZLE_LIFT)};
    for_latest_strikes(p_ctx, BEHIND, [&](int32_t p_i, double p_dt) {
        const Vector2 p = p_ctx.fx->strike_point(rec, p_i);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_scorch(sv, p, p_dt);
            break;
        case EFFECT_LAYER_TOP:
            draw_bolt(sv, p_i, p, p_dt);
            break;
        case EFFECT_LAYER_GLOW:
            draw_glow(sv, p, p_dt);
            break;
        default:
            break;
        }
    });
    // The flash follows the latest shot alone and points along the base angle, not at its strike.
    const int32_t latest = strike_index_at(rec, p_ctx.elapsed);
    if (p_ctx.layer != EFFECT_LAYER_GLOW || latest < 0) return;
    if (!(p_ctx.elapsed - (rec.delay + latest * rec.interval) < MUZZLE_TIME)) return;
    const Vector2 dir(float(std::cos(rec.base_angle)), float(std::sin(rec.base_angle)));
    fill_ellipse_half(*p_ctx.surface, entry_colour(*p_ctx.palette, 3, 0.5), sv.muzzle + dir * 8.0f, 9, 9);
}

} // namespace oskel
