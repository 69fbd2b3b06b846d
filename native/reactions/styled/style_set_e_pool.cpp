// Style set E's closing pool (style 37): a dark pool on the ground with a lit rim, twinkling rim dashes,
// chevrons drifting inward, bubbles that swell and pop, two ring waves at the start and nine cracks as it
// closes; above it 8 to 16 jets that erupt, splash and drip, a spark burst at the start, twelve bent spires
// round the rim and rising motes; a soft glow over it. Held for `spread` seconds from the start, then
// shrinking to 0.7 of its size while it fades out over 0.8 s.

#include "reactions/styled/style_sets.hpp"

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

// The pool's dark core is darker than any ramp.
const Color POOL_CORE(0.02f, 0.03f, 0.01f);

constexpr int32_t RIM_DASHES = 24;
constexpr int32_t CHEVRONS = 8;
constexpr int32_t BUBBLES = 12;
constexpr int32_t CLOSING_CRACKS = 9;
constexpr int32_t SPIRES = 12;
constexpr int32_t MOTES = 10;
constexpr int32_t MIN_JETS = 8;
constexpr double JET_RISE = 22;
constexpr int32_t SPLASH_STREAMS = 2; // either side of the middle one

// (6 cos, 4 sin) of 0.7 + k pi / 2: where a popped bubble's four droplets fly.
constexpr double DROPLET_DIRS[4][2] = {{4.589053123706931, 2.576870748950764},
                                       {-3.865306123426147, 3.0593687491379535},
                                       {-4.589053123706931, -2.5768707489507645},
                                       {3.865306123426146, -3.0593687491379535}};

// The hashed choices, as channels of the salt sequence; different pieces may share a channel.
constexpr uint32_t DASH_ANGLE = effect_salt(0), DASH_RADIUS = effect_salt(1);
constexpr uint32_t JET_PERIOD = effect_salt(0), JET_PHASE = effect_salt(1);
constexpr uint32_t JET_RADIUS = effect_salt(2), JET_ANGLE = effect_salt(3), JET_DRIFT = effect_salt(4);
constexpr uint32_t BUBBLE_PERIOD = effect_salt(2), BUBBLE_PHASE = effect_salt(3);
constexpr uint32_t BUBBLE_RADIUS = effect_salt(4), BUBBLE_ANGLE = effect_salt(5);
constexpr uint32_t MOTE_PHASE = effect_salt(7), MOTE_RADIUS = effect_salt(8), MOTE_ANGLE = effect_salt(9);
constexpr int32_t BURST_SALT = 5;

// The frame's timeline: master alpha a, closing progress s and the working radius rs.
struct Pool {
    const StyleDrawContext &sdc;
    double t, a, s, rs;

    double hash(int32_t p_i, uint32_t p_salt) const { return effect_hash(sdc.seed, p_i, p_salt); }
    // A hashed point within p_share of the working radius, spread evenly over the pool's area.
    Vector2 scattered(int32_t p_i, uint32_t p_radius_salt, uint32_t p_angle_salt, double p_share) const {
        return ground_point(sdc.anchor, std::sqrt(hash(p_i, p_radius_salt)) * p_share * rs,
                            EFFECT_TAU * hash(p_i, p_angle_salt));
    }
};

void draw_rim_dashes(const Pool &p_p) {
    const Color *a = p_p.sdc.ramp_a->colours;
    for (int32_t i = 0; i < RIM_DASHES; ++i) {
        const double v = (0.5 + 0.5 * std::sin(1.7 * i + 3 * p_p.t)) * 0.5 * p_p.a;
        const double theta = i * EFFECT_TAU / RIM_DASHES + 0.1 * (2 * p_p.hash(i, DASH_ANGLE) - 1);
        const double r = (0.96 + 0.06 * p_p.hash(i, DASH_RADIUS)) * p_p.rs;
        const Vector2 d = ground_point(p_p.sdc.anchor, r, theta);
        fill_block_at(*p_p.sdc.surface, a[3], v, d.x, d.y, 2, 1);
    }
}

