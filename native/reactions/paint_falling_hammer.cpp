/*
 * Paints hammers that drop on strike points, each with a growing shadow, a crater, flying chips
 * and a brief glow. Each call of paint_kind_27 paints one layer: it works out the effect's overall
 * fade, takes the window of strikes around the current time and hands each strike's point and its
 * time dt to that layer's drawing code. dt is negative before the strike and positive after it,
 * and it selects the phase to draw. Nothing is kept between calls, as positions come from dt, the
 * strike point and hashes of seed and strike index.
 */
#include "reactions/painters_24_31.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/glyphs.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The effect fades in over FADE_IN s and out over the last FADE_OUT s.
constexpr double FADE_IN = 0.3, FADE_OUT = 0.8;
// A hammer falls FALL_HEIGHT px in the FALL_TIME s before its strike and stands STAND_TIME s after it;
// the crater lasts CRATER_TIME s, the glow GLOW_TIME s.
constexpr double FALL_TIME = 0.16, FALL_HEIGHT = 140, STAND_TIME = 0.5, CRATER_TIME = 1.0, GLOW_TIME = 0.25;
constexpr int32_t CRACKS = 6, CHIPS = 14, STREAK_DASHES = 6;
constexpr int32_t RING_LEVEL = 8, SHADOW_LEVEL = 10, CRATER_LEVEL = 13, GLOW_LEVEL = 8;
// Chip j's direction is salt channel 19 + j, its speed channel 39 + j.
constexpr int32_t CHIP_ANGLE_CHANNEL = 19, CHIP_SPEED_CHANNEL = 39;
// The hammer glyph is 12 cells wide; its handle is at columns 6 and 7.
constexpr float HAMMER_LEFT = 6;

// Holds references into the draw context, so it must not outlive the paint_kind_27 call that
// builds it.
struct Hammers {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double fade;
};

void draw_crater(const Hammers &p_h, int32_t p_i, const Vector2 &p_p, double p_dt) {
    // Full strength for 0.2 s, then down to 0 at 1 s. The 0.8 is CRATER_TIME less that hold, so
    // they must change together.
    const double f = p_dt < 0.2 ? 1 : 1 - smoothstep((p_dt - 0.2) / 0.8);
    // The rings grow quickly and settle at 0.3 s: at p_dt = 0.15, c is 0.5 and k is 0.75, which
    // puts the outer radius at 26 of its final 33 px.
    const double c = std::min(p_dt / 0.3, 1.0);
    const double k = 1 - (1 - c) * (1 - c);
    const double alpha = clamp_unit(f * p_h.fade);
    fill_ellipse_dithered(p_h.s, entry_colour(p_h.pal, 0, clamp_unit(0.7 * f * p_h.fade)), p_p, 12, 7.44,
                          CRATER_LEVEL);
    const double outer = 5 + 28 * k, inner = 3 + 20 * k;
    draw_arc_ring(p_h.s, entry_colour(p_h.pal, 2, alpha), p_p, outer, SQUASH * outer, 3, 0, EFFECT_TAU);
    draw_arc_ring(p_h.s, entry_colour(p_h.pal, 3, alpha), p_p, inner, SQUASH * inner, 1, 0, EFFECT_TAU);
    const double g = 1 - std::min(p_dt / 0.2, 1.0);
    const double grow = 1 - g * g;
    const Color crack = entry_colour(p_h.pal, 1, alpha);
    for (int32_t j = 0; j < CRACKS; ++j) {
        // Cracks start about 1.05 rad apart and a hash in 0 to 1 shifts each by at most 0.4 rad,
        // so neighbours cannot cross.
        const double a =
            j * EFFECT_TAU / CRACKS + 0.4 * (2 * effect_hash(p_h.ctx.record->seed, p_i, salt_channel(j)) - 1);
        draw_pixel_line(
            p_h.s, crack, p_p,
            Vector2(p_p.x + float(18 * std::cos(a) * grow), p_p.y + float(11 * std::sin(a) * grow)));
    }
}

void draw_ground(const Hammers &p_h, int32_t p_i, const Vector2 &p_p, double p_dt) {
    if (p_dt <= -FALL_TIME || p_dt >= CRATER_TIME) return;
    if (p_dt < 0) {
        // v goes from 0 to 1 over the fall. The shadow ends at 12 by 7.44 px, the size of the
        // crater's dark disc, so the change at the strike has no jump in size.
        const double v = 1 + p_dt / FALL_TIME;
        fill_ellipse_dithered(p_h.s, entry_colour(p_h.pal, 0, clamp_unit(0.55 * v * p_h.fade)), p_p, 12 * v,
                              SQUASH * 12 * v, SHADOW_LEVEL);
        return;
    }
    draw_crater(p_h, p_i, p_p, p_dt);
}

