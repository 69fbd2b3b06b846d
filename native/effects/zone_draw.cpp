// ZoneDraw's construction, its link to the shared painter and the method table.

#include "effects/zone_draw.hpp"

#include "draw/fx_draw.hpp"
#include "draw/painter_link.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>

namespace oskel {

using namespace godot;

// Ties a ZoneDraw to the painter it draws with and publishes its drawing methods to scripts. The
// constructor makes the crack generator at once, while the painter arrives later through setup,
// which also resolves the sprite indices. Until a link succeeds fx stays null, and the bell
// methods, like several of the gauges, then return without drawing. Calling setup again replaces
// the link.
ZoneDraw::ZoneDraw() {
    crack_rng.instantiate();
}

// `fx` is cleared before `fx_ref` lets go of the object it points at, which may be its last reference.
ZoneDraw::~ZoneDraw() {
    fx = nullptr;
}

bool ZoneDraw::validate() const {
    if (!painter_link_holds(fx, fx_ref) || !crack_rng.is_valid()) return false;
    if (ellipse_cache.size() > ELLIPSE_CACHE_LIMIT) return false;
    for (const auto &[key, outline] : ellipse_cache) {
        // Undoes the packing of ellipse_points: radii 10 and 6 give the key 40966, which splits
        // back into 10 and 6. A negative radius shows up too: 1 and -1 give 4095, read back as 0
        // and 4095, beyond the bound.
        const int64_t rx = key / ELLIPSE_KEY_STRIDE, ry = key % ELLIPSE_KEY_STRIDE;
        // The bound itself is allowed: gauge_arc stops at radii of 2047, but its backing outline
        // is one pixel larger.
        if (rx < 0 || ry < 0 || rx > MAX_OUTLINE_RADIUS || ry > MAX_OUTLINE_RADIUS) return false;
        // The emptiness test must come first, as it guards the read of outline[0]. Outlines start
        // at an angle of -PI / 2, where the rounded point is (0, -ry).
        if (outline.is_empty() || outline[0] != Vector2(0, float(-ry))) return false;
    }
    return true;
}

void ZoneDraw::setup(Object *p_fx) {
    fx = nullptr; // before the link lets go of the object it points at, which may be its last reference
    fx = link_painter(p_fx, this, fx_ref);
    // After a failed link the sprite indices keep their earlier values.
    if (fx == nullptr) return;
    crystal_sprite = fx->find_sprite("crystal");
    trap_sprite = fx->find_sprite("trap");
    meteor_tail_sprite = fx->find_sprite("meteor_tail");
    meteor_rock_sprite = fx->find_sprite("meteor_rock");
    keg_air_sprite = fx->find_sprite("keg_air");
    flask_air_sprite = fx->find_sprite("flask_air");
}

// clang-format off
void ZoneDraw::_bind_methods() {
    // Scripts call by the first string, and the names after it label the C++ parameters by
    // position, so both must change together with the signature.
    ClassDB::bind_method(D_METHOD("setup", "fx"), &ZoneDraw::setup);
    ClassDB::bind_method(D_METHOD("salt_ground", "ci", "pos", "hero", "r", "life", "max_life", "a", "time", "pulse", "hc"), &ZoneDraw::salt_ground);
    ClassDB::bind_method(D_METHOD("salt_glow", "ci", "pos", "r", "life", "max_life", "time", "pulse", "hc"), &ZoneDraw::salt_glow);
    ClassDB::bind_method(D_METHOD("bell_ground", "ci", "pos", "hero", "r", "life", "max_life", "a", "time", "wind", "delay", "lvl", "seed7"), &ZoneDraw::bell_ground);
    ClassDB::bind_method(D_METHOD("bell_bell", "ci", "hero", "life", "max_life", "a", "wind", "delay", "lvl"), &ZoneDraw::bell_bell);
    ClassDB::bind_method(D_METHOD("bell_glow", "ci", "pos", "hero", "r", "life", "max_life", "time", "wind", "delay", "lvl"), &ZoneDraw::bell_glow);
    ClassDB::bind_method(D_METHOD("trap_ground", "ci", "pos", "armed", "a", "time", "snap_t"), &ZoneDraw::trap_ground);
    ClassDB::bind_method(D_METHOD("trap_shut", "ci", "pos", "life", "armed", "time", "snap_t"), &ZoneDraw::trap_shut);
    ClassDB::bind_method(D_METHOD("trap_glow", "ci", "pos", "r", "armed", "time", "snap_t", "hc"), &ZoneDraw::trap_glow);
    ClassDB::bind_method(D_METHOD("meteor_shadow", "ci", "pos", "r", "life", "max_life"), &ZoneDraw::meteor_shadow);
    ClassDB::bind_method(D_METHOD("meteor", "ci", "pos", "life", "max_life", "time", "pass_i"), &ZoneDraw::meteor);
    ClassDB::bind_method(D_METHOD("keg_ground", "ci", "pos", "life", "max_life", "time"), &ZoneDraw::keg_ground);
    ClassDB::bind_method(D_METHOD("keg_air", "ci", "pos", "life", "max_life", "time", "pass_i"), &ZoneDraw::keg_air);
    ClassDB::bind_method(D_METHOD("flask", "ci", "pos", "from", "to", "t", "time", "pass_i"), &ZoneDraw::flask);
    ClassDB::bind_method(D_METHOD("entrance_cracks", "ci", "at", "rx", "k", "col", "seed"), &ZoneDraw::entrance_cracks);
    ClassDB::bind_method(D_METHOD("raid_tiles", "ci", "sheet", "rg", "tile", "from", "to", "x0", "y0", "cols", "rows", "t"), &ZoneDraw::raid_tiles);
    ClassDB::bind_method(D_METHOD("raid_crumbling", "tile"), &ZoneDraw::raid_crumbling);
    // gauge_arc and gauge_mound draw through DrawRoute alone and so work before setup; the other
    // three gauges need the painter.
    ClassDB::bind_method(D_METHOD("gauge_arc", "ci", "c", "rx", "ry", "k", "col", "th", "track", "amb"), &ZoneDraw::gauge_arc);
    ClassDB::bind_method(D_METHOD("gauge_dashed_ring", "ci", "c", "r", "sq", "col0", "spin", "n", "amb"), &ZoneDraw::gauge_dashed_ring);
    ClassDB::bind_method(D_METHOD("gauge_thread", "ci", "pts", "col0", "wd", "amb"), &ZoneDraw::gauge_thread);
    ClassDB::bind_method(D_METHOD("gauge_string", "ci", "a", "b", "col0", "k", "t", "amb"), &ZoneDraw::gauge_string);
    ClassDB::bind_method(D_METHOD("gauge_mound", "ci", "base", "up", "half", "mid", "dark", "lite"), &ZoneDraw::gauge_mound);
}
// clang-format on

} // namespace oskel
