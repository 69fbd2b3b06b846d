// Ordnance: wells, rockets, zones, breath and the aim line. Not painted in this version: every method draws
// nothing and answers its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::ord_sight(Object *, const Vector2 &, const Vector2 &, double, double, double, bool, bool,
                        const Vector2 &) {}

void KitDraw::ord_zone(Object *, Object *, double, double) {}

void KitDraw::ord_ground(Object *, const Array &, const Array &) {}

void KitDraw::ord_draw(Object *, int32_t, const Array &, const Array &, const Array &, const Array &,
                       double) {}

void KitDraw::ord_breath(Object *, const Vector2 &, const Array &, double, double, double, double) {}

} // namespace oskel
