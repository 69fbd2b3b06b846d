// FxDraw's sprite effect families: which sprite, frame, scale and colour each parameter set draws.

#include "fx_test_kit.hpp"

#include "kit/clock.hpp"

using namespace godot;
using namespace fxtest;
using oskel::FxDraw;

namespace {

const Color WHITE(1, 1, 1, 1);
// Negative red selects the automatic hot colour.
const Color AUTO_HOT(-1, 0, 0, 1);
const Color NO_HOT(0, 0, 0, 0);

// Sprite names end in the size that setup is given, since the families build the name from the
// chosen size. Each frame is twice its size in width for rings and glows, so the size is a radius;
// for stars it is the full width.
Atlas family_atlas() {
    Atlas atlas;
    // The height of 1.4 times the size builds a squash of 0.7 into the art, so a ring asked for
    // with squash 0.7 needs no extra vertical scale.
    for (int size : {8, 16, 32}) atlas.add("ring_" + std::to_string(size), 2.0f * size, 1.4f * size, 4);
    // Glow frames count time directly (rate 1) and carry a hot layer.
    for (int size : {8, 16, 32})
        atlas.add("glow_" + std::to_string(size), 2.0f * size, 2.0f * size, 8, 1, 100);
    // The widths 34 and 18 are what the smear test divides by to get its expected scales.
    atlas.add("smear", 34, 12, 4, 0, 20).add("smear_s", 18, 8, 4, 0, 20);
    for (int size : {8, 16}) {
        atlas.add("star_" + std::to_string(size), size, size, 3);
        atlas.add("starx_" + std::to_string(size), size, size, 3);
    }
    atlas.add("star_dir", 10, 4, 3);
    atlas.add("billow_s", 6, 6, 5).add("billow_m", 10, 10, 5).add("billow_l", 16, 16, 5);
    // At 16 x 8 the stamp exactly fills an ellipse with radii 8 and 4.
    atlas.add("mk_dirt", 16, 8);
    return atlas;
}

class FxFamiliesTest : public FxFixture {
protected:
    // Kept for the whole test because atlas.which() uses it to turn a source rectangle back into
    // sprite, frame and layer.
    Atlas atlas = family_atlas();

    void SetUp() override {
        FxFixture::SetUp();
        // The three lists are the ring, glow and star sizes. The base SetUp has to run first, as
        // setup() works on the objects it prepares.
        setup(atlas.meta, {8, 16, 32}, {8, 16, 32}, {8, 16});
    }

    // The single blit a family drew: its sprite and frame, and the scale it was drawn at ((1, 1) on the plain
    // path, which issues no transform).
    struct Blit {
        Atlas::Seen seen;
        Vector2 scale;
        bool transformed = false;
        Transform2D xf;
        // Centred on the origin if the blit is transformed, otherwise in canvas coordinates.
        Rect2 dst;
        Color col;
    };
    // Folds the flat list of steps into one entry per sprite. A transform opens an entry, the
    // region after it fills it, and hot layers and the closing transform are passed over. A family
    // that draws two sprites thus gives two entries, whatever the number of commands.
    std::vector<Blit> blits() {
        std::vector<Blit> out;
        const auto all = steps();
        for (size_t i = 0; i < all.size(); i++) {
            Blit b;
            if (all[i].is_xform) {
                b.transformed = true;
                b.xf = all[i].xf;
                b.scale = scale_of(b.xf);
                i++;
            } else {
                b.scale = Vector2(1, 1);
            }
            // A transform with no region after it ends the walk instead of reading past the last
            // step.
            if (i >= all.size()) break;
            b.seen = atlas.which(all[i].region.src);
            b.dst = all[i].region.dst;
            b.col = all[i].region.col;
            // Skip the hot layer and the closing transform that belong to this blit.
            while (i + 1 < all.size() && !all[i + 1].is_xform && atlas.which(all[i + 1].region.src).hot) i++;
            // Skipped only if this blit opened a transform itself. After a plain blit the next
            // transform belongs to the following sprite, as with the alternating stamps of mark.
            if (b.transformed && i + 1 < all.size() && all[i + 1].is_xform) i++;
            out.push_back(b);
        }
        return out;
    }
};

} // namespace

