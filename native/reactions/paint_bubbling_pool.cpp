/*
 * Paints one frame of a bubbling pool on the layer that the context names: the pool with its
 * bubbles and strike splashes on the ground, puffs, motes and rim drips on top, and one faint
 * ellipse for other layers. The entry point builds a Pool from the context and hands it to the
 * draw functions, which take time, radius and alpha from it. No function here keeps state between
 * frames: each position and phase is worked out again from the time, the element's index and a
 * salted hash. Within a layer the order of calls is the stacking order.
 */
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_0_6.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double OPEN_TIME = 0.8;
constexpr int32_t BLOBS = 9, BUBBLES = 9, PUFFS = 5, MOTES = 20, DRIPS = 6;
constexpr int32_t BLOB_LEVEL = 10, SPLASH_LEVEL = 11, PUFF_LEVEL = 6, PUFF_LIGHT_LEVEL = 5;
// A bubble swells over the first BUBBLE_SWELL of its cycle, then pops into a widening ring.
constexpr double BUBBLE_SWELL = 0.8;
constexpr int32_t STRIKE_WINDOW = 4;
// A splash widens to SPLASH_RX px in SPLASH_GROW s, holds until SPLASH_HOLD and is gone at SPLASH_END.
constexpr double SPLASH_GROW = 0.3, SPLASH_HOLD = 0.4, SPLASH_END = 1.2, SPLASH_RX = 12;
constexpr double MOTE_RISE = 30;
// The drips take their cycle offsets from hash indices of their own.
constexpr int32_t DRIP_HASH_INDEX = 40;

using Pool = OpeningFigure;

void draw_bubble(const Pool &p_p, int32_t p_i) {
    // Each bubble has a period of its own, 1.6 s plus its hash, and an offset, so the bubbles do
    // not pop in step.
    const double c = frac(p_p.t / (1.6 + p_p.hash(p_i, effect_salt(3))) + p_p.hash(p_i, effect_salt(90)));
    // The square root spreads bubbles evenly over the area; a plain hash would crowd them at the
    // centre. The factor 0.85 keeps their centres inside the rim.
    const Vector2 b = ground_point(p_p.anchor, 0.85 * p_p.r * std::sqrt(p_p.hash(p_i, effect_salt(4))),
                                   EFFECT_TAU * p_p.hash(p_i, effect_salt(5)));
    if (c < BUBBLE_SWELL) {
        // The swelling slows as it nears 7 px: at c = 0.4, v is 0.5 and size is 2 + 5 * 0.75 =
        // 5.75.
        const double v = c / BUBBLE_SWELL, size = 2 + 5 * (1 - (1 - v) * (1 - v));
        fill_ellipse_solid(p_p.s, fx_colour(p_p.pal, 1, 0.85 * p_p.alpha), b, size, 0.8 * size);
        fill_ellipse_solid(p_p.s, fx_colour(p_p.pal, 2, 0.8 * p_p.alpha), b + Vector2(-1, -1), 0.55 * size,
                           0.45 * size);
        const Vector2 glint = b + Vector2(float(-0.35 * size), float(-0.4 * size));
        fill_pixel_block(p_p.s, fx_colour(p_p.pal, 3, p_p.alpha), glint.x, glint.y, 1, 1);
    } else {
        // The ring starts at 7 px, the size at which the bubble stopped, so the pop shows no jump.
        // At c = 0.9, w is 0.5, which gives a radius of 9.5 px at half strength.
        const double w = (c - BUBBLE_SWELL) / (1 - BUBBLE_SWELL), r = 7 + 5 * w;
        draw_ellipse_ring(p_p.s, fx_colour(p_p.pal, 2, (1 - w) * p_p.alpha), b, r, GROUND_SQUASH * r, 1, 1);
    }
}

void draw_splashes(const Pool &p_p) {
    const StrikeWindow win = strike_window(p_p.rec, p_p.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_p.rec, j, p_p.t);
        double e = 0.7 * p_p.alpha;
        // Written as negated comparisons so that an undefined age also ends in the continue below
        // instead of being drawn.
        if (!(a < SPLASH_HOLD)) {
            // An age of 0.8 s gives z = 0.5 and halves the alpha. Past z = 1 the splash is
            // skipped, which also keeps smoothstep within its range.
            const double z = (a - SPLASH_HOLD) / (SPLASH_END - SPLASH_HOLD);
            if (!(z <= 1)) continue;
            e *= 1 - smoothstep(z);
        }
        const double p = a / SPLASH_GROW;
        // The curve peaks at p = 1 and would shrink the splash again beyond it, hence the fixed
        // radius from there on. At 0.15 s, p is 0.5 and rx is 9 px.
        const double rx = p <= 1 ? SPLASH_RX * (1 - (1 - p) * (1 - p)) : SPLASH_RX;
        fill_ellipse_dithered(p_p.s, fx_colour(p_p.pal, 1, e), p_p.strike_point(j), rx, GROUND_SQUASH * rx,
                              SPLASH_LEVEL);
    }
}

