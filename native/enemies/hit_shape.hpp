#pragma once

// HitShape: the multi-circle body of a big enemy. An enemy without one is hit through its body circle.
//
// Records live in the store's pool `EnemyStore::shapes` and are addressed by the slot's `shape_slot`
// (1 + index, 0 = none). A record given back keeps its storage and goes on `EnemyStore::shape_free`; the
// pool never shrinks before shutdown, and a slot that sets its shape again overwrites its record in place.
// The tests themselves are EnemyStore members (hit_shape.cpp).

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

constexpr int32_t HIT_SHAPE_MAX_CIRCLES = 24;

// One circle, relative to the enemy's `pos`; w is the weight a hit on it carries.
struct HitCircle {
    float x = 0, y = 0, r = 0, w = 0;
};

struct HitShape {
    int32_t count = 0;     // circles in use, 0-24
    godot::Vector2 centre; // centre of the circles' bounding box, relative to `pos`
    float radius = 0;      // about centre, encloses every circle
    HitCircle circles[HIT_SHAPE_MAX_CIRCLES];
};

} // namespace oskel