TEST_F(FxFamiliesTest, RingChoosesTheNearestSizeFrameAndScale) {
    struct Case {
        double rad, squash, k;
        const char *sprite;
        int frame;
        Vector2 scale;
    };
    // The x scale is the radius over the size, 100 / 32 = 3.125, and the y scale follows the
    // squash against the built-in 0.7, so 0.35 gives 0.5. The frame is k * 4 cut to a whole number
    // and held within 0 to 3: 0.99 gives 3, 1.5 also 3, and -0.3 gives 0.
    const Case cases[] = {
        // 12 is as far from 8 as from 16: the first wins, and it is more than 12% off, so x scales by 1.5
        // and the squash too (0.7 * 1.5 / 0.7).
        {12, 0.7, 0, "ring_8", 0, Vector2(1.5f, 1.5f)},
        {16.5, 0.7, 0, "ring_16", 0, Vector2(1, 1)},  // within 12%: drawn at the sprite size
        {16.5, 0.72, 0, "ring_16", 0, Vector2(1, 1)}, // q = 1.029 is within 0.06 of 1
        {16, 0.35, 0, "ring_16", 0, Vector2(1, 0.5f)},
        {100, 0.7, 0, "ring_32", 0, Vector2(3.125f, 3.125f)},
        {16, 0.7, 0.99, "ring_16", 3, Vector2(1, 1)},
        {16, 0.7, 1.5, "ring_16", 3, Vector2(1, 1)},
        {16, 0.7, -0.3, "ring_16", 0, Vector2(1, 1)},
        {16, 0.7, 0.25, "ring_16", 1, Vector2(1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rad " << c.rad << " squash " << c.squash << " k " << c.k);
        clear_log();
        kit::call(fx, "ring", item, Vector2(40, 40), c.rad, c.squash, WHITE, c.k, NO_HOT);
        const auto got = blits();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].seen.name, c.sprite);
        EXPECT_EQ(got[0].seen.frame, c.frame);
        EXPECT_NEAR(got[0].scale.x, c.scale.x, 1e-5);
        EXPECT_NEAR(got[0].scale.y, c.scale.y, 1e-5);
    }
    clear_log();
    // A radius this small draws nothing at all, not even the smallest sprite scaled down.
    kit::call(fx, "ring", item, Vector2(40, 40), 1.4, 0.7, WHITE, 0.0, NO_HOT);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxFamiliesTest, GlowScaleFollowsTheRadiiWithinItsLimits) {
    struct Case {
        double rx, ry;
        const char *sprite;
        Vector2 scale;
    };
    // The cap applies to x, and y keeps the ratio of the radii: 50 / 32 is cut to 1.2, and 1.2 *
    // 25 / 50 = 0.6. For size 16, radii of 16.5 and 16.8 are near enough to draw unscaled, while
    // 17.5, about 9 percent off, makes both axes scale.
    const Case cases[] = {
        {50, 25, "glow_32", Vector2(1.2f, 0.6f)}, // 1.5625 times the sprite: capped at 1.2
        {16.5, 16.8, "glow_16", Vector2(1, 1)},    {16.5, 17.5, "glow_16", Vector2(16.5f / 16, 17.5f / 16)},
        {12, 12, "glow_8", Vector2(1.2f, 1.2f)}, // a tie: the earlier size wins, and 1.5 times it is capped
        {9, 9, "glow_8", Vector2(1.125f, 1.125f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rx " << c.rx << " ry " << c.ry);
        clear_log();
        kit::call(fx, "glow", item, Vector2(0, 0), c.rx, c.ry, WHITE, 0.0);
        const auto got = blits();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].seen.name, c.sprite);
        EXPECT_NEAR(got[0].scale.x, c.scale.x, 1e-5);
        EXPECT_NEAR(got[0].scale.y, c.scale.y, 1e-5);
    }
    clear_log();
    // One radius that is too small is enough to draw nothing, even with the other at 5.
    kit::call(fx, "glow", item, Vector2(0, 0), 0.7, 5.0, WHITE, 0.0);
    EXPECT_TRUE(log().empty());
}

