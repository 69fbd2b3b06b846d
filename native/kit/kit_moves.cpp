// The sprite, pixel and polygon telegraphs of enemy moves. Not painted in this version: every method draws
// nothing and answers its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::mv_names(Object *, const Dictionary &, const Color &) {}

void KitDraw::mv_lane(Object *, const Dictionary &, const Color &, const Color &, double, double, double) {}

void KitDraw::mv_pull(Object *, const Dictionary &, double, const Color &, const Color &) {}

void KitDraw::mv_wave(Object *, const Dictionary &, const Color &) {}

void KitDraw::mv_moon(Object *, const Dictionary &) {}

void KitDraw::mv_glass(Object *, const Dictionary &, const Color &, const Array &, double) {}

void KitDraw::mv_rose(Object *, const Dictionary &, const Array &, const Array &) {}

void KitDraw::mv_lantern(Object *, const Dictionary &) {}

void KitDraw::mv_dazzle(Object *, const Dictionary &, double) {}

void KitDraw::mv_fall_warning(Object *, const Dictionary &, double) {}

} // namespace oskel
