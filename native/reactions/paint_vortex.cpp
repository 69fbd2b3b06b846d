/*
 * Paints a flat spinning vortex around the effect's anchor, one layer per call. paint_kind_45
 * turns the elapsed time into a single strength, packs it with the context into a Vortex and picks
 * the painter for the requested layer: disc, eye and arms on the ground, motes and arcs on top, a
 * half-ellipse glow otherwise. Strength scales radii as well as alphas, so the figure swells and
 * collapses instead of merely fading. Nothing is remembered between calls; positions are worked
 * out again from the elapsed time, the seed and an index.
 */
#include "reactions/painters_40_52.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The vortex grows in over FADE_IN s and shrinks away over the last FADE_OUT s of the life.
constexpr double FADE_IN = 0.3, FADE_OUT = 0.5;
constexpr int32_t DISC_LEVEL = 10;
// The near-black eye of the vortex, whatever the palette.
const Color CORE_RGB(0.02f, 0.01f, 0.04f);
// Four arms of ARM_POINTS + 1 points turning at ARM_TURN rad/s, each winding ARM_WIND rad inwards.
constexpr int32_t ARMS = 4, ARM_POINTS = 20;
constexpr double ARM_TURN = 5, ARM_WIND = 4.2;
// Forty motes spiral in and rise MOTE_RISE px per cycle; every MARK_EVERY-th carries a strike mark.
constexpr int32_t MOTES = 40, MARK_EVERY = 8;
constexpr double MOTE_RISE = 34;
// Separate salts let one seed and mote index yield different values for period, phase and start
// angle; a shared salt would tie the three together.
constexpr uint32_t PERIOD_SALT = effect_salt(0), PHASE_SALT = effect_salt(90), ANGLE_SALT = effect_salt(1);
// Five arcs of ARC_SPAN rad stacked above the centre, turning at ARC_TURN rad/s.
constexpr int32_t ARCS = 5;
constexpr double ARC_SPAN = 4, ARC_TURN = 6;

// Filled by position in paint_kind_45. e, r and strength are all doubles, so swapping them would
// still compile and silently mix them up. The references borrow from the draw context and must not
// outlive it.
struct Vortex {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 a;
    double e;
    double r;        // R
    double strength; // a
};

// The radius falls linearly from the rim at p_s = 0 to 15 % of it at ARM_POINTS while the angle
// advances, which makes the spiral. At p_s = 10 the point is at 0.575 of the rim and 2.1 rad
// further round. Flooring puts the joints on whole pixels.
Vector2 arm_point(const Vortex &p_v, double p_theta, int32_t p_s) {
    const double t = double(p_s) / ARM_POINTS;
    const double angle = p_theta + ARM_WIND * t;
    const double r = (1 - 0.85 * t) * p_v.strength * p_v.r;
    return Vector2(std::floor(p_v.a.x + float(r * std::cos(angle))),
                   std::floor(p_v.a.y + float(SQUASH * r * std::sin(angle))));
}

void draw_ground(const Vortex &p_v) {
    const double ar = p_v.strength * p_v.r;
    fill_ellipse_dithered(p_v.s, entry_colour(p_v.pal, 0, clamp_unit(0.5 * p_v.strength)), p_v.a, ar,
                          SQUASH * ar, DISC_LEVEL);
    // The eye keeps its size and changes only in alpha; 0.155 / 0.25 is the same ratio as SQUASH.
    // It goes over the disc but under the arms, whose inner ends reach into it.
    fill_ellipse_solid(p_v.s, Color(CORE_RGB, float(clamp_unit(0.85 * p_v.strength))), p_v.a, 0.25 * p_v.r,
                       0.155 * p_v.r);
    for (int32_t i = 0; i < ARMS; ++i) {
        const double theta = i * EFFECT_PI / 2 + ARM_TURN * p_v.e;
        Vector2 from = arm_point(p_v, theta, 0);
        for (int32_t s = 1; s <= ARM_POINTS; ++s) {
            const Vector2 to = arm_point(p_v, theta, s);
            const double t = double(s) / ARM_POINTS;
            // Thinner, then lighter, toward the centre.
            const int32_t width = s <= 5 ? 2 : 1;
            const int32_t entry = s <= 9 ? 1 : 2;
            draw_thick_line(p_v.s, entry_colour(p_v.pal, entry, clamp_unit(p_v.strength * (1 - 0.5 * t))),
                            width, from, to);
            from = to;
        }
    }
}

