// Style set B: the impacts that burst out of the ground at the first strike, its dispatcher and its seven
// painters: the spike eruption (style 0), the skull ring (4), the cooling burn mark (19), the eruption (22),
// the frost burst (26), the spike crown (30) and the dropping column (32). Each draws from the strike age
// alone: 0 ground, 1 top, any other layer value the glow.

#include "reactions/styled/style_sets.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_shapes.hpp"
#include "reactions/styled/style_routines.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The table size 33 below is one more than the highest style number listed here, 32, so a style
// numbered above that needs a larger size in both the table type and the style_table call.
constexpr StyleEntry SET_B_ENTRIES[] = {
    {0, paint_style_0},   {4, paint_style_4},   {19, paint_style_19}, {22, paint_style_22},
    {26, paint_style_26}, {30, paint_style_30}, {32, paint_style_32},
};
constexpr StyleTable<33> SET_B = style_table<33>(0, SET_B_ENTRIES);

// Height over width of shapes lying on the ground: a mark with a horizontal radius of 100 gets a
// vertical one of 62. Positions and ellipses have to share it, or figures placed on a ring would
// drift off it at the front and back.
constexpr double GROUND_SQUASH = 0.62;

// Style 22's clocks at strike age s: the fade f (1 until 2 s, gone at 3 s) and the heat b cooling over
// 1.8 s, which picks the flash colour.
struct EruptionClock {
    double s, fade, heat;
};

// The heat falls from 1 to 0, so the colour steps down through ramp entries 3, 2 and 1; halfway
// through cooling, at 0.9 s, the heat is 0.5 and entry 2 is chosen. The reference points into the
// caller's ramp and is valid just as long as that ramp.
const Color &flash_colour(const Color *p_a, double p_heat) {
    return p_heat > 0.7 ? p_a[3] : (p_heat > 0.35 ? p_a[2] : p_a[1]);
}

// The order is the stacking order: scorch at the bottom, then cracks, then the crater, with the
// two ring waves running over them.
void style_22_ground(const StyleDrawContext &p_sdc, const EruptionClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, s = p_c.s, f = p_c.fade;
    const double scorch = 0.95 * r;
    fill_ellipse_dithered(surface, ramp_colour(p_sdc.ramp_b, 0, 0.55 * f), p_sdc.anchor, scorch,
                          GROUND_SQUASH * scorch, 8);
    // Cracks shoot out fast and slow down: at 0.16 s the growth is 1 - 0.5^1.6, about 0.67. The
    // min stops the base at 0, because a negative base with a fractional exponent would give NaN.
    const double growth = 1 - std::pow(1 - std::min(1.0, s / 0.32), 1.6);
    draw_ground_cracks(p_sdc, 9, 0, 0.2, 0x0AD5B16Au, 0.98 * r, growth, f, p_c.heat > 0.35 ? 2 : 1);
    // The crater opens over the first quarter second.
    const double g = s < 0.25 ? 1 - (1 - 4 * s) * (1 - 4 * s) : 1;
    // The opening curve is 1 - (1 - 4s)^2, so at 0.125 s g is 0.75 and the crater's radius is
    // 0.165 r on its way to 0.22 r.
    const double crater = 0.22 * r * g;
    fill_ellipse_dithered(surface, with_alpha(flash_colour(a, p_c.heat), clamp_unit(0.9 * f)), p_sdc.anchor,
                          crater, GROUND_SQUASH * crater, 13);
    draw_ring_wave(p_sdc, a, p_sdc.anchor, s, 0.32, 0.1 * r, 1.05 * r, 6, f, 2.2);
    // The second wave runs on a clock 0.1 s behind the first, so its age is negative during the
    // first tenth of a second.
    draw_ring_wave(p_sdc, p_sdc.ramp_b, p_sdc.anchor, s - 0.1, 0.5, 0.1 * r, r, 4, 0.7 * f, 1.8);
}

// Tongue k's height at strike age s: rising over 0.15 s after its own delay, sinking from 0.7 s to 1.6 s.
double tongue_height(uint32_t p_seed, int32_t p_k, double p_s) {
    // The hash staggers the tongues. With both hashes at 0.5 the delay is 0.2 s and the full
    // height 19.5, so at 0.275 s u is 0.5 and the tongue stands at about half, 9.75.
    const double delay = 0.1 + 0.2 * effect_hash(p_seed, p_k, 0xCD885FA7u);
    const double u = (p_s - delay) / 0.15;
    double h = 11 + 17 * effect_hash(p_seed, p_k, 0x903B0DE4u);
    if (u < 0) return 0;
    if (u <= 1) h *= smoothstep(u);
    // Rising and sinking are separate factors on the same height. Both cut-offs return or skip
    // before smoothstep is called, which keeps its argument between 0 and 1; at 1.15 s the tongue
    // has sunk to half.
    if (p_s >= 0.7) {
        const double sink = (p_s - 0.7) / 0.9;
        if (sink > 1) return 0;
        h *= 1 - smoothstep(sink);
    }
    return h;
}

constexpr int32_t TONGUES = 9;
constexpr int32_t PUFFS = 7;

