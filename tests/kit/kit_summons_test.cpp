// Twisters, arsenal zones, familiar bombs and bodies, and evolution flights and trails: each case's log
// against the FxDraw calls it must make, drawn directly with literal values, or the rects, texture regions
// and polylines read from the log; the art-sheet painters against the shared art source.

#include "kit_test_kit.hpp"

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

using namespace godot;
using kittest::KitFixture;
using oskel::FxDraw;

namespace {

const Color AUTO(-1, 0, 0, 1);

std::vector<kit::CanvasCmd> named(const std::vector<kit::CanvasCmd> &p_log, const char *p_name) {
    std::vector<kit::CanvasCmd> out;
    for (const kit::CanvasCmd &c : p_log) {
        if (c.name == p_name) out.push_back(c);
    }
    return out;
}

// Links an art source and sets up FxDraw's sizes, so the painters that need FxDraw do draw. The
// tests on the plain KitFixture go without this, which is how they reach the case with no FxDraw.
class KitSummons : public KitFixture {
protected:
    kit::ArtSource art;

    void SetUp() override {
        KitFixture::SetUp();
        // Frames, frames a second, then width and height of one frame. With 4 frames at 8 a second
        // the hound shows frame floor(8 * 0.3) = 2 at t 0.3, and a shade at sc 2 comes out 16 x
        // 24.
        art.sheets["hound"] = {4, 8, 6, 5};
        art.sheets["shade"] = {2, 4, 8, 12};
        art.sheets["wisp"] = {3, 6, 5, 5};
        art.sheets["bat"] = {2, 0, 7, 6};
        art.sheets["icon"] = {1, 0, 10, 10};
        link(Variant(art.art));
        // With the funnel width the twisters draw with.
        PackedInt32Array sizes, funnel;
        for (int32_t v : {8, 16, 32}) sizes.push_back(v);
        funnel.push_back(16);
        PackedInt32Array stars;
        stars.push_back(8);
        stars.push_back(16);
        kit::call(fx, "setup", atlas.meta, atlas_tex->get_rid(), sizes, sizes, stars, funnel,
                  PackedInt32Array());
    }
    void reset() { kit::clear_canvas_log(ci); }
};

TEST_F(KitSummons, TwisterSkirtAndGrowth) {
    const Vector2 pos(100, 100);
    const Color rim(0.5f, 0.8f, 1, 0.9f);
    // The alpha does not take up the rim's 0.9: it is 0.85 at life 1 and 0.3 of that, 0.255, at
    // life 0.1.
    for (const auto &[life, alpha] :
         {std::pair<double, float>{0.1, 0.255f}, std::pair<double, float>{1.0, 0.85f}}) {
        kit::call(kd, "twister_skirt", item, pos, 20.0, rim, life, 3.0, 1.0);
        check_fx([&, alpha = alpha](FxDraw &fx, Object *o) {
            // 0.39999998f is 1 - 0.6f in single precision, one step below 0.4f: the factor for
            // darkening by 0.6. In the same way 0.27999997f further down is 1 - 0.72f.
            fx.skirt(o, pos, 20, Color(0.39999998f * rim.r, 0.39999998f * rim.g, 0.39999998f * rim.b, alpha),
                     4.0);
        });
    }
    // Growth: 0.5 at warn + 0.15 with life 1; 0.1 / 0.35 at life 0.1 when fully grown.
    struct Case {
        // The growth matches (t - warn) / 0.3 held to at most 1: (0.3 - 0.15) / 0.3 = 0.5. With t
        // 2.0 and warn 0.5 the twister is past full size, and its life of 0.1 then brings it down
        // to 0.1 / 0.35, about 0.286.
        double t, warn, life, grow;
    };
    const Color debris(0.7f * rim.r, 0.7f * rim.g, 0.7f * rim.b, rim.a);
    // What pass 0 must draw: the darker layer, then the lighter one, both at 15, three quarters of
    // the radius 20 passed in.
    const auto lower = [&](FxDraw &fx, Object *o, double p_grow) {
        fx.tornado(o, pos, 15, Color(0.27999997f * rim.r, 0.27999997f * rim.g, 0.27999997f * rim.b, 1), 4.0,
                   false, p_grow, debris, 3.0, false);
        fx.tornado(o, pos, 15, Color(0.39999998f * rim.r, 0.39999998f * rim.g, 0.39999998f * rim.b, 1), 4.0,
                   true, p_grow, debris, 3.0, false);
    };
    for (const Case &c : {Case{0.3, 0.15, 1.0, 0.5}, Case{2.0, 0.5, 0.1, 0.1 / 0.35}}) {
        SCOPED_TRACE(c.t);
        kit::call(kd, "twister_draw", item, 0, pos, 20.0, rim, String("ice"), c.t, c.warn, c.life, 3.0, 1.0);
        check_fx([&](FxDraw &fx, Object *o) { lower(fx, o, c.grow); });
    }
    // Before the warning has passed the growth handed on is negative (-1 here): no funnel layer, only the
    // chips, as the direct call draws them.
    kit::call(kd, "twister_draw", item, 0, pos, 20.0, rim, String("ice"), 0.2, 0.5, 1.0, 3.0, 1.0);
    const std::vector<kit::CanvasCmd> early = log();
    EXPECT_EQ(early.size(), expect_fx([&](FxDraw &fx, Object *o) { lower(fx, o, -1.0); }).size());
    for (const kittest::SeenSprite &s : picture().sprites) EXPECT_EQ(s.name, "chip");
    reset();
}

TEST_F(KitSummons, TwisterTypesByPass) {
    const Vector2 pos(100, 100);
    const Color rim(1, 0.5f, 0.2f, 1);
    // "fire" in pass 0: the two lower layers, no tongues.
    kit::call(kd, "twister_draw", item, 0, pos, 20.0, rim, String("fire"), 2.0, 0.5, 1.0, 3.0, 1.0);
    for (const kittest::SeenSprite &s : picture().sprites) EXPECT_NE(s.name, "tongue");
    reset();
    // "ice" in pass 1: only the funnel.
    kit::call(kd, "twister_draw", item, 1, pos, 20.0, rim, String("ice"), 2.0, 0.5, 1.0, 3.0, 1.0);
    check_fx([&](FxDraw &fx, Object *o) {
        fx.tornado(o, pos, 15, Color(1, 0.5f, 0.2f, 0.55f), 4.0, true, 1.0, rim, 3.0, false);
    });
    // "fire" and "spore" in pass 1: the funnel, then three tongues or four sparkles.
    kit::call(kd, "twister_draw", item, 1, pos, 20.0, rim, String("fire"), 2.0, 0.5, 1.0, 3.0, 1.0);
    check_fx([&](FxDraw &fx, Object *o) {
        fx.tornado(o, pos, 15, Color(1, 0.5f, 0.2f, 0.55f), 4.0, true, 1.0, rim, 3.0, false);
        for (int j = 0; j < 3; j++) {
            // v is how far a tongue has risen: 2.4, 2.77 and 3.14 wrap to 0.4, 0.77 and 0.14, so
            // the three sit at different heights, 44 * v above the base. The sideways swing widens
            // with v.
            const double v = std::fmod(0.37 * j + 2.4, 1.0);
            const Vector2 at = pos + Vector2(float(12 * std::sin(2 * j + 28.0) * (0.5 + v)), float(-44 * v));
            fx.draw(o, "tongue", fx.frame_at(fx.find_sprite("tongue"), 4.0 + 0.3 * j), at,
                    Color(1, 0.5f, 0.2f, 0.9f), AUTO, 0, Vector2(1, 1));
        }
    });
    kit::call(kd, "twister_draw", item, 1, pos, 20.0, rim, String("spore"), 2.0, 0.5, 1.0, 3.0, 1.0);
    int sparkles = 0;
    for (const kittest::SeenSprite &s : picture().sprites) sparkles += s.name == "star_3" && !s.hot;
    EXPECT_EQ(sparkles, 4);
}

TEST_F(KitSummons, ArsenalZoneKinds) {
    const Vector2 pos(120, 100);
    const Color c0(0.8f, 0.3f, 0.1f, 0.2f), c1(0.9f, 0.6f, 0.2f, 0.1f);
    // The radius is 40 throughout. Life runs down from max_life, so the progress k is 1 - life /
    // max_life: 0.25 with 3 of 4 seconds left.
    const auto zone = [&](const char *p_kind, double p_life, double p_max_life) {
        reset();
        kit::call(kd, "ars_zone", item, String(p_kind), pos, 40.0, p_life, p_max_life, 1.0, 2.0, c0, c1);
    };
    // "erupt" at k 0.25: the stain at 0.55 of r.
    zone("erupt", 3.0, 4.0);
    const std::vector<kit::CanvasCmd> erupt = log();
    EXPECT_TRUE(kittest::same_up_to(
        erupt, expect_fx([&](FxDraw &fx, Object *o) {
            // 22 is 0.55 * 40 and 11 is half of it. The second colour is c1 moved 0.3 of the way
            // to white, so its red is 0.9 + 0.1 * 0.3 = 0.93. Both alphas replace those of c0 and
            // c1.
            fx.mark(o, "mk_stain", pos, 22, 11, Color(0.8f, 0.3f, 0.1f, 0.85f),
                    Color(0.9f + 0.1f * 0.3f, 0.6f + 0.4f * 0.3f, 0.2f + 0.8f * 0.3f, 0.6f), 400);
            for (int j = 0; j < 3; j++) {
                // v is 0.65, 0.98 and 0.31, which picks frames 3, 4 and 1; min holds the index to
                // 4.
                const double v = std::fmod(0.33 * j + 0.65, 1.0);
                fx.draw(o, "bubble", std::min(int(5 * v), 4),
                        pos + Vector2(float(18 * std::sin(2.1 * j + 28.0)), -1),
                        Color(0.9f, 0.6f, 0.2f, 0.9f), AUTO, 0, Vector2(1, 1));
            }
        })));
    // "spore" at age 0.1 with more than 2/3 s left: fade 0.4 (the puffs at 0.55 of it).
    zone("spore", 3.9, 4.0);
    int puffs = 0;
    // Every argument is looked at, so it does not matter where a command holds its colour. A puff
    // is told by its alpha, 0.55 * 0.4 = 0.22.
    for (const kit::CanvasCmd &cmd : log()) {
        for (const Variant &arg : cmd.args) {
            if (arg.get_type() == Variant::COLOR && std::abs(Color(arg).a - 0.55f * 0.4f) < 1e-5) puffs++;
        }
    }
    EXPECT_GT(puffs, 0);
    // The five kinds, and names that are not kinds.
    struct Kind {
        const char *name;
        bool draws;
    };
    for (const Kind &k :
         {Kind{"erupt", true}, Kind{"spore", true}, Kind{"whirl", true}, Kind{"eclipse", true},
          Kind{"void", true}, Kind{"erupt ", false}, Kind{"", false}, Kind{"Erupt", false}}) {
        zone(k.name, 2.0, 4.0);
        EXPECT_EQ(!log().empty(), k.draws) << "'" << k.name << "'";
    }
    zone("erupt", 2.0, 0.0);
    EXPECT_TRUE(log().empty()) << "max_life 0: no progress";
    zone("eclipse", 2.0, 4.0);
    EXPECT_TRUE(kittest::same_up_to(log(), expect_fx([&](FxDraw &fx, Object *o) {
                                        // The dark disc reaches 0.8 * 40 = 32 sideways and 0.45 of
                                        // that, 14.4, up and down; the ring lies just outside it
                                        // at 0.82 * 40 = 32.8.
                                        fx.fill(o, pos, 32, 14.4, Color(0.02f, 0, 0.05f, 0.85f));
                                        fx.rune_ring(o, pos, 32.8, 0.45, Color(0.8f, 0.3f, 0.1f, 0.9f), 2.0,
                                                     0.9, 10);
                                    })));
}

TEST_F(KitSummons, BombsByPass) {
    Array bombs;
    // A negative t keeps a bomb out of both passes: two bombs are expected below, not three.
    bombs.push_back(kit::dict({{"t", -1.0}, {"pos", Vector2(10, 10)}, {"z", 0.0}}));
    bombs.push_back(kit::dict({{"t", 0.5}, {"pos", Vector2(40.5f, 60.25f)}, {"z", 0.0}}));
    bombs.push_back(kit::dict({{"t", 0.5}, {"pos", Vector2(80, 60)}, {"z", 12.0}}));
    kit::call(kd, "fam_bombs", item, 0, bombs);
    EXPECT_TRUE(
        kittest::same_up_to(log(), expect_fx([&](FxDraw &fx, Object *o) {
                                for (const Vector2 &p : {Vector2(40.5f, 60.25f), Vector2(80, 60)}) {
                                    // The shadow stays at the ground position while z lifts the
                                    // body and the small rect above it. For the bomb at z 12 the
                                    // body is centred on y 60 - 12 = 48 and the rect starts at 60
                                    // - 12 - 4 = 44.
                                    const float z = p.x == 80 ? 12.0f : 0.0f;
                                    fx.fill(o, p, 3, 1.4, Color(0, 0, 0, 0.35f));
                                    // At z 0 the body is centred on its shadow.
                                    fx.px_disc(o, p - Vector2(0, z), 3, 3, Color(0.18f, 0.16f, 0.2f, 1));
                                    oskel::DrawRoute(oskel::FxDraw::canvas_target(o))
                                        .rect(Rect2(p.x - 1, p.y - z - 4, 2, 2), Color(0.5f, 0.45f, 0.4f, 1));
                                }
                            })));
    reset();
    kit::call(kd, "fam_bombs", item, 1, bombs);
    const kittest::Picture upper = picture();
    ASSERT_EQ(upper.rects.size(), 2u);
    // The top edge is y - z - 5: 60.25 - 0 - 5 = 55.25 here and 60 - 12 - 5 = 43 for the raised
    // bomb.
    EXPECT_EQ(upper.rects[0], Rect2(40.5f, 55.25f, 1, 1)) << "unrounded";
    EXPECT_EQ(upper.rects[1], Rect2(80, 43, 1, 1));
    // Recorded while a recorder records.
    reset();
    // Between begin and end the painter's two rects go to the recorder under 3 and not to the
    // canvas, so the log stays empty while size(3) counts them.
    Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 3);
    kit::call(kd, "fam_bombs", item, 1, bombs);
    kit::call(rec, "end");
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(int64_t(kit::call(rec, "size", 3)), 2);
}

