// Relic ground items and hero signs. Not painted in this version: every method draws nothing and answers
// its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::relic_items(Object *, const Array &, bool, double, bool) {}

void KitDraw::relic_signs(Object *, const Dictionary &, const Vector2 &, double, double) {}

} // namespace oskel
