// The telegraphs of enemy moves that draw with FxDraw sprites and pixel primitives, plain rects and filled
// polygons: the falling-halo warning, dazzle stars, a pull, rising rune names, a wall's lane, a lantern, a
// flame wave, a crescent moon, a jewelled rose and a ring of glass panes; and the petal outline and the
// dithered polygon fill that the rose and the panes share.
//
// Each reads its move Dictionary by plain lookup and draws from the move's clock. A progress that the
// scripts' zero duration makes infinite or NaN skips the telegraph where it is used unclamped, and clamps
// to 0..1 (NaN to 0) elsewhere; other non-finite inputs skip the telegraph, so only finite values are drawn.
// The petal outlines and the polygon colour and uv arrays are scratch buffers of the KitDraw.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The move keys are held as ready-made Variants so that a plain lookup builds no String for each
// draw. The three StringName members are for Object::get on target objects rather than for the
// Dictionary; radius spells the same text as r but has the type that call takes. rune and chip are
// the sprite names handed to FxDraw.
struct MoveKeys {
    Variant t = String("t");
    Variant wind = String("wind");
    Variant c = String("c");
    Variant r = String("r");
    Variant a = String("a");
    Variant from = String("from");
    Variant to = String("to");
    Variant end = String("end");
    Variant dur = String("dur");
    Variant half = String("half");
    Variant r0 = String("r0");
    Variant r1 = String("r1");
    Variant dir = String("dir");
    Variant hold = String("hold");
    Variant sweep = String("sweep");
    Variant blind = String("blind");
    StringName dead = StringName("dead");
    StringName pos = StringName("pos");
    StringName radius = StringName("r");
    String rune = String("rune");
    String chip = String("chip");
};

// Reached through a function and not as a plain global, because engine Strings must not be
// constructed while the library is still loading, before the bindings are ready. The Color
// constants below are bare floats and have no such limit.
const MoveKeys &keys() {
    return engine_names<MoveKeys>();
}

// The return type does the work here and in vec: what kit_get hands back is converted to double or
// Vector2 on return, so callers must still test the result for finiteness.
double num(const Dictionary &p_dd, const Variant &p_key) {
    return kit_get(p_dd, p_key);
}
Vector2 vec(const Dictionary &p_dd, const Variant &p_key) {
    return kit_get(p_dd, p_key);
}

// A point on a ground ellipse of squash p_squash around p_c.
Vector2 on_ground(const Vector2 &p_c, double p_angle, double p_radius, double p_squash) {
    return kit_offset(p_c, p_radius * std::cos(p_angle), p_squash * p_radius * std::sin(p_angle));
}

// The jewel and pane colours: element i of a script Array (nil, so black, past its end).
Color color_at(const Array &p_colors, int64_t p_index) {
    return kit_at(p_colors, p_index);
}

// The half width of a petal at stations 1..7 along its axis: sin(pi i / 8)^0.8.
struct PetalProfile {
    // Stations 0 and 8 are the tips with zero width and are not stored, so station i sits at index
    // i - 1. The power below 1 makes the petal fuller than a plain sine: station 2 gives
    // 0.707^0.8, about 0.76, and station 4 gives exactly 1.
    double width[7];
    PetalProfile() {
        for (int i = 1; i <= 7; i++) width[i - 1] = std::pow(std::sin(Math::PI * i / 8), 0.8);
    }
};

const Color GROUND_TINT(1.0f, 0.92f, 0.6f, 1);
const Color DAZZLE(1.0f, 0.97f, 0.8f, 1);
const Color LANTERN_DARK(0.14f, 0.1f, 0.1f, 1);
// Indexed by the echo number in mv_wave, with 0 the main front, so it needs an entry for each pass
// of that loop. Entry 1 also colours the embers.
const Color WAVE_FLAMES[3] = {Color(1.0f, 0.78f, 0.3f), Color(0.9f, 0.5f, 0.16f), Color(0.55f, 0.22f, 0.08f)};
// An even count, so half of the slots are lit whichever parity the pattern is on.
constexpr int FALL_SLOTS = 28;
// mv_glass divides a full turn by this, but mv_rose steps by a fixed PI / 4, which closes the
// circle only for 8. The jewel and pane colours repeat every 4, so petals facing each other match.
constexpr int PETALS = 8;

} // namespace

// ---- Shared outline and fill ----

