#include "reactions/painter_roots.hpp"

namespace oskel {

// Kinds 24-31 have no painters in this version: the root draws nothing.
void paint_kinds_24_31(const EffectDrawContext &) {}

} // namespace oskel
