// The hazards whose body is an atlas sprite: snapping traps, falling meteors, falling kegs and thrown
// flasks, each in layers (ground shadow or ring, sprite, glow). Frames computed here may be negative for a
// negative time or position; FxDraw wraps any frame into the sprite's frame count.

#include "effects/zone_draw.hpp"

#include "core/pixel_round.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

using namespace godot;

namespace {

const Color WHITE(1, 1, 1, 1);
const Vector2 UNSCALED(1, 1);

// Traps: two idle frames, then six snapping frames of 0.06 s each, the last one held.
constexpr double SNAP_FRAME = 0.06;
constexpr int64_t FIRST_SNAP_FRAME = 2;
constexpr int64_t LAST_SNAP_FRAME = 7;
// The trap's ellipses are flatter than the other ground shapes.
constexpr double TRAP_SQUASH = 0.5;

// A meteor comes down from this far right and up; its tail trails back up that way, turned along its travel.
const Vector2 METEOR_DROP(40, -160);
const Vector2 TAIL_OFFSET = METEOR_DROP.normalized() * 22.0f;
// The travel angle is taken in double and rounded once: the C library's float atan2 is a unit off the rounded
// angle here while a compiler that folds the call gives the rounded one, so the tail's turn would hang on the
// build.
const double TAIL_ROTATION =
    double(float(std::atan2(-double(METEOR_DROP.y), -double(METEOR_DROP.x)))) - Math::PI / 2;
// A keg drops from this height; its fall ends this long before its life does.
constexpr double KEG_DROP = 150;
constexpr double KEG_REST = 0.4;
// A flask's flight time.
constexpr double FLASK_FLIGHT = 0.55;

// A frame counter over p_count frames, keeping the sign of the counter.
int32_t counter_frame(double p_counter, int32_t p_count) {
    return sat_i32(p_counter) % p_count;
}

double keg_fall(double p_life, double p_max_life) {
    return (p_max_life - p_life) / std::max(0.05, p_max_life - KEG_REST);
}

} // namespace

void ZoneDraw::trap_ground(Object *p_ci, const Vector2 &p_pos, bool p_armed, double p_a, double p_time,
                           double) {
    if (fx == nullptr || !p_armed) return;
    fx->px_disc(p_ci, p_pos + Vector2(0, 3), 11, 4, Color(0, 0, 0, float(0.28 * p_a)));
    // The idle frames alternate every 0.4 s, phased by the trap's position.
    fx->blit_rot(FxDraw::canvas_target(p_ci), trap_sprite, counter_frame(2.5 * p_time + p_pos.x, 2),
                 p_pos + Vector2(0, -4), Color(1, 1, 1, float(p_a)), NO_HOT, 0, UNSCALED);
}

void ZoneDraw::trap_shut(Object *p_ci, const Vector2 &p_pos, double p_life, bool p_armed, double p_time,
                         double p_snap_t) {
    if (fx == nullptr || p_armed) return;
    const double k = std::min(p_life / 0.35, 1.0); // fades out over its last 0.35 s
    fx->px_disc(p_ci, p_pos + Vector2(0, 3), 11, 4, Color(0, 0, 0, float(0.28 * k)));
    const double since = p_time - p_snap_t;
    const int64_t frame = since < 0
                              ? FIRST_SNAP_FRAME
                              : std::min(sat_i32(since / SNAP_FRAME) + FIRST_SNAP_FRAME, LAST_SNAP_FRAME);
    fx->blit_rot(FxDraw::canvas_target(p_ci), trap_sprite, int32_t(frame), p_pos + Vector2(0, -4),
                 Color(1, 1, 1, float(k)), NO_HOT, 0, UNSCALED);
}

