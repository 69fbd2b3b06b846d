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

// Reads the motion state into locals and writes it back once: storing a component and then reading the
// vector it belongs to would stall on every particle.
static void move(Particle &r_p, float p_dt, float p_clock) {
    float vx = r_p.vel.x, vy = r_p.vel.y;
    if (r_p.swirl != 0) {
        const float turn = r_p.swirl * p_dt;
        const float sine = std::sin(turn), cosine = std::cos(turn);
        const float rx = vx * cosine - vy * sine;
        vy = vx * sine + vy * cosine;
        vx = rx;
    }
    if (r_p.sway != 0) vx += r_p.sway * std::cos(p_clock * SWAY_RATE + r_p.phase) * p_dt * SWAY_GAIN;
    vy += r_p.grav * p_dt;
    if (r_p.drag > 0) {
        float factor = 1 - r_p.drag * p_dt;
        if (!(factor > 0)) factor = 0;
        vx *= factor;
        vy *= factor;
    }
    const float px = r_p.pos.x + vx * p_dt;
    float py = r_p.pos.y + vy * p_dt;
    if (py > r_p.floor_y) {
        py = r_p.floor_y;
        if (std::abs(vy) > BOUNCE_SPEED) {
            vx *= BOUNCE_KEEP_X;
            vy = -vy * BOUNCE_KEEP_Y;
        } else {
            // The velocity stays: it still orients a resting spark's streak.
            r_p.resting = true;
        }
    }
    r_p.pos = Vector2(px, py);
    r_p.vel = Vector2(vx, vy);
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
