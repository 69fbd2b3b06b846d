#pragma once

// The painter roots that ResFx::draw_layer calls by kind, and the colour rule of the painters of kinds 0-6.
// A root calls the painter of the exact kind with the context it was handed; a kind without a painter in
// its root's table draws nothing. Roots keep no state and do not allocate.

#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cstdint>

namespace oskel {

void paint_kinds_0_6(const EffectDrawContext &p_ctx);
void paint_kinds_8_12(const EffectDrawContext &p_ctx);
void paint_kinds_16_18(const EffectDrawContext &p_ctx);
void paint_kinds_24_31(const EffectDrawContext &p_ctx);
void paint_kinds_40_52(const EffectDrawContext &p_ctx);
// The styled kinds 98-163.
void paint_styled_kind(const EffectDrawContext &p_ctx);

// Palette entry p_entry with the alpha of the painters of kinds 0-6: 1.45 a below 0.9, capped at 0.92 (as
// a float) and raised to 0; from 0.9 on, a capped at 1.
godot::Color fx_colour(const EffectPalette &p_palette, int32_t p_entry, double p_alpha);

// Runs the painter of kind first + k from a table of painters for kinds first .. first + count - 1;
// anything else (the kind compared as unsigned, so negative kinds too) or an empty row draws nothing.
void paint_from_table(const EffectDrawContext &p_ctx, int32_t p_first, const EffectPainter *p_painters,
                      uint32_t p_count);

} // namespace oskel
