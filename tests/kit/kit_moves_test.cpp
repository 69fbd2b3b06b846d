// The sprite, pixel and polygon telegraphs of enemy moves: each case's log against the FxDraw calls it must
// make, drawn directly with literal values, or the rects and polygons read from the log; the petal outline
// and the dithered fill; nothing without FxDraw; recording; and translation.

#include "kit_test_kit.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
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

// Gives the point at angle p_angle on a circle of radius p_r laid flat on the ground: x keeps the
// full radius and y is scaled by p_squash. The sum runs in double and is narrowed to float once at
// the end, which keeps rounding noise small when a test compares logs.
Vector2 ground(const Vector2 &p_c, double p_angle, double p_r, double p_squash) {
    return p_c + Vector2(float(p_r * std::cos(p_angle)), float(p_squash * p_r * std::sin(p_angle)));
}

// Copies the matching commands and keeps their drawing order, so tests may index the result by
// petal or pane.
std::vector<kit::CanvasCmd> commands_named(const std::vector<kit::CanvasCmd> &p_log, const char *p_name) {
    std::vector<kit::CanvasCmd> out;
    for (const kit::CanvasCmd &c : p_log) {
        if (c.name == p_name) out.push_back(c);
    }
    return out;
}

// Every colour a log's commands carry, packed colour arrays included.
std::vector<Color> colors_in(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<Color> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        for (const Variant &arg : cmd.args) {
            if (arg.get_type() == Variant::COLOR) out.push_back(arg);
            // A single colour was taken on the line above, so what gets past this check is a
            // packed array whose entries are appended one by one.
            if (arg.get_type() != Variant::PACKED_COLOR_ARRAY) continue;
            const PackedColorArray cols = arg;
            for (int64_t i = 0; i < cols.size(); i++) out.push_back(cols[i]);
        }
    }
    return out;
}

// Adds the FxDraw link to the base fixture. The order in SetUp matters because link() works on
// what the base has set up. Tests that need the unlinked state use KitFixture directly.
class KitMoves : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        link();
    }
    // The canvas log grows across calls, so a test that paints more than once clears it here
    // first. Otherwise commands of an earlier paint would be compared as part of the later one.
    void reset() { kit::clear_canvas_log(ci); }
};

TEST_F(KitMoves, FallWarningDashesMarchAlongTheArc) {
    const Vector2 c(100, 80);
    // Each use clears the log before painting, so the returned commands belong to that one moment.
    // The move's clock is from + t: t 1.0 stands for 11.0.
    const auto call = [&](double p_t) {
        reset();
        kit::call(kd, "mv_fall_warning", item,
                  kit::dict({{"from", 10.0}, {"to", 12.0}, {"t", p_t}, {"c", c}, {"a", 0.5}, {"r", 40.0}}),
                  0.8);
        return log();
    };
    EXPECT_TRUE(call(0.2).empty()) << "inside the first quarter second";
    EXPECT_TRUE(call(2.0).empty()) << "k = 1";
    // now 11.0 (g 110): the even slots; now 11.15 (g 111): the odd ones. k 0.5 and 0.575.
    for (const auto &[t, first] : {std::pair<double, int>{1.0, 0}, std::pair<double, int>{1.15, 1}}) {
        SCOPED_TRACE(t);
        // Progress is t over the span from "from" to "to", here 12 - 10 = 2.
        const double k = t / 2;
        const std::vector<kit::CanvasCmd> painted = call(t);
        // The init-capture copies first into the lambda, since a structured binding cannot be
        // captured by a plain reference capture in C++17.
        EXPECT_TRUE(kittest::same_up_to(painted, expect_fx([&, first = first](FxDraw &fx, Object *o) {
                                            for (int i = first; i < 28; i += 2) {
                                                // The arc runs 0.8 to either side of angle 0.5 and
                                                // is cut into 28 slots of 1.6 / 28. A dash fills the
                                                // first 0.7 of its slot and leaves the rest as a
                                                // gap, while the radius shrinks by a tenth as k goes
                                                // from 0 to 1.
                                                const double th0 = 0.5 - 0.8 + 1.6 * i / 28,
                                                             th1 = 0.5 - 0.8 + 1.6 * (i + 0.7) / 28;
                                                fx.px_line(o, ground(c, th0, 40 * (1 - 0.1 * k), 0.7),
                                                           ground(c, th1, 40 * (1 - 0.1 * k), 0.7),
                                                           Color(1.0f, 0.92f, 0.6f, float(0.35 + 0.5 * k)),
                                                           2);
                                            }
                                        })));
    }
    // 14 dashes at alpha 0.6 and radius 0.95 r when now is 11.
    int dashes = 0;
    // Repeats the t 1.0 case with the formulas worked out by hand, so a mistake shared by the loop
    // above and the drawing code would show: 0.5 - 0.8 = -0.3, 40 * 0.95 = 38 and 0.35 + 0.5 * 0.5
    // = 0.6. The counter advances inside the callback, so the total of 14 also shows that it ran
    // once.
    EXPECT_TRUE(kittest::same_up_to(call(1.0), expect_fx([&](FxDraw &fx, Object *o) {
                                        for (int i = 0; i < 28; i += 2, dashes++) {
                                            fx.px_line(o, ground(c, -0.3 + 1.6 * i / 28, 38, 0.7),
                                                       ground(c, -0.3 + 1.6 * (i + 0.7) / 28, 38, 0.7),
                                                       Color(1.0f, 0.92f, 0.6f, 0.6f), 2);
                                        }
                                    })));
    EXPECT_EQ(dashes, 14);
}

