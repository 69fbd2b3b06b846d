// The zone gauges: a progress arc around an ellipse, a spinning dashed ring, a thread with a drop shadow, a
// travelling dashed string and a filled mound. Their colours, except the arc's backing and the mound's,
// are taken out of the ambient light first (unlit_color), so that they read the same in a dim room.

#include "effects/zone_draw.hpp"

#include "core/limits.hpp"
#include "core/packed_access.hpp"
#include "core/pixel_round.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

using namespace godot;

namespace {

constexpr double MIN_AMBIENT = 0.35;
const Color BACKING(0.04f, 0.02f, 0.07f, 1.0f);

// The string's dashes travel this many pixels toward its start per unit of time.
constexpr double STRING_SPEED = 24;

// p_c's red, green and blue moved p_k of the way to 1, in float, with alpha p_alpha.
Color lightened(const Color &p_c, float p_k, float p_alpha) {
    return Color(p_c.r + (1 - p_c.r) * p_k, p_c.g + (1 - p_c.g) * p_k, p_c.b + (1 - p_c.b) * p_k, p_alpha);
}

Color scaled(const Color &p_c, double p_k, double p_alpha) {
    return Color(float(p_k * p_c.r), float(p_k * p_c.g), float(p_k * p_c.b), float(p_alpha));
}

// A pixel of the gauge's bright tips: the automatic hot colour, keeping the alpha.
Color tip_colour(const Color &p_col) {
    const Color h = FxDraw::hot_color(p_col);
    return Color(h.r, h.g, h.b, p_col.a);
}

} // namespace

Color ZoneDraw::unlit_color(const Color &p_col, const Color &p_amb) {
    float r = float(p_col.r / std::max(double(p_amb.r), MIN_AMBIENT));
    float g = float(p_col.g / std::max(double(p_amb.g), MIN_AMBIENT));
    float b = float(p_col.b / std::max(double(p_amb.b), MIN_AMBIENT));
    const float m = std::max({r, g, b});
    // Renormalised to a brightest channel of exactly 1, a dim colour too; a near-black one stays as it is.
    if (m > 0.01f) {
        r /= m;
        g /= m;
        b /= m;
    }
    return Color(r, g, b, p_col.a);
}

PackedVector2Array ZoneDraw::ellipse_points(int32_t p_rx, int32_t p_ry) {
    const int64_t key = int64_t(p_rx) * ELLIPSE_KEY_STRIDE + p_ry;
    const auto found = ellipse_cache.find(key);
    if (found != ellipse_cache.end()) return found->second;
    const int32_t steps = std::max(8, sat_i32(2 * Math::TAU * std::max(p_rx, p_ry)));
    PackedVector2Array outline;
    Vector2 last;
    for (int32_t i = 0; i < steps; i++) {
        const double theta = i * Math::TAU / steps - Math::PI / 2;
        const Vector2 p(float(std::round(p_rx * std::cos(theta))), float(std::round(p_ry * std::sin(theta))));
        if (i > 0 && p == last) continue;
        outline.push_back(p);
        last = p;
    }
    if (outline.size() > 1 && outline[outline.size() - 1] == outline[0]) outline.resize(outline.size() - 1);
    if (ellipse_cache.size() >= ELLIPSE_CACHE_LIMIT) ellipse_cache.clear();
    return ellipse_cache.emplace(key, outline).first->second;
}

void ZoneDraw::draw_group(const RID &p_target, const Vector2 &p_centre,
                          std::initializer_list<PixelRange> p_ranges, const Color &p_col) {
    int64_t count = 0;
    for (const PixelRange &range : p_ranges) {
        if (range.to > range.from) count += (range.to - range.from + range.step - 1) / range.step;
    }
    if (count == 0) return;
    group_points.resize(2 * count);
    Vector2 *out = packed_write(group_points);
    for (const PixelRange &range : p_ranges) {
        const Vector2 *pixels = packed_read(range.outline);
        for (int64_t i = range.from; i < range.to; i += range.step) {
            const Vector2 mid = p_centre + pixels[i] + Vector2(0, 0.5f);
            *out++ = mid;
            *out++ = mid + Vector2(1, 0);
        }
    }
    if (group_colour.size() != 1) group_colour.resize(1);
    group_colour.set(0, p_col);
    DrawRoute(p_target).multiline(group_points, group_colour, 1.0f);
}