void style_22_top(const StyleDrawContext &p_sdc, const EruptionClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, s = p_c.s, f = p_c.fade;
    const Vector2 anchor = p_sdc.anchor;
    const EffectPalette flames = ramp_palette(a);
    for (int32_t k = 0; k < TONGUES; ++k) {
        // Nine tongues stand 40 degrees apart, and the jitter of at most 0.2 radians, about 11
        // degrees, is less than half that gap, so neighbours keep their order around the ring.
        const double theta =
            (2 * effect_hash(p_sdc.seed, k, 0x0AD5B16Au) - 1) * 0.2 + EFFECT_TAU * k / TONGUES;
        const double h = tongue_height(p_sdc.seed, k, s);
        // Covers tongues that have not started, have sunk away or are too short to draw. Written
        // as a negated comparison, it also drops a NaN height.
        if (!(h > 2)) continue;
        const double d = (0.25 + 0.65 * effect_hash(p_sdc.seed, k, 0x52EDBC21u)) * r;
        const Vector2 foot =
            anchor + Vector2(float(d * std::cos(theta)), float(GROUND_SQUASH * d * std::sin(theta)));
        // A tongue standing right in front of the anchor would hide the figure there.
        const bool in_front = std::sin(theta) > 0.4 && std::abs(foot.x - anchor.x) < 22 &&
                              foot.y - anchor.y < 20 && foot.y > anchor.y;
        if (in_front) continue;
        // Adding k to the time puts the tongues out of step with one another, and the cosine leans
        // them outwards from the anchor.
        draw_flame_tongue(surface, flames, foot, h, 7, k + 7 * s, f, 0.2 * std::cos(theta));
    }
    const Vector2 origin = anchor + Vector2(0, -2);
    draw_spark_burst(p_sdc, sat_i32(22 * p_sdc.size_factor), p_sdc.ramp_b, 3, 2, origin, s, 1.2 * r, 3 * r,
                     -EFFECT_PI / 2, SPARK_FAN, 260, 1.0, 1.0);
    draw_spark_burst(p_sdc, sat_i32(24 * p_sdc.size_factor), a, 33, 2, origin, s, 0.8 * r, 2.4 * r,
                     -EFFECT_PI / 2, SPARK_FAN, 120, 1.2, 0.95);
    for (int32_t k = 0; k < PUFFS; ++k) {
        // Puff k starts at 0.25 + 0.08k seconds and lives 1.6 s, so the last one, k = 6, runs from
        // 0.73 s to 2.33 s. As q goes from 0 to 1 the puff climbs 30 pixels and its radius grows
        // from 3 to 10.
        const double q = (s - 0.25 - 0.08 * k) / 1.6;
        if (!(q > 0 && q < 1)) continue;
        const double phi = EFFECT_TAU * effect_hash(p_sdc.seed, k, 0xCD885FA7u);
        const double d = 0.7 * r * effect_hash(p_sdc.seed, k, 0x0AD5B16Au);
        const Vector2 centre =
            anchor + Vector2(float(d * std::cos(phi)), float(GROUND_SQUASH * d * std::sin(phi) - 30 * q));
        draw_smoke_puff(surface, p_sdc.ramp_b, centre, 7 * q + 3, q, 0.8 * f);
    }
}

// Two soft flashes, unfaded.
void style_22_glow(const StyleDrawContext &p_sdc, const EruptionClock &p_c) {
    const EffectSurface &surface = *p_sdc.surface;
    const Color *a = p_sdc.ramp_a->colours;
    const double r = p_sdc.radius, s = p_c.s;
    // Half a sine wave over the window makes the flash swell from 0 to its peak of 0.5 at 0.15 s
    // and die away without a jump. Outside the window the sine could go negative or start again.
    if (s > 0 && s < 0.3) {
        fill_ellipse_dithered(surface, ramp_colour(a, 3, 0.5 * std::sin(EFFECT_PI * s / 0.3)),
                              p_sdc.anchor + Vector2(0, -6), 0.55 * r, 0.4 * r, 8);
    }
    // The wider, weaker flash overlaps the first one and peaks at 0.2 at 0.6 s.
    if (s > 0 && s < 1.2) {
        const double wide = 0.9 * r;
        fill_ellipse_dithered(surface, ramp_colour(a, 2, 0.2 * std::sin(EFFECT_PI * s / 1.2)), p_sdc.anchor,
                              wide, GROUND_SQUASH * wide, 5);
    }
}

} // namespace

// Style numbers are looked up in SET_B by paint_style_from; r_handled is handed on to it and not
// touched here.
void paint_style_set_b(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled) {
    paint_style_from(p_sdc, p_style, SET_B, r_handled);
}

void paint_style_22(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    // Negative ages, meaning before the strike, and NaN both end here, so the painters below can
    // count on s being at least 0.
    if (!(s >= 0)) return;
    const double fade = s < 2 ? 1 : 1 - smoothstep_clamped(s - 2);
    if (!(fade > 0)) return;
    const double cooled = s / 1.8;
    // The heat is held at 0 once 1.8 s have passed, since smoothstep is given values no larger
    // than 1. The clock is built once, so the layer painters work from the same fade and heat
    // rules.
    const EruptionClock clock = {s, fade, cooled <= 1 ? 1 - smoothstep(cooled) : 0};
    if (p_sdc.layer == EFFECT_LAYER_GROUND) {
        style_22_ground(p_sdc, clock);
    } else if (p_sdc.layer == EFFECT_LAYER_TOP) {
        style_22_top(p_sdc, clock);
    } else {
        style_22_glow(p_sdc, clock);
    }
}

namespace {

// A glow ring's spread, 1 - (1 - t / time)^1.8 until p_time, then 1.
double spread_in(double p_t, double p_time) {
    // The test on p_time keeps the base of the power from going negative, which would give NaN.
    // Halfway through the time the spread is already 1 - 0.5^1.8, about 0.71. A negative p_t would
    // give a negative spread.
    return p_t <= p_time ? 1 - std::pow(1 - p_t / p_time, 1.8) : 1;
}

// What every set-B impact painter reads.
struct Impact {
    // Holds a reference to the draw context, so an Impact must not outlive the paint call that
    // made it. The painters build it as Impact{sdc, t, f}, so the order of these members matters;
    // t is the strike age and f the fade.
    const StyleDrawContext &sdc;
    double t, f;

