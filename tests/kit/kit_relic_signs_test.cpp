// KitDraw.relic_signs as scripts call it: when nothing is drawn, a table of what each relic's sign draws
// (rects, lines, glyph bakes), the die faces, the map's footprints, the vial, the rosary's switch, the order
// of the signs, and translation with the hero's point.

#include "../enemies/enemy_test_kit.hpp"
#include "kit_test_kit.hpp"

#include <cmath>
#include <string>
#include <vector>

using namespace godot;
using enemytest::dict;
using kittest::KitFixture;

namespace {

// Greys that brighten with the index, so that a compare of colours tells which entry was used; the
// die test relies on C2 and C3 being different.
const Color C0(0.1f, 0.1f, 0.1f), C1(0.3f, 0.3f, 0.3f), C2(0.6f, 0.6f, 0.6f), C3(0.9f, 0.9f, 0.9f);

class KitRelicSigns : public KitFixture {
protected:
    kittest::Capture baked;

    void SetUp() override {
        KitFixture::SetUp();
        Array iron;
        for (const Color &c : {C0, C1, C2, C3}) iron.push_back(c);
        Dictionary pals;
        pals["iron"] = iron; // every fixed palette name falls back to it
        Dictionary glyphs;
        // All the glyphs share one small picture, because the tests count how many are baked and
        // do not look at their shape.
        for (const char *g : {"ember", "hourglass", "bolt", "feather", "tooth", "skull", "page", "shield"})
            glyphs[g] = enemytest::array({"11", "22"});
        kit::call(kd, "set_relic", glyphs, pals, baked.callable());
        link();
    }
    // Clears the canvas log and the recorded bakes, so both hold this one call's output
    // afterwards. Tests that leave out the clock run at 0.3, which matters for signs that change
    // with time.
    std::vector<kit::CanvasCmd> signs(const Dictionary &p_st, Vector2 p_hp = Vector2(200, 150),
                                      double p_clk = 0.3, double p_face = 1) {
        kit::clear_canvas_log(ci);
        baked.calls.clear();
        kit::call(kd, "relic_signs", item, p_st, p_hp, p_clk, p_face);
        EXPECT_TRUE(native->validate());
        return log();
    }
    static int count(const std::vector<kit::CanvasCmd> &p_log, const char *p_name) {
        int n = 0;
        for (const kit::CanvasCmd &cmd : p_log) n += cmd.name == p_name;
        return n;
    }
};

TEST_F(KitRelicSigns, NothingWithoutAPainterOrState) {
    EXPECT_TRUE(signs(Dictionary()).empty());
    const Variant bare = kit::make("KitDraw");
    // This call goes round signs(), so nothing clears the log first; it is still empty because the
    // empty state just above drew nothing.
    kit::call(bare, "relic_signs", item, dict({{"leech", 0.5}}), Vector2(), 0.0, 1.0);
    EXPECT_TRUE(log().empty());
    // die_k and rosary_on only modify the die and the rosary. Alone they draw nothing, just like
    // an unknown key.
    EXPECT_TRUE(signs(dict({{"nonsense", 3}, {"die_k", 0.1}, {"rosary_on", true}})).empty());
}

TEST_F(KitRelicSigns, EachRelicDrawsItsParts) {
    struct Case {
        const char *what;
        Dictionary st;
        int rects; // at least this many rect commands (exactly when exact)
        bool exact;
        int bakes; // glyphs drawn at coverage 1
    };
    // A glyph counts as a bake only at full coverage. A faded one shows up as rects instead, which
    // is why the glass row expects no bakes but at least one rect. Exact rows pin the number of
    // rects: bellows 4 gives 3 * 4 = 12, and the lens gives 4 corners * 2 arms * 3 = 24.
    const std::vector<Case> cases = {
        {"bellows 4: 3n rects", dict({{"bellows", 4}}), 12, true, 0},
        {"bellows 0", dict({{"bellows", 0}}), 0, true, 0},
        {"fang 3: n bakes", dict({{"fang", 3}}), 0, true, 3},
        {"rod 2", dict({{"rod", 2}}), 0, true, 2},
        {"phoenix off", dict({{"phoenix", false}}), 0, true, 0},
        {"phoenix on", dict({{"phoenix", true}}), 0, false, 1},
        {"hourglass: 28 dots and a grain", dict({{"hourglass", 0.5}}), 29, true, 1},
        {"feather: one baked, one faded", dict({{"feather", true}}), 1, false, 1},
        {"leech full", dict({{"leech", 2.0}}), 3, true, 0},
        {"leech 0.07: the empty vial", dict({{"leech", 0.07}}), 1, true, 0},
        {"leech 0", dict({{"leech", 0.0}}), 0, true, 0},
        {"glass: faded skull", dict({{"glass", true}}), 1, false, 0},
        {"pact: 16 dots and spokes", dict({{"pact", true}}), 16, false, 0},
        {"vow pips", dict({{"vow", Vector2(2, 3)}}), 5, true, 0},
        {"tome: three faded pages", dict({{"tome", true}}), 1, false, 0},
        {"shield", dict({{"shield", true}}), 0, true, 1},
        {"candle4 for any v", dict({{"candle4", Variant()}}), 8, true, 0},
        {"rosary (0, 5) unlit", dict({{"rosary", Vector2(0, 5)}}), 0, true, 0},
        {"rosary (0, 5) running", dict({{"rosary", Vector2(0, 5)}, {"rosary_on", true}}), 5, true, 0},
        {"rosary (2, 5)", dict({{"rosary", Vector2(2, 5)}}), 5, true, 0},
        {"lens: four corners of two arms", dict({{"lens", 0.5}}), 24, true, 0},
        {"lens 0", dict({{"lens", 0.0}}), 0, true, 0},
        {"quiver 2", dict({{"quiver", 2}}), 6, false, 0},
        {"belt 3", dict({{"belt", 3}}), 3, true, 0},
        {"map 10 px", dict({{"map", Vector2(210, 150)}}), 0, true, 0},
        {"map 200 px: 13 footprints", dict({{"map", Vector2(400, 150)}}), 13, true, 0},
        {"map (0, 0)", dict({{"map", Vector2()}}), 0, true, 0},
        {"rod_d", dict({{"rod_d", Vector2(1, 0)}}), 3, false, 0},
        {"mail 7 wraps round", dict({{"mail", 7}}), 7, false, 0},
    };
    for (const Case &c : cases) {
        // The bakes checked below belong to this call too, as signs() empties them first, so they
        // must be read before the next call.
        const auto cmds = signs(c.st);
        const int rects = count(cmds, kittest::RECT);
        if (c.exact) {
            EXPECT_EQ(rects, c.rects) << c.what;
        } else {
            EXPECT_GE(rects, c.rects) << c.what;
        }
        EXPECT_EQ(int(baked.calls.size()), c.bakes) << c.what;
    }
}

TEST_F(KitRelicSigns, TheDieShowsItsFaceAndBlinksWhenAlmostSpent) {
    for (int face = 1; face <= 9; face++) {
        const auto cmds = signs(dict({{"die", face}}));
        // Two rects make the body and the rest are pips, so face 3 gives 5 and faces 6 to 9 all
        // give 8. It asserts, because the next line reads the second command.
        ASSERT_EQ(count(cmds, kittest::RECT), 2 + std::min(face, 6)) << face;
        // Only face 6 gets the brighter colour. Faces 7 to 9 show six pips too but keep C2, so the
        // colour follows the face itself and not the number of pips.
        EXPECT_EQ(Color(cmds[1].args[1]), face == 6 ? C3 : C2) << face;
    }
    // The pips of face 3 on the cells 0, 4 and 8 of the 3 x 3 grid, from B = round(hp + (15, -40)).
    const auto three = signs(dict({{"die", 3}}));
    // B is (215, 110). The cells start 1 px in and are 2 px apart, so cell 0 is at (216, 111),
    // cell 4 in the middle at (218, 113) and cell 8 at (220, 115).
    EXPECT_EQ(Rect2(three[2].args[0]), Rect2(216, 111, 1, 1));
    EXPECT_EQ(Rect2(three[3].args[0]), Rect2(218, 113, 1, 1));
    EXPECT_EQ(Rect2(three[4].args[0]), Rect2(220, 115, 1, 1));
    EXPECT_TRUE(signs(dict({{"die", 0}})).empty());
    // With die_k at 0.1 the die shows only while the clock times 6, cut to a whole number, is odd.
    // The two calls differ in the clock alone.
    EXPECT_TRUE(signs(dict({{"die", 4}, {"die_k", 0.1}}), Vector2(200, 150), 0.1).empty())
        << "trunc(0.6) is even";
    EXPECT_FALSE(signs(dict({{"die", 4}, {"die_k", 0.1}}), Vector2(200, 150), 0.2).empty())
        << "trunc(1.2) is odd";
}

TEST_F(KitRelicSigns, SignsFollowTheKeyOrderAndMoveWithTheHero) {
    // A Dictionary keeps the order in which its keys were added, and the signs are drawn in that
    // order. Both logs hold the same four commands, one for the bead and three for the vial, so
    // the first command shows which sign came first.
    const auto belt_first = signs(dict({{"belt", 1}, {"leech", 1.0}}));
    const auto leech_first = signs(dict({{"leech", 1.0}, {"belt", 1}}));
    ASSERT_EQ(belt_first.size(), 4u);
    ASSERT_EQ(leech_first.size(), 4u);
    EXPECT_EQ(Rect2(belt_first[0].args[0]).size, Vector2(2, 2)) << "the belt bead first";
    EXPECT_EQ(Rect2(leech_first[0].args[0]).size, Vector2(5, 9)) << "the vial first";

    const Dictionary many = dict({{"bellows", 2},
                                  {"leech", 0.5},
                                  {"die", 5},
                                  {"belt", 2},
                                  {"candle4", 1},
                                  {"rosary", Vector2(2, 4)},
                                  {"lens", 0.4},
                                  {"map", Vector2(330, 190)},
                                  {"pact", true},
                                  {"quiver", 1},
                                  {"mail", 3},
                                  {"rod_d", Vector2(0.5f, 0.2f)}});
    const auto a = signs(many, Vector2(200, 150));
    Dictionary moved = many.duplicate();
    // The map's value is a point in the same space as the hero's, so it has to move along to keep
    // the offset of (130, 40). The rod_d value is left alone, as it does not depend on where the
    // hero stands.
    moved["map"] = Vector2(330 + 7, 190 - 3);
    // The shift of (7, -3) is in whole pixels, so positions rounded from the hero's point, such as
    // the die's corner, move by exactly that much. A fractional shift could round differently from
    // sign to sign.
    const auto b = signs(moved, Vector2(207, 147));
    EXPECT_TRUE(kittest::same_up_to(a, b, Vector2(7, -3)));
    EXPECT_TRUE(fxtest::same_log(signs(many, Vector2(200, 150)), a)) << "the same call draws the same";
}

} // namespace
