/*
 * Paints one layer of a six-pointed flower per call, chosen by the context's layer. The entry
 * point turns elapsed time into a fade and an opening factor and packs them into a Bloom for the
 * helpers. The ground layer draws petals, spokes and centre, the top layer draws spark bursts at
 * recent strikes, and the remaining case draws a faint glow. Nothing is kept between calls, so a
 * frame depends only on the context.
 */
#include "reactions/painters_40_52.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The bloom fades in over 1 / FADE_IN_RATE s, out over the last FADE_OUT s, and opens over OPEN_TIME s.
constexpr double FADE_IN_RATE = 4, FADE_OUT = 0.6, OPEN_TIME = 0.45;
constexpr int32_t POINTS = 6;
constexpr double FIRST_POINT = 0.3; // rad
// A burst lasts BURST_TIME s; the five latest strikes burst, eight sparks each.
constexpr double BURST_TIME = 0.8;
// BEHIND counts the strikes before the latest one, hence five in total.
constexpr int32_t BEHIND = 4, SPARKS = 8;

// Holds references into the draw context, so it must not outlive the paint call. It is filled by
// position, so the member order matters.
struct Bloom {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 a;
    double fade; // F
    double rg;   // R g
};

void draw_ground(const Bloom &p_b) {
    const double f = p_b.fade, rg = p_b.rg;
    fill_ellipse_half(p_b.s, entry_colour(p_b.pal, 0, clamp_unit(0.4 * f)), p_b.a, 0.9 * rg,
                      SQUASH * 0.9 * rg);
    const Color outer = entry_colour(p_b.pal, 1, clamp_unit(0.75 * f));
    const Color inner = entry_colour(p_b.pal, 2, clamp_unit(0.85 * f));
    const Color spoke = entry_colour(p_b.pal, 3, clamp_unit(0.9 * f));
    const Color knob = entry_colour(p_b.pal, 3, clamp_unit(f));
    for (int32_t k = 0; k < POINTS; ++k) {
        const double psi = FIRST_POINT + EFFECT_TAU * k / POINTS;
        const double c = std::cos(psi), s = std::sin(psi);
        const Vector2 tip = p_b.a + Vector2(float(rg * c), float(SQUASH * rg * s));
        // 0.31 is half of SQUASH, which keeps the petal centre on the spoke; change them together.
        const Vector2 middle = p_b.a + Vector2(float(0.5 * rg * c), float(0.31 * rg * s));
        // Upright petals halfway out along each spoke.
        fill_ellipse_solid(p_b.s, outer, middle, 0.28 * rg, 0.75 * SQUASH * 0.28 * rg);
        const double inner_rx = SQUASH * 0.28 * rg;
        fill_ellipse_solid(p_b.s, inner, middle, inner_rx, 0.5 * inner_rx);
        draw_pixel_line(p_b.s, spoke, p_b.a, tip);
        fill_ellipse_solid(p_b.s, knob, tip, 2.5, 1.55);
    }
}

void draw_bursts(const Bloom &p_b) {
    const ResEffect &rec = *p_b.ctx.record;
    for_latest_strikes(p_b.ctx, BEHIND, [&](int32_t p_i, double p_dt) {
        // Written as a negated range so that a NaN age is rejected too.
        if (!(p_dt >= 0 && p_dt <= BURST_TIME)) return;
        const Vector2 p = p_b.ctx.fx->strike_point(rec, p_i);
        const double left = 1 - p_dt / BURST_TIME;
        if (float(left) > MIN_VISIBLE_ALPHA) {
            // Sparks shoot out fast and then slow: at 0.4 s left is 0.5 and u is 0.75, so they are
            // 16.5 px out sideways and have risen 7.2 px.
            const double u = 1 - left * left;
            for (int32_t j = 0; j < SPARKS; ++j) {
                // Time is not hashed, so each spark keeps its heading from frame to frame.
                const double phi = EFFECT_TAU * effect_hash(rec.seed, p_i, salt_channel(j));
                fill_pixel_block(p_b.s, entry_colour(p_b.pal, j % 2 == 0 ? 3 : 2, left),
                                 p.x + 22 * u * std::cos(phi), p.y + 14 * u * std::sin(phi) - 18 * p_dt, 2,
                                 2);
            }
        }
        draw_strike_mark(p_b.ctx, p_i, p, p_dt, 1);
    });
}

} // namespace

void paint_kind_47(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fade = smoothstep_clamped(FADE_IN_RATE * e) *
                        (1 - smoothstep_clamped((e - (rec.life - FADE_OUT)) / FADE_OUT));
    // The clamp keeps the base from going negative after OPEN_TIME, where the fractional power
    // would give NaN. Halfway through, g is already about 0.78.
    const double g = 1 - std::pow(1 - clamp_unit(e / OPEN_TIME), 2.2);
    const Bloom b{p_ctx, *p_ctx.surface, *p_ctx.palette, p_ctx.anchor, fade, rec.radius * g};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(b);
        // The centre grows to 6 x 3.72 px whatever the radius.
        fill_ellipse_solid(b.s, entry_colour(b.pal, 3, clamp_unit(fade)), b.a, 6 * g, SQUASH * 6 * g);
        break;
    case EFFECT_LAYER_TOP:
        draw_bursts(b);
        break;
    default:
        fill_ellipse_half(b.s, entry_colour(b.pal, 1, std::max(0.17 * fade, 0.0)), b.a, 0.7 * b.rg,
                          0.5 * b.rg);
        break;
    }
}

} // namespace oskel
