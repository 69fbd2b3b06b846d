/*
 * Paints one frame of a magic clock: a flattened dial with hands and shrinking rings on the ground
 * layer, a floating hourglass with running sand and indrawn motes on top, and a soft glow with a
 * ring for each recent strike on the remaining layer. The entry point works out a single fade
 * factor for the whole effect, stores it in a Clock with the context's references, and each draw
 * function multiplies its alphas by it. Motion follows from the elapsed time and the record's seed
 * alone, so frames can be drawn in any order.
 */
#include "reactions/painters_24_31.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The clock fades in over 1 / FADE_IN_RATE s and out over the last FADE_OUT s.
constexpr double FADE_IN_RATE = 2, FADE_OUT = 0.8;
// The hourglass floats GLASS_HEIGHT px above the anchor; its sand runs for SAND_RUN s of every SAND_CYCLE.
constexpr double GLASS_HEIGHT = 62, SAND_CYCLE = 4, SAND_RUN = 3.6;
constexpr int32_t TICKS = 12, RINGS = 3, MOTES = 26, SAND_ROWS = 4;
constexpr double RING_PERIOD = 2.4, BURST_TIME = 0.4;
// Rings and motes both take their phase from effect_salt(90), so ring i and mote i start from the
// same hash.
constexpr uint32_t RING_SALT = effect_salt(90), MOTE_PERIOD_SALT = effect_salt(0),
                   MOTE_PHASE_SALT = effect_salt(90), MOTE_ANGLE_SALT = effect_salt(2),
                   MOTE_DISTANCE_SALT = effect_salt(1);
constexpr int32_t DISC_LEVEL = 6, INNER_RING_LEVEL = 11, SHRINK_LEVEL = 10, BURST_LEVEL = 11;

// Holds references into the context, so it must not outlive the paint call. The field k is the
// overall fade, 0 when hidden and 1 when fully shown.
struct Clock {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double k;
};

// Turns a radius and angle on the dial into a screen point, squashing only the vertical part:
// radius 100 at a quarter turn lands 62 px below the centre.
Vector2 on_face(const Vector2 &p_a, double p_r, double p_angle) {
    return Vector2(p_a.x + float(p_r * std::cos(p_angle)), p_a.y + float(SQUASH * p_r * std::sin(p_angle)));
}

// Gives a result from 0 up to but not including 1, for negative input too: -0.25 becomes 0.75.
double frac(double p_x) {
    return p_x - std::floor(p_x);
}

void draw_face(const Clock &p_c) {
    const ResEffect &rec = *p_c.ctx.record;
    const Vector2 a = p_c.ctx.anchor;
    const double r = rec.radius, k = p_c.k, t = p_c.ctx.elapsed;
    fill_ellipse_dithered(p_c.s, entry_colour(p_c.pal, 0, std::max(0.3 * k, 0.0)), a, r, SQUASH * r,
                          DISC_LEVEL);
    draw_arc_ring(p_c.s, entry_colour(p_c.pal, 1, clamp_unit(0.9 * k)), a, r, SQUASH * r, 2, 0, EFFECT_TAU);
    draw_ring_level(p_c.s, entry_colour(p_c.pal, 2, clamp_unit(0.7 * k)), a, 0.66 * r, SQUASH * 0.66 * r, 1,
                    INNER_RING_LEVEL);
    for (int32_t i = 0; i < TICKS; ++i) {
        const double angle = EFFECT_TAU * i / TICKS;
        // Every third tick, at the quarters of the dial, takes palette entry 3.
        const Color col = entry_colour(p_c.pal, i % 3 == 0 ? 3 : 2, clamp_unit(k));
        draw_pixel_line(p_c.s, col, on_face(a, 0.9 * r, angle), on_face(a, r, angle));
    }
    // The long hand turns backwards at 0.5 rad/s, the short one forwards at 1.1 rad/s.
    draw_thick_line(p_c.s, entry_colour(p_c.pal, 3, clamp_unit(k)), 2, a,
                    on_face(a, 0.85 * r, -0.5 * t - 1.2));
    draw_pixel_line(p_c.s, entry_colour(p_c.pal, 2, clamp_unit(k)), a, on_face(a, 0.6 * r, 1.1 * t));
    for (int32_t i = 0; i < RINGS; ++i) {
        // Counts down from 1, so a ring appears at the rim and closes on the centre, fading as it
        // goes. A fraction of 0.25 gives w = 0.75: three quarters of the radius at alpha 0.45 * k.
        const double w = 1 - frac(effect_hash(rec.seed, i, RING_SALT) + t / RING_PERIOD + 0.33 * i);
        draw_ring_level(p_c.s, entry_colour(p_c.pal, 2, clamp_unit(0.6 * w * k)), a, w * r, SQUASH * w * r, 1,
                        SHRINK_LEVEL);
    }
}

