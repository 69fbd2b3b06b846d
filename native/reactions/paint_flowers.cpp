/*
 * Paints a ring of flowers that circles the anchor, joined to it by vines, with strikes shown as a
 * pulse and a burst of sparks on one flower. paint_kind_28 works out the common fade, the number
 * of flowers and the latest strikes, and hands them over in a Ring. All layers place flowers
 * through foot_of, so shadows, stalks and glows stay aligned while the ring turns. Strikes go
 * round the flowers in turn: strike s belongs to flower s % n.
 */
#include "reactions/painters_24_31.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The ring fades in over FADE_IN s and out over the last FADE_OUT s.
constexpr double FADE_IN = 0.4, FADE_OUT = 0.8;
// The flowers' own greens and yellows, whatever the palette.
const Color VINE(0.2f, 0.5f, 0.2f), STALK(0.2f, 0.5f, 0.18f), CENTRE(0.95f, 0.85f, 0.25f),
    HIGHLIGHT(1.0f, 1.0f, 0.8f), SPARK(0.6f, 0.92f, 0.3f);
// Sparks use hash channels m for direction and m + 9 for distance, so SPARKS can be at most 9
// before the two sets overlap.
constexpr int32_t VINE_STEPS = 10, RAYS = 8, SPARKS = 8, RECENT = 3;
constexpr double STALK_HEIGHT = 18, PULSE_TIME = 0.35, SPARK_TIME = 0.9;
constexpr int32_t PATCH_LEVEL = 8, SHADOW_LEVEL = 11, GLOW_LEVEL = 8;

// k is the fade shared by all parts and n the number of flowers. Both foot_of and the strike test
// divide by n; they are reached only from loops over i < n, so an n of 0 draws no flowers and
// divides nothing.
struct Ring {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double k;
    int32_t n;
    StrikeWindow recent;
};

// rec.spread serves as the turning speed in radians per second. With n = 4 and base angle 0,
// flower 1 starts a quarter turn on, directly below the anchor on screen.
Vector2 foot_of(const Ring &p_r, int32_t p_i) {
    const ResEffect &rec = *p_r.ctx.record;
    const double theta = p_r.ctx.elapsed * rec.spread + rec.base_angle + EFFECT_TAU * p_i / p_r.n;
    const Vector2 a = p_r.ctx.anchor;
    return Vector2(a.x + float(rec.radius * std::cos(theta)),
                   a.y + float(SQUASH * rec.radius * std::sin(theta)));
}

void draw_ground(const Ring &p_r) {
    const ResEffect &rec = *p_r.ctx.record;
    const Vector2 a = p_r.ctx.anchor;
    const double t = p_r.ctx.elapsed;
    fill_ellipse_dithered(p_r.s, entry_colour(p_r.pal, 0, clamp_unit(0.35 * p_r.k)), a, 1.1 * rec.radius,
                          SQUASH * 1.1 * rec.radius, PATCH_LEVEL);
    const Color vine(VINE, float(clamp_unit(0.8 * p_r.k)));
    for (int32_t i = 0; i < p_r.n; ++i) {
        const Vector2 f = foot_of(p_r, i);
        // Each vine starts 0.1 s after the one before. At p = 0.5 grown is 0.75, so seven of the
        // ten steps are drawn.
        const double p = (t - 0.1 * i) / 0.6;
        const double grown = p <= 1 ? 1 - (1 - p) * (1 - p) : 1;
        if (p >= 0 && grown >= 0.1) {
            // A straight path from the anchor to the foot with a vertical wave, growing over 0.6 s.
            Vector2 from = a;
            for (int32_t j = 1; j <= VINE_STEPS && double(j) / VINE_STEPS <= grown; ++j) {
                const float q = float(double(j) / VINE_STEPS);
                const Vector2 to(a.x + (f.x - a.x) * q,
                                 a.y + (f.y - a.y) * q + float(2.5 * std::sin(9 * q + i)));
                draw_pixel_line(p_r.s, vine, from, to);
                from = to;
            }
        }
        // Comes after the flower's own vine so that it lies over the end, which the wave can leave
        // up to 2.5 px above or below the foot.
        fill_ellipse_dithered(p_r.s, entry_colour(p_r.pal, 0, clamp_unit(0.6 * p_r.k)), f, 12, 7.44,
                              SHADOW_LEVEL);
    }
}

