// QuadBatch through the rendering server's log: the instance data the canvas material reads, multimesh
// pooling across flushes and frames, when quads are drawn one by one instead, and that both ways draw the
// same pixels.

#include "draw/quad_batch.hpp"

#include "draw/draw_rec.hpp"

#include "draw_base_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace godot;
using oskel::QuadBatch;

namespace {

using drawtest::CanvasTarget;
using drawtest::count_calls;
using drawtest::count_named;
using drawtest::TestTexture;

// The names under which the canvas log keeps draw commands. Throughout the tests, MULTIMESH marks
// quads that were batched, while RECT and REGION mark quads drawn one by one.
constexpr const char *MULTIMESH = "canvas_item_add_multimesh";
constexpr const char *RECT = "canvas_item_add_rect";
constexpr const char *REGION = "canvas_item_add_texture_rect_region";

const Color COL(0.25f, 0.5f, 0.75f, 0.8f);
// The base alpha has to be 1 for a quad with a rim to be batched, so the rimmed cases use this
// colour in place of the translucent COL.
const Color OPAQUE(0.25f, 0.5f, 0.75f, 1);

using Instance = std::array<float, 16>;

// One multimesh command of the log. The texture is the null RID when the batch holds solid or
// dithered quads.
struct Batch {
    RID multimesh;
    RID texture;
};

// Keeps draw order, so entry k is the k-th batch submitted to that canvas item. Rects and regions
// between batches are skipped, so tests that expect direct drawing count those separately.
std::vector<Batch> batches_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<Batch> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name == MULTIMESH) out.push_back(Batch{cmd.args[0], cmd.args[1]});
    }
    return out;
}

// Instances lie back to back, 16 floats each, so instance 2 starts at float 32. The index is not
// checked here; the caller must keep it below the capacity of the MultiMesh.
Instance instance_of(const PackedFloat32Array &p_buffer, int64_t p_index) {
    Instance out{};
    for (int64_t i = 0; i < 16; i++) out[size_t(i)] = p_buffer[p_index * 16 + i];
    return out;
}

class QuadBatchTest : public ::testing::Test {
protected:
    // inst_off and rows_px are static and outlive a test, so they are put back to batching with
    // one quad per dithered span before the batch exists. Stepping the process frame gives each
    // test a frame of its own, which matters because pool use is counted per frame.
    void SetUp() override {
        kit::library();
        rs = RenderingServer::get_singleton();
        QuadBatch::inst_off = false;
        QuadBatch::rows_px = 0;
        kit::advance_process_frames();
        batch = std::make_unique<QuadBatch>();
    }
    // The batch is null here when a test has destroyed it itself. Otherwise its invariants are
    // checked once more after whatever the test did.
    void TearDown() override {
        if (batch) {
            EXPECT_TRUE(batch->validate());
        }
        // Members are destroyed in reverse order, so without this reset the batch would outlive
        // the canvas and the texture it was used with.
        batch.reset();
        QuadBatch::inst_off = false;
        QuadBatch::rows_px = 0;
    }

    // The one batch drawn into the target, with its instances.
    Batch only_batch(const CanvasTarget &p_target) {
        const std::vector<Batch> batches = batches_of(kit::canvas_log(p_target.rid));
        // An ASSERT cannot be used in a function that returns a value. The check therefore only
        // records the failure, and an empty log yields a Batch of null RIDs instead of an access
        // out of range.
        EXPECT_EQ(batches.size(), 1u);
        return batches.empty() ? Batch() : batches[0];
    }

    RenderingServer *rs = nullptr;
    std::unique_ptr<QuadBatch> batch;
    CanvasTarget target;
    // Large enough for the source rectangles whose pixels are compared. The cases with sources
    // near 4096 only test how a quad is routed, so they may lie outside it.
    TestTexture tex{64, 64};
};

