// Bells: a bell hangs above the hero, winds up and strikes, and the strike sends a ring over the ground.
// All three layers measure the time to the strike, s = e - delay - wind, negative before it.

#include "effects/zone_draw.hpp"

#include "core/limits.hpp"
#include "core/pixel_round.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.55;
// The ring-out of the strike lasts this long; the flash at the bell a third of it.
constexpr double RING_OUT = 0.45;
constexpr double FLASH = 0.14;
// The swing from the wound-up angle to the far side takes this long.
constexpr double SWING = 0.06;

const Color GOLD(1.0f, 0.8f, 0.34f, 1.0f);
const Color PALE_GOLD(1.0f, 0.95f, 0.74f, 1.0f);
const Color BRONZE(1.0f, 0.76f, 0.26f, 1.0f);
const Color DARK(0.14f, 0.08f, 0.04f, 1.0f);

// Half-widths of the bell's outline, top to bottom, at scale 1.
constexpr int32_t BELL_PROFILE[16] = {3, 5, 7, 9, 10, 10, 10, 11, 11, 11, 12, 13, 15, 17, 18, 18};

double strike_time(double p_life, double p_max_life, double p_delay, double p_wind) {
    return p_max_life - p_life - p_delay - p_wind;
}

double cube(double p_x) {
    return p_x * p_x * p_x;
}

// Width of bell row i at scale p_s. The profile row is kept inside the table for any scale.
int64_t bell_row_width(int32_t p_i, double p_s) {
    const int32_t row = std::clamp(sat_floor_i32(p_i / p_s), 0, 15);
    return sat_round_i64(BELL_PROFILE[row] * p_s);
}

struct Swing {
    double angle;
    double scale;
};

// The bell grows in while it winds up, swings through at the strike and rings out, damped.
Swing bell_swing(double p_s, double p_wind) {
    if (p_s < 0) {
        // An unguarded wind of 0 gives t = -inf: the bell hangs still.
        const double t = p_s / p_wind + 1;
        if (t < 0) return {-0.0, 0.55};
        if (t > 1) return {-0.85, 1};
        return {-0.85 * (1 - (1 - t) * (1 - t)), 3 * t < 1 ? 0.55 + 0.45 * 3 * t : 1};
    }
    if (p_s < SWING) {
        const double q = p_s / SWING;
        return {-0.85 + 1.55 * (3 - 2 * q) * q * q, 1};
    }
    const double after = p_s - SWING;
    return {0.7 * std::exp(-6 * after) * std::cos(26 * after), 1};
}

} // namespace

void ZoneDraw::bell_ground(Object *p_ci, const Vector2 &p_pos, const Vector2 &p_hero, double p_r,
                           double p_life, double p_max_life, double p_a, double p_time, double p_wind,
                           double p_delay, int32_t p_lvl, int32_t p_seed7) {
    if (fx == nullptr) return;
    const double s = strike_time(p_life, p_max_life, p_delay, p_wind);
    if (s < 0) {
        // The wind-up: a ring closing in on the hero.
        if (p_wind <= 0) return;
        double t = s / std::max(p_wind, 0.01) + 1;
        double u = 0.5, v = 0.3;
        if (t < 0) {
            t = 0;
        } else {
            u = 0.5 - 0.3 * t;
            v = 0.3 + 0.5 * t;
        }
        fx->px_ring(p_ci, p_hero, u * p_r, SQUASH * u * p_r, with_alpha(GOLD, v), 1.0);
        fx->rune_ring(p_ci, p_hero, 0.9 * u * p_r, SQUASH, with_alpha(PALE_GOLD, 0.5 + 0.4 * t), p_time, 2.0,
                      6);
        return;
    }
    double p = s / RING_OUT, b = 0, R = p_r;
    if (p > 1) {
        p = 1;
    } else {
        b = 1 - p;
        R = p_r * (1 - cube(b));
    }
    if (R < 4) return;
    const double u = 1 - p * p;
    fx->px_stipple(p_ci, p_pos, R, SQUASH * R, with_alpha(GOLD, 0.2 * u * p_a));
    fx->px_ring(p_ci, p_pos, R + 1, SQUASH * R + 1, with_alpha(DARK, 0.5 * u * p_a), 1.0);
    const int32_t th = std::clamp(sat_round_i32(2 + 0.5 * p_lvl - 2 * p), 1, 4);
    fx->px_ring(p_ci, p_pos, R, SQUASH * R,
                Color(1.0f, float(0.95 - 0.15 * p), float(0.74 - 0.4 * p), float(0.95 * u * p_a)), th);
    fx->px_ring(p_ci, p_pos, 0.84 * R, 0.84 * SQUASH * R, with_alpha(GOLD, 0.5 * u * p_a), 1.0);
    // The spokes: more for higher levels, bounded so that a wild level cannot flood the canvas.
    const int64_t spokes = std::min<int64_t>(2 * int64_t(p_lvl) + 10, MAX_SCRIPT_COUNT);
    const Color spoke_col = with_alpha(PALE_GOLD, 0.8 * u * p_a);
    for (int64_t i = 0; i < spokes; i++) {
        const double angle = Math::TAU * double(i) / double(spokes) + p_seed7;
        const Vector2 dir(float(std::cos(angle)), float(SQUASH * std::sin(angle)));
        fx->px_line(p_ci, p_pos + dir * float(R), p_pos + dir * float(R + 3 + 2 * double(p_lvl) * b),
                    spoke_col, 1);
    }
}

