#pragma once

// FxDraw: the shared effect painter. One object holds a sprite atlas (a texture plus, per sprite name, where
// its frames and optional hot layer lie) and draws sprites, sprite effect families, procedural shapes and
// pixel primitives from it. Scripts call the bound methods; other drawers call the natives below with the
// FxDraw object the scripts hand them.
//
// Every canvas command goes through DrawRoute: into the active DrawRec recorder when one records, otherwise
// to the RenderingServer for the canvas target.
//
// Sprite ids index `sprites`. -1, and any id outside the current list (an id resolved before a later
// `setup`), means "no sprite": every routine given one draws nothing.

#include "core/string_hash.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace godot {
class Object;
}

namespace oskel {

// One sprite of the atlas. Frames run left to right in rows of `columns`, rows downward from (x, y); the hot
// layer of a frame lies `alt_dy` below it (none when alt_dy <= 0).
struct SpriteEntry {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    int32_t count = 1;
    double rate = 0;
    int32_t columns = 1;
    float alt_dy = 0;
};

// Horizontal one-pixel-high runs, read in pairs (from, to), relative to the shape's centre corner.
using SpanList = std::vector<godot::Vector2>;

struct SpanCacheSizes {
    size_t ring = 0;
    size_t disc = 0;
    size_t stipple = 0;
};

class FxDraw : public godot::RefCounted {
    GDCLASS(FxDraw, godot::RefCounted)

public:
    // The effects clock shared by all FxDraw objects; negative means unset (glow then reads the engine's
    // milliseconds clock).
    static double clock;

    // Cache bounds: above these many lists a cache is emptied wholesale before the next insertion.
    static constexpr size_t RING_CACHE_LIMIT = 700;
    static constexpr size_t DISC_CACHE_LIMIT = 1000;
    static constexpr size_t STIPPLE_CACHE_LIMIT = 300;

    // Lookups and blits.
    int32_t find_sprite(const godot::String &p_name) const;
    bool has_sprite(int32_t p_sprite) const { return p_sprite >= 0 && size_t(p_sprite) < sprites.size(); }
    // The empty rectangle for an id outside the sprite list.
    godot::Rect2 frame_region(int32_t p_sprite, int32_t p_frame, bool p_hot) const;
    int32_t frame_at(int32_t p_sprite, double p_t) const;
    static godot::Color hot_color(const godot::Color &p_c);
    void blit(const godot::RID &p_ci, int32_t p_sprite, int32_t p_frame, const godot::Vector2 &p_pos,
              const godot::Color &p_col, const godot::Color &p_hot, const godot::Vector2 &p_scale) const;
    void blit_rot(const godot::RID &p_ci, int32_t p_sprite, int32_t p_frame, const godot::Vector2 &p_pos,
                  const godot::Color &p_col, const godot::Color &p_hot, double p_rot,
                  const godot::Vector2 &p_scale) const;

    // Sprite effect family cores.
    void ring_rid(const godot::RID &p_ci, const godot::Vector2 &p_c, double p_rad, double p_squash,
                  const godot::Color &p_col, double p_k, const godot::Color &p_hot) const;
    void glow_rid(const godot::RID &p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
                  const godot::Color &p_col, double p_t) const;
    void smear_rid(const godot::RID &p_ci, const godot::Vector2 &p_c, double p_ang, double p_size,
                   const godot::Color &p_col, double p_k, const godot::Color &p_hot, double p_squash) const;

    // Pixel primitives. The span operations return a reference into their cache: draw from it before the
    // next request to the same cache. They allocate only when a list is first built.
    const SpanList &disc_spans(int32_t p_rx, int32_t p_ry);
    const SpanList &stipple_spans(int32_t p_rx, int32_t p_ry, int32_t p_level);
    const SpanList &ring_spans(int32_t p_rx, int32_t p_ry, int32_t p_th);
    void draw_spans(const godot::RID &p_ci, const SpanList &p_spans, const godot::Vector2 &p_c,
                    const godot::Color &p_col);
    void px_line_rid(const godot::RID &p_ci, int32_t p_w, const godot::Vector2 &p_a,
                     const godot::Vector2 &p_b, const godot::Color &p_col);
    SpanCacheSizes span_cache_sizes() const;
    // Checks the sprite index and the span caches; true when they hold. For tests and the call fuzzer.
    bool validate() const;

