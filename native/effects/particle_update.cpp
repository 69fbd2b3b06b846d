// update: one pass over the pool that ages, culls, moves and lands every particle, compacting the survivors
// in place (their order kept) and recounting the minor and per-source counts on the way. Everything is
// float32, as the pool's records are.

#include "effects/particle_core.hpp"

#include "frame/prof_zones.hpp"

#include <algorithm>
#include <cmath>

using namespace godot;

namespace oskel {

// Sway: the sideways push follows cos(clock * SWAY_RATE + phase), scaled by SWAY_GAIN.
static constexpr float SWAY_RATE = 5;
static constexpr float SWAY_GAIN = 6;
// Landing faster than this bounces; slower rests.
static constexpr float BOUNCE_SPEED = 30;
static constexpr float BOUNCE_KEEP_X = 0.4f;
static constexpr float BOUNCE_KEEP_Y = 0.3f;

// Culling tests the position before this update's motion, so a particle that leaves the rectangle goes one
// update later.
static bool outside(const Vector2 &p_pos, const Rect2 &p_cull) {
    return p_pos.x < p_cull.position.x || p_pos.y < p_cull.position.y ||
           p_pos.x >= p_cull.position.x + p_cull.size.x || p_pos.y >= p_cull.position.y + p_cull.size.y;
}

static void move(Particle &r_p, float p_dt, float p_clock) {
    if (r_p.swirl != 0) {
        const float turn = r_p.swirl * p_dt;
        const float sine = std::sin(turn), cosine = std::cos(turn);
        r_p.vel = Vector2(r_p.vel.x * cosine - r_p.vel.y * sine, r_p.vel.x * sine + r_p.vel.y * cosine);
    }
    if (r_p.sway != 0) r_p.vel.x += r_p.sway * std::cos(p_clock * SWAY_RATE + r_p.phase) * p_dt * SWAY_GAIN;
    r_p.vel.y += r_p.grav * p_dt;
    if (r_p.drag > 0) {
        float factor = 1 - r_p.drag * p_dt;
        if (!(factor > 0)) factor = 0;
        r_p.vel *= factor;
    }
    r_p.pos += r_p.vel * p_dt;
    if (!(r_p.pos.y > r_p.floor_y)) return;
    r_p.pos.y = r_p.floor_y;
    if (std::abs(r_p.vel.y) > BOUNCE_SPEED) {
        r_p.vel = Vector2(r_p.vel.x * BOUNCE_KEEP_X, -r_p.vel.y * BOUNCE_KEEP_Y);
    } else {
        // The velocity stays: it still orients a resting spark's streak.
        r_p.resting = true;
    }
}

void ParticleCore::update(float p_dt, float p_clock, const Rect2 &p_cull) {
    ProfZoneScope zone(PROF_ZONE_PART_UPDATE);
    // Counted in locals: the records' byte fields may alias the members, which would keep the compiler
    // storing every increment.
    int32_t minor = 0;
    int32_t counts[SOURCE_COUNT] = {};
    const bool culling = p_cull.size.x > 0 && p_cull.size.y > 0;

    Particle *data = particles.data();
    const size_t n = particles.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; i++) {
        Particle &p = data[i];
        p.life -= p_dt;
        // A life that is not a number would never run out.
        if (!(p.life > 0)) continue;
        if (culling && outside(p.pos, p_cull)) continue;
        if (p.minor) minor++;
        if (!p.resting) move(p, p_dt, p_clock);
        counts[p.source]++;
        if (kept != i) data[kept] = p;
        kept++;
    }
    particles.resize(kept);
    minor_total = minor;
    std::copy(std::begin(counts), std::end(counts), src_counts);
}

} // namespace oskel
