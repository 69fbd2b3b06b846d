#pragma once

// LooksRegistry: the process-wide table of enemy looks (look records, swarm looks, shadow regions and the
// reused sprite-list buffers of enemy drawing). It is made on first use and destroyed by the behaviour
// subsystem's shutdown, so that none of the engine values it will hold outlives the engine. Its members
// arrive with the look resolution and the drawing passes that fill them.

namespace oskel {

struct LooksRegistry {};

// Null until looks_registry() first runs, and again after free_looks_registry().
extern LooksRegistry *looks_registry_instance;

LooksRegistry &looks_registry();

// Destroys the registry with all its members; part of shutdown_behaviour().
void free_looks_registry();

} // namespace oskel
