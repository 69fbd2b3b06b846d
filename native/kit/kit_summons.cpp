// The hero's summoned and companion objects: twisters (skirt, then funnel layers per pass with fire tongues
// or spore sparkles), the zone an arsenal item leaves, a familiar's bombs and bodies, and an evolution's
// flight and trail. Each twister and zone runs on its own clock, time + max_life, so that they do not move
// in step. The art-sheet painters copy the entry they look up before any further script call, which could
// flush the cache under them.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

struct SummonNames {
    // Twister types, zone kinds and familiar kinds.
    String fire = String("fire");
    String spore = String("spore");
    String erupt = String("erupt");
    String whirl = String("whirl");
    String eclipse = String("eclipse");
    String void_kind = String("void");
    String hound = String("hound");
    String bomb_bat = String("bomb_bat");
    String wisp = String("wisp");
    String shade = String("shade");
    String go = String("go");
    // Sprites and marks.
    String tongue = String("tongue");
    String star_3 = String("star_3");
    String bubble = String("bubble");
    String mk_stain = String("mk_stain");
    String mk_soot = String("mk_soot");
    // Keys of bombs and flights, properties of familiars.
    Variant t = String("t");
    Variant pos = String("pos");
    Variant z = String("z");
    Variant fly = String("fly");
    Variant p = String("p");
    Variant a = String("a");
    Variant col = String("col");
    Variant hot = String("hot");
    Variant icon = String("icon");
    StringName src = StringName("src");
    StringName al_pos = StringName("pos");
    StringName vel = StringName("vel");
    StringName al_t = StringName("t");
    StringName face = StringName("face");
    StringName state = StringName("state");
};

const SummonNames &names() {
    return engine_names<SummonNames>();
}

// The colour's red, green and blue scaled by p_scale (single precision), with alpha p_alpha.
Color scaled_rgb(const Color &p_c, float p_scale, double p_alpha) {
    return Color(p_scale * p_c.r, p_scale * p_c.g, p_scale * p_c.b, float(p_alpha));
}

// A hound hops while it runs faster than this.
constexpr double HOP_SPEED = 10;
constexpr double FLIGHT_TIME = 0.4;
constexpr double FLIGHT_REST_END = 0.45;
constexpr int CHARGE_RING_POINTS = 16;

} // namespace

void KitDraw::evo_fly(Object *p_ci, const Dictionary &p_dd, const Vector2 &p_hero) {
    const SummonNames &n = names();
    const DrawRoute out = kit_route(p_ci);
    Dictionary fly = kit_get(p_dd, n.fly);
    const double t = kit_get(p_dd, n.t);
    if (!kit_finite(t)) return;
    const double u = t / FLIGHT_TIME;
    double p = u, e = (3 - 2 * u) * u * u; // smoothstep
    if (u < 0) {
        p = 0, e = 0;
    } else if (u > 1) {
        if (t > FLIGHT_REST_END) return;
        p = 1, e = 1;
    }
    const Vector2 b = kit_offset(p_hero, 0, -14);
    const Vector2 a = kit_get(fly, n.a);
    if (!kit_finite_all(a, b)) return;
    // The swing of 16 px is sideways, largest half-way.
    const float ef = float(e);
    const Vector2 at((b.x - a.x) * ef + a.x + float(16 * std::sin(Math::PI * p)), (b.y - a.y) * ef + a.y);
    fly[n.p] = at;
    const double alpha = p > 0.85 ? 1 - (p - 0.85) / 0.15 : 1.0;
    const String icon = kit_get(fly, n.icon);
    if (icon.is_empty()) return;
    check_art_version();
    const ArtSheet *entry = art_entry(icon);
    if (entry == nullptr || !entry->found || entry->regions.empty()) return;
    const Rect2 r = entry->regions[0];
    const RID tex = entry->diffuse_tex;
    const float k = 2.4f + (0.6f - 2.4f) * ef;
    const Vector2 size = r.size * k;
    out.texture_region(Rect2((at - size * 0.5f).round(), size), tex, r, Color(1, 1, 1, float(alpha)));
}

