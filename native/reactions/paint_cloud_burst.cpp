#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painters_8_12.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

const Color ICE_WHITE(0.94f, 0.97f, 1.0f);
const Color PALE_BLUE(0.62f, 0.72f, 0.86f);
const Color SLATE(0.34f, 0.42f, 0.56f);
constexpr int32_t CHARGE_RAYS = 14, BURST_RAYS = 12, PUFFS = 26;
// The shadow fades over the last TAIL_FADE s of the life.
constexpr double TAIL_FADE = 0.7;
// The shock ring holds until 0.2 s after the burst and is gone at 0.7: the divisor is 0.7 - 0.2 as a double.
constexpr double SHOCK_HOLD = 0.2, SHOCK_FADE = 0.49999999999999994;
constexpr double PUFF_LIFE = 1.2;
constexpr int32_t CLOSING_RING_LEVEL = 11, SHADOW_LEVEL = 8, SHOCK_LEVEL = 14, PUFF_LEVEL = 9,
                  PUFF_LIGHT_LEVEL = 10, FLASH_LEVEL = 8;

struct Burst : EffectFigure {
    double delay;
    double radius;

    explicit Burst(const EffectDrawContext &p_ctx)
        : EffectFigure(p_ctx), delay(rec.delay), radius(rec.radius) {}
    // A point at (ax + x, ay + y + lift), each part rounded to float and summed left to right.
    Vector2 at(double p_x, double p_y, float p_lift = 0) const {
        return Vector2(anchor.x + float(p_x), anchor.y + float(p_y) + p_lift);
    }
};

// The share of the charge-up done at t; a delay of 0 or less has none before its end, which is reached at
// t = D itself (so t / D is never 0 / 0).
double charge(const Burst &p_b) {
    return p_b.t < p_b.delay ? p_b.t / p_b.delay : 1;
}

void draw_ground(const Burst &p_b) {
    const Vector2 &a0 = p_b.anchor;
    if (p_b.t <= p_b.delay) {
        // A pale ring closes in from R to 0.2 R while it brightens.
        const double c = 0.8 * charge(p_b);
        const double rx = (1 - c) * p_b.radius;
        draw_ring_level(p_b.s, with_alpha(PALE_BLUE, clamp_unit(c)), a0, rx, 0.62 * rx, 1,
                        CLOSING_RING_LEVEL);
        return;
    }
    const double a = p_b.t - p_b.delay;
    const double life = p_b.rec.life;
    const double tail = fade_out_after(p_b.t, life - TAIL_FADE, life - (life - TAIL_FADE));
    const double rx = a <= 0.45 ? p_b.radius * (1 - std::pow(1 - a / 0.45, 2.5)) : p_b.radius;
    fill_ellipse_dithered(p_b.s, with_alpha(SLATE, std::max(0.34 * tail, 0.0)), a0, rx, 0.62 * rx,
                          SHADOW_LEVEL);
    if (!(rx >= 1)) return;
    draw_ring_level(p_b.s, entry_colour(p_b.pal, 2, 0.9 * fade_out_after(a, SHOCK_HOLD, SHOCK_FADE)), a0, rx,
                    0.62 * rx, 3, SHOCK_LEVEL);
    const double rb = 0.8 * rx;
    if (rb < 1) return;
    draw_ellipse_ring(p_b.s, with_alpha(ICE_WHITE, 0.8 * fade_out_after(a, 0.2, 0.7)), a0, rb, 0.62 * rb, 1,
                      1);
}

// Fourteen rays converge on a point 3 px above the anchor, brightening and shortening together.
void draw_charge_rays(const Burst &p_b) {
    const double p = p_b.t / p_b.delay;
    const double outer = (0.95 - 0.7 * p) * p_b.radius;
    const double inner = std::max(outer - 14, 4.0);
    const Color col = with_alpha(ICE_WHITE, clamp_unit(0.9 * p));
    for (int32_t i = 0; i < CHARGE_RAYS; ++i) {
        const double theta = i * EFFECT_TAU / CHARGE_RAYS + 0.2 * (2 * p_b.hash(i, effect_salt(0)) - 1);
        const double c = std::cos(theta), s = std::sin(theta);
        draw_pixel_line(p_b.s, col, p_b.at(outer * c, outer * s * 0.62, -3),
                        p_b.at(inner * c, inner * s * 0.62, -3));
    }
}

