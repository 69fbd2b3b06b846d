#include "kit/canvas.hpp"

#include <cmath>

namespace kit {

namespace sd = godot::standin;

const std::vector<CanvasCmd> &canvas_log(godot::RID p_ci) {
    return sd::canvas_log(p_ci);
}
void clear_canvas_log(godot::RID p_ci) {
    sd::clear_canvas_log(p_ci);
}
void clear_canvas_logs() {
    sd::clear_all_canvas_logs();
}

const std::vector<ServerCall> &server_calls() {
    return sd::server_calls();
}
void clear_server_calls() {
    sd::clear_server_calls();
}

godot::PackedFloat32Array multimesh_buffer(godot::RID p_multimesh) {
    return sd::multimesh_state(p_multimesh).buffer;
}
MultimeshInfo multimesh_info(godot::RID p_multimesh) {
    return sd::multimesh_state(p_multimesh);
}
std::vector<MeshSurface> mesh_surfaces(godot::RID p_mesh) {
    return sd::mesh_surfaces(p_mesh);
}
TexturePixels texture_pixels(godot::RID p_texture) {
    return sd::texture_pixels(p_texture);
}

std::vector<FlatQuad> flat_quads(godot::RID p_ci) {
    std::vector<FlatQuad> out;
    for (const CanvasCmd &cmd : canvas_log(p_ci)) {
        if (cmd.name == "canvas_item_add_rect") {
            out.push_back({cmd.args[0], cmd.args[1], 0});
            continue;
        }
        if (cmd.name != "canvas_item_add_multimesh") continue;
        // The multimesh is looked up now, not when the command was logged, so the quads show its
        // buffer as it stands at this call.
        const MultimeshInfo &mm = sd::multimesh_state(cmd.args[0]);
        // A negative visible count means that all instances are shown.
        const int64_t shown = mm.visible_instances < 0 ? mm.instance_count : mm.visible_instances;
        const float *f = mm.buffer.ptr();
        // The second test stops before a row the buffer does not hold in full: with a stride of 16
        // and 40 floats, rows 0 and 1 end at 16 and 32 and are read, while row 2 would end at 48.
        for (int64_t i = 0; i < shown && (i + 1) * mm.stride <= mm.buffer.size(); ++i) {
            // 2D transform rows (x axis, y axis, origin), then the colour, then the custom data whose x is
            // the dither level plus a quarter per row phase.
            const float *w = f + i * mm.stride;
            if (w[0] == 0 && w[5] == 0) continue;
            const godot::Color col =
                mm.use_colors ? godot::Color(w[8], w[9], w[10], w[11]) : godot::Color(1, 1, 1);
            // The transform takes 8 floats and the colour, when used, 4 more, so custom data
            // starts at 12 or at 8.
            const float *custom = mm.use_custom_data ? w + (mm.use_colors ? 12 : 8) : nullptr;
            // The floor drops the row phase and keeps the level: 2.75 gives 2.
            out.push_back(
                {godot::Rect2(w[3], w[7], w[0], w[5]), col, custom ? int32_t(std::floor(custom[0])) : 0});
        }
    }
    return out;
}

void set_count_only(bool p_enable) {
    sd::set_count_only(p_enable);
}
int64_t command_count() {
    return sd::command_count();
}
int64_t multimesh_uploads() {
    return sd::multimesh_upload_count();
}
int64_t multimesh_quads_drawn() {
    return sd::multimesh_quads_drawn();
}

std::vector<godot::RID> live_rids() {
    return sd::live_rids();
}
bool is_freed(godot::RID p_rid) {
    return sd::is_freed(p_rid);
}
const std::vector<RidMisuse> &rid_misuses() {
    return sd::rid_misuses();
}
void clear_rid_misuses() {
    sd::clear_rid_misuses();
}

} // namespace kit
