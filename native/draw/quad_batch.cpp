#include "draw/quad_batch.hpp"

#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_rec.hpp"
#include "frame/prof_zones.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace godot;

namespace oskel {

bool QuadBatch::inst_off = false;
int32_t QuadBatch::rows_px = 0;

static constexpr float MAX_SOURCE_POS = 4096.0f;
static constexpr float MAX_SOURCE_SIZE = 2048.0f;
// rows_px: spans up to this width count as narrow.
static constexpr float NARROW_SPAN = 8.0f;

QuadBatch::~QuadBatch() {
    RenderingServer *rs = RenderingServer::get_singleton();
    if (rs == nullptr) return;
    for (auto &[id, pool] : pools) {
        for (const PoolEntry &entry : pool.entries) rs->free_rid(entry.multimesh);
    }
    if (mesh.is_valid()) rs->free_rid(mesh);
}

// While a recorder is active every drawing command goes into it instead of the server.
static void draw_rect(RenderingServer *p_rs, const RID &p_ci, const Rect2 &p_rect, const Color &p_col) {
    if (DrawRec *rec = DrawRec::active) {
        rec->record_rect(p_rect, p_col, false);
    } else {
        p_rs->canvas_item_add_rect(p_ci, p_rect, p_col, false);
    }
}

static void draw_region(RenderingServer *p_rs, const RID &p_ci, const Rect2 &p_dst, const RID &p_tex,
                        const Rect2 &p_src, const Color &p_col) {
    if (DrawRec *rec = DrawRec::active) {
        rec->record_tex_region(p_dst, p_tex, p_src, p_col, false, true);
    } else {
        p_rs->canvas_item_add_texture_rect_region(p_ci, p_dst, p_tex, p_src, p_col, false, true);
    }
}

static bool must_draw_at_once() {
    return QuadBatch::inst_off || DrawRec::active != nullptr;
}

void QuadBatch::start_batch(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex) {
    if (open && (tex != p_tex || ci != p_ci)) flush(p_rs);
    open = true;
    ci = p_ci;
    tex = p_tex;
}

// Fills the new entry in place, and takes the source by value: callers build it on the spot, and reading
// a temporary back from memory right after writing it stalls on every quad.
void QuadBatch::queue(RenderingServer *p_rs, const Rect2 &p_dst, Rect2 p_src, const Color &p_col,
                      float p_rim_alpha) {
    BatchQuad &quad = quads.emplace_back();
    quad.dst = p_dst;
    quad.src = p_src;
    quad.color = p_col;
    quad.rim_alpha = p_rim_alpha;
    if (must_draw_at_once()) flush(p_rs);
}

void QuadBatch::push_rect(RenderingServer *p_rs, const RID &p_ci, const Rect2 &p_rect, const Color &p_col) {
    start_batch(p_rs, p_ci, RID());
    queue(p_rs, p_rect, Rect2(), p_col, 0);
}

static bool span_as_pixels(float p_width) {
    switch (QuadBatch::rows_px) {
    case 1:
        return true;
    case 2:
        return p_width > NARROW_SPAN;
    case 3:
        return p_width <= NARROW_SPAN;
    default:
        return false;
    }
}

void QuadBatch::dither_span(RenderingServer *p_rs, const RID &p_ci, const Rect2 &p_span, const Color &p_col,
                            int32_t p_level) {
    if (p_level < 1) return;
    if (p_level > MAX_LEVEL) {
        push_rect(p_rs, p_ci, p_span, p_col);
        return;
    }
    if (!span_as_pixels(p_span.size.x)) {
        start_batch(p_rs, p_ci, RID());
        queue(p_rs, p_span, Rect2(float(p_level), 0, 0, 0), p_col, 0);
        return;
    }
    // Only the span's first row is drawn on this path, whatever its height.
    const int64_t n = sat_i32(p_span.size.x);
    const int64_t x0 = sat_i32(p_span.position.x);
    const int64_t y = sat_i32(p_span.position.y);
    for (int64_t i = 0; i < n; i++) {
        if (bayer_covers(x0 + i, y, p_level)) {
            push_rect(p_rs, p_ci, Rect2(p_span.position.x + float(i), p_span.position.y, 1, 1), p_col);
        }
    }
}

// Cheaper than a floor per component: within the range the value truncates to an int exactly.
static bool is_whole_in(float p_value, float p_lo, float p_hi) {
    return p_value >= p_lo && p_value <= p_hi && float(sat_i32(p_value)) == p_value;
}

bool QuadBatch::is_pixel_exact(const Rect2 &p_src, float p_dst_w, float p_dst_h) {
    return std::abs(p_dst_w) == p_src.size.x && p_dst_h == p_src.size.y &&
           is_whole_in(p_src.position.x, 0, MAX_SOURCE_POS) &&
           is_whole_in(p_src.position.y, 0, MAX_SOURCE_POS) &&
           is_whole_in(p_src.size.x, 1, MAX_SOURCE_SIZE) && is_whole_in(p_src.size.y, 1, MAX_SOURCE_SIZE);
}

void QuadBatch::push_quad(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex, const Rect2 &p_dst,
                          const Rect2 &p_src, float p_rim_alpha, const Color &p_col) {
    // Without a texture the engine draws a region as a plain modulated rect; queued as a textured quad, its
    // source x would be read as a dither level.
    if (!p_tex.is_valid()) {
        push_rect(p_rs, p_ci, p_dst, p_col);
        return;
    }
    // A rimmed instance carries rim_alpha + 1 in place of the colour's alpha, so only an opaque colour and a
    // rim alpha up to 1 fit in it.
    const bool rim_fits = p_rim_alpha <= 0 || (p_col.a == 1 && p_rim_alpha <= 1);
    if (!rim_fits || !is_pixel_exact(p_src, p_dst.size.x, p_dst.size.y)) {
        flush(p_rs);
        draw_textured_direct(p_rs, p_ci, p_tex, BatchQuad{p_dst, p_src, p_col, p_rim_alpha});
        return;
    }
    start_batch(p_rs, p_ci, p_tex);
    queue(p_rs, p_dst, p_src, p_col, p_rim_alpha);
}

void QuadBatch::draw_textured_direct(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex,
                                     const BatchQuad &p_quad) const {
    const Rect2 &dst = p_quad.dst;
    if (p_quad.rim_alpha > 0) {
        const Color rim(rim_color.r, rim_color.g, rim_color.b, p_quad.rim_alpha);
        for (const Vector2 &o : rim_offsets) {
            draw_region(p_rs, p_ci, Rect2(dst.position + o, dst.size), p_tex, p_quad.src, rim);
        }
    }
    draw_region(p_rs, p_ci, dst, p_tex, p_quad.src, p_quad.color);
}

// Instances up to the visible count move in coarse steps, a quarter of the largest power of two below the
// quad count, so the engine's visible count changes rarely; the surplus instances are zero-scaled.
int64_t QuadBatch::visible_count(int64_t p_count, int64_t p_capacity) {
    if (p_count <= 8) return p_count;
    int64_t below = 1;
    while (below * 2 < p_count) below *= 2;
    const int64_t step = below / 4;
    return std::min((p_count + step - 1) / step * step, p_capacity);
}

int64_t QuadBatch::capacity_for(int64_t p_count) {
    int64_t capacity = MIN_CAPACITY;
    while (capacity < p_count) capacity *= 2;
    return capacity;
}

void QuadBatch::flush(RenderingServer *p_rs) {
    ProfZoneScope zone(PROF_ZONE_INST_FLUSH);
    open = false;
    if (quads.empty()) return;

    BatchPool &pool = pools[uint64_t(ci.get_id())];
    const int64_t frame = int64_t(Engine::get_singleton()->get_process_frames());
    bool direct = must_draw_at_once();
    if (pool.frame != frame) {
        pool.frame = frame;
        pool.used = 0;
    } else if (pool.used >= MAX_POOL_PER_FRAME) {
        direct = true;
    }
    if (direct) {
        draw_direct(p_rs);
        quads.clear();
        return;
    }

    if (!mesh.is_valid()) mesh = make_unit_quad(p_rs);
    if (size_t(pool.used) == pool.entries.size()) {
        const RID multimesh = p_rs->multimesh_create();
        p_rs->multimesh_set_mesh(multimesh, mesh);
        pool.entries.push_back(PoolEntry{multimesh, 0});
    }
    submit(p_rs, pool.entries[size_t(pool.used)]);
    pool.used++;
    quads.clear();
}

void QuadBatch::submit(RenderingServer *p_rs, PoolEntry &r_entry) {
    const int64_t n = int64_t(quads.size());
    if (r_entry.capacity < n) {
        // Capacities only grow, so a steady scene stops allocating after its first frames.
        r_entry.capacity = int32_t(capacity_for(n));
        p_rs->multimesh_allocate_data(r_entry.multimesh, r_entry.capacity,
                                      RenderingServer::MULTIMESH_TRANSFORM_2D, true, true, false);
    }
    const int64_t visible = visible_count(n, r_entry.capacity);
    buffer.resize(int64_t(r_entry.capacity) * FLOATS_PER_QUAD);
    Rect2 bounds;
    write_instances(int32_t(visible), bounds);

    p_rs->multimesh_set_buffer(r_entry.multimesh, buffer);
    p_rs->multimesh_set_custom_aabb(r_entry.multimesh, AABB(Vector3(bounds.position.x, bounds.position.y, 0),
                                                            Vector3(bounds.size.x, bounds.size.y, 0)));
    p_rs->multimesh_set_visible_instances(r_entry.multimesh, int32_t(visible));
    p_rs->canvas_item_add_multimesh(ci, r_entry.multimesh, tex);
}

// The rectangle the instances cover, for the multimesh's custom AABB.
struct InstanceBounds {
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();

