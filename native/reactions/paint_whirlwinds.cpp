/*
 * Paints a group of whirlwinds circling the effect's anchor, with their trails, shadows and glows.
 * paint_kind_24 computes the fade envelope and the number of whirlwinds, stores both in a Winds
 * and runs the painter of the requested layer. foot_at is the common base: it gives a foot
 * position for any time, so the layers agree on where a whirlwind stands and the trail needs no
 * stored history. The envelope k scales the alphas, and the height of the foot swirl too.
 */
#include "reactions/painters_24_31.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The whirlwinds fade in over 1 / FADE_IN_RATE s and out over the last FADE_OUT s.
constexpr double FADE_IN_RATE = 2, FADE_OUT = 0.8;
// Fourteen trail steps TRAIL_STEP s apart (the last at alpha 0); a helix of HELIX_ROWS rows of three
// strands; a foot swirl of up to SWIRL_ROWS rows, SWIRL_WIDTH wide; five debris pixels rising every
// DEBRIS_PERIOD s.
constexpr int32_t TRAIL_STEPS = 14, HELIX_ROWS = 40, STRANDS = 3, DEBRIS = 5;
// SWIRL_ROWS is a double because it is multiplied by the envelope before use.
constexpr double TRAIL_STEP = 0.045, SWIRL_ROWS = 10, SWIRL_WIDTH = 8, DEBRIS_PERIOD = 0.7;
constexpr uint32_t DEBRIS_SALT = effect_salt(90);
constexpr int32_t ORBIT_LEVEL = 8, SHADOW_LEVEL = 11, INNER_SHADOW_LEVEL = 10;

// Filled by position in paint_kind_24 and valid for one paint call, since the references borrow
// from its context. n divides the circle in foot_at; the callers loop with i < n, so a count of 0
// draws no whirlwind and never reaches that division.
struct Winds {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double k; // envelope
    int32_t n;
};

// Whirlwind i's foot on the orbit at time t.
Vector2 foot_at(const Winds &p_w, int32_t p_i, double p_t) {
    const ResEffect &rec = *p_w.ctx.record;
    // rec.spread acts here as the angular speed in rad/s. The whirlwinds share it and stay evenly
    // spaced, with n = 3 by 2.09 rad.
    const double theta = p_t * rec.spread + rec.base_angle + EFFECT_TAU * p_i / p_w.n;
    const Vector2 a = p_w.ctx.anchor;
    return Vector2(a.x + float(rec.radius * std::cos(theta)),
                   a.y + float(SQUASH * rec.radius * std::sin(theta)));
}

void draw_ground(const Winds &p_w) {
    const ResEffect &rec = *p_w.ctx.record;
    const double t = p_w.ctx.elapsed, k = p_w.k;
    draw_ring_level(p_w.s, entry_colour(p_w.pal, 1, clamp_unit(0.55 * k)), p_w.ctx.anchor, rec.radius,
                    SQUASH * rec.radius, 2, ORBIT_LEVEL);
    for (int32_t i = 0; i < p_w.n; ++i) {
        const Vector2 f = foot_at(p_w, i, t);
        fill_ellipse_dithered(p_w.s, entry_colour(p_w.pal, 0, clamp_unit(0.6 * k)), f, 17, 10.54,
                              SHADOW_LEVEL);
        fill_ellipse_dithered(p_w.s, entry_colour(p_w.pal, 1, clamp_unit(0.5 * k)), f, 11, 6.82,
                              INNER_SHADOW_LEVEL);
        for (int32_t j = 1; j <= TRAIL_STEPS; ++j) {
            // The trail is the same orbit sampled up to 0.63 s back. Early on the time is
            // negative, which the formula accepts, so the trail has its full length from the
            // start.
            const Vector2 p = foot_at(p_w, i, t - TRAIL_STEP * j);
            const double a = clamp_unit((1 - double(j) / TRAIL_STEPS) * 0.8 * k);
            fill_pixel_block(p_w.s, entry_colour(p_w.pal, j <= 5 ? 2 : 1, a), p.x, p.y, 1, 1);
        }
    }
}

