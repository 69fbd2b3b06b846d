#pragma once

// The painters of style set C. Strike styles (8, 13, 15, 21, 27, 31, 35) run on the strike age and end a
// fixed time after the strike; hold styles (16, 36, 39, 40) run on the elapsed time with the spread as the
// moment their fade-out starts. The falling objects (8, 15, 21, 27, 35) charge on a ground sigil first.

#include "reactions/styled/style_context.hpp"

#include <godot_cpp/variant/color.hpp>

namespace oskel {

// The falling strikes.
void paint_style_8(const StyleDrawContext &p_sdc);
void paint_style_15(const StyleDrawContext &p_sdc);
void paint_style_21(const StyleDrawContext &p_sdc);
void paint_style_27(const StyleDrawContext &p_sdc);
void paint_style_35(const StyleDrawContext &p_sdc);
// The lines flung along the base angle: a chain and a dotted trail.
void paint_style_13(const StyleDrawContext &p_sdc);
void paint_style_31(const StyleDrawContext &p_sdc);
// The held ground circles: a rune circle, a pool, a vortex and an eye.
void paint_style_16(const StyleDrawContext &p_sdc);
void paint_style_36(const StyleDrawContext &p_sdc);
void paint_style_39(const StyleDrawContext &p_sdc);
void paint_style_40(const StyleDrawContext &p_sdc);

// The fade of the hold styles at elapsed e with hold time h: in over 0.35 s, out over 0.7 s from h.
double hold_fade(double p_e, double p_hold);

// Lines along the base angle hold at most this many segments or dots (a 2 000 px spread needs 500).
constexpr int32_t MAX_LINE_POINTS = 512;

} // namespace oskel
