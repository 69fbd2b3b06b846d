/*
 * Draws an orb that gathers light until its strike and then bursts. paint_kind_10 builds an Orb
 * from the context and compares its time with the record's delay: before the strike draw_charge
 * paints whichever layer is asked for, afterwards separate functions paint the ground, top and
 * glow. The burst functions take the seconds since the strike, and those for the ground, rings and
 * glow also share an ease from 0 to 1 that widens them together. Streaks and sparks are hashed by
 * index and move smoothly, while the bolts are hashed from a stepped clock and jump.
 */
#include "core/saturate.hpp"
#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painters_8_12.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

const Color MAGENTA(0.74f, 0.18f, 0.62f);
const Color PINK(1.0f, 0.46f, 0.7f);
const Color CREAM(1.0f, 0.97f, 0.86f);
const Color WHITE(1.0f, 1.0f, 1.0f);
const Color SHADOW(0.1f, 0.02f, 0.1f);
constexpr float ORB_LIFT = 20;
constexpr int32_t STREAKS = 22, BOLTS = 7, BOLT_POINTS = 8, SPARKS = 24;
// The bolts take a new shape BOLT_STEPS times a second.
constexpr double BOLT_STEPS = 20;
constexpr uint32_t STEP_PRIME = 7919;
// The scorch and the shadow hold until GROUND_HOLD s after the strike, then fade until the end of the life.
constexpr double GROUND_HOLD = 0.3;
constexpr int32_t CLOSING_RING_LEVEL = 11, GLOW_LEVEL = 8, SCORCH_LEVEL = 7, SHOCK_LEVEL = 14,
                  SHADE_LEVEL = 11, ORB_CORE_LEVEL = 8;

struct Orb : EffectFigure {
    Vector2 orb; // O, above the anchor
    double radius;
    double delay;

    // The base is initialised before the members, so anchor and rec can be read in this list.
    explicit Orb(const EffectDrawContext &p_ctx)
        : EffectFigure(p_ctx), orb(anchor - Vector2(0, ORB_LIFT)), radius(rec.radius), delay(rec.delay) {}
    static Vector2 off(const Vector2 &p_base, double p_x, double p_y) {
        return Vector2(p_base.x + float(p_x), p_base.y + float(p_y));
    }
};

void draw_charge(const Orb &p_o, int32_t p_layer) {
    // The caller comes here only while t is below the delay, so for a time of zero or more the
    // divisor is positive and the quotient stays below 1.
    const double t = p_o.t / p_o.delay;
    if (p_layer == EFFECT_LAYER_TOP) {
        for (int32_t i = 0; i < STREAKS; ++i) {
            // The hash staggers the streaks, and the factor 1.4 lets even the latest arrive by the
            // strike. With a hash of 0.5, d is 1.4 t - 0.2: the streak sets off at t = 1/7 and
            // arrives at t = 6/7.
            double d = 1.4 * t - 0.4 * p_o.hash(i, effect_salt(1));
            double f;
            if (d < 0) {
                f = 0.9;
                d = 0;
            } else if (d > 1) {
                f = 0.05;
                d = 1;
            } else {
                f = 0.9 - 0.85 * std::pow(d, 1.6);
            }
            const double theta = EFFECT_TAU * p_o.hash(i, effect_salt(0));
            const double r = f * p_o.radius, c = std::cos(theta), s = std::sin(theta);
            // A waiting streak had d set to 0 above, which gives it an alpha of 0 here; one that
            // has arrived stays visible close to the orb.
            draw_pixel_line(p_o.s, with_alpha(i % 3 == 0 ? CREAM : PINK, d > 0 ? 0.95 : 0),
                            Orb::off(p_o.orb, r * c, 0.8 * r * s),
                            Orb::off(p_o.orb, (r + 9) * c, 0.8 * (r + 9) * s));
        }
        // The core grows from 2 to 9 px, slowly at first: halfway through the charge it is about
        // 4.2 px.
        const double core = 2 + 7 * std::pow(clamp_unit(t), 1.7);
        fill_ellipse_solid(p_o.s, with_alpha(MAGENTA, 0.9), p_o.orb, core + 2, core + 2);
        fill_ellipse_solid(p_o.s, with_alpha(PINK, 1), p_o.orb, core, core);
        fill_ellipse_solid(p_o.s, with_alpha(CREAM, 1), p_o.orb, 0.55 * core, 0.55 * core);
    } else if (p_layer == EFFECT_LAYER_GLOW) {
        fill_ellipse_dithered(p_o.s, with_alpha(PINK, std::min(0.3 * t, 1.0)), p_o.orb, 10 + 16 * t,
                              10 + 16 * t, GLOW_LEVEL);
    } else {
        // The ring closes on the anchor as the strike nears and is dropped once its radius is
        // below 1 px.
        const double rr = (1 - t) * p_o.radius;
        if (rr >= 1)
            draw_ring_level(p_o.s, with_alpha(MAGENTA, std::min(0.7 * t, 1.0)), p_o.anchor, rr, 0.62 * rr, 1,
                            CLOSING_RING_LEVEL);
    }
}

