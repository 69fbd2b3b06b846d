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

const Color ARC_UNDER(0.88f, 0.84f, 1.0f);
const Color ARC_OVER(1.0f, 1.0f, 1.0f);
const Color VIOLET(0.6f, 0.4f, 1.0f);
constexpr double TAIL_FADE = 0.7;
constexpr int32_t CRACKS = 9, CRACK_SEGMENTS = 8, SHARDS = 30;
constexpr double SEGMENT_SHARE = 0.125;
// The arcs flicker on a clock of ARC_STEPS a second and last ARC_TIME s after their strike.
constexpr double ARC_STEPS = 18, ARC_TIME = 0.7, ARC_AMPLITUDE = 6;
constexpr float ARC_LIFT = 10;
constexpr uint32_t STEP_PRIME = 7919;
// Nothing of a strike shows from this age on: its spikes have sunk.
constexpr double STRIKE_SHOWN = 1.5;
// At most this many of the latest strikes are visited.
constexpr int32_t MAX_SHOWN = 64;
constexpr double SHARD_LIFE = 1.4;
constexpr int32_t PATCH_LEVEL = 6, FLASH_LEVEL = 8, STRIKE_GLOW_LEVEL = 8;

struct Eruption : EffectFigure {
    double tail;
    double radius;

    explicit Eruption(const EffectDrawContext &p_ctx)
        : EffectFigure(p_ctx),
          tail(fade_out_after(t, rec.life - TAIL_FADE, rec.life - (rec.life - TAIL_FADE))),
          radius(rec.radius) {}
    Color colour(int32_t p_entry, double p_alpha) const { return entry_colour(pal, p_entry, p_alpha); }
    static Vector2 off(const Vector2 &p_base, double p_x, double p_y) {
        return Vector2(p_base.x + float(p_x), p_base.y + float(p_y));
    }
};

// Each crack grows a segment per eighth of the growth; segment j jitters around the crack's heading, and
// branches leave segments 3 and 6 along the heading turned to the crack's side.
void draw_ground(const Eruption &p_e) {
    const double u = clamp_unit(p_e.t / 0.3);
    const double g = 1 - (1 - u) * (1 - u);
    const Color crack = p_e.colour(2, std::max(0.9 * p_e.tail, 0.0));
    const Color shade = p_e.colour(0, std::max(0.7 * p_e.tail, 0.0));
    const Color branch = p_e.colour(1, std::max(0.7 * p_e.tail, 0.0));
    if (g >= SEGMENT_SHARE) {
        for (int32_t i = 0; i < CRACKS; ++i) {
            const double theta = EFFECT_TAU * i / CRACKS + 0.2 * (2 * p_e.hash(i, effect_salt(0)) - 1);
            const double side = i % 2 == 0 ? -1 : 1;
            Vector2 from = p_e.anchor;
            for (int32_t j = 1; j <= CRACK_SEGMENTS && j * SEGMENT_SHARE <= g; ++j) {
                const double r = j * SEGMENT_SHARE * p_e.radius;
                const double phi = theta + 0.12 * (2 * p_e.hash(i, effect_salt(9 + j)) - 1);
                const Vector2 to = Eruption::off(p_e.anchor, std::cos(phi) * r, 0.62 * std::sin(phi) * r);
                draw_pixel_line(p_e.s, crack, from, to);
                draw_pixel_line(p_e.s, shade, from + Vector2(0, 1), to + Vector2(0, 1));
                if (j == 3 || j == 6) {
                    const double beta = theta + 0.35 * side;
                    draw_pixel_line(
                        p_e.s, branch, to,
                        Eruption::off(p_e.anchor, std::cos(beta) * 1.1 * r, 0.62 * std::sin(beta) * 1.1 * r));
                }
                from = to;
            }
        }
    }
    const double rx = p_e.radius * g;
    fill_ellipse_dithered(p_e.s, p_e.colour(0, std::max(0.28 * p_e.tail, 0.0)), p_e.anchor, rx, 0.62 * rx,
                          PATCH_LEVEL);
    draw_ellipse_ring(p_e.s, p_e.colour(2, 0.8 * (1 - smoothstep_clamped((p_e.t - 0.2) / 0.7))), p_e.anchor,
                      rx, 0.62 * rx, 2, 1);
}

// The scale of a strike's spikes at age a: rising in 0.1 s, standing until 0.9 s, sunk by 1.5 s; 0 for
// none.
double spike_scale(double p_a) {
    if (p_a <= 0.1) {
        const double v = 1 - p_a / 0.1;
        return 1 - v * v * v;
    }
    if (p_a < 0.9) return 1;
    return p_a <= 1.5 ? 1 - smoothstep_clamped((p_a - 0.9) / 0.6) : 0;
}

void draw_strike(const Eruption &p_e, int32_t p_i, const Vector2 &p_at, double p_a) {
    const double e = spike_scale(p_a);
    if (!(e > 0.02)) return;
    const double h1 = p_e.hash(p_i, effect_salt(2)), h2 = p_e.hash(p_i, effect_salt(1));
    draw_spike(p_e.s, p_e.pal, p_at, (18 + 10 * h2) * e, 7, 3 * (2 * h1 - 1), p_e.tail);
    draw_spike(p_e.s, p_e.pal, p_at + Vector2(5, 2), 10 * e, 4, 2, p_e.tail);
}