void KitDraw::petal_polygon(const Vector2 &p_centre, double p_angle, double p_r0, double p_r1, double p_width,
                            double p_squash, PackedVector2Array &r_points) {
    // Built on the first call and shared by later ones, which spares seven pow and sin calls per
    // petal.
    static const PetalProfile profile;
    const Vector2 dir(float(std::cos(p_angle)), float(std::sin(p_angle)));
    // The axis turned by a quarter: angle 0 gives dir (1, 0) and n (0, -1).
    const Vector2 n(float(std::sin(p_angle)), float(-std::cos(p_angle)));
    // Two tips plus seven stations on each side. The write pointer must be taken after the resize,
    // which can move the storage.
    r_points.resize(16);
    Vector2 *out = packed_write(r_points);
    // The squash flattens the petal about the centre before it is moved there.
    const auto place = [&](double p_d, double p_w) {
        const double x = p_d * dir.x + p_w * n.x, y = p_d * dir.y + p_w * n.y;
        return p_centre + Vector2(float(x), float(y * p_squash));
    };
    // The tips sit at 0 and 8, and station i fills both i and 16 - i, so that reading 0 to 15
    // walks once round the outline without crossing it. With radii 0.22 r and 1.02 r and width 0.2
    // r, as in mv_glass, station 4 lies at 0.62 r along the axis, with points 4 and 12 each 0.2 r
    // to one side.
    out[0] = place(p_r0, 0);
    out[8] = place(p_r1, 0);
    for (int i = 1; i <= 7; i++) {
        const double d = p_r0 + (i / 8.0) * (p_r1 - p_r0);
        const double w = p_width * profile.width[i - 1];
        out[i] = place(d, w);
        out[16 - i] = place(d, -w);
    }
}

// Fills the outline with one colour through the texture that the dither Callable gives for
// p_level. It overwrites poly_uvs and poly_cols, so a caller that draws its own polygons from them
// has to set them again afterwards, as mv_rose does before its petals.
void KitDraw::dither_polygon(const DrawRoute &p_out, const PackedVector2Array &p_points, int32_t p_level,
                             const Color &p_col) {
    const int64_t n = p_points.size();
    // Fewer than three points enclose no area. The negated comparison also turns away a NaN alpha,
    // which a test for a <= 0 would let through.
    if (n < 3 || !(p_col.a > 0)) return;
    poly_uvs.resize(n);
    const Vector2 *pts = packed_read(p_points);
    Vector2 *uv = packed_write(poly_uvs);
    // The uvs come from the position on the canvas and not from the shape, so the pattern does not
    // restart with each polygon. A whole texture spans 4 px: the point (10.6, 7.2) floors to (10,
    // 7) and gets the uv (2.5, 1.75).
    for (int64_t i = 0; i < n; i++) uv[i] = pts[i].floor() * 0.25f;
    RID texture;
    // An unset Callable leaves the pane flat, without the engine's error for calling it.
    if (dither.is_valid()) {
        // A result that is no object, a freed one or something other than a Texture2D leaves the
        // RID empty, and the polygon is drawn untextured. The Variant keeps its reference only to
        // the end of this block, so the texture has to be held elsewhere for the RID to stay valid
        // in the draw command.
        const Variant answer = dither.call(p_level);
        if (const Texture2D *tex = Object::cast_to<Texture2D>(answer.get_validated_object()))
            texture = tex->get_rid();
    }
    // A single entry colours the whole polygon, so the array need not match the number of points.
    poly_cols.resize(1);
    poly_cols.set(0, p_col);
    p_out.polygon(p_points, poly_cols, poly_uvs, texture);
}

// ---- Script methods ----