void draw_burst_ground(const Orb &p_o, double p_a, double p_ease) {
    // A life that ends within GROUND_HOLD s of the strike leaves no fade: the ground holds to the end.
    const double fade_length = p_o.rec.life - p_o.delay - GROUND_HOLD;
    // With a life of 2 s and a delay of 1 s the fade length is 0.7 s, so the ground fades from 0.3
    // s to 1 s after the strike. The second case avoids passing on a length of zero or less.
    const double fade =
        fade_length > 0 ? fade_out_after(p_a, GROUND_HOLD, fade_length) : (p_a < GROUND_HOLD ? 1 : 0);
    const double g = p_ease * p_o.radius;
    fill_ellipse_dithered(p_o.s, with_alpha(MAGENTA, std::max(0.3 * fade, 0.0)), p_o.anchor, g, 0.62 * g,
                          SCORCH_LEVEL);
    // At the moment of the strike the ease is 0, so the rings wait until they have a radius of at
    // least 1 px.
    if (g >= 1)
        draw_ring_level(p_o.s, with_alpha(PINK, std::max(0.85 * fade_out_after(p_a, 0.1, 0.5), 0.0)),
                        p_o.anchor, g, 0.62 * g, 3, SHOCK_LEVEL);
    if (0.82 * g >= 1)
        draw_ellipse_ring(p_o.s, with_alpha(CREAM, std::max(0.8 * (1 - smoothstep_clamped(2 * p_a)), 0.0)),
                          p_o.anchor, 0.82 * g, 0.62 * 0.82 * g, 1, 1);
    // Unlike the scorch and the rings, the shadow ignores the ease and has its full size, half the
    // radius, from the strike on.
    const double shade = 0.5 * p_o.radius;
    fill_ellipse_dithered(p_o.s, with_alpha(SHADOW, std::max(0.6 * fade, 0.0)), p_o.anchor, shade,
                          0.62 * shade, SHADE_LEVEL);
}

// Concentric rings that rise 12 px above the orb in the first second and fade from 0.25 s to 0.95 s.
void draw_orb_rings(const Orb &p_o, double p_a, double p_ease) {
    if (p_a > 1) return;
    const double fade = fade_out_after(p_a, 0.25, 0.7);
    if (!(fade > 0)) return;
    const Vector2 q(p_o.anchor.x, p_o.orb.y - float(12 * (1 - (1 - p_a) * (1 - p_a))));
    // The outer ring grows from 0.175 to 0.5 of the radius; the inner ones are fixed fractions of
    // it, so the set keeps its proportions.
    const double rr = (0.35 + 0.65 * p_ease) * 0.5 * p_o.radius;
    fill_ellipse_dithered(p_o.s, with_alpha(MAGENTA, 0.22 * fade), q, rr, 0.9 * rr, ORB_CORE_LEVEL);
    draw_ellipse_ring(p_o.s, with_alpha(MAGENTA, 0.95 * fade), q, rr, 0.9 * rr, 3, 1);
    draw_ellipse_ring(p_o.s, with_alpha(PINK, 0.9 * fade), q, 0.8 * rr, 0.72 * rr, 2, 1);
    draw_ellipse_ring(p_o.s, entry_colour(p_o.pal, 2, 0.85 * fade), q, 0.6 * rr, 0.54 * rr, 2, 1);
    draw_ellipse_ring(p_o.s, with_alpha(CREAM, 0.8 * fade), q, 0.4 * rr, 0.36 * rr, 1, 1);
}

