// Set D's flock (style 1): at the first strike pixel birds burst outward and up from a point above the
// anchor, flapping as they spread, while nine feathers drift down. Drawn from the strike age; 0 ground,
// 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/barbed_spine.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// More birds than this only thicken the ring; the count follows the script's interval.
constexpr int32_t MAX_BIRDS = 64;
// They start 0.03 s apart, the last at 0.24 s.
constexpr int32_t FEATHERS = 9;

void flock_top(const StyleDrawContext &p_sdc, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours, *b = p_sdc.ramp_b;
    const double sd = p_sdc.strike_age;
    const Vector2 centre(p_sdc.anchor.x, p_sdc.anchor.y - 12);
    // An interval of 20 gives 30 birds; small intervals are raised to 6, which also keeps the
    // division by count valid.
    const int32_t count = bounded_count(1.5 * p_sdc.strike_interval, 6, MAX_BIRDS);
    // The flock bulges up while it spreads over the first half second.
    const double h = std::min(1.0, 2 * sd);
    // The ring's radius eases from 4 to 82 px: at 0.25 s h = 0.5 and it is already 62.5 px. The
    // lift peaks at 10 px at that same moment and is back to zero at 0.5 s, after which the birds
    // hold their places and flap.
    const double spread = 4 + 78 * (1 - (1 - h) * (1 - h));
    const double lift = 10 * std::sin(EFFECT_PI * h);
    // The birds have a second fade on top of the flock's, starting at 0.35 s, so they thin out
    // faster than the feathers do.
    const double alpha = sd < 0.35 ? p_fade : (1 - smoothstep_clamped((sd - 0.35) / 0.55)) * p_fade;
    for (int32_t i = 0; i < count; ++i) {
        const double theta = EFFECT_TAU * i / count + 0.4;
        const Vector2 at(float(centre.x + spread * std::cos(theta)),
                         float(centre.y + 0.7 * spread * std::sin(theta) - lift));
        // Neighbours are one radian apart in phase, so the wings do not beat in unison; 26 radians
        // a second is about four beats. Each bird faces away from the centre.
        draw_bird_sprite(surface, a, b, at, i + 26 * sd, std::cos(theta) >= 0 ? 1 : -1, alpha);
    }
    for (int32_t j = 0; j < FEATHERS; ++j) {
        const double t = (sd - 0.03 * j) / 0.7;
        if (!(t > 0 && t < 1)) continue;
        const double fa = (1 - t) * p_fade;
        // Feathers drift out to 20 px sideways while the t * t term pulls them down faster and
        // faster: 5.5 px at half life, 22 px at the end.
        const Vector2 base(float(centre.x + 20 * t * std::cos(2.1 * j)),
                           float(centre.y + 14 * t * std::sin(2.1 * j) + 22 * t * t));
        // The angle depends on the index alone, so a feather keeps its tilt as it falls.
        const Vector2 dir(float(std::cos(j + 1.0)), float(std::sin(j + 1.0)));
        for (int32_t k = 0; k < 5; ++k) {
            // 1.05 * k is a double, so dividing by 5 does not truncate.
            draw_barbed_point(surface, b, base + float(k) * dir, Vector2(-dir.y, dir.x), dir,
                              barb_count(1.8, 1.05 * k / 5 + 0.05), fa * (1 - 0.3 * k / 5), fa);
        }
    }
}

} // namespace

void draw_bird_sprite(const EffectSurface &p_surface, const Color *p_ramp, const Color *p_ramp2,
                      const Vector2 &p_position, double p_phase, double p_facing, double p_alpha) {
    // Rejects a negative or NaN alpha before any block is filled.
    if (!(p_alpha >= 0)) return;
    const double x = p_position.x, y = p_position.y, f = p_facing, al = p_alpha;
    fill_block_at(p_surface, p_ramp[0], al, x - 4, y - 2, 9, 5);
    fill_block_at(p_surface, p_ramp[1], al, x - 3, y - 1, 7, 3);
    fill_block_at(p_surface, p_ramp[2], 0.8 * al, x - 2, y - 1, 3, 1);
    // Facing (1 or -1) moves the head parts to the other side; the body above and the wings below
    // are the same either way.
    fill_block_at(p_surface, p_ramp[0], al, x - 1 + 4 * f, y - 4, 4, 4);
    fill_block_at(p_surface, p_ramp[1], al, x + 4 * f, y - 3, 2, 2);
    fill_block_at(p_surface, p_ramp[3], al, x + 7 * f, y - 3, 2, 1);
    fill_block_at(p_surface, p_ramp2[3], al, x + 5 * f, y - 3, 1, 1);
    // The wing tips rise with sin(phase) and fall with its negative.
    const double lift = std::sin(p_phase);
    // Each wing is eight one-pixel columns, 4 to 11 px from the centre, the innermost overlapping
    // the body's edge.
    for (int32_t s = -1; s <= 1; s += 2) {
        for (int32_t k = 1; k <= 8; ++k) {
            const float xk = float(x + (k + 3) * s);
            // Movement grows with k, so the tip swings most. At k = 8 the column lies about 11 px
            // above p_position.y with the wing up (lift = 1) and about 15 px below it with the
            // wing down, since the droop term vanishes at lift = 1 and doubles at -1.
            const double yk = (y - 1) - 1.4 * lift * (1 + 0.8 * k) + 0.35 * k * (1 - lift);
            fill_block_at(p_surface, p_ramp[0], al, xk, yk - 1, 1, 1);
            fill_block_at(p_surface, p_ramp[k % 3 == 0 ? 3 : 2], al, xk, yk, 1, 2);
            fill_block_at(p_surface, p_ramp[1], 0.9 * al, xk, yk + 2, 1, 1);
        }
    }
}

void paint_style_1(const StyleDrawContext &p_sdc) {
    const double sd = p_sdc.strike_age;
    if (!(sd >= 0)) return;
    // Full for 0.35 s and gone at 0.8 s. This cuts off the feathers that start late, whose own 0.7
    // s would run to as much as 0.94 s.
    const double fade = fade_out_after(sd, 0.35, 0.45);
    if (!(fade > 0)) return;
    const Color *a = p_sdc.ramp_a->colours;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        draw_ring_wave(p_sdc, a, p_sdc.anchor, sd, 0.3, 6, 34 + 10 * p_sdc.param, 3, fade, 2.2);
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_b, 0, 0.45 * fade), p_sdc.anchor, 22, 13.64, 0.5);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        flock_top(p_sdc, fade);
    } else {
        // A short flash on a half sine wave, strongest (0.3) at 0.1 s and zero at both ends.
        const double glow = sd > 0 && sd < 0.2 ? 0.3 * std::sin(EFFECT_PI * sd / 0.2) : 0;
        fill_ellipse_dithered(*p_sdc.surface, ramp_colour(a, 2, glow),
                              Vector2(p_sdc.anchor.x, p_sdc.anchor.y - 12), 18, 15, 8);
    }
}

} // namespace oskel
