#pragma once

namespace oskel {

// Part of the entry's shutdown list: destroys the look registry and empties the once-clip table, so that no
// engine value they hold outlives the engine.
void shutdown_behaviour();

} // namespace oskel
