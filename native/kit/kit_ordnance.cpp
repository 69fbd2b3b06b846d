// Ordnance: the ground under wells and rockets, the tide and verdict zones, the flame breath, the aim line,
// and the ordnance bodies from the art sheets in passes (pass 0 the sheet, the others its glow page, pass 1
// also the lights).

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/variant/transform2d.hpp>

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The StringName members are keys read from dictionaries and zone objects. The String members are
// sprite and art names, apart from tide and verdict, which are the values a zone's kind is
// compared with.
struct OrdnanceNames {
    StringName state = StringName("state"), t = StringName("t"), dur = StringName("dur"), r = StringName("r");
    StringName to = StringName("to"), from_g = StringName("from_g"), mini = StringName("mini");
    StringName pos = StringName("pos"), rot = StringName("rot"), fire = StringName("fire");
    StringName life = StringName("life"), max = StringName("max"), w = StringName("w");
    StringName a = StringName("a"), b = StringName("b");
    StringName kind = StringName("kind"), max_life = StringName("max_life"), data = StringName("data");
    StringName done = StringName("done");
    String well_orb = String("o_well_orb"), rocket = String("o_rocket"),
           rocket_fire = String("o_rocket_fire");
    String tide = String("o_tide"), verdict = String("o_verdict");
    String pip = String("pip"), tongue = String("tongue");
};

constexpr double PI = 3.14159265358979323846;
// Ground ellipses: vertical over horizontal half axis.
constexpr double WELL_SQUASH = 0.55;
constexpr double ZONE_SQUASH = 0.5;
const Color WHITE(1, 1, 1, 1);
// Ten points make nine segments, which is why the arm parameter divides by 9.0. Change both
// together, or the arms stop short of their inner end or run past it.
constexpr int ARM_POINTS = 10;

} // namespace

void KitDraw::ord_ground(Object *p_ci, const Array &p_wells, const Array &p_rockets) {
    if (fx == nullptr) return;
    paint_ord_ground(p_ci, p_wells, p_rockets);
}

// Paints the pools of the wells in state 1 first, then the rocket shadows, so shadows lie over
// pools. The loops test fx before each element and end as soon as the link is gone.
void KitDraw::paint_ord_ground(Object *p_ci, const Array &p_wells, const Array &p_rockets) {
    const OrdnanceNames &n = engine_names<OrdnanceNames>();
    for (int64_t i = 0; i < p_wells.size() && fx != nullptr; i++) {
        const Dictionary well = p_wells[i];
        // A well in another state has no pool on the ground, though paint_ordnance still draws its
        // orb.
        if (kit_i64(kit_get(well, n.state)) != 1) continue;
        const double t = kit_get(well, n.t);
        const double grow = std::min(4 * t, 1.0); // the pool opens over a quarter second
        const double dur = kit_get(well, n.dur);
        // x is 0 at 0.2 s before dur and 1 at dur. With dur 3, a t of 2.9 gives x = 0.5 and half
        // the opacity. A NaN dur fails x > 0, so that well is drawn unfaded.
        const double x = (t - (dur - 0.2)) / 0.2;
        const double fade = x > 0 ? 1 - x : 1.0; // negative past "dur": FxDraw then draws nothing
        const double rad = double(kit_get(well, n.r)) * grow;
        const Vector2 c = kit_get(well, n.to);
        // t is tested by itself because it also drives the angle of the arms, where an infinity
        // would spread into each point.
        if (!kit_finite(rad) || !kit_finite(fade) || !kit_finite(c) || !kit_finite(t)) continue;
        fx->fill(p_ci, c, 0.28 * rad * fade, WELL_SQUASH * 0.28 * rad * fade,
                 Color(0.04f, 0.0f, 0.08f, 0.6f));
        // The fourth argument is the ratio of the half axes. From a radius of 0.5 up it is plain
        // 0.55; below that the divisor stays at 0.5, so a pool of radius 0 at t = 0 gives 0 and
        // not 0 / 0.
        fx->ring(p_ci, c, rad, WELL_SQUASH * rad / std::max(rad, 0.5),
                 Color(0.72f, 0.46f, 1.0f, float(0.35 * fade)), 0, AUTO_HOT);
        // Three arms from the rim curling in to a quarter of the radius, turning at 5 radians per second.
        arm_pts.resize(ARM_POINTS);
        for (int j = 0; j < 3; j++) {
            // The arms start a third of a turn apart. Subtracting 5 t lowers the angle over time,
            // which is counter-clockwise on screen because y points down.
            const double base = 2 * PI * j / 3 - 5 * t;
            // Fetched again for each arm instead of being kept across the tendril call, so the
            // pointer is right even if the packed array's storage was shared or replaced in
            // between.
            Vector2 *pts = packed_write(arm_pts);
            for (int k = 0; k < ARM_POINTS; k++) {
                const double s = k / 9.0;
                const double angle = base + 2.4 * s;
                // With a radius of 40, reach goes from 40 at the rim (s = 0) through 30 at k = 3
                // to 10 at the last point, while the angle advances by 2.4 radians.
                const double reach = (1 - 0.75 * s) * rad;
                pts[k] = kit_offset(c, reach * std::cos(angle), reach * WELL_SQUASH * std::sin(angle));
            }
            fx->tendril(p_ci, arm_pts, Color(0.72f, 0.46f, 1.0f, float(0.6 * fade)),
                        Color(0.832f, 0.676f, 1.0f, float(0.6 * fade)), 2, false);
        }
    }
    for (int64_t i = 0; i < p_rockets.size() && fx != nullptr; i++) {
        const Dictionary rocket = p_rockets[i];
        const double t = kit_get(rocket, n.t);
        if (t < 0) continue; // not launched yet
        // A zero dur gives infinity once t is above 0, and the minimum turns that into 1: the
        // shadow sits on the target.
        const double p = std::min(t / double(kit_get(rocket, n.dur)), 1.0);
        const Vector2 from = kit_get(rocket, n.from_g);
        const Vector2 to = kit_get(rocket, n.to);
        // The shadow accelerates toward the impact point.
        const Vector2 pos = from + (to - from) * float(std::pow(p, 1.6));
        // With t and dur both 0 the progress is NaN and ends up in pos, so the shadow is skipped
        // here. Halfway through the flight p = 0.5 gives 0.33, a third of the way.
        if (!kit_finite(pos)) continue;
        const bool mini = kit_get(rocket, n.mini);
        fx->fill(p_ci, pos, mini ? 1.5 : 2.5, mini ? 0.825 : 2.5, Color(0.02f, 0.01f, 0.04f, 0.3f));
    }
}