void ZoneDraw::trap_glow(Object *p_ci, const Vector2 &p_pos, double p_r, bool p_armed, double p_time,
                         double p_snap_t, const Color &p_hc) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const Vector2 P = p_pos + Vector2(0, 1);
    const double R = p_r + 3;
    if (p_armed) {
        const double u = 0.5 + 0.5 * std::sin(5 * p_time + p_pos.x);
        fx->px_ring(p_ci, P, R, TRAP_SQUASH * R, with_alpha(p_hc, 0.4 + 0.3 * u), 1.0);
        const DrawRoute out(target);
        const Color spark(float(p_hc.r + (1 - p_hc.r) * 0.5), float(p_hc.g + (1 - p_hc.g) * 0.5),
                          float(p_hc.b + (1 - p_hc.b) * 0.5), 0.9f);
        for (int32_t i = 0; i < 4; i++) {
            const double angle = Math::TAU * i * 0.25 + 1.2 * p_time;
            const Vector2 q = pixel_round(Vector2(float(p_pos.x + R * std::cos(angle)),
                                                  float(P.y + TRAP_SQUASH * R * std::sin(angle))));
            out.rect(Rect2(q.x - 1, q.y - 1, 3, 2), spark);
        }
        fx->glow_rid(target, Vector2(p_pos.x, p_pos.y - 1), 7, 4, with_alpha(p_hc, 0.22 + 0.15 * u), p_time);
        return;
    }
    // The snap flash: a ring widening and whitening away over 0.4 s.
    const double k = 1 - (p_time - p_snap_t) / 0.4;
    if (k <= 0) return;
    double ring = R, o = 0.5, alpha = 1;
    if (k <= 1) {
        ring = R * (1 + 0.7 * (1 - k));
        o = 0.5 * k;
        alpha = k;
    }
    fx->px_ring(p_ci, P, ring, TRAP_SQUASH * ring,
                Color(float(p_hc.r + (1 - p_hc.r) * o), float(p_hc.g + (1 - p_hc.g) * o),
                      float(p_hc.b + (1 - p_hc.b) * o), float(alpha)),
                1.0);
    fx->glow_rid(target, Vector2(p_pos.x, p_pos.y - 5), 9, 7, Color(1.0f, 0.95f, 0.8f, float(o)), p_time);
}

// The meteor's fall progress runs from 1 at spawn to 0 at impact. A lifetime of 0 gives no progress at all
// and the meteor is not drawn, rather than drawn at an infinite size or place.
void ZoneDraw::meteor_shadow(Object *p_ci, const Vector2 &p_pos, double p_r, double p_life,
                             double p_max_life) {
    if (fx == nullptr) return;
    const double q = p_life / p_max_life;
    if (!std::isfinite(q)) return;
    const double c = 1 - q; // the shadow grows and darkens as the meteor nears
    fx->px_disc(p_ci, p_pos + Vector2(0, 2), 0.28 * p_r * c + 3, 0.14 * p_r * c + 1.5,
                Color(0, 0, 0, float(0.12 + 0.28 * c)));
}

void ZoneDraw::meteor(Object *p_ci, const Vector2 &p_pos, double p_life, double p_max_life, double p_time,
                      int32_t p_pass_i) {
    if (fx == nullptr) return;
    const double q = p_life / p_max_life;
    if (!std::isfinite(q)) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const float f = float(1 - (1 - q) * (1 - q)); // accelerating
    const Vector2 M = p_pos + METEOR_DROP * f;
    if (p_pass_i != 1) {
        fx->blit_rot(target, meteor_rock_sprite, fx->frame_at(meteor_rock_sprite, p_time), M, WHITE, NO_HOT,
                     0, UNSCALED);
        return;
    }
    fx->blit_rot(target, meteor_tail_sprite, fx->frame_at(meteor_tail_sprite, p_time), M + TAIL_OFFSET,
                 Color(1.0f, 0.55f, 0.2f, 1.0f), AUTO_HOT, TAIL_ROTATION, UNSCALED);
    fx->glow_rid(target, M, 9, 9, Color(1.0f, 0.6f, 0.25f, 0.65f), p_time);
}