    const EffectSurface &surface() const { return *sdc.surface; }
    const Color *a() const { return sdc.ramp_a->colours; }
    const Color *b() const { return sdc.ramp_b; }
    // Colour c of the style: 0-3 ramp A, 4-7 ramp B.
    Color colour(int32_t p_c, double p_alpha) const { return ramp_colour(sdc.ramp_a->colours, p_c, p_alpha); }
    // Figures keep no state between frames: place, size and delay come back from the seed, the
    // index and the salt. Two properties of one figure need different salts, otherwise they would
    // share one number and vary together.
    double hash(int32_t p_i, uint32_t p_salt) const { return effect_hash(sdc.seed, p_i, p_salt); }
    // Turns a distance and an angle in radians around the anchor into a point on the squashed
    // ground. Screen y grows downwards, so a positive sine lies in front: distance 100 at a
    // quarter turn lands 62 pixels below the anchor.
    Vector2 ground(double p_d, double p_theta) const {
        return sdc.anchor +
               Vector2(float(p_d * std::cos(p_theta)), float(GROUND_SQUASH * p_d * std::sin(p_theta)));
    }
    // The position is the block's top left corner, not its centre. Flooring, unlike truncation,
    // keeps steps even across zero: -0.5 goes to -1, not to 0.
    void dot(const Color &p_col, double p_x, double p_y, int32_t p_w = 1, int32_t p_h = 1) const {
        fill_pixel_block(surface(), p_col, std::floor(p_x), std::floor(p_y), p_w, p_h);
    }
    void disc(const Color &p_col, const Vector2 &p_c, double p_rx, int32_t p_level) const {
        fill_ellipse_dithered(surface(), p_col, p_c, p_rx, GROUND_SQUASH * p_rx, p_level);
    }
};

// Picks one of three painters by the context's layer, so a style is painted by separate calls for
// ground, top and glow, each working everything out again from the strike age.
template <typename Ground, typename Top, typename Glow>
void by_layer(const Impact &p_i, Ground &&p_ground, Top &&p_top, Glow &&p_glow) {
    // A fade that is zero, negative or NaN paints nothing, so the layer painters may take f as
    // positive. paint_style_32 uses this with a fade of -1 to stay hidden.
    if (!(p_i.f > 0)) return;
    if (p_i.sdc.layer == EFFECT_LAYER_GROUND) {
        p_ground(p_i);
    } else if (p_i.sdc.layer == EFFECT_LAYER_TOP) {
        p_top(p_i);
    } else {
        p_glow(p_i);
    }
}

// ---- Style 0: ground-spike eruption -------------------------------------------------------------------

void style_0_ground(const Impact &p_i) {
    const double r = p_i.sdc.radius, t = p_i.t, f = p_i.f;
    p_i.disc(p_i.colour(0, 0.5 * f), p_i.sdc.anchor, 0.96 * r, 7);
    // g is the part of the growth still to come: at 0.14 s it is 0.5, so the cracks have reached 1
    // - 0.25 = 0.75 of their length. It is held at 0 afterwards, or its square would make them
    // shrink again.
    const double g = 1 - std::min(1.0, t / 0.28);
    draw_ground_cracks(p_i.sdc, 7, 0, 0.2, 0x4823032Du, 0.85 * r, 1 - g * g, f, 1);
    draw_ring_wave(p_i.sdc, p_i.a(), p_i.sdc.anchor, t, 0.24, 0.12 * r, r, 3, f, 2.2);
    // The accent ring comes and goes as half a sine between 0.05 s and 0.7 s, strongest at 0.375
    // s. Outside that span the alpha is forced to 0, since the sine would turn negative.
    const double a = t > 0.05 && t < 0.7 ? 0.5 * f * std::sin(EFFECT_PI * (t - 0.05) / (0.7 - 0.05)) : 0;
    const double inner = 0.62 * r;
    draw_ellipse_ring(p_i.surface(), p_i.colour(6, a), p_i.sdc.anchor, inner, GROUND_SQUASH * inner, 1, 0.6);
}

void style_0_top(const Impact &p_i) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double r = sdc.radius, t = p_i.t;
    const Vector2 anchor = sdc.anchor;
    // Larger impacts ask for more spikes: a radius of 80 gives 14 + 10 = 24. The sum is made in 64
    // bits so that a saturated 32-bit value plus 14 cannot overflow.
    const int32_t n = figure_count(14 + int64_t(sat_i32(0.125 * r)));
    double sink = 1;
    // All spikes sink together from 0.9 s to 1.7 s, whatever their own start was; at 1.3 s they
    // are at half length.
    if (t >= 0.9) {
        const double w = (t - 0.9) / (1.7 - 0.9);
        sink = w > 1 ? 0 : 1 - smoothstep(w);
    }
    const EffectPalette stone = ramp_palette(p_i.a());
    for (int32_t i = 0; i < n; ++i) {
        const double theta = EFFECT_TAU * i / n + (p_i.hash(i, 0x0AD5B16Au) * 2 - 1) * 0.12;
        const double d = (p_i.hash(i, 0xCD885FA7u) * 0.16 + 0.82) * r;
        const double start = p_i.hash(i, 0x903B0DE4u) * 0.07 + 0.02;
        // A spike starts between 0.02 s and 0.09 s and takes 0.13 s to shoot up. Halfway through,
        // g is 1 - 0.5^2.2, about 0.78; values of u outside 0 to 1 are replaced first because the
        // power could give NaN above 1.
        const double u = (t - start) / 0.13;
        const double g = u < 0 ? 0 : (u > 1 ? 1 : 1 - std::pow(1 - u, 2.2));
        // Length is the hashed full size times rise times sink. A hash of 0.5 gives 32 pixels at
        // full height, or 22.4 for a spike in front.
        double len = (p_i.hash(i, 0x52EDBC21u) * 20 + 22) * g * sink;
        // The spikes in front of the anchor are shorter.
        if (std::sin(theta) > 0.2) len *= 0.7;
        if (len >= 2)
            draw_spike(p_i.surface(), stone, p_i.ground(d, theta), len, 7, 2.5 * std::cos(theta), p_i.f);
    }
    const Vector2 origin = anchor + Vector2(0, -4);
    draw_spark_burst(sdc, sat_i32(16 * sdc.size_factor), p_i.a(), 21, 2, origin, t, 1.3 * r, 2.6 * r, 0,
                     EFFECT_PI, 120, 0.7, 0.95);
    draw_spark_burst(sdc, 8, p_i.b(), 41, 2, origin, t, 0.6 * r, 1.4 * r, -EFFECT_PI / 2, 1.2, 160, 0.9, 0.8);
    for (int32_t j = 0; j < 7; ++j) {
        // Ember j lives one second from 0.12 + 0.05j, so the last one goes out at 1.42 s. Its
        // strength b comes from its own age and not from the strike fade.
        const double age = t - 0.12 - 0.05 * j;
        if (!(age > 0 && age < 1)) continue;
        const double phi = p_i.hash(j, 0x5DB87515u) * EFFECT_TAU;
        const double d = (p_i.hash(j, 0x9B05C6D8u) * 0.5 + 0.4) * r;
        const float x = anchor.x + float(d * std::cos(phi));
        const float y = anchor.y + float(GROUND_SQUASH * d * std::sin(phi)) - float(26 * age);
        const double b = 0.8 * (1 - age);
        // The bar makes no alpha test of its own.
        if (b > MIN_VISIBLE_ALPHA) fill_vbar(p_i.surface(), p_i.colour(age < 0.4 ? 7 : 6, b), x, y, 1);
        p_i.dot(p_i.colour(5, 0.6 * b), x, y + 1.0f);
    }
}

void style_0_glow(const Impact &p_i) {
    fill_ellipse_dithered(p_i.surface(), p_i.colour(3, swell(p_i.t, 0.3, 0.3)),
                          p_i.sdc.anchor + Vector2(0, -6), 0.7 * p_i.sdc.radius, 0.45 * p_i.sdc.radius, 6);
}

} // namespace

void paint_style_0(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    by_layer(Impact{p_sdc, t, strike_fade(t, 1.1, 0.8)}, style_0_ground, style_0_top, style_0_glow);
}

