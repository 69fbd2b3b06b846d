/*
 * Draws a circle that opens on the ground with turning spokes, a rim of light columns and strike
 * marks scattered inside it. paint_kind_42 works out the growth and the fade once, stores them in
 * a Circle and passes it to the function for the requested layer. The spokes, column feet and
 * marks are placed through on_ground, which keeps them on the same flattened ellipse as the rings.
 */
#include "reactions/painters_40_52.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The circle opens over OPEN_TIME s and fades from FADE_START s to the end of the life.
constexpr double OPEN_TIME = 0.4, FADE_START = 0.25;
constexpr int32_t DISC_LEVEL = 7;
constexpr int32_t SPOKES = 10, COLUMNS = 18, MARKS = 16;
constexpr double SPOKE_TURN = 0.6; // rad/s
constexpr double MARK_RATE = 1.4;  // cycles per second
constexpr uint32_t MARK_PHASE_SALT = effect_salt(2), MARK_ANGLE_SALT = effect_salt(1),
                   MARK_DISTANCE_SALT = effect_salt(0);

// It holds references to the context, surface and palette, so it must not outlive the paint call
// that builds it.
struct Circle {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 a;
    double e;
    double grow; // g: 0 at the start, 1 from OPEN_TIME
    double fade; // h
    double r;    // R g
};

Vector2 on_ground(const Vector2 &p_a, double p_rx, double p_angle) {
    return p_a + Vector2(float(p_rx * std::cos(p_angle)), float(SQUASH * p_rx * std::sin(p_angle)));
}

void draw_ground(const Circle &p_c) {
    const double h = p_c.fade, r = p_c.r;
    fill_ellipse_dithered(p_c.s, entry_colour(p_c.pal, 0, std::max(0.0, 0.35 * h)), p_c.a, r, SQUASH * r,
                          DISC_LEVEL);
    draw_ellipse_ring(p_c.s, entry_colour(p_c.pal, 2, std::max(0.0, 0.95 * h)), p_c.a, r, SQUASH * r, 3,
                      0.95);
    // The inner ring belongs to the opening and is gone after 0.5 s, when 2 e reaches 1.
    const double inner_alpha = clamp_unit(0.8 * h * (1 - smoothstep_clamped(2 * p_c.e)));
    draw_ellipse_ring(p_c.s, entry_colour(p_c.pal, 1, inner_alpha), p_c.a, 0.7 * r, SQUASH * 0.7 * r, 2, 0.8);
    const Color spoke = entry_colour(p_c.pal, 3, std::max(0.0, 0.8 * h));
    for (int32_t k = 0; k < SPOKES; ++k) {
        const double a = EFFECT_TAU * k / SPOKES + SPOKE_TURN * p_c.e;
        // The outer end is turned 0.35 rad further than the inner one, which slants the spokes.
        draw_pixel_line(p_c.s, spoke, on_ground(p_c.a, 0.15 * r, a), on_ground(p_c.a, 0.65 * r, a + 0.35));
    }
}

// Column k rises from the rim, tapering from about 5 px to 1 px and lightening toward its top.
constexpr LightColumn COLUMN = {2.4, 1, 0.4, 0.2, 0.55};

void draw_column(const Circle &p_c, int32_t p_k) {
    // Even columns reach 15 px and odd ones 7 px, starting from half of that: with a fade of 1 and
    // a growth of 0.5, an even column is 15 * 0.75 = 11.25 px long.
    const double length = (p_k % 2 == 0 ? 15 : 7) * p_c.fade * (0.5 + 0.5 * p_c.grow);
    const int32_t rows = sat_i32(length);
    if (rows <= 0) return;
    const Vector2 foot = on_ground(p_c.a, p_c.r, 0.1 + EFFECT_TAU * p_k / COLUMNS);
    draw_light_column(p_c.s, p_c.pal, foot, length, rows, COLUMN, std::max(0.0, p_c.fade));
}

void draw_top(const Circle &p_c) {
    for (int32_t k = 0; k < COLUMNS; ++k) draw_column(p_c, k);
    const uint32_t seed = p_c.ctx.record->seed;
    for (int32_t k = 0; k < MARKS; ++k) {
        // A mark repeats its cycle 1.4 times a second, and the hash staggers the marks: a hash of
        // 0.3 at e = 1 gives 1.7, which wraps to 0.7.
        const double t = std::fmod(effect_hash(seed, k, MARK_PHASE_SALT) + MARK_RATE * p_c.e, 1.0);
        const double phi = EFFECT_TAU * effect_hash(seed, k, MARK_ANGLE_SALT);
        // The distance scales with the current radius, so the marks move outward while the circle
        // opens.
        const double rho = (0.3 + 0.7 * effect_hash(seed, k, MARK_DISTANCE_SALT)) * p_c.r;
        draw_strike_mark(p_c.ctx, k, on_ground(p_c.a, rho, phi), t, p_c.fade);
    }
}

void draw_glow(const Circle &p_c) {
    const double g = p_c.grow, radius = p_c.ctx.record->radius;
    fill_ellipse_half(p_c.s, entry_colour(p_c.pal, 2, std::max(0.0, 0.3 * p_c.fade)), p_c.a, 0.6 * radius * g,
                      0.5 * radius * g);
    draw_ellipse_ring(p_c.s, entry_colour(p_c.pal, 1, std::max(0.0, 0.3 * p_c.fade)), p_c.a, p_c.r,
                      SQUASH * p_c.r, 6, 0.6);
}

} // namespace

void paint_kind_42(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double x = e / OPEN_TIME;
    // The outer cases hold the growth at 0 and 1; past x = 1 the power would have a negative base
    // and give NaN. At x = 0.5 the growth is already about 0.86.
    const double grow = x < 0 ? 0 : (x <= 1 ? 1 - std::pow(1 - x, 2.8) : 1);
    // The fade begins at 0.25 s, before the opening ends at 0.4 s, so the circle is still widening
    // as it starts to dim.
    const double fade = 1 - smooth_ramp(e, FADE_START, rec.life);
    const Circle c{p_ctx, *p_ctx.surface, *p_ctx.palette, p_ctx.anchor, e, grow, fade, rec.radius * grow};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(c);
        break;
    case EFFECT_LAYER_TOP:
        draw_top(c);
        break;
    default:
        draw_glow(c);
        break;
    }
}

} // namespace oskel
