// draw: the colour by age, the whole-particle dither, the shapes and the disc, spark streaks, and that the
// batched quads and the same quads replayed one by one paint the same pixels.

#include "particle_test_kit.hpp"

#include "draw/quad_batch.hpp"

#include "../draw/draw_base_kit.hpp"

#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/raster.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace godot;
using namespace ptest;

namespace {

const Color C0(1, 0.5f, 0.25f, 1);
const Color C1(0.2f, 0.1f, 0.4f, 0.6f);

// Color's == is exact, so the expected value is computed as a step from C0 and not written as a
// constant. Even blend(1) may differ from C1 in the last bit.
Color blend(float p_k) {
    return Color(C0.r + (C1.r - C0.r) * p_k, C0.g + (C1.g - C0.g) * p_k, C0.b + (C1.b - C0.b) * p_k,
                 C0.a + (C1.a - C0.a) * p_k);
}

class ParticleDrawTest : public ParticleTest {
protected:
    // One particle at a pixel whose bayer4 entry is 0, so that any visibility of 1/32 or more draws it.
    SpawnArgs at_age(float p_life, float p_max_life) {
        SpawnArgs a;
        a.pos = Vector2(12, 8);
        // Life counts down, so the age fraction is t = 1 - life / max_life: 0.2 of 1 is t 0.8, and
        // a life above max_life gives a negative t, a particle that has not begun to age.
        a.life = p_life;
        a.max_life = p_max_life;
        a.c0 = C0;
        a.c1 = C1;
        return a;
    }
    std::vector<Quad> draw_one(const SpawnArgs &p_args, float p_clock = 0) {
        // The pool is emptied first so that the quads returned belong to this one particle. Only
        // the plain layer is read, so arguments with the ADD flag would yield nothing here.
        call("clear");
        spawn(p_args);
        return drawn(false, p_clock);
    }
};

TEST_F(ParticleDrawTest, ColourComesFromTheRampOrStepsFromC0ToC1) {
    const PackedColorArray ramp({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 1, 1)});
    struct Case {
        const char *name;
        float life, max_life;
        bool with_ramp;
        Color want;
    };
    // The blend moves in four steps, not smoothly. The cases fit k = int(t * 4) / 3: t 0.3 gives 1
    // / 3 and t 0.6 gives 2 / 3. At life 1.5 of 1, t is -0.5, which unclamped would index before
    // the ramp or push the blend beyond c0.
    const Case cases[] = {
        {"ramp at t 0.5", 0.5f, 1, true, ramp[2]},
        {"ramp at t 0.99", 0.01f, 1, true, ramp[3]},
        {"ramp before aging", 1.5f, 1, true, ramp[0]},
        {"blend at t 0.2", 0.8f, 1, false, C0},
        {"blend at t 0.3", 0.7f, 1, false, blend(1.0f / 3)},
        {"blend at t 0.6", 0.4f, 1, false, blend(2.0f / 3)},
        {"blend at t 0.8", 0.2f, 1, false, blend(1)},
        // Before aging starts the colour stays c0 instead of stepping away from c1.
        {"blend before aging", 1.5f, 1, false, C0},
    };
    for (const Case &c : cases) {
        SpawnArgs a = at_age(c.life, c.max_life);
        if (c.with_ramp) a.ramp = ramp;
        const std::vector<Quad> quads = draw_one(a);
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_EQ(quads[0].col, c.want) << c.name;
    }
    // Without a positive reference life the age fraction is unbounded; the ramp entry stays in range.
    SpawnArgs a = at_age(1, 0);
    a.ramp = ramp;
    a.shape = 3;
    for (const Quad &q : draw_one(a)) EXPECT_EQ(q.col, ramp[0]);
}

