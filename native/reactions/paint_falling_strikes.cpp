/*
 * Paints projectiles that slant down onto strike points and burst into a scorch, a spreading ring,
 * sparks and a glow. paint_kind_40 picks the strikes near the current time with strike_window,
 * then gives each one's point and its time dt to the code for the requested layer. A negative dt
 * means the projectile is still falling, zero or more means it has hit. Unlike a painter with an
 * overall fade, each part here fades on dt alone.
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

// A projectile falls for FALL_TIME s before its strike, from FALL_DX px right of and FALL_DY px above the
// strike point; its trail reaches TRAIL back from the head.
constexpr double FALL_TIME = 0.2;
constexpr double FALL_DX = 26, FALL_DY = 130;
const Vector2 TRAIL(18, -40);
// How long the scorch and ring, the sparks and the glow of a strike last.
constexpr double IMPACT_TIME = 0.9, SPARK_TIME = 0.5, FLASH_TIME = 0.3;
constexpr double FLASH_SIZE = 26;
constexpr double RING_GROW = 0.25, RING_START = 3, RING_FULL = 19;
constexpr double SCORCH_RX = 9, SCORCH_RY = 5.58;
constexpr int32_t SHADOW_LEVEL = 11, SCORCH_LEVEL = 13;
constexpr int32_t SPARKS = 7;
// Spark k's direction is salt channel 19 + k (0x7E189FF1 for k = 0), its speed channel 39 + k.
constexpr int32_t SPARK_ANGLE_CHANNEL = 19, SPARK_SPEED_CHANNEL = 39;
// The window: at most BEHIND strikes before the current one and AHEAD after it; before the first strike,
// or without an interval, the first PRELUDE.
constexpr int32_t BEHIND = 6, AHEAD = 3, PRELUDE = 3;

// Both ends are inclusive, so the default of 0 to -1 is the empty window and the caller's loop
// does not run.
struct Window {
    int32_t first = 0, last = -1;
};

Window strike_window(const ResEffect &p_rec, double p_e) {
    const int32_t n = p_rec.count;
    if (n < 1) return {};
    const int32_t c = strike_index_at(p_rec, p_e);
    if (c < 0) return {0, std::min(n - 1, PRELUDE - 1)};
    // With n = 10 and c = 8 this gives strikes 2 to 9. The sum is done in 64 bits so that a large
    // c cannot overflow before the minimum brings it back into range.
    return {std::max(0, c - BEHIND), int32_t(std::min<int64_t>(n - 1, int64_t(c) + AHEAD))};
}

void draw_ground(const EffectDrawContext &p_ctx, const Vector2 &p_p, double p_dt) {
    const EffectSurface &s = *p_ctx.surface;
    const EffectPalette &pal = *p_ctx.palette;
    if (p_dt > -FALL_TIME && p_dt < 0) {
        // p goes from 0 to 1 over the fall, so at p_dt = -0.05 the shadow is 6 px wide in radius
        // with alpha 0.375.
        const double p = 1 + p_dt / FALL_TIME;
        fill_ellipse_dithered(s, entry_colour(pal, 0, 0.5 * p), p_p, 8 * p, 0.62 * 8 * p, SHADOW_LEVEL);
    } else if (p_dt >= 0 && p_dt < IMPACT_TIME) {
        // The 0.1 s hold plus the 0.8 s fade add up to IMPACT_TIME, so scorch and ring reach 0 as
        // the branch ends.
        const double f = p_dt < 0.1 ? 1 : 1 - smoothstep((p_dt - 0.1) / 0.8);
        fill_ellipse_dithered(s, entry_colour(pal, 0, std::max(0.0, 0.8 * f)), p_p, SCORCH_RX, SCORCH_RY,
                              SCORCH_LEVEL);
        const double g = 1 - 4 * p_dt;
        // The factor 4 in g is 1 / RING_GROW. Past that time g turns negative and its square would
        // shrink the ring again, hence the fixed RING_FULL.
        const double r = p_dt <= RING_GROW ? RING_START + (RING_FULL - RING_START) * (1 - g * g) : RING_FULL;
        draw_ellipse_ring(s, entry_colour(pal, 2, std::max(0.0, f)), p_p, r, 0.62 * r, 2, 1);
    }
}

void draw_top(const EffectDrawContext &p_ctx, int32_t p_i, const Vector2 &p_p, double p_dt) {
    const EffectSurface &s = *p_ctx.surface;
    const EffectPalette &pal = *p_ctx.palette;
    if (p_dt > -FALL_TIME && p_dt < 0) {
        // rest is the share of the path still ahead, 1 at the start and 0 at the strike. At p_dt =
        // -0.1 it is about 0.71, so the head is some 18.5 px right of and 93 px above the point.
        // The branch condition keeps the base of the power positive, which the fractional exponent
        // needs.
        const double rest = 1 - std::pow(1 + p_dt / FALL_TIME, 1.8);
        const Vector2 head(float(p_p.x + FALL_DX * rest), float(p_p.y - FALL_DY * rest));
        const Vector2 tail = head + TRAIL;
        draw_thick_line(s, entry_colour(pal, 1, 0.7), 3, tail, head);
        draw_pixel_line(s, entry_colour(pal, 2, 0.9), tail, head);
        fill_ellipse_solid(s, entry_colour(pal, 2, 1), head, 4, 4);
        fill_ellipse_solid(s, entry_colour(pal, 3, 1), head, 2.2, 2.2);
        draw_strike_mark(p_ctx, p_i, head + Vector2(8, -18), 0.2, 0.9);
    } else if (p_dt >= 0 && p_dt < SPARK_TIME) {
        // Reaches 0 at SPARK_TIME. The visibility test below skips the sparks only; the strike
        // mark is still drawn.
        const float a = float(1 - 2 * p_dt);
        if (a > MIN_VISIBLE_ALPHA) {
            const uint32_t seed = p_ctx.record->seed;
            for (int32_t k = 0; k < SPARKS; ++k) {
                const double u1 = effect_hash(seed, p_i, effect_salt(SPARK_ANGLE_CHANNEL + k));
                const double u2 = effect_hash(seed, p_i, effect_salt(SPARK_SPEED_CHANNEL + k));
                const double theta = -EFFECT_PI * (0.05 + 0.9 * u1);
                const double v = 30 + 60 * u2;
                const double x = p_p.x + std::cos(theta) * v * p_dt;
                // Half of a 320 px/s² downward pull: a spark sent straight up at 60 px/s is 4.4 px
                // above its start after 0.1 s.
                const double y = (p_p.y - 3) + std::sin(theta) * v * p_dt + 160 * p_dt * p_dt;
                fill_pixel_block(s, entry_colour(pal, k % 2 == 0 ? 3 : 2, a), x, y, 1, 1);
            }
        }
        draw_strike_mark(p_ctx, p_i, Vector2(p_p.x, p_p.y - 4), p_dt, 1);
    }
}

} // namespace

void paint_kind_40(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const Window w = strike_window(rec, p_ctx.elapsed);
    for (int32_t i = w.first; i <= w.last; ++i) {
        const Vector2 p = p_ctx.fx->strike_point(rec, i);
        // With delay 1, interval 0.5 and i = 2 the strike falls at 2 s, so at 1.9 s dt is -0.1 and
        // the projectile is halfway through its fall time.
        const double dt = p_ctx.elapsed - (rec.delay + i * rec.interval);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_ground(p_ctx, p, dt);
            break;
        case EFFECT_LAYER_TOP:
            draw_top(p_ctx, i, p, dt);
            break;
        default:
            draw_flash_glow(p_ctx, p, dt, FLASH_TIME, FLASH_SIZE);
            break;
        }
    }
}

} // namespace oskel
