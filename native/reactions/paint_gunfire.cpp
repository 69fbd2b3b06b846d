/*
 * Draws a volley of shots fired from a muzzle beside the anchor: a turning dashed ring and scorch
 * marks on the ground layer, reticles, tracers, impacts and the flash on the top layer, and a
 * muzzle glow otherwise. paint_kind_30 builds a Volley for the call and hands it to the helper for
 * the layer. No state is kept between frames: the picture follows from the elapsed time and the
 * record. gunfire_window picks the shots to visit, then the age of a shot decides which of its
 * stages is drawn.
 */
#include "reactions/painters_24_31.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Height over width of the ring. The dashes and on_ring share it, so that the ticks stay on the
// dashed ellipse.
constexpr double SQUASH = 0.62;
// The volley fades in over FADE_IN s and out over the last FADE_OUT s.
constexpr double FADE_IN = 0.3, FADE_OUT = 0.6;
// The brass of the shell casings.
const Color BRASS(0.9f, 0.7f, 0.3f);
// The muzzle sits MUZZLE px beside and above the anchor.
const Vector2 MUZZLE(10, -14);
// Sixteen dashes of a 32nd of the ring each, turning at RING_TURN rad/s, and four ticks.
constexpr int32_t DASH_SLOTS = 32, TICKS = 4, SPARKS = 5;
constexpr double RING_TURN = 0.6;
// A reticle shows RETICLE_TIME s before its shot; the tracer flies TRACER_TIME s; the impact lasts
// IMPACT_TIME s and the scorch SCORCH_TIME s; the muzzle flash and glow follow the latest shot.
constexpr double RETICLE_TIME = 0.14, TRACER_TIME = 0.12, IMPACT_TIME = 0.2, SCORCH_TIME = 0.5,
                 FLASH_TIME = 0.07, GLOW_TIME = 0.08;
constexpr int32_t GLOW_LEVEL = 8;

// Holds references into the draw context, so it must not outlive the paint call. It is
// brace-initialised, so the field order matters. A negative due means that no shot has been fired
// yet.
struct Volley {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double k;
    Vector2 muzzle;
    int32_t due;
};

// Negative before the shot. With delay 0.5 and interval 0.2, shot 3 fires at 1.1 s, so at 1.0 s
// its age is -0.1 and its reticle shows.
double shot_age(const Volley &p_v, int32_t p_i) {
    const ResEffect &rec = *p_v.ctx.record;
    return p_v.ctx.elapsed - (rec.delay + p_i * rec.interval);
}

Vector2 on_ring(const Vector2 &p_a, double p_r, double p_angle) {
    return Vector2(p_a.x + float(p_r * std::cos(p_angle)), p_a.y + float(SQUASH * p_r * std::sin(p_angle)));
}

void draw_ground(const Volley &p_v) {
    const ResEffect &rec = *p_v.ctx.record;
    const Vector2 a = p_v.ctx.anchor;
    const double r = rec.radius, turn = RING_TURN * p_v.ctx.elapsed;
    const Color dash = entry_colour(p_v.pal, 1, clamp_unit(0.8 * p_v.k));
    for (int32_t i = 0; i < DASH_SLOTS; i += 2) {
        const double from = EFFECT_TAU * i / DASH_SLOTS + turn;
        draw_arc_ring(p_v.s, dash, a, r, SQUASH * r, 1, from, from + EFFECT_PI / 16);
    }
    const Color tick = entry_colour(p_v.pal, 2, clamp_unit(p_v.k));
    for (int32_t i = 0; i < TICKS; ++i) {
        const double b = i * EFFECT_PI / 2 + turn;
        draw_thick_line(p_v.s, tick, 2, on_ring(a, r - 5, b), on_ring(a, r + 3, b));
    }
    // The ground window ends at the due shot; a negative due puts last below first and the loop
    // does not run.
    const StrikeWindow w = gunfire_window(p_v.due, rec.count, EFFECT_LAYER_GROUND);
    for (int32_t i = w.first; i <= w.last; ++i) {
        const double d = shot_age(p_v, i);
        if (!(d >= 0 && d < SCORCH_TIME)) continue;
        // The factor 2 is 1 / SCORCH_TIME, so the fade reaches 0 just as the scorch ends; change
        // both together.
        fill_ellipse_solid(p_v.s, entry_colour(p_v.pal, 0, clamp_unit(0.9 * p_v.k * (1 - 2 * d))),
                           p_v.ctx.fx->strike_point(rec, i), 3, 2);
    }
}

