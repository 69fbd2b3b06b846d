#include "reactions/painters_40_52.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The beam leaves ORIGIN_LIFT px above the anchor; the muzzle ball sits MUZZLE px along it.
constexpr float ORIGIN_LIFT = 14, MUZZLE = 6;
// It fires AIM_LEAD s before the first strike, reaches its full width in WIDEN s and its full length in
// EXTEND s, narrows to NARROW_TO of its width from NARROW_START s and fades from FADE_START s after firing.
constexpr double AIM_LEAD = 0.02, WIDEN = 0.06, EXTEND = 0.07, NARROW_START = 0.25, FADE_START = 0.3;
constexpr double NARROW_BY = 0.6;
// However long the spread, the beam is at most this long: a script's huge spread would otherwise cost
// one step per 2 px every frame.
constexpr double MAX_LENGTH = 4096;
// One body step per STEP px, a scorch per SCORCH_STEP px, a glow blob per GLOW_STEP px and a strike mark
// on every MARK_EVERY-th step.
constexpr int32_t STEP = 2, SCORCH_STEP = 12, GLOW_STEP = 8, MARK_EVERY = 6;
constexpr int32_t MOTES = 12;
constexpr uint32_t MARK_PHASE_SALT = effect_salt(3), MARK_SIDE_SALT = effect_salt(2),
                   MOTE_SALT = effect_salt(0);

struct Beam {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 dir;    // D = (cos b, sin b)
    Vector2 across; // (-sin b, cos b)
    Vector2 origin; // O
    double e;
    double width;  // P
    double fade;   // o
    double length; // L
};

// floor(L / p_step) elements along the beam, none for a short, negative or undefined length.
int32_t elements(double p_length, int32_t p_step) {
    return std::max(0, sat_floor_i32(p_length / p_step));
}

void draw_scorches(const Beam &p_b) {
    const Color col = entry_colour(p_b.pal, 0, std::max(0.0, 0.35 * p_b.fade));
    const int32_t n = elements(p_b.length, SCORCH_STEP);
    for (int32_t j = 0; j < n; ++j) {
        const Vector2 c = p_b.ctx.anchor + p_b.dir * float(SCORCH_STEP * j) + Vector2(0, 2);
        fill_ellipse_half(p_b.s, col, c, 0.7 * p_b.width, 0.35 * p_b.width);
    }
}

void draw_body(const Beam &p_b) {
    const Color outer = entry_colour(p_b.pal, 1, std::max(0.0, 0.85 * p_b.fade));
    const Color middle = entry_colour(p_b.pal, 2, std::max(0.0, 0.95 * p_b.fade));
    const Color core = entry_colour(p_b.pal, 3, std::max(0.0, p_b.fade));
    const uint32_t seed = p_b.ctx.record->seed;
    const int32_t m = elements(p_b.length, STEP);
    for (int32_t j = 0; j < m; ++j) {
        const Vector2 q = p_b.origin + p_b.dir * float(STEP * j);
        const double w = 0.5 * p_b.width * (0.85 + 0.15 * std::sin(0.35 * STEP * j - 40 * p_b.e));
        const Vector2 n = p_b.across * float(w);
        draw_thick_line(p_b.s, outer, 2, q - n, q + n);
        draw_thick_line(p_b.s, middle, 2, q - n * 0.6f, q + n * 0.6f);
        draw_thick_line(p_b.s, core, 2, q - n * 0.28f, q + n * 0.28f);
        if (j % MARK_EVERY != 0) continue;
        const double t = std::fmod(effect_hash(seed, j, MARK_PHASE_SALT) + 2 * p_b.e, 1.0);
        const double side = (2 * effect_hash(seed, j, MARK_SIDE_SALT) - 1) * w;
        draw_strike_mark(p_b.ctx, j, q + p_b.across * float(side), t, p_b.fade);
    }
    fill_ellipse_solid(p_b.s, core, p_b.origin, 0.8 * p_b.width, 0.8 * p_b.width);
    fill_ellipse_solid(p_b.s, entry_colour(p_b.pal, 2, std::max(0.0, p_b.fade)),
                       p_b.origin + p_b.dir * float(p_b.length), 0.5 * p_b.width, 0.5 * p_b.width);
}

void draw_glow(const Beam &p_b) {
    const Color col = entry_colour(p_b.pal, 1, std::max(0.0, 0.17 * p_b.fade));
    const int32_t n = elements(p_b.length, GLOW_STEP);
    for (int32_t j = 0; j < n; ++j) {
        fill_ellipse_half(p_b.s, col, p_b.origin + p_b.dir * float(GLOW_STEP * j), 1.1 * p_b.width,
                          0.9 * p_b.width);
    }
}

// Before firing: a line growing along the path, a swelling ball at the muzzle and motes closing in on it.
void draw_aiming(const Beam &p_b, double p_q) {
    const double spread = p_b.ctx.record->spread;
    draw_pixel_line(p_b.s, entry_colour(p_b.pal, 2, clamp_unit(0.5 * p_q)), p_b.origin,
                    p_b.origin + p_b.dir * float(spread * p_q));
    const Vector2 muzzle = p_b.origin + p_b.dir * MUZZLE;
    const double rho = 7 * p_q + 2;
    fill_ellipse_solid(p_b.s, entry_colour(p_b.pal, 1, 1), muzzle, rho, rho);
    fill_ellipse_solid(p_b.s, entry_colour(p_b.pal, 3, 1), muzzle, 0.55 * rho, 0.55 * rho);
    if (!(p_q > MIN_VISIBLE_ALPHA)) return;
    const Color mote = entry_colour(p_b.pal, 3, p_q);
    const double r = 4 + 26 * (1 - p_q);
    for (int32_t k = 0; k < MOTES; ++k) {
        const double phi = EFFECT_TAU * effect_hash(p_b.ctx.record->seed, k, MOTE_SALT);
        fill_pixel_block(p_b.s, mote, muzzle.x + r * std::cos(phi), muzzle.y + r * std::sin(phi), 1, 1);
    }
}

} // namespace

void paint_kind_43(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fire_at = rec.delay - AIM_LEAD;
    const double h = e - fire_at;
    const float cos_b = float(std::cos(rec.base_angle)), sin_b = float(std::sin(rec.base_angle));
    Beam b{p_ctx,
           *p_ctx.surface,
           *p_ctx.palette,
           Vector2(cos_b, sin_b),
           Vector2(-sin_b, cos_b),
           Vector2(p_ctx.anchor.x, p_ctx.anchor.y - ORIGIN_LIFT),
           e,
           0,
           0,
           0};
    if (e < fire_at) {
        if (p_ctx.layer == EFFECT_LAYER_TOP) draw_aiming(b, e / fire_at);
        return;
    }
    const double a = h / WIDEN;
    const double width = a <= 1 ? rec.param * (1 - (1 - a) * (1 - a)) : rec.param;
    const double end = rec.life - fire_at;
    b.width = width * (1 - NARROW_BY * smooth_ramp(h, NARROW_START, end));
    b.fade = 1 - smooth_ramp(h, FADE_START, end);
    const double k = h / EXTEND;
    const double length = k <= 1 ? rec.spread * (1 - std::pow(1 - k, 1.6)) : rec.spread;
    b.length = std::min(length, MAX_LENGTH);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_scorches(b);
        break;
    case EFFECT_LAYER_TOP:
        draw_body(b);
        break;
    default:
        draw_glow(b);
        break;
    }
}

} // namespace oskel
