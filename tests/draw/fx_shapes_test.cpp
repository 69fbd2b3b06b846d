// FxDraw's procedural shapes: what each composite draws, where, and how its parts scale and fade.

#include "fx_test_kit.hpp"

using namespace godot;
using namespace fxtest;
using oskel::FxDraw;

namespace {

const Color WHITE(1, 1, 1, 1);
// A negative red asks for a hot colour derived from the main one: the beam test passes this and
// expects FxDraw::hot_color(col).
const Color AUTO_HOT(-1, 0, 0, 1);
// With alpha 0 the hot layer is left out, so a sweep logs exactly one region per smear.
const Color NO_HOT(0, 0, 0, 0);
constexpr double PI = 3.14159265358979323846;

// The order of the entries matters: tests expect beam_body at source x 1000 and pillar_body at
// 4000, matching their places 1 and 4 counted from 0. Append new sprites at the end.
Atlas shape_atlas() {
    Atlas atlas;
    atlas.add("tracer", 16, 4);
    // The last number of beam_body is the distance down to its hot layer, which the beam test
    // finds at source y 6. The caps have no such layer, so they add one region each.
    atlas.add("beam_body", 16, 6, 1, 0, 6).add("beam_cap", 6, 6, 2).add("beam_end", 6, 6, 2);
    atlas.add("pillar_body", 16, 16, 1, 0, 16).add("pillar_base", 12, 6);
    atlas.add("smear", 34, 12, 4).add("smear_s", 18, 8, 4);
    atlas.add("chip", 2, 2, 2);
    // These widths must agree with the size list given to setup in SetUp, since the sprites are
    // found by name and size.
    for (int w : {10, 20, 40}) {
        atlas.add("tn_front_" + std::to_string(w), w, 6, 4);
        atlas.add("tn_back_" + std::to_string(w), w, 6, 4);
    }
    for (int w : {14, 22, 33, 48, 70}) atlas.add("tn_skirt_" + std::to_string(w), w, 8, 2);
    atlas.add("ring_32", 64, 45, 4);
    atlas.add("glow_16", 32, 32, 4);
    atlas.add("pool_8", 16, 12).add("pool_16", 32, 25);
    atlas.add("rune", 8, 8, 8, 0, 8).add("star_3", 5, 5, 2);
    atlas.add("pip", 5, 5);
    atlas.add("mk_stain", 20, 10);
    return atlas;
}

class FxShapesTest : public FxFixture {
protected:
    // The atlas is built with the fixture object, so it is ready when SetUp passes its meta on.
    Atlas atlas = shape_atlas();

    // The base class has to set up first, because setup works on the FxDraw it provides. The
    // number lists name the sizes present in the atlas: ring 32, glow 16, funnels 10, 20 and 40,
    // pools 8 and 16.
    void SetUp() override {
        FxFixture::SetUp();
        setup(atlas.meta, {32}, {16}, {}, {10, 20, 40}, {8, 16});
    }

    // Picks the logged regions that come from one sprite; p_hot selects its hot layer in place of
    // the base picture.
    std::vector<Region> of(const std::string &p_name, bool p_hot = false) {
        return atlas.of(regions(), p_name, p_hot);
    }

    // The multilines of the log, in order.
    std::vector<PackedVector2Array> multilines() {
        std::vector<PackedVector2Array> out;
        for (const kit::CanvasCmd &cmd : log()) {
            if (cmd.name == MULTILINE) out.push_back(cmd.args[0]);
        }
        return out;
    }
    std::vector<Color> multiline_colours() {
        std::vector<Color> out;
        for (const kit::CanvasCmd &cmd : log()) {
            // Taking the first colour is enough, because a pixel primitive gives its whole
            // multiline a single colour.
            if (cmd.name == MULTILINE) out.push_back(PackedColorArray(cmd.args[1])[0]);
        }
        return out;
    }
};

// Rows (or columns) a pixel line's multiline stacks: its width.
int line_thickness(const PackedVector2Array &p_points) {
    // Counts the distinct rows among the run starts, which are the even indices. This equals the
    // width only for a horizontal line that stays in one pixel row; a line that steps down a row
    // would count higher.
    std::set<float> across;
    for (int64_t i = 0; i < p_points.size(); i += 2) across.insert(p_points[i].y);
    return int(across.size());
}

} // namespace

