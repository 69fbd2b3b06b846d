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

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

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
                   const godot::Color &p_col);
    // Draws one pixel row at a density level: below 1 nothing, 1 to 15 dithered, above 15 solid.
    void dither_span(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::Rect2 &p_span,
                     const godot::Color &p_col, int32_t p_level);
    // Queues (or, when it cannot be batched, draws at once) one textured quad, rimmed when p_rim_alpha > 0.
    void push_quad(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                   const godot::Rect2 &p_dst, const godot::Rect2 &p_src, float p_rim_alpha,
                   const godot::Color &p_col);
    // Submits the open batch. The owner calls it once after the last push of a drawing call.
    void flush(godot::RenderingServer *p_rs);
    // Checks the pools; true when they hold. For tests and the call fuzzer.
    bool validate() const;

    // True when the quad is a 1:1 copy of a whole-pixel source region that the canvas material can address.
    static bool is_pixel_exact(const godot::Rect2 &p_src, float p_dst_w, float p_dst_h);
    // Draws the queued quads one by one with ordinary canvas commands (or records them).
    void draw_direct(godot::RenderingServer *p_rs);
    // Builds the unit quad mesh (0, 0)-(1, 1), texture coordinates equal to the vertices.
    static godot::RID make_unit_quad(godot::RenderingServer *p_rs);
    // Instances to allocate for p_count quads: powers of two from MIN_CAPACITY, so growth rarely reallocates.
    static int64_t capacity_for(int64_t p_count);
    // Instances to show for p_count quads: coarse steps, so the engine's visible count changes rarely.
    static int64_t visible_count(int64_t p_count, int64_t p_capacity);

private:
    void start_batch(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex);
    void queue(godot::RenderingServer *p_rs, const godot::Rect2 &p_dst, godot::Rect2 p_src,
               const godot::Color &p_col, float p_rim_alpha);
    void draw_textured_direct(godot::RenderingServer *p_rs, const godot::RID &p_ci, const godot::RID &p_tex,
                              const BatchQuad &p_quad) const;
    void submit(godot::RenderingServer *p_rs, PoolEntry &r_entry);
    void write_instances(int32_t p_visible, godot::Rect2 &r_bounds);

    godot::RID mesh;                               // shared unit quad, made on the first batched flush
    std::unordered_map<uint64_t, BatchPool> pools; // key: the canvas-item RID's id
    godot::RID ci;                                 // canvas item of the open (or last) batch
    godot::RID tex; // texture of the open (or last) batch; invalid for a flat batch
    bool open = false;
    std::vector<BatchQuad> quads;
    godot::PackedFloat32Array buffer; // instance staging, shared by all pools and reused
};

} // namespace oskel
