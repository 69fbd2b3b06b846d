// KitDraw.relic_items as scripts call it: the pass and element filters, the progress, the eleven kinds
// against reference FxDraw calls or the rects a viewer sees, the puddle's limits and fade, the zap's points,
// the slide's after-images, translation and determinism.

#include "../enemies/enemy_test_kit.hpp"
#include "kit_test_kit.hpp"

#include "kit/fake.hpp"

#include <cmath>
#include <limits>
#include <utility>

using namespace godot;
using enemytest::array;
using enemytest::dict;
using kittest::KitFixture;

namespace {

// The four entries of the "moss" palette, in index order. They all differ, so a kind that takes
// the wrong entry gives a log that does not match; the expected calls below name C1, C2 and C3
// directly.
const Color C0(0.1f, 0.05f, 0.0f), C1(0.2f, 0.6f, 0.3f), C2(0.3f, 0.4f, 0.9f), C3(0.9f, 0.9f, 0.5f);

class KitRelicItems : public KitFixture {
protected:
    // Records the calls to the callable handed to set_relic; the first argument of each call is
    // the glyph's name. draw() does not clear it, so calls pile up over a test.
    kittest::Capture baked;
    // Holds a reference to each fake until the fixture is destroyed, so a raw pointer to one stays
    // valid for the whole test.
    std::vector<Ref<kit::Fake>> items;

    void SetUp() override {
        KitFixture::SetUp();
        Array colours;
        for (const Color &c : {C0, C1, C2, C3}) colours.push_back(c);
        Dictionary pals;
        pals["moss"] = colours;
        Dictionary glyphs;
        glyphs["leaf"] = array({"1221", "3..3"});
        // The slide test expects this name as the second frame of "leaf", so renaming one of the
        // two means renaming both there.
        glyphs["leaf2"] = array({"2112", ".33."});
        kit::call(kd, "set_relic", glyphs, pals, baked.callable());
        link();
    }

    // An item of kind p_k with the common defaults, the given properties on top.
    Variant relic(const char *p_k, const Dictionary &p_more = Dictionary()) {
        // The defaults put an item in the top pass (layer 1), halfway through its life (0.5 of
        // 1.0), with p2 level with pos and 40 px to its right. Many expected numbers below rest on
        // these values, so changing one here changes what those tests must expect.
        Dictionary props = dict({{"layer", 1},
                                 {"t", 0.5},
                                 {"dur", 1.0},
                                 {"theme", "moss"},
                                 {"k", p_k},
                                 {"pos", Vector2(40, 30)},
                                 {"p2", Vector2(80, 30)},
                                 {"f", 0.0},
                                 {"sz", 6.0},
                                 {"n", 0},
                                 {"seed", 11},
                                 {"s", "leaf"}});
        // The true lets the given properties overwrite the defaults; without it a key already
        // present would keep its default value.
        props.merge(p_more, true);
        Ref<kit::Fake> f = kit::fake(props);
        items.push_back(f);
        return Variant(f);
    }
    // Clears the canvas log first, so the result holds the commands of this one call, and checks
    // that the native object still validates after it.
    std::vector<kit::CanvasCmd> draw(const Array &p_items, bool p_ground = false, double p_clk = 0.25,
                                     bool p_crowded = false) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "relic_items", item, p_items, p_ground, p_clk, p_crowded);
        EXPECT_TRUE(native->validate());
        return log();
    }
    // Draws in the top pass, so an item with layer 0 would give an empty log here; such items need
    // draw() with p_ground set.
    std::vector<kit::CanvasCmd> draw_one(const Variant &p_item, double p_clk = 0.25, bool p_crowded = false) {
        return draw(array({p_item}), false, p_clk, p_crowded);
    }
    // Keeps the rects in the order they were drawn. The puddle test depends on that order, as it
    // tells the droplets from the pool by their place at the end.
    static std::vector<Rect2> rects(const std::vector<kit::CanvasCmd> &p_log) {
        std::vector<Rect2> out;
        for (const kit::CanvasCmd &cmd : p_log)
            if (cmd.name == kittest::RECT) out.push_back(cmd.args[0]);
        return out;
    }
};