bool KitDraw::evo_trail(Object *p_ci, const Dictionary &p_dd, double p_time) {
    if (fx == nullptr) return false;
    const SummonNames &n = names();
    const Dictionary fly = kit_get(p_dd, n.fly);
    if (!fly.has(n.p) || double(kit_get(p_dd, n.t)) > 0.42) return false;
    const Vector2 p = kit_get(fly, n.p);
    const Color col = kit_get(fly, n.col), hot = kit_get(fly, n.hot);
    if (!kit_finite_all(p, col, hot, p_time)) return false;
    fx->glow(p_ci, p, 16.5, 16.5, with_alpha(col, 0.585), p_time);
    fx->glow(p_ci, p, 7.5, 7.5, with_alpha(hot, 0.65), p_time);
    // Yes nine times in ten, from the engine's global sequence.
    return UtilityFunctions::randf() < 0.9;
}

void KitDraw::fam_ally(Object *p_ci, int32_t p_pass_i, Object *p_al, const String &p_name,
                       const Color &p_tint, double p_sc, bool p_form, const Color &p_form_tint,
                       double p_charge, double p_time) {
    if (fx == nullptr || p_al == nullptr) return;
    const SummonNames &n = names();
    const DrawRoute out = kit_route(p_ci);
    check_art_version();
    const ArtSheet *entry = art_entry(p_name);
    if (entry == nullptr || !entry->found || entry->regions.empty()) return;
    // The reads below are script calls: from here on only the copy is used.
    art_copy = *entry;
    const String src = p_al->get(n.src);
    const Vector2 pos = p_al->get(n.al_pos);
    const Vector2 vel = p_al->get(n.vel);
    const double t = p_al->get(n.al_t);
    if (!kit_finite_all(pos, vel, t, p_sc, p_time)) return;
    int32_t frame = 0;
    if (art_copy.fps != 0) {
        // A negative t shows a frame counted back from the end.
        const int64_t count = art_copy.frames;
        frame = int32_t(((sat_floor_i64(art_copy.fps * t) % count) + count) % count);
    }
    const bool hound = src == n.hound;
    double lift = 0.5 * p_sc * art_copy.regions[0].size.y;
    if (hound) lift = vel.length() > HOP_SPEED ? -2 * std::abs(std::sin(12 * t)) : 0.0;
    const Vector2 foot = kit_offset(pos, 0, lift);
    const bool flip = double(p_al->get(n.face)) < 0;
    const float sc = float(p_sc);
    draw_art_frame(out, art_copy, p_pass_i == 0 ? art_copy.sheet_tex : art_copy.glow_tex, frame, foot,
                   Vector2(sc, sc), p_tint, flip);
    if (p_pass_i == 0) {
        if (src == n.bomb_bat && String(p_al->get(n.state)) == n.go) {
            fx->px_disc(p_ci, kit_offset(pos, 0, 6), 2.5, 2.5, Color(0.18f, 0.16f, 0.2f, 1));
            out.rect(Rect2(kit_offset(pos, 0, 2), Vector2(1, 2)), Color(1, 0.7f, 0.3f, 1));
        }
        return;
    }
    if (p_pass_i != 1) return;
    const bool wisp = src == n.wisp;
    if (p_form) {
        fx->glow(p_ci, pos, 7, 7, with_alpha(p_form_tint, 0.4), p_time);
    } else if (wisp || src == n.shade) {
        fx->glow(p_ci, pos, 7 * 0.7, 7 * 0.7, with_alpha(p_tint, 0.4), p_time);
    }
    if (!wisp || !(p_charge < 1)) return;
    // The recharge ring starts at the top and runs clockwise on screen.
    const double sweep = std::max(-Math::TAU, Math::TAU * p_charge);
    line_pts.resize(CHARGE_RING_POINTS);
    Vector2 *ring = packed_write(line_pts);
    for (int i = 0; i < CHARGE_RING_POINTS; i++) {
        const double angle = i / 15.0 * sweep - Math::PI / 2;
        ring[i] = kit_offset(pos, 7 * std::cos(angle), 7 * std::sin(angle));
    }
    poly_cols.resize(1);
    poly_cols.set(0, Color(0.6f, 1.0f, 0.7f, 0.5f));
    out.polyline(line_pts, poly_cols, 1.0f);
}

