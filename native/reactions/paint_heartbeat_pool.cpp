#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/painters_0_6.hpp"
#include "reactions/strike_window.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double OPEN_TIME = 0.5;
constexpr double BEAT_PERIOD = 1.1;
// The pool's rim swells by this fraction of its radius at full beat.
constexpr double BEAT_SWELL = 0.045;
constexpr int32_t BLOBS = 7, VEINS = 8, VEIN_SEGMENTS = 6, SPIKES = 5, MOTES = 16;
constexpr int32_t POOL_LEVEL = 10, BLOB_LEVEL = 8, CORE_LEVEL = 14;
// The veins light up while the beat is above this.
constexpr double VEIN_FLASH = 0.4;
// Strikes show on top only, the last four: spikes shoot up in SPIKE_RISE s, stand until SPIKE_HOLD and
// sink by SPIKE_END.
constexpr int32_t STRIKE_WINDOW = 4;
constexpr double SPIKE_RISE = 0.08, SPIKE_HOLD = 0.2, SPIKE_END = 0.7;
constexpr double MIN_STRENGTH = 0.03;
// Motes are drawn in to this height above the anchor.
constexpr float MOTE_TARGET_LIFT = 10;

struct Heart : OpeningFigure {
    double beat;   // B: about 1 at the start of each period, a second smaller peak, near 0 at its end
    double pulsed; // the pool's radius swollen by the beat

    explicit Heart(const EffectDrawContext &p_ctx) : OpeningFigure(p_ctx, OPEN_TIME) {
        const double q = std::fmod(t, BEAT_PERIOD) / BEAT_PERIOD;
        const double second = 9 * (q - 0.28);
        beat = std::exp(-7 * q) + 0.6 * std::exp(-second * second);
        pulsed = r * (1 + BEAT_SWELL * beat);
    }
};

void draw_veins(const Heart &p_h) {
    const double a = (0.5 + 0.4 * std::min(p_h.beat, 1.0)) * p_h.alpha;
    const Color col = fx_colour(p_h.pal, p_h.beat > VEIN_FLASH ? 2 : 1, a);
    for (int32_t i = 0; i < VEINS; ++i) {
        const double psi = i * EFFECT_TAU / VEINS + 0.2 * (2 * p_h.hash(i, effect_salt(3)) - 1);
        Vector2 from = p_h.anchor;
        for (int32_t s = 1; s <= VEIN_SEGMENTS; ++s) {
            const double jitter = 0.14 * (2 * p_h.hash(i, effect_salt(9 + s)) - 1);
            const Vector2 to = ground_point(p_h.anchor, s * p_h.pulsed / VEIN_SEGMENTS, psi + jitter);
            draw_pixel_line(p_h.s, col, from, to);
            from = to;
        }
    }
}

void draw_ground(const Heart &p_h) {
    const double a = p_h.alpha, rg = p_h.pulsed;
    fill_ellipse_dithered(p_h.s, fx_colour(p_h.pal, 0, 0.55 * a), p_h.anchor, rg, GROUND_SQUASH * rg,
                          POOL_LEVEL);
    const Color blob = fx_colour(p_h.pal, 1, 0.4 * a);
    for (int32_t i = 0; i < BLOBS; ++i) {
        const double theta = i * EFFECT_TAU / BLOBS + 0.3 * (2 * p_h.hash(i, effect_salt(0)) - 1);
        const double d = rg * (0.8 + 0.25 * p_h.hash(i, effect_salt(1)));
        const double rb = 9 + 5 * p_h.hash(i, effect_salt(2));
        fill_ellipse_dithered(p_h.s, blob, ground_point(p_h.anchor, d, theta), rb, GROUND_SQUASH * rb,
                              BLOB_LEVEL);
    }
    draw_ellipse_ring(p_h.s, fx_colour(p_h.pal, 1, 0.9 * a), p_h.anchor, rg, GROUND_SQUASH * rg, 2, 1);
    draw_veins(p_h);
    const double core = 4 + 3 * p_h.beat;
    fill_ellipse_dithered(p_h.s, fx_colour(p_h.pal, 2, 0.8 * a), p_h.anchor, core, GROUND_SQUASH * core,
                          CORE_LEVEL);
}

