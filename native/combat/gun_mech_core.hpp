#pragma once

// GunMechCore: the special objects of the heroes' guns, each kind in a fixed pool of plain records:
// ropes (a tether between two shots, or between the hero and a shot, that cuts enemies), stuck charges
// (a charge riding an enemy until it detonates), vortexes (a short whirl that drags enemies in and
// pulses) and tornadoes (a roaming whirl that chases clusters, drags and strikes at a rhythm).
//
// The scripts add objects, call step() once per frame and read its flat event array of GunMechEvent
// records. A record's index in its pool is its slot number, the value the add methods return and the
// events carry. A slot is in use while `active` is 1; freeing clears only `active`, the other fields keep
// their values until the slot is filled again. The pools are sized once by setup() and never reallocate,
// so adding and freeing never allocate.
//
// step() writes one enemy column, `vel` (the drag of vortexes and tornadoes), and reads the others by
// slot. Nothing in it reaches a script or destroys an engine value.
//
// Script thread only; no locks.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class FxDraw;
struct EnemyStore;

// Kinds of the events of step(). Every event is eight floats: kind, slot, target, x, y, u, v, value.
namespace GunMechEvent {
constexpr int32_t ROPE_CUT = 1;       // target the enemy; x, y the nearest rope point; u, v the rope normal
constexpr int32_t ROPE_ENDED = 2;     // x, y / u, v as the step describes; value 1 after 0.12 s, else 0
constexpr int32_t STUCK_BLAST = 3;    // target the host, or 0 when it was lost; x, y the charge position
constexpr int32_t VORTEX_PULL = 4;    // target the enemy at x, y; u, v its offset at the collapse; 0.8 / 0.5
constexpr int32_t VORTEX_ENDED = 5;   // x, y the centre
constexpr int32_t TORNADO_MOVED = 6;  // every step: x, y the position, u, v the velocity, value the time left
constexpr int32_t TORNADO_STRIKE = 7; // target the enemy at x, y; value 1
constexpr int32_t TORNADO_ENDED = 8;  // x, y the position
constexpr int32_t FLOATS = 8;
} // namespace GunMechEvent

constexpr int32_t GUN_ROPES = 28;
constexpr int32_t GUN_STUCK = 18;
constexpr int32_t GUN_VORTEXES = 5;
constexpr int32_t GUN_TORNADOES = 8;
constexpr int32_t GUN_ROPE_MEMORY = 8;
constexpr int32_t GUN_PALETTE = 3;

// An enemy a rope cut, not to be cut again before the rope's `age` reaches `until`.
struct GunRopeHit {
    int32_t slot = 0;
    int32_t generation = 0; // the enemy store's uint32 generation, bit for bit
    float until = 0.0f;
};

struct GunRope {
    uint8_t active = 0;
    int32_t a_slot = 0; // shot store slot of end A; 0: end A is the hero centre
    int32_t b_slot = 0;
    int32_t a_gen = 0;
    int32_t b_gen = 0;
    int32_t el = 8; // element style of the painter
    godot::Color pal[GUN_PALETTE] = {godot::Color(0, 0, 0, 1), godot::Color(0, 0, 0, 1),
                                     godot::Color(0, 0, 0, 1)};
    int32_t seed = 0;
    float tick = 0.05f; // seconds to the next hit scan
    float age = 0.0f;   // seconds lived with both ends present
    godot::Vector2 a_pos;
    godot::Vector2 b_pos;
    GunRopeHit hits[GUN_ROPE_MEMORY];
    int32_t hit_count = 0; // used entries of hits, 0..8
};

struct GunStuck {
    uint8_t active = 0;
    int32_t host_slot = 0;
    int32_t host_gen = 0; // the enemy store's uint32 generation, bit for bit
    godot::Vector2 off;   // from the host's `pos`
    godot::Vector2 dir;   // for drawing only
    godot::Vector2 pos;   // host `pos` + `off` while the host lives, else the last such position
    float fuse = 0.0f;
    float fuse_total = 1.0f;
    int32_t el = 8;
    godot::Color pal[GUN_PALETTE] = {godot::Color(0, 0, 0, 1), godot::Color(0, 0, 0, 1),
                                     godot::Color(0, 0, 0, 1)};
    int32_t seed = 0;
};

struct GunVortex {
    uint8_t active = 0;
    godot::Vector2 pos;
    float r = 30.0f;
    float left = 0.0f;
    float secs = 1.0f;
    float pulse = 0.0f; // seconds to the next pulse
    int32_t el = 8;
    godot::Color pal[GUN_PALETTE] = {godot::Color(0, 0, 0, 1), godot::Color(0, 0, 0, 1),
                                     godot::Color(0, 0, 0, 1)};
    int32_t seed = 0;
    int64_t serial = 0; // vortex_serial at creation: the smallest is the oldest
};

struct GunTornado {
    uint8_t active = 0;
    godot::Vector2 pos;
    godot::Vector2 vel;
    float r = 22.0f; // strike radius; the drag reaches 1.6 r
    float left = 0.0f;
    float secs = 1.0f;
    float hit_t = 0.0f; // seconds to the next strike
    float every = 0.3f;
    float pull = 50.0f;
    float speed = 40.0f;
    float retarget = 0.0f; // seconds to the next choice of target
    float heading = 0.0f;  // wander angle, radians
    uint8_t still = 0;     // 1: travels only when moved by tornado_pos
    godot::Color pal[GUN_PALETTE] = {godot::Color(0, 0, 0, 1), godot::Color(0, 0, 0, 1),
                                     godot::Color(0, 0, 0, 1)};
    int32_t seed = 0;
    int32_t target_slot = 0; // 0: none
    int32_t target_gen = 0;  // the enemy store's uint32 generation, bit for bit
};

