// The ribbon telegraphs of enemy moves. Not painted in this version: every method draws nothing and answers
// its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::mv_sights(Object *, const Dictionary &, const Vector2 &, double, const Color &) {}

void KitDraw::mv_writing(Object *, const Dictionary &, const Color &, const Color &, double) {}

void KitDraw::mv_volley(Object *, const Dictionary &, const Color &, const Color &, const Color &) {}

void KitDraw::mv_wings(Object *, const Dictionary &, const Color &, const Color &, double) {}

void KitDraw::mv_cross(Object *, const Dictionary &, const Color &, const Array &) {}

void KitDraw::mv_halo_fall(Object *, const Dictionary &, const Color &, const Color &, double) {}

void KitDraw::mv_lash(Object *, const Dictionary &, const Color &, const Color &) {}

} // namespace oskel