void ZoneDraw::gauge_arc(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, double p_k,
                         const Color &p_col, int32_t p_th, double p_track, const Color &p_amb) {
    const int32_t rx = std::max(2, sat_round_i32(p_rx)), ry = std::max(2, sat_round_i32(p_ry));
    if (rx >= MAX_OUTLINE_RADIUS || ry >= MAX_OUTLINE_RADIUS) return;
    const double k = std::clamp(p_k, 0.0, 1.0);
    // A thin gauge has one ring; small ones always show their inner ring, as far as it fits.
    const bool thin = p_th <= 1 && std::max(rx, ry) > 8;
    const bool inner_ring = !thin && rx > 3 && ry > 3;
    const bool inner_backing = !thin && rx > 4 && ry > 4;
    const RID target = FxDraw::canvas_target(p_ci);
    const Vector2 centre = pixel_round(p_c);

    const PackedVector2Array outer = ellipse_points(rx, ry);
    const int64_t n = outer.size();
    const int64_t lit = std::clamp<int64_t>(sat_round_i64(n * k), 0, n);
    const float a1 = std::min(1.0f, 1.2f * p_col.a);
    const Color body = lightened(p_col, 0.12f, a1), head = lightened(p_col, 0.6f, a1);
    const Color inner_body(0.88f * p_col.r, 0.88f * p_col.g, 0.88f * p_col.b, a1);

    const PackedVector2Array backing = ellipse_points(rx + 1, ry + 1);
    const PackedVector2Array backing_in =
        inner_backing ? ellipse_points(rx - 2, ry - 2) : PackedVector2Array();
    draw_group(target, centre, {{backing, 0, backing.size(), 1}, {backing_in, 0, backing_in.size(), 1}},
               Color(BACKING.r, BACKING.g, BACKING.b, 0.8f * a1));
    if (p_track > 0 && lit < n) {
        const Color track(p_col.r, p_col.g, p_col.b, float(p_col.a * std::max(0.55, p_track)));
        draw_group(target, centre, {{outer, lit, n, 2}}, unlit_color(track, p_amb));
    }
    if (inner_ring) {
        const PackedVector2Array inner = ellipse_points(rx - 1, ry - 1);
        const int64_t v = inner.size();
        const int64_t w = std::min<int64_t>(sat_round_i64(v * k), v);
        // The inner ring has a two-pixel head, the outer arc a three-pixel one.
        draw_group(target, centre, {{inner, 0, w - 2, 1}}, unlit_color(inner_body, p_amb));
        draw_group(target, centre, {{inner, std::max<int64_t>(w - 2, 0), w, 1}}, unlit_color(head, p_amb));
    }
    if (lit > 0) {
        draw_group(target, centre, {{outer, 0, lit - 3, 1}}, unlit_color(body, p_amb));
        draw_group(target, centre, {{outer, std::max<int64_t>(lit - 3, 0), lit, 1}},
                   unlit_color(head, p_amb));
    }
}

void ZoneDraw::gauge_dashed_ring(Object *p_ci, const Vector2 &p_c, double p_r, double p_sq,
                                 const Color &p_col0, double p_spin, int32_t p_n, const Color &p_amb) {
    if (fx == nullptr || p_n < 1) return;
    const Color col = unlit_color(p_col0, p_amb);
    const Color tip = tip_colour(col);
    const int32_t n = std::min(p_n, MAX_SCRIPT_COUNT);
    const double dash = Math::TAU / n * 0.55; // each dash covers 0.55 of its slot
    const auto on_ring = [&](double p_angle) {
        return p_c + Vector2(float(p_r * std::cos(p_angle)), float(p_r * std::sin(p_angle) * p_sq));
    };
    for (int32_t i = 0; i < n; i++) {
        const double angle = Math::TAU * i / n + p_spin;
        const Vector2 a = on_ring(angle), b = on_ring(angle + dash);
        fx->px_line(p_ci, a, b, col, 1);
        fx->px_line(p_ci, b, b, tip, 1);
    }
}

