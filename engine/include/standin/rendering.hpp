#pragma once

// Stand-in only (the kit and tests; never the library): what the rendering server keeps, for reading.

#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace godot::standin {

// One canvas-item command: the server method's name and its arguments after the canvas item, in the
// method's order, defaults included.
struct CanvasCmd {
    std::string name;
    std::vector<Variant> args;
};

// Every server call in order (canvas commands, creations, frees, multimesh and mesh calls), with its target
// RID (the created one for the *_create calls).
struct ServerCall {
    std::string name;
    RID rid;
};

// A call that named a freed or never-created RID, or an RID of another kind.
struct RidMisuse {
    std::string call;
    RID rid;
    bool freed = false;
};

struct MultimeshState {
    bool exists = false;
    int32_t instance_count = 0;
    int32_t transform_format = 0;
    bool use_colors = false;
    bool use_custom_data = false;
    bool use_indirect = false;
    // Floats per instance.
    int32_t stride = 0;
    RID mesh;
    int32_t visible_instances = -1;
    bool has_custom_aabb = false;
    AABB custom_aabb;
    PackedFloat32Array buffer;
    int64_t allocations = 0;
    int64_t buffer_sets = 0;
};

struct MeshSurface {
    int32_t primitive = 0;
    Array arrays;
};

struct TexturePixels {
    int32_t width = 0;
    int32_t height = 0;
    // width * height RGBA8 pixels, or null for a texture without pixels; valid while the texture lives.
    const uint8_t *rgba = nullptr;
};

const std::vector<CanvasCmd> &canvas_log(RID p_item);
void clear_canvas_log(RID p_item);
void clear_all_canvas_logs();

const std::vector<ServerCall> &server_calls();
void clear_server_calls();

// Benchmarks: keep no logs, only count canvas commands.
void set_count_only(bool p_enable);
bool is_count_only();
// Canvas commands accepted since start (in either mode).
int64_t command_count();
// Every multimesh_set_buffer call, and the instances every canvas_item_add_multimesh drew.
int64_t multimesh_upload_count();
int64_t multimesh_quads_drawn();

MultimeshState multimesh_state(RID p_multimesh);
std::vector<MeshSurface> mesh_surfaces(RID p_mesh);
TexturePixels texture_pixels(RID p_texture);
RID texture_create(int32_t p_width, int32_t p_height, std::vector<uint8_t> p_rgba);

// Server objects alive now, in creation order.
std::vector<RID> live_rids();
bool is_freed(RID p_rid);
const std::vector<RidMisuse> &rid_misuses();
void clear_rid_misuses();

// The engine clocks as the host or a test sets them.
void set_process_frames(uint64_t p_frames);
void set_ticks_usec(uint64_t p_usec);

} // namespace godot::standin
