// Twisters, the arsenal zone, familiars and evolution flights and trails. Not painted in this version: every
// method draws nothing and answers its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::evo_fly(Object *, const Dictionary &, const Vector2 &) {}

bool KitDraw::evo_trail(Object *, const Dictionary &, double) {
    return false;
}

void KitDraw::fam_ally(Object *, int32_t, Object *, const String &, const Color &, double, bool,
                       const Color &, double, double) {}

void KitDraw::ars_zone(Object *, const String &, const Vector2 &, double, double, double, double, double,
                       const Color &, const Color &) {}

void KitDraw::fam_bombs(Object *, int32_t, const Array &) {}

void KitDraw::twister_skirt(Object *, const Vector2 &, double, const Color &, double, double, double) {}

void KitDraw::twister_draw(Object *, int32_t, const Vector2 &, double, const Color &, const String &, double,
                           double, double, double, double) {}

} // namespace oskel
