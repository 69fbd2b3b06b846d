// The hero's weapons: orbiting looks, thrown blades, flails and mirror shards. Each case draws through the
// bound method and compares with the commands written out from the weapon's rules into a second canvas
// item, then reads what a viewer notices from the log.

#include "arsenal_test_kit.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <algorithm>
#include <cmath>

using namespace godot;
using namespace arsenaltest;

namespace {

// Draws the hero's weapons through the bound methods and checks them against a model written out
// in this file. For orbit_look the model is the LOOKS table plus expect(), and draw() and expect()
// take the same OrbitCall, so that one set of arguments feeds both sides. The blade, flail and
// mirror tests write their expected commands inline, blits through expect_weapon and effects
// through fx_native. Other tests skip the model and read sizes, colours and frames from the log,
// which catches an error made alike in model and code. Command order matters throughout, because
// the logs are compared one by one.
constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;
// A red of -1 lies outside any real colour, so it can't be mistaken for a chosen hot colour.
// Smears, chain links and glints are given this value.
const Color AUTO_HOT(-1, 0, 0, 1);

// k is the trail's arc in radians at level 1, f colours the flash, and p0 to p2 run from the head
// of the trail to its tail.
struct Look {
    double k;
    Color f, p0, p1, p2;
};
// Indexed by kind. Kinds 1 and 3 have an arc of 0 because they draw afterimages in p1 instead of a
// trail.
const Look LOOKS[6] = {
    {0.8, Color(1.0f, 0.97f, 0.85f), Color(0.96f, 0.98f, 1.0f), Color(0.7f, 0.78f, 0.9f),
     Color(0.43f, 0.49f, 0.6f)},
    {0.0, Color(0.85f, 0.95f, 1.0f), Color(0.92f, 0.99f, 1.0f), Color(0.62f, 0.83f, 0.93f),
     Color(0.35f, 0.53f, 0.69f)},
    {1.2, Color(1.0f, 0.75f, 0.35f), Color(1.0f, 0.95f, 0.69f), Color(1.0f, 0.6f, 0.23f),
     Color(0.72f, 0.25f, 0.11f)},
    {0.0, Color(0.7f, 0.95f, 1.0f), Color(0.9f, 0.99f, 1.0f), Color(0.5f, 0.88f, 1.0f),
     Color(0.29f, 0.5f, 0.82f)},
    {1.1, Color(1.0f, 0.97f, 0.85f), Color(0.93f, 0.95f, 1.0f), Color(0.62f, 0.68f, 0.8f),
     Color(0.34f, 0.38f, 0.5f)},
    {1.5, Color(1.0f, 0.7f, 0.3f), Color(1.0f, 0.95f, 0.69f), Color(1.0f, 0.55f, 0.2f),
     Color(0.7f, 0.22f, 0.1f)},
};

// Replaces the alpha rather than multiplying it.
Color alpha(const Color &p_c, double p_a) {
    return Color(p_c.r, p_c.g, p_c.b, float(p_a));
}

// The defaults describe a plain call: both halves shown (half = -1), level 1 and no flashes. Tests
// change just the fields they are about.
struct OrbitCall {
    Vector2 hc = Vector2(60, 50);
    double rad = 24;
    double angle = 0.3;
    int64_t n = 2;
    double sgn = 1;
    int64_t kind = 0;
    int64_t lvl = 1;
    int64_t half = -1;
    PackedFloat32Array flash;
};

class ArsenalWeapons : public ArsenalFixture {
protected:
    void SetUp() override {
        ArsenalFixture::SetUp();
        link();
    }

    // The order of the arguments is that of the bound method; a swap between two numbers would not
    // fail to compile.
    void draw(const OrbitCall &p_c) {
        kit::call(ad, "orbit_look", item, p_c.hc, p_c.rad, p_c.angle, p_c.n, p_c.sgn, p_c.kind, p_c.lvl,
                  p_c.half, p_c.flash, tex, SRC);
    }

