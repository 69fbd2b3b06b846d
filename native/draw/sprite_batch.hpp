#pragma once

// SpriteBatch draws one frame's y-sorted sprites (enemies, props) into a canvas item, each in up to three
// passes with its own texture and modulate per pass, optionally with a rim outline and a drop shadow. The
// scripts fill it with set_frame, set_rims and sort_keys; the enemy draw preparation fills it natively with
// prepare and set_shadows. Emitting walks the sprites in key order, so the scripts can interleave their own
// drawing between key ranges (emit_until, then emit_rest).
//
// Sprites are drawn directly as texture regions, or, while `instanced`, through the object's own QuadBatch,
// which turns runs of pixel-exact quads sharing a texture into multimesh instances. Texture regions that
// SpriteBatch issues itself always reach the rendering server, even while a DrawRec recorder is active; only
// what it hands to the QuadBatch follows the batcher's handling of the recorder.
//
// It also keeps recorded figures (lists of textured quads drawn any number of times) and stored quad lists
// built once into multimesh runs (SpriteList).
//
// Frame record layouts, 8 floats each: destination x, y, w, h, then source x, y, w, h in texture pixels.
// A negative destination width draws the region mirrored. Sprite i owns rects[8i .. 8i+7], the entries
// 3i + pass of mods and tex, keys[i], rim_alpha[i] and shadows[8i .. 8i+7].

#include "draw/quad_batch.hpp"
#include "draw/sprite_list.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace oskel {

// One quad of a recorded figure, in the figure's own coordinates.
struct FigQuad {
    // Bits of `flags`.
    static constexpr int32_t MODULATE_ALL = 1; // set: col x modulate; clear: only alpha x modulate's alpha
    static constexpr int32_t REPEAT = 2;       // drawn once per offset when emit_fig is given offsets

    godot::RID tex;
    godot::Rect2 dst;
    godot::Rect2 src;
    godot::Color col;
    int32_t flags = 0;
};

using Figure = std::vector<FigQuad>;

class SpriteBatch : public godot::RefCounted {
    GDCLASS(SpriteBatch, godot::RefCounted)

public:
    static constexpr int64_t QUAD_FLOATS = 8;
    static constexpr int64_t PASSES = 3;
    // Stored quad lists have the ids 0 to MAX_LIST_ID.
    static constexpr int64_t MAX_LIST_ID = 64;

    SpriteBatch() = default;
    // Frees every stored list's multimeshes and mesh, then the batcher's pool. Textures are never freed.
    ~SpriteBatch();

    // Script methods, in binding order.
    godot::PackedInt32Array order(const godot::PackedFloat32Array &p_keys) const;
    void sort_keys(const godot::PackedFloat32Array &p_keys);
    void set_rims(const godot::PackedFloat32Array &p_alpha, const godot::PackedVector2Array &p_offsets,
                  const godot::Color &p_rim);
    int64_t emit_shown(const godot::RID &p_ci, int64_t p_pass, const godot::Color &p_tint);
    void rewind();
    int64_t emit_until(const godot::RID &p_ci, double p_key, bool p_inclusive, int64_t p_pass,
                       const godot::Color &p_tint);
    int64_t emit_rest(const godot::RID &p_ci, int64_t p_pass, const godot::Color &p_tint);
    int64_t emit_by_tex(const godot::RID &p_ci, int64_t p_pass, const godot::Color &p_tint);
    int64_t emit_quads(const godot::RID &p_ci, const godot::RID &p_texture,
                       const godot::PackedFloat32Array &p_quads);
    int64_t emit_shadows(const godot::RID &p_ci);
    void fig_clear();
    void list_set(int64_t p_id, const godot::PackedFloat32Array &p_quads, const godot::Array &p_tex,
                  const godot::Color &p_mod);
    int64_t list_emit(const godot::RID &p_ci, int64_t p_id) const;
    void fig_begin();
    int64_t fig_end(int64_t p_into);
    void fig_quad(const godot::RID &p_tex, const godot::Rect2 &p_dst, const godot::Rect2 &p_src,
                  const godot::Color &p_col, int64_t p_flags);
    void fig_pieces(const godot::Array &p_tex, const godot::PackedVector2Array &p_place,
                    const godot::PackedFloat32Array &p_src, const godot::PackedColorArray &p_tint,
                    const godot::Vector2 &p_top, double p_k, bool p_flip);
    int64_t emit_fig(const godot::RID &p_ci, int64_t p_id, const godot::Color &p_mod,
                     const godot::PackedVector2Array &p_offs, const godot::Vector2 &p_shift,
                     const godot::Transform2D &p_turn, bool p_turned, bool p_inst);
    void emit_pieces(const godot::RID &p_ci, const godot::Array &p_tex,
                     const godot::PackedVector2Array &p_place, const godot::PackedFloat32Array &p_src,
                     const godot::PackedColorArray &p_tint, const godot::Vector2 &p_top, double p_k,
                     bool p_flip, const godot::Color &p_mod, const godot::PackedVector2Array &p_offs) const;
    void set_frame(const godot::PackedFloat32Array &p_rects, const godot::PackedColorArray &p_mods,
                   const godot::Array &p_tex);
    int64_t emit(const godot::RID &p_ci, const godot::PackedInt32Array &p_idx, int64_t p_pass,
                 const godot::Color &p_tint) const;
    void set_instanced(bool p_on);
    bool is_instanced() const;
    void set_inst_off(bool p_on);
    void set_rows_px(int64_t p_on);