TEST_F(ParticleDrawTest, FadingParticlesDrawWholeOnTheirDitherPhases) {
    struct Case {
        const char *name;
        float life, max_life;
        bool resting;
        size_t phases; // of the 16 pixel phases
    };
    // A phase with bayer4 entry b draws when (b + 0.5) / 16 is within the visibility. The counts
    // fit a life fade of 4 * life / max_life, at most 1: 0.1 of 1 gives 0.4, which admits entries
    // 0 to 5, so 6 phases. A resting particle takes the smaller of that and its rest fade; the
    // update by 0.1 turns the 0.3 given here into the 0.2 s named.
    const Case cases[] = {
        {"in full", 1, 1, false, 16},
        {"life 0.1 of 1", 0.1f, 1, false, 6},
        {"resting, 0.2 s of 0.5 left", 0.3f, 0.5f, true, 10}, // rest fade 0.6 below the life fade
        {"resting, 0.2 s of 4 left", 0.3f, 4, true, 3},       // min(0.2, 0.6)
        {"no life left", 0, 1, false, 0},
    };
    for (const Case &c : cases) {
        call("clear");
        for (int y = 0; y < 4; y++) {
            for (int x = 0; x < 4; x++) {
                SpawnArgs a;
                a.life = c.life;
                a.max_life = c.max_life;
                // Each row gets its own floor, 0.05 below its start, which a fall of 1 * 0.1
                // crosses. With one common floor the particles would all come to rest on the same
                // pixel row and cover 4 phases instead of 16.
                a.pos = Vector2(float(20 + x), float(c.resting ? 99.95f + float(y) : 20 + y));
                a.vel = Vector2(0, 1);
                a.floor_y = float(100 + y);
                spawn(a);
            }
        }
        if (c.resting) update(0.1f);
        if (c.resting) {
            // The rest fade applies only to resting particles, so a particle still falling would
            // make the count below meaningless.
            for (const oskel::Particle &p : parts()) ASSERT_TRUE(p.resting) << c.name;
        }
        const std::vector<Quad> quads = drawn();
        EXPECT_EQ(quads.size(), c.phases) << c.name;
        // The drawn ones are the phases with the lowest bayer4 entries.
        for (const Quad &q : quads) {
            // A dot of size 1 is drawn from half a pixel before its position, so adding 0.5 gives
            // back the particle's own pixel, whose phase decided the draw.
            const int ix = int(q.rect.position.x + 0.5f), iy = int(q.rect.position.y + 0.5f);
            EXPECT_LT(oskel::bayer4[(iy & 3) * 4 + (ix & 3)], int32_t(c.phases)) << c.name;
        }
    }
}

TEST_F(ParticleDrawTest, ShapesDrawTheirPixels) {
    const Color glint(1, 1, 1, 0.8f * C0.a);
    struct Case {
        const char *name;
        int32_t shape;
        float size, clock, phase;
        std::vector<Quad> want;
    };
    // Dots are centred by subtracting half their size, hence 11.5 for size 1 and 11 for size 2,
    // while the other shapes sit on whole pixels. A cross of size s has bars 2 * s + 1 long, and a
    // flicker climbs s + 1 pixels, leaning to a side that varies with clock and phase.
    const Case cases[] = {
        {"sparkle",
         1,
         1,
         0,
         0,
         {{Rect2(11, 8, 1, 1), C0},
          {Rect2(13, 8, 1, 1), C0},
          {Rect2(12, 7, 1, 1), C0},
          {Rect2(12, 9, 1, 1), C0}}},
        {"sparkle with its glint",
         1,
         2,
         0,
         0,
         {{Rect2(11, 8, 1, 1), C0},
          {Rect2(13, 8, 1, 1), C0},
          {Rect2(12, 7, 1, 1), C0},
          {Rect2(12, 9, 1, 1), C0},
          {Rect2(11, 7, 1, 1), glint}}},
        {"cross", 2, 2, 0, 0, {{Rect2(10, 8, 5, 1), C0}, {Rect2(12, 6, 1, 5), C0}}},
        {"small cross", 2, 1, 0, 0, {{Rect2(11, 8, 3, 1), C0}, {Rect2(12, 7, 1, 3), C0}}},
        {"flicker to the right",
         3,
         2,
         0,
         0.5f,
         {{Rect2(12, 8, 1, 1), C0}, {Rect2(13, 7, 1, 1), C0}, {Rect2(14, 6, 1, 1), C0}}},
        {"flicker to the left", 3, 1, 0.2f, -2, {{Rect2(12, 8, 1, 1), C0}, {Rect2(11, 7, 1, 1), C0}}},
        {"unknown shape as a dot", 9, 1, 0, 0, {{Rect2(11.5f, 7.5f, 1, 1), C0}}},
        {"dot of size 2", 0, 2, 0, 0, {{Rect2(11, 7, 2, 2), C0}}},
    };
    for (const Case &c : cases) {
        SpawnArgs a = at_age(1, 1);
        a.shape = c.shape;
        a.size = c.size;
        a.phase = c.phase;
        // The vectors are compared in order, so the sequence in which a shape emits its quads is
        // checked too.
        EXPECT_EQ(draw_one(a, c.clock), c.want) << c.name;
    }
}

