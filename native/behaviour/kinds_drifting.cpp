// Drifting kinds: roamers that float, hover and wobble toward the hero. They have no attack phases; their
// gaits come from the enemy's own clock and seed, so two of a kind sway out of step. Every sine runs in
// double on the promoted float clock, and its product with the amplitude is narrowed back to float.

#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_store.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

// The haunt pulses this often once it has finished appearing.
constexpr float HAUNT_PULSE_S = 0.8f;
// The sundered_top lurches for the first part of every cycle of its clock.
constexpr float LURCH_CYCLE_S = 1.6f;
constexpr float LURCH_S = 0.35f;

// amp x sin(k t + seed x seed_k), narrowed to float.
static float wave(const KindCtx &c, double p_amp, double p_k, double p_seed_k = 1.0) {
    const size_t s = size_t(c.slot);
    return float(p_amp * std::sin(p_k * double(c.store.t[s]) + p_seed_k * double(c.store.seed[s])));
}

// Forward along p_forward with p_sway of the hero direction's sideways, as a unit vector.
static Vector2 swayed(const KindCtx &c, const Vector2 &p_forward, float p_sway) {
    return (p_forward + perp(c.dir) * p_sway).normalized();
}

void step_haunt(KindCtx &c) {
    const size_t s = size_t(c.slot);
    c.store.air[s] = c.store.def_air[s] + wave(c, 3.0, 2.4);
    if (c.store.state_t[s] <= 0.0f && c.store.spawn[s] <= 0.0f) {
        c.store.state_t[s] = HAUNT_PULSE_S;
        emit(c, KindCode::HAUNT_PULSE);
    }
    const float sway = wave(c, 0.6, 1.7);
    const float k = wave(c, 0.35, 0.9) + 0.75f;
    c.move = swayed(c, c.dir, sway) * c.speed * k;
}

void step_sundered(KindCtx &c) {
    face_hero(c);
    approach(c);
}

void step_sundered_top(KindCtx &c) {
    const size_t s = size_t(c.slot);
    face_hero(c);
    const float p = std::fmod(c.store.t[s] + c.store.seed[s], LURCH_CYCLE_S);
    c.move = c.dir * c.speed * (p < LURCH_S ? 2.6f : 0.8f);
}

void step_sundered_legs(KindCtx &c) {
    c.move = c.dir.rotated(wave(c, 0.9, 5.0)) * c.speed;
}

void step_gnat(KindCtx &c) {
    const size_t s = size_t(c.slot);
    c.store.air[s] = c.store.def_air[s] + wave(c, 3.0, 9.0);
    const float dart = wave(c, 1.0, 2.3, 3.0);
    const float boost = dart > 0.0f ? 0.9f * dart + 1.0f : 1.0f;
    const float sway = wave(c, 0.9, 6.0);
    c.move = swayed(c, c.dir * 0.8f, sway) * c.speed * boost;
}

void step_grub(KindCtx &c) {
    face_hero(c);
    wobble_approach(c, 8.0f);
}

} // namespace oskel