// Draws one zone according to its kind; a kind other than tide or verdict draws nothing. life
// counts down, so max_life - life is the zone's age. p_alpha affects the tide branch alone, p_time
// the verdict branch alone.
void KitDraw::ord_zone(Object *p_ci, Object *p_zone, double p_alpha, double p_time) {
    if (fx == nullptr) return;
    const OrdnanceNames &n = engine_names<OrdnanceNames>();
    const String kind = kit_prop(p_zone, n.kind);
    const Vector2 pos = kit_prop(p_zone, n.pos);
    const double r = kit_prop(p_zone, n.r);
    const double life = kit_prop(p_zone, n.life);
    const double max_life = kit_prop(p_zone, n.max_life);
    // Reading a property of a script object can run its getter, so fx is tested again before it is
    // used.
    if (fx == nullptr || !kit_finite(pos)) return;
    if (kind == n.tide) {
        // Opens over its first sixth of a second, closes over its last two thirds.
        double g = std::min(6 * (max_life - life), 1.0);
        // The two factors multiply, so a short zone can be opening and closing at once: with
        // max_life 0.5 and life 0.45, 0.3 * 0.675 gives about 0.2 of the radius.
        if (1.5 * life < 1) g *= 1.5 * life;
        const double rg = r * g;
        if (!kit_finite(rg) || !kit_finite(p_alpha)) return;
        fx->fill(p_ci, pos, rg, ZONE_SQUASH * rg, Color(0.06f, 0.02f, 0.1f, float(0.42 * p_alpha)));
        fx->ring(p_ci, pos, rg, ZONE_SQUASH * rg / std::max(rg, 0.5),
                 Color(0.72f, 0.46f, 1.0f, float(0.45 * p_alpha)), 0, AUTO_HOT);
        const double inner = 0.55 * rg;
        // The half axes are 0.55 and 0.25 of rg, flatter than the rim: an rg of 40 gives 22 by 10.
        // The divisor has the same floor of 0.5 as the rim's.
        fx->ring(p_ci, pos + Vector2(0, -1), inner, 0.25 * rg / std::max(inner, 0.5),
                 Color(0.804f, 0.622f, 1.0f, float(0.3 * p_alpha)), 0, AUTO_HOT);
    } else if (kind == n.verdict) {
        const Dictionary data = kit_prop(p_zone, n.data);
        // Once done is set the closing ring is over, and paint_ordnance draws the shaft of light
        // in pass 1 instead.
        if (bool(kit_get(data, n.done))) return;
        // 0 when the zone opens, 1 when 0.2 s are left: the ring closes in from 1.6 r to r.
        const double span = max_life - 0.2;
        // Written as a negation so that a NaN span is refused too, along with a max_life of 0.2 or
        // less, which would divide by zero or turn the ring's motion round.
        if (!(span > 0)) return;
        const double d = 1 - (life - 0.2) / span;
        // With max_life 1.2 and life 0.7, d is 0.5 and the ring stands at 1.3 r. d is not clamped:
        // a zone still not done below 0.2 s keeps shrinking its ring inside r.
        const double big_r = (1.6 - 0.6 * d) * r;
        if (!kit_finite(big_r) || !kit_finite(p_time) || fx == nullptr) return;
        fx->ring(p_ci, pos, big_r, ZONE_SQUASH * big_r / std::max(big_r, 0.5),
                 Color(1.0f, 0.86f, 0.45f, float(0.35 + 0.4 * d)), 0, AUTO_HOT);
        for (int i = 0; i < 4; i++) {
            // Four pips a quarter turn apart ride on the ring and circle it clockwise on screen at
            // 3 radians per second.
            const double angle = i * PI / 2 + 3 * p_time;
            fx->draw(p_ci, n.pip, 0, kit_offset(pos, big_r * std::cos(angle), 0.5 * big_r * std::sin(angle)),
                     Color(1.0f, 0.86f, 0.45f, 0.9f), Color(1.0f, 1.0f, 0.9f, 0.9f), 0, Vector2(1, 1));
        }
    }
}