namespace {

// ---- Style 4: skull ring ------------------------------------------------------------------------------

void style_4_ground(const Impact &p_i) {
    const double r = p_i.sdc.radius, t = p_i.t, f = p_i.f;
    const Vector2 anchor = p_i.sdc.anchor;
    p_i.disc(p_i.colour(0, 0.5 * f), anchor, 0.98 * r, 6);
    draw_ring_wave(p_i.sdc, p_i.a(), anchor, t, 0.5, 0.05 * r, r, 5, f, 1.8);
    draw_ring_wave(p_i.sdc, p_i.b(), anchor, t - 0.12, 0.6, 0.05 * r, 0.78 * r, 3, 0.8 * f, 1.8);
    // The rune circle opens over 0.4 s and eases out: at 0.2 s it has 0.75 of its final radius
    // 0.55 r. The test on t holds it there, since the square would otherwise pull it back in.
    const double open = 1 - t / 0.4;
    const double rho = t > 0.4 ? 0.55 * r : 0.55 * r * (1 - open * open);
    draw_rune_circle(p_i.sdc, 10, p_i.a(), 1, anchor, rho, 0.5 * t, 0.8 * f, 1);
    draw_ground_cracks(p_i.sdc, 12, 0.2, 0, 0, 0.95 * r, 1 - std::pow(1 - std::min(1.0, 2 * t), 1.8), 0.8 * f,
                       1);
}

void style_4_top(const Impact &p_i) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double r = sdc.radius, t = p_i.t, f = p_i.f;
    const Vector2 anchor = sdc.anchor;
    for (int32_t j = 0; j < 12; ++j) {
        // Skull j starts 0.05j seconds after the strike and takes 1.5 s, so the last ends at 2.05
        // s. Finished skulls stay at u = 1, where the sine below brings their alpha down to about
        // 0.
        const double u = std::min((t - 0.05 * j) / 1.5, 1.0);
        if (u < 0) continue;
        // The half step places the skulls at 15, 45, 75 degrees and so on, which leaves the spot
        // straight in front of the anchor free.
        const double theta = EFFECT_TAU * (j + 0.5) / 12;
        // The four skulls in front would hide a large figure on the anchor while they pop up.
        if (std::sin(theta) > 0.55 && r > 100 && u < 0.2) continue;
        const Vector2 p = p_i.ground(0.88 * r, theta);
        // The skull jumps 10 pixels in the first third of its life, then drifts on with the 22u
        // term. At u = 1/6 the jump is 7.5 and the whole height about 11.2.
        const double pop = 3 * u > 1 ? 10 : 10 * (1 - (1 - 3 * u) * (1 - 3 * u));
        const double h = pop + 22 * u;
        const double a = 0.95 * f * std::sin(EFFECT_PI * u);
        stamp_glyph(p_i.surface(), skull_glyph, p.x - 3.5f, float(p.y - h - 8), p_i.a(), std::min(a, 1.0));
        p_i.dot(p_i.colour(7, 0.7 * a), p.x - 1.0f, p.y - h + 1);
    }
    if (t > 0.15) {
        const int32_t n = figure_count(sat_i32(46 * sdc.size_factor));
        const double w = (t - 0.15) / (0.6 - 0.15);
        const double fade_in = w <= 1 ? smoothstep(w) : 1;
        for (int32_t m = 0; m < n; ++m) {
            // Each mote loops about every 2.2 s, falling from 56 pixels up to the ground as phi
            // goes from 0 to 1. The sine brings its alpha to 0 at both ends, so the jump back to
            // the top is not seen.
            const double phi = unit_fraction(p_i.hash(m, 0x903B0DE4u) + 0.45 * t);
            const double b = std::sin(EFFECT_PI * phi) * 0.8 * f * fade_in;
            if (b < 0) continue;
            const double psi = p_i.hash(m, 0x15A06A5Eu) * EFFECT_TAU;
            // The square root spreads the motes evenly over the area, for example a hash of 0.25
            // gives half the radius. Without it they would crowd around the anchor.
            const double d = std::sqrt(p_i.hash(m, 0x52EDBC21u)) * r;
            const float gx = anchor.x + float(d * std::cos(psi));
            const float gy = anchor.y + float(GROUND_SQUASH * d * std::sin(psi));
            p_i.dot(p_i.colour(m % 3 == 0 ? 3 : 2, b), gx + 3 * std::sin(9 * phi + m), gy - 56 + 56 * phi);
        }
    }
    draw_spark_burst(sdc, 20, p_i.b(), 61, 2, anchor + Vector2(0, -4), t, 0.9 * r, 2.2 * r, 0, EFFECT_PI, 80,
                     1.0, 0.9);
}

void style_4_glow(const Impact &p_i) {
    const double r = p_i.sdc.radius, t = p_i.t;
    const double halo = 0.9 * r * spread_in(t, 0.5);
    draw_ring_level(p_i.surface(), p_i.colour(2, swell(t, 0.7, 0.34)), p_i.sdc.anchor, halo,
                    GROUND_SQUASH * halo, 5, 8);
    fill_ellipse_dithered(p_i.surface(), p_i.colour(3, swell(t, 0.18, 0.5)), p_i.sdc.anchor + Vector2(0, -10),
                          14, 14, 11);
}

// ---- Style 19: cooling burn mark ----------------------------------------------------------------------

struct BurnMark {
    double heat; // Y: 1 at the strike, 0 from 1.3 s
    double rho;  // the mark's radius, popping from 1.2 R to 0.8 R over 0.1 s
    int32_t hot; // the rim and scar colour, cooling from 3 to 1
};

// The ground and glow painters both call this, so the rim, the scar and the glow cool in step
// without shared state.
BurnMark burn_mark(const Impact &p_i) {
    BurnMark m;
    m.heat = 1 - smoothstep(std::min(p_i.t / 1.3, 1.0));
    // The factor starts at 1.5 and drops to 1: 0.8 R times 1.5 is 1.2 R at the strike, and 1.0 R
    // at 0.05 s.
    const double pop = p_i.t < 0.1 ? 1 + 0.5 * (1 - p_i.t / 0.1) : 1;
    m.rho = 0.8 * p_i.sdc.radius * pop;
    m.hot = m.heat > 0.65 ? 3 : (m.heat > 0.3 ? 2 : 1);
    return m;
}

