#pragma once

// ZoneDraw: the arena hazards painted into a canvas item. The object keeps no hazard state: the scripts own
// every hazard (position, radius, remaining life, pulse and snap times, level) and call one method per
// hazard and drawing layer each frame with those values and the current time; the method draws that layer
// at once. Most shapes are FxDraw's (pixel discs, stipples, rings, rune rings, glows, stars, pixel lines and
// sprite blits); flat rects, lines and texture regions go through DrawRoute, recorded while a DrawRec
// records. The raid floor and the entrance cracks need no painter.
//
// Hazard time: every hazard method gets the remaining life and the full lifetime; the elapsed time is
// e = max_life - life. Ground shapes are ellipses seen from above, 0.55 as high as wide unless stated.

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>

namespace godot {
class Object;
}

namespace oskel {

class FxDraw;

class ZoneDraw : public godot::RefCounted {
    GDCLASS(ZoneDraw, godot::RefCounted)

public:
    ZoneDraw();
    ~ZoneDraw() override;

    // `fx` is set only while `fx_ref` holds that same object, and the outline cache holds at most
    // ELLIPSE_CACHE_LIMIT outlines of radii up to MAX_OUTLINE_RADIUS, each starting at the top of its
    // ellipse. For tests and the call fuzzer.
    bool validate() const;

    // Above this many outlines the cache is emptied wholesale before the next insertion.
    static constexpr size_t ELLIPSE_CACHE_LIMIT = 201;
    // The gauges draw no ellipse of this radius or more (the bound of FxDraw's pixel discs), so no outline
    // grows without bound and no two radius pairs share a key.
    static constexpr int32_t MAX_OUTLINE_RADIUS = 2048;
    // An outline's key: rx * ELLIPSE_KEY_STRIDE + ry, unique for radii up to the bound.
    static constexpr int64_t ELLIPSE_KEY_STRIDE = 4096;

    // A colour as it looks under the ambient light p_amb once that light is taken out: each channel divided
    // by the ambient one (at least 0.35), then scaled so that the brightest channel is 1.
    static godot::Color unlit_color(const godot::Color &p_col, const godot::Color &p_amb);
    // The outline of the ellipse of radii p_rx, p_ry as whole-pixel offsets from its centre, clockwise from
    // its top, without repeated points; computed once per radius pair while it stays in the cache. The
    // array shares the cached data, so holding it costs no copy and survives later insertions.
    godot::PackedVector2Array ellipse_points(int32_t p_rx, int32_t p_ry);
    size_t ellipse_cache_size() const { return ellipse_cache.size(); }

    // The sprite indices resolved by the last setup that linked an FxDraw, in lookup order: crystal, trap,
    // meteor tail, meteor rock, falling keg, flask.
    std::array<int32_t, 6> sprite_indices() const {
        return {crystal_sprite,     trap_sprite,    meteor_tail_sprite,
                meteor_rock_sprite, keg_air_sprite, flask_air_sprite};
    }