TEST_F(KitMoves, DazzleStarsOverLivingTargets) {
    const auto target = [](const Vector2 &p_pos, bool p_dead) {
        return kit::fake(kit::dict({{"pos", p_pos}, {"r", 7.0}, {"dead", p_dead}}));
    };
    const Ref<kit::Fake> a = target(Vector2(50, 60), false), dead = target(Vector2(90, 60), true),
                         b = target(Vector2(130.4f, 60.5f), false);
    // The list mixes two living targets with a dead one and a null entry. Stars are expected for a
    // and b, in list order, so a bad entry must be skipped without ending the walk.
    Array blind;
    blind.push_back(a);
    blind.push_back(dead);
    blind.push_back(Variant());
    blind.push_back(b);
    const Ref<kit::Fake> mover = kit::fake(kit::dict({{"data", kit::dict({{"blind", blind}})}}));
    // The stand-in's reference-counted ids carry bit 63: as signed integers their remainders are negative.
    EXPECT_LT(int64_t(a->get_instance_id()) % 7, 0);
    // The two times cover both values of both star arguments. At 0.25, int(2.5) % 2 is 0 and
    // int(1.25) is odd, giving 0 and false; at 0.5, int(5) % 2 is 1 and int(2.5) is even, giving 1
    // and true.
    for (const double t : {0.25, 0.5}) {
        SCOPED_TRACE(t);
        reset();
        kit::call(kd, "mv_dazzle", item, kit::dict({{"m", mover}, {"t", t}}), 0.5);
        EXPECT_TRUE(kittest::same_up_to(
            log(), expect_fx([&](FxDraw &fx, Object *o) {
                for (const Ref<kit::Fake> &f : {a, b}) {
                    // The lifted position is rounded to whole pixels. Target b at (130.4, 60.5) is
                    // lifted to (130.4, 43.5) and its star lands on (130, 44).
                    const Vector2 at = (Vector2(f->prop("pos")) + Vector2(0, -17)).round();
                    // The cast to signed must stay: C++ remainders take the sign of the dividend,
                    // so these ids give phases from -6 to 0. An unsigned remainder would lie
                    // between 0 and 6 and start the twinkle elsewhere.
                    const double l = std::sin(double(int64_t(f->get_instance_id()) % 7) + 12 * t);
                    fx.star(o, at, 5 + 1.5 * l, Color(1.0f, 0.97f, 0.8f, 1), int(10 * t) % 2,
                            int(5 * t) % 2 == 0, Vector2());
                }
            })));
    }
    reset();
    kit::call(kd, "mv_dazzle", item, kit::dict({{"m", mover}, {"t", 0.61}}), 0.5);
    EXPECT_TRUE(log().empty()) << "gone 0.1 s after blind";
    // The log is not cleared between this call and the next, so the one check after them covers
    // both.
    kit::call(kd, "mv_dazzle", item,
              kit::dict({{"m", kit::fake(kit::dict({{"data", Dictionary()}}))}, {"t", 0.1}}), 0.5);
    kit::call(kd, "mv_dazzle", item, kit::dict({{"t", 0.1}}), 0.5);
    EXPECT_TRUE(log().empty()) << "no blind list, no mover";
}

TEST_F(KitMoves, FreedObjectsDrawAsMissingOnes) {
    const Ref<kit::Fake> target =
        kit::fake(kit::dict({{"pos", Vector2(50, 60)}, {"r", 7.0}, {"dead", false}}));
    // Takes a Variant so that the check can hand in whatever stands for the mover, a null
    // included.
    const auto dazzle = [&](const Variant &p_mover) {
        kit::call(kd, "mv_dazzle", item, kit::dict({{"m", p_mover}, {"t", 0.25}}), 0.5);
    };
    check_freed_as_missing({
        {"the mover", dazzle},
        {"a blinded target",
         [&](const Variant &p_object) {
             Array blind;
             blind.push_back(p_object);
             // The living target stands behind the tested entry, so the comparison also covers
             // what happens to the rest of the list after a freed object.
             blind.push_back(target);
             dazzle(kit::fake(kit::dict({{"data", kit::dict({{"blind", blind}})}})));
         }},
    });
}

