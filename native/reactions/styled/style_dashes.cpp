// Set D's dashes, struck along the base angle over the record's spread (pixels): the feathered dash of
// style 9 with its wings opening twice at the far end, and the afterimage dash of style 18 with its slashes.
// Drawn from the strike age; 0 ground, 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/styled/barbed_spine.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// A trail point every 3 px; beyond this many the dots overlap past the clipping window anyway.
constexpr int32_t MAX_TRAIL_POINTS = 512;
// pi + 0.7: the left wing's first feather.
constexpr double LEFT_WING = 3.8415926535897933;

// The dash of either style: from the anchor to its end over the spread, nothing below 2 px.
struct Dash {
    // Held by reference, so a Dash must not outlive the painter call that built it. The shell of
    // style 7 borrows its context the same way.
    const StyleDrawContext &sdc;
    double fade;
    Vector2 end, path;
};

// Fills the dash's fade and end from its record; false when nothing is drawn.
bool open_dash(double p_hold, double p_fade_len, Dash &r_dash) {
    const StyleDrawContext &sdc = r_dash.sdc;
    // Both tests are negated so that a NaN age or spread also draws nothing. The 2 px minimum
    // further keeps the path from being zero, which afterimage_ground relies on when it normalises
    // the perpendicular.
    const double sd = sdc.strike_age, length = sdc.spread;
    if (!(sd >= 0) || !(length >= 2)) return false;
    r_dash.fade = fade_out_after(sd, p_hold, p_fade_len);
    if (!(r_dash.fade > 0)) return false;
    r_dash.end = sdc.anchor +
                 Vector2(float(length * std::cos(sdc.base_angle)), float(length * std::sin(sdc.base_angle)));
    // Painters place things along the dash as anchor + f * path, with f = 0 at the anchor and f =
    // 1 at the end.
    r_dash.path = r_dash.end - sdc.anchor;
    return true;
}

// Style 9's wings: the first set opens at the strike and closes by 0.42 s, the second opens 0.04 s later
// and holds until 0.3 s.
double first_wing_openness(double p_sd) {
    // Opening is a quadratic ease-out, so at 0.06 s w = 0.5 and the wings are already 0.75 open.
    // Closing starts where opening stops: at 0.12 s q = 0 and the value is 1 in either branch, and
    // at 0.27 s q = 0.5 leaves them half open. Expects p_sd >= 0, which open_dash has checked.
    const double w = p_sd / 0.12, q = (p_sd - 0.12) / 0.3;
    if (w <= 1) return (1 - (1 - w) * (1 - w)) * (q >= 0 ? 1 - smoothstep(q) : 1);
    return q <= 1 ? 1 - smoothstep(q) : 0;
}

// Same opening curve as the first set, shifted by 0.04 s: fully open at 0.16 s, held to 0.3 s,
// then closed over 0.4 s. At 0.1 s v = 0.5 gives 0.75; at 0.5 s q = 0.5 gives 0.5; from 0.7 s on
// it is 0.
double second_wing_openness(double p_sd) {
    const double v = (p_sd - 0.04) / 0.12, q = (p_sd - 0.3) / 0.4;
    if (v < 0) return 0;
    const double closing = q < 0 ? 1 : (q <= 1 ? 1 - smoothstep(q) : 0);
    return v <= 1 ? (1 - (1 - v) * (1 - v)) * closing : closing;
}

// Draws seven feathers a side, fanned from shoulders 4 px left and right of the dash's end.
// Openness scales the length of the feathers but not their angles, so the wings grow out of the
// shoulders rather than swing.
void wing_set(const Dash &p_d, double p_open) {
    // At an openness of 0.02 the longest feather would be about 0.7 px, too short to show.
    if (!(p_open > 0.02)) return;
    const StyleDrawContext &sdc = p_d.sdc;
    for (int32_t s = -1; s <= 1; s += 2) {
        for (int32_t k = 0; k < 7; ++k) {
            // ak runs 0 to 1 across the fan. The right side turns from -0.7 to 0.2 radians, upward
            // first because y grows downward; the left angle is pi minus the right one, which
            // mirrors it.
            const double ak = k / 6.0;
            const Vector2 shoulder(p_d.end.x + 4 * s, float(p_d.end.y - 16 + 3 * ak));
            const double angle = s > 0 ? 0.9 * ak - 0.7 : LEFT_WING - 0.9 * ak;
            // The length peaks near ak = 0.35: feather 2 gets about 35.6 px at full openness,
            // feather 0 27.6 px and feather 6 20.4 px. Even feathers take ramp A and odd ones ramp
            // B, so both edges of the fan are ramp A.
            draw_feather_streak(*sdc.surface, k % 2 == 0 ? sdc.ramp_a->colours : sdc.ramp_b, shoulder, angle,
                                (12 + 24 * (1 - std::abs(ak - 0.35))) * p_open, 3, 0.95 * p_d.fade);
        }
    }
}