void style_19_ground(const Impact &p_i) {
    const BurnMark m = burn_mark(p_i);
    const double rho = m.rho, f = p_i.f;
    const Vector2 anchor = p_i.sdc.anchor;
    p_i.disc(p_i.colour(0, 0.45 * f), anchor, 1.12 * rho, 8);
    const Color hot = p_i.colour(m.hot, f);
    draw_ellipse_ring(p_i.surface(), hot, anchor, rho, GROUND_SQUASH * rho, 3, 1);
    const double inner = rho - 3;
    draw_ellipse_ring(p_i.surface(), p_i.colour(0, 0.8 * f), anchor, inner, GROUND_SQUASH * inner, 1, 1);
    // The slash runs from lower left to upper right. Its 0.372 is 0.6 times GROUND_SQUASH written
    // out, as 0.186 and 0.031 below are 0.3 and 0.05 times it, so a change to that constant has to
    // be made here too.
    draw_thick_line(p_i.surface(), hot, 3, anchor + Vector2(float(-0.6 * rho), float(0.372 * rho)),
                    anchor + Vector2(float(0.6 * rho), float(-0.372 * rho)));
    // The three upright strokes share one top and one bottom. Flooring the ends puts them on whole
    // pixels, so the strokes come out equally long.
    const double y0 = std::floor(anchor.y + float(-0.186 * rho)),
                 y1 = std::floor(anchor.y + float(-0.031 * rho));
    for (int32_t j = -1; j <= 1; ++j) {
        // The strokes stand at -0.52, -0.22 and 0.08 of rho from the anchor, so the group sits
        // left of the centre.
        const double x = std::floor(anchor.x + float(0.3 * rho * j - 0.22 * rho));
        draw_thick_line(p_i.surface(), hot, 2, Vector2(float(x), float(y0)), Vector2(float(x), float(y1)));
    }
    draw_ring_wave(p_i.sdc, p_i.b(), anchor, p_i.t, 0.2, 0.2 * rho, 1.1 * p_i.sdc.radius, 3, 0.9 * f, 2.2);
}

void style_19_top(const Impact &p_i) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double r = sdc.radius, t = p_i.t, f = p_i.f;
    const Vector2 anchor = sdc.anchor;
    // Before 0.02 s the growth term would be negative, so the flames wait until then.
    if (t >= 0.02) {
        const double grow = smoothstep(std::min((t - 0.02) / (0.2 - 0.02), 1.0));
        // The flames die down between 0.5 s and 1.3 s, the moment the mark's heat also reaches 0.
        // A negative decay means they still burn in full.
        const double decay = (t - 0.5) / 0.8;
        const EffectPalette flames = ramp_palette(p_i.a());
        for (int32_t i = 0; i < 7; ++i) {
            double h = (6 + 8 * p_i.hash(i, 0x0AD5B16Au)) * grow;
            if (decay > 1) continue;
            if (decay >= 0) h *= 1 - smoothstep(decay);
            if (!(h > 1.5)) continue;
            // The feet are at 0.8 r, which is the rim's radius once it has stopped popping, so the
            // flames stand on the burnt ring.
            draw_flame_tongue(p_i.surface(), flames, p_i.ground(0.8 * r, EFFECT_TAU * i / 7 + 0.4), h, 4,
                              i + 8 * t, f, 0);
        }
    }
    draw_spark_burst(sdc, sat_i32(18 * sdc.size_factor), p_i.b(), 5, 2, anchor + Vector2(0, -2), t, 0.8 * r,
                     2 * r, -EFFECT_PI / 2, 1.5, 200, 0.8, 0.95);
    for (int32_t k = 0; k < 6; ++k) {
        // Puff k starts at 0.3 + 0.1k seconds and lasts 1.3 s; the last one ends at 2.1 s.
        const double age = (t - 0.3 - 0.1 * k) / 1.3;
        if (!(age > 0 && age < 1)) continue;
        const double phi = EFFECT_TAU * k / 6 + 1;
        const Vector2 c(anchor.x + float(0.65 * r * std::cos(phi)) + float(2 * std::sin(5 * age + k)),
                        anchor.y + float(GROUND_SQUASH * 0.65 * r * std::sin(phi)) - float(22 * age));
        draw_smoke_puff(p_i.surface(), p_i.b(), c, 4 * age + 2, age, 0.7 * f);
    }
}

void style_19_glow(const Impact &p_i) {
    const BurnMark m = burn_mark(p_i);
    // Squaring the heat makes the glow fall off faster than the rim colour: at heat 0.5 the alpha
    // is 0.075, a quarter of its start. It reaches 0 at 1.3 s without using the fade.
    p_i.disc(p_i.colour(2, 0.3 * m.heat * m.heat), p_i.sdc.anchor, 0.95 * p_i.sdc.radius, 6);
}

} // namespace

void paint_style_4(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    by_layer(Impact{p_sdc, t, strike_fade(t, 1.6, 1.0)}, style_4_ground, style_4_top, style_4_glow);
}

void paint_style_19(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    by_layer(Impact{p_sdc, t, strike_fade(t, 1.5, 2.4 - 1.5)}, style_19_ground, style_19_top, style_19_glow);
}

