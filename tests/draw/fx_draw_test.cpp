// FxDraw's object, atlas, lookups, blits, canvas target and recording rule, seen as a script sees them.

#include "fx_test_kit.hpp"

#include "draw/draw_rec.hpp"

#include "kit/classes.hpp"
#include "kit/fake.hpp"

using namespace godot;
using namespace fxtest;
using oskel::FxDraw;

namespace {

const Color WHITE(1, 1, 1, 1);
// Alpha 0 skips the hot layer, so even a sprite that has one draws a single region.
const Color NO_HOT(0, 0, 0, 0);
// A negative red asks for the automatic hot colour, which takes its alpha from the main colour and
// not from here.
const Color AUTO_HOT(-1, 0, 0, 1);

// spark: 8 x 8 frames, 4 of them, 12 frames per second, 2 per row, hot layer 8 below.
Dictionary spark_meta() {
    Dictionary meta;
    // The numbers are x, y, width, height, frame count, rate, frames per row and the distance down
    // to the hot layer. The hot frame of frame 3 is thus at (8, 8 + 8).
    meta["spark"] = numbers({0, 0, 8, 8, 4, 12, 2, 8});
    return meta;
}

// box: one 4 x 4 frame at (32, 0) with a hot layer at (32, 4); flat: the same without a hot layer.
Dictionary box_meta() {
    Dictionary meta;
    // Ids follow the order of insertion, so box is 0 and flat is 1. Tests that pass id 0 straight
    // to a native blit depend on box coming first.
    meta["box"] = numbers({32, 0, 4, 4, 1, 0, 1, 4});
    // The height of 6 differs from the width, so half sizes of 2 and 3 can be told apart in the
    // expected rectangles.
    meta["flat"] = numbers({40, 0, 4, 6, 1, 0, 1, 0});
    return meta;
}

class FxDrawTest : public FxFixture {
protected:
    // Goes through the bound method, as a script would, with the frame fixed at 0. Tests that need
    // a sprite id or a raw canvas RID call native directly.
    void draw(const char *p_name, Vector2 p_pos, Color p_col, Color p_hot, double p_rot, Vector2 p_scale) {
        kit::call(fx, "draw", item, p_name, 0, p_pos, p_col, p_hot, p_rot, p_scale);
    }
};

} // namespace