TEST_F(FxShapesTest, TracerStretchesTheStreakBetweenItsEnds) {
    kit::call(fx, "tracer", item, Vector2(0, 0), Vector2(32, 0), WHITE, 5.0);
    auto got = steps();
    ASSERT_EQ(got.size(), 3u);
    // The 32-pixel distance over a 16-pixel sprite gives x scale 2, and the origin (16, 0) is the
    // midpoint of the two ends.
    EXPECT_EQ(got[0].xf, Transform2D(0, Vector2(2, 3), 0, Vector2(16, 0)));
    EXPECT_EQ(atlas.which(got[1].region.src).name, "tracer");

    clear_log();
    // The thickness scale does not drop below 1, so a width of 0.5 still shows the full sprite
    // height.
    kit::call(fx, "tracer", item, Vector2(0, 0), Vector2(32, 0), WHITE, 0.5);
    EXPECT_EQ(scale_of(steps()[0].xf), Vector2(2, 1));

    clear_log();
    // The ends are only about 0.7 pixels apart, too short for a streak.
    kit::call(fx, "tracer", item, Vector2(3, 3), Vector2(3.5f, 3.5f), WHITE, 2.0);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxShapesTest, BeamTilesItsBodyAndCapsBothEnds) {
    const Color col(1, 0.5f, 0.25f, 1);
    kit::call(fx, "beam", item, Vector2(10, 20), Vector2(50, 20), col, 3.0, 0.0, AUTO_HOT);
    const auto got = steps();
    // The steps are one transform, three pairs of body and hot layer, a reset, then three steps
    // each for cap and end. At least 8 must exist before the fixed indices below are read.
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got[0].xf, Transform2D(0, Vector2(1, 3), 0, Vector2(10, 20)));
    // The beam is 40 long and a tile 16, so the third tile is cut to 8 columns instead of being
    // squeezed. Positions are local to the transform at a.
    const float tile_x[] = {0, 16, 32};
    const float tile_w[] = {16, 16, 8};
    for (int t = 0; t < 3; t++) {
        const Region &body = got[1 + 2 * t].region;
        const Region &layer = got[2 + 2 * t].region;
        EXPECT_EQ(body.dst, Rect2(tile_x[t], -3, tile_w[t], 6));
        EXPECT_EQ(body.src, Rect2(1000, 0, tile_w[t], 6)); // the first seg columns of the body frame
        EXPECT_EQ(layer.src, Rect2(1000, 6, tile_w[t], 6));
        EXPECT_EQ(layer.col, FxDraw::hot_color(col));
    }
    // The transform is put back to identity after the body, so that the cap starts from a clean
    // state.
    EXPECT_TRUE(got[7].is_xform);
    EXPECT_EQ(got[7].xf, Transform2D());

    // Cap and end are scaled by k clamped to 2; the end faces back toward a.
    EXPECT_EQ(of("beam_cap").size(), 1u);
    EXPECT_EQ(of("beam_end").size(), 1u);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[8].xf, Transform2D(0, Vector2(2, 2), 0, Vector2(10, 20)));
    // The body keeps k = 3 as its y scale while cap and end stop at 2. Turning by PI points the
    // end sprite back along the beam.
    EXPECT_EQ(got[11].xf, Transform2D(float(PI), Vector2(2, 2), 0, Vector2(50, 20)));

    clear_log();
    // Neither a beam 1.5 long nor one with alpha 0 may leave anything in the log, not even a
    // transform.
    kit::call(fx, "beam", item, Vector2(10, 20), Vector2(11.5f, 20), col, 1.0, 0.0, AUTO_HOT);
    kit::call(fx, "beam", item, Vector2(10, 20), Vector2(50, 20), Color(1, 1, 1, 0), 1.0, 0.0, AUTO_HOT);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxShapesTest, PillarTilesUpwardAndFadesItsTopTile) {
    const Color col(1, 1, 1, 0.5f);
    const Color hot(0.5f, 0.5f, 1, 0.8f);
    struct Case {
        double h;
        std::vector<float> tops;
        float last_rows;
    };
    // Height 40 needs tiles of 16, 16 and 8 rows. Heights 32 and 16 are exact multiples and must
    // not gain an empty tile on top.
    const Case cases[] = {{40, {-16, -32, -40}, 8}, {32, {-16, -32}, 16}, {16, {-16}, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h);
        clear_log();
        kit::call(fx, "pillar", item, Vector2(30, 60), c.h, 8.0, col, 0.0, hot, false);
        const auto got = steps();
        // One transform, a body and a hot layer per tile, and the final reset.
        ASSERT_EQ(got.size(), 2 + 2 * c.tops.size());
        EXPECT_EQ(got[0].xf, Transform2D(0, Vector2(1, 1), 0, Vector2(30, 60)));
        for (size_t t = 0; t < c.tops.size(); t++) {
            const bool last = t + 1 == c.tops.size();
            const Region &body = got[1 + 2 * t].region;
            const Region &layer = got[2 + 2 * t].region;
            // The last tile is the top one. It takes the bottom rows of the sprite, so 8 rows
            // start at source y 16 - 8 = 8, and its hot layer 16 further down at 24.
            const float rows = last ? c.last_rows : 16;
            EXPECT_EQ(body.dst, Rect2(-8, c.tops[t], 16, rows));
            EXPECT_EQ(body.src, Rect2(4000, 16 - rows, 16, rows));
            EXPECT_EQ(layer.src, Rect2(4000, 32 - rows, 16, rows));
            // The top tile fades to 0.6 of the body alpha (0.5 to 0.3) and to half of the hot
            // alpha (0.8 to 0.4).
            EXPECT_NEAR(body.col.a, last ? 0.3 : 0.5, 1e-6);
            EXPECT_NEAR(layer.col.a, last ? 0.4 : 0.8, 1e-6);
        }
        EXPECT_EQ(got.back().xf, Transform2D());
    }

    // The splash is 12 wide, so half-width 9 scales it by 18 / 12 = 1.5. Half-width 2 would give
    // 0.33 and is raised to 0.6; 30 would give 5 and is held at 2.2.
    const std::pair<double, float> splashes[] = {{9, 1.5f}, {2, 0.6f}, {30, 2.2f}};
    for (const auto &[half, scale] : splashes) {
        clear_log();
        kit::call(fx, "pillar", item, Vector2(30, 60), 20.0, half, col, 0.0, hot, true);
        const auto got = steps();
        // The splash is drawn last: its transform, its region and the reset are the final three
        // steps.
        ASSERT_EQ(atlas.which(got[got.size() - 2].region.src).name, "pillar_base");
        const Transform2D splash = got[got.size() - 3].xf;
        EXPECT_NEAR(splash.columns[0].x, scale, 1e-6) << "half " << half;
        // It sits 2 pixels above the pillar's foot at y 60.
        EXPECT_EQ(splash.get_origin(), Vector2(30, 58));
    }
}

