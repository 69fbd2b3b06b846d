#include "reactions/painter_primitives.hpp"

#include "core/saturate.hpp"
#include "draw/quad_batch.hpp"

#include <godot_cpp/variant/rect2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace oskel {

using namespace godot;

namespace {

constexpr int64_t WINDOW = RASTER_WINDOW_PX;
// Line ends further out than this are pulled in, so the 64-bit walk cannot overflow; such ends lie far
// outside the window, where nothing is drawn anyway.
constexpr int64_t LINE_END_LIMIT = int64_t(1) << 40;

bool finite(double p_a, double p_b, double p_c, double p_d) {
    return std::isfinite(p_a) && std::isfinite(p_b) && std::isfinite(p_c) && std::isfinite(p_d);
}

// Compared, not through llabs, which overflows for the saturated INT64_MIN.
bool in_window(int64_t p_v) {
    return p_v >= -WINDOW && p_v <= WINDOW;
}

void push_block(const EffectSurface &p_surface, const Color &p_col, int64_t p_x, int64_t p_y, int64_t p_w,
                int64_t p_h) {
    p_surface.batch->push_rect(p_surface.rs, p_surface.canvas,
                               Rect2(float(p_x), float(p_y), float(p_w), float(p_h)), p_col);
}

// How the pixel ranges of a row are covered.
struct RangeCover {
    // Solid above QuadBatch::MAX_LEVEL, else dithered at this level; ignored by arcs.
    int32_t level = QuadBatch::MAX_LEVEL + 1;
    // Arcs only: the pixels whose angle lies within span of a0n are tested one by one.
    bool arc = false;
    double a0n = 0;
    double span = 0;
};

// Pixels whose direction from the centre lies this close to an arc's edge ray, relative to their distance,
// are decided by the angle rule itself; the cross products' rounding is many orders of magnitude smaller.
constexpr double ARC_EDGE_MARGIN = 1e-9;

// The angle rule of arcs: the pixel whose direction from the centre, in units of the radii, is (u, v) is
// drawn when (atan2(v, u) - a0n) mod 2 pi <= span, angles in [0, 2 pi). Most pixels lie clearly on one
// side of each of the arc's two edge rays, which the signs of two cross products tell without an atan2.
// For a span of 0 to 2 pi.
class ArcTest {
public:
    ArcTest(double p_a0n, double p_span)
        : a0n(p_a0n), span(p_span), c0(std::cos(p_a0n)), s0(std::sin(p_a0n)), c1(std::cos(p_a0n + p_span)),
          s1(std::sin(p_a0n + p_span)), wide(p_span > EFFECT_TAU / 2) {}

    bool covers(double p_u, double p_v) const {
        // |p| sin(theta - a0) and |p| sin(theta - a1).
        const double e0 = c0 * p_v - s0 * p_u;
        const double e1 = c1 * p_v - s1 * p_u;
        const double margin = ARC_EDGE_MARGIN * (std::abs(p_u) + std::abs(p_v));
        if (!wide) {
            // Within half a turn after a0, and then before or after a1.
            if (e0 < -margin) return false;
            if (e0 > margin && e1 < -margin) return true;
            if (e0 > margin && e1 > margin) return false;
        } else {
            // The gap from a1 to a0 is under half a turn: outside only strictly within it.
            if (e1 < -margin || e0 > margin) return true;
            if (e1 > margin && e0 < -margin) return false;
        }
        return by_angle(p_u, p_v);
    }

private:
    bool by_angle(double p_u, double p_v) const {
        double theta = std::atan2(p_v, p_u);
        if (theta < 0) theta += EFFECT_TAU;
        double d = theta - a0n;
        if (d < 0) d += EFFECT_TAU;
        return d <= span;
    }

    double a0n, span;
    double c0, s0, c1, s1; // directions of the two edge rays
    bool wide;             // span above half a turn
};

// A box around the sector of an arc in the normalised plane (u, v), where the outer ellipse is the unit
// circle and the inner one the circle of p_inner: the sector's corners and the points where it crosses an
// axis, grown by a margin. No pixel outside it can pass the angle test, so an arc only tests the pixels
// inside it, and a short arc of a large ring tests few.
struct SectorBox {
    double u0 = 1, u1 = -1, v0 = 1, v1 = -1;

