// The card rings, chains and swarms: the orbit ring and its trails handed to `tri`, the dome's flicker, the
// zone's segment counts, the chain's and wings' own lines (with and without a painter), the lob's arc and
// answer, and the moths' answer against the seeded global generator.

#include "kit_test_kit.hpp"

#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <set>

using namespace godot;
using kittest::KitFixture;

namespace {

constexpr double PI = 3.141592653589793;
const Color COL(0.4f, 0.7f, 1.0f, 1.0f);
const Color HOT(1.0f, 0.9f, 0.6f, 1.0f);
const Vector2 HERO(100, 120);

// Keys are stored as String, and a key given twice keeps the later value. Values may be
// Dictionaries themselves, which is how `orbit` nests its state under "o".
Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_items) {
    Dictionary d;
    for (const auto &[key, value] : p_items) d[String(key)] = value;
    return d;
}

class KitCards : public KitFixture {
protected:
    // Records each mesh instead of drawing it, so meshes caught here leave no command in the
    // canvas log. In a recorded call, argument 1 is the mesh: indices at 0, points at 1, colours
    // at 2.
    kittest::Capture tri;

    // The base set-up and `link` run first, since the helpers are then set on `kd`. The second
    // helper stays an empty Callable in all these tests.
    void SetUp() override {
        KitFixture::SetUp();
        link();
        kit::call(kd, "set_helpers", tri.callable(), Callable());
    }
    // The ribbon meshes handed to tri: points and colours (three vertices per stroke point, the centre one
    // in the middle).
    PackedVector2Array mesh_points(size_t p_call) { return Array(tri.calls.at(p_call)[1])[1]; }
    // Stroke point k owns vertices 3k to 3k + 2, so its centre colour is at 3k + 1. That is the
    // index the tests read when they check an alpha.
    PackedColorArray mesh_colours(size_t p_call) { return Array(tri.calls.at(p_call)[1])[2]; }
    // Leaves out the hot layer that comes with a glow, so a body counts once and the result can be
    // indexed by body.
    std::vector<kittest::SeenSprite> glows() {
        std::vector<kittest::SeenSprite> out;
        for (const kittest::SeenSprite &s : picture().sprites) {
            // With a start position of 0, `rfind` can match only at the front, which makes this a
            // prefix test.
            if (s.name.rfind("glow_", 0) == 0 && !s.hot) out.push_back(s);
        }
        return out;
    }
};

// Radius 30 and angle 0 are fixed so that a body's place can be worked out by hand. `p_hist` is
// shared rather than copied, as Godot Arrays are references.
Dictionary orbit(double p_age, double p_life, int p_n, const Array &p_hist) {
    return dict({{"o", dict({{"hist", p_hist},
                             {"col", COL},
                             {"life", p_life},
                             {"age", p_age},
                             {"r", 30.0},
                             {"n", p_n},
                             {"angle", 0.0}})}});
}

// Trails are level, with points 10 apart and each trail 5 below the one before: trail 1, point 2
// is (20, 5). On a level line a ribbon's width lies purely along y.
Array trails(int p_count, int p_points) {
    Array hist;
    for (int i = 0; i < p_count; i++) {
        Array trail;
        for (int j = 0; j < p_points; j++) trail.push_back(Vector2(10.0f * j, 5.0f * i));
        hist.push_back(trail);
    }
    return hist;
}

