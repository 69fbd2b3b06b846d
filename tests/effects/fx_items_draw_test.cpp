// The item painters, by comparing canvas logs: the painter draws into one canvas item, the test calls the
// FxDraw routines it expects, with values worked out once from the item formulas, into a second one, and the
// two logs must agree. Beside that, what a viewer would notice, read through the decoding atlas, and the
// layer rules: seq ranges, culling, the skip mask, the missing painter and the profiler zone.

#include "fx_items_test_kit.hpp"

#include "frame/prof_zones.hpp"

#include <functional>
#include <string>
#include <vector>

using namespace godot;
using namespace fxitest;

namespace {

const Color COL(0.6f, 0.4f, 0.2f, 1);
const Color CORE(1, 1, 0.5f, 1);
const Color HOT_OF_COL(0.8f, 0.7f, 0.6f, 1);

class FxItemsDrawTest : public FxItemsTest {
public:
    using Expect = std::function<void(oskel::FxDraw &, Object *)>;

    struct Case {
        const char *name;
        std::function<void(FxItemsDrawTest &)> add;
        double age;
        Expect expect;
    };

    // Draws every layer of the store's one item at p_age and the expected calls, and compares the logs.
    void check(const Case &p_case) {
        SCOPED_TRACE(p_case.name);
        call("clear");
        clear_log();
        kit::clear_canvas_log(want_ci);
        p_case.add(*this);
        age_to(p_case.age);
        paint_layers(2.0);
        p_case.expect(*native, static_cast<Object *>(want_item));
        EXPECT_EQ(log_difference(log(), want_log()), "");
    }
    // Where the decals stand: the centres of the mark sprite's body regions.
    std::vector<Vector2> decal_centres() {
        std::vector<Vector2> out;
        for (const fxtest::Region &r : atlas.of(regions(), "mk_scorch")) out.push_back(r.dst.get_center());
        return out;
    }
    void paint_layers(double p_time) {
        call("draw_lit", item, INT64_MIN, INT64_MAX);
        call("draw_smoke", item, INT64_MIN, INT64_MAX);
        call("draw_ground", item, p_time);
        call("draw_top", item, p_time, 128);
    }
    static Color alpha(const Color &p_c, float p_a) { return Color(p_c.r, p_c.g, p_c.b, p_a); }

