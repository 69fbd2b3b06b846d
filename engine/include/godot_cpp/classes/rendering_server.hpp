/*
 * Declares the calls that build 2D drawings out of server objects named by RID, and the enums they
 * take. A caller creates a canvas item, mesh or multimesh, fills it through calls that take its
 * RID first, and gives it back through free_rid. Meshes reach the canvas in steps: arrays become a
 * surface, multimesh_set_mesh ties the mesh to a multimesh, and canvas_item_add_multimesh draws
 * it. The lines after the namespace let the enums travel through Variants as integers.
 */
#pragma once

// The rendering server as the library drives it: canvas items and their draw commands, meshes and
// multimeshes. The stand-in keeps every command per canvas item, in order, with its arguments by value, and
// refuses (with an engine error, drawing nothing) the inputs the engine refuses.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {

class RenderingServer : public Object {
    GDEXTENSION_CLASS(RenderingServer, Object)

public:
    // Positions in the p_arrays given to mesh_add_surface_from_arrays. That Array has ARRAY_MAX =
    // 13 entries; a surface with only points and colours fills entries 0 and 3 and leaves the
    // others null.
    enum ArrayType {
        ARRAY_VERTEX = 0,
        ARRAY_NORMAL = 1,
        ARRAY_TANGENT = 2,
        ARRAY_COLOR = 3,
        ARRAY_TEX_UV = 4,
        ARRAY_TEX_UV2 = 5,
        ARRAY_CUSTOM0 = 6,
        ARRAY_CUSTOM1 = 7,
        ARRAY_CUSTOM2 = 8,
        ARRAY_CUSTOM3 = 9,
        ARRAY_BONES = 10,
        ARRAY_WEIGHTS = 11,
        ARRAY_INDEX = 12,
        ARRAY_MAX = 13,
    };

    // An ARRAY_FORMAT value is 1 shifted left by its ArrayType: colour is 1 << 3 = 8 and the index
    // 1 << 12 = 4096. The flag 33554432 is 1 << 25, clear of the 13 array bits. The underlying
    // type is the uint64_t that p_compress_format takes.
    enum ArrayFormat : uint64_t {
        ARRAY_FORMAT_VERTEX = 1,
        ARRAY_FORMAT_NORMAL = 2,
        ARRAY_FORMAT_TANGENT = 4,
        ARRAY_FORMAT_COLOR = 8,
        ARRAY_FORMAT_TEX_UV = 16,
        ARRAY_FORMAT_TEX_UV2 = 32,
        ARRAY_FORMAT_INDEX = 4096,
        ARRAY_FLAG_USE_2D_VERTICES = 33554432,
    };

    // PRIMITIVE_MAX counts the kinds and is not one to draw. With 6 vertices and no index,
    // PRIMITIVE_TRIANGLES gives 2 triangles and PRIMITIVE_TRIANGLE_STRIP gives 4.
    enum PrimitiveType {
        PRIMITIVE_POINTS = 0,
        PRIMITIVE_LINES = 1,
        PRIMITIVE_LINE_STRIP = 2,
        PRIMITIVE_TRIANGLES = 3,
        PRIMITIVE_TRIANGLE_STRIP = 4,
        PRIMITIVE_MAX = 5,
    };

    enum MultimeshTransformFormat {
        MULTIMESH_TRANSFORM_2D = 0,
        MULTIMESH_TRANSFORM_3D = 1,
    };

    static RenderingServer *get_singleton();

    // Frees a canvas item, mesh, multimesh or texture. Freeing an unknown or already freed RID is an error;
    // the empty RID is ignored.
    void free_rid(const RID &p_rid);

