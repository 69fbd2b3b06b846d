#pragma once

// DrawRec records canvas-item commands into eight numbered slots instead of drawing them, replays a slot
// into any canvas item later with a fade on every alpha, and compares two slots within a tolerance.
//
// While a recorder is recording it is the process-wide `DrawRec::active`. Native drawers issue the
// RenderingServer commands of `DrawOp` through DrawRoute (draw_route.hpp), which reads that pointer at every
// command and, when it is set, calls the matching `record_*` operation with the same values instead of the
// server.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

// The command kinds, each named after the script method that records it.
enum DrawOp : uint8_t {
    DRAW_OP_XFORM = 0,      // canvas_item_add_set_transform
    DRAW_OP_TEX_REGION = 1, // canvas_item_add_texture_rect_region
    DRAW_OP_TEX_RECT = 2,   // canvas_item_add_texture_rect
    DRAW_OP_RECT = 3,       // canvas_item_add_rect
    DRAW_OP_LINE = 4,       // canvas_item_add_line
    DRAW_OP_POLYLINE = 5,   // canvas_item_add_polyline
    DRAW_OP_MULTILINE = 6,  // canvas_item_add_multiline
    DRAW_OP_POLYGON = 7,    // canvas_item_add_polygon
    DRAW_OP_TRIS = 8,       // canvas_item_add_triangle_array
    DRAW_OP_CIRCLE = 9,     // canvas_item_add_circle
};

// Bits of `DrawCmd::flags`.
enum DrawFlag : uint8_t {
    DRAW_FLAG_TRANSPOSE = 1,   // ops 1, 2
    DRAW_FLAG_CLIP_UV = 2,     // op 1
    DRAW_FLAG_ANTIALIASED = 4, // ops 3, 4, 5, 6, 9
    DRAW_FLAG_TILE = 8,        // op 2
};

// One recorded command. Point-list commands (ops 5 to 8) keep their data in the slot's shared lists and
// store only where it starts and how long it is, so a command costs no allocation of its own.
struct DrawCmd {
    uint8_t op = DRAW_OP_XFORM;
    uint8_t flags = 0;
    godot::RID texture;
    // Ops 1-3: the destination rect (x, y, w, h). Op 4: first point, then second point. Op 9: centre, 0, 0.
    // Op 0: the transform's x axis, then its y axis.
    float dst[4] = {0, 0, 0, 0};
    // Op 1: the source rect. Op 0: the transform's origin, then 0, 0.
    float src[4] = {0, 0, 0, 0};
    godot::Color color = godot::Color(0, 0, 0, 1);
    float width = 0; // line width for ops 4-6, radius for op 9
    int32_t point_off = 0;
    int32_t point_count = 0;
    int32_t color_off = 0;
    int32_t color_count = 0;
    int32_t index_off = 0;
    int32_t index_count = 0;
    // Ops 7, 8: uvs stored in the slot's `uvs` from index `point_off`; never more than `point_count`.
    int32_t uv_count = 0;
};

struct DrawSlot {
    std::vector<DrawCmd> cmds;
    std::vector<godot::Vector2> points;
    std::vector<godot::Vector2> uvs; // the uvs of a command start at the same index as its points
    std::vector<godot::Color> colors;
    std::vector<int32_t> indices;
    bool xform_set = false; // a transform was recorded since the last clear
};

class DrawRec : public godot::RefCounted {
    GDCLASS(DrawRec, godot::RefCounted)

public:
    static constexpr int32_t SLOT_COUNT = 8;

    // The recorder that drawers record into, or null. Set by `begin`, cleared by `end` and the destructor,
    // each only for its own object, so it never dangles.
    static DrawRec *active;

    DrawRec() = default;
    ~DrawRec();

    // Script methods, in binding order.
    godot::String same(int64_t p_a, int64_t p_b, double p_eps);
    void begin(int64_t p_slot);
    void end();
    void clear();
    int64_t size(int64_t p_slot);
    int64_t emit(int64_t p_slot, godot::Object *p_ci, double p_fade);
    void xform(const godot::Transform2D &p_xf);
    void tex_region(godot::Object *p_tex, const godot::Rect2 &p_dst, const godot::Rect2 &p_src,
                    const godot::Color &p_col, bool p_transpose, bool p_clip);
    void tex_rect(godot::Object *p_tex, const godot::Rect2 &p_dst, bool p_tile, const godot::Color &p_col,
                  bool p_transpose);
    void rect(const godot::Rect2 &p_dst, const godot::Color &p_col);
    void line(const godot::Vector2 &p_a, const godot::Vector2 &p_b, const godot::Color &p_col, double p_width,
              bool p_aa);
    void circle(const godot::Vector2 &p_c, double p_radius, const godot::Color &p_col, bool p_aa);
    void polyline(const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                  double p_width, bool p_aa);
    void multiline(const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                   double p_width, bool p_aa);
    void polygon(const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                 const godot::PackedVector2Array &p_uvs, godot::Object *p_tex);
    void tris(const godot::PackedInt32Array &p_idx, const godot::PackedVector2Array &p_pts,
              const godot::PackedColorArray &p_cols);

    // Native record operations. Each records nothing while no slot is current, else appends exactly one
    // command to the current slot. They never allocate beyond growing the slot's lists.
    void record_xform(const godot::Transform2D &p_xf);
    void record_tex_region(const godot::Rect2 &p_dst, const godot::RID &p_texture, const godot::Rect2 &p_src,
                           const godot::Color &p_col, bool p_transpose, bool p_clip_uv);
    void record_tex_rect(const godot::Rect2 &p_dst, const godot::RID &p_texture, bool p_tile,
                         const godot::Color &p_col, bool p_transpose);
    void record_rect(const godot::Rect2 &p_rect, const godot::Color &p_col, bool p_antialiased);
    void record_line(const godot::Vector2 &p_a, const godot::Vector2 &p_b, const godot::Color &p_col,
                     bool p_antialiased, float p_width);
    // p_op is DRAW_OP_POLYLINE or DRAW_OP_MULTILINE; any other op records nothing.
    void record_lines(uint8_t p_op, const godot::PackedVector2Array &p_pts,
                      const godot::PackedColorArray &p_cols, bool p_antialiased, float p_width);
    // p_op is DRAW_OP_POLYGON or DRAW_OP_TRIS; any other op records nothing.
    void record_mesh(uint8_t p_op, const godot::PackedInt32Array &p_indices,
                     const godot::PackedVector2Array &p_pts, const godot::PackedColorArray &p_cols,
                     const godot::PackedVector2Array &p_uvs, const godot::RID &p_texture);
    void record_circle(const godot::Vector2 &p_centre, float p_radius, const godot::Color &p_col,
                       bool p_antialiased);

    // Read access for native callers: the slot being recorded into (-1 when idle) and a slot's contents
    // (null outside 0-7).
    int32_t current_slot() const { return cur; }
    const DrawSlot *slot(int64_t p_slot) const;
    // Checks that every command's data lies within its slot's lists; true when it does. For tests and the
    // call fuzzer.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    // Appends a fresh command to the current slot; null while no slot is current.
    DrawCmd *push_cmd(uint8_t p_op);
    DrawSlot *current();

    DrawSlot slots[SLOT_COUNT];
    int32_t cur = -1;
};

} // namespace oskel
