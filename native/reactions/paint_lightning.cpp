/*
 * Draws a lightning storm, one layer per call: paint_kind_2 builds a Storm from the context, then
 * paints the ground, the top or the glow from it. The Storm holds the positions of four circling
 * nodes, which the ring bolts, the node discs and the halos share. Marks, bolts and flashes are
 * tied to strikes: their functions ask strike_window for the recent ones, strike_age for the time
 * since each and strike_point for the place. No state is kept between calls here; flickering
 * shapes come from hashes seeded with the record's seed and a stepped clock.
 */
#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/painters_0_6.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double OPEN_TIME = 0.4;
constexpr int32_t NODES = 4;
constexpr int32_t RIM_ARCS = 24;
// This is 9 degrees, against 15 degrees between the starts of neighbouring arcs, so 6 degrees stay
// open even where no arc is skipped.
constexpr double RIM_ARC_SPAN = 0.15707963267948963; // pi / 20
// The bolts are redrawn on clocks of these many steps per second, hashed into the seed.
constexpr double RIM_STEPS = 11, RING_STEPS = 16, STRIKE_STEPS = 60;
// The wide stride keeps the small offsets added per bolt, at most 31 * 3 = 93, from landing on the
// seed of the next clock step.
constexpr uint32_t STEP_PRIME = 7919;
// The ground keeps the marks of the last four strikes, the top and glow the bolts and flashes of three.
constexpr int32_t MARK_WINDOW = 4, BOLT_WINDOW = 3;
// A bolt holds for 0.04 s and fades over the next 0.24 s; the flash, timed from the same strike,
// is over at 0.22 s, a little before the bolt.
constexpr double MARK_TIME = 0.8, BOLT_TIME = 0.28, BOLT_HOLD = 0.04, FLASH_TIME = 0.22;
constexpr int32_t SCORCH_LEVEL = 11, HALO_LEVEL = 8, FLASH_LEVEL = 9;
constexpr double SCORCH_RX = 8;
constexpr int32_t SPARKS = 4;
constexpr float BOLT_DROP = 110;

struct Storm : OpeningFigure {
    godot::Vector2 nodes[NODES];

    // The nodes circle at 0.78 of the ring's radius, 18 px above the ground, bobbing 3 px.
    explicit Storm(const EffectDrawContext &p_ctx) : OpeningFigure(p_ctx, OPEN_TIME) {
        // The factor 0.4836 is 0.78 * 0.62, which flattens the path to an ellipse. With r = 50,
        // node 1 at t = 0 has phi = pi / 2 and sits at y = 24.2 - 18 + 2.7, about 8.9 px below the
        // anchor.
        for (int32_t k = 0; k < NODES; ++k) {
            const double phi = 2.4 * t + k * EFFECT_PI / 2;
            nodes[k] = anchor + Vector2(float(0.78 * r * std::cos(phi)),
                                        float(0.4836 * r * std::sin(phi) - 18 + 3 * std::sin(5 * t + 2 * k)));
        }
    }
};

// A bolt stroke's colour: the entry at the alpha held to [0, 1], without fx_colour's boost.
Color plain(const Storm &p_st, int32_t p_entry, double p_alpha) {
    return entry_colour(p_st.pal, p_entry, clamp_unit(p_alpha));
}

// The seed of a clock of p_steps per second: floor(steps t) 7919 + seed, wrapping in 32 bits.
uint32_t clock_seed(const Storm &p_st, double p_steps) {
    // The seed stays the same within a step, so a shape holds still between ticks: at 16 steps per
    // second, t = 0.50 and t = 0.55 both give step 8, and t = 0.57 gives step 9.
    return uint32_t(sat_floor_i64(p_steps * p_st.t)) * STEP_PRIME + p_st.rec.seed;
}

// Each segment of the path in P[2] at 0.9 a, then again in P[3] at a.
void stroke_bolt(const Storm &p_st, const BoltPath &p_path, double p_a) {
    const Color under = plain(p_st, 2, 0.9 * p_a), core = plain(p_st, 3, p_a);
    // Starting at 1 pairs each point with the one before it, so a path of fewer than two points
    // draws nothing.
    for (int32_t i = 1; i < p_path.count; ++i) {
        draw_pixel_line(p_st.s, under, p_path.points[i - 1], p_path.points[i]);
        draw_pixel_line(p_st.s, core, p_path.points[i - 1], p_path.points[i]);
    }
}

