// The emblems five styles add to their kind-99 wind-up, drawn under the indicator: a grated ground plate
// with cracks and hopping motes (style 3), a bubbling flask (12), gathering smoke (14), converging ground
// rings with two drips (25) and a dark slit drawing motes in (38). p is the wind-up progress, A the
// indicator's alpha; every other style and layer draws nothing.

#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/style_sets.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double GROUND_SQUASH = 0.62;

// What the emblem routines share for one paint call. The caller returns early when the indicator
// is invisible, so p lies in 0 .. 1 and a is above 0.01. The context is held by reference and must
// outlive this struct.
struct Emblem {
    const StyleDrawContext &sdc;
    double p, a;
    Vector2 centre; // C, 12 px above the anchor
    Vector2 ground; // G, 5 px below it

    const EffectSurface &surface() const { return *sdc.surface; }
    const Color *ramp() const { return sdc.ramp_a->colours; }
    double hash(int32_t p_i, uint32_t p_salt) const { return effect_hash(sdc.seed, p_i, p_salt); }
};

// A grated plate: its rim rows always, five inner rows while p < 0.5, pulsing late in the wind-up.
void plate_and_cracks(const Emblem &p_e) {
    const double a = 0.8 * p_e.a;
    // At most half a pixel up or down, but the rows are floored, so they visibly jump by a whole
    // pixel.
    const double pulse = p_e.p > 0.6 ? 0.5 * p_e.p * std::sin(30 * p_e.sdc.elapsed) : 0;
    for (int32_t i = -8; i <= 8; ++i) {
        const double u = std::abs(i) / 8.0;
        // True for rows 7 and 8 on either side: 7 / 8 = 0.875 passes, 6 / 8 = 0.75 does not.
        const bool rim = u > 0.82;
        const bool inner_row = i % 3 == 0 && std::abs(i) <= 6;
        if (!rim && !(inner_row && p_e.p < 0.5)) continue;
        // Half the row's width, from 21 px in the middle to 17 px at the outermost rows.
        const double w = 21 - 4 * u * u;
        const int32_t entry = rim && p_e.p > 0.7 ? 2 : 1;
        fill_span_floored(p_e.surface(), ramp_colour(p_e.ramp(), entry, a), p_e.centre.x - w,
                          p_e.centre.x + w, double(p_e.ground.y + float(i)) + pulse);
    }
    CrackShape crack;
    crack.start = p_e.ground;
    crack.length = 20 + 20 * p_e.p;
    // Growth eases out and is complete at p = 1 / 1.3, about 0.77; p = 0.5 gives 1 - 0.35 * 0.35 =
    // 0.88. Without the maximum the square would grow again and the cracks would shrink back to
    // 0.91 at p = 1.
    const double open = std::max(0.0, 1 - 1.3 * p_e.p);
    crack.growth = 1 - open * open;
    crack.core = crack_core(0);
    for (int32_t k = 0; k < 6; ++k) {
        // Only the angle changes between cracks: six directions 60 degrees apart, all turned by
        // 0.5 rad.
        crack.angle = k * EFFECT_PI / 3 + 0.5;
        draw_crack(p_e.sdc, k, p_e.ramp(), crack, a);
    }
}

void hopping_motes(const Emblem &p_e) {
    const Color col = ramp_colour(p_e.ramp(), 1, p_e.a * p_e.p);
    for (int32_t i = 0; i < 8; ++i) {
        // The hash sets where in its hop a mote starts, and 2 p carries it through two hops over
        // the wind-up.
        const double f = unit_fraction(p_e.hash(i, 0x903B0DE4u) + 2 * p_e.p);
        const float x = p_e.sdc.anchor.x + float(20 * (2 * p_e.hash(i, 0x52EDBC21u) - 1));
        // A hop starts and ends 5 px below the anchor and is 10 p high, so the motes barely move
        // early on and reach 5 px above it at p = 1.
        const float y = p_e.sdc.anchor.y + float(5 - 10 * p_e.p * std::sin(EFFECT_PI * f));
        fill_pixel_block(p_e.surface(), col, std::floor(x), std::floor(y), 2, 2);
    }
}

