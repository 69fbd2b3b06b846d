// The procedural effect shapes of FxDraw: composites assembled at draw time from atlas sprites, sprite strips
// tiled along a transform, and pixel lines. Everything is a function of the arguments (times, seeds,
// positions): no random generator, no state between calls.

#include "draw/fx_draw.hpp"

#include "core/limits.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"

#include <algorithm>
#include <cmath>

using namespace godot;

namespace oskel {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double GOLDEN_ANGLE = 2.39996;

// Body strips of beams and pillars are tiled from the first 16 columns (rows) of their frame.
constexpr float STRIP_TILE = 16;
// A strip longer than this many tiles is cut there: far beyond any screen, and an infinite length would
// otherwise never finish.
constexpr int32_t MAX_STRIP_TILES = MAX_SCRIPT_COUNT;

constexpr float TRACER_LENGTH = 16;
constexpr int32_t MAX_SMEARS = 14;

// Each of red, green and blue moved the fraction p_amount of the way toward 1.
Color toward_white(const Color &p_c, double p_amount, double p_alpha) {
    const auto lift = [p_amount](float p_v) { return float(p_v + (1.0 - p_v) * p_amount); };
    return Color(lift(p_c.r), lift(p_c.g), lift(p_c.b), float(p_alpha));
}

Color automatic_hot(const Color &p_hot, const Color &p_col) {
    return p_hot.r < 0 ? FxDraw::hot_color(p_col) : p_hot;
}

} // namespace

// A 16-pixel streak sprite stretched from a to b and thickened by w.
void FxDraw::tracer(Object *p_ci, const Vector2 &p_a, const Vector2 &p_b, const Color &p_col, double p_w) {
    const Vector2 d = p_b - p_a;
    const float length = d.length();
    if (length < 1) return;
    const double thickness = std::clamp(p_w, 1.0, 3.0);
    blit_rot(canvas_target(p_ci), tracer_id, 0, (p_a + p_b) * 0.5f, p_col, AUTO_HOT, std::atan2(d.y, d.x),
             Vector2(length / TRACER_LENGTH, float(thickness)));
}

// A tiled body strip from a to b, thickened by k, with a cap sprite at a and an end sprite at b facing back.
void FxDraw::beam(Object *p_ci, const Vector2 &p_a, const Vector2 &p_b, const Color &p_col, double p_k,
                  double p_t, const Color &p_hot) {
    const Vector2 d = p_b - p_a;
    const float length = d.length();
    if (length < 2 || p_col.a <= 0 || !has_sprite(beam_body_id)) return;
    const RID target = canvas_target(p_ci);
    const DrawRoute out(target);
    const Color hot = automatic_hot(p_hot, p_col);
    const int32_t frame = frame_at(beam_body_id, p_t);
    const Rect2 body = frame_region(beam_body_id, frame, false);
    const Rect2 layer = frame_region(beam_body_id, frame, true);
    const double angle = std::atan2(double(d.y), double(d.x));

    out.xform(base * Transform2D(real_t(angle), Vector2(1, float(p_k)), 0, p_a.round()));
    for (int32_t tile = 0; tile < MAX_STRIP_TILES && tile * STRIP_TILE < length; tile++) {
        const float off = tile * STRIP_TILE;
        const float seg = std::min(STRIP_TILE, length - off);
        const Rect2 dst(off, -body.size.y * 0.5f, seg, body.size.y);
        out.texture_region(dst, tex, Rect2(body.position.x, body.position.y, seg, body.size.y), p_col);
        out.texture_region(dst, tex, Rect2(layer.position.x, layer.position.y, seg, layer.size.y), hot);
    }
    out.xform(base);

    const float cap_scale = float(std::clamp(p_k, 0.5, 2.0));
    const Vector2 caps(cap_scale, cap_scale);
    blit(target, beam_cap_id, frame_at(beam_cap_id, p_t), p_a, p_col, hot, caps);
    blit_rot(target, beam_end_id, frame_at(beam_end_id, p_t + 0.1), p_b, p_col, hot, angle + PI, caps);
}