TEST_F(KitSummons, EvolutionTrailDrawsTheRandomAnswer) {
    const Dictionary fly =
        kit::dict({{"p", Vector2(50, 40)}, {"col", Color(1, 0.8f, 0.3f)}, {"hot", Color(1, 1, 0.8f)}});
    // Nothing drawn and no random number taken: t past 0.42, a flight without "p".
    for (const Dictionary &dd :
         {kit::dict({{"t", 0.5}, {"fly", fly}}), kit::dict({{"t", 0.1}, {"fly", Dictionary()}})}) {
        // Seeding, calling and then taking a number gives the seed's first number only if the call
        // took none. A trail that draws nothing thus leaves the shared random sequence as it was.
        UtilityFunctions::seed(7);
        EXPECT_FALSE(bool(kit::call(kd, "evo_trail", item, dd, 1.0)));
        const double next = UtilityFunctions::randf();
        UtilityFunctions::seed(7);
        EXPECT_EQ(next, UtilityFunctions::randf()) << "no random number drawn";
    }
    EXPECT_TRUE(log().empty());
    // Sixteen seeds, so that both answers come up (seed 14 draws above 0.9).
    int answers[2] = {0, 0};
    for (int64_t seed = 1; seed <= 16; seed++) {
        reset();
        UtilityFunctions::seed(seed);
        const bool answer = kit::call(kd, "evo_trail", item, kit::dict({{"t", 0.42}, {"fly", fly}}), 1.0);
        answers[answer ? 1 : 0]++;
        // Seeding again replays the number the painter took, so its answer can be checked: true
        // when that number is below 0.9. The two glows are drawn with either answer.
        UtilityFunctions::seed(seed);
        EXPECT_EQ(answer, UtilityFunctions::randf() < 0.9) << seed;
        EXPECT_TRUE(kittest::same_up_to(
            log(), expect_fx([&](FxDraw &fx, Object *o) {
                fx.glow(o, Vector2(50, 40), 16.5, 16.5, Color(1, 0.8f, 0.3f, 0.585f), 1.0);
                fx.glow(o, Vector2(50, 40), 7.5, 7.5, Color(1, 1, 0.8f, 0.65f), 1.0);
            })));
    }
    // Guards the choice of seeds: if none gave 0.9 or more, a painter that returned true every
    // time would pass the loop.
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
}

