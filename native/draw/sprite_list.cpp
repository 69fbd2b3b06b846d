/*
 * Copies flat sprite records, splits them into runs and replays those runs as canvas commands.
 * build stores the records, then walks them in order and has fill_slot write each batchable run
 * into a pooled multimesh. emit changes nothing in the list and reads the runs, records and
 * modulate left by the last build, so build comes first. release empties the list, after which
 * build can start again.
 */
#include "draw/sprite_list.hpp"

#include "core/packed_access.hpp"
#include "draw/draw_route.hpp"
#include "draw/quad_batch.hpp"

#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace godot;

namespace oskel {

Rect2 SpriteList::record_dst(int32_t p_index) const {
    const float *q = &quads[size_t(p_index) * RECORD_FLOATS];
    return Rect2(q[0], q[1], q[2], q[3]);
}

// The source region follows the destination in the same record: record 2 starts at float 16, so
// its source starts at float 20.
Rect2 SpriteList::record_src(int32_t p_index) const {
    const float *q = &quads[size_t(p_index) * RECORD_FLOATS + 4];
    return Rect2(q[0], q[1], q[2], q[3]);
}

void SpriteList::build(RenderingServer *p_rs, const float *p_records, const RID *p_textures, int32_t p_count,
                       const Color &p_modulate) {
    runs.clear();
    // A negative count becomes zero here, because cast to size_t it would turn into a huge length.
    // The copy has to precede the loop, since batchable and fill_slot read quads and not
    // p_records.
    quads.assign(p_records, p_records + size_t(std::max(p_count, 0)) * RECORD_FLOATS);
    modulate = p_modulate;
    // Must exist before the first fill_slot call, which attaches it to every multimesh it creates.
    if (!mesh.is_valid()) mesh = QuadBatch::make_unit_quad(p_rs);

    const auto batchable = [&](int32_t p_index) {
        const Rect2 dst = record_dst(p_index);
        return p_textures[p_index].is_valid() &&
               QuadBatch::is_pixel_exact(record_src(p_index), dst.size.x, dst.size.y);
    };
    PackedFloat32Array buffer; // shared by the runs of this build
    int32_t slot = 0;
    int32_t i = 0;
    while (i < p_count) {
        const RID &tex = p_textures[i];
        if (!batchable(i)) {
            // An unbatchable record is a run of its own, even beside others like it, and uses up
            // no pool slot.
            runs.push_back(SpriteRun{tex, i, 1, -1});
            i++;
            continue;
        }
        // Only neighbours are joined, which keeps the drawing order. Batchable records with
        // textures A, A, B, A give three runs of 2, 1 and 1 in slots 0, 1 and 2.
        int32_t end = i + 1;
        while (end < p_count && p_textures[end] == tex && batchable(end)) end++;
        const SpriteRun run{tex, i, end - i, slot};
        fill_slot(p_rs, slot, run, buffer);
        runs.push_back(run);
        slot++;
        i = end;
    }
}

// Instance layout, the engine's 2D transform rows then colour and custom data: x scale, 0, 0, x origin,
// 0, y scale, 0, y origin, the modulate, then the source region for the canvas material. A mirrored record
// (negative width) has its x axis pointing left from its right edge.
void SpriteList::fill_slot(RenderingServer *p_rs, int32_t p_slot, const SpriteRun &p_run,
                           PackedFloat32Array &r_buffer) {
    // build hands out slots upwards from 0, so p_slot is at most one past the end and a single
    // push is enough. The starting capacity of 0 forces the allocation below.
    if (size_t(p_slot) == pool.size()) {
        const RID multimesh = p_rs->multimesh_create();
        p_rs->multimesh_set_mesh(multimesh, mesh);
        pool.push_back(MultimeshSlot{multimesh, 0});
    }
    // Taken after the push, which may move the pool's elements.
    MultimeshSlot &entry = pool[size_t(p_slot)];
    if (entry.capacity < p_run.count) {
        entry.capacity = int32_t(QuadBatch::capacity_for(p_run.count));
        p_rs->multimesh_allocate_data(entry.multimesh, entry.capacity,
                                      RenderingServer::MULTIMESH_TRANSFORM_2D, true, true, false);
    }
    // Sized for the whole capacity, not the run, because the server expects a buffer that matches
    // the allocation.
    r_buffer.resize(int64_t(entry.capacity) * INSTANCE_FLOATS);
    float *w = packed_write(r_buffer);

    float min_x = std::numeric_limits<float>::infinity();
    float min_y = min_x;
    float max_x = -min_x;
    float max_y = -min_x;
    for (int32_t j = 0; j < p_run.count; j++, w += INSTANCE_FLOATS) {
        const Rect2 dst = record_dst(p_run.first + j);
        const Rect2 src = record_src(p_run.first + j);
        const float width = std::abs(dst.size.x);
        const bool mirrored = dst.size.x < 0;
        w[0] = mirrored ? -width : width;
        w[1] = 0;
        w[2] = 0;
        // A record at x 10 with width -4 gets scale -4 and origin 14, so it covers 10 to 14.
        w[3] = mirrored ? dst.position.x + width : dst.position.x;
        w[4] = 0;
        w[5] = dst.size.y;
        w[6] = 0;
        w[7] = dst.position.y;
        w[8] = modulate.r;
        w[9] = modulate.g;
        w[10] = modulate.b;
        w[11] = modulate.a;
        w[12] = src.position.x - QuadBatch::SOURCE_SHIFT;
        w[13] = src.position.y - QuadBatch::SOURCE_SHIFT;
        w[14] = src.size.x;
        w[15] = src.size.y;
        // Widened by the width on both sides, so the box holds the record mirrored or not.
        min_x = std::min(min_x, dst.position.x - width);
        max_x = std::max(max_x, dst.position.x + width);
        min_y = std::min(min_y, dst.position.y);
        max_y = std::max(max_y, dst.position.y + dst.size.y);
    }
    const int64_t visible = QuadBatch::visible_count(p_run.count, entry.capacity);
    // Visible instances past the run may hold values of an earlier run in the shared buffer. Zero
    // scales collapse them to nothing; w already points at the first of them.
    for (int64_t j = p_run.count; j < visible; j++, w += INSTANCE_FLOATS) {
        w[0] = 0;
        w[5] = 0;
    }
    p_rs->multimesh_set_buffer(entry.multimesh, r_buffer);
    p_rs->multimesh_set_custom_aabb(entry.multimesh,
                                    AABB(Vector3(min_x, min_y, 0), Vector3(max_x - min_x, max_y - min_y, 0)));
    p_rs->multimesh_set_visible_instances(entry.multimesh, int32_t(visible));
}

int32_t SpriteList::emit(RenderingServer *p_rs, const RID &p_ci) const {
    for (const SpriteRun &run : runs) {
        // Tested on each emit, so switching inst_off takes effect without a rebuild.
        if (run.slot >= 0 && !QuadBatch::inst_off) {
            p_rs->canvas_item_add_multimesh(p_ci, pool[size_t(run.slot)].multimesh, run.tex);
            continue;
        }
        for (int32_t j = run.first; j < run.first + run.count; j++) {
            DrawRoute::server_only(p_rs, p_ci)
                .texture_region(record_dst(j), run.tex, record_src(j), modulate);
        }
    }
    return int32_t(runs.size());
}

void SpriteList::release() {
    if (RenderingServer *rs = RenderingServer::get_singleton()) {
        // The multimeshes go before the mesh they refer to.
        for (const MultimeshSlot &entry : pool) rs->free_rid(entry.multimesh);
        if (mesh.is_valid()) rs->free_rid(mesh);
    }
    runs.clear();
    quads.clear();
    pool.clear();
    // An invalid mesh makes the next build create a new one.
    mesh = RID();
}

bool SpriteList::validate() const {
    if (quads.size() % RECORD_FLOATS != 0) return false;
    const int64_t records = int64_t(quads.size() / RECORD_FLOATS);
    for (const SpriteRun &run : runs) {
        // Added in 64 bits, so a damaged first or count cannot overflow past the check.
        if (run.first < 0 || run.count < 1 || int64_t(run.first) + run.count > records) return false;
        if (run.slot >= 0 && (size_t(run.slot) >= pool.size() || pool[size_t(run.slot)].capacity < run.count))
            return false;
    }
    return true;
}

} // namespace oskel
