// Style set D's strike painters: the eruption (style 17), the impact (23) and the spike field (29), each
// with a large form when the strike interval is above 0.5 and a small one otherwise; the column with skull
// (5), the charging orb (11) and the beam (6). Each draws one layer: 0 ground, 1 top, any other value the
// glow. All but style 29's large form are timed from the strike and end a fixed time after it.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The strike interval above which styles 17, 23 and 29 take their large form.
constexpr double LARGE_FORM_INTERVAL = 0.5;
// The spark bursts of these styles all take salt number 5.
constexpr uint32_t SPARK_SALT = 5;
// Passed right after the salt by the spark bursts in this file.
constexpr int32_t SPARK_PX = 2;
// The line colour of the glowing ground cracks.
constexpr int32_t BRIGHT_CRACK = 2;

// The comparison is strict, so an interval of exactly 0.5 takes the small form, and so does a NaN
// one.
bool large_form(const StyleDrawContext &p_sdc) {
    return p_sdc.strike_interval > LARGE_FORM_INTERVAL;
}

// Seed-hashed values of element p_i.
double hash(const StyleDrawContext &p_sdc, int32_t p_i, uint32_t p_salt) {
    // No time enters the call, so an element keeps its place and size from frame to frame while
    // the seed stays the same. Callers treat the result as a fraction from 0 to 1, for instance 2h
    // - 1 for a jitter to both sides. Two properties of one element need different salts, or they
    // would rise and fall together.
    return effect_hash(p_sdc.seed, p_i, p_salt);
}

// A star of unjittered glowing ground cracks in p_ramp, crack i heading 2 pi i / n + p_offset.
void crack_star(const StyleDrawContext &p_sdc, const Color *p_ramp, int32_t p_n, double p_offset,
                double p_length, double p_growth, double p_alpha) {
    draw_ground_cracks(*p_sdc.surface, p_sdc.seed, p_ramp, p_sdc.anchor, p_n, p_offset, 0, 0, p_length,
                       p_growth, p_alpha, BRIGHT_CRACK);
}

void dot(const EffectSurface &p_surface, const Color &p_col, double p_x, double p_y) {
    fill_pixel_block(p_surface, p_col, p_x, p_y, 1, 1);
}

// ---- Style 17: eruption ----------------------------------------------------------------------------------

void style_17_ground(const StyleDrawContext &p_sdc, bool p_large, double p_sd, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    if (p_large) {
        // Two rings chase each other: the second is handed an age 0.06 s behind the first, goes to
        // 82% of the radius and has 80% of the strength.
        draw_ring_wave(p_sdc, a, anchor, p_sd, 0.34, 0.05 * r, r, 5, p_fade, 1.8);
        draw_ring_wave(p_sdc, p_sdc.ramp_b, anchor, p_sd - 0.06, 0.4, 0.05 * r, 0.82 * r, 2, 0.8 * p_fade,
                       1.8);
        const double reach = r * ease_out(p_sd, 0.3, 1.6);
        // Ten rays lie 0.628 rad apart and are turned by at most 0.15 rad either way, so
        // neighbours cannot change places. With i = 3 and a hash of 0.75 the heading is 1.885 +
        // 0.075 = 1.96 rad. Lengths run from 60% to 100% of the common reach, so the rays grow
        // together but end unevenly, and their colours alternate between 1 and 2.
        for (int32_t i = 0; i < 10; ++i) {
            const double alpha = EFFECT_TAU * i / 10 + (2 * hash(p_sdc, i, 0x0AD5B16Au) - 1) * 0.15;
            const double length = (0.6 + 0.4 * hash(p_sdc, i, 0xCD885FA7u)) * reach;
            draw_pixel_line(surface, ramp_colour(a, 1 + i % 2, 0.7 * p_fade), anchor,
                            ground_point(anchor, length, alpha));
        }
        return;
    }
    // The small form's ring starts at a fixed 3 px, where the large one starts at a twentieth of
    // the radius. The scorch goes down before the cracks so that they stay visible on it.
    draw_ring_wave(p_sdc, a, anchor, p_sd, 0.22, 3, r, 3, p_fade, 2.2);
    fill_ellipse(surface, ramp_colour(a, 0, 0.45 * p_fade), anchor, 0.6 * r, GROUND_SQUASH * 0.6 * r, 0.5);
    crack_star(p_sdc, a, 5, 0.2, 0.9 * r, ease_out(p_sd, 0.15, 2), p_fade);
}

void style_17_top(const StyleDrawContext &p_sdc, bool p_large, double p_sd, double p_fade) {
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    // The large form is a burst alone: its speeds scale with the radius, whereas the small form
    // below uses fixed 60 and 190, and it leaves before the tongues and the sparkle.
    if (p_large) {
        draw_spark_burst(p_sdc, 24, a, SPARK_SALT, SPARK_PX, anchor + Vector2(0, -10), p_sd, 0.8 * r, 2.4 * r,
                         0, EFFECT_PI, 60, 0.8, 0.9);
        return;
    }
    // The tongues shoot up over the first half second and keep their least heights outside it.
    const double s = p_sd > 0 && p_sd < 0.5 ? std::sin(EFFECT_TAU * p_sd) : 0;
    const Vector2 base = anchor + Vector2(0, 2);
    // The wider tongue in ramp b is painted first and shows as a rim round the narrower one in
    // ramp a. At 0.25 s the sine is 1, so the back tongue is 18 px high and the front one 22; at a
    // sine of 0 they are 2 and 0. The different phase rates keep the two from swaying in step.
    draw_flame_tongue(*p_sdc.surface, ramp_palette(p_sdc.ramp_b), base, 16 * s + 2, 9, 16 * p_sd, p_fade, 0);
    draw_flame_tongue(*p_sdc.surface, ramp_palette(a), base, 22 * s, 6, 13 * p_sd + 1, p_fade, 0);
    draw_spark_burst(p_sdc, 16, a, SPARK_SALT, SPARK_PX, anchor + Vector2(0, -8), p_sd, 60, 190,
                     -EFFECT_PI / 2, SPARK_FAN, 120, 0.6, 0.95);
    draw_sparkle_cross(*p_sdc.surface, a, anchor + Vector2(0, -10), 0.06 * r + 3, swell(p_sd, 0.2, 1));
}

