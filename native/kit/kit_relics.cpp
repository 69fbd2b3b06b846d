// Relic ground items: the short-lived rings, sparkles, zaps, hops, glyphs, puddles, shards, columns,
// slides and streaks that the hero's relics leave in the world, each a script object read by property.
// Animation comes from the item's progress p = t / dur, the clock and relic_hash of the item's seed.
// The hero signs (relic_signs) are not painted in this version: that method draws nothing.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace oskel {

using namespace godot;

namespace {

constexpr double TAU = 6.283185307179586;
// Puddle radii are in pixels and the pixels grow with their square: 256 keeps one puddle to 262 144
// rects at most.
constexpr int32_t MAX_PUDDLE_RADIUS = 256;
// The slide's second frames kept by glyph name; past this many names the cache starts again.
constexpr size_t SECOND_FRAME_NAMES = 256;

struct RelicItemNames {
    StringName layer = StringName("layer"), t = StringName("t"), dur = StringName("dur"),
               theme = StringName("theme"), k = StringName("k"), pos = StringName("pos"),
               p2 = StringName("p2"), f = StringName("f"), sz = StringName("sz"), n = StringName("n"),
               seed = StringName("seed"), s = StringName("s");
    String ring = String("ring"), star = String("star"), zap = String("zap"), hop = String("hop"),
           glyph = String("glyph"), mark = String("mark"), puddle = String("puddle"), shard = String("shard"),
           column = String("column"), slide = String("slide"), streaks = String("streaks");
    String chip = String("chip"), second_suffix = String("2");
    // s + "2" per glyph name, made once per name and freed with the names.
    mutable std::unordered_map<String, String, StringHash> second_frames;
};

const RelicItemNames &names() {
    return engine_names<RelicItemNames>();
}

// The glyph's second animation frame, s + "2".
const String &second_frame(const String &p_glyph) {
    auto &cache = names().second_frames;
    auto found = cache.find(p_glyph);
    if (found != cache.end()) return found->second;
    if (cache.size() >= SECOND_FRAME_NAMES) cache.clear();
    return cache.emplace(p_glyph, p_glyph + names().second_suffix).first->second;
}

// One item's properties, each read once.
struct RelicItem {
    double t, dur, f, sz;
    String theme, k, s;
    Vector2 pos, p2;
    int64_t n, seed;

    explicit RelicItem(const Object *p_item) {
        const RelicItemNames &nm = names();
        t = kit_prop(p_item, nm.t);
        dur = kit_prop(p_item, nm.dur);
        theme = kit_prop(p_item, nm.theme);
        k = kit_prop(p_item, nm.k);
        pos = kit_prop(p_item, nm.pos);
        p2 = kit_prop(p_item, nm.p2);
        f = kit_prop(p_item, nm.f);
        sz = kit_prop(p_item, nm.sz);
        n = kit_i64(kit_prop(p_item, nm.n));
        seed = kit_i32(kit_prop(p_item, nm.seed));
        s = kit_prop(p_item, nm.s);
    }
};

// Sums of script integers as hash arguments, formed in 64 bits without overflow.
int64_t hash_arg(int64_t p_a, int64_t p_b) {
    return sat_add_i64(p_a, p_b);
}

Vector2 side_of(const Vector2 &p_d) {
    return Vector2(-p_d.y, p_d.x).normalized();
}

} // namespace

bool relic_second_frames_hold() {
    const RelicItemNames *made = EngineNames<RelicItemNames>::made();
    if (made == nullptr) return true;
    if (made->second_frames.size() > SECOND_FRAME_NAMES) return false;
    for (const auto &entry : made->second_frames) {
        if (entry.second != entry.first + made->second_suffix) return false;
    }
    return true;
}

void KitDraw::relic_items(Object *p_ci, const Array &p_items, bool p_ground, double p_clk, bool p_crowded) {
    if (fx == nullptr) return;
    for (int64_t i = 0; i < p_items.size(); i++) {
        Object *item = kit_at(p_items, i).get_validated_object();
        if (item == nullptr) continue;
        const bool ground_item = kit_i64(kit_prop(item, names().layer)) == 0;
        if (ground_item != p_ground) continue;
        paint_relic_item(p_ci, item, p_crowded, p_clk);
        // A script callback (the baked glyphs) may have dropped the painter.
        if (fx == nullptr) return;
    }
}

void KitDraw::relic_signs(Object *, const Dictionary &, const Vector2 &, double, double) {}