void KitDraw::mv_names(Object *p_ci, const Dictionary &p_dd, const Color &p_col) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double t = num(p_dd, k.t);
    const Vector2 c = vec(p_dd, k.c);
    const double r = num(p_dd, k.r);
    if (!kit_finite_all(t, c, r)) return;
    // Full strength is reached a quarter second into the move.
    const double appear = std::min(4 * t, 1.0);
    for (int i = 0; i < 14; i++) {
        // Golden-angle placement spreads the pairs over the disc; each rises 30 px per cycle of its phase.
        const double theta = 2.39996 * i;
        // The multiples of 0.618 modulo 1 scatter the distances between 0.3 r and 0.95 r; pair 1
        // lands at 0.3 + 0.65 * 0.618, about 0.70 r.
        const double rho = (0.3 + 0.65 * std::fmod(0.618 * i, 1.0)) * r;
        // A cycle lasts 1 / 1.6 = 0.625 s, and the 0.13 per pair keeps the pairs from rising in
        // step.
        const double ph = std::fmod(0.13 * i + 1.6 * t, 1.0);
        const Vector2 at = kit_offset(c, rho * std::cos(theta), 0.7 * rho * std::sin(theta) - 30 * ph);
        // The sine is zero at both ends of the phase, which hides the jump from 30 px up back to
        // the start.
        const Color col = with_alpha(p_col, 0.85 * std::sin(Math::PI * ph) * appear);
        // The mask keeps the frame in 0..7, so the 14 pairs cycle through four glyph pairs: pair 5
        // asks for 10 and 11 and gets 2 and 3.
        fx->draw(p_ci, k.rune, (2 * i) & 7, at - Vector2(3, 0), col, AUTO_HOT, 0, Vector2(1, 1));
        fx->draw(p_ci, k.rune, (2 * i + 1) & 7, at + Vector2(3, 0), col, AUTO_HOT, 0, Vector2(1, 1));
    }
}

void KitDraw::mv_lane(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Color &p_hot,
                      double p_wall_speed, double p_wall_t, double p_wall_half) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double wind = num(p_dd, k.wind), t = num(p_dd, k.t);
    const Vector2 dir = vec(p_dd, k.dir), c = vec(p_dd, k.c);
    // Stays at 1 through the wind-up and reaches 0 a quarter second after it; 0.1 s past wind it
    // is 0.6.
    const double fade = clamp01(1 - 4 * (t - wind));
    const double progress = clamp01(t / wind);
    const Vector2 p0 = kit_offset(c, 14.0 * dir.x, 14.0 * dir.y);
    // The lane grows to the wall's whole travel, speed times time, as the wind-up completes.
    const double reach = p_wall_speed * p_wall_t * ease_out(progress);
    // The flicker swings between 0.6 and 1 and the second factor climbs from 0.55 to 0.95, so the
    // product cannot exceed 0.95.
    const double alpha = (0.8 + 0.2 * std::sin(50 * t)) * (0.55 + 0.4 * progress) * fade;
    const Vector2 n(dir.y, -dir.x);
    // Tested once the derived values exist, so a bad speed or wall time is caught through reach.
    // The loops below take their length from reach and rely on this test.
    if (!kit_finite_all(t, dir, c, reach, alpha, p_wall_half)) return;
    const auto along = [&dir](const Vector2 &p_from, double p_d) {
        return kit_offset(p_from, p_d * dir.x, p_d * dir.y);
    };
    // Dashes 5 px long every 11 px, the last one cut at the reach.
    if (reach > 0) {
        const Color edge = with_alpha(p_col, alpha);
        for (const double side : {-p_wall_half, p_wall_half}) {
            const Vector2 o = kit_offset(p0, side * n.x, side * n.y);
            // The distance is step times 11 and not a running sum, so no rounding error builds up,
            // and the count limit bounds the work for a huge reach. A reach of 25 gives dashes 0
            // to 5, 11 to 16 and 22 to 25.
            for (int32_t step = 0; step < MAX_SCRIPT_COUNT && 11.0 * step < reach; step++) {
                const double d = 11.0 * step;
                fx->px_line(p_ci, along(o, d), along(o, std::min(reach, d + 5)), edge, 1);
            }
        }
    }
    // Arrow heads along dir, 38 px apart, running forward at 70 px/s.
    const Color head = with_alpha(p_hot, alpha);
    // The remainder makes the row of heads repeat without a jump: at t = 1 the first is at 70 - 38
    // = 32 px, the next at 70 and 108.
    double w = std::fmod(70 * t, 38.0);
    for (int32_t step = 0; step < MAX_SCRIPT_COUNT && w < reach; step++, w += 38) {
        const Vector2 m = along(p0, w);
        // Both strokes end at the tip m and start 5 px behind it, 8 px to either side.
        fx->px_line(p_ci, kit_offset(m, 8.0 * n.x - 5.0 * dir.x, 8.0 * n.y - 5.0 * dir.y), m, head, 1);
        fx->px_line(p_ci, kit_offset(m, -8.0 * n.x - 5.0 * dir.x, -8.0 * n.y - 5.0 * dir.y), m, head, 1);
    }
}

