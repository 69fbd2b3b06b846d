#pragma once

// What an effect painter is handed for one record in one layer pass: the drawing target of the raster
// primitives and the record's context. Both live on the pass's stack for one painter call; a painter keeps
// neither.

#include "reactions/res_effect.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

class QuadBatch;
class ResFx;

// Where the primitives draw: every quad goes into the owner's batch for one canvas item.
struct EffectSurface {
    godot::RenderingServer *rs = nullptr;
    godot::RID canvas;
    QuadBatch *batch = nullptr;
};

// Layers of a pass; any value other than the first two is drawn as the glow.
enum EffectLayer : int32_t {
    EFFECT_LAYER_GROUND = 0,
    EFFECT_LAYER_TOP = 1,
    EFFECT_LAYER_GLOW = 2,
};

struct EffectDrawContext {
    const EffectSurface *surface = nullptr;
    const ResEffect *record = nullptr;
    godot::Vector2 anchor; // feet[hero] + offset, or the offset alone when the hero is not one of the feet
    double elapsed = 0;    // now - start, within 0 .. life
    double progress = 0;   // elapsed / life
    double alpha = 0;      // the record's fade-in and fade-out, 0 .. 1
    int32_t layer = EFFECT_LAYER_GROUND;
    const EffectPalette *palette = nullptr; // the record's palette, its index clamped to the list
    const ResFx *fx = nullptr;              // the owner, for strike_point
};

// Every painter root and every painter has this shape.
using EffectPainter = void (*)(const EffectDrawContext &p_ctx);

} // namespace oskel