// glow has no parameter for the hot colour, so the layer always follows from col, alpha included.
TEST_F(FxFamiliesTest, GlowDrawsItsHotLayerInTheAutomaticColour) {
    const Color col(0.2f, 0.4f, 0.6f, 0.5f);
    kit::call(fx, "glow", item, Vector2(0, 0), 16.0, 16.0, col, 0.0);
    const auto got = regions();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].col, col);
    EXPECT_EQ(got[1].col, FxDraw::hot_color(col));
}

TEST_F(FxFamiliesTest, GlowTimeComesFromItsArgumentTheEffectsClockOrTheEngineClock) {
    // Returns -1 if nothing was drawn, which cannot be mistaken for a frame. The first region is
    // the plain layer, and the hot one after it is ignored.
    const auto frame_of_glow = [this](Vector2 p_c, double p_t) {
        clear_log();
        kit::call(fx, "glow", item, p_c, 16.0, 16.0, WHITE, p_t);
        const auto got = regions();
        return got.empty() ? -1 : atlas.which(got[0].src).frame;
    };
    // The phase at (0, 0) is 0; at (100, 0) it is 0.3, which carries 0.75 over a frame boundary.
    EXPECT_EQ(frame_of_glow(Vector2(0, 0), 0.75), 0);
    // 0.75 + 0.3 = 1.05, which is frame 1. The phase depends on the position, so glows in
    // different places do not change frame together.
    EXPECT_EQ(frame_of_glow(Vector2(100, 0), 0.75), 1);

    kit::call(fx, "set_clock", 2.25);
    // A negative time means none was given, so the shared clock of 2.25 decides and gives frame 2.
    EXPECT_EQ(frame_of_glow(Vector2(0, 0), -1), 2);
    EXPECT_EQ(frame_of_glow(Vector2(0, 0), 5.0), 5); // an explicit time wins over the clock

    // A negative clock counts as unset and passes the choice on to the engine's milliseconds: 6500
    // is 6.5 seconds, frame 6.
    kit::call(fx, "set_clock", -1.0);
    kit::set_ticks_msec(6500);
    EXPECT_EQ(frame_of_glow(Vector2(0, 0), -1), 6);
    kit::set_ticks_msec(9100);
    EXPECT_EQ(frame_of_glow(Vector2(0, 0), -1), 1); // 9 frames wrap to frame 1 of 8
}

TEST_F(FxFamiliesTest, SmearSwitchesSpriteAtTwentyAndFlattensAfterTurning) {
    kit::call(fx, "smear", item, Vector2(10, 10), 0.5, 19.9, WHITE, 0.0, NO_HOT, 1.0);
    auto got = blits();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].seen.name, "smear_s");
    // The length over the sprite width, 19.9 / 18, scales both axes, so the smear keeps its
    // proportions.
    EXPECT_EQ(got[0].xf, Transform2D(0.5f, Vector2(float(19.9 / 18), float(19.9 / 18)), 0, Vector2(10, 10)));

    clear_log();
    kit::call(fx, "smear", item, Vector2(10, 10), 0.0, 20.0, WHITE, 0.6, NO_HOT, 1.0);
    got = blits();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].seen.name, "smear");
    EXPECT_EQ(got[0].seen.frame, 2);
    EXPECT_NEAR(got[0].scale.x, 20.0 / 34, 1e-6);

    // Squashed: turned, then flattened in screen space, drawn even at alpha 0, hot layer included.
    const Transform2D base(0.1f, Vector2(1, 1), 0, Vector2(3, 4));
    kit::call(fx, "set_base", base);
    clear_log();
    // A length of 34 equals the sprite width, so no scale enters the expected transform. The
    // centre 10.5 rounds to 11.
    kit::call(fx, "smear", item, Vector2(10.5f, 10), 0.5, 34.0, Color(1, 1, 1, 0), 0.0, AUTO_HOT, 0.5);
    const auto squashed = steps();
    ASSERT_EQ(squashed.size(), 4u);
    const Transform2D flatten(0, Vector2(1, 0.5f), 0, Vector2(11, 10));
    const Transform2D turn(0.5f, Vector2(1, 1), 0, Vector2());
    // Read from right to left: the sprite is turned, then flattened, then put under the base.
    // Flattening first would thin the smear along its own axis instead of the screen's.
    EXPECT_EQ(squashed[0].xf, base * flatten * turn);
    EXPECT_EQ(squashed[1].region.dst, Rect2(-17, -6, 34, 12));
    EXPECT_TRUE(atlas.which(squashed[2].region.src).hot);
    // The automatic colour takes over the alpha of 0. This path has no early exit for alpha, so
    // all four steps are issued.
    EXPECT_EQ(squashed[2].region.col, FxDraw::hot_color(Color(1, 1, 1, 0)));
    EXPECT_EQ(squashed[3].xf, base);
}