void KitDraw::mv_pull(Object *p_ci, const Dictionary &p_dd, double p_pull, const Color &p_bronze,
                      const Color &p_hot) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double t = num(p_dd, k.t);
    const Vector2 c = vec(p_dd, k.c);
    const double r = num(p_dd, k.r);
    if (!kit_finite_all(t, c, r, p_pull)) return;
    const double progress = clamp01(t / p_pull);
    const double fade = fade_out(t, p_pull, 0.12);
    // Rings 0.14 apart in o, each shrinking from radius r toward 6.
    for (int i = 0; i < 3; i++) {
        // The factor 1.3 lets even the last ring finish: at progress 1 the three values are 1.3,
        // 1.16 and 1.02, all past the end. At progress 0.5 they are 0.65, 0.51 and 0.37, so all
        // three show.
        const double o = 1.3 * progress - 0.14 * i;
        if (!(o > 0 && o < 1)) continue;
        // Squaring o makes the ring speed up as it closes: with r = 60, half of its run has
        // brought it only to 60 - 54 * 0.25 = 46.5.
        fx->ring(p_ci, c, r + (6 - r) * o * o, 0.7, with_alpha(p_bronze, 0.9 * fade * (1 - 0.5 * o)), 1 - o,
                 AUTO_HOT);
    }
    const Color streak = with_alpha(p_hot, 0.8 * fade);
    for (int j = 0; j < 14; j++) {
        // The remainder gives each streak its own delay below 0.25, such as 0 for j = 0, 0.12 for
        // j = 1 and 0.24 for j = 2, so they do not move as one ring.
        const double u = 1.15 * progress - std::fmod(0.37 * j, 0.25);
        if (!(u > 0 && u < 1)) continue;
        // The step is a fourteenth of a full turn, so the streaks are evenly spaced.
        const double theta = 0.3 + 0.4488 * j;
        const double len = r + (10 - r) * u * u;
        fx->tracer(p_ci, on_ground(c, theta, len, 0.7), on_ground(c, theta, 0.8 * len, 0.7), streak, 1.0);
    }
}

void KitDraw::mv_wave(Object *p_ci, const Dictionary &p_dd, const Color &p_hot) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double t = num(p_dd, k.t), dur = num(p_dd, k.dur);
    double progress = t / dur;
    // The raw quotient is tested before any clamp, so a zero dur leaves here instead of drawing a
    // finished wave. Later code relies on progress being below 1.
    if (!kit_finite(progress) || progress >= 1) return;
    progress = std::max(progress, 0.0);
    const Vector2 c = vec(p_dd, k.c);
    const double a = num(p_dd, k.a), half = num(p_dd, k.half), r0 = num(p_dd, k.r0), r1 = num(p_dd, k.r1);
    if (!kit_finite_all(c, a, half, r0, r1)) return;
    // Full until progress passes about 0.55, then falling in a line toward 0; at 0.75 it is 0.55.
    const double lead_alpha = std::min(1.0, 2.2 * (1 - progress));
    // The echoes trail 0.12 behind in progress and are drawn over the main front.
    for (int j = 0; j < 3; j++) {
        double p = progress - 0.12 * j;
        // An echo does not exist until the front has gained its lag: the second appears after
        // progress 0.12 and the third after 0.24.
        if (p <= 0) continue;
        double q, radius;
        if (p > 1) {
            p = 1, q = 0.9, radius = r1;
        } else {
            q = 0.9 * p, radius = r0 + ease_out(p) * (r1 - r0);
        }
        // About one smear per 9 px of arc, so the front stays closed as it widens. The lower bound
        // also keeps the division by n below valid, and as both ends are drawn there are 5 to 19
        // smears.
        const int32_t n = std::clamp(sat_i32(2 * half * radius / 9), 4, 18);
        const double alpha = (1 - 0.15 * j) * lead_alpha;
        const Color col = with_alpha(WAVE_FLAMES[j], alpha);
        for (int32_t i = 0; i <= n; i++) {
            const double theta = a - half + 2 * half * i / n;
            const Vector2 at = kit_offset(c, radius * std::cos(theta), 0.7 * radius * std::sin(theta) - 2);
            // The direction of the squashed ellipse itself, from its derivative (-sin, 0.7 cos),
            // so that the smears lie along the front. At theta 0 it is a quarter turn, straight
            // down.
            const double tangent = std::atan2(0.7 * std::cos(theta), -std::sin(theta));
            if (j == 0) {
                fx->smear(p_ci, at, tangent, 11, col, q, p_hot, 0.7);
            } else {
                // The echoes are smaller than the front's 11, at 7 and 6, and leave the hot colour
                // to AUTO_HOT.
                fx->smear(p_ci, at, tangent, 8 - j, col, q, AUTO_HOT, 0.7);
            }
            // Only the main front throws embers, at its smears 1, 4, 7 and so on.
            if (j == 0 && i % 3 == 1) {
                // Embers thrown up ahead of the front, climbing as the wave advances.
                const int32_t frame = int32_t(sat_add_i64(sat_i64(20 * progress), i) % 4);
                fx->draw(p_ci, k.chip, frame,
                         kit_offset(at, 4 * std::cos(theta), 0.7 * 4 * std::sin(theta) - 3 - 6 * p),
                         with_alpha(WAVE_FLAMES[1], alpha), with_alpha(p_hot, alpha), 0, Vector2(1, 1));
            }
        }
    }
}

