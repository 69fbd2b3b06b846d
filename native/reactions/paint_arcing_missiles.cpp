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

// A missile flies for FLIGHT s (the flight of arc_path_point); its scorch and ring last until SCORCH_END s
// after launch, the ring reaching full size halfway through them; the burst until BURST_END.
constexpr double FLIGHT = 0.34, SCORCH_END = 0.9, BURST_END = 0.7;
// Seven trail dots TRAIL_STEP s apart behind the head.
constexpr int32_t TRAIL_DOTS = 7, BEHIND = 6, SPARKS = 6, SCORCH_LEVEL = 13;
constexpr double TRAIL_STEP = 0.022;

struct Volley {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
};

void draw_scorch(const Volley &p_v, const Vector2 &p_p, double p_dt) {
    if (!(p_dt >= FLIGHT && p_dt < SCORCH_END)) return;
    const double q = (p_dt - FLIGHT) / (SCORCH_END - FLIGHT);
    fill_ellipse_dithered(p_v.s, entry_colour(p_v.pal, 0, 0.7 * (1 - q)), p_p, 6, 3.72, SCORCH_LEVEL);
    const double grow = 1 - 2 * q;
    const bool growing = 2 * q <= 1;
    const double rx = growing ? 3 + 14 * (1 - grow * grow) : 17;
    draw_arc_ring(p_v.s, entry_colour(p_v.pal, 2, 1 - q), p_p, rx, growing ? 0.62 * rx : 10.54, 2, 0,
                  EFFECT_TAU);
}

void draw_missile(const Volley &p_v, int32_t p_i, const Vector2 &p_p, double p_dt) {
    if (p_dt >= 0 && p_dt < FLIGHT) {
        // Oldest dot first; near the launch all sit at the start, their times held at 0.
        for (int32_t k = TRAIL_DOTS; k >= 1; --k) {
            const Vector2 q =
                arc_path_point(p_v.ctx, uint32_t(p_i), std::max(p_dt - TRAIL_STEP * k, 0.0), p_p);
            const double a = 1 - 0.125 * k;
            const int32_t side = a > 0.5 ? 2 : 1;
            fill_pixel_block(p_v.s, entry_colour(p_v.pal, a > 0.6 ? 2 : 1, a), q.x, q.y, side, side);
        }
        const Vector2 head = arc_path_point(p_v.ctx, uint32_t(p_i), p_dt, p_p);
        fill_ellipse_solid(p_v.s, entry_colour(p_v.pal, 2, 1), head, 3, 3);
        fill_pixel_block(p_v.s, entry_colour(p_v.pal, 3, 1), head.x, head.y, 1, 1);
    } else if (p_dt >= FLIGHT && p_dt < BURST_END) {
        const double q = (p_dt - FLIGHT) / (BURST_END - FLIGHT);
        if (float(1 - q) > MIN_VISIBLE_ALPHA) {
            for (int32_t k = 0; k < SPARKS; ++k) {
                const double phi = EFFECT_TAU * effect_hash(p_v.ctx.record->seed, p_i, salt_channel(k));
                fill_pixel_block(p_v.s, entry_colour(p_v.pal, k % 2 == 0 ? 3 : 2, 1 - q),
                                 p_p.x + 13 * q * std::cos(phi), p_p.y + 9 * q * std::sin(phi), 1, 1);
            }
        }
        draw_strike_mark(p_v.ctx, p_i, p_p, q, 1);
    }
}

} // namespace

void paint_kind_51(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const Volley v{p_ctx, *p_ctx.surface, *p_ctx.palette};
    // Strikes not yet launched are never visited: the window ends at the latest due.
    for_latest_strikes(p_ctx, BEHIND, [&](int32_t p_i, double p_dt) {
        const Vector2 p = p_ctx.fx->strike_point(rec, p_i);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_scorch(v, p, p_dt);
            break;
        case EFFECT_LAYER_TOP:
            draw_missile(v, p_i, p, p_dt);
            break;
        case EFFECT_LAYER_GLOW:
            if (p_dt >= 0 && p_dt < FLIGHT) {
                fill_ellipse_half(v.s, entry_colour(v.pal, 1, 0.3),
                                  arc_path_point(p_ctx, uint32_t(p_i), p_dt, p), 8, 8);
            }
            break;
        default:
            break;
        }
    });
}

} // namespace oskel