TEST_F(FxFamiliesTest, StarDrawsTheNearestSizeWithAnOptionalFlare) {
    const Color col(0.3f, 0.6f, 0.9f, 0.7f);
    // 14 is 2 away from 16 and 6 away from 8, so the larger sprite is taken.
    kit::call(fx, "star", item, Vector2(20, 20), 14.0, col, 0, false, Vector2(0, 0));
    auto got = blits();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].seen.name, "star_16");
    EXPECT_FALSE(got[0].transformed);            // stars are never scaled
    EXPECT_EQ(got[0].col, Color(1, 1, 1, 0.7f)); // frame 0 is white with col's alpha

    clear_log();
    kit::call(fx, "star", item, Vector2(20, 20), 16.0, col, 2, true, Vector2(3, 4));
    got = blits();
    ASSERT_EQ(got.size(), 2u);
    // The flare comes first and therefore lies beneath the star.
    EXPECT_EQ(got[0].seen.name, "star_dir");
    EXPECT_EQ(got[0].seen.frame, 2);
    // The direction (3, 4) is normalised to (0.6, 0.8) and carries the flare 12 pixels out, to
    // (27.2, 29.6), which rounds to (27, 30).
    EXPECT_EQ(got[0].xf,
              Transform2D(float(std::atan2(4.0, 3.0)), Vector2(2, 2), 0, Vector2(27, 30))); // 20 + 0.6 * 12
    EXPECT_EQ(got[1].seen.name, "starx_16");
    EXPECT_EQ(got[1].col, col);
}

TEST_F(FxFamiliesTest, BillowPicksOneOfThreePuffs) {
    struct Case {
        double r;
        bool flip;
        double k;
        const char *sprite;
        Vector2 scale;
        int frame;
    };
    // The scale is the radius over half the sprite's width: 4.5 / 5 = 0.9, 7 / 8 = 0.875 and 3 / 3
    // = 1. Of the 5 frames, k 0.5 gives 2 and k 0.99 gives 4. Flipping negates x alone.
    const Case cases[] = {
        {4.5, false, 0.0, "billow_m", Vector2(0.9f, 0.9f), 0},
        {7, false, 0.5, "billow_l", Vector2(0.875f, 0.875f), 2},
        {3, false, 0.99, "billow_s", Vector2(1, 1), 4},
        {7, true, 0.0, "billow_l", Vector2(-0.875f, 0.875f), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " flip " << c.flip);
        clear_log();
        kit::call(fx, "billow", item, Vector2(5, 5), c.r, WHITE, c.k, c.flip);
        const auto got = blits();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].seen.name, c.sprite);
        EXPECT_EQ(got[0].seen.frame, c.frame);
        EXPECT_NEAR(got[0].scale.x, c.scale.x, 1e-6);
        EXPECT_NEAR(got[0].scale.y, c.scale.y, 1e-6);
    }
}

