// The mote painter: a reference turns each mote into its expected quads (colour steps, shape, shaded disc,
// dither fade), compared with the rects recorded into an active DrawRec; trails come first through
// px_line; unbatched quads come one by one; batched and replayed output paint the same pixels.

#include "fx_items_test_kit.hpp"

#include "draw/quad_batch.hpp"
#include "effects/pixel_disc.hpp"

#include "../effects/particle_test_kit.hpp"

#include "kit/clock.hpp"
#include "kit/raster.hpp"

#include <cmath>
#include <vector>

using namespace godot;
using namespace fxitest;

namespace {

// Paints motes through the store's draw_top and compares the result with quads or lines worked out
// in the test. The reference reads the motes straight from the store, so it sees the same
// positions and remaining lives as the painter, and the order of its quads must match the order of
// the motes. Size, shape and fade are checked on a recording, the order of trails and dots on the
// canvas log, and the agreement of the drawing routes on rasterized images. QuadBatch::inst_off is
// shared by the whole program, so the tests that depend on it set it first.
const Color C0(1, 0.6f, 0.2f, 1);
const Color C1(0.2f, 0.3f, 0.9f, 0.5f);

using ptest::Quad;

// The quads a mote is expected to draw, worked out apart from the painter.
std::vector<Quad> expected_quads(const oskel::Mote &p_m) {
    // Spent share of the life, 0 when fresh and 1 at death; p_life must not be 0.
    const double u = 1 - p_m.life_left / p_m.life;
    // The colour moves in thirds instead of gliding: u = 0.5 gives floor(1.5) / 3 = 1/3, and the
    // full c1 would need u = 1.
    const float s = float(std::floor(3 * u) / 3);
    const Color c(p_m.c0.r + (p_m.c1.r - p_m.c0.r) * s, p_m.c0.g + (p_m.c1.g - p_m.c0.g) * s,
                  p_m.c0.b + (p_m.c1.b - p_m.c0.b) * s, p_m.c0.a + (p_m.c1.a - p_m.c0.a) * s);
    const float x = std::round(p_m.pos.x), y = std::round(p_m.pos.y);
    // A mote shrinks to 60 percent of its first size over its life. Size 10 starts at round(12) =
    // 12 and size 2 at round(2.4) = 2.
    const int sz = int(std::round(1.2 * p_m.size * (1 - 0.4 * u)));
    if (u > 0.7) {
        static const int B[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        // The rounded position picks one cell of the 4 by 4 table, and the mote is dropped whole,
        // not pixel by pixel. At u = 0.85 the right side is 0.5, so cells 0 to 7 stay (7.5 / 16 =
        // 0.47) and 8 to 15 go (8.5 / 16 = 0.53). Just past u = 0.7 it is near 1, above the
        // highest threshold of 15.5 / 16, so nothing vanishes at once.
        if ((B[(int(y) & 3) * 4 + (int(x) & 3)] + 0.5) / 16 > (1 - u) / 0.3) return {};
    }
    // A size that rounds to 0 still draws one pixel.
    if (sz <= 1) return {Quad{Rect2(x - 0.5f, y - 0.5f, 1, 1), c}};
    if (sz == 2) return {Quad{Rect2(x - 1, y - 1, 2, 2), c}};
    // Row widths for discs 3 to 8 pixels high, indexed by n - 3; sizes 1 and 2 must have returned
    // before this.
    static const int W[6][8] = {{1, 3, 1},          {2, 4, 4, 2},          {3, 5, 5, 5, 3},
                                {4, 6, 6, 6, 6, 4}, {3, 5, 7, 7, 7, 5, 3}, {4, 6, 8, 8, 8, 8, 6, 4}};
    // Larger motes keep the 8 row disc, so the index into W stays in range.
    const int n = std::min(sz, 8);
    const Color hot(c.r + (1 - c.r) * 0.5f, c.g + (1 - c.g) * 0.5f, c.b + (1 - c.b) * 0.5f, c.a);
    const Color rim(0.7f * c.r, 0.7f * c.g, 0.7f * c.b, c.a);
    std::vector<Quad> out;
    for (int j = 0; j < n; j++) {
        const float w = float(W[n - 3][j]);
        // Centres the row in the n wide box. For x = 20, n = 8 and w = 4 this gives 20 - 4 + 2 =
        // 18.
        const float rx = x - float(n / 2) + std::floor((float(n) - w) / 2), ry = y - float(n / 2) + float(j);
        if (j == n - 1) {
            out.push_back({Rect2(rx, ry, w, 1), rim});
        } else if (j == 0 || (j == 1 && sz > 4)) {
            out.push_back({Rect2(rx, ry, 1, 1), hot});
            // The top row of the 3 pixel disc is one pixel wide, so the lit pixel fills it and no
            // empty quad may follow.
            if (w > 1) out.push_back({Rect2(rx + 1, ry, w - 1, 1), c});
        } else {
            out.push_back({Rect2(rx, ry, w, 1), c});
        }
    }
    return out;
}

class FxItemsMotesTest : public FxItemsTest {
public:
    // Drag and gravity stay 0, so a step moves a mote by its velocity times dt. The cap of 1000 is
    // far above the counts used here, so no mote is pushed out.
    void add_mote(const Vector2 &p_at, double p_size, double p_life, const Vector2 &p_vel = Vector2(),
                  double p_stretch = 0) {
        call("add_mote", p_at, p_vel, p_life, p_size, C0, C1, 0.0, 0.0, p_stretch, 1000);
    }
    // Draws while a DrawRec is open on slot 0 and reads the quads back from that slot, which shows
    // them singly even where the canvas would get one batch.
    std::vector<Quad> recorded() {
        const Variant rec = kit::make("DrawRec");
        kit::call(rec, "begin", 0);
        call("draw_top", item, 0.0, 127);
        kit::call(rec, "end");
        const oskel::DrawRec *native_rec = Object::cast_to<oskel::DrawRec>(static_cast<Object *>(rec));
        return ptest::quads_of(*native_rec->slot(0));
    }
};

TEST_F(FxItemsMotesTest, EachMoteDrawsTheQuadsOfItsSizeAgeAndDitherPhase) {
    // Sizes 1 to 10 over a spread of ages, at positions that cover every dither phase of the fade.
    for (int i = 0; i < 64; i++) {
        add_mote(Vector2(float(4 + (i % 8) * 11) + 0.5f * float(i % 3), float(4 + (i / 8) * 11) - 0.25f),
                 1 + i % 10, 1.0);
    }
    // Ages from 0 to 0.98: each step of 1/64 ages every mote alike, so spread them by stepping in between.
    for (int i = 0; i < 63; i++) {
        // Life is 1, so the age equals u. Writing through the const view gives each mote in the
        // loop its own age, up to 0.98 * 62 / 63 = 0.964 for i = 62, well inside the fade that
        // starts at 0.7.
        oskel::Mote &m = const_cast<oskel::Mote &>(store()->all_motes()[size_t(i)]);
        m.life_left = 1 - 0.98 * double(i) / 63;
    }
    std::vector<Quad> want;
    // Reading the whole array is right only while it has no dead prefix, which holds as 64 adds
    // stay under the cap.
    for (const oskel::Mote &m : store()->all_motes()) {
        const std::vector<Quad> q = expected_quads(m);
        want.insert(want.end(), q.begin(), q.end());
    }
    const std::vector<Quad> got = recorded();
    // Must stop the test on a mismatch, since the loop below indexes both lists by one counter.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        // Rects lie on whole or half pixels and must match exactly; colours get the small
        // tolerance of near().
        EXPECT_EQ(got[i].rect, want[i].rect) << i;
        EXPECT_TRUE(near(Variant(got[i].col), Variant(want[i].col))) << i;
    }
}

TEST_F(FxItemsMotesTest, SizeTwoIsASquareAndSizeTenAnEightRowDisc) {
    add_mote(Vector2(10, 10), 2, 1.0);
    std::vector<Quad> got = recorded();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rect, Rect2(9, 9, 2, 2));
    // Without this the second recording would begin with the square of the first mote.
    call("clear");
    add_mote(Vector2(20, 20), 10, 1.0);
    got = recorded();
    // 8 rows, the two lit ones in two quads each.
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got.front().rect, Rect2(18, 16, 1, 1));
    EXPECT_EQ(got.back().rect, Rect2(18, 23, 4, 1));
}

