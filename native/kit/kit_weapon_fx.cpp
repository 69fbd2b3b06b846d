// Weapon effects and their ground decals. Not painted in this version: every method draws nothing and answers
// its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::wfx_draw(Object *, int32_t, const Array &, const Array &, const Array &, const Array &, double,
                       int32_t) {}

void KitDraw::wfx_ground(Object *, const Array &) {}

} // namespace oskel