TEST_F(FxShapesTest, SweepLaysSmearsFromHeadToTail) {
    // The smaller radius needs fewer smears for the same quarter turn, but still gets 3.
    const std::pair<double, size_t> cases[] = {{40, 4}, {5, 3}};
    for (const auto &[r, smears] : cases) {
        SCOPED_TRACE(r);
        clear_log();
        kit::call(fx, "sweep", item, Vector2(50, 50), r, 0.5, 0.0, PI / 2, 8.0, Color(1, 1, 1, 0.8f), 0.0,
                  NO_HOT);
        const auto got = regions();
        ASSERT_EQ(got.size(), smears);
        // The first smear is the largest and most opaque, the last half as opaque.
        EXPECT_NEAR(got.front().col.a, 0.8, 1e-6);
        EXPECT_NEAR(got.back().col.a, 0.4, 1e-6);
    }
    clear_log();
    // Here the arc spans just 0.01 radians, and the next call has a radius of 1.5; both are too
    // small to draw.
    kit::call(fx, "sweep", item, Vector2(50, 50), 40.0, 0.5, 1.0, 1.01, 8.0, WHITE, 0.0, NO_HOT);
    kit::call(fx, "sweep", item, Vector2(50, 50), 1.5, 0.5, 0.0, 2.0, 8.0, WHITE, 0.0, NO_HOT);
    EXPECT_TRUE(log().empty());
}