    // The commands of one orbit_look call, transcribed from the look rules.
    void expect(const OrbitCall &c) {
        const oskel::DrawRoute out = expect_route();
        const Look &L = LOOKS[c.kind];
        // Kind 5 is both hot and on a chain, so it gets the longer trail, the sparks and the
        // chain.
        const bool hot = c.kind == 2 || c.kind == 5, chain = c.kind >= 4;
        // Kind 2 at level 1 has 16 + 3 + 8 = 27 steps over 1.2 radians, about 0.044 each. Higher
        // levels add steps and 0.14 radians of arc.
        const int64_t segs = 16 + 3 * c.lvl + (hot ? 8 : 0);
        const double step = (L.k + 0.14 * (c.lvl - 1)) / segs;
        const int64_t m = (c.kind == 3 ? 4 : 2) + (c.lvl > 3 ? 1 : 0);
        const Color tint = c.kind == 2 ? Color(1.0f, 0.75f, 0.5f, 1.0f) : WHITE;
        // Takes the angle without the weapon's own offset, because the chain's sway depends on a
        // and i separately. That sway moves the radius between 0.5 and 1 times rad; other kinds
        // keep a fixed radius on a flatter-by-0.9 ellipse.
        const auto point = [&](double a, int64_t i) {
            const double phi = a + TAU * i / c.n;
            if (!chain)
                return c.hc + Vector2(float(std::cos(phi)), float(0.9 * std::sin(phi))) * float(c.rad);
            return c.hc + Vector2(float(std::cos(phi)), float(0.8 * std::sin(phi))) *
                              float(c.rad * (0.75 + 0.25 * std::sin(2 * a + i)));
        };
        // Half -1 shows everything, 1 the front and 0 the back. The model is meant for these three
        // values; half = 2 is tested without it.
        const auto shown = [&](bool front) { return c.half < 0 || (c.half == 1) == front; };
        for (int64_t i = 0; i < c.n; i++) {
            const double phi = c.angle + TAU * i / c.n;
            const Vector2 H = point(c.angle, i);
            if (c.kind == 1 || c.kind == 3) {
                // Runs from the farthest image to the nearest, so nearer and stronger ones land on
                // top. Alpha falls by 0.15 per step and stops at 0.2, which j = 4 reaches (0.15
                // raised to 0.2).
                for (int64_t j = m; j >= 1; j--) {
                    const double pj = phi - c.sgn * j * (0.3 + 0.03 * c.lvl);
                    // Y grows downwards, so a sine of 0 or more puts the image level with or below
                    // the hero, which counts as the front.
                    if (!shown(std::sin(pj) >= 0)) continue;
                    const Vector2 p =
                        c.hc + Vector2(float(std::cos(pj)), float(0.9 * std::sin(pj))) * float(c.rad);
                    expect_weapon(alpha(L.p1, std::max(0.75 - 0.15 * j, 0.2)), p, 0, 1);
                }
            }
            // The chain goes with the half its head is in, as a whole, while trail squares are
            // sorted one by one.
            if (chain && shown(H.y >= c.hc.y)) {
                for (int j = 1; j <= 5; j++) {
                    // Five links sit at sixths of the way from hero to head, so neither end is
                    // covered. Odd ones are dark and flat, even ones light and square.
                    const Vector2 p = (c.hc + (H - c.hc) * float(j) / 6.0f).round();
                    if (j % 2)
                        out.rect(Rect2(p.x - 1, p.y, 2, 1), Color(0.36f, 0.38f, 0.46f, 1.0f));
                    else
                        out.rect(Rect2(p.x - 1, p.y - 1, 2, 2), Color(0.62f, 0.64f, 0.72f, 1.0f));
                }
            }
            if (c.kind != 1 && c.kind != 3) {
                for (int64_t j = 0; j < segs; j++) {
                    // The first square lies 0.35 of a step behind the head. Because the angle goes
                    // through point(), a chain weapon's trail follows the swaying path and not a
                    // plain ellipse.
                    const Vector2 pt = point(c.angle - (0.35 + j) * c.sgn * step, i);
                    // The half is decided before rounding, and j still advances for a skipped
                    // square, so the back and front calls together give the same squares as one
                    // full call.
                    if (!shown(pt.y >= c.hc.y)) continue;
                    const Vector2 p = pt.round();
                    const double q = double(j) / segs;
                    // s is the square's size and o its offset to the top left corner. The bands
                    // depend on the fraction q, so a longer trail stretches them: with 19 steps, j
                    // = 0 to 2 are size 4 in p0, and j = 3 (q 0.158) is the first in p1.
                    int s, o;
                    Color col;
                    if (q < 0.15)
                        s = chain ? 5 : 4, o = 2, col = L.p0;
                    else if (q < 0.2)
                        s = chain ? 5 : 4, o = 2, col = L.p1;
                    else if (q < 0.45)
                        s = chain ? 4 : 3, o = chain ? 2 : 1, col = L.p1;
                    else if (q < 0.5)
                        s = chain ? 3 : 2, o = 1, col = L.p1;
                    else if (q < 0.55)
                        s = 2, o = 1, col = L.p1;
                    else if (q < 0.75)
                        s = 2, o = 1, col = L.p2;
                    else
                        s = 1, o = 0, col = L.p2;
                    const double a = 1 - 0.6 * q;
                    out.rect(Rect2(p.x - o, p.y - o, s, s), alpha(col, a));
                    // The spark sits 4 px outwards. Rounding the direction per axis leaves eight
                    // directions: (0.9, 0.44) becomes (1, 0), so the spark moves 4 px sideways.
                    if (hot && j % 2 == 0)
                        out.rect(Rect2(p + 4 * (p - c.hc).normalized().round(), Vector2(1, 1)),
                                 alpha(L.p1, 0.8 * a));
                }
            }
            if (!shown(H.y >= c.hc.y)) continue;
            const Vector2 p = H.round();
            // Kinds 0 and 2 point along their motion plus an eighth of a turn, so a weapon at phi
            // 0 with sgn 1 is turned by 135 degrees. Chain heads spin at four times the orbit
            // angle, and kinds 1 and 3 stay upright.
            const double rot = c.kind == 0 || c.kind == 2 ? phi + c.sgn * PI / 2 + PI / 4
                               : chain                    ? 4 * c.angle
                                                          : 0;
            expect_weapon(tint, p, rot, 1);
            // The flash list may be shorter than the weapon count; weapons past its end get no
            // flash.
            if (i < c.flash.size() && c.flash[i] > 0) {
                const double f = c.flash[i];
                const int e = int(4 * f + 2) + (chain ? 2 : 0);
                out.rect(Rect2(p.x - e, p.y, 2 * e + 1, 1), alpha(L.f, std::min(1.4 * f, 1.0)));
                out.rect(Rect2(p.x, p.y - e, 1, 2 * e + 1), alpha(L.f, std::min(1.4 * f, 1.0)));
                out.rect(Rect2(p.x - 1, p.y - 1, 3, 3), alpha(WHITE, std::min(1.6 * f, 1.0)));
            }
        }
    }
};

TEST_F(ArsenalWeapons, EachLookDrawsItsPiecesInOrder) {
    // Per kind a call that shows its pieces: afterimages, chain links, the trail table, sparks and flashes.
    for (int64_t kind = 0; kind < 6; kind++) {
        for (int64_t half : {-1, 0, 1}) {
            // Levels 1 and 6 lie on either side of the step above level 3 that adds an afterimage.
            for (int64_t lvl : {1, 6}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " half " << half << " lvl " << lvl);
                OrbitCall c;
                c.kind = kind;
                c.half = half;
                c.lvl = lvl;
                c.n = 3;
                c.sgn = kind % 2 ? -1 : 1;
                // Covers three states at once: weapon 0 flashes, weapon 1 has a zero, and weapon 2
                // has no entry.
                c.flash = PackedFloat32Array({0.5f, 0.0f});
                clear_logs();
                draw(c);
                expect(c);
                EXPECT_TRUE(same_log(log(), expected()));
                // Guards against a match between two empty logs.
                EXPECT_FALSE(log().empty());
            }
        }
    }
}

