// The nine top-layer looks of the kind-99 wind-up, one per style variant: a spike crown, falling drops,
// motes with twin flames, rising sparks, closing stars, rising bubbles, note figures, converging sparks and
// falling streaks. Each is drawn around the look's centre C from the wind-up progress t and alpha A.

#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"
#include "reactions/styled/wind_up.hpp"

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

struct Look {
    const WindUp &w;
    const EffectSurface &surface;
    const Color *ramp;
    uint32_t seed;
    Vector2 anchor;

    explicit Look(const WindUp &p_w)
        : w(p_w), surface(*p_w.sdc.surface), ramp(p_w.sdc.ramp_a->colours), seed(p_w.sdc.seed),
          anchor(p_w.sdc.anchor) {}

    double hash(int32_t p_i, uint32_t p_salt) const { return effect_hash(seed, p_i, p_salt); }
    Color colour(int32_t p_k, double p_alpha) const { return ramp_colour(ramp, p_k, p_alpha); }
    void dot(int32_t p_k, double p_alpha, double p_x, double p_y, int32_t p_w = 1, int32_t p_h = 1) const {
        fill_pixel_block(surface, colour(p_k, p_alpha), std::floor(p_x), std::floor(p_y), p_w, p_h);
    }
};

// Seven spikes rising around the anchor, the ones behind it leaning outward, and motes converging on C.
void spike_crown(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t;
    const EffectPalette spikes = ramp_palette(p_l.ramp);
    for (int32_t i = 0; i < 7; ++i) {
        const double theta = EFFECT_TAU * p_l.hash(i, 0x0AD5B16Au);
        const double d = (0.75 + 0.35 * p_l.hash(i, 0xCD885FA7u)) * s;
        const Vector2 base =
            p_l.anchor + Vector2(float(d * std::cos(theta)), float(GROUND_SQUASH * d * std::sin(theta)));
        const double q = 1.4 * t - 0.1 * i / 7;
        if (q < 0) continue;
        double len = 4 + 7 * p_l.hash(i, 0x903B0DE4u);
        if (q <= 1) len *= 1 - (1 - q) * (1 - q);
        if (!(len > 1)) continue;
        if (base.y < p_l.anchor.y - 2) {
            draw_spike(p_l.surface, spikes, base, len, 3, 1.5 * std::cos(theta), p_l.w.alpha);
        } else {
            draw_spike(p_l.surface, spikes, base, 0.6 * len, 3, 0, p_l.w.alpha);
        }
    }
    draw_converging_motes(p_l.w.sdc, 6, p_l.ramp, 11, p_l.w.centre, 1.1 * s, t, p_l.w.alpha, 0.7);
}

// Nine drops falling toward the anchor and a small ring 32 px above it.
void falling_drops(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t, a = p_l.w.alpha;
    for (int32_t i = 0; i < 9; ++i) {
        const double f = unit_fraction(p_l.hash(i, 0x15A06A5Eu) + 1.5 * t);
        const double x = p_l.anchor.x + 0.9 * s * (2 * p_l.hash(i, 0xD853189Bu) - 1);
        const double y = p_l.anchor.y - 46 + 38 * f;
        const double lit = a * std::sin(EFFECT_PI * f);
        if (lit >= 0) p_l.dot(f > 0.7 ? 3 : 2, lit, x, y);
        if (0.6 * lit >= 0) p_l.dot(1, 0.6 * lit, x, y - 1);
    }
    draw_ellipse_ring(p_l.surface, p_l.colour(3, 0.9 * a), p_l.anchor + Vector2(0, -32), 2 + 8 * t, 1 + 3 * t,
                      1, 1);
}

// Twelve motes converging on C and two flame tongues beside the anchor.
void motes_and_flames(const Look &p_l) {
    const double t = p_l.w.t, a = p_l.w.alpha, e = p_l.w.sdc.elapsed;
    draw_converging_motes(p_l.w.sdc, 12, p_l.ramp, 21, p_l.w.centre, 1.2 * p_l.w.size, t, a, 0.7);
    const EffectPalette flames = ramp_palette(p_l.ramp);
    draw_flame_tongue(p_l.surface, flames, p_l.anchor + Vector2(8, -6), 4 + 9 * t, 4, 9 * e, 0.9 * a, 0);
    draw_flame_tongue(p_l.surface, flames, p_l.anchor + Vector2(-8, -6), 3 + 8 * t, 4, 8 * e + 2, 0.9 * a, 0);
}

// Eight sparks rising and spiralling in over the anchor.
void rising_sparks(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t;
    for (int32_t i = 0; i < 8; ++i) {
        const double f = unit_fraction(p_l.hash(i, 0x9B05C6D8u) + 1.3 * t);
        const double phi = EFFECT_TAU * p_l.hash(i, 0x5DB87515u) + 4 * t;
        const double r = s * (1 - 0.7 * f);
        const float x = p_l.anchor.x + float(r * std::cos(phi));
        const float y = p_l.anchor.y + float(GROUND_SQUASH * r * std::sin(phi)) - float(20 * f);
        const double w = p_l.w.alpha * std::sin(EFFECT_PI * f);
        if (w < 0) continue;
        p_l.dot(2, w, x, y, 1, 2);
        p_l.dot(1, 0.7 * w, x, y - 1);
        p_l.dot(1, 0.7 * w, x - 1, y + 1);
    }
}