    // Script methods, in binding order.
    void setup(const godot::Dictionary &p_meta, const godot::RID &p_tex,
               const godot::PackedInt32Array &p_ring_r, const godot::PackedInt32Array &p_glow_r,
               const godot::PackedInt32Array &p_star_s, const godot::PackedInt32Array &p_tn_w,
               const godot::PackedInt32Array &p_pool_r);
    void set_base(const godot::Transform2D &p_xf);
    void draw(godot::Object *p_ci, const godot::String &p_name, int32_t p_f, const godot::Vector2 &p_c,
              const godot::Color &p_col, const godot::Color &p_hot, double p_rot, const godot::Vector2 &p_sc);
    void draw_foot(godot::Object *p_ci, const godot::String &p_name, int32_t p_f,
                   const godot::Vector2 &p_foot, const godot::Color &p_col, const godot::Color &p_hot,
                   bool p_flip, double p_sc);
    void ring(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rad, double p_squash,
              const godot::Color &p_col, double p_k, const godot::Color &p_hot);
    void glow(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
              const godot::Color &p_col, double p_t);
    void set_clock(double p_t);
    void star(godot::Object *p_ci, const godot::Vector2 &p_c, double p_size, const godot::Color &p_col,
              int32_t p_f, bool p_diag, const godot::Vector2 &p_dir);
    void tracer(godot::Object *p_ci, const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                const godot::Color &p_col, double p_w);
    void beam(godot::Object *p_ci, const godot::Vector2 &p_a, const godot::Vector2 &p_b,
              const godot::Color &p_col, double p_k, double p_t, const godot::Color &p_hot);
    void pillar(godot::Object *p_ci, const godot::Vector2 &p_base, double p_h, double p_half,
                const godot::Color &p_col, double p_t, const godot::Color &p_hot, bool p_splash);
    void smear(godot::Object *p_ci, const godot::Vector2 &p_c, double p_ang, double p_size,
               const godot::Color &p_col, double p_k, const godot::Color &p_hot, double p_squash);
    void sweep(godot::Object *p_ci, const godot::Vector2 &p_c, double p_r, double p_sq, double p_tail,
               double p_head, double p_width, const godot::Color &p_col, double p_fade,
               const godot::Color &p_hot);
    void tornado(godot::Object *p_ci, const godot::Vector2 &p_foot, double p_r, const godot::Color &p_col,
                 double p_t, bool p_front, double p_grow, const godot::Color &p_debris, double p_seed,
                 bool p_sink);
    void skirt(godot::Object *p_ci, const godot::Vector2 &p_foot, double p_r, const godot::Color &p_col,
               double p_t);
    void billow(godot::Object *p_ci, const godot::Vector2 &p_c, double p_r, const godot::Color &p_col,
                double p_k, bool p_flip);
    void rune_ring(godot::Object *p_ci, const godot::Vector2 &p_c, double p_r, double p_sq,
                   const godot::Color &p_col, double p_t, double p_spin, int32_t p_n);
    void bolt(godot::Object *p_ci, const godot::PackedVector2Array &p_pts, const godot::Color &p_col,
              double p_wd, double p_k);
    void mark(godot::Object *p_ci, const godot::String &p_name, const godot::Vector2 &p_c, double p_rx,
              double p_ry, const godot::Color &p_col, const godot::Color &p_hot, int32_t p_seed);
    void tendril(godot::Object *p_ci, const godot::PackedVector2Array &p_pts, const godot::Color &p_col,
                 const godot::Color &p_rim, int32_t p_root_w, bool p_tip);
    void fill(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
              const godot::Color &p_col);
    void patches(godot::Object *p_ci, const godot::PackedFloat64Array &p_data);
    // The ribbon of the first p_n points into caller-owned arrays (resized to fit, so buffers kept from call
    // to call stop allocating); false, leaving them untouched, for fewer than 2 points or short inputs.
    static bool ribbon_into(const godot::PackedVector2Array &p_pts, const godot::PackedFloat32Array &p_wd,
                            const godot::PackedFloat32Array &p_al, int64_t p_n, const godot::Color &p_col,
                            double p_hard, bool p_closed, double p_min_half, godot::PackedInt32Array &r_idx,
                            godot::PackedVector2Array &r_pts, godot::PackedColorArray &r_cols);
    godot::Array ribbon_mesh(const godot::PackedVector2Array &p_pts, const godot::PackedFloat32Array &p_wd,
                             const godot::Color &p_col, const godot::PackedFloat32Array &p_al, double p_hard,
                             bool p_closed, double p_min_half) const;
    void px_line(godot::Object *p_ci, const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                 const godot::Color &p_col, int32_t p_w);
    godot::PackedVector2Array px_line_segs(const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                                           int32_t p_w) const;
    void px_ring(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
                 const godot::Color &p_col, double p_th);
    void px_disc(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
                 const godot::Color &p_col);
    void px_glow(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
                 const godot::Color &p_col);
    void px_stipple(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
                    const godot::Color &p_col);