void draw_whirlwind(const Winds &p_w, int32_t p_i) {
    const double t = p_w.ctx.elapsed, k = p_w.k;
    const Vector2 f = foot_at(p_w, p_i, t);
    for (int32_t j = 0; j < HELIX_ROWS; ++j) {
        const double u = double(j) / HELIX_ROWS;
        // The half-width grows from about 3 px at the foot to about 13 px at the top; the sine
        // adds up to 2 px either way and travels along the rows as a wobble.
        const double w = 3 + 10 * u + 2 * std::sin(6 * t + 0.3 * j);
        // Rows 0 to 9 take entry 3, rows 10 to 21 entry 2, rows 22 to 33 entry 1 and the top six
        // entry 0.
        const int32_t entry = u < 0.25 ? 3 : (u < 0.55 ? 2 : (u < 0.85 ? 1 : 0));
        const double row_fade = 1 - 0.4 * u;
        // The strands' phase carries the whirlwind's index in radians, not its orbit angle.
        const double phase = 0.32 * j + 9 * t + p_i;
        for (int32_t m = 0; m < STRANDS; ++m) {
            const double phi = phase + m * EFFECT_TAU / STRANDS;
            // The sine stands for depth: a strand is at full strength nearest the viewer (sin = 1)
            // and at a tenth of it furthest away (sin = -1). Front pixels are also one wider,
            // which makes the flat rows read as a turning helix.
            const double a = (0.55 + 0.45 * std::sin(phi)) * k * row_fade;
            if (a < 0) continue;
            const bool front = std::sin(phi) > 0;
            fill_pixel_block(p_w.s, entry_colour(p_w.pal, entry, clamp_unit(a)), f.x + w * std::cos(phi),
                             f.y - float(j), front ? 3 : 2, 1);
        }
    }
    draw_flame_tongue(p_w.s, p_w.pal, f, SWIRL_ROWS * k, SWIRL_WIDTH, 9 * t + p_i, k, 0);
    const uint32_t seed = p_w.ctx.record->seed;
    for (int32_t j = 0; j < DEBRIS; ++j) {
        // The 5 in the hash index equals DEBRIS and keeps the indices apart: whirlwind 0 uses 0 to
        // 4, whirlwind 1 uses 5 to 9. Raise both together, or neighbours will share phases.
        const double cycle = effect_hash(seed, 5 * p_i + j, DEBRIS_SALT) + t / DEBRIS_PERIOD;
        const double p = cycle - std::floor(cycle);
        // Debris widens its circle from 10 to 28 px while rising 40 px, and fades to 0 at the top,
        // so its return to the foot is not seen as a jump. At p = 0.5 it is 26 px above the foot.
        fill_pixel_block(p_w.s, entry_colour(p_w.pal, 3, clamp_unit((1 - p) * k)),
                         f.x + (10 + 18 * p) * std::cos(1.3 * j + 9 * t + p_i), double(f.y - 6) - 40 * p, 1,
                         1);
    }
}

void draw_glows(const Winds &p_w) {
    const Color col = entry_colour(p_w.pal, 1, std::max(0.16 * p_w.k, 0.0));
    for (int32_t i = 0; i < p_w.n; ++i) {
        const Vector2 f = foot_at(p_w, i, p_w.ctx.elapsed);
        fill_ellipse_half(p_w.s, col, Vector2(f.x, f.y - 14), 20, 28);
    }
    const double r = p_w.ctx.record->radius;
    fill_ellipse_half(p_w.s, entry_colour(p_w.pal, 1, std::max(0.07 * p_w.k, 0.0)), p_w.ctx.anchor, 1.1 * r,
                      SQUASH * 1.1 * r);
}

} // namespace

void paint_kind_24(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double t = p_ctx.elapsed;
    // The fade-in ends at 0.5 s and the fade-out begins at life - FADE_OUT; their product lets
    // them overlap when the life is short.
    const double k =
        smoothstep_clamped(FADE_IN_RATE * t) * (1 - smooth_ramp(t, rec.life - FADE_OUT, rec.life));
    const Winds w{p_ctx, *p_ctx.surface, *p_ctx.palette, k, param_elements(rec.param)};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(w);
        break;
    case EFFECT_LAYER_TOP:
        for (int32_t i = 0; i < w.n; ++i) draw_whirlwind(w, i);
        break;
    default:
        draw_glows(w);
        break;
    }
}

} // namespace oskel