TEST_F(KitRelicItems, NothingIsDrawnWithoutAPainterNotEvenGlyphs) {
    const Array all = array({relic("ring"), relic("mark", dict({{"t", 0.9}})), relic("puddle")});
    // The control: the same items do draw while there is a painter, so the empty logs below come
    // from its absence and not from the items.
    EXPECT_FALSE(draw(all).empty());
    kit::call(kd, "setup", kit::make("RefCounted"), Variant());
    EXPECT_TRUE(draw(all).empty());
    // The second way to have no painter: an object that never had setup called. It is called
    // directly because draw() works on the fixture's kd.
    const Variant bare = kit::make("KitDraw");
    kit::clear_canvas_log(ci);
    kit::call(bare, "relic_items", item, all, false, 0.0, false);
    EXPECT_TRUE(log().empty());
}

TEST_F(KitRelicItems, PassesKindsAndElementsAreFilteredAndEachPropertyReadOnce) {
    const Variant ground = relic("puddle", dict({{"layer", 0}}));
    const Variant top = relic("ring");
    // A null, a number, an object without the item properties and an unknown kind stand among the
    // real items. The ring comes after three of them, so stopping at a bad element instead of
    // passing over it would lose the ring.
    const Array list = array({Variant(), 5, ground, kit::make("RefCounted"), top, relic("nothing")});
    const size_t ground_cmds = draw(list, true).size();
    EXPECT_EQ(ground_cmds, draw(array({ground}), true).size()) << "only the layer-0 item in the ground pass";
    EXPECT_TRUE(fxtest::same_log(draw(list, false), draw(array({top}), false)))
        << "only the others in the top pass";
    EXPECT_TRUE(draw(array({relic("nothing")})).empty()) << "an unknown kind draws nothing";
    // One draw reads every property of the item exactly once.
    kit::Fake *counted = Object::cast_to<kit::Fake>(top);
    const char *const props[] = {"layer", "t", "dur", "theme", "k", "pos", "p2", "f", "sz", "n", "seed", "s"};
    std::vector<int> before;
    // The ring was already read by the draws above, so its counters are not zero; the test
    // compares the difference over one further draw.
    for (const char *name : props) before.push_back(counted->reads(name));
    draw(array({top}));
    for (size_t i = 0; i < std::size(props); i++)
        EXPECT_EQ(counted->reads(props[i]) - before[i], 1) << props[i];
}

TEST_F(KitRelicItems, ProgressIsClampedAndAZeroDurationSteps) {
    // The ring's radius f + (sz - f)(1 - (1 - p)^3) shows p.
    struct Case {
        double t, dur, p;
    };
    // Progress is t / dur held to 0..1, so -1 gives 0 and 3 gives 1. With a duration of 0 there is
    // no division: p is 0 up to and including t = 0, and 1 after it, as 0.1 shows.
    const Case cases[] = {{-1, 1, 0}, {0.5, 1, 0.5}, {3, 1, 1}, {0, 0, 0}, {0.1, 0, 1}, {-0.1, 0, 0}};
    for (const Case &c : cases) {
        const auto expected = expect_fx([&](oskel::FxDraw &p_fx, Object *p_ci) {
            // For p = 0.5 the radius is 2 + 7 * (1 - 0.125) = 8.125. It runs from f = 2 at p = 0
            // to sz = 9 at p = 1, fast at first and then slower.
            p_fx.ring(p_ci, Vector2(40, 30), 2 + (9 - 2) * (1 - std::pow(1 - c.p, 3)), 1.0, C2, c.p, C3);
        });
        EXPECT_TRUE(kittest::same_up_to(
            draw_one(relic("ring", dict({{"t", c.t}, {"dur", c.dur}, {"f", 2.0}, {"sz", 9.0}}))), expected))
            << c.t << " / " << c.dur;
    }
}

