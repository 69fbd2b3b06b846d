// Weapon effects and decals: the frame and alpha of one-run and looping sprites, the passes, the flashes,
// shafts and bolts against the FxDraw calls written out here, and the decal rectangles.

#include "kit_test_kit.hpp"

#include "../enemies/enemy_test_kit.hpp"

#include <godot_cpp/variant/transform2d.hpp>

#include <cmath>
#include <limits>
#include <string>

using namespace godot;
using enemytest::array;
using enemytest::dict;
using kittest::KitFixture;

namespace {

const Color HOT(-1, 0, 0, 1);

// Links KitDraw to both FxDraw and an art source of three sheets, since the sprites need the art
// and the lights need FxDraw. The tests then call wfx_draw and wfx_ground by name and read the
// canvas log.
class KitWeaponFx : public KitFixture {
protected:
    kittest::ArtSource src;
    void SetUp() override {
        KitFixture::SetUp();
        // A sheet is given as frame count, frames per second, width and height: the slash has 4
        // frames at 10 per second, 6 by 4 pixels. These numbers decide the expected frames and
        // rectangles below, so changing one means reworking the rows.
        src.sheets["slash"] = {4, 10, 6, 4};
        src.sheets["fx_flame"] = {4, 10, 6, 8};
        src.sheets["scorch"] = {1, 0, 5, 3};
        link(Variant(src.art));
    }

public:
    // The position is fractional on purpose of the checks: (10.5, 20.4) must come out as (11, 20),
    // which shows the rounding. The modulate's alpha of 0.8 is the ceiling the fades are measured
    // against.
    static Ref<kit::Fake> sprite(const char *p_name, double p_t, double p_dur, bool p_loop,
                                 bool p_lit = false) {
        return kit::fake(dict({{"lit", p_lit},
                               {"name", p_name},
                               {"t", p_t},
                               {"dur", p_dur},
                               {"loop", p_loop},
                               {"mod", Color(1, 0.5f, 0.5f, 0.8f)},
                               {"pos", Vector2(10.5f, 20.4f)},
                               {"sc", 2.0},
                               {"flip", false},
                               {"rot", 0.25}}));
    }
    // Clears both logs first, so a log holds the commands of one call; anything needed from an
    // earlier call must be copied before. A p_off of 1 leaves out the sprites and 2 leaves out the
    // flashes.
    void draw(int p_pass, const Array &p_sprites, const Array &p_flashes = Array(),
              const Array &p_shafts = Array(), const Array &p_bolts = Array(), int p_off = 0) {
        kit::clear_canvas_log(ci);
        kit::clear_canvas_log(expect_ci);
        kit::call(kd, "wfx_draw", item, p_pass, p_sprites, p_flashes, p_shafts, p_bolts, 0.5, p_off);
    }
};

struct FrameRow {
    const char *name;
    const char *key;
    double t, dur;
    bool loop;
    int frame;
    float alpha; // of the modulate's 0.8
};

TEST_F(KitWeaponFx, SpriteFramesAndFades) {
    // clang-format off
    const FrameRow rows[] = {
        {"one run, half way",             "slash", 0.5, 1, false, 2, 0.8f},
        {"one run, 0.9 of the way",       "slash", 0.9, 1, false, 3, 0.8f * float(3 * (1 - 0.9))},
        {"one run, at its end",           "slash", 1.0, 1, false, 3, 0},
        {"one run, long over",            "slash", 5.0, 1, false, 3, 0},
        {"one run of no length is over",  "slash", 0.2, 0, false, 3, 0},
        {"looping at 10 fps, t 1.25",     "slash", 1.25, 9, true, 0, 0.8f},
        {"looping 0.1 s before its end",  "slash", 8.9, 9, true, 1, 0.8f * float(5 * (9 - 8.9))},
        {"looping past its end: alpha 0", "slash", 9.5, 9, true, 3, 0},
        {"looping at a negative time",    "slash", -0.15, 9, true, 2, 0.8f},
    };
    // clang-format on
    for (const FrameRow &row : rows) {
        SCOPED_TRACE(row.name);
        draw(0, array({Variant(sprite(row.key, row.t, row.dur, row.loop))}));
        // One sprite gives a transform, a texture region and a closing identity. The count is
        // asserted because the lines below index into the log.
        ASSERT_EQ(log().size(), 3u);
        EXPECT_EQ(log()[0].args[0], Variant(Transform2D(0.25f, Vector2(2, 2), 0, Vector2(11, 20))));
        EXPECT_EQ(log()[1].args[2], Variant(src.region(row.key, row.frame)));
        EXPECT_EQ(log()[1].args[1], Variant(src.sheet_tex->get_rid()));
        EXPECT_NEAR(Color(log()[1].args[3]).a, row.alpha, 1e-6);
        EXPECT_EQ(log()[2].args[0], Variant(Transform2D()));
    }
    // A flame stands on its origin; other sprites are centred; a flip mirrors the scale.
    draw(0, array({Variant(sprite("fx_flame", 0, 1, false)), Variant(sprite("slash", 0, 1, false))}));
    // Two sprites log transform, region, transform, region and one final identity, so the regions
    // sit at 1 and 3. The flame's rectangle runs from y -8 to 0, the slash's from -2 to 2.
    EXPECT_EQ(log()[1].args[0], Variant(Rect2(-3, -8, 6, 8)));
    EXPECT_EQ(log()[3].args[0], Variant(Rect2(-3, -2, 6, 4)));
    Ref<kit::Fake> flipped = sprite("slash", 0, 1, false);
    flipped->set_prop("flip", true);
    draw(0, array({Variant(flipped)}));
    EXPECT_EQ(log()[0].args[0], Variant(Transform2D(0.25f, Vector2(-2, 2), 0, Vector2(11, 20))));
}

TEST_F(KitWeaponFx, PassesChooseSpritesPagesAndLights) {
    // A lit and an unlit slash, then a name with no sheet and a plain number. The last two must be
    // passed over without stopping the draw.
    const Array sprites =
        array({Variant(sprite("slash", 0.5, 1, false, true)), Variant(sprite("slash", 0.5, 1, false)),
               Variant(sprite("unknown", 0.5, 1, false)), 7});
    // The second flash and the second shaft are too short and must be skipped. The third flash
    // divides by 0 unless that case is caught.
    const Array flashes =
        array({array({Vector2(5, 5), 20.0, 1.0, 2.0, Color(1, 0, 0), 2.0}), array({Vector2(5, 5), 20.0}),
               array({Vector2(9, 9), 10.0, 1.0, 0.0, Color(0, 1, 0), 1.0})});
    const Array shafts =
        array({array({Vector2(30, 40), 1.0, 4.0, 6.0, Color(0, 0, 1)}), array({Vector2(30, 40)})});
    PackedVector2Array path, fork;
    path.push_back(Vector2(0, 0));
    path.push_back(Vector2(10, 10));
    fork.push_back(Vector2(5, 5));
    fork.push_back(Vector2(9, 2));
    // The lives straddle a step: life over max is cut into thirds, rounded up. 0.5 gives 1.5 and
    // 0.34 gives 1.02, both 2/3, while 0.33 gives 0.99, so 1/3. The second and third bolts carry
    // no forks or ground key, so absent keys must be accepted.
    const Array bolts = array({dict({{"life", 0.5},
                                     {"max", 1.0},
                                     {"col", Color(0.5f, 0.5f, 1)},
                                     {"w", 2.0},
                                     {"pts", path},
                                     {"forks", array({fork})},
                                     {"b", Vector2(10, 10)},
                                     {"ground", true}}),
                               dict({{"life", 0.34},
                                     {"max", 1.0},
                                     {"col", Color(1, 1, 1)},
                                     {"w", 1.0},
                                     {"pts", path},
                                     {"b", Vector2(20, 20)}}),
                               dict({{"life", 0.33},
                                     {"max", 1.0},
                                     {"col", Color(1, 1, 1)},
                                     {"w", 1.0},
                                     {"pts", path},
                                     {"b", Vector2(30, 30)}})});

    // Pass 0 also ignores the flashes, shafts and bolts it is handed, or the log would hold more
    // than one command.
    draw(0, sprites, flashes, shafts, bolts, 1);
    ASSERT_EQ(log().size(), 1u) << "sprites skipped: only the identity";
    EXPECT_EQ(log()[0].args[0], Variant(Transform2D()));

    // Pass 2 takes the lit and the unlit slash alike: two commands for each and the identity make
    // five.
    draw(2, sprites, flashes, shafts, bolts);
    ASSERT_EQ(log().size(), 5u) << "both sprites on the glow page, nothing else";
    EXPECT_EQ(log()[1].args[1], Variant(src.glow_tex->get_rid()));

    draw(1, sprites, flashes, shafts, bolts);
    // same_up_to compares in sequence, so the calls below must stand in the order wfx_draw makes
    // them: sprite, identity, flashes, shafts, bolts. want refers to expect_ci's log itself and
    // must be read before the next draw clears it.
    const std::vector<kit::CanvasCmd> drawn = log();
    const std::vector<kit::CanvasCmd> &want = expect_fx([&](oskel::FxDraw &p_fx, Object *p_ci) {
        const oskel::DrawRoute out(expect_ci);
        const Rect2 r = src.region("slash", 2);
        out.xform(Transform2D(0.25f, Vector2(2, 2), 0, Vector2(11, 20)));
        out.texture_region(Rect2(-3, -2, 6, 4), src.glow_tex->get_rid(), r, Color(1, 0.5f, 0.5f, 0.8f));
        out.xform(Transform2D());
        const RID rid = expect_ci;
        // This flash has 1 of 2 left, so its k is 0.5 and its alpha 1.5 * 0.22 * 0.5 = 0.165. The
        // radius is 0.45 of the size in the row: 20 gives 9, and 10 gives 4.5 below.
        p_fx.glow_rid(rid, Vector2(5, 5), 9, 0.55 * 9, Color(1, 0, 0, float(1.5 * 0.22 * 0.5)), 0.5);
        p_fx.glow_rid(rid, Vector2(9, 9), 4.5, 0.55 * 4.5, Color(0, 1, 0, 0), 0.5); // a denominator of 0: k 0
        // The shaft has 1 of 4 left, so k is 0.25: the row's 6 shrinks to 0.625 * 6 = 3.75, and
        // alpha is 0.2125.
        p_fx.pillar(p_ci, Vector2(30, 40), 140, (0.5 * 0.25 + 0.5) * 6, Color(0, 0, 1, float(0.85 * 0.25)),
                    0.5 + 4, HOT, true);
        p_fx.bolt(p_ci, path, Color(0.5f, 0.5f, 1), 2, 2.0 / 3);
        // A fork takes half the bolt's width, 1 instead of 2, and 0.85 of its strength.
        p_fx.bolt(p_ci, fork, Color(0.5f, 0.5f, 1), 1, 0.85 * 2.0 / 3);
        p_fx.star(p_ci, Vector2(10, 10), 10, Color(0.5f, 0.5f, 1), 1, true, Vector2());
        p_fx.glow_rid(rid, Vector2(10, 10), 14, 8, Color(0.85f, 0.92f, 1.0f, 0.3f), 0.5);
        p_fx.bolt(p_ci, path, Color(1, 1, 1), 1, 2.0 / 3);
        p_fx.star(p_ci, Vector2(20, 20), 7, Color(1, 1, 1), 1, false, Vector2());
        p_fx.bolt(p_ci, path, Color(1, 1, 1), 1, 1.0 / 3);
        p_fx.star(p_ci, Vector2(30, 30), 7, Color(1, 1, 1), 2, false, Vector2());
    });
    EXPECT_TRUE(kittest::same_up_to(drawn, want)) << "the lit sprite skipped, then the lights";

    draw(1, Array(), flashes, Array(), Array(), 2);
    EXPECT_EQ(log().size(), 1u) << "flashes skipped";
    // Setting up again with the art but no FxDraw silences pass 1 altogether: not even the unlit
    // sprite or the closing identity is drawn.
    kit::call(kd, "setup", Variant(), Variant(src.art));
    draw(1, sprites, flashes, shafts, bolts);
    EXPECT_TRUE(log().empty()) << "no FxDraw link";
}

TEST_F(KitWeaponFx, RecordedSpritesReplayTheSamePicture) {
    const Array sprites =
        array({Variant(sprite("slash", 0.5, 1, false)), Variant(sprite("fx_flame", 0.2, 1, true))});
    draw(0, sprites);
    const std::vector<kit::CanvasCmd> direct = log();
    Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    // draw clears the logs and then paints into the open recording, so ci's log has to be empty
    // afterwards.
    draw(0, sprites);
    kit::call(rec, "end");
    EXPECT_TRUE(log().empty());
    kit::call(rec, "emit", 0, expect_item, 1.0);
    std::vector<kit::CanvasCmd> replayed = expected_log();
    ASSERT_GE(replayed.size(), 2u);
    // The replay adds one command before and one after the recorded ones; both are dropped before
    // comparing. The size check above keeps this range valid.
    replayed = std::vector<kit::CanvasCmd>(replayed.begin() + 1, replayed.end() - 1);
    EXPECT_TRUE(kittest::same_up_to(direct, replayed));
}

// A decal row reads name, position, time, duration, scale and flip. Its 5 by 3 region at scale 2
// covers 10 by 6, and (10.3, 10) rounds to (10, 10), so the corner is (5, 7). Alpha is 0.5 at time
// 0.6, full at 1.5 and 0.4 at 1.95, lower towards both ends. A flip starts at the right edge, 5 +
// 10 = 15, with width -10, and so covers the same area.
struct DecalRow {
    const char *name;
    Array decal;
    Rect2 dst;
    float alpha;
};

TEST_F(KitWeaponFx, DecalsFadeAndCoverTheirRegion) {
    // clang-format off
    const std::vector<DecalRow> rows = {
        {"0.6 s into 2 s: alpha 0.5",      array({"scorch", Vector2(10.3f, 10), 0.6, 2.0, 2.0, 0.0}), Rect2(5, 7, 10, 6), 0.5f},
        {"0.05 s before its end: 0.4",     array({"scorch", Vector2(10.3f, 10), 1.95, 2.0, 2.0, 0.0}), Rect2(5, 7, 10, 6), 0.4f},
        {"flipped",                        array({"scorch", Vector2(10.3f, 10), 1.5, 2.0, 2.0, 1.0}), Rect2(15, 7, -10, 6), 1.0f},
    };
    // clang-format on
    for (const DecalRow &row : rows) {
        SCOPED_TRACE(row.name);
        kit::clear_canvas_log(ci);
        // The good decal comes first and the two bad ones after it, so a single command shows that
        // both were passed over. No transform is logged here, which is why the region is command
        // 0.
        kit::call(
            kd, "wfx_ground", item,
            array({row.decal, array({"scorch", Vector2()}), array({"unknown", Vector2(), 1, 2, 1, 0})}));
        ASSERT_EQ(log().size(), 1u) << "the short and the unknown decal are skipped";
        EXPECT_EQ(log()[0].args[0], Variant(row.dst));
        EXPECT_EQ(log()[0].args[2], Variant(src.region("scorch", 0)));
        EXPECT_NEAR(Color(log()[0].args[3]).a, row.alpha, 1e-6);
    }
}

} // namespace
