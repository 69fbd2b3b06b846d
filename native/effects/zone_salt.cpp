// Salt circles: a ring of salt that opens, breathes and flashes when it pulses, with crystals around its
// edge and, while the hero stands outside it, a tether of motes from the hero to the near edge.

#include "effects/zone_draw.hpp"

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
const Color SALT_WHITE(0.96f, 0.97f, 1.0f, 1.0f);
// Row widths of a tether mote, a plus sign: row k is centred on the mote and lies k - 1 pixels below it.
constexpr int32_t MOTE_ROWS[3] = {1, 3, 1};

// The pulse flash: 1 at the pulse, gone 0.33 s later.
double pulse_flash(double p_time, double p_pulse) {
    return std::clamp(1 - (p_time - p_pulse) / 0.33, 0.0, 1.0);
}

// The radius opened so far: the circle eases out to its full radius over its first 0.22 s.
double opened_radius(double p_r, double p_life, double p_max_life) {
    const double q = (p_max_life - p_life) / 0.22;
    if (q < 0) return 0;
    if (q > 1) return p_r;
    const double left = 1 - q;
    return p_r * (1 - left * left * left);
}

// The salt colour: the circle's colour taken 55% of the way to salt white.
Color salt_colour(const Color &p_hc) {
    return Color(p_hc.r + (SALT_WHITE.r - p_hc.r) * 0.55f, p_hc.g + (SALT_WHITE.g - p_hc.g) * 0.55f,
                 p_hc.b + (SALT_WHITE.b - p_hc.b) * 0.55f, 1.0f);
}

Color toward_white(const Color &p_c, double p_k, double p_alpha) {
    return Color(float(p_c.r + (1 - p_c.r) * p_k), float(p_c.g + (1 - p_c.g) * p_k),
                 float(p_c.b + (1 - p_c.b) * p_k), float(p_alpha));
}

Vector2 on_ellipse(const Vector2 &p_c, double p_r, double p_angle) {
    return p_c + Vector2(float(p_r * std::cos(p_angle)), float(SQUASH * p_r * std::sin(p_angle)));
}

// Motes run from the hero to the circle's near edge; each fades in over the first fifth of the way and
// out over the last.
void draw_tether(const DrawRoute &p_out, const Vector2 &p_pos, const Vector2 &p_hero, double p_r,
                 double p_time, double p_a, const Color &p_c1) {
    const Vector2 hp = p_hero + Vector2(0, 2);
    const Vector2 d = p_pos - hp;
    const real_t dist = d.length();
    if (!(dist > 0.9 * p_r)) return;
    const Vector2 dir = d / dist;
    const Vector2 edge = p_pos - Vector2(float(p_r * dir.x), float(SQUASH * p_r * dir.y));
    const Vector2 v = edge - hp;
    const int32_t motes = std::clamp(sat_i32(v.length() / 7), 2, 30);
    const double phase = std::fmod(1.6 * p_time, 1.0);
    // Lit from above: the top pixel halfway to white, the bottom one darker.
    const Color cols[3] = {
        Color(p_c1.r + (1 - p_c1.r) * 0.5f, p_c1.g + (1 - p_c1.g) * 0.5f, p_c1.b + (1 - p_c1.b) * 0.5f), p_c1,
        Color(0.7f * p_c1.r, 0.7f * p_c1.g, 0.7f * p_c1.b)};
    for (int32_t j = 0; j < motes; j++) {
        const double s = (j + phase) / motes;
        if (s >= 1) continue;
        const Vector2 q = pixel_round(hp + v * float(s));
        double al = 0.85 * p_a;
        if (5 * s < 1) {
            al *= 5 * s;
        } else if (5 * (1 - s) < 1) {
            al *= 5 * (1 - s);
        }
        for (int32_t k = 0; k < 3; k++) {
            const int32_t w = MOTE_ROWS[k];
            p_out.rect(Rect2(q.x - 1 + (3 - w) / 2, q.y - 1 + k, w, 1), with_alpha(cols[k], al));
        }
    }
}

} // namespace