// A zigzag arc 10 px above the ground from strike k - 1 to strike k; it flickers on and off and changes
// shape ARC_STEPS times a second.
void draw_arc(const Eruption &p_e, int32_t p_k, const Vector2 &p_from, const Vector2 &p_to, uint32_t p_step) {
    if (!(effect_hash(p_step, p_k, effect_salt(4)) < 0.8)) return;
    const BoltPath path = make_bolt_path(p_step + 7u * uint32_t(p_k), 5, p_from - Vector2(0, ARC_LIFT),
                                         p_to - Vector2(0, ARC_LIFT), ARC_AMPLITUDE);
    const Color under = with_alpha(ARC_UNDER, std::max(0.81 * p_e.tail, 0.0));
    const Color over = with_alpha(ARC_OVER, std::max(0.9 * p_e.tail, 0.0));
    for (int32_t m = 1; m < path.count; ++m) {
        draw_pixel_line(p_e.s, under, path.points[m - 1], path.points[m]);
        draw_pixel_line(p_e.s, over, path.points[m - 1], path.points[m]);
    }
}

// Thirty shards thrown from the anchor from 0.12 s on, 0.01 s apart, in ballistic arcs, spinning.
void draw_shards(const Eruption &p_e) {
    for (int32_t i = 0; i < SHARDS; ++i) {
        const double a = (p_e.t - 0.12) - 0.01 * i;
        if (!(a > 0 && a <= SHARD_LIFE)) continue;
        const double theta = EFFECT_TAU * p_e.hash(i, effect_salt(5));
        const double v = 80 + 130 * p_e.hash(i, effect_salt(6));
        const double w = 90 + 90 * p_e.hash(i, effect_salt(7));
        const double spin = 6 + 8 * p_e.hash(i, effect_salt(8));
        const double z = 3 + 3 * p_e.hash(i, effect_salt(9));
        const Vector2 at = Eruption::off(p_e.anchor, 0.8 * v * std::cos(theta) * a,
                                         0.62 * 0.8 * v * std::sin(theta) * a - w * a + 220 * a * a);
        const double alpha = a < 0.9 ? 1 : 1 - smoothstep_clamped((a - 0.9) / (SHARD_LIFE - 0.9));
        const double psi = spin * a + i;
        draw_thick_line(p_e.s, p_e.colour(2, alpha), 2,
                        Eruption::off(at, -std::cos(psi) * z, -std::sin(psi) * z),
                        Eruption::off(at, std::cos(psi) * z, std::sin(psi) * z));
        fill_pixel_block(p_e.s, p_e.colour(3, alpha), at.x, at.y, 1, 1);
    }
}

void draw_glow(const Eruption &p_e) {
    const double u = 1 - clamp_unit(4 * p_e.t);
    const double q = 0.4 + 0.6 * (1 - u * u);
    fill_ellipse_dithered(p_e.s, p_e.colour(2, 0.4 * (1 - smoothstep_clamped(2 * p_e.t))),
                          p_e.anchor - Vector2(0, 6), 0.5 * p_e.radius * q, 0.4 * p_e.radius * q,
                          FLASH_LEVEL);
    // Only the two latest strikes glow, each for its first 0.25 s.
    const StrikeWindow win = strike_window(p_e.rec, p_e.t, 2);
    const Color violet = p_e.pal.colors[1].lerp(VIOLET, 0.6f);
    for (int32_t i = win.first; i <= win.last; ++i) {
        const double a = strike_age(p_e.rec, i, p_e.t);
        if (!(a < 0.25)) continue;
        fill_ellipse_dithered(p_e.s, with_alpha(violet, std::min(0.4 * (1 - 4 * a), 1.0)),
                              p_e.strike_point(i), 14, 11, STRIKE_GLOW_LEVEL);
    }
}

} // namespace

void paint_eruption_strikes(const EffectDrawContext &p_ctx, int32_t p_first, int32_t p_last) {
    const Eruption e(p_ctx);
    const uint32_t step = e.rec.seed + STEP_PRIME * uint32_t(sat_floor_i64(ARC_STEPS * e.t));
    for (int32_t i = p_first; i <= p_last; ++i)
        draw_strike(e, i, e.strike_point(i), strike_age(e.rec, i, e.t));
    // Each arc starts at the previous strike's point: for the first visited one, fetched on its own.
    Vector2 from = p_first > 0 ? e.strike_point(p_first - 1) : Vector2();
    for (int32_t k = p_first; k <= p_last; ++k) {
        const Vector2 at = e.strike_point(k);
        if (k >= 1 && strike_age(e.rec, k, e.t) < ARC_TIME) draw_arc(e, k, from, at, step);
        from = at;
    }
}

void paint_kind_11(const EffectDrawContext &p_ctx) {
    const Eruption e(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(e);
        break;
    case EFFECT_LAYER_TOP: {
        const StrikeWindow win = young_strikes(e.rec, e.t, STRIKE_SHOWN, MAX_SHOWN);
        if (win.last >= 0) paint_eruption_strikes(p_ctx, win.first, win.last);
        draw_shards(e);
        break;
    }
    default:
        draw_glow(e);
        break;
    }
}

} // namespace oskel