TEST_F(FxItemsMotesTest, TrailsArePixelLinesDrawnBeforeTheBatchedDots) {
    oskel::QuadBatch::inst_off = false;
    kit::advance_process_frames();
    // The tail is the position less velocity times stretch: (30.4 - 4, 20 - 2) rounds to (26, 18),
    // and the head rounds to (30, 20).
    add_mote(Vector2(30.4f, 20), 3, 1.0, Vector2(20, 10), 0.2);
    add_mote(Vector2(50, 20), 3, 1.0, Vector2(3, 0), 0.2); // too slow for a trail
    // Moving left puts the tail on the right: 70 + 12 * 0.5 = 76.
    add_mote(Vector2(70, 20), 3, 1.0, Vector2(-12, 0), 0.5);
    call("draw_top", item, 0.0, 127);
    native->px_line(static_cast<Object *>(want_item), Vector2(26, 18), Vector2(30, 20),
                    Color(C0.r, C0.g, C0.b, 0.7f), 1);
    native->px_line(static_cast<Object *>(want_item), Vector2(76, 20), Vector2(70, 20),
                    Color(C0.r, C0.g, C0.b, 0.7f), 1);
    const std::vector<kit::CanvasCmd> &got = log();
    ASSERT_EQ(got.size(), 3u);
    // The two trails must come in the order their motes were added, with nothing between them; the
    // dots of all three motes then share one command.
    EXPECT_EQ(log_difference({got[0], got[1]}, want_log()), "");
    EXPECT_EQ(got[2].name, "canvas_item_add_multimesh");
}

