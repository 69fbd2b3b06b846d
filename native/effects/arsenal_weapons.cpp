// The hero's weapons: orbiting weapons in six looks with their trails, thrown blades with smear trails,
// flail heads on chains and circling mirror shards.

#include "effects/arsenal_draw.hpp"

#include "core/limits.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// One look of the orbiting weapons: the sweep of its trail, its flash colour and its bright, middle and
// dark palette entries.
struct OrbitLook {
    // Radians the trail covers at level 1; orbit_look adds 0.14 for each further level. The two
    // looks with 0.0 draw afterimages, so their sweep is not used.
    double sweep;
    Color flash;
    Color bright;
    Color middle;
    Color dark;
};

// Indexed by p_kind, so the row order is tied to the kind tests in orbit_look: 1 and 3 draw
// afterimages, 2 and 5 are hot, 4 and 5 hang on a chain. Moving a row means changing those tests
// too.
const OrbitLook ORBIT_LOOKS[6] = {
    {0.8, Color(1.0f, 0.97f, 0.85f, 1.0f), Color(0.96f, 0.98f, 1.0f, 1.0f), Color(0.7f, 0.78f, 0.9f, 1.0f),
     Color(0.43f, 0.49f, 0.6f, 1.0f)},
    {0.0, Color(0.85f, 0.95f, 1.0f, 1.0f), Color(0.92f, 0.99f, 1.0f, 1.0f), Color(0.62f, 0.83f, 0.93f, 1.0f),
     Color(0.35f, 0.53f, 0.69f, 1.0f)},
    {1.2, Color(1.0f, 0.75f, 0.35f, 1.0f), Color(1.0f, 0.95f, 0.69f, 1.0f), Color(1.0f, 0.6f, 0.23f, 1.0f),
     Color(0.72f, 0.25f, 0.11f, 1.0f)},
    {0.0, Color(0.7f, 0.95f, 1.0f, 1.0f), Color(0.9f, 0.99f, 1.0f, 1.0f), Color(0.5f, 0.88f, 1.0f, 1.0f),
     Color(0.29f, 0.5f, 0.82f, 1.0f)},
    {1.1, Color(1.0f, 0.97f, 0.85f, 1.0f), Color(0.93f, 0.95f, 1.0f, 1.0f), Color(0.62f, 0.68f, 0.8f, 1.0f),
     Color(0.34f, 0.38f, 0.5f, 1.0f)},
    {1.5, Color(1.0f, 0.7f, 0.3f, 1.0f), Color(1.0f, 0.95f, 0.69f, 1.0f), Color(1.0f, 0.55f, 0.2f, 1.0f),
     Color(0.7f, 0.22f, 0.1f, 1.0f)},
};

const Color WHITE(1, 1, 1, 1);
const Color BURN_TINT(1.0f, 0.75f, 0.5f, 1.0f);

// A trail square: its side, its offset from the point and the palette entry it takes (0 bright, 1 middle,
// 2 dark), chosen by how far along the trail it lies.
struct TrailSquare {
    int32_t side;
    // Subtracted from the rounded point on both axes. Sides 5 and 3 are centred by it; a side of 4
    // with offset 2 covers -2 to +1.
    int32_t offset;
    int32_t shade;
};

// p_q is the square's index over the trail's length, from 0 at the weapon towards 1 at the tail.
// The chain looks keep larger squares up to 0.5 and match the others from there on. A level 1
// trail of 19 squares gives square 2 a q of 0.105, bright, and square 3 a q of 0.158, the same
// side but middle.
TrailSquare trail_square(double p_q, bool p_chain) {
    if (p_q < 0.15) return {p_chain ? 5 : 4, 2, 0};
    if (p_q < 0.2) return {p_chain ? 5 : 4, 2, 1};
    if (p_q < 0.45) return p_chain ? TrailSquare{4, 2, 1} : TrailSquare{3, 1, 1};
    if (p_q < 0.5) return p_chain ? TrailSquare{3, 1, 1} : TrailSquare{2, 1, 1};
    if (p_q < 0.55) return {2, 1, 1};
    if (p_q < 0.75) return {2, 1, 2};
    return {1, 0, 2};
}

