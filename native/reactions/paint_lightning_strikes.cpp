#include "reactions/painters_40_52.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The area shadow fades in over SHADOW_IN s and out over the last SHADOW_OUT s of the life.
constexpr double SHADOW_IN = 0.2, SHADOW_OUT = 0.5;
// The five latest strikes show, each for STRIKE_TIME s; a bolt lasts BOLT_TIME s, full bright for the
// first BOLT_FULL s and fading over the BOLT_FADE s after; the light column lasts COLUMN_TIME s and the flash
// FLASH_TIME s.
constexpr int32_t SHOWN = 5;
constexpr double STRIKE_TIME = 0.5, BOLT_TIME = 0.26, BOLT_FULL = 0.05, BOLT_FADE = 0.21, COLUMN_TIME = 0.12,
                 FLASH_TIME = 0.3;
constexpr double FLASH_SIZE = 32;
constexpr int32_t SCORCH_LEVEL = 13;
constexpr double SCORCH_RX = 9, SCORCH_RY = 5.58;
constexpr double RING_GROW = 0.25, RING_START = 3, RING_FULL = 21;
// The bolt drops SKY_HEIGHT px from a sky point up to SKY_SWAY px to the side of its strike, in
// BOLT_SEGMENTS segments bent by up to BOLT_BEND px, and its shape changes FLICKER times a second.
constexpr float SKY_HEIGHT = 130;
constexpr double SKY_SWAY = 22, BOLT_BEND = 14, FLICKER = 45;
constexpr int32_t BOLT_SEGMENTS = 13;
// Two forks leave bolt points 3 and 7 in FORK_SEGMENTS segments bent by up to FORK_BEND px.
constexpr int32_t FORKS = 2, FORK_SEGMENTS = 5;
constexpr double FORK_BEND = 7;
constexpr uint32_t SKY_SALT = effect_salt(0), FORK_END_SALT = effect_salt(-1);
constexpr uint32_t FLICKER_STRIDE = 211;

struct Storm {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
};

void draw_shadow(const Storm &p_st) {
    const ResEffect &rec = *p_st.ctx.record;
    const double e = p_st.ctx.elapsed;
    const double alpha =
        0.25 * smoothstep_clamped(e / SHADOW_IN) * (1 - smooth_ramp(e, rec.life - SHADOW_OUT, rec.life));
    fill_ellipse(p_st.s, entry_colour(p_st.pal, 0, alpha), p_st.ctx.anchor, rec.radius, SQUASH * rec.radius,
                 0.4);
}

void draw_scorch(const Storm &p_st, const Vector2 &p_p, double p_t) {
    const double left = 1 - smoothstep(2 * p_t);
    fill_ellipse_dithered(p_st.s, entry_colour(p_st.pal, 0, std::max(0.0, 0.8 * left)), p_p, SCORCH_RX,
                          SCORCH_RY, SCORCH_LEVEL);
    const double g = 1 - 4 * p_t;
    const double k = p_t <= RING_GROW ? RING_START + (RING_FULL - RING_START) * (1 - g * g) : RING_FULL;
    draw_ellipse_ring(p_st.s, entry_colour(p_st.pal, 2, std::max(0.0, left)), p_p, k, SQUASH * k, 2, 1);
}

void draw_bolt(const Storm &p_st, int32_t p_i, const Vector2 &p_p, double p_t) {
    const uint32_t seed = p_st.ctx.record->seed;
    const double b = p_t < BOLT_FULL ? 1 : 1 - smoothstep((p_t - BOLT_FULL) / BOLT_FADE);
    // The shape flickers; the sky point, from the plain seed, stays put.
    const uint32_t flicker = seed + FLICKER_STRIDE * uint32_t(p_i) + uint32_t(int32_t(FLICKER * p_t));
    const Vector2 sky(p_p.x + float(SKY_SWAY * (2 * effect_hash(seed, p_i, SKY_SALT) - 1)),
                      p_p.y - SKY_HEIGHT);
    const BoltPath bolt = make_bolt_path(flicker, BOLT_SEGMENTS, sky, p_p, BOLT_BEND);
    const Color glow = entry_colour(p_st.pal, 1, std::max(0.0, 0.35 * b));
    const Color body = entry_colour(p_st.pal, 2, std::max(0.0, 0.9 * b));
    const Color core = entry_colour(p_st.pal, 3, std::max(0.0, b));
    for (int32_t j = 0; j + 1 < bolt.count; ++j) {
        draw_thick_line(p_st.s, glow, 5, bolt.points[j], bolt.points[j + 1]);
        draw_thick_line(p_st.s, body, 3, bolt.points[j], bolt.points[j + 1]);
        draw_pixel_line(p_st.s, core, bolt.points[j], bolt.points[j + 1]);
    }
    const Color fork_body = entry_colour(p_st.pal, 2, std::max(0.0, 0.9 * 0.85 * b));
    const Color fork_core = entry_colour(p_st.pal, 3, std::max(0.0, 0.85 * b));
    for (int32_t f = 0; f < FORKS; ++f) {
        const Vector2 from = bolt.points[3 + 4 * f];
        const double g = effect_hash(flicker, 7 + f, FORK_END_SALT);
        const Vector2 to(from.x + float(50 * (2 * g - 1)), from.y + float(40 + 10 * f));
        const BoltPath fork = make_bolt_path(flicker + 9 + uint32_t(f), FORK_SEGMENTS, from, to, FORK_BEND);
        for (int32_t m = 0; m + 1 < fork.count; ++m) {
            draw_pixel_line(p_st.s, fork_body, fork.points[m], fork.points[m + 1]);
            draw_pixel_line(p_st.s, fork_core, fork.points[m], fork.points[m + 1]);
        }
    }
}

void draw_light(const Storm &p_st, const Vector2 &p_p, double p_t) {
    draw_flash_glow(p_st.ctx, p_p, p_t, FLASH_TIME, FLASH_SIZE);
    if (p_t < COLUMN_TIME) {
        fill_ellipse_half(p_st.s, entry_colour(p_st.pal, 1, 0.16 * (1 - p_t / COLUMN_TIME)),
                          Vector2(p_p.x, p_p.y - 50), 38, 70);
    }
}

} // namespace

void paint_kind_44(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const Storm st{p_ctx, *p_ctx.surface, *p_ctx.palette};
    if (p_ctx.layer == EFFECT_LAYER_GROUND) draw_shadow(st);
    for_latest_strikes(p_ctx, SHOWN - 1, [&](int32_t p_i, double p_t) {
        if (p_t < 0 || p_t > STRIKE_TIME) return;
        const Vector2 p = p_ctx.fx->strike_point(rec, p_i);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_scorch(st, p, p_t);
            break;
        case EFFECT_LAYER_TOP:
            if (p_t < BOLT_TIME) draw_bolt(st, p_i, p, p_t);
            break;
        default:
            draw_light(st, p, p_t);
            break;
        }
    });
}

} // namespace oskel