TEST_F(KitMoves, PullRingsAndStreaksByProgress) {
    const Dictionary at_start = kit::dict({{"t", 0.0}, {"c", Vector2(80, 80)}, {"r", 50.0}});
    kit::call(kd, "mv_pull", item, at_start, 1.0, Color(0.8f, 0.5f, 0.2f), Color(1, 0.9f, 0.6f));
    EXPECT_TRUE(log().empty());
    kit::call(kd, "mv_pull", item, kit::dict({{"t", 1.0}, {"c", Vector2(80, 80)}, {"r", 50.0}}), 1.0,
              Color(0.8f, 0.5f, 0.2f), Color(1, 0.9f, 0.6f));
    const kittest::Picture pic = picture();
    // Without this check the loop below would pass on an empty picture.
    EXPECT_FALSE(pic.sprites.empty());
    for (const kittest::SeenSprite &s : pic.sprites) EXPECT_EQ(s.name, "tracer") << "only streaks at k 1";
    reset();
    kit::call(kd, "mv_names", item, kit::dict({{"t", 0.0}, {"c", Vector2(80, 80)}, {"r", 30.0}}),
              Color(1, 1, 1));
    EXPECT_TRUE(log().empty()) << "names at t 0 have alpha 0";
}

TEST_F(KitMoves, LaneEdgesAndChevrons) {
    kit::call(kd, "mv_lane", item,
              kit::dict({{"wind", 1.0}, {"t", 1.0}, {"dir", Vector2(1, 0)}, {"c", Vector2()}}),
              Color(0.4f, 0.8f, 1), Color(1, 1, 0.7f), 50.0, 2.0, 10.0);
    // Edges and chevrons share this alpha. It is computed in double and narrowed at each use, like
    // the coordinates in ground().
    const double alpha = (0.8 + 0.2 * std::sin(50.0)) * 0.95;
    int chevrons = 0;
    EXPECT_TRUE(kittest::same_up_to(
        log(), expect_fx([&](FxDraw &fx, Object *o) {
            for (const float y : {10.0f, -10.0f}) {
                // The lane starts 14 px from c and is 100 px long, which is 50 * 2 from the call.
                // Dashes of 5 px repeat each 11 px, and the last one, at 99, is cut by the min to
                // a single pixel so that the edge does not overshoot the lane.
                for (int d = 0; d < 100; d += 11) {
                    fx.px_line(o, Vector2(14.0f + d, y), Vector2(14.0f + std::min(100, d + 5), y),
                               Color(0.4f, 0.8f, 1, float(alpha)), 1);
                }
            }
            // w starts at fmod(70, 38) = 32; tails 5 px behind the tips: they point in +x.
            for (float w = 32; w < 100; w += 38, chevrons++) {
                // With a step of 38 the offsets are 32 and 70, so the tips sit at x 46 and 84. The
                // next would be 108, past the end, which gives the two chevrons counted below.
                const Vector2 tip(14 + w, 0);
                fx.px_line(o, tip + Vector2(-5, -8), tip, Color(1, 1, 0.7f, float(alpha)), 1);
                fx.px_line(o, tip + Vector2(-5, 8), tip, Color(1, 1, 0.7f, float(alpha)), 1);
            }
        })));
    EXPECT_EQ(chevrons, 2);
    // A reach from huge script values stops at the step cap instead of looping on.
    reset();
    // The length here is 1e300 * 1. A floating-point counter stepping a few pixels at a time stops
    // changing long before such a value, so without a cap the loop would never end. The bound
    // below, 49152 commands, is a ceiling and not an exact count.
    kit::call(kd, "mv_lane", item,
              kit::dict({{"wind", 1.0}, {"t", 1.0}, {"dir", Vector2(1, 0)}, {"c", Vector2()}}),
              Color(1, 1, 1), Color(1, 1, 1), 1e300, 1.0, 10.0);
    EXPECT_LE(log().size(), size_t(3 * 4096 * 4));
}

TEST_F(KitMoves, LanternFadesOutBeforeItsEnd) {
    struct Case {
        double t;
        float fade; // 0: nothing drawn
    };
    // The expected fades follow (end - t) / 0.2: 0.1 s before the end gives 0.5 and 0.01 s gives
    // 0.05. At 2.997 the value would be 0.015, which is already too faint for anything to be
    // drawn.
    for (const Case &c : {Case{2.9, 0.5f}, Case{2.99, 0.05f}, Case{2.997, 0}}) {
        SCOPED_TRACE(c.t);
        reset();
        kit::call(kd, "mv_lantern", item,
                  kit::dict({{"t", c.t}, {"wind", 1.0}, {"end", 3.0}, {"c", Vector2(60, 90)}}));
        if (c.fade == 0) {
            EXPECT_TRUE(log().empty());
            continue;
        }
        // The body, its light and flame at the fade; the rays (fully out at t - wind >= 0.5) at half of it.
        int body = 0;
        for (const Color &col : colors_in(log())) {
            EXPECT_TRUE(std::abs(col.a - c.fade) < 1e-6 || std::abs(col.a - c.fade / 2) < 1e-6) << col.a;
            // Adds 1 for a colour at the full fade and 0 for one at half of it.
            body += std::abs(col.a - c.fade) < 1e-6;
        }
        // Guards against a log that is empty or holds nothing but the half-alpha rays, which would
        // satisfy the loop above.
        EXPECT_GE(body, 7);
    }
}