TEST_F(FxShapesTest, TornadoStacksLayersAndSplitsChipsBetweenItsHalves) {
    struct Case {
        double r, grow;
        size_t layers, chips;
    };
    // Growth changes the layer count, 4 against 7 for radius 10, but not the chip count. The
    // larger radius raises both.
    const Case cases[] = {{10, 0.5, 4, 4}, {10, 1.0, 7, 4}, {100, 1.0, 12, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " grow " << c.grow);
        // Chips are added up over both passes, while layers start at 0 in each, because each half
        // draws all of its own layers.
        size_t chips = 0;
        for (bool front : {true, false}) {
            clear_log();
            kit::call(fx, "tornado", item, Vector2(100, 150), c.r, WHITE, 0.4, front, c.grow,
                      Color(-1, 0, 0, 1), 0.25, false);
            size_t layers = 0;
            for (const Region &r : regions()) {
                const std::string name = atlas.which(r.src).name;
                // rfind with position 0 is a prefix test, so any funnel width matches, but only
                // from the half being drawn.
                if (name.rfind(front ? "tn_front_" : "tn_back_", 0) == 0) layers++;
                if (name == "chip") chips++;
            }
            EXPECT_EQ(layers, c.layers);
        }
        EXPECT_EQ(chips, c.chips); // every chip is drawn in exactly one of the two passes
    }
}

TEST_F(FxShapesTest, TornadoWidensItsGrowingTopLayer) {
    // r 10 at grow 0.5 draws layers u = 0 .. 3/6; the fourth is 1.15 times as wide as a full funnel's.
    const auto top_layer_width = [this](double p_grow) {
        clear_log();
        kit::call(fx, "tornado", item, Vector2(100, 150), 10.0, WHITE, 0.0, true, p_grow, Color(-1, 0, 0, 1),
                  0.0, false);
        const auto got = steps();
        std::vector<float> widths;
        for (size_t i = 0; i < got.size(); i++) {
            if (got[i].is_xform || atlas.which(got[i].region.src).name.rfind("tn_front_", 0) != 0) continue;
            const float w = got[i].region.dst.size.x;
            // A layer may be stretched by a transform or blitted at its own size. Multiplying by
            // the preceding transform's x scale, when there is one, gives the width on screen in
            // both cases.
            widths.push_back(i > 0 && got[i - 1].is_xform ? w * scale_of(got[i - 1].xf).x : w);
        }
        // Layers come from the foot upward, so index 3 is the fourth. at() throws if fewer were
        // drawn instead of reading past the end.
        return widths.at(3);
    };
    const double u = 3.0 / 6;
    // For radius 10 the foot is 5.5 wide and the top 23. At u = 0.5 the power is 0.420, so the
    // layer is 5.5 + 17.5 * 0.420 = 12.86 wide, or 14.79 with the factor 1.15.
    const double full = 0.55 * 10 + (2.3 * 10 - 0.55 * 10) * std::pow(u, 1.25);
    EXPECT_NEAR(top_layer_width(1.0), full, 1e-3);
    EXPECT_NEAR(top_layer_width(0.5), full * 1.15, 1e-3);
}

TEST_F(FxShapesTest, TornadoWithANegativeSeedKeepsItsChipsOnTheirOrbits) {
    // The log is not cleared between the two passes, so the positions checked below include the
    // chips of both halves.
    for (bool front : {true, false}) {
        kit::call(fx, "tornado", item, Vector2(100, 150), 30.0, WHITE, 0.7, front, 1.0, Color(-1, 0, 0, 1),
                  -2.5, false);
    }
    const auto at = blit_positions(steps());
    // Needs more than a dozen positions, so the loop after it cannot pass on an almost empty log.
    ASSERT_GT(at.size(), 12u);
    for (const Vector2 &p : at) {
        ASSERT_TRUE(finite(p));
        EXPECT_LT(std::abs(p.x - 100), 3 * 30); // sway plus the widest orbit
        EXPECT_LT(std::abs(p.y - 150), 4 * 30); // the funnel's height plus the orbit's depth
    }
}

// Scripts hand a negative growth while a twister's warning runs: the chips stay at the foot, never at NaN.
TEST_F(FxShapesTest, TornadoWithANegativeOrNaNGrowthKeepsItsChipsFinite) {
    for (double grow : {-0.5, -1e9, std::nan("")}) {
        clear_log();
        for (bool front : {true, false}) {
            kit::call(fx, "tornado", item, Vector2(100, 150), 30.0, WHITE, 0.7, front, grow,
                      Color(-1, 0, 0, 1), 0.0, false);
        }
        const auto at = blit_positions(steps());
        // At least one position must exist, otherwise the loop would pass without checking
        // anything.
        EXPECT_GT(at.size(), 0u) << grow;
        for (const Vector2 &p : at) {
            ASSERT_TRUE(finite(p)) << grow;
            // For radius 30 the tolerance is 0.2 * (8.25 + 2) + 1 = 3.05 pixels: the depth of the
            // flat orbit at the foot plus one pixel for rounding.
            EXPECT_NEAR(p.y, 150, 0.2 * (0.55 * 30 * 0.5 + 2) + 1) << grow; // on the foot's flat orbit
        }
    }
}

