// Style set E's spinning slab with spears (style 3): at the first strike a heavy slab is thrown off to one
// side, spinning, while a ground panel with a sunken inset opens under the anchor, cracks and two shock
// rings run out, stakes sprout round it and a fan or ring of spears bursts from the body point amid sparks,
// debris and dust. The slab lands beside the panel at 0.46 s and lies there until everything fades between
// 0.9 s and 1.7 s after the strike.

#include "reactions/styled/style_sets.hpp"

#include "core/saturate.hpp"
#include "reactions/effect_figure.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr uint32_t SIDE_SALT = 0x0F980917u; // seed-only: one side per effect
constexpr double THROW = 44;                // how far beside the anchor the slab lands
constexpr double SLAB_HALF_WIDTH = 20, SLAB_HALF_LENGTH = 8;
constexpr double LANDING = 0.46;
constexpr int32_t CRACKS = 11;
constexpr int32_t PANEL_HALF_ROWS = 10;
constexpr int32_t STAKES = 9;
constexpr int32_t DEBRIS = 12;
constexpr int32_t DUST_PUFFS = 6;
constexpr int32_t LEAST_SPEARS = 8;

struct Slab {
    double sd, fade;
    double side; // +1 right, -1 left
    Vector2 g;   // the ground point, 9 px below the anchor
    Vector2 c;   // the body point, 12 px above it
};

// The spears' layout, shared by the top and glow layers: n of them thrown out from the body point, their
// points reaching from 8 px to 70 px over the first 0.24 s.
struct Spears {
    int32_t n;
    double q; // 1 at the strike, 0 once they are out
    double reach;

    Spears(const StyleDrawContext &p_sdc, double p_sd)
        : n(field_count(p_sdc.strike_interval, LEAST_SPEARS)), q(1 - std::min(p_sd / 0.24, 1.0)),
          reach(8 + 62 * (1 - std::pow(q, 1.8))) {}

    Vector2 point(const Slab &p_s, double p_angle) const {
        return p_s.c + Vector2(float(std::cos(p_angle) * reach), float(0.8 * std::sin(p_angle) * reach));
    }
};

// The panel under the anchor: 21 rows narrowing toward the ends, a lit inner band above the middle row
// and a shaded one below, and an inset that opens with g.
void draw_panel(const StyleDrawContext &p_sdc, const Slab &p_s, double p_g) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const Color edge = ramp_colour(a, 0, p_s.fade), lit = ramp_colour(a, 2, p_s.fade),
                shaded = ramp_colour(a, 1, p_s.fade), inset = ramp_colour(a, 0, p_s.fade * p_g);
    for (int32_t i = -PANEL_HALF_ROWS; i <= PANEL_HALF_ROWS; ++i) {
        const double y = p_s.g.y + float(i);
        const double u = std::abs(i) / double(PANEL_HALF_ROWS);
        const double hw = 28 - 5 * u * u;
        const double x0 = p_sdc.anchor.x - hw, x1 = p_sdc.anchor.x + hw;
        fill_span_floored(surface, edge, x0, x1, y);
        if (u < 0.88) fill_span_floored(surface, i < 0 ? lit : shaded, x0 + 1, x1 - 1, y);
        if (p_g > 0.05 && u < 0.62) fill_span_floored(surface, inset, x0 + 3, x1 - 3 - 5 * u, y);
    }
}

