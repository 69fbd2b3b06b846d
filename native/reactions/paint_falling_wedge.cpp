/*
 * Draws a wedge that falls onto the anchor and bursts there, one layer per call, from elapsed time
 * and the effect record. paint_kind_41 packs the frame's numbers into a Wedge, and the layer
 * together with the test of elapsed against rec.delay picks the painters. Before the impact these
 * are a shadow with a closing ring and the wedge itself; afterwards a crater with cracks and shock
 * rings, then debris, puffs and a strike mark. Nothing is kept here between frames: scatter comes
 * from hashes of the record's seed, so each piece holds its course from frame to frame.
 */
#include "reactions/painters_40_52.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double SQUASH = 0.62;
// The wedge starts FALL_HEIGHT px above the anchor and is WEDGE_ROWS rows tall.
constexpr double FALL_HEIGHT = 150;
constexpr int32_t WEDGE_ROWS = 40, STREAKS = 5;
constexpr int32_t CRACKS = 11, CRACK_POINTS = 6, DEBRIS = 18, PUFFS = 12;
// Crack point j of a branch jitters by salt channel CRACK_CHANNEL + j; the branch angle is channel 0.
constexpr int32_t CRACK_CHANNEL = 9;
// Debris angle and speed use separate channels so that one does not follow from the other. Crack
// points take channels 10 to 15, clear of these three; a new random value needs a channel of its
// own.
constexpr uint32_t BRANCH_SALT = effect_salt(0), DEBRIS_ANGLE_SALT = effect_salt(2),
                   DEBRIS_SPEED_SALT = effect_salt(3);
// After the impact: the crater holds until CRATER_HOLD s and then fades out with the life; the shock
// rings last OUTER_SHOCK and INNER_SHOCK s, the debris and puffs one second, the flash FLASH_TIME s.
constexpr double CRATER_HOLD = 0.4, OUTER_SHOCK = 0.6, INNER_SHOCK = 0.4, DEBRIS_TIME = 1, FLASH_TIME = 0.5;

// Filled by position in paint_kind_41, so a field added or moved here must be matched there. The
// references point into the caller's context, so a Wedge must not outlive the paint call.
struct Wedge {
    const EffectDrawContext &ctx;
    const EffectSurface &s;
    const EffectPalette &pal;
    Vector2 a;   // the anchor
    double r;    // R
    double q;    // fall progress, before the impact
    double u;    // time since the impact
    double grow; // 0 at the impact, 1 from 0.3 s after it
};

// floor(anchor + the offset rounded to float), per axis.
Vector2 floored_at(const Vector2 &p_a, double p_dx, double p_dy) {
    return Vector2(std::floor(p_a.x + float(p_dx)), std::floor(p_a.y + float(p_dy)));
}

// Shadow and ring close in on each other as q rises: with R = 100 and q = 0.5 the shadow radius is
// 30 and the ring radius 68, and at the impact they stand near 60 and 56.
void draw_falling_ground(const Wedge &p_w) {
    const double shadow = 0.6 * p_w.r * p_w.q;
    fill_ellipse(p_w.s, entry_colour(p_w.pal, 0, clamp_unit(0.55 * p_w.q)), p_w.a, shadow, SQUASH * shadow,
                 0.7);
    const double ring = 0.8 * p_w.r * (1 - 0.3 * p_w.q);
    draw_ellipse_ring(p_w.s, entry_colour(p_w.pal, 2, clamp_unit(p_w.q)), p_w.a, ring, SQUASH * ring, 1, 0.7);
}

