// Weapon effects: animated art-sheet sprites in passes (pass 0 the sheet, the others its glow page), and in
// pass 1 the flashes, light shafts and bolts; and the ground decals under everything else.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Sprites are read as objects and bolts as dictionaries, both through these keys; flashes, shafts
// and decals are arrays read by position and need none.
struct WeaponFxNames {
    StringName lit = StringName("lit"), name = StringName("name"), t = StringName("t"),
               dur = StringName("dur");
    StringName loop = StringName("loop"), mod = StringName("mod"), pos = StringName("pos"),
               sc = StringName("sc");
    StringName flip = StringName("flip"), rot = StringName("rot");
    StringName life = StringName("life"), max = StringName("max"), col = StringName("col"),
               w = StringName("w");
    StringName pts = StringName("pts"), forks = StringName("forks"), b = StringName("b");
    StringName ground = StringName("ground");
    String flame = String("fx_flame"); // stands on its origin instead of being centred
};

// Elements read by position from a flash, a shaft or a decal.
constexpr int64_t FLASH_FIELDS = 6;
// These counts are minimum sizes: a shorter entry is skipped whole before its elements are read,
// and elements beyond the count are ignored.
constexpr int64_t SHAFT_FIELDS = 5;
constexpr int64_t DECAL_FIELDS = 6;

// The remainder in 0..count-1, also for a negative frame.
int64_t euclid(int64_t p_frame, int64_t p_count) {
    // The C++ remainder takes the sign of the dividend, so -1 % 4 is -1 and becomes 3. The count
    // must not be 0, which the caller ensures by skipping sheets without regions.
    const int64_t r = p_frame % p_count;
    return r < 0 ? r + p_count : r;
}

// One sprite as its properties read, before the art lookup.
struct SpriteState {
    String name;
    double t = 0, dur = 0, sc = 0, rot = 0;
    bool loop = false, flip = false;
    Color mod;
    Vector2 pos;
};

} // namespace

