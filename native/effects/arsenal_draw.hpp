#pragma once

// ArsenalDraw: the hero's weapons and auras drawn around the hero. The object keeps no per-frame state: the
// scripts pass every position, angle, level and time in each call and each call draws at once. Pieces are
// flat rects and regions of a weapon texture the scripts hand over (direct canvas commands, recorded while
// a DrawRec records), or sprites of the FxDraw atlas linked by `setup`. Most methods take a pass or half so
// that the scripts can draw what lies behind the hero and what lies in front of it around the hero's sprite.

#include "core/pixel_round.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {
class Object;
}

namespace oskel {

class DrawRoute;
class FxDraw;

class ArsenalDraw : public godot::RefCounted {
    GDCLASS(ArsenalDraw, godot::RefCounted)

public:
    ArsenalDraw();
    ~ArsenalDraw() override;

    // `fx` is set only while `fx_ref` holds that same object. For tests and the call fuzzer.
    bool validate() const;

    int32_t thorn() const { return thorn_sprite; }
    int32_t link() const { return link_sprite; }
    int32_t crystal() const { return crystal_sprite; }
    int32_t shard() const { return shard_sprite; }

    // Script methods, in binding order.
    void setup(godot::Object *p_fx);
    void orbit(godot::Object *p_ci, int64_t p_pass, const godot::Array &p_pts, double p_angle, double p_size,
               bool p_skull, bool p_burn, bool p_evo, const godot::Array &p_trail, const godot::RID &p_tex,
               const godot::Rect2 &p_src);
    void orbit_look(godot::Object *p_ci, const godot::Vector2 &p_hc, double p_rad, double p_angle,
                    int64_t p_n, double p_sgn, int64_t p_kind, int64_t p_lvl, int64_t p_half,
                    const godot::PackedFloat32Array &p_flash, const godot::RID &p_tex,
                    const godot::Rect2 &p_src);
    void flail(godot::Object *p_ci, int64_t p_pass, const godot::Array &p_pts, const godot::Vector2 &p_hc,
               double p_angle, bool p_evo, const godot::RID &p_tex, const godot::Rect2 &p_src, double p_time);
    void mirror(godot::Object *p_ci, int64_t p_pass, const godot::Vector2 &p_hc, double p_r, double p_time,
                bool p_evo, const godot::RID &p_tex, const godot::Rect2 &p_src);
    void aura(godot::Object *p_ci, int64_t p_pass, const godot::Vector2 &p_hero, double p_r, double p_angle,
              bool p_crown, double p_time);
    void aura_ground(godot::Object *p_ci, const godot::Vector2 &p_hero, double p_r, double p_angle,
                     bool p_crown, double p_time);
    void cone(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_r, double p_k,
              const godot::Vector2 &p_dir, double p_half, double p_seed, bool p_glacier,
              const godot::Color &p_body, const godot::Color &p_hot, const godot::Color &p_mist);
    void erupt(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_r, double p_k, int64_t p_id5,
               const godot::Color &p_c1, const godot::Color &p_hot);

protected:
    static void _bind_methods();

private:
    FxDraw *fx = nullptr;
    godot::Ref<godot::RefCounted> fx_ref;
    int32_t thorn_sprite = -1;
    int32_t link_sprite = -1;
    int32_t crystal_sprite = -1;
    int32_t shard_sprite = -1;
};

// The weapon region p_src of p_tex centred on round(p_pos), turned by p_rot and scaled by p_scale, then the
// identity transform again.
void blit_xf(const DrawRoute &p_out, const godot::RID &p_tex, const godot::Rect2 &p_src,
             const godot::Color &p_col, const godot::Vector2 &p_pos, double p_rot, double p_scale);

} // namespace oskel