// Seed-only salts of the four bubbles, each with its phase offset.
constexpr uint32_t BUBBLE_SALTS[] = {0xD46F559Du, 0x521B6064u, 0xD806BEEFu, 0x4632F576u};

void flask(const Emblem &p_e) {
    const Vector2 f = p_e.sdc.anchor + Vector2(10, -14);
    const Color *ramp = p_e.ramp();
    const double p = p_e.p, a = p_e.a, e = p_e.sdc.elapsed;
    // Three discs from back to front, dark to bright; at p = 1 their radii are 6, 4 and 2.5. The
    // order matters, as each smaller disc lies on the one before.
    fill_ellipse(p_e.surface(), ramp_colour(ramp, 1, a), f, 2 + 4 * p, 2 + 4 * p, 1);
    fill_ellipse(p_e.surface(), ramp_colour(ramp, 2, a), f, 1 + 3 * p, 1 + 3 * p, 1);
    fill_ellipse(p_e.surface(), ramp_colour(ramp, 3, (0.7 + 0.3 * std::sin(40 * e)) * a), f, 1 + 1.5 * p,
                 1 + 1.5 * p, 1);
    for (int32_t j = 0; j < 4; ++j) {
        // Driven by elapsed time, not p, so a bubble takes 0.2 s to rise however long the wind-up
        // is. The four are a quarter of a cycle apart.
        const double rise = unit_fraction(5 * e + 0.25 * j);
        const Color bubble = ramp_colour(ramp, 3, (1 - rise) * a * p);
        // The bar makes no alpha test of its own.
        if (!is_visible(bubble)) continue;
        // Hashed from the seed alone, so a bubble rises in the same column, within 8 px of the
        // flask's centre, on every cycle.
        const double x = f.x + 8 * (2 * effect_hash_seed(p_e.sdc.seed, BUBBLE_SALTS[j]) - 1);
        fill_vbar(p_e.surface(), bubble, x, f.y - 14 * rise, 1);
    }
}

void flask_glow(const Emblem &p_e) {
    const double r = 8 + 14 * p_e.p;
    fill_ellipse(p_e.surface(), ramp_colour(p_e.ramp(), 2, 0.22 * p_e.a * p_e.p),
                 p_e.sdc.anchor + Vector2(10, -14), r, r, 0.4);
}

void gathering_smoke(const Emblem &p_e) {
    for (int32_t i = 0; i < 8; ++i) {
        // As f runs from 0 to 1 the puff moves from 30 px out to the centre and grows from 2 to 4,
        // then starts again outside.
        const double f = unit_fraction(p_e.hash(i, 0x903B0DE4u) + 1.4 * p_e.p);
        const double angle = EFFECT_TAU * p_e.hash(i, 0x52EDBC21u);
        const double d = 30 * (1 - f);
        const Vector2 c = p_e.centre + Vector2(float(std::cos(angle) * d), float(0.7 * std::sin(angle) * d));
        draw_smoke_puff(p_e.surface(), p_e.sdc.ramp_b, c, 2 + 2 * f, 1 - f, 0.8 * p_e.a);
    }
}

void smoke_glow(const Emblem &p_e) {
    const double outer = 6 + 12 * p_e.p, inner = 3 + 6 * p_e.p;
    fill_ellipse(p_e.surface(), ramp_colour(p_e.ramp(), 1, 0.3 * p_e.a), p_e.centre, outer, outer, 0.4);
    // The extra factor p brings the bright core in gradually, while the outer glow follows the
    // alpha alone.
    fill_ellipse(p_e.surface(), ramp_colour(p_e.ramp(), 3, 0.5 * p_e.a * p_e.p), p_e.centre, inner, inner,
                 0.6);
}

