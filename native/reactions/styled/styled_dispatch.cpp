/*
 * Turns one effect record into a single painter call. The kind is checked first, then reduced to a
 * style number, and the record and that style are copied once into a context that painters receive
 * by const reference. Two kinds have painters of their own and return early; the other kinds are
 * offered to the style sets in turn. The table lookup at the end is shared by sets that keep their
 * painters in an array.
 */
#include "reactions/painter_primitives.hpp"
#include "reactions/painter_roots.hpp"
#include "reactions/styled/style_sets.hpp"

#include <algorithm>

namespace oskel {

int32_t style_of_kind(int32_t p_kind, int32_t p_palette_field) {
    // The subtraction runs in 64 bits so that an extreme kind cannot overflow, and the clamp makes
    // the narrowing below lossless: a palette field of -3 gives style 0.
    const int64_t style = (p_kind == BURST_KIND || p_kind == WIND_UP_KIND)
                              ? int64_t(p_palette_field)
                              : int64_t(p_kind) - STYLE_KIND_BASE;
    return int32_t(std::clamp<int64_t>(style, 0, STYLE_LAST));
}

StyleDrawContext make_style_context(const EffectDrawContext &p_ctx, int32_t p_style) {
    const ResEffect &r = *p_ctx.record;
    StyleDrawContext s;
    s.ctx = &p_ctx;
    s.surface = p_ctx.surface;
    // Clamped again so that a style not taken from style_of_kind still points inside the palette
    // table.
    s.ramp_a = style_palettes() + std::clamp(p_style, 0, STYLE_LAST);
    // Ramp B starts four colours into the same palette entry, so its indices begin at 0 again.
    s.ramp_b = s.ramp_a->colours + 4;
    s.elapsed = p_ctx.elapsed;
    s.life = r.life;
    s.strike_delay = r.delay;
    // Negative until the strike: 0.2 s into a delay of 0.5 this is -0.3.
    s.strike_age = p_ctx.elapsed - r.delay;
    s.param = clamp_unit(r.param);
    // Bit 0 of the mode picks the small size and bit 1 the flag below, so mode 3 sets both.
    s.size_factor = (r.mode & 1) != 0 ? 0.55 : 1.0;
    s.radius = r.radius;
    s.base_angle = r.base_angle;
    s.spread = r.spread;
    s.strike_interval = r.interval;
    s.seed = r.seed;
    s.mode_flag = (r.mode & 2) != 0;
    s.layer = p_ctx.layer;
    s.anchor = p_ctx.anchor;
    return s;
}

void paint_styled_kind(const EffectDrawContext &p_ctx) {
    const int32_t kind = p_ctx.record->kind;
    // As every root: a kind outside its range draws nothing.
    if (kind < STYLED_KIND_FIRST || kind > STYLED_KIND_LAST) return;
    const int32_t style = style_of_kind(kind, p_ctx.record->palette);
    const StyleDrawContext sdc = make_style_context(p_ctx, style);
    if (kind == WIND_UP_KIND) {
        paint_kind_99(sdc, style);
        return;
    }
    if (kind == BURST_KIND) {
        paint_kind_98(sdc, style);
        return;
    }
    bool handled = false;
    paint_style_set_e(sdc, style, handled);
    if (!handled) paint_style_set_b(sdc, style, handled);
    if (!handled) paint_style_set_c(sdc, style, handled);
    if (!handled) paint_style_set_d(sdc, style, handled);
}

void paint_style_from(const StyleDrawContext &p_sdc, int32_t p_style, int32_t p_first,
                      const StylePainter *p_painters, int32_t p_count, bool &r_handled) {
    r_handled = true;
    // In 64 bits, so no style can wrap into the table.
    const int64_t index = int64_t(p_style) - p_first;
    // The range tests must come before the array read. With first 5 and count 3, style 7 reads
    // entry 2, while style 8 gives index 3 and is refused.
    if (index < 0 || index >= p_count || p_painters[index] == nullptr) {
        r_handled = false;
        return;
    }
    p_painters[index](p_sdc);
}

} // namespace oskel