void KitDraw::paint_relic_item(Object *p_ci, Object *p_item, bool p_crowded, double p_clk) {
    const RelicItem it(p_item);
    if (!kit_finite(it.pos) || !kit_finite(it.p2) || !kit_finite(p_clk)) return;
    const RelicItemNames &nm = names();
    const DrawRoute out = kit_route(p_ci);
    // A copy: a glyph's baked callable may replace the palettes.
    const RelicPalette palette = relic_palette(it.theme);
    const Color *c = palette.colors;
    const double p = clamp01(it.t / it.dur);
    const Vector2 pos = it.pos, p2 = it.p2;

    if (it.k == nm.ring) {
        const double radius = it.f + (it.sz - it.f) * ease_out_pow(p, 3);
        if (kit_finite(radius)) fx->ring(p_ci, pos, radius, it.n == 1 ? 0.6 : 1.0, c[2], p, c[3]);
    } else if (it.k == nm.star) {
        const double size = it.sz * (0.35 + 0.65 * ease_out(p));
        if (kit_finite(size))
            fx->star(p_ci, pos, size, c[2], std::min(sat_i32(3 * p), 2), it.n > 4, Vector2());
    } else if (it.k == nm.zap) {
        const Vector2 d = p2 - pos;
        const int32_t count = std::max(2, kit_count(double(d.length()) / 6));
        const Vector2 v = side_of(d);
        const int64_t tick = sat_i64(20 * p_clk);
        line_pts.resize(count + 1);
        Vector2 *pts = line_pts.ptrw();
        pts[0] = pos;
        for (int32_t i = 1; i < count; i++) {
            Vector2 at = pos + d * float(double(i) / count);
            if (it.f > 0) {
                const double jitter =
                    (relic_hash(hash_arg(hash_arg(7 * int64_t(i), it.seed), tick)) - 0.5) * 2 * it.f;
                at = kit_offset(at, double(v.x) * jitter, double(v.y) * jitter);
            }
            pts[i] = at;
        }
        pts[count] = p2;
        fx->bolt(p_ci, line_pts, c[2], 1.0, 1 - 0.5 * p);
        if (p < 0.6) fx->star(p_ci, p2, 4, c[3], sat_i32(5 * p), false, Vector2());
    } else if (it.k == nm.hop) {
        if (!kit_finite(it.f)) return;
        const auto arc = [&](double p_tau) {
            return Vector2(float(pos.x + (p2.x - pos.x) * p_tau),
                           float(pos.y + (p2.y - pos.y) * p_tau - 4 * it.f * p_tau * (1 - p_tau)));
        };
        const Vector2 head = arc(p);
        fx->tracer(p_ci, p <= 0.22 ? pos : arc(p - 0.22), head, c[2], 2);
        fx->glow(p_ci, head, 2, 2, c[2], p_clk);
        if (p > 0.22 && p > 0.9) fx->star(p_ci, p2, 4, c[3], sat_i32((p - 0.9) * 30) % 3, false, Vector2());
    } else if (it.k == nm.glyph) {
        const Vector2 at = kit_offset(pos, 0, -it.f * ease_out(p));
        paint_glyph(out, it.s, palette, it.n == 1, at, glyph_scale(glyphs, it.s, it.sz),
                    p < 0.6 ? 1.0 : 1 - (p - 0.6) / 0.4);
    } else if (it.k == nm.mark) {
        paint_glyph(out, it.s, palette, false, pos, glyph_scale(glyphs, it.s, it.sz),
                    p < 0.8 ? 1.0 : 1 - (p - 0.8) / 0.2);
    } else if (it.k == nm.puddle) {
        const int32_t radius = std::min(sat_ceil_i32(it.sz), MAX_PUDDLE_RADIUS);
        const float x0 = round_half_away(pos.x), y0 = round_half_away(pos.y);
        const bool fading = p >= 0.75;
        const double coverage = 1 - 4 * (p - 0.75);
        const auto kept = [&](double p_x, double p_y) {
            return !fading || relic_dither_keeps(coverage, sat_i64(p_x), sat_i64(p_y));
        };
        for (int32_t i = -radius; i <= radius; i++) {
            for (int32_t j = -radius; j <= radius; j++) {
                const double e = std::hypot(double(j), 1.7 * i);
                const double limit =
                    (0.82 + 0.28 * relic_hash(it.seed + 13 * (int64_t(j) + 40) + 29 * (int64_t(i) + 40))) *
                    it.sz;
                if (e > limit) continue;
                Color col = c[0];
                if (e < 0.55 * limit && relic_hash(it.seed + 5 * int64_t(j) + 17 * int64_t(i)) > 0.55) {
                    col = c[1];
                } else if (e > 0.8 * limit) {
                    col = relic_hash(it.seed + 7 * int64_t(j) + 3 * int64_t(i)) > 0.35 ? c[2] : c[1];
                }
                const double x = double(x0) + j, y = double(y0) + i;
                if (kept(x, y)) relic_rect(out, Rect2(float(x), float(y), 1, 1), col);
            }
        }
        const int64_t m0 = hash_arg(sat_i64(double(it.seed) + 5 * p_clk), it.seed);
        for (int64_t k = 0; k < 3; k++) {
            const double a = relic_hash(hash_arg(m0, 31 * k)) * TAU;
            const double r = relic_hash(hash_arg(m0, 17 * k)) * 0.6 * it.sz;
            const Vector2 at = kit_offset(pos, r * std::cos(a), r * 0.6 * std::sin(a)).round();
            if (kit_finite(at) && kept(at.x, at.y)) pixel_rect(out, at, c[2]);
        }
    } else if (it.k == nm.shard) {
        if (p > 0.6 && !relic_dither_keeps(1 - (p - 0.6) / 0.4, sat_i64(pos.x), sat_i64(pos.y))) return;
        const Color col = p < 0.75 ? c[it.seed <= 0 ? 1 : std::min<int64_t>(it.seed, 3)] : c[1];
        const int32_t frame = int32_t(sat_add_i64(sat_i64(12 * p), it.seed) % 4);
        const float scale = float(std::clamp(0.5 * double(it.n), 0.7, 2.0));
        fx->draw(p_ci, nm.chip, frame, pos, col, NO_HOT, 0, Vector2(scale, scale));
    } else if (it.k == nm.column) {
        const double height = p < 0.35 ? it.sz * std::min(0.2 + 6 * p, 1.0) : it.sz;
        const double half = 1 + 0.6 * std::max((1 - 0.7 * p) * it.f, 1.0);
        if (kit_finite(height) && kit_finite(half))
            fx->pillar(p_ci, pos, height, half, kit_color(c[2], 1 - p * p), p_clk, c[3], true);
    } else if (it.k == nm.slide) {
        const bool mirrored = pos.x > p2.x;
        const bool has_second = glyphs.has(second_frame(it.s));
        if (it.f == 1.0) {
            const bool second = has_second && (sat_i64(12 * p_clk) & 1);
            paint_glyph(out, second ? second_frame(it.s) : it.s, palette, mirrored, pos,
                        it.sz > 1 ? it.sz : 1.0, 1.0);
            return;
        }
        const int32_t last = std::max(0, kit_count(double(p_crowded ? std::min<int64_t>(it.n, 1) : it.n)));
        const double fade = 1 - std::max(0.0, (p - 0.85) / 0.15);
        for (int32_t k = last; k >= 0; k--) {
            const double tau = clamp01(p - 0.06 * k);
            const Vector2 at = kit_offset(pos, double(p2.x - pos.x) * tau, double(p2.y - pos.y) * tau);
            const bool second = has_second && (sat_i64(14 * p_clk + k) & 1);
            paint_glyph(out, second ? second_frame(it.s) : it.s, palette, mirrored, at, std::max(it.sz, 1.0),
                        fade * (k == 0 ? 1.0 : 0.55 / k));
        }
    } else if (it.k == nm.streaks) {
        const Vector2 d = p2 - pos;
        const Vector2 v = side_of(d);
        const int32_t count = kit_count(double(it.n));
        for (int32_t i = 0; i < count; i++) {
            const double offset = 3 * (i - (count - 1) / 2.0);
            const double tau = clamp01(1.3 * p - 0.08 * i);
            const double sigma = std::max(0.0, tau - 0.35);
            const Vector2 base = kit_offset(pos, double(v.x) * offset, double(v.y) * offset);
            fx->tracer(p_ci, kit_offset(base, double(d.x) * sigma, double(d.y) * sigma),
                       kit_offset(base, double(d.x) * tau, double(d.y) * tau),
                       kit_color(c[i % 2 ? 1 : 2], 1 - p), 1);
        }
    }
}

} // namespace oskel