// The strength of a strike's spikes at age a; 0 for none.
double spike_strength(double p_a) {
    if (p_a < 0) return 0;
    if (p_a <= SPIKE_RISE) {
        const double u = 1 - p_a / SPIKE_RISE;
        return 1 - u * u * u;
    }
    if (p_a <= SPIKE_HOLD) return 1;
    const double z = (p_a - SPIKE_HOLD) / (SPIKE_END - SPIKE_HOLD);
    return z > 1 ? 0 : 1 - smoothstep(z);
}

// A fan of five spikes 4 px apart: the middle one 20 px at full strength, the others 11 to 14 px. Each row
// narrows toward the tip and has a dark left edge; the strength sets only the length.
void draw_strike_spikes(const Heart &p_h) {
    const Color lower = fx_colour(p_h.pal, 1, p_h.alpha), upper = fx_colour(p_h.pal, 2, p_h.alpha);
    const Color edge = fx_colour(p_h.pal, 0, p_h.alpha);
    const StrikeWindow win = strike_window(p_h.rec, p_h.t, STRIKE_WINDOW);
    for (int32_t j = win.first; j <= win.last; ++j) {
        const double e = spike_strength(strike_age(p_h.rec, j, p_h.t));
        if (!(e >= MIN_STRENGTH)) continue;
        const Vector2 at = p_h.strike_point(j);
        for (int32_t n = 0; n < SPIKES; ++n) {
            const double x = at.x + float(4 * (n - 2));
            const double length = n == 2 ? 20 * e : (11 + 3 * p_h.hash(j, effect_salt(n - 1))) * e;
            const int32_t rows = int32_t(std::floor(length));
            for (int32_t r = 0; r < rows; ++r) {
                const double y = at.y - float(r);
                const double w = std::max(2.2 * (1 - r / length), 0.5);
                fill_pixel_span(p_h.s, r <= length / 2 ? lower : upper, x - w, x + w, y);
                fill_pixel_block(p_h.s, edge, x - w, y, 1, 1);
            }
        }
    }
}

// Motes accelerate from the rim along an arc to a point above the centre; their trail pixel ignores the
// mote's fade and shows for the whole cycle.
void draw_motes(const Heart &p_h) {
    const Color trail = fx_colour(p_h.pal, 1, 0.7 * p_h.alpha);
    const Vector2 target = p_h.anchor - Vector2(0, MOTE_TARGET_LIFT);
    for (int32_t i = 0; i < MOTES; ++i) {
        const double c =
            frac(p_h.t / (0.9 + 0.6 * p_h.hash(i, effect_salt(4))) + p_h.hash(i, effect_salt(90)));
        const Vector2 start = ground_point(p_h.anchor, p_h.r * (0.55 + 0.4 * p_h.hash(i, effect_salt(5))),
                                           EFFECT_TAU * p_h.hash(i, effect_salt(6)));
        const Vector2 at = start + Vector2(float((target.x - start.x) * c * c),
                                           float((target.y - start.y) * c * c - 8 * std::sin(EFFECT_PI * c)));
        double w = 1;
        if (c < 1.0 / 6) {
            w = 6 * c;
        } else {
            const double z = (c - 0.85) / (1 - 0.85);
            w = z < 0 ? 1 : (z <= 1 ? 1 - smoothstep(z) : 0);
        }
        fill_pixel_block(p_h.s, fx_colour(p_h.pal, 2, w * p_h.alpha), at.x, at.y, 2, 2);
        fill_pixel_block(p_h.s, trail, at.x, at.y - 2.0f, 1, 1);
    }
}

} // namespace

void paint_kind_5(const EffectDrawContext &p_ctx) {
    const Heart h(p_ctx);
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_ground(h);
        break;
    case EFFECT_LAYER_TOP:
        draw_strike_spikes(h);
        draw_motes(h);
        break;
    default:
        // The glow keeps the unswollen radius.
        fill_ellipse(h.s, fx_colour(h.pal, 1, (0.07 + 0.08 * h.beat) * h.alpha), h.anchor, h.r,
                     GROUND_SQUASH * h.r, 0.5);
        break;
    }
}

} // namespace oskel
