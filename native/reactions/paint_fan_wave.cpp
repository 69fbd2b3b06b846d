#include "reactions/painters_40_52.hpp"

#include "core/saturate.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The wave reaches R in REACH_TIME s and fades from FADE_START s to the end of the life.
constexpr double REACH_TIME = 0.55, FADE_START = 0.4;
// A fan of HALF_FAN rad to each side of the base angle; the bright edge spans EDGE_HALF_FAN.
constexpr double HALF_FAN = 0.95, EDGE_HALF_FAN = 0.855;
// Three arcs ARC_GAP px apart; an arc smaller than MIN_ARC is left out.
constexpr int32_t ARCS = 3;
constexpr double ARC_GAP = 11, MIN_ARC = 4;
// Thirty-seven columns along the outer arc, every MARK_EVERY-th with a mark on its top.
constexpr int32_t COLUMNS = 37, MID_COLUMN = 18, MARK_EVERY = 3;
constexpr LightColumn COLUMN = {1, 1.8, 0, 0.4, 0.8};

struct Wave {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double base;  // beta
    double reach; // R'
    double fade;  // f
};

void draw_arcs(const Wave &p_w) {
    const Vector2 a = p_w.ctx.anchor;
    for (int32_t k = 0; k < ARCS; ++k) {
        const double r = p_w.reach - ARC_GAP * k;
        if (!(r >= MIN_ARC)) continue;
        const Color col = entry_colour(p_w.pal, k == 0 ? 2 : 1, clamp_unit(0.85 * (1 - 0.3 * k) * p_w.fade));
        draw_arc_ring_dithered(p_w.s, col, a, r, SQUASH * r, k == 0 ? 3 : 2, 0.9, p_w.base - HALF_FAN,
                               p_w.base + HALF_FAN);
        if (k != 0) continue;
        draw_arc_ring(p_w.s, entry_colour(p_w.pal, 3, clamp_unit(0.9 * p_w.fade)), a, r - 3, SQUASH * (r - 3),
                      1, p_w.base - EDGE_HALF_FAN, p_w.base + EDGE_HALF_FAN);
    }
}

// Columns tallest mid-fan, flickering each with its own phase; marks on every third top.
void draw_columns(const Wave &p_w) {
    const double r = p_w.reach;
    if (!(r >= MIN_ARC)) return;
    const double e = p_w.ctx.elapsed;
    const double alpha = std::max(0.0, 0.9 * p_w.fade);
    for (int32_t j = 0; j < COLUMNS; ++j) {
        const double x = double(j) / MID_COLUMN - 1;
        const double theta = p_w.base + HALF_FAN * x;
        const Vector2 foot =
            p_w.ctx.anchor + Vector2(float(r * std::cos(theta)), float(SQUASH * r * std::sin(theta)));
        const double length = (12 + 14 * std::cos(1.4 * x) + 3 * std::sin(9 * e + 1.7 * j)) * p_w.fade;
        const int32_t rows = sat_i32(length);
        if (rows > 0) draw_light_column(p_w.s, p_w.pal, foot, length, rows, COLUMN, alpha);
        if (j % MARK_EVERY != 0) continue;
        const double cycle = 2 * e + 0.13 * j;
        draw_strike_mark(p_w.ctx, j, Vector2(foot.x, float(foot.y - length)), cycle - std::floor(cycle),
                         p_w.fade);
    }
}

} // namespace

void paint_kind_49(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double g = e / REACH_TIME;
    const double reach = g < 0 ? 0 : (g <= 1 ? rec.radius * (1 - std::pow(1 - g, 1.7)) : rec.radius);
    const Wave w{p_ctx,          *p_ctx.surface, *p_ctx.palette,
                 rec.base_angle, reach,          1 - smooth_ramp(e, FADE_START, rec.life)};
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_arcs(w);
        break;
    case EFFECT_LAYER_TOP:
        draw_columns(w);
        break;
    default: {
        // In front of the anchor in the wave's direction, whatever the reach.
        const Vector2 at(p_ctx.anchor.x + float(reach * std::cos(rec.base_angle)),
                         p_ctx.anchor.y + float(SQUASH * reach * std::sin(rec.base_angle)) - 8.0f);
        fill_ellipse_half(*p_ctx.surface, entry_colour(*p_ctx.palette, 1, std::max(0.0, 0.2 * w.fade)), at,
                          30, 18);
        break;
    }
    }
}

} // namespace oskel
