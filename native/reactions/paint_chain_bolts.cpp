#include "core/saturate.hpp"
#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/painters_8_12.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

const Color LEAF(0.42f, 0.78f, 0.18f);
const Color LIME(0.78f, 0.96f, 0.4f);
const Color MOSS(0.12f, 0.26f, 0.08f);
const Color SPARK(1.0f, 0.95f, 0.5f);
const Color WHITE(1.0f, 1.0f, 1.0f);
// The chain starts this far above the anchor; a bolt ends this far above its strike point.
constexpr float CHAIN_LIFT = 14, BOLT_END_LIFT = 8;
constexpr double TAIL_FADE = 0.6;
constexpr double BOLT_TIME = 0.28, BOLT_AMPLITUDE = 8;
// The bolt takes a new shape BOLT_STEPS times a second.
constexpr double BOLT_STEPS = 50;
constexpr int32_t PUFFS = 7;
// Nothing of a strike shows from this age on: the last puff starts 0.18 s late and lives 1.3 s.
constexpr double STRIKE_SHOWN = 1.48;
// At most this many of the latest strikes are visited; more can show at once only with intervals below
// about 0.023 s.
constexpr int32_t MAX_SHOWN = 64;
constexpr int32_t SCORCH_LEVEL = 11, CORE_LEVEL = 8, PUFF_LEVEL = 10, FLASH_LEVEL = 8;

struct Chain : EffectFigure {
    double tail; // over the last TAIL_FADE s of the life
    Color bolt_glow, bolt_body, flash;

    explicit Chain(const EffectDrawContext &p_ctx)
        : EffectFigure(p_ctx),
          tail(fade_out_after(t, rec.life - TAIL_FADE, rec.life - (rec.life - TAIL_FADE))),
          bolt_glow(pal.colors[1].lerp(LEAF, 0.5f)), bolt_body(pal.colors[2].lerp(LIME, 0.4f)),
          flash(pal.colors[2].lerp(LIME, 0.5f)) {}
};

void draw_ground(const Chain &p_c, const Vector2 &p_at, double p_a) {
    const double m = p_a / 1.3;
    const double v = 1 - smoothstep_clamped(2 * (m - 0.5));
    const double x1 = std::min(p_a / 0.3, 1.0);
    const double rs = 18 * (1 - (1 - x1) * (1 - x1));
    fill_ellipse_dithered(p_c.s, with_alpha(MOSS, clamp_unit(0.7 * v * p_c.tail)), p_at, rs, 0.62 * rs,
                          SCORCH_LEVEL);
    fill_ellipse_dithered(p_c.s, with_alpha(LEAF, clamp_unit(0.45 * v * p_c.tail)), p_at, 0.6 * rs,
                          0.62 * 0.6 * rs, CORE_LEVEL);
    const double x2 = std::min(p_a / 0.35, 1.0);
    const double rr = 5 + 15 * (1 - (1 - x2) * (1 - x2));
    draw_ellipse_ring(p_c.s, with_alpha(LIME, clamp_unit(p_c.tail * (1 - smoothstep_clamped(2 * p_a)))), p_at,
                      rr, 0.62 * rr, 1, 1);
}

// A bolt from the chain's previous point to 8 px above the strike, in a glow, a body and a white core.
void draw_bolt(const Chain &p_c, int32_t p_j, const Vector2 &p_from, const Vector2 &p_at, double p_a) {
    const uint32_t seed = p_c.rec.seed + 977u * uint32_t(p_j) + uint32_t(sat_i64(BOLT_STEPS * p_a));
    const BoltPath path = make_bolt_path(seed, 0, p_from, p_at - Vector2(0, BOLT_END_LIFT), BOLT_AMPLITUDE);
    const double f = 1 - p_a / BOLT_TIME;
    const Color glow = with_alpha(p_c.bolt_glow, 0.35 * f), body = with_alpha(p_c.bolt_body, 0.9 * f);
    const Color core = with_alpha(WHITE, f);
    for (int32_t k = 1; k < path.count; ++k) {
        draw_thick_line(p_c.s, glow, 4, path.points[k - 1], path.points[k]);
        draw_thick_line(p_c.s, body, 2, path.points[k - 1], path.points[k]);
        draw_pixel_line(p_c.s, core, path.points[k - 1], path.points[k]);
    }
}