// The flash is timed by swell alone and takes no fade, so the general fade decides whether it is
// drawn but not how bright it is. Its size follows the radius in the large form and is fixed at 18
// by 16 in the small one.
void style_17_glow(const StyleDrawContext &p_sdc, bool p_large, double p_sd) {
    const double r = p_sdc.radius;
    fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 3, swell(p_sd, 0.2, 0.5)),
                 p_sdc.anchor + Vector2(0, -8), p_large ? 0.5 * r : 18, p_large ? 0.35 * r : 16, 0.6);
}

// ---- Style 23: impact ------------------------------------------------------------------------------------

void style_23_ground(const StyleDrawContext &p_sdc, bool p_large, double p_sd, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    if (p_large) {
        // The crater throbs: a pulse jumping to 1 every 0.35 s and decaying.
        const double pulse = std::exp(-9 * std::fmod(p_sd, 0.35));
        // The pulse drives both the cracks' opacity and the pit's size, so they beat together. At
        // 0.40 s the remainder is 0.05, the pulse exp(-0.45) = 0.64, the crack strength 0.86 of
        // the fade and the pit 0.33 R wide. Just before the next beat the pulse has sunk to about
        // 0.04.
        draw_ring_wave(p_sdc, a, anchor, p_sd, 0.3, 0.05 * r, r, 5, p_fade, 1.8);
        crack_star(p_sdc, a, 7, 0.2, 0.95 * r, ease_out(p_sd, 0.3, 1.6), (0.6 + 0.4 * pulse) * p_fade);
        const double rho = 0.3 * r * (1 + 0.15 * pulse);
        fill_ellipse(surface, ramp_colour(a, 1, 0.5 * p_fade), anchor, rho, GROUND_SQUASH * rho, 0.5);
        return;
    }
    // The fixed parts keep both patches from vanishing at a small radius: at R = 40 they measure
    // 17 and 8.8 px. The core must follow the scorch, which would otherwise cover it.
    const double scorch = 0.25 * r + 7, core = 0.12 * r + 4;
    fill_ellipse(surface, ramp_colour(p_sdc.ramp_b, 0, 0.7 * p_fade), anchor, scorch, GROUND_SQUASH * scorch,
                 0.7);
    fill_ellipse(surface, ramp_colour(a, 0, 0.8 * p_fade), anchor, core, GROUND_SQUASH * core, 0.8);
    draw_ring_wave(p_sdc, a, anchor, p_sd, 0.2, 3, 24, 2, p_fade, 2.2);
}

constexpr int32_t DEBRIS = 6;
constexpr int32_t DROPLETS = 5;
constexpr int32_t DROPLET_TRAIL = 7;

// Piece k drops for 0.8 s, 0.05 s after piece k - 1, from 24 px above its ground spot to 4 px below it.
void draw_debris(const StyleDrawContext &p_sdc, double p_sd, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    for (int32_t k = 0; k < DEBRIS; ++k) {
        // Progress of the piece's own fall. At 0.5 s piece 2 is at (0.5 - 0.1) / 0.8 = 0.5, so it
        // hangs 28 * 0.5 - 24 = -10, that is 10 px above its spot, at half strength. The last
        // piece starts at 0.25 s and is down at 1.05 s.
        const double u = (p_sd - 0.05 * k) / 0.8;
        // Pieces not yet falling or already down are left out, and the negated form drops a NaN
        // age as well.
        if (!(u > 0 && u < 1)) continue;
        const double w = (1 - u) * p_fade;
        const double dir = EFFECT_TAU * hash(p_sdc, k, 0xCD885FA7u);
        // The distance is linear in the hash, so the pieces lie denser near the anchor than
        // further out. The vertical part is squashed to keep the landing spots on the ground
        // ellipse.
        const double d = 0.9 * p_sdc.radius * hash(p_sdc, k, 0x0AD5B16Au);
        const float x = float(p_sdc.anchor.x + d * std::cos(dir));
        const float y = float(p_sdc.anchor.y + d * std::sin(dir) * GROUND_SQUASH + (28 * u - 24));
        // The bright bar is the piece itself; the two dimmer pixels, one above and one to its
        // lower left, give it a ragged outline.
        draw_visible_vbar(surface, ramp_colour(a, 2, w), x, y, 2);
        const Color edge = ramp_colour(a, 1, 0.7 * w);
        draw_visible_vbar(surface, edge, x, y - 1.0f, 1);
        draw_visible_vbar(surface, edge, x - 1.0f, y + 1.0f, 1);
    }
}

