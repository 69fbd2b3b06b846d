/*
 * Paints a whirlpool on the ground that reacts to the effect's recent strikes. paint_kind_6 builds
 * one OpeningFigure per call and hands it to the painters of the requested layer: water, arms,
 * motes and strike holes on the ground, wisps and twinkles on top, a glow with strike flashes
 * otherwise. The painters read that figure without changing it and derive motion from its time and
 * per-index hashes, so they share no other state. Holes and flashes use the same strike window and
 * strike points, which keeps them together although they belong to different layers.
 */
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_0_6.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double OPEN_TIME = 0.6;
constexpr int32_t ARMS = 3, ARM_SEGMENTS = 22, MOTES = 22, WISPS = 9, WISP_SEGMENTS = 9, TWINKLES = 4;
constexpr double ARM_TURN = 1.4;   // rad/s
constexpr double ARM_WIND = 3.6;   // rad from the rim to the arm's inner end
constexpr double ARM_REACH = 0.95; // of the radius
// The last three strikes: holes and rings last HOLE_END s, flashes FLASH_END s.
constexpr int32_t STRIKE_WINDOW = 3;
constexpr double HOLE_END = 0.7, FLASH_END = 0.4;
constexpr int32_t FLASH_LEVEL = 8;
// A twinkle shows while the sine of its phase is above TWINKLE_MIN, with its side pixels above TWINKLE_FULL.
constexpr double TWINKLE_MIN = 0.15, TWINKLE_FULL = 0.5;
// The twinkle's centre pixel has a colour of its own.
const Color TWINKLE_CENTRE(1.0f, 0.3f, 0.5f);

// Three spirals a third of a turn apart, drawn as chains of straight segments. The distance
// shrinks from 0.95 to 0.095 of p_f.r as s goes from 0 to 1, while the alpha factor drops towards
// 0.4.
void draw_arms(const OpeningFigure &p_f) {
    for (int32_t m = 0; m < ARMS; ++m) {
        const double phi0 = ARM_TURN * p_f.t + m * EFFECT_TAU / ARMS;
        Vector2 from = ground_point(p_f.anchor, ARM_REACH * p_f.r, phi0);
        for (int32_t q = 1; q <= ARM_SEGMENTS; ++q) {
            const double s = double(q) / ARM_SEGMENTS;
            const Vector2 to =
                ground_point(p_f.anchor, (1 - 0.9 * s) * ARM_REACH * p_f.r, phi0 + ARM_WIND * s);
            // The colour changes halfway in: 11 / 22 is exactly 0.5 and fails the test, so
            // segments 1 to 10 take entry 1 and the rest entry 2.
            draw_pixel_line(p_f.s, fx_colour(p_f.pal, s < 0.5 ? 1 : 2, (0.9 - 0.5 * s) * p_f.alpha), from,
                            to);
            from = to;
        }
    }
}

// Motes spiral from the rim into the centre over their cycles.
void draw_motes(const OpeningFigure &p_f) {
    for (int32_t i = 0; i < MOTES; ++i) {
        // Hashes with different salts vary the cycle length and the starting phase, so that the
        // motes do not move inwards as one ring.
        const double c = frac(p_f.t / (1.5 + p_f.hash(i, effect_salt(2))) + p_f.hash(i, effect_salt(90)));
        const Vector2 at = ground_point(p_f.anchor, (1 - c) * ARM_REACH * p_f.r,
                                        3 * c + EFFECT_TAU * p_f.hash(i, effect_salt(3)));
        // Brightness climbs over the first quarter of the cycle, then falls linearly: c = 0.1
        // gives 0.36, c = 0.25 the peak of 0.75. It is 0 at both ends, so the jump from centre to
        // rim does not show.
        const double g = 4 * c < 1 ? 4 * c * (1 - c) : 1 - c;
        fill_pixel_block(p_f.s, fx_colour(p_f.pal, 3, g * p_f.alpha), at.x, at.y, 1, 1);
    }
}

// A dark hole shrinking from 11 px on each fresh strike, and a ring that contracts onto it.
void draw_holes(const OpeningFigure &p_f) {
    const StrikeWindow win = strike_window(p_f.rec, p_f.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_f.rec, j, p_f.t);
        // The fade reaches 0 at HOLE_END, and the test below then drops the strike although it is
        // still in the window.
        const double f = 1 - smoothstep_clamped(a / HOLE_END);
        if (!(f > 0)) continue;
        const Vector2 at = p_f.strike_point(j);
        const double rx = 11 * (1 - 0.4 * a);
        fill_ellipse_solid(p_f.s, fx_colour(p_f.pal, 0, 0.9 * f * p_f.alpha), at, rx, GROUND_SQUASH * rx);
        // The ring eases from 12 px to 4 px in half a second and stays there: at a = 0.25 it is 12
        // - 8 * 0.75 = 6 px. The branch is needed because the parabola would grow again past a =
        // 0.5.
        const double r = 2 * a <= 1 ? 12 - 8 * (1 - (1 - 2 * a) * (1 - 2 * a)) : 4;
        draw_ellipse_ring(p_f.s, fx_colour(p_f.pal, 2, f * p_f.alpha), at, r, GROUND_SQUASH * r, 1, 1);
    }
}

