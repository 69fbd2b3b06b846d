#pragma once

namespace oskel {

// Registers the library's classes in their fixed order.
void register_classes();

// Stops the sampler, then empties and closes the process-wide stores, before the engine goes away.
void shut_down_stores();

} // namespace oskel