// Five droplets flung up in a fan, falling at 180 px/s^2, each a head and a trail of points 0.02 s apart.
void draw_droplets(const StyleDrawContext &p_sdc, double p_sd, double p_fade) {
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    for (int32_t k = 0; k < DROPLETS; ++k) {
        // Screen y grows downwards, so -pi / 2 is straight up and the five headings lie 0.5 rad
        // apart from 1 rad left of it to 1 rad right.
        const double dir = (k - 2) * 0.5 - EFFECT_PI / 2;
        const double v = 70 + 50 * hash(p_sdc, k, 0x0AD5B16Au);
        // A trail point is the droplet's own position 0.02 m seconds ago, so the trail bends along
        // the real path. The first three points are in the brighter colour, and the strength falls
        // from 1 at the head to 0.25 at the seventh.
        for (int32_t m = 0; m < DROPLET_TRAIL; ++m) {
            const double t = p_sd - 0.02 * m;
            // Points from before the launch are skipped, as the formula would put them on the far
            // side of the start. At 0.05 s, for example, the first three points are drawn.
            if (t < 0) continue;
            const Color col = ramp_colour(a, m < 3 ? 2 : 1, (1 - 0.125 * m) * p_fade);
            // The middle droplet at 95 px/s tops out after 0.26 s, when 95 t - 180 t^2 is about
            // 12.5 px; with the starting height of 8 that is some 20 px above the anchor.
            fill_pixel_block(*p_sdc.surface, col, anchor.x + v * t * std::cos(dir),
                             anchor.y - 8 + v * t * std::sin(dir) + 180 * t * t, 2, 2);
        }
    }
}

void style_23_top(const StyleDrawContext &p_sdc, bool p_large, double p_sd, double p_fade) {
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    // Debris is painted over the sparks in the large form, while in the small form the sparks come
    // last and cover the droplets.
    if (p_large) {
        draw_spark_burst(p_sdc, 18, a, SPARK_SALT, SPARK_PX, p_sdc.anchor + Vector2(0, -10), p_sd, 0.6 * r,
                         1.8 * r, 0, EFFECT_PI, 120, 0.9, 0.9);
        draw_debris(p_sdc, p_sd, p_fade);
        return;
    }
    draw_droplets(p_sdc, p_sd, p_fade);
    draw_spark_burst(p_sdc, 14, a, SPARK_SALT, SPARK_PX, p_sdc.anchor + Vector2(0, -8), p_sd, 40, 150,
                     -EFFECT_PI / 2, EFFECT_PI, 200, 0.7, 0.95);
}

// As with style 17, the flash depends on swell and not on the fade, and its size follows the
// radius in the large form alone.
void style_23_glow(const StyleDrawContext &p_sdc, bool p_large, double p_sd) {
    const double r = p_sdc.radius;
    fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, swell(p_sd, 0.25, 0.35)),
                 p_sdc.anchor + Vector2(0, -6), p_large ? 0.6 * r : 14, p_large ? 0.4 * r : 12, 0.5);
}

// ---- Style 29: spike field (large, timed from the start) and shard strike (small) ------------------------

// The field's strength at elapsed p_el for hold time p_hold: in over 0.3 s, out over 0.5 s from
// p_hold - 0.1, so gone at p_hold + 0.4 whatever the strike delay.
double field_strength(double p_el, double p_hold) {
    // With a hold of 2 s the field is full from 0.3 s to 1.9 s and gone at 2.4 s. A short hold
    // makes the two ramps overlap, so the product stays below 1: at 0.2 s the decline begins after
    // 0.1 s, before the rise is finished.
    return smoothstep_clamped(p_el / 0.3) * fade_out_after(p_el, p_hold - 0.1, 0.5);
}

constexpr int32_t FIELD_SPIKES = 10;
constexpr int32_t FIELD_MOTES = 8;
constexpr int32_t SHARDS = 9;

void field_ground(const StyleDrawContext &p_sdc, double p_el, double p_a) {
    const Color *a = p_sdc.ramp_a->colours;
    // In this style the context's spread is the hold time in seconds, not an angle. For a hold of
    // 2 s the cracks lengthen between 1.1 s and 2 s.
    const double r = p_sdc.radius, hold = p_sdc.spread;
    const Vector2 anchor = p_sdc.anchor;
    // The cracks lengthen over the second part of the hold.
    const double closing = smoothstep_clamped((p_el - 0.55 * hold) / (0.45 * hold));
    fill_ellipse(*p_sdc.surface, ramp_colour(a, 1, 0.16 * p_a), anchor, r, GROUND_SQUASH * r, 0.3);
    // The ring gets full strength instead of p_a, because p_a is itself still climbing during the
    // 0.3 s in which the ring runs and would dim it.
    draw_ring_wave(p_sdc, a, anchor, p_el, 0.3, 0.1 * r, r, 4, 1, 2.2);
    draw_rune_circle(p_sdc, 12, a, 6, anchor, 0.94 * r, 0.5 * p_el, 0.7 * p_a, 1);
    // Length and brightness rise together: from 0.5 R at 0.4 of the strength to 0.95 R at full
    // strength, passing 0.725 R and 0.7 halfway.
    crack_star(p_sdc, p_sdc.ramp_b, 12, 0.1, (0.5 + 0.45 * closing) * r, ease_out(p_el, 0.4, 2),
               (0.4 + 0.6 * closing) * p_a);
}

