// The kind-98 burst every style shares: a ground shock ring, two flashes, a sparkle and ten sparks over
// 0.48 s, with a small flourish on top for styles 1, 3, 6, 12, 14, 25 and 38.

#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/style_sets.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Times in seconds since the burst began: full strength up to FADE_START, then a smooth fade that
// reaches 0 at BURST_END.
constexpr double BURST_END = 0.48;
constexpr double FADE_START = 0.22;
constexpr double SPARK_END = 0.34;
constexpr double MIN_RING_RADIUS = 6;

// Built once per paint call and passed down by reference. It keeps a reference to the draw context
// and bare pointers to its ramps, so it must not outlive that call.
struct Burst {
    const StyleDrawContext &sdc;
    double t, fade, flash; // flash: the sparkle's swell over the first 0.12 s
    const Color *a;        // ramp A
    const Color *b;        // ramp B

    const EffectSurface &surface() const { return *sdc.surface; }
    Vector2 rounded_anchor() const { return Vector2(std::round(sdc.anchor.x), std::round(sdc.anchor.y)); }
    double hash(int32_t p_i, uint32_t p_salt) const { return effect_hash(sdc.seed, p_i, p_salt); }
    // Floors rather than truncates, so positions left of or above zero step by whole pixels in the
    // same direction as the others.
    void dot(const Color &p_col, double p_x, double p_y, int32_t p_w = 1, int32_t p_h = 1) const {
        fill_pixel_block(surface(), p_col, std::floor(p_x), std::floor(p_y), p_w, p_h);
    }
};

// Three feathers drifting out and down.
void feathers(const Burst &p_b) {
    const double t = p_b.t;
    const Vector2 anchor = p_b.sdc.anchor;
    for (int32_t j = 0; j < 3; ++j) {
        const Vector2 origin(float(anchor.x + 32 * t * std::cos(2.1 * j)),
                             float(anchor.y + 24 * t * std::sin(2.1 * j) + 18 * t * t));
        // (c, s) is the spine's direction and (-s, c) its sideways direction; each feather keeps
        // its own fixed angle of j + 1 radians.
        const double c = std::cos(j + 1), s = std::sin(j + 1);
        for (int32_t i = 0; i < 4; ++i) {
            const Vector2 at = origin + Vector2(float(i * c), float(i * s));
            const double px = at.x, py = at.y;
            // v runs 0.05, 0.3125, 0.575, 0.8375, so n comes out as 0, 1, 1, 1: the first spine
            // point is bare. With n = 1 the test 2 k <= n fails, so these barbs take colour 1.
            const double v = 0.05 + 1.05 * i / 4;
            const int32_t n = sat_round_i32(std::sin(EFFECT_PI * v) * 1.5 * 0.9);
            const double barb = (1 - 0.3 * i / 4) * p_b.fade;
            for (int32_t sigma : {-1, 1}) {
                for (int32_t k = 1; k <= n; ++k) {
                    p_b.dot(ramp_colour(p_b.b, 2 * k <= n ? 2 : 1, barb), px - sigma * k * s - 0.5 * k * c,
                            py + sigma * k * c - 0.5 * k * s);
                }
            }
            p_b.dot(ramp_colour(p_b.b, 3, p_b.fade), px, py);
        }
    }
}

// A four-spoke twinkle, then four tumbling chips.
void spokes_and_chips(const Burst &p_b) {
    const double t = p_b.t;
    // The wheel swells from 1 to 6 and back with the flash, peaking at t = 0.06; its strength is 0
    // from t = 0.12 on, while the chips carry on.
    draw_spoke_wheel(p_b.surface(), 4, p_b.b, p_b.rounded_anchor(), 1 + 5 * p_b.flash, 0.7,
                     p_b.flash * p_b.fade);
    const Color body = ramp_colour(p_b.a, 2, p_b.fade), light = ramp_colour(p_b.a, 3, p_b.fade);
    // This one test ends the routine for the light pixels as well, since both colours share the
    // same fade.
    if (!is_visible(body)) return;
    for (int32_t k = 0; k < 4; ++k) {
        // The chips fly away from the base angle, each up to 1.4 rad to either side. Direction and
        // speed are hashed from the seed and k, so a chip keeps its path from frame to frame.
        const double dir = p_b.sdc.base_angle + EFFECT_PI + 1.4 * (2 * p_b.hash(k, 0x0AD5B16Au) - 1);
        const double speed = 40 + 60 * p_b.hash(k, 0xCD885FA7u);
        const double x = std::floor(p_b.sdc.anchor.x + std::cos(dir) * speed * t);
        const double y = std::floor(p_b.sdc.anchor.y + std::sin(dir) * speed * t + 160 * t * t);
        // The sign flips about every 0.14 s, turning the chip between 3 x 1 and 1 x 3. Adding k
        // puts the four chips out of step.
        const bool flat = std::sin(k + 22 * t) > 0;
        p_b.dot(body, x, y, flat ? 3 : 1, flat ? 1 : 3);
        // Must follow the body, whose first pixel it covers as a highlight.
        p_b.dot(light, x, y);
    }
}