// Nine stakes rising between 0.12 s and 0.37 s round the panel, none in the strip just above the anchor's
// ground point, where they would stand in front of the figure.
void draw_stakes(const StyleDrawContext &p_sdc, const Slab &p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color post = ramp_colour(p_sdc.ramp_b, 2, p_s.fade), cap = ramp_colour(p_sdc.ramp_b, 3, p_s.fade);
    for (int32_t i = 0; i < STAKES; ++i) {
        const double rise = 0.12 + 0.2 * effect_hash(p_sdc.seed, i, 0x15A06A5Eu);
        if (p_s.sd < rise) continue;
        const double angle = EFFECT_TAU * effect_hash(p_sdc.seed, i, 0x9B05C6D8u);
        const double d = 36 + 38 * effect_hash(p_sdc.seed, i, 0xD853189Bu);
        const float x = p_sdc.anchor.x + float(std::cos(angle) * d);
        const float y = p_s.g.y + float(GROUND_SQUASH * std::sin(angle) * d);
        if (std::abs(x - p_sdc.anchor.x) < 10 && y < p_sdc.anchor.y + 8) continue;
        const double h = 6 * ease_out(p_s.sd - rise, 0.05, 2);
        fill_vbar(surface, post, x, y - h, h);
        fill_rect_floored(surface, cap, x - 1, y - h - 1, 3, 1);
        fill_block_at(surface, p_sdc.ramp_a->colours[0], 0.8 * p_s.fade, x + 1, y);
    }
}

void slab_ground(const StyleDrawContext &p_sdc, const Slab &p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double sd = p_s.sd, fade = p_s.fade;
    const double g = ease_out(sd, 0.1, 2);
    fill_ellipse(surface, ramp_colour(a, 0, 0.6 * fade), p_s.g, 30 * g, GROUND_SQUASH * 30 * g, 0.55);
    CrackShape crack;
    crack.start = p_s.g;
    crack.growth = ease_out(sd, 0.24, 2);
    crack.squash = GROUND_SQUASH;
    crack.core = crack_core(sd < 0.3 ? 1 : 0);
    for (int32_t k = 0; k < CRACKS; ++k) {
        crack.angle = EFFECT_TAU * k / CRACKS + 0.2 * (2 * effect_hash(p_sdc.seed, k, 0xCD885FA7u) - 1);
        crack.length = 46 + 26 * effect_hash(p_sdc.seed, k, 0x903B0DE4u);
        draw_crack(p_sdc, k, a, crack, fade);
    }
    draw_ring_wave(p_sdc, a, p_s.g, sd, 0.3, 6, 76, 4, fade, 2.2);
    draw_ring_wave(p_sdc, p_sdc.ramp_b, p_s.g, sd - 0.05, 0.38, 4, 52, 2, 0.7 * fade, 2.2);
    const bool shown = float(fade) > MIN_VISIBLE_ALPHA;
    if (shown) draw_panel(p_sdc, p_s, g);
    if (g > 0.3) {
        // Two chips knocked loose, always on the left.
        fill_block_at(surface, a[3], 0.8 * fade * g, p_sdc.anchor.x - 23, p_sdc.anchor.y + 6, 4, 6);
        fill_block_at(surface, a[2], 0.6 * fade * g, p_sdc.anchor.x - 18, p_sdc.anchor.y + 7, 2, 4);
    }
    if (sd > LANDING) {
        const Vector2 rest(float(p_sdc.anchor.x + THROW * p_s.side), p_sdc.anchor.y + 21);
        draw_spinning_slab(surface, a, rest, SLAB_HALF_WIDTH, SLAB_HALF_LENGTH, 0,
                           fade * smoothstep_clamped((sd - LANDING) / 0.04));
    }
    if (shown) draw_stakes(p_sdc, p_s);
}

// The slab's flight: out along an arc 56 px high, turning five radians over 0.46 s with a streak behind
// it, then a last bounce that the landed slab on the ground covers.
void draw_flying_slab(const StyleDrawContext &p_sdc, const Slab &p_s) {
    if (!(p_s.sd < 0.5)) return;
    const Color *a = p_sdc.ramp_a->colours;
    const double w = p_s.sd / LANDING;
    if (w > 1) {
        const Vector2 at = p_s.g + Vector2(float(THROW * p_s.side), float(12 * w));
        draw_spinning_slab(*p_sdc.surface, a, at, SLAB_HALF_WIDTH, SLAB_HALF_LENGTH, 5 * w, p_s.fade);
        return;
    }
    const Vector2 at = p_s.g + Vector2(float(THROW * p_s.side * (1 - std::pow(1 - w, 1.5))),
                                       float(12 * w - 56 * (1 - 0.3 * w) * std::sin(EFFECT_PI * w)));
    draw_spinning_slab(*p_sdc.surface, a, at, SLAB_HALF_WIDTH, SLAB_HALF_LENGTH, 5 * w, p_s.fade);
    if (w < 0.85) {
        draw_fading_streak(*p_sdc.surface, a, Vector2(round_half_away(at.x), round_half_away(at.y)),
                           Vector2(float(p_s.side), -0.2f), 12 * (1 - w), 0.6 * p_s.fade);
    }
}

