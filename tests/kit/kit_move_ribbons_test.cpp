// The ribbon telegraphs of enemy moves, read from what they hand `tri`: each captured mesh decoded into its
// centre line (the middle vertex of each triple), its half widths (edge to centre), its centre and edge
// alphas, and the number of calls.

#include "kit_test_kit.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace godot;
using kittest::KitFixture;

namespace {

// Draws enemy move telegraphs through the script interface and checks the geometry they pass to
// the `tri` helper. The fixture's capture records each call, `strokes` decodes the recorded meshes
// in call order, and the tests pick out passes by index, so the order of drawing is part of what
// is checked. Captured calls and the canvas log pile up until `reset`, which the painting lambdas
// call before each new picture. The later tests paint the whole set of telegraphs at once, to
// compare shifted inputs and to show that nothing is drawn without an FxDraw.
struct Stroke {
    std::vector<Vector2> centre;
    // Distance from the first edge vertex to the centre, so half the stroke's full width. The
    // second edge is not measured.
    std::vector<float> half;
    std::vector<float> alpha;      // centre vertices
    std::vector<float> edge_alpha; // first edge vertices
};

// The second argument of a `tri` call is the mesh, an Array with its points at index 1 and its
// colours at index 2. Vertices come in threes: edge, centre, other edge.
Stroke decode(const std::vector<Variant> &p_call) {
    const Array mesh = p_call[1];
    const PackedVector2Array v = mesh[1];
    const PackedColorArray c = mesh[2];
    Stroke out;
    // Stops before a triple that is not whole, so i + 2 stays in range; an empty mesh gives an
    // empty Stroke.
    for (int64_t i = 0; i + 2 < v.size(); i += 3) {
        out.centre.push_back(v[i + 1]);
        out.half.push_back(v[i].distance_to(v[i + 1]));
        out.alpha.push_back(c[i + 1].a);
        out.edge_alpha.push_back(c[i].a);
    }
    return out;
}

// A point of a circle lying on the ground, seen flattened: the vertical part is scaled by
// p_squash. With radius 40 and squash 0.7, angle 0 gives 40 px to the right and a quarter turn
// gives 28 px down, as y grows downwards.
Vector2 ground(const Vector2 &p_c, double p_angle, double p_r, double p_squash) {
    return p_c + Vector2(float(p_r * std::cos(p_angle)), float(p_squash * p_r * std::sin(p_angle)));
}

class KitRibbons : public kittest::KitTriFixture {
protected:
    std::vector<Stroke> strokes() const {
        std::vector<Stroke> out;
        for (const auto &call : tri.calls) out.push_back(decode(call));
        return out;
    }
    // Clears both records together. Clearing only the meshes would leave old canvas commands for
    // the next check of the log.
    void reset() {
        tri.calls.clear();
        kit::clear_canvas_log(ci);
    }
};

Array four_panes() {
    Array panes;
    // Reds of 0, 0.2, 0.4 and 0.6, so the four panes are different colours.
    for (int i = 0; i < 4; i++) panes.push_back(Color(0.2f * i, 0.5f, 0.9f));
    return panes;
}

// Checks the cross at the start of its sweep, at its end and after it. Each arm's passes follow
// one another, so in the leading copy s[0], s[1] and s[2] are the underlay, body and core of the
// first arm.
TEST_F(KitRibbons, CrossTurnsAQuarterWithEchoes) {
    const Vector2 c(100, 100);
    const auto cross = [&](double p_t) {
        reset();
        kit::call(kd, "mv_cross", item,
                  kit::dict({{"t", p_t}, {"sweep", 1.0}, {"c", c}, {"arm", 40.0}, {"a0", 0.3}}),
                  Color(1, 1, 0.8f), four_panes());
        return strokes();
    };
    // t 0: the leading copy at a0, full fade, no echo: 4 arms x 3 passes.
    std::vector<Stroke> s = cross(0);
    // Fatal, since the checks below index into the list.
    ASSERT_EQ(s.size(), 12u);
    // Point 8 is the arm's tip at radius 40 and point 0 its root at radius 6, both lifted 4 px off
    // the ground. The start angle is a0 unchanged, as nothing has turned yet.
    EXPECT_TRUE(s[1].centre[8].is_equal_approx(ground(c, 0.3, 40, 0.7) - Vector2(0, 4)));
    EXPECT_TRUE(s[1].centre[0].is_equal_approx(ground(c, 0.3, 6, 0.7) - Vector2(0, 4)));
    EXPECT_FLOAT_EQ(s[1].alpha[8], 0.9f);
    // Width factors: underlay 2, core 0.35 (7 at the root).
    EXPECT_NEAR(s[0].half[0], 14, 1e-4);
    EXPECT_NEAR(s[1].half[0], 7, 1e-4);
    EXPECT_NEAR(s[2].half[0], 2.45, 1e-4);
    // t = sweep: turned exactly pi / 2; echoes at 0.955, 0.91, 0.865 with 8 calls each, no white core.
    s = cross(1.0);
    // 12 strokes of the leading copy plus 3 echoes of 4 arms x 2 passes: 12 + 24.
    ASSERT_EQ(s.size(), 36u);
    EXPECT_TRUE(s[1].centre[8].is_equal_approx(ground(c, 0.3 + Math::PI / 2, 40, 0.7) - Vector2(0, 4)));
    const double echo_p[3] = {0.955, 0.91, 0.865};
    const float echo_alpha[3] = {0.38f, 0.26f, 0.14f};
    for (int j = 0; j < 3; j++) {
        SCOPED_TRACE(j);
        // The body of the first arm of echo j: indices 13, 21 and 29, after the 12 leading strokes
        // and 8 for each earlier echo.
        const Stroke &body = s[12 + 8 * j + 1];
        // The turn is eased out, so late progress moves the cross little: at 0.955 the rest is
        // 0.045 to the power 1.6, about 0.007, and the echo stands at 99.3% of the quarter turn.
        const double turn = Math::PI / 2 * (1 - std::pow(1 - echo_p[j], 1.6));
        EXPECT_TRUE(body.centre[8].is_equal_approx(ground(c, 0.3 + turn, 40, 0.7) - Vector2(0, 4)));
        // Divided by the leading copy's alpha, which leaves the echo's own factor whatever the
        // fade at this moment.
        EXPECT_NEAR(body.alpha[8] / s[1].alpha[8], echo_alpha[j], 1e-5);
        // Echoes are 0.7 times as wide as the leading copy: 4.9 at the root instead of 7.
        EXPECT_NEAR(body.half[0], 7 * 0.7, 1e-4);
    }
    EXPECT_TRUE(cross(1.31).empty());
    EXPECT_TRUE(cross(2.0).empty());
}

// Expects 3 passes of the arc followed by 11 drips, at indices 3 to 13, and compares the arc point
// by point before it has fallen.
TEST_F(KitRibbons, HaloFallsWithDrips) {
    const Vector2 c(120, 200);
    const auto halo = [&](double p_t) {
        reset();
        kit::call(kd, "mv_halo_fall", item,
                  kit::dict({{"t", p_t}, {"fall", 1.0}, {"c", c}, {"a", 0.0}, {"r", 40.0}}),
                  Color(1, 0.6f, 0.2f), Color(1, 0.95f, 0.7f), 1.2);
        return strokes();
    };
    std::vector<Stroke> s = halo(0);
    ASSERT_EQ(s.size(), 14u);
    ASSERT_EQ(s[1].centre.size(), 41u);
    // k 0: 156 px above the mark at 0.35 of the radius.
    for (int i = 0; i <= 40; i++) {
        // The 41 points run evenly from -1.2 to 1.2 around the direction `a`, which is 0 here.
        // Point 20 has angle 0 and lies at (134, 44): 14 px right of the mark and 156 px above it.
        const double th = -1.2 + 2.4 * i / 40;
        EXPECT_TRUE(s[1].centre[i].is_equal_approx(ground(c, th, 14, 0.7) - Vector2(0, 156))) << i;
    }
    for (size_t d = 3; d < 14; d++) EXPECT_EQ(s[d].centre.size(), 3u);
    // The first and last drip hang from the two ends of the arc, so together they span it.
    EXPECT_TRUE(s[3].centre[0].is_equal_approx(s[1].centre[0]));
    EXPECT_TRUE(s[13].centre[0].is_equal_approx(s[1].centre[40]));
    // Width factors 2.4 and 0.35 where the body is widest (the core stays above its minimum there).
    size_t widest = 0;
    // Finds the index of the greatest half width; the strict comparison keeps the first one among
    // equals.
    for (size_t i = 0; i < s[1].half.size(); i++) widest = s[1].half[i] > s[1].half[widest] ? i : widest;
    EXPECT_NEAR(s[0].half[widest] / s[1].half[widest], 2.4, 1e-4);
    EXPECT_NEAR(s[2].half[widest] / s[1].half[widest], 0.35, 1e-4);
    // A fade this small is still above 0, yet no mesh may be sent.
    EXPECT_TRUE(halo(1.495).empty()) << "fade 0.01";
}

// Marks disappear one by one as t grows, by their place in the list. The dead and the null mark
// draw nothing but keep their places, so the live ones count as 0, 3 and 4, not 0, 1 and 2.
TEST_F(KitRibbons, SightsKeepTheirListIndex) {
    Array marks;
    const auto target = [](float p_x, bool p_dead) {
        return kit::fake(kit::dict({{"pos", Vector2(p_x, 50)}, {"r", 6.0}, {"dead", p_dead}}));
    };
    marks.push_back(target(10, false));
    marks.push_back(target(20, true)); // dead
    marks.push_back(Variant());        // null
    marks.push_back(target(40, false));
    marks.push_back(target(50, false));
    const Ref<kit::Fake> mover = kit::fake(kit::dict({{"data", kit::dict({{"marks", marks}})}}));
    const Vector2 chest(100, 100);
    const auto sights = [&](double p_t) {
        reset();
        kit::call(kd, "mv_sights", item, kit::dict({{"m", mover}, {"t", p_t}}), chest, 0.0,
                  Color(1, 0.2f, 0.2f, 0.8f));
        std::vector<float> tips;
        // The third centre point lies on the mark, so its x tells which mark a stroke belongs to.
        for (const Stroke &s : strokes()) tips.push_back(s.centre[2].x);
        return tips;
    };
    EXPECT_EQ(sights(0.5), (std::vector<float>{10, 40, 50}));
    // Index 0 has gone by 0.75 while 3 and 4 remain. Were the list closed up over the dead and
    // null entries, the mark at 40 would have index 1 and go at another time.
    EXPECT_EQ(sights(0.75), (std::vector<float>{40, 50}));
    EXPECT_EQ(sights(0.77), (std::vector<float>{50})) << "index 3 goes once t exceeds 0.76";
    // Widths 0.6, 1.0, 1.4 (raised to 0.8 where thinner), alphas 0.3, 0.7 and 1 of A (blood's alpha 0.8).
    reset();
    kit::call(kd, "mv_sights", item, kit::dict({{"m", mover}, {"t", 0.55}}), chest, 0.0,
              Color(1, 0.2f, 0.2f, 0.8f));
    // At t 0.55 the mark at index 0 is still drawn, so the first stroke runs from the chest to
    // (10, 50).
    const Stroke s = strokes().front();
    const float a = float(1.0 * 0.7);
    // The three points grow towards the mark. With a = 0.7 and blood's alpha of 0.8, the first
    // centre alpha is 0.168 and the last 0.56; the edge there has half of that, 0.28.
    EXPECT_NEAR(s.alpha[0], 0.8f * 0.3f * a, 1e-6);
    EXPECT_NEAR(s.alpha[2], 0.8f * a, 1e-6);
    EXPECT_NEAR(s.edge_alpha[2], 0.8f * a * 0.5f, 1e-6);
    EXPECT_NEAR(s.half[2], 1.4, 1e-5);
    // The halfway point between (100, 100) and (10, 50) is (55, 75), so the line bows 3 px
    // upwards.
    EXPECT_TRUE(s.centre[1].is_equal_approx(Vector2(55, 72)));
}

// A script may still hand on an object it has freed: a freed mover or mark draws as a missing one.
TEST_F(KitRibbons, FreedObjectsDrawAsMissingOnes) {
    // Takes a Variant rather than a Ref, because a freed object can be passed on only in that
    // form.
    const auto tips = [&](const Variant &p_mover) {
        reset();
        kit::call(kd, "mv_sights", item, kit::dict({{"m", p_mover}, {"t", 0.5}}), Vector2(100, 100), 0.0,
                  Color(1, 0.2f, 0.2f, 0.8f));
        std::vector<float> out;
        for (const Stroke &s : strokes()) out.push_back(s.centre[2].x);
        return out;
    };
    // Puts the given mark before a live one at x 40, so a result of just 40 shows that the bad
    // mark was passed over without ending the loop.
    const auto marked = [](const Variant &p_first) {
        Array marks;
        marks.push_back(p_first);
        marks.push_back(kit::fake(kit::dict({{"pos", Vector2(40, 50)}, {"r", 6.0}, {"dead", false}})));
        return kit::fake(kit::dict({{"data", kit::dict({{"marks", marks}})}}));
    };
    const Variant freed = kit::freed_object();
    EXPECT_TRUE(tips(freed).empty());
    EXPECT_EQ(tips(marked(freed)), std::vector<float>{40});
    reset();
    // The volley reads its mover in its own way, so it gets its own check: no mesh and no canvas
    // command.
    kit::call(kd, "mv_volley", item, kit::dict({{"m", freed}}), Color(1, 0.5f, 0.2f), Color(1, 1, 0.9f, 0.7f),
              Color(0.3f, 0.1f, 0.05f));
    EXPECT_TRUE(strokes().empty());
    EXPECT_TRUE(log().empty());
}

// Places the mover's clock at four moments and compares both ends of the stroke with the curve
// worked out here.
TEST_F(KitRibbons, VolleyStrokesRaceAlongTheirCurves) {
    const Vector2 p1(20, 100), p2(80, 20), p3(140, 100);
    Array path;
    // A path is a number followed by three points, four elements in all.
    path.push_back(1.0);
    for (const Vector2 &p : {p1, p2, p3}) path.push_back(p);
    Array short_path;
    short_path.push_back(1.0);
    short_path.push_back(p1);
    Array paths;
    paths.push_back(path);
    paths.push_back(short_path); // fewer than four elements: skipped
    const Ref<kit::Fake> mover = kit::fake(kit::dict({{"data", kit::dict({{"paths", paths}})}, {"t", 0.0}}));
    // A quadratic curve by repeated interpolation, lifted by 6 px at its start and by nothing at
    // its end. At 0 it gives (20, 94), at 0.5 (80, 57) and at 1 (140, 100).
    const auto on_curve = [&](double p_u) {
        const float u = float(p_u);
        const Vector2 a = p1 + (p2 - p1) * u, b = p2 + (p3 - p2) * u;
        return a + (b - a) * u + Vector2(0, float(-6 * (1 - p_u)));
    };
    struct Case {
        // Progress e, then the tail and the head on the curve, then the fade. In these rows the
        // head is e held at 1, and the tail is 0.55 behind e, kept between 0 and 1: for e 1.3 the
        // tail is 0.75 and the head 1.
        double e, u0, u1, alpha_factor;
    };
    for (const Case &c : {Case{0.3, 0, 0.3, 1}, Case{0.8, 0.25, 0.8, 1}, Case{1.3, 0.75, 1, 0.5},
                          Case{1.6 - 1e-12, 1, 1, 0}}) {
        // 1.6 itself would land on either side of the bound through the clock's rounding.
        SCOPED_TRACE(c.e);
        reset();
        // Turns the progress back into the mover's clock, which starts the flight at 0.8 and takes
        // 0.2 per unit: e 0.3 becomes 0.86.
        mover->set_prop("t", 0.8 + 0.2 * c.e);
        kit::call(kd, "mv_volley", item, kit::dict({{"m", mover}}), Color(1, 0.5f, 0.2f),
                  Color(1, 1, 0.9f, 0.7f), Color(0.3f, 0.1f, 0.05f));
        const std::vector<Stroke> s = strokes();
        // Three passes for the one whole path; a stroke from the short path would raise the count.
        ASSERT_EQ(s.size(), 3u);
        EXPECT_TRUE(s[1].centre[0].is_equal_approx(on_curve(c.u0)));
        EXPECT_TRUE(s[1].centre[9].is_equal_approx(on_curve(c.u1)));
        EXPECT_NEAR(s[1].alpha[9], 0.9 * c.alpha_factor, 1e-5);
        // Width factors 2 and 0.4 at the head (3.6 wide); a stroke shrunk to a point has no direction.
        if (c.u1 == c.u0) continue;
        // Twice and 0.4 times the body's 3.6, measured at point 9, the head.
        EXPECT_NEAR(s[0].half[9], 7.2, 1e-4);
        EXPECT_NEAR(s[2].half[9], 1.44, 1e-4);
    }
}

// Compares three lifetimes: the default of 0.35, a life of 60 and a time past the default life.
TEST_F(KitRibbons, WingsFadeOverTheirLife) {
    const Vector2 c(60, 60);
    const auto wings = [&](Dictionary p_dd) {
        reset();
        // A Dictionary is shared rather than copied, so this also writes to the caller's; the
        // callers here pass a fresh one each time.
        p_dd["c"] = c;
        kit::call(kd, "mv_wings", item, p_dd, Color(0.9f, 0.9f, 1), Color(1, 1, 1), 0.0);
        return strokes();
    };
    std::vector<Stroke> s = wings(kit::dict({{"t", 0.1}}));
    ASSERT_EQ(s.size(), 12u) << "2 sides x 3 feathers x 2 passes";
    // No life was given, so 0.35 applies: at t 0.1 the fade is about 0.714 and the alpha 0.643.
    EXPECT_NEAR(s[1].alpha[1], 0.9 * (1 - 0.1 / 0.35), 1e-6);
    // Six glows, one per feather, at their control points; the only canvas commands.
    const std::vector<kit::CanvasCmd> glows = log();
    // The expected commands come from FxDraw's own glow, so this checks the arguments and order of
    // the calls, not how a glow looks. Feather f owns strokes 2f and 2f + 1, and its glow sits at
    // their middle point with alpha 1.3 times the fade, about 0.929.
    EXPECT_TRUE(
        kittest::same_up_to(glows, expect_fx([&](oskel::FxDraw &fx, Object *o) {
                                for (size_t f = 0; f < 6; f++) {
                                    fx.glow(o, s[2 * f].centre[1], 1.2, 0.9,
                                            Color(1, 1, 1, float(std::min(1.0, 1.3 * (1 - 0.1 / 0.35)))), 0);
                                }
                            })));
    // Here t is even past the given life of 60 and the alpha is still the full 0.9.
    s = wings(kit::dict({{"t", 100.0}, {"life", 60.0}}));
    EXPECT_NEAR(s[1].alpha[1], 0.9, 1e-6) << "never fades";
    // Past its life the alphas are 0, and the strokes still come.
    s = wings(kit::dict({{"t", 1.0}}));
    // The count must stay at 12, or the loop below would pass on an empty list.
    ASSERT_EQ(s.size(), 12u);
    for (const Stroke &st : s) {
        for (float a : st.alpha) EXPECT_EQ(a, 0.0f);
    }
}

TEST_F(KitRibbons, LashUnrollsAndFades) {
    const auto lash = [&](double p_t, const Vector2 &p_b) {
        reset();
        kit::call(kd, "mv_lash", item,
                  kit::dict({{"t", p_t}, {"a", Vector2(10, 10)}, {"b", p_b}, {"bend", 12.0}}),
                  Color(0.8f, 0.3f, 0.2f), Color(1, 0.9f, 0.8f));
        return strokes();
    };
    // With both ends in one place the lash has no length and no direction, yet its points must
    // come out as that place and not as invalid numbers.
    std::vector<Stroke> s = lash(0.1, Vector2(10, 10));
    ASSERT_EQ(s.size(), 2u);
    for (const Vector2 &p : s[1].centre) EXPECT_TRUE(p.is_equal_approx(Vector2(10, 10)));
    s = lash(0.1, Vector2(70, 10));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[0].half[0] / s[1].half[0], 2, 1e-5);
    // By t 0.1 the lash is fully unrolled: its last point, index 12, has reached `b`.
    EXPECT_TRUE(s[1].centre[12].is_equal_approx(Vector2(70, 10)));
    s = lash(0.3, Vector2(70, 10));
    ASSERT_EQ(s.size(), 2u) << "from 0.22 s the strokes still come";
    for (const Stroke &st : s) {
        for (float a : st.alpha) EXPECT_EQ(a, 0.0f);
    }
}

