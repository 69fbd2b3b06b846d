#pragma once

// Small drawing helpers of the painters of kinds 40-52: the flash that marks an impact, the curved flight
// from just above the anchor to a target, a column of light, the strike mark, the accent a painter puts on
// a strike point or a moving head, and the walk over the latest strikes. None keeps state or allocates.

#include "reactions/effect_context.hpp"
#include "reactions/res_fx.hpp"

#include <algorithm>

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// A flash at c over the duration T, nothing outside 0 <= t <= T: an outer glow of palette entry 2 that
// grows from 0.5 R by 0.4 R to R by 0.8 R while its alpha falls from 0.5 to 0, over a core of entry 3,
// 0.4 R by 0.32 R, from alpha 0.55. Both are half-density fills; the record's fade does not scale them.
void draw_flash_glow(const EffectDrawContext &p_ctx, const godot::Vector2 &p_c, double p_t, double p_duration,
                     double p_size);
// Where something thrown from 14 px above the anchor toward p_target is at time t: a quadratic curve that
// bends up to 70 px sideways (by the record's seed and p_i) and 26 px upward, starting slowly and landing
// at 0.34 s. float32 arithmetic throughout.
godot::Vector2 arc_path_point(const EffectDrawContext &p_ctx, uint32_t p_i, double p_t,
                              const godot::Vector2 &p_target);

// A column of light rising from p_foot, p_rows rows of one pixel for a length of p_length: row q spans
// floor(foot.x - w) .. floor(foot.x + w) on row floor(foot.y - q), w = max(min_half, scale (top - q /
// length)), in entry 1 up to band_2 of the length, entry 2 up to band_3, entry 3 above, all at p_alpha.
struct LightColumn {
    double scale = 1, top = 1, min_half = 0;
    double band_2 = 0, band_3 = 0;
};
void draw_light_column(const EffectSurface &p_surface, const EffectPalette &p_palette,
                       const godot::Vector2 &p_foot, double p_length, int32_t p_rows,
                       const LightColumn &p_shape, double p_alpha);

// Looks of the strike mark, chosen by the record's raw palette index; every other index is the wisp.
enum StrikeLook : int32_t {
    STRIKE_LOOK_EMBER = 0,   // one rising, wobbling pixel
    STRIKE_LOOK_TWINKLE = 1, // a plus that flashes in the first third of the phase
    STRIKE_LOOK_CRACKLE = 2, // a jittered line that jumps 40 times over the phase
    STRIKE_LOOK_BUBBLE = 3,  // a small ring that rises and grows
    STRIKE_LOOK_MOTE = 4,    // two rising pixels
    STRIKE_LOOK_DRIP = 5,    // a 1 x 2 bar on a short upward, then falling arc
};

// The accent of strike (or element) p_i at p_point, at phase t (0 at its start, faded by 1, nothing above)
// and strength a. Its look follows the record's palette index; its colours come from the context's palette.
void draw_strike_mark(const EffectDrawContext &p_ctx, int32_t p_i, const godot::Vector2 &p_point, double p_t,
                      double p_strength);

// The latest due strike c (strike_index_at) and the p_behind before it, oldest first, as p_each(i, age);
// none before the first strike, without a count or without an interval.
template <typename Each>
void for_latest_strikes(const EffectDrawContext &p_ctx, int32_t p_behind, Each &&p_each) {
    const ResEffect &rec = *p_ctx.record;
    const int32_t latest = strike_index_at(rec, p_ctx.elapsed);
    for (int32_t i = std::max(0, latest - p_behind); i <= latest; ++i)
        p_each(i, p_ctx.elapsed - (rec.delay + i * rec.interval));
}

} // namespace oskel
