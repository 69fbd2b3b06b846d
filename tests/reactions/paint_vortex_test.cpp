// The vortex beyond the property suite: nothing visible at the start, the sizes and colours of the motes,
// and both fades on a short life.

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace godot;
using paintkit::ANCHOR;
using paintkit::Fields;
using paintkit::Quad;

namespace {

Fields vortex(float p_life = 3, float p_palette = 0) {
    Fields f;
    f.kind = 45;
    f.x = ANCHOR;
    f.y = ANCHOR;
    f.radius = 40;
    f.life = p_life;
    f.palette = p_palette;
    return f;
}

class Kind45 : public ::testing::Test {
protected:
    paintkit::PainterFx fx{1};
};

TEST_F(Kind45, DrawsNothingVisibleAtTheStart) {
    for (int layer : {0, 1, 2})
        EXPECT_EQ(paintkit::visible_count(fx.draw({vortex()}, 0, layer)), 0u) << layer;
}

TEST_F(Kind45, EveryFourthMoteIsTwoByTwoAndEveryThirdLightest) {
    // Palette index 7 marks with the wisp (entries 2 and 1) and the arcs are entry 2, so entry 3 is motes
    // alone: k = 0, 3, .. 39, of which 0, 12, 24 and 36 are also 2 x 2.
    for (double e : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(e);
        const std::vector<Quad> top = fx.draw({vortex(3, 7)}, e, 1);
        size_t big = 0, light = 0, both = 0;
        for (const Quad &q : top) {
            const bool is_big = q.w == 2 && q.h == 2, is_light = paintkit::entry_of(q, 0) == 3;
            big += is_big;
            light += is_light;
            both += is_big && is_light;
        }
        EXPECT_EQ(big, 10u);
        EXPECT_EQ(light, 14u);
        EXPECT_EQ(both, 4u);
    }
}

TEST_F(Kind45, AShortLifeFadesInAndOutAtOnce) {
    // Life 0.375 s at 0.1875 s: in by smoothstep(0.625), out by 1 - smoothstep((0.1875 + 0.125) / 0.5).
    const double a = oskel::smoothstep(0.625) * (1 - oskel::smoothstep(0.625));
    const std::vector<Quad> glow = fx.draw({vortex(0.375f)}, 0.1875, 2);
    ASSERT_FALSE(glow.empty());
    for (const Quad &q : glow) EXPECT_NEAR(q.a, 0.16 * a, 1e-6) << q;
}

} // namespace
