/*
 * Keeps the books of the particle pool and exposes it to scripts. Beside the particles run two
 * tallies, minor_total and src_counts, which must move with the pool; validate recomputes both
 * from the records and compares. A script picks a source with set_src, and room then tells how
 * many more particles that source may add. Ash enters the pool without being tallied, so
 * src_counts can lag until recount_sources rebuilds it.
 */
#include "effects/particle_core.hpp"

#include "core/packed_access.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <initializer_list>

using namespace godot;

namespace oskel {

// Out-of-range sources go to the nearest end, -3 to 0 and 300 to 255, so the result can index
// src_counts unchecked.
static uint8_t clamp_source(int32_t p_src) {
    return uint8_t(std::clamp(p_src, 0, ParticleCore::SOURCE_COUNT - 1));
}

// Sources 0 and 255 take from the cap alone.
static bool has_share(uint8_t p_src) {
    return p_src != 0 && p_src != ParticleCore::SOURCE_COUNT - 1;
}

// A record is 6 + 8 + 7 + 5 = 26 fixed values, then 4 per ramp colour: 34 with two colours.
// DUMP_FIELDS must match that fixed part, since the array is sized before the unchecked writes.
// The resting flag and the source are left out.
PackedFloat32Array ParticleCore::dump() const {
    int64_t values = 0;
    for (const Particle &p : particles) values += DUMP_FIELDS + 4 * int64_t(p.ramp_count);
    PackedFloat32Array out;
    if (values == 0) return out;
    out.resize(values);
    float *w = packed_write(out);
    // Holds w by reference, so each call continues where the last one stopped.
    auto put = [&w](std::initializer_list<float> p_values) {
        for (float v : p_values) *w++ = v;
    };
    for (const Particle &p : particles) {
        put({p.pos.x, p.pos.y, p.vel.x, p.vel.y, p.life, p.max_life});
        put({p.c0.r, p.c0.g, p.c0.b, p.c0.a, p.c1.r, p.c1.g, p.c1.b, p.c1.a});
        put({p.size, float(p.add), float(p.minor), float(p.spark), p.drag, p.grav, p.floor_y});
        put({float(p.shape), p.swirl, p.sway, p.phase, float(p.ramp_count)});
        for (int32_t i = 0; i < p.ramp_count; i++) put({p.ramp[i].r, p.ramp[i].g, p.ramp[i].b, p.ramp[i].a});
    }
    return out;
}

// The selected source and the ash random state survive a clear.
void ParticleCore::clear() {
    particles.clear();
    minor_total = 0;
    std::fill(std::begin(src_counts), std::end(src_counts), 0);
}

void ParticleCore::set_src(int32_t p_src) {
    current_src = clamp_source(p_src);
}

// With a cap of 500, 480 particles alive, a share of 30 and 25 of them from the current source,
// the answer is min(20, 5) = 5. An overfull pool gives 0.
int32_t ParticleCore::room(int32_t p_cap, int32_t p_share) const {
    // In 64 bits: a script's cap or share may lie anywhere in int32.
    int64_t r = int64_t(p_cap) - int64_t(particles.size());
    if (has_share(current_src)) r = std::min(r, int64_t(p_share) - src_counts[current_src]);
    return int32_t(std::max<int64_t>(r, 0));
}

int32_t ParticleCore::src_count(int32_t p_src) const {
    return src_counts[clamp_source(p_src)];
}

// minor_total needs no rebuild here, because ash is never minor.
void ParticleCore::recount_sources() {
    std::fill(std::begin(src_counts), std::end(src_counts), 0);
    for (const Particle &p : particles) src_counts[p.source]++;
}

bool ParticleCore::validate() const {
    int32_t minor = 0;
    int32_t recount[SOURCE_COUNT] = {};
    for (const Particle &p : particles) {
        // A larger count would send dump past the end of the inline ramp.
        if (p.ramp_count > Particle::MAX_RAMP) return false;
        minor += p.minor ? 1 : 0;
        recount[p.source]++;
    }
    if (minor != minor_total) return false;
    // Ash is appended uncounted under source 0 and joins the count at the next recount.
    if (src_counts[0] < 0 || src_counts[0] > recount[0]) return false;
    for (int32_t s = 1; s < SOURCE_COUNT; s++) {
        if (src_counts[s] != recount[s]) return false;
    }
    return true;
}

// clang-format off
void ParticleCore::_bind_methods() {
    // Scripts call by these strings and pass arguments by position, so both are part of the script
    // interface.
    ClassDB::bind_method(D_METHOD("particle", "pos", "vel", "life", "c0", "c1", "opts", "force_minor", "tagged", "cap"), &ParticleCore::particle);
    ClassDB::bind_method(D_METHOD("spawn", "pos", "vel", "life", "max_life", "c0", "c1", "size", "flags", "drag", "grav", "floor_y", "shape", "swirl", "sway", "phase", "ramp"), &ParticleCore::spawn);
    ClassDB::bind_method(D_METHOD("spawn_ash", "px", "w", "h", "step", "flip", "top_left", "scale", "tint", "foot_y", "ember_life_k"), &ParticleCore::spawn_ash);
    ClassDB::bind_method(D_METHOD("update", "dt", "clock", "cull"), &ParticleCore::update);
    ClassDB::bind_method(D_METHOD("burst", "pos", "n", "dir", "spread", "speed", "up", "life", "life_add", "c0", "c1", "size", "flags", "drag", "grav", "floor_y", "shape", "swirl", "sway", "ramp", "cap", "minor_in"), &ParticleCore::burst);
    ClassDB::bind_method(D_METHOD("spark", "pos", "n", "base", "power", "col", "ramp", "floor_y", "cap", "minor_in"), &ParticleCore::spark);
    ClassDB::bind_method(D_METHOD("dump"), &ParticleCore::dump);
    ClassDB::bind_method(D_METHOD("evict"), &ParticleCore::evict);
    ClassDB::bind_method(D_METHOD("evict_n", "n"), &ParticleCore::evict_n);
    ClassDB::bind_method(D_METHOD("clear"), &ParticleCore::clear);
    ClassDB::bind_method(D_METHOD("count"), &ParticleCore::count);
    ClassDB::bind_method(D_METHOD("set_src", "src"), &ParticleCore::set_src);
    ClassDB::bind_method(D_METHOD("room", "cap", "share"), &ParticleCore::room);
    ClassDB::bind_method(D_METHOD("src_count", "src"), &ParticleCore::src_count);
    ClassDB::bind_method(D_METHOD("minor_count"), &ParticleCore::minor_count);
    ClassDB::bind_method(D_METHOD("draw", "ci", "add", "clock"), &ParticleCore::draw);
}
// clang-format on

} // namespace oskel