// Seven bolts crackle out of the orb point, their shapes hashed from a seed that changes every 1/20 s.
// Each is eight points in a fixed array: the ends exact, the six between rounded and jittered sideways.
void draw_bolts(const Orb &p_o, double p_a) {
    double k;
    // Brightness climbs to full in 0.1 s, holds until 0.2 s and fades out by 1 s: at 0.05 s, v is
    // 0.5 and k is 0.75, and at 0.6 s k is 0.5.
    if (p_a < 0.2) {
        const double v = p_a / 0.1;
        k = v <= 1 ? 1 - (1 - v) * (1 - v) : 1;
    } else if (p_a <= 1) {
        k = 1 - smoothstep_clamped((p_a - 0.2) / 0.8);
    } else {
        return;
    }
    // The step counts from the start of the effect, not from the strike, so the first shape may
    // last less than a full 1/20 s.
    const uint32_t step = uint32_t(sat_floor_i64(BOLT_STEPS * p_o.t)) * STEP_PRIME + p_o.rec.seed;
    const Color under = with_alpha(CREAM, std::max(0.9 * k, 0.0)), over = with_alpha(WHITE, std::max(k, 0.0));
    for (int32_t j = 0; j < BOLTS; ++j) {
        const double theta = EFFECT_TAU * effect_hash(step, j, effect_salt(0));
        const double length = (0.7 + 0.5 * effect_hash(step, j, effect_salt(1))) * p_o.radius;
        const Vector2 end = Orb::off(p_o.orb, length * std::cos(theta), 0.7 * length * std::sin(theta));
        const Vector2 delta = end - p_o.orb;
        const float l = delta.length();
        // This is the unit vector across the bolt. The fallback avoids dividing by a length of
        // about zero, as happens when the radius is 0.
        const Vector2 side = l > 0.01f ? Vector2(delta.y / l, -delta.x / l) : Vector2(0, 1);
        Vector2 points[BOLT_POINTS];
        points[0] = p_o.orb;
        points[BOLT_POINTS - 1] = end;
        for (int32_t i = 1; i < BOLT_POINTS - 1; ++i) {
            const double h = effect_hash(step + 13u * uint32_t(j), i, effect_salt(2));
            // The sine tapers the jitter towards both ends: up to about 4.3 px at point 1 and 9.7
            // px at point 3.
            const double jitter = std::sin(i * EFFECT_PI / 7) * (2 * h - 1) * 10;
            const Vector2 p = (p_o.orb + delta * float(i / 7.0)) + side * float(jitter);
            points[i] = Vector2(round_half_away(p.x), round_half_away(p.y));
        }
        for (int32_t i = 0; i + 1 < BOLT_POINTS; ++i) {
            draw_pixel_line(p_o.s, under, points[i], points[i + 1]);
            draw_pixel_line(p_o.s, over, points[i], points[i + 1]);
        }
    }
}

// Sparks fly out along the ground ellipse, rise up to 18 px and fall back, each starting up to 0.1 s late.
void draw_sparks(const Orb &p_o, double p_a) {
    for (int32_t k = 0; k < SPARKS; ++k) {
        // A spark lives 1.1 s after a delay of up to 0.1 s, so the last are gone 1.2 s after the
        // strike.
        const double tau = (p_a - 0.1 * p_o.hash(k, effect_salt(2))) / 1.1;
        // Besides hiding sparks outside their life, this keeps the base of the power below
        // positive; a negative base with exponent 1.5 would give NaN.
        if (!(tau > 0 && tau < 1)) continue;
        const double phi = EFFECT_TAU * p_o.hash(k, effect_salt(3));
        const double rho = (0.5 + 0.5 * p_o.hash(k, effect_salt(4))) *
                           (0.3 + 0.7 * (1 - std::pow(1 - tau, 1.5))) * p_o.radius;
        const float x = p_o.anchor.x + float(rho * std::cos(phi));
        // The two height terms add up to 44 tau^2 - 36 tau: about 7.4 px up at tau = 0.41, level
        // again at 0.82 and 8 px below the starting height at the end.
        const float y = (p_o.anchor.y + float(0.62 * rho * std::sin(phi))) +
                        float(-18 * (1 - (1 - tau) * (1 - tau)) + 26 * tau * tau);
        const Color col = k % 2 == 0 ? with_alpha(PINK, 1 - tau) : entry_colour(p_o.pal, 2, 1 - tau);
        fill_pixel_block(p_o.s, col, x, y, 2, 2);
    }
}

void draw_burst_glow(const Orb &p_o, double p_a, double p_ease) {
    // The glow is gone 0.7 s after the strike, although its size stops growing at 0.4 s.
    const double w = 1 - smoothstep_clamped(p_a / 0.7);
    const double r = p_o.radius * p_ease;
    fill_ellipse_dithered(p_o.s, with_alpha(PINK, std::max(0.28 * w, 0.0)), p_o.orb, 0.95 * r, 0.8 * r,
                          GLOW_LEVEL);
    fill_ellipse_dithered(p_o.s, with_alpha(CREAM, std::max(0.5 * w, 0.0)), p_o.orb, 0.5 * r, 0.42 * r,
                          GLOW_LEVEL);
}

} // namespace

void paint_kind_10(const EffectDrawContext &p_ctx) {
    const Orb o(p_ctx);
    // The layers map by phase: before the strike any value but top and glow is the ground; after it any
    // value but ground and top is the glow.
    if (o.t < o.delay) {
        draw_charge(o, p_ctx.layer);
        return;
    }
    const double a = o.t - o.delay;
    // The test also keeps the power from a negative base, which would give NaN. At a = 0.2 the
    // ease is 1 - 0.5^2.6, about 0.84, so most of the growth comes early.
    const double ease = a <= 0.4 ? 1 - std::pow(1 - a / 0.4, 2.6) : 1;
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_burst_ground(o, a, ease);
        break;
    case EFFECT_LAYER_TOP:
        // Sparks are painted last so that they lie over the bolts, and the bolts over the rings.
        draw_orb_rings(o, a, ease);
        draw_bolts(o, a);
        draw_sparks(o, a);
        break;
    default:
        draw_burst_glow(o, a, ease);
        break;
    }
}

} // namespace oskel
