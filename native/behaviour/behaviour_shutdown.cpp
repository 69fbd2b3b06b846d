#include "behaviour/behaviour_shutdown.hpp"

#include "behaviour/looks_registry.hpp"
#include "behaviour/once_clip_table.hpp"

namespace oskel {

void shutdown_behaviour() {
    free_looks_registry();
    once_clip_table.names.clear();
    once_clip_table.lens.clear();
}

} // namespace oskel