TEST_F(KitCards, TheOrbitRingGrowsInAndItsTrailsWiden) {
    // At age 0 the ring collapses onto its centre, every alpha 0, and is still handed on.
    kit::call(kd, "card_orbit", item, orbit(0.0, 5.0, 0, Array()), HERO, 0.0);
    ASSERT_EQ(tri.calls.size(), 1u);
    const PackedVector2Array ring = mesh_points(0);
    // 41 stroke points make 40 segments and 123 vertices.
    EXPECT_EQ(ring.size(), 3 * 41);
    for (int k = 0; k < 41; k++) {
        EXPECT_EQ(ring[3 * k + 1], HERO + Vector2(0, -12));
        EXPECT_EQ(mesh_colours(0)[3 * k + 1].a, 0.0f);
    }

    // Grown, with three bodies, the third without a trail: ring, two trails, three glows.
    tri.calls.clear();
    // Only two trails for three bodies: the third index runs past the end of "hist", and the card
    // must cope with that.
    kit::call(kd, "card_orbit", item, orbit(1.0, 5.0, 3, trails(2, 5)), HERO, 0.0);
    ASSERT_EQ(tri.calls.size(), 3u);
    EXPECT_EQ(glows().size(), 3u) << "a body without a trail still glows";
    // Call 0 is the ring, so the trails are calls 1 and 2.
    for (size_t call : {1u, 2u}) {
        const PackedVector2Array v = mesh_points(call);
        const PackedColorArray c = mesh_colours(call);
        // Five trail points give 15 vertices. The newest point holds 12 to 14 with its centre at
        // 13, and the oldest holds 0 to 2 with its centre at 1.
        ASSERT_EQ(v.size(), 15);
        EXPECT_NEAR(v[0].distance_to(v[1]), 1.0f, 1e-4) << "width 1 at the old end";
        EXPECT_NEAR(v[12].distance_to(v[13]), 3.2f, 1e-4) << "3.2 at the new end";
        EXPECT_EQ(c[1].a, 0.0f);
        EXPECT_FLOAT_EQ(c[13].a, 0.8f);
    }
    // Body 1 of 3 with angle 0 at full size: a third of a turn round the ellipse 30 x 18 above the hero.
    const Vector2 body1 =
        HERO + Vector2(0, -12) +
        Vector2(float(std::cos(2 * PI / 3)) * 30.0f, 0.6f * float(std::sin(2 * PI / 3)) * 30.0f);
    // The cosine is -0.5 and the sine about 0.866, so body 1 belongs near (85, 123.6). An age of
    // 1.0 adds no turn of its own, because the angle comes from the Dictionary. The tolerance of a
    // whole pixel leaves room for rounding the sprite's place.
    EXPECT_NEAR(glows()[1].centre.x, body1.x, 1.0);
    EXPECT_NEAR(glows()[1].centre.y, body1.y, 1.0);

    // Each trail is drawn just before its own glow.
    tri.calls.clear();
    // The capture keeps meshes out of the canvas log, so a drawing helper takes its place here.
    // Only then do ribbons and sprites share one log in which their order can be compared.
    kit::call(kd, "set_helpers", kit::tri_drawer(), Callable());
    kit::clear_canvas_log(ci);
    kit::call(kd, "card_orbit", item, orbit(1.0, 5.0, 2, trails(2, 4)), HERO, 0.0);
    std::vector<char> order;
    for (const kit::CanvasCmd &cmd : log()) {
        // A glow is its sprite and its hot layer.
        const char kind = cmd.name == "canvas_item_add_triangle_array" ? 't' : 'g';
        // Neighbouring glow commands fold into one letter, while each mesh keeps its own. Ring,
        // trail, glow with hot layer, trail, glow with hot layer therefore reads "ttgtg" and not
        // "ttggtgg".
        if (kind == 't' || order.empty() || order.back() != kind) order.push_back(kind);
    }
    EXPECT_EQ(std::string(order.begin(), order.end()), "ttgtg") << "ring, trail, glow, trail, glow";

    // Without "hist" (or without a painter) nothing at all.
    kit::clear_canvas_log(ci);
    Dictionary bare = orbit(1.0, 5.0, 2, Array());
    // The temporary refers to the same Dictionary as `bare["o"]`, so the erase reaches `bare`
    // itself.
    Dictionary(bare["o"]).erase(String("hist"));
    kit::call(kd, "card_orbit", item, bare, HERO, 0.0);
    EXPECT_TRUE(log().empty());
}