// Branches are evenly spaced with a small offset each. Every point jitters around the branch angle
// rather than the previous point, so errors do not add up and a branch keeps its heading.
void draw_cracks(const Wedge &p_w, const Color &p_odd, const Color &p_even) {
    const uint32_t seed = p_w.ctx.record->seed;
    const double start = 0.15 * p_w.r;
    for (int32_t b = 0; b < CRACKS; ++b) {
        const double theta = b * EFFECT_TAU / CRACKS + 0.2 * (2 * effect_hash(seed, b, BRANCH_SALT) - 1);
        Vector2 from = floored_at(p_w.a, start * std::cos(theta), SQUASH * start * std::sin(theta));
        for (int32_t j = 1; j <= CRACK_POINTS; ++j) {
            const double phi = theta + 0.1 * (2 * effect_hash(seed, b, effect_salt(CRACK_CHANNEL + j)) - 1);
            // At full growth with R = 100 the points lie at 30, 45 and so on up to 105 px. The
            // last factor, 1.05, equals that of the outer shock ring in draw_crater, so crack tips
            // and ring spread together; change both or neither.
            const double r = (0.15 + 0.9 * j / CRACK_POINTS) * p_w.r * p_w.grow;
            const Vector2 to = floored_at(p_w.a, r * std::cos(phi), SQUASH * r * std::sin(phi));
            draw_pixel_line(p_w.s, j % 2 == 1 ? p_odd : p_even, from, to);
            from = to;
        }
    }
}

void draw_crater(const Wedge &p_w, double p_fade) {
    const double pit = 0.55 * p_w.r;
    fill_ellipse(p_w.s, entry_colour(p_w.pal, 0, std::max(0.0, 0.85 * p_fade)), p_w.a, pit, SQUASH * pit,
                 0.9);
    draw_arc_ring(p_w.s, entry_colour(p_w.pal, 1, std::max(0.0, 0.9 * p_fade)), p_w.a, pit, SQUASH * pit, 3,
                  0, EFFECT_TAU);
    const double crack_alpha = std::max(0.0, 0.9 * p_fade);
    draw_cracks(p_w, entry_colour(p_w.pal, 1, crack_alpha), entry_colour(p_w.pal, 2, crack_alpha));
    const double u = p_w.u;
    const double outer = 1.05 * p_w.r * p_w.grow;
    // The test on u keeps the smoothstep argument from passing 1; once the shock time is over the
    // ring is given alpha 0.
    const double outer_alpha = u <= OUTER_SHOCK ? std::max(0.0, 0.95 * (1 - smoothstep(u / OUTER_SHOCK))) : 0;
    draw_arc_ring(p_w.s, entry_colour(p_w.pal, 2, outer_alpha), p_w.a, outer, SQUASH * outer, 4, 0,
                  EFFECT_TAU);
    const double inner = 0.9 * p_w.r * p_w.grow;
    const double inner_alpha = u <= INNER_SHOCK ? std::max(0.0, 0.9 * (1 - smoothstep(u / INNER_SHOCK))) : 0;
    draw_arc_ring(p_w.s, entry_colour(p_w.pal, 3, inner_alpha), p_w.a, inner, SQUASH * inner, 1, 0,
                  EFFECT_TAU);
}

void draw_wedge(const Wedge &p_w) {
    // Squaring q makes the drop accelerate: halfway through the delay the wedge has fallen only a
    // quarter of the way and is still 112.5 px up.
    const double height = FALL_HEIGHT * (1 - p_w.q * p_w.q);
    // The 40 is WEDGE_ROWS as a float. It puts the lowest row just above the falling height, so
    // the tip, not the top, meets the anchor; the two numbers must change together.
    const float top = float(p_w.a.y - height) - 40.0f;
    for (int32_t j = 0; j < WEDGE_ROWS; ++j) {
        // Half the width shrinks from 17 px in the top row to 3.35 px in the last, which leaves a
        // blunt tip.
        const double half = 14 * (1 - double(j) / WEDGE_ROWS) + 3;
        const int32_t entry = j < 6 ? 3 : (j < 20 ? 2 : 1);
        fill_pixel_span(p_w.s, entry_colour(p_w.pal, entry, 0.95), p_w.a.x - half, p_w.a.x + half,
                        double(top) + j);
    }
    const Color streak = entry_colour(p_w.pal, 3, 0.5);
    // Streaks step right by 5 px and up by 12 px, from 9 px left of the centre to 11 px right of
    // it, trailing above the wedge.
    for (int32_t k = 1; k <= STREAKS; ++k)
        fill_pixel_block(p_w.s, streak, p_w.a.x - 14.0 + 5 * k, double(top) - 12 * k, 1, 9);
}