    SectorBox(double p_a0n, double p_span, double p_inner) {
        const double a1 = p_a0n + p_span;
        for (const double a : {p_a0n, a1}) {
            for (const double r : {p_inner, 1.0}) take(r * std::cos(a), r * std::sin(a));
        }
        // The axis directions 0, pi / 2, pi and 3 pi / 2 within the span, over two turns since a1 may pass
        // 2 pi.
        for (int k = 0; k < 8; ++k) {
            const double axis = k * (EFFECT_PI / 2);
            if (axis >= p_a0n && axis <= a1) take(std::cos(axis), std::sin(axis));
        }
    }
    void take(double p_u, double p_v) {
        u0 = std::min(u0, p_u);
        u1 = std::max(u1, p_u);
        v0 = std::min(v0, p_v);
        v1 = std::max(v1, p_v);
    }
};

// One row range xl .. xr, clipped to the window; an empty range (a negative radius) draws nothing.
void cover_span(const EffectSurface &p_surface, const Color &p_col, int32_t p_level, int64_t p_y,
                int64_t p_xl, int64_t p_xr) {
    const int64_t xl = std::max(p_xl, -WINDOW);
    const int64_t xr = std::min(p_xr, WINDOW);
    if (xr < xl) return;
    const Rect2 span(float(xl), float(p_y), float(xr - xl + 1), 1);
    if (p_level > QuadBatch::MAX_LEVEL) {
        p_surface.batch->push_rect(p_surface.rs, p_surface.canvas, span, p_col);
    } else {
        p_surface.batch->dither_span(p_surface.rs, p_surface.canvas, span, p_col, p_level);
    }
}

// Rows are computed in blocks, each row's divide and square root independent of the others', before any
// is handed on: the emitter's calls in between would otherwise keep consecutive rows from overlapping.
constexpr int ROW_BLOCK = 16;

// Rows of a filled ellipse, top to bottom, each handed on as (y, xl, xr).
template <typename Emit>
void walk_ellipse_rows(const Vector2 &p_c, double p_rx, double p_ry, Emit &&p_emit) {
    const double cx = p_c.x;
    const double cy = p_c.y;
    if (!finite(cx, cy, p_rx, p_ry)) return;
    const int64_t top = std::max(sat_floor_i64(cy - p_ry), -WINDOW);
    const int64_t bottom = std::min(sat_ceil_i64(cy + p_ry), WINDOW);
    // Thin ellipses still test their rows against half a pixel.
    const double hy = std::max(p_ry, 0.5);
    for (int64_t first = top; first <= bottom; first += ROW_BLOCK) {
        const int rows = int(std::min<int64_t>(ROW_BLOCK, bottom - first + 1));
        double half[ROW_BLOCK];
        bool kept[ROW_BLOCK];
        for (int i = 0; i < rows; ++i) {
            const double m = (double(first + i) + 0.5 - cy) / hy;
            const double q = 1 - m * m;
            kept[i] = q >= 0;
            half[i] = std::sqrt(std::max(q, 0.0)) * p_rx;
        }
        for (int i = 0; i < rows; ++i) {
            if (kept[i]) p_emit(first + i, sat_floor_i64(cx - half[i]), sat_floor_i64(cx + half[i]));
        }
    }
}

// Pixel ranges of an elliptic ring, top to bottom, each handed on as (y, dy, x0, x1) with dy the row
// centre's offset from the centre: the right range before the left one where the inner ellipse cuts the
// row, else the one range across.
template <typename Emit>
void walk_ring_ranges(const Vector2 &p_c, double p_rx, double p_ry, double p_thickness, Emit &&p_emit) {
    const double cx = p_c.x;
    const double cy = p_c.y;
    // The negated tests also refuse NaN radii and thickness.
    if (!(p_rx >= 1) || !(p_ry > 0) || !(p_thickness >= 0)) return;
    if (!finite(cx, cy, p_rx, p_ry) || !std::isfinite(p_thickness)) return;
    const int64_t top = std::max(sat_floor_i64(cy - p_ry - 1), -WINDOW);
    const int64_t bottom = std::min(sat_ceil_i64(cy + p_ry + 1), WINDOW);
    // The inner ellipse is the outer one scaled by rxi / rx, so the ring is equally thick in proportion.
    const double rxi = std::max(p_rx - p_thickness, 0.0);
    const double ryi = std::max(p_ry - p_thickness * p_ry / p_rx, 0.0);
    for (int64_t first = top; first <= bottom; first += ROW_BLOCK) {
        const int rows = int(std::min<int64_t>(ROW_BLOCK, bottom - first + 1));
        double dys[ROW_BLOCK], outer[ROW_BLOCK], inner[ROW_BLOCK];
        bool kept[ROW_BLOCK], cut[ROW_BLOCK];
        for (int i = 0; i < rows; ++i) {
            const double dy = double(first + i) + 0.5 - cy;
            const double t = 1 - dy * dy / (p_ry * p_ry);
            const double ti = ryi > 0 ? 1 - dy * dy / (ryi * ryi) : 0;
            dys[i] = dy;
            kept[i] = t >= 0;
            cut[i] = ti > 0;
            outer[i] = std::sqrt(std::max(t, 0.0)) * p_rx;
            inner[i] = std::sqrt(std::max(ti, 0.0)) * rxi;
        }
        for (int i = 0; i < rows; ++i) {
            if (!kept[i]) continue;
            const int64_t y = first + i;
            if (cut[i]) {
                p_emit(y, dys[i], sat_floor_i64(cx + inner[i]), sat_floor_i64(cx + outer[i]));
                p_emit(y, dys[i], sat_floor_i64(cx - outer[i]), sat_floor_i64(cx - inner[i]));
            } else {
                p_emit(y, dys[i], sat_floor_i64(cx - outer[i]), sat_floor_i64(cx + outer[i]));
            }
        }
    }
}

void fill_ellipse_rows(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                       double p_ry, int32_t p_level) {
    if (!is_visible(p_col) || p_level < 1) return;
    walk_ellipse_rows(p_c, p_rx, p_ry, [&](int64_t p_y, int64_t p_xl, int64_t p_xr) {
        cover_span(p_surface, p_col, p_level, p_y, p_xl, p_xr);
    });
}

// The closed ring at a level, or an arc of it tested pixel by pixel. An arc at a level below 16 keeps the
// pixels with bayer4 entry e < level, which is the test opacity > (e + 0.5) / 16 for level =
// opacity_level(opacity).
void cover_ring(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                double p_ry, double p_thickness, const RangeCover &p_cover) {
    if (!is_visible(p_col) || p_cover.level < 1) return;
    if (!p_cover.arc) {
        walk_ring_ranges(p_c, p_rx, p_ry, p_thickness, [&](int64_t p_y, double, int64_t p_x0, int64_t p_x1) {
            cover_span(p_surface, p_col, p_cover.level, p_y, p_x0, p_x1);
        });
        return;
    }
    const double cx = p_c.x;
    const bool dithered = p_cover.level <= QuadBatch::MAX_LEVEL;
    const ArcTest arc(p_cover.a0n, p_cover.span);
    // Two pixels of margin around the sector, in canvas pixels.
    const SectorBox box(p_cover.a0n, p_cover.span, std::max(p_rx - p_thickness, 0.0) / p_rx);
    const double v_margin = 2 / p_ry;
    const int64_t box_left = std::clamp(sat_floor_i64(cx + box.u0 * p_rx), -WINDOW, WINDOW) - 2;
    const int64_t box_right = std::clamp(sat_floor_i64(cx + box.u1 * p_rx), -WINDOW, WINDOW) + 2;
    walk_ring_ranges(p_c, p_rx, p_ry, p_thickness, [&](int64_t p_y, double p_dy, int64_t p_x0, int64_t p_x1) {
        const double v = p_dy / p_ry;
        if (v < box.v0 - v_margin || v > box.v1 + v_margin) return;
        const int64_t last = std::min({p_x1, WINDOW, box_right});
        for (int64_t x = std::max({p_x0, -WINDOW, box_left}); x <= last; ++x) {
            if (!arc.covers((double(x) + 0.5 - cx) / p_rx, v)) continue;
            if (dithered && !bayer_covers(x, p_y, p_cover.level)) continue;
            push_block(p_surface, p_col, x, p_y, 1, 1);
        }
    });
}

// The arc from a0 over a1 - a0, or the closed ring at p_level when the span reaches FULL_RING_SPAN.
void draw_ring_between(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                       double p_ry, double p_thickness, int32_t p_level, double p_a0, double p_a1) {
    RangeCover cover;
    cover.level = p_level;
    const double span = p_a1 - p_a0;
    if (!(span >= FULL_RING_SPAN)) {
        // No angle lies within a negative span.
        if (!std::isfinite(p_a0) || !(span >= 0)) return;
        // The remainder keeps the sign of a0; a negative one is moved into [0, 2 pi).
        double a0n = std::fmod(p_a0, EFFECT_TAU);
        if (a0n < 0) a0n += EFFECT_TAU;
        cover.arc = true;
        cover.a0n = a0n;
        cover.span = span;
    }
    cover_ring(p_surface, p_col, p_c, p_rx, p_ry, p_thickness, cover);
}

int32_t solid_or_level(double p_opacity) {
    return p_opacity >= SOLID_OPACITY ? QuadBatch::MAX_LEVEL + 1 : opacity_level(p_opacity);
}

int64_t line_end(float p_value) {
    return std::clamp(sat_floor_i64(std::floor(p_value)), -LINE_END_LIMIT, LINE_END_LIMIT);
}

// Lines shorter than this many pixels step their minor offsets in integers.
constexpr int64_t EXACT_LINE_STEPS = int64_t(1) << 26;

// lround(d_minor k / n) for k = k_first, k_first + 1, ... (|d_minor| <= n, n > 0). Below EXACT_LINE_STEPS
// it is stepped in integers as floor((2 |d_minor| k + n) / 2n): the quotient rounded exactly, halves away
// from zero, which is what rounding the double quotient gives there, since the quotient's error stays far
// below the 1 / 2n that parts it from a half. Longer lines round the double quotient itself.
class MinorOffsets {
public:
    MinorOffsets(int64_t p_d_minor, int64_t p_n, int64_t p_k)
        : d_minor(p_d_minor), n(p_n), k(p_k), exact(p_n < EXACT_LINE_STEPS), sign(p_d_minor < 0 ? -1 : 1),
          twice_a(2 * std::llabs(p_d_minor)) {
        if (!exact) return;
        const int64_t num = twice_a * p_k + p_n;
        whole = num / (2 * p_n);
        rest = num % (2 * p_n);
    }
    int64_t value() const {
        return exact ? sign * whole : sat_round_i64(double(d_minor) * double(k) / double(n));
    }
    void advance() {
        ++k;
        if (!exact) return;
        rest += twice_a;
        if (rest >= 2 * n) {
            rest -= 2 * n;
            ++whole;
        }
    }

private:
    int64_t d_minor, n, k;
    bool exact;
    int64_t sign, twice_a;
    int64_t whole = 0, rest = 0;
};

// Walks the pixel line from a to b and hands each run on as (horizontal, minor, first, last): the row (or
// column) of the run and its first and last pixel along it, in order from a to b. Only pixels within the
// window grown by p_margin are walked.
template <typename Run>
void walk_line_runs(const Vector2 &p_a, const Vector2 &p_b, int64_t p_margin, Run &&p_run) {
    if (!finite(p_a.x, p_a.y, p_b.x, p_b.y)) return;
    const int64_t x0 = line_end(p_a.x);
    const int64_t y0 = line_end(p_a.y);
    const int64_t dx = line_end(p_b.x) - x0;
    const int64_t dy = line_end(p_b.y) - y0;
    const bool horizontal = std::llabs(dx) >= std::llabs(dy);
    const int64_t major0 = horizontal ? x0 : y0;
    const int64_t minor0 = horizontal ? y0 : x0;
    const int64_t d_major = horizontal ? dx : dy;
    const int64_t d_minor = horizontal ? dy : dx;
    const int64_t n = std::llabs(d_major);
    const int64_t step = d_major < 0 ? -1 : 1;
    const int64_t lo = -WINDOW - p_margin;
    const int64_t hi = WINDOW + p_margin;
    // Along the major axis pixel k sits at major0 + step * k exactly, so the window bounds k directly.
    const int64_t k_first = std::max<int64_t>(0, step > 0 ? lo - major0 : major0 - hi);
    const int64_t k_last = std::min(n, step > 0 ? hi - major0 : major0 - lo);
    int64_t run_minor = 0;
    int64_t run_first = 0;
    bool open = false;
    MinorOffsets offsets(d_minor, std::max<int64_t>(n, 1), k_first);
    for (int64_t k = k_first; k <= k_last; ++k, offsets.advance()) {
        const int64_t major = major0 + step * k;
        const int64_t minor = minor0 + offsets.value();
        if (open && minor == run_minor) continue;
        if (open && run_minor >= lo && run_minor <= hi) p_run(horizontal, run_minor, run_first, major - step);
        open = true;
        run_minor = minor;
        run_first = major;
    }
    if (open && run_minor >= lo && run_minor <= hi)
        p_run(horizontal, run_minor, run_first, major0 + step * k_last);
}

} // namespace