// A column of tiled body sprite rising from the foot point p_base, 2 * half wide for a 16-pixel body frame,
// with an optional splash at its foot. The top tile is the faded one.
void FxDraw::pillar(Object *p_ci, const Vector2 &p_base, double p_h, double p_half, const Color &p_col,
                    double p_t, const Color &p_hot, bool p_splash) {
    if (p_h < 2 || p_col.a <= 0 || p_half < 0.5 || !has_sprite(pillar_body_id)) return;
    const RID target = canvas_target(p_ci);
    const DrawRoute out(target);
    const Color hot = automatic_hot(p_hot, p_col);
    const int32_t frame = frame_at(pillar_body_id, p_t);
    const Rect2 body = frame_region(pillar_body_id, frame, false);
    const Rect2 layer = frame_region(pillar_body_id, frame, true);

    out.xform(base * Transform2D(0, Vector2(float(p_half * 0.125), 1), 0, p_base.round()));
    for (int32_t tile = 0; tile < MAX_STRIP_TILES && tile * double(STRIP_TILE) < p_h; tile++) {
        const double off = tile * double(STRIP_TILE);
        const double seg = std::min(double(STRIP_TILE), p_h - off);
        const double gap = STRIP_TILE - seg;
        const bool last = off + STRIP_TILE >= p_h;
        const Rect2 dst(-body.size.x * 0.5f, float(-off - seg), body.size.x, float(seg));
        const Color body_col = last ? with_alpha(p_col, p_col.a * 0.6) : p_col;
        const Color layer_col = last ? with_alpha(hot, hot.a * 0.5) : hot;
        out.texture_region(dst, tex,
                           Rect2(body.position.x, float(body.position.y + gap), body.size.x, float(seg)),
                           body_col);
        out.texture_region(dst, tex,
                           Rect2(layer.position.x, float(layer.position.y + gap), layer.size.x, float(seg)),
                           layer_col);
    }
    out.xform(base);

    if (!p_splash) return;
    const float s = float(std::clamp(p_half / 6, 0.6, 2.2));
    blit(target, pillar_base_id, frame_at(pillar_base_id, p_t), Vector2(p_base.x, p_base.y - 2), p_col, hot,
         Vector2(s, s));
}

// The trail of a swing along an ellipse of radii r and r * sq around c, from head back toward tail: the
// first smear sits at head, largest and most opaque.
void FxDraw::sweep(Object *p_ci, const Vector2 &p_c, double p_r, double p_sq, double p_tail, double p_head,
                   double p_width, const Color &p_col, double p_fade, const Color &p_hot) {
    const double span = p_head - p_tail;
    if (std::abs(span) < 0.02 || p_r < 2) return;
    const RID target = canvas_target(p_ci);
    const double dir = span > 0 ? 1 : -1;
    const double step = p_r > 8 ? std::clamp(16 / p_r, 0.18, 0.7) : 0.7;
    const int32_t q = sat_i32(std::abs(span) / step);
    const int32_t count = int32_t(std::clamp<int64_t>(int64_t(q) + 1, 1, MAX_SMEARS));
    const int32_t den = q > 1 ? count - 1 : 1;
    const double full_size = p_width * 2.6;

    for (int32_t i = 0; i < count; i++) {
        const double u = double(i) / den;
        const double angle = p_head - span * u;
        const Vector2 pos =
            Vector2(float(p_c.x + p_r * std::cos(angle)), float(p_c.y + p_r * p_sq * std::sin(angle)));
        const float tx = float(-std::sin(angle) * dir);
        const float ty = float(std::cos(angle) * p_sq * dir);
        const float rot = std::atan2(ty, tx);
        const double kf = std::clamp(0.85 * u + p_fade, 0.0, 0.99);
        const double size = full_size * (1 - 0.45 * u);
        const double alpha = p_col.a * (1 - 0.5 * u);
        const bool small = size < 20;
        const int32_t sprite = small ? smear_s_id : smear_id;
        const float s = float(size / (small ? 18 : 34));
        const int32_t frame = std::clamp(sat_i32(kf * 4), 0, 3);
        blit_rot(target, sprite, frame, pos, with_alpha(p_col, alpha), p_hot, rot, Vector2(s, s));
    }
}