// Twelve rays shoot out over half a second, their tips rising 12 px and their roots 6 px as they fade.
void draw_burst_rays(const Burst &p_b, double p_a) {
    const double q = 2 * p_a;
    if (!(q < 1)) return;
    const double e = 1 - q;
    const Color col = with_alpha(ICE_WHITE, e);
    for (int32_t i = 0; i < BURST_RAYS; ++i) {
        const double theta = i * EFFECT_TAU / BURST_RAYS + 0.2 * (2 * p_b.hash(i, effect_salt(1)) - 1);
        const double length = (0.5 + 0.5 * p_b.hash(i, effect_salt(2))) * (1 - e * e) * 0.9 * p_b.radius;
        const double root = std::max(length - 18 * e, 0.0);
        const double c = std::cos(theta), s = std::sin(theta);
        draw_thick_line(p_b.s, col, 2, p_b.at(root * c, root * s * 0.62, float(-4 - 6 * q)),
                        p_b.at(length * c, length * s * 0.62, float(-4 - 12 * q)));
    }
}

// Puffs start 0.05 to 0.3 s after the burst and live PUFF_LIFE s: they drift out, rise, swell and fade.
void draw_puffs(const Burst &p_b, double p_a) {
    for (int32_t i = 0; i < PUFFS; ++i) {
        const double start = 0.05 + 0.25 * p_b.hash(i, effect_salt(5));
        const double c = (p_a - start) / PUFF_LIFE;
        if (!(c > 0 && c < 1)) continue;
        const double v = 1 - c;
        const double theta = EFFECT_TAU * p_b.hash(i, effect_salt(3));
        const double reach = (0.15 + 0.75 * std::sqrt(p_b.hash(i, effect_salt(4)))) * p_b.radius;
        const double d = (0.6 + 0.4 * (1 - v * v)) * reach;
        const double rise = (30 + 26 * p_b.hash(i, effect_salt(6))) * (1 - std::pow(v, 1.6));
        const float x = (p_b.anchor.x + float(d * std::cos(theta))) + float(4 * std::sin(3 * c + i));
        const float y = (p_b.anchor.y + float(d * std::sin(theta) * 0.62)) + float(-rise);
        const double z = 5 + 13 * (1 - std::pow(v, 1.4)) * (0.7 + 0.5 * p_b.hash(i, effect_salt(7)));
        const double k = (c - 0.45) / 0.55;
        const double g = k < 0 ? 0.85 : 0.85 * (1 - smoothstep_clamped(k));
        fill_ellipse_dithered(p_b.s, with_alpha(PALE_BLUE, std::max(0.9 * g, 0.0)), Vector2(x, y), z,
                              0.82 * z, PUFF_LEVEL);
        fill_ellipse_dithered(p_b.s, with_alpha(ICE_WHITE, std::max(g, 0.0)),
                              Vector2(x + float(-0.2 * z), y + float(-0.25 * z)), 0.72 * z, 0.6 * z,
                              PUFF_LIGHT_LEVEL);
    }
}

void draw_glow(const Burst &p_b) {
    if (p_b.t <= p_b.delay) return;
    const double a = p_b.t - p_b.delay;
    const double g = 1 - smoothstep_clamped(2 * a);
    const double growth = a <= 0.3 ? 0.5 + 0.5 * (1 - (1 - a / 0.3) * (1 - a / 0.3)) : 1;
    const Vector2 centre = p_b.anchor - Vector2(0, 8);
    fill_ellipse_dithered(p_b.s, entry_colour(p_b.pal, 2, std::max(0.35 * g, 0.0)), centre,
                          0.7 * p_b.radius * growth, 0.55 * p_b.radius * growth, FLASH_LEVEL);
    fill_ellipse_dithered(p_b.s, with_alpha(ICE_WHITE, std::max(0.45 * g, 0.0)), centre, 0.35 * p_b.radius,
                          0.28 * p_b.radius, FLASH_LEVEL);
}

} // namespace

void paint_kind_8(const EffectDrawContext &p_ctx) {
    const Burst b(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(b);
        break;
    case EFFECT_LAYER_TOP:
        if (b.t < b.delay) {
            draw_charge_rays(b);
        } else {
            draw_burst_rays(b, b.t - b.delay);
            draw_puffs(b, b.t - b.delay);
        }
        break;
    default:
        draw_glow(b);
        break;
    }
}

} // namespace oskel