// Arrowheads pointing at the centre, each running in from 0.95 to 0.1 of the radius once every 1/0.7 s
// while the ring of them turns slowly.
void draw_chevrons(const Pool &p_p) {
    const EffectSurface &surface = *p_p.sdc.surface;
    for (int32_t i = 0; i < CHEVRONS; ++i) {
        const double f = frac(0.125 * i + 0.7 * p_p.t);
        const double theta = i * EFFECT_TAU * 0.125 + 0.4 * p_p.t;
        const Vector2 tip = ground_point(p_p.sdc.anchor, (0.95 - 0.85 * f) * p_p.rs, theta);
        const Vector2 d(float(-std::cos(theta)), float(-GROUND_SQUASH * std::sin(theta)));
        const Vector2 e(-d.y, d.x);
        const Color col = ramp_colour(p_p.sdc.ramp_a->colours, 2, 0.8 * p_p.a * std::sin(EFFECT_PI * f));
        draw_pixel_line(surface, col, tip - 3 * d + 2 * e, tip);
        draw_pixel_line(surface, col, tip - 3 * d - 2 * e, tip);
    }
}

// Each bubble swells from 1 to 4.4 px over 0.85 of its cycle, then pops into four droplets.
void draw_bubbles(const Pool &p_p) {
    const EffectSurface &surface = *p_p.sdc.surface;
    const Color *a = p_p.sdc.ramp_a->colours;
    for (int32_t i = 0; i < BUBBLES; ++i) {
        const double f =
            frac((3 * p_p.hash(i, BUBBLE_PHASE) + p_p.t) / (0.8 + 0.7 * p_p.hash(i, BUBBLE_PERIOD)));
        const Vector2 c = p_p.scattered(i, BUBBLE_RADIUS, BUBBLE_ANGLE, 0.85);
        if (f < 0.85) {
            const double b = 1 + 4 * f;
            draw_ellipse_ring(surface, ramp_colour(a, 2, 0.7 * p_p.a), c, b, GROUND_SQUASH * b, 1, 0.8);
            fill_block_at(surface, a[3], 0.8 * p_p.a, c.x - 0.4 * b, c.y - 0.3 * b);
            continue;
        }
        const double w = 4 * p_p.a * (1 - f), out = f - 0.8;
        for (const auto &k : DROPLET_DIRS)
            fill_block_at(surface, a[3], w, c.x + out * k[0] * 5, c.y + out * k[1] * 5);
    }
}

void pool_ground(const Pool &p_p) {
    const StyleDrawContext &sdc = p_p.sdc;
    const EffectSurface &surface = *sdc.surface;
    const Color *b = sdc.ramp_b;
    const double big = sdc.radius, rs = p_p.rs, a = p_p.a;
    // The shadow keeps the full radius, so a closing pool shows a widening dark band round it.
    fill_ellipse(surface, ramp_colour(b, 0, 0.5 * a), sdc.anchor, 1.12 * big, GROUND_SQUASH * 1.12 * big,
                 0.6);
    fill_ellipse(surface, ramp_colour(b, 1, 0.68 * a), sdc.anchor, rs, GROUND_SQUASH * rs, 0.85);
    fill_ellipse(surface, with_alpha(POOL_CORE, clamp_unit(0.7 * a)), sdc.anchor, 0.7 * rs,
                 GROUND_SQUASH * 0.7 * rs, 0.85);
    draw_ellipse_ring(surface, ramp_colour(b, 2, 0.7 * a), sdc.anchor, rs, GROUND_SQUASH * rs, 2, 0.8);
    draw_rim_dashes(p_p);
    draw_chevrons(p_p);
    if (p_p.t < 0.5) {
        draw_ring_wave(sdc, b, sdc.anchor, p_p.t, 0.36, 0.15 * big, 1.5 * big, 4, 1.0, 2.2);
        draw_ring_wave(sdc, sdc.ramp_a->colours, sdc.anchor, p_p.t - 0.06, 0.4, 0.1 * big, 1.1 * big, 2, 0.9,
                       2.2);
    }
    draw_bubbles(p_p);
    if (p_p.s > 0) {
        // Complete once the pool is two thirds closed.
        const double unopened = 1 - std::min(1.0, 1.5 * p_p.s);
        draw_ground_cracks(surface, sdc.seed, b, sdc.anchor, CLOSING_CRACKS, 0.3, 0, 0, 0.9 * rs,
                           1 - unopened * unopened, 1 - 0.5 * p_p.s, crack_core(0));
    }
}

