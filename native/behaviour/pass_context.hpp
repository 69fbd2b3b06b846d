#pragma once

// The context of the enemy passes: which Array elements a pass may touch, and which hero each enemy chases
// in co-op. SimEnemies' prepare_frame, set_pass_ctx, coop_touch_list and its random numbers live in
// pass_context.cpp.

#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

struct EnemyStore;

// The slot of an Array element that the passes may touch: an EnemyRef whose slot is live. The generation is
// not compared. 0 for every other element.
int32_t live_enemy_slot(const EnemyStore &p_store, const godot::Variant &p_element);

// Does a body of radius p_r at p_pos touch a hero at p_hero with contact reach p_reach. Measured on the
// flattened ground: vertical distances count 1.25 times.
bool in_contact(const godot::Vector2 &p_pos, float p_r, const godot::Vector2 &p_hero, float p_reach);

// The hero id that the enemy in p_slot chases among the p_count heroes (p_pos[k] and p_ids[k] belong
// together), or -1 with no heroes. A target keeps its hold until tgt_until unless it left the list; a new
// pick prefers the current target unless another hero is clearly nearer, and holds for 6 s on a boss and
// 0.7 s otherwise. Writes tgt_hero and tgt_until only on a new pick.
int32_t coop_target(EnemyStore &p_store, int32_t p_slot, const godot::Vector2 *p_pos, const int32_t *p_ids,
                    int32_t p_count, double p_now);

} // namespace oskel