// Pushes one quad per case and compares all 16 floats of its instance, plus the box given to the
// MultiMesh, with values worked out by hand.
TEST_F(QuadBatchTest, InstancesCarryTransformColourAndMaterialData) {
    struct Case {
        std::string name;
        // Receives the batch, server, canvas item and texture, so that a case can also set rim
        // fields on the batch before pushing.
        std::function<void(QuadBatch &, RenderingServer *, const RID &, const RID &)> push;
        bool textured;
        Instance want;
        AABB aabb;
    };
    // In each wanted instance, floats 0 to 3 and 4 to 7 are the two rows of the transform, with
    // the origin in floats 3 and 7. Floats 8 to 11 are the colour and 12 to 15 the custom data
    // that tells the material what kind of quad it is.
    const std::vector<Case> cases = {
        {"solid",
         [](QuadBatch &b, RenderingServer *rs, const RID &ci, const RID &) {
             // The unit quad is scaled by 10 and 2 (floats 0 and 5) and moved to (3.5, 4).
             // All-zero custom data means a plain solid quad, and the fractional position is kept
             // as it is.
             b.push_rect(rs, ci, Rect2(3.5f, 4, 10, 2), COL);
         },
         false,
         {10, 0, 0, 3.5f, 0, 2, 0, 4, 0.25f, 0.5f, 0.75f, 0.8f, 0, 0, 0, 0},
         AABB(Vector3(3.5f, 4, 0), Vector3(10, 2, 0))},
        // Level 7 on row 6 (phase 2), left edge at column 5 (phase 1), 9 pixels wide.
        {"dithered",
         [](QuadBatch &b, RenderingServer *rs, const RID &ci, const RID &) {
             // The first custom value packs the level with the row phase in quarters: 7 + 2/4 =
             // 7.5. The column phase 1 follows, and the last value is the width, 9.
             b.dither_span(rs, ci, Rect2(5, 6, 9, 1), COL, 7);
         },
         false,
         {9, 0, 0, 5, 0, 1, 0, 6, 0.25f, 0.5f, 0.75f, 0.8f, 7.5f, 1, 0, 9},
         AABB(Vector3(5, 6, 0), Vector3(9, 1, 0))},
        {"textured",
         [](QuadBatch &b, RenderingServer *rs, const RID &ci, const RID &t) {
             // The source origin is stored less 2048: 32 becomes -2016 and 48 becomes -2000. The
             // source size follows unchanged.
             b.push_quad(rs, ci, t, Rect2(10, 20, 16, 8), Rect2(32, 48, 16, 8), 0, COL);
         },
         true,
         {16, 0, 0, 10, 0, 8, 0, 20, 0.25f, 0.5f, 0.75f, 0.8f, -2016, -2000, 16, 8},
         AABB(Vector3(10, 20, 0), Vector3(16, 8, 0))},
        // The x axis points left from the right edge.
        {"mirrored",
         [](QuadBatch &b, RenderingServer *rs, const RID &ci, const RID &t) {
             // A negative width leaves the position at the left edge, so the quad covers x 10 to
             // 26. Its origin moves to 26 and its x scale is -16, while the box stays the same as
             // for the unmirrored quad.
             b.push_quad(rs, ci, t, Rect2(10, 20, -16, 8), Rect2(32, 48, 16, 8), 0, COL);
         },
         true,
         {-16, 0, 0, 26, 0, 8, 0, 20, 0.25f, 0.5f, 0.75f, 0.8f, -2016, -2000, 16, 8},
         AABB(Vector3(10, 20, 0), Vector3(16, 8, 0))},
        // Grown by the rim margin on every side; alpha 1 + rim alpha and a negative custom w mark it.
        {"rimmed",
         [](QuadBatch &b, RenderingServer *rs, const RID &ci, const RID &t) {
             // With a margin of 1, the 16 x 8 quad at (10, 20) becomes 18 x 10 at (9, 19). The
             // custom data keep the source size before growth, and alpha is 1 + 0.5 = 1.5.
             b.rim_pad = 1;
             b.rim_offsets = {Vector2(-1, 0), Vector2(1, 0)};
             b.push_quad(rs, ci, t, Rect2(10, 20, 16, 8), Rect2(32, 48, 16, 8), 0.5f, OPAQUE);
         },
         true,
         {18, 0, 0, 9, 0, 10, 0, 19, 0.25f, 0.5f, 0.75f, 1.5f, -2016, -2000, 16, -8},
         AABB(Vector3(9, 19, 0), Vector3(18, 10, 0))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A batch per case, because the rim fields set by one case would otherwise carry over to
        // the next.
        QuadBatch b;
        CanvasTarget t;
        c.push(b, rs, t.rid, tex.rid);
        b.flush(rs);
        const Batch drawn = only_batch(t);
        EXPECT_EQ(drawn.texture, c.textured ? tex.rid : RID());
        const kit::MultimeshInfo info = kit::multimesh_info(drawn.multimesh);
        EXPECT_EQ(info.transform_format, int32_t(RenderingServer::MULTIMESH_TRANSFORM_2D));
        EXPECT_TRUE(info.use_colors);
        EXPECT_TRUE(info.use_custom_data);
        EXPECT_EQ(info.visible_instances, 1);
        // Floats are compared exactly. This works because the expected values are either passed
        // through unchanged or, like 7.5 and -2016, representable without rounding.
        EXPECT_EQ(instance_of(info.buffer, 0), c.want);
        EXPECT_EQ(info.custom_aabb, c.aabb);
    }
}

// Flushes a solid and a textured quad separately. Each gets its own MultiMesh, but both must refer
// to the same mesh, whatever the texture.
TEST_F(QuadBatchTest, TheUnitQuadIsMadeOnceAndShared) {
    batch->push_rect(rs, target.rid, Rect2(0, 0, 1, 1), COL);
    batch->flush(rs);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->flush(rs);
    const std::vector<Batch> batches = batches_of(kit::canvas_log(target.rid));
    ASSERT_EQ(batches.size(), 2u);
    const RID mesh = kit::multimesh_info(batches[0].multimesh).mesh;
    EXPECT_EQ(kit::multimesh_info(batches[1].multimesh).mesh, mesh);
    const std::vector<kit::MeshSurface> surfaces = kit::mesh_surfaces(mesh);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].primitive, int32_t(RenderingServer::PRIMITIVE_TRIANGLES));
    // The corners serve as both positions and texture coordinates, so an instance transform that
    // scales and moves the quad leaves its UVs running from 0 to 1. The indices split it along the
    // diagonal from (0, 0) to (1, 1).
    const PackedVector2Array corners = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    const Array &arrays = surfaces[0].arrays;
    ASSERT_EQ(arrays.size(), int64_t(RenderingServer::ARRAY_MAX));
    EXPECT_EQ(PackedVector2Array(arrays[RenderingServer::ARRAY_VERTEX]), corners);
    EXPECT_EQ(PackedVector2Array(arrays[RenderingServer::ARRAY_TEX_UV]), corners);
    EXPECT_EQ(PackedInt32Array(arrays[RenderingServer::ARRAY_INDEX]), PackedInt32Array({0, 1, 2, 0, 2, 3}));
}

