#pragma once

// What the rendering server recorded, for tests and the preview host: the commands of each canvas item,
// every server call in order, multimesh and mesh contents, texture pixels, and misused RIDs.

#include <standin/rendering.hpp>

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <cstdint>
#include <vector>

namespace kit {

using CanvasCmd = godot::standin::CanvasCmd;
using ServerCall = godot::standin::ServerCall;
using RidMisuse = godot::standin::RidMisuse;
using MultimeshInfo = godot::standin::MultimeshState;
using MeshSurface = godot::standin::MeshSurface;
using TexturePixels = godot::standin::TexturePixels;

// The commands recorded for canvas item ci since its creation or last clear (the engine's canvas_item_clear
// empties it too). Commands sent to the empty RID are kept under it as well. An unknown or freed RID has an
// empty log.
const std::vector<CanvasCmd> &canvas_log(godot::RID p_ci);
void clear_canvas_log(godot::RID p_ci);
void clear_canvas_logs();

const std::vector<ServerCall> &server_calls();
void clear_server_calls();

// The buffer last set (or the zeroed one of the last allocation); empty for an unknown multimesh.
godot::PackedFloat32Array multimesh_buffer(godot::RID p_multimesh);
MultimeshInfo multimesh_info(godot::RID p_multimesh);
std::vector<MeshSurface> mesh_surfaces(godot::RID p_mesh);
TexturePixels texture_pixels(godot::RID p_texture);

// An untextured quad as the canvas material draws it: its rectangle, colour and dither level (0 solid).
struct FlatQuad {
    godot::Rect2 rect;
    godot::Color color;
    int32_t level = 0;
};

// The flat quads canvas item ci drew, in drawing order: the instances of its multimesh commands (up to
// each multimesh's visible count, skipping the zero-scaled surplus ones) and its plain rect commands.
std::vector<FlatQuad> flat_quads(godot::RID p_ci);

// Benchmarks: no logs are kept, commands are only counted.
void set_count_only(bool p_enable);
int64_t command_count();
// Counted in count-only mode too: multimesh buffer uploads, and the instances the multimesh commands drew.
int64_t multimesh_uploads();
int64_t multimesh_quads_drawn();

std::vector<godot::RID> live_rids();
bool is_freed(godot::RID p_rid);
// Calls that named a freed, unknown or wrong-kind RID (each also raised an engine error).
const std::vector<RidMisuse> &rid_misuses();
void clear_rid_misuses();

} // namespace kit