void ZoneDraw::salt_ground(Object *p_ci, const Vector2 &p_pos, const Vector2 &p_hero, double p_r,
                           double p_life, double p_max_life, double p_a, double p_time, double p_pulse,
                           const Color &p_hc) {
    if (fx == nullptr) return;
    const double f = pulse_flash(p_time, p_pulse);
    const double R = opened_radius(p_r, p_life, p_max_life) * (1 + 0.02 * std::sin(4 * p_time + p_max_life));
    if (R < 3) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const Color c1 = salt_colour(p_hc);
    fx->px_stipple(p_ci, p_pos, 0.96 * R, 0.96 * SQUASH * R, with_alpha(p_hc, p_a * (0.16 + 0.2 * f)));
    fx->px_stipple(p_ci, p_pos, 0.5 * R, 0.5 * SQUASH * R, with_alpha(SALT_WHITE, p_a * (0.1 + 0.16 * f)));
    fx->px_ring(p_ci, p_pos, R + 1, SQUASH * R + 1, Color(0.05f, 0.04f, 0.1f, float(0.55 * p_a)), 1.0);
    fx->px_ring(p_ci, p_pos, R, SQUASH * R, with_alpha(c1, p_a * (0.8 + 0.2 * f)), 2.0);
    fx->px_ring(p_ci, p_pos, R - 2, SQUASH * R - 1.2, with_alpha(p_hc, p_a * (0.35 + 0.4 * f)), 1.0);
    const int32_t runes = std::clamp(sat_i32(R / 4.5), 5, 10);
    fx->rune_ring(p_ci, p_pos, 0.7 * R, SQUASH, with_alpha(c1, 0.85 * p_a), p_time + p_max_life, 0.45, runes);

    // The ripple travels outward once a second or so.
    const double ph = std::fmod(0.9 * p_time + p_max_life, 1.0);
    const double rho = 0.2 + 0.78 * ph;
    fx->px_ring(p_ci, p_pos, R * rho, SQUASH * R * rho, with_alpha(p_hc, (1 - ph) * 0.45 * p_a), 1.0);

    // The pulse ring has no lower bound in time: a pulse stamped in the future shows it shrunk.
    const double since_pulse = p_time - p_pulse;
    if (since_pulse < 0.3) {
        const double u = since_pulse / 0.3;
        const double g = 0.5 + 0.6 * u;
        fx->px_ring(p_ci, p_pos, R * g, SQUASH * R * g, with_alpha(SALT_WHITE, (1 - u) * 0.9 * p_a), 2.0);
    }

    const int32_t crystals = std::clamp(sat_i32(0.42 * R), 6, 14);
    for (int32_t i = 0; i < crystals; i++) {
        const Vector2 p = on_ellipse(p_pos, R, Math::TAU * i / crystals + p_max_life) + Vector2(0, -3);
        fx->blit_rot(target, crystal_sprite, i % 3, p, with_alpha(c1, p_a), Color(1, 1, 1, float(p_a)), 0,
                     Vector2(1.25f, 1.25f));
    }
    draw_tether(DrawRoute(target), p_pos, p_hero, R, p_time, p_a, c1);
}

void ZoneDraw::salt_glow(Object *p_ci, const Vector2 &p_pos, double p_r, double p_life, double p_max_life,
                         double p_time, double p_pulse, const Color &p_hc) {
    if (fx == nullptr) return;
    const double f = pulse_flash(p_time, p_pulse);
    const double fo = std::min(p_life / 0.3, 1.0);
    const double R = opened_radius(p_r, p_life, p_max_life);
    if (R < 3) return;
    const RID target = FxDraw::canvas_target(p_ci);
    fx->px_ring(p_ci, p_pos, R, SQUASH * R, toward_white(p_hc, 0.25, (0.55 + 0.4 * f) * fo), 1.0);
    for (int32_t i = 0; i < 4; i++) {
        const double angle = Math::TAU * i * 0.25 + 1.2 * p_time + p_max_life;
        fx->glow_rid(target, on_ellipse(p_pos, R, angle), 5, 3.5, with_alpha(p_hc, 0.55 * fo),
                     p_time + 0.3 * i);
    }
    if (f > 0) {
        fx->glow_rid(target, p_pos, 0.8 * R, 0.8 * SQUASH * R, with_alpha(p_hc, 0.35 * f * fo), p_time);
    }
}

} // namespace oskel