void converging_rings(const Emblem &p_e) {
    for (int32_t k = 0; k < 3; ++k) {
        const double f = unit_fraction(k / 3.0 + 1.5 * p_e.p);
        const double rx = 40 * (1 - f);
        // The sine is 0 at both ends of a cycle, which hides the ring's jump from radius 0 back to
        // 40. The three rings are a third of a cycle apart.
        draw_ellipse_ring(p_e.surface(), ramp_colour(p_e.ramp(), 2, 0.7 * p_e.a * std::sin(EFFECT_PI * f)),
                          p_e.sdc.anchor, rx, GROUND_SQUASH * rx, 1, 0.6);
    }
}

void drips(const Emblem &p_e) {
    const double p = p_e.p, e = p_e.sdc.elapsed;
    for (int32_t sigma : {-1, 1}) {
        // The heads sit 4 px to either side of the centre and sink by 2 px over the wind-up, with
        // a sideways tremble that grows to 0.5 px.
        const Vector2 head =
            p_e.centre + Vector2(float(0.5 * p * std::sin(45 * e + sigma) + 4 * sigma), float(-3 + 2 * p));
        draw_comet_trail(p_e.surface(), p_e.ramp(), head, EFFECT_PI / 2, 1 + 2 * p, p_e.a);
    }
}

const Color SLIT_CORE(0, 0, 0.02f);

void slit(const Emblem &p_e) {
    const double p = p_e.p;
    const Vector2 raw = p_e.centre + Vector2(22, -8);
    // Rounded once, so the rim, the core and the motes' target all share the same whole-pixel
    // centre.
    const double sx = std::round(raw.x), sy = std::round(raw.y);
    // Half the height eases from 4 px to 16 px; p = 0.5 already gives 13. It is never below 4, so
    // the division by it further down is sound.
    const double half = 4 + 12 * (1 - (1 - p) * (1 - p));
    // Truncated, so i / half stays within -1 .. 1 and w never drops below 1.
    const int32_t n = sat_i32(half);
    const Color rim = ramp_colour(p_e.ramp(), 2, 0.8 * p_e.a);
    const Color core = with_alpha(SLIT_CORE, clamp_unit(p_e.a));
    for (int32_t i = -n; i <= n; ++i) {
        const double y = sy + i;
        const double w = 1 + 2 * p * (1 - (i / half) * (i / half));
        // The rim goes first and is 1 px wider on each side, so the core drawn over it leaves only
        // a thin edge showing.
        fill_span_floored(p_e.surface(), rim, sx - w - 1, sx + w + 1, y);
        fill_span_floored(p_e.surface(), core, sx - w, sx + w, y);
    }
    draw_converging_motes(p_e.sdc, 6, p_e.ramp(), 77, Vector2(float(sx), float(sy)), 30, p, p_e.a, 0.8);
}

} // namespace

// Called once for each layer's paint, before the indicator draws there, so a style whose emblem
// spans two layers draws one part per call.
void paint_kind_99_emblem(const StyleDrawContext &p_sdc, int32_t p_style, double p_p, double p_alpha) {
    const Emblem e = {p_sdc, p_p, p_alpha, p_sdc.anchor + Vector2(0, -12), p_sdc.anchor + Vector2(0, 5)};
    const int32_t layer = p_sdc.layer;
    switch (p_style) {
    case 3:
        if (layer == EFFECT_LAYER_GROUND) plate_and_cracks(e);
        if (layer == EFFECT_LAYER_TOP) hopping_motes(e);
        break;
    case 12:
        if (layer == EFFECT_LAYER_TOP) flask(e);
        if (layer == EFFECT_LAYER_GLOW) flask_glow(e);
        break;
    case 14:
        if (layer == EFFECT_LAYER_TOP) gathering_smoke(e);
        if (layer == EFFECT_LAYER_GLOW) smoke_glow(e);
        break;
    case 25:
        if (layer == EFFECT_LAYER_GROUND) converging_rings(e);
        if (layer == EFFECT_LAYER_TOP) drips(e);
        break;
    case 38:
        if (layer == EFFECT_LAYER_TOP) slit(e);
        break;
    default:
        break;
    }
}

} // namespace oskel