TEST_F(FxItemsMotesTest, UnbatchedQuadsComeOneByOneAndPaintWhatTheBatchPaints) {
    for (int i = 0; i < 12; i++) add_mote(Vector2(float(6 + 9 * i), 12), 1 + i % 8, 1.0, Vector2(10, 4), 0.3);
    // At age 0.4 the colour is in its second step and the fade has not begun, so all twelve motes
    // are still drawn. They have moved by (4, 1.6), which keeps the last one, near x = 109, inside
    // the 120 by 24 image.
    call("step", 0.4);
    oskel::QuadBatch::inst_off = false;
    kit::advance_process_frames();
    call("draw_top", item, 0.0, 127);
    EXPECT_EQ(fxtest::count_named(log(), "canvas_item_add_multimesh"), 1u);
    const kit::Image batched = kit::rasterize(ci, 120, 24);

    // The image above is already taken, so the log can be emptied; otherwise the second paint
    // would land on top of the first.
    clear_log();
    oskel::QuadBatch::inst_off = true;
    call("draw_top", item, 0.0, 127);
    // Switched back at once, as the flag would otherwise carry over into later tests.
    oskel::QuadBatch::inst_off = false;
    EXPECT_EQ(fxtest::count_named(log(), "canvas_item_add_multimesh"), 0u);
    EXPECT_GT(fxtest::count_named(log(), "canvas_item_add_rect"), 12u);
    EXPECT_TRUE(kit::rasterize(ci, 120, 24) == batched);

    // Recorded and replayed into another canvas item.
    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    call("draw_top", item, 0.0, 127);
    kit::call(rec, "end");
    kit::call(rec, "emit", 0, want_item, 1.0);
    // Guards the comparisons against passing on two blank images.
    EXPECT_GT(kit::covered_pixels(batched), 40);
    EXPECT_TRUE(kit::rasterize(want_ci, 120, 24) == batched);
}

} // namespace