void KitDraw::wfx_draw(Object *p_ci, int32_t p_pass_i, const Array &p_sprites, const Array &p_flashes,
                       const Array &p_shafts, const Array &p_bolts, double p_time, int32_t p_off) {
    // Without fx the sprites are not drawn either, although they go through the route.
    if (fx == nullptr) return;
    const WeaponFxNames &n = engine_names<WeaponFxNames>();
    check_art_version();
    const DrawRoute out = kit_route(p_ci);
    // Bit 0 of p_off turns the sprites off and bit 1 the flashes; shafts and bolts have no such
    // switch.
    if ((p_off & 1) == 0) {
        for (int64_t i = 0; i < p_sprites.size(); i++) {
            const Object *o = Variant(p_sprites[i]).get_validated_object();
            if (o == nullptr) continue;
            // A lit sprite appears in pass 0 only and adds no glow.
            if (p_pass_i == 1 && bool(kit_prop(o, n.lit))) continue;
            // Every property first: a read may run script code that flushes the art cache.
            SpriteState s;
            s.name = kit_prop(o, n.name);
            s.t = kit_prop(o, n.t);
            s.dur = kit_prop(o, n.dur);
            s.loop = kit_prop(o, n.loop);
            s.mod = kit_prop(o, n.mod);
            s.pos = kit_prop(o, n.pos);
            s.sc = kit_prop(o, n.sc);
            s.flip = kit_prop(o, n.flip);
            s.rot = kit_prop(o, n.rot);
            // No property is read after this lookup, so e is not held across a read that could
            // flush the cache.
            const ArtSheet *e = art_entry(s.name);
            if (e == nullptr || !e->found || e->regions.empty()) continue;
            const int64_t frames = int64_t(e->regions.size());
            int64_t frame;
            double alpha = s.mod.a;
            if (s.loop) {
                // At 12 fps with 8 frames, t = 0.5 shows frame 6 and t = 1 gives 12, which wraps
                // to frame 4. A sheet with fps 0 stays on its first frame.
                frame = e->fps == 0 ? 0 : euclid(sat_floor_i64(e->fps * s.t), frames);
                // f is 1 at 0.2 s before dur and 0 at dur: with dur 2, t = 1.9 leaves half the
                // alpha. Later times go negative and are clamped to 0.
                const double f = 5 * (s.dur - s.t);
                if (f < 1) alpha = std::max(alpha * f, 0.0); // fading out past its duration
            } else if (!(s.dur > 0)) {
                // The negated test also brings a NaN duration here, so the division below sees
                // only positive ones.
                frame = frames - 1; // a run of no length is over
                alpha = 0;
            } else {
                const double u = s.t / s.dur;
                // The frames are spread evenly over dur: with 8 frames, t = 0.5 of dur 2 gives
                // frame 2. The minimum holds the last frame once t reaches dur, and a negative t
                // wraps round from the end.
                frame = euclid(std::min(sat_i64(double(frames) * u), frames - 1), frames);
                // The last third of the run fades out: u = 0.9 leaves 0.3 of the alpha, and a
                // sprite past its duration gets 0.
                const double f = 3 * (1 - u);
                if (f < 0) {
                    alpha = 0;
                } else if (f <= 1) {
                    alpha *= f;
                }
            }
            const Rect2 region = e->regions[size_t(frame)];
            // The same region is cut from either page, so the glow page must share the sheet's
            // layout.
            const RID tex = p_pass_i == 0 ? e->sheet_tex : e->glow_tex;
            Color mod = s.mod;
            mod.a = float(alpha);
            const float sc = float(s.sc);
            // Mirroring is a negative x scale, so the rectangle below stays in unflipped local
            // coordinates around pos, which is rounded to whole units.
            const Transform2D xf(real_t(s.rot), Vector2(s.flip ? -sc : sc, sc), 0, s.pos.round());
            const float w = region.size.x, h = region.size.y;
            // A 32 by 48 region starts at (-16, -24), or at (-16, -48) for the flame, whose bottom
            // edge then stays on pos at any scale.
            const Rect2 dst = s.name == n.flame ? Rect2(-w / 2, -h, w, h) : Rect2(-w / 2, -h / 2, w, h);
            // A NaN time or duration that reached alpha is caught here too, through mod.
            if (!kit_finite(s.rot) || !kit_finite(sc) || !kit_finite(s.pos) || !kit_finite(mod)) continue;
            out.xform(xf);
            out.texture_region(dst, tex, region, mod);
        }
    }
    // Each sprite leaves its own transform behind; what follows gives canvas coordinates and would
    // otherwise be drawn in the last sprite's space.
    out.xform(Transform2D());
    if (p_pass_i != 1) return;

    const RID ci = out.canvas_item();
    if ((p_off & 2) == 0) {
        for (int64_t i = 0; i < p_flashes.size() && fx != nullptr; i++) {
            const Array e = p_flashes[i];
            if (e.size() < FLASH_FIELDS) continue;
            const Vector2 c = e[0];
            const double size = e[1];
            const double k = kit_ratio(e[2], e[3]);
            const Color col = e[4];
            // The strength is capped at 1.5, so the alpha is at most 0.33 * k; strength 1 at k =
            // 0.5 gives 0.11. The colour's own alpha is not used.
            const double a = std::min(double(e[5]), 1.5) * 0.22 * k;
            if (!kit_finite(c) || !kit_finite(size) || !kit_finite(a)) continue;
            fx->glow_rid(ci, c, 0.45 * size, 0.55 * 0.45 * size, Color(col.r, col.g, col.b, float(a)),
                         p_time);
        }
    }
    for (int64_t i = 0; i < p_shafts.size() && fx != nullptr; i++) {
        const Array e = p_shafts[i];
        if (e.size() < SHAFT_FIELDS) continue;
        const Vector2 base = e[0];
        const double den = e[2];
        const double k = kit_ratio(e[1], den);
        // The width shrinks only to half while the opacity goes to 0 with k: a value of 20 gives
        // 20 at k = 1, 15 at 0.5 and 10 at 0.
        const double half = (0.5 * k + 0.5) * double(e[3]);
        const Color col = e[4];
        if (!kit_finite(base) || !kit_finite(half) || !kit_finite(den)) continue;
        // Adding den to the time gives shafts with different den values different animation times
        // in the same frame.
        fx->pillar(p_ci, base, 140, half, Color(col.r, col.g, col.b, float(0.85 * k)), p_time + den, AUTO_HOT,
                   true);
    }
    for (int64_t i = 0; i < p_bolts.size() && fx != nullptr; i++) {
        const Dictionary bolt = p_bolts[i];
        const double k = kit_ratio(kit_get(bolt, n.life), kit_get(bolt, n.max));
        // Rounding up makes the bolt weaken in steps: k = 0.4 gives 2/3, and a k just above 0
        // still gives 1/3.
        const double q = std::ceil(3 * k) / 3; // the strength in thirds
        const Color col = kit_get(bolt, n.col);
        const double w = kit_get(bolt, n.w);
        const Vector2 b = kit_get(bolt, n.b);
        if (!kit_finite(q) || !kit_finite(w) || !kit_finite(b)) continue;
        fx->bolt(p_ci, kit_get(bolt, n.pts), col, w, q);
        // Forks share the bolt's colour but get half its width and 0.85 of its stepped strength.
        const Array forks = kit_get(bolt, n.forks);
        for (int64_t f = 0; f < forks.size(); f++)
            fx->bolt(p_ci, PackedVector2Array(forks[f]), col, 0.5 * w, 0.85 * q);
        // The star at b also changes in thirds, from 0 through 1 to 2 as k falls, while its size
        // depends on the width alone: w = 2 gives 10.
        fx->star(p_ci, b, 3 * w + 4, col, k > 0.66 ? 0 : (k > 0.33 ? 1 : 2), w >= 1.5, Vector2());
        // This glow has a fixed pale blue instead of the bolt's colour and fades smoothly with k,
        // not in steps.
        if (bool(kit_get(bolt, n.ground))) {
            fx->glow_rid(ci, b, 7 * w, 4 * w, Color(0.85f, 0.92f, 1.0f, float(0.6 * k)), p_time);
        }
    }
}