// Paints one jet per angle in p_dirs, in radians. No puff is stored: its place follows from its
// index and p_time, so the same arguments give the same picture.
void KitDraw::ord_breath(Object *p_ci, const Vector2 &p_hc, const Array &p_dirs, double p_reach,
                         double p_half, double p_fuel, double p_time) {
    if (fx == nullptr) return;
    const OrdnanceNames &n = engine_names<OrdnanceNames>();
    const int32_t tongue = fx->find_sprite(n.tongue);
    for (int64_t i = 0; i < p_dirs.size(); i++) {
        const double a = p_dirs[i];
        const Vector2 mouth = kit_offset(p_hc, 5 * std::cos(a), 5 * std::sin(a));
        if (!kit_finite(mouth) || !kit_finite(p_fuel)) continue;
        // Seven puffs, each travelling out in about 0.45 s, staggered; the spread opens as they go.
        for (int j = 0; j < 7; j++) {
            // 0.143 is about 1 / 7, which spaces the seven puffs evenly along the path. Puff 3 at
            // time 0.3 has 0.429 + 0.66 = 1.089, so it has wrapped round to 0.089.
            const double u = std::fmod(0.143 * j + 2.2 * p_time, 1.0);
            // A fixed fraction per puff (0, 0.618, 0.236 and so on) picks its side of the jet, so
            // a puff keeps its direction within the spread from frame to frame.
            const double f = std::fmod(0.618 * j, 1.0);
            const double angle = a + (2 * f - 1) * p_half * (0.4 + 0.6 * u);
            const Vector2 pos =
                kit_offset(mouth, p_reach * u * std::cos(angle), p_reach * u * std::sin(angle));
            if (!kit_finite(pos) || !kit_finite(angle)) continue;
            // The first 70 percent of the path is flame, which reaches full size at u = 0.44; the
            // rest is smoke.
            if (u < 0.7) {
                const int32_t frame = fx->frame_at(tongue, 0.3 * j + p_time);
                const float s = float(std::min(1.0, 0.6 + 0.9 * u));
                // The tongue sprite stands upright, so a quarter turn on top of the angle points
                // its tip along the flight.
                fx->draw(p_ci, n.tongue, frame, pos,
                         Color(1.0f, 0.55f, 0.2f, float(0.9 * (0.6 + 0.4 * p_fuel))), AUTO_HOT,
                         angle + PI / 2, Vector2(s, s));
            } else {
                // The alpha starts at 0.5 where the flame ends (u = 0.7) and reaches 0 at u = 1,
                // so a puff is gone before it restarts at the mouth.
                fx->billow(p_ci, pos, 3 + 3 * u, Color(1.0f, 0.6f, 0.25f, float((1 - u) * 0.5 / 0.3)), u,
                           j % 2 == 0);
            }
        }
        fx->glow(p_ci, mouth, p_fuel + 2.5, p_fuel + 2.5, Color(1.0f, 0.95f, 0.8f, 1.0f), -1);
    }
}

