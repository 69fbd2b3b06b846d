/*
 * Acts as a rendering server that draws nothing: it hands out ids, checks calls as the engine
 * would and records them for inspection. A drawing command passes the check of its target, then of
 * the resources it names, then of its arguments, and reaches record() last, so a refused one
 * leaves an error but no log entry. The state sits in one Server object, where the kinds table
 * says what an id may be used for and the maps hold the data for each kind. The functions in
 * namespace standin at the end read, clear and set that same state.
 */
#include <godot_cpp/classes/rendering_server.hpp>

#include "classes/triangulate.hpp"
#include "servers/clock_state.hpp"

#include <standin/rendering.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace godot {

namespace {

// UNKNOWN stands for slot 0 and for ids that were never handed out. FREED is final, since an id is
// not given out again.
enum class Kind : uint8_t { UNKNOWN, CANVAS_ITEM, MESH, MULTIMESH, TEXTURE, FREED };

// Supplies the parameter name for error messages; UNKNOWN and FREED share the neutral "rid".
const char *kind_param(Kind p_kind) {
    switch (p_kind) {
    case Kind::CANVAS_ITEM:
        return "canvas_item";
    case Kind::MESH:
        return "mesh";
    case Kind::MULTIMESH:
        return "multimesh";
    case Kind::TEXTURE:
        return "texture";
    default:
        return "rid";
    }
}

struct Texture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Everything the server keeps. Ids count up from 1 across all kinds and are never reused, so the kind of
// every id ever handed out (or freed) is one vector lookup.
struct Server {
    // Indexed by id. The entry for slot 0 is there from the start, so the first id created is 1.
    std::vector<Kind> kinds{Kind::UNKNOWN};
    std::unordered_map<uint64_t, std::vector<standin::CanvasCmd>> logs;
    std::unordered_map<uint64_t, standin::MultimeshState> multimeshes;
    std::unordered_map<uint64_t, std::vector<standin::MeshSurface>> meshes;
    std::unordered_map<uint64_t, Texture> textures;
    std::vector<standin::ServerCall> calls;
    std::vector<standin::RidMisuse> misuses;
    // While set, the call list and the canvas logs stop growing, but the counters below go on, so
    // long runs can be measured without using up memory.
    bool count_only = false;
    int64_t commands = 0;
    int64_t multimesh_uploads = 0;
    // Sum of the instances drawn by the multimesh commands, added up when each command is issued.
    int64_t multimesh_quads = 0;
    uint64_t process_frames = 0;
    uint64_t ticks_usec = 0;
    // Kept between calls so that checking a polygon does not allocate a new list each time.
    std::vector<int32_t> scratch_triangles;
};

// Never destroyed: canvas items and textures may be freed by static destructors at exit.
Server &server() {
    static Server *s = new Server;
    return *s;
}

uint64_t id_of(const RID &p_rid) {
    return uint64_t(p_rid.get_id());
}

Kind kind_of(uint64_t p_id) {
    const Server &s = server();
    // An id beyond the end of the table was never handed out; without the bounds test it would
    // read past the vector.
    return p_id < s.kinds.size() ? s.kinds[p_id] : Kind::UNKNOWN;
}

RID create(const char *p_call, Kind p_kind) {
    Server &s = server();
    // The new id is the index of the slot pushed next: with 3 entries in the table, the new object
    // gets id 3 and its kind lands in slot 3.
    const uint64_t id = s.kinds.size();
    s.kinds.push_back(p_kind);
    const RID rid = make_standin_rid(id);
    if (!s.count_only) s.calls.push_back({p_call, rid});
    return rid;
}

void note_call(const char *p_call, const RID &p_rid) {
    Server &s = server();
    if (!s.count_only) s.calls.push_back({p_call, p_rid});
}

// The engine reports a server call on an RID it does not own as a null parameter and does nothing; the
// stand-in also remembers the misuse, marking a use after free.
bool refuse(const char *p_call, const RID &p_rid, Kind p_expected) {
    const Kind kind = kind_of(id_of(p_rid));
    const bool freed = kind == Kind::FREED;
    std::string message = std::string("Parameter \"") + kind_param(p_expected) + "\" is null.";
    const std::string rid = std::string(p_call) + ": RID " + std::to_string(id_of(p_rid));
    const std::string detail =
        freed ? rid + " was freed." : rid + " is not a " + kind_param(p_expected) + ".";
    _err_print_error(p_call, __FILE__, __LINE__, message.c_str(), detail.c_str());
    server().misuses.push_back({p_call, p_rid, freed});
    // The result is false in every case, so that owns() and not_freed() can return this call
    // directly.
    return false;
}

// The kind has to match exactly: a mesh id given where a multimesh is expected is refused just
// like a freed or unknown one.
bool owns(const char *p_call, const RID &p_rid, Kind p_expected) {
    if (kind_of(id_of(p_rid)) == p_expected) return true;
    return refuse(p_call, p_rid, p_expected);
}

// Canvas commands may also go to the empty RID (the library draws there for a target that is not a canvas
// item); they are kept under it so that tests can see them.
bool canvas_target(const char *p_call, const RID &p_item) {
    if (!p_item.is_valid()) return true;
    return owns(p_call, p_item, Kind::CANVAS_ITEM);
}

// A texture or mesh named by a command is only resolved when drawing, but naming a freed one is a use
// after free.
bool not_freed(const char *p_call, const RID &p_rid, Kind p_expected) {
    // An id of another kind, or one that was never handed out, passes here; p_expected only words
    // the message.
    if (kind_of(id_of(p_rid)) != Kind::FREED) return true;
    return refuse(p_call, p_rid, p_expected);
}

// Reports a bad argument in the wording of the engine's condition macros. Unlike refuse(), it adds
// nothing to the misuse list, which is about RIDs alone.
void fail(const char *p_call, const char *p_condition) {
    _err_print_error(p_call, __FILE__, __LINE__,
                     (std::string("Condition \"") + p_condition + "\" is true.").c_str(), p_call);
}

// Last step of each drawing command. The arguments are stored as Variants in the order given, so a
// rect command logs its rect, its colour and its antialiasing flag, in that order.
template <typename... Args>
void record(const char *p_call, const RID &p_item, const Args &...p_args) {
    Server &s = server();
    // Counted before the count-only test, so the total is the same in both modes.
    s.commands++;
    if (s.count_only) return;
    s.calls.push_back({p_call, p_item});
    s.logs[id_of(p_item)].push_back(standin::CanvasCmd{p_call, std::vector<Variant>{Variant(p_args)...}});
}

// Gives null after reporting an RID that is not a live multimesh. The pointer stays valid until
// that multimesh is freed, because adding entries to an unordered_map does not move the existing
// ones.
standin::MultimeshState *multimesh(const char *p_call, const RID &p_rid) {
    if (!owns(p_call, p_rid, Kind::MULTIMESH)) return nullptr;
    return &server().multimeshes[id_of(p_rid)];
}

// 1 colour, or one per point (or none where the command allows it).
bool colours_fit(int64_t p_colours, int64_t p_points, bool p_none_allowed) {
    // For 4 points, 1 or 4 colours fit, and 0 as well where p_none_allowed is set; 2 or 3 do not.
    return p_colours == 1 || p_colours == p_points || (p_none_allowed && p_colours == 0);
}

} // namespace

