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
#include <cstdint>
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

    // `fx` is set only while `fx_ref` holds that same object. For tests and the call fuzzer.
    bool validate() const;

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

protected:
    static void _bind_methods();

private:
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
};

} // namespace oskel
