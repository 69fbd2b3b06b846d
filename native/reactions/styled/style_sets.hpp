#pragma once

// The styled dispatch below the root: the painters of kinds 98 and 99 and the four style sets, tried in the
// order E, B, C, D until one reports the style handled. A set writes handled = true first, draws a style of
// its own through its table (and leaves handled true whatever the painter drew), and writes false for any
// other style, out-of-range values included.

#include "reactions/styled/style_context.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstddef>
#include <cstdint>

namespace oskel {

using StylePainter = void (*)(const StyleDrawContext &p_sdc);

void paint_style_set_e(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled);
void paint_style_set_b(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled);
void paint_style_set_c(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled);
void paint_style_set_d(const StyleDrawContext &p_sdc, int32_t p_style, bool &r_handled);

void paint_kind_98(const StyleDrawContext &p_sdc, int32_t p_style);
void paint_kind_99(const StyleDrawContext &p_sdc, int32_t p_style);
// The extra emblem of some styles' wind-up, at wind-up progress p_p and the indicator's alpha.
void paint_kind_99_emblem(const StyleDrawContext &p_sdc, int32_t p_style, double p_p, double p_alpha);

// Style set B's painters: the spike eruption, skull ring, cooling burn mark, eruption, frost burst, spike
// crown and dropping column.
void paint_style_0(const StyleDrawContext &p_sdc);
void paint_style_4(const StyleDrawContext &p_sdc);
void paint_style_19(const StyleDrawContext &p_sdc);
void paint_style_22(const StyleDrawContext &p_sdc);
void paint_style_26(const StyleDrawContext &p_sdc);
void paint_style_30(const StyleDrawContext &p_sdc);
void paint_style_32(const StyleDrawContext &p_sdc);

// Style 32's pointed column, growing down from p_top over max(6, round(height)) rows, its lower end leaning
// p_lean px sideways: a body (colour 1) with a lit side (2), a highlight (3) and a shade pixel (0) per row, a
// dark band over the last two rows, a cap above the top and a foot below the lower end. Alpha held to 1;
// a negative one draws nothing.
void draw_tapered_column(const EffectSurface &p_surface, const godot::Color *p_ramp,
                         const godot::Vector2 &p_top, double p_height, double p_lean, double p_alpha);

// Style set D's strike painters: the column with skull, the beam, the charging orb, the eruption, the
// impact and the spike field; styles 17, 23 and 29 take a large form above a strike interval of 0.5.
void paint_style_5(const StyleDrawContext &p_sdc);
void paint_style_6(const StyleDrawContext &p_sdc);
void paint_style_11(const StyleDrawContext &p_sdc);
void paint_style_17(const StyleDrawContext &p_sdc);
void paint_style_23(const StyleDrawContext &p_sdc);
void paint_style_29(const StyleDrawContext &p_sdc);

// Style set E's spinning slab with spears, orbiting blades, closing pool with jets and rift with eye.
void paint_style_3(const StyleDrawContext &p_sdc);
void paint_style_20(const StyleDrawContext &p_sdc);
void paint_style_37(const StyleDrawContext &p_sdc);
void paint_style_38(const StyleDrawContext &p_sdc);

// Style 3's slab of half width W and half length L about p_centre, turned p_theta about its long axis:
// 2n + 1 rows, n = round(max(|cos theta|, 0.18) L), narrowing to 0.82 W at the ends, lit above the middle
// (colour 2) and shaded below it (1), the end rows dark (0) and 2 px narrower unless n = 1, every row with
// dark rims; from n = 2 a highlight (colour 3) down the middle and a cross bar W wide. Alphas above 1 draw
// opaque; a negative one draws nothing.
void draw_spinning_slab(const EffectSurface &p_surface, const godot::Color *p_ramp,
                        const godot::Vector2 &p_centre, double p_w, double p_l, double p_theta,
                        double p_alpha);

// n + 1 strokes, n = max(8, trunc(2.2 r)), sweeping 1.25 rad either side of p_beta between the circle of
// radius r round p_c and a curve p_d inside it at p_beta, meeting it at the ends: each a pixel line in
// colour 2 from its outer end (then marked in colour 3) to its inner end (colour 1). A negative alpha draws
// nothing.
void draw_crescent_fan(const EffectSurface &p_surface, const godot::Color *p_ramp, const godot::Vector2 &p_c,
                       double p_beta, double p_r, double p_d, double p_a);

// Style 37's jet on p_base at lift p_lift (it stands 22 lift px high), splash p_splash (0 .. 1) and drift
// p_drift (-1 .. 1): from 2 px high a stem bending toward the drift's side (ramp B colour 1 with a lit left
// edge and a shade every fourth row), a blob head and five splash streams above it; at any height, while
// 0.6 < splash < 0.9, a drip pixel beside it, 16 lift px up.
void draw_pool_jet(const EffectSurface &p_surface, const godot::Color *p_ramp, const godot::Color *p_ramp2,
                   const godot::Vector2 &p_base, double p_lift, double p_splash, double p_drift,
                   double p_alpha);

// Style set D's painters: the flock (style 1), the orbiting bodies (2) and crystals (33), the shell (7),
// the feathered dash (9), the afterimage dash (18), the sprite swarm (24), the burning columns (28), the
// note pulses (34) and the contracting vortex (41).
void paint_style_1(const StyleDrawContext &p_sdc);
void paint_style_2(const StyleDrawContext &p_sdc);
void paint_style_7(const StyleDrawContext &p_sdc);
void paint_style_9(const StyleDrawContext &p_sdc);
void paint_style_18(const StyleDrawContext &p_sdc);
void paint_style_24(const StyleDrawContext &p_sdc);
void paint_style_28(const StyleDrawContext &p_sdc);
void paint_style_33(const StyleDrawContext &p_sdc);
void paint_style_34(const StyleDrawContext &p_sdc);
void paint_style_41(const StyleDrawContext &p_sdc);

// Style 1's bird around p_position, facing +1 (right) or -1, its wings flapping with sin(phase): body,
// head, beak and eye in ramp colours (the eye in p_ramp2's lightest), then eight wing columns a side.
// Alphas above 1 draw opaque; a negative one draws nothing.
void draw_bird_sprite(const EffectSurface &p_surface, const godot::Color *p_ramp, const godot::Color *p_ramp2,
                      const godot::Vector2 &p_position, double p_phase, double p_facing, double p_alpha);
// Style 9's feather: max(3, trunc(length)) spine points along p_angle, each with barbs of
// round(0.9 width sin(pi v)) pixels standing off by (sin, cos) of the angle and sweeping back.
void draw_feather_streak(const EffectSurface &p_surface, const godot::Color *p_ramp,
                         const godot::Vector2 &p_position, double p_angle, double p_length, double p_width,
                         double p_alpha);
// Style 34's note: a head, its shade, a stem and a three-pixel flag, all at one alpha (above 1 opaque,
// negative nothing).
void draw_note_glyph(const EffectSurface &p_surface, const godot::Color *p_ramp,
                     const godot::Vector2 &p_position, double p_alpha);

struct StyleEntry {
    int32_t style;
    StylePainter painter;
};

// A set's painters for styles first .. first + N - 1; null entries are styles of other sets.
template <int32_t N>
struct StyleTable {
    int32_t first;
    StylePainter painters[N];
};

template <int32_t N, size_t M>
constexpr StyleTable<N> style_table(int32_t p_first, const StyleEntry (&p_entries)[M]) {
    StyleTable<N> table{p_first, {}};
    for (const StyleEntry &e : p_entries) table.painters[e.style - p_first] = e.painter;
    return table;
}

// The set protocol over one table.
void paint_style_from(const StyleDrawContext &p_sdc, int32_t p_style, int32_t p_first,
                      const StylePainter *p_painters, int32_t p_count, bool &r_handled);

template <int32_t N>
void paint_style_from(const StyleDrawContext &p_sdc, int32_t p_style, const StyleTable<N> &p_table,
                      bool &r_handled) {
    paint_style_from(p_sdc, p_style, p_table.first, p_table.painters, N, r_handled);
}

} // namespace oskel