TEST_F(FxShapesTest, SizesOfZeroOrLessDrawNothing) {
    // The sprites named for size 0 do exist and are listed in setup, so drawing nothing has to
    // come from the size itself and not from a failed lookup.
    Atlas zero;
    zero.add("tn_front_0", 4, 4).add("pool_0", 4, 4);
    setup(zero.meta, {}, {}, {}, {0}, {0});
    kit::call(fx, "tornado", item, Vector2(50, 50), 10.0, WHITE, 0.0, true, 1.0, Color(0, 0, 0, 1), 0.0,
              false);
    kit::call(fx, "fill", item, Vector2(50, 50), 6.0, 4.0, Color(0.1f, 0.1f, 0.1f, 1));
    EXPECT_EQ(count_named(log(), REGION), 0u);
}

TEST_F(FxShapesTest, SkirtTakesTheNearestSkirtWidthAndAlwaysScales) {
    kit::call(fx, "skirt", item, Vector2(40, 40), 20.0, WHITE, 0.0);
    const auto got = steps();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(atlas.which(got[1].region.src).name, "tn_skirt_22"); // w = 26: 22 is 4 away, 33 is 7
    // Even the nearest sprite is stretched to the wanted width, here from 22 to 26, a factor of
    // 1.18.
    EXPECT_NEAR(scale_of(got[0].xf).x, 26.0 / 22, 1e-6);

    Variant fresh = kit::make("FxDraw");
    kit::call(fresh, "skirt", item, Vector2(40, 40), 20.0, WHITE, 0.0); // before setup: nothing
    // The log was not cleared, so the count is still that of the first skirt; the object without
    // setup added nothing.
    EXPECT_EQ(steps().size(), 3u);
}

TEST_F(FxShapesTest, RuneRingPlacesRunesRingAndStar) {
    kit::call(fx, "rune_ring", item, Vector2(10.7f, 40), 30.0, 0.5, WHITE, 0.0, 1.0, 0);
    const auto runes = of("rune");
    // 30 * 2 pi / 14 is 13.46, cut down to 13, which puts one rune on about every 14 pixels of the
    // circle.
    ASSERT_EQ(runes.size(), 13u); // int(30 * 2 pi / 14)
    EXPECT_EQ(of("rune", true).size(), 13u);
    // Rune frames run (int(c.x) + 3i) mod 8: 10, 13, 16 -> 2, 5, 0.
    EXPECT_EQ(atlas.which(runes[0].src).frame, 2);
    EXPECT_EQ(atlas.which(runes[1].src).frame, 5);
    EXPECT_EQ(atlas.which(runes[2].src).frame, 0);
    // Unrotated, top-left rounded: the first rune sits at angle 0, (10.7 + 30 - 4, 40 - 4).
    EXPECT_EQ(runes[0].dst, Rect2(37, 36, 8, 8));
    EXPECT_EQ(of("ring_32").size(), 1u);
    ASSERT_EQ(of("star_3").size(), 1u);
    EXPECT_EQ(atlas.which(of("star_3")[0].src).frame, 1);

    clear_log();
    kit::call(fx, "rune_ring", item, Vector2(10, 40), 4.0, 0.5, WHITE, 0.0, 1.0, 0);
    // Radius 4 has room for only one rune by that rule (1.8), so a minimum of 4 applies.
    EXPECT_EQ(of("rune").size(), 4u);

    clear_log();
    kit::call(fx, "rune_ring", item, Vector2(10, 40), 30.0, 0.5, Color(1, 1, 1, 0), 0.0, 1.0, 5);
    EXPECT_TRUE(of("rune").empty());
}