// Spike e on the ring, rising 0.03 s after spike e - 1 over 0.25 s; the front ones are lower.
void field_spike(const StyleDrawContext &p_sdc, int32_t p_e, double p_el, double p_a) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    // The half step puts the spikes at 18, 54, 90 degrees and so on, so that one stands exactly in
    // front of the anchor and none at its exact right.
    const double phi = (p_e + 0.5) * EFFECT_TAU / FIELD_SPIKES;
    const float xb = float(p_sdc.anchor.x + r * std::cos(phi));
    const float yb = float(p_sdc.anchor.y + GROUND_SQUASH * r * std::sin(phi));
    // The factor 4 turns the 0.25 s rise into the range 0 to 1. The last spike starts at 0.27 s
    // and stands at 0.52 s.
    const double t = (p_el - 0.03 * p_e) * 4;
    if (t < 0) return;
    // Full heights lie between 10 and 20 px. A spike of 15 px halfway through its rise has 1 -
    // 0.25 = 0.75 of that, 11.25 px; in front, the factor 0.6 makes it 6.75, which rounds to 7
    // rows.
    double h = 10 + 10 * hash(p_sdc, p_e, 0x0AD5B16Au);
    if (t <= 1) h *= 1 - (1 - t) * (1 - t);
    // Downward on the screen is nearer to the viewer. The sine exceeds 0.4 at 54, 90 and 126
    // degrees, so spikes 1, 2 and 3 are the lower ones.
    if (std::sin(phi) > 0.4) h *= 0.6;
    if (!(h > 1.5)) return;
    // At least two rows, so a spike that has just passed the height test above still has a foot
    // and a body.
    const int32_t n = std::max(2, int32_t(std::lround(h)));
    const double alpha = std::min(p_a, 1.0);
    const Color left = ramp_colour(a, 2, alpha), right = ramp_colour(a, 1, alpha);
    const Color core = ramp_colour(a, 3, alpha), foot = ramp_colour(a, 0, alpha);
    // Rows are built from the ground up. The half-width goes from 1.1 px at the foot to 2 px at
    // 0.3 of the height and then narrows, but not below 0.4 px. The centre line shifts by up to 2
    // px along the spike's own direction, so the spikes lean outwards.
    for (int32_t row = 0; row < n; ++row) {
        const double f = double(row) / n;
        // Widest, 2 px, at 0.3 of the height.
        const double hw =
            f < 0.3 ? std::max(0.4, 2 * (0.55 + 0.45 * f / 0.3)) : std::max(0.4, 2 * (1 - (f - 0.3) / 0.7));
        const double xc = xb + 2 * std::cos(phi) * f;
        const double y = std::floor(yb - row);
        fill_span_floored(surface, left, xc - hw, xc - 0.5, y);
        fill_span_floored(surface, right, xc + 0.5, xc + hw, y);
        dot(surface, core, xc - 0.4, y);
        // The foot comes last in its row because it has to cover the left, right and core colours
        // already laid there.
        if (row == 0) fill_span_floored(surface, foot, xc - hw, xc + hw, y);
    }
    // The rows end at n - 1, so this pixel sits one above them and finishes the point.
    draw_visible_vbar(surface, core, xb + 2 * std::cos(phi), yb - n, 1);
}

void field_top(const StyleDrawContext &p_sdc, double p_el, double p_a) {
    for (int32_t e = 0; e < FIELD_SPIKES; ++e) field_spike(p_sdc, e, p_el, p_a);
    // Motes spread evenly over the disc, each rising 24 px in 2 s and starting over.
    for (int32_t k = 0; k < FIELD_MOTES; ++k) {
        // The hash gives each mote its own starting phase, and the fraction of the sum is its
        // progress. With a hash of 0.8 after 1 s the sum is 1.3, the progress 0.3 and the rise 7.2
        // px. The sine is 0 at both ends of a pass, so the jump back to the ground is not seen.
        const double h = hash(p_sdc, k, 0x903B0DE4u) + 0.5 * p_el;
        const double p = h - std::floor(h);
        const double dir = EFFECT_TAU * hash(p_sdc, k, 0x15A06A5Eu);
        // Area grows with the square of the distance, so the root is what makes the spread even:
        // half of the hash range lands beyond 0.71 R. Without it the motes would crowd round the
        // anchor.
        const double d = std::sqrt(hash(p_sdc, k, 0x52EDBC21u)) * p_sdc.radius;
        const Vector2 centre(float(p_sdc.anchor.x + d * std::cos(dir)),
                             float(p_sdc.anchor.y + GROUND_SQUASH * d * std::sin(dir) - 24 * p));
        draw_sparkle_cross(*p_sdc.surface, p_sdc.ramp_a->colours, centre, 1, std::sin(EFFECT_PI * p) * p_a);
    }
}

void paint_spike_field(const StyleDrawContext &p_sdc) {
    // This form reads the elapsed time and not the strike age, so it can be on screen before the
    // strike.
    const double el = p_sdc.elapsed;
    const double a = field_strength(el, p_sdc.spread);
    if (!(a > 0.01)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        field_ground(p_sdc, el, a);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        field_top(p_sdc, el, a);
    } else {
        // The glow breathes with a period of about 1.26 s between 0.04 and 0.1 of the field's
        // strength.
        const double r = p_sdc.radius;
        fill_ellipse(*p_sdc.surface,
                     ramp_colour(p_sdc.ramp_a->colours, 2, 0.1 * a * (0.7 + 0.3 * std::sin(5 * el))),
                     p_sdc.anchor + Vector2(0, -6), 0.9 * r, 0.5 * r, 0.3);
    }
}