// Follows the ring from its first moment to its closing, using the number of points as the measure
// of how much is written.
TEST_F(KitRibbons, WritingGrowsClockwiseFromTheTop) {
    const Vector2 c(100, 100);
    const auto writing = [&](double p_t) {
        reset();
        kit::call(kd, "mv_writing", item, kit::dict({{"wind", 1.0}, {"t", p_t}, {"r", 30.0}, {"c", c}}),
                  Color(0.5f, 0.6f, 1), Color(0.8f, 0.9f, 1), 0.0);
        return strokes();
    };
    std::vector<Stroke> s = writing(0);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[1].centre.size(), 4u);
    // The top of the flattened ring is 0.7 x 30 = 21 px above the centre, at y 79. Nothing is
    // written yet, so the four points coincide there.
    for (const Vector2 &p : s[1].centre) EXPECT_TRUE(p.is_equal_approx(Vector2(100, 79)));
    int pen = 0;
    // rfind with position 0 matches only at the start of the name, so this counts the sprites
    // whose names begin with "glow".
    for (const kittest::SeenSprite &sp : picture().sprites) pen += sp.name.rfind("glow", 0) == 0;
    EXPECT_GT(pen, 0) << "the pen glows while writing";
    // At t equal to the wind time the ring is whole: 65 points for 64 steps, the last lying on the
    // first.
    s = writing(1.0);
    ASSERT_EQ(s[1].centre.size(), 65u);
    EXPECT_TRUE(s[1].centre[64].is_equal_approx(s[1].centre[0]));
    EXPECT_TRUE(s[1].centre[16].is_equal_approx(Vector2(130, 100))) << "a quarter turn clockwise";
    for (const kittest::SeenSprite &sp : picture().sprites) EXPECT_EQ(sp.name, "rune") << "no pen";
    // The underlay is 2.5 times as wide as the body.
    EXPECT_NEAR(s[0].half[0] / s[1].half[0], 2.5, 1e-5);
}