// Pins the interface that scripts see. Rows are compared by index, so a method that is added,
// moved or given another argument name in the binding needs the same change in this table. No
// method may be static or have default values, and ribbon_mesh and px_line_segs are the two const
// ones.
TEST_F(FxDrawTest, BindsAllTwentyNineMethodsInTableOrder) {
    struct Row {
        const char *name;
        std::vector<std::string> args;
        bool is_const;
    };
    const std::vector<Row> table = {
        {"setup", {"meta", "tex", "ring_r", "glow_r", "star_s", "tn_w", "pool_r"}, false},
        {"set_base", {"xf"}, false},
        {"draw", {"ci", "name", "f", "c", "col", "hot", "rot", "sc"}, false},
        {"draw_foot", {"ci", "name", "f", "foot", "col", "hot", "flip", "sc"}, false},
        {"ring", {"ci", "c", "rad", "squash", "col", "k", "hot"}, false},
        {"glow", {"ci", "c", "rx", "ry", "col", "t"}, false},
        {"set_clock", {"t"}, false},
        {"star", {"ci", "c", "size", "col", "f", "diag", "dir"}, false},
        {"tracer", {"ci", "a", "b", "col", "w"}, false},
        {"beam", {"ci", "a", "b", "col", "k", "t", "hot"}, false},
        {"pillar", {"ci", "base", "h", "half", "col", "t", "hot", "splash"}, false},
        {"smear", {"ci", "c", "ang", "size", "col", "k", "hot", "squash"}, false},
        {"sweep", {"ci", "c", "r", "sq", "tail", "head", "width", "col", "fade", "hot"}, false},
        {"tornado", {"ci", "foot", "r", "col", "t", "front", "grow", "debris", "seed", "sink"}, false},
        {"skirt", {"ci", "foot", "r", "col", "t"}, false},
        {"billow", {"ci", "c", "r", "col", "k", "flip"}, false},
        {"rune_ring", {"ci", "c", "r", "sq", "col", "t", "spin", "n"}, false},
        {"bolt", {"ci", "pts", "col", "wd", "k"}, false},
        {"mark", {"ci", "name", "c", "rx", "ry", "col", "hot", "seed"}, false},
        {"tendril", {"ci", "pts", "col", "rim", "root_w", "tip"}, false},
        {"fill", {"ci", "c", "rx", "ry", "col"}, false},
        {"patches", {"ci", "data"}, false},
        {"ribbon_mesh", {"pts", "wd", "col", "al", "hard", "closed", "min_half"}, true},
        {"px_line", {"ci", "a", "b", "col", "w"}, false},
        {"px_line_segs", {"a", "b", "w"}, true},
        {"px_ring", {"ci", "c", "rx", "ry", "col", "th"}, false},
        {"px_disc", {"ci", "c", "rx", "ry", "col"}, false},
        {"px_glow", {"ci", "c", "rx", "ry", "col"}, false},
        {"px_stipple", {"ci", "c", "rx", "ry", "col"}, false},
    };
    const auto methods = kit::methods_of("FxDraw");
    // Has to be an ASSERT: with fewer methods than rows, the loop would index past the end of the
    // list.
    ASSERT_EQ(methods.size(), table.size());
    for (size_t i = 0; i < table.size(); i++) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(methods[i].name, table[i].name);
        EXPECT_EQ(methods[i].arg_names, table[i].args);
        EXPECT_TRUE(methods[i].default_values.empty());
        EXPECT_FALSE(methods[i].is_static);
        EXPECT_EQ(methods[i].is_const, table[i].is_const);
    }
}

// Registered eleventh: after the ten classes that precede it in the fixed order, before all others.
TEST_F(FxDrawTest, IsRegisteredAtItsPositionAsARefCounted) {
    const std::set<std::string> before = {"BootPresent", "CrowdCore", "ParticleCore", "SpriteBatch",
                                          "SnapScan",    "PartClock", "MarkClock",    "ActClock",
                                          "GunMechCore", "RepCore"};
    const auto classes = kit::classes();
    // The class count stands for "not found", and ASSERT_LT turns it into a failure before
    // position is used as an index.
    size_t position = classes.size();
    for (size_t i = 0; i < classes.size(); i++) {
        if (classes[i].name == "FxDraw") position = i;
    }
    ASSERT_LT(position, classes.size());
    EXPECT_EQ(classes[position].parent, "RefCounted");
    EXPECT_FALSE(classes[position].is_abstract);
    for (size_t i = 0; i < classes.size(); i++) {
        if (i != position) {
            // The equality works in both directions: a class ahead of FxDraw must be in the set,
            // and one behind it must not be. The order among the ten themselves is left open.
            EXPECT_EQ(before.count(classes[i].name) == 1, i < position) << classes[i].name;
        }
    }
}

