// Style set D's strike painters: their windows and forms, the two clocks of style 29, the charge of style
// 11, style 5's cracks against a reference drawn here, its column and skull, and style 6's beam and shadow.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"
#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class StyleSetDStrikes : public paintkit::StyleStrikeFixture {
protected:
    std::vector<Quad> in_colours(const std::vector<Quad> &p_quads, int p_first, int p_last) const {
        std::vector<Quad> out;
        for (const Quad &q : p_quads)
            if (colour(q) >= p_first && colour(q) <= p_last && q.visible()) out.push_back(q);
        return out;
    }
    float max_alpha(const std::vector<Quad> &p_quads, int p_colour) const {
        float a = 0;
        for (const Quad &q : p_quads)
            if (colour(q) == p_colour) a = std::max(a, q.a);
        return a;
    }
    bool all_empty(StylePainter p_paint, double p_s) {
        for (int32_t layer : {0, 1, 2, 5})
            if (!draw(p_paint, layer, p_s).empty()) return false;
        return true;
    }
};

TEST_F(StyleSetDStrikes, WindowsAndFormsOnEveryLayer) {
    // (painter, strike interval, seconds after the strike from which nothing shows)
    struct Window {
        StylePainter paint;
        double interval, end;
    };
    const Window windows[] = {{paint_style_17, 0.8, 1.1}, {paint_style_17, 0.3, 0.9},
                              {paint_style_23, 0.8, 1.4}, {paint_style_23, 0.3, 1.4},
                              {paint_style_29, 0.3, 1.2}, {paint_style_5, 0, 1.4},
                              {paint_style_11, 0, 1.0},   {paint_style_6, 0, 0.8}};
    for (const Window &w : windows) {
        SCOPED_TRACE(testing::Message() << "end " << w.end << " interval " << w.interval);
        setup.interval = w.interval;
        // Style 11 shows its charge before the strike.
        if (w.paint != paint_style_11) {
            EXPECT_TRUE(all_empty(w.paint, -0.01));
        }
        EXPECT_TRUE(all_empty(w.paint, w.end + 1e-9));
        EXPECT_FALSE(draw(w.paint, 0, w.end - 0.05).empty() && draw(w.paint, 1, w.end - 0.05).empty());
        EXPECT_FALSE(draw(w.paint, 1, 0.1).empty());
        EXPECT_EQ(draw(w.paint, 5, 0.1), draw(w.paint, 2, 0.1));
        EXPECT_FALSE(draw(w.paint, 2, 0.1).empty());
    }
    // A long life does not lengthen style 11.
    setup.life = 20;
    EXPECT_TRUE(all_empty(paint_style_11, 1.0 + 1e-9));
}

TEST_F(StyleSetDStrikes, IntervalPicksTheForm) {
    for (StylePainter paint : {paint_style_17, paint_style_23, paint_style_29}) {
        setup.interval = 0.3;
        const std::vector<Quad> small = draw(paint, 1, 0.3);
        setup.interval = 0.5;
        EXPECT_EQ(draw(paint, 1, 0.3), small);
        setup.interval = 0.51;
        EXPECT_NE(draw(paint, 1, 0.3), small);
    }
    // At 0.85 s the large eruption's ground holds only its crack lines, at 0.7 of the fade 0.5.
    setup.interval = 0.8;
    const std::vector<Quad> lines = draw(paint_style_17, 0, 0.85);
    ASSERT_FALSE(lines.empty());
    for (const Quad &q : lines) EXPECT_FLOAT_EQ(q.a, 0.35f) << q;
    // At 1.05 s the small impact's scorch is at 0.7 of the fade 0.5.
    setup.interval = 0.3;
    EXPECT_FLOAT_EQ(max_alpha(draw(paint_style_23, 0, 1.05), 4), 0.35f);
}