TEST_F(KitCards, TheDomeFlickersOutAndTheZoneHasItsSegments) {
    struct Case {
        double t, dur;
        double scale; // the dome's A
    };
    // With 4 s left the scale is 1. With 0.3 s left it is halved and multiplied by a flicker,
    // giving about 0.4 at t = 1. At the end and past it the scale is 0, never negative.
    for (const Case &c : {Case{1.0, 5.0, 1.0}, Case{1.0, 1.3, (0.55 + 0.45 * std::sin(32.0)) * 0.5},
                          Case{1.0, 1.0, 0.0}, Case{2.0, 1.0, 0.0}}) {
        SCOPED_TRACE(c.dur - c.t);
        tri.calls.clear();
        kit::call(kd, "card_dome", item, dict({{"t", c.t}, {"dur", c.dur}, {"col", COL}, {"hot", HOT}}), HERO,
                  0.0);
        // Holds for the spent domes too: at scale 0 both ribbons are still handed on, with every
        // sampled alpha at 0.
        ASSERT_EQ(tri.calls.size(), 2u) << "two ribbons";
        EXPECT_EQ(mesh_points(0).size(), 3 * 37);
        // The wave runs twice round the dome, so points 0 and 9 sit half a wave apart. At t = 1
        // and scale 1 they have alphas of about 0.166 and 0.934, which shows up a wrong phase or
        // wave count.
        for (int k : {0, 9, 20}) {
            const double alpha = (0.55 + 0.4 * std::sin(4 * PI * k / 36 + 5 * c.t)) * c.scale;
            EXPECT_NEAR(mesh_colours(0)[3 * k + 1].a, 0.9 * alpha, 1e-5) << k;
            EXPECT_NEAR(mesh_colours(1)[3 * k + 1].a, alpha, 1e-5) << k;
        }
    }

    // The count rises with the radius but stops at 64, so even a radius of 1e9 cannot blow up the
    // mesh.
    for (const auto &[r, segments] :
         std::vector<std::pair<double, int>>{{40, 28}, {100, 50}, {200, 64}, {1e9, 64}}) {
        tri.calls.clear();
        const Dictionary z = dict({{"life", 2.0}, {"r", r}, {"pos", Vector2(50, 50)}});
        kit::call(kd, "card_zone", item, dict({{"z", z}, {"col", COL}, {"t", 1.0}}), 0.0);
        ASSERT_EQ(tri.calls.size(), 1u);
        // A stroke of n segments has n + 1 points with three vertices each, so 28 segments give 87
        // vertices.
        EXPECT_EQ(mesh_points(0).size(), 3 * (segments + 1)) << r;
    }
}

TEST_F(KitCards, TheChainAndTheWingsDrawTheirOwnLines) {
    // Without a painter too.
    kit::call(kd, "setup", Variant(), Variant());
    struct Case {
        float length;
        size_t links;
    };
    // A chain only 2 long still gets three links, as many as one of length 12.
    for (const Case &c : {Case{12, 3}, Case{100, 20}, Case{2, 3}}) {
        kit::clear_canvas_log(ci);
        // Both ends share the same y, so x measures along the chain and y across it, which the
        // link check below relies on.
        kit::call(kd, "card_links", item,
                  dict({{"t", 0.5},
                        {"life", 1.0},
                        {"a", Vector2(10, 10)},
                        {"b", Vector2(10 + c.length, 10)},
                        {"col", COL},
                        {"seed", 0.0}}));
        const kittest::Picture pic = picture();
        ASSERT_EQ(pic.lines.size(), c.links) << c.length;
        // Even links lie along the chain, 4 long; odd ones across it, 3.2 long.
        for (size_t i = 0; i < pic.lines.size(); i++) {
            const Vector2 d = pic.lines[i][1] - pic.lines[i][0];
            EXPECT_NEAR(std::abs(i % 2 == 0 ? d.x : d.y), i % 2 == 0 ? 4.0f : 3.2f, 1e-4) << i;
        }
    }
    // A chain of no life is not drawn.
    kit::clear_canvas_log(ci);
    // The ends are 50 apart, so distance is no reason to skip it: the empty log comes from the
    // zero life.
    kit::call(kd, "card_links", item,
              dict({{"t", 0.5},
                    {"life", 0.0},
                    {"a", Vector2()},
                    {"b", Vector2(50, 0)},
                    {"col", COL},
                    {"seed", 0.0}}));
    EXPECT_TRUE(log().empty());

    // Wings: 24 lines; open ones stop spreading from k = 1/1.4, folded ones keep going.
    const auto wing_lines = [&](double p_t, bool p_open) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "card_wings", item,
                  dict({{"t", p_t},
                        {"life", 1.0},
                        {"c", Vector2(60, 60)},
                        {"dir", 0.0},
                        {"col", COL},
                        {"hot", HOT},
                        {"open", p_open}}));
        return picture().lines;
    };
    // Both times lie beyond 1/1.4, about 0.714, where the open spread has reached its end. The
    // folded pair at the same times must differ, which shows that the equality is not just a card
    // ignoring "t".
    const auto open_a = wing_lines(0.75, true), open_b = wing_lines(0.95, true);
    ASSERT_EQ(open_a.size(), 24u);
    EXPECT_EQ(open_a, open_b);
    EXPECT_NE(wing_lines(0.75, false), wing_lines(0.95, false));
    // Folded at k 0: spread 0.5, length 0.6; the first feather of the left wing points up and left.
    const auto folded = wing_lines(0.0, false);
    ASSERT_EQ(folded.size(), 24u);
    // The length is 14 + 8.58 = 22.58 and the angle about -1.82. From a root at (56, 58), 4 left
    // of and 2 above the centre, with heights squashed to 0.75, the tip lands near (50.4, 41.6).
    const double theta = -0.25 - PI / 2, l = 14 + 22 * 0.6 * 0.65;
    EXPECT_NEAR(folded[0][1].x, 56 + l * std::cos(theta), 1e-3);
    EXPECT_NEAR(folded[0][1].y, 58 + 0.75 * l * std::sin(theta), 1e-3);
}

