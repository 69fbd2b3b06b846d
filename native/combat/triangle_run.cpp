// The triangle run: every ground crack and script triangle of a frame, drawn with one triangle-array command.

#include "combat/sim_zones.hpp"

#include "core/packed_access.hpp"
#include "draw/draw_route.hpp"

#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

void SimZones::run_begin() {
    run_points.clear();
    run_colors.clear();
    ++run_frame;
    if (run_frame % STALE_RUNS == 0) collect_stale();
}

void SimZones::run_add(const Array &p_m) {
    const int64_t size = p_m.size();
    if (size != 2 && size != 3) return;
    const PackedVector2Array points = p_m[size - 2];
    const PackedColorArray colors = p_m[size - 1];
    const int64_t n = std::min(points.size(), colors.size());
    if (n == 0) return;
    const Vector2 *pts = points.ptr();
    const Color *cols = colors.ptr();
    if (size == 2) {
        run_points.insert(run_points.end(), pts, pts + n);
        run_colors.insert(run_colors.end(), cols, cols + n);
        return;
    }
    // An indexed mesh unrolled into the run's unindexed form; indices outside the vertices are skipped.
    const PackedInt32Array indices = p_m[0];
    const int32_t *index = packed_read(indices);
    for (int64_t i = 0; i < indices.size(); ++i) {
        if (index[i] < 0 || index[i] >= n) continue;
        run_points.push_back(pts[index[i]]);
        run_colors.push_back(cols[index[i]]);
    }
}

void SimZones::run_flush(const RID &p_ci) {
    if (run_points.empty()) return;
    const PackedVector2Array points = packed_copy<PackedVector2Array>(run_points);
    const PackedColorArray colors = packed_copy<PackedColorArray>(run_colors);
    run_points.clear();
    run_colors.clear();
    // An incomplete last triangle is handed on as it is: the engine draws the whole triangles.
    DrawRoute(p_ci).triangles(PackedInt32Array(), points, colors);
}

Array SimZones::run_peek() const {
    Array out;
    out.push_back(packed_copy<PackedVector2Array>(run_points));
    out.push_back(packed_copy<PackedColorArray>(run_colors));
    return out;
}

} // namespace oskel
