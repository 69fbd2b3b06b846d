/*
 * Publishes KitDraw to Godot scripts: Godot runs `_bind_methods` while registering the class, and
 * each entry ties a script-visible name and its argument names to a C++ member. Scripts look
 * methods up by the quoted string, so renaming a member alone leaves callers working, while
 * changing the string breaks them. No entry gives a default value, so a script must pass every
 * argument, in the listed order. The four setters `setup`, `set_relic`, `set_helpers` and
 * `set_brands` supply the links and tables that the painters read, so scripts call them before
 * drawing. Entries follow the declaration order in the header.
 */
#include "kit/kit_draw.hpp"

#include <godot_cpp/core/class_db.hpp>

namespace oskel {

using namespace godot;

// clang-format off
void KitDraw::_bind_methods() {
    // Sight line i is drawn until `t` passes 0.55 + 0.07 * i seconds, so the line to mark 2 goes
    // after 0.69 s. Dead targets are skipped without shifting the later indices.
    ClassDB::bind_method(D_METHOD("mv_sights", "ci", "dd", "chest", "time", "blood"), &KitDraw::mv_sights);
    ClassDB::bind_method(D_METHOD("mv_names", "ci", "dd", "col"), &KitDraw::mv_names);
    ClassDB::bind_method(D_METHOD("mv_lane", "ci", "dd", "col", "hot", "wall_speed", "wall_t", "wall_half"), &KitDraw::mv_lane);
    ClassDB::bind_method(D_METHOD("mv_pull", "ci", "dd", "pull", "bronze", "hot"), &KitDraw::mv_pull);
    ClassDB::bind_method(D_METHOD("mv_wave", "ci", "dd", "hot"), &KitDraw::mv_wave);
    // The circle has max(3, int(64 * progress)) segments: 32 at half of `wind`, and 3 at the very
    // start, so the division by the segment count is never by zero.
    ClassDB::bind_method(D_METHOD("mv_writing", "ci", "dd", "col", "ink", "time"), &KitDraw::mv_writing);
    ClassDB::bind_method(D_METHOD("mv_moon", "ci", "dd"), &KitDraw::mv_moon);
    // Timing comes from the mover's own `t`, not the dictionary's. For a path firing at 2.0 s the
    // arc shows from just after 1.8 s to 2.12 s; at 1.96 s e is 0.8 and the stroke covers 0.25 to
    // 0.8 of the curve.
    ClassDB::bind_method(D_METHOD("mv_volley", "ci", "dd", "col", "hot", "deep"), &KitDraw::mv_volley);
    // `life` defaults to 0.35 s, so at `t` 0.07 the wings are at 0.8 strength. A life of 50 or
    // more skips the fade.
    ClassDB::bind_method(D_METHOD("mv_wings", "ci", "dd", "col", "hot", "time"), &KitDraw::mv_wings);
    // Entries 0 to 3 of `panes` colour the four arms. The cross turns a quarter circle over
    // `sweep` seconds, then fades in 0.3 s; the first echo joins once progress exceeds 0.045.
    ClassDB::bind_method(D_METHOD("mv_cross", "ci", "dd", "hot", "panes"), &KitDraw::mv_cross);
    ClassDB::bind_method(D_METHOD("mv_glass", "ci", "dd", "col", "panes", "time"), &KitDraw::mv_glass);
    ClassDB::bind_method(D_METHOD("mv_rose", "ci", "dd", "jewels", "jewel_light"), &KitDraw::mv_rose);
    ClassDB::bind_method(D_METHOD("mv_lantern", "ci", "dd"), &KitDraw::mv_lantern);
    ClassDB::bind_method(D_METHOD("mv_dazzle", "ci", "dd", "blind"), &KitDraw::mv_dazzle);
    ClassDB::bind_method(D_METHOD("mv_fall_warning", "ci", "dd", "halo_half"), &KitDraw::mv_fall_warning);
    // Halfway through `fall` the ring is 112.5 px above its landing height at 0.675 of its radius.
    // After landing it fades over half a second.
    ClassDB::bind_method(D_METHOD("mv_halo_fall", "ci", "dd", "col", "hot", "halo_half"), &KitDraw::mv_halo_fall);
    // At a sixth of its 0.22 s the lash reaches half its curve, because reach grows three times as
    // fast as progress.
    ClassDB::bind_method(D_METHOD("mv_lash", "ci", "dd", "col", "hot"), &KitDraw::mv_lash);
    ClassDB::bind_method(D_METHOD("evo_fly", "ci", "dd", "hero"), &KitDraw::evo_fly);
    ClassDB::bind_method(D_METHOD("evo_trail", "ci", "dd", "time"), &KitDraw::evo_trail);
    ClassDB::bind_method(D_METHOD("cfx_after", "ci", "name", "foot", "flip", "mod"), &KitDraw::cfx_after);
    ClassDB::bind_method(D_METHOD("cfx_warp", "ci", "items", "soft", "reduced"), &KitDraw::cfx_warp);
    ClassDB::bind_method(D_METHOD("ord_sight", "ci", "hc", "dir", "reach", "t", "aim_t", "locked", "has_body", "body"), &KitDraw::ord_sight);
    ClassDB::bind_method(D_METHOD("fam_ally", "ci", "pass_i", "al", "name", "tint", "sc", "form", "form_tint", "charge", "time"), &KitDraw::fam_ally);
    ClassDB::bind_method(D_METHOD("ars_zone", "ci", "kind", "pos", "r", "life", "max_life", "a", "time", "c0", "c1"), &KitDraw::ars_zone);
    // Until this supplies an FxDraw, `mv_writing` and `mv_wings` return at once.
    ClassDB::bind_method(D_METHOD("setup", "fx", "art"), &KitDraw::setup);
    // `pass_i` and `off` are 32-bit in C++ while script integers are 64-bit, so larger values do
    // not arrive intact.
    ClassDB::bind_method(D_METHOD("wfx_draw", "ci", "pass_i", "sprites", "flashes", "shafts", "bolts", "time", "off"), &KitDraw::wfx_draw);
    ClassDB::bind_method(D_METHOD("wfx_ground", "ci", "decals"), &KitDraw::wfx_ground);
    ClassDB::bind_method(D_METHOD("ord_zone", "ci", "zone", "alpha", "time"), &KitDraw::ord_zone);
    ClassDB::bind_method(D_METHOD("ord_ground", "ci", "wells", "rockets"), &KitDraw::ord_ground);
    ClassDB::bind_method(D_METHOD("ord_draw", "ci", "pass_i", "wells", "rockets", "tracers", "zones", "time"), &KitDraw::ord_draw);
    ClassDB::bind_method(D_METHOD("ord_breath", "ci", "hc", "dirs", "reach", "half", "fuel", "time"), &KitDraw::ord_breath);
    ClassDB::bind_method(D_METHOD("cfx_sigil", "ci", "d", "time"), &KitDraw::cfx_sigil);
    ClassDB::bind_method(D_METHOD("cfx_bolts", "ci", "bolts", "time"), &KitDraw::cfx_bolts);
    ClassDB::bind_method(D_METHOD("cfx_field", "ci", "f", "time"), &KitDraw::cfx_field);
    ClassDB::bind_method(D_METHOD("cfx_miasma", "ci", "f", "time"), &KitDraw::cfx_miasma);
    ClassDB::bind_method(D_METHOD("fam_bombs", "ci", "pass_i", "bombs"), &KitDraw::fam_bombs);
    ClassDB::bind_method(D_METHOD("set_relic", "glyphs", "pals", "baked"), &KitDraw::set_relic);
    ClassDB::bind_method(D_METHOD("relic_items", "ci", "items", "ground", "clk", "crowded"), &KitDraw::relic_items);
    ClassDB::bind_method(D_METHOD("relic_signs", "ci", "st", "hp", "clk", "face_x"), &KitDraw::relic_signs);
    ClassDB::bind_method(D_METHOD("cmb_poise", "ci", "top", "broken", "p", "time"), &KitDraw::cmb_poise);
    ClassDB::bind_method(D_METHOD("twister_skirt", "ci", "pos", "r", "rim", "life", "max_life", "time"), &KitDraw::twister_skirt);
    // Arguments match by position, and `t`, `warn`, `life`, `max_life` and `time` are all doubles:
    // swapping two raises no type error, only a wrong picture.
    ClassDB::bind_method(D_METHOD("twister_draw", "ci", "pass_i", "pos", "r", "rim", "type", "t", "warn", "life", "max_life", "time"), &KitDraw::twister_draw);
    ClassDB::bind_method(D_METHOD("cfx_obj", "ci", "d", "pass_i"), &KitDraw::cfx_obj);
    // Both Callables arrive together, so replacing one means passing the other again.
    ClassDB::bind_method(D_METHOD("set_helpers", "tri", "dither"), &KitDraw::set_helpers);
    ClassDB::bind_method(D_METHOD("card_links", "ci", "d"), &KitDraw::card_links);
    ClassDB::bind_method(D_METHOD("card_scales", "ci", "d", "hero", "time"), &KitDraw::card_scales);
    ClassDB::bind_method(D_METHOD("card_scales_eye", "ci", "d", "hero"), &KitDraw::card_scales_eye);
    ClassDB::bind_method(D_METHOD("card_eye", "ci", "c", "hw", "open", "a", "t"), &KitDraw::card_eye);
    // Returns an Array to the script, unlike most painters here; the return type is taken from the
    // member's signature, so changing it there changes the script interface too.
    ClassDB::bind_method(D_METHOD("card_marks", "ci", "marks", "time"), &KitDraw::card_marks);
    ClassDB::bind_method(D_METHOD("card_zone", "ci", "d", "time"), &KitDraw::card_zone);
    ClassDB::bind_method(D_METHOD("card_lob", "ci", "d", "time"), &KitDraw::card_lob);
    ClassDB::bind_method(D_METHOD("card_wings", "ci", "d"), &KitDraw::card_wings);
    ClassDB::bind_method(D_METHOD("card_dome", "ci", "d", "hero", "time"), &KitDraw::card_dome);
    ClassDB::bind_method(D_METHOD("card_moths", "ci", "d", "hero", "time"), &KitDraw::card_moths);
    ClassDB::bind_method(D_METHOD("card_orbit", "ci", "d", "hero", "time"), &KitDraw::card_orbit);
    ClassDB::bind_method(D_METHOD("card_orbit_bodies", "ci", "d", "hero", "time"), &KitDraw::card_orbit_bodies);
    ClassDB::bind_method(D_METHOD("card_orb", "ci", "style", "p", "tang", "col", "hc", "a", "t", "time"), &KitDraw::card_orb);
    // The script's `all` dictionary feeds the ramps behind the brand colours.
    ClassDB::bind_method(D_METHOD("set_brands", "all"), &KitDraw::set_brands);
    ClassDB::bind_method(D_METHOD("perk_items", "ci", "items", "layer", "clk", "hero_pos", "dens"), &KitDraw::perk_items);
    ClassDB::bind_method(D_METHOD("perk_webs", "ci", "webs"), &KitDraw::perk_webs);
    ClassDB::bind_method(D_METHOD("perk_crawler", "ci", "c"), &KitDraw::perk_crawler);
    ClassDB::bind_method(D_METHOD("perk_furnace", "ci", "hp", "clk"), &KitDraw::perk_furnace);
    ClassDB::bind_method(D_METHOD("perk_flash", "ci", "hp", "k"), &KitDraw::perk_flash);
    ClassDB::bind_method(D_METHOD("perk_roots", "ci", "hp", "still_t", "clk"), &KitDraw::perk_roots);
    ClassDB::bind_method(D_METHOD("perk_cone", "ci", "hp", "face_angle", "clk"), &KitDraw::perk_cone);
    ClassDB::bind_method(D_METHOD("perk_halo", "ci", "head", "recharge", "clk"), &KitDraw::perk_halo);
    ClassDB::bind_method(D_METHOD("perk_shield", "ci", "p"), &KitDraw::perk_shield);
    ClassDB::bind_method(D_METHOD("perk_pips", "ci", "p", "shots", "clk"), &KitDraw::perk_pips);
    ClassDB::bind_method(D_METHOD("perk_stars", "ci", "foe", "clk"), &KitDraw::perk_stars);
    ClassDB::bind_method(D_METHOD("brands_draw", "ci", "pass_i", "list", "time", "hero_pos"), &KitDraw::brands_draw);
    // Hands a bool back to the caller, as `evo_trail` does.
    ClassDB::bind_method(D_METHOD("brand_shot", "ci", "pass_i", "shot", "time"), &KitDraw::brand_shot);
    ClassDB::bind_method(D_METHOD("brand_embers", "ci", "zone", "time"), &KitDraw::brand_embers);
    ClassDB::bind_method(D_METHOD("brand_status", "ci", "foe", "foot", "wid", "time"), &KitDraw::brand_status);
}
// clang-format on

} // namespace oskel
