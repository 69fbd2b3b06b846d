#pragma once

// QuadBatch is the pixel-quad output path of the drawers: axis-aligned flat or textured rectangles in
// canvas-item pixels. Consecutive quads for one canvas item and one texture are queued and submitted as the
// instances of one MultiMesh, drawn with a single canvas command. The MultiMeshes are pooled per canvas item
// and reused in the same order every frame, so a steady scene creates no engine resources and allocates
// nothing. Partial coverage is ordered dithering against `bayer4`.
//
// When batching cannot be used (`QuadBatch::inst_off`, an active DrawRec recorder, a pool used up for the
// frame, a textured quad that is not a 1:1 pixel copy) quads are drawn one by one with ordinary canvas
// commands, or recorded into the active recorder.
//
// Usage: push any number of quads, then call `flush` once at the end of the drawing call. A change of canvas
// item or texture flushes the previous batch by itself. Only the script thread may use it.
//
// A batch is drawn one way or the other as a whole, decided when its first quad arrives. A batched one
// writes each quad straight into the instance buffer its MultiMesh is filled from, through the inline push
// functions below: a steady frame costs one room check and sixteen stores per quad. A direct one queues
// its quads as `BatchQuad`s for the canvas commands of `flush`.

#include "core/saturate.hpp"
#include "draw/draw_rec.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace oskel {

// The 4x4 ordered-dither matrix, row-major: row y & 3, column x & 3. A pixel is drawn at density level L
// when its entry is below L, so level L draws L of every 16 pixels. Every dithering drawer uses it.
inline constexpr int32_t bayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Whether pixel (x, y) is drawn at level p_level. `& 3` on the two's-complement value continues the pattern
// across negative coordinates.
inline bool bayer_covers(int64_t p_x, int64_t p_y, int32_t p_level) {
    return bayer4[(p_y & 3) * 4 + (p_x & 3)] < p_level;
}

struct BatchQuad {
    // A negative w on a textured quad mirrors it horizontally over x .. x + |w|.
    godot::Rect2 dst;
    // Textured quad: the source region in texture pixels. Flat quad: x is the dither level (1 to 15) or 0
    // for solid; y, w and h are 0.
    godot::Rect2 src;
    godot::Color color;
    float rim_alpha = 0; // above 0 marks a rimmed sprite and gives its rim's opacity
};

struct PoolEntry {
    godot::RID multimesh;
    int32_t capacity = 0; // instances allocated; 0 until the first allocation
};

struct BatchPool {
    int64_t frame = 0; // the process frame at the pool's last reset
    int32_t used = 0;  // entries taken during that frame
    std::vector<PoolEntry> entries;
};

class QuadBatch {
public:
    static constexpr int32_t FLOATS_PER_QUAD = 16;
    // A canvas item draws at most this many MultiMeshes per process frame; further batches go direct.
    static constexpr int32_t MAX_POOL_PER_FRAME = 512;
    static constexpr int32_t MIN_CAPACITY = 16;
    static constexpr int32_t MAX_LEVEL = 15;
    // The canvas material reads a textured instance's source position shifted by this much.
    static constexpr float SOURCE_SHIFT = 2048.0f;

    // Process-wide switches, written only through SpriteBatch.
    // While true every push flushes at once and every flush draws quad by quad; no MultiMesh is used.
    static bool inst_off;
    // How dither_span draws a dithered span: 1 always as pixels; 2 as pixels when wider than 8; 3 as pixels
    // when 8 wide or narrower; anything else always as one flat quad carrying its level.
    static int32_t rows_px;

    // Rim of rimmed sprites, written by SpriteBatch; the other owners keep the defaults.
    float rim_pad = 0;                                 // margin added on every side of a rimmed instance
    godot::Color rim_color = godot::Color(0, 0, 0, 1); // only r, g, b are used
    std::vector<godot::Vector2> rim_offsets;           // offsets of the rim copies on the direct path

    QuadBatch() = default;
    // Frees every pooled MultiMesh and then the unit mesh while the server still exists.
    ~QuadBatch();
    QuadBatch(const QuadBatch &) = delete;
    QuadBatch &operator=(const QuadBatch &) = delete;