void feathered_ground(const Dash &p_d) {
    const StyleDrawContext &sdc = p_d.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double sd = sdc.strike_age;
    // The loop includes i = n, so both ends of the path get a point: a spread of 60 px gives n =
    // 20 and 21 points. The lower bound of 3 also keeps n out of zero for the division below.
    const int32_t n = bounded_count(sdc.spread / 3, 3, MAX_TRAIL_POINTS);
    for (int32_t i = 0; i <= n; ++i) {
        const double f = double(i) / n;
        const Vector2 p = sdc.anchor + float(f) * p_d.path;
        // The far end fades first, the anchor end 0.06 s later.
        const double ai = fade_out_after(sd - 0.06 * (1 - f), 0.1, 0.45) * p_d.fade;
        fill_block_at(*sdc.surface, a[1], 0.55 * ai, p.x - 1, p.y - 1, 3, 3);
        // Every fourth point also gets a bright speck, shifted by up to 3 px each way. The shift
        // hashes the seed and the index, not the time, so a speck stays put from frame to frame.
        if (i % 4 != 0) continue;
        fill_block_at(*sdc.surface, a[3], ai, p.x + 3 * (2 * effect_hash(sdc.seed, i, 0x0AD5B16Au) - 1),
                      p.y + 3 * (2 * effect_hash(sdc.seed, i, 0xCD885FA7u) - 1), 1, 1);
    }
    draw_ring_wave(sdc, a, p_d.end, sd, 0.28, 6, 20 + sdc.radius, 3, p_d.fade, 2.2);
}

void feathered_top(const Dash &p_d) {
    const StyleDrawContext &sdc = p_d.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double sd = sdc.strike_age;
    // Both sets share shoulders and angles, so while they overlap (0.04 to 0.42 s) the second is
    // painted over the first.
    wing_set(p_d, first_wing_openness(sd));
    wing_set(p_d, second_wing_openness(sd));
    draw_spark_burst(sdc, 14, a, 3, 2, p_d.end + Vector2(0, -12), sd, 50, 150, 0, EFFECT_PI, 20, 0.9, 0.95);
    for (int32_t j = 0; j < 5; ++j) {
        // Loose feathers start 0.05 s apart and each takes 0.9 s to sink from 18 px above the end
        // to 4 px below it. The last starts at 0.3 s and would run to 1.2 s, but the dash's own
        // fade is over at 1.0 s and cuts it short.
        const double g = (sd - 0.1 - 0.05 * j) / 0.9;
        if (!(g > 0 && g < 1)) continue;
        const double h = effect_hash(sdc.seed, j, 0x52EDBC21u);
        const Vector2 at =
            p_d.end + Vector2(float(16 * (2 * h - 1) + 3 * std::sin(7 * g + j)), float(22 * g - 18));
        draw_feather_streak(*sdc.surface, a, at, 1.2 + 0.4 * std::sin(5 * g + j), 6, 2, (1 - g) * p_d.fade);
    }
    // The strike interval serves here as a size in pixels: it is the radius the ring grows to. A
    // value of 1 or less means no ring.
    if (!(sdc.strike_interval > 1)) return;
    const double alpha = fade_out_after(sd, 0.1, 0.4) * p_d.fade;
    if (!(alpha > 0)) return;
    const double r = sdc.strike_interval * ease_out(sd, 0.26, 2);
    draw_ellipse_ring(*sdc.surface, ramp_colour(a, 2, alpha), p_d.end, r, 0.62 * r, 3, 0.9);
}

