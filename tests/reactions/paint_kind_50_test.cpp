// The summoning circle beyond the property suite: how many spirits, their glows, nothing at the start,
// which spirit serves which strike and when it is back, and the same pixels through a recorder.

#include "painter_kit.hpp"

#include "kit/raster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields circle(float p_param, float p_life = 10) {
    Fields f;
    f.kind = 50;
    f.param = p_param;
    f.life = p_life;
    f.x = ANCHOR;
    f.y = ANCHOR;
    return f;
}

// Each spirit has two eyes: 2 x 3 px in entry 3.
size_t eyes(const std::vector<Quad> &p_quads) {
    const Color light = paintkit::palette_entry(0, 3);
    size_t n = 0;
    for (const Quad &q : p_quads)
        n += q.w == 2 && q.h == 3 && q.r == light.r && q.g == light.g && q.b == light.b;
    return n;
}

bool has_eyes_at(const std::vector<Quad> &p_quads, float p_x, float p_y) {
    for (const Quad &q : p_quads)
        if (q.w == 2 && q.h == 3 && q.x == p_x && q.y == p_y) return true;
    return false;
}

size_t common_prefix(const std::vector<Quad> &p_a, const std::vector<Quad> &p_b) {
    return size_t(std::mismatch(p_a.begin(), p_a.end(), p_b.begin(), p_b.end()).first - p_a.begin());
}

size_t common_suffix(const std::vector<Quad> &p_a, const std::vector<Quad> &p_b) {
    return size_t(std::mismatch(p_a.rbegin(), p_a.rend(), p_b.rbegin(), p_b.rend()).first - p_a.rbegin());
}

class Kind50 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind50, SpiritsAreTheWholePartOfParamAtLeastOneAtMost64) {
    const std::pair<float, size_t> cases[] = {{3.9f, 3}, {1, 1}, {0.5f, 1}, {-5, 1},
                                              {NAN, 1},  {2, 2}, {1e9f, 64}};
    for (const auto &[param, spirits] : cases) {
        // Every spirit has entered by 0.08 * 63 + 0.4 s.
        EXPECT_EQ(eyes(fx.draw({circle(param)}, 6, 1)), 2 * spirits) << param;
    }
}

TEST_F(Kind50, HasOneGlowPerSpirit) {
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(paintkit::blob_count(fx.draw({circle(float(n))}, 1.25, 2), 0), size_t(n)) << n;
}

TEST_F(Kind50, DrawsNothingVisibleAtTheStart) {
    Fields f = circle(4);
    f.mode = 1;
    f.count = 5;
    f.interval = 0.1;
    for (int layer : {0, 1, 2}) EXPECT_EQ(paintkit::visible_count(fx.draw({f}, 0, layer)), 0u) << layer;
}

// Three spirits and a strike every 0.5 s from 0.5 s, far away along a line.
Fields striking(float p_count) {
    Fields f = circle(3);
    f.mode = 1;
    f.spread = 2000;
    f.delay = 0.5;
    f.interval = 0.5;
    f.count = p_count;
    return f;
}

TEST_F(Kind50, SpiritsServeTheStrikesInTurn) {
    // Strike 4 (due at 2.5 s) is served by spirit 1, the middle one drawn: 0.1 s after it the quads of
    // spirits 0 and 2 are those of a record without it, and spirit 1's eyes sit 8 px above the strike point.
    const std::vector<Quad> without = fx.draw({striking(4)}, 2.6, 1);
    const std::vector<Quad> with = fx.draw({striking(10)}, 2.6, 1);
    const Vector2 target4 = Vector2(kit::call(fx.fx, "strike_at", 1, 4)) - Vector2(0, 8);
    EXPECT_GT(common_prefix(with, without), 0u);
    EXPECT_GT(common_suffix(with, without), 0u);
    EXPECT_LT(common_prefix(with, without) + common_suffix(with, without), with.size());
    EXPECT_TRUE(has_eyes_at(with, std::floor(target4.x - 4), std::floor(target4.y - 2)));

    // Strike 3 (due at 2 s) is served by spirit 0, drawn first.
    const std::vector<Quad> without3 = fx.draw({striking(3)}, 2.1, 1);
    const std::vector<Quad> with3 = fx.draw({striking(10)}, 2.1, 1);
    const Vector2 target3 = Vector2(kit::call(fx.fx, "strike_at", 1, 3)) - Vector2(0, 8);
    EXPECT_EQ(common_prefix(with3, without3), 0u);
    EXPECT_GT(common_suffix(with3, without3), 0u);
    EXPECT_TRUE(has_eyes_at(with3, std::floor(target3.x - 4), std::floor(target3.y - 2)));
}

TEST_F(Kind50, ADashReturnsToTheOrbitBy032Seconds) {
    for (double dt : {0.32, 0.33, 1.0}) {
        EXPECT_EQ(fx.draw({striking(10)}, 2.5 + dt, 1), fx.draw({striking(4)}, 2.5 + dt, 1)) << dt;
    }
    EXPECT_NE(fx.draw({striking(10)}, 2.5 + 0.2, 1), fx.draw({striking(4)}, 2.5 + 0.2, 1));
    // The glows stay on the orbit throughout.
    EXPECT_EQ(fx.draw({striking(10)}, 2.6, 2), fx.draw({striking(4)}, 2.6, 2));
}

TEST_F(Kind50, ARecordedLayerReplaysToTheSamePixels) {
    Fields f = circle(3, 3);
    f.x = 120;
    f.y = 110;
    const drawtest::CanvasTarget replayed;
    const Variant rec = kit::make("DrawRec");
    for (int layer : {0, 1, 2}) {
        SCOPED_TRACE(layer);
        ASSERT_FALSE(fx.draw({f}, 1.25, layer).empty());
        const kit::Image batched = kit::rasterize(fx.canvas(layer).rid, 256, 256);
        kit::call(rec, "begin", layer);
        // While the recorder is active every quad goes into its slot, none to the canvas.
        EXPECT_TRUE(fx.draw_again(layer).empty());
        kit::call(rec, "end");
        kit::clear_canvas_log(replayed.rid);
        kit::call(rec, "emit", layer, replayed.node, 1.0);
        EXPECT_GT(kit::covered_pixels(batched), 0);
        EXPECT_TRUE(kit::rasterize(replayed.rid, 256, 256) == batched);
    }
    kit::free(rec);
}

} // namespace