// Four short rays along the base angle's axes while the flash lasts.
void rays(const Burst &p_b) {
    const Color ray = ramp_colour(p_b.a, 3, p_b.fade * p_b.flash);
    const Vector2 anchor = p_b.sdc.anchor;
    // Length and alpha both follow the flash, so the rays are longest at t = 0.06 and have no
    // length left from t = 0.12 on.
    const double len = 12 * p_b.flash;
    for (int32_t k = 0; k < 4; ++k) {
        const double dir = p_b.sdc.base_angle + k * EFFECT_PI / 2;
        draw_pixel_line(p_b.surface(), ray, anchor,
                        anchor + Vector2(float(len * std::cos(dir)), float(len * std::sin(dir))));
    }
}

// A flame swelling and sinking over 0.34 s, and an ember rising away.
void flame_and_ember(const Burst &p_b, double p_height) {
    const double t = p_b.t;
    const Vector2 anchor = p_b.sdc.anchor;
    if (t > 0 && t < SPARK_END) {
        // Half a sine wave: with p_height 11 the flame is 11 px high at t = 0.17. Heights of 1 px
        // or less are skipped.
        const double h = p_height * std::sin(EFFECT_PI * t / SPARK_END);
        if (h > 1)
            draw_flame_tongue(p_b.surface(), ramp_palette(p_b.a), anchor + Vector2(0, 4), h, 7, 14 * t,
                              p_b.fade, 0);
    }
    // The ember has its own fade that hits 0 at t = 0.4, before the burst ends; the return below
    // keeps negative alphas out of the colours.
    const double e = (1 - t / 0.4) * p_b.fade;
    if (e < 0) return;
    const double x = anchor.x + 3 * std::sin(20 * t), y = anchor.y - 40 * t;
    p_b.dot(ramp_colour(p_b.a, t < 0.16 ? 3 : 2, e), x, y);
    p_b.dot(ramp_colour(p_b.a, 1, 0.6 * e), x, y + 1);
}

// Six droplets in a fan opening upward, falling back.
void droplets(const Burst &p_b) {
    // Serves only as the visibility test for all six droplets, because the bar makes no alpha test
    // of its own.
    const Color first = ramp_colour(p_b.a, 2, p_b.fade);
    if (!is_visible(first)) return;
    const double t = p_b.t;
    for (int32_t i = 0; i < 6; ++i) {
        // Angles run from -1.25 to 1.25 rad around straight up, in steps of 0.5; y grows downward,
        // hence the minus. The droplet at -0.25 rad peaks near t = 0.1 and is back at the anchor's
        // height near t = 0.19.
        const double angle = (i - 2.5) * 0.5 - EFFECT_PI / 2;
        fill_vbar(p_b.surface(), ramp_colour(p_b.a, 2 + i % 2, p_b.fade),
                  p_b.sdc.anchor.x + 30 * t * std::cos(angle),
                  p_b.sdc.anchor.y + 30 * t * std::sin(angle) + 150 * t * t, 1);
    }
}

// Two rings closing in on the anchor over 0.3 s.
void implosion(const Burst &p_b) {
    // Held at 0 after 0.3 s, so the rings shrink from radii 14 and 16 to 2 and 3, then stay there
    // while the burst fades.
    const double q = p_b.t > 0.3 ? 0 : 1 - p_b.t / 0.3;
    const double ra = 2 + 12 * q, rb = 3 + 13 * q;
    draw_ellipse_ring(p_b.surface(), ramp_colour(p_b.a, 0, 0.9 * p_b.fade), p_b.sdc.anchor, ra, 0.8 * ra, 2,
                      0.7);
    draw_ellipse_ring(p_b.surface(), ramp_colour(p_b.b, 2, 0.9 * p_b.fade), p_b.sdc.anchor, rb, 0.8 * rb, 1,
                      0.8);
}

