/*
 * Paints a swarm of wisps that orbit the anchor and dive at strike points. paint_kind_31 fixes the
 * fade, the wisp count and the window of recent strikes once per call in a Swarm, then runs the
 * painter of the requested layer. wisp_at holds the motion: it gives a wisp's position for a
 * chosen time, and heads, tails and glows all ask it, which keeps them aligned across layers. The
 * ground painter works from the same strike window and marks the points that the wisps dive at.
 */
#include "reactions/painters_24_31.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62, ORBIT_SQUASH = 0.6;
// The swarm fades in over 1 / FADE_IN_RATE s and out over the last FADE_OUT s.
constexpr double FADE_IN_RATE = 2, FADE_OUT = 0.8;
// A dive starts DIVE_LEAD s before its strike, reaches DIVE_LIFT px above the point DIVE_PEAK s after the
// strike and is back on the orbit at DIVE_END s; a strike marks the ground for MARK_TIME s.
constexpr double DIVE_LEAD = 0.05, DIVE_PEAK = 0.1, DIVE_END = 0.34, MARK_TIME = 0.6;
constexpr float DIVE_LIFT = 6;
// The four latest strikes are looked at; the tail has twelve points TAIL_STEP s apart.
constexpr int32_t RECENT = 3, TAIL = 12;
constexpr double TAIL_STEP = 0.028;
constexpr int32_t PATCH_LEVEL = 10, ANCHOR_RING_LEVEL = 6, GLOW_LEVEL = 8;

// Filled by position in paint_kind_31. wisp_at divides by u and takes a remainder with it; its
// callers loop with i < u, so a count of 0 never gets there. recent is taken at the current time
// and also serves the older tail points.
struct Swarm {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double fade;
    int32_t u; // wisps
    StrikeWindow recent;
};

// Wisp i at time tau, its dives included; strike points are asked afresh.
Vector2 wisp_at(const Swarm &p_w, int32_t p_i, double p_tau) {
    const ResEffect &rec = *p_w.ctx.record;
    // Wisp i turns 12 % of rec.spread faster per index, so the spacing keeps changing, unlike a
    // rigid ring.
    const double theta = p_tau * rec.spread * (0.12 * p_i + 1) + rec.base_angle + EFFECT_TAU * p_i / p_w.u;
    // The distance breathes between 0.2 and 0.9 of the radius; the outer limit matches the ring
    // drawn in draw_ground.
    const double rho = (0.35 * std::sin(1.7 * p_tau + 1.3 * p_i) + 0.55) * rec.radius;
    const Vector2 a = p_w.ctx.anchor;
    Vector2 at(a.x + float(rho * std::cos(theta)),
               a.y + float(std::sin(theta) * rho * ORBIT_SQUASH - 20 + 5 * std::sin(3.1 * p_tau + p_i)));
    for (int32_t j = p_w.recent.first; j <= p_w.recent.last; ++j) {
        // Strikes are dealt to the wisps in turn: with three wisps, strike 7 belongs to wisp 1.
        if (j % p_w.u != p_i) continue;
        const double y = p_tau - (j * rec.interval + rec.delay);
        if (!(y > -DIVE_LEAD && y < DIVE_END)) continue;
        // The divisors are DIVE_LEAD + DIVE_PEAK = 0.15 and DIVE_END - DIVE_PEAK = 0.24. Change
        // them along with those constants, or the wisp will jump at the ends of the dive.
        const double in = 1 - (y + DIVE_LEAD) / 0.15, out = (y - DIVE_PEAK) / 0.24;
        // The weight is 0 at both ends of the dive and 1 at the peak, eased on both sides: at y =
        // 0.025, in is 0.5 and the weight 0.75.
        const float w = float(y < DIVE_PEAK ? 1 - in * in : 1 - out * out);
        const Vector2 q = p_w.ctx.fx->strike_point(rec, j);
        // Blends from the current position, orbit or an earlier dive, so overlapping dives of one
        // wisp are applied one after the other.
        at.x += (q.x - at.x) * w;
        at.y += ((q.y - DIVE_LIFT) - at.y) * w;
    }
    return at;
}

