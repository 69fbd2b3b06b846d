// The pixel primitives of FxDraw. Every shape is a span list (horizontal runs of whole pixels, relative to
// the shape's centre corner), built once per size into a cache and drawn by offsetting it to the rounded
// centre: one width-1 multiline per primitive, crisp at any position, and no square roots once warm.

#include "draw/fx_draw.hpp"

#include "core/limits.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
#include "draw/quad_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace godot;

namespace oskel {

namespace {

// Radii at or above this draw nothing; it also keeps ry inside its 12-bit field of the cache keys.
constexpr double MAX_RADIUS = 2048;
// Above this rounded rx a stipple is drawn as a solid ellipse.
constexpr int32_t STIPPLE_SOLID_ABOVE = 70;
// Every stippled pixel is drawn at this alpha; the colour's own alpha sets the density instead.
constexpr double STIPPLE_ALPHA = 0.6;
constexpr int32_t STIPPLE_LEVELS = 16;
constexpr int32_t RING_MIN_THICKNESS = 1;
constexpr int32_t RING_MAX_THICKNESS = 7;

// The line walk stops after this many steps, so a line longer than 599 pixel steps keeps only its closed
// runs.
constexpr int32_t LINE_STEP_LIMIT = 600;
// Wider lines draw nothing, like radii of MAX_RADIUS and more; the run count times the width bounds the list.
constexpr int32_t MAX_LINE_WIDTH = MAX_SCRIPT_COUNT;

// Half-width of row i (centre line y = i + 0.5) of the ellipse with integer radii rx, ry.
int32_t row_half_width(int32_t p_rx, int32_t p_ry, int32_t p_i) {
    const double y = (p_i + 0.5) / p_ry;
    const double q = 1 - y * y;
    return sat_round_i32(p_rx * (q > 0 ? std::sqrt(q) : 0.0));
}

int64_t shape_key(int32_t p_rx, int32_t p_ry) {
    return int64_t(p_rx) * 4096 + p_ry;
}

// The caches are emptied wholesale once they hold more than p_limit lists: no per-entry bookkeeping.
const SpanList &insert_bounded(std::unordered_map<int64_t, SpanList> &p_cache, size_t p_limit, int64_t p_key,
                               SpanList &&p_list) {
    if (p_cache.size() > p_limit) p_cache.clear();
    return p_cache.emplace(p_key, std::move(p_list)).first->second;
}

void append_run(SpanList &p_list, int32_t p_from, int32_t p_to, float p_y) {
    p_list.emplace_back(float(p_from), p_y);
    p_list.emplace_back(float(p_to), p_y);
}

int32_t radius_px(double p_r) {
    return std::max(1, sat_round_i32(p_r));
}

// Walks the pixel line from a to b and hands each run to p_emit as its two end points, in absolute
// coordinates: horizontal runs stacked downward for flat lines, vertical runs side by side for steep ones.
template <typename Emit>
void walk_pixel_line(const Vector2 &p_a, const Vector2 &p_b, int32_t p_w, Emit &&p_emit) {
    if (p_w <= 0 || p_w > MAX_LINE_WIDTH) return;
    const int64_t x0 = sat_i32(Math::floor(p_a.x));
    const int64_t y0 = sat_i32(Math::floor(p_a.y));
    const int64_t x1 = sat_i32(Math::floor(p_b.x));
    const int64_t y1 = sat_i32(Math::floor(p_b.y));
    const int64_t dx = std::abs(x1 - x0);
    const int64_t dy = std::abs(y1 - y0);
    const int64_t sx = x0 < x1 ? 1 : -1;
    const int64_t sy = y0 < y1 ? 1 : -1;
    int64_t err = dx - dy;
    // Thickness offsets lo .. lo + w - 1, centred on the line (width 3 gives -1, 0, 1).
    const int32_t lo = (1 - p_w) / 2;
    const bool x_major = dx >= dy;
    int64_t x = x0;
    int64_t y = y0;
    int64_t start = x_major ? x0 : y0;

    const auto close_run = [&]() {
        if (x_major) {
            const double m = double(std::min(start, x));
            const double n = double(std::max(start, x)) + 1;
            for (int32_t k = lo; k < lo + p_w; k++) {
                const float row = float(double(y) + k + 0.5);
                p_emit(Vector2(float(m), row), Vector2(float(n), row));
            }
        } else {
            const double m = double(std::min(start, y));
            const double n = double(std::max(start, y)) + 1;
            for (int32_t k = lo; k < lo + p_w; k++) {
                const float column = float(double(x) + k + 0.5);
                p_emit(Vector2(column, float(m)), Vector2(column, float(n)));
            }
        }
    };

    for (int32_t step = 0; step < LINE_STEP_LIMIT; step++) {
        if (x == x1 && y == y1) {
            close_run();
            return;
        }
        const int64_t e2 = 2 * err;
        const bool step_x = e2 > -dy;
        const bool step_y = e2 < dx;
        if (step_x) err -= dy;
        if (step_y) err += dx;
        // A step across the minor axis closes the run at the current, not yet moved, position.
        if (x_major && step_y) {
            close_run();
            start = step_x ? x + sx : x;
        } else if (!x_major && step_x) {
            close_run();
            start = step_y ? y + sy : y;
        }
        if (step_x) x += sx;
        if (step_y) y += sy;
    }
}

} // namespace

// ---- Span lists ----------------------------------------------------------------------------------------

const SpanList &FxDraw::disc_spans(int32_t p_rx, int32_t p_ry) {
    const int64_t key = shape_key(p_rx, p_ry);
    const auto found = disc_span_cache.find(key);
    if (found != disc_span_cache.end()) return found->second;
    SpanList list;
    if (p_ry > 0) list.reserve(size_t(p_ry) * 4);
    for (int32_t i = -p_ry; i < p_ry; i++) {
        const int32_t d = row_half_width(p_rx, p_ry, i);
        if (d >= 1) append_run(list, -d, d, float(i + 0.5));
    }
    return insert_bounded(disc_span_cache, DISC_CACHE_LIMIT, key, std::move(list));
}

// Each drawn pixel is its own one-pixel segment. The pattern is anchored at the shape's centre corner, not
// at the canvas grid, so a stipple looks the same wherever it is drawn.
const SpanList &FxDraw::stipple_spans(int32_t p_rx, int32_t p_ry, int32_t p_level) {
    const int64_t key = shape_key(p_rx, p_ry) * 32 + p_level;
    const auto found = stipple_span_cache.find(key);
    if (found != stipple_span_cache.end()) return found->second;
    SpanList list;
    for (int32_t i = -p_ry; i < p_ry; i++) {
        const float y = float(i + 0.5);
        const int32_t d = row_half_width(p_rx, p_ry, i);
        for (int32_t j = -d; j < d; j++) {
            if (bayer_covers(j, i, p_level)) append_run(list, j, j + 1, y);
        }
    }
    return insert_bounded(stipple_span_cache, STIPPLE_CACHE_LIMIT, key, std::move(list));
}

// The ring is the ellipse minus an inner ellipse th narrower horizontally and th * ry / rx vertically.
const SpanList &FxDraw::ring_spans(int32_t p_rx, int32_t p_ry, int32_t p_th) {
    const int32_t th = std::clamp(p_th, RING_MIN_THICKNESS, RING_MAX_THICKNESS);
    const int64_t key = shape_key(p_rx, p_ry) * 8 + th;
    const auto found = ring_span_cache.find(key);
    if (found != ring_span_cache.end()) return found->second;

    const double ty = p_rx > 1 ? double(th) * p_ry / p_rx : double(th) * p_ry;
    const double inner_ry = p_ry - ty;
    const int32_t inner_rx = p_rx - th;
    SpanList list;
    if (p_ry > 0) list.reserve(size_t(p_ry) * 8);
    for (int32_t i = -p_ry; i < p_ry; i++) {
        const double y = i + 0.5;
        const float row = float(y);
        const int32_t d = row_half_width(p_rx, p_ry, i);
        if (d < 1) continue;
        // A ring as thick as the ellipse is wide, or a row above or below the hole, is whole.
        if (inner_rx <= 0 || !(inner_ry > 0 && std::abs(y / inner_ry) < 1)) {
            append_run(list, -d, d, row);
            continue;
        }
        const double v = y / inner_ry;
        const int32_t e = sat_round_i32(inner_rx * std::sqrt(1 - v * v));
        if (e < 1) {
            append_run(list, -d, d, row);
        } else if (d > e) {
            append_run(list, -d, -e, row);
            append_run(list, e, d, row);
        }
    }
    return insert_bounded(ring_span_cache, RING_CACHE_LIMIT, key, std::move(list));
}

void FxDraw::draw_spans(const RID &p_ci, const SpanList &p_spans, const Vector2 &p_c, const Color &p_col) {
    if (p_spans.empty()) return;
    const Vector2 origin = p_c.round();
    point_scratch.resize(int64_t(p_spans.size()));
    Vector2 *out = packed_write(point_scratch);
    for (size_t i = 0; i < p_spans.size(); i++) out[i] = p_spans[i] + origin;
    if (color_scratch.size() != 1) color_scratch.resize(1);
    color_scratch.set(0, p_col);
    DrawRoute(p_ci).multiline(point_scratch, color_scratch, 1.0f);
}

void FxDraw::px_line_rid(const RID &p_ci, int32_t p_w, const Vector2 &p_a, const Vector2 &p_b,
                         const Color &p_col) {
    line_scratch.clear();
    walk_pixel_line(p_a, p_b, p_w, [this](const Vector2 &p_from, const Vector2 &p_to) {
        line_scratch.push_back(p_from);
        line_scratch.push_back(p_to);
    });
    // The runs are already absolute: offsetting by the origin leaves them as they are.
    draw_spans(p_ci, line_scratch, Vector2(), p_col);
}

void FxDraw::draw_disc_layer(const RID &p_ci, const Vector2 &p_c, double p_rx, double p_ry,
                             const Color &p_col) {
    if (!(p_rx < MAX_RADIUS && p_ry < MAX_RADIUS)) return;
    draw_spans(p_ci, disc_spans(radius_px(p_rx), radius_px(p_ry)), p_c, p_col);
}

// ---- Script methods ------------------------------------------------------------------------------------

// A ribbon of varying width along a polyline: opaque along its centre line, edges at `hard` times the
// centre alpha. Three vertices per point (left edge, centre, right edge), four triangles per segment.
bool FxDraw::ribbon_into(const PackedVector2Array &p_pts, const PackedFloat32Array &p_wd,
                         const PackedFloat32Array &p_al, int64_t p_n, const Color &p_col, double p_hard,
                         bool p_closed, double p_min_half, PackedInt32Array &r_idx, PackedVector2Array &r_pts,
                         PackedColorArray &r_cols) {
    if (p_n < 2 || p_pts.size() < p_n || p_wd.size() < p_n || p_al.size() < p_n) return false;
    const Vector2 *pts = packed_read(p_pts);
    const float *wd = packed_read(p_wd);
    const float *al = packed_read(p_al);
    const int64_t n = p_n;

    if (r_pts.size() != n * 3) r_pts.resize(n * 3);
    if (r_cols.size() != n * 3) r_cols.resize(n * 3);
    Vector2 *v = packed_write(r_pts);
    Color *c = packed_write(r_cols);
    for (int64_t i = 0; i < n; i++) {
        Vector2 tangent;
        if (p_closed) {
            tangent = pts[(i + 1) % n] - pts[(i + n - 1) % n];
        } else {
            tangent = pts[std::min(i + 1, n - 1)] - pts[std::max<int64_t>(i - 1, 0)];
        }
        // Widths at or below 0.01 are not raised to min_half.
        const double width = wd[i];
        const double half = width > 0.01 ? std::max(width, p_min_half) : std::max(width, 0.0);
        const Vector2 normal = Vector2(-tangent.y, tangent.x).normalized();
        const Vector2 p = pts[i];
        v[3 * i] = p + normal * float(half);
        v[3 * i + 1] = p;
        v[3 * i + 2] = p - normal * float(half);
        const Color edge = with_alpha(p_col, double(al[i]) * p_col.a * p_hard);
        c[3 * i] = edge;
        c[3 * i + 1] = with_alpha(p_col, double(p_col.a) * al[i]);
        c[3 * i + 2] = edge;
    }

    const int64_t segments = p_closed ? n : n - 1;
    if (r_idx.size() != segments * 12) r_idx.resize(segments * 12);
    int32_t *idx = packed_write(r_idx);
    for (int64_t s = 0; s < segments; s++) {
        const int32_t a = int32_t(3 * s);
        const int32_t b = int32_t(3 * ((s + 1) % n));
        const int32_t quad[12] = {a, a + 1, b + 1, a, b + 1, b, a + 1, a + 2, b + 2, a + 1, b + 2, b + 1};
        std::memcpy(idx + s * 12, quad, sizeof(quad));
    }
    return true;
}

Array FxDraw::ribbon_mesh(const PackedVector2Array &p_pts, const PackedFloat32Array &p_wd, const Color &p_col,
                          const PackedFloat32Array &p_al, double p_hard, bool p_closed,
                          double p_min_half) const {
    PackedInt32Array indices;
    PackedVector2Array vertices;
    PackedColorArray colors;
    if (!ribbon_into(p_pts, p_wd, p_al, p_pts.size(), p_col, p_hard, p_closed, p_min_half, indices, vertices,
                     colors)) {
        return Array();
    }
    Array mesh;
    mesh.push_back(indices);
    mesh.push_back(vertices);
    mesh.push_back(colors);
    return mesh;
}

void FxDraw::px_line(Object *p_ci, const Vector2 &p_a, const Vector2 &p_b, const Color &p_col, int32_t p_w) {
    px_line_rid(canvas_target(p_ci), p_w, p_a, p_b, p_col);
}

PackedVector2Array FxDraw::px_line_segs(const Vector2 &p_a, const Vector2 &p_b, int32_t p_w) const {
    PackedVector2Array segs;
    walk_pixel_line(p_a, p_b, p_w, [&segs](const Vector2 &p_from, const Vector2 &p_to) {
        segs.push_back(p_from);
        segs.push_back(p_to);
    });
    return segs;
}

// th is the thickness in pixels measured horizontally; vertically it scales with ry / rx.
void FxDraw::px_ring(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col,
                     double p_th) {
    if (!(p_rx < MAX_RADIUS && p_ry < MAX_RADIUS)) return;
    const int32_t th = std::clamp(sat_round_i32(p_th), RING_MIN_THICKNESS, RING_MAX_THICKNESS);
    const SpanList &spans = ring_spans(radius_px(p_rx), radius_px(p_ry), th);
    draw_spans(canvas_target(p_ci), spans, p_c, p_col);
}

void FxDraw::px_disc(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col) {
    draw_disc_layer(canvas_target(p_ci), p_c, p_rx, p_ry, p_col);
}

// A soft glow as a stack of filled ellipses, largest and faintest first; the middle receives all of them.
void FxDraw::px_glow(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col) {
    struct GlowLayer {
        double radius;
        double alpha;
    };
    static constexpr GlowLayer layers[] = {{1.0, 0.1}, {0.8, 0.2}, {0.55, 0.32}, {0.28, 0.38}};
    constexpr double small_below = 1.5;
    constexpr double core_from = 3;

    const RID target = canvas_target(p_ci);
    const double a = p_col.a;
    if (p_rx < small_below) {
        if (p_ry + 0.5 < MAX_RADIUS) {
            draw_spans(target, disc_spans(radius_px(p_rx + 0.5), radius_px(p_ry + 0.5)), p_c,
                       with_alpha(p_col, a * 0.8));
        }
        return;
    }
    // The innermost layer only for glows wide enough to show it.
    const int32_t count = p_rx >= core_from ? 4 : 3;
    for (int32_t i = 0; i < count; i++) {
        const GlowLayer &layer = layers[i];
        draw_disc_layer(target, p_c, layer.radius * p_rx, layer.radius * p_ry,
                        with_alpha(p_col, a * layer.alpha));
    }
}

// The alpha sets the pixel density in steps of 0.6 / 16; every drawn pixel has alpha 0.6.
void FxDraw::px_stipple(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col) {
    const int32_t level = sat_round_i32(p_col.a / STIPPLE_ALPHA * STIPPLE_LEVELS);
    if (level <= 0) return;
    const RID target = canvas_target(p_ci);
    const int32_t rxi = sat_round_i32(p_rx);
    const int32_t ryi = radius_px(p_ry);
    if (rxi > STIPPLE_SOLID_ABOVE) {
        if (p_rx < MAX_RADIUS && p_ry < MAX_RADIUS) draw_spans(target, disc_spans(rxi, ryi), p_c, p_col);
        return;
    }
    // rx is small here but ry is not: bound it like every other radius, so that a huge ry neither builds a
    // huge list nor collides with other keys.
    if (!(p_ry < MAX_RADIUS)) return;
    const SpanList &spans = stipple_spans(std::max(1, rxi), ryi, std::min(level, STIPPLE_LEVELS));
    draw_spans(target, spans, p_c, with_alpha(p_col, STIPPLE_ALPHA));
}

} // namespace oskel
