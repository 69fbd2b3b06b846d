#include "reactions/effect_figure.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/painters_16_18.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The fire burst (kind 17), drawn by the root: it holds full strength for BURST_HOLD s, then fades out
// over the rest of its life.
constexpr double BURST_HOLD = 0.3;
constexpr int32_t RAYS = 8, EMBERS = 26;
// The tongues narrow between 0.1 and 0.8 s: the divisor is 0.8 - 0.1 as a double.
constexpr double TONGUE_NARROW_START = 0.1, TONGUE_NARROW_TIME = 0.7000000000000001;
constexpr double EMBER_LIFE = 0.9;

struct Burst : EffectFigure {
    double fade; // phi

    explicit Burst(const EffectDrawContext &p_ctx)
        : EffectFigure(p_ctx), fade(fade_out_after(t, BURST_HOLD, rec.life - BURST_HOLD)) {}
};

void draw_burst_ground(const Burst &p_b) {
    const double radius = p_b.rec.radius;
    const double rr = 1.6 * radius * ease_out(p_b.t, 0.35, 2.4);
    fill_ellipse(p_b.s, entry_colour(p_b.pal, 1, std::max(0.0, 0.4 * p_b.fade)), p_b.anchor, 0.7 * rr,
                 GROUND_SQUASH * 0.7 * rr, 0.5);
    if (rr >= 1)
        draw_ellipse_ring(p_b.s, entry_colour(p_b.pal, 2, 0.95 * fade_out_after(p_b.t, 0.1, 0.6)), p_b.anchor,
                          rr, GROUND_SQUASH * rr, 3, 1);
    if (0.85 * rr >= 1)
        draw_ellipse_ring(p_b.s, entry_colour(p_b.pal, 3, 0.9 * fade_out_after(p_b.t, 0.05, 0.45)),
                          p_b.anchor, 0.85 * rr, GROUND_SQUASH * 0.85 * rr, 1, 1);
    // The rays start at 0.2 R and shoot out to 1.3 R; they point inward while shorter than that.
    const double reach = 1.3 * radius * ease_out(p_b.t, 0.3, 2);
    const double a = std::max(0.0, 0.9 * p_b.fade);
    for (int32_t k = 0; k < RAYS; ++k) {
        const double theta = k * EFFECT_TAU / RAYS + 0.2;
        draw_thick_line(p_b.s, entry_colour(p_b.pal, k % 2 == 0 ? 2 : 1, a), 2,
                        ground_point(p_b.anchor, 0.2 * radius, theta),
                        ground_point(p_b.anchor, reach, theta));
    }
}

void draw_burst_top(const Burst &p_b) {
    const double t = p_b.t, phi = p_b.fade;
    const double g = ease_out(t, 0.22, 2.2);
    const double z = 0.6 * (14 - 9 * smoothstep_clamped((t - TONGUE_NARROW_START) / TONGUE_NARROW_TIME));
    const Vector2 a = p_b.anchor;
    draw_flame_tongue(p_b.s, p_b.pal, a, 34 * g * phi, z, 12 * t, phi, 0);
    draw_flame_tongue(p_b.s, p_b.pal, a + Vector2(-9, 2), 18 * g * phi, z, 13 * t + 1, phi, -0.2);
    draw_flame_tongue(p_b.s, p_b.pal, a + Vector2(9, 2), 20 * g * phi, z, 14 * t + 2, phi, 0.2);
    // Embers fly out of the anchor, squashed to half height, and rise 30 px; each starts up to 0.04 s late.
    // They do not follow the fade.
    for (int32_t j = 0; j < EMBERS; ++j) {
        const double te = (t - 0.04 * p_b.hash(j, effect_salt(0))) / EMBER_LIFE;
        if (!(te > 0 && te < 1)) continue;
        const double theta = EFFECT_TAU * p_b.hash(j, effect_salt(1));
        const double r = 8 + 70 * p_b.hash(j, effect_salt(2)) * (1 - std::pow(1 - te, 1.5));
        const double x = a.x + r * std::cos(theta);
        const double y = a.y + 0.5 * r * std::sin(theta) - 30 * (1 - (1 - te) * (1 - te));
        fill_pixel_block(p_b.s, entry_colour(p_b.pal, te < 0.4 ? 3 : 2, 1 - te), x, y, 2, 2);
    }
}

void draw_burst_glow(const Burst &p_b) {
    // A column of light above the anchor, widening from 16 to 40 px in 0.2 s and gone at 0.5 s.
    const double u = clamp_unit(p_b.t / 0.2);
    const double rx = 40 * (0.4 + 0.6 * (1 - (1 - u) * (1 - u)));
    fill_ellipse(p_b.s, entry_colour(p_b.pal, 3, std::max(0.0, 0.45 * fade_out_after(p_b.t, 0, 0.5))),
                 p_b.anchor - Vector2(0, 20), rx, 50, 0.5);
    const double spread = 1.3 * p_b.rec.radius * ease_out(p_b.t, 0.3, 2);
    fill_ellipse(p_b.s, entry_colour(p_b.pal, 1, std::max(0.0, 0.3 * p_b.fade)), p_b.anchor, spread,
                 GROUND_SQUASH * spread, 0.5);
}

void paint_fire_burst(const EffectDrawContext &p_ctx) {
    const Burst b(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_burst_ground(b);
        break;
    case EFFECT_LAYER_TOP:
        draw_burst_top(b);
        break;
    default:
        draw_burst_glow(b);
        break;
    }
}

} // namespace

void paint_kinds_16_18(const EffectDrawContext &p_ctx) {
    switch (p_ctx.record->kind) {
    case 16:
        paint_kind_16(p_ctx);
        break;
    case 17:
        paint_fire_burst(p_ctx);
        break;
    case 18:
        paint_kind_18(p_ctx);
        break;
    default:
        break;
    }
}

} // namespace oskel
