#include "reactions/painter_roots.hpp"

namespace oskel {

// Kinds 8-12 have no painters in this version: the root draws nothing.
void paint_kinds_8_12(const EffectDrawContext &) {}

} // namespace oskel