TEST_F(ArsenalWeapons, CallsThatDrawNothing) {
    OrbitCall unknown_kind, no_weapons, bad_half, negative_kind;
    unknown_kind.kind = 6;
    no_weapons.n = 0;
    bad_half.half = 2;
    negative_kind.kind = -1;
    // Cut to 32 bits this would become 1, a valid kind, and something would be drawn.
    const int64_t wrapped = (int64_t(1) << 32) + 1; // not kind 1
    OrbitCall wide_kind;
    wide_kind.kind = wrapped;
    // expect() must not be used here, since kinds 6 and -1 would index LOOKS out of bounds.
    for (const OrbitCall &c : {unknown_kind, no_weapons, bad_half, negative_kind, wide_kind}) {
        draw(c);
        EXPECT_TRUE(log().empty());
    }
}

TEST_F(ArsenalWeapons, AfterimagesFadeInTowardsTheHeadWithoutSquares) {
    OrbitCall c;
    c.kind = 1;
    c.lvl = 4;
    c.n = 1;
    draw(c);
    // Weapon blits are textured regions, which rects_of skips, so any rectangle here would be a
    // trail square or a flash.
    EXPECT_TRUE(rects_of(log()).empty());
    const std::vector<Seen> w = seen_named("weapon");
    // Level 4 gives three afterimages, farthest first, and the head comes last.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_FLOAT_EQ(w[0].col.a, 0.3f);
    EXPECT_FLOAT_EQ(w[1].col.a, 0.45f);
    EXPECT_FLOAT_EQ(w[2].col.a, 0.6f);
    EXPECT_EQ(w[3].col, WHITE);
    EXPECT_NEAR(w[3].rotation, 0.0, 1e-6) << "the head stands upright";
    EXPECT_FLOAT_EQ(w[0].col.b, 0.93f);
}