void feathered_glow(const Dash &p_d) {
    const StyleDrawContext &sdc = p_d.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double sd = sdc.strike_age;
    // One half sine wave, peaking at 0.6 after 0.125 s and back at zero at 0.25 s, so the cut-off
    // causes no jump. The dash's fade is not applied because both flashes end before it begins.
    const double far = sd > 0 && sd < 0.25 ? 0.6 * std::sin(4 * EFFECT_PI * sd) : 0;
    fill_ellipse(*sdc.surface, ramp_colour(a, 3, far), p_d.end + Vector2(0, -12), 20, 16, 0.7);
    const double near = sd > 0 && sd < 0.2 ? 0.5 * std::sin(EFFECT_PI * sd / 0.2) : 0;
    fill_ellipse(*sdc.surface, ramp_colour(a, 2, near), sdc.anchor + Vector2(0, -12), 14, 12, 0.6);
}

// Style 18.
void afterimage_ground(const Dash &p_d) {
    const StyleDrawContext &sdc = p_d.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double sd = sdc.strike_age;
    // Unit vector across the path. The path has length here because open_dash turned away spreads
    // under 2 px.
    const Vector2 side = Vector2(p_d.path.y, -p_d.path.x).normalized();
    const int32_t n = bounded_count(sdc.spread / 3, 3, MAX_TRAIL_POINTS);
    for (int32_t i = 0; i <= n; ++i) {
        const double g = double(i) / n;
        // A small wave across the path; the point nearest the end wanes first.
        const Vector2 p = sdc.anchor + float(g) * p_d.path + float(1.5 * std::sin(31 * g)) * side;
        const double alpha = fade_out_after(sd - 0.08 * (1 - g), 0, 0.7) * p_d.fade;
        fill_block_at(*sdc.surface, a[g < 0.5 ? 1 : 2], alpha, p.x - 1, p.y - 1, 3, 3);
        // The dark strip under each point follows the dash's fade alone, so it stays after the
        // lighter trail above it has waned.
        fill_block_at(*sdc.surface, a[0], 0.7 * p_d.fade, p.x - 2, p.y + 2, 5, 2);
    }
    draw_ring_wave(sdc, a, sdc.anchor, sd, 0.22, 4, 24, 2, p_d.fade, 2.2);
    draw_ring_wave(sdc, a, p_d.end, sd, 0.26, 4, 30, 3, p_d.fade, 2.2);
}

void afterimage_top(const Dash &p_d) {
    const StyleDrawContext &sdc = p_d.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *a = sdc.ramp_a->colours;
    const double sd = sdc.strike_age, fade = p_d.fade;
    for (int32_t j = 0; j < 5; ++j) {
        // Five figures stand at 8, 28, 48, 68 and 88 percent of the path. Each begins to wane 0.05
        // s after the one before, so they vanish from the anchor towards the end: the first is
        // gone at 0.5 s, the last at 0.74 s unless the dash's fade takes it sooner.
        const double strength = 0.95 * fade_out_after(sd - 0.06 - 0.05 * j, 0, 0.44 + 0.01 * j) * fade;
        if (!(strength > 0.02)) continue;
        const Vector2 at = sdc.anchor + float(j / 5.0 + 0.08) * p_d.path + Vector2(0, -10);
        fill_block_at(surface, a[1], 0.7 * strength, at.x - 5, at.y - 9, 11, 22);
        fill_block_at(surface, a[2], 0.8 * strength, at.x - 4, at.y - 12, 9, 5);
        fill_block_at(surface, a[3], 0.55 * strength, at.x - 2, at.y - 6, 5, 14);
        fill_block_at(surface, a[2], 0.7 * strength, at.x - 7, at.y - 2, 3, 2);
    }
    for (int32_t k = 0; k < 4; ++k) {
        const Vector2 at = sdc.anchor + float(0.15 + 0.22 * k) * p_d.path + Vector2(0, -10);
        // Slash k opens from its centre over 0.1 s, 0.02 s after slash k - 1. The clamp holds one
        // that is not yet due at zero length, where a negative o would stretch it the wrong way.
        const float o = float(clamp_unit((sd - 0.02 * k) / 0.1));
        // The bright stroke drops to half strength as it opens. The narrower stroke over it sits
        // up to 1 px to the right, leaving a lit edge.
        draw_thick_line(surface, ramp_colour(a, 3, (1 - 0.5 * o) * fade), 3, at + Vector2(-9 * o, -10 * o),
                        at + Vector2(10 * o, 11 * o));
        draw_thick_line(surface, ramp_colour(a, 2, 0.8 * fade), 2, at + Vector2(-8 * o, -10 * o),
                        at + Vector2(11 * o, 11 * o));
    }
    // The reverse of the dash's direction, so these sparks fly back from the anchor as if kicked
    // up by the start.
    const double back = std::atan2(-p_d.path.y, -p_d.path.x);
    draw_spark_burst(sdc, 10, a, 3, 2, sdc.anchor + Vector2(0, -8), sd, 60, 160, float(back), 1.2, 60, 0.5,
                     0.95);
    draw_spark_burst(sdc, 10, sdc.ramp_b, 9, 2, p_d.end + Vector2(0, -4), sd, 40, 130, -EFFECT_PI / 2,
                     EFFECT_PI, 80, 0.6, 0.9);
    for (int32_t k = 0; k < 5; ++k) {
        // Puffs start 0.04 s apart and live 0.7 s, growing from 2 to 5 px. The last ends at 0.86
        // s, just inside the dash's 0.9 s.
        const double w = (sd - 0.04 * k) / 0.7;
        if (!(w > 0 && w < 1)) continue;
        draw_smoke_puff(surface, sdc.ramp_b, sdc.anchor + float(0.1 + 0.2 * k) * p_d.path + Vector2(0, -2),
                        3 * w + 2, w, 0.7 * fade);
    }
}