    static void add_decal(FxItemsDrawTest &t, const Vector2 &p_at = Vector2(20, 30)) {
        t.call("add_decal", 1, p_at, 10.0, 1.0, COL, 0.5);
    }
    static void add_glow(FxItemsDrawTest &t, bool p_ground) {
        t.call("add_glow", 1, Vector2(40, 40), 20.0, COL, 1.0, 0.5, 1.5, p_ground, 0.2);
    }
    static void add_arc(FxItemsDrawTest &t) {
        t.call("add_arc", 1, Vector2(50, 50), 0.0, 2.0, 20.0, 4.0, COL, CORE, 0.5, 1.0, 0.2, 3.0, 0.5);
    }
    static void add_ring(FxItemsDrawTest &t, double p_width) {
        t.call("add_ring", 1, Vector2(60, 60), 5.0, 25.0, 1.0, p_width, COL, CORE, 0.5, 2.0, 2.0);
    }
    static void add_beam(FxItemsDrawTest &t) {
        t.call("add_beam", 1, Vector2(80, 90), 40.0, 6.0, 1.0, COL, alpha(CORE, 0.5f), 0.1);
    }
    static void add_streak(FxItemsDrawTest &t) {
        t.call("add_streak", 1, Vector2(10, 100), Vector2(50, 100), 2.0, 1.0, alpha(COL, 0.8f), CORE, 0.2);
    }
};

TEST_F(FxItemsDrawTest, EachKindDrawsTheRoutinesItsFormulasGiveOverItsLife) {
    const Case cases[] = {
        // Decal: a = (1 - t^2) min(10 age, 1) col.a, hot halfway to white at 0.6 a, seed trunc(pos.x).
        {"decal at 0", [](FxItemsDrawTest &t) { t.add_decal(t); }, 0.0, [](oskel::FxDraw &, Object *) {}},
        {"decal at 0.5", [](FxItemsDrawTest &t) { t.add_decal(t); }, 0.5,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.mark(ci, "mk_scorch", Vector2(20, 30), 10, 5, alpha(COL, 0.75f), alpha(HOT_OF_COL, 0.45f), 20);
         }},
        {"decal just under its life", [](FxItemsDrawTest &t) { t.add_decal(t, Vector2(-20.7f, 30)); }, 0.99,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.mark(ci, "mk_scorch", Vector2(-20.7f, 30), 10, 5, alpha(COL, 0.0199f), alpha(HOT_OF_COL, 0.01194f),
                     -20);
         }},
        // Puff: R = r (1 + (grow - 1) E2(t)) 0.8, alpha col.a min(8 age, 1) 1.2, flip on an even trunc(x).
        {"puff fading in", [](FxItemsDrawTest &t) {
             t.call("add_puff", 1, Vector2(21.4f, 30), 6.0, alpha(COL, 0.5f), 1.0, Vector2(), 2.0);
         }, 0.1,
         [](oskel::FxDraw &fx, Object *ci) { fx.billow(ci, Vector2(21.4f, 30), 5.712, alpha(COL, 0.48f), 0.1, false); }},
        {"puff at 0.5", [](FxItemsDrawTest &t) {
             t.call("add_puff", 1, Vector2(22.4f, 30), 6.0, alpha(COL, 0.5f), 1.0, Vector2(), 2.0);
         }, 0.5,
         [](oskel::FxDraw &fx, Object *ci) { fx.billow(ci, Vector2(22.4f, 30), 8.4, alpha(COL, 0.6f), 0.5, true); }},
        {"puff at its life", [](FxItemsDrawTest &t) {
             t.call("add_puff", 1, Vector2(22, 30), 6.0, alpha(COL, 0.5f), 1.0, Vector2(), 2.0);
         }, 1.0,
         [](oskel::FxDraw &fx, Object *ci) { fx.billow(ci, Vector2(22, 30), 9.6, alpha(COL, 0.6f), 1.0, true); }},
        // Glow: R = 21.9 at 0.1, half faded in; a top glow above 14 is dimmed by 14 / R.
        {"top glow fading in", [](FxItemsDrawTest &t) { add_glow(t, false); }, 0.1,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.glow(ci, Vector2(40, 40), 15.33, 7.665, alpha(COL, 0.41136986f), 2.1);
         }},
        {"ground glow fading in", [](FxItemsDrawTest &t) { add_glow(t, true); }, 0.1,
         [](oskel::FxDraw &fx, Object *ci) { fx.glow(ci, Vector2(40, 40), 15.33, 7.665, alpha(COL, 0.6435f), 2.1); }},
        {"ground glow at its life", [](FxItemsDrawTest &t) { add_glow(t, true); }, 1.0,
         [](oskel::FxDraw &fx, Object *ci) { fx.glow(ci, Vector2(40, 40), 21, 10.5, alpha(COL, 0), 3); }},
        {"glow r 40 on top: rx 28, alpha 0.455", [](FxItemsDrawTest &t) {
             t.call("add_glow", 1, Vector2(40, 40), 40.0, COL, 1.0, 1.0, 1.0, false, 0.0);
         }, 0.0, [](oskel::FxDraw &fx, Object *ci) { fx.glow(ci, Vector2(40, 40), 28, 28, alpha(COL, 0.455f), 2); }},
        {"glow r 40 on the ground: alpha 1", [](FxItemsDrawTest &t) {
             t.call("add_glow", 1, Vector2(40, 40), 40.0, COL, 1.0, 1.0, 1.0, true, 0.0);
         }, 0.0, [](oskel::FxDraw &fx, Object *ci) { fx.glow(ci, Vector2(40, 40), 28, 28, alpha(COL, 1), 2); }},
        // Arc: the head grows as 1 - (1 - age / sweep)^2.5 over the sweep; a star rides it while q < 0.4.
        {"arc at 0", add_arc, 0.0,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.sweep(ci, Vector2(50, 47), 20, 0.5, 0, 0, 4, COL, 0, CORE);
             fx.star(ci, Vector2(70, 47), 3.6, CORE, 0, true, Vector2());
         }},
        {"arc mid-swing", add_arc, 0.1,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.sweep(ci, Vector2(50, 47), 20, 0.5, 0.8232233047033631, 1.6464466094067263, 4, COL, 0, CORE);
             fx.star(ci, Vector2(48.488437f, 56.971399f), 3.6, CORE, 0, true, Vector2());
         }},
        {"arc fading, star frame 2", add_arc, 0.44,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.sweep(ci, Vector2(50, 47), 20.48, 0.5, 1.255, 2, 4, COL, 0.3, CORE);
             fx.star(ci, Vector2(41.477313f, 56.311206f), 3.6, CORE, 2, true, Vector2());
         }},
        {"arc at 0.68: no star", add_arc, 0.68,
         [](oskel::FxDraw &fx, Object *ci) { fx.sweep(ci, Vector2(50, 47), 20.96, 0.5, 1.51, 2, 4, COL, 0.6, CORE); }},
        {"arc at its life: q 1, no star", add_arc, 1.0,
         [](oskel::FxDraw &fx, Object *ci) { fx.sweep(ci, Vector2(50, 47), 21.6, 0.5, 1.85, 2, 4, COL, 1, CORE); }},
        // Ring: R = r0 + (r1 - r0)(1 - (1 - t)^ease); width 6 adds the echo at 0.84 R.
        {"ring at 0", [](FxItemsDrawTest &t) { add_ring(t, 6); }, 0.0,
         [](oskel::FxDraw &fx, Object *ci) { fx.ring(ci, Vector2(60, 58), 5, 0.5, alpha(COL, 0), 0, alpha(CORE, 0)); }},
        {"ring width 6 at 0.5, with its echo", [](FxItemsDrawTest &t) { add_ring(t, 6); }, 0.5,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.ring(ci, Vector2(60, 58), 20, 0.5, COL, 0.5, CORE);
             fx.ring(ci, Vector2(60, 58), 16.8, 0.5, alpha(COL, 0.6f), 0.75, alpha(CORE, 0.5f));
         }},
        {"ring width 5 at 0.5, once", [](FxItemsDrawTest &t) { add_ring(t, 5); }, 0.5,
         [](oskel::FxDraw &fx, Object *ci) { fx.ring(ci, Vector2(60, 58), 20, 0.5, COL, 0.5, CORE); }},
        {"ring width 6 at its life", [](FxItemsDrawTest &t) { add_ring(t, 6); }, 1.0,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.ring(ci, Vector2(60, 58), 25, 0.5, COL, 1, CORE);
             fx.ring(ci, Vector2(60, 58), 21, 0.5, alpha(COL, 0.6f), 1, alpha(CORE, 0.5f));
         }},
        // Beam: a = (1 - t^1.6) min(age / fade_in, 1); the width is 1.15x on even trunc(30 age).
        {"beam fading in, odd flicker", add_beam, 0.05,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.pillar(ci, Vector2(80, 90), 40, 5.265, alpha(COL, 0.49585693f), 2, alpha(CORE, 0.24792847f), true);
         }},
        {"beam at 0.5, odd flicker", add_beam, 0.5,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.pillar(ci, Vector2(80, 90), 40, 4.05, alpha(COL, 0.67012302f), 2, alpha(CORE, 0.33506151f), true);
         }},
        {"beam at 0.55, even flicker", add_beam, 0.55,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.pillar(ci, Vector2(80, 90), 40, 4.50225, alpha(COL, 0.6157797f), 2, alpha(CORE, 0.30788985f), true);
         }},
        // Streak: the head runs out over grow, then the tail follows; the head smears while q < 0.5.
        {"streak at 0: zero-length tracer, no smear", add_streak, 0.0, [](oskel::FxDraw &, Object *) {}},
        {"streak growing", add_streak, 0.1,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.tracer(ci, Vector2(10, 100), Vector2(40, 100), alpha(COL, 0.8f), 2.8);
             fx.smear(ci, Vector2(40, 100), 0, 6, alpha(COL, 0.8f), 0, CORE, 1);
         }},
        {"streak shrinking, still smearing", add_streak, 0.4,
         [](oskel::FxDraw &fx, Object *ci) {
             fx.tracer(ci, Vector2(20, 100), Vector2(50, 100), alpha(COL, 0.68f), 2.8);
             fx.smear(ci, Vector2(50, 100), 0, 6, alpha(COL, 0.8f), 0.5, CORE, 1);
         }},
        {"streak at 0.68: no smear", add_streak, 0.68,
         [](oskel::FxDraw &fx, Object *ci) { fx.tracer(ci, Vector2(34, 100), Vector2(50, 100), alpha(COL, 0.512f), 2.8); }},
    };
    for (const Case &c : cases) check(c);
}