TEST_F(KitRelicItems, FxDrawnKindsMatchTheirReferenceCalls) {
    const double p = 0.3;
    struct Case {
        const char *what;
        Variant it;
        // The lambdas capture by reference and run in the loop at the end of this test, while p is
        // still in scope.
        std::function<void(oskel::FxDraw &, Object *)> ref;
    };
    const std::vector<Case> cases = {
        {"ring, squashed", relic("ring", dict({{"t", p}, {"f", 3.0}, {"sz", 12.0}, {"n", 1}})),
         [&](oskel::FxDraw &fx, Object *o) {
             // The radius is 3 + 9 * (1 - 0.343) = 8.913. Setting n to 1 squashes the ring to 0.6,
             // where the default n of 0 leaves 1.0 in the test above.
             fx.ring(o, Vector2(40, 30), 3 + 9 * (1 - std::pow(0.7, 3)), 0.6, C2, p, C3);
         }},
        {"star, diagonal", relic("star", dict({{"t", p}, {"sz", 10.0}, {"n", 5}})),
         [&](oskel::FxDraw &fx, Object *o) {
             // The 0.49 is (1 - p) squared, so the size is 10 * (0.35 + 0.65 * 0.51) = 6.815; a
             // star starts at 0.35 of sz and eases out to all of it.
             fx.star(o, Vector2(40, 30), 10 * (0.35 + 0.65 * (1 - 0.49)), C2, 0, true, Vector2());
         }},
        {"column, growing", relic("column", dict({{"t", p}, {"sz", 30.0}, {"f", 2.0}})),
         [&](oskel::FxDraw &fx, Object *o) {
             // At p = 0.3 the height term is 0.2 + 1.8, held to 1, so the column has its full 30
             // px. The width is 1 + 0.6 * 1.58 = 1.948, and the alpha is 1 - 0.09 = 0.91.
             fx.pillar(o, Vector2(40, 30), 30 * std::min(0.2 + 6 * p, 1.0),
                       1 + 0.6 * std::max((1 - 0.7 * p) * 2, 1.0), Color(C2.r, C2.g, C2.b, float(1 - p * p)),
                       0.25, C3, true);
         }},
        {"streaks", relic("streaks", dict({{"t", p}, {"n", 2}, {"p2", Vector2(40, 70)}})),
         [&](oskel::FxDraw &fx, Object *o) {
             // d = (0, 40), side (-1, 0); offsets -1.5 and 1.5 px; heads 0.39 and 0.31, tails 0.04 and 0.
             fx.tracer(o, Vector2(41.5f, 30 + 40 * float(0.39 - 0.35)), Vector2(41.5f, 30 + 40 * 0.39f),
                       Color(C2.r, C2.g, C2.b, 0.7f), 1);
             // The second streak runs 0.08 behind the first. Its tail would be 0.31 - 0.35 =
             // -0.04, which is held at 0, so the line starts level with pos at y = 30 and ends at
             // 42.4.
             fx.tracer(o, Vector2(38.5f, 30), Vector2(38.5f, 30 + 40 * float(1.3 * p - 0.08)),
                       Color(C1.r, C1.g, C1.b, 0.7f), 1);
         }},
        {"hop near its end", relic("hop", dict({{"t", 0.95}, {"f", 10.0}})),
         [&](oskel::FxDraw &fx, Object *o) {
             // The hop's path goes straight from pos to p2 with a parabola on top: 40 is 4 times
             // f, so the peak at tau = 0.5 is f = 10 px up, at (60, 20).
             const auto arc = [](double tau) {
                 return Vector2(float(40 + 40 * tau), float(30 - 40 * tau * (1 - tau)));
             };
             // The trail reaches 0.22 of the path back from the head, here from tau 0.73 to 0.95,
             // where the head is at (78, 28.1).
             fx.tracer(o, arc(0.95 - 0.22), arc(0.95), C2, 2);
             fx.glow(o, arc(0.95), 2, 2, C2, 0.25);
             fx.star(o, Vector2(80, 30), 4, C3, 1, false, Vector2());
         }},
    };
    for (const Case &c : cases) EXPECT_TRUE(kittest::same_up_to(draw_one(c.it), expect_fx(c.ref))) << c.what;
}