void draw_rim_arcs(const Storm &p_st) {
    // Written as a negation so that a NaN radius returns here too.
    if (!(p_st.r >= 1)) return;
    const uint32_t step = clock_seed(p_st, RIM_STEPS);
    for (int32_t k = 0; k < RIM_ARCS; ++k) {
        // The choice of skipped arcs holds for 1/11 s, while the start angle below moves smoothly
        // with t, so the gaps travel round with the ring.
        if (effect_hash(step, k, effect_salt(1)) < 0.25) continue;
        const double a0 = k * EFFECT_TAU / RIM_ARCS + 0.5 * p_st.t;
        draw_arc_ring(p_st.s, fx_colour(p_st.pal, k % 4 == 0 ? 3 : 2, 0.9 * p_st.alpha), p_st.anchor, p_st.r,
                      GROUND_SQUASH * p_st.r, 2, a0, a0 + RIM_ARC_SPAN);
    }
}

void draw_strike_marks(const Storm &p_st) {
    const StrikeWindow win = strike_window(p_st.rec, p_st.t, MARK_WINDOW);
    // Both ends of the window are inclusive, and a last index below the first makes the loop draw
    // nothing.
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_st.rec, j, p_st.t);
        const double w = 1 - smoothstep_clamped(a / MARK_TIME);
        if (!(w > 0)) continue;
        const Vector2 at = p_st.strike_point(j);
        fill_ellipse_dithered(p_st.s, fx_colour(p_st.pal, 0, 0.7 * w * p_st.alpha), at, SCORCH_RX,
                              GROUND_SQUASH * SCORCH_RX, SCORCH_LEVEL);
        // The shock ring widens from 4 to 18 px over 0.25 s.
        const double v = 4 * a;
        // The ring widens fast and then slows: at a = 0.125, v is 0.5 and rho is 4 + 14 * 0.75 =
        // 14.5 px. The outer cases hold it at 4 and 18.
        const double rho = v < 0 ? 4 : (v > 1 ? 18 : 4 + 14 * (1 - (1 - v) * (1 - v)));
        draw_ellipse_ring(p_st.s, fx_colour(p_st.pal, 2, w * p_st.alpha), at, rho, GROUND_SQUASH * rho, 1, 1);
        // Sparks shoot out over 0.2 s, then hold until the mark fades.
        const double reach = a <= 0.2 ? (a < 0 ? 0 : 1 - (1 - a / 0.2) * (1 - a / 0.2)) : 1;
        const Color spark = fx_colour(p_st.pal, 3, w * p_st.alpha);
        for (int32_t i = 0; i < SPARKS; ++i) {
            // The hash takes the strike and the spark number but no clock step, so a spark keeps
            // its direction while it grows. It turns the spark by up to half a turn either way.
            const double psi = 1.7 * i + EFFECT_PI * (2 * p_st.hash(j, effect_salt(19 + i)) - 1);
            draw_pixel_line(p_st.s, spark, at,
                            at +
                                Vector2(float(12 * reach * std::cos(psi)), float(7 * reach * std::sin(psi))));
        }
    }
}

void draw_ring_bolts(const Storm &p_st) {
    const uint32_t step = clock_seed(p_st, RING_STEPS);
    for (int32_t b = 0; b < NODES; ++b) {
        const Vector2 &from = p_st.nodes[b];
        // The modulo closes the loop by joining node 3 to node 0, and the offset of 31 b gives the
        // four sides different seeds within one step.
        stroke_bolt(p_st, make_bolt_path(step + 31u * uint32_t(b), 5, from, p_st.nodes[(b + 1) % NODES], 6),
                    0.8 * p_st.alpha);
        // The chance, the length and the angle use separate salts. If the length reused this
        // value, which is below 0.35 here, it could not pass 0.575 r instead of reaching towards
        // 0.9 r.
        if (!(effect_hash(step, b, effect_salt(8)) < 0.35)) continue;
        const double psi = EFFECT_TAU * effect_hash(step, b, effect_salt(10));
        const double length = p_st.r * (0.4 + 0.5 * effect_hash(step, b, effect_salt(9)));
        stroke_bolt(
            p_st,
            make_bolt_path(step + 17u * uint32_t(b), 4, from, ground_point(p_st.anchor, length, psi), 5),
            0.65 * p_st.alpha);
    }
}

void draw_nodes(const Storm &p_st) {
    for (int32_t k = 0; k < NODES; ++k) {
        const Vector2 &n = p_st.nodes[k];
        // The discs go from large to small, so that the later ones leave a rim of the earlier ones
        // showing.
        fill_ellipse_solid(p_st.s, fx_colour(p_st.pal, 1, p_st.alpha), n, 4, 4);
        fill_ellipse_solid(
            p_st.s, fx_colour(p_st.pal, 2, (0.75 + 0.25 * std::sin(20 * p_st.t + 1.7 * k)) * p_st.alpha), n,
            3, 3);
        fill_ellipse_solid(p_st.s, fx_colour(p_st.pal, 3, p_st.alpha), n, 1.5, 1.5);
    }
}

