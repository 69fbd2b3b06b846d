/*
 * Paints a burning ring on the ground around the anchor, with flames and scorch marks where recent
 * strikes landed. paint_kind_0 builds a Ring, whose base supplies the time, opening radius and
 * overall alpha, and passes it to the painters of the requested layer. Nearly everything is scaled
 * by that radius and alpha, so the figure opens and fades as one. Motion is computed from the time
 * and from hashes, with no state kept here between frames. Strike marks and strike flames lie on
 * different layers but walk the same window of strikes, so they agree on which ones show.
 */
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

constexpr double OPEN_TIME = 0.55;
constexpr int32_t CRACKS = 7, CRACK_SEGMENTS = 5;
constexpr int32_t TONGUES = 22;
constexpr int32_t EMBERS = 26;
// The last four strikes show their marks and flames.
constexpr int32_t STRIKE_WINDOW = 4;
// A mark outlives its flame, which is gone after FLAME_RISE + FLAME_FALL = 0.5 s.
constexpr double MARK_TIME = 0.9;
constexpr int32_t SCORCH_LEVEL = 9;
constexpr double SCORCH_RX = 9;
// A strike flame shoots up in FLAME_RISE s and sinks back over FLAME_FALL s more.
constexpr double FLAME_RISE = 0.12, FLAME_FALL = 0.38;
constexpr double FLAME_HEIGHT = 26;

struct Ring : OpeningFigure {
    double flicker; // 0.5 .. 1

    // The base is constructed first, which is why flicker can read t here. The product of two
    // sines at unrelated rates lies in -1 .. 1 and makes the flicker look irregular.
    explicit Ring(const EffectDrawContext &p_ctx)
        : OpeningFigure(p_ctx, OPEN_TIME), flicker(0.75 + 0.25 * std::sin(17 * t) * std::sin(9.3 * t)) {}
};

// Each crack jitters around its own heading, not around the previous segment's.
void draw_cracks(const Ring &p_r) {
    const double af = p_r.alpha * p_r.flicker;
    for (int32_t k = 0; k < CRACKS; ++k) {
        const double theta = k * EFFECT_TAU / CRACKS + 0.3 * (2 * p_r.hash(k, effect_salt(0)) - 1);
        Vector2 from = floored(ground_point(p_r.anchor, 0.28 * p_r.r, theta));
        for (int32_t q = 1; q <= CRACK_SEGMENTS; ++q) {
            // Points run from 0.28 to 0.96 of the radius, so cracks start away from the centre and
            // stop short of the rim, while their alpha factor drops from 0.67 to 0.35.
            const double d = (0.28 + 0.68 * q / CRACK_SEGMENTS) * p_r.r;
            const double jitter = 0.16 * (2 * p_r.hash(k, effect_salt(9 + q)) - 1);
            const Vector2 to = floored(ground_point(p_r.anchor, d, theta + jitter));
            draw_pixel_line(p_r.s, fx_colour(p_r.pal, q % 2 == 1 ? 1 : 2, (0.75 - 0.08 * q) * af), from, to);
            from = to;
        }
    }
}

void draw_strike_marks(const Ring &p_r) {
    const StrikeWindow win = strike_window(p_r.rec, p_r.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_r.rec, j, p_r.t);
        const double w = 1 - smoothstep_clamped(a / MARK_TIME);
        // Written as a negated test so that a NaN weight is skipped too.
        if (!(w > 0)) continue;
        const Vector2 at = p_r.strike_point(j);
        fill_ellipse_dithered(p_r.s, fx_colour(p_r.pal, 1, 0.5 * w * p_r.alpha), at, SCORCH_RX,
                              GROUND_SQUASH * SCORCH_RX, SCORCH_LEVEL);
        // The shock ring widens from 6 to 14 px over 0.4 s.
        const double v = a / 0.4;
        // Fast at first: at an age of 0.2 s v is 0.5 and rho is 6 + 8 * 0.75 = 12, three quarters
        // of the way.
        const double rho = v < 0 ? 6 : (v > 1 ? 14 : 6 + 8 * (1 - (1 - v) * (1 - v)));
        draw_ellipse_ring(p_r.s, fx_colour(p_r.pal, 2, 0.8 * w * p_r.alpha), at, rho, GROUND_SQUASH * rho, 1,
                          1);
    }
}

void draw_ground(const Ring &p_r) {
    const double a = p_r.alpha, f = p_r.flicker, rg = p_r.r;
    fill_ellipse(p_r.s, fx_colour(p_r.pal, 0, 0.3 * a), p_r.anchor, rg, GROUND_SQUASH * rg, 0.45);
    // 0.3844 is 0.62 squared, so this ellipse carries its flattening as a plain number. A change
    // to GROUND_SQUASH does not reach it, nor the 0.589 (0.95 * 0.62) in draw_glow.
    fill_ellipse(p_r.s, fx_colour(p_r.pal, 1, 0.22 * a * f), p_r.anchor, 0.62 * rg, 0.3844 * rg, 0.4);
    draw_ellipse_ring(p_r.s, fx_colour(p_r.pal, 1, 0.9 * a), p_r.anchor, rg, GROUND_SQUASH * rg, 2,
                      0.55 + 0.4 * f);
    draw_ellipse_ring(p_r.s, fx_colour(p_r.pal, 2, 0.7 * a * f), p_r.anchor, rg - 3, GROUND_SQUASH * (rg - 3),
                      1, 0.5);
    draw_cracks(p_r);
    draw_strike_marks(p_r);
}