// Every ribbon telegraph with every position input moved by p_shift.
void paint_all(const Variant &p_kd, const Variant &p_ci, const Vector2 &p_shift) {
    // The shift goes into points alone. Radii, angles, times and bends stay as they are, so a
    // shifted picture must differ from the unshifted one by the shift and nothing else.
    Array marks, paths, path;
    marks.push_back(kit::fake(kit::dict({{"pos", Vector2(30, 60) + p_shift}, {"r", 5.0}, {"dead", false}})));
    path.push_back(1.0);
    // Added after the path's leading number, which is not a position and must not move.
    for (const Vector2 &p : {Vector2(20, 100), Vector2(80, 20), Vector2(140, 100)})
        path.push_back(p + p_shift);
    paths.push_back(path);
    // By the volley's clock, t 0.9 is progress 0.5, so the stroke is in mid-flight and gets drawn.
    const Ref<kit::Fake> mover =
        kit::fake(kit::dict({{"data", kit::dict({{"marks", marks}, {"paths", paths}})}, {"t", 0.9}}));
    const Vector2 c = Vector2(100, 100) + p_shift;
    const Color col(0.8f, 0.5f, 0.3f), hot(1, 0.9f, 0.7f);
    kit::call(p_kd, "mv_sights", p_ci, kit::dict({{"m", mover}, {"t", 0.3}}), Vector2(60, 40) + p_shift, 0.2,
              col);
    kit::call(p_kd, "mv_volley", p_ci, kit::dict({{"m", mover}}), col, hot, col);
    kit::call(p_kd, "mv_wings", p_ci, kit::dict({{"t", 0.1}, {"c", c}}), col, hot, 0.3);
    kit::call(
        p_kd, "mv_lash", p_ci,
        kit::dict(
            {{"t", 0.05}, {"a", Vector2(10, 10) + p_shift}, {"b", Vector2(70, 30) + p_shift}, {"bend", 8.0}}),
        col, hot);
    // Halfway through its sweep, the cross contributes at least its leading copy to the
    // comparison.
    kit::call(p_kd, "mv_cross", p_ci,
              kit::dict({{"t", 0.5}, {"sweep", 1.0}, {"c", c}, {"arm", 30.0}, {"a0", 0.2}}), hot,
              four_panes());
    kit::call(p_kd, "mv_halo_fall", p_ci,
              kit::dict({{"t", 0.5}, {"fall", 1.0}, {"c", c}, {"a", 0.0}, {"r", 30.0}}), col, hot, 1.0);
    kit::call(p_kd, "mv_writing", p_ci, kit::dict({{"wind", 1.0}, {"t", 0.5}, {"r", 30.0}, {"c", c}}), col,
              hot, 0.4);
}