TEST_F(KitMoves, WaveUsesFiveToNineteenPoints) {
    struct Case {
        double half, r0, r1;
        int n;
    };
    // n counts segments, and the loop below includes both ends, so 4 and 18 mean 5 and 19 points.
    // The first arc is only 0.2 wide at a small radius and the second is 6 wide at radius 200 and
    // more, so they probe the two ends of the range.
    for (const Case &c : {Case{0.1, 10, 20, 4}, Case{3.0, 200, 300, 18}}) {
        SCOPED_TRACE(c.n);
        reset();
        const Vector2 centre(200, 200);
        const Color hot(1, 0.95f, 0.7f, 0.8f);
        kit::call(kd, "mv_wave", item,
                  kit::dict({{"t", 0.1},
                             {"dur", 1.0},
                             {"c", centre},
                             {"a", 0.3},
                             {"half", c.half},
                             {"r0", c.r0},
                             {"r1", c.r1}}),
                  hot);
        // k 0.1: only the leading copy (the echoes start 0.12 behind).
        EXPECT_TRUE(kittest::same_up_to(
            log(), expect_fx([&](FxDraw &fx, Object *o) {
                // The radius eases out: at k 0.1 the share covered is 1 - 0.9 * 0.9 = 0.19, so the
                // first case stands at 11.9 and the second at 219.
                const double radius = c.r0 + (1 - 0.9 * 0.9) * (c.r1 - c.r0);
                for (int i = 0; i <= c.n; i++) {
                    const double th = 0.3 - c.half + 2 * c.half * i / c.n;
                    const Vector2 at = ground(centre, th, radius, 0.7) + Vector2(0, -2);
                    // The smear's angle is the tangent of the squashed circle. The derivative of
                    // (cos th, 0.7 sin th) is (-sin th, 0.7 cos th), and atan2 takes its y part
                    // first.
                    fx.smear(o, at, std::atan2(0.7 * std::cos(th), -std::sin(th)), 11,
                             Color(1.0f, 0.78f, 0.3f, 1), 0.09, hot, 0.7);
                    // Chips go on points 1, 4, 7 and so on. With n 4 that is points 1 and 4, with
                    // frames 3 and 2. Their offset points outwards by 4 px, flattened by the same
                    // 0.7 (4 * 0.7 = 2.8), and then lifts them by 3.6.
                    if (i % 3 == 1) {
                        fx.draw(o, "chip", (2 + i) % 4,
                                at + Vector2(float(4 * std::cos(th)), float(2.8 * std::sin(th) - 3.6)),
                                Color(0.9f, 0.5f, 0.16f, 1), Color(1, 0.95f, 0.7f, 1), 0, Vector2(1, 1));
                    }
                }
            })));
    }
}

// The pixels of each row of the crescent, read from the body rects of the log.
std::set<std::pair<int, int>> crescent_pixels(const kittest::Picture &p_pic, const Color &p_body) {
    std::set<std::pair<int, int>> out;
    for (size_t i = 0; i < p_pic.rects.size(); i++) {
        // rect_colors runs parallel to rects. Skipping other colours leaves out the rim, which is
        // painted over pixels that a body rect has already covered.
        if (p_pic.rect_colors[i] != p_body) continue;
        const Rect2 &r = p_pic.rects[i];
        // Each rect is read as one row high, with its right edge excluded. The set merges pixels
        // painted twice, so overlapping body rects would not show in the result.
        for (int x = int(r.position.x); x < int(r.position.x + r.size.x); x++)
            out.insert({x, int(r.position.y)});
    }
    return out;
}

TEST_F(KitMoves, MoonIsADiscMinusABite) {
    // t = wind: e 1; the moon centre is round(c) + (34, -158).
    kit::call(kd, "mv_moon", item,
              kit::dict({{"wind", 1.0}, {"t", 1.0}, {"end", 5.0}, {"c", Vector2(100.4f, 250.6f)}}));
    // c rounds to (100, 251), and the offset then gives (134, 93).
    const Vector2 m(134, 93);
    const Color body(0.58f, 0.7f, 0.93f, 0.95f), rim(0.8f, 0.9f, 1.0f, 0.95f);
    const kittest::Picture pic = picture();
    // Row 2 is one piece, -13 to -5: an 8 px rect and its 3 px rim.
    std::vector<Rect2> row2;
    // In row 2 the disc spans -13 to 13, as sqrt(165) rounds to 13, and the bite is at its widest,
    // from -5 to 17. The bite reaches past the right edge, so just the left piece remains.
    for (size_t i = 0; i < pic.rects.size(); i++) {
        if (pic.rects[i].position.y == m.y + 2) row2.push_back(pic.rects[i]);
    }
    ASSERT_EQ(row2.size(), 2u);
    EXPECT_EQ(row2[0], Rect2(m.x - 13, m.y + 2, 8, 1));
    EXPECT_EQ(row2[1], Rect2(m.x - 13, m.y + 2, 3, 1));
    // The whole crescent: the radius-13 disc's pixels minus the radius-11 disc's at (6, 2), row by row.
    std::set<std::pair<int, int>> expected;
    for (int i = -13; i <= 13; i++) {
        const double f = std::sqrt(169.0 - i * i);
        for (int x = int(std::round(-f)); x < int(std::round(f)); x++) {
            const int di = i - 2;
            // The height check comes first so that the square root never sees a negative number.
            // Spans exclude their right end, so a bite row of zero width removes nothing: at i -9,
            // di is -11, the span is 6 to 6, and the row stays whole.
            const bool bitten = std::abs(di) <= 11 && x >= int(std::round(6 - std::sqrt(121.0 - di * di))) &&
                                x < int(std::round(6 + std::sqrt(121.0 - di * di)));
            if (!bitten) expected.insert({int(m.x) + x, int(m.y) + i});
        }
    }
    EXPECT_EQ(crescent_pixels(pic, body), expected);
    for (size_t i = 0; i < pic.rects.size(); i++) {
        EXPECT_TRUE(pic.rect_colors[i] == body || pic.rect_colors[i] == rim);
        // No row can be wider than the disc's diameter, 2 * 13.
        EXPECT_LE(pic.rects[i].size.x, 26.0f);
    }
}