// One half (front or back) of a swaying funnel of stacked sprites, with debris chips orbiting it. The sway
// phase 6t - 3u + seed travels up the funnel; chips orbit on flat ellipses that follow the same sway.
void FxDraw::tornado(Object *p_ci, const Vector2 &p_foot, double p_r, const Color &p_col, double p_t,
                     bool p_front, double p_grow, const Color &p_debris, double p_seed, bool p_sink) {
    if (tn_w.empty()) return;
    const RID target = canvas_target(p_ci);
    const double amplitude = (p_sink ? 0.06 : 0.22) * p_r;
    const double height = (p_sink ? 1.5 : 3.0) * p_r;
    const double foot_w = 0.55 * p_r;
    const double top_w = 2.3 * p_r;

    const int32_t layers = std::clamp(sat_i32(5 + 0.22 * p_r), 6, 12);
    const int32_t present = std::min(sat_ceil_i32(layers * p_grow), layers);
    for (int32_t i = 0; i < present; i++) {
        const double u = double(i) / (layers - 1);
        double w = foot_w + (top_w - foot_w) * std::pow(u, 1.25);
        // A sinking funnel narrows upward.
        if (p_sink) w = 2.4 * p_r + (0.45 * p_r - 2.4 * p_r) * std::pow(u, 0.8);
        if (i == present - 1 && p_grow < 1) w *= 1.15;
        const int32_t j = nearest_size_index(tn_w, w);
        const double size = tn_w[j];
        if (size <= 0) continue;
        const int32_t sprite = p_front ? tn_front_ids[j] : tn_back_ids[j];
        const Vector2 pos = Vector2(float(p_foot.x + std::sin(6 * p_t - 3 * u + p_seed) * amplitude * u),
                                    float(p_foot.y - height * u));
        const int32_t frame = frame_at(sprite, (0.6 * u + 1) * p_t + 0.13 * i);
        const double sc = w / size;
        const Vector2 scale = std::abs(sc - 1) <= 0.08 ? Vector2(1, 1) : Vector2(float(sc), float(sc));
        blit(target, sprite, frame, pos, with_alpha(p_col, (0.25 * u + 0.75) * p_col.a), AUTO_HOT, scale);
    }

    const Color debris = p_debris.r < 0 ? Color(0.75f * p_col.r, 0.75f * p_col.g, 0.75f * p_col.b, p_col.a)
                                        : Color(p_debris.r, p_debris.g, p_debris.b, p_col.a);
    const int32_t chips = std::clamp(sat_i32(0.4 * p_r), 3, 12);
    for (int32_t k = 0; k < chips; k++) {
        // A funnel shrinking below nothing keeps its chips at the foot: pow of a negative height is NaN.
        const double q = std::max(0.0, unit_fraction(0.618 * k + p_seed) * p_grow);
        const double angle = (7 - 3 * q) * p_t + 2.4 * k;
        // Chips on the front half of their orbit go with the front half of the funnel.
        if ((std::sin(angle) > 0) != p_front) continue;
        // Half the normal funnel width at the chip's height plus 2 pixels, also for a sinking funnel.
        const double rad = ((top_w - foot_w) * std::pow(q, 1.25) + foot_w) * 0.5 + 2;
        const Vector2 pos(
            float(p_foot.x + std::sin(6 * p_t - 3 * q + p_seed) * amplitude * q + std::cos(angle) * rad),
            float(p_foot.y - q * height + 0.2 * std::sin(angle) * rad));
        blit(target, chip_id, frame_at(chip_id, 0.3 * k + p_t), pos, debris, NO_HOT, Vector2(1, 1));
    }
}

// The skirt sprite around a tornado's foot, always scaled to 1.3 * r.
void FxDraw::skirt(Object *p_ci, const Vector2 &p_foot, double p_r, const Color &p_col, double p_t) {
    static const std::vector<int32_t> widths(std::begin(SKIRT_WIDTHS), std::end(SKIRT_WIDTHS));
    const double w = 1.3 * p_r;
    const int32_t j = nearest_size_index(widths, w);
    if (size_t(j) >= tn_skirt_ids.size()) return;
    const int32_t sprite = tn_skirt_ids[j];
    const float s = float(w / widths[j]);
    blit(canvas_target(p_ci), sprite, frame_at(sprite, p_t), p_foot, p_col, NO_HOT, Vector2(s, s));
}

