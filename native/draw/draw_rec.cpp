/*
 * Records canvas drawing calls into numbered slots and later replays a slot onto a canvas item
 * with its alpha faded, or compares two slots command by command. A begin() opens a slot; from
 * then on each recording call appends one command to it, and the points, colours, uvs and indices
 * go into lists shared by the whole slot, of which the command keeps an offset and a count. The
 * script-facing calls turn textures into RIDs and narrow widths to float, then hand over to the
 * record_ methods, which drop the call when no slot is open. Opening a slot does not empty it, so
 * recordings accumulate until clear() empties all slots together. Replaying leaves the recording
 * as it was, so one recording can be emitted many times at different fades.
 */
#include "draw/draw_rec.hpp"

#include "core/packed_access.hpp"
#include "frame/prof_zones.hpp"

#include <godot_cpp/classes/atlas_texture.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <algorithm>
#include <cmath>

using namespace godot;

namespace oskel {

// Shared by all recorders: begin() points it at the caller, so a second recorder's begin() takes
// it over, and the first one's later end() then leaves it alone.
DrawRec *DrawRec::active = nullptr;

// Checks the full 64-bit value, so a huge slot number from a script is refused before it is
// narrowed or used as an index.
static bool is_slot(int64_t p_slot) {
    return p_slot >= 0 && p_slot < DrawRec::SLOT_COUNT;
}

static uint8_t flag_if(bool p_on, uint8_t p_flag) {
    return p_on ? p_flag : 0;
}

// Appends the items and returns where they start, which a command stores as its offset: adding 4
// items to a list of 10 returns 10. An empty packed array arrives here as null with a count of 0,
// which appends nothing and still gives a valid offset.
template <typename T>
static int32_t append_all(std::vector<T> &r_list, const T *p_items, int64_t p_count) {
    const int32_t offset = int32_t(r_list.size());
    r_list.insert(r_list.end(), p_items, p_items + p_count);
    return offset;
}

// Scales the alpha alone and does not clamp it, so a fade above 1 makes the colour more opaque.
static Color faded(const Color &p_col, float p_fade) {
    return Color(p_col.r, p_col.g, p_col.b, p_col.a * p_fade);
}

// Without this the shared pointer would dangle after a recorder is destroyed between begin() and
// end(). Another recorder's claim is left in place.
DrawRec::~DrawRec() {
    if (active == this) active = nullptr;
}

// Two float32 values match when they differ by at most (|a| + 1) * eps; the tolerance follows slot a's
// value, and a NaN on either side never matches.
static bool near(float p_a, float p_b, float p_eps) {
    // The added 1 keeps the tolerance at eps or more near zero. With a = 100 and eps = 0.001 the
    // tolerance is 0.101, so 100.1 matches and 100.2 does not. Two equal infinities do not match,
    // because their difference is NaN.
    return std::abs(p_a - p_b) <= (std::abs(p_a) + 1.0f) * p_eps;
}

static bool all_near(const float *p_a, const float *p_b, int p_count, float p_eps) {
    for (int i = 0; i < p_count; i++) {
        if (!near(p_a[i], p_b[i], p_eps)) return false;
    }
    return true;
}

static bool colors_near(const Color &p_a, const Color &p_b, float p_eps) {
    return all_near(p_a.components, p_b.components, 4, p_eps);
}

// The first reason why two commands differ, or an empty String when they match.
static String command_difference(const DrawSlot &p_sa, const DrawCmd &p_a, const DrawSlot &p_sb,
                                 const DrawCmd &p_b, float p_eps) {
    // The operation is compared first because it decides what the numbers in dst, src and width
    // mean.
    if (p_a.op != p_b.op || p_a.flags != p_b.flags) return "op";
    // Textures are compared by RID, so two textures with identical pixels still count as
    // different.
    if (p_a.texture != p_b.texture) return "tex";
    if (!all_near(p_a.dst, p_b.dst, 4, p_eps)) return "dst";
    if (!all_near(p_a.src, p_b.src, 4, p_eps)) return "src";
    if (!colors_near(p_a.color, p_b.color, p_eps)) return "col";
    if (!near(p_a.width, p_b.width, p_eps)) return "width";
    // The loops below index both slots by the first command's counts, so the counts must agree
    // before they run. The offsets are not compared: they depend on what each slot recorded
    // earlier, not on what the command draws.
    if (p_a.point_count != p_b.point_count || p_a.color_count != p_b.color_count ||
        p_a.index_count != p_b.index_count || p_a.uv_count != p_b.uv_count) {
        return "counts";
    }
    for (int32_t j = 0; j < p_a.point_count; j++) {
        const Vector2 &pa = p_sa.points[size_t(p_a.point_off + j)];
        const Vector2 &pb = p_sb.points[size_t(p_b.point_off + j)];
        // The index in the reason is relative to the command, so "pt3" is its fourth point
        // wherever its points lie in the slot's list.
        if (!near(pa.x, pb.x, p_eps) || !near(pa.y, pb.y, p_eps)) return String("pt") + String::num_int64(j);
    }
    for (int32_t k = 0; k < p_a.color_count; k++) {
        const Color &ca = p_sa.colors[size_t(p_a.color_off + k)];
        const Color &cb = p_sb.colors[size_t(p_b.color_off + k)];
        if (!colors_near(ca, cb, p_eps)) return String("pcol") + String::num_int64(k);
    }
    return String();
}

// Prints the four floats as a Rect2 whatever the operation stored in them. For a line from (1, 2)
// to (5, 6) the text shows position (1, 2) and size (5, 6), where the size is really the second
// end point.
static String rect_text(const float *p_v) {
    return Variant(Rect2(p_v[0], p_v[1], p_v[2], p_v[3])).stringify();
}

static String color_text(const Color &p_col) {
    return Variant(p_col).stringify();
}

// Returns an empty String when the slots match, else a description of the first difference. Order
// matters: the same commands recorded in another order do not match. Two empty slots match.
String DrawRec::same(int64_t p_a, int64_t p_b, double p_eps) {
    if (!is_slot(p_a) || !is_slot(p_b)) return "bad slot";
    const DrawSlot &sa = slots[p_a];
    const DrawSlot &sb = slots[p_b];
    const float eps = float(p_eps);
    const int64_t count_a = int64_t(sa.cmds.size());
    const int64_t count_b = int64_t(sb.cmds.size());
    // The shared prefix is compared before the counts, so an early difference is reported rather
    // than the unequal lengths it may have led to. Slots of 3 and 5 commands whose first three
    // agree give "count 3 vs 5".
    const int64_t common = std::min(count_a, count_b);
    for (int64_t i = 0; i < common; i++) {
        const DrawCmd &a = sa.cmds[size_t(i)];
        const DrawCmd &b = sb.cmds[size_t(i)];
        const String reason = command_difference(sa, a, sb, b, eps);
        if (reason.is_empty()) continue;
        // The op number printed is the first slot's; when the reason is "op", the second slot's
        // operation or flags differ from it.
        return String("cmd ") + String::num_int64(i) + " of " + String::num_int64(count_a) + "/" +
               String::num_int64(count_b) + ": " + reason + " op=" + String::num_int64(a.op) +
               " dst=" + rect_text(a.dst) + " vs " + rect_text(b.dst) + " col=" + color_text(a.color) +
               " vs " + color_text(b.color) + " src=" + rect_text(a.src) + " vs " + rect_text(b.src);
    }
    if (count_a == count_b) return String();
    return String("count ") + String::num_int64(count_a) + " vs " + String::num_int64(count_b);
}

// A slot number out of range is ignored and leaves any recording already open as it is. Calling
// this again without end() just moves the recording to the other slot.
void DrawRec::begin(int64_t p_slot) {
    if (!is_slot(p_slot)) return;
    cur = int32_t(p_slot);
    active = this;
}

// With cur at -1 push_cmd() returns null, which is what makes later recording calls do nothing.
void DrawRec::end() {
    cur = -1;
    if (active == this) active = nullptr;
}

// Empties every slot but does not close the open one, so a recording in progress continues into
// its emptied slot.
void DrawRec::clear() {
    // clear() keeps each list's storage for the next recording.
    for (DrawSlot &s : slots) {
        s.cmds.clear();
        s.points.clear();
        s.uvs.clear();
        s.colors.clear();
        s.indices.clear();
        // Left set, this would make the next emit() of the slot add identity transforms even when
        // the new recording has none.
        s.xform_set = false;
    }
}

// Counts commands, not points: a polyline of 50 points adds 1. A bad slot number gives 0, the same
// as an empty slot.
int64_t DrawRec::size(int64_t p_slot) {
    if (!is_slot(p_slot)) return 0;
    return int64_t(slots[p_slot].cmds.size());
}

// Copies count entries from offset, never past the end of the list: a command's range lies inside its slot's
// lists by construction, and the bound keeps that true for any slot contents.
template <typename Packed, typename T>
static Packed packed_range(const std::vector<T> &p_list, int32_t p_off, int32_t p_count) {
    Packed out;
    const int64_t size = int64_t(p_list.size());
    // Clamping the start first gives the end a valid lower bound. For a list of 10, offset 8 and
    // count 5 give the range 8 to 10, so two entries are copied.
    const int64_t begin = std::clamp<int64_t>(p_off, 0, size);
    // The sum is taken in 64 bits, so a large offset plus a large count cannot overflow before it
    // is clamped.
    const int64_t end = std::clamp<int64_t>(int64_t(p_off) + p_count, begin, size);
    out.resize(end - begin);
    // For an empty range packed_write() answers null, and the copy then writes nothing.
    std::copy(p_list.begin() + begin, p_list.begin() + end, packed_write(out));
    return out;
}

// Fades a copy, so the slot's own colours stay at full strength for the next emit(). With no
// colours the pointer is null and the loop does not run.
static PackedColorArray faded_colors(const DrawSlot &p_slot, const DrawCmd &p_cmd, float p_fade) {
    PackedColorArray cols = packed_range<PackedColorArray>(p_slot.colors, p_cmd.color_off, p_cmd.color_count);
    Color *w = packed_write(cols);
    for (int64_t i = 0; i < cols.size(); i++) w[i].a *= p_fade;
    return cols;
}

// Turns one command back into the matching RenderingServer call. The meaning of dst and src
// depends on the operation, so each case must read them in the layout its record_ method wrote.
// The fade reaches every operation except the transform, which has no colour.
static void replay(RenderingServer *p_rs, const RID &p_ci, const DrawSlot &p_slot, const DrawCmd &p_cmd,
                   float p_fade) {
    const float *d = p_cmd.dst;
    const float *s = p_cmd.src;
    // Only the textured and plain rectangle cases use this; for lines, circles and transforms the
    // same floats are end points, a centre or axes.
    const Rect2 dst_rect(d[0], d[1], d[2], d[3]);
    const bool transpose = p_cmd.flags & DRAW_FLAG_TRANSPOSE;
    const bool aa = p_cmd.flags & DRAW_FLAG_ANTIALIASED;
    switch (p_cmd.op) {
    case DRAW_OP_XFORM:
        // dst holds the x and y axes and src the origin, as record_xform() splits them. The
        // transform governs the commands after it, so replay order has to be recording order.
        p_rs->canvas_item_add_set_transform(
            p_ci, Transform2D(Vector2(d[0], d[1]), Vector2(d[2], d[3]), Vector2(s[0], s[1])));
        break;
    case DRAW_OP_TEX_REGION:
        p_rs->canvas_item_add_texture_rect_region(p_ci, dst_rect, p_cmd.texture,
                                                  Rect2(s[0], s[1], s[2], s[3]), faded(p_cmd.color, p_fade),
                                                  transpose, p_cmd.flags & DRAW_FLAG_CLIP_UV);
        break;
    case DRAW_OP_TEX_RECT:
        p_rs->canvas_item_add_texture_rect(p_ci, dst_rect, p_cmd.texture, p_cmd.flags & DRAW_FLAG_TILE,
                                           faded(p_cmd.color, p_fade), transpose);
        break;
    case DRAW_OP_RECT:
        p_rs->canvas_item_add_rect(p_ci, dst_rect, faded(p_cmd.color, p_fade), aa);
        break;
    case DRAW_OP_LINE:
        p_rs->canvas_item_add_line(p_ci, Vector2(d[0], d[1]), Vector2(d[2], d[3]), faded(p_cmd.color, p_fade),
                                   p_cmd.width, aa);
        break;
    case DRAW_OP_POLYLINE:
    // Both operations store their data alike; they differ in how the engine reads the points: a
    // polyline joins each to the next, a multiline takes them in pairs as separate segments.
    case DRAW_OP_MULTILINE: {
        const PackedVector2Array pts =
            packed_range<PackedVector2Array>(p_slot.points, p_cmd.point_off, p_cmd.point_count);
        const PackedColorArray cols = faded_colors(p_slot, p_cmd, p_fade);
        if (p_cmd.op == DRAW_OP_POLYLINE) {
            p_rs->canvas_item_add_polyline(p_ci, pts, cols, p_cmd.width, aa);
        } else {
            p_rs->canvas_item_add_multiline(p_ci, pts, cols, p_cmd.width, aa);
        }
        break;
    }
    case DRAW_OP_POLYGON: {
        const PackedVector2Array pts =
            packed_range<PackedVector2Array>(p_slot.points, p_cmd.point_off, p_cmd.point_count);
        // The uvs are looked up at the points' offset, since record_mesh() keeps the two lists
        // aligned. A count of 0 yields an empty array, whatever the length of the slot's uv list.
        const PackedVector2Array uvs =
            packed_range<PackedVector2Array>(p_slot.uvs, p_cmd.point_off, p_cmd.uv_count);
        p_rs->canvas_item_add_polygon(p_ci, pts, faded_colors(p_slot, p_cmd, p_fade), uvs, p_cmd.texture);
        break;
    }
    case DRAW_OP_TRIS: {
        const PackedInt32Array idx =
            packed_range<PackedInt32Array>(p_slot.indices, p_cmd.index_off, p_cmd.index_count);
        const PackedVector2Array pts =
            packed_range<PackedVector2Array>(p_slot.points, p_cmd.point_off, p_cmd.point_count);
        // The empty arrays stand for uvs, bones and weights, and the empty RID for no texture. The
        // count of -1 lets the engine derive the number of triangles from the arrays.
        p_rs->canvas_item_add_triangle_array(p_ci, idx, pts, faded_colors(p_slot, p_cmd, p_fade),
                                             PackedVector2Array(), PackedInt32Array(), PackedFloat32Array(),
                                             RID(), -1);
        break;
    }
    case DRAW_OP_CIRCLE:
        // The radius travels in the width field.
        p_rs->canvas_item_add_circle(p_ci, Vector2(d[0], d[1]), p_cmd.width, faded(p_cmd.color, p_fade), aa);
        break;
    default:
        // Only the record operations write ops, and they write known ones.
        break;
    }
}

// Replays a slot onto the canvas item and returns how many commands it sent; 0 means that the
// object is no canvas item, the slot number is bad or the slot is empty.
int64_t DrawRec::emit(int64_t p_slot, Object *p_ci, double p_fade) {
    ProfZoneScope zone(PROF_ZONE_REC_EMIT);
    CanvasItem *item = Object::cast_to<CanvasItem>(p_ci);
    if (item == nullptr || !is_slot(p_slot)) return 0;
    const DrawSlot &s = slots[p_slot];
    if (s.cmds.empty()) return 0;

    const RID ci = item->get_canvas_item();
    RenderingServer *rs = RenderingServer::get_singleton();
    const float fade = float(p_fade);
    // A recorded transform would otherwise stay in force for whatever the canvas item draws next.
    if (s.xform_set) rs->canvas_item_add_set_transform(ci, Transform2D());
    // Commands recorded ahead of the slot's first transform are drawn under the identity set just
    // above, not under a transform the item's earlier drawing left behind.
    for (const DrawCmd &cmd : s.cmds) replay(rs, ci, s, cmd, fade);
    if (s.xform_set) rs->canvas_item_add_set_transform(ci, Transform2D());
    return int64_t(s.cmds.size());
}

void DrawRec::xform(const Transform2D &p_xf) {
    record_xform(p_xf);
}

// Resolves a region of an AtlasTexture to the region of its atlas, as the engine draws one: the source is
// taken inside the atlas region (offset by the margin), clipped to it, and the destination shrunk to match.
// False when there is nothing to draw.
static bool resolve_atlas_region(AtlasTexture &p_atlas_tex, const Texture2D &p_atlas, const Rect2 &p_dst,
                                 const Rect2 &p_src, Rect2 &r_dst, Rect2 &r_src) {
    const Rect2 region = p_atlas_tex.get_region();
    const Rect2 margin = p_atlas_tex.get_margin();
    // An empty source size asks for the whole region, and an empty region for the whole atlas.
    Vector2 size = p_src.size;
    if (size == Vector2()) size = region.size;
    if (size == Vector2()) size = p_atlas.get_size();
    // An empty size would divide by zero below and record a NaN rect.
    if (size.x == 0 || size.y == 0) return false;

    // Destination pixels per source texel, negative along an axis on which the destination is
    // mirrored. For example, a 16 by 16 source drawn into 32 by 32 at (100, 50) gives a scale of
    // 2.
    const Vector2 scale(p_dst.size.x / size.x, p_dst.size.y / size.y);
    // The margin shifts the source back, so it can start before the region. With the region at
    // (32, 0), 16 by 16, and a margin position of (4, 0), a source at (0, 0) becomes (28, 0) in
    // the atlas.
    const Rect2 s(p_src.position.x + region.position.x - margin.position.x,
                  p_src.position.y + region.position.y - margin.position.y, size.x, size.y);
    // Rectangles that only touch count as apart. This has to come before the intersection, whose
    // size would be negative for rectangles that lie apart.
    if (region.position.x >= s.position.x + s.size.x || s.position.x >= region.position.x + region.size.x ||
        region.position.y >= s.position.y + s.size.y || s.position.y >= region.position.y + region.size.y) {
        return false;
    }
    // The overlap of source and region: in the example x runs from 32 to 44, so 12 of the 16
    // texels remain.
    const Vector2 c_pos(std::max(region.position.x, s.position.x), std::max(region.position.y, s.position.y));
    const Vector2 c_end(std::min(region.position.x + region.size.x, s.position.x + s.size.x),
                        std::min(region.position.y + region.size.y, s.position.y + s.size.y));
    const Rect2 c(c_pos, c_end - c_pos);
    if (c.size == Vector2()) return false;

    // How far the kept part starts inside the source, here 4 texels. Times the scale of 2 this
    // moves the destination from x = 100 to 108, and its width becomes 24, so the texels keep
    // their size on screen.
    Vector2 ofs = c.position - s.position;
    // On a mirrored axis the part cut at the far side decides the shift. With 12 of 16 texels
    // kept, a cut of 4 at the left turns the offset from 4 into 0, and a cut of 4 at the right
    // turns 0 into -4, which a scale of -2 makes a shift of 8 pixels.
    if (scale.x < 0) ofs.x += c.size.x - size.x;
    if (scale.y < 0) ofs.y += c.size.y - size.y;
    r_dst = Rect2(p_dst.position.x + ofs.x * scale.x, p_dst.position.y + ofs.y * scale.y, c.size.x * scale.x,
                  c.size.y * scale.y);
    r_src = c;
    return true;
}

void DrawRec::tex_region(Object *p_tex, const Rect2 &p_dst, const Rect2 &p_src, const Color &p_col,
                         bool p_transpose, bool p_clip) {
    // Nothing would be recorded anyway; returning here saves the casts and the atlas arithmetic.
    if (cur < 0) return;
    Texture2D *tex = Object::cast_to<Texture2D>(p_tex);
    if (tex == nullptr) return;
    AtlasTexture *atlas_tex = Object::cast_to<AtlasTexture>(p_tex);
    if (atlas_tex == nullptr) {
        record_tex_region(p_dst, tex->get_rid(), p_src, p_col, p_transpose, p_clip);
        return;
    }
    const Ref<Texture2D> atlas = atlas_tex->get_atlas();
    // An AtlasTexture without an atlas has no pixels of its own, so nothing is recorded.
    if (atlas.is_null()) return;
    Rect2 dst;
    Rect2 src;
    if (!resolve_atlas_region(*atlas_tex, **atlas, p_dst, p_src, dst, src)) return;
    // For an AtlasTexture the clip argument is not used: the texture's own filter clip setting
    // decides.
    record_tex_region(dst, atlas->get_rid(), src, p_col, p_transpose, atlas_tex->has_filter_clip());
}

void DrawRec::tex_rect(Object *p_tex, const Rect2 &p_dst, bool p_tile, const Color &p_col, bool p_transpose) {
    if (cur < 0) return;
    Texture2D *tex = Object::cast_to<Texture2D>(p_tex);
    if (tex == nullptr) return;
    // An AtlasTexture shows only part of its atlas, so it is drawn as a region covering its full
    // size instead of as a whole texture. Tiling is not carried over on this path, and the final
    // true has no effect because tex_region() takes the clipping from the texture.
    if (Object::cast_to<AtlasTexture>(p_tex) != nullptr) {
        tex_region(p_tex, p_dst, Rect2(0, 0, tex->get_width(), tex->get_height()), p_col, p_transpose, true);
        return;
    }
    record_tex_rect(p_dst, tex->get_rid(), p_tile, p_col, p_transpose);
}

// Scripts get no antialiasing choice here; record_rect() offers it to native callers.
void DrawRec::rect(const Rect2 &p_dst, const Color &p_col) {
    record_rect(p_dst, p_col, false);
}

void DrawRec::line(const Vector2 &p_a, const Vector2 &p_b, const Color &p_col, double p_width, bool p_aa) {
    record_line(p_a, p_b, p_col, p_aa, float(p_width));
}

void DrawRec::circle(const Vector2 &p_c, double p_radius, const Color &p_col, bool p_aa) {
    record_circle(p_c, float(p_radius), p_col, p_aa);
}

void DrawRec::polyline(const PackedVector2Array &p_pts, const PackedColorArray &p_cols, double p_width,
                       bool p_aa) {
    record_lines(DRAW_OP_POLYLINE, p_pts, p_cols, p_aa, float(p_width));
}

void DrawRec::multiline(const PackedVector2Array &p_pts, const PackedColorArray &p_cols, double p_width,
                        bool p_aa) {
    record_lines(DRAW_OP_MULTILINE, p_pts, p_cols, p_aa, float(p_width));
}

void DrawRec::polygon(const PackedVector2Array &p_pts, const PackedColorArray &p_cols,
                      const PackedVector2Array &p_uvs, Object *p_tex) {
    Texture2D *tex = Object::cast_to<Texture2D>(p_tex);
    // A null object, or one that is no Texture2D, gives an empty RID, and the polygon is recorded
    // untextured.
    record_mesh(DRAW_OP_POLYGON, PackedInt32Array(), p_pts, p_cols, p_uvs,
                tex != nullptr ? tex->get_rid() : RID());
}

void DrawRec::tris(const PackedInt32Array &p_idx, const PackedVector2Array &p_pts,
                   const PackedColorArray &p_cols) {
    record_mesh(DRAW_OP_TRIS, p_idx, p_pts, p_cols, PackedVector2Array(), RID());
}

DrawSlot *DrawRec::current() {
    return cur < 0 ? nullptr : &slots[cur];
}

// Appends a command with its fields at their initial values, so a caller sets only those its
// operation uses. The pointer is into the slot's command list and holds only until the next
// command is added there; callers fill it at once and do not keep it. Null means that no slot is
// open.
DrawCmd *DrawRec::push_cmd(uint8_t p_op) {
    DrawSlot *s = current();
    if (s == nullptr) return nullptr;
    DrawCmd &cmd = s->cmds.emplace_back();
    cmd.op = p_op;
    return &cmd;
}

// Read access to a slot's contents, null for a number out of range. The slot belongs to this
// recorder and changes with its next recording or clear().
const DrawSlot *DrawRec::slot(int64_t p_slot) const {
    return is_slot(p_slot) ? &slots[p_slot] : nullptr;
}

void DrawRec::record_xform(const Transform2D &p_xf) {
    DrawCmd *cmd = push_cmd(DRAW_OP_XFORM);
    if (cmd == nullptr) return;
    const Vector2 &x = p_xf.columns[0];
    const Vector2 &y = p_xf.columns[1];
    const Vector2 &o = p_xf.columns[2];
    // The six numbers of the transform are spread over dst and the first half of src, so no
    // command needs a field for it; replay() reads them back in this order.
    cmd->dst[0] = x.x;
    cmd->dst[1] = x.y;
    cmd->dst[2] = y.x;
    cmd->dst[3] = y.y;
    cmd->src[0] = o.x;
    cmd->src[1] = o.y;
    // Tells emit() to wrap the replay in identity transforms. The index is valid here because
    // push_cmd() returned a command.
    slots[cur].xform_set = true;
}

// This order of position then size is the one replay() rebuilds its rectangles from.
static void store_rect(float *r_out, const Rect2 &p_rect) {
    r_out[0] = p_rect.position.x;
    r_out[1] = p_rect.position.y;
    r_out[2] = p_rect.size.x;
    r_out[3] = p_rect.size.y;
}

void DrawRec::record_tex_region(const Rect2 &p_dst, const RID &p_texture, const Rect2 &p_src,
                                const Color &p_col, bool p_transpose, bool p_clip_uv) {
    DrawCmd *cmd = push_cmd(DRAW_OP_TEX_REGION);
    if (cmd == nullptr) return;
    store_rect(cmd->dst, p_dst);
    // Only the RID is kept, which holds no reference, so the texture has to stay alive until the
    // last emit() of this recording.
    cmd->texture = p_texture;
    store_rect(cmd->src, p_src);
    cmd->color = p_col;
    cmd->flags = flag_if(p_transpose, DRAW_FLAG_TRANSPOSE) | flag_if(p_clip_uv, DRAW_FLAG_CLIP_UV);
}

void DrawRec::record_tex_rect(const Rect2 &p_dst, const RID &p_texture, bool p_tile, const Color &p_col,
                              bool p_transpose) {
    DrawCmd *cmd = push_cmd(DRAW_OP_TEX_RECT);
    if (cmd == nullptr) return;
    store_rect(cmd->dst, p_dst);
    cmd->texture = p_texture;
    cmd->color = p_col;
    cmd->flags = flag_if(p_transpose, DRAW_FLAG_TRANSPOSE) | flag_if(p_tile, DRAW_FLAG_TILE);
}

void DrawRec::record_rect(const Rect2 &p_rect, const Color &p_col, bool p_antialiased) {
    DrawCmd *cmd = push_cmd(DRAW_OP_RECT);
    if (cmd == nullptr) return;
    store_rect(cmd->dst, p_rect);
    cmd->color = p_col;
    cmd->flags = flag_if(p_antialiased, DRAW_FLAG_ANTIALIASED);
}

void DrawRec::record_line(const Vector2 &p_a, const Vector2 &p_b, const Color &p_col, bool p_antialiased,
                          float p_width) {
    DrawCmd *cmd = push_cmd(DRAW_OP_LINE);
    if (cmd == nullptr) return;
    // The second pair is the end point itself, not an extent from the first.
    cmd->dst[0] = p_a.x;
    cmd->dst[1] = p_a.y;
    cmd->dst[2] = p_b.x;
    cmd->dst[3] = p_b.y;
    cmd->color = p_col;
    cmd->width = p_width;
    cmd->flags = flag_if(p_antialiased, DRAW_FLAG_ANTIALIASED);
}

void DrawRec::record_lines(uint8_t p_op, const PackedVector2Array &p_pts, const PackedColorArray &p_cols,
                           bool p_antialiased, float p_width) {
    // Checked before the command is pushed, so a wrong operation leaves no half-filled command in
    // the slot.
    if (p_op != DRAW_OP_POLYLINE && p_op != DRAW_OP_MULTILINE) return;
    DrawCmd *cmd = push_cmd(p_op);
    if (cmd == nullptr) return;
    DrawSlot &s = slots[cur];
    cmd->flags = flag_if(p_antialiased, DRAW_FLAG_ANTIALIASED);
    cmd->width = p_width;
    cmd->point_count = int32_t(p_pts.size());
    cmd->point_off = append_all(s.points, packed_read(p_pts), p_pts.size());
    // The number of colours is stored as given, independent of the number of points.
    cmd->color_count = int32_t(p_cols.size());
    cmd->color_off = append_all(s.colors, packed_read(p_cols), p_cols.size());
}

void DrawRec::record_mesh(uint8_t p_op, const PackedInt32Array &p_indices, const PackedVector2Array &p_pts,
                          const PackedColorArray &p_cols, const PackedVector2Array &p_uvs,
                          const RID &p_texture) {
    // Refused before anything is appended, as in record_lines().
    if (p_op != DRAW_OP_POLYGON && p_op != DRAW_OP_TRIS) return;
    DrawCmd *cmd = push_cmd(p_op);
    if (cmd == nullptr) return;
    DrawSlot &s = slots[cur];
    cmd->texture = p_texture;
    cmd->point_count = int32_t(p_pts.size());
    cmd->point_off = append_all(s.points, packed_read(p_pts), p_pts.size());
    // uvs share the points' offset, so the list is first brought to this command's start. More uvs than
    // points would spill into the next command's range (and the engine refuses such a polygon anyway).
    cmd->uv_count = int32_t(std::min(p_uvs.size(), p_pts.size()));
    if (cmd->uv_count > 0) {
        // Earlier commands without uvs leave the list shorter than the points, and this fills the
        // gap. If 10 points came before with no uvs, the list grows to 10 and this command's uvs
        // start at 10, like its points. It never cuts uvs off, since no command stores more uvs
        // than points.
        s.uvs.resize(size_t(cmd->point_off));
        append_all(s.uvs, packed_read(p_uvs), cmd->uv_count);
    }
    cmd->color_count = int32_t(p_cols.size());
    cmd->color_off = append_all(s.colors, packed_read(p_cols), p_cols.size());
    cmd->index_count = int32_t(p_indices.size());
    // Indices stay relative to the command's own points and are not shifted by the offset:
    // replay() copies those points into an array of their own, so points stored at 10 to 13 are
    // still 0 to 3.
    cmd->index_off = append_all(s.indices, packed_read(p_indices), p_indices.size());
}

void DrawRec::record_circle(const Vector2 &p_centre, float p_radius, const Color &p_col, bool p_antialiased) {
    DrawCmd *cmd = push_cmd(DRAW_OP_CIRCLE);
    if (cmd == nullptr) return;
    cmd->dst[0] = p_centre.x;
    cmd->dst[1] = p_centre.y;
    cmd->color = p_col;
    // The width field carries the radius, so same() reports differing radii as "width".
    cmd->width = p_radius;
    cmd->flags = flag_if(p_antialiased, DRAW_FLAG_ANTIALIASED);
}

// clang-format off
void DrawRec::_bind_methods() {
    // The names given here are the ones scripts call, and the arguments must follow the order of
    // the C++ parameters. The record_ methods, slot() and validate() are not bound, so they are
    // reachable from native code only.
    ClassDB::bind_method(D_METHOD("same", "a", "b", "eps"), &DrawRec::same);
    ClassDB::bind_method(D_METHOD("begin", "slot"), &DrawRec::begin);
    ClassDB::bind_method(D_METHOD("end"), &DrawRec::end);
    ClassDB::bind_method(D_METHOD("clear"), &DrawRec::clear);
    ClassDB::bind_method(D_METHOD("size", "slot"), &DrawRec::size);
    ClassDB::bind_method(D_METHOD("emit", "slot", "ci", "fade"), &DrawRec::emit);
    ClassDB::bind_method(D_METHOD("xform", "xf"), &DrawRec::xform);
    ClassDB::bind_method(D_METHOD("tex_region", "tex", "dst", "src", "col", "transpose", "clip"), &DrawRec::tex_region);
    ClassDB::bind_method(D_METHOD("tex_rect", "tex", "dst", "tile", "col", "transpose"), &DrawRec::tex_rect);
    ClassDB::bind_method(D_METHOD("rect", "dst", "col"), &DrawRec::rect);
    ClassDB::bind_method(D_METHOD("line", "a", "b", "col", "width", "aa"), &DrawRec::line);
    ClassDB::bind_method(D_METHOD("circle", "c", "radius", "col", "aa"), &DrawRec::circle);
    ClassDB::bind_method(D_METHOD("polyline", "pts", "cols", "width", "aa"), &DrawRec::polyline);
    ClassDB::bind_method(D_METHOD("multiline", "pts", "cols", "width", "aa"), &DrawRec::multiline);
    ClassDB::bind_method(D_METHOD("polygon", "pts", "cols", "uvs", "tex"), &DrawRec::polygon);
    ClassDB::bind_method(D_METHOD("tris", "idx", "pts", "cols"), &DrawRec::tris);
}
// clang-format on

bool DrawRec::validate() const {
    // -1 is the one value outside the slots that is allowed: it means that no recording is open.
    if (cur < -1 || cur >= SLOT_COUNT) return false;
    // Adds in 64 bits, so two large 32-bit values cannot wrap round to a sum that looks valid.
    const auto within = [](int32_t p_off, int32_t p_count, size_t p_size) {
        return p_off >= 0 && p_count >= 0 && int64_t(p_off) + p_count <= int64_t(p_size);
    };
    for (const DrawSlot &slot : slots) {
        for (const DrawCmd &cmd : slot.cmds) {
            // The uv range is checked only for commands that have uvs, because the uv list may
            // rightly end before the points of a command without them.
            if (!within(cmd.point_off, cmd.point_count, slot.points.size()) ||
                !within(cmd.color_off, cmd.color_count, slot.colors.size()) ||
                !within(cmd.index_off, cmd.index_count, slot.indices.size()) ||
                cmd.uv_count > cmd.point_count ||
                (cmd.uv_count > 0 && !within(cmd.point_off, cmd.uv_count, slot.uvs.size())))
                return false;
        }
    }
    return true;
}

} // namespace oskel