    // Native frame fill of the enemy draw preparation, once per frame, prepare first. The lists are read in
    // place and copied into storage the batch keeps, so a steady frame allocates nothing. Afterwards the
    // batch is sorted and rewound and its shadow list is empty.
    void prepare(const godot::PackedFloat32Array &p_rects, const godot::PackedColorArray &p_mods,
                 const std::vector<godot::RID> &p_tex, const std::vector<float> &p_keys,
                 const std::vector<float> &p_rim_alpha, const godot::Color &p_rim,
                 const godot::PackedVector2Array &p_rim_offsets);
    // Replaces the shadow list (one record per sprite, in sprite order) and its texture.
    void set_shadows(const std::vector<float> &p_shadows, const godot::RID &p_shadow_tex);

    // Read access for native callers.
    const std::vector<int32_t> &get_draw_order() const { return draw_order; }
    // Checks the draw order, the stored lists and the quad pools; true when they hold. For tests and the
    // call fuzzer.
    bool validate() const;
    int32_t get_cursor() const { return cursor; }
    bool are_shadows_done() const { return shadows_done; }
    bool is_rim_mirrored() const { return rim_mirrored; }
    const QuadBatch &get_batch() const { return batch; }
    const SpriteList *get_list(int64_t p_id) const;

protected:
    static void _bind_methods();

private:
    struct Sprite {
        godot::Rect2 dst;
        godot::Rect2 src;
        godot::RID tex;
        godot::Color mod;
    };
    struct Piece {
        godot::RID tex;
        godot::Rect2 dst;
        godot::Rect2 src;
        godot::Color tint;
    };

    // The frame arrays, read through pointers taken once per emit call rather than per sprite: every
    // access through a packed array is a call into the engine in the real bindings.
    struct FrameView {
        const float *rects;
        int64_t sprites; // complete records
        const godot::Color *mods;
        int64_t mod_count;
    };
    FrameView frame_view() const;
    // The sprite test: false when sprite i lacks a record, a texture or a modulate for the pass, or its
    // texture is not valid. A negative entry index fails too.
    bool sprite_at(const FrameView &p_view, int64_t p_index, int64_t p_pass, Sprite &r_sprite) const;
    bool shadow_at(int64_t p_index, godot::Rect2 &r_dst, godot::Rect2 &r_src) const;
    void draw_any(godot::RenderingServer *p_rs, const godot::RID &p_ci, const FrameView &p_view,
                  int64_t p_index, int64_t p_pass, const godot::Color &p_tint);
    void draw_sprite(godot::RenderingServer *p_rs, const godot::RID &p_ci, const FrameView &p_view,
                     int64_t p_index, int64_t p_pass, const godot::Color &p_tint) const;
    void draw_sprite_inst(godot::RenderingServer *p_rs, const godot::RID &p_ci, const FrameView &p_view,
                          int64_t p_index, int64_t p_pass, const godot::Color &p_tint);
    void draw_rim_copies(godot::RenderingServer *p_rs, const godot::RID &p_ci, const Sprite &p_sprite,
                         float p_alpha) const;
    // Piece placement shared by emit_pieces and fig_pieces: the count is the shortest of the inputs.
    static int64_t piece_count(const godot::Array &p_tex, const godot::PackedVector2Array &p_place,
                               const godot::PackedFloat32Array &p_src, const godot::PackedColorArray &p_tint);
    static Piece piece_at(const godot::Array &p_tex, const godot::PackedVector2Array &p_place,
                          const godot::PackedFloat32Array &p_src, const godot::PackedColorArray &p_tint,
                          const godot::Vector2 &p_top, float p_k, bool p_flip, int64_t p_index);
    void derive_rims();
    void sort_by_keys();
    void store_frame_arrays(const godot::PackedFloat32Array &p_rects, const godot::PackedColorArray &p_mods);

    godot::PackedFloat32Array rects;
    godot::PackedColorArray mods;
    std::vector<godot::RID> tex;  // an invalid RID leaves the sprite out of that pass
    std::vector<float> keys;      // lower keys are drawn first
    std::vector<float> rim_alpha; // above 0 turns the sprite's rim on
    std::vector<godot::Vector2> rim_offsets;
    godot::Color rim = godot::Color(0, 0, 0, 1);
    std::vector<float> shadows; // a record with destination width 0 is no shadow
    godot::RID shadow_tex;
    bool shadows_done = false;       // emit_shadows drew them all; pass 0 no longer draws a sprite's shadow
    std::vector<int32_t> draw_order; // a permutation of 0 .. keys.size() - 1, ascending by key
    int32_t cursor = 0;              // position in draw_order reached by emit_until and emit_rest
    std::vector<Figure> figures;
    Figure fig; // the figure under construction
    bool instanced = false;
    QuadBatch batch;
    std::vector<std::unique_ptr<SpriteList>> lists; // by id; null until the id is first set
    bool rim_mirrored = false;                      // every rim offset has its horizontal mirror in the list

    // Scratch storage reused from frame to frame by the sorts and list builds.
    std::vector<uint64_t> sort_scratch;
    std::vector<uint64_t> sort_scratch2;
    std::vector<std::pair<uint64_t, int64_t>> tex_order; // (texture id, sprite index)
    std::vector<godot::RID> list_tex;
};

// Fills p_order (resized to p_count) with 0 .. p_count - 1 sorted stably by ascending key. NaN keys go after
// all others, in index order, so the order is always defined. p_scratch and p_scratch2 are working storage;
// nothing is allocated once they have grown to p_count.
void stable_key_order(const float *p_keys, int64_t p_count, std::vector<int32_t> &r_order,
                      std::vector<uint64_t> &p_scratch, std::vector<uint64_t> &p_scratch2);

} // namespace oskel