TEST_F(StyleSetDStrikes, EruptionCracksFlamesAndGlow) {
    setup.interval = 0.8;
    // The large form's lines (alpha 0.7 before the fade) stop growing at 0.3 s; only the seed moves them.
    const auto lines = [&](double p_s) {
        std::vector<Quad> out;
        for (const Quad &q : draw(paint_style_17, 0, p_s))
            if (q.a == 0.7f && (colour(q) == 1 || colour(q) == 2)) out.push_back(q);
        return out;
    };
    const std::vector<Quad> full = lines(0.3);
    EXPECT_EQ(lines(0.5), full);
    EXPECT_NE(lines(0.2), full);
    setup.seed = 8;
    EXPECT_NE(lines(0.3), full);
    // The small form's tongues keep their least heights after 0.5 s, two rows each.
    setup.interval = 0.3;
    for (double s : {0.5, 0.6}) {
        std::set<float> rows_b, rows_a;
        for (const Quad &q : draw(paint_style_17, 1, s)) {
            if (q.h != 1) continue;
            (colour(q) >= 4 ? rows_b : rows_a).insert(q.y);
        }
        EXPECT_EQ(rows_b.size(), 2u) << s;
        EXPECT_EQ(rows_a.size(), 2u) << s;
    }
    for (double interval : {0.3, 0.8}) {
        setup.interval = interval;
        EXPECT_FALSE(draw(paint_style_17, 2, 0.1).empty());
        EXPECT_TRUE(draw(paint_style_17, 2, 0.2).empty());
    }
}

TEST_F(StyleSetDStrikes, ImpactPulseDebrisAndDroplets) {
    setup.interval = 0.8;
    // The crack cores brighten right after each 0.35 s beat.
    const auto core = [&](double p_s) { return max_alpha(draw(paint_style_23, 0, p_s), 2); };
    EXPECT_GT(core(0.36), core(0.34));
    EXPECT_GT(core(0.71), core(0.52));
    EXPECT_GT(core(0.71), core(0.69));
    // The cracks' outlines (solid ramp-A colour 0) hold their full length from 0.3 s.
    const auto outline = [&](double p_s) {
        std::vector<paintkit::Px> px;
        for (const Quad &q : draw(paint_style_23, 0, p_s))
            if (colour(q) == 0 && q.level == 0) px.push_back({int64_t(q.x), int64_t(q.y), 0});
        return px;
    };
    EXPECT_EQ(outline(0.52), outline(0.3));
    // Debris piece k is absent at u = 0 (0.05 k s) and at u = 1 (0.8 s later).
    const auto bars = [&](double p_s) {
        size_t n = 0;
        for (const Quad &q : draw(paint_style_23, 1, p_s)) n += q.w == 1 && q.h == 2 && colour(q) == 2;
        return n;
    };
    EXPECT_EQ(bars(0.1), 2u);
    EXPECT_EQ(bars(0.8), 5u);
    EXPECT_EQ(bars(0.26), 6u);
    // The small droplets start 8 px above the anchor and trail points 0.02 s apart.
    setup.interval = 0.3;
    const auto droplets = [&](double p_s) {
        std::vector<Quad> out;
        for (const Quad &q : draw(paint_style_23, 1, p_s)) {
            const float m = (1 - q.a) / 0.125f;
            if (q.w == 2 && q.h == 2 && (colour(q) == 1 || colour(q) == 2) &&
                std::abs(m - std::round(m)) < 1e-4f)
                out.push_back(q);
        }
        return out;
    };
    const std::vector<Quad> heads = droplets(0);
    ASSERT_EQ(heads.size(), 5u);
    for (const Quad &q : heads) EXPECT_EQ(Vector2(q.x, q.y), Vector2(200, 192)) << q;
    EXPECT_EQ(droplets(0.05).size(), 15u);
    EXPECT_EQ(droplets(0.13).size(), 35u);
    // Straight up, the middle droplet's head falls back under 180 px/s^2: its height at 0.5 s.
    const double v = 70 + 50 * effect_hash(setup.seed, 2, 0x0AD5B16Au);
    const float y = std::floor(float(192.5 - v * 0.5 + 180 * 0.25));
    size_t at = 0;
    for (const Quad &q : droplets(0.5)) at += q.a == 1 && q.y == y && q.x == 200;
    EXPECT_EQ(at, 1u);
    for (double interval : {0.3, 0.8}) {
        setup.interval = interval;
        EXPECT_FALSE(draw(paint_style_23, 2, 0.2).empty());
        EXPECT_TRUE(draw(paint_style_23, 2, 0.25).empty());
    }
}