TEST_F(FxShapesTest, FillDrawsAPoolForDarkColoursAndAGlowOtherwise) {
    // The pool is found by its radius 8. The alpha 0.5 comes out as 0.8, stronger than the
    // caller's.
    kit::call(fx, "fill", item, Vector2(20, 20), 8.0, 6.24, Color(0.2f, 0.1f, 0.3f, 0.5f));
    auto pool = of("pool_8");
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_NEAR(pool[0].col.a, 0.8, 1e-6);
    EXPECT_TRUE(of("glow_16").empty());

    clear_log();
    kit::call(fx, "fill", item, Vector2(20, 20), 16.0, 16.0, Color(0.5f, 0.1f, 0.1f, 0.8f));
    const auto glow = of("glow_16");
    ASSERT_EQ(glow.size(), 1u);
    // The glow's alpha is also raised from 0.8, and ends at the full 1.
    EXPECT_EQ(glow[0].col.a, 1.0f);

    clear_log();
    // An rx of 0.7 is enough to draw nothing, although ry is 16; so is alpha 0 at full size.
    kit::call(fx, "fill", item, Vector2(20, 20), 0.7, 16.0, Color(0.5f, 0.1f, 0.1f, 0.8f));
    kit::call(fx, "fill", item, Vector2(20, 20), 16.0, 16.0, Color(0.5f, 0.1f, 0.1f, 0));
    EXPECT_TRUE(log().empty());
}

TEST_F(FxShapesTest, BoltLayersHaloBodyAndCoreAndPipsItsJoints) {
    PackedVector2Array three;
    three.push_back(Vector2(10, 10));
    three.push_back(Vector2(30, 10));
    // The end at y 10.5 floors to row 10, so both segments stay in one row and line_thickness can
    // measure them.
    three.push_back(Vector2(50, 10.5f));

    kit::call(fx, "bolt", item, three, Color(0.5f, 0, 0, 0.2f), 1.0, 0.5);
    auto lines = multilines();
    ASSERT_EQ(lines.size(), 4u); // body and core per segment, no halo below wd 1.2
    EXPECT_EQ(line_thickness(lines[0]), 2);
    EXPECT_EQ(line_thickness(lines[1]), 1);
    const auto colours = multiline_colours();
    // 0.5 + 0.2 * (1 - 0.5) = 0.6. The alpha below is 0.85 times the last argument 0.5; the
    // colour's own alpha 0.2 does not reduce it.
    EXPECT_NEAR(colours[0].r, 0.6, 1e-6); // 20% toward white
    EXPECT_NEAR(colours[0].a, 0.425, 1e-6);
    EXPECT_EQ(colours[1], Color(1, 1, 1, 0.5f));
    const auto pips = of("pip");
    // Three points have a single inner joint, and only that one gets a pip; the two outer ends get
    // none.
    ASSERT_EQ(pips.size(), 1u);
    // The 3 x 3 pip covers columns 29 .. 31 and rows 9 .. 11, centred on the joint's pixel (30,
    // 10).
    EXPECT_EQ(pips[0].dst, Rect2(29, 9, 3, 3));
    // The pip is lightened more than the body, 40% toward white: 0.5 + 0.4 * 0.5 = 0.7.
    EXPECT_NEAR(pips[0].col.r, 0.7, 1e-6);

    clear_log();
    kit::call(fx, "bolt", item, three, Color(0.5f, 0, 0, 1), 1.2, 1.0);
    lines = multilines();
    // At width 1.2 the halo appears, so each of the two segments draws three lines, halo first and
    // thus beneath body and core.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(line_thickness(lines[0]), 4); // halo: body width 2 plus 2
    EXPECT_NEAR(multiline_colours()[0].a, 0.3, 1e-6);

    clear_log();
    // Two points make one segment without an inner joint, so no pip is left.
    three.resize(2);
    kit::call(fx, "bolt", item, three, WHITE, 1.0, 1.0);
    EXPECT_TRUE(of("pip").empty());
}

TEST_F(FxShapesTest, TendrilTapersFromItsRootWidth) {
    PackedVector2Array pts;
    // Five points make four segments. They are horizontal at y 30.6, so each line stays in row 30
    // and its thickness can be counted.
    for (int i = 0; i < 5; i++) pts.push_back(Vector2(10 + 20 * i, 30.6f));
    kit::call(fx, "tendril", item, pts, WHITE, Color(0, 0, 0, 1), 5, true);
    const auto lines = multilines();
    ASSERT_EQ(lines.size(), 8u); // a line and its rim per segment
    const int widths[] = {5, 4, 3, 2};
    // Lines and rims alternate: even indices hold the tapering line, odd ones its rim, which stays
    // one pixel wide.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(line_thickness(lines[2 * i]), widths[i]) << i;
        EXPECT_EQ(line_thickness(lines[2 * i + 1]), 1) << i;
    }
    EXPECT_EQ(of("pip").size(), 1u);

    clear_log();
    kit::call(fx, "tendril", item, pts, WHITE, Color(0, 0, 0, 1), 0, false);
    // A root width of 0 is treated as 1, so the tendril stays visible.
    for (const auto &line : multilines()) EXPECT_EQ(line_thickness(line), 1);
}