int32_t opacity_level(double p_opacity) {
    return std::clamp(sat_ceil_i32(16 * p_opacity - 0.5), 0, 16);
}

void fill_vbar(const EffectSurface &p_surface, const Color &p_col, double p_x, double p_y, double p_h) {
    if (!std::isfinite(p_x) || !std::isfinite(p_y) || !std::isfinite(p_h)) return;
    const int64_t x = sat_floor_i64(p_x);
    const int64_t y = sat_floor_i64(p_y);
    if (!in_window(x) || !in_window(y)) return;
    p_surface.batch->push_rect(p_surface.rs, p_surface.canvas, Rect2(float(x), float(y), 1, float(p_h)),
                               p_col);
}

void draw_pixel_line(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_a,
                     const Vector2 &p_b) {
    draw_thick_line(p_surface, p_col, 1, p_a, p_b);
}

void draw_thick_line(const EffectSurface &p_surface, const Color &p_col, int32_t p_w, const Vector2 &p_a,
                     const Vector2 &p_b) {
    if (!is_visible(p_col) || p_w < 1) return;
    // Integer division, so even widths reach one pixel further right and down than left and up.
    const int64_t o = (p_w - 1) / 2;
    walk_line_runs(p_a, p_b, p_w - 1,
                   [&](bool p_horizontal, int64_t p_minor, int64_t p_first, int64_t p_last) {
                       const int64_t start = std::min(p_first, p_last) - o;
                       const int64_t length = std::llabs(p_last - p_first) + p_w;
                       if (p_horizontal) {
                           push_block(p_surface, p_col, start, p_minor - o, length, p_w);
                       } else {
                           push_block(p_surface, p_col, p_minor - o, start, p_w, length);
                       }
                   });
}

