// Card rings, chains, swarms, orbs, eyes, scales and marks. Not painted in this version: every method draws
// nothing and answers its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::card_links(Object *, const Dictionary &) {}

void KitDraw::card_scales(Object *, const Dictionary &, const Vector2 &, double) {}

void KitDraw::card_scales_eye(Object *, const Dictionary &, const Vector2 &) {}

void KitDraw::card_eye(Object *, const Vector2 &, double, double, double, double) {}

Array KitDraw::card_marks(Object *, const Array &, double) {
    return Array();
}

void KitDraw::card_zone(Object *, const Dictionary &, double) {}

Variant KitDraw::card_lob(Object *, const Dictionary &, double) {
    return Variant();
}

void KitDraw::card_wings(Object *, const Dictionary &) {}

void KitDraw::card_dome(Object *, const Dictionary &, const Vector2 &, double) {}

PackedVector2Array KitDraw::card_moths(Object *, const Dictionary &, const Vector2 &, double) {
    return PackedVector2Array();
}

void KitDraw::card_orbit(Object *, const Dictionary &, const Vector2 &, double) {}

void KitDraw::card_orbit_bodies(Object *, const Dictionary &, const Vector2 &, double) {}

void KitDraw::card_orb(Object *, const String &, const Vector2 &, const Vector2 &, const Color &,
                       const Color &, double, double, double) {}

} // namespace oskel