// Each spear is a short shaft with a trail behind it, every fourth in ramp B; they fade between 0.2 s and
// 0.42 s.
void draw_spears(const StyleDrawContext &p_sdc, const Slab &p_s, const Spears &p_spears) {
    const double y = p_s.fade * fade_out_after(p_s.sd, 0.2, 0.42 - 0.2);
    if (!(y > 0.01)) return;
    const EffectSurface &surface = *p_sdc.surface;
    const Color tip = ramp_colour(p_sdc.ramp_b, 3, y);
    for (int32_t j = 0; j < p_spears.n; ++j) {
        const double angle = fan_or_ring_angle(p_sdc, j, p_spears.n);
        const Vector2 dir(float(std::cos(angle)), float(std::sin(angle)));
        const Vector2 p = p_spears.point(p_s, angle);
        const Vector2 b = p - 6 * dir;
        draw_fading_streak(surface, p_sdc.ramp_b, b, dir, 22 * p_spears.q + 8, 0.9 * y);
        const Color *s = j % 4 == 0 ? p_sdc.ramp_b : p_sdc.ramp_a->colours;
        draw_pixel_line(surface, ramp_colour(s, 2, y), b, b + 12 * dir);
        draw_pixel_line(surface, ramp_colour(s, 3, 0.8 * y), b + 3.6f * dir, b + 12 * dir);
        fill_block_at(surface, s[1], y, b.x - 1, b.y - 1, 3, 2);
        fill_vbar(surface, ramp_colour(s, 3, y), b.x, b.y - 1, 1);
        fill_vbar(surface, tip, p.x - 6 * dir.x + std::cos(angle + 1.57) * 0.08 * std::sin(30 * p_s.sd),
                  p.y - 6 * dir.y, 1);
    }
}

void slab_top(const StyleDrawContext &p_sdc, const Slab &p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double sd = p_s.sd, fade = p_s.fade;
    draw_flying_slab(p_sdc, p_s);
    draw_spears(p_sdc, p_s, Spears(p_sdc, sd));
    const double b = swell(sd, 0.16, 1);
    if (b > 0.05) {
        const double r = 30 + 30 * ease_out(sd, 0.16, 2);
        draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 3, fade * b), p_s.c, r, 0.8 * r, 2, 0.8);
        draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 1, 0.8 * fade * b), p_s.c, r - 3, 0.8 * (r - 3),
                          1, 0.6);
    }
    draw_spark_burst(p_sdc, 18, a, 21, 2, p_sdc.anchor + Vector2(0, 5), sd, 70, 210, -EFFECT_PI / 2, 1.3, 330,
                     0.85, 0.95);
    for (int32_t j = 0; j < DEBRIS; ++j) {
        const double life = 0.6 + 0.4 * effect_hash(p_sdc.seed, j, 0xDBC61C90u);
        if (sd > life) continue;
        const double e = (1 - sd / life) * fade;
        const double heading = (2 * effect_hash(p_sdc.seed, j, 0x9E78CACDu) - 1) * 1.5 - EFFECT_PI / 2;
        const double speed = 60 + 120 * effect_hash(p_sdc.seed, j, 0x612B790Au);
        const double x = p_sdc.anchor.x + float(std::cos(heading) * speed * sd);
        const double y = p_sdc.anchor.y + float(9 + 150 * sd * sd + std::sin(heading) * speed * sd - 4);
        const bool flat = std::sin(18 * sd + j) > 0;
        fill_block_at(surface, a[2], e, x, y, flat ? 3 : 1, flat ? 1 : 3);
        fill_block_at(surface, a[3], e, x, y);
    }
    // A row of dust puffs rising 16 px and thinning out over 0.8 s, the left one first.
    for (int32_t k = 0; k < DUST_PUFFS; ++k) {
        const double d = (sd - 0.02 * k) / 0.8;
        if (!(d > 0)) break;
        if (d > 1) continue;
        const Vector2 centre(float(p_sdc.anchor.x - 27.5 + 11 * k), float(p_sdc.anchor.y + 5 - 16 * d));
        draw_smoke_puff(surface, a, centre, 3 + 5 * d, d, 0.75 * fade);
    }
}