// Painted from the bottom up: two overlapping fills that strengthen the middle, the rim, the arms,
// the motes and last the holes, which therefore cover whatever they open in.
void draw_ground(const OpeningFigure &p_f) {
    const double a = p_f.alpha, r = p_f.r;
    fill_ellipse(p_f.s, fx_colour(p_f.pal, 0, 0.62 * a), p_f.anchor, r, GROUND_SQUASH * r, 0.7);
    fill_ellipse(p_f.s, fx_colour(p_f.pal, 0, 0.55 * a), p_f.anchor, 0.55 * r, GROUND_SQUASH * 0.55 * r, 0.9);
    draw_ellipse_ring(p_f.s, fx_colour(p_f.pal, 1, 0.9 * a), p_f.anchor, r, GROUND_SQUASH * r, 2, 0.9);
    draw_arms(p_f);
    draw_motes(p_f);
    draw_holes(p_f);
}

// Wisps rise from the rim and sway; their height follows the fade, their sway and colours do not.
void draw_wisps(const OpeningFigure &p_f) {
    for (int32_t w = 0; w < WISPS; ++w) {
        // The wisps stand about 0.7 rad apart and the hash shifts them a little; a hash of 0.75
        // adds 0.1 rad. With hashes between 0 and 1 the shift stays within 0.2 rad, so neighbours
        // keep their order.
        const double theta = w * EFFECT_TAU / WISPS + 0.2 * (2 * p_f.hash(w, effect_salt(0)) - 1);
        const Vector2 start = ground_point(p_f.anchor, 0.97 * p_f.r, theta);
        const double height = (14 + 12 * p_f.hash(w, effect_salt(1))) * p_f.alpha;
        Vector2 from = start;
        for (int32_t l = 1; l <= WISP_SEGMENTS; ++l) {
            const double s = double(l) / WISP_SEGMENTS;
            // Both terms grow with s, which pins the foot to the rim while the tip swings most.
            // The cosine term leans a wisp outwards, to the right on the right-hand side and to
            // the left on the other.
            const double sway = 5 * s * std::sin(3 * p_f.t + 1.7 * w + 4 * s) + 3 * std::cos(theta) * s;
            const Vector2 to = start + Vector2(float(sway), float(-height * s));
            draw_thick_line(p_f.s, fx_colour(p_f.pal, s < 0.55 ? 1 : 2, (1 - 0.5 * s) * p_f.alpha),
                            s < 0.4 ? 2 : 1, from, to);
            from = to;
        }
        // After the loop, from holds the wisp's tip, which gets a pixel in entry 3.
        fill_pixel_block(p_f.s, fx_colour(p_f.pal, 3, p_f.alpha), from.x, from.y, 1, 1);
    }
}

// A one-pixel bar, if visible.
void pixel_bar(const OpeningFigure &p_f, const Color &p_col, double p_x, double p_y) {
    if (is_visible(p_col)) fill_vbar(p_f.s, p_col, p_x, p_y, 1);
}

void draw_twinkles(const OpeningFigure &p_f) {
    // The centre's alpha follows fx_colour; only its rgb is its own.
    const Color centre(TWINKLE_CENTRE, fx_colour(p_f.pal, 0, p_f.alpha).a);
    for (int32_t l = 0; l < TWINKLES; ++l) {
        // The cycles last 2.4, 2.9, 3.4 and 3.9 s, so the twinkles drift out of step. The place
        // below depends on the index alone, hence a twinkle returns at the same relative spot.
        const double c = frac(p_f.t / (2.4 + 0.5 * l) + p_f.hash(l, effect_salt(90)));
        const double s = std::sin(EFFECT_PI * c);
        if (!(s > TWINKLE_MIN)) continue;
        const Vector2 at = ground_point(p_f.anchor, p_f.r * (0.3 + 0.45 * p_f.hash(l, effect_salt(6))),
                                        EFFECT_TAU * p_f.hash(l, effect_salt(7)));
        // The half-width follows the brightness wave: s = 0.16 rounds to 0, s = 0.5 to 2 and s = 1
        // to 3 pixels on either side.
        const double n = std::round(3 * s);
        fill_pixel_span(p_f.s, fx_colour(p_f.pal, 2, p_f.alpha), at.x - n, at.x + n, at.y);
        if (s > TWINKLE_FULL) {
            pixel_bar(p_f, fx_colour(p_f.pal, 3, p_f.alpha), at.x, at.y - 1.0f);
            pixel_bar(p_f, fx_colour(p_f.pal, 1, p_f.alpha), at.x, at.y + 1.0f);
        }
        // Drawn after the horizontal span so that the centre colour is not covered by it.
        pixel_bar(p_f, centre, at.x, at.y);
    }
}

void draw_glow(const OpeningFigure &p_f) {
    fill_ellipse(p_f.s, fx_colour(p_f.pal, 1, 0.06 * p_f.alpha), p_f.anchor, 0.9 * p_f.r,
                 GROUND_SQUASH * 0.9 * p_f.r, 0.5);
    const StrikeWindow win = strike_window(p_f.rec, p_f.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_f.rec, j, p_f.t);
        if (!(a < FLASH_END)) continue;
        // The flash fades linearly with age: at 0.1 s the factor is 0.3 * 0.75 = 0.225.
        fill_ellipse_dithered(p_f.s, fx_colour(p_f.pal, 2, 0.3 * (1 - a / FLASH_END) * p_f.alpha),
                              p_f.strike_point(j), 9, 5.58, FLASH_LEVEL);
    }
}

} // namespace

void paint_kind_6(const EffectDrawContext &p_ctx) {
    const OpeningFigure f(p_ctx, OPEN_TIME);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(f);
        break;
    case EFFECT_LAYER_TOP:
        draw_wisps(f);
        draw_twinkles(f);
        break;
    default:
        draw_glow(f);
        break;
    }
}

} // namespace oskel