    // Queues one solid flat quad.
    void push_rect(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::Rect2 &p_rect,
                   const godot::Color &p_col) {
        if (float *w = take_instances(p_rs, p_ci, godot::RID(), 1)) {
            write_flat(w, p_rect, 0.0f, p_col);
            return;
        }
        queue(p_rs, p_ci, godot::RID(), p_rect, godot::Rect2(), p_col, 0);
    }
    // Draws one pixel row at a density level: below 1 nothing, 1 to 15 dithered, above 15 solid.
    void dither_span(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::Rect2 &p_span,
                     const godot::Color &p_col, int32_t p_level) {
        if (p_level < 1) return;
        if (p_level > MAX_LEVEL) {
            push_rect(p_rs, p_ci, p_span, p_col);
        } else if (span_as_pixels(p_span.size.x)) {
            push_pixel_row(p_rs, p_ci, p_span, p_col, p_level);
        } else if (float *w = take_instances(p_rs, p_ci, godot::RID(), 1)) {
            write_flat(w, p_span, float(p_level), p_col);
        } else {
            queue(p_rs, p_ci, godot::RID(), p_span, godot::Rect2(float(p_level), 0, 0, 0), p_col, 0);
        }
    }
    // Queues (or, when it cannot be batched, draws at once) one textured quad, rimmed when p_rim_alpha > 0.
    void push_quad(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                   const godot::Rect2 &p_dst, const godot::Rect2 &p_src, float p_rim_alpha,
                   const godot::Color &p_col) {
        if (p_tex.is_valid() && rim_fits(p_rim_alpha, p_col) &&
            is_pixel_exact(p_src, p_dst.size.x, p_dst.size.y)) {
            if (float *w = take_instances(p_rs, p_ci, p_tex, 1)) {
                write_textured(w, p_dst, p_src, p_col, p_rim_alpha);
                return;
            }
        }
        push_quad_other(p_rs, p_ci, p_tex, p_dst, p_src, p_rim_alpha, p_col);
    }
    // Submits the open batch. The owner calls it once after the last push of a drawing call.
    void flush(godot::RenderingServer *p_rs);

    // True when the quad is a 1:1 copy of a whole-pixel source region that the canvas material can address.
    static bool is_pixel_exact(const godot::Rect2 &p_src, float p_dst_w, float p_dst_h) {
        return std::abs(p_dst_w) == p_src.size.x && p_dst_h == p_src.size.y &&
               is_whole_in(p_src.position.x, 0, MAX_SOURCE_POS) &&
               is_whole_in(p_src.position.y, 0, MAX_SOURCE_POS) &&
               is_whole_in(p_src.size.x, 1, MAX_SOURCE_SIZE) && is_whole_in(p_src.size.y, 1, MAX_SOURCE_SIZE);
    }
    // Draws the queued quads one by one with ordinary canvas commands (or records them).
    void draw_direct(godot::RenderingServer *p_rs);
    // Builds the unit quad mesh (0, 0)-(1, 1), texture coordinates equal to the vertices.
    static godot::RID make_unit_quad(godot::RenderingServer *p_rs);
    // Instances to allocate for p_count quads: powers of two from MIN_CAPACITY, so growth rarely reallocates.
    static int64_t capacity_for(int64_t p_count);
    // Instances to show for p_count quads: coarse steps, so the engine's visible count changes rarely.
    static int64_t visible_count(int64_t p_count, int64_t p_capacity);

    // The batch's invariants: the open batch and its buffer, every pool's use count and capacities.
    bool validate() const;

private:
    enum class Lane : uint8_t {
        CLOSED,    // nothing open
        INSTANCES, // the open batch is written into staging[inst_class] and drawn as one MultiMesh
        QUEUE,     // the open batch is queued in `quads` and drawn by draw_direct
    };

    static constexpr float MAX_SOURCE_POS = 4096.0f;
    static constexpr float MAX_SOURCE_SIZE = 2048.0f;
    // rows_px: spans up to this width count as narrow.
    static constexpr float NARROW_SPAN = 8.0f;