TEST_F(KitCards, TheLobAndTheMothsFollowTheGenerator) {
    const Dictionary lob =
        dict({{"t", 0.5}, {"life", 1.0}, {"a", Vector2(20, 100)}, {"b", Vector2(80, 60)}, {"col", COL}});
    int answered = 0;
    for (int64_t seed = 1; seed <= 40; seed++) {
        // Seeding twice with the same value lets the test see the roll the card is about to take.
        // It holds only while that roll is the card's first use of the global generator.
        UtilityFunctions::seed(seed);
        const double roll = UtilityFunctions::randf();
        UtilityFunctions::seed(seed);
        kit::clear_canvas_log(ci);
        const Variant answer = kit::call(kd, "card_lob", item, lob, 0.0);
        // Halfway between the ends is (50, 80), and the arc lifts it by 36 at mid-life, to (50,
        // 44).
        const Vector2 p(50, 80 - 36);
        if (roll < 0.7) {
            ASSERT_EQ(answer.get_type(), Variant::VECTOR2) << seed;
            EXPECT_NEAR(Vector2(answer).x, p.x, 1e-4);
            EXPECT_NEAR(Vector2(answer).y, p.y, 1e-4);
            answered++;
        } else {
            EXPECT_EQ(answer.get_type(), Variant::NIL) << seed;
        }
        // The body is drawn whichever way the roll went, so these checks stand outside the
        // branches. The 4 by 4 rectangle is centred on (50, 44).
        const kittest::Picture pic = picture();
        ASSERT_EQ(pic.rects.size(), 1u);
        EXPECT_EQ(pic.rects[0], Rect2(48, 42, 4, 4));
        const Color hot = pic.rect_colors[0];
        // The body's colour is COL moved 0.62 of the way towards a red of 1 and a blue of 0.95:
        // red 0.772, blue 0.969.
        EXPECT_FLOAT_EQ(hot.r, 0.4f + 0.6f * 0.62f);
        EXPECT_FLOAT_EQ(hot.b, 1.0f + (0.95f - 1.0f) * 0.62f);
        EXPECT_FLOAT_EQ(hot.a, 0.95f);
        ASSERT_EQ(glows().size(), 1u);
        // The float 0.55 is widened before the multiplication and narrowed after it, giving about
        // 0.715.
        EXPECT_FLOAT_EQ(glows()[0].col.a, float(double(0.55f) * 1.3)) << "the boosted glow";
    }
    // About 28 of 40 seeds should answer. The lower bound makes sure the Vector2 branch was really
    // exercised.
    EXPECT_GT(answered, 15);

    // Without a painter: nil, nothing drawn, no random number taken.
    kit::call(kd, "setup", Variant(), Variant());
    // If the card took a number, the next `randf` would be the second of the sequence and no
    // longer equal `first`.
    UtilityFunctions::seed(7);
    const double first = UtilityFunctions::randf();
    UtilityFunctions::seed(7);
    EXPECT_EQ(kit::call(kd, "card_lob", item, lob, 0.0).get_type(), Variant::NIL);
    EXPECT_EQ(UtilityFunctions::randf(), first);
    EXPECT_TRUE(
        PackedVector2Array(kit::call(kd, "card_moths", item, dict({{"t", 1.0}, {"dur", 5.0}}), HERO, 0.0))
            .is_empty());
}