// Lays the broad base first, then the blobs that roughen its rim, the lighter middle, the bubbles
// and finally the splashes, so that a strike shows over everything else on the ground.
void draw_ground(const Pool &p_p) {
    const double a = p_p.alpha, rs = p_p.r;
    fill_ellipse(p_p.s, fx_colour(p_p.pal, 0, 0.46 * a), p_p.anchor, rs, GROUND_SQUASH * rs, 0.55);
    const Color blob = fx_colour(p_p.pal, 0, 0.5 * a);
    for (int32_t i = 0; i < BLOBS; ++i) {
        // Blobs sit about 0.7 rad apart and shift by at most 0.3 rad each way, so neighbours
        // cannot change places.
        const double theta = i * EFFECT_TAU / BLOBS + 0.3 * (2 * p_p.hash(i, effect_salt(0)) - 1);
        const double d = rs * (0.82 + 0.2 * p_p.hash(i, effect_salt(1)));
        const double rb = 10 + 6 * p_p.hash(i, effect_salt(2));
        fill_ellipse_dithered(p_p.s, blob, ground_point(p_p.anchor, d, theta), rb, GROUND_SQUASH * rb,
                              BLOB_LEVEL);
    }
    fill_ellipse(p_p.s, fx_colour(p_p.pal, 1, 0.2 * a), p_p.anchor, 0.7 * rs, GROUND_SQUASH * 0.7 * rs, 0.4);
    for (int32_t i = 0; i < BUBBLES; ++i) draw_bubble(p_p, i);
    draw_splashes(p_p);
}

void draw_puffs(const Pool &p_p) {
    for (int32_t j = 0; j < PUFFS; ++j) {
        // Even puffs circle one way and odd ones the other, faster with each index: 0.35, -0.45,
        // 0.55, -0.65 and 0.75 rad/s.
        const double turn = (j % 2 == 0 ? 1 : -1) * (0.35 + 0.1 * j);
        const double theta = 1.3 * j + turn * p_p.t;
        const double d = p_p.r * (0.55 + 0.35 * p_p.hash(j, effect_salt(6)));
        const Vector2 c =
            ground_point(p_p.anchor, d, theta) + Vector2(0, float(-(6 + 3 * std::sin(j + p_p.t))));
        // Later puffs are wider, from 18 px up to 34 px, and are drawn over the earlier ones.
        const double rx = 18 + 4 * j;
        fill_ellipse_dithered(p_p.s, fx_colour(p_p.pal, 1, 0.2 * p_p.alpha), c, rx, 0.55 * rx, PUFF_LEVEL);
        fill_ellipse_dithered(p_p.s, fx_colour(p_p.pal, 2, 0.14 * p_p.alpha), c + Vector2(5, -3), 10, 5,
                              PUFF_LIGHT_LEVEL);
    }
}

void draw_motes(const Pool &p_p) {
    for (int32_t k = 0; k < MOTES; ++k) {
        // Uses the same index and salt for the offset as the bubbles do, but a longer base period
        // of 1.8 s.
        const double c = frac(p_p.t / (1.8 + p_p.hash(k, effect_salt(7))) + p_p.hash(k, effect_salt(90)));
        const Vector2 base = ground_point(p_p.anchor, p_p.r * std::sqrt(p_p.hash(k, effect_salt(8))),
                                          EFFECT_TAU * p_p.hash(k, effect_salt(9)));
        const Vector2 at = base + Vector2(float(4 * std::sin(5 * c + k)), float(-MOTE_RISE * c));
        // Alpha runs down to nothing at the end of the rise, which hides the jump back to the base
        // when the cycle wraps.
        fill_pixel_block(p_p.s, fx_colour(p_p.pal, c < 0.5 ? 2 : 1, 0.9 * (1 - c) * p_p.alpha), at.x, at.y, 2,
                         2);
    }
}

// Drips hang from the rim: a streak that lengthens by fractions of a pixel and a drop that falls below it.
void draw_drips(const Pool &p_p) {
    const Color streak = fx_colour(p_p.pal, 1, 0.9 * p_p.alpha);
    for (int32_t k = 0; k < DRIPS; ++k) {
        // Six fixed places 60 degrees apart, just inside the rim and lifted 4 px.
        const Vector2 at = ground_point(p_p.anchor, 0.97 * p_p.r, k * EFFECT_PI / 3 + 0.4) + Vector2(0, -4);
        const double c = frac(p_p.t / 1.4 + p_p.hash(DRIP_HASH_INDEX + k, effect_salt(90)));
        if (is_visible(streak)) fill_vbar(p_p.s, streak, at.x, at.y, 4 + 5 * c);
        // The drop moves 9 px per cycle while the streak grows by 5, so it pulls away: at c = 0 it
        // starts 1 px above the streak's end, at c = 1 it is 3 px below.
        const Vector2 drop = at + Vector2(-1, float(3 + 9 * c));
        fill_pixel_block(p_p.s, fx_colour(p_p.pal, 2, (1 - c) * p_p.alpha), drop.x, drop.y, 3, 3);
    }
}

} // namespace

void paint_kind_3(const EffectDrawContext &p_ctx) {
    const Pool p(p_ctx, OPEN_TIME);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(p);
        break;
    case EFFECT_LAYER_TOP:
        draw_puffs(p);
        draw_motes(p);
        draw_drips(p);
        break;
    default:
        fill_ellipse(p.s, fx_colour(p.pal, 1, 0.07 * p.alpha), p.anchor, p.r, GROUND_SQUASH * p.r, 0.5);
        break;
    }
}

} // namespace oskel
