#pragma once

// What the stages of one SimShots step share beside the shot: the arguments, the room's limits and the
// per-shot scratch. Seen only by the step's sources.

#include "combat/sim_shots.hpp"

#include <godot_cpp/variant/vector2.hpp>

namespace oskel {

struct EnemyStore;

// Hostile shots aim at, and hit, a point this far above a hero's chest point.
constexpr float SHOT_CHEST_RISE = 12.0f;

struct SimShots::ShotFrame {
    const ShotStepArgs *args = nullptr;
    const EnemyStore *enemies = nullptr;
    double trail_scale = 1.0; // the list's size / 30, at least 1: long lists lay gun trails less often
    float x1 = 0.0f;          // the room's right and bottom limits, 0 without a room
    float y1 = 0.0f;
    godot::Vector2 old;       // the running shot's position before its move
    CandidateContext contact; // its enemy context; `hittable` is resolved on the first friendly shot
    bool hittable_ready = false;
};

// The aim point of a shot's target: the enemy's position raised by 8 while `target` is an EnemyRef whose
// enemy is neither dead nor hidden (a stale ref reads slot 0, which is dead). False otherwise.
bool target_aim(const godot::Variant &p_target, const EnemyStore &p_store, godot::Vector2 *r_aim);

} // namespace oskel