TEST_F(QuadBatchTest, CapacityDoublesAndTheVisibleCountMovesInSteps) {
    struct Case {
        int n;
        int capacity;
        int visible;
    };
    // The visible counts fit a rounding up to an eighth of the next power of two. For 9 quads the
    // step is 16 / 8 = 2, giving 10; for 17 it is 4, giving 20; for 100 it is 16, giving 112. Up
    // to 8 quads the count is exact, which other tests rely on when they compare it with the
    // number of quads.
    const std::vector<Case> cases = {{1, 16, 1},   {8, 16, 8},   {9, 16, 10},
                                     {16, 16, 16}, {17, 32, 20}, {100, 128, 112}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // Pools belong to canvas items, so a fresh canvas gives each case a new MultiMesh whose
        // capacity owes nothing to the cases before it.
        CanvasTarget t;
        for (int i = 0; i < c.n; i++) batch->push_rect(rs, t.rid, Rect2(float(i), 0, 1, 1), COL);
        batch->flush(rs);
        const kit::MultimeshInfo info = kit::multimesh_info(only_batch(t).multimesh);
        EXPECT_EQ(info.instance_count, c.capacity);
        EXPECT_EQ(info.visible_instances, c.visible);
        ASSERT_EQ(info.buffer.size(), int64_t(c.capacity) * 16);
        // Instances past the quads but within the visible count are scaled to nothing.
        for (int i = c.n; i < c.visible; i++) {
            // Floats 0 and 5 are the x and y scale. With both at 0 the padding quads have no area,
            // so counting them as visible adds nothing to the picture.
            EXPECT_EQ(info.buffer[int64_t(i) * 16 + 0], 0);
            EXPECT_EQ(info.buffer[int64_t(i) * 16 + 5], 0);
        }
        // Quad i was pushed at x = i, so the last real instance must hold n - 1. This shows that
        // the padding comes after the quads and overwrites none of them.
        EXPECT_EQ(info.buffer[int64_t(c.n - 1) * 16 + 3], float(c.n - 1));
    }
}

// Draws frames of several flushes each and follows which MultiMesh every flush gets. Flushes of
// one frame must not share one, since the canvas still refers to the earlier ones, while the next
// frame may start from the first again.
TEST_F(QuadBatchTest, PoolsAreReusedInOrderEveryFrame) {
    auto frame = [&](int p_flushes) {
        for (int f = 0; f < p_flushes; f++) {
            // Flush f pushes f + 1 quads, so the flushes of a frame differ in size.
            for (int i = 0; i <= f; i++)
                batch->push_rect(rs, target.rid, Rect2(float(i), float(f), 1, 1), COL);
            batch->flush(rs);
        }
    };
    frame(3);
    const std::vector<Batch> first = batches_of(kit::canvas_log(target.rid));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NE(first[0].multimesh, first[1].multimesh);
    EXPECT_NE(first[1].multimesh, first[2].multimesh);

    // The counters run on across calls, so the values after the first frame are the baseline that
    // the later frames must not exceed.
    const size_t creates = count_calls("multimesh_create");
    const size_t allocations = count_calls("multimesh_allocate_data");
    for (int n = 0; n < 3; n++) {
        kit::advance_process_frames();
        // Drops the commands of the frame before, so that the log holds only the three batches of
        // this one.
        kit::clear_canvas_log(target.rid);
        frame(3);
        const std::vector<Batch> again = batches_of(kit::canvas_log(target.rid));
        ASSERT_EQ(again.size(), 3u);
        for (size_t k = 0; k < 3; k++) EXPECT_EQ(again[k].multimesh, first[k].multimesh);
    }
    EXPECT_EQ(count_calls("multimesh_create"), creates);
    EXPECT_EQ(count_calls("multimesh_allocate_data"), allocations);

    // A fourth flush in a frame takes a fourth multimesh; another canvas item has a pool of its own.
    kit::advance_process_frames();
    frame(4);
    CanvasTarget other;
    batch->push_rect(rs, other.rid, Rect2(0, 0, 1, 1), COL);
    batch->flush(rs);
    // The two new ones are the fourth flush on the first canvas and the first flush on the other.
    // The first three flushes found theirs in the pool.
    EXPECT_EQ(count_calls("multimesh_create"), creates + 2);
    EXPECT_NE(only_batch(other).multimesh, first[0].multimesh);
}

TEST_F(QuadBatchTest, The513thFlushOfAFrameIsDrawnDirectly) {
    // One flush more than the pool allows in a frame, with a quad each. The last has i = 512,
    // which puts it at x = 512 % 64 = 0 and y = 512 / 64 = 8; that position identifies it below.
    for (int i = 0; i < QuadBatch::MAX_POOL_PER_FRAME + 1; i++) {
        batch->push_rect(rs, target.rid, Rect2(float(i % 64), float(i / 64), 1, 1), COL);
        batch->flush(rs);
    }
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
    EXPECT_EQ(count_named(log, MULTIMESH), 512u);
    ASSERT_EQ(count_named(log, RECT), 1u);
    EXPECT_EQ(log.back().name, RECT);
    EXPECT_EQ(Rect2(log.back().args[0]), Rect2(0, 8, 1, 1));

    // The limit counts flushes of one frame, so a new frame batches again on the same canvas.
    kit::advance_process_frames();
    kit::clear_canvas_log(target.rid);
    batch->push_rect(rs, target.rid, Rect2(0, 0, 1, 1), COL);
    batch->flush(rs);
    EXPECT_EQ(count_named(kit::canvas_log(target.rid), MULTIMESH), 1u);
}