// Here t and "p" would let the trail draw, so it is the absent FxDraw that must make it return
// false, and before it takes a number.
TEST_F(KitFixture, EvolutionTrailWithoutFxDrawTakesNoRandomNumber) {
    const Dictionary fly = kit::dict({{"p", Vector2(50, 40)}});
    UtilityFunctions::seed(9);
    EXPECT_FALSE(bool(kit::call(kd, "evo_trail", item, kit::dict({{"t", 0.1}, {"fly", fly}}), 1.0)));
    const double next = UtilityFunctions::randf();
    UtilityFunctions::seed(9);
    EXPECT_EQ(next, UtilityFunctions::randf());
    EXPECT_TRUE(log().empty());
}

// evo_fly writes the icon's place into the flight's "p" and evo_trail reads it from there, so the
// flight has to run before its trail. The goal b lies 14 px above the hero.
TEST_F(KitSummons, EvolutionFlightCases) {
    const Vector2 a(20, 200), hero(120, 114); // b = (120, 100)
    Dictionary fly = kit::dict({{"a", a}, {"icon", String("icon")}});
    const Rect2 icon = art.region("icon", 0);
    struct Case {
        double t;
        Vector2 at;
        // A scale of 0 marks a case in which only the alpha is checked, not the place or size.
        float scale, alpha; // alpha < 0: nothing drawn
    };
    // At 0.2 the flight is half way: the midpoint (70, 150) is pushed 16 px sideways and the scale
    // is the mean of 2.4 and 0.6. A negative t gives the same as 0. At 0.42 the icon is fully
    // transparent, but its command is still in the log.
    const Case cases[] = {
        {0, a, 2.4f, 1},
        {0.2, Vector2(70 + 16, 150), 1.5f, 1},
        {0.38, Vector2(0, 0), 0, 1.0f / 3},
        {0.42, Vector2(120, 100), 0.6f, 0},
        {-0.5, a, 2.4f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        reset();
        kit::call(kd, "evo_fly", item, kit::dict({{"t", c.t}, {"fly", fly}}), hero);
        const Vector2 p = fly["p"]; // the script's own Dictionary sees it
        const std::vector<kit::CanvasCmd> regions = named(log(), fxtest::REGION);
        ASSERT_EQ(regions.size(), 1u);
        const Color mod = regions[0].args[3];
        EXPECT_NEAR(mod.a, c.alpha, 1e-5);
        if (c.scale == 0) continue;
        EXPECT_TRUE(p.is_equal_approx(c.at)) << p.x << ", " << p.y;
        const Rect2 dst = regions[0].args[0];
        EXPECT_TRUE(dst.size.is_equal_approx(icon.size * c.scale));
        // The corner is rounded, not the centre: at t 0.2 the icon is 15 x 15, so (86 - 7.5, 150 -
        // 7.5) = (78.5, 142.5) goes to (79, 143).
        EXPECT_EQ(dst.position, (c.at - icon.size * c.scale * 0.5f).round());
        EXPECT_EQ(Rect2(regions[0].args[2]), icon);
    }
    // Past 0.45 s: nothing drawn, "p" keeps its value.
    reset();
    fly["p"] = Vector2(1, 2);
    kit::call(kd, "evo_fly", item, kit::dict({{"t", 0.46}, {"fly", fly}}), hero);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(Vector2(fly["p"]), Vector2(1, 2));
    // A non-finite clock: nothing, and no NaN written.
    kit::call(kd, "evo_fly", item, kit::dict({{"t", NAN}, {"fly", fly}}), hero);
    EXPECT_EQ(Vector2(fly["p"]), Vector2(1, 2));
    // An empty icon writes "p" and draws nothing.
    Dictionary bare = kit::dict({{"a", a}, {"icon", String()}});
    kit::call(kd, "evo_fly", item, kit::dict({{"t", 0.0}, {"fly", bare}}), hero);
    EXPECT_EQ(Vector2(bare["p"]), a);
    EXPECT_TRUE(log().empty());
}

TEST_F(KitSummons, EvolutionFlightIconPlacement) {
    // A 10 x 10 icon at (100.3, 50.7) and scale 2.4: top-left (88, 39), size 24 x 24. At t 0 the icon is at
    // a.
    Dictionary fly = kit::dict({{"a", Vector2(100.3f, 50.7f)}, {"icon", String("icon")}});
    kit::call(kd, "evo_fly", item, kit::dict({{"t", 0.0}, {"fly", fly}}), Vector2(0, 0));
    const std::vector<kit::CanvasCmd> regions = named(log(), fxtest::REGION);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(Rect2(regions[0].args[0]), Rect2(88, 39, 24, 24));
    EXPECT_EQ(RID(regions[0].args[1]), art.diffuse_tex->get_rid());
}

TEST_F(KitFixture, EvolutionFlightNeedsNoFxDraw) {
    Dictionary fly = kit::dict({{"a", Vector2(5, 5)}});
    kit::call(kd, "evo_fly", item, kit::dict({{"t", 0.1}, {"fly", fly}}), Vector2(50, 50));
    EXPECT_TRUE(fly.has("p"));
}

// A familiar that faces right and idles until a test changes it through set_prop. src tells the
// painter its kind, and t drives both the frame and the hound's hop.
Ref<kit::Fake> familiar(const char *p_src, const Vector2 &p_pos, const Vector2 &p_vel, double p_t) {
    return kit::fake(kit::dict({{"src", String(p_src)},
                                {"pos", p_pos},
                                {"vel", p_vel},
                                {"t", p_t},
                                {"face", 1.0},
                                {"state", String("idle")}}));
}

class KitFamiliars : public KitSummons {
protected:
    void ally(int p_pass, const Ref<kit::Fake> &p_al, const char *p_sheet, double p_sc = 1,
              bool p_form = false, double p_charge = 1) {
        kit::call(kd, "fam_ally", item, p_pass, Variant(p_al), String(p_sheet), Color(0.9f, 0.8f, 1), p_sc,
                  p_form, Color(1, 0.4f, 0.4f), p_charge, 2.0);
    }
    // The body's target rectangle, on the premise that the body is the first texture region drawn.
    // With no region it is an empty Rect2, so a comparison fails instead of reading past the end.
    Rect2 body() {
        const std::vector<kit::CanvasCmd> regions = named(log(), fxtest::REGION);
        return regions.empty() ? Rect2() : Rect2(regions[0].args[0]);
    }
};

TEST_F(KitFamiliars, FootPointsAndFrames) {
    // A hound at speed 20 and t 0.125 hops by -2 |sin 1.5|; at speed 10 it does not.
    ally(0, familiar("hound", Vector2(50, 80), Vector2(20, 0), 0.125), "hound");
    // The angle is 12 * 0.125 = 1.5, and 80 - 2 * 0.997 - 5 = 73.005 rounds to 73. The 5 is the
    // frame's height, since pos is the hound's foot.
    EXPECT_EQ(body().position.y, std::round(80 - 2 * std::abs(std::sin(1.5)) - 5));
    reset();
    ally(0, familiar("hound", Vector2(50, 80), Vector2(10, 0), 0.125), "hound");
    EXPECT_EQ(body().position.y, 75);
    // A shade with sc 2 and a 12 px first region: its foot 12 px below pos (the 24 px frame ends there).
    reset();
    ally(0, familiar("shade", Vector2(50, 80), Vector2(), 0), "shade", 2);
    // x is 50 - 16 / 2 = 42. The foot is at 80 + 12 = 92, and 92 - 24 = 68.
    EXPECT_EQ(body(), Rect2(42, 68, 16, 24));
    // Frames: floor(fps t) with a Euclidean remainder, so a negative t shows a valid frame.
    struct Case {
        double t;
        int frame;
    };
    // At 8 frames a second 0.55 gives 4.4, floor 4, which wraps to 0. -0.1 gives -0.8, floor -1,
    // and the remainder is 3, where the % of C++ would give -1.
    for (const Case &c : {Case{0.0, 0}, Case{0.3, 2}, Case{0.55, 0}, Case{-0.1, 3}}) {
        reset();
        ally(0, familiar("hound", Vector2(50, 80), Vector2(), c.t), "hound");
        const std::vector<kit::CanvasCmd> regions = named(log(), fxtest::REGION);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(Rect2(regions[0].args[2]), art.region("hound", c.frame)) << c.t;
    }
    // Facing left mirrors the sheet.
    reset();
    Ref<kit::Fake> left = familiar("hound", Vector2(50, 80), Vector2(), 0);
    left->set_prop("face", -1.0);
    ally(0, left, "hound");
    // A negative width is how Godot's texture drawing takes a mirrored rectangle.
    EXPECT_LT(body().size.x, 0);
}

TEST_F(KitFamiliars, WispLightsAndChargeRing) {
    const Vector2 pos(60, 60);
    const auto ring = [&](double p_charge) {
        reset();
        ally(1, familiar("wisp", pos, Vector2(), 0), "wisp", 1, false, p_charge);
        const std::vector<kit::CanvasCmd> lines = named(log(), kittest::POLYLINE);
        return lines.empty() ? PackedVector2Array() : PackedVector2Array(lines[0].args[0]);
    };
    // charge 0.25: a quarter ring from the top to the right.
    PackedVector2Array pts = ring(0.25);
    // The arc starts at the top at radius 7 and sweeps charge times a full turn clockwise, so 0.25
    // ends at (7, 0). At charge 0 there are still 16 points, all on the top, while a full charge
    // leaves the ring out.
    ASSERT_EQ(pts.size(), 16);
    EXPECT_TRUE(pts[0].is_equal_approx(pos + Vector2(0, -7)));
    EXPECT_TRUE(pts[15].is_equal_approx(pos + Vector2(7, 0)));
    EXPECT_TRUE(ring(1.0).is_empty());
    pts = ring(0);
    ASSERT_EQ(pts.size(), 16);
    for (const Vector2 &p : pts) EXPECT_TRUE(p.is_equal_approx(pos + Vector2(0, -7)));
    EXPECT_TRUE(ring(NAN).is_empty()) << "a non-finite charge draws no ring";
    // In form: the form glow (radius 7), not the tint glow, and still the ring.
    reset();
    ally(1, familiar("wisp", pos, Vector2(), 0), "wisp", 1, true, 0.5);
    const std::vector<kit::CanvasCmd> painted = log();
    EXPECT_EQ(named(painted, kittest::POLYLINE).size(), 1u);
    const std::vector<kit::CanvasCmd> glow =
        expect_fx([&](FxDraw &fx, Object *o) { fx.glow(o, pos, 7, 7, Color(1, 0.4f, 0.4f, 0.4f), 2.0); });
    // Command 0 is the body; the form glow has to follow it directly, ahead of the ring.
    std::vector<kit::CanvasCmd> after_body(painted.begin() + 1, painted.begin() + 1 + glow.size());
    EXPECT_TRUE(kittest::same_up_to(after_body, glow));
}

TEST_F(KitFamiliars, PassByKindTable) {
    Ref<kit::Fake> going = familiar("bomb_bat", Vector2(50, 50), Vector2(), 0);
    going->set_prop("state", String("go"));
    struct Case {
        const char *src;
        int pass;
        Ref<kit::Fake> al;
        size_t regions, rects, polylines;
        bool lights; // anything drawn beside the body (glow, fuse disc)
    };
    // The charge is 0.5 in each case, yet only the wisp in pass 1 gets a ring. The bat in state
    // "go" has its extra rect and lights in pass 0 but not in pass 1.
    const Case cases[] = {
        {"hound", 0, familiar("hound", Vector2(50, 50), Vector2(), 0), 1, 0, 0, false},
        {"hound", 1, familiar("hound", Vector2(50, 50), Vector2(), 0), 1, 0, 0, false},
        {"wisp", 1, familiar("wisp", Vector2(50, 50), Vector2(), 0), 1, 0, 1, true},
        {"wisp", 2, familiar("wisp", Vector2(50, 50), Vector2(), 0), 1, 0, 0, false},
        {"shade", 1, familiar("shade", Vector2(50, 50), Vector2(), 0), 1, 0, 0, true},
        {"bomb_bat go", 0, going, 1, 1, 0, true},
        {"bomb_bat go", 1, going, 1, 0, 0, false},
        {"plain", 1, familiar("imp", Vector2(50, 50), Vector2(), 0), 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " pass " + std::to_string(c.pass));
        reset();
        // Hound, bomb_bat and imp share the bat sheet here, so what differs between them comes
        // from src and state, not from the sheet.
        const char *sheet =
            std::string(c.src) == "shade" ? "shade" : (std::string(c.src) == "wisp" ? "wisp" : "bat");
        ally(c.pass, c.al, sheet, 1, false, 0.5);
        const std::vector<kit::CanvasCmd> painted = log();
        const std::vector<kit::CanvasCmd> regions = named(painted, fxtest::REGION);
        ASSERT_GE(regions.size(), c.regions);
        // Pass 0 takes the body from the sheet texture, the later passes from the glow texture.
        EXPECT_EQ(RID(regions[0].args[1]), c.pass == 0 ? art.sheet_tex->get_rid() : art.glow_tex->get_rid());
        EXPECT_EQ(named(painted, kittest::RECT).size(), c.rects);
        EXPECT_EQ(named(painted, kittest::POLYLINE).size(), c.polylines);
        EXPECT_EQ(painted.size() > 1 + c.rects + c.polylines, c.lights);
    }
    // No fx, a null familiar or an unknown sheet: nothing.
    reset();
    kit::call(kd, "fam_ally", item, 0, Variant(), String("bat"), Color(1, 1, 1), 1.0, false, Color(), 1.0,
              0.0);
    ally(0, familiar("hound", Vector2(50, 50), Vector2(), 0), "nope");
    EXPECT_TRUE(log().empty());
}

TEST_F(KitFixture, SummonPaintersDrawNothingWithoutFxDraw) {
    // These arguments are of the kind that draws once FxDraw is linked: a bomb with t above 0, a
    // zone at half its life, a wisp in form with a part charge. The empty log therefore comes from
    // the absent FxDraw, not from the values.
    Array bombs;
    bombs.push_back(kit::dict({{"t", 0.5}, {"pos", Vector2(40, 60)}, {"z", 0.0}}));
    const Ref<kit::Fake> al = familiar("wisp", Vector2(50, 50), Vector2(), 0);
    kit::call(kd, "twister_skirt", item, Vector2(10, 10), 20.0, Color(1, 1, 1), 1.0, 3.0, 0.0);
    kit::call(kd, "twister_draw", item, 1, Vector2(10, 10), 20.0, Color(1, 1, 1), String("fire"), 2.0, 0.5,
              1.0, 3.0, 0.0);
    kit::call(kd, "ars_zone", item, String("erupt"), Vector2(10, 10), 20.0, 1.0, 2.0, 1.0, 0.0, Color(),
              Color());
    kit::call(kd, "fam_bombs", item, 0, bombs);
    kit::call(kd, "fam_ally", item, 1, Variant(al), String("wisp"), Color(1, 1, 1), 1.0, true, Color(), 0.5,
              0.0);
    EXPECT_TRUE(log().empty());
}

} // namespace
