#include "reactions/painter_roots.hpp"
#include "reactions/painters_24_31.hpp"

#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace oskel {

using namespace godot;

namespace {

// The effect fades in over FADE_IN s and out over the last FADE_OUT s of its life.
constexpr double FADE_IN = 0.3, FADE_OUT = 0.8;
// A sword falls FALL_HEIGHT px in the FALL_TIME s before its strike and stands until STAND_TIME s after
// it, fading from STAND_FADE s; the ground marks hold until MARK_HOLD s and fade over MARK_FADE s.
constexpr double FALL_TIME = 0.2, FALL_HEIGHT = 150, STAND_TIME = 1.4, STAND_FADE = 0.9,
                 STAND_FADE_TIME = 0.5;
constexpr double MARK_HOLD = 0.4, MARK_FADE = 1.0;
// The beam lasts BEAM_TIME s over BEAM_ROWS rows; the glows GLOW_TIME s.
constexpr double BEAM_TIME = 0.5, GLOW_TIME = 0.4;
constexpr int32_t BEAM_ROWS = 90, TRAIL_DASHES = 6, RING_LEVEL = 11;
// The sword glyph is 5 cells wide and 19 tall; its tip cell is column 2.
constexpr float SWORD_LEFT = 2, SWORD_FALL_TOP = 19, SWORD_STAND_TOP = 14;
constexpr int32_t BEHIND = 3, AHEAD = 2;

struct Swords {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double fade;
};

void draw_ground_marks(const Swords &p_sw, const Vector2 &p_p, double p_dt) {
    double h = 1;
    if (p_dt >= MARK_HOLD) {
        const double u = (p_dt - MARK_HOLD) / MARK_FADE;
        if (u > 1) return;
        h = 1 - smoothstep(u);
        if (h <= 0) return;
    }
    const double f = p_sw.fade;
    draw_pixel_line(p_sw.s, entry_colour(p_sw.pal, 2, clamp_unit(0.5 * h * f)), p_sw.ctx.anchor, p_p);
    const double c = clamp_unit(p_dt / 0.3);
    const double r = 10 + 12 * (1 - (1 - c) * (1 - c));
    draw_arc_ring(p_sw.s, entry_colour(p_sw.pal, 3, clamp_unit(h * f)), p_p, r, 0.62 * r, 2, 0, EFFECT_TAU);
    const Color cross = entry_colour(p_sw.pal, 2, clamp_unit(h * f));
    draw_pixel_line(p_sw.s, cross, Vector2(p_p.x - 9, p_p.y), Vector2(p_p.x + 9, p_p.y));
    draw_pixel_line(p_sw.s, cross, Vector2(p_p.x, p_p.y - 5), Vector2(p_p.x, p_p.y + 5));
}

void draw_beam(const Swords &p_sw, const Vector2 &p_p, double p_dt) {
    const double k = p_dt <= 0.08 ? 1 - (1 - p_dt / 0.08) * (1 - p_dt / 0.08)
                                  : (p_dt < 0.12 ? 1 : 1 - smoothstep((p_dt - 0.12) / 0.38));
    const Color outer = entry_colour(p_sw.pal, 2, clamp_unit(0.8 * k * p_sw.fade));
    const Color core = entry_colour(p_sw.pal, 3, clamp_unit(k * p_sw.fade));
    for (int32_t n = 0; n < BEAM_ROWS; ++n) {
        const double hw = (1 - double(n) / BEAM_ROWS) * 4 * k;
        const double y = double(p_p.y) - n;
        fill_pixel_span(p_sw.s, outer, p_p.x - hw, p_p.x + hw, y);
        fill_pixel_span(p_sw.s, core, p_p.x - 0.4 * hw, p_p.x + 0.4 * hw, y);
    }
}

void draw_sword(const Swords &p_sw, const Vector2 &p_p, double p_dt) {
    if (p_dt <= -FALL_TIME || p_dt >= STAND_TIME) return;
    const Color *ink = p_sw.pal.colors;
    if (p_dt < 0) {
        // The glyph's bottom row reaches py - 1 at the strike time.
        const double drop = (1 - std::pow(1 + p_dt / FALL_TIME, 2.2)) * FALL_HEIGHT;
        const float y0 = float(p_p.y - drop) - SWORD_FALL_TOP;
        stamp_glyph(p_sw.s, sword_glyph, p_p.x - SWORD_LEFT, y0, ink, clamp_unit(p_sw.fade));
        for (int32_t j = 1; j <= TRAIL_DASHES; ++j) {
            const double a = clamp_unit(0.55 * p_sw.fade * (7 - j) / 7);
            fill_pixel_block(p_sw.s, entry_colour(p_sw.pal, 3, a), p_p.x, double(y0) - 9 * j, 1, 7);
        }
        return;
    }
    const double s = p_dt < STAND_FADE ? 1 : 1 - smoothstep((p_dt - STAND_FADE) / STAND_FADE_TIME);
    stamp_glyph(p_sw.s, sword_glyph, p_p.x - SWORD_LEFT, p_p.y - SWORD_STAND_TOP, ink,
                clamp_unit(p_sw.fade * s));
    if (p_dt < BEAM_TIME) draw_beam(p_sw, p_p, p_dt);
}

void draw_glows(const Swords &p_sw, const Vector2 &p_p, double p_dt) {
    if (!(p_dt >= 0 && p_dt < GLOW_TIME)) return;
    const double w = 1 - p_dt / GLOW_TIME;
    fill_ellipse_half(p_sw.s, entry_colour(p_sw.pal, 2, clamp_unit(0.35 * w * p_sw.fade)),
                      Vector2(p_p.x, float(p_p.y - 20)), 16, 30);
    fill_ellipse_half(p_sw.s, entry_colour(p_sw.pal, 3, clamp_unit(0.4 * w * p_sw.fade)), p_p, 22, 16);
}

// Falling swords: each strike's sword drops onto its point and stands there, over a faint ring around the
// anchor with a crack, an impact ring and a cross per strike, a light beam and two glows at each impact.
void paint_kind_29(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fade = smoothstep_clamped(e / FADE_IN) * (1 - smooth_ramp(e, rec.life - FADE_OUT, rec.life));
    const Swords sw{p_ctx, *p_ctx.surface, *p_ctx.palette, fade};
    if (p_ctx.layer == EFFECT_LAYER_GROUND)
        draw_ring_level(sw.s, entry_colour(sw.pal, 1, clamp_unit(0.6 * fade)), p_ctx.anchor, 30, 18.6, 1,
                        RING_LEVEL);
    const StrikeWindow w = sword_window(strike_index_at(rec, e), rec.count, p_ctx.layer);
    for (int32_t i = w.first; i <= w.last; ++i) {
        const Vector2 p = p_ctx.fx->strike_point(rec, i);
        const double dt = e - (i * rec.interval + rec.delay);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_ground_marks(sw, p, dt);
            break;
        case EFFECT_LAYER_TOP:
            draw_sword(sw, p, dt);
            break;
        default:
            draw_glows(sw, p, dt);
            break;
        }
    }
}

