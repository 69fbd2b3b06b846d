#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/painters_16_18.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The charge lasts CHARGE_TIME s; the burst follows.
constexpr double CHARGE_TIME = 0.32;
constexpr int32_t STREAKS = 24, CRACKS = 12, CRACK_SEGMENTS = 8, FLAMES = 36, TICKS = 16, DEBRIS = 40;
constexpr float STREAK_LENGTH = 16;
constexpr float CORE_LIFT = 14, CLOUD_LIFT = 10, TICK_LIFT = 2;
// The ground holds for GROUND_HOLD s after the burst, then fades out until the end of the life. The fade
// starts GROUND_FADE_START s into the life, written as the literal rather than as the sum (which is
// 0.8200000000000001), so that a life of 0.82 gives a fade of no length and not one of -1e-16.
constexpr double GROUND_HOLD = 0.5, GROUND_FADE_START = 0.82;
constexpr double MIN_FLAME = 1.5;
constexpr double SMALL_TONGUE_WIDTH = 4;
// Debris lives 1 s and fades over its last 0.3: the divisor is 1 - 0.7 as a double.
constexpr double DEBRIS_FADE_START = 0.7, DEBRIS_FADE_TIME = 0.30000000000000004;
constexpr double DEBRIS_FALL = 40;
// Ash has a colour of its own; every fourth speck is an ember in palette entry 2.
const Color ASH(0.36f, 0.32f, 0.32f);

struct Blast : EffectFigure {
    using EffectFigure::EffectFigure;
    Color colour(int32_t p_entry, double p_alpha) const { return entry_colour(pal, p_entry, p_alpha); }
};

void draw_charge(const Blast &p_b, int32_t p_layer) {
    const double c = p_b.t / CHARGE_TIME, radius = p_b.rec.radius;
    if (p_layer == EFFECT_LAYER_GROUND) {
        const double r = (1 - 0.5 * c) * radius;
        fill_ellipse(p_b.s, p_b.colour(0, std::max(0.0, 0.35 * c)), p_b.anchor, r, GROUND_SQUASH * r, 0.5);
    } else if (p_layer == EFFECT_LAYER_TOP) {
        const double rho = (0.9 - 0.8 * std::pow(c, 1.4)) * radius;
        for (int32_t k = 0; k < STREAKS; ++k) {
            const double theta = k * EFFECT_TAU / STREAKS;
            draw_pixel_line(p_b.s, p_b.colour(k % 2 == 0 ? 3 : 2, c),
                            floored(ground_point(p_b.anchor, rho, theta)),
                            floored(ground_point(p_b.anchor, rho + STREAK_LENGTH, theta)));
        }
        const double s = 3 + 8 * std::pow(c, 1.6);
        const Vector2 core = p_b.anchor - Vector2(0, CORE_LIFT);
        fill_ellipse_solid(p_b.s, p_b.colour(1, 1), core, s, s);
        fill_ellipse_solid(p_b.s, p_b.colour(3, 1), core, 0.6 * s, 0.6 * s);
    }
}

// Cracks grow with the ring: point X is drawn once the ring has passed its radius, jittered around the
// crack's heading.
void draw_cracks(const Blast &p_b, double p_rb, double p_fg) {
    const double radius = p_b.rec.radius;
    for (int32_t k = 0; k < CRACKS; ++k) {
        const double beta = k * EFFECT_TAU / CRACKS + 0.15 * (2 * p_b.hash(k, effect_salt(0)) - 1);
        Vector2 from = floored(ground_point(p_b.anchor, 0.1 * radius, beta));
        for (int32_t x = 1; x <= CRACK_SEGMENTS; ++x) {
            const double rx = (0.1 + 0.85 * 0.125 * x) * radius;
            if (rx > p_rb) break;
            const double jitter = 0.1 * (2 * p_b.hash(k, effect_salt(9 + x)) - 1);
            const Vector2 to = floored(ground_point(p_b.anchor, rx, beta + jitter));
            draw_pixel_line(p_b.s, p_b.colour(x % 2 == 1 ? 1 : 2, std::max(0.0, 0.9 * p_fg)), from, to);
            from = to;
        }
    }
}

void draw_burst_ground(const Blast &p_b, double p_q, double p_rb) {
    // A life of exactly GROUND_FADE_START gives an empty fade: the ground holds until the record ends.
    const double fg = fade_out_after(p_q, GROUND_HOLD, p_b.rec.life - GROUND_FADE_START);
    fill_ellipse(p_b.s, p_b.colour(0, std::max(0.0, 0.5 * fg)), p_b.anchor, p_rb, GROUND_SQUASH * p_rb,
                 10.0 / 16);
    fill_ellipse(p_b.s, p_b.colour(1, std::max(0.0, 0.28 * fg)), p_b.anchor, 0.7 * p_rb,
                 GROUND_SQUASH * 0.7 * p_rb, 0.5);
    if (p_rb >= 1)
        draw_ellipse_ring(p_b.s, p_b.colour(2, 0.95 * fade_out_after(p_q, 0.2, 0.7)), p_b.anchor, p_rb,
                          GROUND_SQUASH * p_rb, 4, 15.0 / 16);
    if (0.88 * p_rb >= 1)
        draw_ellipse_ring(p_b.s, p_b.colour(3, 0.9 * fade_out_after(p_q, 0.1, 0.5)), p_b.anchor, 0.88 * p_rb,
                          GROUND_SQUASH * 0.88 * p_rb, 2, 1);
    draw_cracks(p_b, p_rb, fg);
}

