// The spawners that draw from the engine's global random functions: spawn (none), particle, burst and spark.
// Their draws come in a fixed order, with the cap's eviction between them where listed, so that a seeded
// engine sequence gives the same particles.

#include "effects/particle_core.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"

#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace godot;

namespace oskel {

static constexpr double TAU = 6.283185307179586;
// particle(): a minor or tagged particle may use this share of the cap for its source.
static constexpr double TAGGED_SHARE = 0.35;
// Radians to either side of the base angle, so a spark fan is 1.2 wide; burst's spread is the full
// width instead.
static constexpr double SPARK_SPREAD = 0.6;
static constexpr double SPARK_SPEED_MIN = 70;
static constexpr double SPARK_SPEED_MAX = 200;
static constexpr float SPARK_LIFT = 16;
static constexpr double SPARK_LIFE_MIN = 0.14;
static constexpr double SPARK_LIFE_MAX = 0.3;
static constexpr float SPARK_DRAG = 2.4f;
static constexpr float SPARK_GRAV = 330;

// A spawned life is the given one times a draw in [0.8, 1.2].
static double varied_life(double p_life) {
    return p_life * UtilityFunctions::randf_range(0.8, 1.2);
}

// Offsets the sway and flicker cycles. It is drawn even for a particle that uses neither, so the
// number of draws does not depend on the options.
static float random_phase() {
    return float(UtilityFunctions::randf() * TAU);
}

// A negative red marks an end colour equal to the start colour.
static const Color &end_color(const Color &p_c0, const Color &p_c1) {
    return p_c1.r < 0 ? p_c0 : p_c1;
}

// The running minor count that burst and spark hand back; a script's count near the int32 limit saturates
// instead of overflowing.
static int32_t saturated_count(int64_t p_count) {
    return int32_t(std::clamp<int64_t>(p_count, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Finishes the record and keeps both tallies in step with the pool, so the flags, minor above all,
// must be set before the call. Source and ramp are overwritten here, and no cap is checked.
void ParticleCore::append(Particle &r_particle, const Color *p_ramp, int64_t p_ramp_size) {
    const int64_t n = std::clamp<int64_t>(p_ramp_size, 0, Particle::MAX_RAMP);
    std::copy(p_ramp, p_ramp + n, r_particle.ramp);
    r_particle.ramp_count = uint8_t(n);
    if (r_particle.minor) minor_total++;
    src_counts[current_src]++;
    r_particle.source = current_src;
    particles.push_back(r_particle);
}

// The fields every spawn call sets alike; the spark flag and the rest are the callers'.
static Particle make_particle(const Vector2 &p_pos, const Vector2 &p_vel, float p_life, float p_max_life,
                              const Color &p_c0, const Color &p_c1, float p_size, int32_t p_flags,
                              float p_drag, float p_grav, float p_floor_y, int32_t p_shape, float p_swirl,
                              float p_sway, float p_phase) {
    Particle p;
    p.pos = p_pos;
    p.vel = p_vel;
    p.life = p_life;
    p.max_life = p_max_life;
    p.c0 = p_c0;
    p.c1 = p_c1;
    p.size = p_size;
    p.drag = p_drag;
    p.grav = p_grav;
    p.floor_y = p_floor_y;
    p.swirl = p_swirl;
    p.sway = p_sway;
    p.phase = p_phase;
    p.add = (p_flags & ParticleFlag::ADD) != 0;
    p.minor = (p_flags & ParticleFlag::MINOR) != 0;
    p.spark = (p_flags & ParticleFlag::SPARK) != 0;
    // Only the low byte is kept, so 257 becomes 1, a sparkle, and -1 becomes 255, which draw
    // treats as a dot.
    p.shape = uint8_t(p_shape & 0xff);
    return p;
}

// Keys of particle()'s options.
struct ParticleOptionKeys {
    Variant minor = String("minor"), add = String("add"), spark = String("spark"),
            life_add = String("life_add"), size = String("size"), drag = String("drag"),
            grav = String("grav"), floor = String("floor"), shape = String("shape"), swirl = String("swirl"),
            sway = String("sway"), ramp = String("ramp");
};

// The first colours of an options ramp: an Array converted element by element, a PackedColorArray as it
// is, anything else no ramp. Returns how many there are.
static int64_t read_ramp(const Variant &p_value, Color (&r_ramp)[Particle::MAX_RAMP]) {
    if (p_value.get_type() == Variant::PACKED_COLOR_ARRAY) {
        // The local array keeps the colours alive while they are copied through the raw pointer.
        // Entries of r_ramp past n stay as they were; append reads none of them.
        const PackedColorArray colors = p_value;
        const int64_t n = std::min<int64_t>(colors.size(), Particle::MAX_RAMP);
        std::copy(packed_read(colors), packed_read(colors) + n, r_ramp);
        return n;
    }
    if (p_value.get_type() == Variant::ARRAY) {
        const Array colors = p_value;
        const int64_t n = std::min<int64_t>(colors.size(), Particle::MAX_RAMP);
        for (int64_t i = 0; i < n; i++) r_ramp[i] = Color(colors[i]);
        return n;
    }
    return 0;
}

// Room is settled first, so a dropped particle returns before the life and phase draws. Of the
// options only minor is read earlier, since it decides which rule applies: the source's share or
// an eviction.
int32_t ParticleCore::particle(const Vector2 &p_pos, const Vector2 &p_vel, double p_life, const Color &p_c0,
                               const Color &p_c1, const Dictionary &p_opts, bool p_force_minor, bool p_tagged,
                               int32_t p_cap) {
    const ParticleOptionKeys &k = engine_names<ParticleOptionKeys>();
    const bool minor = p_force_minor || bool(p_opts.get(k.minor, false));
    int32_t code = ParticleResult::SPAWNED;
    // At a cap of 400 the share passed to room is 140. A tagged particle that is not minor keeps
    // the plain SPAWNED code when it fits.
    if (minor || p_tagged) {
        // Held to the source's quota; never evicts for room.
        if (room(p_cap, sat_i32(p_cap * TAGGED_SHARE)) < 1) return ParticleResult::DROPPED;
        if (minor) code = ParticleResult::SPAWNED_MINOR;
    } else if (int64_t(particles.size()) >= p_cap) {
        // One eviction per call: a pool of 400 at cap 400 loses up to 40, minor particles first.
        // An empty pool at cap 0 loses nothing, and the particle is still appended.
        evict();
        code = ParticleResult::SPAWNED_AFTER_EVICT;
    }
    const double life = varied_life(p_life);

    const bool add = bool(p_opts.get(k.add, false));
    const bool spark = bool(p_opts.get(k.spark, false));
    const double life_add = double(p_opts.get(k.life_add, 0.0));
    const float size = float(double(p_opts.get(k.size, 1.0)));
    const float drag = float(double(p_opts.get(k.drag, 2.0)));
    const float grav = float(double(p_opts.get(k.grav, 0.0)));
    const float floor_y = float(double(p_opts.get(k.floor, 1e9)));
    const int32_t shape = int32_t(int64_t(p_opts.get(k.shape, 0)));
    const float swirl = float(double(p_opts.get(k.swirl, 0.0)));
    const float sway = float(double(p_opts.get(k.sway, 0.0)));
    Color ramp[Particle::MAX_RAMP];
    // A missing ramp gives a nil Variant, which read_ramp takes as no colours; draw then steps
    // from c0 to c1.
    const int64_t ramp_size = read_ramp(p_opts.get(k.ramp, Variant()), ramp);

    const float phase = random_phase();
    const int32_t flags =
        (minor ? ParticleFlag::MINOR : 0) | (add ? ParticleFlag::ADD : 0) | (spark ? ParticleFlag::SPARK : 0);
    // life_add prolongs life but not max_life, so aging starts late. With life 1 and life_add 0.5
    // the record starts at t = 1 - 1.5 / 1 = -0.5: for half a second it keeps its first colour and
    // is drawn larger than its size, 1.25 times at first.
    Particle p = make_particle(p_pos, p_vel, float(life_add + life), float(life), p_c0, end_color(p_c0, p_c1),
                               size, flags, drag, grav, floor_y, shape, swirl, sway, phase);
    append(p, ramp, ramp_size);
    return code;
}

// Takes its values as given: no cap, no random draw, and a negative red in the end colour is
// stored rather than replaced by the start colour.
void ParticleCore::spawn(const Vector2 &p_pos, const Vector2 &p_vel, float p_life, float p_max_life,
                         const Color &p_c0, const Color &p_c1, float p_size, int32_t p_flags, float p_drag,
                         float p_grav, float p_floor_y, int32_t p_shape, float p_swirl, float p_sway,
                         float p_phase, const PackedColorArray &p_ramp) {
    Particle p = make_particle(p_pos, p_vel, p_life, p_max_life, p_c0, p_c1, p_size, p_flags, p_drag, p_grav,
                               p_floor_y, p_shape, p_swirl, p_sway, p_phase);
    append(p, packed_read(p_ramp), p_ramp.size());
}

// Each particle takes four draws, in the order angle, speed factor, life, phase. The result is the
// script's running minor count: p_minor_in plus the minor particles added, restarted from
// minor_total whenever an eviction makes the script's number stale.
int32_t ParticleCore::burst(const Vector2 &p_pos, int32_t p_n, double p_dir, double p_spread, double p_speed,
                            double p_up, double p_life, double p_life_add, const Color &p_c0,
                            const Color &p_c1, float p_size, int32_t p_flags, float p_drag, float p_grav,
                            float p_floor_y, int32_t p_shape, float p_swirl, float p_sway,
                            const PackedColorArray &p_ramp, int32_t p_cap, int32_t p_minor_in) {
    const Color &c1 = end_color(p_c0, p_c1);
    if (p_n <= 0) return p_minor_in;
    // 64 bits wide, so adding to a p_minor_in near the int32 limit cannot overflow before
    // saturated_count clamps the result.
    int64_t counter = p_minor_in;
    const int32_t n = std::min(p_n, MAX_SCRIPT_COUNT);
    for (int32_t i = 0; i < n; i++) {
        // spread is the full width of the fan.
        const double angle = p_dir + UtilityFunctions::randf_range(-p_spread, p_spread) * 0.5;
        const double m = UtilityFunctions::randf_range(0.3, 1.0);
        const Vector2 v = Vector2(float(std::cos(angle)), float(std::sin(angle))) * float(p_speed) * float(m);
        // up lifts the particle: y grows downward.
        const Vector2 vel(v.x, v.y - float(p_up));
        // Checked per particle, since the burst itself can fill the pool. With cap 200, 200
        // particles and 50 of them minor, the eviction removes 20 minor ones, the counter becomes
        // 30, and a minor append makes it 31.
        if (int64_t(particles.size()) >= p_cap) {
            evict();
            counter = minor_total;
        }
        const double life = varied_life(p_life);
        const float phase = random_phase();
        Particle p = make_particle(p_pos, vel, float(p_life_add + life), float(life), p_c0, c1, p_size,
                                   p_flags, p_drag, p_grav, p_floor_y, p_shape, p_swirl, p_sway, phase);
        append(p, packed_read(p_ramp), p_ramp.size());
        if (p_flags & ParticleFlag::MINOR) counter++;
    }
    return saturated_count(counter);
}

// Five draws per particle: angle, speed, base life, then, after any eviction, the life factor and
// the phase. Reordering them would change what a seeded sequence produces.
int32_t ParticleCore::spark(const Vector2 &p_pos, int32_t p_n, double p_base, double p_power,
                            const Color &p_col, const PackedColorArray &p_ramp, float p_floor_y,
                            int32_t p_cap, int32_t p_minor_in) {
    if (p_n <= 0) return p_minor_in;
    int64_t counter = p_minor_in;
    const int32_t n = std::min(p_n, MAX_SCRIPT_COUNT);
    for (int32_t i = 0; i < n; i++) {
        const double angle = p_base + UtilityFunctions::randf_range(-SPARK_SPREAD, SPARK_SPREAD);
        const double speed = UtilityFunctions::randf_range(SPARK_SPEED_MIN, SPARK_SPEED_MAX) * p_power;
        // p_power scales the speed alone; the lift is added afterwards and stays 16 px/s upward.
        const Vector2 vel =
            Vector2(float(std::cos(angle)), float(std::sin(angle))) * float(speed) + Vector2(0, -SPARK_LIFT);
        // Varied again below, so the final life lies between 0.14 * 0.8 = 0.112 and 0.3 * 1.2 =
        // 0.36 seconds.
        const double life0 = UtilityFunctions::randf_range(SPARK_LIFE_MIN, SPARK_LIFE_MAX);
        if (int64_t(particles.size()) >= p_cap) {
            evict();
            counter = minor_total;
        }
        const float life = float(varied_life(life0));
        const float phase = random_phase();
        Particle p = make_particle(p_pos, vel, life, life, p_col, p_col, 1, 0, SPARK_DRAG, SPARK_GRAV,
                                   p_floor_y, 0, 0, 0, phase);
        // The flags passed above are 0, so these are set by hand, and before append, which counts
        // minor_total from the record.
        p.add = p.minor = p.spark = true;
        append(p, packed_read(p_ramp), p_ramp.size());
        counter++;
    }
    return saturated_count(counter);
}

} // namespace oskel