    // The canvas-item RID of a CanvasItem, the empty RID for anything else (null included).
    static godot::RID canvas_target(godot::Object *p_ci);

protected:
    static void _bind_methods();

private:
    std::vector<SpriteEntry> sprites;
    std::unordered_map<godot::String, int32_t, StringHash> by_name;
    godot::RID tex;
    godot::Transform2D base;

    std::vector<int32_t> ring_r, glow_r, star_s, tn_w, pool_r;
    std::vector<int32_t> ring_ids, glow_ids, star_ids, starx_ids, tn_front_ids, tn_back_ids, pool_ids,
        tn_skirt_ids;

    int32_t star_dir_id = -1;
    int32_t tracer_id = -1;
    int32_t beam_body_id = -1;
    int32_t beam_cap_id = -1;
    int32_t beam_end_id = -1;
    int32_t pillar_body_id = -1;
    int32_t pillar_base_id = -1;
    int32_t smear_id = -1;
    int32_t smear_s_id = -1;
    int32_t chip_id = -1;
    int32_t billow_s_id = -1;
    int32_t billow_m_id = -1;
    int32_t billow_l_id = -1;
    int32_t rune_id = -1;
    int32_t star_3_id = -1;
    int32_t pip_id = -1;

    std::unordered_map<int64_t, SpanList> ring_span_cache;
    std::unordered_map<int64_t, SpanList> disc_span_cache;
    std::unordered_map<int64_t, SpanList> stipple_span_cache;

    // Scratch storage of the multiline commands, reused so that a steady frame does not allocate.
    SpanList line_scratch;
    godot::PackedVector2Array point_scratch;
    godot::PackedColorArray color_scratch;

    const SpriteEntry *entry(int32_t p_sprite) const {
        return has_sprite(p_sprite) ? &sprites[p_sprite] : nullptr;
    }
    void blit_with(const godot::RID &p_ci, int32_t p_sprite, int32_t p_frame, const godot::Vector2 &p_pos,
                   const godot::Color &p_col, const godot::Color &p_hot, double p_rot,
                   const godot::Vector2 &p_scale, bool p_plain) const;
    void draw_disc_layer(const godot::RID &p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry,
                         const godot::Color &p_col);
};

// The automatic hot colour is requested by a hot colour whose red is negative.
inline const godot::Color AUTO_HOT(-1, 0, 0, 1);
// No hot layer: alpha 0 makes the blits skip it.
inline const godot::Color NO_HOT(0, 0, 0, 0);

// p_c's red, green and blue with alpha p_alpha (computed in 64 bits, stored as 32).
inline godot::Color with_alpha(const godot::Color &p_c, double p_alpha) {
    return godot::Color(p_c.r, p_c.g, p_c.b, float(p_alpha));
}

// The fractional part moved into [0, 1). Scatter seeds go through it: for a negative seed the plain
// remainder is negative, and its square root or power is not a real number.
inline double unit_fraction(double p_x) {
    const double f = std::fmod(p_x, 1.0);
    return f < 0 ? f + 1.0 : f;
}

// Widths of the tornado skirt sprites, resolved by `setup` and chosen among by `skirt`.
inline constexpr int32_t SKIRT_WIDTHS[5] = {14, 22, 33, 48, 70};

// The nearest entry of a size list (earliest on a tie), or -1 for an empty list.
int32_t nearest_size_index(const std::vector<int32_t> &p_sizes, double p_value);

// Progress 0..1 over p_count frames: trunc(k * count), limited to 0..count-1.
int32_t progress_frame(double p_k, int32_t p_count);

} // namespace oskel