// Spire c stands just outside the rim, 14, 17 or 20 rows high, its tip leaning in toward the anchor's
// vertical and swaying; every other one wears a cap.
void draw_spire(const Pool &p_p, int32_t p_c) {
    const EffectSurface &surface = *p_p.sdc.surface;
    const Color *b = p_p.sdc.ramp_b;
    const double alpha = p_p.a;
    const double angle = p_c * EFFECT_TAU / SPIRES + 0.3;
    const Vector2 base = ground_point(p_p.sdc.anchor, 1.02 * p_p.rs, angle);
    const double bend = 1.5 * std::sin(p_c + 2 * p_p.t) - 3 * std::cos(angle);
    const int32_t height = 14 + 3 * (p_c % 3), half = height / 2;
    for (int32_t j = 0; j < height; ++j) {
        const int32_t k = j <= half ? 1 : (j < height - 3 ? 2 : 3);
        const double u = double(j) / height;
        fill_block_at(surface, b[k], alpha, base.x + 3 * bend * (u * u), base.y - float(j));
    }
    if (p_c % 2 == 0) fill_block_at(surface, b[1], alpha, base.x + 3 * bend - 1, base.y - height - 3, 3, 4);
}

// Motes climb 36 px from 8 px above hashed ground points, swaying and fading in and out.
void draw_rising_motes(const Pool &p_p) {
    const Color *a = p_p.sdc.ramp_a->colours;
    for (int32_t i = 0; i < MOTES; ++i) {
        const double phi = frac(p_p.hash(i, MOTE_PHASE) + 0.35 * p_p.t);
        const Vector2 m = p_p.scattered(i, MOTE_RADIUS, MOTE_ANGLE, 1);
        fill_block_at(*p_p.sdc.surface, a[3], 0.8 * p_p.a * std::sin(EFFECT_PI * phi),
                      m.x + 3 * std::sin(6 * phi + i), m.y - 8 - 36 * phi);
    }
}

void pool_top(const Pool &p_p) {
    const StyleDrawContext &sdc = p_p.sdc;
    const double t = p_p.t;
    const int32_t jets = MIN_JETS + int32_t(8 * clamp_unit(sdc.param));
    for (int32_t i = 0; i < jets; ++i) {
        const double f = frac((3 * p_p.hash(i, JET_PHASE) + t) / (1.1 + 0.6 * p_p.hash(i, JET_PERIOD)));
        const double w = 1.1 * f;
        // Jet i starts 0.012 i s after the effect and is full size 0.4 s later; it rests over the last
        // eleventh of its cycle.
        const double lift = w <= 1 ? std::sin(EFFECT_PI * w) * ease_out(t / 0.4 - 0.03 * i, 1, 2) : 0;
        const double splash =
            smoothstep_clamped((f - 0.5) / 0.2) * (1 - smoothstep_clamped((f - 0.8) / 0.15));
        draw_pool_jet(*sdc.surface, sdc.ramp_a->colours, sdc.ramp_b,
                      p_p.scattered(i, JET_RADIUS, JET_ANGLE, 0.9), lift, splash,
                      2 * p_p.hash(i, JET_DRIFT) - 1, p_p.a);
    }
    if (t < 0.9) {
        draw_spark_burst(sdc, 30, sdc.ramp_b, BURST_SALT, 2, Vector2(sdc.anchor.x, sdc.anchor.y - 2.0f), t,
                         0.8 * p_p.rs, 2.4 * p_p.rs, -EFFECT_PI / 2, 1.5, 260, 0.8, 0.95);
    }
    for (int32_t c = 0; c < SPIRES; ++c) draw_spire(p_p, c);
    draw_rising_motes(p_p);
}