namespace {

// ---- Style 26: frost burst ----------------------------------------------------------------------------

void style_26_ground(const Impact &p_i) {
    const double r = p_i.sdc.radius, t = p_i.t, f = p_i.f;
    const Vector2 anchor = p_i.sdc.anchor;
    // The frost sheet spreads over 0.7 s and then keeps radius r; at 0.35 s it covers about 0.71
    // r.
    const double g = t > 0.7 ? r : r * (1 - std::pow(1 - t / 0.7, 1.8));
    p_i.disc(p_i.colour(1, 0.2 * f), anchor, g, 5);
    p_i.disc(p_i.colour(2, 0.14 * f), anchor, 0.7 * g, 4);
    draw_ring_wave(p_i.sdc, p_i.a(), anchor, t, 0.7, 0.05 * r, r, 5, f, 1.8);
    draw_ring_wave(p_i.sdc, p_i.b(), anchor, t - 0.1, 0.8, 0.05 * r, 0.8 * r, 2, 0.8 * f, 1.8);
    // Before 0.05 s the base of the power would be above 1 and the growth negative, so the cracks
    // are left out until then.
    if (t >= 0.05) {
        const double growth = 1 - std::pow(1 - std::min(1.0, (t - 0.05) / 0.9), 1.6);
        draw_ground_cracks(p_i.sdc, 10, 0.3, 0, 0, 0.95 * r, growth, 0.9 * f, 1);
    }
}

void frost_flake(const Impact &p_i, int32_t p_j) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double t = p_i.t, r = sdc.radius;
    const Vector2 anchor = sdc.anchor;
    // Flake j opens 0.07 s after the one before it and takes 0.35 s, so the ninth is complete at
    // about 1.01 s. The eased value e is used as its alpha, not its size.
    const double clock = (t - 0.1 - 0.07 * p_j) / 0.35;
    if (clock < 0) return;
    const double e = clock > 1 ? 1 : 1 - (1 - clock) * (1 - clock);
    if (!(e > 0)) return;
    const double a = e * p_i.f;
    const double psi = p_i.hash(p_j, 0xCD885FA7u) * EFFECT_TAU;
    const double d = (p_i.hash(p_j, 0x0AD5B16Au) * 0.62 + 0.3) * r;
    const double lift = 10 + 22 * p_i.hash(p_j, 0x903B0DE4u);
    const float x = anchor.x + float(d * std::cos(psi));
    const float y = float(anchor.y + float(GROUND_SQUASH * d * std::sin(psi))) - float(lift);
    // The column just above the anchor stays clear.
    if (std::abs(x - anchor.x) < 18 && y > anchor.y - 40 && y < anchor.y + 6) return;
    // The one-pixel bob is added after the clear-column test. That test therefore uses a position
    // that does not move with time, and a flake beside the border cannot flicker in and out.
    const float yb = y + float(std::sin(1.5 * t + p_j));
    const Vector2 c(x, yb);
    const double arm = 3 + 3 * p_i.hash(p_j, 0x52EDBC21u);
    const Color ink = p_i.colour(2, a), barb = p_i.colour(1, a);
    // Six arms 60 degrees apart turn slowly together, at 0.35 radians per second, each flake
    // offset by its index.
    for (int32_t k = 0; k < 6; ++k) {
        const double phi = k * EFFECT_PI / 3 + 0.35 * t + p_j;
        draw_pixel_line(p_i.surface(), ink, c,
                        c + Vector2(float(arm * std::cos(phi)), float(arm * std::sin(phi))));
        // Arms are 3 to 6 pixels long, and the barbs at 0.6 of their length are left off short
        // ones, where they would run into the centre.
        if (arm < 4) continue;
        const Vector2 b = c + Vector2(float(0.6 * arm * std::cos(phi)), float(0.6 * arm * std::sin(phi)));
        const double across = phi + 1.57;
        p_i.dot(barb, b.x + std::cos(across), b.y + std::sin(across));
        p_i.dot(barb, b.x - std::cos(across), b.y - std::sin(across));
    }
    p_i.dot(p_i.colour(3, a), x, yb);
}

void style_26_top(const Impact &p_i) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double r = sdc.radius, t = p_i.t;
    for (int32_t j = 0; j < 9; ++j) frost_flake(p_i, j);
    // The flakes have their own clocks starting at 0.1 s, so they must be drawn before this
    // return, which holds back just the falling motes.
    if (t < 0.2) return;
    const double w = smoothstep(std::min(1.0, (t - 0.2) / (0.7 - 0.2)));
    const int32_t n = figure_count(sat_i32(30 * sdc.size_factor));
    for (int32_t m = 0; m < n; ++m) {
        // A mote falls from 40 to 2 pixels above the ground in about 2.9 s, then starts over while
        // its alpha is 0.
        const double phi = unit_fraction(p_i.hash(m, 0x15A06A5Eu) + 0.35 * t);
        const double b = 0.9 * p_i.f * std::sin(EFFECT_PI * phi) * w;
        if (b < 0) continue;
        const double psi = p_i.hash(m, 0x9B05C6D8u) * EFFECT_TAU;
        const double d = std::sqrt(p_i.hash(m, 0xD853189Bu)) * r;
        const float gy = sdc.anchor.y + float(GROUND_SQUASH * d * std::sin(psi));
        p_i.dot(p_i.colour(3, b), sdc.anchor.x + float(d * std::cos(psi)), gy - 40 + 38 * phi);
    }
}

void style_26_glow(const Impact &p_i) {
    const double t = p_i.t;
    const double rx = 0.95 * p_i.sdc.radius * spread_in(t, 0.6);
    draw_ellipse_ring(p_i.surface(), p_i.colour(3, swell(t, 0.8, 0.3)), p_i.sdc.anchor, rx,
                      GROUND_SQUASH * rx, 5, 0.4);
}

// ---- Style 30: spike crown ----------------------------------------------------------------------------

// The ticks across each marked ring, one per salt.
constexpr uint32_t TICK_SALTS[] = {0x7E189FF1u, 0x40CB4E2Eu, 0x037DFC6Bu};

void style_30_ground(const Impact &p_i) {
    const double r = p_i.sdc.radius, t = p_i.t, f = p_i.f;
    const Vector2 anchor = p_i.sdc.anchor;
    draw_ring_wave(p_i.sdc, p_i.a(), anchor, t, 0.18, 0.1 * r, r, 3, f, 2.2);
    for (int32_t i = 0; i < 3; ++i) {
        // The rings appear one after another from the inside, at 0.1, 0.18 and 0.26 s, with radii
        // of 0.38, 0.68 and 0.98 r. Each takes 0.12 s to reach full strength.
        const double u = (t - 0.1 - 0.08 * i) / 0.12;
        if (u < 0) continue;
        const double e = u > 1 ? 1 : 1 - (1 - u) * (1 - u);
        if (!(e > 0)) continue;
        const double rho = (0.38 + 0.3 * i) * r;
        draw_ellipse_ring(p_i.surface(), p_i.colour(2, 0.9 * f * e), anchor, rho, GROUND_SQUASH * rho, 1,
                          0.7);
        const double inner = rho - 2;
        draw_ellipse_ring(p_i.surface(), p_i.colour(5, 0.5 * f * e), anchor, inner, GROUND_SQUASH * inner, 1,
                          0.5);
        const Color tick = p_i.colour(3, 0.8 * f * e);
        for (uint32_t salt : TICK_SALTS) {
            // The ring index goes into the hash with the salt, so the three rings have their ticks
            // in different places. The extra 0.12 radians at the outer end makes a tick slant
            // across the ring.
            const double alpha = p_i.hash(i, salt) * EFFECT_TAU;
            draw_pixel_line(p_i.surface(), tick, p_i.ground(rho - 3, alpha),
                            p_i.ground(rho + 3, alpha + 0.12));
        }
    }
    // Over the rings.
    p_i.disc(p_i.colour(0, 0.3 * f), anchor, 0.9 * r, 6);
}