// The rim sits half the line width to the side. Half of w = 1 is taken as 0.5, not as the integer 0, so a
// one-pixel tendril's rim lies beside it rather than on it.
TEST_F(FxShapesTest, TheRimOfAOnePixelTendrilLiesBesideIt) {
    PackedVector2Array pts;
    pts.push_back(Vector2(10, 30.6f));
    pts.push_back(Vector2(40, 30.6f));
    kit::call(fx, "tendril", item, pts, WHITE, Color(0, 0, 0, 1), 1, false);
    const auto lines = multilines();
    ASSERT_EQ(lines.size(), 2u);
    const PixelSet line = pixels_of_runs(lines[0]);
    const PixelSet rim = pixels_of_runs(lines[1]);
    // The line at y 30.6 floors to row 30. The rim is at 30.6 + 0.5 = 31.1 and floors to 31; with
    // an offset of 0 it would land on row 30 too.
    EXPECT_EQ(line.begin()->second, 30);
    EXPECT_EQ(rim.begin()->second, 31);
    EXPECT_EQ(rim.size(), line.size());
}

TEST_F(FxShapesTest, PatchesStainOrScatterPerRecord) {
    PackedFloat64Array one;
    // A record is eight values long, so these twelve hold one record and half of another.
    for (double v : {30.0, 30.0, 10.0, 1.0, 0.8, 0.4, 0.2, 0.0, 1.0, 2.0, 3.0, 4.0}) one.push_back(v);
    kit::call(fx, "patches", item, one);
    auto stains = of("mk_stain");
    ASSERT_EQ(stains.size(), 1u); // the trailing four values are no record
    // Radius 10 matches the 20-wide stain, which is drawn at its own size and centred on (30, 30).
    EXPECT_EQ(stains[0].dst, Rect2(20, 25, 20, 10));
    EXPECT_NEAR(stains[0].col.r, 0.4, 1e-6);
    EXPECT_NEAR(stains[0].col.a, 0.6, 1e-6);
    EXPECT_EQ(of("ring_32").size(), 1u); // the outline

    // r 30 on the 20 x 10 stain is 3 x 3 stains' worth: 12 unscaled stamps, odd ones mirrored, then the ring.
    PackedFloat64Array big;
    for (double v : {30.0, 30.0, 30.0, 1.0, 0.8, 0.4, 0.2, -3.0}) big.push_back(v);
    clear_log();
    kit::call(fx, "patches", item, big);
    const auto got = steps();
    size_t plain = 0;
    size_t mirrored = 0;
    for (size_t i = 0; i < got.size(); i++) {
        if (got[i].is_xform || atlas.which(got[i].region.src).name != "mk_stain") continue;
        // A mirrored stamp is recognised by the transform before it, whose x scale is -1; a plain
        // one has no such step.
        const bool turned = i > 0 && got[i - 1].is_xform && scale_of(got[i - 1].xf) == Vector2(-1, 1);
        turned ? mirrored++ : plain++;
        // A mirrored stamp has its position in the transform's origin, a plain one in the centre
        // of its rectangle.
        const Vector2 at = turned ? got[i - 1].xf.get_origin() : got[i].region.dst.get_center();
        ASSERT_TRUE(finite(at)); // a negative seed scatters like any other
        // The stamps may stray 0.7 of the patch's radii, 30 across and 15 down, plus one pixel for
        // rounding: 22 and 11.5.
        EXPECT_LE(std::abs(at.x - 30), 30 * 0.7 + 1);
        EXPECT_LE(std::abs(at.y - 30), 15 * 0.7 + 1);
    }
    EXPECT_EQ(plain, 6u);
    EXPECT_EQ(mirrored, 6u);
    EXPECT_EQ(of("ring_32").size(), 1u);
}