TEST_F(ArsenalWeapons, AHotLookAtLevelOneHas27SquaresAndSparksOnEvenSteps) {
    OrbitCall c;
    c.kind = 2;
    c.n = 1;
    draw(c);
    std::vector<Color> cols;
    const std::vector<Rect2> rects = rects_of(log(), &cols);
    // One square per step, plus a spark for each even j from 0 to 26.
    ASSERT_EQ(rects.size(), 27u + 14u);
    // Square, spark, square, square, spark, ...: the first square is the biggest and brightest.
    EXPECT_EQ(rects[0].size, Vector2(4, 4));
    EXPECT_EQ(cols[0], Color(1.0f, 0.95f, 0.69f, 1.0f));
    EXPECT_EQ(rects[1].size, Vector2(1, 1));
    EXPECT_FLOAT_EQ(cols[1].a, 0.8f);
    EXPECT_EQ(rects[2].size, Vector2(4, 4));
    // This is the square of j = 2; j = 1 has no spark, so two squares come in a row.
    EXPECT_EQ(rects[3].size, Vector2(4, 4));
    EXPECT_EQ(rects[4].size, Vector2(1, 1));
    EXPECT_EQ(rects.back().size, Vector2(1, 1)) << "j = 26 is even";
    EXPECT_EQ(rects[rects.size() - 2].size, Vector2(1, 1)) << "the last square";
    const std::vector<Seen> head = seen_named("weapon");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].col, Color(1.0f, 0.75f, 0.5f, 1.0f));
}