TEST_F(StyleSetDStrikes, SpikeFieldRunsOnElapsedWithSpreadAsHold) {
    setup.interval = 0.8;
    setup.spread = 2;
    // Strength A from the ground patch, colour 1 at 0.16 A and level 5, once the ring wave is gone.
    const auto strength = [&](double p_el) {
        setup.layer = 0;
        setup.elapsed = p_el;
        const StyleDrawContext sdc = setup.on(target.surface);
        float a = 0;
        for (const Quad &q : target.quads([&](const EffectSurface &) { paint_style_29(sdc); }))
            if (colour(q) == 1 && q.level == 5) a = std::max(a, q.a);
        return a / 0.16f;
    };
    for (double delay : {0.0, 0.5, 3.0}) {
        setup.delay = delay;
        EXPECT_NEAR(strength(0.6), 1, 1e-6);
        EXPECT_NEAR(strength(1.9), 1, 1e-6);
        EXPECT_LT(strength(2.1), 0.99);
        EXPECT_GT(strength(2.1), 0.1);
        for (int32_t layer : {0, 1, 2}) {
            setup.layer = layer;
            setup.elapsed = 2.4;
            const StyleDrawContext sdc = setup.on(target.surface);
            EXPECT_TRUE(target.quads([&](const EffectSurface &) { paint_style_29(sdc); }).empty());
        }
    }
    // Cracks (ramp B) full by 0.4 s, lengthening as the hold closes.
    const auto crack_width = [&](double p_el) {
        setup.layer = 0;
        setup.elapsed = p_el;
        const StyleDrawContext sdc = setup.on(target.surface);
        const paintkit::Box b = paintkit::bounds_of(
            in_colours(target.quads([&](const EffectSurface &) { paint_style_29(sdc); }), 4, 4));
        return b.x1 - b.x0;
    };
    EXPECT_EQ(crack_width(0.4), crack_width(0.9));
    EXPECT_GT(crack_width(1.9), 1.6f * crack_width(0.9));
}

TEST_F(StyleSetDStrikes, ShardsComeToRest) {
    setup.interval = 0.3;
    // Past every flight time (at most 0.8 s) the shards lie still at 0.4 of the fade.
    // Their rows stay put while they tumble in place (the sparks are gone by then).
    const auto rows = [&](double p_s) {
        std::multiset<float> out;
        for (const Quad &q : draw(paint_style_29, 1, p_s))
            if (q.w == 1 && q.h == 1 && (colour(q) == 3 || colour(q) == 7)) out.insert(q.y);
        return out;
    };
    const std::vector<Quad> late = draw(paint_style_29, 1, 0.81);
    for (const Quad &q : late) {
        if (colour(q) == 3 || colour(q) == 7) {
            EXPECT_FLOAT_EQ(q.a, 0.4f * float(1 - smoothstep((0.81 - 0.6) / 0.6)));
        }
    }
    // Highlights of ramp B: shards 0, 3 and 6.
    size_t glints_b = 0;
    for (const Quad &q : late) glints_b += q.w == 1 && q.h == 1 && colour(q) == 7;
    EXPECT_GE(glints_b, 3u);
    EXPECT_FALSE(rows(0.81).empty());
    EXPECT_EQ(rows(0.95), rows(0.81));
}