void pool_glow(const Pool &p_p) {
    const StyleDrawContext &sdc = p_p.sdc;
    const Color *a = sdc.ramp_a->colours;
    const double rs = p_p.rs;
    fill_ellipse(*sdc.surface, ramp_colour(a, 1, 0.14 * p_p.a), sdc.anchor, 0.9 * rs,
                 GROUND_SQUASH * 0.9 * rs, 0.3);
    const double pulse = (0.7 + 0.3 * std::sin(5 * p_p.t)) * 0.18 * p_p.a;
    fill_ellipse(*sdc.surface, ramp_colour(a, 2, pulse), Vector2(sdc.anchor.x, sdc.anchor.y - 4.0f), 0.4 * rs,
                 0.3 * rs, 0.35);
}

} // namespace

void draw_pool_jet(const EffectSurface &p_surface, const Color *p_ramp, const Color *p_ramp2,
                   const Vector2 &p_base, double p_lift, double p_splash, double p_drift, double p_alpha) {
    const double height = JET_RISE * p_lift, q = p_splash;
    if (height >= 2) {
        // The stem bends toward the drift's side, by up to 4 px at its top.
        const int32_t rows = int32_t(height);
        for (int32_t j = 0; j < rows; ++j) {
            const double u = j / height;
            const double cx = p_base.x + 4 * p_drift * (u * u), hw = 2 + 0.5 * (1 - u);
            const double y = std::floor(p_base.y - float(j));
            fill_pixel_span(p_surface, ramp_colour(p_ramp2, 1, p_alpha), cx - hw, cx + hw, y);
            fill_block_at(p_surface, p_ramp[2], 0.9 * p_alpha, cx - hw + 1, y);
            if (j % 4 == 1) fill_block_at(p_surface, p_ramp2[2], 0.8 * p_alpha, cx + hw - 1, y);
        }
        const double tx = p_base.x + 4 * p_drift, ty = p_base.y - height;
        fill_block_at(p_surface, p_ramp[1], p_alpha, tx - 4, ty - 4, 9, 5);
        fill_block_at(p_surface, p_ramp[2], p_alpha, tx - 3, ty - 4, 5, 3);
        // Five streams above the head; as the splash grows they shorten to 0.45, close in and droop.
        const double d0 = 1 - 0.55 * q, d1 = 1 - 0.6 * q;
        for (int32_t k = -SPLASH_STREAMS; k <= SPLASH_STREAMS; ++k) {
            const double length = d0 * (7 - std::abs(k));
            const int32_t pixels = int32_t(length);
            const double span = std::max(1.0, length);
            for (int32_t j = 1; j <= pixels; ++j) {
                const double u = j / span;
                fill_block_at(p_surface, p_ramp[u > 0.7 ? 3 : 2], p_alpha,
                              tx + 1.5 * k * d1 * (0.6 + 0.9 * u) - 0.4 * k * q * u,
                              ty - 3 - j + 1.5 * q * (u * u) * length);
            }
        }
        fill_block_at(p_surface, p_ramp[3], p_alpha, tx + 4, ty - 1);
        fill_block_at(p_surface, p_ramp[2], p_alpha, tx + 5, ty - 2);
    }
    // The drip shows while the splash swells and again while it ebbs.
    if (q > 0.6 && q < 0.9) {
        fill_vbar(p_surface, ramp_colour(p_ramp2, 2, p_alpha), p_base.x + 3.0f, p_base.y - 16 * p_lift, 1);
    }
}

void paint_style_37(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.elapsed, hold = p_sdc.spread;
    const double a = smoothstep_clamped(t / 0.3) * (1 - smoothstep_clamped((t - hold) / 0.8));
    if (!(a > 0.01)) return;
    const double s = smoothstep_clamped((t - (hold - 0.2)) / 0.9);
    const Pool pool = {p_sdc, t, a, s, p_sdc.radius * (1 - 0.3 * s)};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        pool_ground(pool);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        pool_top(pool);
    } else {
        pool_glow(pool);
    }
}

} // namespace oskel