// Shard i tumbles out over its flight time and then rests where it landed.
void draw_shard(const StyleDrawContext &p_sdc, int32_t p_i, double p_sd, double p_fade) {
    // Nine directions are 0.698 rad apart and jittered by at most 0.3 rad either way, so the
    // shards stay in order round the circle.
    const double dir = EFFECT_TAU * p_i / SHARDS + (2 * hash(p_sdc, p_i, 0x0AD5B16Au) - 1) * 0.3;
    const double flight = 0.5 + 0.3 * hash(p_sdc, p_i, 0xCD885FA7u);
    // The flight lasts 0.5 to 0.8 s. Clamping the progress at 1 is what leaves a shard lying:
    // distance, height and the dimming to 0.4 stop changing there, and the common fade does the
    // rest.
    const double u = clamp_unit(p_sd / flight);
    const double travel = 1 - (1 - u) * (1 - u);
    const float alpha = float((1 - 0.6 * u * u) * p_fade);
    if (!(alpha > MIN_VISIBLE_ALPHA)) return;
    const double d = (0.5 + 0.5 * hash(p_sdc, p_i, 0x903B0DE4u)) * p_sdc.radius * travel;
    const float x = float(p_sdc.anchor.x + d * std::cos(dir));
    // The height starts 10 px above the anchor, is 10 + 16 - 3.5 = 22.5 px above the ray at half
    // flight and ends 4 px below it. The arc and the fall are added after the 0.7 squash, so they
    // are not foreshortened.
    const float y =
        float(p_sdc.anchor.y + 0.7 * d * std::sin(dir) - 10 - 16 * std::sin(EFFECT_PI * u) + 14 * u * u);
    // Shards 0, 3 and 6 take ramp b, the others ramp a.
    const Color *ramp = p_i % 3 == 0 ? p_sdc.ramp_b : p_sdc.ramp_a->colours;
    const double size = 2 + 3 * hash(p_sdc, p_i, 0x52EDBC21u);
    // The changing width imitates the tumbling. It follows the strike age instead of the flight,
    // so it goes on after landing, and the lower limit of 1 px keeps an edge-on shard from
    // disappearing.
    const double w = std::max(1.0, 0.45 * size * std::abs(std::cos(EFFECT_TAU * (p_i + 3 * p_sd))));
    const int32_t n = int32_t(size);
    const Color upper = ramp_colour(ramp, 2, alpha), lower = ramp_colour(ramp, 1, alpha);
    const Color glint = ramp_colour(ramp, 3, alpha);
    // A diamond of 2n + 1 rows, widest in the middle. Dividing by n + 1 leaves some width at the
    // tips: with n = 3 the outermost rows still have a quarter of it. The glint is drawn over the
    // left end after the row is filled.
    for (int32_t k = -n; k <= n; ++k) {
        const double half = (1 - double(std::abs(k)) / (n + 1)) * w;
        const double row = std::floor(y + k);
        fill_span_floored(*p_sdc.surface, k < 0 ? upper : lower, x - half, x + half, row);
        dot(*p_sdc.surface, glint, x - half, row);
    }
}

void paint_shard_strike(const StyleDrawContext &p_sdc) {
    const double sd = p_sdc.strike_age;
    // The small form runs on the strike age, unlike the field, and both the test below and its
    // negated form end it for a fade of 0 or NaN.
    const double fade = strike_fade(sd, 0.6, 0.6);
    if (!(fade > 0)) return;
    const Color *a = p_sdc.ramp_a->colours;
    const Vector2 anchor = p_sdc.anchor;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        const double r = p_sdc.radius;
        draw_ring_wave(p_sdc, a, anchor, sd, 0.22, 3, r, 3, fade, 2.2);
        crack_star(p_sdc, p_sdc.ramp_b, 6, 0.2, 0.9 * r, ease_out(sd, 0.15, 2), fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        // The shards lie underneath, then the sparkle, then the sparks.
        for (int32_t i = 0; i < SHARDS; ++i) draw_shard(p_sdc, i, sd, fade);
        draw_sparkle_cross(*p_sdc.surface, a, anchor + Vector2(0, -10), 4, swell(sd, 0.2, 1));
        draw_spark_burst(p_sdc, 14, a, SPARK_SALT, SPARK_PX, anchor + Vector2(0, -10), sd, 50, 200, 0,
                         EFFECT_PI, 80, 0.7, 0.95);
    } else {
        fill_ellipse(*p_sdc.surface, ramp_colour(a, 3, swell(sd, 0.2, 0.55)), anchor + Vector2(0, -10), 16,
                     14, 0.6);
    }
}

// ---- Style 11: charging orb ------------------------------------------------------------------------------

// The charge progress I = elapsed / max(delay, 0.05) and the strike age s.
struct OrbClock {
    // The floor under the delay prevents a division by zero for an immediate strike. With a delay
    // shorter than 0.05 s the charge is still below 1 when the strike comes: 0.02 s gives 0.4. An
    // age of exactly 0 already counts as struck.
    double charge, s, fade;
    bool charging() const { return s < 0; }
};

void orb_ground(const StyleDrawContext &p_sdc, const OrbClock &p_c) {
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    // The strike replaces the charging circle and its arcs by one ring in ramp b, running from 0.5
    // R to 2.2 R.
    if (!p_c.charging()) {
        draw_ring_wave(p_sdc, p_sdc.ramp_b, anchor, p_c.s, 0.26, 0.5 * r, 2.2 * r, 3, p_c.fade, 2.2);
        return;
    }
    // The circle shrinks from 1.5 R to R over the charge while it brightens over its first tenth.
    const double lit = smoothstep_clamped(p_c.charge / 0.1);
    // The circle eases inwards, and the negative angle below turns it the opposite way to the
    // circles of styles 5 and 29.
    const double rho = (1.5 - 0.5 * ease_out(p_c.charge, 1, 1.4)) * r;
    draw_rune_circle(p_sdc, 10, a, 4, anchor, rho, -1.4 * p_sdc.elapsed, 0.85 * lit, 1);
    const Color arc = ramp_colour(a, 2, 0.8 * lit);
    const double charge = std::min(p_c.charge, 1.0);
    for (int32_t i = 0; i < 4; ++i) {
        // The arcs open one after another, 0.1 of the charge apart.
        const double z = 1.5 * charge - 0.15 * i;
        // At a charge of 0.5 arc 1 has z = 0.6 and spans 1.2 * (1 - 0.4^1.5) = 0.90 rad. The test
        // for z above 1 is needed because the power of a negative number would be NaN. The last
        // arc is complete at a charge of 0.97, and since the arcs start a quarter turn apart, 1.2
        // rad leaves gaps between them.
        const double span = z < 0 ? 0 : (z > 1 ? 1.2 : 1.2 * (1 - std::pow(1 - z, 1.5)));
        const double from = 0.4 + i * EFFECT_PI / 2;
        draw_arc_ring_dithered(*p_sdc.surface, arc, anchor, 1.1 * r, GROUND_SQUASH * 1.1 * r, 1, 0.7, from,
                               from + span);
    }
}