// The pieces one call draws: in front of the hero (at or below its centre), behind it, or all of them.
struct HalfFilter {
    int64_t half;
    // A negative half lets everything through, 1 takes the front pieces and 0 those behind.
    // Drawing half 0 before the hero's sprite and half 1 after it therefore shows each piece
    // exactly once.
    bool passes(bool p_front) const { return half < 0 || (half == 1) == p_front; }
};

bool in_front(const Vector2 &p_piece, const Vector2 &p_hc) {
    return p_piece.y - p_hc.y >= 0;
}

// The cosine and sine of angle_of(j) for j = 0, 1, 2, ..., where angle_of steps evenly: one rotation per
// step instead of two library calls, restarted exactly every 32 steps so that rounding cannot build up
// (the drift stays far below what a float32 position can show).
template <typename AngleOf>
class AngleWalk {
public:
    // The step is measured once, between indices 0 and 1, so p_angle_of has to be linear in its
    // index. With a curved function the points would drift until the next restart and then jump.
    explicit AngleWalk(AngleOf p_angle_of) : angle_of(p_angle_of) {
        const double step = angle_of(1) - angle_of(0);
        step_cos = std::cos(step);
        step_sin = std::sin(step);
        restart();
    }
    double cos() const { return c; }
    double sin() const { return s; }
    void next() {
        j++;
        if (j % RESTART == 0) {
            restart();
            return;
        }
        // The angle-addition formulas. The new cosine waits in a temporary because the sine on the
        // next line still needs the old one.
        const double turned = c * step_cos - s * step_sin;
        s = s * step_cos + c * step_sin;
        c = turned;
    }

private:
    static constexpr int64_t RESTART = 32;
    // A copy of the callable, but the lambdas given to it capture by reference, so a walk must not
    // outlive the variables they name.
    AngleOf angle_of;
    double step_cos = 1, step_sin = 0, c = 1, s = 0;
    int64_t j = 0;

    void restart() {
        const double a = angle_of(j);
        c = std::cos(a);
        s = std::sin(a);
    }
};

} // namespace