    static bool must_draw_at_once() { return inst_off || DrawRec::active != nullptr; }
    // A rimmed instance carries rim_alpha + 1 in place of the colour's alpha, so only an opaque colour and a
    // rim alpha up to 1 fit in it.
    static bool rim_fits(float p_rim_alpha, const godot::Color &p_col) {
        return p_rim_alpha <= 0 || (p_col.a == 1 && p_rim_alpha <= 1);
    }
    // Cheaper than a floor per component. The range test fails for NaN and bounds the value well inside
    // int32, so the plain truncation that follows is defined and exact.
    static bool is_whole_in(float p_value, float p_lo, float p_hi) {
        return p_value >= p_lo && p_value <= p_hi && float(int32_t(p_value)) == p_value;
    }
    static bool span_as_pixels(float p_width) {
        switch (rows_px) {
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

    // p_count instance slots of the open batch for p_ci and p_tex, taken in order, or null when the batch
    // for them draws direct; opens that batch (flushing another) when needed. The fast test is inline; a
    // new batch or a full buffer goes out of line.
    float *take_instances(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                          int64_t p_count) {
        // No batched batch open leaves no room, so the room test also tests the lane.
        if (ci == p_ci && tex == p_tex && inst_end - inst_next >= FLOATS_PER_QUAD * p_count &&
            !must_draw_at_once()) {
            float *w = inst_next;
            inst_next += FLOATS_PER_QUAD * p_count;
            return w;
        }
        return take_instances_slow(p_rs, p_ci, p_tex, p_count);
    }
    float *take_instances_slow(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                               int64_t p_count);

    // The two transform rows of an instance of the engine's 2D multimesh layout (x axis, y axis and origin
    // per row) and its colour's r, g, b. The quad grows by p_pad on every side; a negative width mirrors it,
    // the x axis then pointing left from the right edge.
    static void write_transform(float *r_w, const godot::Rect2 &p_dst, const godot::Color &p_col,
                                float p_pad) {
        const float abs_w = std::abs(p_dst.size.x);
        const bool mirrored = p_dst.size.x < 0;
        const float sx = mirrored ? -(abs_w + 2 * p_pad) : abs_w + 2 * p_pad;
        const float ox = mirrored ? p_dst.position.x + abs_w + p_pad : p_dst.position.x - p_pad;
        const float sy = p_dst.size.y + 2 * p_pad;
        const float oy = p_dst.position.y - p_pad;
        r_w[0] = sx;
        r_w[1] = 0;
        r_w[2] = 0;
        r_w[3] = ox;
        r_w[4] = 0;
        r_w[5] = sy;
        r_w[6] = 0;
        r_w[7] = oy;
        r_w[8] = p_col.r;
        r_w[9] = p_col.g;
        r_w[10] = p_col.b;
    }
    // The custom data is what the canvas material reads: a dithered quad's level with its row phase in
    // quarters, the column phase of its left edge and its width; zeros for a solid one (level 0).
    static void write_flat(float *r_w, const godot::Rect2 &p_dst, float p_level, const godot::Color &p_col) {
        write_transform(r_w, p_dst, p_col, 0.0f);
        r_w[11] = p_col.a;
        const bool dithered = p_level > 0;
        r_w[12] = dithered ? p_level + 0.25f * float(sat_i32(p_dst.position.y) & 3) : 0.0f;
        r_w[13] = dithered ? float(sat_i32(p_dst.position.x) & 3) : 0.0f;
        r_w[14] = 0;
        r_w[15] = dithered ? p_dst.size.x : 0.0f;
    }
    // A textured quad's custom data is its source region, the position shifted by -2048; a rimmed sprite has
    // its height negated and rim alpha + 1 as its alpha.
    void write_textured(float *r_w, const godot::Rect2 &p_dst, const godot::Rect2 &p_src,
                        const godot::Color &p_col, float p_rim_alpha) {
        const bool rimmed = p_rim_alpha > 0;
        write_transform(r_w, p_dst, p_col, rimmed ? rim_pad : 0.0f);
        r_w[11] = rimmed ? p_rim_alpha + 1 : p_col.a;
        r_w[12] = p_src.position.x - SOURCE_SHIFT;
        r_w[13] = p_src.position.y - SOURCE_SHIFT;
        r_w[14] = p_src.size.x;
        r_w[15] = rimmed ? -p_src.size.y : p_src.size.y;
    }

    // The covered pixels of the span's first row as 1x1 solid quads, whatever the span's height. The row
    // pattern repeats every 4 columns, so the covered count is known before the first pixel is written.
    void push_pixel_row(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::Rect2 &p_span,
                        const godot::Color &p_col, int32_t p_level) {
        const int64_t n = sat_i32(p_span.size.x);
        if (n <= 0) return;
        const int64_t x0 = sat_i32(p_span.position.x);
        const int64_t y = sat_i32(p_span.position.y);
        // Bit i: pixel x0 + i (and every fourth one after it) is covered.
        uint32_t phase = 0;
        for (int64_t i = 0; i < 4; i++) phase |= uint32_t(bayer_covers(x0 + i, y, p_level)) << i;
        // Set bits of a 4-bit value: the target has no population-count instruction to rely on.
        static constexpr int8_t BITS_SET[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
        const int64_t covered = n / 4 * BITS_SET[phase] + BITS_SET[phase & ((1u << (n & 3)) - 1)];
        if (covered == 0) return;
        float *w = take_instances(p_rs, p_ci, godot::RID(), covered);
        if (w == nullptr) {
            for (int64_t i = 0; i < n; i++) {
                if ((phase >> (i & 3)) & 1) {
                    queue(p_rs, p_ci, godot::RID(),
                          godot::Rect2(p_span.position.x + float(i), p_span.position.y, 1, 1), godot::Rect2(),
                          p_col, 0);
                }
            }
            return;
        }
        for (int64_t i = 0; i < n; i++) {
            if (!((phase >> (i & 3)) & 1)) continue;
            write_flat(w, godot::Rect2(p_span.position.x + float(i), p_span.position.y, 1, 1), 0.0f, p_col);
            w += FLOATS_PER_QUAD;
        }
    }

    // Opens a batch for p_ci and p_tex unless one is open for them, flushing a different one first.
    void start_batch(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex);
    // Queues one quad into the direct batch for p_ci and p_tex, drawing it at once while every push must be.
    void queue(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
               const godot::Rect2 &p_dst, const godot::Rect2 &p_src, const godot::Color &p_col,
               float p_rim_alpha);
    // push_quad for a quad without texture, one that cannot be batched, or the first of a batch.
    void push_quad_other(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                         const godot::Rect2 &p_dst, const godot::Rect2 &p_src, float p_rim_alpha,
                         const godot::Color &p_col);
    void draw_textured_direct(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                              const BatchQuad &p_quad) const;
    // The pool of p_ci, its use count restarted when a new process frame has begun.
    BatchPool &pool_for(const godot::RID &p_ci);
    // Makes staging[p_class] the instance buffer of the open batch.
    void use_class(int32_t p_class);
    void submit(godot::RenderingServer *p_rs);

    godot::RID mesh;                               // shared unit quad, made on the first batched flush
    std::unordered_map<uint64_t, BatchPool> pools; // key: the canvas-item RID's id
    godot::RID ci;                                 // canvas item of the open (or last) batch
    godot::RID tex; // texture of the open (or last) batch; invalid for a flat batch
    Lane lane = Lane::CLOSED;
    std::vector<BatchQuad> quads; // the queue of a direct batch

    // Instance buffers by capacity class: staging[k] holds MIN_CAPACITY << k instances, the exact size of a
    // MultiMesh of that capacity, so no flush resizes one. Reused by every pool, kept between frames.
    std::vector<godot::PackedFloat32Array> staging;
    // The open batched batch: its buffer staging[inst_class], written through pointers taken once, from
    // inst on; the next instance and the end of the buffer (both null while none is open); its pool.
    float *inst = nullptr;
    float *inst_next = nullptr;
    float *inst_end = nullptr;
    int32_t inst_class = 0;
    BatchPool *inst_pool = nullptr; // map nodes stay put when the map grows
};

} // namespace oskel