void orb_top(const StyleDrawContext &p_sdc, const OrbClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *b = p_sdc.ramp_b;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    // The orb drops 18 px into place by 1 / 1.2 of the charge, slowly at first.
    double y = anchor.y - r - 10;
    double orb_alpha = p_c.fade;
    if (p_c.charging()) {
        // A negative charge is held at 0, which keeps the orb at most 18 px above its place. At a
        // charge of 0.5 the drop is 0.6 and the orb still hangs 18 * (1 - 0.216) = 14.1 px high.
        const double drop = 1.2 * std::max(p_c.charge, 0.0);
        if (drop <= 1) y -= 18 * (1 - drop * drop * drop);
        // While charging, the opacity comes from this rise over the first fifth of the charge;
        // after the strike the clock's fade takes over.
        orb_alpha = smoothstep_clamped(p_c.charge / 0.2);
    }
    const Vector2 orb(anchor.x, float(y));
    // Body, then a lighter spot up and to the left, then a dark rim over both, which gives the
    // ball its round look.
    fill_ellipse(surface, ramp_colour(b, 1, orb_alpha), orb, 5, 4, 1);
    fill_ellipse(surface, ramp_colour(b, 2, orb_alpha), orb + Vector2(-1, -1), 2.5, 2, 1);
    draw_ellipse_ring(surface, ramp_colour(b, 0, orb_alpha), orb, 4, 3.2, 1, 1);
    if (p_c.charging()) return;
    // The burst comes from half the radius above the ground, lower than the orb, which stays where
    // it is and fades.
    draw_spark_burst(p_sdc, 14, b, SPARK_SALT, SPARK_PX, Vector2(anchor.x, float(anchor.y - 0.5 * r)), p_c.s,
                     60, 190, -EFFECT_PI / 2, EFFECT_PI, 120, 0.7, 0.95);
    // The rings widen together from 0.6 R to 2 R, 3 px apart, with strengths 0.5, 0.35 and 0.2 of
    // the fade from the inside out.
    const double spread = (0.6 + 1.4 * ease_out(p_c.s, 0.4, 2)) * r;
    for (int32_t i = 0; i < 3; ++i) {
        const double rx = 3 * i + spread;
        draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_a->colours, 3, (1 - 0.3 * i) * 0.5 * p_c.fade),
                          anchor, rx, GROUND_SQUASH * rx, 1, 0.5);
    }
}

// ---- Style 5: column with skull --------------------------------------------------------------------------

constexpr int32_t COLUMN_CRACKS = 5;
constexpr int32_t COLUMN_FLAMES = 4;

void column_ground(const StyleDrawContext &p_sdc, double p_s, double p_w) {
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    fill_ellipse(*p_sdc.surface, ramp_colour(a, 0, 0.5 * p_w), anchor, 1.1 * r, GROUND_SQUASH * 1.1 * r, 0.5);
    draw_ring_wave(p_sdc, a, anchor, p_s, 0.3, 4, 1.4 * r, 3, p_w, 2.2);
    // One growth value opens the rune circle and lengthens the cracks, so both are complete at the
    // same moment.
    const double growth = ease_out(p_s, 0.2, 2);
    draw_rune_circle(p_sdc, 5, a, 5, anchor, 0.8 * r * growth, 2 * p_s, p_w, 1);
    // The cracks share one shape; the loop changes the angle alone and passes the crack's number,
    // so anything else set here holds for all five.
    CrackShape crack;
    crack.start = anchor;
    crack.length = 1.1 * r;
    crack.growth = growth;
    crack.squash = GROUND_SQUASH;
    crack.core = crack_core(0);
    for (int32_t v = 0; v < COLUMN_CRACKS; ++v) {
        crack.angle = EFFECT_TAU * v / COLUMN_CRACKS + 0.3;
        draw_crack(p_sdc, v, p_sdc.ramp_b, crack, p_w);
    }
}

// The column rising left of the anchor and opening into five swaying prongs (four while under 9 px).
void draw_prong_column(const StyleDrawContext &p_sdc, double p_s, double p_w) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *b = p_sdc.ramp_b;
    const Vector2 anchor = p_sdc.anchor;
    // Up within 0.18 s, back down between 0.4 s and 0.8 s. Both the column and the prongs take
    // their height from this one factor.
    const double f = ease_out(p_s, 0.18, 2) * (1 - smoothstep_clamped((p_s - 0.4) / 0.4));
    const double hc = 11 * f;
    if (!(hc >= 1.5)) return;
    // Truncated, so the body has whole rows, 11 at full height; the prongs are placed from the
    // unrounded hc.
    const int32_t n = int32_t(hc);
    const Color base = ramp_colour(b, 0, p_w), body = ramp_colour(b, 1, p_w);
    const Color light = ramp_colour(b, 2, 0.9 * p_w);
    for (int32_t i = 0; i < n; ++i) {
        const double y = anchor.y + 2 - i;
        // Five pixels wide with a darker two-row foot, and a light stripe one pixel in from the
        // left edge.
        fill_pixel_block(surface, i < 2 ? base : body, anchor.x - 5, y, 5, 1);
        dot(surface, light, anchor.x - 4, y);
    }
    const Color stem = ramp_colour(b, 1, p_w), shaft = ramp_colour(b, 2, p_w), tip = ramp_colour(b, 3, p_w);
    for (int32_t prong = -2; prong <= 2; ++prong) {
        if (prong == 0 && hc < 9) continue;
        // The middle prong is the tallest: at full height the tops are 15, 13.8 and 12.6 px, and
        // subtracting the 11 body rows leaves m = 4, 2 and 1. While the column is very low m can
        // be negative; the stem loop then does not run and just the tip is drawn.
        const double top = 4 * f + hc - 1.2 * std::abs(prong);
        const double sway = std::sin(8 * p_s + prong);
        const double x = anchor.x - 3 + 1.1 * prong;
        const int32_t m = int32_t(top) - n;
        // The sideways shift grows with i, so a prong is fixed at its root and bends more towards
        // its end. The tip's 1.4 equals 0.35 * 4, the shift of the middle prong's last row at full
        // height.
        for (int32_t i = 0; i <= m; ++i) {
            dot(surface, i == 0 ? stem : shaft, x + 0.35 * i * sway, anchor.y + 2 - hc - i);
        }
        dot(surface, tip, x + 1.4 * sway, anchor.y + 2 - top);
    }
}

