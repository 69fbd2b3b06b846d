#include "reactions/painter_helpers.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr uint32_t CRACKLE_X_SALT = 0x0F980917u;
constexpr uint32_t CRACKLE_Y_SALT = 0x8585D79Cu;
// The crackle's end point jumps this many times over the phase, up to CRACKLE_REACH px in x and y.
constexpr double CRACKLE_STEPS = 40;
constexpr double CRACKLE_REACH = 7;

// Draws the pixel only when its alpha is visible.
void mark_pixel(const EffectSurface &p_surface, const Color &p_col, double p_x, double p_y) {
    if (is_visible(p_col)) fill_vbar(p_surface, p_col, p_x, p_y, 1);
}

struct MarkArgs {
    const EffectSurface &surface;
    const EffectPalette &palette;
    int32_t i;
    double px, py; // the point
    double t;      // phase
    double a;      // strength
    double f;      // fade (1 - t) a
};

Color colour(const MarkArgs &p_m, int32_t p_entry, double p_alpha) {
    return entry_colour(p_m.palette, p_entry, p_alpha);
}

void draw_ember(const MarkArgs &p_m) {
    if (!(p_m.f >= 0)) return;
    const Color col = colour(p_m, p_m.t < 0.2 ? 3 : 2, std::min(p_m.f, 1.0));
    mark_pixel(p_m.surface, col, p_m.px + 2 * std::sin(8 * p_m.t + p_m.i), p_m.py - 30 * p_m.t);
}

void draw_twinkle(const MarkArgs &p_m) {
    // Rises to a at t = 1/6 and is back at (about) 0 from t = 1/3 on.
    const double e = p_m.a * std::sin(EFFECT_PI * std::clamp(3 * p_m.t, 0.0, 1.0));
    if (!(e >= 0)) return;
    mark_pixel(p_m.surface, colour(p_m, 3, std::min(e, 1.0)), p_m.px, p_m.py);
    const Color arm = colour(p_m, 2, std::min(0.8 * e, 1.0));
    if (!is_visible(arm)) return;
    mark_pixel(p_m.surface, arm, p_m.px - 1, p_m.py);
    mark_pixel(p_m.surface, arm, p_m.px + 1, p_m.py);
    mark_pixel(p_m.surface, arm, p_m.px, p_m.py - 1);
    mark_pixel(p_m.surface, arm, p_m.px, p_m.py + 1);
}

void draw_crackle(const MarkArgs &p_m, uint32_t p_seed) {
    // Wrap-around arithmetic: the base is a hash input, and huge phases saturate before they get here.
    const uint32_t n = uint32_t(sat_i32(CRACKLE_STEPS * p_m.t));
    const uint32_t x0 = (53u * uint32_t(p_m.i) + n + p_seed) * 0x9E3779B1u;
    const double hx = effect_mix(x0 ^ CRACKLE_X_SALT);
    const double hy = effect_mix(x0 ^ CRACKLE_Y_SALT);
    const Vector2 p(float(p_m.px), float(p_m.py));
    const Vector2 q = p + Vector2(float(CRACKLE_REACH * (2 * hx - 1)), float(CRACKLE_REACH * (2 * hy - 1)));
    draw_pixel_line(p_m.surface, colour(p_m, 2, clamp_unit(p_m.f)), p, q);
}

void draw_bubble(const MarkArgs &p_m) {
    const Vector2 c(float(p_m.px), float(p_m.py) - float(14 * p_m.t));
    const double r = 2 * p_m.t + 1.5;
    draw_arc_ring(p_m.surface, colour(p_m, 2, clamp_unit(p_m.f)), c, r, r, 1, 0, EFFECT_TAU);
}

void draw_mote(const MarkArgs &p_m) {
    if (!(p_m.f >= 0)) return;
    const double y = p_m.py - 22 * p_m.t;
    mark_pixel(p_m.surface, colour(p_m, 3, std::min(p_m.f, 1.0)), p_m.px, y);
    mark_pixel(p_m.surface, colour(p_m, 2, std::min(0.7 * p_m.f, 1.0)), p_m.px, y - 1);
}

void draw_drip(const MarkArgs &p_m) {
    if (!(p_m.f >= 0)) return;
    const Color col = colour(p_m, 2, std::min(p_m.f, 1.0));
    if (!is_visible(col)) return;
    // Up by 0.625 px until t = 0.125, then falling to 30 px below the point at t = 1.
    const double t = p_m.t;
    fill_vbar(p_m.surface, col, p_m.px + 16 * t * std::cos(2.1 * p_m.i), p_m.py - 10 * t + 40 * t * t, 2);
}

void draw_wisp(const MarkArgs &p_m) {
    if (!(p_m.f >= 0)) return;
    const double y = p_m.py - 16 * p_m.t;
    const double sway = 7 * p_m.t + p_m.i;
    mark_pixel(p_m.surface, colour(p_m, 2, std::min(p_m.f, 1.0)), std::floor(p_m.px + 4 * std::sin(sway)),
               std::floor(y));
    mark_pixel(p_m.surface, colour(p_m, 1, std::min(0.8 * p_m.f, 1.0)),
               std::floor(p_m.px + 4 * std::sin(sway + 0.4)), std::floor(y + 1));
}

} // namespace

void draw_strike_mark(const EffectDrawContext &p_ctx, int32_t p_i, const Vector2 &p_point, double p_t,
                      double p_strength) {
    const MarkArgs m{*p_ctx.surface, *p_ctx.palette,        p_i, p_point.x, p_point.y, p_t,
                     p_strength,     (1 - p_t) * p_strength};
    switch (p_ctx.record->palette) {
    case STRIKE_LOOK_EMBER:
        draw_ember(m);
        break;
    case STRIKE_LOOK_TWINKLE:
        draw_twinkle(m);
        break;
    case STRIKE_LOOK_CRACKLE:
        draw_crackle(m, p_ctx.record->seed);
        break;
    case STRIKE_LOOK_BUBBLE:
        draw_bubble(m);
        break;
    case STRIKE_LOOK_MOTE:
        draw_mote(m);
        break;
    case STRIKE_LOOK_DRIP:
        draw_drip(m);
        break;
    default: // every other palette index, negative ones too
        draw_wisp(m);
        break;
    }
}

} // namespace oskel