// Walks along both sides of each condition for batching. A quad that fails one still has to
// appear, as a texture region drawn directly.
TEST_F(QuadBatchTest, OnlyExactCopiesWithAFittingRimAreBatched) {
    struct Case {
        std::string name;
        Rect2 dst;
        Rect2 src;
        float rim_alpha;
        float alpha;
        bool batched;
    };
    // Comparisons with NaN are false, so a NaN source must end up on the direct path, not slip
    // past the range checks.
    const float nan = std::nanf("");
    // Width may be negated, height may not. The source origin may reach 4096 and the source width
    // 2048, both in whole pixels. A rim is carried as alpha above 1, which leaves no room for a
    // base alpha of 0.8, so translucent quads with a rim are drawn directly, while translucent
    // quads without one are batched.
    const std::vector<Case> cases = {
        {"exact copy", Rect2(0, 0, 16, 8), Rect2(4, 4, 16, 8), 0, 0.5f, true},
        {"twice the size", Rect2(0, 0, 32, 16), Rect2(4, 4, 16, 8), 0, 1, false},
        {"mirrored", Rect2(0, 0, -16, 8), Rect2(4, 4, 16, 8), 0, 1, true},
        {"flipped vertically", Rect2(0, 0, 16, -8), Rect2(4, 4, 16, 8), 0, 1, false},
        {"source at 4096", Rect2(0, 0, 4, 4), Rect2(4096, 0, 4, 4), 0, 1, true},
        {"source at 4096.5", Rect2(0, 0, 4, 4), Rect2(4096.5f, 0, 4, 4), 0, 1, false},
        {"source 2048 wide", Rect2(0, 0, 2048, 4), Rect2(0, 0, 2048, 4), 0, 1, true},
        {"source 2049 wide", Rect2(0, 0, 2049, 4), Rect2(0, 0, 2049, 4), 0, 1, false},
        {"fractional source", Rect2(0, 0, 4.5f, 4), Rect2(0, 0, 4.5f, 4), 0, 1, false},
        {"NaN source", Rect2(0, 0, 4, 4), Rect2(nan, 0, 4, 4), 0, 1, false},
        {"rim on opaque", Rect2(0, 0, 16, 8), Rect2(4, 4, 16, 8), 0.5f, 1, true},
        {"rim alpha 1", Rect2(0, 0, 16, 8), Rect2(4, 4, 16, 8), 1, 1, true},
        {"rim on translucent", Rect2(0, 0, 16, 8), Rect2(4, 4, 16, 8), 0.5f, 0.8f, false},
        {"rim alpha above 1", Rect2(0, 0, 16, 8), Rect2(4, 4, 16, 8), 1.5f, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasTarget t;
        batch->push_quad(rs, t.rid, tex.rid, c.dst, c.src, c.rim_alpha, Color(1, 1, 1, c.alpha));
        batch->flush(rs);
        const std::vector<kit::CanvasCmd> &log = kit::canvas_log(t.rid);
        EXPECT_EQ(count_named(log, MULTIMESH), c.batched ? 1u : 0u);
        // No rim offsets are set in this test, so a quad with a rim that goes the direct way still
        // logs one region, not one more per offset.
        EXPECT_EQ(count_named(log, REGION), c.batched ? 0u : 1u);
    }
}

// The second quad doubles its source size and so cannot be batched. The queued first quad must
// reach the canvas before it, or the two would be drawn in the wrong order.
TEST_F(QuadBatchTest, ADirectQuadFlushesTheQueueAndDrawsItsRimFirst) {
    batch->rim_pad = 1;
    // The alpha 0.3 differs on purpose from the rim alpha 0.6 pushed below: the rim takes its red
    // from here but its alpha from the push.
    batch->rim_color = Color(1, 0, 0, 0.3f);
    batch->rim_offsets = {Vector2(1, 0), Vector2(0, -1)};
    batch->push_quad(rs, target.rid, tex.rid, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(10, 10, 8, 8), Rect2(0, 0, 4, 4), 0.6f, COL);
    batch->flush(rs);

    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].name, MULTIMESH);
    // One copy per offset, in the order of rim_offsets, and then the quad itself on top: (10, 10)
    // moved by (1, 0) is (11, 10), and by (0, -1) is (10, 9).
    const Rect2 dsts[3] = {Rect2(11, 10, 8, 8), Rect2(10, 9, 8, 8), Rect2(10, 10, 8, 8)};
    const Color cols[3] = {Color(1, 0, 0, 0.6f), Color(1, 0, 0, 0.6f), COL};
    for (size_t i = 0; i < 3; i++) {
        const kit::CanvasCmd &cmd = log[i + 1];
        EXPECT_EQ(cmd.name, REGION);
        EXPECT_EQ(Rect2(cmd.args[0]), dsts[i]);
        EXPECT_EQ(RID(cmd.args[1]), tex.rid);
        EXPECT_EQ(Rect2(cmd.args[2]), Rect2(0, 0, 4, 4));
        EXPECT_EQ(Color(cmd.args[3]), cols[i]);
        // The last two arguments are the transpose flag, which is off, and the clipping of UVs to
        // the source, which is on.
        EXPECT_FALSE(bool(cmd.args[4]));
        EXPECT_TRUE(bool(cmd.args[5]));
    }
}

