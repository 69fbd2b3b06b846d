// The drawing passes of ResFx: per layer, every live record near the view is handed to the painter root
// of its kind, and the batch is flushed once.

#include "reactions/res_fx.hpp"

#include "draw/fx_draw.hpp"
#include "frame/prof_zones.hpp"
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"

#include <godot_cpp/classes/rendering_server.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace oskel {

using namespace godot;

namespace {

constexpr PainterRootRow ROOT_ROWS[] = {
    {0, 6, paint_kinds_0_6},     {8, 12, paint_kinds_8_12},   {16, 18, paint_kinds_16_18},
    {24, 31, paint_kinds_24_31}, {40, 52, paint_kinds_40_52}, {98, 163, paint_styled_kind},
};
constexpr PainterRootTable ROOTS = {ROOT_ROWS, std::size(ROOT_ROWS)};

// Records farther than this beyond the view, plus their own size, are not drawn.
constexpr double CULL_MARGIN = 150;
constexpr double FADE_IN = 0.3;

EffectPainter root_of(const PainterRootTable &p_roots, int32_t p_kind) {
    for (size_t i = 0; i < p_roots.count; ++i) {
        const PainterRootRow &row = p_roots.rows[i];
        if (p_kind >= row.first && p_kind <= row.last) return row.root;
    }
    return nullptr;
}

ProfZone zone_of(int32_t p_layer) {
    if (p_layer == EFFECT_LAYER_GROUND) return PROF_ZONE_RES_GROUND;
    if (p_layer == EFFECT_LAYER_TOP) return PROF_ZONE_RES_TOP;
    return PROF_ZONE_RES_GLOW;
}

// Single precision, as the scripts' view and the anchors are: the bounds are view.x - g and
// (view.w + 2g) + (view.x - g), likewise in y.
bool near_view(const Rect2 &p_view, const ResEffect &p_record, const Vector2 &p_anchor) {
    const float g = float(std::max(p_record.spread, p_record.radius) + CULL_MARGIN);
    const float left = p_view.position.x - g;
    const float top = p_view.position.y - g;
    const float right = (p_view.size.x + 2 * g) + left;
    const float bottom = (p_view.size.y + 2 * g) + top;
    return left <= p_anchor.x && p_anchor.x < right && top <= p_anchor.y && p_anchor.y < bottom;
}

} // namespace

const PainterRootTable &ResFx::painter_roots() {
    return ROOTS;
}

void ResFx::draw_ground(Object *p_ci) {
    draw_layer(p_ci, EFFECT_LAYER_GROUND);
}

void ResFx::draw_top(Object *p_ci) {
    draw_layer(p_ci, EFFECT_LAYER_TOP);
}

void ResFx::draw_glow(Object *p_ci) {
    draw_layer(p_ci, EFFECT_LAYER_GLOW);
}

void ResFx::draw_layer(Object *p_ci, int32_t p_layer) {
    draw_layer(p_ci, p_layer, ROOTS);
}

double ResFx::record_fade(double p_elapsed, double p_life) {
    const double w = p_elapsed / FADE_IN;
    const double fade_in = w > 1 ? 1 : smoothstep(w);
    const double fade_out = std::min(0.4 * p_life, 0.8);
    const double s = p_life - fade_out;
    const double d = (p_elapsed - s) / (p_life - s);
    if (d < 0) return fade_in;
    if (d > 1) return 0;
    return fade_in * (1 - smoothstep(d));
}

void ResFx::draw_layer(Object *p_ci, int32_t p_layer, const PainterRootTable &p_roots) {
    const ProfZoneScope zone(zone_of(p_layer));
    const RID canvas = FxDraw::canvas_target(p_ci);
    if (!canvas.is_valid()) return;
    RenderingServer *rs = RenderingServer::get_singleton();
    if (rs == nullptr || records.empty() || palettes.empty()) return;

    const EffectSurface surface{rs, canvas, &batch};
    const int32_t last_palette = int32_t(palettes.size()) - 1;
    for (const ResEffect &record : records) {
        const double elapsed = now - record.start;
        // A record whose life end_token cut to 0 or less waits for the next step to remove it; the
        // negated test also skips a NaN elapsed time.
        if (!(record.life > 0) || !(elapsed >= 0 && elapsed <= record.life)) continue;
        const Vector2 at = anchor(record);
        if (has_view && !near_view(view, record, at)) continue;
        const EffectPainter root = root_of(p_roots, record.kind);
        if (root == nullptr) continue;
        EffectDrawContext ctx;
        ctx.surface = &surface;
        ctx.record = &record;
        ctx.anchor = at;
        ctx.elapsed = elapsed;
        ctx.progress = elapsed / record.life;
        ctx.alpha = record_fade(elapsed, record.life);
        ctx.layer = p_layer;
        ctx.palette = &palettes[size_t(std::clamp(record.palette, 0, last_palette))];
        ctx.fx = this;
        // An infinite life gives no meaningful progress or fade; no painter is handed a non-finite time.
        if (!std::isfinite(ctx.progress) || !std::isfinite(ctx.alpha)) continue;
        root(ctx);
    }
    batch.flush(rs);
}

} // namespace oskel