void draw_top(const Vortex &p_v) {
    const uint32_t seed = p_v.ctx.record->seed;
    const double a = p_v.strength;
    for (int32_t k = 0; k < MOTES; ++k) {
        // A hash of 0.5 gives a period of 1.25 s. Within a cycle p runs from 0 at the rim towards
        // 1 at the centre, then wraps.
        const double period = 1 + 0.5 * effect_hash(seed, k, PERIOD_SALT);
        const double cycle = p_v.e / period + effect_hash(seed, k, PHASE_SALT);
        const double p = cycle - std::floor(cycle);
        const double phi = EFFECT_TAU * effect_hash(seed, k, ANGLE_SALT) + 7 * p + 3 * p_v.e;
        const double r = (1 - p) * p_v.r * a;
        const Vector2 at(p_v.a.x + float(r * std::cos(phi)),
                         p_v.a.y + float(SQUASH * r * std::sin(phi)) - float(MOTE_RISE * p * p));
        // The factor min(5 * p, 1) fades a mote in over the first fifth of its cycle, which hides
        // its jump from the centre back to the rim when p wraps.
        const double alpha = std::min(a * (1 - 0.4 * p) * std::min(5 * p, 1.0), 1.0);
        const int32_t side = k % 4 == 0 ? 2 : 1;
        fill_pixel_block(p_v.s, entry_colour(p_v.pal, k % 3 == 0 ? 3 : 2, alpha), at.x, at.y, side, side);
        if (k % MARK_EVERY == 0) draw_strike_mark(p_v.ctx, k, at, p, a);
    }
    const Color arc = entry_colour(p_v.pal, 2, clamp_unit(0.55 * a));
    for (int32_t j = 0; j < ARCS; ++j) {
        // From 0.12 of the scaled radius at j = 0 to 0.3 of it at j = 4, so the stack widens
        // upwards. Arcs under one pixel are skipped, as happens while the strength is near 0.
        const double rx = (0.4 + 0.15 * j) * 0.3 * p_v.r * a;
        if (!(rx >= 1)) continue;
        const double from = ARC_TURN * p_v.e + j;
        draw_arc_ring_dithered(p_v.s, arc, Vector2(p_v.a.x, p_v.a.y - 6 - 7 * j), rx, 0.35 * rx, 1, 0.7, from,
                               from + ARC_SPAN);
    }
}

} // namespace

void paint_kind_45(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    // The two ramps are multiplied, so they may overlap in a short life: with a life of 0.6 s the
    // shrinking starts at 0.1 s, when the growth is a third of the way along its ramp.
    const double strength =
        smoothstep_clamped(e / FADE_IN) * (1 - smoothstep_clamped((e - (rec.life - FADE_OUT)) / FADE_OUT));
    const Vortex v{p_ctx, *p_ctx.surface, *p_ctx.palette, p_ctx.anchor, e, rec.radius, strength};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(v);
        break;
    case EFFECT_LAYER_TOP:
        draw_top(v);
        break;
    default:
        fill_ellipse_half(*p_ctx.surface, entry_colour(*p_ctx.palette, 1, std::max(0.0, 0.16 * strength)),
                          p_ctx.anchor, 0.6 * strength * rec.radius, 0.5 * strength * rec.radius);
        break;
    }
}

} // namespace oskel
