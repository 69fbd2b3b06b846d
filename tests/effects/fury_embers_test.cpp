// FuryEmbers: the ember field against a reference written from its rules, the fixed values of its first
// embers, where the bands lie, its fade at both ends of a climb, the count and colour choice, and the calls
// that draw nothing.

#include "effects/fury_embers.hpp"

#include "draw/draw_route.hpp"

#include "../draw/fx_test_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace godot;

namespace {

constexpr double PI = 3.141592653589793;
// The right edge is 740 and the bottom 410. The tests write 100, 740, 50 and 360 out as literals,
// so a change here has to be carried into them.
const Rect2 SCREEN(100, 50, 640, 360);
constexpr double RIM = 20;
// The alphas 0.3 and 0.7 must not show up in any drawn rect: the expected alpha comes from the
// fade and k alone, and only r, g and b are taken from COL and HOT.
const Color COL(1.0f, 0.4f, 0.1f, 0.3f);
const Color HOT(1.0f, 0.9f, 0.5f, 0.7f);

// Each test draws into the canvas item of node and reads its log back. expect_node takes the
// reference or replayed drawing, so the two never mix in one log.
class Embers : public ::testing::Test {
protected:
    Variant fe;
    Node2D *node = nullptr;
    Node2D *expect_node = nullptr;

