// The one crack routine: its growth in sevenths, forks with segments 3 and 5, outline before core, the
// core colour and squash parameters, and every crack against a re-implementation written from its
// definition.

#include "reactions/painter_shapes.hpp"

#include "painter_kit.hpp"

#include "reactions/effect_hash.hpp"
#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

const Color *const RAMP = paintkit::TEST_RAMP;

class Cracks : public ::testing::Test {
protected:
    std::vector<Quad> crack(uint32_t p_seed, int32_t p_index, const CrackShape &p_shape, double p_alpha = 1) {
        return target.quads(
            [&](const EffectSurface &s) { draw_crack(s, p_seed, p_index, RAMP, p_shape, p_alpha); });
    }
    paintkit::PrimitiveTarget target;
};

CrackShape shape(double p_growth, double p_length = 70, double p_angle = 0.3) {
    CrackShape c;
    c.start = Vector2(200.5f, 150.25f);
    c.angle = p_angle;
    c.length = p_length;
    c.growth = p_growth;
    return c;
}

// The crack as its definition reads, drawn with the shared line primitives: for the segments and twigs of
// a growth, in order.
std::vector<Quad> reference(paintkit::PrimitiveTarget &p_target, uint32_t p_seed, int32_t p_index,
                            const CrackShape &p_c, double p_alpha) {
    return p_target.quads([&](const EffectSurface &s) {
        if (p_c.growth < 1.0 / 7) return;
        const Color under(RAMP[0], float(std::min(0.9 * p_alpha, 1.0)));
        const Color core(RAMP[p_c.core], float(std::min(p_alpha, 1.0)));
        const Color fork(RAMP[1], float(std::min(0.9 * p_alpha, 1.0)));
        Vector2 p = p_c.start;
        for (int k = 1; k <= 7; ++k) {
            const uint32_t salt = 0x0AD5B16Au - uint32_t(k - 1) * 0x3D4D51C3u;
            const double phi = p_c.angle + (2 * effect_hash(p_seed, p_index, salt) - 1) * 0.45;
            const Vector2 q = p + Vector2(float(p_c.length * std::cos(phi) / 7),
                                          float(std::sin(phi) * p_c.length / 7 * p_c.squash));
            draw_thick_line(s, under, 3, p, q);
            draw_pixel_line(s, core, p, q);
            if (k == 3 || k == 5) {
                const double psi = k == 3 ? phi + 0.7 : phi - 0.8;
                draw_pixel_line(s, fork, p,
                                p + Vector2(float(std::cos(psi) * p_c.length * 0.25),
                                            float(std::sin(psi) * p_c.length * 0.25 * p_c.squash)));
            }
            if (double(k + 1) / 7 > p_c.growth) break;
            p = q;
        }
    });
}

// The colour entries of the quads in order, runs of equal entries merged: outline, core, (twig), ...
std::vector<int> entry_runs(const std::vector<Quad> &p_quads) {
    std::vector<int> out;
    for (const Quad &q : p_quads)
        if (out.empty() || out.back() != paintkit::ramp_entry(q)) out.push_back(paintkit::ramp_entry(q));
    return out;
}

TEST_F(Cracks, GrowsInSevenths) {
    // Outline 0, core 2 per segment; twig 1 after segments 3 and 5.
    const std::pair<double, std::vector<int>> cases[] = {
        {0.142, {}},
        {1.0 / 7, {0, 2}},
        {0.5, {0, 2, 0, 2, 0, 2, 1}},
        {5.0 / 7, {0, 2, 0, 2, 0, 2, 1, 0, 2, 0, 2, 1}},
        {1, {0, 2, 0, 2, 0, 2, 1, 0, 2, 0, 2, 1, 0, 2, 0, 2}},
    };
    for (const auto &[growth, runs] : cases) {
        SCOPED_TRACE(growth);
        EXPECT_EQ(entry_runs(crack(7, 2, shape(growth))), runs);
    }
    // A growing crack only adds segments: the quads at a growth start those at any larger one.
    for (uint32_t seed = 0; seed < 20; ++seed) {
        std::vector<Quad> before;
        for (int s = 1; s <= 7; ++s) {
            const std::vector<Quad> now = crack(seed * 7919u, 3, shape(s / 7.0));
            ASSERT_GE(now.size(), before.size());
            EXPECT_TRUE(std::equal(before.begin(), before.end(), now.begin())) << seed << " " << s;
            before = now;
        }
    }
}

TEST_F(Cracks, ParametersPickColoursAndShape) {
    // Length 0: every segment a 3 x 3 outline block around one core pixel at floor(start).
    for (const Quad &q : crack(5, 0, shape(1, 0))) {
        if (paintkit::ramp_entry(q) == 0) {
            EXPECT_EQ(q, (Quad{199, 149, 3, 3, RAMP[0].r, RAMP[0].g, RAMP[0].b, 0.9f, 0}));
        } else if (paintkit::ramp_entry(q) == 2) {
            EXPECT_TRUE(q.x == 200 && q.y == 150 && q.w == 1 && q.h == 1) << q;
        }
    }
    EXPECT_EQ(crack_core(0.51), 2);
    EXPECT_EQ(crack_core(0.5), 1);
    CrackShape dim = shape(1);
    dim.core = crack_core(0.5);
    for (const Quad &q : crack(5, 0, dim)) EXPECT_NE(paintkit::ramp_entry(q), 2) << q;
    // Alphas are held to [0, 1]; a negative alpha draws nothing.
    for (const Quad &q : crack(5, 0, shape(1), 4)) EXPECT_LE(q.a, 1.0f);
    EXPECT_TRUE(crack(5, 0, shape(1), -1).empty());
}

TEST_F(Cracks, MatchTheDefinition) {
    for (uint32_t seed : {0u, 1u, 42u, 0xFFFFFFFFu, 123456789u}) {
        for (int32_t index : {0, 3, -2}) {
            for (double squash : {0.62, 1.0}) {
                for (double growth : {0.3, 0.75, 1.0}) {
                    CrackShape c = shape(growth, 40 + seed % 50, 2.0 * index + 0.15);
                    c.squash = squash;
                    SCOPED_TRACE(testing::Message()
                                 << seed << " " << index << " " << squash << " " << growth);
                    EXPECT_EQ(crack(seed, index, c, 0.8), reference(target, seed, index, c, 0.8));
                }
            }
        }
    }
}

TEST_F(Cracks, HostileGeometryIsBounded) {
    const double hostile[] = {NAN, INFINITY, -INFINITY, 1e9, -1e9};
    // Seven segments, two twigs: each line at most one run per window row or column.
    const size_t bound = 9 * size_t(2 * RASTER_WINDOW_PX + 8);
    for (double v : hostile) {
        for (int arg = 0; arg < 5; ++arg) {
            CrackShape c = shape(1);
            if (arg == 0) c.start = Vector2(float(v), 10);
            if (arg == 1) c.angle = v;
            if (arg == 2) c.length = v;
            if (arg == 3) c.growth = v;
            if (arg == 4) c.squash = v;
            SCOPED_TRACE(testing::Message() << v << " arg " << arg);
            EXPECT_LE(crack(1, 1, c).size(), bound);
            EXPECT_LE(crack(1, 1, shape(1), v).size(), bound);
        }
    }
}

} // namespace
