// ArsenalDraw's construction, its link to the shared painter, the weapon blit and the method table.

#include "effects/arsenal_draw.hpp"

#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"
#include "draw/painter_link.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <utility>

namespace oskel {

using namespace godot;

ArsenalDraw::ArsenalDraw() = default;

// `fx` is cleared before `fx_ref` lets go of the object it points at, which may be its last reference.
ArsenalDraw::~ArsenalDraw() {
    fx = nullptr;
    fx_ref.unref();
}

bool ArsenalDraw::validate() const {
    return painter_link_holds(fx, fx_ref);
}

void ArsenalDraw::setup(Object *p_fx) {
    fx = nullptr; // before the link lets go of the object it points at, which may be its last reference
    fx = link_painter(p_fx, this, fx_ref);
    if (fx == nullptr) return;
    thorn_sprite = fx->find_sprite("thorn");
    link_sprite = fx->find_sprite("link");
    crystal_sprite = fx->find_sprite("crystal");
    shard_sprite = fx->find_sprite("shard");
}

void blit_xf(const DrawRoute &p_out, const RID &p_tex, const Rect2 &p_src, const Color &p_col,
             const Vector2 &p_pos, double p_rot, double p_scale) {
    const real_t s = real_t(p_scale);
    p_out.xform(Transform2D(real_t(p_rot), Vector2(s, s), 0, pixel_round(p_pos)));
    const Rect2 dst(-p_src.size.x / 2, -p_src.size.y / 2, p_src.size.x, p_src.size.y);
    p_out.texture_region(dst, p_tex, p_src, p_col);
    p_out.xform(Transform2D());
}

// clang-format off
void ArsenalDraw::_bind_methods() {
    ClassDB::bind_method(D_METHOD("setup", "fx"), &ArsenalDraw::setup);
    ClassDB::bind_method(D_METHOD("orbit", "ci", "pass", "pts", "angle", "size", "skull", "burn", "evo", "trail", "tex", "src"), &ArsenalDraw::orbit);
    ClassDB::bind_method(D_METHOD("orbit_look", "ci", "hc", "rad", "angle", "n", "sgn", "kind", "lvl", "half", "flash", "tex", "src"), &ArsenalDraw::orbit_look);
    ClassDB::bind_method(D_METHOD("flail", "ci", "pass", "pts", "hc", "angle", "evo", "tex", "src", "time"), &ArsenalDraw::flail);
    ClassDB::bind_method(D_METHOD("mirror", "ci", "pass", "hc", "r", "time", "evo", "tex", "src"), &ArsenalDraw::mirror);
    ClassDB::bind_method(D_METHOD("aura", "ci", "pass", "hero", "r", "angle", "crown", "time"), &ArsenalDraw::aura);
    ClassDB::bind_method(D_METHOD("aura_ground", "ci", "hero", "r", "angle", "crown", "time"), &ArsenalDraw::aura_ground);
    ClassDB::bind_method(D_METHOD("cone", "ci", "pos", "r", "k", "dir", "half", "seed", "glacier", "body", "hot", "mist"), &ArsenalDraw::cone);
    ClassDB::bind_method(D_METHOD("erupt", "ci", "pos", "r", "k", "id5", "c1", "hot"), &ArsenalDraw::erupt);
}
// clang-format on

} // namespace oskel
