// The vortex of style 41: the pit contracting to 0.45 of its radius and staying there, a contraction time
// of zero taken as already over, a negative one leaving the pit whole, and the burst starting only after
// the contraction.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

class StyleVortex : public ::testing::Test {
protected:
    StyleVortex() {
        setup.palette = &palette;
        setup.radius = 100;
        setup.spread = 2;
    }
    std::vector<Quad> draw(int32_t p_layer, double p_t) {
        setup.layer = p_layer;
        setup.elapsed = p_t;
        const StyleDrawContext sdc = setup.on(target.surface);
        return target.quads([&](const EffectSurface &) { paint_style_41(sdc); });
    }
    // The glow's columns from the leftmost to one past the rightmost.
    std::pair<float, float> extent(const std::vector<Quad> &p_quads) const {
        float lo = 1e9f, hi = -1e9f;
        for (const Quad &q : p_quads) {
            lo = std::min(lo, q.x);
            hi = std::max(hi, q.x + q.w);
        }
        return {lo, hi};
    }

    StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    paintkit::PrimitiveTarget target;
};

TEST_F(StyleVortex, ContractsToNearHalfAndStays) {
    // The glow disc reaches 0.9 r: just short of 90 px at the start, 40.5 px once contracted.
    EXPECT_EQ(extent(draw(2, 0.015625)), std::make_pair(paintkit::ANCHOR - 90, paintkit::ANCHOR + 90));
    const std::vector<Quad> contracted = draw(2, 2);
    EXPECT_EQ(extent(contracted), std::make_pair(paintkit::ANCHOR - 41, paintkit::ANCHOR + 41));
    // Past the flash the glow is the contracted disc again.
    EXPECT_EQ(draw(2, 2.5), contracted);
    // Nothing bursts at the moment of contraction itself: no sparks or puffs yet.
    const std::vector<Quad> at_burst = draw(1, 2), after = draw(1, 2.0625);
    EXPECT_GT(after.size(), at_burst.size());
    EXPECT_TRUE(draw(1, 3.7).empty());
    EXPECT_TRUE(draw(1, -0.1).empty());
}

// The glow disc (0.9 r) at R 40 and 0.5 s, by contraction time: none is over from the first frame, a
// negative one runs backwards and leaves the pit whole, a positive one has shrunk it a little.
TEST_F(StyleVortex, PitRadiusFollowsTheContractionTime) {
    struct Row {
        double spread;
        float half_span; // columns either side of the anchor
    };
    const Row rows[] = {{-1.0, 36}, {0.0, 17}, {2.0, 35}};
    setup.radius = 40;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.spread);
        setup.spread = row.spread;
        EXPECT_EQ(extent(draw(2, 0.5)),
                  std::make_pair(paintkit::ANCHOR - row.half_span, paintkit::ANCHOR + row.half_span));
        for (int32_t layer : {0, 1, 2}) {
            for (double t : {0.0, 0.25, 0.5}) {
                const std::vector<Quad> quads = draw(layer, t);
                EXPECT_FALSE(quads.empty()) << layer << " " << t;
                for (const Quad &q : quads)
                    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && q.w > 0 && q.h > 0) << q;
            }
        }
    }
}

// A contraction of no length draws the settled pit from the first frame: no NaN radius.
TEST_F(StyleVortex, ZeroSpreadIsAlreadyContracted) {
    setup.spread = 2;
    const std::vector<Quad> settled = draw(2, 2.5);
    setup.spread = 0;
    EXPECT_EQ(draw(2, 0.5), settled);
}

} // namespace
