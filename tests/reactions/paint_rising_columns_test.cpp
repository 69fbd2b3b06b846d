// The ground circle with rising columns beyond the property suite: the collapsed circle at the start, the
// full size from 0.4 s, the inner ring's end, the column lengths and lives too short to see.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Box;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields circle(float p_life = 3, float p_palette = 0) {
    Fields f;
    f.kind = 42;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 40;
    f.life = p_life;
    f.palette = p_palette;
    return f;
}

size_t count_if(const std::vector<Quad> &p_quads, bool (*p_test)(const Quad &)) {
    return size_t(std::count_if(p_quads.begin(), p_quads.end(), p_test));
}

class Kind42 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind42, AtTheStartEverythingStandsOnTheAnchor) {
    // The disc and the spokes shrink to the anchor's pixel; the rings draw nothing below a radius of 1.
    const Box pixel = {ANCHOR - 1, ANCHOR - 1, ANCHOR + 2, ANCHOR + 2};
    const std::vector<Quad> ground = fx.draw({circle()}, 0, 0);
    EXPECT_FALSE(ground.empty());
    for (const Quad &q : ground) EXPECT_TRUE(pixel.holds(q)) << q;
    // Columns at alpha 1, half their length: 7 rows for the even ones (7.5), 3 for the odd (3.5), all
    // rising from the anchor (the ember marks of palette 0 are never at alpha 1 here).
    const std::vector<Quad> top = fx.draw({circle()}, 0, 1);
    const Box columns = {ANCHOR - 3, ANCHOR - 7, ANCHOR + 4, ANCHOR + 1};
    size_t rows = 0;
    for (const Quad &q : top) {
        if (q.a != 1) continue;
        ++rows;
        EXPECT_TRUE(columns.holds(q)) << q;
    }
    EXPECT_EQ(rows, 9u * 7 + 9u * 3);
}

TEST_F(Kind42, ColumnsAreFifteenAndSevenRowsAtFullSize) {
    // A life so long that nothing has faded yet at 0.5 s, when the circle is full size.
    const std::vector<Quad> top = fx.draw({circle(1e30f)}, 0.5, 1);
    EXPECT_EQ(count_if(top, [](const Quad &q) { return q.a == 1; }), 9u * 15 + 9u * 7);
}

TEST_F(Kind42, ReachesItsFullSizeAt04AndLosesTheInnerRingAt05) {
    // The outer ring (entry 2) on the ground.
    const Box full = paintkit::bounds_of(fx.draw({circle()}, 0.4, 0), 2);
    EXPECT_GE(full.x1 - full.x0, 80);
    EXPECT_LE(full.x1 - full.x0, 81);
    for (double e : {0.5, 1.0, 2.5}) {
        const Box b = paintkit::bounds_of(fx.draw({circle()}, e, 0), 2);
        EXPECT_EQ(b.x0, full.x0) << e;
        EXPECT_EQ(b.x1, full.x1) << e;
    }
    const Box early = paintkit::bounds_of(fx.draw({circle()}, 0.25, 0), 2);
    EXPECT_LT(early.x1 - early.x0, full.x1 - full.x0);
    // The inner ring is the ground's only entry 1.
    const auto inner = [&](double p_e) {
        const std::vector<Quad> g = fx.draw({circle()}, p_e, 0);
        return count_if(g, [](const Quad &q) { return paintkit::entry_of(q, 0) == 1; });
    };
    EXPECT_GT(inner(0.4375), 0u);
    EXPECT_EQ(inner(0.5), 0u);
    EXPECT_EQ(inner(0.75), 0u);
}

TEST_F(Kind42, ALifeOfAQuarterSecondOrLessShowsNothing) {
    for (double e : {0.0, 0.0625, 0.125, 0.1875})
        for (int layer : {0, 1, 2})
            EXPECT_EQ(paintkit::visible_count(fx.draw({circle(0.1875f)}, e, layer)), 0u) << e << " " << layer;
    // A life of exactly 0.25 s: whole before it (as any longer life draws it then), gone at it.
    for (int layer : {0, 1, 2}) {
        EXPECT_EQ(fx.draw({circle(0.25f)}, 0.125, layer), fx.draw({circle(3)}, 0.125, layer)) << layer;
        const std::vector<Quad> end = fx.draw({circle(0.25f)}, 0.25, layer);
        EXPECT_EQ(paintkit::visible_count(end), 0u) << layer;
        for (const Quad &q : end) EXPECT_TRUE(q.a == q.a) << q;
    }
}

} // namespace
