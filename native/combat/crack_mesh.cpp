// The meshes of ground cracks: each polyline of a crack becomes a few layer strips (a wide faint glow, a
// brighter body and a white-hot core while hot; a dark seam in a wider faint shadow as a scar), tapering
// along the crack and shaded darker toward its end.

#include "combat/sim_zones.hpp"

#include "core/saturate.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The width factor of the main polyline and of each branch.
constexpr double MAIN_WIDTH = 1.0;
constexpr double BRANCH_WIDTH = 0.6;
// The crack's tip while it grows.
constexpr double TIP_WIDTH = 0.3;
// A crack counts as grown once its growth front is this far past its length.
constexpr double GROWN_MARGIN = 30;

struct Layer {
    double scale;
    bool white;   // hot layers: the white-hot colour instead of the core colour
    Color fixed;  // cold layers' own colour (alpha unused)
    double alpha; // times k
    double edge;
};

constexpr int HOT_LAYERS = 3;
constexpr int COLD_LAYERS = 2;
const Layer HOT[HOT_LAYERS] = {
    {3.2, false, Color(), 0.35, 0.0},
    {1.3, false, Color(), 0.9, 0.2},
    {0.45, true, Color(), 1.0, 0.4},
};
const Layer COLD[COLD_LAYERS] = {
    {1.1, false, Color(0.03f, 0.02f, 0.03f), 0.85, 0.6},
    {2.4, false, Color(0.08f, 0.05f, 0.05f), 0.35, 0.0},
};

// k in 0..1; NaN reads as 0.
double unit_clamp(double p_k) {
    return p_k > 0 ? (p_k < 1 ? p_k : 1) : 0;
}

} // namespace

StripPoint *SimZones::strip_storage(size_t p_count) {
    if (p_count <= FIXED_STRIP_POINTS) return strip_fixed.data();
    if (strip_heap.size() < p_count) strip_heap.resize(p_count);
    return strip_heap.data();
}

SimZones::MeshSource SimZones::crack_mesh_cached(CrackRecord &r_rec, double p_t, bool p_hot,
                                                 std::vector<Vector2> &r_points,
                                                 std::vector<Color> &r_colors) {
    r_rec.last_use = run_frame;
    // An age that is no number shows neither layer set; a crack that cools in no time never glows.
    if (!std::isfinite(p_t)) return MeshSource::NONE;
    double k;
    if (p_hot) {
        if (!(r_rec.cool > 0)) return MeshSource::NONE;
        k = 1 - p_t / r_rec.cool;
        if (!(k > 0)) return MeshSource::NONE;
        k = std::min(k, 1.0);
    } else {
        k = unit_clamp(1 - (p_t - r_rec.cool) / std::max(r_rec.life - r_rec.cool, 0.01));
    }
    const double c = r_rec.speed * p_t;
    if (!(c >= r_rec.len + GROWN_MARGIN)) {
        color_crack(r_rec, false, p_hot, c, k, r_points, r_colors);
        return MeshSource::BUILT;
    }
    // Grown: cached per step of k, 8 steps over the fade and 16 over the cooling.
    const double steps = p_hot ? 16 : 8;
    const double key = double(sat_ceil_i32(steps * k)) / steps;
    double &cached_key = p_hot ? r_rec.hot_key : r_rec.cold_key;
    if (key != cached_key) {
        cached_key = key;
        std::vector<Vector2> &points = p_hot ? r_rec.hot_points : r_rec.cold_points;
        std::vector<Color> &colors = p_hot ? r_rec.hot_colors : r_rec.cold_colors;
        points.clear();
        colors.clear();
        color_crack(r_rec, true, p_hot, c, key, points, colors);
    }
    return MeshSource::CACHED;
}