void ZoneDraw::keg_ground(Object *p_ci, const Vector2 &p_pos, double p_life, double p_max_life,
                          double p_time) {
    if (fx == nullptr) return;
    const double k = keg_fall(p_life, p_max_life);
    const Vector2 P = p_pos + Vector2(0, 2);
    if (k < 0) {
        fx->px_disc(p_ci, P, 4, 2, Color(0, 0, 0, 0.12f));
        return;
    }
    if (k > 1) {
        fx->px_disc(p_ci, P, 9, 4.5, Color(0, 0, 0, 0.32f));
    } else {
        const double h = (1 - k * k) * KEG_DROP;
        const double g = 1 - h / KEG_DROP;
        fx->px_disc(p_ci, P, 5 * g + 4, 2.5 * g + 2, Color(0, 0, 0, float(0.2 * g + 0.12)));
        if (!(h <= 0)) return;
    }
    // The landed keg's tint blinks with its fuse.
    const bool odd = (sat_i64(14 * p_life) & 1) != 0;
    fx->blit_rot(FxDraw::canvas_target(p_ci), keg_air_sprite, counter_frame(10 * p_time, 4),
                 Vector2(p_pos.x, p_pos.y - 8), odd ? WHITE : Color(1.0f, 0.7f, 0.6f, 1.0f), NO_HOT, 0,
                 UNSCALED);
}

void ZoneDraw::keg_air(Object *p_ci, const Vector2 &p_pos, double p_life, double p_max_life, double p_time,
                       int32_t p_pass_i) {
    if (fx == nullptr) return;
    const double k = keg_fall(p_life, p_max_life);
    if (k > 1) return;
    double h = KEG_DROP, offset = -8 - KEG_DROP;
    if (!(k < 0)) {
        h = (1 - k * k) * KEG_DROP;
        if (h <= 0) return;
        offset = -8 - h;
    }
    const RID target = FxDraw::canvas_target(p_ci);
    const Vector2 Q = p_pos + Vector2(0, float(offset));
    if (p_pass_i != 0) {
        fx->glow_rid(target, Q + Vector2(3, -9), 5, 5, Color(1.0f, 0.7f, 0.3f, 0.6f), p_time);
        return;
    }
    // The keg wobbles less as it nears the ground.
    const double e = p_max_life - p_life;
    fx->blit_rot(target, keg_air_sprite, counter_frame(10 * p_time, 4), Q, WHITE, NO_HOT,
                 0.35 * std::sin(9 * e) * (h / KEG_DROP), UNSCALED);
    for (int32_t i = 0; i < 3; i++) {
        const float x = float(4 * (i - 1));
        fx->px_line(p_ci, Q + Vector2(x, float(-10 - 2 * i)), Q + Vector2(x, float(-16 - 5 * i)),
                    Color(1.0f, 0.9f, 0.7f, float(0.35 - 0.08 * i)), 1);
    }
}

void ZoneDraw::flask(Object *p_ci, const Vector2 &p_pos, const Vector2 &p_from, const Vector2 &p_to,
                     double p_t, double p_time, int32_t p_pass_i) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    if (p_pass_i != 0) {
        fx->glow_rid(target, p_pos, 5, 5, Color(0.4f, 0.95f, 0.85f, 0.35f), p_time);
        return;
    }
    // The shadow follows the ground line of the throw, past its end for a late flask.
    const float u = float(p_t / FLASK_FLIGHT);
    fx->px_disc(p_ci, p_from + (p_to - p_from) * u + Vector2(0, 2), 4, 1.8, Color(0, 0, 0, 0.25f));
    fx->blit_rot(target, flask_air_sprite, counter_frame(12 * p_time, 4), p_pos, WHITE, NO_HOT, 14 * p_t,
                 UNSCALED);
}

} // namespace oskel