// Works weapon by weapon: afterimages, chain links, trail, then the head and its flash, so the
// head covers its own trail and a later weapon covers an earlier one.
void ArsenalDraw::orbit_look(Object *p_ci, const Vector2 &p_hc, double p_rad, double p_angle, int64_t p_n,
                             double p_sgn, int64_t p_kind, int64_t p_lvl, int64_t p_half,
                             const PackedFloat32Array &p_flash, const RID &p_tex, const Rect2 &p_src) {
    // The kind is checked here because it indexes ORBIT_LOOKS directly. A half above 1 draws
    // nothing, while a negative one draws both halves.
    if (fx == nullptr || p_n <= 0 || p_kind < 0 || p_kind > 5 || p_half > 1) return;
    const OrbitLook &look = ORBIT_LOOKS[p_kind];
    const bool hot = p_kind == 2 || p_kind == 5;
    const bool chain = p_kind == 4 || p_kind == 5;
    const bool afterimages = p_kind == 1 || p_kind == 3;
    // Saturating, since the level comes straight from a script and 3 * p_lvl could overflow. Level
    // 1 gives 19 squares, or 27 for a hot look.
    const int64_t segs = sat_add_i64(sat_mul_i64(3, p_lvl), hot ? 24 : 16);
    // A wild level stops the loop at the cap; the step and q keep the true segs, so every real level draws
    // exactly its trail.
    const int64_t squares = afterimages ? 0 : std::min<int64_t>(segs, MAX_SCRIPT_COUNT);
    // Angle between neighbouring squares: kind 0 at level 1 has 0.8 / 19, about 0.042 radians. A
    // hot look at level -8 has exactly 0 segs, hence the guard on the division.
    const double step = segs > 0 ? (look.sweep + 0.14 * (double(p_lvl) - 1)) / double(segs) : 0.0;
    const int64_t images = (p_kind == 3 ? 4 : 2) + (p_lvl > 3 ? 1 : 0);
    const Color tint = p_kind == 2 ? BURN_TINT : WHITE;
    const int64_t weapons = std::min<int64_t>(p_n, MAX_SCRIPT_COUNT);
    const HalfFilter filter{p_half};
    const DrawRoute out(FxDraw::canvas_target(p_ci));
    const float rad = float(p_rad);
    const float *flash = packed_read(p_flash);
    const int64_t flashes = p_flash.size();

    // A point of weapon i's path, from the cosine and sine of its angle phi and, for the chain looks, the
    // sine of the swell's angle.
    const auto path = [&](double p_cos, double p_sin, double p_swell_sin) {
        // An ellipse flattened to 0.9 of its height. The chain looks below use 0.8 and a radius
        // that swells between half of p_rad and the whole of it, so 40 moves between 20 and 40.
        if (!chain) return p_hc + Vector2(float(p_cos), float(0.9 * p_sin)) * rad;
        const float swell = float(p_rad * (0.75 + 0.25 * p_swell_sin));
        return p_hc + Vector2(float(p_cos), float(0.8 * p_sin)) * swell;
    };

    for (int64_t i = 0; i < weapons; i++) {
        // Divides by the true p_n, not the capped count, so the cap cuts weapons off the end of
        // the ring without moving the others.
        const double spacing = TAU * double(i) / double(p_n);
        const double phi = p_angle + spacing;
        const Vector2 head =
            path(std::cos(phi), std::sin(phi), chain ? std::sin(2 * p_angle + double(i)) : 0.0);
        // Decides the chain, head and flash only. Afterimages and trail squares are tested one by
        // one, because a trail can reach into the half its head is not in; skipping the weapon
        // here would cut it off.
        const bool head_shown = filter.passes(in_front(head, p_hc));

        if (afterimages) {
            // Counts down so that the farthest image is drawn first and the nearer ones lie over
            // it.
            for (int64_t j = images; j >= 1; j--) {
                const double phi_j = phi - p_sgn * double(j) * (0.3 + 0.03 * double(p_lvl));
                // The sign of the sine gives the same answer as in_front for a positive radius,
                // without building the point first.
                if (!filter.passes(std::sin(phi_j) >= 0)) continue;
                const Vector2 p = p_hc + Vector2(float(std::cos(phi_j)), float(0.9 * std::sin(phi_j))) * rad;
                // Alpha falls by 0.15 per image, 0.6 then 0.45 then 0.3, and stops at 0.2, which
                // the fourth and fifth images share.
                blit_xf(out, p_tex, p_src, with_alpha(look.middle, std::max(0.75 - 0.15 * double(j), 0.2)), p,
                        0.0, 1.0);
            }
        }
        if (chain && head_shown) {
            for (int j = 1; j <= 5; j++) {
                // Five links at sixths of the way from p_hc to the head, leaving both ends free.
                // Odd links are flat bars and even ones squares.
                const Vector2 p = pixel_round(p_hc + (head - p_hc) * float(j) / 6.0f);
                if (j % 2 == 1) {
                    out.rect(Rect2(p.x - 1, p.y, 2, 1), Color(0.36f, 0.38f, 0.46f, 1.0f));
                } else {
                    out.rect(Rect2(p.x - 1, p.y - 1, 2, 2), Color(0.62f, 0.64f, 0.72f, 1.0f));
                }
            }
        }
        // The first square lies 0.35 of a step behind the head. The weapon's spacing is left out
        // here because the swell below depends on the index i instead.
        const auto trail_angle = [&](int64_t p_j) { return p_angle - (0.35 + double(p_j)) * p_sgn * step; };
        AngleWalk along([&](int64_t p_j) { return trail_angle(p_j) + spacing; });
        // Must keep the form used for the head's swell, 2 * angle + i, or the trail would leave
        // the path the head has taken.
        AngleWalk swell([&](int64_t p_j) { return 2 * trail_angle(p_j) + double(i); });
        // Both walks advance in the loop header so that a square skipped by the filter still moves
        // them on; otherwise the rest of the trail would be drawn at the wrong angles.
        for (int64_t j = 0; j < squares; j++, along.next(), swell.next()) {
            const Vector2 point = path(along.cos(), along.sin(), chain ? swell.sin() : 0.0);
            if (!filter.passes(in_front(point, p_hc))) continue;
            const Vector2 p = pixel_round(point);
            const double q = double(j) / double(segs);
            const TrailSquare sq = trail_square(q, chain);
            const Color &shade = sq.shade == 0 ? look.bright : sq.shade == 1 ? look.middle : look.dark;
            const double alpha = 1 - 0.6 * q;
            out.rect(Rect2(p.x - sq.offset, p.y - sq.offset, sq.side, sq.side), with_alpha(shade, alpha));
            if (hot && j % 2 == 0) {
                // Rounding the unit vector leaves -1, 0 or 1 per axis, so the spark sits 4 pixels
                // outward in one of eight directions: (0.9, 0.4) becomes (4, 0).
                const Vector2 spark = p + 4 * pixel_round((p - p_hc).normalized());
                out.rect(Rect2(spark, Vector2(1, 1)), with_alpha(look.middle, 0.8 * alpha));
            }
        }
        if (!head_shown) continue;

        const Vector2 p = pixel_round(head);
        // Kinds 0 and 2 turn to the direction of travel plus 45 degrees, chain heads spin at four
        // times the orbit angle, and the afterimage looks stay upright.
        const double rot = p_kind == 0 || p_kind == 2 ? phi + p_sgn * PI / 2 + PI / 4
                           : chain                    ? 4 * p_angle
                                                      : 0.0;
        blit_xf(out, p_tex, p_src, tint, p, rot, 1.0);
        // A weapon past the end of p_flash has no flash, and the negated test also turns away NaN.
        if (i >= flashes || !(flash[i] > 0)) continue;
        const double f = flash[i];
        // Arm length of the cross: a flash of 1 gives 6, a cross 13 pixels wide, and 8 or 17 on a
        // chain look. Saturating before the 64-bit sum keeps a huge flash from overflowing 2 * e +
        // 1.
        const int64_t e = int64_t(sat_i32(4 * f + 2)) + (chain ? 2 : 0);
        const float width = float(2 * e + 1);
        const Color cross = with_alpha(look.flash, std::min(1.4 * f, 1.0));
        out.rect(Rect2(p.x - float(e), p.y, width, 1), cross);
        out.rect(Rect2(p.x, p.y - float(e), 1, width), cross);
        out.rect(Rect2(p.x - 1, p.y - 1, 3, 3), with_alpha(WHITE, std::min(1.6 * f, 1.0)));
    }
}

