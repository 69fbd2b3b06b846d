// FxItems' four painter layers. Every item is drawn from its record alone: t = age / life drives its shape,
// size and fade, so an item looks the same whenever it is drawn at the same age. The items go through the
// FxDraw routines one call each; the motes' pixel squares go into the object's own QuadBatch, flushed once
// at the end of the top layer. A zero life makes t infinite or NaN: the formulas then draw or skip as the
// arithmetic falls, and only the integer conversions saturate.

#include "effects/fx_items.hpp"

#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "effects/pixel_disc.hpp"
#include "frame/prof_zones.hpp"

#include <godot_cpp/classes/rendering_server.hpp>

#include <algorithm>
#include <cmath>

using namespace godot;

namespace oskel {

namespace {

// draw_top's skip bit of the motes; bits 0 to 4 are the item kinds.
constexpr int64_t SKIP_MOTES = 128;
// A top glow wider than this is dimmed in proportion, so big flashes do not wash out the scene.
constexpr double TOP_GLOW_FULL_R = 14;
// Motes slower than this draw no trail.
constexpr float TRAIL_MIN_SPEED = 5;
// Motes fade out by dithering over the last 30% of their life.
constexpr double MOTE_FADE_FROM = 0.7;

// Ease-out 1 - (1 - s)^p over 0..1, flat outside.
double ease_out(double p_s, double p_power) {
    if (p_s < 0) return 0;
    if (p_s > 1) return 1;
    const double rest = 1 - p_s;
    return p_power == 2 ? 1 - rest * rest : 1 - std::pow(rest, p_power);
}

double e2(double p_s) {
    return ease_out(p_s, 2);
}

Color lightened(const Color &p_c, double p_alpha) {
    return Color(p_c.r + (1 - p_c.r) * 0.5f, p_c.g + (1 - p_c.g) * 0.5f, p_c.b + (1 - p_c.b) * 0.5f,
                 float(p_alpha));
}

Vector2 rounded(const Vector2 &p_v) {
    return Vector2(round_half_away(p_v.x), round_half_away(p_v.y));
}

void paint_decal(FxDraw &p_fx, Object *p_ci, const String &p_mark, const FxItem &p_item) {
    const double t = p_item.age / p_item.life;
    const double r = p_item.params[0], sq = p_item.params[1];
    const double a = (1 - t * t) * std::min(p_item.age * 10, 1.0) * p_item.col.a;
    p_fx.mark(p_ci, p_mark, p_item.pos, r, r * sq, with_alpha(p_item.col, a), lightened(p_item.col, 0.6 * a),
              sat_i32(p_item.pos.x));
}

void paint_puff(FxDraw &p_fx, Object *p_ci, const FxItem &p_item) {
    const double t = p_item.age / p_item.life;
    const double r = p_item.params[0], grow = p_item.params[1];
    const double radius = r * (1 + (grow - 1) * e2(t)) * 0.8;
    // Not clamped to 1: the sprite's own alpha keeps the puff soft.
    const double alpha = p_item.col.a * std::min(p_item.age * 8, 1.0) * 1.2;
    const bool flip = (sat_i32(p_item.pos.x) & 1) == 0;
    p_fx.billow(p_ci, p_item.pos, radius, with_alpha(p_item.col, alpha), t, flip);
}

void paint_glow(FxDraw &p_fx, Object *p_ci, const FxItem &p_item, double p_time) {
    const double t = p_item.age / p_item.life;
    const double r = p_item.params[0], sq = p_item.params[1], grow = p_item.params[2];
    const double fade_in = p_item.params[3];
    const double radius = r * (1 + (grow - 1) * e2(t));
    const double fi = fade_in > 0 ? std::min(p_item.age / fade_in, 1.0) : 1;
    double a = (1 - t * t) * fi;
    if (!p_item.ground && radius > TOP_GLOW_FULL_R) a *= TOP_GLOW_FULL_R / radius;
    const double alpha = std::min(p_item.col.a * a * 1.3, 1.0);
    p_fx.glow(p_ci, p_item.pos, 0.7 * radius, 0.7 * radius * sq, with_alpha(p_item.col, alpha),
              p_item.age + p_time);
}

// A swing: a sweep of smears from its tail to its head, which grows from a0 towards a1, with a star at the
// head while the swing is young.
void paint_arc(FxDraw &p_fx, Object *p_ci, const FxItem &p_item) {
    const double *p = p_item.params;
    const double a0 = p[0], a1 = p[1], r = p[2], width = p[3], sq = p[4], sweep = p[5], lift = p[6];
    const double trail = p[7];
    const double e = sweep > 0 ? ease_out(p_item.age / sweep, 2.5) : 1;
    const double head = a0 + e * (a1 - a0);
    double q = (p_item.age - sweep) / std::max(p_item.life - sweep, 0.01);
    double g, k;
    if (q < 0) {
        q = 0, g = 1, k = 1;
    } else if (q > 1) {
        q = 1, g = 1.08, k = 0.15;
    } else {
        g = 1 + 0.08 * q, k = 1 - 0.85 * q;
    }
    const double tail = head - trail * (a1 - a0) * k * (sweep > 0 ? e : 1);
    const Vector2 c = p_item.pos - Vector2(0, float(lift));
    const double radius = g * r;
    p_fx.sweep(p_ci, c, radius, sq, tail, head, width, p_item.col, q, p_item.core);
    if (q < 0.4) {
        const Vector2 at = c + Vector2(float(std::cos(head) * radius), float(std::sin(head) * radius * sq));
        p_fx.star(p_ci, at, 0.9 * width, p_item.core, sat_floor_i32(q / 0.14), true, Vector2());
    }
}

// An expanding ring; a wide one has an inner echo a quarter of its life ahead.
void paint_ring(FxDraw &p_fx, Object *p_ci, const FxItem &p_item) {
    const double *p = p_item.params;
    const double r0 = p[0], r1 = p[1], width = p[2], sq = p[3], lift = p[4], ease = p[5];
    const double t = p_item.age / p_item.life;
    const double base = t < 0 ? 1 : t > 1 ? 0 : 1 - t;
    const double radius = r0 + (r1 - r0) * (1 - std::pow(base, ease));
    const double fi = std::min(p_item.age * 30, 1.0);
    const Vector2 c = p_item.pos - Vector2(0, float(lift));
    const Color &col = p_item.col, &core = p_item.core;
    p_fx.ring(p_ci, c, radius, sq, with_alpha(col, col.a * fi), t, with_alpha(core, core.a * fi));
    if (width >= 6 && radius > 10) {
        p_fx.ring(p_ci, c, 0.84 * radius, sq, with_alpha(col, col.a * fi * 0.6), std::min(t + 0.25, 1.0),
                  with_alpha(core, core.a * fi * 0.5));
    }
}

// A standing pillar whose width flickers every 1/30 of its age.
void paint_beam(FxDraw &p_fx, Object *p_ci, const FxItem &p_item, double p_time) {
    const double h = p_item.params[0], width = p_item.params[1], fade_in = p_item.params[2];
    const double t = p_item.age / p_item.life;
    const double fi = std::min(p_item.age / std::max(fade_in, 0.01), 1.0);
    const double a = (1 - std::pow(t, 1.6)) * fi;
    const bool odd = (sat_i64(p_item.age * 30) & 1) != 0;
    const double w = odd ? width : 1.15 * width;
    const double half = std::max((1 - 0.5 * t) * w * 0.9, 1.0);
    const Color &col = p_item.col, &core = p_item.core;
    p_fx.pillar(p_ci, p_item.pos, h, half, with_alpha(col, col.a * a), p_time, with_alpha(core, core.a * a),
                true);
}

// A line that grows from a to b, then shrinks from its tail; its head smears while it is young.
void paint_streak(FxDraw &p_fx, Object *p_ci, const FxItem &p_item) {
    const double width = p_item.params[0], grow = p_item.params[1];
    const Vector2 a = p_item.pos, b = p_item.end;
    const Vector2 head = grow <= 0 ? b : a + (b - a) * float(e2(p_item.age / grow));
    double q = (p_item.age - grow) / std::max(p_item.life - grow, 0.01);
    double fade;
    if (q < 0) {
        q = 0, fade = 1;
    } else if (q > 1) {
        q = 1, fade = 0.4;
    } else {
        fade = 1 - 0.6 * q;
    }
    const Vector2 tail = a + (head - a) * float(q);
    const Color &col = p_item.col;
    p_fx.tracer(p_ci, tail, head, with_alpha(col, col.a * fade), 1.4 * width);
    const Vector2 d = head - tail;
    if (q < 0.5 && d.length() > 4) {
        p_fx.smear(p_ci, head, std::atan2(double(d.y), double(d.x)), 3 * width, col, 2 * q, p_item.core, 1);
    }
}

} // namespace

bool FxItems::in_view(const Vector2 &p_pos, double p_r) const {
    if (!view_on) return true;
    const float h = float(1.5 * p_r + 16);
    const float x0 = view.position.x - h, y0 = view.position.y - h;
    return x0 <= p_pos.x && p_pos.x < x0 + (view.size.x + 2 * h) && y0 <= p_pos.y &&
           p_pos.y < y0 + (view.size.y + 2 * h);
}

void FxItems::draw_lit(Object *p_ci, int64_t p_lo, int64_t p_hi) {
    ProfZoneScope zone(PROF_ZONE_FXI_DRAW);
    if (fx == nullptr) return;
    for (const FxItem &item : items) {
        if (item.kind != FXI_DECAL || item.seq < p_lo || item.seq >= p_hi) continue;
        if (!in_view(item.pos, item.params[0])) continue;
        paint_decal(*fx, p_ci, decal_mark, item);
    }
}

void FxItems::draw_ground(Object *p_ci, double p_time) {
    ProfZoneScope zone(PROF_ZONE_FXI_DRAW);
    if (fx == nullptr) return;
    for (const FxItem &item : items) {
        if (item.kind != FXI_GLOW || !item.ground) continue;
        if (!in_view(item.pos, item.params[0])) continue;
        paint_glow(*fx, p_ci, item, p_time);
    }
}

void FxItems::draw_top(Object *p_ci, double p_time, int64_t p_skip) {
    ProfZoneScope zone(PROF_ZONE_FXI_DRAW);
    if (fx == nullptr) return;
    for (const FxItem &item : items) {
        if ((p_skip >> item.kind) & 1) continue;
        switch (item.kind) {
        case FXI_ARC:
            paint_arc(*fx, p_ci, item);
            break;
        case FXI_RING:
            paint_ring(*fx, p_ci, item);
            break;
        case FXI_GLOW:
            if (!item.ground) paint_glow(*fx, p_ci, item, p_time);
            break;
        case FXI_BEAM:
            paint_beam(*fx, p_ci, item, p_time);
            break;
        case FXI_STREAK:
            paint_streak(*fx, p_ci, item);
            break;
        default:
            break;
        }
    }
    if (!(p_skip & SKIP_MOTES)) paint_motes(p_ci);
}

void FxItems::draw_smoke(Object *p_ci, int64_t p_lo, int64_t p_hi) {
    ProfZoneScope zone(PROF_ZONE_FXI_DRAW);
    if (fx == nullptr) return;
    for (const FxItem &item : items) {
        if (item.kind != FXI_PUFF || item.seq < p_lo || item.seq >= p_hi) continue;
        paint_puff(*fx, p_ci, item);
    }
}

// Each mote: its trail through FxDraw as it comes, then its dot, square or shaded disc into the batch. The
// colour steps from c0 to c1 at a third and two thirds of its life; over the last 30% ever more of the 16
// dither phases drop the dot, so the motes thin out without translucency.
void FxItems::paint_motes(Object *p_ci) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const RID target = FxDraw::canvas_target(p_ci);
    for (size_t i = size_t(mote_head); i < motes.size(); i++) {
        const Mote &m = motes[i];
        const double u = 1 - m.life_left / m.life;
        const float s = float(std::floor(3 * u) / 3);
        const Color col = m.c0 + (m.c1 - m.c0) * s;
        const Vector2 p = rounded(m.pos);
        if (m.stretch > 0 && m.vel.length() > TRAIL_MIN_SPEED) {
            fx->px_line(p_ci, rounded(m.pos - m.vel * float(m.stretch)), p, with_alpha(col, 0.7 * col.a), 1);
        }
        const int32_t size = sat_round_i32(1.2 * m.size * (1 - 0.4 * u));
        if (u > MOTE_FADE_FROM) {
            const int64_t x = sat_i64(p.x), y = sat_i64(p.y);
            if ((bayer4[(y & 3) * 4 + (x & 3)] + 0.5) / 16 > (1 - u) / (1 - MOTE_FADE_FROM)) continue;
        }
        if (size <= 1) {
            batch.push_rect(rs, target, Rect2(p.x - 0.5f, p.y - 0.5f, 1, 1), col);
        } else if (size == 2) {
            batch.push_rect(rs, target, Rect2(p.x - 1, p.y - 1, 2, 2), col);
        } else {
            push_pixel_disc(batch, rs, target, p.x, p.y, size, col);
        }
    }
    batch.flush(rs);
}

} // namespace oskel
