// The sprite effect families of FxDraw: ring, glow, smear, star, billow and mark. Each turns a few effect
// parameters into a sprite, frame, scale and rotation and draws through the blits.

#include "draw/fx_draw.hpp"

#include "core/saturate.hpp"
#include "draw/draw_route.hpp"

#include <godot_cpp/classes/time.hpp>

#include <algorithm>
#include <cmath>

using namespace godot;

namespace oskel {

namespace {

constexpr int32_t RING_FRAMES = 4;
constexpr double RING_MIN_RADIUS = 1.5;
// A ring within 12% of a sprite size is drawn at that size.
constexpr double RING_SIZE_TOLERANCE = 0.12;
// The ring sprites are drawn for a height-to-width ratio of 0.7.
constexpr double RING_SPRITE_SQUASH = 0.7;
constexpr double RING_SQUASH_TOLERANCE = 0.06;

constexpr double GLOW_MIN_RADIUS = 0.8;
constexpr double GLOW_MAX_SCALE = 1.2;
constexpr double GLOW_SCALE_TOLERANCE = 0.08;
constexpr double GLOW_ROUNDNESS_TOLERANCE = 0.5;

constexpr int32_t SMEAR_FRAMES = 4;
constexpr double SMEAR_SMALL_BELOW = 20;
constexpr double SMEAR_SMALL_SIZE = 18;
constexpr double SMEAR_LARGE_SIZE = 34;

constexpr int32_t BILLOW_FRAMES = 5;

constexpr double MARK_STRETCH_LIMIT = 1.4;
constexpr double MARK_MIN_SCALE = 0.3;
constexpr int32_t MARK_MIN_STAMPS = 2;
constexpr int32_t MARK_MAX_STAMPS = 14;
constexpr double GOLDEN_ANGLE = 2.39996;
// Stamps spiral over the inner 70% of the ellipse.
constexpr double MARK_SPREAD = 0.7;

} // namespace

// ---- Native cores --------------------------------------------------------------------------------------

void FxDraw::ring_rid(const RID &p_ci, const Vector2 &p_c, double p_rad, double p_squash, const Color &p_col,
                      double p_k, const Color &p_hot) const {
    if (p_rad < RING_MIN_RADIUS || ring_r.empty()) return;
    const int32_t i = nearest_size_index(ring_r, p_rad);
    const double size = ring_r[i];
    // A size of 0 or less has no sprite to scale.
    if (size <= 0) return;
    const int32_t frame = progress_frame(p_k, RING_FRAMES);
    double sx = 1;
    double squash = p_squash;
    if (p_rad > (1 + RING_SIZE_TOLERANCE) * size || p_rad < (1 - RING_SIZE_TOLERANCE) * size) {
        const double ratio = p_rad / size;
        sx = ratio;
        squash *= ratio;
    }
    const double q = squash / RING_SPRITE_SQUASH;
    const double sy = std::abs(q - 1) < RING_SQUASH_TOLERANCE ? 1 : q;
    blit(p_ci, ring_ids[i], frame, p_c, p_col, p_hot, Vector2(float(sx), float(sy)));
}

void FxDraw::glow_rid(const RID &p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col,
                      double p_t) const {
    if (p_rx < GLOW_MIN_RADIUS || glow_r.empty()) return;
    const int32_t i = nearest_size_index(glow_r, p_rx);
    const double size = glow_r[i];
    if (size <= 0) return;
    const int32_t sprite = glow_ids[i];

    double t = p_t;
    if (t < 0) t = clock;
    if (t < 0) t = double(Time::get_singleton()->get_ticks_msec()) * 0.001;
    // Glows at different places run out of step.
    double phase = std::fmod(double(p_c.x) * 0.013 + double(p_c.y) * 0.007, 1.0);
    if (phase < 0) phase += 1;
    const int32_t frame = frame_at(sprite, t + phase);

    const double ratio = p_rx / size;
    Vector2 scale(1, 1);
    if (ratio > GLOW_MAX_SCALE) {
        scale = Vector2(float(GLOW_MAX_SCALE), float(GLOW_MAX_SCALE * p_ry / p_rx));
    } else if (std::abs(ratio - 1) > GLOW_SCALE_TOLERANCE ||
               std::abs(p_ry - p_rx) > GLOW_ROUNDNESS_TOLERANCE) {
        scale = Vector2(float(ratio), float(ratio * p_ry / p_rx));
    }
    blit(p_ci, sprite, frame, p_c, p_col, AUTO_HOT, scale);
}

void FxDraw::smear_rid(const RID &p_ci, const Vector2 &p_c, double p_ang, double p_size, const Color &p_col,
                       double p_k, const Color &p_hot, double p_squash) const {
    const bool small = p_size < SMEAR_SMALL_BELOW;
    const int32_t sprite = small ? smear_s_id : smear_id;
    const double s = p_size / (small ? SMEAR_SMALL_SIZE : SMEAR_LARGE_SIZE);
    const int32_t frame = progress_frame(p_k, SMEAR_FRAMES);
    const Vector2 scale = Vector2(float(s), float(s));
    if (p_squash == 1) {
        blit_rot(p_ci, sprite, frame, p_c, p_col, p_hot, p_ang, scale);
        return;
    }

    // Turned first, then flattened vertically in screen space, so that a smear keeps the same vertical
    // flattening whatever its direction. This path tests neither alpha.
    if (!has_sprite(sprite)) return;
    const Rect2 src = frame_region(sprite, frame, false);
    const Rect2 hot_src = frame_region(sprite, frame, true);
    const Color hot = p_hot.r < 0 ? hot_color(p_col) : p_hot;
    const Transform2D turn(real_t(p_ang), scale, 0, Vector2());
    const Transform2D flatten(0, Vector2(1, float(p_squash)), 0, p_c.round());
    const DrawRoute out(p_ci);
    out.xform(base * flatten * turn);
    const Rect2 dst(-(src.size * 0.5f).round(), src.size);
    out.texture_region(dst, tex, src, p_col);
    if (hot_src.size.x > 0) out.texture_region(dst, tex, hot_src, hot);
    out.xform(base);
}

// ---- Script methods ------------------------------------------------------------------------------------

void FxDraw::ring(Object *p_ci, const Vector2 &p_c, double p_rad, double p_squash, const Color &p_col,
                  double p_k, const Color &p_hot) {
    ring_rid(canvas_target(p_ci), p_c, p_rad, p_squash, p_col, p_k, p_hot);
}

void FxDraw::glow(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col,
                  double p_t) {
    glow_rid(canvas_target(p_ci), p_c, p_rx, p_ry, p_col, p_t);
}

void FxDraw::smear(Object *p_ci, const Vector2 &p_c, double p_ang, double p_size, const Color &p_col,
                   double p_k, const Color &p_hot, double p_squash) {
    smear_rid(canvas_target(p_ci), p_c, p_ang, p_size, p_col, p_k, p_hot, p_squash);
}

// A star of the nearest stored size (never scaled), with an optional flare pointing along dir.
void FxDraw::star(Object *p_ci, const Vector2 &p_c, double p_size, const Color &p_col, int32_t p_f,
                  bool p_diag, const Vector2 &p_dir) {
    constexpr double flare_scale_per_size = 0.125;
    constexpr double flare_min_scale = 0.5;
    constexpr double flare_max_scale = 2.5;
    constexpr float flare_offset = 6;

    const RID target = canvas_target(p_ci);
    // Frame 0 and below are drawn white.
    const Color col = p_f < 1 ? Color(1, 1, 1, p_col.a) : p_col;
    if (p_dir.x != 0 || p_dir.y != 0) {
        const double s = std::clamp(p_size * flare_scale_per_size, flare_min_scale, flare_max_scale);
        const double ang = std::atan2(double(p_dir.y), double(p_dir.x));
        const Vector2 pos = p_c + p_dir.normalized() * (flare_offset * float(s));
        blit_rot(target, star_dir_id, p_f, pos, col, AUTO_HOT, ang, Vector2(float(s), float(s)));
    }
    if (star_s.empty()) return;
    const int32_t i = nearest_size_index(star_s, p_size);
    blit(target, p_diag ? starx_ids[i] : star_ids[i], p_f, p_c, col, AUTO_HOT, Vector2(1, 1));
}

// A puff of one of three sizes, scaled to r.
void FxDraw::billow(Object *p_ci, const Vector2 &p_c, double p_r, const Color &p_col, double p_k,
                    bool p_flip) {
    int32_t sprite = billow_l_id;
    double base_size = 8;
    if (p_r < 4.5) {
        sprite = billow_s_id;
        base_size = 3;
    } else if (p_r < 7) {
        sprite = billow_m_id;
        base_size = 5;
    }
    const double s = p_r / base_size;
    const Vector2 scale = Vector2(float(p_flip ? -s : s), float(s));
    blit(canvas_target(p_ci), sprite, progress_frame(p_k, BILLOW_FRAMES), p_c, p_col, AUTO_HOT, scale);
}

// The named sprite laid over an ellipse: stretched when it nearly fits, otherwise stamped at its own size
// several times along a golden-angle spiral, every other stamp mirrored. The same seed gives the same
// pattern.
void FxDraw::mark(Object *p_ci, const String &p_name, const Vector2 &p_c, double p_rx, double p_ry,
                  const Color &p_col, const Color &p_hot, int32_t p_seed) {
    const int32_t sprite = find_sprite(p_name);
    const RID target = canvas_target(p_ci);
    const SpriteEntry *e = entry(sprite);
    if (!e) return;
    const double sx = 2 * p_rx / e->w;
    const double sy = 2 * p_ry / e->h;
    if (std::max(sx, sy) <= MARK_STRETCH_LIMIT) {
        const Vector2 scale =
            Vector2(float(std::max(sx, MARK_MIN_SCALE)), float(std::max(sy, MARK_MIN_SCALE)));
        blit(target, sprite, 0, p_c, p_col, p_hot, scale);
        return;
    }
    const int32_t n = std::clamp(sat_ceil_i32(sx * sy * 1.3), MARK_MIN_STAMPS, MARK_MAX_STAMPS);
    for (int32_t i = 0; i < n; i++) {
        const double a = i * GOLDEN_ANGLE + p_seed;
        const double d = std::sqrt(unit_fraction(0.618 * i + 0.37 * p_seed)) * MARK_SPREAD;
        const Vector2 pos = p_c + Vector2(float(p_rx * std::cos(a) * d), float(p_ry * std::sin(a) * d));
        blit(target, sprite, 0, pos, p_col, p_hot, Vector2(i % 2 ? -1 : 1, 1));
    }
}

} // namespace oskel