// Pass 1 lays smears between successive entries of p_trail and then goes on to draw the weapons
// over them; any other pass draws the weapons alone.
void ArsenalDraw::orbit(Object *p_ci, int64_t p_pass, const Array &p_pts, double p_angle, double p_size,
                        bool p_skull, bool p_burn, bool p_evo, const Array &p_trail, const RID &p_tex,
                        const Rect2 &p_src) {
    (void)p_evo;
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    if (p_pass == 1) {
        const Color c = p_burn    ? Color(1.0f, 0.6f, 0.25f)
                        : p_skull ? Color(0.7f, 0.85f, 1.0f)
                                  : Color(0.92f, 0.9f, 0.86f);
        const double e = p_skull ? 10 : 13;
        // An empty trail gives -1 and a single entry 0, so neither enters the loop. Three steps
        // also keep the alpha positive: 0.75, 0.55, 0.35.
        const int64_t steps = std::min<int64_t>(p_trail.size() - 1, 3);
        for (int64_t l = 0; l < steps; l++) {
            const PackedVector2Array a = p_trail[l];
            const PackedVector2Array b = p_trail[l + 1];
            // Two entries may hold different numbers of points, so points are paired by index up
            // to the shorter list.
            const int64_t pairs = std::min(a.size(), b.size());
            const Vector2 *from = packed_read(a);
            const Vector2 *to = packed_read(b);
            const Color col = with_alpha(c, 0.75 - 0.2 * double(l));
            for (int64_t k = 0; k < pairs; k++) {
                // Under half a pixel of movement the angle between the points means little and
                // there is no gap to fill.
                if (from[k].distance_to(to[k]) < 0.5f) continue;
                fx->smear_rid(target, (from[k] + to[k]) / 2, (from[k] - to[k]).angle(), e * p_size, col,
                              double(l) / 3, AUTO_HOT, 1.0);
            }
        }
    }
    const Color blade = p_pass == 0 && p_burn ? BURN_TINT : WHITE;
    const DrawRoute out(target);
    const int64_t count = p_pts.size();
    for (int64_t i = 0; i < count; i++) {
        // Rebuilds the angle from the index, so p_pts has to list the points evenly and in orbit
        // order. Point 1 of 4 at p_angle 0 is turned by 90 + 45 degrees.
        const double rot = p_skull ? 0.0 : TAU * double(i) / double(count) + p_angle + PI / 4;
        blit_xf(out, p_tex, p_src, blade, p_pts[i], rot, p_size);
    }
}