TEST_F(KitRelicItems, AZapHasAtLeastThreePointsAndJittersTwentyTimesASecond) {
    const auto expected = expect_fx([&](oskel::FxDraw &fx, Object *o) {
        PackedVector2Array pts;
        for (const Vector2 &v : {Vector2(40, 30), Vector2(45, 30), Vector2(50, 30)}) pts.push_back(v);
        // Even a 10 px zap gets a middle point, at x = 45. With f at 0 the points stay on the
        // straight line, which is what lets the test write them down. The last argument is 0.75 at
        // p = 0.5.
        fx.bolt(o, pts, C2, 1.0, 1 - 0.5 * 0.5);
        fx.star(o, Vector2(50, 30), 4, C3, 2, false, Vector2());
    });
    EXPECT_TRUE(kittest::same_up_to(draw_one(relic("zap", dict({{"p2", Vector2(50, 30)}}))), expected))
        << "10 px, no jitter";
    const Variant jittery = relic("zap", dict({{"f", 3.0}}));
    // The clock times 20, cut to a whole number, picks the jitter: 0.20 and 0.22 both give 4,
    // while 0.26 gives 5.
    const auto first = draw_one(jittery, 0.20);
    EXPECT_TRUE(fxtest::same_log(draw_one(jittery, 0.22), first)) << "the same twentieth of a second";
    EXPECT_FALSE(fxtest::same_log(draw_one(jittery, 0.26), first)) << "the next one";
}

TEST_F(KitRelicItems, PuddlesStayWithinTheirRaggedLimitAndFadeOut) {
    for (double sz : {0.6, 3.0, 7.5}) {
        const auto cmds = draw_one(relic("puddle", dict({{"sz", sz}, {"t", 0.2}, {"pos", Vector2(50, 60)}})));
        const std::vector<Rect2> all = rects(cmds);
        // Without more than three rects the loop below would check nothing. Writing its bound as k
        // + 3 < size also avoids subtracting from an unsigned count.
        ASSERT_GT(all.size(), 3u) << sz;
        // The last three rects are the droplets; the pool lies within 1.10 sz (1.7 times flatter).
        for (size_t k = 0; k + 3 < all.size(); k++) {
            const Vector2 d = all[k].position - Vector2(50, 60);
            // Weighting y by 1.7 turns the flat pool into a circle. For sz 7.5 the limit is 8.25
            // px sideways but only about 4.85 px up or down.
            EXPECT_LE(std::hypot(double(d.x), 1.7 * d.y), 1.10 * sz + 1e-9) << sz;
            EXPECT_LE(std::abs(d.x), std::ceil(sz)) << sz;
            EXPECT_EQ(all[k].size, Vector2(1, 1));
        }
    }
    const std::vector<Rect2> tiny =
        rects(draw_one(relic("puddle", dict({{"sz", 0.6}, {"pos", Vector2(50, 60)}}))));
    // The limit for 0.6 is 0.66, so a neighbour 1 px to the side is already outside it; one pool
    // rect and the three droplets remain.
    EXPECT_EQ(tiny.size() - 3, 1u) << "sz 0.6 keeps only the centre of rows and columns -1..1";
    // Starts at the largest value so that the first step passes with any count; after that each
    // count may stay level or fall, but not rise.
    size_t last = std::numeric_limits<size_t>::max();
    for (int step = 0; step <= 5; step++) {
        const double p = 0.75 + 0.05 * step;
        const size_t n = rects(draw_one(relic("puddle", dict({{"sz", 8.0}, {"t", p}})))).size();
        EXPECT_LE(n, last) << p;
        last = n;
    }
    // The count includes the droplets, so they must be gone at p = 1 as well as the pool.
    EXPECT_EQ(last, 0u) << "gone at the end";
    // A huge size is capped: radius 256 at most (the droplets, last, scatter with the size).
    const std::vector<Rect2> huge = rects(draw_one(relic("puddle", dict({{"sz", 1e6}}))));
    ASSERT_GT(huge.size(), 3u);
    for (size_t k = 0; k + 3 < huge.size(); k++) EXPECT_LE(std::abs(huge[k].position.x - 40), 256.0f);
    // A radius of 256 gives 2 * 256 + 1 = 513 cells a side. The ragged edge of so large a size
    // lies far outside that square, so it is filled completely and the count is exact.
    EXPECT_EQ(huge.size() - 3, size_t(513 * 513));
}

