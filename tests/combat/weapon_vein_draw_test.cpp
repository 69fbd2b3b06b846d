// SimWeapons.vein_draw through the canvas log: which bolts and glows a chain draws, that the same seed
// draws the same beam, the flicker and glow-time hashes against references written here, recording, and
// positions that are not finite.

#include "../draw/fx_test_kit.hpp"
#include "sim_shots_test_kit.hpp"

#include "combat/sim_weapons.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/raster.hpp"

#include <godot_cpp/classes/node2d.hpp>

#include <cmath>
#include <limits>

using namespace godot;
using namespace oskel;
using fxtest::Canvas;
using fxtest::same_log;
using shottest::Foe;

namespace {

// A beam colour that is not white, so tests can tell the tinted strokes from the bolt's white core
// by their RGB alone.
const Color VIOLET(0.6f, 0.4f, 1.0f, 1.0f);
constexpr double WD = 2.0;

// The five mixing steps and the flicker, as the beam's rules state them.
uint32_t reference_mix(uint32_t p_x) {
    // Unsigned arithmetic wraps modulo 2^32, which the multiplications rely on. The steps and
    // their order must stay as they are, because the flicker test compares the result exactly.
    p_x ^= p_x >> 15;
    p_x *= 0x2C1B3C6Du;
    p_x ^= p_x >> 12;
    p_x *= 0x297A2D39u;
    p_x ^= p_x >> 15;
    return p_x;
}

// Works the flicker out without VeinBolt, so the two can be checked against each other. The low 16
// bits of the mix map to v in -1 to 1: 0 gives -1 and a flicker of 0.82, 65535 gives 1 and a
// flicker of 1.0. A negative seed wraps on the cast, so -1 becomes 0xFFFFFFFF.
double reference_k0(int32_t p_seed) {
    const uint32_t h = uint32_t(p_seed) * 0x9E3779B1u;
    const double v = double(reference_mix(h ^ 0xF0440FDCu) & 0xFFFFu) / 32767.5 - 1.0;
    return 0.82 + 0.18 * (0.5 * v + 0.5);
}

// Calls vein_draw on a scripted SimWeapons and compares the canvas log with commands issued
// natively through the same painter. Each test gets a new sim, and its state is validated before
// the base fixture is torn down.
class VeinDrawTest : public fxtest::FxFixture {
protected:
    fxtest::Atlas atlas;
    Variant sim;

    void SetUp() override {
        FxFixture::SetUp();
        atlas.add("glow_16", 32, 32, 8, 2).add("pip", 5, 5);
        setup(atlas.meta, {}, {16});
        sim = kit::make("SimWeapons");
    }
    void TearDown() override {
        EXPECT_TRUE(Object::cast_to<SimWeapons>(static_cast<Object *>(sim))->validate());
        FxFixture::TearDown();
    }

    // Entry i of p_par is the chain index of node i's parent. With -1 the segment starts at p_from
    // instead.
    void draw(const Variant &p_ci, Vector2 p_from, const Array &p_chain, const std::vector<int32_t> &p_par,
              int64_t p_seed) {
        kit::call(sim, "vein_draw", p_ci, fx, p_from, p_chain, crowdtest::packed(p_par), p_seed, VIOLET, WD);
    }