// Pass 0 draws chains and heads; any other pass adds a glow at each point, and only when p_evo is
// set.
void ArsenalDraw::flail(Object *p_ci, int64_t p_pass, const Array &p_pts, const Vector2 &p_hc, double p_angle,
                        bool p_evo, const RID &p_tex, const Rect2 &p_src, double p_time) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const int64_t count = p_pts.size();
    if (p_pass != 0) {
        if (!p_evo) return;
        for (int64_t i = 0; i < count; i++) {
            fx->glow_rid(target, p_pts[i], 5, 5, Color(1.0f, 0.6f, 0.25f, 0.7f), p_time);
        }
        return;
    }
    const DrawRoute out(target);
    const Color head = p_evo ? Color(1.0f, 0.82f, 0.5f, 1.0f) : WHITE;
    for (int64_t i = 0; i < count; i++) {
        const Vector2 p = p_pts[i];
        for (int32_t j = 1; j <= 6; j++) {
            // Six links at sevenths of the way out, drawn before the head so that it covers the
            // end of its chain.
            fx->blit_rot(target, link_sprite, j % 2, p_hc + (p - p_hc) * float(j) / 7.0f,
                         Color(0.62f, 0.62f, 0.7f, 1.0f), AUTO_HOT, 0.0, Vector2(1, 1));
        }
        blit_xf(out, p_tex, p_src, head, p, 4 * p_angle, 1.0);
    }
}

void ArsenalDraw::mirror(Object *p_ci, int64_t p_pass, const Vector2 &p_hc, double p_r, double p_time,
                         bool p_evo, const RID &p_tex, const Rect2 &p_src) {
    if (fx == nullptr || (p_pass != 0 && p_pass != 1)) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const DrawRoute out(target);
    const float r = float(p_r);
    const Color shard = p_evo ? Color(1.0f, 0.86f, 0.55f, 1.0f) : WHITE;
    for (int i = 0; i < 6; i++) {
        // Six places 60 degrees apart, turning 2 radians per unit of p_time, so a round takes
        // about 3.14. The smears of pass 1 run 0.5 radians ahead of the shards of pass 0.
        const double a = TAU * i / 6 + 2 * p_time + (p_pass == 1 ? 0.5 : 0.0);
        const Vector2 p = p_hc + Vector2(float(std::cos(a)), float(0.9 * std::sin(a))) * r;
        if (p_pass == 0) {
            blit_xf(out, p_tex, p_src, shard, p, 0.0, 0.6);
        } else {
            // Turned along the tangent. The phase wraps at 1 four times per unit of time and is
            // shifted by 0.3 per index: at time 0, index 4 gives 1.2 and so 0.2.
            fx->smear_rid(target, p, a + PI / 2, 9, Color(0.75f, 0.9f, 1.0f, 0.7f),
                          std::fmod(4 * p_time + 0.3 * i, 1.0), AUTO_HOT, 1.0);
        }
    }
}

} // namespace oskel