void column_top(const StyleDrawContext &p_sdc, double p_s, double p_w) {
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius;
    const Vector2 anchor = p_sdc.anchor;
    draw_prong_column(p_sdc, p_s, p_w);
    // The flames grow from 0.04 s to 0.2 s and die down from 0.4 s to 1.1 s.
    const double flame =
        smoothstep_clamped((p_s - 0.04) / 0.16) * (1 - smoothstep_clamped((p_s - 0.4) / 0.7));
    const EffectPalette flames = ramp_palette(a);
    // The flames stand within half a radius to the sides and a fifth of it up or down. They reach
    // 10 to 18 px times the common factor, and j in the phase keeps them from flickering together.
    for (int32_t j = 0; j < COLUMN_FLAMES; ++j) {
        const Vector2 base(float(anchor.x + 0.5 * r * (2 * hash(p_sdc, j, 0x0AD5B16Au) - 1)),
                           float(anchor.y + 0.2 * r * (2 * hash(p_sdc, j, 0xCD885FA7u) - 1)));
        draw_flame_tongue(*p_sdc.surface, flames, base, (10 + 8 * hash(p_sdc, j, 0x903B0DE4u)) * flame, 5,
                          j + 8 * p_s, p_w, 0);
    }
    // Rising sparks, speeding up as they go and not faded with the rest.
    draw_spark_burst(p_sdc, 12, a, SPARK_SALT, SPARK_PX, anchor + Vector2(0, -6), p_s, 20, 80, -EFFECT_PI / 2,
                     0.8, -40, 1.2, 0.9);
    // The skull climbs 14 px in 0.6 s. Its strength is a half sine, brightest at 0.5 s and 0 at 1
    // s; the limit on the time holds it there, as the sine would turn negative afterwards.
    const double lift = 14 * ease_out(p_s, 0.6, 2);
    stamp_glyph(*p_sdc.surface, skull_glyph, float(anchor.x - 3.5), float(anchor.y - 16 - lift), p_sdc.ramp_b,
                p_w * std::sin(EFFECT_PI * std::min(p_s, 1.0)));
}

// ---- Style 6: beam ---------------------------------------------------------------------------------------

constexpr double BEAM_PX = 84;
constexpr double SHADOW_PX = 44;
constexpr int32_t STAR_RAYS = 8;

struct Beam {
    Vector2 body; // the body point, 12 px above the anchor
    Vector2 dir;  // along the base angle, each component rounded to float
    // Distances are counted from the body point, not from the anchor, and the direction is used
    // without any ground squash.
    Vector2 at(double p_d) const { return body + dir * float(p_d); }
};

void beam_ground(const StyleDrawContext &p_sdc, const Beam &p_beam, double p_sd, double p_fade) {
    const Vector2 anchor = p_sdc.anchor;
    draw_ring_wave(p_sdc, p_sdc.ramp_a->colours, anchor, p_sd, 0.26, 4, 30, 2, p_fade, 2.2);
    // The shadow lies on the ground, foreshortened by the body point's height.
    const double length = SHADOW_PX * ease_out(p_sd, 0.1, 2);
    const float c = p_beam.dir.x, s = p_beam.dir.y;
    // The subtracted share is fixed, taken from SHADOW_PX and not from the current length. Fully
    // out, a shadow pointing straight down the screen is 44 - 16.7 = 27.3 px long, while a
    // horizontal one keeps its 44 px.
    const Vector2 end(anchor.x + float(c * length), anchor.y + float(s * length - 0.38 * SHADOW_PX * s));
    draw_pixel_line(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, 0.5 * p_fade), anchor, end);
}

