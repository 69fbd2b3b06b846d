// Card field effects, art-sheet objects and after-images. The objects rise out of the ground and sink back
// into it, or glow as ghosts; the after-images are plain frames of a sheet. The field effects (scorched
// ground, fire, stains, miasma clouds, bolts, sigils and warp ripples) are not painted in this version:
// those methods draw nothing, as a painter without its links does.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/saturate.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/variant/transform2d.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

struct ObjectKeys {
    Variant ghost = String("ghost"), glow = String("glow"), name = String("name"), t = String("t"),
            alpha = String("alpha"), life = String("life"), sink = String("sink"), rise = String("rise"),
            sc = String("sc"), frame = String("frame"), z = String("z"), c = String("c"),
            tint = String("tint"), flip = String("flip"), rot = String("rot");
};

// Objects turned less than this are drawn upright.
constexpr double MIN_ROTATION = 0.001;

} // namespace

void KitDraw::cfx_after(Object *p_ci, const String &p_name, const Vector2 &p_foot, bool p_flip,
                        const Color &p_mod) {
    check_art_version();
    const ArtSheet *entry = art_entry(p_name);
    if (entry == nullptr || !entry->found) return;
    draw_art_frame(kit_route(p_ci), *entry, entry->sheet_tex, 0, p_foot, Vector2(1, 1), p_mod, p_flip);
}

void KitDraw::cfx_warp(Object *, const Array &, Object *, bool) {}

void KitDraw::cfx_sigil(Object *, const Dictionary &, double) {}

void KitDraw::cfx_bolts(Object *, const Array &, double) {}

void KitDraw::cfx_field(Object *, const Dictionary &, double) {}

void KitDraw::cfx_miasma(Object *, const Dictionary &, double) {}

void KitDraw::cfx_obj(Object *p_ci, const Dictionary &p_d, int32_t p_pass_i) {
    if (fx == nullptr || p_pass_i == 2) return;
    const ObjectKeys &k = engine_names<ObjectKeys>();
    const bool ghost = kit_get(p_d, k.ghost);
    if (p_pass_i == 1 && !bool(kit_get(p_d, k.glow))) return;
    check_art_version();
    const ArtSheet *entry = art_entry(kit_get(p_d, k.name));
    if (entry == nullptr || !entry->found || entry->regions.empty()) return;
    // The entry is used before anything else could call a script (and so flush the cache): the reads below
    // are of the Dictionary only.
    const int64_t frames = int64_t(entry->regions.size());
    const double fps = entry->fps;
    const Vector2 size = entry->size;
    const RID tex = ghost || p_pass_i != 0 ? entry->glow_tex : entry->sheet_tex;

    const double t = kit_get(p_d, k.t), alpha = kit_get(p_d, k.alpha), life = kit_get(p_d, k.life);
    const double sink = kit_get(p_d, k.sink), rise = kit_get(p_d, k.rise);
    // It sinks back into the ground over its last `sink` seconds, and grows out of it over its first `rise`.
    double f = 1;
    if (!(t <= life - sink)) {
        const double c = (life - t) / std::max(sink, 0.01);
        f = c < 0 ? 0.0 : std::min(1.0, c);
    }
    double g = std::min(f, 1.0);
    if (rise > 0) {
        const double h = t / rise;
        if (h < 0) return;
        if (h <= 1) g = std::min(f, 1 - std::pow(1 - h, 3));
    }
    if (!(g > 0) || !kit_finite(g) || !kit_finite(alpha)) return;

    const double sc = kit_get(p_d, k.sc), z = kit_get(p_d, k.z);
    int64_t frame = kit_i64(kit_get(p_d, k.frame));
    // An animated object runs at the sheet's rate; a negative time still lands on a frame of the sheet.
    if (frame < 0) frame = fps == 0 ? 0 : sat_floor_i64(fps * t);
    const Rect2 r = entry->regions[size_t(wrap_frame(frame, frames))];
    const Vector2 c = kit_get(p_d, k.c);
    const Color tint = kit_get(p_d, k.tint);
    const double shown = ghost ? (p_pass_i == 0 ? 0.8 : 0.55) * alpha * g : f < 1 ? alpha * g : alpha;
    const Color col = kit_color(tint, shown);
    const bool flip = kit_get(p_d, k.flip);
    const double rot = kit_get(p_d, k.rot);
    if (!kit_finite(sc) || !kit_finite(z) || !kit_finite(c) || !kit_finite(rot) || !kit_finite(col)) return;
    const DrawRoute out = kit_route(p_ci);
    if (std::abs(rot) > MIN_ROTATION) {
        const float s = float(sc);
        const Vector2 centre(c.x, float(c.y - z - 0.5 * sc * size.y));
        out.xform(Transform2D(real_t(rot), Vector2(flip ? -s : s, s), 0, centre));
        out.texture_region(Rect2(-r.size.x / 2, -r.size.y / 2, r.size.x, r.size.y), tex, r, col);
        out.xform(Transform2D());
        return;
    }
    // Upright: the top part of the frame, in proportion g, stands on the ground line.
    const float w = float(sc * size.x), h = float(sc * size.y * g);
    const Rect2 dst(c.x - w / 2, float(c.y - z - h), flip ? -w : w, h);
    out.texture_region(dst, tex, Rect2(r.position, Vector2(r.size.x, float(r.size.y * g))), col);
}

} // namespace oskel
