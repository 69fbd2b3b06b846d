#pragma once

// How an enemy's body is drawn wherever it is drawn (the monster sprites and the swarm pages): the squash
// a landing leaves and the tints of frozen and poisoned bodies.

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace oskel {

// A squash of SQUASH_FULL (what a landing sets) widens the body by 16 % and flattens it by 12 %; the
// squash counts down to 0 and the body back to its size.
constexpr float SQUASH_FULL = 0.12f;
constexpr float SQUASH_WIDEN = 0.16f;
constexpr float SQUASH_FLATTEN = 0.12f;

// The body's (width, height) factors for a squash; (1, 1) without one.
inline godot::Vector2 squash_scale(float p_squash) {
    if (!(p_squash > 0)) return godot::Vector2(1, 1);
    const float q = p_squash / SQUASH_FULL;
    return godot::Vector2(1 + SQUASH_WIDEN * q, 1 - SQUASH_FLATTEN * q);
}

inline godot::Color frozen_body() {
    return godot::Color(0.6f, 0.85f, 1.2f, 1);
}
inline godot::Color poisoned_body() {
    return godot::Color(0.75f, 1.1f, 0.65f, 1);
}

} // namespace oskel
