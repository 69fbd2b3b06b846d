// Brand visuals. Not painted in this version: every method draws nothing and answers
// its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::brands_draw(Object *, int32_t, const Array &, double, const Vector2 &) {}

bool KitDraw::brand_shot(Object *, int32_t, Object *, double) {
    return false;
}

void KitDraw::brand_embers(Object *, Object *, double) {}

void KitDraw::brand_status(Object *, Object *, const Vector2 &, double, double) {}

} // namespace oskel
