// draw: the particles of one layer as whole-pixel flat quads in the object's QuadBatch, flushed once. Colour
// follows the age fraction t = 1 - life / max_life (a ramp entry, or four steps from c0 to c1); a fading
// particle is drawn whole or not at all, by the ordered-dither threshold at its pixel, so no translucent
// blending is needed.

#include "effects/particle_core.hpp"

#include "core/saturate.hpp"
#include "effects/pixel_disc.hpp"
#include "frame/prof_zones.hpp"

#include <godot_cpp/classes/rendering_server.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace godot;

namespace oskel {

// A particle fades over the last quarter of its life; a resting one over its last 1/REST_FADE_RATE seconds.
static constexpr float FADE_PART = 0.25f;
static constexpr float REST_FADE_RATE = 3;
static constexpr float GLINT_ALPHA = 0.8f;
static constexpr float FLICKER_RATE = 5;
// The spark streak's tail lies 0.04 px behind per px/s of speed, 1 to 6 px.
static constexpr float STREAK_PER_SPEED = 0.04f;
static constexpr float STREAK_MIN = 1;
static constexpr float STREAK_MAX = 6;
// A streak is at most 7 pixels long; the guard only bounds the walk.
static constexpr int32_t STREAK_STEP_GUARD = 600;

enum ParticleShape : uint8_t { SHAPE_DOT = 0, SHAPE_SPARKLE = 1, SHAPE_CROSS = 2, SHAPE_FLICKER = 3 };

// The quads of one draw call go through here, so the count the call returns is the count pushed.
struct QuadSink {
    QuadBatch &batch;
    RenderingServer *rs;
    const RID &ci;
    int32_t quads = 0;