// Paints everything twice, the second time 4 px right and down, and compares point by point. A
// position that was left out of a calculation, or used twice, shows up as a point that did not
// move by exactly that much.
TEST_F(KitRibbons, EveryPositionInputMovesEveryPoint) {
    paint_all(kd, item, Vector2());
    const std::vector<Stroke> before = strokes();
    // Guards against an empty comparison. Sights 1, volley 3, wings 12, lash 2, cross 12 without
    // echoes, halo 14 and writing 2 already make 46.
    EXPECT_GE(before.size(), 40u);
    reset();
    paint_all(kd, item, Vector2(4, 4));
    const std::vector<Stroke> after = strokes();
    // Fatal, as the loops use one index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (size_t s = 0; s < before.size(); s++) {
        ASSERT_EQ(before[s].centre.size(), after[s].centre.size());
        for (size_t i = 0; i < before[s].centre.size(); i++) {
            EXPECT_TRUE((before[s].centre[i] + Vector2(4, 4)).is_equal_approx(after[s].centre[i]))
                << s << " " << i;
        }
        // Compared exactly: where a telegraph stands must have no influence on its alphas.
        EXPECT_EQ(before[s].alpha, after[s].alpha);
    }
}

// Uses the plain fixture and never calls link(), so the kit has no FxDraw.
TEST_F(KitFixture, RibbonTelegraphsCallNothingWithoutFxDraw) {
    kittest::Capture tri;
    // The helper is set on purpose. Without it the absence of calls could be blamed on the missing
    // `tri` instead of the missing FxDraw.
    kit::call(kd, "set_helpers", tri.callable(), Callable());
    paint_all(kd, item, Vector2());
    EXPECT_TRUE(tri.calls.empty());
    EXPECT_TRUE(log().empty());
}

