#pragma once

// The conventions every kit painter follows for its input and output, as shared code:
//
// - Target: a painter takes the server and the canvas item of `ci` once per call through `kit_route`
//   (FxDraw's canvas target: the empty RID for anything but a CanvasItem) and hands `ci` itself to FxDraw.
// - Output: every primitive the kit issues itself goes through that DrawRoute, which records into the
//   active DrawRec when one records, else issues the matching canvas_item_add_*; antialiasing is off.
// - Reads: Dictionary keys only through `get(key, default)` and `has` (the indexing operator inserts into a
//   Dictionary, or fails on a missing key of a const one); properties through `kit_prop`; Array elements
//   through `kit_at`, nil outside the Array. Nil converts to the engine's default of each type. An object
//   in a script value only through `get_validated_object()`: a script may hand one it has freed.
// - Names: keys, properties, sprite and kind names come from engine_names<Group>() groups (core/), made on
//   first use and freed at shutdown; the kit keeps no engine value of static lifetime.
// - Numbers: 64-bit scalars, 32-bit vectors and colours; an offset is made 32-bit before it is added
//   (`kit_offset`). Rounding is half away from zero, truncation toward zero, ints through the saturating
//   conversions. Only finite values reach FxDraw, the server and the callables, and loop counts taken
//   from script values are capped by `kit_count`.

#include "core/limits.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

// The output of one painter call into ci's canvas item (or the recorder).
DrawRoute kit_route(godot::Object *p_ci);

// ---- Reads ----

inline godot::Variant kit_get(const godot::Dictionary &p_d, const godot::Variant &p_key,
                              const godot::Variant &p_default = godot::Variant()) {
    return p_d.get(p_key, p_default);
}

// A property of a script object by name; nil for null.
inline godot::Variant kit_prop(const godot::Object *p_object, const godot::StringName &p_name) {
    return p_object != nullptr ? p_object->get(p_name) : godot::Variant();
}

// Element i, nil outside the Array.
inline godot::Variant kit_at(const godot::Array &p_array, int64_t p_index) {
    return p_index >= 0 && p_index < p_array.size() ? p_array[p_index] : godot::Variant();
}

// Script ints as the painters take them, through saturation (a float truncates).
inline int64_t kit_i64(const godot::Variant &p_value) {
    return p_value.get_type() == godot::Variant::INT ? int64_t(p_value) : sat_i64(double(p_value));
}
inline int32_t kit_i32(const godot::Variant &p_value) {
    return p_value.get_type() == godot::Variant::INT ? clamp_to_i32(int64_t(p_value))
                                                     : sat_i32(double(p_value));
}

// A loop count from a script value, truncated and capped at the script count limit (may be negative: no
// iterations).
inline int32_t kit_count(double p_value) {
    return std::min(sat_i32(p_value), MAX_SCRIPT_COUNT);
}

// The mover of a move Dictionary ("m", kept alive in r_mover) and its list p_list from the mover's "data",
// read with an empty Array as default; null, with an empty list, when the move has no mover or a freed one.
const godot::Object *kit_mover_list(const godot::Dictionary &p_dd, const godot::Variant &p_list,
                                    godot::Variant &r_mover, godot::Array &r_list);

// ---- Numbers ----

inline bool kit_finite(double p_x) {
    return std::isfinite(p_x);
}
inline bool kit_finite(const godot::Vector2 &p_v) {
    return std::isfinite(p_v.x) && std::isfinite(p_v.y);
}
inline bool kit_finite(const godot::Rect2 &p_r) {
    return kit_finite(p_r.position) && kit_finite(p_r.size);
}
inline bool kit_finite(const godot::Color &p_c) {
    return std::isfinite(p_c.r) && std::isfinite(p_c.g) && std::isfinite(p_c.b) && std::isfinite(p_c.a);
}
// Whether every value given (scalars, vectors, rects, colours) is finite.
template <typename... T>
bool kit_finite_all(const T &...p_values) {
    return (kit_finite(p_values) && ...);
}

// A script's fraction num / den; 0 when the denominator is 0 or less or not finite.
inline double kit_ratio(double p_num, double p_den) {
    return p_den > 0 && std::isfinite(p_den) ? p_num / p_den : 0.0;
}

// x limited to 0..1; NaN gives 0.
inline double clamp01(double p_x) {
    return p_x > 0 ? (p_x < 1 ? p_x : 1.0) : 0.0;
}

// The ease-out of growth, 1 - (1 - k)^2, and its variant 1 - (1 - k)^p, for k in 0..1.
inline double ease_out(double p_k) {
    const double r = 1 - p_k;
    return 1 - r * r;
}
inline double ease_out_pow(double p_k, double p_power) {
    return 1 - std::pow(1 - p_k, p_power);
}

// Fade-in min(t / w, 1) and fade-out window 1 - (t - s) / w clamped to 0..1. A window of no width is a
// step: the fade-in is 1 once t > 0, the fade-out 1 before s and 0 from s on.
inline double fade_in(double p_t, double p_w) {
    if (!(p_w > 0)) return p_t > 0 ? 1.0 : 0.0;
    return std::min(p_t / p_w, 1.0);
}
inline double fade_out(double p_t, double p_s, double p_w) {
    if (!(p_w > 0)) return p_t < p_s ? 1.0 : 0.0;
    return clamp01(1 - (p_t - p_s) / p_w);
}

// The colour's red, green and blue with alpha a, clamped at 0: a negative modulate alpha would brighten
// what lies below instead of hiding the figure.
inline godot::Color kit_color(const godot::Color &p_rgb, double p_alpha) {
    return godot::Color(p_rgb.r, p_rgb.g, p_rgb.b, float(p_alpha > 0 ? p_alpha : 0.0));
}

// The quadratic Bezier from p_a over p_b to p_c at p_u, L(L(a, b, u), L(b, c, u), u) with L(p, q, u) =
// p + (q - p) u, in the 32-bit arithmetic of positions.
inline godot::Vector2 kit_bezier(const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                                 const godot::Vector2 &p_c, double p_u) {
    const float u = float(p_u);
    const godot::Vector2 ab = p_a + (p_b - p_a) * u;
    const godot::Vector2 bc = p_b + (p_c - p_b) * u;
    return ab + (bc - ab) * u;
}

// A position moved by an offset computed in 64 bits, made 32-bit before it is added.
inline godot::Vector2 kit_offset(const godot::Vector2 &p_pos, double p_dx, double p_dy) {
    return p_pos + godot::Vector2(float(p_dx), float(p_dy));
}

} // namespace oskel