TEST_F(ArsenalWeapons, AFlashIsACrossAndAWhiteCore) {
    OrbitCall c;
    c.kind = 0;
    c.n = 1;
    c.angle = 0;
    c.flash = PackedFloat32Array({0.5f});
    draw(c);
    std::vector<Color> cols;
    const std::vector<Rect2> rects = rects_of(log(), &cols);
    ASSERT_GE(rects.size(), 3u);
    // With a single weapon the flash is drawn last, so its three rectangles end the log.
    const size_t k = rects.size() - 3;
    // At angle 0 the head is one radius to the right of the hero: 60 + 24 = 84.
    const Vector2 head(84, 50);
    EXPECT_EQ(rects[k], Rect2(head.x - 4, head.y, 9, 1));
    EXPECT_EQ(rects[k + 1], Rect2(head.x, head.y - 4, 1, 9));
    EXPECT_EQ(cols[k], Color(1.0f, 0.97f, 0.85f, 0.7f));
    EXPECT_EQ(rects[k + 2], Rect2(head.x - 1, head.y - 1, 3, 3));
    EXPECT_EQ(cols[k + 2], Color(1, 1, 1, 0.8f));
}

TEST_F(ArsenalWeapons, APieceLevelWithTheHeroIsInFront) {
    OrbitCall c;
    c.kind = 1; // afterimages behind, the head level with hc
    c.n = 1;
    c.angle = 0;
    c.sgn = -1; // afterimages at positive angles: below the hero
    c.half = 1;
    draw(c);
    // The head's sine is exactly 0 and counts as front, along with the two afterimages at 0.33 and
    // 0.66 radians.
    EXPECT_EQ(seen_named("weapon").size(), 3u);
    clear_logs();
    c.half = 0;
    draw(c);
    EXPECT_TRUE(seen_named("weapon").empty());
}

TEST_F(ArsenalWeapons, OrbitPairsTrailStepsIntoSmears) {
    struct Case {
        int lists;
        size_t smears;
    };
    // Lists of 3, 2 (shorter), 3, 3 and 3 points; every second point of the first list stands still.
    const auto trail_of = [](int p_lists) {
        Array trail;
        for (int l = 0; l < p_lists; l++) {
            PackedVector2Array pts;
            // List 1 is the shorter one, so its pairings with lists 0 and 2 give two smears each,
            // not three.
            const int count = l == 1 ? 2 : 3;
            for (int k = 0; k < count; k++)
                pts.push_back(Vector2(20 + 10 * k + 3 * (l - (k == 1 ? 0.1f * l : 0)), 30));
            trail.push_back(pts);
        }
        return trail;
    };
    Array pts;
    pts.push_back(Vector2(50, 40));
    pts.push_back(Vector2(70, 40));
    const Case cases[] = {{0, 0}, {1, 0}, {2, 2}, {5, 2 + 2 + 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lists);
        clear_logs();
        const Array trail = trail_of(c.lists);
        kit::call(ad, "orbit", item, 1, pts, 0.2, 1.5, false, true, false, trail, tex, SRC);
        // Expected: steps l < min(h - 1, 3), pairs up to the shorter list, then white blades.
        const int64_t steps = std::min(c.lists - 1, 3);
        for (int64_t l = 0; l < steps; l++) {
            const PackedVector2Array A = trail[l], B = trail[l + 1];
            for (int64_t k = 0; k < std::min(A.size(), B.size()); k++) {
                // Pairs less than 0.5 px apart leave no smear; those here are 2.7 or 3 px apart,
                // so each draws one.
                if (A[k].distance_to(B[k]) < 0.5f) continue;
                fx_native->smear_rid(expect_ci, (A[k] + B[k]) / 2, (A[k] - B[k]).angle(), 13 * 1.5,
                                     Color(1.0f, 0.6f, 0.25f, float(0.75 - 0.2 * l)), l / 3.0, AUTO_HOT, 1);
            }
        }
        // Burn is on, yet the blades are white, as pass 1 keeps the fire colour for the smears.
        // Blades are spread evenly over the turn, so the second of two is half a turn on.
        expect_weapon(WHITE, pts[0], 0.2 + PI / 4, 1.5);
        expect_weapon(WHITE, pts[1], PI + 0.2 + PI / 4, 1.5);
        EXPECT_TRUE(same_log(log(), expected()));
        // Both sprite names are summed because the painter picks one by length.
        EXPECT_EQ(seen_named("smear_s").size() + seen_named("smear").size(), c.smears);
    }
}