TEST_F(ParticleDrawTest, SizeShrinksToHalfOverTheLife) {
    struct Case {
        float size, life;
        Rect2 want;
    };
    // At t 0.99 (still visible on this pixel) a size halves and rounds: 3 gives 2, 2 and 1 give 1.
    for (const Case &c : {Case{3, 0.01f, Rect2(11, 7, 2, 2)}, Case{2, 0.01f, Rect2(11.5f, 7.5f, 1, 1)},
                          Case{1, 0.01f, Rect2(11.5f, 7.5f, 1, 1)}, Case{2, 1, Rect2(11, 7, 2, 2)},
                          Case{-4, 1, Rect2(11.5f, 7.5f, 1, 1)}}) {
        // The factor is 1 - t / 2, so at t 0.99 size 3 becomes 1.515 and rounds to 2, while size 2
        // becomes 1.01 and rounds to 1. The result never drops below 1, which is how -4 still
        // draws a dot.
        SpawnArgs a = at_age(c.life, 1);
        a.size = c.size;
        const std::vector<Quad> quads = draw_one(a);
        ASSERT_EQ(quads.size(), 1u) << c.size;
        EXPECT_EQ(quads[0].rect, c.want) << c.size << " at life " << c.life;
    }
}

TEST_F(ParticleDrawTest, LargeDotsAreShadedDiscs) {
    SpawnArgs a = at_age(1, 1);
    a.pos = Vector2(20, 20);
    a.size = 8;
    const Color light(C0.r + (1 - C0.r) * 0.5f, C0.g + (1 - C0.g) * 0.5f, C0.b + (1 - C0.b) * 0.5f, C0.a);
    const Color shade(0.7f * C0.r, 0.7f * C0.g, 0.7f * C0.b, C0.a);
    // Eight rows, 4, 6, 8, 8, 8, 8, 6 and 4 pixels wide. The first two are split to light their
    // leftmost pixel, which makes 10 quads, and the last row is shaded whole.
    const std::vector<Quad> want = {
        {Rect2(18, 16, 1, 1), light}, {Rect2(19, 16, 3, 1), C0}, {Rect2(17, 17, 1, 1), light},
        {Rect2(18, 17, 5, 1), C0},    {Rect2(16, 18, 8, 1), C0}, {Rect2(16, 19, 8, 1), C0},
        {Rect2(16, 20, 8, 1), C0},    {Rect2(16, 21, 8, 1), C0}, {Rect2(17, 22, 6, 1), C0},
        {Rect2(18, 23, 4, 1), shade},
    };
    EXPECT_EQ(draw_one(a), want);
    // Quads per disc size: the second row is lit above size 4; above 8 rows the disc stays at 8.
    const std::pair<float, size_t> counts[] = {{3, 3}, {4, 5}, {5, 7}, {6, 8}, {7, 9}, {8, 10}, {12, 10}};
    for (const auto &[size, quads] : counts) {
        a.size = size;
        EXPECT_EQ(draw_one(a).size(), quads) << size;
    }
    // A size that is not a number, or a life without a positive reference, draws no disc rows out of range.
    a.size = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a NaN can slip through a range check written with < or >;
    // here it must end in no quads.
    EXPECT_TRUE(draw_one(a).empty());
    a.size = 8;
    a.max_life = 0;
    EXPECT_EQ(draw_one(a).size(), 10u);
    a.max_life = -1;
    EXPECT_EQ(draw_one(a).size(), 1u); // t = 2 shrinks it to a dot
}

TEST_F(ParticleDrawTest, SparksAreStreaksMergedIntoRuns) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        Vector2 pos, vel;
        std::vector<Rect2> want;
    };
    // The streak trails behind the head at pos and is listed from the tail. It grows with speed up
    // to a limit: 4 pixels of tail at speed 100, 6 at 500. Neighbours in one row or column merge,
    // so five pixels become Rect2(6, 10, 5, 1), while a true diagonal cannot merge. Values that
    // are not finite have no defined conversion to int, so those cases expect nothing.
    const Case cases[] = {
        {"fast to the right", Vector2(10, 10), Vector2(100, 0), {Rect2(6, 10, 5, 1)}},
        {"diagonal",
         Vector2(10, 10),
         Vector2(30, 40),
         {Rect2(8, 8, 1, 1), Rect2(9, 9, 1, 1), Rect2(10, 10, 1, 1)}},
        {"falling", Vector2(10, 10), Vector2(0, 500), {Rect2(10, 4, 1, 7)}},
        {"shallow, leftwards",
         Vector2(10, 10),
         Vector2(-200, 60),
         {Rect2(14, 8, 2, 1), Rect2(12, 9, 2, 1), Rect2(10, 10, 2, 1)}},
        {"at rest", Vector2(10, 10), Vector2(), {Rect2(10, 10, 1, 1)}},
        {"velocity not a number", Vector2(10, 10), Vector2(nan, 1), {}},
        {"infinite velocity", Vector2(10, 10), Vector2(inf, 0), {}},
        {"infinite position", Vector2(-inf, 10), Vector2(5, 0), {}},
    };
    for (const Case &c : cases) {
        SpawnArgs a = at_age(1, 1);
        a.pos = c.pos;
        a.vel = c.vel;
        a.flags = oskel::ParticleFlag::SPARK;
        a.shape = 2; // sparks ignore their shape and size
        a.size = 8;
        std::vector<Rect2> rects;
        for (const Quad &q : draw_one(a)) {
            rects.push_back(q.rect);
            EXPECT_EQ(q.col, C0) << c.name;
        }
        EXPECT_EQ(rects, c.want) << c.name;
    }
}