    void push(float p_x, float p_y, float p_w, float p_h, const Color &p_col) {
        batch.push_rect(rs, ci, Rect2(p_x, p_y, p_w, p_h), p_col);
        quads++;
    }
};

static Color color_at(const Particle &p_p, float p_t) {
    const int32_t n = p_p.ramp_count;
    if (n > 0) return p_p.ramp[std::clamp(sat_i32(float(n) * p_t), 0, n - 1)];
    // Steps through c0, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1 and c1 as t passes 0.25, 0.5 and 0.75. Before its
    // aging starts (t < 0, from life_add) a particle keeps c0 rather than stepping away from c1.
    const float k = std::clamp(std::floor(4 * p_t) / 3, 0.0f, 1.0f);
    const Color &c0 = p_p.c0, &c1 = p_p.c1;
    return Color(c0.r + (c1.r - c0.r) * k, c0.g + (c1.g - c0.g) * k, c0.b + (c1.b - c0.b) * k,
                 c0.a + (c1.a - c0.a) * k);
}

static float unit_clamp(float p_v) {
    return std::clamp(p_v, 0.0f, 1.0f);
}

// 1 while visible in full, towards 0 as the particle fades.
static float visibility(const Particle &p_p) {
    const float fade_span = FADE_PART * p_p.max_life;
    const float fade = p_p.life > fade_span ? 1 : unit_clamp(p_p.life / fade_span);
    const float rest = p_p.resting ? unit_clamp(REST_FADE_RATE * p_p.life) : 1;
    return std::min(fade, rest);
}

// Whole-particle dither: visibility a keeps the particle on the pixel phases whose bayer4 threshold it
// reaches. A visibility that is not above 0 (NaN included) never draws.
static bool shows(float p_a, int64_t p_ix, int64_t p_iy) {
    if (!(p_a > 0)) return false;
    return p_a >= 1 || p_a >= (float(bayer4[(p_iy & 3) * 4 + (p_ix & 3)]) + 0.5f) / 16;
}

// The streak from the tail behind the particle to its pixel, walked with Bresenham's integer steps in 64
// bits and merged into runs along the major axis, one quad per run.
static void draw_streak(QuadSink &r_sink, const Particle &p_p, float p_x, float p_y, int64_t p_hx,
                        int64_t p_hy, const Color &p_col) {
    float sp = std::sqrt(p_p.vel.x * p_p.vel.x + p_p.vel.y * p_p.vel.y);
    float length = STREAK_PER_SPEED * sp;
    if (length < STREAK_MIN) {
        length = STREAK_MIN;
        if (sp < 1) sp = 1;
    }
    if (length > STREAK_MAX) length = STREAK_MAX;
    const float tail_x = p_x - p_p.vel.x / sp * length;
    const float tail_y = p_y - p_p.vel.y / sp * length;
    // A tail that is not finite would saturate to a streak from the far corner of the canvas.
    if (!std::isfinite(tail_x) || !std::isfinite(tail_y)) return;
    int64_t x = sat_floor_i64(tail_x), y = sat_floor_i64(tail_y);
    // Tail and head lie at most a few pixels apart, so these differences cannot overflow.
    const int64_t dx = std::llabs(p_hx - x), dy = std::llabs(p_hy - y);
    const int64_t sx = x < p_hx ? 1 : -1, sy = y < p_hy ? 1 : -1;
    const bool along_x = dx >= dy;
    int64_t err = dx - dy;
    int64_t run_line = 0, run_from = 0, run_length = 0;
    auto push_run = [&]() {
        if (run_length == 0) return;
        if (along_x) {
            r_sink.push(float(run_from), float(run_line), float(run_length), 1, p_col);
        } else {
            r_sink.push(float(run_line), float(run_from), 1, float(run_length), p_col);
        }
        run_length = 0;
    };
    for (int32_t step = 0; step < STREAK_STEP_GUARD; step++) {
        const int64_t line = along_x ? y : x;
        const int64_t along = along_x ? x : y;
        if (run_length > 0 && line != run_line) push_run();
        if (run_length == 0) {
            run_line = line;
            run_from = along;
        } else {
            run_from = std::min(run_from, along);
        }
        run_length++;
        if (x == p_hx && y == p_hy) break;
        const int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    push_run();
}

static void draw_shape(QuadSink &r_sink, const Particle &p_p, float p_x, float p_y, float p_s, float p_clock,
                       const Color &p_col) {
    const float r = p_s > 1 ? p_s : 1;
    switch (p_p.shape) {
    case SHAPE_SPARKLE:
        r_sink.push(p_x - 1, p_y, 1, 1, p_col);
        r_sink.push(p_x + 1, p_y, 1, 1, p_col);
        r_sink.push(p_x, p_y - 1, 1, 1, p_col);
        r_sink.push(p_x, p_y + 1, 1, 1, p_col);
        if (r >= 2) r_sink.push(p_x - 1, p_y - 1, 1, 1, Color(1, 1, 1, GLINT_ALPHA * p_col.a));
        return;
    case SHAPE_CROSS: {
        const float m = 2 * r + 1;
        r_sink.push(p_x - r, p_y, m, 1, p_col);
        r_sink.push(p_x, p_y - r, 1, m, p_col);
        return;
    }
    case SHAPE_FLICKER: {
        const float d = std::sin(p_clock * FLICKER_RATE + p_p.phase) > 0 ? 1 : -1;
        r_sink.push(p_x, p_y, 1, 1, p_col);
        r_sink.push(p_x + d, p_y - 1, 1, 1, p_col);
        if (r >= 2) r_sink.push(p_x + 2 * d, p_y - 2, 1, 1, p_col);
        return;
    }
    default:
        if (p_s <= 1) {
            r_sink.push(p_x - 0.5f, p_y - 0.5f, 1, 1, p_col);
        } else if (p_s < 3) {
            r_sink.push(p_x - p_s / 2, p_y - p_s / 2, p_s, p_s, p_col);
        } else if (p_s >= 3) {
            // A size that is not a number draws nothing.
            r_sink.quads +=
                push_pixel_disc(r_sink.batch, r_sink.rs, r_sink.ci, p_x, p_y, sat_i32(p_s), p_col);
        }
        return;
    }
}

int32_t ParticleCore::draw(const RID &p_ci, bool p_add, float p_clock) const {
    ProfZoneScope zone(PROF_ZONE_PART_DRAW);
    QuadSink sink{batch, RenderingServer::get_singleton(), p_ci};
    for (const Particle &p : particles) {
        if (p.add != p_add) continue;
        const float t = 1 - p.life / p.max_life;
        const float x = round_half_away(p.pos.x), y = round_half_away(p.pos.y);
        const int64_t ix = sat_i64(x), iy = sat_i64(y);
        if (!shows(visibility(p), ix, iy)) continue;
        const Color col = color_at(p, t);
        if (p.spark) {
            draw_streak(sink, p, x, y, ix, iy, col);
            continue;
        }
        // A particle shrinks to half its size over its life.
        draw_shape(sink, p, x, y, round_half_away((1 - 0.5f * t) * p.size), p_clock, col);
    }
    batch.flush(sink.rs);
    return sink.quads;
}

} // namespace oskel