std::vector<kit::CanvasCmd> polygons_of(const std::vector<kit::CanvasCmd> &p_log) {
    return commands_named(p_log, kittest::POLYGON);
}

TEST_F(KitMoves, RoseHasTwentyFourPetalPolygonsAndItsJewels) {
    Array jewels, lights;
    // Each jewel has its own red value and each light its own green one, so a wrong index shows up
    // as a wrong colour.
    for (int i = 0; i < 4; i++) {
        jewels.push_back(Color(0.1f + 0.2f * i, 0.3f, 0.5f));
        lights.push_back(Color(0.9f, 0.2f + 0.2f * i, 0.4f));
    }
    const Dictionary dd = kit::dict({{"wind", 1.0}, {"t", 1.0}, {"c", Vector2(120, 120)}, {"r", 40.0}});
    kit::call(kd, "mv_rose", item, dd, jewels, lights);
    const std::vector<kit::CanvasCmd> painted = log();
    const std::vector<kit::CanvasCmd> polys = polygons_of(painted);
    ASSERT_EQ(polys.size(), 24u);
    // Each petal polygon is a flat fill: 16 outline points, one colour for all of them, no texture
    // coordinates and no texture.
    for (const kit::CanvasCmd &p : polys) {
        EXPECT_EQ(PackedVector2Array(p.args[0]).size(), 16);
        EXPECT_EQ(PackedColorArray(p.args[1]).size(), 1);
        EXPECT_EQ(PackedVector2Array(p.args[2]).size(), 0);
        EXPECT_EQ(RID(p.args[3]), RID());
    }
    // Petals 0 and 4 share jewels[0].
    const Color j0 = jewels[0];
    EXPECT_EQ(PackedColorArray(polys[0].args[1])[0], Color(j0.r, j0.g, j0.b, 1));
    // Eight petals make up the 24 polygons, three in a row for each, so petal 4 begins at index
    // 12. Changing how many layers a petal has, or their order, moves this index.
    EXPECT_EQ(PackedColorArray(polys[12].args[1])[0], Color(j0.r, j0.g, j0.b, 1));
    // The jewel between petals 0 and 1 is jewels[2], centred at 0.8 R on the ground ellipse (R 40, spin
    // 0.35).
    const Color j2 = jewels[2];
    // Petals are a quarter of pi apart, so the gap after petal 0 is half of that further on. 0.8 *
    // 40 gives the radius 32.
    const Vector2 jewel = ground(Vector2(120, 120), Math::PI / 8 + 0.35, 32, 0.9);
    bool found = false;
    for (const kit::CanvasCmd &cmd : commands_named(painted, fxtest::MULTILINE)) {
        const PackedVector2Array runs = cmd.args[0];
        // The first point of a line run lies on the jewel's shape and not at its centre, hence the
        // 5 px tolerance. The colour test keeps a neighbouring jewel from matching.
        found = found || (PackedColorArray(cmd.args[1])[0] == Color(j2.r, j2.g, j2.b, 1) &&
                          runs[0].distance_to(jewel) < 5);
    }
    EXPECT_TRUE(found);
    // "hold" absent behaves as 0.
    reset();
    // A Dictionary is shared on assignment, so it is duplicated here. Writing "hold" through a
    // plain copy would also change dd, which is used again below without that key.
    Dictionary held = dd.duplicate();
    held["hold"] = 0.0;
    kit::call(kd, "mv_rose", item, held, jewels, lights);
    EXPECT_TRUE(kittest::same_up_to(painted, log()));
    // Fewer than four jewels: the missing ones read black, nothing outside the Arrays.
    reset();
    kit::call(kd, "mv_rose", item, dd, Array(), Array());
    EXPECT_EQ(PackedColorArray(polygons_of(log())[0].args[1])[0], Color(0, 0, 0, 1));
}