void draw_flower(const Ring &p_r, int32_t p_i) {
    const ResEffect &rec = *p_r.ctx.record;
    const double t = p_r.ctx.elapsed, k = p_r.k;
    const Vector2 f = foot_of(p_r, p_i);
    // With few flowers several recent strikes can fall on the same one; the strongest pulse wins
    // instead of the pulses adding up.
    double pulse = 0;
    for (int32_t s = p_r.recent.first; s <= p_r.recent.last; ++s) {
        if (s % p_r.n != p_i) continue;
        pulse = std::max(pulse, 1 - smoothstep_clamped((t - (s * rec.interval + rec.delay)) / PULSE_TIME));
    }
    // One phase drives both the sway of the stalk and the turning of the rays; the share from p_i
    // keeps flowers from moving in unison.
    const double phi = 0.7 * p_i + 0.4 * t;
    const double v = (t - 0.12 * p_i) / 0.7;
    double height = 0, size = 3;
    int32_t rows = 0;
    // Growth is staggered by 0.12 s per flower. Before its turn a flower is a bud of size 3 at the
    // foot with no stalk; at v = 0.5 it is 13.5 px high with size 7.
    if (v > 1) {
        height = STALK_HEIGHT;
        rows = int32_t(STALK_HEIGHT);
        size = 11;
    } else if (v >= 0) {
        height = STALK_HEIGHT * (1 - (1 - v) * (1 - v));
        rows = sat_i32(height);
        size = 3 + 8 * v;
    }
    const Color stalk(STALK, float(clamp_unit(k)));
    for (int32_t j = 0; j < rows; ++j)
        fill_pixel_block(p_r.s, stalk, f.x + std::sin(0.2 * j + phi), f.y - float(j), 2, 1);
    const float top = float(f.y - height);
    const double rho = (1 + 0.25 * pulse) * size;
    const Vector2 origin(std::floor(f.x), std::floor(top));
    for (int32_t m = 0; m < RAYS; ++m) {
        // Steps of a quarter of pi close the circle only with 8 RAYS. The 0.6 below flattens the
        // bloom, and each ray is layered from wide to thin to its tip pixel, so the order matters.
        const double psi = m * EFFECT_PI / 4 + phi;
        const Vector2 tip(f.x + float(std::cos(psi) * rho), top + float(0.6 * std::sin(psi) * rho));
        draw_thick_line(p_r.s, entry_colour(p_r.pal, 1, clamp_unit(k)), 3, origin, tip);
        draw_pixel_line(p_r.s, entry_colour(p_r.pal, 2, clamp_unit(0.9 * k)), origin, tip);
        fill_pixel_block(p_r.s, entry_colour(p_r.pal, 3, clamp_unit(k)), tip.x, tip.y, 1, 1);
    }
    fill_ellipse_solid(p_r.s, Color(CENTRE, float(clamp_unit(k))), Vector2(f.x, top), 3 + 2 * pulse,
                       2.5 + 2 * pulse);
    fill_pixel_block(p_r.s, Color(HIGHLIGHT, float(clamp_unit(k))), f.x, double(top) - 1, 1, 1);
    for (int32_t s = p_r.recent.first; s <= p_r.recent.last; ++s) {
        if (s % p_r.n != p_i) continue;
        const double a = t - (s * rec.interval + rec.delay);
        // Sparks last longer than the pulse, so they have their own age limit. The negated form
        // also drops a NaN age.
        if (!(a <= SPARK_TIME)) continue;
        const double u = a / SPARK_TIME;
        const double fade = (1 - u) * k;
        if (fade < 0) continue;
        // Sparks shoot out and slow down: reach starts at 6 px, is 31.5 px at half time and ends
        // at 40 px.
        const double reach = 6 + 34 * (1 - (1 - u) * (1 - u));
        for (int32_t m = 0; m < SPARKS; ++m) {
            // Hashing with the strike's index gives every burst its own pattern, which then holds
            // for as long as the burst lasts.
            const double dir =
                (2 * effect_hash(rec.seed, s, salt_channel(m)) - 1) * EFFECT_PI - EFFECT_PI / 2;
            const double e = (0.6 + 0.4 * effect_hash(rec.seed, s, salt_channel(m + 9))) * reach;
            const Color col = m % 2 == 0 ? Color(SPARK, float(std::min(fade, 1.0)))
                                         : entry_colour(p_r.pal, 2, std::min(fade, 1.0));
            // The burst is centred at full stalk height even if the flower is still growing, moves
            // along with the turning foot and drifts up at 6 px/s.
            fill_pixel_block(p_r.s, col, f.x + std::cos(dir) * e,
                             double(f.y - float(STALK_HEIGHT)) + 0.7 * std::sin(dir) * e - 6 * a, 2, 2);
        }
    }
}

} // namespace

void paint_kind_28(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double t = p_ctx.elapsed;
    // The product lets both fades act together when the life is shorter than FADE_IN + FADE_OUT;
    // such a ring never reaches full strength.
    const double k = smoothstep_clamped(t / FADE_IN) * (1 - smooth_ramp(t, rec.life - FADE_OUT, rec.life));
    const Ring r{p_ctx,
                 *p_ctx.surface,
                 *p_ctx.palette,
                 k,
                 param_elements(rec.param),
                 latest_strikes(strike_index_at(rec, t), RECENT)};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(r);
        break;
    case EFFECT_LAYER_TOP:
        for (int32_t i = 0; i < r.n; ++i) draw_flower(r, i);
        break;
    default: {
        // k is the same for all flowers, so one colour serves the whole loop.
        const Color col = entry_colour(r.pal, 1, std::max(0.15 * k, 0.0));
        for (int32_t i = 0; i < r.n; ++i) {
            const Vector2 f = foot_of(r, i);
            fill_ellipse_dithered(r.s, col, Vector2(f.x, f.y - float(STALK_HEIGHT)), 12, 10, GLOW_LEVEL);
        }
        break;
    }
    }
}

} // namespace oskel
