#include "kit/canvas.hpp"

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

void set_count_only(bool p_enable) {
    sd::set_count_only(p_enable);
}
int64_t command_count() {
    return sd::command_count();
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