void KitDraw::ord_sight(Object *p_ci, const Vector2 &p_hc, const Vector2 &p_dir, double p_reach, double p_t,
                        double p_aim_t, bool p_locked, bool p_has_body, const Vector2 &p_body) {
    // Its own one-pixel lines only, so it draws with or without the FxDraw link.
    const DrawRoute out = kit_route(p_ci);
    const auto line = [&](const Vector2 &p_from, const Vector2 &p_to, const Color &p_col) {
        if (kit_finite(p_from) && kit_finite(p_to)) out.line(p_from, p_to, p_col, 1.0f);
    };
    // A zero p_aim_t with p_t above 0 gives infinity, which the clamp below turns into a finished
    // aim.
    double k = p_t / p_aim_t;
    if (!(k == k)) k = 0; // 0 / 0: not aimed yet
    double alpha;
    if (k < 0) {
        k = 0;
        alpha = 0.3;
    } else if (k > 1) {
        k = 1;
        alpha = 0.75;
    } else {
        alpha = 0.3 + 0.45 * k;
    }
    if (p_locked) {
        // The locked line flickers between alpha 0.14 and 0.7. It starts 7 pixels out, where the
        // dashes start as well.
        line(kit_offset(p_hc, 7 * p_dir.x, 7 * p_dir.y), p_hc + p_dir * float(p_reach),
             Color(1.0f, 0.95f, 0.7f, float(0.7 * (0.6 + 0.4 * std::sin(60 * p_t)))));
    } else if (p_reach > 7) {
        // 3-pixel dashes every 7 pixels, brightening as the aim completes.
        const Color dash(1.0f, 0.9f, 0.55f, float(alpha));
        // The count bounds the loop, which would otherwise run without end for an infinite reach.
        int32_t steps = 0;
        for (double d = 7; d < p_reach && steps < MAX_SCRIPT_COUNT; d += 7, steps++) {
            // The last dash is cut at the reach: for 30 the dashes start at 7, 14, 21 and 28, and
            // the last is 2 pixels long.
            line(p_hc + p_dir * float(d), p_hc + p_dir * float(std::min(p_reach, d + 3)), dash);
        }
    }
    if (p_has_body) {
        // Ticks closing in from 11 to 5 pixels around the target.
        const double s = 11 - 6 * k;
        for (int i = 0; i < 4; i++) {
            // The ticks lie on the diagonals. At k = 0.5 each runs from 8 to 11 pixels from the
            // target.
            const double phi = PI / 4 + i * PI / 2;
            const double ux = std::cos(phi), uy = std::sin(phi);
            line(kit_offset(p_body, s * ux, s * uy), kit_offset(p_body, (s + 3) * ux, (s + 3) * uy),
                 Color(1.0f, 0.92f, 0.6f, 0.85f));
        }
    }
}

void KitDraw::ord_draw(Object *p_ci, int32_t p_pass_i, const Array &p_wells, const Array &p_rockets,
                       const Array &p_tracers, const Array &p_zones, double p_time) {
    if (fx == nullptr) return;
    paint_ordnance(p_ci, p_pass_i, p_wells, p_rockets, p_tracers, p_zones, p_time);
}