void KitDraw::ars_zone(Object *p_ci, const String &p_kind, const Vector2 &p_pos, double p_r, double p_life,
                       double p_max_life, double p_a, double p_time, const Color &p_c0, const Color &p_c1) {
    if (fx == nullptr) return;
    const SummonNames &n = names();
    // The zone's progress; a max_life of 0 gives none, and nothing is drawn.
    const double k = 1 - p_life / p_max_life;
    if (!kit_finite_all(k, p_pos, p_r, p_a, p_time)) return;
    if (p_kind == n.erupt) {
        const double grow = std::min(2.2 * k, 1.0);
        const Color hot(p_c1.r + (1 - p_c1.r) * 0.3f, p_c1.g + (1 - p_c1.g) * 0.3f,
                        p_c1.b + (1 - p_c1.b) * 0.3f, 0.6f);
        fx->mark(p_ci, n.mk_stain, p_pos, p_r * grow, 0.5 * p_r * grow, with_alpha(p_c0, 0.85 * p_a), hot,
                 sat_i32(100 * p_max_life));
        for (int j = 0; j < 3; j++) {
            const double v = std::fmod(0.33 * j + 2.6 * k, 1.0);
            fx->draw(p_ci, n.bubble, std::clamp(sat_i32(5 * v), 0, 4),
                     kit_offset(p_pos, 0.45 * p_r * std::sin(2.1 * j + 7 * p_max_life), -1),
                     with_alpha(p_c1, 0.9), AUTO_HOT, 0, Vector2(1, 1));
        }
    } else if (p_kind == n.spore) {
        // Fading in over the first quarter second and out over the last 2/3 s.
        const double age = p_max_life - p_life;
        double fade = std::min(1.5 * p_life, 1.0);
        if (4 * age < 1) fade *= 4 * age;
        for (int i = 0; i < 5; i++) {
            const double th = i * Math::TAU / 5 + 0.4 * p_time + p_max_life;
            fx->billow(
                p_ci, kit_offset(p_pos, 0.55 * p_r * std::cos(th), 0.25 * p_r * std::sin(th) - 4 - 4 * k),
                0.35 * p_r, with_alpha(p_c1, 0.55 * fade), std::fmod(0.2 * i + 1.5 * k, 1.0), i % 2 == 0);
        }
        for (int j = 0; j < 4; j++) {
            const double v = std::fmod(0.27 * j + 0.8 * p_time + p_max_life, 1.0);
            fx->draw(p_ci, n.star_3, sat_i32(3 * v),
                     kit_offset(p_pos, 0.6 * p_r * std::sin(2.4 * j + p_max_life), -6 - 10 * v),
                     with_alpha(p_c0, (1 - v) * fade), AUTO_HOT, 0, Vector2(1, 1));
        }
    } else if (p_kind == n.whirl) {
        fx->skirt(p_ci, p_pos, p_r, with_alpha(p_c0, 0.8 * p_a), p_time + p_max_life);
    } else if (p_kind == n.eclipse) {
        fx->fill(p_ci, p_pos, 0.8 * p_r, 0.36 * p_r, Color(0.02f, 0, 0.05f, float(0.85 * p_a)));
        fx->rune_ring(p_ci, p_pos, 0.82 * p_r, 0.45, with_alpha(p_c0, 0.9 * p_a), p_time, 0.9, 10);
    } else if (p_kind == n.void_kind) {
        fx->mark(p_ci, n.mk_stain, p_pos, 0.6 * p_r, 0.28 * p_r, Color(0.12f, 0.04f, 0.2f, float(0.8 * p_a)),
                 NO_HOT, 3);
        fx->draw(p_ci, n.mk_soot, 0, p_pos, Color(0.45f, 0.25f, 0.8f, float(0.7 * p_a)),
                 Color(0.8f, 0.6f, 1, float(0.5 * p_a)), -1.5 * p_time,
                 Vector2(float(p_r / 16), float(p_r / 32)));
    }
}