void draw_sand(const Clock &p_c, const Vector2 &p_h) {
    // Passes 1 after 3.6 s and stays above it for the last 0.4 s of the cycle, a pause with the
    // top empty and the pile full.
    const double c = std::fmod(p_c.ctx.elapsed, SAND_CYCLE) / SAND_RUN;
    const Color sand = entry_colour(p_c.pal, 3, std::min(p_c.k, 1.0));
    fill_pixel_block(p_c.s, sand, p_h.x, p_h.y - 1.0, 1, 5);
    if (c < 1) {
        // The lowest row stays 1 px above the centre while the surface sinks. At 1.8 s, c is 0.5,
        // which leaves two rows above and two in the pile.
        const int32_t n = int32_t(std::round(SAND_ROWS * (1 - c)));
        for (int32_t m = 0; m < n; ++m)
            fill_pixel_span(p_c.s, sand, p_h.x - 3.0 + m, p_h.x + 3.0 - m, p_h.y - 4.0 + (SAND_ROWS - n) + m);
    }
    // The pile grows upwards from 5 px below the centre, each row 1 px narrower on both sides.
    const int32_t pile = c >= 1 ? SAND_ROWS : int32_t(std::round(SAND_ROWS * c));
    for (int32_t m = 0; m < pile; ++m)
        fill_pixel_span(p_c.s, sand, p_h.x - 4.0 + m, p_h.x + 4.0 - m, p_h.y + 5.0 - m);
}

void draw_motes(const Clock &p_c, const Vector2 &p_h) {
    const ResEffect &rec = *p_c.ctx.record;
    const double t = p_c.ctx.elapsed, k = p_c.k;
    for (int32_t i = 0; i < MOTES; ++i) {
        const double p = frac(t / (1.6 + effect_hash(rec.seed, i, MOTE_PERIOD_SALT)) +
                              effect_hash(rec.seed, i, MOTE_PHASE_SALT));
        const double d = rec.radius * std::sqrt(effect_hash(rec.seed, i, MOTE_DISTANCE_SALT));
        const Vector2 s = on_face(p_c.ctx.anchor, d, EFFECT_TAU * effect_hash(rec.seed, i, MOTE_ANGLE_SALT));
        // Squaring p makes a mote start slowly and speed up towards the hourglass: halfway through
        // its cycle it has gone a quarter of the way. The sideways sway shrinks with 1 - p, so the
        // mote still arrives at the centre.
        const double x = s.x + (p_h.x - s.x) * p * p + 3 * std::sin(6 * p + i) * (1 - p);
        const double y = s.y + (p_h.y - s.y) * p * p;
        // Fades in over the first fifth of the cycle and out from 0.85, so the jump back to the
        // dial is not seen. At p = 0.925 the alpha is half of k.
        const double a = p < 0.2 ? 5 * p * k : (p < 0.85 ? k : k * (1 - smoothstep((p - 0.85) / 0.15)));
        fill_pixel_block(p_c.s, entry_colour(p_c.pal, i % 2 == 0 ? 2 : 3, clamp_unit(a)), x, y, 1, 1);
    }
}

void draw_glow(const Clock &p_c) {
    const ResEffect &rec = *p_c.ctx.record;
    const Vector2 a = p_c.ctx.anchor;
    const double r = rec.radius, k = p_c.k;
    fill_ellipse_half(p_c.s, entry_colour(p_c.pal, 1, std::max(0.07 * k, 0.0)), a, r, SQUASH * r);
    // The halo does not bob with the hourglass.
    fill_ellipse_half(p_c.s, entry_colour(p_c.pal, 2, std::max(0.2 * k, 0.0)),
                      Vector2(a.x, a.y - float(GLASS_HEIGHT)), 16, 16);
    const int32_t j = strike_index_at(rec, p_c.ctx.elapsed);
    // A negative index means there is no strike to show; the strike ring must therefore stay the
    // last thing drawn here.
    if (j < 0) return;
    // Only one strike is looked at, so a ring still spreading gives way as soon as the index moves
    // on.
    const double dt = p_c.ctx.elapsed - (rec.delay + j * rec.interval);
    if (!(dt < BURST_TIME)) return;
    const double u = dt / BURST_TIME;
    // Spreads fast, then slows towards the rim: 0.2 s after the strike it has 0.75 of the radius
    // and alpha 0.2 * k.
    const double br = (1 - (1 - u) * (1 - u)) * r;
    draw_ring_level(p_c.s, entry_colour(p_c.pal, 2, clamp_unit(0.4 * (1 - u) * k)), a, br, SQUASH * br, 3,
                    BURST_LEVEL);
}

} // namespace

void paint_kind_26(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double t = p_ctx.elapsed;
    // The fade-in and fade-out are multiplied, so a life too short to hold both never reaches full
    // strength instead of jumping. At 0.25 s the first factor is 0.5.
    const double k =
        smoothstep_clamped(FADE_IN_RATE * t) * (1 - smooth_ramp(t, rec.life - FADE_OUT, rec.life));
    const Clock c{p_ctx, *p_ctx.surface, *p_ctx.palette, k};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_face(c);
        break;
    case EFFECT_LAYER_TOP: {
        // The hourglass bobs 2 px up and down; sand and motes get this same point and so move with
        // it.
        const Vector2 h(p_ctx.anchor.x, p_ctx.anchor.y + float(2 * std::sin(1.6 * t) - GLASS_HEIGHT));
        stamp_glyph(c.s, hourglass_glyph, h.x - 5, h.y - 5, c.pal.colors, clamp_unit(k));
        // Follows the glyph so that the sand shows over the glass.
        draw_sand(c, h);
        draw_motes(c, h);
        break;
    }
    default:
        draw_glow(c);
        break;
    }
}

} // namespace oskel