TEST_F(KitCards, TheMothsAnswerSomeOfTheirPositions) {
    const Dictionary d = dict({{"t", 1.3}, {"dur", 5.0}, {"hot", HOT}, {"col", COL}});
    for (int64_t seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        UtilityFunctions::seed(seed);
        int expected = 0;
        // Predicts the count by taking ten rolls in a row, one per moth. A further random draw by
        // the card between them would shift the sequence and break the match.
        for (int i = 0; i < 10; i++) expected += UtilityFunctions::randf() < 0.1;
        UtilityFunctions::seed(seed);
        kit::clear_canvas_log(ci);
        const PackedVector2Array landed = kit::call(kd, "card_moths", item, d, HERO, 0.0);
        EXPECT_EQ(landed.size(), expected);
        const kittest::Picture pic = picture();
        ASSERT_EQ(pic.rects.size(), 10u) << "one body per moth";
        ASSERT_EQ(pic.lines.size(), 40u) << "four wing lines per moth";
        // The body rectangles start at whole-pixel positions, so a landed position has to be
        // rounded before it can be found here by exact comparison.
        std::set<std::pair<float, float>> bodies;
        for (const Rect2 &r : pic.rects) bodies.insert({r.position.x, r.position.y});
        for (int64_t i = 0; i < landed.size(); i++) {
            const Vector2 p = landed[i].round();
            EXPECT_EQ(bodies.count({p.x, p.y}), 1u);
        }
    }
}

TEST_F(KitCards, RecordedCardLinesReplayToTheSamePicture) {
    // The target is a parameter so that the very same calls can go to the canvas item and to
    // whatever `record_and_replay` passes in.
    const auto draw = [&](const Variant &p_item) {
        kit::call(kd, "card_links", p_item,
                  dict({{"t", 0.2},
                        {"life", 1.0},
                        {"a", Vector2(10, 10)},
                        {"b", Vector2(70, 40)},
                        {"col", COL},
                        {"seed", 1.0}}));
        // "open" is left out here, unlike in `wing_lines`: the card has to accept a Dictionary
        // without it.
        kit::call(kd, "card_wings", p_item,
                  dict({{"t", 0.4},
                        {"life", 1.0},
                        {"c", Vector2(40, 60)},
                        {"dir", 1.0},
                        {"col", COL},
                        {"hot", HOT}}));
    };
    draw(item);
    record_and_replay(draw);
    EXPECT_TRUE(kittest::same_up_to(log(), expected_log()));
}

} // namespace

namespace {

using godot::Array;

// Returns pointers into `p_log`, not copies, in log order. They hold only while that log is
// neither cleared nor added to.
std::vector<const kit::CanvasCmd *> commands_named(const std::vector<kit::CanvasCmd> &p_log,
                                                   const char *p_name) {
    std::vector<const kit::CanvasCmd *> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name == p_name) out.push_back(&cmd);
    }
    return out;
}