TEST_F(ArsenalWeapons, OrbitBladeColourAndTurnFollowPassBurnAndSkull) {
    struct Case {
        int64_t pass;
        bool skull, burn;
        Color blade;
        Color trail; // of the first smear in pass 1
        double size; // of that smear, before the blade's scale
    };
    const Color burnt(1.0f, 0.75f, 0.5f, 1.0f);
    // Burn tints the blade in pass 0 and the smear in pass 1. Skulls have a shorter, bluish smear,
    // and pass 2 draws white blades without a trail even though one is supplied.
    const Case cases[] = {
        {0, false, true, burnt, Color(), 0},
        {0, true, false, WHITE, Color(), 0},
        {1, false, true, WHITE, Color(1.0f, 0.6f, 0.25f, 0.75f), 13},
        {1, true, false, WHITE, Color(0.7f, 0.85f, 1.0f, 0.75f), 10},
        {1, false, false, WHITE, Color(0.92f, 0.9f, 0.86f, 0.75f), 13},
        {2, false, true, WHITE, Color(), 0},
    };
    Array pts;
    for (int i = 0; i < 4; i++) pts.push_back(Vector2(30 + 20 * i, 40));
    Array trail;
    trail.push_back(PackedVector2Array({Vector2(10, 10)}));
    trail.push_back(PackedVector2Array({Vector2(20, 10)}));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pass " << c.pass << " skull " << c.skull << " burn " << c.burn);
        clear_logs();
        kit::call(ad, "orbit", item, c.pass, pts, 0.5, 2.0, c.skull, c.burn, true, trail, tex, SRC);
        const std::vector<Seen> blades = seen_named("weapon");
        ASSERT_EQ(blades.size(), 4u);
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(blades[i].col, c.blade);
            EXPECT_EQ(blades[i].centre, Vector2(30 + 20 * i, 40));
            EXPECT_NEAR(blades[i].scale.x, 2.0, 1e-5);
            // The remainder folds the turn into -PI..PI, the range a rotation read from a
            // transform has: for i = 3 the sum 5.998 becomes -0.285. Skulls are never turned.
            const double turn = c.skull ? 0.0 : std::remainder(TAU * i / 4 + 0.5 + PI / 4, TAU);
            EXPECT_NEAR(blades[i].rotation, turn, 1e-5);
        }
        const std::vector<Seen> smears = seen_named("smear");
        EXPECT_EQ(smears.size(), c.pass == 1 ? 1u : 0u);
        if (c.pass == 1) {
            EXPECT_EQ(smears[0].col, c.trail);
            EXPECT_EQ(smears[0].centre, Vector2(15, 10));
            // A - B points left, and a half turn may be read back as PI or -PI, hence the absolute
            // value.
            EXPECT_NEAR(std::abs(smears[0].rotation), PI, 1e-5) << "the angle of A - B";
            EXPECT_EQ(smears[0].frame, 0);
            // The smear sprite is 34 px wide, so a length of 13 at blade scale 2 stretches it by
            // 26 / 34.
            EXPECT_NEAR(smears[0].scale.x, c.size * 2 / 34, 1e-5);
        }
    }
}