    // Canvas items.
    RID canvas_item_create();
    // Drops the commands recorded so far but keeps the item and its RID, so a redraw starts here;
    // otherwise the new commands would follow the old.
    void canvas_item_clear(const RID &p_item);
    void canvas_item_add_line(const RID &p_item, const Vector2 &p_from, const Vector2 &p_to,
                              const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
    // Joins each point to the next: 4 points make 3 segments.
    void canvas_item_add_polyline(const RID &p_item, const PackedVector2Array &p_points,
                                  const PackedColorArray &p_colors, float p_width = -1.0,
                                  bool p_antialiased = false);
    // Takes the points in pairs: 4 points make 2 separate segments.
    void canvas_item_add_multiline(const RID &p_item, const PackedVector2Array &p_points,
                                   const PackedColorArray &p_colors, float p_width = -1.0,
                                   bool p_antialiased = false);
    void canvas_item_add_rect(const RID &p_item, const Rect2 &p_rect, const Color &p_color,
                              bool p_antialiased = false);
    void canvas_item_add_circle(const RID &p_item, const Vector2 &p_pos, float p_radius, const Color &p_color,
                                bool p_antialiased = false);
    void canvas_item_add_texture_rect(const RID &p_item, const Rect2 &p_rect, const RID &p_texture,
                                      bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1),
                                      bool p_transpose = false);
    void canvas_item_add_texture_rect_region(const RID &p_item, const Rect2 &p_rect, const RID &p_texture,
                                             const Rect2 &p_src_rect,
                                             const Color &p_modulate = Color(1, 1, 1, 1),
                                             bool p_transpose = false, bool p_clip_uv = true);
    // p_points is the outline in order, which the engine cuts into triangles itself;
    // canvas_item_add_triangle_array takes triangles already cut.
    void canvas_item_add_polygon(const RID &p_item, const PackedVector2Array &p_points,
                                 const PackedColorArray &p_colors,
                                 const PackedVector2Array &p_uvs = PackedVector2Array(),
                                 const RID &p_texture = RID());
    // Three indices into p_points make a triangle, so a quad of 4 points takes 6 indices, such as
    // 0, 1, 2, 0, 2, 3.
    void canvas_item_add_triangle_array(const RID &p_item, const PackedInt32Array &p_indices,
                                        const PackedVector2Array &p_points, const PackedColorArray &p_colors,
                                        const PackedVector2Array &p_uvs = PackedVector2Array(),
                                        const PackedInt32Array &p_bones = PackedInt32Array(),
                                        const PackedFloat32Array &p_weights = PackedFloat32Array(),
                                        const RID &p_texture = RID(), int32_t p_count = -1);
    // p_mesh takes the RID of the multimesh, not of the mesh its instances share.
    void canvas_item_add_multimesh(const RID &p_item, const RID &p_mesh, const RID &p_texture = RID());
    // Recorded in order like a draw command: it applies to the commands added after it, not to
    // those before.
    void canvas_item_add_set_transform(const RID &p_item, const Transform2D &p_transform);

    // Meshes.
    RID mesh_create();
    void mesh_add_surface_from_arrays(const RID &p_mesh, PrimitiveType p_primitive, const Array &p_arrays,
                                      const Array &p_blend_shapes = Array(),
                                      const Dictionary &p_lods = Dictionary(),
                                      uint64_t p_compress_format = 0);
    int32_t mesh_get_surface_count(const RID &p_mesh) const;

    // Multimeshes: a buffer of instances (8 floats of 2D transform, then 4 of colour and 4 of custom data
    // when those are allocated), of which the first visible ones are drawn (-1: all).
    RID multimesh_create();
    // Fixes the length of the buffer, so it comes before multimesh_set_buffer: 10 instances in 2D
    // with colour and no custom data take 10 * (8 + 4) = 120 floats.
    void multimesh_allocate_data(const RID &p_multimesh, int32_t p_instances,
                                 MultimeshTransformFormat p_transform_format, bool p_color_format = false,
                                 bool p_custom_data_format = false, bool p_use_indirect = false);
    int32_t multimesh_get_instance_count(const RID &p_multimesh) const;
    void multimesh_set_mesh(const RID &p_multimesh, const RID &p_mesh);
    RID multimesh_get_mesh(const RID &p_multimesh) const;
    void multimesh_set_custom_aabb(const RID &p_multimesh, const AABB &p_aabb);
    AABB multimesh_get_custom_aabb(const RID &p_multimesh) const;
    // Changes how many instances are drawn without a new allocation, so one large buffer can serve
    // a varying number.
    void multimesh_set_visible_instances(const RID &p_multimesh, int32_t p_visible);
    int32_t multimesh_get_visible_instances(const RID &p_multimesh) const;
    void multimesh_set_buffer(const RID &p_multimesh, const PackedFloat32Array &p_buffer);
    PackedFloat32Array multimesh_get_buffer(const RID &p_multimesh) const;

protected:
    static void _bind_methods() {}
};

} // namespace godot

VARIANT_ENUM_CAST(RenderingServer::ArrayType);
// Combined flags also travel as one integer: vertex and colour together are 1 + 8 = 9.
VARIANT_BITFIELD_CAST(RenderingServer::ArrayFormat);
VARIANT_ENUM_CAST(RenderingServer::PrimitiveType);
VARIANT_ENUM_CAST(RenderingServer::MultimeshTransformFormat);