// Decals are placed by rectangles in canvas coordinates and no transform is set here, so the one
// in force on the item applies. They are drawn in array order, later ones over earlier ones.
void KitDraw::wfx_ground(Object *p_ci, const Array &p_decals) {
    if (fx == nullptr || p_decals.is_empty()) return;
    check_art_version();
    const DrawRoute out = kit_route(p_ci);
    for (int64_t i = 0; i < p_decals.size(); i++) {
        const Array e = p_decals[i];
        if (e.size() < DECAL_FIELDS) continue;
        const ArtSheet *entry = art_entry(e[0]);
        if (entry == nullptr || !entry->found || entry->regions.empty()) continue;
        // Decals do not animate: the first frame.
        const Rect2 region = entry->regions[0];
        const RID tex = entry->sheet_tex;
        const double age = e[2];
        const double life = e[3];
        // Fading in over 1.2 s and out over the last eighth of a second.
        double a = std::min(age / 1.2, 1.0);
        // With life 5, age 4.9375 gives f = 0.5. Both ramps multiply, so a decal with life 0.6
        // never gets past half opacity within its life.
        const double f = 8 * (life - age);
        if (f < 1) a *= f;
        const Vector2 size = region.size * float(double(e[4]));
        const Vector2 centre = e[1];
        const Vector2 pos = (centre - size / 2).round();
        float x = pos.x, width = std::round(size.x);
        // The start moves to the right edge before the width is negated: x 100 with width 40
        // becomes 140 with -40, whose edges are still 100 and 140.
        if (double(e[5]) > 0.5) {
            x += width;
            width = -width;
        }
        const Rect2 dst(x, pos.y, width, std::round(size.y));
        if (!kit_finite(dst) || !kit_finite(a)) continue;
        out.texture_region(dst, tex, region, Color(1, 1, 1, float(a)));
    }
}

} // namespace oskel
