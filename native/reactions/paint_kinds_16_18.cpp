#include "reactions/painter_roots.hpp"

namespace oskel {

// Kinds 16-18 have no painters in this version: the root draws nothing.
void paint_kinds_16_18(const EffectDrawContext &) {}

} // namespace oskel
