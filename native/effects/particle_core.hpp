#pragma once

// ParticleCore: one pool of pixel particles, filled by five spawners, advanced by update, drawn by draw as
// flat quads through the object's own QuadBatch, trimmed by evict, evict_n and clear.
//
// Particles are kept oldest first; new ones are appended and every removal keeps the order of the rest (one
// in-place compaction pass). Each carries the source that emitted it (`current_src` at spawn time), and the
// pool counts particles per source, so the scripts can give each source a share of a global cap (`room`).
// Sources 0 and 255 are exempt from the share. Minor particles are counted apart and evicted first.
//
// The pool enforces no cap by itself: spawn always appends; particle, burst and spark evict before
// appending when the pool holds their cap. burst and spark make at most MAX_SCRIPT_COUNT particles per call:
// past a small cap every extra one only evicts an earlier one, and a script's count of millions would hold
// the frame for seconds. particle, burst and spark draw from the engine's global random
// functions; spawn_ash from the object's own xorshift64*, so that ash does not depend on the engine's
// sequence and two fresh objects make the same ash.
//
// Script thread only.

#include "draw/quad_batch.hpp"
#include "effects/particle.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

// Result codes of particle().
namespace ParticleResult {
constexpr int32_t DROPPED = 0; // a minor or tagged particle found no room
constexpr int32_t SPAWNED = 1;
constexpr int32_t SPAWNED_MINOR = 3;
constexpr int32_t SPAWNED_AFTER_EVICT = 5;
} // namespace ParticleResult

class ParticleCore : public godot::RefCounted {
    GDCLASS(ParticleCore, godot::RefCounted)

public:
    static constexpr int32_t SOURCE_COUNT = 256;
    static constexpr uint64_t ASH_SEED = 0x9E3779B97F4A7C15ULL;
    // Values per particle in dump() before its ramp colours; value 25 is the ramp count.
    static constexpr int32_t DUMP_FIELDS = 26;

    // Script methods, in binding order.
    int32_t particle(const godot::Vector2 &p_pos, const godot::Vector2 &p_vel, double p_life,
                     const godot::Color &p_c0, const godot::Color &p_c1, const godot::Dictionary &p_opts,
                     bool p_force_minor, bool p_tagged, int32_t p_cap);
    void spawn(const godot::Vector2 &p_pos, const godot::Vector2 &p_vel, float p_life, float p_max_life,
               const godot::Color &p_c0, const godot::Color &p_c1, float p_size, int32_t p_flags,
               float p_drag, float p_grav, float p_floor_y, int32_t p_shape, float p_swirl, float p_sway,
               float p_phase, const godot::PackedColorArray &p_ramp);
    void spawn_ash(const godot::Array &p_px, float p_w, float p_h, int32_t p_step, bool p_flip,
                   const godot::Vector2 &p_top_left, float p_scale, const godot::Color &p_tint,
                   float p_foot_y, float p_ember_life_k);
    void update(float p_dt, float p_clock, const godot::Rect2 &p_cull);
    int32_t burst(const godot::Vector2 &p_pos, int32_t p_n, double p_dir, double p_spread, double p_speed,
                  double p_up, double p_life, double p_life_add, const godot::Color &p_c0,
                  const godot::Color &p_c1, float p_size, int32_t p_flags, float p_drag, float p_grav,
                  float p_floor_y, int32_t p_shape, float p_swirl, float p_sway,
                  const godot::PackedColorArray &p_ramp, int32_t p_cap, int32_t p_minor_in);
    int32_t spark(const godot::Vector2 &p_pos, int32_t p_n, double p_base, double p_power,
                  const godot::Color &p_col, const godot::PackedColorArray &p_ramp, float p_floor_y,
                  int32_t p_cap, int32_t p_minor_in);
    godot::PackedFloat32Array dump() const;
    void evict();
    void evict_n(int32_t p_n);
    void clear();
    int32_t count() const { return int32_t(particles.size()); }
    void set_src(int32_t p_src);
    int32_t room(int32_t p_cap, int32_t p_share) const;
    int32_t src_count(int32_t p_src) const;
    int32_t minor_count() const { return minor_total; }
    // Draws the particles of one layer; the result is the number of quads pushed.
    int32_t draw(const godot::RID &p_ci, bool p_add, float p_clock) const;

    // Every ramp_count within 0..8, minor_total equal to the minor particles, and each source's count equal
    // to a recount, except that source 0's may fall short by the ash appended since the last recount. For
    // tests and the call fuzzer.
    bool validate() const;

    const std::vector<Particle> &all_particles() const { return particles; }

protected:
    static void _bind_methods();

private:
    // Appends a particle with a ramp of p_ramp_size colours (at most 8 are kept), counting it under the
    // current source and, when minor, in minor_total.
    void append(Particle &r_particle, const godot::Color *p_ramp, int64_t p_ramp_size);
    void recount_sources();

    std::vector<Particle> particles;
    // The drawing cache that draw fills and flushes; its destructor frees the pooled multimeshes before
    // the particle storage goes.
    mutable QuadBatch batch;
    int32_t minor_total = 0;
    uint8_t current_src = 0;
    int32_t src_counts[SOURCE_COUNT] = {};
    uint64_t ash_rng = ASH_SEED;
};

} // namespace oskel