// Eight six-armed stars closing in on C, each turning at a radian a second.
void closing_stars(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t, e = p_l.w.sdc.elapsed;
    const Color ink = p_l.colour(2, 0.85 * p_l.w.alpha);
    for (int32_t i = 0; i < 8; ++i) {
        const double f = unit_fraction(p_l.hash(i, 0x206B2352u) + 0.9 * t);
        const double theta = EFFECT_TAU * p_l.hash(i, 0xE31DD18Fu);
        const double k = 1.2 - 0.8 * t;
        const Vector2 c = p_l.w.centre + Vector2(float(s * k * std::cos(theta)),
                                                 float(0.7 * s * k * std::sin(theta) - 6 * f));
        const double arm = i % 3 == 0 ? 3 : 2;
        for (int32_t j = 0; j < 6; ++j) {
            const double alpha = j * EFFECT_PI / 3 + i + e;
            draw_pixel_line(p_l.surface, ink, c,
                            c + Vector2(float(arm * std::cos(alpha)), float(arm * std::sin(alpha))));
        }
        p_l.dot(3, 0.85 * p_l.w.alpha, c.x, c.y);
    }
}

// Eight small rings rising from the anchor's line.
void rising_bubbles(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t;
    for (int32_t i = 0; i < 8; ++i) {
        const double f = unit_fraction(p_l.hash(i, 0xA5D07FCCu) + 1.2 * t);
        const double a = (1 - f) * p_l.w.alpha;
        const Vector2 c =
            p_l.anchor + Vector2(float(0.8 * s * (2 * p_l.hash(i, 0x68832E09u) - 1)), float(-30 * f));
        draw_ellipse_ring(p_l.surface, p_l.colour(2, a), c, 1.8, 1.8, 1, 1);
        if (a >= 0) p_l.dot(3, a, c.x - 1, c.y - 1);
    }
}

// A note figure's parts, in drawing order: offset, size, colour, and whether only even figures have it.
struct NotePart {
    float dx, dy;
    int32_t w, h, colour;
    bool flag;
};
constexpr NotePart NOTE_PARTS[] = {
    {0, 5, 3, 2, 2, false}, {-1, 6, 1, 1, 1, false}, {2, 0, 1, 6, 3, false},
    {3, 1, 1, 1, 3, true},  {4, 2, 1, 1, 2, true},   {3, 3, 1, 1, 2, true},
};

// Five note figures floating up around C, evenly staggered.
void note_figures(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t;
    for (int32_t i = 0; i < 5; ++i) {
        const double f = unit_fraction(i / 5.0 + 1.2 * t);
        const double a = p_l.w.alpha * std::sin(EFFECT_PI * f);
        if (a < 0) continue;
        const double phi = EFFECT_TAU * 1.4 * f + i;
        const Vector2 c =
            p_l.w.centre + Vector2(float(0.7 * s * std::cos(phi)), float(4 * std::sin(phi) - 22 * f));
        for (const NotePart &part : NOTE_PARTS) {
            if (part.flag && i % 2 != 0) continue;
            p_l.dot(part.colour, a, c.x + part.dx, c.y + part.dy, part.w, part.h);
        }
    }
}

// Ten two-pixel sparks converging on C.
void converging_sparks(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t;
    for (int32_t i = 0; i < 10; ++i) {
        const double f = unit_fraction(p_l.hash(i, 0xB09B38C0u) + 1.3 * t);
        const double w = p_l.w.alpha * std::sin(EFFECT_PI * f);
        if (w < 0 || !is_visible(p_l.colour(1, w))) continue;
        const double phi = EFFECT_TAU * p_l.hash(i, 0x734DE6FDu) + 3 * t;
        const double k = 1.1 - 0.9 * f;
        const Vector2 c =
            p_l.w.centre + Vector2(float(s * k * std::cos(phi)), float(0.7 * s * k * std::sin(phi)));
        p_l.dot(1, w, c.x, c.y, 2, 2);
        p_l.dot(3, w, c.x, c.y);
    }
}

// Six streaks falling past the anchor from 70 px above it, and motes converging on C.
void falling_streaks(const Look &p_l) {
    const double s = p_l.w.size, t = p_l.w.t;
    for (int32_t i = 0; i < 6; ++i) {
        const double f = unit_fraction(p_l.hash(i, 0x2B35DC46u) + 1.4 * t);
        const float x = float(p_l.anchor.x + s * (2 * p_l.hash(i, 0xEDE88A83u) - 1));
        const double ay = p_l.anchor.y;
        draw_pixel_line(p_l.surface, p_l.colour(3, (1 - 0.5 * f) * p_l.w.alpha),
                        Vector2(x, float(ay - 70 + 56 * f)), Vector2(x, float(ay - 60 + 56 * f)));
    }
    draw_converging_motes(p_l.w.sdc, 6, p_l.ramp, 31, p_l.w.centre, s, t, p_l.w.alpha, 0.7);
}

using LookPainter = void (*)(const Look &);
constexpr LookPainter LOOKS[] = {spike_crown,   falling_drops,     motes_and_flames,
                                 rising_sparks, closing_stars,     rising_bubbles,
                                 note_figures,  converging_sparks, falling_streaks};

} // namespace

void draw_wind_up_look(const WindUp &p_w, int32_t p_variant) {
    const Look look(p_w);
    LOOKS[std::clamp<int32_t>(p_variant, 0, int32_t(std::size(LOOKS)) - 1)](look);
}

} // namespace oskel
