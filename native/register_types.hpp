#pragma once

namespace oskel {

// Registers the library's classes in their fixed order.
void register_classes();

// One step of the library's shutdown at SCENE deinitialisation.
struct ShutdownStep {
    const char *name;
    void (*run)();
};

// The shutdown steps in the order they run; tests walk them one by one.
const ShutdownStep *shutdown_steps(int *r_count);

// Runs every shutdown step in order, before the engine goes away.
void shut_down();

} // namespace oskel
