#pragma once

// DrawRoute: where a native drawer's direct canvas-item commands go. While a DrawRec recorder records
// (`DrawRec::active` is set) each command is appended to the recorder's current slot, to be replayed later
// by DrawRec.emit; otherwise it goes to the RenderingServer for the route's canvas item. The recorder is
// read at every command, so a recording begun or ended by a script callback in the middle of a drawing
// call applies from the next command on.
//
//     const DrawRoute out(rs, ci);
//     out.xform(xf);
//     out.texture_region(dst, atlas, src, col);
//
// Drawers whose own commands never go into a recording (SpriteBatch, UiMeshN) draw through
// `DrawRoute::server_only(rs, ci)`, so that they name their commands the same way.
//
// The drawings are pixel art: antialiasing is always off. Widths and radii are float32, the precision the
// recorder keeps, so a command drawn at once and the same command recorded and replayed look the same.
// Every operation is inline and adds one test of the recorder pointer to the server call; none allocates
// beyond the recorder growing its slot.

#include "draw/draw_rec.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace oskel {

class DrawRoute {
public:
    // Commands for p_ci, recorded instead while a recorder records.
    DrawRoute(godot::RenderingServer *p_rs, const godot::RID &p_ci) : rs(p_rs), ci(p_ci) {}
    // The same with the server fetched here.
    explicit DrawRoute(const godot::RID &p_ci) : DrawRoute(godot::RenderingServer::get_singleton(), p_ci) {}
    // Commands that always reach the server, whatever the recorder.
    static DrawRoute server_only(godot::RenderingServer *p_rs, const godot::RID &p_ci) {
        DrawRoute route(p_rs, p_ci);
        route.recordable = false;
        return route;
    }

    // The recorder the next command goes to, or null when it goes to the server.
    DrawRec *recorder() const { return recordable ? DrawRec::active : nullptr; }

    // Replaces the transform of the commands that follow.
    void xform(const godot::Transform2D &p_xf) const {
        if (DrawRec *rec = recorder()) {
            rec->record_xform(p_xf);
        } else {
            rs->canvas_item_add_set_transform(ci, p_xf);
        }
    }
    void rect(const godot::Rect2 &p_rect, const godot::Color &p_col) const {
        if (DrawRec *rec = recorder()) {
            rec->record_rect(p_rect, p_col, false);
        } else {
            rs->canvas_item_add_rect(ci, p_rect, p_col, false);
        }
    }
    void line(const godot::Vector2 &p_a, const godot::Vector2 &p_b, const godot::Color &p_col,
              float p_width) const {
        if (DrawRec *rec = recorder()) {
            rec->record_line(p_a, p_b, p_col, false, p_width);
        } else {
            rs->canvas_item_add_line(ci, p_a, p_b, p_col, p_width, false);
        }
    }
    // Colours: one for the whole line or one per point.
    void polyline(const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                  float p_width) const {
        if (DrawRec *rec = recorder()) {
            rec->record_lines(DRAW_OP_POLYLINE, p_pts, p_cols, false, p_width);
        } else {
            rs->canvas_item_add_polyline(ci, p_pts, p_cols, p_width, false);
        }
    }
    // Segments from point pairs; colours: one for all or one per segment.
    void multiline(const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                   float p_width) const {
        if (DrawRec *rec = recorder()) {
            rec->record_lines(DRAW_OP_MULTILINE, p_pts, p_cols, false, p_width);
        } else {
            rs->canvas_item_add_multiline(ci, p_pts, p_cols, p_width, false);
        }
    }
    // p_uvs empty or one per point; p_tex may be the empty RID.
    void polygon(const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                 const godot::PackedVector2Array &p_uvs, const godot::RID &p_tex) const {
        if (DrawRec *rec = recorder()) {
            rec->record_mesh(DRAW_OP_POLYGON, godot::PackedInt32Array(), p_pts, p_cols, p_uvs, p_tex);
        } else {
            rs->canvas_item_add_polygon(ci, p_pts, p_cols, p_uvs, p_tex);
        }
    }
    // Untextured triangles, three indices each into the points.
    void triangles(const godot::PackedInt32Array &p_indices, const godot::PackedVector2Array &p_pts,
                   const godot::PackedColorArray &p_cols) const {
        if (DrawRec *rec = recorder()) {
            rec->record_mesh(DRAW_OP_TRIS, p_indices, p_pts, p_cols, godot::PackedVector2Array(),
                             godot::RID());
        } else {
            rs->canvas_item_add_triangle_array(ci, p_indices, p_pts, p_cols, godot::PackedVector2Array(),
                                               godot::PackedInt32Array(), godot::PackedFloat32Array(),
                                               godot::RID(), -1);
        }
    }
    void circle(const godot::Vector2 &p_centre, float p_radius, const godot::Color &p_col) const {
        if (DrawRec *rec = recorder()) {
            rec->record_circle(p_centre, p_radius, p_col, false);
        } else {
            rs->canvas_item_add_circle(ci, p_centre, p_radius, p_col, false);
        }
    }
    // The whole texture stretched over p_dst, or repeated across it when p_tile.
    void texture_rect(const godot::Rect2 &p_dst, const godot::RID &p_tex, bool p_tile,
                      const godot::Color &p_col, bool p_transpose = false) const {
        if (DrawRec *rec = recorder()) {
            rec->record_tex_rect(p_dst, p_tex, p_tile, p_col, p_transpose);
        } else {
            rs->canvas_item_add_texture_rect(ci, p_dst, p_tex, p_tile, p_col, p_transpose);
        }
    }
    // The source region p_src of the texture drawn over p_dst; a negative destination width mirrors it.
    void texture_region(const godot::Rect2 &p_dst, const godot::RID &p_tex, const godot::Rect2 &p_src,
                        const godot::Color &p_col, bool p_transpose = false, bool p_clip_uv = true) const {
        if (DrawRec *rec = recorder()) {
            rec->record_tex_region(p_dst, p_tex, p_src, p_col, p_transpose, p_clip_uv);
        } else {
            rs->canvas_item_add_texture_rect_region(ci, p_dst, p_tex, p_src, p_col, p_transpose, p_clip_uv);
        }
    }

    godot::RenderingServer *server() const { return rs; }
    const godot::RID &canvas_item() const { return ci; }

private:
    godot::RenderingServer *rs;
    godot::RID ci;
    bool recordable = true;
};

} // namespace oskel
