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

constexpr double FADE_IN = 0.4, FADE_OUT = 0.8;
constexpr double BEAT_PERIOD = 0.9;
constexpr int32_t CHEVRONS = 8, CRACKS = 6, CRACK_SEGMENTS = 4, FAR_FLAMES = 9, NEAR_FLAMES = 7, MOTES = 30;
constexpr double CHEVRON_TURN = -0.8; // rad/s
// The cracks flash to the brighter entry while the beat is above this.
constexpr double CRACK_FLASH = 0.3;
constexpr double SMALL_TONGUE_WIDTH = 4;
// Ash sinks from 60 to 10 px above its home and fades over the last 0.2 of its cycle: the divisor is
// 1 - 0.8 as a double.
constexpr double ASH_FADE_START = 0.8, ASH_FADE_TIME = 0.19999999999999996;
// The ash has a colour of its own.
const Color ASH(0.34f, 0.3f, 0.3f);

struct Circle : EffectFigure {
    double fade;  // H: in over FADE_IN s, out over the last FADE_OUT s
    double phase; // within the current beat, 0 .. 1
    double beat;  // w: a sharp peak of about 1 at the start of each beat and a softer one at 0.3

    explicit Circle(const EffectDrawContext &p_ctx) : EffectFigure(p_ctx) {
        fade = smoothstep_clamped(t / FADE_IN) * fade_out_after(t, rec.life - FADE_OUT, FADE_OUT);
        phase = std::fmod(t, BEAT_PERIOD) / BEAT_PERIOD;
        const double second = 8 * (phase - 0.3);
        beat = std::exp(-6 * phase) + 0.5 * std::exp(-second * second);
    }
    Color colour(int32_t p_entry, double p_alpha) const { return entry_colour(pal, p_entry, p_alpha); }
};

void draw_chevrons(const Circle &p_c, double p_r) {
    const Color arm = p_c.colour(2, clamp_unit(0.9 * p_c.fade)), tip = p_c.colour(3, p_c.fade);
    for (int32_t k = 0; k < CHEVRONS; ++k) {
        const double theta = k * EFFECT_TAU / CHEVRONS + CHEVRON_TURN * p_c.t;
        const Vector2 q = floored(ground_point(p_c.anchor, p_r, theta));
        draw_pixel_line(p_c.s, arm, q, ground_point(p_c.anchor, 0.8 * p_r, theta + 0.18));
        draw_pixel_line(p_c.s, arm, q, ground_point(p_c.anchor, 0.8 * p_r, theta - 0.18));
        fill_pixel_block(p_c.s, tip, q.x, q.y, 1, 1);
    }
}

// Each crack jitters around its own heading, not around the previous segment's.
void draw_cracks(const Circle &p_c, double p_r) {
    const Color col = p_c.colour(p_c.beat > CRACK_FLASH ? 2 : 1, clamp_unit(0.85 * p_c.fade));
    for (int32_t i = 0; i < CRACKS; ++i) {
        const double beta = i * EFFECT_TAU / CRACKS + 0.3;
        Vector2 from = floored(ground_point(p_c.anchor, 0.25 * p_r, beta));
        for (int32_t q = 1; q <= CRACK_SEGMENTS; ++q) {
            const double jitter = 0.2 * (2 * p_c.hash(i, effect_salt(3 + q)) - 1);
            const Vector2 to =
                floored(ground_point(p_c.anchor, (0.25 + 0.7 * 0.25 * q) * p_r, beta + jitter));
            draw_pixel_line(p_c.s, col, from, to);
            from = to;
        }
    }
}