    // What the beam must draw: a bolt for each listed segment (node, start, end), then a glow on each
    // listed node, issued natively into p_canvas.
    struct Segment {
        // The node is kept beside the end points because VeinBolt::points takes it along with the
        // seed hash, so the same line drawn for another node gets other jitter.
        int32_t node;
        Vector2 start, end;
    };
    // Bolts come before glows, and both follow the order of their lists, since the logs are
    // compared command by command. Points, flicker and glow times come from VeinBolt itself, so
    // this checks which pieces are drawn and with what arguments; the hashes are checked against
    // the references in another test.
    void expect_drawn(const Canvas &p_canvas, const std::vector<Segment> &p_segments,
                      const std::vector<std::pair<int32_t, Vector2>> &p_glows, int64_t p_seed) {
        const uint32_t hash = VeinBolt::seed_hash(p_seed);
        const double k0 = VeinBolt::flicker(hash);
        PackedVector2Array points;
        for (const Segment &s : p_segments) {
            // A false result here means the expected segment is too short to have a bolt. The
            // assertion leaves only this helper, not the calling test.
            ASSERT_TRUE(VeinBolt::points(s.start, s.end, uint32_t(s.node), hash, points));
            native->bolt(p_canvas.node, points, VIOLET, WD, k0);
        }
        for (const auto &glow : p_glows) {
            // With WD at 2 both glow extents are 8, and the alpha is 0.55 of the bolt's flicker.
            native->glow_rid(p_canvas.ci, glow.second, 4 * WD, 4 * WD, with_alpha(VIOLET, 0.55 * k0),
                             VeinBolt::glow_time(p_seed, glow.first));
        }
    }
};

// Body centres (the node points) of the fixture's enemies: r 8, so 8 px above the feet.
Foe at_body(Vector2 p_centre, bool p_dead = false) {
    // A wanted centre of (60, 100) puts the feet at (60, 108).
    return Foe(p_centre + Vector2(0, 8), 8, 0, p_dead);
}

TEST_F(VeinDrawTest, EachValidSegmentGetsABoltAndEachValidNodeAGlow) {
    const Vector2 from(20, 100), a(60, 100), b(100, 80), c(140, 110), near_from(21, 100);
    struct Case {
        const char *what;
        std::vector<Foe> foes;
        std::vector<int32_t> par;
        std::vector<Segment> segments;
        std::vector<std::pair<int32_t, Vector2>> glows;
    };
    // Segments and glows are listed apart because a node can keep its glow without a bolt. The
    // point near_from lies 1 px from the start, so node 0 loses only its bolt. Parent 7 is outside
    // a chain of three, which costs node 1 its bolt. A dead node loses both its own pieces and the
    // bolt of its child, whose start it would be.
    const std::vector<Case> cases = {
        {"a chain",
         {at_body(a), at_body(b), at_body(c)},
         {-1, 0, 1},
         {{0, from, a}, {1, a, b}, {2, b, c}},
         {{0, a}, {1, b}, {2, c}}},
        {"a tree",
         {at_body(a), at_body(b), at_body(c)},
         {-1, 0, 0},
         {{0, from, a}, {1, a, b}, {2, a, c}},
         {{0, a}, {1, b}, {2, c}}},
        {"a segment under 2 px keeps its glow",
         {at_body(near_from), at_body(b)},
         {-1, 0},
         {{1, near_from, b}},
         {{0, near_from}, {1, b}}},
        {"a parent outside the chain",
         {at_body(a), at_body(b), at_body(c)},
         {-1, 7, 0},
         {{0, from, a}, {2, a, c}},
         {{0, a}, {1, b}, {2, c}}},
        {"a dead node and its child's segment",
         {at_body(a), at_body(b, true), at_body(c)},
         {-1, 0, 1},
         {{0, from, a}},
         {{0, a}, {2, c}}},
        {"a longer par is fine", {at_body(a)}, {-1, 0, 0}, {{0, from, a}}, {{0, a}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Array chain = shottest::crowd(k.foes);
        // The fixture's canvas is shared by the cases, so its log has to be emptied before each
        // one.
        clear_log();
        draw(item, from, chain, k.par, 5);
        Canvas expected;
        expect_drawn(expected, k.segments, k.glows, 5);
        EXPECT_TRUE(same_log(log(), kit::canvas_log(expected.ci)));
        // Counting the glows as well keeps the case from passing when both logs lack them.
        EXPECT_EQ(atlas.of(regions(), "glow_16").size(), k.glows.size());
    }
}

TEST_F(VeinDrawTest, NothingIsDrawnWithoutAPainterATargetAChainOrParentsForIt) {
    const Array chain = shottest::crowd({at_body(Vector2(60, 100)), at_body(Vector2(100, 100))});
    // In turn: a parent list shorter than the chain, an empty chain, an object that is not the
    // painter, and a null target.
    draw(item, Vector2(20, 100), chain, {-1}, 1);
    draw(item, Vector2(20, 100), Array(), {}, 1);
    kit::call(sim, "vein_draw", item, kit::make("RefCounted"), Vector2(20, 100), chain,
              crowdtest::packed(std::vector<int32_t>{-1, 0}), 1, VIOLET, WD);
    draw(Variant(), Vector2(20, 100), chain, {-1, 0}, 1);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(kit::canvas_log(RID()).empty());
}

TEST_F(VeinDrawTest, TheSameSeedDrawsTheSameBeamAndAnotherSeedOtherJitterOnTheSameNodes) {
    const Array chain =
        shottest::crowd({at_body(Vector2(80, 100)), at_body(Vector2(150, 60)), at_body(Vector2(220, 120))});
    const auto drawn = [&](int64_t p_seed) {
        clear_log();
        draw(item, Vector2(20, 100), chain, {-1, 0, 1}, p_seed);
        return log();
    };
    const std::vector<kit::CanvasCmd> first = drawn(1);
    EXPECT_TRUE(same_log(first, drawn(1)));
    EXPECT_FALSE(same_log(first, drawn(2)));

    // The logs could differ through flicker or glow times alone, so the points are compared
    // directly: for each node the ends stay fixed while the points between them change with the
    // seed.
    PackedVector2Array one, two;
    for (uint32_t node = 0; node < 3; ++node) {
        ASSERT_TRUE(VeinBolt::points(Vector2(20, 100), Vector2(80, 100), node, VeinBolt::seed_hash(1), one));
        ASSERT_TRUE(VeinBolt::points(Vector2(20, 100), Vector2(80, 100), node, VeinBolt::seed_hash(2), two));
        ASSERT_EQ(one.size(), two.size());
        EXPECT_EQ(one[0], two[0]);
        EXPECT_EQ(one[one.size() - 1], two[two.size() - 1]);
        EXPECT_NE(one, two) << "node " << node;
    }
}

TEST_F(VeinDrawTest, BoltPointsFollowTheSegmentsLength) {
    struct Case {
        Vector2 end;
        int64_t points; // 0: no bolt
        double amplitude;
    };
    // The amplitudes fit 7% of the length held between 2 and 6: 30 px gives 2.1, 20 px would give
    // 1.4 and is raised to 2, and 100 px would give 7 and is lowered to 6.
    const Case cases[] = {
        {Vector2(100, 0), 9, 6.0},    {Vector2(0, -30), 5, 2.1}, {Vector2(20, 0), 5, 2.0},
        {Vector2(500, 400), 11, 6.0}, {Vector2(1.9f, 0), 0, 0},  {Vector2(0, 0), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(crowdtest::text(c.end));
        PackedVector2Array pts;
        ASSERT_EQ(VeinBolt::points(Vector2(0, 0), c.end, 3, VeinBolt::seed_hash(9), pts), c.points > 0);
        if (c.points == 0) {
            EXPECT_TRUE(pts.is_empty()) << "left untouched";
            continue;
        }
        ASSERT_EQ(pts.size(), c.points);
        EXPECT_EQ(pts[0], Vector2(0, 0));
        EXPECT_EQ(pts[c.points - 1], c.end);
        const Vector2 along = c.end.normalized();
        const int64_t n = c.points - 1;
        for (int64_t j = 1; j < n; ++j) {
            EXPECT_EQ(pts[j], pts[j].round()) << "whole pixels";
            const Vector2 on_line = c.end * float(double(j) / double(n));
            // Off the line by at most the amplitude (times the swell), plus the rounding.
            const Vector2 off = pts[j] - on_line;
            // The cross product with the unit direction is the distance from the line. For the 100
            // px bolt the middle point, j = 4 of 8, may be 6.75 away, and j = 1 about 3.05.
            // Rounding both coordinates moves a point by at most about 0.71, which the 0.75
            // covers.
            const double across = std::fabs(off.x * along.y - off.y * along.x);
            EXPECT_LE(across, c.amplitude * std::sin(M_PI * double(j) / double(n)) + 0.75) << j;
        }
    }
}

TEST_F(VeinDrawTest, FlickerAndGlowTimesFollowTheSeed) {
    for (const int64_t seed : {int64_t(0), int64_t(1), int64_t(-1), int64_t(INT32_MAX), int64_t(INT32_MIN)}) {
        SCOPED_TRACE(seed);
        const double k0 = VeinBolt::flicker(VeinBolt::seed_hash(seed));
        EXPECT_EQ(k0, reference_k0(int32_t(seed)));
        EXPECT_GE(k0, 0.82);
        EXPECT_LE(k0, 1.0);
    }
    // The seed is taken as its low 32 bits.
    EXPECT_EQ(VeinBolt::seed_hash(int64_t(1) << 32 | 7), VeinBolt::seed_hash(7));
    EXPECT_DOUBLE_EQ(VeinBolt::glow_time(6, 0), 0.5);
    EXPECT_DOUBLE_EQ(VeinBolt::glow_time(6, 1), 0.8);
    EXPECT_DOUBLE_EQ(VeinBolt::glow_time(6, 2), 1.1);
    EXPECT_LT(VeinBolt::glow_time(-120, 3), 0.0);

    // The bolt's white core carries the flicker as its alpha.
    const Array chain = shottest::crowd({at_body(Vector2(80, 100))});
    draw(item, Vector2(20, 100), chain, {-1}, 77);
    // Without this flag the test would pass if no white stroke were drawn at all.
    bool core_seen = false;
    for (const kit::CanvasCmd &cmd : log()) {
        if (cmd.name != fxtest::MULTILINE) continue;
        const Color col = PackedColorArray(cmd.args[1])[0];
        if (col.r == 1 && col.g == 1 && col.b == 1) {
            EXPECT_FLOAT_EQ(col.a, float(reference_k0(77)));
            core_seen = true;
        }
    }
    EXPECT_TRUE(core_seen);
}

TEST_F(VeinDrawTest, NegativeSeedsLetTheGlowsFollowTheEffectsClock) {
    const Array chain = shottest::crowd({at_body(Vector2(80, 100)), at_body(Vector2(150, 100))});
    const auto drawn_at = [&](double p_clock) {
        kit::call(fx, "set_clock", p_clock);
        clear_log();
        draw(item, Vector2(20, 100), chain, {-1, 0}, -120);
        return log();
    };
    const std::vector<kit::CanvasCmd> early = drawn_at(0.0);
    const std::vector<kit::CanvasCmd> late = drawn_at(1.0);
    // The loop below indexes both logs with one counter, so their sizes must match first.
    ASSERT_EQ(early.size(), late.size());
    std::vector<kit::CanvasCmd> early_bolts, late_bolts;
    for (size_t i = 0; i < early.size(); ++i) {
        if (early[i].name == fxtest::MULTILINE) early_bolts.push_back(early[i]);
        if (late[i].name == fxtest::MULTILINE) late_bolts.push_back(late[i]);
    }
    EXPECT_TRUE(same_log(early_bolts, late_bolts)) << "the bolts do not follow the clock";
    const auto frames = [&](const std::vector<kit::CanvasCmd> &p_log) {
        std::vector<int> out;
        for (const fxtest::Region &r : atlas.of(fxtest::regions_of(p_log), "glow_16"))
            out.push_back(atlas.which(r.src).frame);
        return out;
    };
    EXPECT_EQ(frames(early).size(), 2u);
    // The seed gives negative glow times, so the frame is picked from the clock and moves on with
    // it.
    EXPECT_NE(frames(early), frames(late));
}

TEST_F(VeinDrawTest, WhileRecordingNothingReachesTheServerAndTheReplayMatches) {
    const Array chain =
        shottest::crowd({at_body(Vector2(80, 100)), at_body(Vector2(150, 60)), at_body(Vector2(160, 130))});
    draw(item, Vector2(20, 100), chain, {-1, 0, 0}, 3);
    ASSERT_FALSE(log().empty());
    const kit::Image direct = kit::rasterize(ci, 256, 192);

    const Variant recorder = kit::make("DrawRec");
    Canvas recorded;
    kit::call(recorder, "begin", 0);
    draw(recorded.item, Vector2(20, 100), chain, {-1, 0, 0}, 3);
    kit::call(recorder, "end");
    EXPECT_TRUE(kit::canvas_log(recorded.ci).empty());

    Canvas replayed;
    kit::call(recorder, "emit", 0, replayed.item, 1.0);
    // Comparing pixels rather than logs leaves the replay free to group its commands differently.
    EXPECT_TRUE(kit::rasterize(replayed.ci, 256, 192) == direct);
}

TEST_F(VeinDrawTest, PositionsThatAreNotFiniteDrawNothingOdd) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Array chain =
        shottest::crowd({at_body(Vector2(80, 100)), at_body(Vector2(nan, 100)), at_body(Vector2(inf, 100)),
                         at_body(Vector2(1e30f, -1e30f)), at_body(Vector2(120, 100))});
    // Node 4 hangs from the NaN node, so it gets a glow but no bolt. With nodes 0 and 3 that makes
    // three glows. Node 3 is finite, yet the square of 1e30 is beyond the range of a float.
    draw(item, Vector2(20, 100), chain, {-1, 0, 0, 0, 1}, INT64_MIN);
    // The far node still gets its bolt, its glow and its points; the NaN and infinite ones nothing.
    EXPECT_EQ(atlas.of(regions(), "glow_16").size(), 3u);
    for (const kit::CanvasCmd &cmd : log()) {
        if (cmd.name != fxtest::MULTILINE) continue;
        const PackedVector2Array pts = cmd.args[0];
        for (int64_t i = 0; i < pts.size(); ++i) ASSERT_TRUE(fxtest::finite(pts[i]));
    }
}

} // namespace
