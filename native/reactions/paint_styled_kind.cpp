#include "reactions/painter_roots.hpp"

namespace oskel {

// The styled kinds have no painters in this version: the root draws nothing.
void paint_styled_kind(const EffectDrawContext &) {}

} // namespace oskel