void fill_ellipse(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                  double p_ry, double p_opacity) {
    fill_ellipse_rows(p_surface, p_col, p_c, p_rx, p_ry, solid_or_level(p_opacity));
}

void fill_ellipse_dithered(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c,
                           double p_rx, double p_ry, int32_t p_level) {
    fill_ellipse_rows(p_surface, p_col, p_c, p_rx, p_ry, p_level);
}

void fill_ellipse_solid(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                        double p_ry) {
    fill_ellipse_rows(p_surface, p_col, p_c, p_rx, p_ry, QuadBatch::MAX_LEVEL + 1);
}

void fill_ellipse_half(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                       double p_ry) {
    fill_ellipse_rows(p_surface, p_col, p_c, p_rx, p_ry, HALF_DITHER_LEVEL);
}

void draw_ellipse_ring(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                       double p_ry, double p_thickness, double p_opacity) {
    RangeCover cover;
    cover.level = solid_or_level(p_opacity);
    cover_ring(p_surface, p_col, p_c, p_rx, p_ry, p_thickness, cover);
}

void draw_arc_ring(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                   double p_ry, double p_thickness, double p_a0, double p_a1) {
    draw_ring_between(p_surface, p_col, p_c, p_rx, p_ry, p_thickness, QuadBatch::MAX_LEVEL + 1, p_a0, p_a1);
}