void draw_top(const Hammers &p_h, int32_t p_i, const Vector2 &p_p, double p_dt, const Color *p_table) {
    if (p_dt <= -FALL_TIME || p_dt >= STAND_TIME) return;
    if (p_dt < 0) {
        const double v = 1 + p_dt / FALL_TIME;
        // Squaring v makes the hammer speed up: halfway through the fall v is 0.5 and it is still
        // 105 of the 140 px up.
        const double y = double(float(p_p.y - (1 - v * v) * FALL_HEIGHT));
        fill_pixel_block(p_h.s, entry_colour(p_h.pal, 0, clamp_unit(p_h.fade)), p_p.x - 1.0, y - 24, 3, 20);
        for (int32_t m = 1; m <= STREAK_DASHES; ++m) {
            const double a = clamp_unit(0.6 * p_h.fade * (7 - m) / 7);
            fill_pixel_block(p_h.s, entry_colour(p_h.pal, 3, a), p_p.x, y - 12 - 8 * m, 1, 6);
        }
        // Stamped last, so the hammer lies over the streak behind it.
        stamp_glyph(p_h.s, hammer_glyph, p_p.x - HAMMER_LEFT, float(y - 12), p_table, clamp_unit(p_h.fade));
        return;
    }
    // The 0.38 is STAND_TIME less 0.12, so the hammer has just faded out when the early return
    // above starts to apply.
    const double s = p_dt < 0.12 ? 1 : 1 - smoothstep((p_dt - 0.12) / 0.38);
    stamp_glyph(p_h.s, hammer_glyph, p_p.x - HAMMER_LEFT, p_p.y - 11, p_table, clamp_unit(p_h.fade * s));
    // The chips fly at full strength, whatever the effect's fade.
    const float alpha = float(1 - 2 * p_dt);
    if (!(alpha > MIN_VISIBLE_ALPHA)) return;
    const uint32_t seed = p_h.ctx.record->seed;
    for (int32_t j = 0; j < CHIPS; ++j) {
        // Screen y grows downward, so these negative angles throw the chips upward; the 180 * p_dt
        // * p_dt term then pulls them back down.
        const double a =
            -EFFECT_PI * (0.1 + 0.8 * effect_hash(seed, p_i, effect_salt(CHIP_ANGLE_CHANNEL + j)));
        const double w = 40 + 70 * effect_hash(seed, p_i, effect_salt(CHIP_SPEED_CHANNEL + j));
        fill_pixel_block(p_h.s, entry_colour(p_h.pal, j % 3 == 0 ? 3 : 2, alpha),
                         p_p.x + std::cos(a) * w * p_dt,
                         (p_p.y - 4) + std::sin(a) * w * p_dt + 180 * p_dt * p_dt, 1, 1);
    }
}

} // namespace

void paint_kind_27(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double fade = smoothstep_clamped(e / FADE_IN) * (1 - smooth_ramp(e, rec.life - FADE_OUT, rec.life));
    const Hammers h{p_ctx, *p_ctx.surface, *p_ctx.palette, fade};
    // The hammer's own colours: dark iron, wood, steel and the palette's lightest.
    const Color table[4] = {Color(0.18f, 0.14f, 0.10f), Color(0.6f, 0.4f, 0.2f), Color(0.88f, 0.9f, 0.96f),
                            h.pal.colors[3]};
    // Drawn once before the loop, so shadows and craters paint over it.
    if (p_ctx.layer == EFFECT_LAYER_GROUND)
        draw_ring_level(h.s, entry_colour(h.pal, 1, clamp_unit(0.4 * fade)), p_ctx.anchor, 26, 16.12, 1,
                        RING_LEVEL);
    const StrikeWindow w = hammer_window(strike_index_at(rec, e), rec.count);
    for (int32_t i = w.first; i <= w.last; ++i) {
        const Vector2 p = p_ctx.fx->strike_point(rec, i);
        const double dt = e - (i * rec.interval + rec.delay);
        switch (p_ctx.layer) {
        case EFFECT_LAYER_GROUND:
            draw_ground(h, i, p, dt);
            break;
        case EFFECT_LAYER_TOP:
            draw_top(h, i, p, dt, table);
            break;
        default:
            // 1 - 4 * dt reaches 0 exactly at GLOW_TIME; change both together.
            if (dt >= 0 && dt < GLOW_TIME)
                fill_ellipse_dithered(h.s, entry_colour(h.pal, 2, clamp_unit(0.5 * (1 - 4 * dt) * fade)), p,
                                      18, 14, GLOW_LEVEL);
            break;
        }
    }
}

} // namespace oskel