void KitDraw::mv_moon(Object *p_ci, const Dictionary &p_dd) {
    if (fx == nullptr) return;
    const DrawRoute out = kit_route(p_ci);
    const MoveKeys &k = keys();
    const double wind = num(p_dd, k.wind), t = num(p_dd, k.t);
    const double e = ease_out(clamp01(t / wind));
    const double end = num(p_dd, k.end);
    const double fade = fade_out(t, end - 0.3, 0.3);
    // The moon hangs 34 px to the right of the centre and climbs from 138 to 158 px above it as e
    // goes from 0 to 1. The centre is rounded, but the climb is not.
    const Vector2 m = vec(p_dd, k.c).round() + Vector2(34, float(20 * (1 - e) - 158));
    const double a = fade * e;
    // The negated test also stops a NaN that end could bring into the alpha, which the finite
    // check beside it does not cover.
    if (!kit_finite_all(t, m) || !(a > 0.02)) return;
    fx->glow(p_ci, m, 26, 26, Color(0.55f, 0.68f, 0.95f, float(0.45 * a)), t);
    const Color body(0.58f, 0.7f, 0.93f, float(0.95 * a)), rim(0.8f, 0.9f, 1.0f, float(0.95 * a));
    // One-pixel rows of the radius-13 disc minus the radius-11 disc at (6, 2), with a bright left rim.
    const auto piece = [&](int p_row, double p_x0, double p_x1) {
        // Both edges are rounded before the width is taken, so the pieces fall on whole pixels
        // relative to the moon, and a span that rounds to nothing is dropped. The rim is painted
        // over the first 3 px of the body, or fewer in a narrower piece.
        const int32_t x0 = sat_round_i32(p_x0), x1 = sat_round_i32(p_x1);
        if (x1 <= x0) return;
        const float x = m.x + float(x0), y = m.y + float(p_row);
        out.rect(Rect2(x, y, float(x1 - x0), 1), body);
        out.rect(Rect2(x, y, float(std::min(x1 - x0, 3)), 1), rim);
    };
    // f is the half width of the big disc in this row and lo to hi the stretch that the offset
    // disc removes. In row 0, f is 13 and lo about -4.8, so -13 to -5 remains and nothing is left
    // on the right.
    for (int i = -13; i <= 13; i++) {
        const double f = std::sqrt(169.0 - i * i);
        // The offset disc does not reach these rows, so they stay whole. Leaving early also keeps
        // the square root below from a negative argument; row -10 runs from -8 to 8.
        if (std::abs(i - 2) > 11) {
            piece(i, -f, f);
            continue;
        }
        const double b = std::sqrt(121.0 - (i - 2) * (i - 2));
        const double lo = 6 - b, hi = 6 + b;
        if (-f < lo && lo < f) {
            piece(i, -f, lo);
            if (hi < f) piece(i, hi, f);
        } else if (lo >= f) {
            piece(i, -f, f);
        } else if (hi < f) {
            piece(i, hi, f);
        }
    }
}