TEST_F(StyleSetDStrikes, OrbCharge) {
    // Delay 0 strikes at once: nothing of ramp A on the ground, where the charge figures are.
    setup.delay = 0;
    EXPECT_TRUE(in_colours(draw(paint_style_11, 0, 0), 0, 3).empty());
    EXPECT_FALSE(draw(paint_style_11, 0, 0).empty());
    // Charging from 0.5 s: the rune ink (colour 2, 1 x 1) at 0.85 from a tenth of the charge on.
    setup.delay = 0.5;
    const auto at_charge = [&](double p_i) { return draw(paint_style_11, 0, 0.5 * p_i - 0.5); };
    EXPECT_TRUE(at_charge(0).empty());
    EXPECT_FLOAT_EQ(max_alpha(at_charge(0.1), 2), 0.85f);
    EXPECT_LT(max_alpha(at_charge(0.05), 2), 0.85f);
    // Early on the rune circle is about 1.5 R wide.
    const paintkit::Box ring = paintkit::bounds_of(in_colours(at_charge(0.02), 1, 1));
    EXPECT_NEAR((ring.x1 - ring.x0) / 2, 1.486 * setup.radius, 2.0);
    // Below R 4 the rune circle goes; the arcs (colour 2 at 0.8) stay.
    setup.radius = 3;
    const std::vector<Quad> small = at_charge(0.5);
    ASSERT_FALSE(small.empty());
    for (const Quad &q : small) EXPECT_TRUE(colour(q) == 2 && q.a == 0.8f) << q;
}

// Style 5's cracks drawn as the shared crack draws them: segment k heads 2 pi v / 5 + 0.3 turned by the
// hash of salt k - 1, steps (L cos a / 7, sin a L / 7 0.62) with L = 1.1 R, a three-pixel underlay, a core
// and the twigs after segments 3 and 5.
std::vector<Quad> reference_cracks(paintkit::PrimitiveTarget &p_target, const StylePalette &p_palette,
                                   uint32_t p_seed, const Vector2 &p_anchor, double p_r, double p_w) {
    const Color *b = p_palette.colours + 4;
    const Color under(b[0], float(0.9 * p_w)), core(b[1], float(p_w)), twig(b[1], float(0.9 * p_w));
    const double len = 1.1 * p_r;
    return p_target.quads([&](const EffectSurface &p_s) {
        for (int32_t v = 0; v < 5; ++v) {
            Vector2 from = p_anchor;
            for (int32_t k = 1; k <= 7; ++k) {
                const uint32_t salt = 0x0AD5B16Au - uint32_t(k - 1) * 0x3D4D51C3u;
                const double a = 2 * EFFECT_PI * v / 5 + 0.3 + (2 * effect_hash(p_seed, v, salt) - 1) * 0.45;
                const Vector2 to =
                    from + Vector2(float(len * std::cos(a) / 7), float(std::sin(a) * len / 7 * 0.62));
                draw_thick_line(p_s, under, 3, from, to);
                draw_pixel_line(p_s, core, from, to);
                if (k == 3 || k == 5) {
                    const double t = a + (k == 3 ? 0.7 : -0.8);
                    draw_pixel_line(p_s, twig, from,
                                    from + Vector2(float(std::cos(t) * len * 0.25),
                                                   float(std::sin(t) * len * 0.25 * 0.62)));
                }
                from = to;
            }
        }
    });
}

TEST_F(StyleSetDStrikes, ColumnCracksMatchTheReference) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        setup.seed = seed * 2654435761u;
        setup.radius = 20 + 5 * seed;
        EXPECT_EQ(in_colours(draw(paint_style_5, 0, 0.5), 4, 7),
                  reference_cracks(target, palette, setup.seed, setup.anchor, setup.radius, 1))
            << seed;
    }
    // Hidden while the growth is under 1/7, as ring wave and rune circle begin.
    setup.radius = 120;
    const std::vector<Quad> early = draw(paint_style_5, 0, 0.01);
    EXPECT_TRUE(in_colours(early, 4, 7).empty());
    EXPECT_FALSE(in_colours(early, 1, 1).empty());
    EXPECT_FALSE(in_colours(early, 2, 2).empty());
    EXPECT_FALSE(in_colours(draw(paint_style_5, 0, 0.02), 4, 7).empty());
    // R 0: no rune circle, every segment a 3 x 3 block on the anchor.
    setup.radius = 0;
    const std::vector<Quad> flat = draw(paint_style_5, 0, 0.5);
    EXPECT_TRUE(in_colours(flat, 1, 3).empty());
    const std::vector<Quad> under = in_colours(flat, 4, 4);
    EXPECT_EQ(under.size(), 35u);
    for (const Quad &q : under) EXPECT_TRUE(q.x == 199 && q.y == 199 && q.w == 3 && q.h == 3) << q;
}