void flourish(const Burst &p_b, int32_t p_style) {
    switch (p_style) {
    case 1:
        feathers(p_b);
        break;
    case 3:
        spokes_and_chips(p_b);
        break;
    case 6:
        rays(p_b);
        break;
    case 12:
        flame_and_ember(p_b, 11);
        break;
    case 14:
        flame_and_ember(p_b, 16);
        break;
    case 25:
        droplets(p_b);
        break;
    case 38:
        implosion(p_b);
        break;
    default:
        break;
    }
}

void burst_top(const Burst &p_b, int32_t p_style) {
    const StyleDrawContext &sdc = p_b.sdc;
    // Skips the sparkle at the very edges of the flash, which lasts from about 0.002 s to 0.118 s
    // under this test.
    if (p_b.flash > 0.05)
        draw_sparkle_cross(p_b.surface(), p_b.a, p_b.rounded_anchor(), 3 + 3 * p_b.flash,
                           p_b.fade * p_b.flash);
    // Ten sparks thrown away from the base angle, falling under 120 px/s^2, unfaded.
    draw_spark_burst(sdc, 10, p_b.a, 5, 1, sdc.anchor, p_b.t, 50, 170, sdc.base_angle + EFFECT_PI, 1.3, 120,
                     SPARK_END, 0.95);
    // Comes last so that the flourish covers the sparkle and the sparks.
    flourish(p_b, p_style);
}

// Two flashes, unfaded.
void burst_glow(const Burst &p_b) {
    const double t = p_b.t;
    // Each swell is half a sine wave and is 0 outside its window: the wide flash peaks at t =
    // 0.07, the small bright one at t = 0.045.
    const double s1 = t > 0 && t < 0.14 ? std::sin(EFFECT_PI * t / 0.14) : 0;
    fill_ellipse(p_b.surface(), ramp_colour(p_b.a, 2, 0.4 * s1), p_b.sdc.anchor, 5 + 3 * s1, 4 + 3 * s1, 0.4);
    const double s2 = t > 0 && t < 0.09 ? std::sin(EFFECT_PI * t / 0.09) : 0;
    fill_ellipse(p_b.surface(), ramp_colour(p_b.a, 3, 0.8 * s2), p_b.sdc.anchor, 3, 3, 0.9);
}

} // namespace

void paint_kind_98(const StyleDrawContext &p_sdc, int32_t p_style) {
    const double t = p_sdc.elapsed;
    // The negated test also rejects a NaN time.
    if (!(t >= 0) || t > BURST_END) return;
    // Halfway through the fade, at t = 0.35, the smoothstep argument is 0.5 and so is the fade. At
    // t = 0.48 it is 0 and the next line returns.
    const double fade = t < FADE_START ? 1 : 1 - smoothstep((t - FADE_START) / (BURST_END - FADE_START));
    if (!(fade > 0)) return;
    const double flash = t > 0 && t < 0.12 ? std::sin(EFFECT_PI * t / 0.12) : 0;
    // The values are matched by position: t, fade and flash are all doubles, so swapping them
    // would still compile.
    const Burst b = {p_sdc, t, fade, flash, p_sdc.ramp_a->colours, p_sdc.ramp_b};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        // Written as a comparison so that a NaN radius also falls back to the minimum. A radius of
        // 20 gives a wave reach of 0.9 * 20 + 12 = 30, centred 10 px below the anchor.
        const double rm = p_sdc.radius > MIN_RING_RADIUS ? p_sdc.radius : MIN_RING_RADIUS;
        draw_ring_wave(p_sdc, b.a, p_sdc.anchor + Vector2(0, float(0.5 * rm)), t, 0.2, 3, 0.9 * rm + 12, 2,
                       fade, 2.2);
    } else if (p_sdc.layer == EFFECT_LAYER_GLOW) {
        burst_glow(b);
    } else {
        // Every layer other than ground and glow ends up here.
        burst_top(b, p_style);
    }
}

} // namespace oskel