void draw_debris(const Wedge &p_w) {
    const uint32_t seed = p_w.ctx.record->seed;
    const double u = p_w.u;
    // The caller stops at DEBRIS_TIME, which keeps the smoothstep argument below 1. A longer
    // DEBRIS_TIME needs this fade stretched as well.
    const double alpha = u < 0.5 ? 1 : 1 - smoothstep(2 * (u - 0.5));
    for (int32_t k = 0; k < DEBRIS; ++k) {
        const bool big = k % 3 == 0;
        // Screen y grows downwards, so the negative angle throws debris up, and the 0.08 margin at
        // either end keeps it off the horizontal.
        const double angle = -EFFECT_PI * (0.08 + 0.84 * effect_hash(seed, k, DEBRIS_ANGLE_SALT));
        const double v = 50 + 110 * effect_hash(seed, k, DEBRIS_SPEED_SALT);
        const double x = p_w.a.x + 0.9 * v * std::cos(angle) * u;
        // The squared term is the pull of gravity. A piece thrown straight up at 100 px/s is back
        // at the anchor's height after 100 / 260, about 0.38 s, and then drops below it.
        const double y = p_w.a.y + v * std::sin(angle) * u + 260 * u * u;
        const int32_t side = big ? 3 : 2;
        fill_pixel_block(p_w.s, entry_colour(p_w.pal, big ? 1 : 2, alpha), x, y, side, side);
    }
}

void draw_puffs(const Wedge &p_w) {
    const double u = p_w.u;
    // Both eases start fast and then hold: the puffs reach their distance at 0.5 s and their full
    // half-width of 12 px at 0.6 s. At 0.3 s hw is already 4 + 8 * 0.75 = 10.
    const double out = u <= 0.5 ? 1 - (1 - 2 * u) * (1 - 2 * u) : 1;
    const double grow = 1 - u / 0.6;
    const double hw = u <= 0.6 ? 4 + 8 * (1 - grow * grow) : 12;
    const double alpha = u < 0.2 ? 0.5 : (u <= 1 ? 0.5 * (1 - smoothstep((u - 0.2) / 0.8)) : 0);
    const Color col = entry_colour(p_w.pal, 1, alpha);
    for (int32_t k = 0; k < PUFFS; ++k) {
        const double theta = k * EFFECT_TAU / PUFFS;
        const float cx = p_w.a.x + float(0.7 * p_w.r * out * std::cos(theta));
        const float cy = p_w.a.y + float(SQUASH * 0.7 * p_w.r * out * std::sin(theta)) - float(6 * u);
        fill_ellipse_half(p_w.s, col, Vector2(cx, cy), hw, 0.7 * hw);
    }
}

} // namespace

void paint_kind_41(const EffectDrawContext &p_ctx) {
    const ResEffect &rec = *p_ctx.record;
    const double e = p_ctx.elapsed;
    const double u = e - rec.delay;
    // The cap keeps the base of pow from going negative. At u = 0.15 rise is 0.5 and grow about
    // 0.81. During the fall grow is negative, but the falling painters do not read it.
    const double rise = 1 - std::min(u / 0.3, 1.0);
    const Wedge w{p_ctx, *p_ctx.surface,         *p_ctx.palette, p_ctx.anchor, rec.radius, e / rec.delay,
                  u,     1 - std::pow(rise, 2.4)};
    // With a delay of 0 the division for q gives no usable number, but falling is then false from
    // elapsed 0 on and q goes unread.
    const bool falling = e < rec.delay;
    switch (p_ctx.layer) {
    case EFFECT_LAYER_GROUND:
        if (falling) {
            draw_falling_ground(w);
        } else {
            // rec.life counts from the start of the effect and u from the impact, hence the
            // subtraction.
            draw_crater(w, 1 - smooth_ramp(u, CRATER_HOLD, rec.life - rec.delay));
        }
        break;
    case EFFECT_LAYER_TOP:
        if (falling) {
            draw_wedge(w);
            break;
        }
        if (u < DEBRIS_TIME) {
            draw_debris(w);
            draw_puffs(w);
        }
        // The falling case has already left the switch, so u is not negative here and fmod
        // restarts the mark's cycle every second.
        draw_strike_mark(p_ctx, 1, Vector2(p_ctx.anchor.x, p_ctx.anchor.y - 6), std::fmod(u, 1.0), 1.0);
        break;
    default:
        draw_flash_glow(p_ctx, p_ctx.anchor, u, FLASH_TIME, 0.9 * rec.radius);
        break;
    }
}

} // namespace oskel
