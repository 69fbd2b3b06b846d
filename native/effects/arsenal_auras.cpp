// The hero's thorn aura, standing and on the ground, spray cones of shards or ice crystals, and eruptions
// of thorns. Everything is drawn through FxDraw's sprite routines; negative frames (from a negative time or
// progress) are handed on for FxDraw to wrap.

#include "effects/arsenal_draw.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

using namespace godot;

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;
// Sprays at least this wide (pi - 0.01) are full bursts and take more pieces.
constexpr double FULL_BURST_HALF = 3.1315926535897933;

Vector2 flip_scale(bool p_flip) {
    return p_flip ? Vector2(-1, 1) : Vector2(1, 1);
}

// A frame counter plus a piece's index, wrapped over three frames; negative counters stay negative.
int32_t frame_of_three(int32_t p_counter, int64_t p_index) {
    // Summed in 64 bits, so a saturated counter plus an index cannot overflow. Counter 5 with
    // index 2 gives frame 1.
    return int32_t((int64_t(p_counter) + p_index) % 3);
}

} // namespace

// Pass 0 draws the thorns and any other pass the glows, both from the same ring positions, so the
// two layers line up when called with equal arguments.
void ArsenalDraw::aura(Object *p_ci, int64_t p_pass, const Vector2 &p_hero, double p_r, double p_angle,
                       bool p_crown, double p_time) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const Vector2 c(p_hero.x, p_hero.y - 6);
    const Color col = p_crown ? Color(0.92f, 0.32f, 0.4f, 1.0f) : Color(0.48f, 0.88f, 0.28f, 1.0f);
    const Color accent = p_crown ? Color(1.0f, 0.75f, 0.8f, 1.0f) : Color(0.85f, 1.0f, 0.6f, 1.0f);
    // A ring size outside the 32-bit range (NaN too) counts as the smallest ring.
    const double wanted = TAU * p_r / 12;
    const bool in_range = wanted > -2147483649.0 && wanted < 2147483648.0;
    // The clamp keeps 8 to 20 pieces: radius 10 wants about 5 and gets 8, radius 40 wants about
    // 20.9 and gets 20. An out-of-range radius gets 8, not 20.
    const int32_t n = in_range ? std::clamp(sat_i32(wanted), 8, 20) : 8;
    const int32_t counter = sat_i32(6 * p_time);
    for (int32_t i = 0; i < n; i++) {
        const double a = TAU * i / n + p_angle;
        // The vertical factor flattens the circle into an ellipse around a point 6 above the hero.
        const Vector2 p = c + Vector2(float(std::cos(a) * p_r), float(0.62 * std::sin(a) * p_r));
        if (p_pass == 0) {
            // Adding the index to the counter puts neighbouring thorns on different frames. Each
            // is turned a quarter turn from its ring angle, every third takes the accent and odd
            // ones are mirrored.
            fx->blit_rot(target, thorn_sprite, frame_of_three(counter, i), p + Vector2(0, -5), col,
                         i % 3 == 0 ? accent : NO_HOT, a + PI / 2, flip_scale(i % 2 == 1));
        } else if (i % 2 == 0) {
            // Every second piece glows, with its time shifted by 0.2 per index so the glows do not
            // pulse together.
            fx->glow_rid(target, p, 5, 5, with_alpha(col, 0.45), p_time + 0.2 * i);
        }
    }
}

// Unlike aura, this ring is centred on the hero's own position, is flatter, and keeps its thorns
// unrotated.
void ArsenalDraw::aura_ground(Object *p_ci, const Vector2 &p_hero, double p_r, double p_angle, bool p_crown,
                              double p_time) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const Color col = p_crown ? Color(0.78f, 0.28f, 0.34f, 1.0f) : Color(0.5f, 0.7f, 0.32f, 1.0f);
    // Radius 10 wants under 6 pieces and gets 8; radius 40 wants about 22.8 and gets 22.
    const int32_t n = std::clamp(sat_i32(TAU * p_r / 11), 8, 22);
    const int32_t counter = sat_i32(6 * p_time);
    const float r = float(p_r);
    for (int32_t i = 0; i < n; i++) {
        const double a = TAU * i / n + p_angle;
        const Vector2 p = p_hero + Vector2(float(std::cos(a)), float(0.55 * std::sin(a))) * r;
        fx->blit_rot(target, thorn_sprite, frame_of_three(counter, i), Vector2(p.x, p.y - 4), col,
                     i % 4 == 0 ? Color(1.0f, 0.92f, 0.7f, 0.8f) : NO_HOT, 0.0, flip_scale(i % 2 == 1));
    }
}

