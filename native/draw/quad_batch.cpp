#include "draw/quad_batch.hpp"

#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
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
#include <xmmintrin.h>

using namespace godot;

namespace oskel {

bool QuadBatch::inst_off = false;
int32_t QuadBatch::rows_px = 0;

QuadBatch::~QuadBatch() {
    RenderingServer *rs = RenderingServer::get_singleton();
    if (rs == nullptr) return;
    for (auto &[id, pool] : pools) {
        for (const PoolEntry &entry : pool.entries) rs->free_rid(entry.multimesh);
    }
    if (mesh.is_valid()) rs->free_rid(mesh);
}

BatchPool &QuadBatch::pool_for(const RID &p_ci) {
    BatchPool &pool = pools[uint64_t(p_ci.get_id())];
    const int64_t frame = int64_t(Engine::get_singleton()->get_process_frames());
    if (pool.frame != frame) {
        pool.frame = frame;
        pool.used = 0;
    }
    return pool;
}

static int32_t class_of(int64_t p_capacity) {
    int32_t k = 0;
    while ((int64_t(QuadBatch::MIN_CAPACITY) << k) < p_capacity) k++;
    return k;
}

void QuadBatch::use_class(int32_t p_class) {
    // Moving a packed array keeps its data where it is, so growing the list leaves `inst` valid.
    if (staging.size() <= size_t(p_class)) staging.resize(size_t(p_class) + 1);
    PackedFloat32Array &buffer = staging[size_t(p_class)];
    const int64_t floats = (int64_t(MIN_CAPACITY) << p_class) * FLOATS_PER_QUAD;
    if (buffer.size() != floats) buffer.resize(floats);
    const int64_t written = inst_next - inst;
    inst = packed_write(buffer);
    inst_next = inst + written;
    inst_end = inst + floats;
    inst_class = p_class;
}

// A batch is batched unless every push must be drawn at once or its canvas item has used up its MultiMeshes
// for this frame. A batched one starts with room for its MultiMesh's present capacity, so a steady scene
// never grows a buffer.
void QuadBatch::start_batch(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex) {
    if (lane != Lane::CLOSED) {
        const bool same = tex == p_tex && ci == p_ci && !(lane == Lane::INSTANCES && must_draw_at_once());
        if (same) return;
        flush(p_rs);
    }
    ci = p_ci;
    tex = p_tex;
    lane = Lane::QUEUE;
    if (must_draw_at_once()) return;
    BatchPool &pool = pool_for(p_ci);
    if (pool.used >= MAX_POOL_PER_FRAME) return;
    lane = Lane::INSTANCES;
    inst_pool = &pool;
    inst = inst_next = nullptr;
    const bool has_entry = size_t(pool.used) < pool.entries.size();
    use_class(class_of(has_entry ? pool.entries[size_t(pool.used)].capacity : MIN_CAPACITY));
}

float *QuadBatch::take_instances_slow(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex,
                                      int64_t p_count) {
    start_batch(p_rs, p_ci, p_tex);
    if (lane != Lane::INSTANCES) return nullptr;
    if (inst_end - inst_next < FLOATS_PER_QUAD * p_count) {
        // Doubling, as the MultiMesh's capacity will: the buffer of the next class up takes the instances.
        const float *from = inst;
        const int64_t written = inst_next - inst;
        use_class(class_of(written / FLOATS_PER_QUAD + p_count));
        std::copy(from, from + written, inst);
    }
    float *w = inst_next;
    inst_next += FLOATS_PER_QUAD * p_count;
    return w;
}

void QuadBatch::queue(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex, const Rect2 &p_dst,
                      const Rect2 &p_src, const Color &p_col, float p_rim_alpha) {
    start_batch(p_rs, p_ci, p_tex);
    quads.push_back(BatchQuad{p_dst, p_src, p_col, p_rim_alpha});
    if (must_draw_at_once()) flush(p_rs);
}

void QuadBatch::push_quad_other(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex, const Rect2 &p_dst,
                                const Rect2 &p_src, float p_rim_alpha, const Color &p_col) {
    // Without a texture the engine draws a region as a plain modulated rect; queued as a textured quad, its
    // source x would be read as a dither level.
    if (!p_tex.is_valid()) {
        push_rect(p_rs, p_ci, p_dst, p_col);
    } else if (!rim_fits(p_rim_alpha, p_col) || !is_pixel_exact(p_src, p_dst.size.x, p_dst.size.y)) {
        flush(p_rs);
        draw_textured_direct(p_rs, p_ci, p_tex, BatchQuad{p_dst, p_src, p_col, p_rim_alpha});
    } else if (float *w = take_instances(p_rs, p_ci, p_tex, 1)) {
        write_textured(w, p_dst, p_src, p_col, p_rim_alpha);
    } else {
        queue(p_rs, p_ci, p_tex, p_dst, p_src, p_col, p_rim_alpha);
    }
}

void QuadBatch::draw_textured_direct(RenderingServer *p_rs, const RID &p_ci, const RID &p_tex,
                                     const BatchQuad &p_quad) const {
    const DrawRoute out(p_rs, p_ci);
    const Rect2 &dst = p_quad.dst;
    if (p_quad.rim_alpha > 0) {
        const Color rim(rim_color.r, rim_color.g, rim_color.b, p_quad.rim_alpha);
        for (const Vector2 &o : rim_offsets)
            out.texture_region(Rect2(dst.position + o, dst.size), p_tex, p_quad.src, rim);
    }
    out.texture_region(dst, p_tex, p_quad.src, p_quad.color);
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
    const Lane was = lane;
    lane = Lane::CLOSED;
    if (was == Lane::INSTANCES) {
        submit(p_rs);
        return;
    }
    if (quads.empty()) return;
    // Noted like a batched flush, so the frame's first flush restarts the pool whichever way it draws.
    pool_for(ci);
    draw_direct(p_rs);
    quads.clear();
}

// The rectangle instances p_first .. p_end cover, for the multimesh's custom AABB: per axis the smallest and
// largest of every origin and far edge, NaN ones ignored. Both axes are folded at once, in instance order;
// _mm_min_ps(a, b) is a < b ? a : b, so min(acc, v) is _mm_min_ps(v, acc), which, like std::min, never takes
// a NaN and keeps the first of equal values.
static AABB instance_bounds(const float *p_first, const float *p_end) {
    __m128 lo = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 hi = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    for (const float *w = p_first; w < p_end; w += QuadBatch::FLOATS_PER_QUAD) {
        const __m128 origin = _mm_setr_ps(w[3], w[7], 0, 0);
        const __m128 edge = _mm_add_ps(origin, _mm_setr_ps(w[0], w[5], 0, 0));
        lo = _mm_min_ps(_mm_min_ps(edge, origin), lo);
        hi = _mm_max_ps(_mm_max_ps(edge, origin), hi);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo);
    _mm_store_ps(h, hi);
    return AABB(Vector3(l[0], l[1], 0), Vector3(h[0] - l[0], h[1] - l[1], 0));
}

// The open batch has at least one instance, and its buffer is exactly the size of the MultiMesh it fills:
// the room it started with is the entry's capacity, and both double alike from there.
void QuadBatch::submit(RenderingServer *p_rs) {
    BatchPool &pool = *inst_pool;
    if (!mesh.is_valid()) mesh = make_unit_quad(p_rs);
    if (size_t(pool.used) == pool.entries.size()) {
        const RID multimesh = p_rs->multimesh_create();
        p_rs->multimesh_set_mesh(multimesh, mesh);
        pool.entries.push_back(PoolEntry{multimesh, 0});
    }
    PoolEntry &entry = pool.entries[size_t(pool.used)];
    pool.used++;
    const int64_t n = (inst_next - inst) / FLOATS_PER_QUAD;
    if (entry.capacity < n) {
        // Capacities only grow, so a steady scene stops allocating after its first frames.
        entry.capacity = int32_t(capacity_for(n));
        p_rs->multimesh_allocate_data(entry.multimesh, entry.capacity,
                                      RenderingServer::MULTIMESH_TRANSFORM_2D, true, true, false);
    }
    // Gathered here rather than per push: a running bound in the object would chain every push to the last.
    const AABB bounds = instance_bounds(inst, inst_next);
    const int64_t visible = visible_count(n, entry.capacity);
    // Their other floats keep whatever the buffer held.
    for (float *w = inst_next; w < inst + visible * FLOATS_PER_QUAD; w += FLOATS_PER_QUAD) {
        w[0] = 0;
        w[5] = 0;
    }
    inst = inst_next = inst_end = nullptr;

    p_rs->multimesh_set_buffer(entry.multimesh, staging[size_t(inst_class)]);
    p_rs->multimesh_set_custom_aabb(entry.multimesh, bounds);
    p_rs->multimesh_set_visible_instances(entry.multimesh, int32_t(visible));
    p_rs->canvas_item_add_multimesh(ci, entry.multimesh, tex);
}

void QuadBatch::draw_direct(RenderingServer *p_rs) {
    if (tex.is_valid()) {
        for (const BatchQuad &q : quads) draw_textured_direct(p_rs, ci, tex, q);
        return;
    }
    const DrawRoute out(p_rs, ci);
    for (const BatchQuad &q : quads) {
        if (q.src.position.x <= 0) {
            out.rect(q.dst, q.color);
            continue;
        }
        const int32_t level = sat_i32(q.src.position.x);
        const int64_t x0 = sat_i32(q.dst.position.x);
        const int64_t y0 = sat_i32(q.dst.position.y);
        const int64_t w = sat_i32(q.dst.size.x);
        const int64_t h = sat_i32(q.dst.size.y);
        for (int64_t y = y0; y < y0 + h; y++) {
            for (int64_t x = x0; x < x0 + w; x++) {
                if (bayer_covers(x, y, level)) out.rect(Rect2(float(x), float(y), 1, 1), q.color);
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

static bool is_capacity(int32_t p_capacity) {
    return p_capacity == 0 ||
           (p_capacity >= QuadBatch::MIN_CAPACITY && p_capacity == QuadBatch::capacity_for(p_capacity));
}

bool QuadBatch::validate() const {
    for (const auto &[id, pool] : pools) {
        if (pool.used < 0 || size_t(pool.used) > pool.entries.size() || pool.used > MAX_POOL_PER_FRAME)
            return false;
        for (const PoolEntry &entry : pool.entries) {
            if (!entry.multimesh.is_valid() || !is_capacity(entry.capacity)) return false;
        }
    }
    for (size_t k = 0; k < staging.size(); k++) {
        const int64_t size = staging[k].size();
        if (size != 0 && size != (int64_t(MIN_CAPACITY) << k) * FLOATS_PER_QUAD) return false;
    }
    const bool none_open = inst == nullptr && inst_next == nullptr && inst_end == nullptr;
    switch (lane) {
    case Lane::CLOSED:
        return quads.empty() && none_open;
    case Lane::QUEUE:
        return !quads.empty() && none_open;
    case Lane::INSTANCES: {
        if (!quads.empty() || inst_pool == nullptr || size_t(inst_class) >= staging.size()) return false;
        const PackedFloat32Array &buffer = staging[size_t(inst_class)];
        if (inst != packed_read(buffer) || inst_end != inst + buffer.size()) return false;
        if (inst_next <= inst || inst_next > inst_end || (inst_next - inst) % FLOATS_PER_QUAD != 0)
            return false;
        // The buffer is at least as large as the MultiMesh it will fill, so the two stay equal.
        const BatchPool &pool = *inst_pool;
        if (pool.used >= MAX_POOL_PER_FRAME) return false;
        const int64_t room = (inst_end - inst) / FLOATS_PER_QUAD;
        return size_t(pool.used) == pool.entries.size() || pool.entries[size_t(pool.used)].capacity <= room;
    }
    }
    return false;
}

} // namespace oskel
