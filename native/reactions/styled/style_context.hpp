#pragma once

// What every styled painter (kinds 98-163) is handed: the styled dispatch turns the layer pass's context
// into one StyleDrawContext on its stack, with the style's entry of the style palette table, the record's
// times and sizes, and the anchor. Painters read it and keep nothing.
//
// Colour numbering of the styled painters: colours 0-3 are ramp A (ramp_a->colours[0..3]), colours 4-7
// ramp B (ramp_b[0..3]), both dark to light.

#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

constexpr int32_t STYLE_COUNT = 42;
constexpr int32_t STYLE_LAST = STYLE_COUNT - 1;
constexpr int32_t STYLED_KIND_FIRST = 98;
constexpr int32_t STYLED_KIND_LAST = 163;
constexpr int32_t BURST_KIND = 98;
constexpr int32_t WIND_UP_KIND = 99;
// Kinds from here on are style kind - STYLE_KIND_BASE.
constexpr int32_t STYLE_KIND_BASE = 100;

// A style's two ramps of four colours and the look of its kind-99 wind-up indicator (0 .. 8).
struct StylePalette {
    godot::Color colours[8];
    int32_t variant;
};

// The 42 entries in style order, the same constant table on every call; process-wide and read-only.
const StylePalette *style_palettes();

// The style an effect draws: its palette field for kinds 98 and 99, kind - 100 for every other kind, held
// to 0 .. STYLE_LAST.
int32_t style_of_kind(int32_t p_kind, int32_t p_palette_field);

struct StyleDrawContext {
    const EffectDrawContext *ctx = nullptr;
    const EffectSurface *surface = nullptr;
    const StylePalette *ramp_a = nullptr; // colours 0-3 are ramp A; its variant picks the wind-up look
    const godot::Color *ramp_b = nullptr; // ramp_a->colours + 4
    double elapsed = 0;
    double life = 0;
    double strike_delay = 0;
    double strike_age = 0;  // elapsed - strike_delay: negative before the first strike
    double param = 0;       // held to [0, 1]
    double size_factor = 1; // 0.55 when bit 0 of the mode is set
    double radius = 0;
    double base_angle = 0;
    double spread = 0;
    double strike_interval = 0;
    uint32_t seed = 0;
    bool mode_flag = false; // bit 1 of the mode
    int32_t layer = EFFECT_LAYER_GROUND;
    godot::Vector2 anchor;
};

// The record of the layer pass's context p_ctx for style p_style (0 .. STYLE_LAST).
StyleDrawContext make_style_context(const EffectDrawContext &p_ctx, int32_t p_style);

} // namespace oskel