void afterimage_glow(const Dash &p_d) {
    const StyleDrawContext &sdc = p_d.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double sd = sdc.strike_age;
    const double far = sd > 0 && sd < 0.2 ? 0.6 * std::sin(EFFECT_PI * sd / 0.2) : 0;
    fill_ellipse(*sdc.surface, ramp_colour(a, 2, far), p_d.end + Vector2(0, -8), 12, 10, 0.6);
    const double near = sd > 0 && sd < 0.16 ? 0.5 * std::sin(EFFECT_PI * sd / 0.16) : 0;
    fill_ellipse(*sdc.surface, ramp_colour(a, 1, near), sdc.anchor + Vector2(0, -8), 10, 9, 0.6);
}

} // namespace

void draw_feather_streak(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_position,
                         double p_angle, double p_length, double p_width, double p_alpha) {
    const Vector2 along(float(std::cos(p_angle)), float(std::sin(p_angle)));
    // The barbs stand off by (sin, cos), which crosses the spine only where the angle is a multiple of
    // pi / 2 and lies along it at pi / 4.
    const Vector2 side(along.y, along.x);
    // About one point per pixel of length. f stays below 1, so the last point falls one step short
    // of p_length.
    const int32_t n = bounded_count(p_length, 3, MAX_TRAIL_POINTS);
    for (int32_t b = 0; b < n; ++b) {
        const double f = double(b) / n;
        // The position given to barb_count runs from 0.05 at the root to just under 1.1 at the
        // tip. The first alpha drops by up to 30 percent along the streak while the second stays
        // constant.
        draw_barbed_point(p_surface, p_ramp, p_position + float(p_length * f) * along, side, along,
                          barb_count(0.9 * p_width, 1.05 * f + 0.05), (1 - 0.3 * f) * p_alpha, p_alpha);
    }
}

void paint_style_9(const StyleDrawContext &p_sdc) {
    Dash dash{p_sdc, 0, {}, {}};
    // Held for 0.5 s and faded over another 0.5 s, so nothing is drawn from 1.0 s after the
    // strike. open_dash must succeed before the layers read the dash, whose fields are zero until
    // then.
    if (!open_dash(0.5, 0.5, dash)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        feathered_ground(dash);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        feathered_top(dash);
    else
        feathered_glow(dash);
}

void paint_style_18(const StyleDrawContext &p_sdc) {
    Dash dash{p_sdc, 0, {}, {}};
    // The fade is 0.1 s shorter than style 9's, which ends this dash at 0.9 s.
    if (!open_dash(0.5, 0.4, dash)) return;
    if (p_sdc.layer == EFFECT_LAYER_GROUND)
        afterimage_ground(dash);
    else if (p_sdc.layer == EFFECT_LAYER_TOP)
        afterimage_top(dash);
    else
        afterimage_glow(dash);
}

} // namespace oskel
