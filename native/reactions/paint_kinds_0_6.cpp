#include "reactions/painter_roots.hpp"

#include <iterator>

namespace oskel {

namespace {

// Kinds 0 .. 6 in order; their painters are not part of this version yet.
constexpr EffectPainter PAINTERS_0_6[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

void paint_kinds_0_6(const EffectDrawContext &p_ctx) {
    paint_from_table(p_ctx, 0, PAINTERS_0_6, uint32_t(std::size(PAINTERS_0_6)));
}

godot::Color fx_colour(const EffectPalette &p_palette, int32_t p_entry, double p_alpha) {
    float a;
    if (p_alpha < 0.9) {
        const double scaled = 1.45 * p_alpha;
        a = scaled >= 0.92 ? 0.92f : (scaled < 0 ? 0.0f : float(scaled));
    } else {
        a = p_alpha < 1 ? float(p_alpha) : 1.0f;
    }
    return godot::Color(p_palette.colors[p_entry], a);
}

void paint_from_table(const EffectDrawContext &p_ctx, int32_t p_first, const EffectPainter *p_painters,
                      uint32_t p_count) {
    const uint32_t k = uint32_t(p_ctx.record->kind) - uint32_t(p_first);
    if (k >= p_count || p_painters[k] == nullptr) return;
    p_painters[k](p_ctx);
}

} // namespace oskel