void style_30_top(const Impact &p_i) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double r = sdc.radius, t = p_i.t, f = p_i.f;
    const Vector2 anchor = sdc.anchor;
    const EffectPalette crown = ramp_palette(p_i.a());
    for (int32_t j = 0; j < 8; ++j) {
        const double theta = 0.2 + j * EFFECT_TAU / 8;
        // The spikes come up in turn around the circle, 0.02 s apart; the last place starts at
        // 0.24 s and would be full at 0.42 s.
        const double u = (t - 0.1 - 0.02 * j) / 0.18;
        if (u < 0) continue;
        double len = 7 + 9 * p_i.hash(j, 0x0AD5B16Au);
        if (u <= 1) len *= 1 - (1 - u) * (1 - u);
        // The two places in front of the anchor never get a spike.
        if (!(len > 1.5) || !(std::sin(theta) < 0.7)) continue;
        draw_spike(p_i.surface(), crown, p_i.ground(0.85 * r, theta), len, 3, 1.5 * std::cos(theta), f);
    }
    if (t >= 0.1) {
        const double w = smoothstep(std::min(1.0, (t - 0.1) / (0.4 - 0.1)));
        for (int32_t m = 0; m < 14; ++m) {
            // These sparkles fall faster than the frost motes, one loop in about 1.4 s, from 34 to
            // 4 pixels above the ground.
            const double phi = unit_fraction(p_i.hash(m, 0x903B0DE4u) + 0.7 * t);
            const double b = std::sin(EFFECT_PI * phi) * f * w;
            if (b < 0) continue;
            const double psi = p_i.hash(m, 0x15A06A5Eu) * EFFECT_TAU;
            const double d = std::sqrt(p_i.hash(m, 0x52EDBC21u)) * r;
            const float x = anchor.x + float(d * std::cos(psi));
            const double y = double(anchor.y + float(GROUND_SQUASH * d * std::sin(psi))) - 34 + 30 * phi;
            // Five single pixels make a plus sign, with the two above and below slightly weaker
            // than the bar across.
            const Color across = p_i.colour(3, b), upright = p_i.colour(3, 0.9 * b);
            p_i.dot(across, x, y);
            p_i.dot(across, x - 1.0f, y);
            p_i.dot(across, x + 1.0f, y);
            p_i.dot(upright, x, y - 1);
            p_i.dot(upright, x, y + 1);
        }
    }
    draw_spark_burst(sdc, 10, p_i.b(), 9, 2, anchor + Vector2(0, -6), t, 0.8 * r, 1.6 * r, 0, EFFECT_PI, 20,
                     0.6, 0.8);
}

void style_30_glow(const Impact &p_i) {
    const double t = p_i.t;
    const double rx = 0.95 * p_i.sdc.radius * spread_in(t, 0.4);
    draw_ring_level(p_i.surface(), p_i.colour(2, swell(t, 0.6, 0.3)), p_i.sdc.anchor, rx, GROUND_SQUASH * rx,
                    5, 6);
}

} // namespace

void paint_style_26(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    by_layer(Impact{p_sdc, t, strike_fade(t, 1.9, 2.8 - 1.9)}, style_26_ground, style_26_top, style_26_glow);
}

void paint_style_30(const StyleDrawContext &p_sdc) {
    const double t = p_sdc.strike_age;
    by_layer(Impact{p_sdc, t, strike_fade(t, 1.5, 2.3 - 1.5)}, style_30_ground, style_30_top, style_30_glow);
}

namespace {

// ---- Style 32: the dropping column --------------------------------------------------------------------

constexpr double DROP_TIME = 0.12;
// Height of the column's top above the anchor once it has landed. With the drawn height of 22 its
// foot then hangs 40 pixels above the anchor.
constexpr double COLUMN_RISE = 62;
// Extra height at the start of the drop, so the top begins 102 pixels above the anchor.
constexpr double COLUMN_DROP = 40;

void style_32_ground(const Impact &p_i) {
    const double r = p_i.sdc.radius, s = p_i.t, f = p_i.f;
    const Vector2 anchor = p_i.sdc.anchor;
    // The waves start 0.2 s apart, and each later one is smaller, thinner and weaker: radii r,
    // 0.82 r and 0.64 r, widths 4, 3 and 2. This painter also runs during the drop, when all three
    // ages are negative.
    for (int32_t i = 0; i < 3; ++i) {
        draw_ring_wave(p_i.sdc, i == 1 ? p_i.b() : p_i.a(), anchor, s - 0.2 * i, 0.42, 0.08 * r,
                       (1 - 0.18 * i) * r, 4 - i, (1 - 0.15 * i) * f, 2);
    }
    // Keeps the dark patch off the ground until the column has struck.
    if (s >= 0) p_i.disc(p_i.colour(0, 0.35 * f), anchor, 0.5 * r, 6);
}

void style_32_top(const Impact &p_i) {
    const StyleDrawContext &sdc = p_i.sdc;
    const double r = sdc.radius, s = p_i.t, f = p_i.f;
    const Vector2 anchor = sdc.anchor;
    if (s > 0) {
        // A damped swing of the foot: the first peak, near 0.07 s, is about 6 pixels, and the
        // exponential then shrinks it. The top moves a fifth as far the other way.
        const double wobble = 7 * std::exp(-2.2 * s) * std::sin(22 * s);
        draw_tapered_column(p_i.surface(), p_i.a(),
                            anchor + Vector2(float(-0.2 * wobble), float(-COLUMN_RISE)), 22, wobble, f);
    } else {
        // d runs from 0 to 1 over the drop. At half time the top is still 92 pixels up, 30 of the
        // 40 to go, because d squared makes the fall speed up. At s = 0 it meets the resting
        // position with no lean, so the two branches join smoothly.
        const double d = (s + DROP_TIME) / DROP_TIME;
        draw_tapered_column(p_i.surface(), p_i.a(),
                            anchor + Vector2(0, float(-COLUMN_RISE - COLUMN_DROP * (1 - d * d))), 22, 0,
                            smoothstep(d));
    }
    // A short bright strip at the column's foot, 40 pixels above the anchor, strongest 0.1 s after
    // the strike.
    if (s > 0 && s < 0.2) {
        fill_pixel_span(p_i.surface(), p_i.colour(3, 0.9 * std::sin(EFFECT_PI * s / 0.2)), anchor.x - 9.0f,
                        anchor.x + 9.0f, anchor.y - COLUMN_RISE + 22);
    }
    for (int32_t k = 0; k < 6; ++k) {
        // Wisp k starts at 0.05 + 0.12k seconds and rises 34 pixels in 1.1 s, so the last is gone
        // at 1.75 s.
        const double q = (s - 0.05 - 0.12 * k) / 1.1;
        if (!(q > 0 && q < 1)) continue;
        const double a = f * std::sin(EFFECT_PI * q);
        if (a < 0) continue;
        const double phi = EFFECT_TAU * p_i.hash(k, 0xCD885FA7u);
        const double d = (0.4 + p_i.hash(k, 0x0AD5B16Au)) * 0.4 * r;
        const float x = anchor.x + float(d * std::cos(phi) + 3 * std::sin(6 * q + k));
        const float y = anchor.y + float(GROUND_SQUASH * d * std::sin(phi) - 8 - 34 * q);
        p_i.dot(p_i.colour(6, a), x, y + 5.0f, 3, 2);
        p_i.dot(p_i.colour(5, a), x - 1.0f, y + 6.0f);
        p_i.dot(p_i.colour(7, a), x + 2.0f, y, 1, 6);
        // Odd wisps stay plain; the even ones get three more bars to the right of the stem.
        if (k % 2 != 0) continue;
        // The bar makes no alpha test of its own.
        const Color light = p_i.colour(7, a), mid = p_i.colour(6, a);
        if (!is_visible(light)) continue;
        fill_vbar(p_i.surface(), light, x + 3.0f, y + 1.0f, 1);
        fill_vbar(p_i.surface(), mid, x + 4.0f, y + 2.0f, 1);
        fill_vbar(p_i.surface(), mid, x + 3.0f, y + 3.0f, 1);
    }
    draw_spark_burst(sdc, sat_i32(14 * sdc.size_factor), p_i.a(), 7, 2, anchor + Vector2(0, -4), s, 0.8 * r,
                     2 * r, 0, EFFECT_PI, 80, 0.7, 0.9);
}

void style_32_glow(const Impact &p_i) {
    const double r = p_i.sdc.radius, s = p_i.t;
    // The glow begins 0.02 s before the strike, while the column is still falling. The sine is
    // shifted and stretched over the whole 0.37 s, so it starts and ends at 0.
    if (s >= -0.02 && s < 0.35) {
        fill_ellipse_dithered(p_i.surface(), p_i.colour(2, 0.3 * std::sin(EFFECT_PI * (s + 0.02) / 0.37)),
                              p_i.sdc.anchor + Vector2(0, -50), 18, 18, 6);
    }
    if (s > 0 && s < 0.4)
        p_i.disc(p_i.colour(6, 0.2 * std::sin(EFFECT_PI * s / 0.4)), p_i.sdc.anchor, 0.7 * r, 6);
}

} // namespace