void draw_ground(const Circle &p_c) {
    const double h = p_c.fade, w = p_c.beat;
    const double r = (1 + 0.06 * w) * p_c.rec.radius;
    fill_ellipse(p_c.s, p_c.colour(0, std::max(0.0, 0.3 * h)), p_c.anchor, r, GROUND_SQUASH * r, 0.5);
    fill_ellipse(p_c.s, p_c.colour(1, clamp_unit((0.1 + 0.14 * w) * h)), p_c.anchor, 0.6 * r,
                 GROUND_SQUASH * 0.6 * r, 6.0 / 16);
    draw_ellipse_ring(p_c.s, p_c.colour(1, clamp_unit(0.95 * h)), p_c.anchor, r, GROUND_SQUASH * r, 2,
                      14.0 / 16);
    draw_chevrons(p_c, r);
    draw_cracks(p_c, r);
    // The far flames stand on a smaller ellipse on the far side (above the anchor), untouched by the beat.
    for (int32_t j = 0; j < FAR_FLAMES; ++j) {
        const double theta =
            (j + 0.5) * EFFECT_PI / FAR_FLAMES + EFFECT_PI + 0.1 * (2 * p_c.hash(j, effect_salt(0)) - 1);
        const double height = (4 + 4 * p_c.hash(j, effect_salt(1)) + 1.5 * std::sin(9 * p_c.t + j)) * h;
        draw_flame_tongue(p_c.s, p_c.pal, ground_point(p_c.anchor, 0.62 * p_c.rec.radius, theta), height,
                          SMALL_TONGUE_WIDTH, 5 * p_c.t + j, h, 0.3 * std::cos(theta));
    }
}

// Sparks (20) rise 46 px over their cycles; flakes of ash (every third) sink onto the circle.
void draw_motes(const Circle &p_c) {
    const double h = p_c.fade;
    for (int32_t j = 0; j < MOTES; ++j) {
        const double p = frac(p_c.t / (1.2 + p_c.hash(j, effect_salt(5))) + p_c.hash(j, effect_salt(90)));
        const Vector2 home =
            ground_point(p_c.anchor, 1.1 * p_c.rec.radius * std::sqrt(p_c.hash(j, effect_salt(6))),
                         EFFECT_TAU * p_c.hash(j, effect_salt(7)));
        if (j % 3 != 0) {
            const double a = (1 - p) * h;
            if (a < 0) continue;
            fill_pixel_block(p_c.s, p_c.colour(p < 0.4 ? 3 : 2, std::min(a, 1.0)),
                             home.x + 3 * std::sin(7 * p + j), home.y - 46 * p, 1, 1);
        } else {
            const double a = 4 * p < 1 ? 4 * p * h : h * fade_out_after(p, ASH_FADE_START, ASH_FADE_TIME);
            fill_pixel_block(p_c.s, with_alpha(ASH, std::min(a, 1.0)), home.x + 3 * std::sin(8 * p + j),
                             home.y - 10 - 50 * (1 - p), 1, 1);
        }
    }
}

void draw_top(const Circle &p_c) {
    const double h = p_c.fade;
    // The near flames stand on the near side (below the anchor).
    for (int32_t i = 0; i < NEAR_FLAMES; ++i) {
        const double theta =
            (i + 0.5) * EFFECT_PI / NEAR_FLAMES + 0.1 * (2 * p_c.hash(i, effect_salt(2)) - 1);
        const double height = (3 + 2 * p_c.hash(i, effect_salt(4)) + std::sin(11 * p_c.t + i)) * h;
        draw_flame_tongue(p_c.s, p_c.pal, ground_point(p_c.anchor, 0.7 * p_c.rec.radius, theta), height, 3,
                          2 * i + 6 * p_c.t, h, 0);
    }
    draw_motes(p_c);
}

void draw_glow(const Circle &p_c) {
    const double h = p_c.fade, w = p_c.beat, radius = p_c.rec.radius;
    fill_ellipse(p_c.s, p_c.colour(1, clamp_unit((0.1 + 0.1 * w) * h)), p_c.anchor, 1.1 * radius,
                 GROUND_SQUASH * 1.1 * radius, 0.5);
    // A tall glow of a fixed size, whatever the radius.
    fill_ellipse(p_c.s, p_c.colour(2, clamp_unit((0.07 + 0.08 * w) * h)), p_c.anchor - Vector2(0, 16), 22, 26,
                 6.0 / 16);
    // A ring that widens from R to 2.1 R over the first half of each beat.
    if (p_c.phase < 0.5) {
        const double q = 1 - 2 * p_c.phase;
        const double rho = (1 + 1.1 * (1 - q * q)) * radius;
        draw_ellipse_ring(p_c.s, p_c.colour(1, std::max(0.0, 0.28 * q * h)), p_c.anchor, rho,
                          GROUND_SQUASH * rho, 2, 10.0 / 16);
    }
}

} // namespace

void paint_kind_16(const EffectDrawContext &p_ctx) {
    const Circle c(p_ctx);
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