// A bolt from BOLT_DROP px above each fresh strike onto it, with a fork from its middle; its shape changes
// STRIKE_STEPS times a second.
void draw_strike_bolts(const Storm &p_st) {
    const StrikeWindow win = strike_window(p_st.rec, p_st.t, BOLT_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_st.rec, j, p_st.t);
        if (a > BOLT_TIME) continue;
        // The skip above and the hold keep the argument of smoothstep within 0 to 1. At a = 0.16
        // it is 0.12 / 0.24 = 0.5, so f is 0.5.
        const double f = a < BOLT_HOLD ? 1 : 1 - smoothstep((a - BOLT_HOLD) / (BOLT_TIME - BOLT_HOLD));
        const double a1 = f * p_st.alpha;
        const Vector2 at = p_st.strike_point(j);
        const Vector2 top = at + Vector2(float(14 * (2 * p_st.hash(j, effect_salt(29)) - 1)), -BOLT_DROP);
        // The step counts from the strike, not from the start of the effect. It adds at most 60 *
        // 0.28 = 16.8, and the fork 5 more, so the stride of 131 keeps neighbouring strikes on
        // separate seeds.
        const uint32_t q = p_st.rec.seed + 131u * uint32_t(j) + uint32_t(sat_i64(STRIKE_STEPS * a));
        const BoltPath main = make_bolt_path(q, 11, top, at, 11);
        const Color halo = plain(p_st, 1, 0.35 * a1), body = plain(p_st, 2, 0.9 * a1),
                    core = plain(p_st, 3, a1);
        for (int32_t i = 1; i < main.count; ++i) {
            draw_thick_line(p_st.s, halo, 4, main.points[i - 1], main.points[i]);
            draw_thick_line(p_st.s, body, 2, main.points[i - 1], main.points[i]);
            draw_pixel_line(p_st.s, core, main.points[i - 1], main.points[i]);
        }
        const Vector2 &mid = main.points[main.count / 2];
        // The fork starts at a point of the current path, so it stays attached as the bolt changes
        // shape, while its offset of 32 px down and up to 40 px sideways is fixed for the strike.
        const Vector2 end = mid + Vector2(float(40 * (2 * p_st.hash(j, effect_salt(30)) - 1)), 32);
        stroke_bolt(p_st, make_bolt_path(q + 5u, 4, mid, end, 6), 0.8 * f * p_st.alpha);
    }
}

void draw_glow(const Storm &p_st) {
    fill_ellipse(p_st.s, fx_colour(p_st.pal, 1, 0.07 * p_st.alpha), p_st.anchor, p_st.r,
                 GROUND_SQUASH * p_st.r, 0.5);
    // Round halos: the nodes float above the ground.
    for (const Vector2 &n : p_st.nodes)
        fill_ellipse_dithered(p_st.s, fx_colour(p_st.pal, 1, 0.2 * p_st.alpha), n, 9, 9, HALO_LEVEL);
    const StrikeWindow win = strike_window(p_st.rec, p_st.t, BOLT_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_st.rec, j, p_st.t);
        if (!(a < FLASH_TIME)) continue;
        // The flash shrinks to half its size as it fades: at a = 0.11, q is 0.5, the alpha factor
        // 0.225 and the radii 19.5 and 15 px.
        const double q = 1 - a / FLASH_TIME, size = 0.5 + 0.5 * q;
        fill_ellipse_dithered(p_st.s, fx_colour(p_st.pal, 2, 0.45 * q * p_st.alpha), p_st.strike_point(j),
                              26 * size, 20 * size, FLASH_LEVEL);
    }
}

} // namespace

void paint_kind_2(const EffectDrawContext &p_ctx) {
    const Storm st(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        fill_ellipse(st.s, fx_colour(st.pal, 0, 0.26 * st.alpha), st.anchor, st.r, GROUND_SQUASH * st.r, 0.4);
        draw_rim_arcs(st);
        draw_strike_marks(st);
        break;
    case EFFECT_LAYER_TOP:
        // The order matters: the node discs cover the ends of the ring bolts, and the strike bolts
        // go over both.
        draw_ring_bolts(st);
        draw_nodes(st);
        draw_strike_bolts(st);
        break;
    default:
        draw_glow(st);
        break;
    }
}

} // namespace oskel