class GunMechCore : public godot::RefCounted {
    GDCLASS(GunMechCore, godot::RefCounted)

public:
    // A tornado scores at most this many candidates when it chooses a target.
    static constexpr int32_t TORNADO_CANDIDATES = 96;

    // Script methods, in binding order.
    void setup(godot::Object *p_fx);
    void clear();
    bool busy() const;
    int64_t n_ropes() const;
    int64_t n_stuck() const;
    int64_t n_vort() const;
    int64_t n_torn() const;
    int64_t rope_add(godot::Object *p_a, godot::Object *p_b, int64_t p_el,
                     const godot::PackedColorArray &p_pal, int64_t p_seed);
    int64_t stuck_add(godot::Object *p_enemy, const godot::Vector2 &p_pos, const godot::Vector2 &p_off,
                      const godot::Vector2 &p_dir, double p_fuse, int64_t p_el,
                      const godot::PackedColorArray &p_pal, int64_t p_seed);
    int64_t vortex_add(const godot::Vector2 &p_pos, double p_r, double p_secs, int64_t p_el,
                       const godot::PackedColorArray &p_pal, int64_t p_seed);
    int64_t tornado_add(const godot::Vector2 &p_pos, double p_r, double p_secs, double p_every, double p_pull,
                        double p_speed, bool p_still, const godot::PackedColorArray &p_pal, int64_t p_seed);
    void tornado_pos(int64_t p_id, const godot::Vector2 &p_pos);
    godot::PackedFloat32Array step(double p_dt, const godot::Vector2 &p_hc);
    // Paints every active object into p_ci through the linked FxDraw: pass 0 the bodies, 1 the glows.
    // Refreshes the stuck charges' positions from their hosts; changes nothing else.
    void draw(godot::Object *p_ci, int64_t p_pass, const godot::Vector2 &p_hc);
    godot::Variant enemy_of(int64_t p_handle) const;

    // The step's native form: fills step_events(), reusing its storage; false when nothing was active.
    bool step_native(double p_dt, const godot::Vector2 &p_hc);
    const std::vector<float> &step_events() const { return events; }

    FxDraw *painter() const { return fx; }
    const std::vector<GunRope> &rope_pool() const { return ropes; }
    const std::vector<GunStuck> &stuck_pool() const { return stuck; }
    const std::vector<GunVortex> &vortex_pool() const { return vortexes; }
    const std::vector<GunTornado> &tornado_pool() const { return tornadoes; }
    double get_clock() const { return clock; }
    int64_t get_vortex_serial() const { return vortex_serial; }

    // Checks the pools; true when they hold. For tests and the call fuzzer: each pool empty before setup()
    // and at its size after it, every `active` 0 or 1, every rope's hit count within 0..8, the serials of
    // the active vortexes distinct, above 0 and not above vortex_serial, whole event records.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    FxDraw *fx = nullptr;                  // the painter of the drawing; not owning
    godot::Ref<godot::RefCounted> fx_hold; // keeps the object given to setup() alive
    std::vector<GunRope> ropes;
    std::vector<GunStuck> stuck;
    std::vector<GunVortex> vortexes;
    std::vector<GunTornado> tornadoes;
    double clock = 0.0; // seconds stepped while something was active
    int64_t vortex_serial = 0;
    // The events of the latest step; kept from frame to frame so that a step allocates only its result.
    std::vector<float> events;
    // The points of a bolt rope, reused so that a steady frame does not allocate.
    godot::PackedVector2Array bolt_points;

    struct Canvas;
    void draw_rope(const Canvas &p_canvas, const GunRope &p_rope, int64_t p_pass, const godot::Vector2 &p_hc);
    void draw_rope_body(const Canvas &p_canvas, const GunRope &p_rope, const godot::Vector2 &p_a,
                        const godot::Vector2 &p_d, float p_length, double p_k);
    void draw_stuck(const Canvas &p_canvas, const GunStuck &p_charge, int64_t p_pass);
    void draw_vortex(const Canvas &p_canvas, const GunVortex &p_vortex, int64_t p_pass);
    void draw_tornado(const Canvas &p_canvas, const GunTornado &p_tornado, int64_t p_pass);

    void step_ropes(float p_dt, const godot::Vector2 &p_hc, const EnemyStore &p_store);
    void scan_rope(int32_t p_slot, GunRope &r_rope, const EnemyStore &p_store);
    void step_stuck(float p_dt, const EnemyStore &p_store);
    void step_vortexes(float p_dt, EnemyStore &r_store);
    void step_tornadoes(float p_dt, EnemyStore &r_store);
    void choose_target(GunTornado &r_tornado, const EnemyStore &p_store);
    void emit(int32_t p_kind, int32_t p_slot, int32_t p_target, const godot::Vector2 &p_xy,
              const godot::Vector2 &p_uv, float p_value);
};

} // namespace oskel