TEST_F(ArsenalWeapons, FlailLinksThenHeadAndAGlowOnlyWhenEvolved) {
    Array pts;
    pts.push_back(Vector2(80, 50));
    pts.push_back(Vector2(10, 50));
    const Vector2 hc(38, 22);
    for (bool evo : {false, true}) {
        SCOPED_TRACE(evo);
        clear_logs();
        kit::call(ad, "flail", item, 0, pts, hc, 0.25, evo, tex, SRC, 1.5);
        for (int i = 0; i < 2; i++) {
            const Vector2 p = pts[i];
            // Six links at sevenths of the way keep clear of both hero and head. The frame
            // alternates with j, so the first link has frame 1.
            for (int j = 1; j <= 6; j++) {
                fx_native->blit_rot(expect_ci, native->link(), j % 2, hc + (p - hc) * float(j) / 7.0f,
                                    Color(0.62f, 0.62f, 0.7f, 1.0f), AUTO_HOT, 0, Vector2(1, 1));
            }
            // The head turns at four times the angle: 4 * 0.25 = 1.0. It follows its own chain, so
            // the second flail's chain may cover the first head.
            expect_weapon(evo ? Color(1.0f, 0.82f, 0.5f, 1.0f) : WHITE, p, 1.0, 1);
        }
        EXPECT_TRUE(same_log(log(), expected()));
        const std::vector<Seen> links = seen_named("link");
        ASSERT_EQ(links.size(), 12u);
        EXPECT_EQ(links[0].frame, 1);
        EXPECT_EQ(links[1].frame, 0);

        clear_logs();
        // Pass 1 leaves chain and head alone and adds a glow per head, so a flail that has not
        // evolved draws nothing in it.
        kit::call(ad, "flail", item, 1, pts, hc, 0.25, evo, tex, SRC, 1.5);
        if (evo) {
            for (int i = 0; i < 2; i++)
                fx_native->glow_rid(expect_ci, pts[i], 5, 5, Color(1.0f, 0.6f, 0.25f, 0.7f), 1.5);
        }
        EXPECT_TRUE(same_log(log(), expected()));
        EXPECT_EQ(log().empty(), !evo);
    }
}

TEST_F(ArsenalWeapons, MirrorShardsInPassZeroGlintsInPassOneNothingElse) {
    const Vector2 hc(60, 40);
    for (bool evo : {false, true}) {
        clear_logs();
        kit::call(ad, "mirror", item, 0, hc, 20.0, 0.4, evo, tex, SRC);
        for (int i = 0; i < 6; i++) {
            // The shards circle at twice the given angle, hence 0.8 for 0.4.
            const double a = TAU * i / 6 + 0.8;
            expect_weapon(evo ? Color(1.0f, 0.86f, 0.55f, 1.0f) : WHITE,
                          hc + Vector2(float(std::cos(a)), float(0.9 * std::sin(a))) * 20.0f, 0, 0.6);
        }
        EXPECT_TRUE(same_log(log(), expected()));
    }
    clear_logs();
    kit::call(ad, "mirror", item, 1, hc, 20.0, 0.4, false, tex, SRC);
    for (int i = 0; i < 6; i++) {
        // Each glint runs 0.5 radians ahead of its shard and is turned along the circle.
        const double a = TAU * i / 6 + 0.8 + 0.5;
        fx_native->smear_rid(expect_ci, hc + Vector2(float(std::cos(a)), float(0.9 * std::sin(a))) * 20.0f,
                             a + PI / 2, 9, Color(0.75f, 0.9f, 1.0f, 0.7f), std::fmod(1.6 + 0.3 * i, 1.0),
                             AUTO_HOT, 1);
    }
    EXPECT_TRUE(same_log(log(), expected()));
    const std::vector<Seen> glints = seen_named("smear_s");
    ASSERT_EQ(glints.size(), 6u);
    EXPECT_EQ(glints[0].frame, 2) << "k = 0.6";
    EXPECT_EQ(glints[2].frame, 0) << "k = 0.2";
    clear_logs();
    // Evolved is set, to show that an unknown pass stays empty in that state too.
    kit::call(ad, "mirror", item, 2, hc, 20.0, 0.4, true, tex, SRC);
    EXPECT_TRUE(log().empty());
}

} // namespace
