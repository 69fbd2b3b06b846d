#pragma once

// The operations the kind steps share, each on the enemy of one KindCtx. Kinds name these rules instead of
// writing them out, so every kind moves, faces, times and reports the same way.
//
// Movement rules write c.move; speed is c.speed, the turning sign c.sg.

#include "behaviour/kind_steps.hpp"

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// Appends the event (code, c.index).
void emit(KindCtx &c, int32_t p_code);

// The next draw in [0, 1) of the SimEnemies' generator, the same draw as the passes' chance tests.
float next_random(KindCtx &c);

// Unit aim toward the hero, led by the hero's velocity, for an attack moving at p_speed: the time to reach
// the hero at that speed picks the lead (half of it below 0.6 s, else 0.3 s). Kinds call it with
// c.speed times their factor. (0, 0) when the hero stands on the enemy.
godot::Vector2 lunge_lead(KindCtx &c, float p_speed);

// Shows clip p_name at time p_t (p_t < 0 keeps the running time when the clip already shows). A clip of
// the once-clip table stops on its last frame instead of looping.
void play_once_clip(EnemyStore &p_store, int32_t p_slot, const godot::String &p_name, float p_t);
void play_once_clip(KindCtx &c, const godot::String &p_name, float p_t);

// Switches contact damage off (harmless) or back to the definition's "dmg" (0 when it has none).
void arm_contact(KindCtx &c, bool p_harmless);

// Is every live enemy of the pass a sleeping ambusher (mimic, heap or gargoyle asleep, in stone or just
// risen)? False while status marks are on screen. Caches its answer in the SimEnemies' asleep_cache.
bool pass_asleep(KindCtx &c);
// The cached answer when the pass has one, else pass_asleep(): the test runs at most once per pass.
bool asleep_for_pass(KindCtx &c);

// Face rules: `face` turns toward x unless x lies within 2 px of the enemy.
void face_toward(KindCtx &c, float p_x);
void face_hero(KindCtx &c);
void face_aim_point(KindCtx &c); // `aim` holds a point
void face_along_aim(KindCtx &c); // `aim` holds a direction

void approach(KindCtx &c);
void flee(KindCtx &c, float p_k = 1.0f);
// Sideways, clockwise on screen for sg = +1.
void strafe(KindCtx &c, float p_k);
// Flee(kf) nearer than p_near, strafe(ks) up to p_far, approach beyond.
void band(KindCtx &c, float p_near, float p_far, float p_kf, float p_ks);
void stand_still(KindCtx &c);
// Toward the hero, swaying by 0.5 sin(k t + seed) sideways; the turning sign does not enter.
void wobble_approach(KindCtx &c, float p_k);

// `charge` = 1 - state_t / T within [0, 1]: the wind-up's progress.
void charge_ramp(KindCtx &c, float p_t);
// `cd` = lo + draw x (hi - lo), the span taken in single precision.
void random_cooldown(KindCtx &c, float p_lo, float p_hi);
// Back to the roaming state after an attack: state "up", state_t 0 and the moving clip. The kind then sets
// its cooldown.
void return_to_up(KindCtx &c);

// Enters p_state with its timer set to p_t.
void enter_state(KindCtx &c, const godot::String &p_state, float p_t);
// The sideways of a direction, (d.y, -d.x): clockwise on screen.
godot::Vector2 perp(const godot::Vector2 &p_dir);
// Hovering: `air` bobs around the definition's height, def_air + amp x sin(freq x t + seed), the sine taken
// in double precision.
void hover(KindCtx &c, float p_amp, float p_freq);
// The usual end of an attack: back to "up" with the moving clip, `charge` 0, then a random cooldown
// [lo, hi).
void end_attack(KindCtx &c, float p_lo, float p_hi);
// Has the state timer run out?
bool timed_out(const KindCtx &c);
// Does the enemy's state read p_state?
bool in_state(const KindCtx &c, const godot::String &p_state);

} // namespace oskel