void draw_arc_ring_dithered(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c,
                            double p_rx, double p_ry, double p_thickness, double p_opacity, double p_a0,
                            double p_a1) {
    draw_ring_between(p_surface, p_col, p_c, p_rx, p_ry, p_thickness, solid_or_level(p_opacity), p_a0, p_a1);
}

void draw_ring_level(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c, double p_rx,
                     double p_ry, double p_thickness, int32_t p_level) {
    RangeCover cover;
    cover.level = p_level;
    cover_ring(p_surface, p_col, p_c, p_rx, p_ry, p_thickness, cover);
}

void draw_sweep_ring_dithered(const EffectSurface &p_surface, const Color &p_col, const Vector2 &p_c,
                              double p_rx, double p_ry, double p_thickness, double p_opacity,
                              double p_sweep) {
    draw_arc_ring_dithered(p_surface, p_col, p_c, p_rx, p_ry, p_thickness, p_opacity, 0, p_sweep);
}

void fill_pixel_block(const EffectSurface &p_surface, const Color &p_col, double p_x, double p_y, int32_t p_w,
                      int32_t p_h) {
    if (!is_visible(p_col) || p_w < 1 || p_h < 1 || !std::isfinite(p_x) || !std::isfinite(p_y)) return;
    const int64_t x = sat_floor_i64(p_x);
    const int64_t y = sat_floor_i64(p_y);
    // Tested before the far corner is formed, so that corner cannot overflow.
    if (x > WINDOW || y > WINDOW) return;
    const int64_t x0 = std::max(x, -WINDOW), y0 = std::max(y, -WINDOW);
    const int64_t x1 = std::min(x + p_w - 1, WINDOW), y1 = std::min(y + p_h - 1, WINDOW);
    if (x1 < x0 || y1 < y0) return;
    push_block(p_surface, p_col, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void fill_pixel_span(const EffectSurface &p_surface, const Color &p_col, double p_x_left, double p_x_right,
                     double p_y) {
    if (!is_visible(p_col) || !finite(p_x_left, p_x_right, p_y, 0)) return;
    const int64_t y = sat_floor_i64(p_y);
    if (!in_window(y)) return;
    cover_span(p_surface, p_col, QuadBatch::MAX_LEVEL + 1, y, sat_floor_i64(p_x_left),
               sat_floor_i64(p_x_right));
}

namespace {

// One axis of fill_rect_floored: the floored start and the unrounded length, cut to the window. A rect
// inside the window keeps its length exactly; false when nothing of it is left.
bool clip_floored(double p_pos, double p_len, double &r_start, double &r_len) {
    const int64_t start = sat_floor_i64(p_pos);
    if (start > WINDOW) return false;
    const double lo = double(std::max(start, -WINDOW));
    const double end = double(start) + p_len;
    const double hi = std::min(end, double(WINDOW + 1));
    if (hi < lo) return false;
    r_start = lo;
    r_len = (lo == double(start) && hi == end) ? p_len : hi - lo;
    return true;
}

} // namespace

void fill_rect_floored(const EffectSurface &p_surface, const Color &p_col, double p_x, double p_y, double p_w,
                       double p_h) {
    if (!finite(p_x, p_y, p_w, p_h) || p_w < 0 || p_h < 0) return;
    double x, y, w, h;
    if (!clip_floored(p_x, p_w, x, w) || !clip_floored(p_y, p_h, y, h)) return;
    p_surface.batch->push_rect(p_surface.rs, p_surface.canvas, Rect2(float(x), float(y), float(w), float(h)),
                               p_col);
}

void fill_span_floored(const EffectSurface &p_surface, const Color &p_col, double p_x0, double p_x1,
                       double p_y) {
    if (!finite(p_x0, p_x1, p_y, 0)) return;
    fill_pixel_span(p_surface, p_col, std::min(p_x0, p_x1), std::max(p_x0, p_x1), p_y);
}

} // namespace oskel
