// The flower ring beyond the property suite: how many flowers a param gives, the stalk at half growth,
// a late flower's head before its stalk, and which flower a strike hits.

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields flowers(float p_param, float p_count = 0) {
    Fields f;
    f.kind = 28;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 40;
    f.spread = 1;
    f.param = p_param;
    f.life = 10;
    f.delay = 0.5;
    f.interval = 0.2;
    f.count = p_count;
    return f;
}

size_t of_colour(const std::vector<Quad> &p_quads, const Color &p_c) {
    return size_t(std::count_if(p_quads.begin(), p_quads.end(),
                                [&](const Quad &q) { return q.r == p_c.r && q.g == p_c.g && q.b == p_c.b; }));
}

const Color STALK(0.2f, 0.5f, 0.18f), HIGHLIGHT(1.0f, 1.0f, 0.8f), SPARK(0.6f, 0.92f, 0.3f);

class Kind28 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind28, AParamGivesItsWholeNumberOfFlowers) {
    // One highlight pixel per flower.
    EXPECT_EQ(of_colour(fx.draw({flowers(2.9f)}, 1, 1), HIGHLIGHT), 2u);
    for (float param : {0.5f, 0.0f, -1.0f}) {
        EXPECT_TRUE(fx.draw({flowers(param)}, 1, 1).empty()) << param;
        EXPECT_TRUE(fx.draw({flowers(param)}, 1, 2).empty()) << param;
        // The ground keeps only the patch (entry 0, level 8).
        for (const Quad &q : fx.draw({flowers(param)}, 1, 0)) EXPECT_EQ(q.level, 8) << param << " " << q;
    }
}

TEST_F(Kind28, StalksGrowWhileHeadsShowFromTheStart) {
    // Flower 0 at v = 0.5 (0.35 s): 13 stalk rows.
    EXPECT_EQ(of_colour(fx.draw({flowers(1)}, 0.35, 1), STALK), 13u);
    // Six flowers at 0.5 s: flower 5 starts growing at 0.6 s, but has its head (a highlight) already.
    const std::vector<Quad> top = fx.draw({flowers(6)}, 0.5, 1);
    EXPECT_EQ(of_colour(top, HIGHLIGHT), 6u);
}

TEST_F(Kind28, AStrikeSparksItsFlower) {
    // Strikes 0.2 s apart from 0.5 s: at 1.6 s strike 5 has just sparked (half its sparks in the spark
    // green); without strikes nothing sparks.
    EXPECT_EQ(of_colour(fx.draw({flowers(4, 6)}, 1.6, 1), SPARK) -
                  of_colour(fx.draw({flowers(4, 5)}, 1.6, 1), SPARK),
              4u);
    EXPECT_EQ(of_colour(fx.draw({flowers(4)}, 1.6, 1), SPARK), 0u);
}

} // namespace