// Without an atlas a name resolves to -1, and drawing by name then quietly issues nothing instead
// of failing, so callers need not check first.
TEST_F(FxDrawTest, BeforeSetupNothingResolvesAndNothingDraws) {
    EXPECT_EQ(native->find_sprite("spark"), -1);
    EXPECT_EQ(native->find_sprite(""), -1);
    // An invalid id gives frame 0 whatever the time is.
    EXPECT_EQ(native->frame_at(-1, 3.5), 0);
    draw("spark", Vector2(5, 5), WHITE, AUTO_HOT, 0.0, Vector2(1, 1));
    kit::call(fx, "draw_foot", item, "spark", 0, Vector2(5, 5), WHITE, AUTO_HOT, true, 2.0);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxDrawTest, FrameRegionsAndFrameTimesOfTheSparkSprite) {
    setup(spark_meta());
    ASSERT_EQ(native->find_sprite("spark"), 0);
    // Names are matched with regard to case.
    EXPECT_EQ(native->find_sprite("Spark"), -1);

    struct RegionCase {
        int32_t frame;
        bool hot;
        Rect2 expected;
    };
    // Frames wrap in both directions before being split into column and row. Frame 5 becomes 1,
    // column 1 of row 0, at (8, 0); frame -1 becomes 3, column 1 of row 1, at (8, 8). Frame -4
    // becomes 0, and its hot layer lies 8 lower, at (0, 8).
    const RegionCase regions[] = {
        {0, false, Rect2(0, 0, 8, 8)}, {1, false, Rect2(8, 0, 8, 8)}, {2, false, Rect2(0, 8, 8, 8)},
        {3, false, Rect2(8, 8, 8, 8)}, {3, true, Rect2(8, 16, 8, 8)}, {-1, false, Rect2(8, 8, 8, 8)},
        {5, false, Rect2(8, 0, 8, 8)}, {-4, true, Rect2(0, 8, 8, 8)},
    };
    for (const RegionCase &c : regions) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " hot " << c.hot);
        EXPECT_EQ(native->frame_region(0, c.frame, c.hot), c.expected);
    }

    // rate 12 scales time: 0.5 s is frame 6, which wraps to 2; negative times keep their sign.
    const std::pair<double, int32_t> times[] = {{0.0, 0}, {0.5, 2}, {0.09, 1}, {-0.05, -1}, {1.0, 0}};
    // 0.09 * 12 = 1.08 gives frame 1, and -0.05 * 12 = -0.6 is floored to -1. frame_at may
    // therefore return a negative frame, which frame_region wraps to the end of the strip. At 1.0
    // the 12 frames are three full rounds of 4, so the result is 0.
    for (const auto &[t, frame] : times) EXPECT_EQ(native->frame_at(0, t), frame) << "t " << t;
}

TEST_F(FxDrawTest, FrameGeometryOfSlowStackedAndShortEntries) {
    Dictionary meta;
    meta["slow"] = numbers({0, 0, 8, 8, 4, 1, 4, 0});    // rate 1: time counts frames
    meta["stack"] = numbers({50, 10, 6, 5, 3, 0, 0, 0}); // columns 0: one frame per row
    meta["short"] = numbers({7, 9});                     // missing elements read as 0
    setup(meta);
    const int32_t slow = native->find_sprite("slow");
    const int32_t stack = native->find_sprite("stack");
    const int32_t shorty = native->find_sprite("short");

    EXPECT_EQ(native->frame_at(slow, 2.7), 2);
    // Floored, not cut off towards zero: -0.5 gives -1, so the frame before time 0 is the last one
    // and frame 0 is not shown twice as long.
    EXPECT_EQ(native->frame_at(slow, -0.5), -1);
    EXPECT_EQ(native->frame_region(slow, -1, false), Rect2(24, 0, 8, 8)); // frame -1 shows the last frame

    // With a single column each frame lies one height of 5 further down: y is 10, 15 and 20 while
    // x stays at 50.
    EXPECT_EQ(native->frame_region(stack, 0, false), Rect2(50, 10, 6, 5));
    EXPECT_EQ(native->frame_region(stack, 1, false), Rect2(50, 15, 6, 5));
    EXPECT_EQ(native->frame_region(stack, 2, false), Rect2(50, 20, 6, 5));

    // count 0 behaves as one frame, columns 0 as one column, no hot layer.
    EXPECT_EQ(native->frame_region(shorty, 5, false), Rect2(7, 9, 0, 0));
    // Asking for a hot layer that the sprite lacks gives the empty rectangle, not the plain frame
    // at (7, 9).
    EXPECT_EQ(native->frame_region(shorty, 0, true), Rect2());
    EXPECT_EQ(native->frame_at(shorty, 9.0), 0);
}