void paint_style_32(const StyleDrawContext &p_sdc) {
    const double s = p_sdc.strike_age;
    // The column drops in over the last DROP_TIME before the strike, at full fade.
    double f = -1;
    // Ages before the drop, and NaN, keep the fade of -1 and by_layer draws nothing. The painters
    // thus see negative ages down to -DROP_TIME, unlike those of style 22.
    if (s >= -DROP_TIME) f = s < 0 ? 1 : strike_fade(s, 1.2, 0.7);
    by_layer(Impact{p_sdc, s, f}, style_32_ground, style_32_top, style_32_glow);
}

// Draws the column in pixel rows from p_top downwards, moving each row sideways by its share of
// p_lean. The top therefore stays put while the foot takes nearly the whole lean.
void draw_tapered_column(const EffectSurface &p_surface, const Color *p_ramp, const Vector2 &p_top,
                         double p_height, double p_lean, double p_alpha) {
    // The height is converted to a row count and the lean goes into the pixel positions, so
    // non-finite values are turned away first. The negated test also drops a NaN alpha.
    if (!(p_alpha >= 0) || !std::isfinite(p_height) || !std::isfinite(p_lean)) return;
    const Color body = ramp_colour(p_ramp, 1, p_alpha), lit = ramp_colour(p_ramp, 2, p_alpha);
    const Color light = ramp_colour(p_ramp, 3, p_alpha), shade = ramp_colour(p_ramp, 0, p_alpha);
    const Color base = ramp_colour(p_ramp, 0, 0.9 * p_alpha);
    if (!is_visible(body)) return;
    // At least 6 rows, so a tiny or negative height still gives a shape and the division by n
    // below cannot be by zero.
    const int32_t n = std::max(6, figure_count(sat_i64(std::round(p_height))));
    for (int32_t i = 0; i < n; ++i) {
        const double f = double(i) / n;
        const double y = std::floor(p_top.y + float(i));
        const double xc = p_top.x + f * p_lean;
        // Half the row's width, in three pieces that meet: a narrow tip, a slow flare and a wide
        // foot. For a height of 22 it goes from 1 to 2.2, on to about 5.2 at three quarters, and
        // to about 8 in the last row.
        double w;
        if (f < 0.12) {
            w = 1 + 10 * f;
        } else if (f < 0.75) {
            w = 2.2 + 0.22 * p_height * (f - 0.12);
        } else {
            // The 0.63 is 0.75 - 0.12, the length of the middle piece, so the foot begins exactly
            // where that piece ended. Moving either limit means changing it as well.
            w = 2.2 + 0.22 * 0.63 * p_height + 0.55 * p_height * (f - 0.75);
        }
        // The body goes down first and the other colours over it: a lighter band on the left, one
        // bright pixel inside it and a dark one at the right edge.
        fill_pixel_span(p_surface, body, xc - w, xc + w, y);
        fill_span_floored(p_surface, lit, xc - w + 1, xc + 0.1 * w, y);
        fill_pixel_block(p_surface, light, std::floor(xc - 0.5 * w), y, 1, 1);
        fill_pixel_block(p_surface, shade, std::floor(xc + w), y, 1, 1);
        // The last two rows are covered again with the darkest colour to form a rim.
        if (i >= n - 2) fill_pixel_span(p_surface, base, xc - w, xc + w, y);
    }
    fill_pixel_block(p_surface, lit, std::floor(p_top.x - 1), std::floor(p_top.y - 1), 1, 1);
    fill_pixel_block(p_surface, body, std::floor(p_top.x - 1), std::floor(p_top.y - 2), 3, 2);
    // A small block hanging just under the last row. It moves by 1.2 times the lean, so it swings
    // out further than the foot: with a lean of 6 it shifts 7.2 pixels.
    fill_pixel_block(p_surface, shade, std::floor(p_top.x + 1.2 * p_lean - 1), std::floor(p_top.y + n), 3, 2);
}

} // namespace oskel