// A soft ring over the first 0.2 s and a dithered glow on every spear point until 0.4 s.
void slab_glow(const StyleDrawContext &p_sdc, const Slab &p_s) {
    const EffectSurface &surface = *p_sdc.surface;
    const double sd = p_s.sd;
    const double ring = swell(sd, 0.2, 0.25);
    if (ring > 0) {
        const double r = 34 + 24 * ease_out(sd, 0.2, 2);
        draw_ellipse_ring(surface, ramp_colour(p_sdc.ramp_b, 2, ring), p_s.c, r, 0.8 * r, 4, 0.4);
    }
    const Color glow =
        ramp_colour(p_sdc.ramp_b, 3, 0.55 * p_s.fade * (1 - smoothstep_clamped((sd - 0.2) / 0.2)));
    if (!is_visible(glow)) return;
    const Spears spears(p_sdc, sd);
    for (int32_t j = 0; j < spears.n; ++j) {
        fill_ellipse_dithered(surface, glow, spears.point(p_s, fan_or_ring_angle(p_sdc, j, spears.n)), 3, 3,
                              10);
    }
}

} // namespace

void draw_spinning_slab(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_centre,
                        double p_w, double p_l, double p_theta, double p_alpha) {
    if (p_alpha < 0) return;
    // Seen edge-on the slab still shows 0.18 of its length.
    const int32_t n = sat_round_i32(std::max(std::abs(std::cos(p_theta)), 0.18) * p_l);
    const double a = std::min(p_alpha, 1.0);
    const Color dark = ramp_colour(p_ramp, 0, a);
    const auto row = [&](int32_t p_g, double p_hw, const Color &p_col) {
        const double y = p_centre.y + float(p_g);
        fill_span_floored(p_surface, p_col, p_centre.x - p_hw, p_centre.x + p_hw, y);
        fill_block_at(p_surface, p_ramp[0], a, p_centre.x - p_hw, y);
        fill_block_at(p_surface, p_ramp[0], a, p_centre.x + p_hw, y);
    };
    if (n <= 0) {
        row(0, p_w, dark);
        return;
    }
    const Color lower = ramp_colour(p_ramp, 1, a), upper = ramp_colour(p_ramp, 2, a);
    for (int32_t g = -n; g <= n; ++g) {
        const double hw = (1 - 0.18 * std::abs(g) / n) * p_w;
        if (std::abs(g) == n) {
            row(g, n == 1 ? hw : hw - 2, dark);
        } else {
            row(g, hw, g >= 0 ? lower : upper);
        }
    }
    if (n <= 1) return;
    const Color light = ramp_colour(p_ramp, 3, std::min(0.7 * p_alpha, 1.0));
    if (!is_visible(light)) return;
    fill_rect_floored(p_surface, light, p_centre.x - 1, p_centre.y - n + 1, 3, 2 * n - 1);
    fill_rect_floored(p_surface, light, p_centre.x - p_w / 2, p_centre.y - 1, p_w, 2);
}

void paint_style_3(const StyleDrawContext &p_sdc) {
    const double sd = p_sdc.strike_age;
    const double fade = strike_fade(sd, 0.9, 0.8);
    if (!(fade > 0)) return;
    const double side = 2 * effect_hash_seed(p_sdc.seed, SIDE_SALT) - 1 > 0 ? 1 : -1;
    const Slab slab = {sd, fade, side, p_sdc.anchor + Vector2(0, 9), p_sdc.anchor + Vector2(0, -12)};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        slab_ground(p_sdc, slab);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        slab_top(p_sdc, slab);
    } else {
        slab_glow(p_sdc, slab);
    }
}

} // namespace oskel