TEST_F(FxDrawTest, KeysThatConvertToTheSameNameResolveToTheLaterEntry) {
    Dictionary meta;
    // The integer 5 and the string "5" are different Dictionary keys but become the same sprite
    // name. Both entries keep an id and a region of their own; the name alone leads to the later
    // one.
    meta[5] = numbers({0, 0, 1, 1, 1, 0, 1, 0});
    meta["5"] = numbers({10, 0, 1, 1, 1, 0, 1, 0});
    setup(meta);
    EXPECT_EQ(native->find_sprite("5"), 1);
    EXPECT_EQ(native->frame_region(0, 0, false), Rect2(0, 0, 1, 1));
    EXPECT_EQ(native->frame_region(1, 0, false), Rect2(10, 0, 1, 1));
}

// Drawers resolve ids once in their own setup; a later setup with fewer sprites must not let those ids reach
// past the new sprite list.
TEST_F(FxDrawTest, ASecondSetupForgetsOldNamesAndStaleIdsDrawNothing) {
    // Adding spark after box and flat gives it id 2, which is one past the end once the second
    // setup has loaded just those two.
    Dictionary first = box_meta();
    first["spark"] = numbers({0, 0, 8, 8, 4, 12, 2, 8});
    setup(first);
    const int32_t stale = native->find_sprite("spark");
    ASSERT_EQ(stale, 2);

    setup(box_meta());
    EXPECT_EQ(native->find_sprite("spark"), -1);
    EXPECT_FALSE(native->has_sprite(stale));
    EXPECT_EQ(native->frame_region(stale, 0, false), Rect2());
    EXPECT_EQ(native->frame_at(stale, 1.0), 0);
    // Both blit paths have to check the id themselves, because native callers pass it without a
    // lookup by name. The -7 covers ids below zero, which has to be caught as well as those past
    // the end.
    native->blit(ci, stale, 0, Vector2(10, 10), WHITE, AUTO_HOT, Vector2(1, 1));
    native->blit_rot(ci, stale, 0, Vector2(10, 10), WHITE, AUTO_HOT, 1.0, Vector2(2, 2));
    native->blit(ci, -7, 0, Vector2(10, 10), WHITE, AUTO_HOT, Vector2(1, 1));
    EXPECT_TRUE(log().empty());
}

// With rotation 0 and scale (1, 1) the position goes into the destination rectangle itself, so
// there is no transform to set or undo.
TEST_F(FxDrawTest, PlainBlitRoundsTheTopLeftCornerAndIssuesNoTransform) {
    setup(box_meta());
    const Color col(0.5f, 0.25f, 0.0f, 0.5f);
    draw("box", Vector2(10.5f, 10.5f), col, Color(0.1f, 0.2f, 0.3f, 0.4f), 0.0, Vector2(1, 1));
    const auto got = steps();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].is_xform);
    EXPECT_EQ(got[0].region.dst, Rect2(9, 9, 4, 4)); // 10.5 - 2 = 8.5 rounds away from zero to 9
    EXPECT_EQ(got[0].region.src, Rect2(32, 0, 4, 4));
    EXPECT_EQ(got[0].region.col, col);
    EXPECT_EQ(got[1].region.dst, Rect2(9, 9, 4, 4));
    // The hot layer has the same destination as the frame and a source 4 lower in the atlas.
    EXPECT_EQ(got[1].region.src, Rect2(32, 4, 4, 4));
    EXPECT_EQ(got[1].region.col, Color(0.1f, 0.2f, 0.3f, 0.4f));

    // The texture, transpose false and clip_uv true go with every region.
    const kit::CanvasCmd &cmd = log()[0];
    // The log leaves out the canvas item, so index 0 is the destination rectangle, 1 the texture,
    // 2 the source and 3 the colour.
    EXPECT_EQ(RID(cmd.args[1]), tex);
    EXPECT_FALSE(bool(cmd.args[4]));
    EXPECT_TRUE(bool(cmd.args[5]));
}