    void add(float p_x0, float p_x1, float p_y0, float p_y1) {
        min_x = std::min(min_x, std::min(p_x0, p_x1));
        max_x = std::max(max_x, std::max(p_x0, p_x1));
        min_y = std::min(min_y, std::min(p_y0, p_y1));
        max_y = std::max(max_y, std::max(p_y0, p_y1));
    }
};

// The two transform rows of an instance of the engine's 2D multimesh layout (x axis, y axis and origin per
// row) and its colour's r, g, b. The quad grows by p_pad on every side; a negative width mirrors it, the x
// axis then pointing left from the right edge.
static inline void write_transform(float *r_w, const BatchQuad &p_quad, float p_pad,
                                   InstanceBounds &r_bounds) {
    const Rect2 &dst = p_quad.dst;
    const float abs_w = std::abs(dst.size.x);
    const bool mirrored = dst.size.x < 0;
    const float sx = mirrored ? -(abs_w + 2 * p_pad) : abs_w + 2 * p_pad;
    const float ox = mirrored ? dst.position.x + abs_w + p_pad : dst.position.x - p_pad;
    const float sy = dst.size.y + 2 * p_pad;
    const float oy = dst.position.y - p_pad;
    r_w[0] = sx;
    r_w[1] = 0;
    r_w[2] = 0;
    r_w[3] = ox;
    r_w[4] = 0;
    r_w[5] = sy;
    r_w[6] = 0;
    r_w[7] = oy;
    r_w[8] = p_quad.color.r;
    r_w[9] = p_quad.color.g;
    r_w[10] = p_quad.color.b;
    r_bounds.add(ox, ox + sx, oy, oy + sy);
}

// Fills one instance per queued quad, then zero-scales the instances up to the visible count. The custom
// data is what the canvas material reads: a textured quad's source region (position shifted by -2048, height
// negated for a rimmed sprite, whose alpha carries rim alpha + 1); a dithered flat quad's level with its row
// phase in quarters, the column phase of its left edge and its width; zeros for a solid one.
void QuadBatch::write_instances(int32_t p_visible, Rect2 &r_bounds) {
    float *w = packed_write(buffer);
    InstanceBounds bounds;
    if (tex.is_valid()) {
        for (const BatchQuad &q : quads) {
            const bool rimmed = q.rim_alpha > 0;
            write_transform(w, q, rimmed ? rim_pad : 0.0f, bounds);
            w[11] = rimmed ? q.rim_alpha + 1 : q.color.a;
            w[12] = q.src.position.x - SOURCE_SHIFT;
            w[13] = q.src.position.y - SOURCE_SHIFT;
            w[14] = q.src.size.x;
            w[15] = rimmed ? -q.src.size.y : q.src.size.y;
            w += FLOATS_PER_QUAD;
        }
    } else {
        for (const BatchQuad &q : quads) {
            write_transform(w, q, 0.0f, bounds);
            w[11] = q.color.a;
            const float level = q.src.position.x;
            const bool dithered = level > 0;
            w[12] = dithered ? level + 0.25f * float(sat_i32(q.dst.position.y) & 3) : 0.0f;
            w[13] = dithered ? float(sat_i32(q.dst.position.x) & 3) : 0.0f;
            w[14] = 0;
            w[15] = dithered ? q.dst.size.x : 0.0f;
            w += FLOATS_PER_QUAD;
        }
    }
    // Their other floats keep whatever the buffer held.
    for (int32_t i = int32_t(quads.size()); i < p_visible; i++) {
        w[0] = 0;
        w[5] = 0;
        w += FLOATS_PER_QUAD;
    }
    r_bounds = Rect2(bounds.min_x, bounds.min_y, bounds.max_x - bounds.min_x, bounds.max_y - bounds.min_y);
}

void QuadBatch::draw_direct(RenderingServer *p_rs) {
    if (tex.is_valid()) {
        for (const BatchQuad &q : quads) draw_textured_direct(p_rs, ci, tex, q);
        return;
    }
    for (const BatchQuad &q : quads) {
        if (q.src.position.x <= 0) {
            draw_rect(p_rs, ci, q.dst, q.color);
            continue;
        }
        const int32_t level = sat_i32(q.src.position.x);
        const int64_t x0 = sat_i32(q.dst.position.x);
        const int64_t y0 = sat_i32(q.dst.position.y);
        const int64_t w = sat_i32(q.dst.size.x);
        const int64_t h = sat_i32(q.dst.size.y);
        for (int64_t y = y0; y < y0 + h; y++) {
            for (int64_t x = x0; x < x0 + w; x++) {
                if (bayer_covers(x, y, level)) draw_rect(p_rs, ci, Rect2(float(x), float(y), 1, 1), q.color);
            }
        }
    }
}

RID QuadBatch::make_unit_quad(RenderingServer *p_rs) {
    PackedVector2Array corners;
    corners.push_back(Vector2(0, 0));
    corners.push_back(Vector2(1, 0));
    corners.push_back(Vector2(1, 1));
    corners.push_back(Vector2(0, 1));
    PackedInt32Array indices;
    for (int32_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(i);

    Array arrays;
    arrays.resize(RenderingServer::ARRAY_MAX);
    arrays[RenderingServer::ARRAY_VERTEX] = corners;
    arrays[RenderingServer::ARRAY_TEX_UV] = corners;
    arrays[RenderingServer::ARRAY_INDEX] = indices;

    const RID quad = p_rs->mesh_create();
    p_rs->mesh_add_surface_from_arrays(quad, RenderingServer::PRIMITIVE_TRIANGLES, arrays);
    return quad;
}

bool QuadBatch::validate() const {
    if (!open && !quads.empty()) return false;
    for (const auto &entry : pools) {
        const BatchPool &pool = entry.second;
        if (pool.used < 0 || size_t(pool.used) > pool.entries.size()) return false;
        if (pool.entries.size() > size_t(MAX_POOL_PER_FRAME)) return false;
        for (const PoolEntry &slot : pool.entries) {
            if (slot.capacity < 0 || (slot.capacity > 0 && !slot.multimesh.is_valid())) return false;
        }
    }
    return true;
}

} // namespace oskel