TEST_F(StyleSetDStrikes, ColumnProngsFlamesSparksAndSkull) {
    const auto tips = [&](double p_s) { return in_colours(draw(paint_style_5, 1, p_s), 7, 7).size(); };
    EXPECT_EQ(tips(0.05), 4u); // 5.3 px: the middle prong left out
    EXPECT_EQ(tips(0.3), 5u);
    EXPECT_EQ(tips(0.7), 4u);
    EXPECT_EQ(tips(0.85), 0u); // sunk
    // Before 0.04 s the four flames still draw two rows each.
    std::set<std::pair<float, float>> rows;
    for (const Quad &q : in_colours(draw(paint_style_5, 1, 0.02), 0, 3))
        if (q.h == 1 && colour(q) == 0) rows.insert({q.y, std::floor(q.x / 8)});
    EXPECT_GE(rows.size(), 6u);
    // The sparks (2 x 2 in ramp A) rise above their origin and speed up: unfaded at 1.1 s.
    const auto spark_top = [&](double p_s) {
        float top = 1e9f;
        for (const Quad &q : in_colours(draw(paint_style_5, 1, p_s), 0, 3))
            if (q.w == 2 && q.h == 2) top = std::min(top, q.y);
        return top;
    };
    EXPECT_LT(spark_top(0.6), 194);
    EXPECT_LT(spark_top(1.1), spark_top(0.6));
    // No skull (ramp B) from 1 s on.
    for (double s : {1.0, 1.2, 1.39}) EXPECT_TRUE(in_colours(draw(paint_style_5, 1, s), 4, 7).empty()) << s;
    EXPECT_FALSE(in_colours(draw(paint_style_5, 1, 0.5), 4, 6).empty());
}

TEST_F(StyleSetDStrikes, BeamAndShadow) {
    // Full length at 0.1 s: the core row along +x covers 84 px from 6 px past the body point.
    std::set<float> core;
    for (const Quad &q : draw(paint_style_6, 1, 0.1))
        if (colour(q) == 3 && q.w == 1 && q.h == 1 && q.y == 188) core.insert(q.x);
    for (float x = 206; x <= 206 + 83; ++x) EXPECT_EQ(core.count(x), 1u) << x;
    EXPECT_GT(*core.rbegin(), 289); // the tip sparkle beyond the beam's last pixel
    // At the strike: sparks only on top, no glow, the shadow its correction alone.
    EXPECT_TRUE(in_colours(draw(paint_style_6, 1, 0), 0, 3).empty());
    EXPECT_FALSE(draw(paint_style_6, 1, 0).empty());
    EXPECT_TRUE(draw(paint_style_6, 2, 0).empty());
    setup.base_angle = -EFFECT_PI / 2;
    const auto shadow = [&](double p_s) {
        std::vector<Quad> out;
        for (const Quad &q : draw(paint_style_6, 0, p_s))
            if (colour(q) == 2 && q.level == 0 && q.a < 0.51f) out.push_back(q);
        return paintkit::bounds_of(out);
    };
    const paintkit::Box at_strike = shadow(0);
    EXPECT_EQ(at_strike.y0, 200);
    EXPECT_EQ(at_strike.y1, std::floor(200.5f + 16.72f) + 1);
    const paintkit::Box full = shadow(0.2);
    EXPECT_EQ(full.x1 - full.x0, 1);
    EXPECT_EQ(full.y0, std::floor(200.5f - 27.28f));
    EXPECT_EQ(full.y1, 201);
    // After 0.4 s: sparks on top, the shadow on the ground.
    setup.base_angle = 0;
    EXPECT_TRUE(in_colours(draw(paint_style_6, 1, 0.45), 0, 3).empty());
    EXPECT_FALSE(draw(paint_style_6, 1, 0.45).empty());
    for (const Quad &q : draw(paint_style_6, 0, 0.45)) EXPECT_EQ(colour(q), 2) << q;
}

} // namespace