TEST_F(FxDrawTest, ScaledBlitUnderABaseIssuesTransformRegionsThenTheBaseAgain) {
    setup(box_meta());
    // The base both turns and moves, so multiplying it with the sprite's own transform in the
    // wrong order would give a different result.
    const Transform2D base(0.5f, Vector2(1, 1), 0, Vector2(100, 50));
    kit::call(fx, "set_base", base);
    EXPECT_TRUE(log().empty()); // set_base itself issues nothing

    draw("flat", Vector2(3.5f, -2.5f), WHITE, AUTO_HOT, 0.0, Vector2(2, 2));
    const auto got = steps();
    ASSERT_EQ(got.size(), 3u); // flat has no hot layer
    ASSERT_TRUE(got[0].is_xform);
    // The centre (3.5, -2.5) rounds away from zero to (4, -3) before the base is applied. Position
    // and scale sit in the transform, so the 4 x 6 frame is drawn unscaled around the origin, from
    // (-2, -3).
    EXPECT_EQ(got[0].xf, base * Transform2D(0, Vector2(2, 2), 0, Vector2(4, -3)));
    EXPECT_EQ(got[1].region.dst, Rect2(-2, -3, 4, 6));
    // The closing transform is the base and not the identity. A set transform stays in force for
    // the commands after it, so anything else would take later drawing out of the base.
    ASSERT_TRUE(got[2].is_xform);
    EXPECT_EQ(got[2].xf, base);

    clear_log();
    draw("box", Vector2(0, 0), WHITE, AUTO_HOT, 0.0, Vector2(2, 2));
    const auto with_hot = steps();
    // Frame and hot layer share one pair of transforms: set, frame, hot layer, restore.
    ASSERT_EQ(with_hot.size(), 4u);
    EXPECT_TRUE(with_hot[0].is_xform);
    EXPECT_EQ(with_hot[1].region.src, Rect2(32, 0, 4, 4));
    EXPECT_EQ(with_hot[2].region.src, Rect2(32, 4, 4, 4));
    EXPECT_TRUE(with_hot[3].is_xform);
}