void ZoneDraw::bell_bell(Object *p_ci, const Vector2 &p_hero, double p_life, double p_max_life, double p_a,
                         double p_wind, double p_delay, int32_t p_lvl) {
    if (fx == nullptr) return;
    const DrawRoute out(FxDraw::canvas_target(p_ci));
    const Swing swing = bell_swing(strike_time(p_life, p_max_life, p_delay, p_wind), p_wind);
    const double S = (0.9 + 0.12 * p_lvl) * swing.scale;
    const double rope = 12 + 2.0 * p_lvl;
    const Vector2 P = pixel_round(p_hero + Vector2(0, float(-78 - 4.0 * p_lvl)));
    // Rows bounded so that a wild level cannot flood the canvas; real bells have a few dozen.
    const int32_t n = std::min(sat_round_i32(16 * S), MAX_SCRIPT_COUNT);
    const Vector2 B = P + Vector2(float(std::round(rope * std::sin(swing.angle))),
                                  float(std::round(rope * std::cos(swing.angle))));
    const double k = 0.3 * std::sin(swing.angle); // the bell leans with its swing
    const Color dark = with_alpha(DARK, p_a);

    fx->px_line(p_ci, P + Vector2(0, 1), B, dark, 3);
    fx->px_line(p_ci, P, B, with_alpha(BRONZE, p_a), 1);
    out.rect(Rect2(P.x - 2, P.y - 2, 5, 4), dark);
    out.rect(Rect2(P.x - 1, P.y - 1, 3, 2), with_alpha(GOLD, p_a));

    const Color outline = with_alpha(DARK, 0.92 * p_a);
    for (int32_t i = 0; i < n; i++) {
        const int64_t w = bell_row_width(i, S);
        out.rect(Rect2(float(B.x + std::round(k * i) - (w + 2) / 2), B.y + i - 1, float(w + 2), 3), outline);
    }
    const int64_t lip = n >= 24 ? n - n / 6 : int64_t(n) - 3;
    const Color body = with_alpha(BRONZE, p_a), below_lip = Color(0.72f, 0.44f, 0.12f, float(p_a));
    const Color rim = Color(0.314f, 0.188f, 0.064f, float(p_a)), highlight = with_alpha(PALE_GOLD, p_a);
    const Color shade = Color(0.612f, 0.374f, 0.102f, float(p_a));
    for (int32_t i = 0; i < n; i++) {
        const int64_t w = bell_row_width(i, S);
        const float x = float(B.x + std::round(k * i) - w / 2);
        const float y = B.y + i;
        const bool last = i == n - 1;
        out.rect(Rect2(x, y, float(w), 1), last ? rim : i < lip ? body : below_lip);
        if (!last && w > 4) {
            const int64_t h = std::max<int64_t>(1, sat_round_i64(0.2 * double(w)));
            out.rect(Rect2(x + 1, y, float(h), 1), highlight);
            out.rect(Rect2(float(x + w - h - 1), y, float(h + 1), 1), i < lip ? shade : dark);
        }
        if (i == lip) out.rect(Rect2(x, y, float(w), 1), with_alpha(PALE_GOLD, 0.9 * p_a));
    }

    const double cx = B.x + std::round(n * k - 3 * std::sin(1.4 * swing.angle));
    const double cy = B.y + n + 1.0;
    out.rect(Rect2(float(cx - 2), float(cy - 1), 4, 4), dark);
    out.rect(Rect2(float(cx - 1), float(cy), 2, 2), with_alpha(GOLD, p_a));
}

void ZoneDraw::bell_glow(Object *p_ci, const Vector2 &p_pos, const Vector2 &p_hero, double p_r, double p_life,
                         double p_max_life, double p_time, double p_wind, double p_delay, int32_t p_lvl) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const double s = strike_time(p_life, p_max_life, p_delay, p_wind);
    if (s < 0) {
        if (p_wind <= 0) return;
        const double t = std::max(s / p_wind + 1, 0.0);
        fx->glow_rid(target, p_hero + Vector2(0, -44), 6 * t, 6 * t, with_alpha(GOLD, 0.3 * t), p_time);
        return;
    }
    if (s < FLASH) {
        const double q = s / FLASH;
        const Vector2 c = p_hero + Vector2(0, float(-44 - 6.0 * p_lvl));
        const double g = 3.0 * p_lvl + 14;
        fx->glow_rid(target, c, g, g, with_alpha(PALE_GOLD, 0.8 * (1 - q)), p_time);
        fx->star(p_ci, c, 2.0 * p_lvl + 8, with_alpha(PALE_GOLD, 0.95 * (1 - q)), sat_i32(3 * q), true,
                 Vector2());
    }
    if (s < RING_OUT) {
        const double p = s / RING_OUT;
        const double R = p_r * (1 - cube(1 - p));
        fx->px_ring(p_ci, p_pos, R, SQUASH * R, with_alpha(GOLD, 0.55 * (1 - p)), 1.0);
    }
}

} // namespace oskel