    void SetUp() override {
        kit::library();
        kit::clear_engine_errors();
        fe = kit::make("FuryEmbers");
        node = memnew(Node2D);
        expect_node = memnew(Node2D);
        kit::clear_canvas_log(node->get_canvas_item());
        // Commands logged under the empty RID are cleared as well, since CountsAndTargets checks
        // that none arrive there.
        kit::clear_canvas_log(RID());
    }
    void TearDown() override {
        fe = Variant();
        memdelete(node);
        memdelete(expect_node);
        // Checked after the frees, so an engine error raised while tearing down fails the test
        // too. The message is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(kit::engine_errors().empty()) << kit::engine_errors().front();
    }
    // A nil p_ci stands for node, so a nil target cannot be passed to FuryEmbers through this
    // helper.
    void draw(double p_t, double p_k, int64_t p_n, const Variant &p_ci = Variant()) {
        kit::call(fe, "draw", p_ci.get_type() == Variant::NIL ? Variant(node) : p_ci, SCREEN, p_t, p_k, p_n,
                  RIM, COL, HOT);
    }
    const std::vector<kit::CanvasCmd> &log() { return kit::canvas_log(node->get_canvas_item()); }
    // Relies on every logged command being a rect, with the Rect2 in args[0] and the colour in
    // args[1].
    std::vector<Rect2> rects() {
        std::vector<Rect2> out;
        for (const kit::CanvasCmd &cmd : log()) out.push_back(cmd.args[0]);
        return out;
    }
    std::vector<Color> colours() {
        std::vector<Color> out;
        for (const kit::CanvasCmd &cmd : log()) out.push_back(cmd.args[1]);
        return out;
    }
};

double frac(double p_x) {
    return p_x - std::floor(p_x);
}

// Rebuilds all 100 embers from the formulas and draws them in index order through a DrawRoute, so
// the order of the rects is compared along with their values.
TEST_F(Embers, TheFieldFollowsItsRules) {
    for (double t : {0.0, 0.8, 2.45, 17.3}) {
        SCOPED_TRACE(t);
        kit::clear_canvas_log(node->get_canvas_item());
        kit::clear_canvas_log(expect_node->get_canvas_item());
        draw(t, 0.8, 100);
        const oskel::DrawRoute out(expect_node->get_canvas_item());
        for (int i = 0; i < 100; i++) {
            const double g = 0.61803 * i;
            const double h5 = frac(5 * g), h13 = frac(13 * g), h3 = frac(3 * g);
            // 7 g modulo 1.6, which spreads the climb periods over 2.4 to just under 4 seconds.
            const double h7 = 7 * g - 1.6 * std::floor(7 * g / 1.6);
            // Ember 0 has g = 0, so at t = 0.8 p is 0.8 / 2.4 = 1/3: x is 100, y is 50 + 0.68 *
            // 360 = 294.8, rounded to 295, and alpha is 0.9 * sin(PI / 3) * 0.8, about 0.624.
            const double p = frac(t / (2.4 + h7) + h13);
            const double x =
                (i % 2 == 0 ? 100 + RIM * h5 : 740 - RIM * h5) + 5 * std::sin(2 * PI * 1.5 * p + 9 * g);
            const double y = 50 + (1.04 - 1.08 * p) * 360;
            const double alpha = (0.9 - 0.5 * h5) * std::sin(PI * p) * 0.8;
            const float size = h3 < 0.7 ? 2 : 3;
            const Color c = i % 3 == 0 ? HOT : COL;
            out.rect(Rect2(float(std::round(x)), float(std::round(y)), size, size),
                     Color(c.r, c.g, c.b, float(alpha)));
        }
        EXPECT_TRUE(fxtest::same_log(log(), kit::canvas_log(expect_node->get_canvas_item())));
    }
}

TEST_F(Embers, TheFirstEmbersAndTheBands) {
    draw(0.0, 1.0, 2);
    const std::vector<Rect2> r = rects();
    const std::vector<Color> c = colours();
    ASSERT_EQ(r.size(), 2u);
    // Ember 0: on the left edge, at the bottom of its climb, 2 pixels, in hot, transparent.
    EXPECT_EQ(r[0], Rect2(100, 424, 2, 2));
    EXPECT_EQ(Color(c[0].r, c[0].g, c[0].b), Color(HOT.r, HOT.g, HOT.b));
    EXPECT_EQ(c[0].a, 0.0f);
    // Ember 1: in the right band, 0.09015 of the rim in, 3 pixels, in col.
    EXPECT_EQ(r[1].size, Vector2(3, 3));
    EXPECT_EQ(Color(c[1].r, c[1].g, c[1].b), Color(COL.r, COL.g, COL.b));
    const double p1 = 0.03439; // 13 g of ember 1, the start of its climb
    // This comes to 736. The fractions are typed in rounded, so one pixel of slack is allowed.
    EXPECT_NEAR(r[1].position.x, std::round(740 - 20 * 0.09015 + 5 * std::sin(3 * PI * p1 + 9 * 0.61803)),
                1.0);

    // Before the wobble the left band is 100 <= x < 120 and the right one 720 < x <= 740; the wobble adds
    // up to 5 either way, the rounding half a pixel.
    kit::clear_canvas_log(node->get_canvas_item());
    draw(3.7, 1.0, 400);
    const std::vector<Rect2> all = rects();
    for (size_t i = 0; i < all.size(); i++) {
        const float x = all[i].position.x;
        if (i % 2 == 0) {
            EXPECT_GE(x, 95.0f) << i;
            EXPECT_LE(x, 125.0f) << i;
        } else {
            EXPECT_GE(x, 715.0f) << i;
            EXPECT_LE(x, 745.0f) << i;
        }
        // The climb runs from 1.04 down to -0.04 of the height, that is from y 424.4 to 35.6; the
        // extra pixel covers rounding.
        EXPECT_GE(all[i].position.y, 50 - 0.04f * 360 - 1);
        EXPECT_LE(all[i].position.y, 50 + 1.04f * 360 + 1);
    }
}

TEST_F(Embers, AClimbFadesInAndOut) {
    // Ember 0 climbs with a period of 2.4 s: transparent at its start and end, brightest halfway.
    struct Case {
        double t;
        float alpha;
    };
    // At 2.4 s p has wrapped to 0, so the last case reads the start of the next climb. With h5 = 0
    // and k = 1 the peak is 0.9.
    for (const Case &c : {Case{0.0, 0.0f}, Case{1.2, 0.9f}, Case{2.4, 0.0f}}) {
        kit::clear_canvas_log(node->get_canvas_item());
        draw(c.t, 1.0, 1);
        ASSERT_EQ(log().size(), 1u);
        EXPECT_NEAR(colours()[0].a, c.alpha, 1e-6) << c.t;
    }
}

TEST_F(Embers, CountsAndTargets) {
    draw(0.5, 1.0, 6);
    const std::vector<Color> c = colours();
    ASSERT_EQ(c.size(), 6u);
    // Embers 0 and 3 are hot. Both colours have r = 1, so it is g, 0.9 against 0.4, that tells
    // them apart.
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(c[i].r == HOT.r && c[i].g == HOT.g, i % 3 == 0) << i;

    struct Case {
        const char *what;
        double k;
        int64_t n;
        size_t drawn;
    };
    // The cast to int64_t comes before the shift because 1 << 40 would overflow an int.
    const Case cases[] = {{"k 0", 0.0, 10, 0},
                          {"k below 0", -1.0, 10, 0},
                          {"n 0", 1.0, 0, 0},
                          {"n below 0", 1.0, -5, 0},
                          {"n 2^40 is capped", 1.0, int64_t(1) << 40, 4096}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        kit::clear_canvas_log(node->get_canvas_item());
        draw(0.5, cs.k, cs.n);
        EXPECT_EQ(log().size(), cs.drawn);
    }

    const Variant plain = kit::make("Object");
    // Neither a plain Object nor a DrawRec that has had no begin call may receive rects, and
    // TearDown also requires that they raise no engine error.
    for (const Variant &target : {plain, kit::make("DrawRec")}) {
        kit::clear_canvas_log(RID());
        draw(0.5, 1.0, 6, target);
        EXPECT_TRUE(kit::canvas_log(RID()).empty());
    }
    // A plain Object is not reference counted, so dropping the Variant would leak it.
    kit::free(plain);
}

// The target passed is still node, yet between begin and end the nine rects land in the recorder
// and the log of node stays empty. emit then replays them into expect_node.
TEST_F(Embers, RectsGoToAnActiveRecorder) {
    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    draw(0.5, 1.0, 9);
    kit::call(rec, "end");
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(int64_t(kit::call(rec, "size", 0)), 9);
    kit::call(rec, "emit", 0, expect_node, 1.0);
    EXPECT_EQ(fxtest::count_named(kit::canvas_log(expect_node->get_canvas_item()), "canvas_item_add_rect"),
              9u);
}

} // namespace
