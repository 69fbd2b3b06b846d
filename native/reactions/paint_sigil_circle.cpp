#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_0_6.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double OPEN_TIME = 0.45;
constexpr int32_t TICKS = 12, EMBERS = 16;
constexpr double TICK_TURN = 0.5, STAR_TURN = -0.35; // rad/s
constexpr double INNER_RING = 0.78, STAR_RADIUS = 0.62;
// The last three strikes bring their columns and rings.
constexpr int32_t STRIKE_WINDOW = 3;
// A ring widens from 5 to 21 px over RING_GROW s and fades out by RING_END.
constexpr double RING_HOLD = 0.1, RING_END = 0.9, RING_GROW = 0.35;
constexpr int32_t RING_CORE_LEVEL = 11;
// A column falls 120 px onto its point and shrinks onto it in COLUMN_SHRINK s; gone at COLUMN_END.
constexpr double COLUMN_HOLD = 0.2, COLUMN_END = 0.6, COLUMN_SHRINK = 0.16, COLUMN_HEIGHT = 120;
constexpr double EMBER_FALL = 40;

void draw_ticks_and_star(const OpeningFigure &p_f) {
    for (int32_t i = 0; i < TICKS; ++i) {
        const double phi = i * EFFECT_TAU / TICKS + TICK_TURN * p_f.t;
        const bool long_tick = i % 3 == 0;
        const Color col = fx_colour(p_f.pal, long_tick ? 3 : 2, 0.9 * p_f.alpha);
        draw_pixel_line(p_f.s, col, ground_point(p_f.anchor, INNER_RING * p_f.r, phi),
                        ground_point(p_f.anchor, (long_tick ? 0.98 : 0.9) * p_f.r, phi));
    }
    // Two triangles turning together, the second a sixth of a turn on: a six-pointed star.
    const Color edge = fx_colour(p_f.pal, 2, 0.85 * p_f.alpha);
    for (int32_t s = 0; s < 2; ++s) {
        Vector2 v[3];
        for (int32_t m = 0; m < 3; ++m)
            v[m] = ground_point(p_f.anchor, STAR_RADIUS * p_f.r,
                                s * EFFECT_PI / 3 + STAR_TURN * p_f.t + m * EFFECT_TAU / 3);
        for (int32_t m = 0; m < 3; ++m) draw_pixel_line(p_f.s, edge, v[m], v[(m + 1) % 3]);
    }
}

// A ring that widens on each fresh strike point, over a dithered core; from the first instant after it.
void draw_strike_rings(const OpeningFigure &p_f) {
    const StrikeWindow win = strike_window(p_f.rec, p_f.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_f.rec, j, p_f.t);
        if (!(a > 0) || a > RING_END) continue;
        const double f = a < RING_HOLD ? 1 : 1 - smoothstep((a - RING_HOLD) / (RING_END - RING_HOLD));
        if (!(f > 0)) continue;
        const double p = a / RING_GROW;
        const double r = p <= 1 ? 5 + 16 * (1 - (1 - p) * (1 - p)) : 21;
        const Vector2 at = p_f.strike_point(j);
        draw_ellipse_ring(p_f.s, fx_colour(p_f.pal, 3, f * p_f.alpha), at, r, GROUND_SQUASH * r, 2, 1);
        fill_ellipse_dithered(p_f.s, fx_colour(p_f.pal, 2, 0.6 * f * p_f.alpha), at, 6, 3.72,
                              RING_CORE_LEVEL);
    }
}

void draw_ground(const OpeningFigure &p_f) {
    const double a = p_f.alpha, r = p_f.r;
    fill_ellipse(p_f.s, fx_colour(p_f.pal, 0, 0.22 * a), p_f.anchor, r, GROUND_SQUASH * r, 0.4);
    draw_ellipse_ring(p_f.s, fx_colour(p_f.pal, 1, 0.95 * a), p_f.anchor, r, GROUND_SQUASH * r, 2, 1);
    draw_ellipse_ring(p_f.s, fx_colour(p_f.pal, 2, 0.85 * a), p_f.anchor, INNER_RING * r,
                      GROUND_SQUASH * INNER_RING * r, 1, 1);
    draw_ticks_and_star(p_f);
    fill_ellipse_solid(p_f.s, fx_colour(p_f.pal, 3, 0.9 * a), p_f.anchor, 3, 1.86);
    draw_strike_rings(p_f);
}

