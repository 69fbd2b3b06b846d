// Card field effects, art-sheet objects and after-images. Not painted in this version: every method draws
// nothing and answers its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::cfx_after(Object *, const String &, const Vector2 &, bool, const Color &) {}

void KitDraw::cfx_warp(Object *, const Array &, Object *, bool) {}

void KitDraw::cfx_sigil(Object *, const Dictionary &, double) {}

void KitDraw::cfx_bolts(Object *, const Array &, double) {}

void KitDraw::cfx_field(Object *, const Dictionary &, double) {}

void KitDraw::cfx_miasma(Object *, const Dictionary &, double) {}

void KitDraw::cfx_obj(Object *, const Dictionary &, int32_t) {}

} // namespace oskel