void beam_top(const StyleDrawContext &p_sdc, const Beam &p_beam, double p_sd, double p_fade) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    // Out over 0.09 s, held until 0.12 s, back by 0.4 s.
    const double grow = ease_out(p_sd, 0.09, 2);
    // Halfway back, at 0.26 s, the factor is 0.5 and the beam 42 px long. Growth has long finished
    // by then, so the product equals this factor alone.
    const double retract = p_sd < 0.12 ? 1 : (p_sd <= 0.4 ? 1 - smoothstep((p_sd - 0.12) / 0.28) : 0);
    const double k = grow * retract;
    if (k > 0.02) {
        const double length = BEAM_PX * k;
        const int32_t n = int32_t(length);
        const Color halo = ramp_colour(a, 1, 0.6 * p_fade), core = ramp_colour(a, 3, p_fade);
        // The beam starts 6 px out from the body point. The halo's measure w falls from 6 at the
        // root to little more than 1 at the end; since it depends on j / n, the taper is kept at
        // any length.
        for (int32_t j = 0; j < n; ++j) {
            const Vector2 p = p_beam.at(6 + j);
            const double w = 1 + 5 * (1 - double(j) / n);
            if (is_visible(halo))
                fill_rect_floored(surface, halo, p.x - w, p.y - 0.6 * w, 2 * w + 1, 1.2 * w + 1);
            dot(surface, core, p.x, p.y);
        }
        // The tip carries the same 6 px offset as the points above, so the sparkle sits at the
        // beam's end while it moves.
        draw_sparkle_cross(surface, a, p_beam.at(length + 6), 4, p_fade);
    }
    if (p_sd > 0 && p_sd < 0.3) {
        // The star at the root swells and shrinks within 0.3 s. At its height, after 0.15 s, long
        // rays of 22 px alternate with short ones of 10 px, and the same value scales their
        // strength.
        const double b = std::sin(EFFECT_PI * p_sd / 0.3);
        const Vector2 root = p_beam.at(6);
        const double ray_alpha = std::min(p_fade * b, 1.0);
        for (int32_t i = 0; i < STAR_RAYS; ++i) {
            const double angle = EFFECT_TAU * i / STAR_RAYS + 0.2;
            const double len = i % 2 == 0 ? 22 * b : 10 * b;
            draw_pixel_line(surface, ramp_colour(a, i % 2 == 0 ? 3 : 2, ray_alpha), root,
                            root + Vector2(float(len * std::cos(angle)), float(len * std::sin(angle))));
        }
    }
    draw_spark_burst(p_sdc, 14, p_sdc.ramp_b, SPARK_SALT, SPARK_PX, p_beam.at(8), p_sd, 60, 170,
                     p_sdc.base_angle, 0.7, 10, 0.5, 0.9);
}

} // namespace

void paint_style_17(const StyleDrawContext &p_sdc) {
    // The large form gets the longer times. A fade that is 0 or NaN ends the painter before a
    // layer is chosen.
    const bool large = large_form(p_sdc);
    const double sd = p_sdc.strike_age;
    const double fade = large ? strike_fade(sd, 0.6, 0.5) : strike_fade(sd, 0.5, 0.4);
    if (!(fade > 0)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_17_ground(p_sdc, large, sd, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_17_top(p_sdc, large, sd, fade);
    } else {
        style_17_glow(p_sdc, large, sd);
    }
}

void paint_style_23(const StyleDrawContext &p_sdc) {
    // Here the form changes the drawing but not the timing, which is the same for both.
    const bool large = large_form(p_sdc);
    const double sd = p_sdc.strike_age;
    const double fade = strike_fade(sd, 0.7, 0.7);
    if (!(fade > 0)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_23_ground(p_sdc, large, sd, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_23_top(p_sdc, large, sd, fade);
    } else {
        style_23_glow(p_sdc, large, sd);
    }
}

void paint_style_29(const StyleDrawContext &p_sdc) {
    // The two forms run on different clocks, so the choice also decides whether the picture starts
    // with the effect or with the strike.
    if (large_form(p_sdc)) {
        paint_spike_field(p_sdc);
    } else {
        paint_shard_strike(p_sdc);
    }
}

void paint_style_11(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    // Held 0.5 s after the strike, then faded over the next 0.5 s.
    const OrbClock clock = {p_sdc.elapsed / std::max(p_sdc.strike_delay, 0.05), s,
                            fade_out_after(s, 0.5, 0.5)};
    if (!(clock.fade > 0)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        orb_ground(p_sdc, clock);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        orb_top(p_sdc, clock);
    } else if (!clock.charging()) {
        // The glow layer stays empty during the charge. The flash is half a sine wave over 0.25 s
        // with its peak of 0.35 at 0.125 s.
        const double flash = s > 0 && s < 0.25 ? 0.35 * std::sin(4 * EFFECT_PI * s) : 0;
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 3, flash),
                     Vector2(p_sdc.anchor.x, float(p_sdc.anchor.y - 0.5 * p_sdc.radius)), 1.3 * p_sdc.radius,
                     1.3 * p_sdc.radius, 0.5);
    }
}

void paint_style_5(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    const double w = strike_fade(s, 0.8, 0.6);
    if (!(w > 0)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        column_ground(p_sdc, s, w);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        column_top(p_sdc, s, w);
    } else {
        fill_ellipse(*p_sdc.surface, ramp_colour(p_sdc.ramp_a->colours, 2, swell(s, 0.4, 0.35)),
                     Vector2(p_sdc.anchor.x, p_sdc.anchor.y - 8), 0.9 * p_sdc.radius, 0.9 * p_sdc.radius,
                     0.5);
    }
}

void paint_style_6(const StyleDrawContext &p_sdc) {
    const double sd = p_sdc.strike_age;
    const double fade = strike_fade(sd, 0.35, 0.45);
    if (!(fade > 0)) return;
    // The beam leaves from 12 px above the anchor, and one Beam serves all three layers, so
    // shadow, beam and glow agree on the direction.
    const Beam beam = {p_sdc.anchor + Vector2(0, -12),
                       Vector2(float(std::cos(p_sdc.base_angle)), float(std::sin(p_sdc.base_angle)))};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        beam_ground(p_sdc, beam, sd, fade);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        beam_top(p_sdc, beam, sd, fade);
    } else if (sd > 0 && sd < 0.2) {
        // The glow lasts for the first 0.2 s, peaks at half strength after 0.1 s and is centred
        // where the sparks start, 8 px along the beam.
        fill_ellipse_dithered(*p_sdc.surface,
                              ramp_colour(p_sdc.ramp_a->colours, 3, 0.5 * std::sin(EFFECT_PI * sd / 0.2)),
                              beam.at(8), 14, 12, 10);
    }
}

} // namespace oskel