TEST_F(FxDrawTest, HotLayerColourRules) {
    setup(box_meta());
    const Color col(0.5f, 0.25f, 0.0f, 0.5f);
    const Color automatic = FxDraw::hot_color(col);
    // Each channel moves 72 percent of the way to 1: 0.5 + 0.5 * 0.72 = 0.86 and 0.25 + 0.75 *
    // 0.72 = 0.79. Alpha is carried over unchanged.
    EXPECT_NEAR(automatic.r, 0.86f, 1e-6);
    EXPECT_NEAR(automatic.g, 0.79f, 1e-6);
    EXPECT_NEAR(automatic.b, 0.72f, 1e-6);
    EXPECT_EQ(automatic.a, 0.5f);

    // hot_drawn is compared when two regions are expected; the rows with one region leave it at
    // Color().
    struct Case {
        const char *what;
        const char *sprite;
        Color hot;
        size_t regions;
        Color hot_drawn;
    };
    const Case cases[] = {
        {"negative red picks the automatic colour with col's alpha", "box", Color(-0.1f, 0.9f, 0.9f, 0.2f), 2,
         automatic},
        {"an explicit hot colour is used as given", "box", Color(0, 1, 0, 1), 2, Color(0, 1, 0, 1)},
        {"alpha 0 skips the hot layer", "box", Color(0, 1, 0, 0), 1, Color()},
        {"no hot layer, whatever the hot colour", "flat", Color(-1, 0, 0, 1), 1, Color()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_log();
        draw(c.sprite, Vector2(8, 8), col, c.hot, 0.0, Vector2(1, 1));
        const auto got = regions();
        ASSERT_EQ(got.size(), c.regions);
        EXPECT_EQ(got[0].col, col);
        if (c.regions == 2) {
            EXPECT_EQ(got[1].col, c.hot_drawn);
        }
    }
}

// An alpha of 0 or less has to be caught before the first transform is issued. The scaled and
// turned calls would otherwise leave a set and restore pair around nothing.
TEST_F(FxDrawTest, AlphaZeroIssuesNothingNotEvenTransforms) {
    setup(box_meta());
    kit::call(fx, "set_base", Transform2D(0, Vector2(3, 3), 0, Vector2(1, 1)));
    for (const Vector2 scale : {Vector2(1, 1), Vector2(2, 2)}) {
        draw("box", Vector2(8, 8), Color(1, 1, 1, 0), AUTO_HOT, 0.0, scale);
        draw("box", Vector2(8, 8), Color(1, 1, 1, -0.5f), AUTO_HOT, 0.7, scale);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(FxDrawTest, BlitRotTransformsOnlyWhenTurnedOrScaled) {
    setup(box_meta());
    native->blit_rot(ci, 0, 0, Vector2(8, 8), WHITE, NO_HOT, 0.0, Vector2(1, 1));
    EXPECT_EQ(count_named(log(), XFORM), 0u);
    clear_log();
    native->blit_rot(ci, 0, 0, Vector2(8, 8), WHITE, NO_HOT, 0.0, Vector2(2, 2));
    // One transform places the sprite and one restores the base.
    EXPECT_EQ(count_named(log(), XFORM), 2u);
    clear_log();
    native->blit_rot(ci, 0, 0, Vector2(8.5f, 8), WHITE, NO_HOT, 0.5, Vector2(1, 1));
    const auto got = steps();
    ASSERT_EQ(got.size(), 3u);
    // The position is rounded here too, 8.5 to 9, although the turned frame no longer lines up
    // with whole pixels.
    EXPECT_EQ(got[0].xf, Transform2D(0.5f, Vector2(1, 1), 0, Vector2(9, 8)));
}

TEST_F(FxDrawTest, DrawFootStandsTheFrameOnTheFootPoint) {
    setup(box_meta()); // flat is 4 x 6
    struct Case {
        const char *what;
        bool flip;
        double sc;
        bool transformed;
        // The top left corner of the destination if nothing is transformed, otherwise the origin
        // of the transform, which is the centre of the frame.
        Vector2 origin_or_corner;
        Vector2 scale;
    };
    // The foot is at (10, 20). Unscaled, the 4 x 6 frame starts at (10 - 2, 20 - 6) = (8, 14).
    // Through a transform its centre lies half the scaled height above the foot: 20 - 3 = 17 at
    // scale 1 and 20 - 6 = 14 at scale 2. Flipping negates the x scale and leaves the centre where
    // it is.
    const Case cases[] = {
        {"unscaled: bottom edge on the foot", false, 1.0, false, Vector2(8, 14), Vector2(1, 1)},
        {"flip at scale 1 mirrors through a transform", true, 1.0, true, Vector2(10, 17), Vector2(-1, 1)},
        {"scale 2 puts the centre a full frame height up", false, 2.0, true, Vector2(10, 14), Vector2(2, 2)},
        {"flip at scale 2", true, 2.0, true, Vector2(10, 14), Vector2(-2, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_log();
        kit::call(fx, "draw_foot", item, "flat", 0, Vector2(10, 20), WHITE, AUTO_HOT, c.flip, c.sc);
        const auto got = steps();
        if (!c.transformed) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].region.dst, Rect2(c.origin_or_corner, Vector2(4, 6)));
            continue;
        }
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].xf, Transform2D(0, c.scale, 0, c.origin_or_corner));
        // Scale and mirroring live in the transform, so the rectangle is the same for every
        // transformed case.
        EXPECT_EQ(got[1].region.dst, Rect2(-2, -3, 4, 6));
    }
}