// Wells and rockets are drawn in each pass, from the page that p_pass_i selects; exhaust glows,
// tracers and verdict shafts are added in pass 1 alone.
void KitDraw::paint_ordnance(Object *p_ci, int32_t p_pass_i, const Array &p_wells, const Array &p_rockets,
                             const Array &p_tracers, const Array &p_zones, double p_time) {
    const OrdnanceNames &n = engine_names<OrdnanceNames>();
    check_art_version();
    const DrawRoute out = kit_route(p_ci);
    const bool glow_page = p_pass_i != 0;
    const double spin = 7 * p_time;
    for (int64_t i = 0; i < p_wells.size(); i++) {
        const Dictionary well = p_wells[i];
        const int64_t state = kit_i64(kit_get(well, n.state));
        const double t = kit_get(well, n.t);
        Vector2 centre = kit_get(well, n.pos);
        double s = 1;
        // A well in state 0 is hidden until its t reaches 0 and then has full size; the growing
        // and shrinking below belong to the other states.
        if (state == 0) {
            if (t < 0) continue;
        } else {
            if (state == 1) centre.y -= 10; // held
            s = std::min(1.0, 1 + t);       // grows over the second before t = 0
            // The same last 0.2 s in which paint_ord_ground fades the pool. At t = dur, h is 1 and
            // the orb is down to 0.4 of its size.
            const double h = (t - (double(kit_get(well, n.dur)) - 0.2)) / 0.2;
            if (h > 0) s -= 0.6 * h; // shrinks in its last 0.2 s
        }
        draw_art_rotated(out, n.well_orb, glow_page, centre, spin, WHITE, s);
    }
    const auto rockets = [&](bool p_glow) {
        for (int64_t i = 0; i < p_rockets.size(); i++) {
            const Dictionary rocket = p_rockets[i];
            if (double(kit_get(rocket, n.t)) < 0) continue;
            const bool mini = kit_get(rocket, n.mini);
            const double rot = kit_get(rocket, n.rot);
            const Vector2 pos = kit_get(rocket, n.pos);
            draw_art_rotated(out, bool(kit_get(rocket, n.fire)) ? n.rocket_fire : n.rocket, p_glow, pos, rot,
                             WHITE, mini ? 0.65 : 1.0);
            if (p_pass_i != 1 || fx == nullptr) continue;
            const double d = mini ? 3 : 5.5;
            const double rad = mini ? 2 : 3;
            // rot + PI points out of the tail: at rot 0 a full-size rocket glows 5.5 pixels to the
            // left of its centre.
            const Vector2 exhaust = kit_offset(pos, d * std::cos(rot + PI), d * std::sin(rot + PI));
            if (kit_finite(exhaust)) fx->glow(p_ci, exhaust, rad, rad, Color(1.0f, 0.7f, 0.3f, 0.9f), -1);
        }
    };
    rockets(glow_page);
    if (p_pass_i != 1) return;

    for (int64_t i = 0; i < p_tracers.size() && fx != nullptr; i++) {
        const Dictionary tracer = p_tracers[i];
        const double k = kit_ratio(kit_get(tracer, n.life), kit_get(tracer, n.max));
        const double fade = 0.4 * k + 0.6;
        // A w of 3 gives 1.05 at k = 1 and 0.63 at k = 0; a w of 1 gives 0.35 at most and is
        // raised to 0.4. A NaN passes through the clamp and is caught by the test below.
        const double strength = std::clamp(double(kit_get(tracer, n.w)) * 0.35 * fade, 0.4, 1.6);
        const Vector2 a = kit_get(tracer, n.a);
        const Vector2 b = kit_get(tracer, n.b);
        if (!kit_finite(a) || !kit_finite(b) || !kit_finite(k) || !kit_finite(strength)) continue;
        fx->beam(p_ci, a, b, Color(1.0f, 0.86f, 0.45f, float(0.9 * k)), strength, p_time, AUTO_HOT);
    }
    for (int64_t i = 0; i < p_zones.size() && fx != nullptr; i++) {
        // Zones are objects, not dictionaries like the wells, and one may have been freed while
        // still in the array; the validated lookup then gives null.
        const Object *zone = Variant(p_zones[i]).get_validated_object();
        if (zone == nullptr || String(kit_prop(zone, n.kind)) != n.verdict) continue;
        const Dictionary data = kit_prop(zone, n.data);
        const double life = kit_prop(zone, n.life);
        // The opposite of the done test in ord_zone, so a verdict zone shows its ring or its shaft
        // and not both.
        if (!bool(kit_get(data, n.done)) || !(life > 0)) continue;
        // The verdict's end: a shaft of light that narrows as its last 0.2 s run out.
        const double h = life / 0.2;
        const Vector2 pos = kit_prop(zone, n.pos);
        if (!kit_finite(h) || !kit_finite(pos) || fx == nullptr) continue;
        // With 0.1 s left h is 0.5, so the width is 2.25 and the alpha 0.475. The width stops at 1
        // while the alpha goes on to 0.
        fx->pillar(p_ci, pos, 150, std::max(4.5 * h, 1.0), Color(1.0f, 0.92f, 0.6f, float(0.95 * h)), p_time,
                   AUTO_HOT, true);
    }
}

} // namespace oskel