TEST_F(KitMoves, PetalOutline) {
    PackedVector2Array pts;
    oskel::KitDraw::petal_polygon(Vector2(), 0, 0, 8, 1, 1, pts);
    ASSERT_EQ(pts.size(), 16);
    EXPECT_EQ(pts[0], Vector2(0, 0));
    EXPECT_EQ(pts[8], Vector2(8, 0));
    // Point 0 is the base and point 8 the tip. Points 1 to 7 go out along one side and 9 to 15
    // come back along the other, so i and 16 - i are mirror images across the axis.
    for (int i = 1; i <= 7; i++) {
        EXPECT_FLOAT_EQ(pts[i].x, pts[16 - i].x);
        EXPECT_FLOAT_EQ(pts[i].y, -pts[16 - i].y);
    }
    // Halfway along the length the width factor is sin(pi / 2)^0.8 = 1, so the point lies the full
    // width of 1 from the axis.
    EXPECT_FLOAT_EQ(pts[4].x, 4);
    EXPECT_FLOAT_EQ(std::abs(pts[4].y), 1);
    // Station 1's width factor is sin(pi / 8)^0.8.
    EXPECT_NEAR(std::abs(pts[1].y), 0.4637369789716768, 1e-6);
    // The squash flattens about the centre, before it moves there.
    oskel::KitDraw::petal_polygon(Vector2(10, 20), Math::PI / 2, 2, 10, 1, 0.5, pts);
    // The tip is 10 from the centre straight along y, halved to 5 by the squash, so it lands at 20
    // + 5. The same array was passed in again, and index 8 holding the new tip shows that the old
    // points are replaced and not added to.
    EXPECT_TRUE(pts[8].is_equal_approx(Vector2(10, 25)));
}

// Replaces the dither helper with a stub that notes the level asked for and returns a chosen
// answer, so tests see both the requests and what the panes do with the reply.
class KitGlass : public KitMoves {
protected:
    int dither_calls = 0;
    std::vector<int64_t> levels;
    Ref<Texture2D> tex = godot::standin::make_texture(4, 4);

    void dither_with(const Variant &p_answer) {
        kit::call(kd, "set_helpers", Callable(),
                  kit::callable(
                      [this, p_answer](const std::vector<Variant> &p_args) {
                          // The stub writes into the fixture through this, so it must not be
                          // called after the fixture is gone. The answer itself is captured by
                          // value.
                          levels.push_back(p_args[0]);
                          return p_answer;
                      },
                      &dither_calls));
    }
    void glass(double p_t, double p_sweep = 10) {
        Array panes;
        for (int i = 0; i < 4; i++) panes.push_back(Color(0.3f + 0.1f * i, 0.6f, 0.9f, 0.2f));
        // Clears the canvas log but not levels; a test that compares levels over several paints
        // has to clear those itself.
        reset();
        kit::call(
            kd, "mv_glass", item,
            kit::dict({{"t", p_t}, {"wind", 1.0}, {"sweep", p_sweep}, {"c", Vector2(100, 100)}, {"r", 40.0}}),
            Color(0.7f, 0.9f, 1), panes, 2.0);
    }
};

TEST_F(KitGlass, PaneAndGlowAlphasOverTheMove) {
    dither_with(Variant(tex));
    struct Case {
        double t, sweep;
        float pane; // 0: no polygon
        float glow;
    };
    // wind 1; the sweep 10, or 1 where it makes wind + sweep + 0.6 exact.
    for (const Case &c :
         {Case{0.5, 10, 0.5f, 0.35f}, Case{1.0, 10, 1.0f, 0.91f},
          Case{11.3, 10, 0.65f, float(0.7 * 0.5 * 1.3)}, Case{2.6, 1, 0, 0}, Case{12.0, 10, 0, 0}}) {
        SCOPED_TRACE(c.t);
        // Levels are emptied per case, or the 16 requests of one case would be counted again in
        // the next.
        levels.clear();
        glass(c.t, c.sweep);
        const std::vector<kit::CanvasCmd> polys = polygons_of(log());
        // Once t reaches wind + sweep + 0.6 the move is over, and the helper must not be asked
        // either. For sweep 1 that is exactly 2.6, so the end itself counts as over; 12.0 is past
        // 11.6.
        if (c.pane == 0) {
            EXPECT_TRUE(polys.empty());
            EXPECT_TRUE(levels.empty());
            continue;
        }
        ASSERT_EQ(polys.size(), 16u);
        // Parentheses make this sixteen entries of value 6: one request per pane, all at the same
        // level.
        EXPECT_EQ(levels, std::vector<int64_t>(16, 6));
        for (const kit::CanvasCmd &p : polys) {
            // During the wind the alpha is t / wind, 0.5 halfway. At 11.3 the fade is half done,
            // since 0.3 of its 0.6 s have passed, and 0.5 * 1.3 gives 0.65.
            EXPECT_NEAR(PackedColorArray(p.args[1])[0].a, c.pane, 1e-6);
            EXPECT_EQ(RID(p.args[3]), tex->get_rid());
        }
        // The glow comes last: the same commands as a direct glow at that alpha.
        const std::vector<kit::CanvasCmd> glow = expect_fx([&](FxDraw &fx, Object *o) {
            fx.glow(o, Vector2(100, 100), 8, 5.6, Color(0.7f, 0.9f, 1, c.glow), 2.0);
        });
        const std::vector<kit::CanvasCmd> painted = log();
        // Needed before the slice below, which steps back from the end by glow.size() and would
        // leave the vector if fewer commands were painted.
        ASSERT_GE(painted.size(), glow.size());
        EXPECT_TRUE(kittest::same_up_to(
            std::vector<kit::CanvasCmd>(painted.end() - glow.size(), painted.end()), glow));
    }
}