// Draws the same sprite twice, first to the server and then into a recording, and expects the slot
// to hold the same four steps in the same order: transform, frame, hot layer, base.
TEST_F(FxDrawTest, AnActiveRecorderTakesTheCommandsInsteadOfTheServer) {
    setup(box_meta());
    kit::call(fx, "set_base", Transform2D(0.25f, Vector2(1, 1), 0, Vector2(5, 5)));
    draw("box", Vector2(6, 7), WHITE, AUTO_HOT, 0.3, Vector2(2, 1));
    const auto direct = steps();
    ASSERT_EQ(direct.size(), 4u);
    clear_log();

    Variant rec = kit::make("DrawRec");
    oskel::DrawRec *recorder = Object::cast_to<oskel::DrawRec>(rec);
    ASSERT_NE(recorder, nullptr);
    // A slot other than 0 shows that the commands go to the slot named in begin.
    kit::call(rec, "begin", 3);
    draw("box", Vector2(6, 7), WHITE, AUTO_HOT, 0.3, Vector2(2, 1));
    kit::call(rec, "end");
    EXPECT_TRUE(log().empty());
    // The canvas of the empty RID is looked at as well, since that is where a draw without a
    // usable target ends up.
    EXPECT_TRUE(kit::canvas_log(RID()).empty());

    const oskel::DrawSlot *slot = recorder->slot(3);
    ASSERT_EQ(slot->cmds.size(), direct.size());
    for (size_t i = 0; i < direct.size(); i++) {
        const oskel::DrawCmd &cmd = slot->cmds[i];
        if (direct[i].is_xform) {
            ASSERT_EQ(cmd.op, oskel::DRAW_OP_XFORM);
            // A recorded transform is spread over two arrays: the x axis in dst[0] and dst[1], the
            // y axis in dst[2] and dst[3], the origin in src[0] and src[1].
            const Transform2D xf(Vector2(cmd.dst[0], cmd.dst[1]), Vector2(cmd.dst[2], cmd.dst[3]),
                                 Vector2(cmd.src[0], cmd.src[1]));
            EXPECT_EQ(xf, direct[i].xf);
            continue;
        }
        ASSERT_EQ(cmd.op, oskel::DRAW_OP_TEX_REGION);
        // Clipping is the sole flag set, which matches transpose false and clip_uv true in the
        // direct call.
        EXPECT_EQ(cmd.flags, oskel::DRAW_FLAG_CLIP_UV);
        EXPECT_EQ(cmd.texture, tex);
        EXPECT_EQ(Rect2(cmd.dst[0], cmd.dst[1], cmd.dst[2], cmd.dst[3]), direct[i].region.dst);
        EXPECT_EQ(Rect2(cmd.src[0], cmd.src[1], cmd.src[2], cmd.src[3]), direct[i].region.src);
        EXPECT_EQ(cmd.color, direct[i].region.col);
    }
}

TEST_F(FxDrawTest, ANonCanvasItemTargetDrawsIntoTheEmptyCanvasItem) {
    setup(box_meta());
    const Variant not_a_canvas_item = kit::fake(Dictionary());
    // Covers no object at all, an object that is not a canvas item, and the FxDraw itself. Each
    // falls back to the empty RID rather than raising an error or dropping the command.
    for (const Variant &target : {Variant(), not_a_canvas_item, fx}) {
        // The three targets share the log of the empty RID, so it is emptied each time to keep the
        // counts at 1.
        kit::clear_canvas_log(RID());
        kit::call(fx, "draw", target, "box", 0, Vector2(8, 8), WHITE, NO_HOT, 0.0, Vector2(1, 1));
        kit::call(fx, "px_disc", target, Vector2(8, 8), 2.0, 2.0, WHITE);
        const auto &empty_log = kit::canvas_log(RID());
        EXPECT_EQ(count_named(empty_log, REGION), 1u);
        EXPECT_EQ(count_named(empty_log, MULTILINE), 1u);
    }
    EXPECT_TRUE(log().empty());
}

// The clock is static: setting it through one object changes it for the other. It also outlives
// both objects, and the last call leaves it negative, which glow takes as no clock set.
TEST_F(FxDrawTest, SetClockIsSharedByEveryFxDraw) {
    Variant other = kit::make("FxDraw");
    kit::call(other, "set_clock", 2.25);
    EXPECT_EQ(FxDraw::clock, 2.25);
    kit::call(fx, "set_clock", -1.0);
    EXPECT_EQ(FxDraw::clock, -1.0);
}
