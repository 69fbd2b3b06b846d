#include "behaviour/looks_registry.hpp"

namespace oskel {

LooksRegistry *looks_registry_instance = nullptr;

LooksRegistry &looks_registry() {
    if (!looks_registry_instance) looks_registry_instance = new LooksRegistry();
    return *looks_registry_instance;
}

void free_looks_registry() {
    delete looks_registry_instance;
    looks_registry_instance = nullptr;
}

} // namespace oskel