TEST_F(KitGlass, FirstPaneAxisAndUntexturedPanes) {
    dither_with(Variant(tex));
    // A time just above zero: t 0 would draw no panes, and a larger one could let movement over
    // time shift the tip away from its starting axis.
    glass(1e-6);
    const std::vector<kit::CanvasCmd> polys = polygons_of(log());
    ASSERT_EQ(polys.size(), 16u);
    // Outer pane 0 ends at 1.02 r along pi / 8, flattened by 0.7.
    const Vector2 tip = PackedVector2Array(polys[0].args[0])[8];
    EXPECT_TRUE(tip.is_equal_approx(ground(Vector2(100, 100), Math::PI / 8, 40.8, 0.7)));
    // dither unset, or answering no texture: flat panes.
    for (const bool set : {false, true}) {
        // The first pass clears the helper with an empty Callable. The second installs one that
        // answers a plain number, which must be handled like no texture at all.
        if (set) {
            dither_with(Variant(7));
        } else {
            kit::call(kd, "set_helpers", Callable(), Callable());
        }
        glass(0.5);
        const std::vector<kit::CanvasCmd> flat = polygons_of(log());
        ASSERT_EQ(flat.size(), 16u);
        for (const kit::CanvasCmd &p : flat) EXPECT_EQ(RID(p.args[3]), RID());
    }
    // A zero wind: t 0 grows nothing, t > 0 is fully grown; no NaN alpha.
    reset();
    // With both values zero, a plain t / wind would be 0 / 0, which is NaN. The call also leaves
    // out "sweep" and passes an empty pane list.
    kit::call(kd, "mv_glass", item,
              kit::dict({{"t", 0.0}, {"wind", 0.0}, {"c", Vector2(50, 50)}, {"r", 20.0}}), Color(1, 1, 1),
              Array(), 0.0);
    EXPECT_TRUE(polygons_of(log()).empty());
    for (const Color &col : colors_in(log())) EXPECT_FALSE(std::isnan(col.a));
}

TEST_F(KitGlass, DitheredPolygonUvs) {
    dither_with(Variant(tex));
    PackedVector2Array pts;
    for (const Vector2 &v : {Vector2(-0.5f, 3.9f), Vector2(8, 0), Vector2(4, 9.5f)}) pts.push_back(v);
    native->dither_polygon(route(), pts, 3, Color(1, 0, 0, 0.5f));
    native->dither_polygon(route(), pts, 3, Color(1, 0, 0, 0)); // invisible: nothing, no call
    const std::vector<kit::CanvasCmd> polys = polygons_of(log());
    ASSERT_EQ(polys.size(), 1u);
    const PackedVector2Array uv = polys[0].args[2];
    // Points are floored to whole pixels and then divided by the texture's size of 4: -0.5 becomes
    // -1 and gives -0.25, and 3.9 becomes 3 and gives 0.75. Truncation would turn -0.5 into 0.
    EXPECT_EQ(uv[0], Vector2(-0.25f, 0.75f));
    EXPECT_EQ(uv[2], Vector2(1, 2.25f));
    // Braces make this a list with the single entry 3; parentheses would mean three zeros. The one
    // entry also shows that the invisible polygon made no request.
    EXPECT_EQ(levels, std::vector<int64_t>{3});
}