TEST_F(ParticleDrawTest, EachLayerDrawsOnlyItsOwnParticles) {
    SpawnArgs a = at_age(1, 1);
    spawn(a);
    a.flags = oskel::ParticleFlag::ADD;
    a.pos = Vector2(30, 30);
    spawn(a);
    spawn(a);
    EXPECT_EQ(drawn(false).size(), 1u);
    EXPECT_EQ(drawn(true).size(), 2u);
}

TEST_F(ParticleDrawTest, DrawFlushesOneBatchPerLayerEvenWhenEmpty) {
    // inst_off is static and outlives a test, so it is set here before a multimesh command is
    // expected.
    oskel::QuadBatch::inst_off = false;
    kit::advance_process_frames();
    const drawtest::CanvasTarget target;
    spawn_n(30);
    // The pool holds only plain particles, so the additive pass must leave the canvas item without
    // a command.
    EXPECT_EQ(int64_t(call("draw", target.rid, true, 0.0f)), 0);
    EXPECT_TRUE(kit::canvas_log(target.rid).empty());
    EXPECT_EQ(int64_t(call("draw", target.rid, false, 0.0f)), 30);
    // Flushed on return: the layer's quads are one multimesh command already.
    EXPECT_EQ(drawtest::count_named(kit::canvas_log(target.rid), "canvas_item_add_multimesh"), 1u);
}

TEST_F(ParticleDrawTest, BatchedAndReplayedQuadsPaintTheSamePixels) {
    oskel::QuadBatch::inst_off = false;
    kit::advance_process_frames();
    // A seed under which a spark outlives the update, so that the additive layer has a quad to compare.
    UtilityFunctions::seed(2);
    call("burst", Vector2(40, 30), 40, 1.0, 6.0, 60.0, 10.0, 1.0, 0.0, C0, C1, 5.0f, 0, 0.0f, 0.0f, 1e9f, 0,
         0.0f, 0.0f, PackedColorArray(), 500, 0);
    // Discs from the first burst and sparkles from this one fill the plain layer; the additive
    // quads come from the sparks alone. The far floor keeps everything moving, and the cap of 500
    // is well above the 70 asked for.
    call("burst", Vector2(40, 30), 20, 0.0, 6.0, 60.0, 0.0, 1.0, 0.0, C1, C0, 1.0f, 0, 0.0f, 0.0f, 1e9f, 1,
         0.0f, 0.0f, PackedColorArray(), 500, 0);
    call("spark", Vector2(40, 30), 10, -1.5, 1.0, Color(1, 1, 0.5f, 1), PackedColorArray(), 1e9f, 500, 0);
    update(0.3f);
    const drawtest::CanvasTarget batched, replayed;
    const int64_t plain = call("draw", batched.rid, false, 0.0f);
    const int64_t added = call("draw", batched.rid, true, 0.0f);
    EXPECT_GT(plain, 40);
    EXPECT_GT(added, 0);
    EXPECT_EQ(drawtest::count_named(kit::canvas_log(batched.rid), "canvas_item_add_multimesh"), 2u);

    const Variant rec = kit::make("DrawRec");
    // Between begin and end, draw with an empty RID goes to the recorder instead of a canvas item.
    // Since draw is const, the pool is the same as in the batched pass, and the layers keep their
    // order, plain before additive.
    kit::call(rec, "begin", 0);
    EXPECT_EQ(int64_t(call("draw", RID(), false, 0.0f)), plain);
    EXPECT_EQ(int64_t(call("draw", RID(), true, 0.0f)), added);
    kit::call(rec, "end");
    kit::call(rec, "emit", 0, replayed.node, 1.0);

    const kit::Image a = kit::rasterize(batched.rid, 80, 60), b = kit::rasterize(replayed.rid, 80, 60);
    // Two blank images would be equal as well, so the picture must first be shown to hold
    // something.
    EXPECT_GT(kit::covered_pixels(a), 40);
    EXPECT_TRUE(a == b);
}

} // namespace
