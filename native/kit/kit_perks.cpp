// Perk visuals, perk items and the poise gauge. Not painted in this version: every method draws nothing and
// answers its neutral value, as a painter without its links does.

#include "kit/kit_draw.hpp"

namespace oskel {

using namespace godot;

void KitDraw::cmb_poise(Object *, const Vector2 &, bool, double, double) {}

void KitDraw::perk_items(Object *, const Array &, int32_t, double, const Vector2 &, double) {}

void KitDraw::perk_webs(Object *, const Array &) {}

void KitDraw::perk_crawler(Object *, Object *) {}

void KitDraw::perk_furnace(Object *, const Vector2 &, double) {}

void KitDraw::perk_flash(Object *, const Vector2 &, double) {}

void KitDraw::perk_roots(Object *, const Vector2 &, double, double) {}

void KitDraw::perk_cone(Object *, const Vector2 &, double, double) {}

void KitDraw::perk_halo(Object *, const Vector2 &, double, double) {}

void KitDraw::perk_shield(Object *, const Vector2 &) {}

void KitDraw::perk_pips(Object *, const Vector2 &, int32_t, double) {}

void KitDraw::perk_stars(Object *, Object *, double) {}

} // namespace oskel