void ZoneDraw::gauge_thread(Object *p_ci, const PackedVector2Array &p_pts, const Color &p_col0, double p_wd,
                            const Color &p_amb) {
    if (fx == nullptr || p_pts.size() < 2) return;
    const Color col = unlit_color(p_col0, p_amb);
    const int32_t w = sat_round_i32(p_wd);
    // Thin threads cast a darker shadow than wide ones; both lines of a wide thread are w - 1 pixels wide.
    const bool wide = w >= 2;
    const Color shadow = wide ? scaled(col, 0.55, col.a) : scaled(col, 0.3, 0.9 * col.a);
    const int32_t width = wide ? w - 1 : 1;
    const Vector2 *pts = packed_read(p_pts);
    const Vector2 down(0, 1);
    for (int64_t i = 0; i + 1 < p_pts.size(); i++) {
        fx->px_line(p_ci, pts[i] + down, pts[i + 1] + down, shadow, width);
        fx->px_line(p_ci, pts[i], pts[i + 1], col, width);
    }
}

void ZoneDraw::gauge_string(Object *p_ci, const Vector2 &p_a, const Vector2 &p_b, const Color &p_col0,
                            double p_k, double p_t, const Color &p_amb) {
    if (fx == nullptr) return;
    const Color col = unlit_color(p_col0, p_amb);
    const real_t length = (p_b - p_a).length();
    if (!(length >= 2) || !std::isfinite(length)) return;
    const Vector2 u = (p_b - p_a) / length;
    // As k grows the dashes lengthen from 2 to 6 pixels and the gaps shrink from 5 to 1.
    const double dash = 2 + 4 * p_k;
    const double period = (5 - 4 * p_k) + dash;
    double phase = std::fmod(STRING_SPEED * p_t, period);
    if ((phase < 0) != (period < 0)) phase += period;
    const Color shadow = scaled(col, 0.3, 0.9 * col.a);
    const Vector2 down(0, 1);
    // Bounded in dashes: for a long enough string s + period no longer advances in double.
    double s = -phase;
    for (int32_t i = 0; s < length && i < MAX_SCRIPT_COUNT; i++, s += period) {
        const double lo = std::max(s, 0.0), hi = std::min(double(length), s + dash);
        if (!(hi > lo)) continue;
        const Vector2 from = p_a + u * float(lo), to = p_a + u * float(hi);
        fx->px_line(p_ci, from + down, to + down, shadow, 1);
        fx->px_line(p_ci, from, to, col, 1);
    }
    const Color pin = tip_colour(col);
    fx->px_line(p_ci, p_a, p_a, pin, 1);
    fx->px_line(p_ci, p_b, p_b, pin, 1);
}

void ZoneDraw::gauge_mound(Object *p_ci, const Vector2 &p_base, double p_up, double p_half,
                           const Color &p_mid, const Color &p_dark, const Color &p_lite) {
    const int32_t rows = std::min(sat_round_i32(p_up), MAX_SCRIPT_COUNT);
    if (rows <= 0) return;
    const DrawRoute out(FxDraw::canvas_target(p_ci));
    const Vector2 base = pixel_round(p_base);
    for (int32_t i = 0; i < rows; i++) {
        const double rise = (i + 0.5) / rows;
        const double v = 1 - 0.9 * rise * rise;
        const int64_t w = v > 0 ? sat_round_i64(std::sqrt(v) * p_half) : 0;
        if (w <= 0) continue;
        const float x = float(base.x - w), y = float(base.y - i - 1.0);
        out.rect(Rect2(x, y, float(2 * double(w)), 1), i == 0 ? p_dark : p_mid);
        out.rect(Rect2(x, y, 1, 1), p_dark); // the shaded left edge
        if (i > 1 && i < rows - 1) out.rect(Rect2(x + 1, y, 1, 1), p_lite);
    }
}

} // namespace oskel