TEST_F(KitCards, OrbsTakeTheirStyles) {
    const Vector2 p(60, 40);
    kit::call(kd, "card_orb", item, String("scythe"), p, Vector2(1, 0), COL, HOT, 1.0, 0.0, 0.0);
    const auto arcs = commands_named(log(), kittest::POLYLINE);
    ASSERT_EQ(arcs.size(), 2u);
    // Half-angles in radians and line widths of the two arcs, in the order drawn.
    const struct {
        double half;
        double width;
    } expected[2] = {{1.2, 3}, {1.0, 1}};
    for (int a = 0; a < 2; a++) {
        const PackedVector2Array pts = arcs[a]->args[0];
        ASSERT_EQ(pts.size(), 10);
        EXPECT_EQ(double(arcs[a]->args[2]), expected[a].width);
        // The arcs have radius 6 and are centred on the direction (1, 0), so the end points lie at
        // minus and plus the half-angle. The wide arc starts near (62.2, 34.4).
        for (int k : {0, 9}) {
            const double angle = k == 0 ? -expected[a].half : expected[a].half;
            EXPECT_NEAR(pts[k].x, p.x + 6 * std::cos(angle), 1e-4);
            EXPECT_NEAR(pts[k].y, p.y + 6 * std::sin(angle), 1e-4);
        }
    }

    kit::clear_canvas_log(ci);
    kit::call(kd, "card_orb", item, String("glass"), p, Vector2(1, 0), COL, HOT, 1.0, 0.0, 0.0);
    const kittest::Picture glass = picture();
    ASSERT_EQ(glass.polygons.size(), 1u);
    // A diamond reaching 6 up and down and 4 sideways from (60, 40). The corners are compared in
    // order: top, right, bottom, left.
    EXPECT_EQ(glass.polygons[0],
              (std::vector<Vector2>{Vector2(60, 34), Vector2(64, 40), Vector2(60, 46), Vector2(56, 40)}));

    kit::clear_canvas_log(ci);
    // The fractional position shows the rounding: (60.4, 40.6) becomes (60, 41), and a 3 by 3
    // square centred there starts at (59, 40).
    kit::call(kd, "card_orb", item, String("pebble"), Vector2(60.4f, 40.6f), Vector2(1, 0), COL, HOT, 0.5,
              0.0, 0.0);
    const kittest::Picture plain = picture();
    ASSERT_EQ(plain.rects.size(), 1u);
    EXPECT_EQ(plain.rects[0], Rect2(59, 40, 3, 3));
    EXPECT_EQ(plain.rect_colors[0], Color(1, 1, 1, 0.5f));
    ASSERT_EQ(glows().size(), 1u);
    EXPECT_FLOAT_EQ(glows()[0].col.a, float(double(0.45f) * 1.3));

    // Without a painter the glow is left out and the rest drawn.
    kit::call(kd, "setup", Variant(), Variant());
    kit::clear_canvas_log(ci);
    kit::call(kd, "card_orb", item, String("lantern"), p, Vector2(1, 0), COL, HOT, 1.0, 0.0, 0.0);
    EXPECT_EQ(picture().rects.size(), 3u);
    EXPECT_TRUE(picture().sprites.empty());
}

TEST_F(KitCards, OrbitBodiesAreOrbsOnTheirOwnClocks) {
    Dictionary d = orbit(1.0, 5.0, 3, Array());
    // `o` refers to the Dictionary inside `d`, so the style set on it reaches the card without
    // being stored back.
    Dictionary o = d["o"];
    o[String("style")] = String("candle");
    kit::call(kd, "card_orbit_bodies", item, d, HERO, 0.0);
    const kittest::Picture pic = picture();
    ASSERT_EQ(pic.rects.size(), 6u) << "a candle and its flame per body";
    for (int i = 0; i < 3; i++) {
        // Each body draws its candle and then its flame, so body i owns rectangles 2i and 2i + 1.
        const Rect2 candle = pic.rects[2 * i], flame = pic.rects[2 * i + 1];
        EXPECT_EQ(candle.size, Vector2(3, 6));
        // The flame stands 6 above the body, flickering with the body's clock i + age.
        const double t = i + 1.0;
        // The candle's top is 1 above the body, hence the + 1. For body 0 at t = 1 the offset is
        // -6 - sin(14), about -6.99, and the tolerance covers pixel rounding.
        EXPECT_NEAR(flame.position.y - (candle.position.y + 1), -6 - std::sin(14 * t), 1.0) << i;
    }
}