TEST_F(KitRelicItems, ACrowdedSlideDrawsTheHeadAndOneAfterImage) {
    const Variant crowded_many = relic("slide", dict({{"n", 5}, {"t", 0.9}}));
    const Variant one = relic("slide", dict({{"n", 1}, {"t", 0.9}}));
    const auto crowded = draw_one(crowded_many, 0.0, true);
    EXPECT_FALSE(crowded.empty());
    EXPECT_TRUE(fxtest::same_log(crowded, draw_one(one, 0.0, false)));
    // Without the crowd flag the same item draws more, which shows that the flag, and not the
    // item, cut the after-images.
    EXPECT_GT(draw_one(crowded_many, 0.0, false).size(), crowded.size());
    // f = 1: one still glyph at full coverage, through the baked texture; its second frame on odd twelfths.
    baked.calls.clear();
    draw_one(relic("slide", dict({{"f", 1.0}})), 0.0);
    // The clock times 12 is 1.012 here, cut to 1, which is odd; the extra 0.001 keeps rounding
    // from landing just under 1 and giving the first frame again.
    draw_one(relic("slide", dict({{"f", 1.0}})), 1.0 / 12 + 0.001);
    ASSERT_EQ(baked.calls.size(), 2u);
    EXPECT_EQ(String(baked.calls[0][0]), "leaf");
    EXPECT_EQ(String(baked.calls[1][0]), "leaf2");
}

TEST_F(KitRelicItems, IntegerMovesShiftEveryRectAndTheSameCallDrawsTheSame) {
    // Whole multiples of 4, so that the fades' dither pattern moves along.
    const Vector2 shift(8, -4);
    for (const char *k : {"puddle", "glyph", "mark", "slide"}) {
        const Dictionary base = dict({{"t", 0.9}, {"sz", 5.0}, {"f", 4.0}});
        // A Dictionary is shared on assignment, so without the copy the two writes below would
        // move the base item too.
        Dictionary moved = base.duplicate();
        moved["pos"] = Vector2(40, 30) + shift;
        // p2 moves with pos, which keeps the way between them at (40, 0); a slide travelling a
        // different way would not be a plain shift.
        moved["p2"] = Vector2(80, 30) + shift;
        const auto a = draw_one(relic(k, base)), b = draw_one(relic(k, moved));
        ASSERT_FALSE(a.empty()) << k;
        EXPECT_TRUE(kittest::same_up_to(a, b, shift)) << k;
        // This is a new item with equal properties, so the picture must follow from the values and
        // not from which object carries them.
        EXPECT_TRUE(fxtest::same_log(draw_one(relic(k, base)), a)) << k;
    }
}

TEST_F(KitRelicItems, ShardsBlinkOutAndTakeTheirColourFromTheSeed) {
    const auto expected = expect_fx([&](oskel::FxDraw &fx, Object *o) {
        // With n 3 and seed 2 the frame is 5 % 4 = 1.
        fx.draw(o, "chip", (3 + 2) % 4, Vector2(40, 30), C2, Color(0, 0, 0, 0), 0, Vector2(1.5f, 1.5f));
    });
    EXPECT_TRUE(
        kittest::same_up_to(draw_one(relic("shard", dict({{"t", 0.3}, {"seed", 2}, {"n", 3}}))), expected));
    EXPECT_TRUE(draw_one(relic("shard", dict({{"t", 1.0}}))).empty()) << "fully blinked out";
}

// One bad component is enough: x is not a number while y is a plain 0. The kinds cover both those
// drawn through FxDraw and those drawn as rects.
TEST_F(KitRelicItems, NonFinitePositionsSkipTheItem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char *k : {"ring", "puddle", "zap", "glyph"})
        EXPECT_TRUE(draw_one(relic(k, dict({{"pos", Vector2(nan, 0)}}))).empty()) << k;
}

} // namespace