void KitDraw::mv_glass(Object *p_ci, const Dictionary &p_dd, const Color &p_col, const Array &p_panes,
                       double p_time) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double t = num(p_dd, k.t), wind = num(p_dd, k.wind), sweep = num(p_dd, k.sweep);
    const Vector2 c = vec(p_dd, k.c);
    const double r = num(p_dd, k.r);
    // A wind of 0 clamps 0/0 to no growth and t / 0 to full growth.
    const double grow = clamp01(t / wind);
    // The fade starts when wind and sweep are both over and takes 0.6 s. A NaN fails both
    // comparisons in the next line and ends up in fade, where the finite check catches it.
    const double g = (t - wind - sweep) / 0.6;
    const double fade = g < 0 ? 1.0 : (g > 1 ? 0.0 : 1 - g);
    // The panes brighten by 30% the moment the wind-up ends; the cap on a keeps their opacity at
    // 1.
    const double boost = wind > t ? 1.0 : 1.3;
    if (!kit_finite_all(t, c, r, fade, p_time)) return;
    const double spin = 0.3 * t;
    const double a = std::min(grow * fade * boost, 1.0);
    const DrawRoute out = kit_route(p_ci);
    for (int i = 0; i < PETALS; i++) {
        // The eighth of PI starts the panes half a step off the axis, before the slow spin is
        // added.
        const double angle = i * Math::TAU / PETALS + Math::PI / 8 + spin;
        const Color pane = with_alpha(color_at(p_panes, i % 4), a);
        // line_pts holds one outline at a time, so each petal must be filled before the next one
        // is built. The smaller, lighter petal goes second to lie on top.
        petal_polygon(c, angle, 0.22 * r, 1.02 * r, 0.2 * r, 0.7, line_pts);
        dither_polygon(out, line_pts, 6, pane);
        const float toward_white = 0.35f;
        // Moves each channel 35% of the way to white: 0.2 becomes 0.2 + 0.35 * 0.8 = 0.48.
        const Color light(pane.r + toward_white * (1 - pane.r), pane.g + toward_white * (1 - pane.g),
                          pane.b + toward_white * (1 - pane.b), float(a));
        petal_polygon(c, angle, 0.5 * r, 0.9 * r, 0.09 * r, 0.7, line_pts);
        dither_polygon(out, line_pts, 6, light);
    }
    // Uses the product before the cap, so the glow does show the 1.3 boost, up to 0.7 * 1.3 =
    // 0.91.
    fx->glow(p_ci, c, 0.2 * r, 0.7 * 0.2 * r, with_alpha(p_col, 0.7 * grow * fade * boost), p_time);
}

void KitDraw::mv_rose(Object *p_ci, const Dictionary &p_dd, const Array &p_jewels,
                      const Array &p_jewel_light) {
    if (fx == nullptr) return;
    const DrawRoute out = kit_route(p_ci);
    const MoveKeys &k = keys();
    const double wind = num(p_dd, k.wind), t = num(p_dd, k.t);
    const double e = ease_out(clamp01(t / wind));
    // The lookup passes its own default here, so a move without a hold starts fading as soon as
    // the wind-up ends.
    const double hold = kit_get(p_dd, k.hold, 0.0);
    const double a = fade_out(t - wind, hold, 0.22) * e;
    const Vector2 centre = vec(p_dd, k.c).round();
    // The rose opens from 70% to full size, and rounding makes it grow in whole pixels. Nearly all
    // the measures below are fractions of this value.
    const double radius = std::round((0.7 + 0.3 * e) * num(p_dd, k.r));
    if (!kit_finite_all(t, centre, radius) || !(a > 0.02)) return;
    const double spin = 0.35 * t;
    const Color dark(0.05f, 0.04f, 0.08f, float(a));
    // Painted from back to front: a plate 4 px wider than the rose, its rim, then the dark ground
    // that shows between the petals.
    fx->px_disc(p_ci, centre, radius + 4, 0.9 * (radius + 4), Color(0.2f, 0.18f, 0.23f, float(a)));
    fx->px_ring(p_ci, centre, radius + 3, 0.9 * (radius + 3), Color(0.55f, 0.52f, 0.58f, float(a)), 1.0);
    fx->px_disc(p_ci, centre, radius, 0.9 * radius, dark);
    // One colour per petal polygon, no uvs, no texture.
    poly_cols.resize(1);
    // dither_polygon leaves uvs of its own in this shared array, and they have to go for the plain
    // fills.
    poly_uvs.resize(0);
    // Takes radii and width as fractions of the radius. The outline and the colour are overwritten
    // on each call, so it draws at once.
    const auto fill = [&](double p_angle, double p_r0, double p_r1, double p_w, const Color &p_fill) {
        petal_polygon(centre, p_angle, p_r0 * radius, p_r1 * radius, p_w * radius, 0.9, line_pts);
        poly_cols.set(0, p_fill);
        out.polygon(line_pts, poly_cols, poly_uvs, RID());
    };
    for (int i = 0; i < PETALS; i++) {
        const double theta = i * Math::PI / 4 + spin;
        const Color base = color_at(p_jewels, i & 3), light = color_at(p_jewel_light, i & 3);
        // Three nested petals make a facet: the jewel colour, then halfway to its light colour,
        // then a thin core 40% of the way from that light colour to white. The order matters, as
        // each covers part of the one before.
        fill(theta, 0.22, 0.93, 0.17, with_alpha(base, a));
        fill(theta, 0.42, 0.86, 0.10,
             Color(base.r + 0.5f * (light.r - base.r), base.g + 0.5f * (light.g - base.g),
                   base.b + 0.5f * (light.b - base.b), float(a)));
        fill(theta, 0.64, 0.84, 0.04,
             Color(float(light.r + 0.4 * (1 - light.r)), float(light.g + 0.4 * (1 - light.g)),
                   float(light.b + 0.4 * (1 - light.b)), float(a)));
        fx->px_stipple(p_ci, on_ground(centre, theta, 0.32 * radius, 0.9), 0.11 * radius, 0.10 * radius,
                       Color(0, 0, 0, float(0.5 * a)));
    }
    for (int i = 0; i < PETALS; i++) {
        // The half step places these gems between the petals.
        const double theta = (i + 0.5) * Math::PI / 4 + spin;
        const Vector2 at = on_ground(centre, theta, 0.8 * radius, 0.9);
        // Gem i lies between petals i and i + 1, and the shift by 2 gives it an index that neither
        // of them uses: gem 0 takes jewel 2 between jewels 0 and 1.
        const int j = (i + 2) & 3;
        fx->px_disc(p_ci, at, 0.1 * radius + 1, 0.9 * (0.1 * radius + 1), dark);
        fx->px_disc(p_ci, at, 0.1 * radius, 0.09 * radius, with_alpha(color_at(p_jewels, j), a));
        // Shifted one pixel up and left, as a highlight.
        fx->px_disc(p_ci, at - Vector2(1, 1), 0.04 * radius, 0.04 * radius,
                    with_alpha(color_at(p_jewel_light, j), a));
    }
    const struct {
        double s;
        Color col;
    } heart[] = {{0.25, dark},
                 {0.2, Color(0.95f, 0.72f, 0.22f, float(a))},
                 {0.12, Color(1.0f, 0.93f, 0.62f, float(a))},
                 {0.05, Color(1, 1, 1, float(a))}};
    // The list runs from the largest disc to the smallest, so each leaves a band of the previous
    // one visible, with the dark one as the outline.
    for (const auto &h : heart) fx->px_disc(p_ci, centre, h.s * radius, 0.9 * h.s * radius, h.col);
    fx->px_ring(p_ci, centre, radius, 0.9 * radius, Color(0.62f, 0.6f, 0.66f, float(0.8 * a)), 1.0);
}