RenderingServer *RenderingServer::get_singleton() {
    static RenderingServer *singleton = new RenderingServer;
    return singleton;
}

void RenderingServer::free_rid(const RID &p_rid) {
    // Freeing an empty RID does nothing and is not reported.
    if (!p_rid.is_valid()) return;
    Server &s = server();
    const uint64_t id = id_of(p_rid);
    const Kind kind = kind_of(id);
    if (kind == Kind::UNKNOWN || kind == Kind::FREED) {
        // Freeing twice ends here and is remembered as a misuse. Passing the kind itself makes the
        // message speak of a "rid", as no particular kind was expected.
        refuse("free_rid", p_rid, kind);
        return;
    }
    note_call("free_rid", p_rid);
    // Erasing a key that is not there does nothing, so the same four lines serve for each kind of
    // object.
    s.logs.erase(id);
    s.multimeshes.erase(id);
    s.meshes.erase(id);
    s.textures.erase(id);
    // The slot is marked and not removed: the ids after it keep their places, and later uses of
    // this one are recognised as use after free.
    s.kinds[id] = Kind::FREED;
}

RID RenderingServer::canvas_item_create() {
    const RID rid = create("canvas_item_create", Kind::CANVAS_ITEM);
    // Indexing creates the empty log, so the item has an entry before its first command.
    server().logs[id_of(rid)];
    return rid;
}