// Every telegraph of this family at a moment where it draws.
void paint_all(const Variant &p_kd, const Variant &p_ci, const Vector2 &p_shift) {
    // Each position handed to a telegraph includes p_shift, the blinded target's too. A new call
    // that left it out would break the comparison of moved pictures.
    const Vector2 c = Vector2(100, 100) + p_shift;
    const Color col(0.8f, 0.6f, 0.3f), hot(1, 0.9f, 0.6f);
    Array jewels, panes;
    for (int i = 0; i < 4; i++) jewels.push_back(Color(0.2f * i, 0.5f, 0.7f));
    const Ref<kit::Fake> target =
        kit::fake(kit::dict({{"pos", Vector2(90, 120) + p_shift}, {"r", 6.0}, {"dead", false}}));
    Array blind;
    blind.push_back(target);
    const Ref<kit::Fake> mover = kit::fake(kit::dict({{"data", kit::dict({{"blind", blind}})}}));
    kit::call(p_kd, "mv_fall_warning", p_ci,
              kit::dict({{"from", 0.0}, {"to", 2.0}, {"t", 1.0}, {"c", c}, {"a", 0.0}, {"r", 40.0}}), 0.8);
    kit::call(p_kd, "mv_dazzle", p_ci, kit::dict({{"m", mover}, {"t", 0.2}}), 1.0);
    kit::call(p_kd, "mv_pull", p_ci, kit::dict({{"t", 0.5}, {"c", c}, {"r", 40.0}}), 1.0, col, hot);
    kit::call(p_kd, "mv_names", p_ci, kit::dict({{"t", 0.4}, {"c", c}, {"r", 30.0}}), col);
    kit::call(p_kd, "mv_lane", p_ci,
              kit::dict({{"wind", 1.0}, {"t", 0.6}, {"dir", Vector2(0.6f, 0.8f)}, {"c", c}}), col, hot, 60.0,
              1.5, 12.0);
    kit::call(p_kd, "mv_lantern", p_ci, kit::dict({{"t", 1.4}, {"wind", 1.0}, {"end", 3.0}, {"c", c}}));
    kit::call(
        p_kd, "mv_wave", p_ci,
        kit::dict(
            {{"t", 0.4}, {"dur", 1.0}, {"c", c}, {"a", 1.0}, {"half", 0.8}, {"r0", 10.0}, {"r1", 60.0}}),
        hot);
    kit::call(p_kd, "mv_moon", p_ci, kit::dict({{"wind", 1.0}, {"t", 0.7}, {"end", 3.0}, {"c", c}}));
    kit::call(p_kd, "mv_rose", p_ci, kit::dict({{"wind", 1.0}, {"t", 0.8}, {"c", c}, {"r", 30.0}}), jewels,
              jewels);
    kit::call(p_kd, "mv_glass", p_ci,
              kit::dict({{"t", 0.8}, {"wind", 1.0}, {"sweep", 1.0}, {"c", c}, {"r", 30.0}}), col, jewels,
              1.0);
}

TEST_F(KitMoves, RecordedAndMovedTelegraphs) {
    paint_all(kd, item, Vector2());
    const std::vector<kit::CanvasCmd> direct = log();
    // The rose gives 24 polygons and the glass 16.
    EXPECT_GE(polygons_of(direct).size(), 40u);
    // Taken now because the log is cleared further down, before the moved paint.
    const kittest::Picture before = picture();
    // Recorded and replayed: the same commands.
    Variant rec = kit::make("DrawRec");
    // Between begin and end the same paint calls on the same item are held by the recorder, so the
    // log still has its earlier size afterwards.
    kit::call(rec, "begin", 1);
    paint_all(kd, item, Vector2());
    kit::call(rec, "end");
    EXPECT_EQ(log().size(), direct.size()) << "nothing reached the canvas while recording";
    kit::call(rec, "emit", 1, expect_item, 1.0);
    std::vector<kit::CanvasCmd> replayed = expected_log();
    ASSERT_GE(replayed.size(), 2u);
    // The replay is framed by one command of its own at each end. Both are cut off before
    // comparing, and the size check above keeps the iterators valid.
    replayed = std::vector<kit::CanvasCmd>(replayed.begin() + 1, replayed.end() - 1);
    EXPECT_TRUE(kittest::same_up_to(direct, replayed));
    // Moved by (4, 4): every rect and polygon point, and every sprite's place.
    reset();
    paint_all(kd, item, Vector2(4, 4));
    const kittest::Picture after = picture();
    // The counts must match before the loop reads both lists by one index, so this stops the test
    // instead of reading past the end.
    ASSERT_EQ(before.rects.size(), after.rects.size());
    for (size_t i = 0; i < before.rects.size(); i++) {
        // Rects are compared exactly, which works because a shift by whole pixels leaves rounding
        // to pixels unchanged. Polygon points and sprite centres may be fractions, so they get an
        // approximate comparison.
        EXPECT_EQ(before.rects[i].position + Vector2(4, 4), after.rects[i].position) << i;
    }
    ASSERT_EQ(before.polygons.size(), after.polygons.size());
    for (size_t i = 0; i < before.polygons.size(); i++) {
        for (size_t k = 0; k < before.polygons[i].size(); k++) {
            EXPECT_TRUE((before.polygons[i][k] + Vector2(4, 4)).is_equal_approx(after.polygons[i][k]));
        }
    }
    ASSERT_EQ(before.sprites.size(), after.sprites.size());
    for (size_t i = 0; i < before.sprites.size(); i++) {
        EXPECT_TRUE((before.sprites[i].centre + Vector2(4, 4)).is_equal_approx(after.sprites[i].centre)) << i;
    }
}

// Built on KitFixture and not KitMoves, so link() has not run. The second check makes sure that
// the commands did not go to the null canvas item instead.
TEST_F(KitFixture, MoveTelegraphsDrawNothingWithoutFxDraw) {
    paint_all(kd, item, Vector2());
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(kit::canvas_log(RID()).empty());
}

} // namespace