TEST_F(KitRibbons, ZeroDurationsAndShortPanes) {
    // sweep 0: the unclamped progress is not finite: nothing.
    kit::call(kd, "mv_cross", item, kit::dict({{"t", 0.0}, {"sweep", 0.0}, {"c", Vector2()}, {"arm", 30.0}}),
              Color(1, 1, 1), Array());
    // With t 0 and sweep 0 the progress is 0 / 0, which is not a number, so the cross must give up
    // before it sends any mesh.
    EXPECT_TRUE(tri.calls.empty());
    // Missing panes read black; fall and wind of 0 clamp their progress.
    kit::call(kd, "mv_cross", item, kit::dict({{"t", 0.0}, {"sweep", 1.0}, {"c", Vector2()}, {"arm", 30.0}}),
              Color(1, 1, 1), Array());
    ASSERT_EQ(tri.calls.size(), 12u);
    // The colours of the first call, the underlay of the first arm. Vertex 1 is the centre of the
    // first triple, and only its red, green and blue are compared because its alpha depends on the
    // fade.
    const PackedColorArray under = Array(tri.calls[0][1])[2];
    EXPECT_EQ(Color(under[1].r, under[1].g, under[1].b), Color(0, 0, 0));
    reset();
    kit::call(kd, "mv_halo_fall", item,
              kit::dict({{"t", 0.0}, {"fall", 0.0}, {"c", Vector2(50, 50)}, {"r", 20.0}}), Color(1, 1, 1),
              Color(1, 1, 1), 1.0);
    kit::call(kd, "mv_writing", item,
              kit::dict({{"t", 0.0}, {"wind", 0.0}, {"c", Vector2(50, 50)}, {"r", 20.0}}), Color(1, 1, 1),
              Color(1, 1, 1), 0.0);
    // 14 strokes of the halo and 2 of the writing, the same counts as with real durations.
    EXPECT_EQ(tri.calls.size(), 16u);
    for (const Stroke &s : strokes()) {
        // An unclamped 0 / 0 would spread into the alphas as NaN, which this catches where a count
        // of calls would not.
        for (float a : s.alpha) EXPECT_TRUE(std::isfinite(a));
    }
}

} // namespace