void draw_flames(const Blast &p_b, double p_rb, double p_af) {
    for (bool front : {false, true}) {
        for (int32_t u = 0; u < FLAMES; ++u) {
            const double theta = u * EFFECT_TAU / FLAMES + 0.05 * (2 * p_b.hash(u, effect_salt(1)) - 1);
            if ((std::sin(theta) >= 0) != front) continue;
            const double e = (5 + 5 * p_b.hash(u, effect_salt(2))) * p_af * (u % 3 == 0 ? 1.4 : 1);
            if (!(e > MIN_FLAME)) continue;
            draw_flame_tongue(p_b.s, p_b.pal, ground_point(p_b.anchor, p_rb, theta), e, SMALL_TONGUE_WIDTH,
                              8 * p_b.t + u, p_af, 0.3 * std::cos(theta));
        }
    }
}

// Specks fall DEBRIS_FALL px onto homes spread over the full radius, starting 0.2 to 0.7 s after the burst.
void draw_debris(const Blast &p_b, double p_q) {
    for (int32_t i = 0; i < DEBRIS; ++i) {
        const double d = p_q - 0.2 - 0.5 * p_b.hash(i, effect_salt(3));
        if (!(d > 0 && d < 1)) continue;
        const double a = 5 * d < 1 ? 5 * d : fade_out_after(d, DEBRIS_FADE_START, DEBRIS_FADE_TIME);
        const Color col = i % 4 == 0 ? p_b.colour(2, a) : with_alpha(ASH, a);
        const Vector2 home =
            ground_point(p_b.anchor, 0.95 * p_b.rec.radius * std::sqrt(p_b.hash(i, effect_salt(4))),
                         EFFECT_TAU * p_b.hash(i, effect_salt(5)));
        fill_pixel_block(p_b.s, col, home.x + 3 * std::sin(i + 6 * d), home.y - DEBRIS_FALL * (1 - d), 1, 1);
    }
}

void draw_burst_top(const Blast &p_b, double p_q, double p_rb) {
    // The flames flare up in 0.05 s, hold until 0.25 s after the burst and are gone at 0.85 s.
    double af = fade_out_after(p_q, 0.25, 0.6);
    if (p_q / 0.05 <= 1) af *= 1 - (1 - p_q / 0.05) * (1 - p_q / 0.05);
    draw_flames(p_b, p_rb, af);
    const Color tick = p_b.colour(3, std::max(0.0, 0.7 * af));
    for (int32_t u = 0; u < TICKS; ++u) {
        const double theta = u * EFFECT_TAU / TICKS + 0.1;
        draw_pixel_line(p_b.s, tick,
                        floored(ground_point(p_b.anchor, 0.9 * p_rb, theta) - Vector2(0, TICK_LIFT)),
                        floored(ground_point(p_b.anchor, 1.02 * p_rb, theta) - Vector2(0, TICK_LIFT)));
    }
    draw_debris(p_b, p_q);
}

void draw_burst_glow(const Blast &p_b, double p_q, double p_rb) {
    const double gs = fade_out_after(p_q, 0, 0.55);
    const Vector2 cloud = p_b.anchor - Vector2(0, CLOUD_LIFT);
    fill_ellipse(p_b.s, p_b.colour(2, std::max(0.0, 0.34 * gs)), cloud, 0.9 * p_rb, 0.7 * p_rb, 0.5);
    fill_ellipse(p_b.s, p_b.colour(3, std::max(0.0, 0.55 * gs)), cloud, 0.4 * p_rb, 0.3 * p_rb, 0.5);
    if (p_rb >= 1)
        draw_ellipse_ring(p_b.s, p_b.colour(1, std::max(0.0, 0.4 * gs)), p_b.anchor, p_rb,
                          GROUND_SQUASH * p_rb, 6, 11.0 / 16);
}

} // namespace

void paint_kind_18(const EffectDrawContext &p_ctx) {
    const Blast b(p_ctx);
    if (b.t < CHARGE_TIME) {
        draw_charge(b, p_ctx.layer);
        return;
    }
    // The ring bursts from 0 to R in 0.5 s.
    const double q = b.t - CHARGE_TIME;
    const double rb = 2 * q <= 1 ? b.rec.radius * (1 - std::pow(1 - 2 * q, 2.6)) : b.rec.radius;
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_burst_ground(b, q, rb);
        break;
    case EFFECT_LAYER_TOP:
        draw_burst_top(b, q, rb);
        break;
    default:
        draw_burst_glow(b, q, rb);
        break;
    }
}

} // namespace oskel
