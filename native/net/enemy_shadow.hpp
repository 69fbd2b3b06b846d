#pragma once

// EnemyShadow: the raw enemy store values the enemy scanner saw at its last scan of an enemy, so that a
// field whose raw value did not change is not even quantised. Owned by the enemy's record, zero-filled
// when made.

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

struct EnemyShadow {
    static constexpr int CLOCKS = 17;

    godot::Vector2 pos, vel;
    float hp = 0, max_hp = 0, face = 0, air = 0;
    godot::Vector2 aim;
    float speed = 0, scale = 0, seed = 0, charge = 0, r = 0, slow_k = 0, burn_tick = 0;
    int32_t dmg = 0, xp = 0, phase = 0, swarm = 0;
    uint32_t flags = 0;
    godot::String kind, sprite, state, anim;
    float clock_base[CLOCKS] = {};
    double clock_t[CLOCKS] = {};
    uint32_t clock_seen = 0; // bit j once clock j has been seen
    bool ready = false;      // false until the first scan
};

} // namespace oskel