// Kinds 24 .. 31 in order.
constexpr EffectPainter PAINTERS_24_31[] = {
    paint_kind_24, paint_kind_25, paint_kind_26, paint_kind_27,
    paint_kind_28, paint_kind_29, paint_kind_30, paint_kind_31,
};

} // namespace

StrikeWindow sword_window(int32_t p_due, int32_t p_count, int32_t p_layer) {
    StrikeWindow w = latest_strikes(p_due, BEHIND);
    if (p_layer != EFFECT_LAYER_GROUND)
        w.last = int32_t(std::min<int64_t>(int64_t(p_count) - 1, int64_t(p_due) + AHEAD));
    return w;
}

StrikeWindow latest_strikes(int32_t p_due, int32_t p_behind) {
    return {std::max(p_due - p_behind, 0), p_due};
}

StrikeWindow hammer_window(int32_t p_due, int32_t p_count) {
    return {std::max(p_due - 2, 0), int32_t(std::min<int64_t>(int64_t(p_due) + 2, int64_t(p_count) - 1))};
}

StrikeWindow gunfire_window(int32_t p_due, int32_t p_count, int32_t p_layer) {
    StrikeWindow w = latest_strikes(p_due, 8);
    if (p_layer != EFFECT_LAYER_GROUND)
        w.last = int32_t(std::min<int64_t>(int64_t(p_due) + 2, int64_t(p_count) - 1));
    return w;
}

int32_t param_elements(double p_param) {
    if (!(p_param >= 1)) return 0;
    return p_param >= MAX_PARAM_ELEMENTS ? MAX_PARAM_ELEMENTS : int32_t(p_param);
}

void paint_kinds_24_31(const EffectDrawContext &p_ctx) {
    paint_from_table(p_ctx, 24, PAINTERS_24_31, uint32_t(std::size(PAINTERS_24_31)));
}

} // namespace oskel
