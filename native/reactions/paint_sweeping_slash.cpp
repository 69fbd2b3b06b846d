#include "reactions/painters_40_52.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The edge sweeps for SWEEP_TIME s; then the slash holds and fades out with the life.
constexpr double SWEEP_TIME = 0.38;
// The slash turns LIFT px above the anchor, squashed to SLASH_SQUASH; its shadow lies on the ground.
constexpr float LIFT = 12;
constexpr double SLASH_SQUASH = 0.55, GROUND_SQUASH = 0.62;
// Sixteen trail segments reach TRAIL_SPAN rad behind the edge; the first CORED have a bright core.
constexpr int32_t SEGMENTS = 16, CORED = 7, MARKS = 14;
constexpr double TRAIL_SPAN = 1.9;
constexpr uint32_t MARK_ANGLE_SALT = effect_salt(0), MARK_PHASE_SALT = effect_salt(1);

struct Slash {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    double r;     // R
    double base;  // beta
    double sweep; // l, unsmoothed
    double edge;  // phi
    double fade;  // f
};

// Segment i of the trail: from b (cut at the base angle) to a, its radius, thickness and strength.
struct Segment {
    double a, b, q, w, n;
    int32_t entry;
};

bool segment(const Slash &p_sl, int32_t p_i, Segment &r_seg) {
    const double o = double(p_i) / SEGMENTS;
    r_seg.a = p_sl.edge - TRAIL_SPAN * o;
    if (r_seg.a <= p_sl.base) return false;
    r_seg.b = std::max(p_sl.base, p_sl.edge - TRAIL_SPAN * (p_i + 1) / SEGMENTS);
    r_seg.q = (0.95 - 0.08 * o) * p_sl.r;
    r_seg.w = 20 * (1 - 0.6 * o);
    r_seg.n = std::pow(1 - o, 1.3) * p_sl.fade;
    r_seg.entry = o < 0.12 ? 3 : (o < 0.4 ? 2 : 1);
    return true;
}

void draw_shadow(const Slash &p_sl) {
    Segment g;
    for (int32_t i = 0; i < SEGMENTS; ++i) {
        if (!segment(p_sl, i, g)) continue;
        draw_arc_ring_dithered(p_sl.s, entry_colour(p_sl.pal, 0, clamp_unit(0.6 * g.n)), p_sl.ctx.anchor, g.q,
                               GROUND_SQUASH * g.q, 0.5 * g.w, 0.7, g.b, g.a);
    }
}

void draw_top(const Slash &p_sl, const Vector2 &p_tip) {
    const Vector2 centre(p_sl.ctx.anchor.x, p_sl.ctx.anchor.y - LIFT);
    Segment g;
    for (int32_t i = 0; i < SEGMENTS; ++i) {
        if (!segment(p_sl, i, g)) continue;
        const double alpha = clamp_unit(g.n);
        draw_arc_ring(p_sl.s, entry_colour(p_sl.pal, g.entry, alpha), centre, g.q, SLASH_SQUASH * g.q, g.w,
                      g.b, g.a);
        if (i < CORED) {
            draw_arc_ring(p_sl.s, entry_colour(p_sl.pal, 3, alpha), centre, g.q, SLASH_SQUASH * g.q,
                          0.35 * g.w, g.b, g.a);
        }
    }
    fill_ellipse_solid(p_sl.s, entry_colour(p_sl.pal, 3, std::max(0.0, p_sl.fade)), p_tip, 3, 3);
    // Marks anywhere on the part swept so far, by the unsmoothed sweep: early on some lie ahead of the edge.
    const ResEffect &rec = *p_sl.ctx.record;
    const double spread = rec.spread;
    for (int32_t k = 0; k < MARKS; ++k) {
        const double psi = p_sl.base + spread * p_sl.sweep * effect_hash(rec.seed, k, MARK_ANGLE_SALT);
        const double t = std::fmod(effect_hash(rec.seed, k, MARK_PHASE_SALT) + 2 * p_sl.ctx.elapsed, 1.0);
        const Vector2 at(centre.x + float(p_sl.r * std::cos(psi)),
                         centre.y + float(SLASH_SQUASH * p_sl.r * std::sin(psi)));
        draw_strike_mark(p_sl.ctx, k, at, t, p_sl.fade);
    }
}

} // namespace

void paint_kind_48(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double l = clamp_unit(e / SWEEP_TIME);
    const Slash sl{p_ctx,
                   *p_ctx.surface,
                   *p_ctx.palette,
                   rec.radius,
                   rec.base_angle,
                   l,
                   rec.base_angle + rec.spread * smoothstep(l),
                   1 - smooth_ramp(e, SWEEP_TIME, rec.life)};
    const Vector2 tip(p_ctx.anchor.x + float(0.95 * rec.radius * std::cos(sl.edge)),
                      (p_ctx.anchor.y - LIFT) + float(SLASH_SQUASH * rec.radius * std::sin(sl.edge)));
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        draw_shadow(sl);
        break;
    case EFFECT_LAYER_TOP:
        draw_top(sl, tip);
        break;
    default:
        fill_ellipse_half(*p_ctx.surface, entry_colour(*p_ctx.palette, 2, std::max(0.0, 0.35 * sl.fade)), tip,
                          16, 12);
        break;
    }
}

} // namespace oskel