TEST_F(KitCards, TheEyeOpensWithItsIrisAndLashes) {
    struct Case {
        double open;
        size_t polygons, circles;
        float iris, pupil;
    };
    // A shut eye has no iris or pupil but keeps its lashes. Half open halves the iris radius from
    // 4.95 to 2.475, and the pupil is half the iris in both cases.
    const Case cases[] = {{0.0, 2, 0, 0, 0}, {0.5, 2, 2, 2.475f, 1.2375f}, {1.0, 2, 2, 4.95f, 2.475f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.open);
        kit::clear_canvas_log(ci);
        kit::call(kd, "card_eye", item, Vector2(50, 50), 10.0, c.open, 1.0, 0.0);
        const auto polygons = commands_named(log(), kittest::POLYGON);
        const auto circles = commands_named(log(), kittest::CIRCLE);
        // Pinned: the stand-in's ear clipping accepts even the flat white lens of a closed eye.
        EXPECT_EQ(polygons.size(), c.polygons);
        ASSERT_EQ(circles.size(), c.circles);
        if (c.circles == 2) {
            EXPECT_FLOAT_EQ(float(double(circles[0]->args[1])), c.iris);
            EXPECT_FLOAT_EQ(float(double(circles[1]->args[1])), c.pupil);
        }
        EXPECT_EQ(commands_named(log(), kittest::LINE).size(), 3u) << "the lashes";
        const PackedVector2Array rim = polygons[0]->args[0];
        // Two lids of 13 points each meet at the corners, so points 12 and 13 coincide, as do 0
        // and 25.
        ASSERT_EQ(rim.size(), 26);
        EXPECT_EQ(rim[12], rim[13]) << "the corners twice";
        EXPECT_EQ(rim[0], rim[25]);
        EXPECT_EQ(rim[12], Vector2(62, 50)) << "rim half-width 11.5, rounded";
    }
    // The eye is fully open in all three cases, so only the alpha (0.01 or negative) or the
    // half-width (0.9) can be what stops it.
    for (const auto &[hw, a] : std::vector<std::pair<double, double>>{{10, 0.01}, {0.9, 1}, {10, -1}}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "card_eye", item, Vector2(50, 50), hw, 1.0, a, 0.0);
        EXPECT_TRUE(log().empty());
    }
}

TEST_F(KitCards, TheScalesSettleFadeAndOpenTheirEye) {
    // Clears the log before drawing, so the pointers returned by one call must not be used after
    // the next.
    const auto scales = [&](double p_t) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "card_scales", item, dict({{"t", p_t}, {"life", 3.0}, {"col", COL}}), HERO, 0.0);
        return commands_named(log(), kittest::LINE);
    };
    for (double t : {0.9, 1.7}) {
        const auto lines = scales(t);
        ASSERT_EQ(lines.size(), 6u + 3 + 4) << "spokes, post, foot, beam, strings";
        const Vector2 a = lines[8]->args[0], b = lines[8]->args[1];
        EXPECT_EQ(a.y, b.y) << "the beam is level from t 0.9";
        EXPECT_NEAR(b.x - a.x, 42, 1e-4);
    }
    // The last 0.35 s fade as 1 - q^2: q = 0.5 leaves 0.75 of the spokes' 0.55.
    const auto fading = scales(3.0 - 0.35 / 2);
    EXPECT_NEAR(Color(fading[0]->args[2]).a, 0.55 * 0.75, 1e-6);
    EXPECT_EQ(commands_named(log(), kittest::POLYLINE).size(), 2u) << "two bowls";

    struct Case {
        double t;
        size_t circles;
    };
    // At 0.05 s the eye is still shut and shows only its lashes; by 0.21 s the iris and pupil are
    // there.
    for (const Case &c : {Case{0.05, 0}, Case{0.21, 2}}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "card_scales_eye", item, dict({{"t", c.t}, {"life", 3.0}}), HERO);
        EXPECT_EQ(commands_named(log(), kittest::CIRCLE).size(), c.circles) << c.t;
        EXPECT_EQ(commands_named(log(), kittest::LINE).size(), 3u);
    }
}

