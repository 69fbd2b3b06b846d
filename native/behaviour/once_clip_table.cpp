#include "behaviour/once_clip_table.hpp"

#include "enemies/sim_enemies.hpp"

namespace oskel {

OnceClipTable once_clip_table;

void SimEnemies::clear_once_clips() {
    once_clip_table.names.clear();
    once_clip_table.lens.clear();
}

} // namespace oskel
