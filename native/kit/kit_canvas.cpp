#include "kit/kit_canvas.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_draw.hpp"

#include <godot_cpp/classes/rendering_server.hpp>

namespace oskel {

using namespace godot;

DrawRoute kit_route(Object *p_ci) {
    return DrawRoute(RenderingServer::get_singleton(), FxDraw::canvas_target(p_ci));
}

namespace {

struct MoverNames {
    Variant m = String("m");
    StringName data = StringName("data");
};

} // namespace

const Object *kit_mover_list(const Dictionary &p_dd, const Variant &p_list, Variant &r_mover, Array &r_list) {
    const MoverNames &n = engine_names<MoverNames>();
    r_mover = kit_get(p_dd, n.m);
    const Object *mover = r_mover.get_validated_object();
    r_list = Array();
    if (mover == nullptr) return nullptr;
    const Dictionary data = mover->get(n.data);
    r_list = kit_get(data, p_list, Array());
    return mover;
}

namespace {

// Half widths below this are kept (a hairline stays a hairline); wider ones are raised to at least it, so
// that a thin stroke still covers a pixel.
constexpr double RIBBON_MIN_HALF = 0.8;

template <typename T>
bool all_finite(const T *p_values, int64_t p_count) {
    for (int64_t i = 0; i < p_count; i++) {
        if (!kit_finite(p_values[i])) return false;
    }
    return true;
}

} // namespace

void KitDraw::ribbon(Object *p_ci, const PackedVector2Array &p_pts, const PackedFloat32Array &p_wd,
                     const PackedFloat32Array &p_al, const Color &p_col, double p_hard) {
    const int64_t n = p_pts.size();
    if (fx == nullptr || n < 2 || p_wd.size() < n || p_al.size() < n) return;
    if (!kit_finite(p_col) || !kit_finite(p_hard) || !all_finite(packed_read(p_pts), n) ||
        !all_finite(packed_read(p_wd), n) || !all_finite(packed_read(p_al), n)) {
        return;
    }
    FxDraw::ribbon_into(p_pts, p_wd, p_al, n, p_col, p_hard, false, RIBBON_MIN_HALF, mesh_idx, mesh_pts,
                        mesh_cols);
    // An empty Callable would print an engine error on every stroke and draw the same nothing.
    if (!tri.is_valid()) return;
    // Sized once: the one Array a stroke costs.
    Array mesh;
    mesh.resize(3);
    mesh[0] = mesh_idx;
    mesh[1] = mesh_pts;
    mesh[2] = mesh_cols;
    tri.call(Variant(p_ci), mesh);
}

} // namespace oskel