// Seven puffs burst from the strike point, each 0.03 s after the last, rise 24 px and swell.
void draw_puffs(const Chain &p_c, int32_t p_j, const Vector2 &p_at, double p_a) {
    for (int32_t k = 0; k < PUFFS; ++k) {
        const double e = (p_a - 0.03 * k) / 1.3;
        if (!(e > 0 && e < 1)) continue;
        const double theta = EFFECT_TAU * p_c.hash(PUFFS * p_j + k, effect_salt(2));
        const double w = 1 - (1 - e) * (1 - e);
        const float x = p_at.x + float(9 * std::cos(theta) * e);
        const float y = p_at.y + float(5 * std::sin(theta) * e - 20 * w - 4);
        const double r = 9 * w + 3;
        const double fade = e < 0.5 ? p_c.tail : p_c.tail * (1 - smoothstep_clamped(2 * (e - 0.5)));
        fill_ellipse_dithered(p_c.s, with_alpha(LEAF, clamp_unit(0.8 * fade)), Vector2(x, y), r, 0.8 * r,
                              PUFF_LEVEL);
        fill_ellipse_dithered(p_c.s, with_alpha(LIME, clamp_unit(0.7 * fade)), Vector2(x - 1, y - 2), 0.6 * r,
                              0.5 * r, PUFF_LEVEL);
    }
}

void draw_top(const Chain &p_c, int32_t p_j, const Vector2 &p_from, const Vector2 &p_at, double p_a) {
    if (p_a < BOLT_TIME) draw_bolt(p_c, p_j, p_from, p_at, p_a);
    draw_puffs(p_c, p_j, p_at, p_a);
    // Two solid sparks 4 px apart, 12 px above the point, for the first 0.78 s.
    const double m = std::min(p_a / 1.3, 1.0);
    if (!(m < 0.6)) return;
    const Color spark = with_alpha(SPARK, 1 - m / 0.6);
    fill_pixel_block(p_c.s, spark, p_at.x - 2.0, p_at.y - 12.0, 1, 1);
    fill_pixel_block(p_c.s, spark, p_at.x + 2.0, p_at.y - 12.0, 1, 1);
}

void draw_glow(const Chain &p_c, const Vector2 &p_at, double p_a) {
    if (!(p_a < 0.4)) return;
    const double g = 1 - p_a / 0.4;
    const double rx = 4 + 16 * g;
    fill_ellipse_dithered(p_c.s, with_alpha(p_c.flash, 0.4 * g), p_at, rx, 0.8 * rx, FLASH_LEVEL);
}

} // namespace

void paint_chain_strikes(const EffectDrawContext &p_ctx, int32_t p_first, int32_t p_last) {
    const Chain c(p_ctx);
    // Each bolt starts at the chain's previous point: the lifted anchor before strike 0, else the previous
    // strike's point. Only the visited strikes' points are fetched.
    Vector2 from = p_first == 0 ? c.anchor - Vector2(0, CHAIN_LIFT) : c.strike_point(p_first - 1);
    for (int32_t j = p_first; j <= p_last; ++j) {
        const Vector2 at = c.strike_point(j);
        const double a = strike_age(c.rec, j, c.t);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_ground(c, at, a);
            break;
        case EFFECT_LAYER_TOP:
            draw_top(c, j, from, at, a);
            break;
        default:
            draw_glow(c, at, a);
            break;
        }
        from = at;
    }
}

void paint_kind_9(const EffectDrawContext &p_ctx) {
    const StrikeWindow win = young_strikes(*p_ctx.record, p_ctx.elapsed, STRIKE_SHOWN, MAX_SHOWN);
    if (win.last >= 0) paint_chain_strikes(p_ctx, win.first, win.last);
}

} // namespace oskel