// The whole set turns at 0.35 rad/s. Tongues are about 0.286 rad apart, so for hashes in 0 .. 1
// the offset of at most 0.12 either way cannot make neighbours swap places.
double tongue_angle(const Ring &p_r, int32_t p_k) {
    return p_k * EFFECT_TAU / TONGUES + 0.35 * p_r.t + 0.12 * (2 * p_r.hash(p_k, effect_salt(1)) - 1);
}

// The tongues behind the anchor (sin < 0) first, then those in front. Their height is scaled by the fade
// as well as their alpha, so they shrink as they fade.
void draw_tongues(const Ring &p_r) {
    for (bool front : {false, true}) {
        for (int32_t k = 0; k < TONGUES; ++k) {
            const double theta = tongue_angle(p_r, k);
            // A tongue changes halves as the ring turns, so the side is worked out anew each
            // frame. Later drawing covers earlier, which is what makes the order of the two passes
            // matter.
            if ((std::sin(theta) >= 0) != front) continue;
            const double d = p_r.r * (0.96 + 0.05 * (2 * p_r.hash(k, effect_salt(2)) - 1));
            // For hashes in 0 .. 1 and full alpha the height stays between 6 and 25 px; the 1.9 *
            // k puts neighbours out of step.
            const double h =
                p_r.alpha * (10 + 11 * p_r.hash(k, effect_salt(3)) + 4 * std::sin(1.9 * k + 8 * p_r.t));
            const double w = 6 + 3 * p_r.hash(k, effect_salt(4));
            draw_flame_tongue(p_r.s, p_r.pal, ground_point(p_r.anchor, d, theta), h, w, 5 * p_r.t + 1.3 * k,
                              p_r.alpha, 0.25 * std::cos(theta));
        }
    }
}

void draw_strike_flames(const Ring &p_r) {
    const StrikeWindow win = strike_window(p_r.rec, p_r.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double a = strike_age(p_r.rec, j, p_r.t);
        // u runs through the rise and v through the fall. At an age of 0.06 s u is 0.5 and e is
        // 0.75, a flame of 19.5 px; at 0.31 s v is 0.5 and the flame is half sunk.
        const double u = a / FLAME_RISE, v = (a - FLAME_RISE) / FLAME_FALL;
        if (u < 0) continue;
        double e;
        if (u <= 1) {
            e = 1 - (1 - u) * (1 - u);
            // v reaches 0 just as u reaches 1, so this matters only at the joint between the two
            // phases.
            if (v >= 0) e *= 1 - smoothstep(v);
        } else {
            if (v > 1) continue;
            e = 1 - smoothstep(v);
        }
        // Below this the flame would be about half a pixel high.
        if (!(e > 0.02)) continue;
        draw_flame_tongue(p_r.s, p_r.pal, p_r.strike_point(j), FLAME_HEIGHT * e, 9, 11 * p_r.t + j, p_r.alpha,
                          0.1);
    }
}

void draw_embers(const Ring &p_r) {
    for (int32_t j = 0; j < EMBERS; ++j) {
        // Each ember repeats its own climb every 1.1 to 2 s, and the hashed phase in p keeps
        // embers from starting together.
        const double period = 1.1 + 0.9 * p_r.hash(j, effect_salt(5));
        const double p = frac(p_r.t / period + p_r.hash(j, effect_salt(90)));
        // The square root spreads embers evenly over the area: a hash of 0.25 gives half the
        // radius, and that inner disc holds a quarter of the area. Without it they would crowd the
        // centre.
        const Vector2 start = ground_point(p_r.anchor, 0.95 * p_r.r * std::sqrt(p_r.hash(j, effect_salt(7))),
                                           EFFECT_TAU * p_r.hash(j, effect_salt(6)));
        const double rise = (24 + 20 * p_r.hash(j, effect_salt(8))) * p;
        const Vector2 at = start + Vector2(float(3 * std::sin(7 * p + j)), float(-rise));
        fill_pixel_block(p_r.s, fx_colour(p_r.pal, p < 0.5 ? 3 : 2, (1 - p) * p_r.alpha), at.x, at.y, 1, 1);
        // Every third ember drags a dimmer pixel below it; the 0.7 in the test and in the alpha
        // must match, so that it fades to nothing rather than vanishing abruptly.
        if (j % 3 == 0 && p < 0.7)
            fill_pixel_block(p_r.s, fx_colour(p_r.pal, 1, (0.7 - p) * p_r.alpha), at.x, at.y + 1.0, 1, 1);
    }
}

void draw_glow(const Ring &p_r) {
    const double af = p_r.alpha * p_r.flicker;
    fill_ellipse(p_r.s, fx_colour(p_r.pal, 1, 0.1 * af), p_r.anchor, 0.95 * p_r.r, 0.589 * p_r.r, 0.5);
    draw_ellipse_ring(p_r.s, fx_colour(p_r.pal, 1, 0.18 * af), p_r.anchor, p_r.r, GROUND_SQUASH * p_r.r, 3,
                      0.6);
}

} // namespace

void paint_kind_0(const EffectDrawContext &p_ctx) {
    const Ring r(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(r);
        break;
    case EFFECT_LAYER_TOP:
        draw_tongues(r);
        draw_strike_flames(r);
        draw_embers(r);
        break;
    default:
        draw_glow(r);
        break;
    }
}

} // namespace oskel
