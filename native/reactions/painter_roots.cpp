#include "reactions/painter_roots.hpp"

namespace oskel {

godot::Color fx_colour(const EffectPalette &p_palette, int32_t p_entry, double p_alpha) {
    float a;
    if (p_alpha < 0.9) {
        const double scaled = 1.45 * p_alpha;
        a = scaled >= 0.92 ? 0.92f : (scaled < 0 ? 0.0f : float(scaled));
    } else {
        // Written so that a NaN alpha stays NaN, which every primitive takes as invisible.
        a = p_alpha >= 1 ? 1.0f : float(p_alpha);
    }
    return godot::Color(p_palette.colors[p_entry], a);
}

void paint_from_table(const EffectDrawContext &p_ctx, int32_t p_first, const EffectPainter *p_painters,
                      uint32_t p_count) {
    // Unsigned, so kinds below the first wrap around to large values and fall outside too.
    const uint32_t k = uint32_t(p_ctx.record->kind) - uint32_t(p_first);
    if (k >= p_count || p_painters[k] == nullptr) return;
    p_painters[k](p_ctx);
}

} // namespace oskel
