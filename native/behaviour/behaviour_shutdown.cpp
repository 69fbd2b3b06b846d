/*
 * Tears down the behaviour code's lasting state by calling each owner's own release function.
 */
#include "behaviour/behaviour_shutdown.hpp"

#include "behaviour/looks_registry.hpp"
#include "enemies/sim_enemies.hpp"

namespace oskel {

void shutdown_behaviour() {
    free_looks_registry();
    SimEnemies::clear_once_clips();
}

} // namespace oskel
