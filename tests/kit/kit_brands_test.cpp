// Brand visuals: the ramp colour routines over ramps set from colour codes, the twelve entry kinds by pass,
// branded shots, zone embers and enemy status marks, each against the FxDraw calls it must make, drawn
// directly with literal values, or the decoded sprites.

#include "kit_test_kit.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>

using namespace godot;
using kittest::KitFixture;
using oskel::FxDraw;

namespace {

// Drives the brand painters by name through kit::call and judges what reaches a recorded canvas
// log. The fixture links the painters and hands them test ramps, an entry builder supplies the
// dictionary that brands_draw reads, and the tests pass the time in as an argument so that
// animation frames are fixed. Some checks compare the log with the commands of literal FxDraw
// calls, others collect decoded sprites or just ask whether something was drawn. Commands pile up
// in the log, so it has to be cleared between draws that are judged apart.
const Color AUTO(-1, 0, 0, 1);

// Leaves the codes as strings, so decoding them to colours is the kit's work. An empty list gives
// a brand that is known but has no colours, a different case from an unknown name.
Dictionary ramp(std::initializer_list<const char *> p_codes) {
    Array codes;
    for (const char *c : p_codes) codes.push_back(String(c));
    return kit::dict({{"ramp", codes}});
}

// Ramp colours of the brand "b": red, green, blue, yellow, cyan.
const Color R0(1, 0, 0), R1(0, 1, 0), R2(0, 0, 1), R3(1, 1, 0), R4(0, 1, 1);

class KitBrands : public KitFixture {
protected:
    // The link() call gives the painters their FxDraw; without it they draw nothing, as the last
    // test here shows. The ramps are set afterwards, anew for each test.
    void SetUp() override {
        KitFixture::SetUp();
        link();
        Dictionary all;
        // Five different colours, so a painter that picks the wrong ramp index shows up as a wrong
        // colour. The two- and three-colour ramps below test what happens at the ends.
        all["b"] = ramp({"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff"});
        all["b2"] = ramp({"#ff0000", "#00ff00"});
        all["b3"] = ramp({"#ff0000", "#00ff00", "#0000ff"});
        all["empty"] = ramp({});
        all["glacier"] = ramp({"#102030", "#80c0ff"});
        // The names from here on are read by painters that take no brand from their caller: the
        // "hem" pips expect this ramp's third colour, and the zone embers expect the first and
        // third of "fire_tornado".
        all["hemorrhage"] = ramp({"#400000", "#800000", "#ff2020"});
        all["acid"] = ramp({"#204000", "#80ff20"});
        all["fire_tornado"] = ramp({"#401000", "#ff6000", "#ffd040"});
        kit::call(kd, "set_brands", all);
    }
    // Drops the commands recorded so far, so that the next check sees a single draw.
    void reset() { kit::clear_canvas_log(ci); }
};

TEST_F(KitBrands, RampColourRoutines) {
    const String b3("b3");
    // An index outside the ramp is clamped to its ends: 7 in a ramp of three reads index 2, blue,
    // and -2 reads index 0, red. The alpha is the one asked for.
    EXPECT_EQ(native->brand_color(b3, 7, 0.5), Color(0, 0, 1, 0.5f));
    EXPECT_EQ(native->brand_color(b3, -2, 0.5), Color(1, 0, 0, 0.5f));
    // An unknown brand and a brand with an empty ramp both fall back to white, still with the
    // alpha asked for.
    EXPECT_EQ(native->brand_color("none", 1, 0.5), Color(1, 1, 1, 0.5f));
    EXPECT_EQ(native->brand_color("empty", 1, 0.25), Color(1, 1, 1, 0.25f));
    EXPECT_EQ(native->brand_color("B3", 1, 0.5), Color(1, 1, 1, 0.5f)) << "exact names only";
    // The high colour is index 2 or, in a shorter ramp, the last one: "b2" answers its second
    // colour, while "b" answers blue and not its fifth colour.
    EXPECT_EQ(native->brand_color_hi("b2", 0.3), Color(0, 1, 0, 0.3f));
    EXPECT_EQ(native->brand_color_hi("b", 0.3), Color(0, 0, 1, 0.3f));
    EXPECT_EQ(native->brand_color_lo("b", 0.75), Color(1, 0, 0, 0.75f));
}

// An entry of every kind for the brand "b" at progress f, with the keys each kind reads.
Dictionary entry(const char *p_kind, double p_f, const Vector2 &p_p = Vector2(100, 100)) {
    // The two objects a tether joins. Its ends sit at pos.y - r - air: 120 - 6 - 0 = 114 for the
    // first and 110 - 4 - 2 = 104 for the second.
    const Ref<kit::Fake> a = kit::fake(kit::dict({{"pos", Vector2(60, 120)}, {"r", 6.0}, {"air", 0.0}}));
    const Ref<kit::Fake> b = kit::fake(kit::dict({{"pos", Vector2(140, 110)}, {"r", 4.0}, {"air", 2.0}}));
    // With a life of 1.0 the time t equals the progress, so tests can pass progress directly. The
    // enemy "e" is null, which roots must accept.
    return kit::dict({{"br", String("b")},
                      {"t", p_f},
                      {"life", 1.0},
                      {"k", String(p_kind)},
                      {"p", p_p},
                      {"q", p_p + Vector2(40, -20)},
                      {"foot", p_p + Vector2(0, 8)},
                      {"seed", 0.7},
                      {"a", a},
                      {"b", b},
                      {"v", Vector2(3, 1)},
                      {"e", Variant()}});
}

// Draws each kind alone in each of the passes 0 to 2 and checks just whether something was issued;
// the look of some kinds is tested further down.
TEST_F(KitBrands, KindsByPass) {
    struct Case {
        const char *kind;
        bool pass0, pass1, pass2;
    };
    // The last two rows are no kinds at all. "pops" begins with a real kind's name, so matching by
    // prefix would wrongly draw it.
    const Case cases[] = {
        {"pop", true, true, true},     {"lock", false, true, false},  {"mote", false, true, false},
        {"briar", true, false, false}, {"crown", false, true, false}, {"verdict", false, true, false},
        {"spear", false, true, false}, {"tether", true, true, true},  {"shard", true, true, true},
        {"bead", false, true, false},  {"roots", true, false, false}, {"leap", false, true, false},
        {"pops", false, false, false}, {"", false, false, false},
    };
    for (const Case &c : cases) {
        const bool want[3] = {c.pass0, c.pass1, c.pass2};
        for (int pass = 0; pass < 3; pass++) {
            // Without this, commands left by an earlier pass would make a pass that draws nothing
            // look as if it had drawn.
            reset();
            Array list;
            list.push_back(entry(c.kind, 0.2));
            kit::call(kd, "brands_draw", item, pass, list, 1.0, Vector2(90, 90));
            EXPECT_EQ(!log().empty(), want[pass]) << c.kind << " pass " << pass;
        }
    }
    // Elements that are not Dictionaries read as empty ones: no kind, nothing drawn.
    reset();
    Array odd;
    odd.push_back(5);
    odd.push_back(Variant());
    kit::call(kd, "brands_draw", item, 1, odd, 1.0, Vector2());
    EXPECT_TRUE(log().empty());
}

TEST_F(KitBrands, PopSpearAndRoots) {
    const Vector2 p(100, 100);
    // Clears the log first and holds the time at 1.0, which is the final argument of the glows
    // expected below.
    const auto draw = [&](const char *p_kind, double p_f, int p_pass) {
        reset();
        Array list;
        list.push_back(entry(p_kind, p_f));
        kit::call(kd, "brands_draw", item, p_pass, list, 1.0, Vector2(90, 90));
    };
    // "pop" at f 0.2 in pass 1: ring radius 10.8, star frame 1, glow radius 6.4; at f 0.5 no star.
    draw("pop", 0.2, 1);
    // The two progress values tested fit simple falls: the glow radius 8 * (1 - f) gives 6.4 and
    // then 4, and the ring's alpha 1 - 0.6 * f gives 0.88 and then 0.7.
    check_fx([&](FxDraw &fx, Object *o) {
        fx.ring(o, p + Vector2(0, 6), 10.8, 0.6, Color(R2, 1 - 0.12f), 0.2, Color(R0, 1));
        fx.star(o, p, 8, Color(R1, 1), 1, true, Vector2());
        fx.glow(o, p, 6.4, 6.4, Color(R2, 0.6f), 1.0);
    });
    draw("pop", 0.5, 1);
    check_fx([&](FxDraw &fx, Object *o) {
        fx.ring(o, p + Vector2(0, 6), 16.2, 0.6, Color(R2, 0.7f), 0.5, Color(R0, 1));
        fx.glow(o, p, 4, 4, Color(R2, 0.6f), 1.0);
    });
    draw("pop", 0.5, 0);
    check_fx([&](FxDraw &fx, Object *o) {
        // The scorch lies at the entry's "foot", 8 below p, while the ring of pass 1 is centred 6
        // below it.
        fx.mark(o, "mk_scorch", p + Vector2(0, 8), 9, 4.5, Color(R4, 0.3f), Color(R2, 0.25f), 100);
    });
    // "spear": 60 high at f 0.1, 120 from f 0.2; the star while f < 0.3.
    struct Spear {
        double f, h;
        bool star;
    };
    // The value 0.3 is itself the first progress without a star, so the comparison must stay
    // strict. The height has stopped growing by then, while the pillar goes on thinning, from 3.72
    // at f 0.1 to 3.16 at f 0.3.
    for (const Spear &s : {Spear{0.1, 60, true}, Spear{0.2, 120, true}, Spear{0.3, 120, false}}) {
        SCOPED_TRACE(s.f);
        draw("spear", s.f, 1);
        check_fx([&](FxDraw &fx, Object *o) {
            fx.pillar(o, p, s.h, (1 - 0.7 * s.f) * 4, Color(R1, float(1 - 0.5 * s.f)), 1.0, Color(R0, 1),
                      true);
            if (s.star) fx.star(o, p + Vector2(0, -4), 9, Color(R0, 1), int(10 * s.f), true, Vector2());
        });
    }
    // "roots" at f 0.1 grows to half length, at f 0.9 withdraws to half length again.
    draw("roots", 0.1, 0);
    // Copied before the next draw clears the log, as the withdrawing roots are compared with it
    // later.
    const std::vector<kit::CanvasCmd> early = log();
    check_fx([&](FxDraw &fx, Object *o) {
        for (const int side : {-1, 1}) {
            PackedVector2Array pts;
            // Half grown, so u runs from 0 to 0.5 over five points. Leaving the sway aside, a root
            // starts 9 to its side at the ground and ends 4.5 to the side and 8 up. The 0.7 in the
            // sine is the entry's seed.
            for (int k = 0; k < 5; k++) {
                const double u = k * 0.125;
                pts.push_back(p + Vector2(float(std::sin(0.7 + 5 * u + 4.0) * 3 * side + side * (9 - 9 * u)),
                                          float(-16 * u)));
            }
            fx.tendril(o, pts, Color(R3, 1), Color(R1, 1), 2, true);
        }
    });
    draw("roots", 0.9, 0);
    // Time and seed are the same in both draws, so the sway agrees and a difference could come
    // only from the length or the colours.
    EXPECT_TRUE(kittest::same_up_to(early, log()));
}

TEST_F(KitBrands, TetherBetweenTwoObjects) {
    Array list;
    list.push_back(entry("tether", 0.5));
    kit::call(kd, "brands_draw", item, 1, list, 0.0, Vector2());
    // Heads (60, 114) and (140, 104); at time 0 the wave is sin(pi u) sin(2 pi u) * 4 along the normal.
    const Vector2 a(60, 114), b(140, 104);
    // The normal of the line from a to b, here (-10, -80) before scaling. It points almost
    // straight up the screen, so a positive wave lifts the line.
    const Vector2 nrm = Vector2(b.y - a.y, a.x - b.x).normalized();
    PackedVector2Array pts;
    for (int k = 0; k < 9; k++) {
        const double u = k * 0.125;
        // The wave is 0 at both ends and in the middle, which keeps the line fixed to its objects.
        // At u 0.25 it is 0.707 * 1 * 4 = 2.83, and at u 0.75 the same with the opposite sign.
        const double w = std::sin(Math::PI * u) * std::sin(Math::TAU * u) * 4;
        pts.push_back(a + (b - a) * float(u) + Vector2(float(nrm.x * w), float(nrm.y * w)));
    }
    check_fx([&](FxDraw &fx, Object *o) {
        fx.tendril(o, pts, Color(R2, 0.8f), Color(R0, 0.9f), 1, false);
        fx.glow(o, (a + b) * 0.5f, 7, 5, Color(R1, 0.55f), 0.0);
        for (const Vector2 &end : {a, b}) {
            fx.draw(o, "sigil", fx.frame_at(fx.find_sprite("sigil"), 0.0), end, Color(R1, 0.95f), AUTO, 0,
                    Vector2(1, 1));
            fx.glow(o, end, 5, 5, Color(R2, 0.5f), 0.0);
        }
    });
    // A null end draws nothing for the entry; coinciding ends give a straight, finite line.
    Dictionary lone = entry("tether", 0.5);
    // No reset stands between the check above and this draw, so the test relies on check_fx
    // leaving the log empty.
    lone["b"] = Variant();
    list[0] = lone;
    kit::call(kd, "brands_draw", item, 0, list, 0.0, Vector2());
    EXPECT_TRUE(log().empty());
    Dictionary same = entry("tether", 0.5);
    // Both keys now hold one object, so the line has no length and no direction to take a normal
    // from. The entry must still draw.
    same["b"] = same["a"];
    list[0] = same;
    kit::call(kd, "brands_draw", item, 0, list, 0.0, Vector2());
    EXPECT_FALSE(log().empty());
}

TEST_F(KitBrands, FreedObjectsDrawAsMissingOnes) {
    const auto draw = [&](const char *p_kind, const char *p_key, const Variant &p_object, int p_pass) {
        Dictionary d = entry(p_kind, 0.5);
        d[p_key] = p_object;
        Array list;
        list.push_back(d);
        // A whole tether follows the entry under test, so a painter that gave up on the list at a
        // freed object would lose this one and be noticed.
        list.push_back(entry("tether", 0.5));
        kit::call(kd, "brands_draw", item, p_pass, list, 0.0, Vector2());
    };
    check_freed_as_missing({
        {"a tether's end", [&](const Variant &p_object) { draw("tether", "b", p_object, 1); }},
        {"the enemy of roots", [&](const Variant &p_object) { draw("roots", "e", p_object, 0); }},
    });
}

TEST_F(KitBrands, ShotsOfTheThreeBrands) {
    // The odd position tests the rounding: 50.4 becomes 50, and 80.6 - 10 = 70.6 becomes 71.
    const auto shot = [](const char *p_brand) {
        return kit::fake(kit::dict(
            {{"brand", String(p_brand)}, {"pos", Vector2(50.4f, 80.6f)}, {"z", 10.0}, {"age", 0.2}}));
    };
    Dictionary all;
    for (const char *b : {"soulfire", "cinder", "hellfire"})
        all[b] = ramp({"#ff0000", "#00ff00", "#0000ff", "#ffff00"});
    kit::call(kd, "set_brands", all);
    // The result tells the caller whether the shot was drawn here. A brand outside the three
    // answers false and leaves the canvas untouched.
    EXPECT_FALSE(bool(kit::call(kd, "brand_shot", item, 1, Variant(shot("frost")), 1.0)));
    EXPECT_TRUE(log().empty());
    struct Case {
        const char *brand;
        int pass;
        std::set<std::string> sprites;
    };
    const Case cases[] = {
        {"soulfire", 0, {"wisp"}},      {"soulfire", 1, {"glow_8", "pip"}},
        {"cinder", 0, {"meteor_rock"}}, {"cinder", 1, {"glow_8", "star_8"}},
        {"hellfire", 0, {"tongue"}},    {"hellfire", 1, {"glow_8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.brand) + " pass " + std::to_string(c.pass));
        reset();
        EXPECT_TRUE(bool(kit::call(kd, "brand_shot", item, c.pass, Variant(shot(c.brand)), 1.0)));
        std::set<std::string> seen;
        for (const kittest::SeenSprite &s : picture().sprites) {
            // Hot sprites are left out, and the glow sizes are folded into one name, so the sets
            // depend on which shapes are drawn and not on the size of a glow.
            if (!s.hot) seen.insert(s.name.rfind("glow", 0) == 0 ? "glow_8" : s.name);
        }
        EXPECT_EQ(seen, c.sprites);
    }
    // The centre: pos lifted by z and rounded; the cinder's rock in pass 0.
    reset();
    kit::call(kd, "brand_shot", item, 0, Variant(shot("cinder")), 1.0);
    check_fx([&](FxDraw &fx, Object *o) {
        // The frame time 1.2 is the call's time 1.0 plus the shot's age 0.2.
        fx.draw(o, "meteor_rock", fx.frame_at(fx.find_sprite("meteor_rock"), 1.2), Vector2(50, 71),
                Color(1, 0.85f, 0.6f, 1), AUTO, 0, Vector2(1, 1));
    });
    // A later set_brands changes the colours of the next call.
    kit::call(kd, "brand_shot", item, 1, Variant(shot("hellfire")), 1.0);
    const std::vector<kit::CanvasCmd> before = log();
    reset();
    // With two colours the high colour falls back to the last, white; under the earlier ramp it
    // was the third, blue.
    all["hellfire"] = ramp({"#000000", "#ffffff"});
    kit::call(kd, "set_brands", all);
    kit::call(kd, "brand_shot", item, 1, Variant(shot("hellfire")), 1.0);
    check_fx(
        [&](FxDraw &fx, Object *o) { fx.glow(o, Vector2(50, 71), 4.5, 4.5, Color(1, 1, 1, 0.55f), 1.2); });
    // The earlier picture must fail the same expectation; otherwise the check above could pass
    // even if the old colours were kept.
    EXPECT_FALSE(kittest::same_up_to(before, expect_fx([&](FxDraw &fx, Object *o) {
                                         fx.glow(o, Vector2(50, 71), 4.5, 4.5, Color(1, 1, 1, 0.55f), 1.2);
                                     })));
}

TEST_F(KitBrands, EmbersOfABurningZone) {
    const Ref<kit::Fake> zone =
        kit::fake(kit::dict({{"life", 2.0}, {"max_life", 4.0}, {"r", 20.0}, {"pos", Vector2(100, 90)}}));
    kit::call(kd, "brand_embers", item, Variant(zone), 0.5);
    // f 0.5: the scorch at alpha 0.55, tongues scaled (0.7, 0.75); hi is the ramp's third colour.
    const Color hi = Color::html("#ffd040"), lo = Color::html("#401000");
    check_fx([&](FxDraw &fx, Object *o) {
        fx.mark(o, "mk_scorch", Vector2(100, 90), 20, 9, Color(0.2f, 0.08f, 0.04f, 0.55f), Color(hi, 0.3f),
                4100);
        for (int j = 0; j < 2; j++) {
            // The second tongue runs 0.4 ahead of the first, so the pair does not flicker in step.
            // They stand at x 92 and 108, to either side of the zone's centre.
            const double t = j * 0.4 + 0.5 + 1.0;
            fx.draw(o, "tongue", fx.frame_at(fx.find_sprite("tongue"), t), Vector2(100 + 16 * (j - 0.5f), 87),
                    Color(hi, 0.5f), Color(lo, 0.5f), 0, Vector2(0.7f, 0.75f));
        }
    });
    // Only max_life changes and life stays at 2.0, so the painter has to refuse before it divides
    // one by the other.
    zone->set_prop("max_life", 0.0);
    kit::call(kd, "brand_embers", item, Variant(zone), 0.5);
    EXPECT_TRUE(log().empty()) << "no lifetime: nothing";
}

TEST_F(KitBrands, StatusMarksOnAnEnemy) {
    const Vector2 foot(100, 120);
    const auto foe = [](Dictionary p_m, double p_freeze) {
        return kit::fake(
            kit::dict({{"m", p_m}, {"r", 10.0}, {"scale", 1.0}, {"freeze", p_freeze}, {"seed", 0.3}}));
    };
    // Gathers the x positions of the crystals, skipping hot sprites so that a crystal is not
    // counted twice.
    const auto crystals = [&]() {
        std::vector<float> xs;
        for (const kittest::SeenSprite &s : picture().sprites) {
            if (s.name == "crystal" && !s.hot) xs.push_back(s.centre.x);
        }
        return xs;
    };
    kit::call(kd, "brand_status", item, Variant(foe(kit::dict({{"chill", 0.5}}), 0.0)), foot, 20.0, 0.0);
    const std::vector<float> xs = crystals();
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 98, 1);
    EXPECT_NEAR(xs[1], 102, 1);
    reset();
    // The chill is the same as before; the freeze alone suppresses the crystals.
    kit::call(kd, "brand_status", item, Variant(foe(kit::dict({{"chill", 0.5}}), 1.0)), foot, 20.0, 0.0);
    EXPECT_TRUE(log().empty()) << "frozen: no crystals";
    // Three pips on a ring of horizontal radius 0.7 * wid * 0.55, centred r * scale above the foot.
    kit::call(kd, "brand_status", item, Variant(foe(kit::dict({{"hem", 3}}), 0.0)), foot, 20.0, 0.0);
    check_fx([&](FxDraw &fx, Object *o) {
        for (int i = 0; i < 3; i++) {
            const double a = i * Math::TAU / 3;
            // The first pip has angle 0 and so lies at (107.7, 110). The vertical radius is
            // squashed to 7.7 * 0.4 = 3.08, which makes the ring look flat. The colour is the
            // third of "hemorrhage".
            fx.draw(o, "pip", 0,
                    foot + Vector2(float(std::cos(a) * 7.7), float(std::sin(a) * 7.7 * 0.4 - 10)),
                    Color::html("#ff2020"), AUTO, 0, Vector2(1, 1));
        }
    });
    kit::call(kd, "brand_status", item, Variant(foe(kit::dict({{"acid", 0.25}}), 0.0)), foot, 20.0, 0.0);
    int chips = 0;
    for (const kittest::SeenSprite &s : picture().sprites) chips += s.name == "chip" && !s.hot;
    EXPECT_EQ(chips, 2);
    // Script counts are capped.
    reset();
    kit::call(kd, "brand_status", item, Variant(foe(kit::dict({{"hem", int64_t(1) << 40}}), 0.0)), foot, 20.0,
              0.0);
    // The bound leaves room for two commands for each of 4096 pips. Without a cap, a count of 2^40
    // from a script would keep the painter looping.
    EXPECT_LE(log().size(), size_t(2 * 4096));
}

// Built on the plain fixture, which does not call link(), so the painters have no FxDraw.
TEST_F(KitFixture, BrandPaintersDrawNothingWithoutFxDraw) {
    Array list;
    // The same entry does draw in pass 1 once linked, so an empty log here is due to the missing
    // FxDraw and not to the data.
    list.push_back(entry("pop", 0.2));
    const Ref<kit::Fake> shot =
        kit::fake(kit::dict({{"brand", String("cinder")}, {"pos", Vector2()}, {"z", 0.0}, {"age", 0.0}}));
    const Ref<kit::Fake> zone =
        kit::fake(kit::dict({{"life", 2.0}, {"max_life", 4.0}, {"r", 20.0}, {"pos", Vector2()}}));
    const Ref<kit::Fake> foe =
        kit::fake(kit::dict({{"m", kit::dict({{"hem", 2}})}, {"r", 5.0}, {"scale", 1.0}}));
    kit::call(kd, "brands_draw", item, 1, list, 0.0, Vector2());
    // The brand is one of the three, yet the answer is false, as nothing was drawn.
    EXPECT_FALSE(bool(kit::call(kd, "brand_shot", item, 1, Variant(shot), 0.0)));
    kit::call(kd, "brand_embers", item, Variant(zone), 0.0);
    kit::call(kd, "brand_status", item, Variant(foe), Vector2(), 10.0, 0.0);
    EXPECT_TRUE(log().empty());
}

} // namespace