void RenderingServer::canvas_item_clear(const RID &p_item) {
    if (!canvas_target("canvas_item_clear", p_item)) return;
    note_call("canvas_item_clear", p_item);
    // Empties the log but keeps its entry. The total in commands is not reduced, as it counts
    // commands issued and not commands still held.
    server().logs[id_of(p_item)].clear();
}

void RenderingServer::canvas_item_add_line(const RID &p_item, const Vector2 &p_from, const Vector2 &p_to,
                                           const Color &p_color, float p_width, bool p_antialiased) {
    static const char *const CALL = "canvas_item_add_line";
    if (!canvas_target(CALL, p_item)) return;
    record(CALL, p_item, p_from, p_to, p_color, p_width, p_antialiased);
}

void RenderingServer::canvas_item_add_polyline(const RID &p_item, const PackedVector2Array &p_points,
                                               const PackedColorArray &p_colors, float p_width,
                                               bool p_antialiased) {
    static const char *const CALL = "canvas_item_add_polyline";
    if (!canvas_target(CALL, p_item)) return;
    // A line needs two ends, so 0 or 1 points are refused before the colours are looked at.
    if (p_points.size() < 2) {
        fail(CALL, "p_points.size() < 2");
        return;
    }
    if (!colours_fit(p_colors.size(), p_points.size(), true)) {
        fail(CALL, "p_colors.size() != 1 && p_colors.size() != p_points.size()");
        return;
    }
    record(CALL, p_item, p_points, p_colors, p_width, p_antialiased);
}

void RenderingServer::canvas_item_add_multiline(const RID &p_item, const PackedVector2Array &p_points,
                                                const PackedColorArray &p_colors, float p_width,
                                                bool p_antialiased) {
    static const char *const CALL = "canvas_item_add_multiline";
    if (!canvas_target(CALL, p_item)) return;
    // Each pair of points is a separate segment, so an odd count would leave one point without a
    // partner.
    if (p_points.size() < 2 || p_points.size() % 2 != 0) {
        fail(CALL, "p_points.size() < 2 || p_points.size() % 2 != 0");
        return;
    }
    // Colours go by segment, not by point: 6 points make 3 segments and take 1 or 3 colours. An
    // empty colour array is refused here, although the polyline accepts one.
    if (p_colors.size() != 1 && p_colors.size() * 2 != p_points.size()) {
        fail(CALL, "p_colors.size() != 1 && p_colors.size() * 2 != p_points.size()");
        return;
    }
    record(CALL, p_item, p_points, p_colors, p_width, p_antialiased);
}

void RenderingServer::canvas_item_add_rect(const RID &p_item, const Rect2 &p_rect, const Color &p_color,
                                           bool p_antialiased) {
    static const char *const CALL = "canvas_item_add_rect";
    if (!canvas_target(CALL, p_item)) return;
    record(CALL, p_item, p_rect, p_color, p_antialiased);
}

void RenderingServer::canvas_item_add_circle(const RID &p_item, const Vector2 &p_pos, float p_radius,
                                             const Color &p_color, bool p_antialiased) {
    static const char *const CALL = "canvas_item_add_circle";
    if (!canvas_target(CALL, p_item)) return;
    record(CALL, p_item, p_pos, p_radius, p_color, p_antialiased);
}

