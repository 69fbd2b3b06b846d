#pragma once

// The animation choice of a natively moved enemy, and SimEnemies' run_clocks (enemy_clocks.cpp).

#include <cstdint>

namespace oskel {

struct EnemyStore;

// Chooses the slot's clip after its position and knockback update: the cultist's cast and the ghoul's
// attack while they act, the hit clip just after a hit, the idle clip when standing still, else the moving
// clip (an empty `anim`). Special one-off clips are left playing. Writes `anim` only when the clip changes,
// so a steady enemy costs no allocation. The slot must be a valid one.
void pick_anim(EnemyStore &p_store, int32_t p_slot);

} // namespace oskel