// What a viewer sees of a few items: the sprite and frame drawn, where, and in which colour.
TEST_F(FxItemsDrawTest, ItemsShowTheirSpritesWhereTheyStand) {
    add_ring(*this, 6);
    call("step", 0.5);
    call("add_streak", 2, Vector2(10, 100), Vector2(50, 100), 2.0, 1.0, COL, CORE, 0.2);
    call("step", 0.1);
    call("draw_top", item, 0.0, 128);
    const std::vector<fxtest::Region> all = regions();
    // The ring of radius 20 uses the 16 sprite at frame trunc(4 k) = 2; its echo frame 3, fainter.
    const std::vector<fxtest::Region> rings = atlas.of(all, "ring_16");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(atlas.which(rings[0].src).frame, 2);
    EXPECT_EQ(atlas.which(rings[1].src).frame, 3);
    EXPECT_FLOAT_EQ(rings[0].col.a, 1);
    EXPECT_FLOAT_EQ(rings[1].col.a, 0.6f);
    // The streak's tracer and the smear at its head.
    EXPECT_EQ(atlas.of(all, "tracer").size(), 1u);
    EXPECT_EQ(atlas.of(all, "smear_s").size(), 1u);
    const std::vector<Vector2> at = fxtest::blit_positions(steps());
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), Vector2(60, 58));
}