TEST_F(FxFamiliesTest, MarkStretchesOrScattersStamps) {
    kit::call(fx, "mark", item, "mk_dirt", Vector2(50, 50), 8.0, 4.0, WHITE, NO_HOT, 0);
    auto got = blits();
    ASSERT_EQ(got.size(), 1u);
    // Radii 8 and 4 match the 16 x 8 sprite, so it is drawn once on the path without a transform.
    EXPECT_FALSE(got[0].transformed);

    clear_log();
    kit::call(fx, "mark", item, "mk_dirt", Vector2(50, 50), 4.0, 1.0, WHITE, NO_HOT, 0);
    got = blits();
    ASSERT_EQ(got.size(), 1u);
    // 4 / 8 = 0.5 is used as it is, while 1 / 4 = 0.25 is raised to 0.3.
    EXPECT_EQ(got[0].scale, Vector2(0.5f, 0.3f)); // never below 0.3 of the sprite

    clear_log();
    kit::call(fx, "mark", item, "mk_dirt", Vector2(50, 50), 24.0, 12.0, WHITE, NO_HOT, 3);
    got = blits();
    ASSERT_EQ(got.size(), 12u); // ceil(3 * 3 * 1.3)
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].transformed, i % 2 == 1) << i; // odd stamps are mirrored
        if (got[i].transformed) {
            EXPECT_EQ(got[i].scale, Vector2(-1, 1));
        }
        EXPECT_EQ(got[i].seen.frame, 0);
    }
    // auto makes a copy here, so the first drawing survives the clear_log() below and can be
    // compared with the second.
    const auto first = log();
    clear_log();
    kit::call(fx, "mark", item, "mk_dirt", Vector2(50, 50), 24.0, 12.0, WHITE, NO_HOT, 3);
    EXPECT_EQ(steps().size(), steps_of(first).size());
    // The same seed must place the stamps alike, or a mark redrawn each frame would flicker.
    EXPECT_EQ(regions()[0].dst, regions_of(first)[0].dst);

    clear_log();
    kit::call(fx, "mark", item, "no_such_mark", Vector2(50, 50), 24.0, 12.0, WHITE, NO_HOT, 3);
    EXPECT_TRUE(log().empty());
}

// Negative seeds scatter like any other seed: every stamp stays inside the ellipse.
TEST_F(FxFamiliesTest, MarkWithANegativeSeedKeepsItsStampsOnTheEllipse) {
    for (int32_t seed : {-1, -7, -1000}) {
        SCOPED_TRACE(seed);
        clear_log();
        kit::call(fx, "mark", item, "mk_dirt", Vector2(50, 50), 24.0, 12.0, WHITE, NO_HOT, seed);
        const auto got = blits();
        ASSERT_EQ(got.size(), 12u);
        for (const Blit &b : got) {
            // A mirrored stamp has its position in the transform, a plain one in its destination
            // rectangle.
            const Vector2 centre = b.transformed ? b.xf.get_origin() : b.dst.get_center();
            ASSERT_TRUE(finite(centre));
            // Stamp centres stay within 0.7 of each radius, 16.8 across and 8.4 down. The extra 1
            // allows for rounding to whole pixels.
            EXPECT_LE(std::abs(centre.x - 50), 24 * 0.7 + 1);
            EXPECT_LE(std::abs(centre.y - 50), 12 * 0.7 + 1);
        }
    }
}

TEST_F(FxFamiliesTest, SizesOfZeroOrLessAreMissingSprites) {
    Atlas zero;
    // The sprites are present in the atlas, so it is the size of 0 that must rule them out. Scales
    // are a radius over the size, and 0 would leave nothing to divide by.
    zero.add("ring_0", 4, 4, 4).add("glow_0", 4, 4, 1);
    setup(zero.meta, {0}, {0});
    kit::call(fx, "ring", item, Vector2(10, 10), 3.0, 0.7, WHITE, 0.0, NO_HOT);
    kit::call(fx, "glow", item, Vector2(10, 10), 1.0, 1.0, WHITE, 0.0);
    kit::call(fx, "glow", item, Vector2(10, 10), 3.0, 3.0, WHITE, 0.0);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxFamiliesTest, AMissingSizeSpriteIsNotReplacedByTheNextSize) {
    Atlas sparse;
    sparse.add("ring_16", 32, 22, 4);
    setup(sparse.meta, {8, 16});
    // The nearest size is chosen from the list given to setup, and the sprite is looked up
    // afterwards. Radius 8 therefore settles on ring_8 and draws nothing, though ring_16 exists;
    // radius 15 settles on 16 and draws.
    kit::call(fx, "ring", item, Vector2(10, 10), 8.0, 0.7, WHITE, 0.0, NO_HOT); // ring_8 is missing
    EXPECT_TRUE(log().empty());
    kit::call(fx, "ring", item, Vector2(10, 10), 15.0, 0.7, WHITE, 0.0, NO_HOT);
    EXPECT_EQ(regions().size(), 1u);
}