// A ring sprite with a circle of unrotated rune sprites and one star spinning around it.
void FxDraw::rune_ring(Object *p_ci, const Vector2 &p_c, double p_r, double p_sq, const Color &p_col,
                       double p_t, double p_spin, int32_t p_n) {
    constexpr double rune_spacing = 14;
    constexpr int32_t rune_frames = 8;
    if (p_r < 4) return;
    const RID target = canvas_target(p_ci);
    const DrawRoute out(target);
    const int32_t n = p_n >= 1 ? p_n : std::clamp(sat_i32(p_r * 2 * PI / rune_spacing), 4, 18);
    const Color light = hot_color(p_col);
    const double a = p_col.a;
    ring_rid(target, p_c, p_r * 1.04, p_sq, with_alpha(p_col, a * 0.55), 0.3, with_alpha(light, a * 0.3));

    if (a > 0 && has_sprite(rune_id)) {
        // Two rings at different x use different rune sequences.
        const int64_t first_rune = sat_i32(p_c.x);
        for (int32_t i = 0; i < n; i++) {
            const double angle = i * 2 * PI / n + p_t * p_spin;
            const int32_t frame = int32_t((first_rune + 3 * int64_t(i)) % rune_frames);
            const Rect2 body = frame_region(rune_id, frame, false);
            const Rect2 layer = frame_region(rune_id, frame, true);
            const Vector2 corner =
                Vector2(float(std::round(p_c.x + p_r * std::cos(angle) - body.size.x * 0.5)),
                        float(std::round(p_c.y + p_r * p_sq * std::sin(angle) - body.size.y * 0.5)));
            const Rect2 dst(corner, body.size);
            out.texture_region(dst, tex, body, p_col);
            if (layer.size.x > 0) out.texture_region(dst, tex, layer, with_alpha(light, a));
        }
    }

    const double star_angle = 3 * p_t * p_spin;
    const Vector2 star_pos =
        Vector2(float(p_c.x + p_r * std::cos(star_angle)), float(p_c.y + p_r * p_sq * std::sin(star_angle)));
    blit(target, star_3_id, 1, star_pos, p_col, AUTO_HOT, Vector2(1, 1));
}

// A bolt along a polyline: per segment an optional halo, a body and a white core, then pips at every other
// interior joint. k is the bolt's intensity and serves as its alpha.
void FxDraw::bolt(Object *p_ci, const PackedVector2Array &p_pts, const Color &p_col, double p_wd,
                  double p_k) {
    const int64_t count = p_pts.size();
    if (count < 2) return;
    const RID target = canvas_target(p_ci);
    const DrawRoute out(target);
    const Vector2 *pts = packed_read(p_pts);
    const int32_t w = std::max(1, sat_round_i32(p_wd * 1.6));
    const int32_t halo_w = int32_t(std::min<int64_t>(int64_t(w) + 2, INT32_MAX));
    const Color halo = with_alpha(p_col, 0.3 * p_k);
    const Color body = toward_white(p_col, 0.2, 0.85 * p_k);
    const Color core(1, 1, 1, float(p_k));
    for (int64_t i = 0; i + 1 < count; i++) {
        if (p_wd >= 1.2) px_line_rid(target, halo_w, pts[i], pts[i + 1], halo);
        px_line_rid(target, w, pts[i], pts[i + 1], body);
        px_line_rid(target, 1, pts[i], pts[i + 1], core);
    }

    if (!has_sprite(pip_id) || count <= 2) return;
    // The pip frame is squeezed into a 3 x 3 square whatever its size.
    const Rect2 src = frame_region(pip_id, 0, false);
    const Color pip = toward_white(p_col, 0.4, p_k);
    for (int64_t i = 1; i < count - 1; i += 2) {
        out.texture_region(Rect2(pts[i].round() - Vector2(1, 1), Vector2(3, 3)), tex, src, pip);
    }
}