TEST_F(FxItemsDrawTest, LitAndSmokeDrawTheirSeqRangeOnly) {
    for (int64_t seq : {4, 5, 6, 7}) {
        call("add_decal", seq, Vector2(float(10 * seq), 30), 8.0, 1.0, COL, 0.5);
        call("add_puff", seq, Vector2(float(10 * seq), 60), 6.0, COL, 1.0, Vector2(), 1.0);
    }
    call("step", 0.5);
    call("draw_lit", item, 5, 7);
    EXPECT_EQ(decal_centres(), (std::vector<Vector2>{Vector2(50, 30), Vector2(60, 30)}));
    clear_log();
    call("draw_smoke", item, 5, 7);
    EXPECT_EQ(atlas.of(regions(), "billow_m").size(), 2u);
    EXPECT_TRUE(atlas.of(regions(), "mk_scorch").empty());
}

TEST_F(FxItemsDrawTest, ViewCullsDecalsAndGroundGlowsByTheirMargin) {
    // A radius of 10 gives a margin of 31: -30 lies inside, -32 outside.
    call("add_decal", 1, Vector2(-30, 50), 10.0, 1.0, COL, 0.4);
    call("add_decal", 1, Vector2(-32, 50), 10.0, 1.0, COL, 0.4);
    call("add_glow", 1, Vector2(-30, 50), 10.0, COL, 1.0, 1.0, 1.0, true, 0.0);
    call("add_glow", 1, Vector2(-32, 50), 10.0, COL, 1.0, 1.0, 1.0, true, 0.0);
    call("add_glow", 1, Vector2(-32, 50), 10.0, COL, 1.0, 1.0, 1.0, false, 0.0);
    call("step", 0.5);
    call("set_view", true, Rect2(0, 0, 100, 100));
    call("draw_lit", item, 0, 2);
    // A mark stretched by 1.25 is drawn through a transform whose origin is its centre.
    EXPECT_EQ(atlas.of(regions(), "mk_scorch").size(), 1u);
    EXPECT_EQ(fxtest::blit_positions(steps()).front(), Vector2(-30, 50));
    clear_log();
    call("draw_ground", item, 0.0);
    const std::vector<fxtest::Region> glows = atlas.of(regions(), "glow_8");
    ASSERT_EQ(glows.size(), 1u);
    // The top layer is never culled.
    clear_log();
    call("draw_top", item, 0.0, 128);
    EXPECT_FALSE(log().empty());
    // Culling off again draws both decals.
    clear_log();
    call("set_view", false, Rect2(0, 0, 100, 100));
    call("draw_lit", item, 0, 2);
    EXPECT_EQ(atlas.of(regions(), "mk_scorch").size(), 2u);
}

TEST_F(FxItemsDrawTest, SkipMaskDropsKindsOrMotes) {
    add_ring(*this, 5);
    call("add_mote", Vector2(20, 20), Vector2(), 1.0, 1.0, COL, COL, 0.0, 0.0, 0.0, 10);
    call("step", 0.5);
    struct Row {
        int64_t skip;
        bool ring, motes;
    };
    const Row rows[] = {
        {0, true, true}, {127, false, true}, {128, true, false}, {2, false, true}, {1, true, true}};
    for (const Row &row : rows) {
        clear_log();
        call("draw_top", item, 0.0, row.skip);
        SCOPED_TRACE(row.skip);
        EXPECT_EQ(!atlas.of(regions(), "ring_16").empty(), row.ring);
        EXPECT_EQ(fxtest::count_named(log(), "canvas_item_add_multimesh") +
                          fxtest::count_named(log(), "canvas_item_add_rect") >
                      0,
                  row.motes);
    }
}

TEST_F(FxItemsDrawTest, NothingIsDrawnWithoutAPainterAndEveryLayerCountsInItsZone) {
    add_glow(*this, true);
    add_glow(*this, false);
    add_decal(*this);
    call("add_puff", 1, Vector2(5, 5), 6.0, COL, 1.0, Vector2(), 1.0);
    call("add_mote", Vector2(20, 20), Vector2(), 1.0, 3.0, COL, COL, 0.0, 0.0, 0.0, 10);
    call("step", 0.5);
    oskel::prof_zones_enabled = true;
    const uint64_t before = oskel::prof_zone_counts[oskel::PROF_ZONE_FXI_DRAW];
    paint_layers(0.0);
    EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_FXI_DRAW], before + 4);
    EXPECT_FALSE(log().empty());

    call("setup", Variant());
    clear_log();
    paint_layers(0.0);
    call("draw_top", item, 0.0, 0);
    oskel::prof_zones_enabled = false;
    // The early returns are counted too; no item and no mote is drawn.
    EXPECT_EQ(oskel::prof_zone_counts[oskel::PROF_ZONE_FXI_DRAW], before + 9);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(kit::canvas_log(RID()).empty());
}

} // namespace