void RenderingServer::canvas_item_add_texture_rect(const RID &p_item, const Rect2 &p_rect,
                                                   const RID &p_texture, bool p_tile, const Color &p_modulate,
                                                   bool p_transpose) {
    static const char *const CALL = "canvas_item_add_texture_rect";
    // The item is checked first, and a refusal there skips the texture check, so one bad call
    // reports one error.
    if (!canvas_target(CALL, p_item) || !not_freed(CALL, p_texture, Kind::TEXTURE)) return;
    record(CALL, p_item, p_rect, p_texture, p_tile, p_modulate, p_transpose);
}

void RenderingServer::canvas_item_add_texture_rect_region(const RID &p_item, const Rect2 &p_rect,
                                                          const RID &p_texture, const Rect2 &p_src_rect,
                                                          const Color &p_modulate, bool p_transpose,
                                                          bool p_clip_uv) {
    static const char *const CALL = "canvas_item_add_texture_rect_region";
    if (!canvas_target(CALL, p_item) || !not_freed(CALL, p_texture, Kind::TEXTURE)) return;
    record(CALL, p_item, p_rect, p_texture, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

void RenderingServer::canvas_item_add_polygon(const RID &p_item, const PackedVector2Array &p_points,
                                              const PackedColorArray &p_colors,
                                              const PackedVector2Array &p_uvs, const RID &p_texture) {
    static const char *const CALL = "canvas_item_add_polygon";
    if (!canvas_target(CALL, p_item) || !not_freed(CALL, p_texture, Kind::TEXTURE)) return;
    const int64_t n = p_points.size();
    if (n < 3) {
        fail(CALL, "pointcount < 3");
        return;
    }
    if (!colours_fit(p_colors.size(), n, true)) {
        fail(CALL, "color_size != 0 && color_size != 1 && color_size != pointcount");
        return;
    }
    // Texture coordinates are optional, but if given there must be one for each point.
    if (p_uvs.size() != 0 && p_uvs.size() != n) {
        fail(CALL, "uv_size != 0 && (uv_size != pointcount)");
        return;
    }
    // The engine draws a polygon through its triangulation, and refuses one it cannot triangulate.
    std::vector<int32_t> &triangles = server().scratch_triangles;
    // The list is shared between calls, so the triangles of the previous polygon have to go before
    // the emptiness test below.
    triangles.clear();
    // The triangles serve only to decide whether the polygon is acceptable; the log receives the
    // original points. Success with no triangles counts as a failure too.
    if (!standin::triangulate(p_points._standin_data(), int32_t(n), triangles) || triangles.empty()) {
        _err_print_error(CALL, __FILE__, __LINE__, "Condition \"indices.is_empty()\" is true.",
                         "Invalid polygon data, triangulation failed.");
        return;
    }
    record(CALL, p_item, p_points, p_colors, p_uvs, p_texture);
}

void RenderingServer::canvas_item_add_triangle_array(
    const RID &p_item, const PackedInt32Array &p_indices, const PackedVector2Array &p_points,
    const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const PackedInt32Array &p_bones,
    const PackedFloat32Array &p_weights, const RID &p_texture, int32_t p_count) {
    static const char *const CALL = "canvas_item_add_triangle_array";
    if (!canvas_target(CALL, p_item) || !not_freed(CALL, p_texture, Kind::TEXTURE)) return;
    const int64_t n = p_points.size();
    if (n == 0) {
        fail(CALL, "vertex_count == 0");
        return;
    }
    if (!colours_fit(p_colors.size(), n, true)) {
        fail(CALL, "!p_colors.is_empty() && p_colors.size() != vertex_count && p_colors.size() != 1");
        return;
    }
    if (p_uvs.size() != 0 && p_uvs.size() != n) {
        fail(CALL, "!p_uvs.is_empty() && p_uvs.size() != vertex_count");
        return;
    }
    // Bones and weights come in fours: 3 vertices need 12 of each, or none at all.
    if (p_bones.size() != 0 && p_bones.size() != n * 4) {
        fail(CALL, "!p_bones.is_empty() && p_bones.size() != vertex_count * 4");
        return;
    }
    if (p_weights.size() != 0 && p_weights.size() != n * 4) {
        fail(CALL, "!p_weights.is_empty() && p_weights.size() != vertex_count * 4");
        return;
    }
    // Three indices make one triangle. An empty index array passes this test and the loop below.
    if (p_indices.size() % 3 != 0) {
        fail(CALL, "p_indices.size() % 3 != 0");
        return;
    }
    const int32_t *idx = p_indices._standin_data();
    // Each index must lie in 0 to n - 1. The first one outside ends the call, so a command with a
    // bad index is not recorded even in part.
    for (int64_t i = 0; i < p_indices.size(); i++) {
        if (idx[i] < 0 || idx[i] >= n) {
            _err_print_index_error(CALL, __FILE__, __LINE__, idx[i], n, "p_indices[i]", "vertex_count");
            return;
        }
    }
    record(CALL, p_item, p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, p_texture, p_count);
}

void RenderingServer::canvas_item_add_multimesh(const RID &p_item, const RID &p_mesh, const RID &p_texture) {
    static const char *const CALL = "canvas_item_add_multimesh";
    if (!canvas_target(CALL, p_item) || !not_freed(CALL, p_texture, Kind::TEXTURE)) return;
    // An empty multimesh RID is let through and still recorded; it merely adds nothing to the quad
    // count.
    if (p_mesh.is_valid() && !owns(CALL, p_mesh, Kind::MULTIMESH)) return;
    if (p_mesh.is_valid()) {
        const standin::MultimeshState &mm = server().multimeshes[id_of(p_mesh)];
        // A negative visible count means the whole multimesh: 10 instances with -1 add 10, with 3
        // they add 3. The numbers are read now, so later changes to the multimesh do not alter the
        // total.
        server().multimesh_quads += mm.visible_instances < 0 ? mm.instance_count : mm.visible_instances;
    }
    record(CALL, p_item, p_mesh, p_texture);
}

void RenderingServer::canvas_item_add_set_transform(const RID &p_item, const Transform2D &p_transform) {
    static const char *const CALL = "canvas_item_add_set_transform";
    if (!canvas_target(CALL, p_item)) return;
    record(CALL, p_item, p_transform);
}

RID RenderingServer::mesh_create() {
    const RID rid = create("mesh_create", Kind::MESH);
    // Creates the empty surface list that surfaces are added to.
    server().meshes[id_of(rid)];
    return rid;
}

void RenderingServer::mesh_add_surface_from_arrays(const RID &p_mesh, PrimitiveType p_primitive,
                                                   const Array &p_arrays, const Array &p_blend_shapes,
                                                   const Dictionary &p_lods, uint64_t p_compress_format) {
    static const char *const CALL = "mesh_add_surface_from_arrays";
    (void)p_blend_shapes;
    (void)p_lods;
    (void)p_compress_format;
    if (!owns(CALL, p_mesh, Kind::MESH)) return;
    if (p_primitive < PRIMITIVE_POINTS || p_primitive >= PRIMITIVE_MAX) {
        fail(CALL, "p_primitive < 0 || p_primitive >= RS::PRIMITIVE_MAX");
        return;
    }
    // The array must have a slot for each array type, used or not. This has to come before the
    // vertex slot is read by index.
    if (p_arrays.size() != ARRAY_MAX) {
        fail(CALL, "p_arrays.size() != RS::ARRAY_MAX");
        return;
    }
    const Variant::Type vertex_type = p_arrays[ARRAY_VERTEX].get_type();
    // Both 2D and 3D vertices are accepted. An unset slot holds nil and is refused here.
    if (vertex_type != Variant::PACKED_VECTOR2_ARRAY && vertex_type != Variant::PACKED_VECTOR3_ARRAY) {
        fail(CALL, "p_arrays[RS::ARRAY_VERTEX] is not a vertex array");
        return;
    }
    // Noted after the checks, so a refused surface does not show up in the call list.
    note_call(CALL, p_mesh);
    // The server keeps its own copy of the arrays.
    server().meshes[id_of(p_mesh)].push_back(
        standin::MeshSurface{int32_t(p_primitive), p_arrays.duplicate()});
}

// An RID that is not a live mesh is reported and gives 0, the same number as a mesh without
// surfaces.
int32_t RenderingServer::mesh_get_surface_count(const RID &p_mesh) const {
    if (!owns("mesh_get_surface_count", p_mesh, Kind::MESH)) return 0;
    return int32_t(server().meshes[id_of(p_mesh)].size());
}

RID RenderingServer::multimesh_create() {
    const RID rid = create("multimesh_create", Kind::MULTIMESH);
    // Sets a real multimesh apart from the default state that multimesh_state() returns for an id
    // it does not find.
    server().multimeshes[id_of(rid)].exists = true;
    return rid;
}

void RenderingServer::multimesh_allocate_data(const RID &p_multimesh, int32_t p_instances,
                                              MultimeshTransformFormat p_transform_format,
                                              bool p_color_format, bool p_custom_data_format,
                                              bool p_use_indirect) {
    static const char *const CALL = "multimesh_allocate_data";
    standin::MultimeshState *mm = multimesh(CALL, p_multimesh);
    if (mm == nullptr) return;
    if (p_instances < 0) {
        fail(CALL, "p_instances < 0");
        return;
    }
    note_call(CALL, p_multimesh);
    // Counts the calls, including those that turn out to change nothing. A stride of 0 means
    // nothing was allocated yet, so the first allocation does not take the early return below.
    mm->allocations++;
    // The engine keeps the data of an allocation that changes nothing.
    if (mm->stride != 0 && mm->instance_count == p_instances && mm->transform_format == p_transform_format &&
        mm->use_colors == p_color_format && mm->use_custom_data == p_custom_data_format) {
        return;
    }
    mm->instance_count = p_instances;
    mm->transform_format = p_transform_format;
    mm->use_colors = p_color_format;
    mm->use_custom_data = p_custom_data_format;
    mm->use_indirect = p_use_indirect;
    // Floats per instance: 8 for a 2D or 12 for a 3D transform, plus 4 each for colour and custom
    // data. 2D with both gives 8 + 4 + 4 = 16, so 100 instances take 1600 floats.
    mm->stride = (p_transform_format == MULTIMESH_TRANSFORM_2D ? 8 : 12) + (p_color_format ? 4 : 0) +
                 (p_custom_data_format ? 4 : 0);
    // A changed layout starts from zeros, because the old values would be read at the wrong
    // offsets.
    mm->buffer = PackedFloat32Array();
    mm->buffer.resize(int64_t(p_instances) * mm->stride);
    if (mm->buffer.size() > 0)
        std::fill(mm->buffer._standin_data_w(), mm->buffer._standin_data_w() + mm->buffer.size(), 0.0f);
    // Keeps the visible count within the new size: shrinking from 10 to 4 with 7 visible leaves 4.
    // The value -1 is not affected and goes on meaning all.
    if (mm->visible_instances > p_instances) mm->visible_instances = p_instances;
}

int32_t RenderingServer::multimesh_get_instance_count(const RID &p_multimesh) const {
    const standin::MultimeshState *mm = multimesh("multimesh_get_instance_count", p_multimesh);
    return mm != nullptr ? mm->instance_count : 0;
}

void RenderingServer::multimesh_set_mesh(const RID &p_multimesh, const RID &p_mesh) {
    static const char *const CALL = "multimesh_set_mesh";
    standin::MultimeshState *mm = multimesh(CALL, p_multimesh);
    if (mm == nullptr) return;
    // An empty RID is allowed and detaches the current mesh; another one must be a live mesh.
    if (p_mesh.is_valid() && !owns(CALL, p_mesh, Kind::MESH)) return;
    note_call(CALL, p_multimesh);
    mm->mesh = p_mesh;
}

RID RenderingServer::multimesh_get_mesh(const RID &p_multimesh) const {
    const standin::MultimeshState *mm = multimesh("multimesh_get_mesh", p_multimesh);
    return mm != nullptr ? mm->mesh : RID();
}

void RenderingServer::multimesh_set_custom_aabb(const RID &p_multimesh, const AABB &p_aabb) {
    static const char *const CALL = "multimesh_set_custom_aabb";
    standin::MultimeshState *mm = multimesh(CALL, p_multimesh);
    if (mm == nullptr) return;
    note_call(CALL, p_multimesh);
    mm->has_custom_aabb = true;
    mm->custom_aabb = p_aabb;
}

AABB RenderingServer::multimesh_get_custom_aabb(const RID &p_multimesh) const {
    const standin::MultimeshState *mm = multimesh("multimesh_get_custom_aabb", p_multimesh);
    return mm != nullptr ? mm->custom_aabb : AABB();
}

void RenderingServer::multimesh_set_visible_instances(const RID &p_multimesh, int32_t p_visible) {
    static const char *const CALL = "multimesh_set_visible_instances";
    standin::MultimeshState *mm = multimesh(CALL, p_multimesh);
    if (mm == nullptr) return;
    // Allowed are -1 for all and 0 up to the instance count. A value outside that is reported, and
    // the old setting stays.
    if (p_visible < -1 || p_visible > mm->instance_count) {
        fail(CALL, "p_visible < -1 || p_visible > multimesh->instances");
        return;
    }
    note_call(CALL, p_multimesh);
    mm->visible_instances = p_visible;
}

int32_t RenderingServer::multimesh_get_visible_instances(const RID &p_multimesh) const {
    const standin::MultimeshState *mm = multimesh("multimesh_get_visible_instances", p_multimesh);
    // On a bad RID the answer is -1, which is also what a multimesh showing all its instances
    // gives.
    return mm != nullptr ? mm->visible_instances : -1;
}

void RenderingServer::multimesh_set_buffer(const RID &p_multimesh, const PackedFloat32Array &p_buffer) {
    static const char *const CALL = "multimesh_set_buffer";
    standin::MultimeshState *mm = multimesh(CALL, p_multimesh);
    if (mm == nullptr) return;
    // The size must match the allocation exactly: 10 instances with a stride of 12 take 120
    // floats. A partial update is refused, and the data already there stays.
    if (p_buffer.size() != int64_t(mm->instance_count) * mm->stride) {
        fail(CALL, "p_buffer.size() != (multimesh->instances * (int)multimesh->stride_cache)");
        return;
    }
    note_call(CALL, p_multimesh);
    // One counter belongs to this multimesh, the other to the whole server. Both rise even when
    // the values are the same as before.
    mm->buffer_sets++;
    server().multimesh_uploads++;
    // The engine uploads the values and keeps no reference to the caller's array, so the caller can write
    // it again next frame without a copy. The server's own storage is reused from call to call.
    if (mm->buffer.size() != p_buffer.size()) mm->buffer.resize(p_buffer.size());
    // An empty buffer has nothing to copy, so its pointers are not passed to memcpy.
    if (p_buffer.size() > 0) {
        std::memcpy(mm->buffer.ptrw(), p_buffer.ptr(), size_t(p_buffer.size()) * sizeof(float));
    }
}

PackedFloat32Array RenderingServer::multimesh_get_buffer(const RID &p_multimesh) const {
    const standin::MultimeshState *mm = multimesh("multimesh_get_buffer", p_multimesh);
    return mm != nullptr ? mm->buffer : PackedFloat32Array();
}

namespace standin {

// Returns a reference into the server's map, so it follows later commands and must not be used
// after the item is freed. An id without a log gives a shared empty list.
const std::vector<CanvasCmd> &canvas_log(RID p_item) {
    static const std::vector<CanvasCmd> none;
    const Server &s = server();
    const auto it = s.logs.find(id_of(p_item));
    return it != s.logs.end() ? it->second : none;
}

void clear_canvas_log(RID p_item) {
    Server &s = server();
    // Looks the log up without indexing, because indexing would create an entry for an unknown id.
    const auto it = s.logs.find(id_of(p_item));
    if (it != s.logs.end()) it->second.clear();
}

void clear_all_canvas_logs() {
    for (auto &entry : server().logs) entry.second.clear();
}

const std::vector<ServerCall> &server_calls() {
    return server().calls;
}
// Empties the list alone; the counters read by the functions below are not reset, so a test should
// compare the values before and after.
void clear_server_calls() {
    server().calls.clear();
}

void set_count_only(bool p_enable) {
    server().count_only = p_enable;
}
bool is_count_only() {
    return server().count_only;
}
int64_t command_count() {
    return server().commands;
}
int64_t multimesh_upload_count() {
    return server().multimesh_uploads;
}
int64_t multimesh_quads_drawn() {
    return server().multimesh_quads;
}

// Returns a copy, which does not change when the multimesh does. An id that is not found gives a
// default state and reports no error.
MultimeshState multimesh_state(RID p_multimesh) {
    const Server &s = server();
    const auto it = s.multimeshes.find(id_of(p_multimesh));
    return it != s.multimeshes.end() ? it->second : MultimeshState();
}

std::vector<MeshSurface> mesh_surfaces(RID p_mesh) {
    const Server &s = server();
    const auto it = s.meshes.find(id_of(p_mesh));
    return it != s.meshes.end() ? it->second : std::vector<MeshSurface>();
}

// The pixel pointer refers to the server's own storage and is valid until the texture is freed. It
// is null when the texture was created without pixels.
TexturePixels texture_pixels(RID p_texture) {
    const Server &s = server();
    const auto it = s.textures.find(id_of(p_texture));
    if (it == s.textures.end()) return TexturePixels();
    const Texture &t = it->second;
    return TexturePixels{t.width, t.height, t.rgba.empty() ? nullptr : t.rgba.data()};
}

// Takes the pixels by value and moves them in, so a caller that passes a temporary avoids a copy.
RID texture_create(int32_t p_width, int32_t p_height, std::vector<uint8_t> p_rgba) {
    const RID rid = create("texture_2d_create", Kind::TEXTURE);
    server().textures[id_of(rid)] = Texture{p_width, p_height, std::move(p_rgba)};
    return rid;
}

std::vector<RID> live_rids() {
    const Server &s = server();
    std::vector<RID> out;
    // Starts at 1 to leave out the reserved slot. The result is in creation order: after creating
    // 1, 2 and 3 and freeing 2, it holds 1 and 3.
    for (uint64_t id = 1; id < s.kinds.size(); id++) {
        if (s.kinds[id] != Kind::FREED) out.push_back(make_standin_rid(id));
    }
    return out;
}

// An id that was never handed out counts as unknown, so the answer for it is false.
bool is_freed(RID p_rid) {
    return kind_of(id_of(p_rid)) == Kind::FREED;
}
const std::vector<RidMisuse> &rid_misuses() {
    return server().misuses;
}
void clear_rid_misuses() {
    server().misuses.clear();
}

// The two clocks stand still until they are set, so a test decides exactly when time moves on.
void set_process_frames(uint64_t p_frames) {
    server().process_frames = p_frames;
}
void set_ticks_usec(uint64_t p_usec) {
    server().ticks_usec = p_usec;
}
uint64_t process_frames() {
    return server().process_frames;
}
uint64_t ticks_usec() {
    return server().ticks_usec;
}

} // namespace standin

} // namespace godot