    // Script methods, in binding order.
    void setup(godot::Object *p_fx);
    void salt_ground(godot::Object *p_ci, const godot::Vector2 &p_pos, const godot::Vector2 &p_hero,
                     double p_r, double p_life, double p_max_life, double p_a, double p_time, double p_pulse,
                     const godot::Color &p_hc);
    void salt_glow(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_r, double p_life,
                   double p_max_life, double p_time, double p_pulse, const godot::Color &p_hc);
    void bell_ground(godot::Object *p_ci, const godot::Vector2 &p_pos, const godot::Vector2 &p_hero,
                     double p_r, double p_life, double p_max_life, double p_a, double p_time, double p_wind,
                     double p_delay, int32_t p_lvl, int32_t p_seed7);
    void bell_bell(godot::Object *p_ci, const godot::Vector2 &p_hero, double p_life, double p_max_life,
                   double p_a, double p_wind, double p_delay, int32_t p_lvl);
    void bell_glow(godot::Object *p_ci, const godot::Vector2 &p_pos, const godot::Vector2 &p_hero, double p_r,
                   double p_life, double p_max_life, double p_time, double p_wind, double p_delay,
                   int32_t p_lvl);
    void trap_ground(godot::Object *p_ci, const godot::Vector2 &p_pos, bool p_armed, double p_a,
                     double p_time, double p_snap_t);
    void trap_shut(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_life, bool p_armed,
                   double p_time, double p_snap_t);
    void trap_glow(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_r, bool p_armed, double p_time,
                   double p_snap_t, const godot::Color &p_hc);
    void meteor_shadow(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_r, double p_life,
                       double p_max_life);
    void meteor(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_life, double p_max_life,
                double p_time, int32_t p_pass_i);
    void keg_ground(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_life, double p_max_life,
                    double p_time);
    void keg_air(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_life, double p_max_life,
                 double p_time, int32_t p_pass_i);
    void flask(godot::Object *p_ci, const godot::Vector2 &p_pos, const godot::Vector2 &p_from,
               const godot::Vector2 &p_to, double p_t, double p_time, int32_t p_pass_i);
    void entrance_cracks(godot::Object *p_ci, const godot::Vector2 &p_at, double p_rx, double p_k,
                         const godot::Color &p_col, int64_t p_seed);
    void raid_tiles(godot::Object *p_ci, const godot::RID &p_sheet, const godot::PackedFloat32Array &p_rg,
                    const godot::PackedByteArray &p_tile, int32_t p_from, int32_t p_to, int32_t p_x0,
                    int32_t p_y0, int32_t p_cols, int32_t p_rows, int32_t p_t);
    godot::PackedInt32Array raid_crumbling(const godot::PackedByteArray &p_tile);
    void gauge_arc(godot::Object *p_ci, const godot::Vector2 &p_c, double p_rx, double p_ry, double p_k,
                   const godot::Color &p_col, int32_t p_th, double p_track, const godot::Color &p_amb);
    void gauge_dashed_ring(godot::Object *p_ci, const godot::Vector2 &p_c, double p_r, double p_sq,
                           const godot::Color &p_col0, double p_spin, int32_t p_n, const godot::Color &p_amb);
    void gauge_thread(godot::Object *p_ci, const godot::PackedVector2Array &p_pts, const godot::Color &p_col0,
                      double p_wd, const godot::Color &p_amb);
    void gauge_string(godot::Object *p_ci, const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                      const godot::Color &p_col0, double p_k, double p_t, const godot::Color &p_amb);
    void gauge_mound(godot::Object *p_ci, const godot::Vector2 &p_base, double p_up, double p_half,
                     const godot::Color &p_mid, const godot::Color &p_dark, const godot::Color &p_lite);

protected:
    static void _bind_methods();

private:
    // Pixels p_from, p_from + p_step, ... (below p_to) of an outline.
    struct PixelRange {
        const godot::PackedVector2Array &outline;
        int64_t from, to, step;
    };

    // One pixel group of a gauge: each pixel of the ranges a one-pixel segment through its middle, offset
    // by p_centre, all in one multiline of one colour; nothing for an empty group.
    void draw_group(const godot::RID &p_target, const godot::Vector2 &p_centre,
                    std::initializer_list<PixelRange> p_ranges, const godot::Color &p_col);

    FxDraw *fx = nullptr;
    godot::Ref<godot::RefCounted> fx_ref;
    int32_t crystal_sprite = -1;
    int32_t trap_sprite = -1;
    int32_t meteor_tail_sprite = -1;
    int32_t meteor_rock_sprite = -1;
    int32_t keg_air_sprite = -1;
    int32_t flask_air_sprite = -1;
    // Ellipse outlines of the gauges, keyed by their radii. Destroyed before `fx_ref` lets go of the painter.
    std::unordered_map<int64_t, godot::PackedVector2Array> ellipse_cache;
    // The cracks' generator, reseeded at the start of every call: a seed sets its whole state, so the cracks
    // of a seed are the same on every call without a generator made per call.
    godot::Ref<godot::RandomNumberGenerator> crack_rng;
    // The multiline of one gauge pixel group, reused so that a steady frame does not allocate.
    godot::PackedVector2Array group_points;
    godot::PackedColorArray group_colour;
};

} // namespace oskel