void KitDraw::mv_lantern(Object *p_ci, const Dictionary &p_dd) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double t = num(p_dd, k.t), wind = num(p_dd, k.wind);
    const double e = ease_out(clamp01(t / wind));
    // Runs from 0 at 0.2 s before end to 1 at end, and is negative earlier, which the fade below
    // reads as full strength.
    const double b = (t - num(p_dd, k.end) + 0.2) / 0.2;
    if (!kit_finite(b) || b > 1) return;
    const double fade = b < 0 ? 1.0 : 1 - b;
    if (fade <= 0.02) return;
    // It rises 56 px while winding up, and its swing of up to 3 whole pixels dies out.
    const Vector2 l = vec(p_dd, k.c).round() +
                      Vector2(float(std::round(3 * std::sin(5 * t) * (1 - e))), float(-14 - 56 * e));
    if (!kit_finite(l)) return;
    if (t >= wind) {
        // The burst of rays takes half a second after the wind-up. Their outer ends go from 14 to
        // 76 px while their alpha drops by half; after that they stay until the lantern fades.
        const double o = clamp01(2 * (t - wind));
        const double reach = 14 + 62 * ease_out(o);
        const Color ray(1.0f, 0.98f, 0.88f, float(fade * (1 - 0.5 * o)));
        for (int i = 0; i < 12; i++) {
            const double theta = 0.2 + Math::TAU * i / 12;
            fx->tracer(p_ci, on_ground(l, theta, reach, 0.8), on_ground(l, theta, 6, 0.8), ray, 1.0);
        }
    }
    const Color dark = with_alpha(LANTERN_DARK, fade);
    fx->px_line(p_ci, l + Vector2(0, -10), l + Vector2(0, -6), dark, 1);
    fx->px_disc(p_ci, l + Vector2(0, -7), 3, 2, dark);
    // Each disc is smaller than the one before, so 2 px of the dark casing show around the flame.
    // The two bars come last, to cross over the light.
    fx->px_disc(p_ci, l, 7, 8, dark);
    fx->px_disc(p_ci, l, 5, 6, Color(1.0f, 0.8f, 0.35f, float(fade)));
    fx->px_disc(p_ci, l + Vector2(0, 1), 3, 3, Color(1.0f, 1.0f, 0.92f, float(fade)));
    fx->px_line(p_ci, l + Vector2(-7, 0), l + Vector2(7, 0), dark, 1);
    fx->px_line(p_ci, l + Vector2(0, -6), l + Vector2(0, 7), dark, 1);
}