void draw_ground(const Swarm &p_w) {
    const ResEffect &rec = *p_w.ctx.record;
    const double t = p_w.ctx.elapsed, f = p_w.fade;
    for (int32_t j = p_w.recent.first; j <= p_w.recent.last; ++j) {
        const double age = t - (j * rec.interval + rec.delay);
        if (!(age >= 0 && age < MARK_TIME)) continue;
        const double k = 1 - age / MARK_TIME;
        const double g = 1 - std::min(age / 0.35, 1.0);
        // The ring bursts from 3 px to 23 px in 0.35 s, fast at first: at 0.175 s g is 0.5 and rx
        // is 18. It then holds its size while k fades it out.
        const double rx = 3 + 20 * (1 - g * g);
        const Vector2 q = p_w.ctx.fx->strike_point(rec, j);
        draw_arc_ring(p_w.s, entry_colour(p_w.pal, 2, clamp_unit(f * k)), q, rx, SQUASH * rx, 2, 0,
                      EFFECT_TAU);
        fill_ellipse_dithered(p_w.s, entry_colour(p_w.pal, 1, clamp_unit(0.5 * k * f)), q, 7, 4.34,
                              PATCH_LEVEL);
    }
    const double rx = 0.9 * rec.radius;
    draw_ring_level(p_w.s, entry_colour(p_w.pal, 1, std::max(0.3 * f, 0.0)), p_w.ctx.anchor, rx, SQUASH * rx,
                    1, ANCHOR_RING_LEVEL);
}

void draw_wisp(const Swarm &p_w, int32_t p_i) {
    const double t = p_w.ctx.elapsed, f = p_w.fade;
    // From the oldest point to the newest, so that the brighter, larger points land on top of the
    // older ones.
    for (int32_t n = TAIL; n >= 1; --n) {
        const Vector2 p = wisp_at(p_w, p_i, t - TAIL_STEP * n);
        // 13 is TAIL + 1, which leaves the oldest point faintly visible at e = 0.077. Points 1 to
        // 5 take entry 2, points 6 to 9 entry 1 and the rest entry 0.
        const double e = 1 - n / 13.0;
        const int32_t entry = e > 0.6 ? 2 : (e > 0.3 ? 1 : 0);
        const int32_t side = e > 0.5 ? 2 : 1;
        fill_pixel_block(p_w.s, entry_colour(p_w.pal, entry, clamp_unit(0.9 * e * f)), p.x, p.y, side, side);
    }
    const Vector2 head = wisp_at(p_w, p_i, t);
    const double a = clamp_unit(f);
    // Three shapes of shrinking size build the head, so their order matters: the largest has to go
    // first.
    fill_ellipse_solid(p_w.s, entry_colour(p_w.pal, 1, a), head, 3.5, 3.5);
    fill_ellipse_solid(p_w.s, entry_colour(p_w.pal, 2, a), head, 2.2, 2.2);
    fill_pixel_block(p_w.s, entry_colour(p_w.pal, 3, a), head.x, head.y, 1, 1);
    // Two flickering pixels above the head.
    fill_pixel_block(p_w.s, entry_colour(p_w.pal, 2, clamp_unit(0.8 * f)), head.x - 1.0f,
                     double(head.y - 4.0f) - std::sin(14 * t + p_i), 1, 1);
    // The different rates, 14 and 11 rad/s, keep the two pixels from bobbing in step.
    fill_pixel_block(p_w.s, entry_colour(p_w.pal, 1, clamp_unit(0.7 * f)), head.x + 1.0f,
                     double(head.y - 5.0f) - std::sin(11 * t + p_i), 1, 1);
}

void draw_glows(const Swarm &p_w) {
    // Limited from below only, as 0.28 times a fade of at most 1 cannot exceed 1.
    const Color halo = entry_colour(p_w.pal, 1, std::max(0.28 * p_w.fade, 0.0));
    const Color core = entry_colour(p_w.pal, 3, clamp_unit(0.4 * p_w.fade));
    for (int32_t i = 0; i < p_w.u; ++i) {
        const Vector2 at = wisp_at(p_w, i, p_w.ctx.elapsed);
        fill_ellipse_dithered(p_w.s, halo, at, 9, 9, GLOW_LEVEL);
        fill_ellipse_dithered(p_w.s, core, at, 4, 4, GLOW_LEVEL);
    }
}

} // namespace

void paint_kind_31(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double t = p_ctx.elapsed;
    const double fade =
        smoothstep_clamped(FADE_IN_RATE * t) * (1 - smooth_ramp(t, rec.life - FADE_OUT, rec.life));
    const Swarm w{p_ctx,
                  *p_ctx.surface,
                  *p_ctx.palette,
                  fade,
                  param_elements(rec.param),
                  latest_strikes(strike_index_at(rec, t), RECENT)};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(w);
        break;
    case EFFECT_LAYER_TOP:
        for (int32_t i = 0; i < w.u; ++i) draw_wisp(w, i);
        break;
    default:
        draw_glows(w);
        break;
    }
}

} // namespace oskel