// Each piece's place follows from its index, p_seed and the progress p_k, with no stored state.
// The caller must pass the same seed throughout one spray, or the pieces jump between frames.
void ArsenalDraw::cone(Object *p_ci, const Vector2 &p_pos, double p_r, double p_k, const Vector2 &p_dir,
                       double p_half, double p_seed, bool p_glacier, const Color &p_body, const Color &p_hot,
                       const Color &p_mist) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    const int32_t n = p_half >= FULL_BURST_HALF ? 14 : 9;
    const float a0 = std::atan2(p_dir.y, p_dir.x);
    for (int32_t i = 0; i < n; i++) {
        const bool late = i % 2 == 1;
        const double start = late ? 0.12 : 0.0;
        if (p_k < start) continue;
        // Odd pieces start at 0.12 and run through the remaining 0.88, so both groups finish at
        // p_k 1. At p_k 0.56 even pieces are at 0.56 and odd ones at 0.5.
        const double t = std::clamp(late ? (p_k - 0.12) / 0.88 : p_k, 0.0, 1.0);
        // Steps of the golden ratio's fraction spread the pieces without clumping: with seed 0 the
        // first three are 0, 0.618 and 0.236. The next line derives a second varied value from it
        // for the distance.
        const double g = std::fmod(0.618 * i + 0.13 * p_seed, 1.0);
        const double h = std::fmod(7.3 * g, 1.0);
        const float a = float((2 * g - 1) * p_half + a0);
        // With a seed of zero or more, pieces start at 0.15 of the radius and end between 0.9 and
        // 1.15 of it, depending on h.
        const double d = ((0.25 * h + 0.75) * t + 0.15) * p_r;
        const Vector2 p = p_pos + Vector2(std::cos(a), std::sin(a)) * float(d);
        // Opaque up to t 0.7, then fading evenly: 0.5 at t 0.85 and 0 at the end.
        const double alpha = t < 0.7 ? 1.0 : (1 - t) / 0.3;
        const Color col = with_alpha(p_body, alpha);
        const Color hot = with_alpha(p_hot, alpha);
        if (p_glacier) {
            fx->blit_rot(target, crystal_sprite, std::min(sat_i32(4 * t), 2), p, col, hot, 0.0,
                         Vector2(1, 1));
        } else {
            // The index offsets the flicker, so the shards do not all change frame at once.
            const int32_t frame = sat_i64(8 * t + i) % 3 == 0 ? 1 : 0;
            fx->blit_rot(target, shard_sprite, frame, p, col, hot, a, Vector2(1, 1));
        }
    }
    const Color mist = with_alpha(p_mist, 0.55);
    for (int j = 0; j < 4; j++) {
        // The four puffs sit at -0.75, -0.25, 0.25 and 0.75 of 0.7 times the half angle, which
        // keeps the mist inside the spray's edges.
        const double a = ((j + 0.5) * 0.5 - 1) * p_half * 0.7 + a0;
        const Vector2 at =
            p_pos + Vector2(float(std::cos(a)), float(std::sin(a))) * float(p_r * (0.45 * p_k + 0.2));
        fx->billow(p_ci, at, 3 * p_k + 4, mist, p_k, j % 2 == 0);
    }
    // Below a progress of 0.25 the value 12 * p_k stays under 3. The star's offset scales with the
    // length of p_dir, while the pieces use just its angle.
    if (p_k < 0.25) fx->star(p_ci, p_pos + 4 * p_dir, 6, p_mist, sat_i32(12 * p_k), false, p_dir);
}

void ArsenalDraw::erupt(Object *p_ci, const Vector2 &p_pos, double p_r, double p_k, int64_t p_id5,
                        const Color &p_c1, const Color &p_hot) {
    if (fx == nullptr) return;
    const RID target = FxDraw::canvas_target(p_ci);
    // Rises from 0 to 22 at half progress and falls back to 0 at the end.
    const double lift = 22 * std::sin(p_k * PI);
    fx->blit_rot(target, thorn_sprite, std::min(sat_i32(3 * p_k), 2), p_pos - Vector2(0, float(lift)), p_c1,
                 p_hot, 0.0, Vector2(1, 1));
    // Radius 45 gives 10 thorns around the central one; the limits are 5 and 14.
    const int32_t n = std::clamp(sat_i32(p_r / 4.5), 5, 14);
    const int32_t counter = sat_i32(2 * p_k);
    for (int32_t i = 0; i < n; i++) {
        // The id is added as radians, so eruptions with different ids get differently turned
        // rings, while one id keeps its ring still.
        const double a = TAU * i / n + double(p_id5);
        // The ring rises with the central thorn but to 0.7 of its height, 15.4 at the peak.
        const Vector2 p =
            p_pos + Vector2(float(0.55 * p_r * std::cos(a)), float(0.3 * p_r * std::sin(a) - 0.7 * lift));
        // The cosine tilts thorns on the left and right in opposite directions, by at most 0.4.
        fx->blit_rot(target, thorn_sprite, frame_of_three(counter, i), p, p_c1, p_hot, 0.4 * std::cos(a),
                     flip_scale(i % 2 == 0));
    }
}

} // namespace oskel