void KitDraw::mv_dazzle(Object *p_ci, const Dictionary &p_dd, double p_blind) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    Variant mover_v;
    Array targets;
    if (kit_mover_list(p_dd, k.blind, mover_v, targets) == nullptr) return;
    const double t = num(p_dd, k.t);
    if (!kit_finite_all(t, p_blind)) return;
    // Computed once, since the move's clock is common to all its targets.
    const Color star = with_alpha(DAZZLE, fade_out(t, p_blind, 0.1));
    // The star changes frame every 0.1 s and swaps its plain and diagonal sprite every 0.2 s.
    const int32_t frame = int32_t(sat_i64(10 * t) % 2);
    const bool diagonal = sat_i64(5 * t) % 2 == 0;
    for (int64_t i = 0; i < targets.size(); i++) {
        const Variant target_v = kit_at(targets, i);
        const Object *target = target_v.get_validated_object();
        // A target freed since the list was made comes back as null and is passed over, as are the
        // dead.
        if (target == nullptr || bool(target->get(k.dead))) continue;
        const Vector2 pos = target->get(k.pos);
        const double r = target->get(k.radius);
        // Ten pixels above the target's radius, rounded to keep the star on whole pixels.
        const Vector2 p = kit_offset(pos, 0, -r - 10).round();
        if (!kit_finite(p)) continue;
        // The pulse's phase differs per target: its id as a signed integer, remainder 7.
        const double pulse = std::sin(double(int64_t(target->get_instance_id()) % 7) + 12 * t);
        // The pulse moves the size between 3.5 and 6.5.
        fx->star(p_ci, p, 5 + 1.5 * pulse, star, frame, diagonal, Vector2());
    }
}

void KitDraw::mv_fall_warning(Object *p_ci, const Dictionary &p_dd, double p_halo_half) {
    if (fx == nullptr) return;
    const MoveKeys &k = keys();
    const double from = num(p_dd, k.from), t = num(p_dd, k.t), to = num(p_dd, k.to);
    const Vector2 c = vec(p_dd, k.c);
    const double a = num(p_dd, k.a), r = num(p_dd, k.r);
    const double now = from + t;
    // Clock and window are both measured from the move's start, so the quotient is t over the
    // window's length. An empty window gives infinity or NaN and is stopped by the next line,
    // before the clamp could hide it.
    double progress = (now - from) / (to - from);
    if (!kit_finite(progress) || progress >= 1) return;
    progress = std::max(progress, 0.0);
    // The warning shows from a quarter second into its window on.
    if (now < from + 0.25 || !kit_finite_all(c, a, r, p_halo_half)) return;
    // Every other slot of 28 carries a dash over 70% of it; the pattern moves on a slot every 0.1 s.
    const int64_t g = sat_i64(now * 10);
    // The halo closes in by up to 10% while its alpha climbs from 0.35 toward 0.85.
    const double h = p_halo_half, radius = r * (1 - 0.1 * progress);
    const Color col = with_alpha(GROUND_TINT, 0.35 + 0.5 * progress);
    for (int i = 0; i < FALL_SLOTS; i++) {
        // Only slots whose sum with g is even are drawn, so each step of g swaps the lit and the
        // dark ones. The saturating add avoids overflow when the clock is huge.
        if (sat_add_i64(g, i) % 2 == 1) continue;
        // The slots share the arc from a - h to a + h: with h = 0.7 each is 1.4 / 28 = 0.05 rad
        // wide and its dash covers 0.035 rad.
        const double th0 = a - h + 2 * h * i / FALL_SLOTS, th1 = a - h + 2 * h * (i + 0.7) / FALL_SLOTS;
        fx->px_line(p_ci, on_ground(c, th0, radius, 0.7), on_ground(c, th1, radius, 0.7), col, 2);
    }
}

} // namespace oskel