// Seven pushes form five batches. The third rect does not join the first two although it matches
// them, because the textured quad between them would then be drawn in a different order.
TEST_F(QuadBatchTest, ChangingTextureOrCanvasItemStartsANewBatch) {
    const TestTexture other_tex(8, 8);
    CanvasTarget other;
    batch->push_rect(rs, target.rid, Rect2(0, 0, 1, 1), COL);
    batch->push_rect(rs, target.rid, Rect2(1, 0, 1, 1), COL);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->push_rect(rs, target.rid, Rect2(2, 0, 1, 1), COL);
    batch->push_quad(rs, target.rid, other_tex.rid, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->push_quad(rs, target.rid, other_tex.rid, Rect2(4, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->push_quad(rs, other.rid, other_tex.rid, Rect2(4, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->flush(rs);

    const std::vector<Batch> batches = batches_of(kit::canvas_log(target.rid));
    ASSERT_EQ(batches.size(), 4u);
    const RID textures[4] = {RID(), tex.rid, RID(), other_tex.rid};
    // The counts stay at or below 8, where the visible count is not rounded up.
    const int counts[4] = {2, 1, 1, 2};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(batches[i].texture, textures[i]);
        EXPECT_EQ(kit::multimesh_info(batches[i].multimesh).visible_instances, counts[i]);
    }
    EXPECT_EQ(batches_of(kit::canvas_log(other.rid)).size(), 1u);
}

// Without a texture the engine draws a region as a plain rect; the source x must not become a dither level.
TEST_F(QuadBatchTest, AQuadWithoutTextureIsASolidFlatQuad) {
    // Source x is 20 so that, if it reached the custom data, the first value would no longer be 0
    // as a solid quad needs.
    batch->push_quad(rs, target.rid, RID(), Rect2(2, 3, 4, 5), Rect2(20, 0, 4, 5), 0, COL);
    batch->flush(rs);
    const Batch drawn = only_batch(target);
    EXPECT_EQ(drawn.texture, RID());
    const Instance inst = instance_of(kit::multimesh_info(drawn.multimesh).buffer, 0);
    EXPECT_EQ(inst, (Instance{4, 0, 0, 2, 0, 5, 0, 3, 0.25f, 0.5f, 0.75f, 0.8f, 0, 0, 0, 0}));

    QuadBatch::inst_off = true;
    CanvasTarget direct;
    // No flush is needed before the log is read, since with inst_off each push draws immediately.
    batch->push_quad(rs, direct.rid, RID(), Rect2(2, 3, 4, 5), Rect2(7, 0, 4, 5), 0, COL);
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(direct.rid);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, RECT);
    EXPECT_EQ(Rect2(log[0].args[0]), Rect2(2, 3, 4, 5));
}

// Checks how the static rows_px and the width of a span decide between one quad whose pattern the
// material works out and one solid quad per covered pixel.
TEST_F(QuadBatchTest, RowsPxChoosesPixelsOrOneQuad) {
    struct Case {
        int rows_px;
        float width;
        bool as_pixels;
    };
    // In these cases 0 keeps one quad and 1 always splits into pixels. With 2, the span of 9 is
    // split and the span of 8 is not; with 3 it is the other way round.
    const std::vector<Case> cases = {{0, 8, false}, {0, 9, false}, {1, 8, true},  {1, 9, true}, {2, 8, false},
                                     {2, 9, true},  {3, 8, true},  {3, 9, false}, {7, 9, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows_px) + " / " + std::to_string(int(c.width)));
        QuadBatch::rows_px = c.rows_px;
        CanvasTarget t;
        // Row 0 at level 8: the pixels whose column has x & 3 of 0 or 2.
        batch->dither_span(rs, t.rid, Rect2(0, 0, c.width, 1), COL, 8);
        batch->flush(rs);
        const PackedFloat32Array buffer = kit::multimesh_info(only_batch(t).multimesh).buffer;
        const int visible = kit::multimesh_info(only_batch(t).multimesh).visible_instances;
        if (!c.as_pixels) {
            EXPECT_EQ(visible, 1);
            // Level 8 on a row of phase 0 gives 8 + 0/4 = 8.0, the sign that the pattern is left
            // to the material.
            EXPECT_EQ(buffer[12], 8.0f);
            continue;
        }
        // Columns 0, 2, 4 and 6 are covered at width 8, and column 8 joins them at width 9.
        const int pixels = c.width > 8 ? 5 : 4;
        ASSERT_EQ(visible, pixels);
        for (int i = 0; i < pixels; i++) {
            EXPECT_EQ(instance_of(buffer, i)[3], float(2 * i));
            // Pixels are plain solid quads. A level left in the custom data would make the
            // material apply the pattern a second time.
            EXPECT_EQ(instance_of(buffer, i)[12], 0.0f);
        }
    }
}

// Levels of 0 and below draw nothing and leave no batch behind, while 16 fills the whole span. The
// full span is sent as a solid quad, with 0 where the dither level would be.
TEST_F(QuadBatchTest, DitherLevelsOutsideOneToFifteen) {
    batch->dither_span(rs, target.rid, Rect2(0, 0, 8, 1), COL, 0);
    batch->dither_span(rs, target.rid, Rect2(0, 0, 8, 1), COL, -5);
    batch->flush(rs);
    EXPECT_TRUE(kit::canvas_log(target.rid).empty());

    batch->dither_span(rs, target.rid, Rect2(0, 0, 8, 1), COL, 16);
    batch->flush(rs);
    const Instance inst = instance_of(kit::multimesh_info(only_batch(target).multimesh).buffer, 0);
    EXPECT_EQ(inst[0], 8);
    EXPECT_EQ(inst[12], 0);
}

// Masking with & 3 keeps the phase running on below zero: -6 & 3 is 2, whereas -6 % 4 would be -2
// and break the pattern. From -8 on, level 8 therefore covers -8, -6, -4 and -2.
TEST_F(QuadBatchTest, DitherPatternContinuesAcrossNegativeCoordinates) {
    QuadBatch::rows_px = 1;
    // Row -4 has y & 3 == 0, like row 0.
    batch->dither_span(rs, target.rid, Rect2(-8, -4, 8, 1), COL, 8);
    batch->flush(rs);
    const PackedFloat32Array buffer = kit::multimesh_info(only_batch(target).multimesh).buffer;
    ASSERT_EQ(kit::multimesh_info(only_batch(target).multimesh).visible_instances, 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(instance_of(buffer, i)[3], float(-8 + 2 * i));
}

// Coordinates far outside int32, and NaN, take the saturated integer instead of undefined behaviour.
TEST_F(QuadBatchTest, HugeAndNaNCoordinatesStayBounded) {
    const float nan = std::nanf("");
    // 3e9 is beyond the largest int32, 2147483647, in both directions. The spans are tried batched
    // and direct, as one quad and as pixels, because each way turns coordinates into integers at a
    // different point.
    const Rect2 spans[] = {Rect2(3e9f, -3e9f, 4, 1), Rect2(nan, nan, 4, 1), Rect2(-3e9f, 3e9f, 4, 3)};
    for (bool direct : {false, true}) {
        QuadBatch::inst_off = direct;
        for (int rows_px : {0, 1}) {
            QuadBatch::rows_px = rows_px;
            for (const Rect2 &span : spans) {
                SCOPED_TRACE(std::to_string(direct) + " " + std::to_string(rows_px));
                CanvasTarget t;
                batch->dither_span(rs, t.rid, span, COL, 8);
                batch->flush(rs);
                const std::vector<kit::CanvasCmd> &log = kit::canvas_log(t.rid);
                if (direct) {
                    // The tallest span is 4 x 3, so 12 rects would cover every one of its pixels.
                    // More than that would mean a loop ran past the span.
                    EXPECT_LE(count_named(log, RECT), 12u);
                } else {
                    ASSERT_EQ(count_named(log, MULTIMESH), 1u);
                    EXPECT_LE(kit::multimesh_info(only_batch(t).multimesh).visible_instances, 4);
                }
            }
        }
    }
    // A NaN width draws no pixels at all.
    QuadBatch::rows_px = 1;
    // inst_off is still true after the last pass of the loop, so this checks the direct path,
    // where any pixel would already be in the log before the flush.
    batch->dither_span(rs, target.rid, Rect2(0, 0, nan, 1), COL, 8);
    batch->flush(rs);
    EXPECT_TRUE(kit::canvas_log(target.rid).empty());
}

// Level n must cover n of the 16 pixels in a 4 x 4 block. Columns 5 to 8 and rows 3 to 6 wrap
// round the pattern, so the count also shows that the phase follows the position and not the start
// of the span.
TEST_F(QuadBatchTest, EachLevelDrawsItsShareOfPixels) {
    // Direct drawing has no material to apply the pattern, so each covered pixel becomes a rect of
    // its own and can be counted.
    QuadBatch::inst_off = true;
    for (int level = 1; level <= 15; level++) {
        SCOPED_TRACE(level);
        CanvasTarget t;
        // A 4 x 4 block at an odd offset holds each bayer4 entry once.
        for (int row = 0; row < 4; row++)
            batch->dither_span(rs, t.rid, Rect2(5, float(row + 3), 4, 1), COL, level);
        EXPECT_EQ(count_named(kit::canvas_log(t.rid), RECT), size_t(level));
    }
}

// While a recorder is active, pushes go to its slot and not to the canvas item they name. They are
// stored as plain rects and regions, so a replay does not depend on a MultiMesh.
TEST_F(QuadBatchTest, WhileRecordingEverythingIsRecordedAsRectsAndRegions) {
    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    batch->dither_span(rs, target.rid, Rect2(0, 0, 8, 1), COL, 8);
    batch->push_rect(rs, target.rid, Rect2(0, 2, 3, 1), COL);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(0, 4, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->flush(rs);
    kit::call(rec, "end");

    EXPECT_TRUE(kit::canvas_log(target.rid).empty());
    const oskel::DrawSlot *slot = Object::cast_to<oskel::DrawRec>(static_cast<Object *>(rec))->slot(0);
    // Four pixels of the level 8 span, one rect and one texture region. The pixels lie at x = 0,
    // 2, 4 and 6.
    ASSERT_EQ(slot->cmds.size(), 6u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(slot->cmds[size_t(i)].op, oskel::DRAW_OP_RECT);
        EXPECT_EQ(slot->cmds[size_t(i)].dst[0], float(2 * i));
        EXPECT_EQ(slot->cmds[size_t(i)].dst[2], 1);
    }
    EXPECT_EQ(slot->cmds[4].op, oskel::DRAW_OP_RECT);
    EXPECT_EQ(slot->cmds[4].dst[2], 3);
    EXPECT_EQ(slot->cmds[5].op, oskel::DRAW_OP_TEX_REGION);
    // The region carries the same UV clipping as one drawn directly, and no other flag.
    EXPECT_EQ(slot->cmds[5].flags, oskel::DRAW_FLAG_CLIP_UV);
}

TEST_F(QuadBatchTest, InstOffDrawsEveryPushAtOnce) {
    QuadBatch::inst_off = true;
    const size_t creates = count_calls("multimesh_create");
    batch->push_rect(rs, target.rid, Rect2(0, 0, 2, 2), COL);
    EXPECT_EQ(count_named(kit::canvas_log(target.rid), RECT), 1u);
    batch->dither_span(rs, target.rid, Rect2(0, 4, 8, 1), COL, 8);
    // The count is cumulative: one rect from the first push and four pixels of the dithered row,
    // which starts at pattern row 4 & 3 = 0.
    EXPECT_EQ(count_named(kit::canvas_log(target.rid), RECT), 5u);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    EXPECT_EQ(count_named(kit::canvas_log(target.rid), REGION), 1u);
    batch->flush(rs);
    EXPECT_EQ(count_named(kit::canvas_log(target.rid), MULTIMESH), 0u);
    // Nothing was queued, so even the final flush must not create a MultiMesh.
    EXPECT_EQ(count_calls("multimesh_create"), creates);
}

TEST_F(QuadBatchTest, AnEmptyFlushDoesNothingButIsTimed) {
    kit::call_static("NProfApi", "enable", true);
    // Clears the calls made during set-up, so that an empty list afterwards speaks for the flush
    // alone.
    kit::clear_server_calls();
    batch->flush(rs);
    EXPECT_TRUE(kit::server_calls().empty());
    // The zones are taken while profiling is still on. It is then switched off again because the
    // setting is global and would reach later tests.
    const Dictionary zones = kit::call_static("NProfApi", "take");
    kit::call_static("NProfApi", "enable", false);
    EXPECT_EQ(int64_t(Array(zones["inst_flush"])[1]), 1);
}

// Every instance of a batch that outgrows its buffer keeps its place, in the first frame and in a later one
// whose batch starts with the room its MultiMesh already has.
TEST_F(QuadBatchTest, AGrowingBatchKeepsEveryInstanceInOrder) {
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        kit::advance_process_frames();
        kit::clear_canvas_log(target.rid);
        // The first frame grows from 16 through 32 and 64 to 128. The second starts at the 128
        // already allocated and grows through 256 to 512 for its 300 quads.
        const int n = frame == 0 ? 100 : 300;
        for (int i = 0; i < n; i++) {
            batch->push_rect(rs, target.rid, Rect2(float(i), float(i % 7), 1, 1), COL);
            // Checked after each push, so a fault in the middle of growing shows at the quad that
            // caused it and not at the flush.
            EXPECT_TRUE(batch->validate());
        }
        batch->flush(rs);
        EXPECT_TRUE(batch->validate());
        const kit::MultimeshInfo info = kit::multimesh_info(only_batch(target).multimesh);
        EXPECT_EQ(info.instance_count, frame == 0 ? 128 : 512);
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(instance_of(info.buffer, i), (Instance{1, 0, 0, float(i), 0, 1, 0, float(i % 7), 0.25f,
                                                             0.5f, 0.75f, 0.8f, 0, 0, 0, 0}))
                << i;
        }
        // The quads span x from 0 to n. Their y is i % 7, rows 0 to 6 with a height of 1, so the
        // box is 7 high.
        EXPECT_EQ(info.custom_aabb, AABB(Vector3(0, 0, 0), Vector3(float(n), 7, 0)));
    }
}

// The custom AABB holds every quad, mirrored ones by their full width, and ignores a NaN corner.
TEST_F(QuadBatchTest, TheBoxHoldsEveryQuadAndIgnoresNaN) {
    const float nan = std::nanf("");
    // The mirrored quad gives x 10 to 26 and y 20 to 28. The next two have NaN on one axis only,
    // and their other axis still counts: y from -5 and x from -3. The last reaches x = 34. The box
    // thus runs from -3 to 34 and from -5 to 28, a size of 37 x 33.
    batch->push_quad(rs, target.rid, tex.rid, Rect2(10, 20, -16, 8), Rect2(0, 0, 16, 8), 0, COL);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(nan, -5, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(-3, nan, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(30, 2, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->flush(rs);
    EXPECT_EQ(kit::multimesh_info(only_batch(target).multimesh).custom_aabb,
              AABB(Vector3(-3, -5, 0), Vector3(37, 33, 0)));
}

// A row whose pixels are all left out by the pattern pushes nothing, so it does not break the open batch.
TEST_F(QuadBatchTest, ARowWithoutCoveredPixelsLeavesTheOpenBatchAlone) {
    // Pixel mode is needed here: as a single quad the span would be pushed whatever its pattern,
    // and as an untextured quad it would end the textured batch.
    QuadBatch::rows_px = 1;
    batch->push_quad(rs, target.rid, tex.rid, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    // Level 1 covers only column 0 of row 0.
    batch->dither_span(rs, target.rid, Rect2(1, 0, 3, 1), COL, 1);
    batch->push_quad(rs, target.rid, tex.rid, Rect2(4, 0, 4, 4), Rect2(0, 0, 4, 4), 0, COL);
    batch->flush(rs);
    const Batch drawn = only_batch(target);
    EXPECT_EQ(drawn.texture, tex.rid);
    // Both textured quads share one MultiMesh, so the empty row between them neither ended the
    // batch nor added an instance.
    EXPECT_EQ(kit::multimesh_info(drawn.multimesh).visible_instances, 2);
}

// A batch is drawn one way as a whole. One left open while a recording starts is submitted as it is, and
// what follows is recorded; one that ends while recording is drawn by the canvas again.
TEST_F(QuadBatchTest, ARecordingStartedMidBatchTakesTheQuadsThatFollow) {
    const Variant rec = kit::make("DrawRec");
    batch->push_rect(rs, target.rid, Rect2(0, 0, 1, 1), COL);
    kit::call(rec, "begin", 0);
    // The push finds a batch meant for the canvas still open. That batch is submitted first, with
    // the quad at x = 0, and only this quad goes to the recorder.
    batch->push_rect(rs, target.rid, Rect2(1, 0, 1, 1), COL);
    EXPECT_TRUE(batch->validate());
    kit::call(rec, "end");
    batch->push_rect(rs, target.rid, Rect2(2, 0, 1, 1), COL);
    batch->flush(rs);

    const std::vector<Batch> batches = batches_of(kit::canvas_log(target.rid));
    ASSERT_EQ(batches.size(), 2u);
    // The quads are told apart by their x origin: 0 and 2 reached the canvas in separate batches,
    // and 1 is in the recording alone.
    EXPECT_EQ(instance_of(kit::multimesh_info(batches[0].multimesh).buffer, 0)[3], 0);
    EXPECT_EQ(instance_of(kit::multimesh_info(batches[1].multimesh).buffer, 0)[3], 2);
    const oskel::DrawSlot *slot = Object::cast_to<oskel::DrawRec>(static_cast<Object *>(rec))->slot(0);
    ASSERT_EQ(slot->cmds.size(), 1u);
    EXPECT_EQ(slot->cmds[0].dst[0], 1);
}

// Two flushes on each of two canvas items fill two pools with two MultiMeshes each. Together with
// the shared mesh that makes five RIDs to free.
TEST_F(QuadBatchTest, DestructionFreesEveryMultimeshThenTheMesh) {
    CanvasTarget other;
    std::vector<RID> multimeshes;
    for (const RID &ci : {target.rid, other.rid}) {
        for (int f = 0; f < 2; f++) {
            batch->push_rect(rs, ci, Rect2(0, 0, 1, 1), COL);
            batch->flush(rs);
        }
        for (const Batch &b : batches_of(kit::canvas_log(ci))) multimeshes.push_back(b.multimesh);
    }
    ASSERT_EQ(multimeshes.size(), 4u);
    const RID mesh = kit::multimesh_info(multimeshes[0]).mesh;

    // Calls are cleared after the RIDs have been collected, so the list below holds only what the
    // destructor does.
    kit::clear_server_calls();
    batch.reset();
    std::vector<RID> freed;
    for (const kit::ServerCall &call : kit::server_calls()) {
        if (call.name == "free_rid") freed.push_back(call.rid);
    }
    ASSERT_EQ(freed.size(), 5u);
    EXPECT_EQ(freed.back(), mesh);
    for (const RID &mm : multimeshes) {
        EXPECT_TRUE(kit::is_freed(mm));
        // The search stops before the last entry, which is the mesh, and uses that position as its
        // "not found" result. Each MultiMesh must therefore be freed before the mesh it refers to.
        EXPECT_NE(std::find(freed.begin(), freed.end() - 1, mm), freed.end() - 1);
    }
    EXPECT_TRUE(kit::rid_misuses().empty());
}

// The same quads batched (through the reference canvas material), drawn one by one, and recorded then
// replayed must give the same picture.
TEST_F(QuadBatchTest, BatchedDirectAndRecordedDrawTheSamePixels) {
    const std::vector<Vector2> offsets = {Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)};
    // Draws the same mix into any canvas item and ends with a flush, so nothing stays open when
    // inst_off or the recorder changes between runs.
    auto scene = [&](QuadBatch &b, const RID &ci) {
        b.rim_pad = 1;
        b.rim_color = Color(0.1f, 0.9f, 0.2f, 1);
        b.rim_offsets = offsets;
        b.push_rect(rs, ci, Rect2(2, 2, 60, 40), Color(0.2f, 0.2f, 0.3f, 1));
        // Strips 3 pixels wide, side by side from x = 7 to 55, cover every level including the
        // solid 16. They lie inside the opaque rect, so their translucent colour blends over known
        // pixels.
        for (int level = 1; level <= 16; level++) {
            b.dither_span(rs, ci, Rect2(float(4 + level * 3), 5, 3, 30), Color(1, 0.8f, 0.1f, 0.9f), level);
        }
        b.push_rect(rs, ci, Rect2(10, 10, 20, 4), Color(1, 0, 0, 0.5f));
        b.push_quad(rs, ci, tex.rid, Rect2(8, 44, 16, 12), Rect2(3, 5, 16, 12), 0, Color(1, 1, 1, 0.75f));
        b.push_quad(rs, ci, tex.rid, Rect2(28, 44, -16, 12), Rect2(3, 5, 16, 12), 0, OPAQUE);
        b.push_quad(rs, ci, tex.rid, Rect2(48, 44, 16, 12), Rect2(20, 30, 16, 12), 0.5f, Color(1, 1, 1, 1));
        // The mirrored quad reaches from x = 70 to 86, past the picture's width of 80, so clipping
        // at the edge is compared as well.
        b.push_quad(rs, ci, tex.rid, Rect2(70, 44, -16, 12), Rect2(20, 30, 16, 12), 0.75f, Color(1, 1, 1, 1));
        b.dither_span(rs, ci, Rect2(60, 20, 13, 2), Color(0, 1, 1, 1), 5);
        b.flush(rs);
    };
    // Instances carry only the rim's alpha. Its offsets and colour come from the material, so they
    // must match the values the scene sets on the batch, or the batched rim would differ from the
    // direct one.
    const kit::QuadMaterial material{offsets, Color(0.1f, 0.9f, 0.2f, 1)};

    CanvasTarget batched;
    scene(*batch, batched.rid);
    EXPECT_GT(count_named(kit::canvas_log(batched.rid), MULTIMESH), 0u);
    // No rect may be left over, otherwise part of the reference picture would have been drawn
    // directly and the comparison would prove less.
    EXPECT_EQ(count_named(kit::canvas_log(batched.rid), RECT), 0u);
    const kit::Image want = kit::rasterize(batched.rid, 80, 64, material);
    // Guards against three empty pictures comparing equal. The opaque 60 x 40 rect alone covers
    // 2400 pixels.
    EXPECT_GT(kit::covered_pixels(want), 2000);

    QuadBatch::inst_off = true;
    CanvasTarget direct;
    scene(*batch, direct.rid);
    EXPECT_EQ(count_named(kit::canvas_log(direct.rid), MULTIMESH), 0u);
    EXPECT_EQ(kit::rasterize(direct.rid, 80, 64, material), want);
    // Recording is to be tested with batching enabled, so the switch is restored before the
    // recorder starts.
    QuadBatch::inst_off = false;

    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    // A null canvas item will do here, since the commands go to the recorder and only the replay
    // needs a real canvas.
    scene(*batch, RID());
    kit::call(rec, "end");
    CanvasTarget replayed;
    kit::call(rec, "emit", 0, replayed.node, 1.0);
    EXPECT_EQ(kit::rasterize(replayed.rid, 80, 64, material), want);
}

} // namespace