// A pixel-line tendril tapering from root_w at the root toward 1, with a one-pixel rim along one side and an
// optional tip sprite.
void FxDraw::tendril(Object *p_ci, const PackedVector2Array &p_pts, const Color &p_col, const Color &p_rim,
                     int32_t p_root_w, bool p_tip) {
    const int64_t count = p_pts.size();
    if (count < 2) return;
    const RID target = canvas_target(p_ci);
    const Vector2 *pts = packed_read(p_pts);
    const double root_w = p_root_w;
    for (int64_t i = 0; i + 1 < count; i++) {
        const Vector2 a = pts[i];
        const Vector2 b = pts[i + 1];
        const int32_t w = std::max(1, sat_round_i32(double(i) / double(count - 1) * (1 - root_w) + root_w));
        px_line_rid(target, w, a, b, p_col);
        // The rim sits half the line's width beside it; w / 2 is taken as a float so that a one-pixel line
        // still gets its rim beside it rather than on it.
        const Vector2 side = Vector2(b.y - a.y, -(b.x - a.x)).normalized() * (float(w) / 2.0f);
        px_line_rid(target, 1, a - side, b - side, p_rim);
    }
    if (p_tip) blit(target, pip_id, 0, pts[count - 1], p_col, AUTO_HOT, Vector2(1, 1));
}

// A filled soft ellipse: a dark pool sprite for dark colours, a glow otherwise.
void FxDraw::fill(Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_col) {
    constexpr float dark_below = 0.35f;
    constexpr double pool_height_ratio = 0.78;
    if (p_rx < 0.8 || p_col.a <= 0) return;
    const RID target = canvas_target(p_ci);
    if (std::max({p_col.r, p_col.g, p_col.b}) < dark_below) {
        if (pool_r.empty()) return;
        const int32_t j = nearest_size_index(pool_r, p_rx);
        const double size = pool_r[j];
        if (size <= 0) return;
        const Vector2 scale = Vector2(float(p_rx / size), float(p_ry / (size * pool_height_ratio)));
        blit(target, pool_ids[j], 0, p_c, with_alpha(p_col, std::min(p_col.a * 1.6, 1.0)), NO_HOT, scale);
        return;
    }
    glow_rid(target, p_c, p_rx, p_ry, with_alpha(p_col, std::min(p_col.a * 1.5, 1.0)), -1);
}

// Ground stains from records of eight floats (x, y, r, a, red, green, blue, seed); a trailing partial record
// is ignored. A stain covers 2r by r pixels: one stretched stamp when it nearly fits, else unscaled stamps
// scattered along a golden-angle spiral; then an outline ring.
void FxDraw::patches(Object *p_ci, const PackedFloat64Array &p_data) {
    constexpr int64_t record_size = 8;
    const int32_t sprite = find_sprite("mk_stain");
    const SpriteEntry *e = entry(sprite);
    const double sw = e ? e->w : 1;
    const double sh = e ? e->h : 1;
    const RID target = canvas_target(p_ci);
    const double *data = packed_read(p_data);
    const int64_t records = p_data.size() / record_size;
    for (int64_t rec = 0; rec < records; rec++) {
        const double *f = data + rec * record_size;
        const double r = f[2];
        const double a = f[3];
        const Vector2 centre = Vector2(float(f[0]), float(f[1]));
        const Color body = Color(float(0.5 * f[4]), float(0.5 * f[5]), float(0.5 * f[6]), float(0.6 * a));
        const Color layer = Color(float(f[4]), float(f[5]), float(f[6]), float(0.35 * a));
        const double sx = 2 * r / sw;
        const double sy = r / sh;
        if (std::max(sx, sy) <= 1.4) {
            blit(target, sprite, 0, centre, body, layer,
                 Vector2(float(std::max(sx, 0.3)), float(std::max(sy, 0.3))));
        } else if (e) {
            const int32_t count = std::clamp(sat_ceil_i32(sx * sy * 1.3), 2, 14);
            const int32_t seed = sat_i32(f[7]);
            for (int32_t j = 0; j < count; j++) {
                const double angle = GOLDEN_ANGLE * j + seed;
                const double d = std::sqrt(unit_fraction(0.618 * j + 0.37 * seed)) * 0.7;
                const Vector2 pos = Vector2(float(centre.x + r * std::cos(angle) * d),
                                            float(centre.y + 0.5 * r * std::sin(angle) * d));
                blit(target, sprite, 0, pos, body, layer, Vector2(j % 2 ? -1 : 1, 1));
            }
        }
        ring_rid(target, centre, r, 0.5, Color(float(f[4]), float(f[5]), float(f[6]), float(0.55 * a)), 0,
                 AUTO_HOT);
    }
}

} // namespace oskel
