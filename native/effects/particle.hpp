#pragma once

// One pixel particle: a flat, fixed-size record (220 bytes, the ramp inline), so the pool is one contiguous
// array that update walks and compacts in place. Every number is 32-bit: the pool's arithmetic is float32
// throughout, and results depend on it.

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// Bits of the flags argument of spawn and burst; the other bits are ignored.
namespace ParticleFlag {
constexpr int32_t ADD = 1;
constexpr int32_t MINOR = 2;
constexpr int32_t SPARK = 4;
} // namespace ParticleFlag

struct Particle {
    static constexpr int32_t MAX_RAMP = 8;

    godot::Vector2 pos; // canvas pixels, y down
    godot::Vector2 vel; // pixels per second
    float life = 0;     // seconds left; update drops the particle at 0 or below
    float max_life = 0; // age fraction t = 1 - life / max_life; life may start above it
    godot::Color c0 = godot::Color(0, 0, 0, 1);
    godot::Color c1 = godot::Color(0, 0, 0, 1);
    float size = 1;       // pixels at t = 0
    float drag = 0;       // velocity damping per second
    float grav = 0;       // downward acceleration, pixels per second squared
    float floor_y = 1e9f; // ground line it lands on
    float swirl = 0;      // turning rate of the velocity, radians per second
    float sway = 0;       // strength of the sideways oscillation
    float phase = 0;      // phase of the sway and of the flicker shape
    uint8_t ramp_count = 0;
    uint8_t shape = 0;
    bool add = false;     // drawn by the additive layer
    bool resting = false; // landed softly: never moves again, fades over its last third of a second
    bool minor = false;   // low priority: counted in minor_total, evicted first
    bool spark = false;   // drawn as a streak along its velocity
    uint8_t source = 0;   // the emitting source; 0 for ash
    // Last: update never reads it and draw only for ramp particles, so the fields that every pass reads
    // share the record's first two cache lines.
    godot::Color ramp[MAX_RAMP]; // only the first ramp_count entries are used
};

} // namespace oskel