void draw_reticle(const Volley &p_v, const Vector2 &p_p, double p_d) {
    // The age runs from -RETICLE_TIME to 0, so the circle closes from 14 to 4 px; at -0.07 s it is
    // 9 px.
    const double r = 14 - 10 * (p_d / RETICLE_TIME + 1);
    draw_arc_ring(p_v.s, entry_colour(p_v.pal, 2, clamp_unit(0.9 * p_v.k)), p_p, r, r, 1, 0, EFFECT_TAU);
    fill_pixel_block(p_v.s, entry_colour(p_v.pal, 3, clamp_unit(p_v.k)), p_p.x, p_p.y, 1, 1);
    const Color arm = entry_colour(p_v.pal, 2, clamp_unit(p_v.k));
    const float fr = float(r);
    draw_pixel_line(p_v.s, arm, Vector2(p_p.x - fr - 3, p_p.y), Vector2(p_p.x - fr + 2, p_p.y));
    draw_pixel_line(p_v.s, arm, Vector2(p_p.x + fr - 2, p_p.y), Vector2(p_p.x + fr + 3, p_p.y));
    draw_pixel_line(p_v.s, arm, Vector2(p_p.x, p_p.y - fr - 3), Vector2(p_p.x, p_p.y - fr + 2));
    draw_pixel_line(p_v.s, arm, Vector2(p_p.x, p_p.y + fr - 2), Vector2(p_p.x, p_p.y + fr + 3));
}

void draw_shot(const Volley &p_v, int32_t p_i, const Vector2 &p_p, double p_d) {
    if (p_d <= -RETICLE_TIME || p_d >= IMPACT_TIME) return;
    if (p_d < 0) {
        draw_reticle(p_v, p_p, p_d);
        return;
    }
    const Vector2 m = p_v.muzzle;
    if (p_d < TRACER_TIME) {
        // The head starts fast and slows toward the target, the tail follows 0.35 of the path
        // behind. At 0.06 s the head is at about 0.65 and the tail at 0.30. The age test above
        // keeps the base of pow positive.
        const float f = float(1 - std::pow(1 - p_d / TRACER_TIME, 1.5));
        const float g = std::max(f - 0.35f, 0.0f);
        const Vector2 head = m + (p_p - m) * f, tail = m + (p_p - m) * g;
        draw_thick_line(p_v.s, entry_colour(p_v.pal, 1, clamp_unit(0.9 * p_v.k)), 2, tail, head);
        draw_pixel_line(p_v.s, entry_colour(p_v.pal, 3, clamp_unit(p_v.k)), tail, head);
    }
    const double a = std::min((1 - p_d / IMPACT_TIME) * p_v.k, 1.0);
    fill_pixel_block(p_v.s, entry_colour(p_v.pal, 3, a), p_p.x - 2.0, p_p.y - 2.0, 5, 5);
    const double out = p_d / IMPACT_TIME;
    for (int32_t n = 0; n < SPARKS; ++n) {
        // The angle depends on the seed, shot and spark number, not on time, so a spark flies
        // straight on from frame to frame.
        const double theta = EFFECT_TAU * effect_hash(p_v.ctx.record->seed, p_i, salt_channel(n));
        fill_pixel_block(p_v.s, entry_colour(p_v.pal, 2, a), p_p.x + 14 * std::cos(theta) * out,
                         p_p.y + 10 * std::sin(theta) * out, 1, 1);
    }
    // The casing is thrown to the right and falls.
    fill_pixel_block(p_v.s, Color(BRASS, float(a)), m.x + 4 + 40 * p_d, m.y + 4 + 600 * p_d * p_d, 1, 1);
}

void draw_top(const Volley &p_v) {
    const ResEffect &rec = *p_v.ctx.record;
    // On this layer the window runs up to two shots past the due one, since a reticle comes before
    // its shot.
    const StrikeWindow w = gunfire_window(p_v.due, rec.count, EFFECT_LAYER_TOP);
    for (int32_t i = w.first; i <= w.last; ++i)
        draw_shot(p_v, i, p_v.ctx.fx->strike_point(rec, i), shot_age(p_v, i));
    // The due test comes first, as there is no shot to take an age from before the volley starts.
    if (p_v.due < 0 || !(shot_age(p_v, p_v.due) < FLASH_TIME)) return;
    const double a = clamp_unit(p_v.k);
    fill_ellipse_solid(p_v.s, entry_colour(p_v.pal, 3, a), p_v.muzzle, 3, 3);
    fill_ellipse_solid(p_v.s, entry_colour(p_v.pal, 2, a), Vector2(p_v.muzzle.x + 4, p_v.muzzle.y), 2, 2);
}

} // namespace

void paint_kind_30(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double t = p_ctx.elapsed;
    const double k = smoothstep_clamped(t / FADE_IN) * (1 - smooth_ramp(t, rec.life - FADE_OUT, rec.life));
    const Volley v{p_ctx, *p_ctx.surface, *p_ctx.palette, k, p_ctx.anchor + MUZZLE, strike_index_at(rec, t)};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(v);
        break;
    case EFFECT_LAYER_TOP:
        draw_top(v);
        break;
    default:
        if (v.due >= 0 && shot_age(v, v.due) < GLOW_TIME)
            fill_ellipse_dithered(v.s, entry_colour(v.pal, 2, clamp_unit(0.5 * k)), v.muzzle, 9, 9,
                                  GLOW_LEVEL);
        break;
    }
}

} // namespace oskel