void KitDraw::fam_bombs(Object *p_ci, int32_t p_pass_i, const Array &p_bombs) {
    if (fx == nullptr) return;
    const SummonNames &n = names();
    const DrawRoute out = kit_route(p_ci);
    for (int64_t i = 0; i < p_bombs.size(); i++) {
        const Dictionary bomb = kit_at(p_bombs, i);
        const double t = kit_get(bomb, n.t);
        const Vector2 pos = kit_get(bomb, n.pos);
        const double z = kit_get(bomb, n.z);
        if (t < 0 || !kit_finite_all(pos, z)) continue;
        if (p_pass_i == 0) {
            // The shadow on the ground, the body above it, its highlight.
            fx->fill(p_ci, pos, 3, 1.4, Color(0, 0, 0, 0.35f));
            fx->px_disc(p_ci, kit_offset(pos, 0, -z), 3, 3, Color(0.18f, 0.16f, 0.2f, 1));
            out.rect(Rect2(kit_offset(pos, -1, -z - 4), Vector2(2, 2)), Color(0.5f, 0.45f, 0.4f, 1));
        } else {
            // A spark above the bomb.
            out.rect(Rect2(kit_offset(pos, 0, -z - 5), Vector2(1, 1)), Color(1, 0.8f, 0.4f, 1));
        }
    }
}

void KitDraw::twister_skirt(Object *p_ci, const Vector2 &p_pos, double p_r, const Color &p_rim, double p_life,
                            double p_max_life, double p_time) {
    if (fx == nullptr || !kit_finite_all(p_pos, p_r, p_life, p_max_life, p_time)) return;
    // Fading over the last third of a second.
    fx->skirt(p_ci, p_pos, p_r, scaled_rgb(p_rim, 0.39999998f, 0.85 * std::min(3 * p_life, 1.0)),
              p_time + p_max_life);
}

void KitDraw::twister_draw(Object *p_ci, int32_t p_pass_i, const Vector2 &p_pos, double p_r,
                           const Color &p_rim, const String &p_type, double p_t, double p_warn, double p_life,
                           double p_max_life, double p_time) {
    if (fx == nullptr) return;
    const SummonNames &n = names();
    const double radius = 0.75 * p_r;
    // It grows for 0.3 s after its warning (from a negative growth before it) and shrinks in its last 0.35 s.
    double grow = std::min((p_t - p_warn) / 0.3, 1.0);
    if (p_life < 0.35) grow *= p_life / 0.35;
    const double clock = p_time + p_max_life;
    if (!kit_finite_all(p_pos, radius, grow, clock, p_max_life)) return;
    if (p_pass_i == 0) {
        const Color debris = scaled_rgb(p_rim, 0.7f, p_rim.a);
        fx->tornado(p_ci, p_pos, radius, scaled_rgb(p_rim, 0.27999997f, 1), clock, false, grow, debris,
                    p_max_life, false);
        fx->tornado(p_ci, p_pos, radius, scaled_rgb(p_rim, 0.39999998f, 1), clock, true, grow, debris,
                    p_max_life, false);
        return;
    }
    fx->tornado(p_ci, p_pos, radius, with_alpha(p_rim, 0.55), clock, true, grow, p_rim, p_max_life, false);
    if (p_type == n.fire) {
        // Flame tongues climbing the funnel.
        const int32_t tongue = fx->find_sprite(n.tongue);
        for (int j = 0; j < 3; j++) {
            const double v = std::fmod(0.37 * j + 0.6 * clock, 1.0);
            const Vector2 at = kit_offset(p_pos, 0.6 * p_r * std::sin(2 * j + 7 * clock) * (0.5 + v * grow),
                                          -2.2 * p_r * v * grow);
            fx->draw(p_ci, n.tongue, fx->frame_at(tongue, clock + 0.3 * j), at, with_alpha(p_rim, 0.9),
                     AUTO_HOT, 0, Vector2(1, 1));
        }
    } else if (p_type == n.spore) {
        // Sparkles rising from the foot.
        for (int j = 0; j < 4; j++) {
            const double v = std::fmod(0.25 * j + 0.8 * clock, 1.0);
            fx->draw(p_ci, n.star_3, sat_i32(3 * v),
                     kit_offset(p_pos, p_r * std::sin(2.4 * j + 3 * clock), -2.4 * p_r * v),
                     with_alpha(p_rim, 1 - v), AUTO_HOT, 0, Vector2(1, 1));
        }
    }
}

} // namespace oskel