void SimZones::color_crack(const CrackRecord &p_rec, bool p_full, bool p_hot, double p_c, double p_k,
                           std::vector<Vector2> &r_points, std::vector<Color> &r_colors) {
    const double r = p_rec.col.r, g = p_rec.col.g, b = p_rec.col.b;
    const double f = 1 - p_k;
    // The hot colour at full heat, dull red when cold; near white at full heat, the hot colour when cold.
    const Color core(float(r + (0.7 - r) * f), float(g + (0.08 - g) * f), float(b + (0.04 - b) * f));
    const Color white(float(1 + (r - 1) * f), float(0.95 + (g - 0.95) * f), float(0.8 + (b - 0.8) * f));
    const Layer *layers = p_hot ? HOT : COLD;
    const int layer_count = p_hot ? HOT_LAYERS : COLD_LAYERS;

    const auto polyline = [&](const PackedVector2Array &p_pts, const PackedFloat32Array &p_dist, double p_m) {
        const int64_t n = p_pts.size();
        if (n == 0 || p_dist.size() < n) return;
        const Vector2 *pts = p_pts.ptr();
        const float *dist = p_dist.ptr();
        const double length = std::max(double(dist[p_dist.size() - 1]), 1.0);
        // The tip takes the place of the first point past the front, so a strip has at most n points.
        StripPoint *strip = strip_storage(size_t(n));
        size_t count = 0;
        for (int64_t j = 0; j < n; ++j) {
            const double d = dist[j];
            if (!p_full && d > p_c) {
                if (j > 0) {
                    const double d0 = dist[j - 1];
                    const double frac = std::clamp((p_c - d0) / std::max(d - d0, 0.01), 0.0, 1.0);
                    strip[count++] = {pts[j - 1] + (pts[j] - pts[j - 1]) * float(frac), TIP_WIDTH, 1.0};
                }
                break;
            }
            const double u = p_rec.len > 1 ? d / p_rec.len : d;
            const double w = (1 - 0.65 * u) * p_m * p_rec.width * (0.4 * std::sin(2.1 * double(j)) + 0.8);
            strip[count++] = {pts[j], w, 1 - 0.4 * d / length};
        }
        if (count < 2) return;
        for (int i = 0; i < layer_count; ++i) {
            const Layer &layer = layers[i];
            Color col = p_hot ? (layer.white ? white : core) : layer.fixed;
            col.a = float(layer.alpha * p_k);
            polyline_strip(strip, count, layer.scale, col, layer.edge, r_points, r_colors);
        }
    };

    polyline(p_rec.pts, p_rec.dist, MAIN_WIDTH);
    for (int64_t i = 0; i < p_rec.branches.size(); ++i) {
        // An element that is not an Array of at least points and distances is skipped.
        const Variant element = p_rec.branches[i];
        if (element.get_type() != Variant::ARRAY) continue;
        const Array branch = element;
        if (branch.size() < 2) continue;
        polyline(PackedVector2Array(branch[0]), PackedFloat32Array(branch[1]), BRANCH_WIDTH);
    }
}

void SimZones::polyline_strip(const StripPoint *p_points, size_t p_count, double p_scale, const Color &p_col,
                              double p_edge, std::vector<Vector2> &r_points, std::vector<Color> &r_colors) {
    struct Section {
        Vector2 left, centre, right;
        Color middle, side;
    };
    const auto section = [&](size_t p_i) {
        const Vector2 tangent = p_i == 0             ? p_points[1].p - p_points[0].p
                                : p_i + 1 == p_count ? p_points[p_i].p - p_points[p_i - 1].p
                                                     : p_points[p_i + 1].p - p_points[p_i - 1].p;
        const Vector2 normal = Vector2(-tangent.y, tangent.x).normalized();
        float h = float(p_points[p_i].w * p_scale);
        if (h > 0.01f && h < 0.8f) h = 0.8f;
        if (h < 0) h = 0;
        const StripPoint &q = p_points[p_i];
        const double a = double(p_col.a) * q.s;
        return Section{q.p + normal * h, q.p, q.p - normal * h, Color(p_col.r, p_col.g, p_col.b, float(a)),
                       Color(p_col.r, p_col.g, p_col.b, float(a * p_edge))};
    };
    Section a = section(0);
    for (size_t i = 0; i + 1 < p_count; ++i) {
        const Section b = section(i + 1);
        const Vector2 points[12] = {a.left,   a.centre, b.centre, a.left,   b.centre, b.left,
                                    a.centre, a.right,  b.right,  a.centre, b.right,  b.centre};
        const Color colors[12] = {a.side,   a.middle, b.middle, a.side,   b.middle, b.side,
                                  a.middle, a.side,   b.side,   a.middle, b.side,   b.middle};
        r_points.insert(r_points.end(), std::begin(points), std::end(points));
        r_colors.insert(r_colors.end(), std::begin(colors), std::end(colors));
        a = b;
    }
}

} // namespace oskel