// A column of light on each fresh strike point: 121 rows at the strike, one row from about 0.159 s, three
// nested spans per row whose bright core flickers up the column at 90 rows a second.
void draw_strike_columns(const OpeningFigure &p_f) {
    const StrikeWindow win = strike_window(p_f.rec, p_f.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_f.rec, j, p_f.t);
        if (a < 0 || a > COLUMN_END) continue;
        const double f = a < COLUMN_HOLD ? 1 : 1 - smoothstep((a - COLUMN_HOLD) / (COLUMN_END - COLUMN_HOLD));
        const double w = (4 + 2 * (1 - a)) * f;
        const double shrink = a / COLUMN_SHRINK;
        const int32_t n = a <= COLUMN_SHRINK ? int32_t(std::floor(COLUMN_HEIGHT * (1 - shrink * shrink))) : 0;
        const Vector2 at = p_f.strike_point(j);
        const Color outer = fx_colour(p_f.pal, 1, 0.55 * f * p_f.alpha);
        const Color middle = fx_colour(p_f.pal, 2, 0.9 * f * p_f.alpha);
        for (int32_t q = -n; q <= 0; ++q) {
            const double y = at.y + float(q);
            const double s = 0.5 + 0.5 * std::sin((90 * p_f.t + q) * 0.4);
            fill_pixel_span(p_f.s, outer, at.x + float(-w), at.x + float(w), y);
            fill_pixel_span(p_f.s, middle, at.x + float(-0.55 * w), at.x + float(0.55 * w), y);
            fill_pixel_span(p_f.s, fx_colour(p_f.pal, 3, (0.6 + 0.4 * s) * f * p_f.alpha),
                            at.x + float(-0.2 * w), at.x + float(0.2 * w), y);
        }
    }
}

// Embers sink EMBER_FALL px onto their base over each cycle, swaying, in three pixels.
void draw_embers(const OpeningFigure &p_f) {
    for (int32_t i = 0; i < EMBERS; ++i) {
        const double c = frac(p_f.t / (2.6 + p_f.hash(i, effect_salt(3))) + p_f.hash(i, effect_salt(90)));
        const Vector2 base = ground_point(p_f.anchor, p_f.r * std::sqrt(p_f.hash(i, effect_salt(4))),
                                          EFFECT_TAU * p_f.hash(i, effect_salt(5)));
        const Vector2 at = base + Vector2(float(5 * std::sin(9 * c + i)), float(-EMBER_FALL * (1 - c)));
        const double g = c < 0.2 ? 5 * c : (c < 0.8 ? 1 : 1 - smoothstep((c - 0.8) / (1 - 0.8)));
        fill_pixel_block(p_f.s, fx_colour(p_f.pal, 3, g * p_f.alpha), at.x, at.y, 1, 1);
        fill_pixel_block(p_f.s, fx_colour(p_f.pal, 2, g * p_f.alpha), at.x + 1.0f, at.y + 1.0f, 1, 1);
        fill_pixel_block(p_f.s, fx_colour(p_f.pal, 2, 0.8 * g * p_f.alpha), at.x - 1.0f, at.y + 1.0f, 1, 1);
    }
}

} // namespace

void paint_kind_4(const EffectDrawContext &p_ctx) {
    const OpeningFigure f(p_ctx, OPEN_TIME);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(f);
        break;
    case EFFECT_LAYER_TOP:
        draw_strike_columns(f);
        draw_embers(f);
        break;
    default:
        fill_ellipse(f.s, fx_colour(f.pal, 1, 0.1 * f.alpha), f.anchor, f.r, GROUND_SQUASH * f.r, 0.5);
        fill_ellipse(f.s, fx_colour(f.pal, 2, 0.18 * f.alpha * (0.5 + 0.5 * std::sin(3 * f.t))), f.anchor, 14,
                     8.68, 0.5);
        break;
    }
}

} // namespace oskel