TEST_F(KitCards, MarksAreOneMeshOverTheLiveEnemies) {
    // Position and radius are the same for all enemies, so only the flags and the curse can make
    // their marks differ.
    const auto enemy = [](bool p_dead, bool p_hidden, double p_curse) {
        Dictionary props;
        props["dead"] = p_dead;
        props["hidden"] = p_hidden;
        props["pos"] = Vector2(80, 90);
        props["r"] = 8.0;
        props["air"] = 0.0;
        props["curse"] = p_curse;
        return Variant(kit::fake(props).ptr());
    };
    const auto mark = [](const Variant &p_e) {
        Dictionary m;
        m["e"] = p_e;
        m["t0"] = 0.0;
        return m;
    };
    const Variant live = enemy(false, false, 0.0), dead = enemy(true, false, 0.0),
                  hidden = enemy(false, true, 0.0);
    const Variant cursed = enemy(false, false, 0.5);
    // Besides the dead and the hidden enemy, a plain number stands where an enemy should be. All
    // three must be dropped without a fault, leaving marks 0 and 4.
    Array marks;
    for (const Variant &e : {live, dead, Variant(3), hidden, cursed}) marks.push_back(mark(e));
    const double time = 1.0;
    const Array kept = kit::call(kd, "card_marks", item, marks, time);
    ASSERT_EQ(kept.size(), 2);
    // The very Dictionaries of the marks, in order.
    Dictionary first = marks[0], last = marks[4];
    // Dictionaries are references, so a key written here shows up in `kept` only if the answer
    // holds the same objects and not copies.
    first["probe"] = 1;
    last["probe"] = 2;
    EXPECT_EQ(int(Dictionary(kept[0]).get("probe", 0)), 1);
    EXPECT_EQ(int(Dictionary(kept[1]).get("probe", 0)), 2);

    ASSERT_EQ(tri.calls.size(), 1u) << "one mesh for all marks";
    const Array mesh = tri.calls[0][1];
    const PackedInt32Array idx = mesh[0];
    const PackedVector2Array pts = mesh[1];
    const PackedColorArray cols = mesh[2];
    EXPECT_EQ(pts.size(), cols.size());
    EXPECT_EQ(idx.size() % 3, 0);
    // Two rings of 27 points (three vertices each) come first; the eyes' points follow.
    const int rings = 2 * 27 * 3;
    const int eye = 26 + 26 + 17 + 11 + 3 * 4; // rim, white, iris 16 segments, pupil 10, three lashes
    const bool blinking = 0.5 + 0.5 * std::sin(26 * time) > 0.01;
    // At time 1 the blink is about 0.88, so the cursed mark has its eye as well: 162 ring vertices
    // and two eyes of 92 make 346.
    EXPECT_EQ(pts.size(), rings + eye * (blinking ? 2 : 1));
    int64_t first_eye_index = -1;
    // Finds the first index that points past the ring vertices. From there on no index may go back
    // to a ring, so the eyes are painted over both rings in the single mesh.
    for (int64_t i = 0; i < idx.size(); i++) {
        EXPECT_LT(idx[i], pts.size());
        if (first_eye_index < 0 && idx[i] >= rings) first_eye_index = i;
    }
    for (int64_t i = first_eye_index; i < idx.size(); i++) EXPECT_GE(idx[i], rings) << "rings before eyes";

    // At a shut blink the cursed mark keeps only its glow and a transparent ring.
    tri.calls.clear();
    // Here 26 times the time is 3π/2, the sine is -1 and the blink 0.5 - 0.5 = 0. The 26 must
    // match the blink rate used above.
    const double shut = (3 * PI / 2) / 26;
    Array one;
    one.push_back(mark(cursed));
    kit::call(kd, "card_marks", item, one, shut);
    ASSERT_EQ(tri.calls.size(), 1u);
    const PackedColorArray ring_cols = Array(tri.calls[0][1])[2];
    // 81 vertices are one ring and nothing else, so the shut eye adds no points at all.
    EXPECT_EQ(ring_cols.size(), 27 * 3);
    for (int64_t i = 0; i < ring_cols.size(); i++) EXPECT_NEAR(ring_cols[i].a, 0.0f, 1e-6);

    // Nothing to mark: an empty answer and no call.
    tri.calls.clear();
    EXPECT_EQ(Array(kit::call(kd, "card_marks", item, Array(), time)).size(), 0);
    EXPECT_TRUE(tri.calls.empty());
}

} // namespace
