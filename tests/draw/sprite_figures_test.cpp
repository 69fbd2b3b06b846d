// SpriteBatch's recorded figures and stored quad lists through their script methods: how figures are
// stored and drawn (colours, copies, turns, batched or direct), and how lists become multimesh runs that
// are built once, reused by later builds and freed with the batch.

#include "draw/sprite_batch.hpp"

#include "draw/draw_rec.hpp"
#include "draw/quad_batch.hpp"
#include "draw/sprite_list.hpp"

#include "draw_base_kit.hpp"
#include "sprite_batch_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;
using oskel::QuadBatch;
using oskel::SpriteRun;

namespace {

using drawtest::CanvasTarget;
using drawtest::count_calls;
using drawtest::TestTexture;
using spritetest::MULTIMESH;
using spritetest::multimeshes_of;
using spritetest::names_of;
using spritetest::Region;
using spritetest::REGION;
using spritetest::regions_of;
using spritetest::XFORM;

const Color WHITE(1, 1, 1, 1);
const Rect2 SRC16(0, 0, 16, 16);

// Fixture that gives each test a fresh SpriteBatch and an own canvas target. Tests drive the batch
// through script calls on the Variant and read its native state through sb, then compare what the
// canvas log holds. The helpers below build figures and record arrays, so a test states just the
// values that matter to it.
class SpriteFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        // The switch is a static of QuadBatch, so it outlives the batch. Resetting it before and
        // after a test keeps a test that sets it from changing how the next one draws.
        QuadBatch::inst_off = false;
        kit::advance_process_frames();
        batch = kit::make("SpriteBatch");
        sb = spritetest::native(batch);
        // A fatal failure here makes gtest skip the test body, so the tests use sb without
        // checking it again.
        ASSERT_NE(sb, nullptr);
    }
    void TearDown() override { QuadBatch::inst_off = false; }

    // Hands out a reference to the live log, so commands drawn later show up in it and clear_log
    // empties what the caller is looking at.
    const std::vector<kit::CanvasCmd> &log() const { return kit::canvas_log(target.rid); }
    std::vector<Region> regions() const { return regions_of(log()); }
    void clear_log() const { kit::clear_canvas_log(target.rid); }

    // Records one figure from start to end and returns the id that fig_end gives. With p_into at
    // -1 the figure is appended; the index of a stored figure replaces that figure.
    int64_t record(const std::vector<oskel::FigQuad> &p_quads, int64_t p_into = -1) const {
        kit::call(batch, "fig_begin");
        for (const oskel::FigQuad &q : p_quads) {
            kit::call(batch, "fig_quad", q.tex, q.dst, q.src, q.col, q.flags);
        }
        return kit::call(batch, "fig_end", p_into);
    }
    // Passes the arguments on in the script method's order. The result is the number of recorded
    // quads, not of drawn copies: four quads of which two repeat over two offsets draw six regions
    // and still return 4.
    int64_t emit_fig(int64_t p_id, const Color &p_mod = WHITE, const PackedVector2Array &p_offs = {},
                     const Vector2 &p_shift = Vector2(), const Transform2D &p_turn = Transform2D(),
                     bool p_turned = false, bool p_inst = false) const {
        return kit::call(batch, "emit_fig", target.rid, p_id, p_mod, p_offs, p_shift, p_turn, p_turned,
                         p_inst);
    }
    // One 16 x 16 quad at y 0 drawn at its source size, so it can be batched. In p_flags bit 0
    // asks for the full modulate and bit 1 for a copy per offset.
    oskel::FigQuad quad_at(float p_x, int32_t p_flags = 0, const Color &p_col = WHITE) const {
        return oskel::FigQuad{body.rid, Rect2(p_x, 0, 16, 16), SRC16, p_col, p_flags};
    }

    // n records of 16 x 16 pixel-exact quads in a row, with their textures.
    struct Records {
        PackedFloat32Array quads;
        Array tex;
        // Record j of quads belongs to tex[j], so both must grow together.
        void add(const Rect2 &p_dst, const Rect2 &p_src, const Variant &p_tex) {
            spritetest::append_quad(quads, p_dst, p_src);
            tex.push_back(p_tex);
        }
        // The x position comes from the number of records so far, so a second call continues the
        // row instead of starting over: after 20 records the next one lies at x 400. Steps of 20
        // leave a gap of 4 between quads.
        void add_row(int p_count, const RID &p_tex) {
            for (int i = 0; i < p_count; i++) add(Rect2(float(tex.size() * 20), 0, 16, 16), SRC16, p_tex);
        }
    };
    // Dereferences without a check, so it is for ids that were set before; get_list gives null for
    // the others.
    const oskel::SpriteList &list(int64_t p_id) const { return *sb->get_list(p_id); }

    Variant batch;
    oskel::SpriteBatch *sb = nullptr;
    CanvasTarget target;
    TestTexture body{64, 64};
    TestTexture glow{64, 64};
};

// Figures

TEST_F(SpriteFiguresTest, FigEndAppendsOrReplaces) {
    // Ids count up from 0 in the order in which figures are stored.
    EXPECT_EQ(record({quad_at(0), quad_at(20)}), 0);
    EXPECT_EQ(record({quad_at(0)}, 1), 1) << "into the number of figures appends";
    // Figure 0 grows from two quads to three while figure 1 keeps its one quad, which the two
    // emits below confirm.
    EXPECT_EQ(record({quad_at(0), quad_at(20), quad_at(40)}, 0), 0) << "into an existing figure replaces it";
    EXPECT_EQ(emit_fig(0), 3);
    EXPECT_EQ(emit_fig(1), 1);
    // With two figures stored, index 9 lies past the end and appends just as -1 does, so the new
    // id is 2. Nothing was recorded since the last fig_end, hence the figure has no quads.
    EXPECT_EQ(int64_t(kit::call(batch, "fig_end", 9)), 2) << "an empty recording is a figure too";
    EXPECT_EQ(emit_fig(2), 0);
    // Each fig_end starts the next recording empty.
    kit::call(batch, "fig_quad", body.rid, Rect2(), SRC16, WHITE, 0);
    // The result holds one quad and not four or more, although no fig_begin came before it.
    EXPECT_EQ(int64_t(kit::call(batch, "fig_end", -1)), 3);
    EXPECT_EQ(emit_fig(3), 1);

    // fig_clear forgets the figures but not the recording in progress.
    kit::call(batch, "fig_quad", body.rid, Rect2(), SRC16, WHITE, 0);
    kit::call(batch, "fig_clear");
    // Id 1 no longer exists after the clear, so emitting it draws nothing and returns 0.
    EXPECT_EQ(emit_fig(1), 0);
    // Ids start again at 0, and the quad recorded before the clear ends up in this first figure.
    EXPECT_EQ(int64_t(kit::call(batch, "fig_end", -1)), 0);
    EXPECT_EQ(emit_fig(0), 1);
}

TEST_F(SpriteFiguresTest, EmitFigAppliesTheColourRulesShiftAndCopies) {
    // With the modulate below, the alpha-only result is (0.8, 0.6, 0.4, 0.25) and the full product
    // is (0.4, 0.15, 0.4, 0.25). Alpha and blue agree, so red and green are what tell the two
    // rules apart.
    const Color col(0.8f, 0.6f, 0.4f, 0.5f);
    // Flags 0 to 3: bit 0 multiplies every channel by the modulate, else only alpha; bit 1 repeats.
    record({quad_at(0, 0, col), quad_at(20, 1, col), quad_at(40, 2, col), quad_at(60, 3, col)});
    const Color mod(0.5f, 0.25f, 1, 0.5f);
    const Vector2 shift(100, 7);
    const Color alpha_only(col.r, col.g, col.b, col.a * mod.a);
    const Color every = col * mod;
    // Indexed by the flags of the quad, which here equal its position in the figure: odd flags
    // take the full product.
    const Color colours[4] = {alpha_only, every, alpha_only, every};
    struct Case {
        const char *what;
        PackedVector2Array offs;
    };
    // Without offsets the repeat bit has no effect. With two offsets, quads 0 and 1 are drawn once
    // and quads 2 and 3 twice, six regions in all. Quad 2 lands at (141, 7) and (140, 9): its own
    // x of 40, plus the shift (100, 7), plus the offset.
    for (const Case &c :
         std::vector<Case>{{"no offsets: every quad once", {}},
                           {"offsets: repeated quads once per offset", {Vector2(1, 0), Vector2(0, 2)}}}) {
        SCOPED_TRACE(c.what);
        clear_log();
        EXPECT_EQ(emit_fig(0, mod, c.offs, shift), 4);
        std::vector<Region> want;
        for (int j = 0; j < 4; j++) {
            const Rect2 dst(float(20 * j) + shift.x, shift.y, 16, 16);
            // Bit 1 of the flags marks a repeated quad; the others ignore the offsets and stay at
            // the shifted place.
            if (c.offs.is_empty() || !(j & 2)) {
                want.push_back({dst, body.rid, SRC16, colours[j]});
                continue;
            }
            for (const Vector2 &o : c.offs)
                want.push_back({Rect2(dst.position + o, dst.size), body.rid, SRC16, colours[j]});
        }
        EXPECT_EQ(regions(), want);
    }
    clear_log();
    // One figure is stored, so -1 and 1 lie on either side of the valid ids. Both return 0 and
    // leave the log empty.
    EXPECT_EQ(emit_fig(-1), 0);
    EXPECT_EQ(emit_fig(1), 0);
    EXPECT_TRUE(log().empty());
}

// Repeated quads under a turn are drawn at their own place under the turn moved by each offset, then the
// turn is set again; the other quads draw under whatever transform the canvas item has. Turned figures are
// always drawn directly, also when batching is asked for.
TEST_F(SpriteFiguresTest, TurnedCopiesSetTheTurnMovedByEachOffset) {
    // The first quad does not repeat and the second does, so the log must show one region without
    // any transform command before it, followed by a transform and region pair per offset and the
    // closing transform.
    record({quad_at(0, 0), quad_at(20, 2)});
    const Transform2D turn(0.5f, Vector2(30, 40));
    const PackedVector2Array offs = {Vector2(1, 0), Vector2(0, 2)};
    for (bool inst : {false, true}) {
        SCOPED_TRACE(inst);
        clear_log();
        // The shift moves the quads themselves and not the turn: they are drawn at x 5 and 25 in
        // the turned space.
        EXPECT_EQ(emit_fig(0, WHITE, offs, Vector2(5, 0), turn, true, inst), 2);
        // The size must be right before the loop below reads commands by index: transforms sit at
        // 1, 3 and 5, regions at 0, 2 and 4.
        ASSERT_EQ(names_of(log()), std::vector<std::string>({REGION, XFORM, REGION, XFORM, REGION, XFORM}));
        const std::vector<kit::CanvasCmd> &cmds = log();
        for (int k = 0; k < 2; k++) {
            Transform2D moved = turn;
            // The offset is added to the origin as it is, without being rotated: (30, 40) becomes
            // (31, 40) and then (30, 42). Copies therefore spread along the axes outside the turn,
            // whatever its angle.
            moved.set_origin(turn.get_origin() + offs[k]);
            EXPECT_EQ(Transform2D(cmds[size_t(1 + 2 * k)].args[0]), moved);
            EXPECT_EQ(Rect2(cmds[size_t(2 + 2 * k)].args[0]), Rect2(25, 0, 16, 16));
        }
        // Putting the plain turn back matters to whoever draws next: without it, later quads would
        // keep the origin (30, 42) of the last copy.
        EXPECT_EQ(Transform2D(cmds[5].args[0]), turn);
        EXPECT_EQ(Rect2(cmds[0].args[0]), Rect2(5, 0, 16, 16));
    }
}

TEST_F(SpriteFiguresTest, BatchedFiguresGoThroughTheBatcherCopiesIncluded) {
    record({quad_at(0, 1), quad_at(20, 3)});
    // Both quads share a texture, so they and their copies fit in one multimesh: one instance for
    // the first quad and two for the repeated one. The result still counts two recorded quads.
    EXPECT_EQ(emit_fig(0, WHITE, {Vector2(0, 20), Vector2(0, 40)}, Vector2(), Transform2D(), false, true), 2);
    ASSERT_EQ(names_of(log()), std::vector<std::string>({MULTIMESH}));
    EXPECT_EQ(kit::multimesh_info(multimeshes_of(log())[0].multimesh).visible_instances, 3);

    // An empty figure still flushes.
    const int64_t empty = kit::call(batch, "fig_end", -1);
    kit::call_static("NProfApi", "enable", true);
    // Drops what was measured up to here, so that the next take covers this one emit.
    kit::call_static("NProfApi", "take");
    EXPECT_EQ(emit_fig(empty, WHITE, {}, Vector2(), Transform2D(), false, true), 0);
    const Dictionary zones = kit::call_static("NProfApi", "take");
    // Switched off before the check, because the profiler is reached through static calls and
    // would stay on for later tests.
    kit::call_static("NProfApi", "enable", false);
    EXPECT_EQ(int64_t(Array(zones["inst_flush"])[1]), 1);
}

// fig_pieces places pieces as emit_pieces does and marks them to take the modulate and repeat.
TEST_F(SpriteFiguresTest, PieceFiguresAreDrawnOncePerOffset) {
    // One texture comes as a RID and the other as an object. Both are accepted, and the regions
    // below expect the RID in either case.
    const Array texs = Array::make(body.rid, glow.object);
    // One place more than there are source regions and tints. The extra entry adds no piece, which
    // is why the emit returns 2.
    const PackedVector2Array place = {Vector2(1, 2), Vector2(3, 4), Vector2(9, 9)};
    // Four floats per piece: x, y, width and height of the source region.
    const PackedFloat32Array src = {0, 0, 8, 6, 8, 8, 4, 2};
    const PackedColorArray tint = {Color(1, 0.5f, 1, 1), Color(1, 1, 0.5f, 0.5f)};
    kit::call(batch, "fig_begin");
    // Position (10, 20), scale 2 and mirroring on. The scale applies to the size and not to the
    // places: piece 0 sits at (11, 22), not at (12, 24), and measures -16 x 12 from a source of 8
    // x 6, the negative width being the mirror.
    kit::call(batch, "fig_pieces", texs, place, src, tint, Vector2(10, 20), 2.0, true);
    const int64_t id = kit::call(batch, "fig_end", -1);
    const Color mod(0.5f, 1, 1, 0.5f);
    const PackedVector2Array offs = {Vector2(-1, 0), Vector2(1, 0)};
    EXPECT_EQ(emit_fig(id, mod, offs), 2);
    std::vector<Region> want;
    const RID piece_tex[2] = {body.rid, glow.rid};
    for (int j = 0; j < 2; j++) {
        const Rect2 piece_src(src[4 * j], src[4 * j + 1], src[4 * j + 2], src[4 * j + 3]);
        const Vector2 at = Vector2(10, 20) + place[j];
        for (const Vector2 &o : offs) {
            // Pieces take the full modulate, so the tint of piece 0, (1, 0.5, 1, 1), becomes (0.5,
            // 0.5, 1, 0.5). The order is piece by piece, with the offsets inside.
            want.push_back({Rect2(at + o, Vector2(-piece_src.size.x * 2, piece_src.size.y * 2)), piece_tex[j],
                            piece_src, tint[j] * mod});
        }
    }
    EXPECT_EQ(regions(), want);
}

// Stored lists

TEST_F(SpriteFiguresTest, ListRunsSplitAtUnbatchableRecordsAndTextureChanges) {
    struct Case {
        const char *what;
        // One digit per record, in list order. Code 2 draws a 16 x 16 source at 32 x 32, which
        // cannot be batched and so cuts the run in two.
        std::vector<int> pattern; // per record: 0 body, 1 glow, 2 twice the size, 3 no texture
        // A run names its texture, first record, record count and multimesh slot. Slot -1 means
        // drawn directly, and such runs take no slot number: in the scaled case the slots are 0,
        // -1, 1.
        std::vector<SpriteRun> runs;
    };
    const std::vector<Case> cases = {
        {"one texture", {0, 0, 0}, {{body.rid, 0, 3, 0}}},
        {"texture change", {0, 0, 1, 1}, {{body.rid, 0, 2, 0}, {glow.rid, 2, 2, 1}}},
        {"scaled record", {0, 0, 2, 0}, {{body.rid, 0, 2, 0}, {body.rid, 2, 1, -1}, {body.rid, 3, 1, 1}}},
        {"invalid texture", {3, 0, 3}, {{RID(), 0, 1, -1}, {body.rid, 1, 1, 0}, {RID(), 2, 1, -1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Records r;
        for (int p : c.pattern) {
            const float x = float(r.tex.size() * 40);
            const Rect2 dst = p == 2 ? Rect2(x, 0, 32, 32) : Rect2(x, 0, 16, 16);
            r.add(dst, SRC16, p == 1 ? glow.rid : p == 3 ? RID() : body.rid);
        }
        const Color mod(1, 0.5f, 0.5f, 1);
        kit::call(batch, "list_set", 0, r.quads, r.tex, mod);
        const std::vector<SpriteRun> &runs = list(0).get_runs();
        // Fatal, since the loop reads both vectors by the same index.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t k = 0; k < runs.size(); k++) {
            EXPECT_EQ(runs[k].tex, c.runs[k].tex);
            EXPECT_EQ(runs[k].first, c.runs[k].first);
            EXPECT_EQ(runs[k].count, c.runs[k].count);
            EXPECT_EQ(runs[k].slot, c.runs[k].slot);
        }
        // Drawn: one multimesh per batched run with its texture, the others record by record.
        clear_log();
        // The result counts runs. Each direct run in these cases holds one record, so runs and
        // canvas commands match one to one.
        EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 0)), int64_t(c.runs.size()));
        std::vector<std::string> want;
        for (const SpriteRun &run : c.runs) want.push_back(run.slot >= 0 ? MULTIMESH : REGION);
        EXPECT_EQ(names_of(log()), want);
        // Two separate cursors, because the helpers list multimesh and region commands apart while
        // the expected runs mix them.
        size_t mm = 0, region = 0;
        for (const SpriteRun &run : c.runs) {
            if (run.slot >= 0) {
                EXPECT_EQ(multimeshes_of(log())[mm++].texture, run.tex);
            } else {
                const Region got = regions()[region++];
                EXPECT_EQ(got.tex, run.tex);
                // list_emit gets no colour, so this is the modulate kept from list_set.
                EXPECT_EQ(got.col, mod);
            }
        }
    }
}

TEST_F(SpriteFiguresTest, ListCapacityAndVisibleCountFollowTheRunLength) {
    struct Case {
        int count;
        // The smallest power of two that holds the run, but at least 16: 9 records take 16, and 17
        // take 32.
        int capacity;
        // Traced for 9: the largest power of two below it is 8, a quarter of that is 2, and 9
        // rounded up to a step of 2 is 10. For 17 the step is 4, giving 20; for 33 it is 8, giving
        // 40.
        int visible;
    };
    // Up to 8 exactly; above, steps of a quarter of the largest power of two below the length.
    for (const Case &c : std::vector<Case>{
             {1, 16, 1}, {8, 16, 8}, {9, 16, 10}, {16, 16, 16}, {17, 32, 20}, {20, 32, 20}, {33, 64, 40}}) {
        SCOPED_TRACE(c.count);
        // A new batch per case, because a reused multimesh keeps its larger capacity and would
        // hide the one that this count asks for.
        const Variant fresh = kit::make("SpriteBatch");
        Records r;
        r.add_row(c.count, body.rid);
        kit::call(fresh, "list_set", 0, r.quads, r.tex, WHITE);
        const oskel::SpriteList *l = spritetest::native(fresh)->get_list(0);
        ASSERT_EQ(l->get_pool().size(), 1u);
        const kit::MultimeshInfo info = kit::multimesh_info(l->get_pool()[0].multimesh);
        EXPECT_EQ(info.instance_count, c.capacity);
        EXPECT_EQ(l->get_pool()[0].capacity, c.capacity);
        EXPECT_EQ(info.visible_instances, c.visible);
        // The instances between the record count and the visible count are padding. Their zero x
        // and y scale collapses them to a point, so they are processed but cover no pixels. For 17
        // records these are instances 17, 18 and 19.
        for (int j = c.count; j < c.visible; j++) {
            const auto inst = spritetest::instance_of(info.buffer, j);
            EXPECT_EQ(inst[0], 0);
            EXPECT_EQ(inst[5], 0);
        }
        // The last real record still has its width of 16, so the padding starts right after it and
        // not one too early.
        EXPECT_EQ(spritetest::instance_of(info.buffer, c.count - 1)[0], 16);
    }
}

TEST_F(SpriteFiguresTest, ListInstancesCarryTransformModulateAndSourceRegion) {
    Records r;
    r.add(Rect2(10, 20, 16, 8), Rect2(32, 16, 16, 8), body.rid);
    // Mirrored by its negative width, and given as a texture object instead of a RID. It still
    // joins the first record in one run, since both name the same texture.
    r.add(Rect2(50, 24, -16, 8), Rect2(0, 8, 16, 8), body.object);
    const Color mod(0.25f, 0.5f, 0.75f, 0.9f);
    kit::call(batch, "list_set", 2, r.quads, r.tex, mod);
    const oskel::SpriteList &l = list(2);
    ASSERT_EQ(l.get_runs().size(), 1u);
    const kit::MultimeshInfo info = kit::multimesh_info(l.get_pool()[0].multimesh);
    EXPECT_EQ(info.transform_format, int32_t(RenderingServer::MULTIMESH_TRANSFORM_2D));
    EXPECT_TRUE(info.use_colors);
    EXPECT_TRUE(info.use_custom_data);
    EXPECT_FALSE(info.use_indirect);
    EXPECT_EQ(info.mesh, l.get_mesh());
    using Instance = std::array<float, 16>;
    // Sixteen floats per instance: two rows of the 2D transform with the origin in the fourth
    // place, then the colour, then the source region as custom data. For the mirrored record the x
    // scale is -16 and the origin moves from 50 to 66, so that the quad runs leftwards over the
    // same pixels.
    EXPECT_EQ(spritetest::instance_of(info.buffer, 0),
              (Instance{16, 0, 0, 10, 0, 8, 0, 20, 0.25f, 0.5f, 0.75f, 0.9f, 32 - 2048, 16 - 2048, 16, 8}));
    EXPECT_EQ(spritetest::instance_of(info.buffer, 1),
              (Instance{-16, 0, 0, 66, 0, 8, 0, 24, 0.25f, 0.5f, 0.75f, 0.9f, -2048, 8 - 2048, 16, 8}));
    // x from the smallest x - |w| to the largest x + |w|, y from the smallest y to the largest y + h.
    EXPECT_TRUE(info.has_custom_aabb);
    // In x, 10 - 16 gives -6 and 50 + 16 gives 66, a width of 72. In y the records span 20 to 28
    // and 24 to 32, a height of 12. Taking |w| on both sides covers a mirrored quad whichever way
    // it runs.
    EXPECT_EQ(info.custom_aabb, AABB(Vector3(-6, 20, 0), Vector3(72, 12, 0)));
}

TEST_F(SpriteFiguresTest, ListIdsOutsideTheRangeAreIgnored) {
    Records r;
    r.add_row(2, body.rid);
    // Comparing the number of server calls shows that a refused id allocates nothing, not merely
    // that it draws nothing.
    const size_t calls = kit::server_calls().size();
    kit::call(batch, "list_set", 65, r.quads, r.tex, WHITE);
    kit::call(batch, "list_set", -1, r.quads, r.tex, WHITE);
    EXPECT_EQ(kit::server_calls().size(), calls);
    EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 65)), 0);
    // Id 0 is in range but was not set yet, which counts as nothing to draw.
    EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 0)), 0);

    // Setting id 3 first leaves 0 to 2 without a list; they must read as null and emit nothing.
    kit::call(batch, "list_set", 3, r.quads, r.tex, WHITE);
    for (int id = 0; id < 3; id++) {
        EXPECT_EQ(sb->get_list(id), nullptr) << id;
        EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, id)), 0);
    }
    ASSERT_NE(sb->get_list(3), nullptr);
    EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 3)), 1);

    // The shorter of the texture list and the records decides; none leaves the list empty.
    r.tex.resize(1);
    kit::call(batch, "list_set", 3, r.quads, r.tex, WHITE);
    EXPECT_EQ(list(3).get_runs()[0].count, 1);
    kit::call(batch, "list_set", 3, r.quads, Array(), WHITE);
    clear_log();
    EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 3)), 0);
    EXPECT_TRUE(log().empty());
}

// Lists always draw into the canvas item, whatever the recorder; inst_off makes them draw record by record.
TEST_F(SpriteFiguresTest, ListEmitIgnoresTheRecorderAndHonoursInstOff) {
    Records r;
    r.add_row(3, body.rid);
    // Scaled, so it forms a direct run after the batched one and both ways of drawing are covered.
    r.add(Rect2(0, 40, 32, 32), SRC16, body.rid);
    const Color mod(0.5f, 0.5f, 0.5f, 1);
    kit::call(batch, "list_set", 0, r.quads, r.tex, mod);

    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 0)), 2);
    kit::call(rec, "end");
    EXPECT_EQ(names_of(log()), std::vector<std::string>({MULTIMESH, REGION}));
    // The recorder was active during the emit and yet holds no commands.
    EXPECT_EQ(int64_t(kit::call(rec, "size", 0)), 0);

    // The list is not built again after this call, so the switch is read when emitting, not when
    // storing.
    kit::call(batch, "set_inst_off", true);
    clear_log();
    // Still the number of runs, 2, although four regions are drawn.
    EXPECT_EQ(int64_t(kit::call(batch, "list_emit", target.rid, 0)), 2);
    const std::vector<Region> drawn = regions();
    ASSERT_EQ(drawn.size(), 4u);
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(drawn[size_t(j)], (Region{Rect2(float(20 * j), 0, 16, 16), body.rid, SRC16, mod}));
    EXPECT_EQ(drawn[3].dst, Rect2(0, 40, 32, 32));
}

// A rebuild reuses the list's multimeshes in order, reallocating one only when its run outgrows it; slots
// the new build does not reach keep their multimeshes but are not drawn.
TEST_F(SpriteFiguresTest, RebuildsReuseTheMultimeshes) {
    // Stores list 0 anew with one run per pair of record count and texture. Neighbouring pairs
    // need different textures, or their records would join into one run.
    const auto build = [&](const std::vector<std::pair<int, RID>> &p_runs) {
        Records r;
        for (const auto &[n, tex] : p_runs) r.add_row(n, tex);
        kit::call(batch, "list_set", 0, r.quads, r.tex, WHITE);
    };
    build({{20, body.rid}, {5, glow.rid}});
    // A copy, so the RIDs of the first build can be compared after later builds have changed the
    // pool.
    const std::vector<oskel::MultimeshSlot> first = list(0).get_pool();
    ASSERT_EQ(first.size(), 2u);
    const RID mesh = list(0).get_mesh();

    // Baselines for the counters: the checks below look at the increase since the first build.
    const size_t creates = count_calls("multimesh_create");
    const size_t allocations = count_calls("multimesh_allocate_data");
    const size_t meshes = count_calls("mesh_create");
    // Ten records fit into slot 0, which got a capacity of 32 for the first twenty. Slot 1 stays
    // in the pool unused, so the emit below draws one multimesh.
    build({{10, body.rid}});
    EXPECT_EQ(count_calls("multimesh_create"), creates);
    EXPECT_EQ(count_calls("multimesh_allocate_data"), allocations);
    EXPECT_EQ(list(0).get_pool().size(), 2u);
    EXPECT_EQ(list(0).get_pool()[0].multimesh, first[0].multimesh);
    clear_log();
    kit::call(batch, "list_emit", target.rid, 0);
    ASSERT_EQ(multimeshes_of(log()).size(), 1u);
    EXPECT_EQ(multimeshes_of(log())[0].multimesh, first[0].multimesh);
    EXPECT_EQ(kit::multimesh_info(first[0].multimesh).visible_instances, 10);

    // Forty records exceed the 32 of slot 0, so it is allocated again with 64. The multimesh
    // itself stays, which the create count further down confirms.
    build({{40, body.rid}});
    EXPECT_EQ(count_calls("multimesh_allocate_data"), allocations + 1);
    EXPECT_EQ(list(0).get_pool()[0].capacity, 64);
    // Three runs over two existing slots: the first two are reused in order and just the third
    // needs a new multimesh.
    build({{1, body.rid}, {1, glow.rid}, {1, body.rid}});
    EXPECT_EQ(count_calls("multimesh_create"), creates + 1);
    EXPECT_EQ(list(0).get_pool()[1].multimesh, first[1].multimesh);
    // The list shares one mesh among its multimeshes and keeps it through every build here.
    EXPECT_EQ(count_calls("mesh_create"), meshes);
    EXPECT_EQ(list(0).get_mesh(), mesh);
}

// Destroying the batch frees every stored list's multimeshes and mesh, then the batcher's; nothing twice.
TEST_F(SpriteFiguresTest, DestructionFreesTheListsThenTheBatcher) {
    Records r;
    r.add_row(3, body.rid);
    r.add_row(2, glow.rid);
    kit::call(batch, "list_set", 0, r.quads, r.tex, WHITE);
    kit::call(batch, "list_set", 4, r.quads, r.tex, WHITE);
    // The batcher makes its own multimesh when it draws instanced, so that the destructor has
    // something of its own to free besides the lists.
    kit::call(batch, "set_instanced", true);
    kit::call(batch, "emit_quads", target.rid, body.rid, r.quads);
    std::vector<RID> owned;
    // Collected in the order in which they must be freed: per list its multimeshes, then its mesh,
    // with the lower id first.
    for (int64_t id : {0, 4}) {
        for (const oskel::MultimeshSlot &slot : list(id).get_pool()) owned.push_back(slot.multimesh);
        owned.push_back(list(id).get_mesh());
    }
    // Storing a list draws nothing, so the sole multimesh in the log is the batcher's. Its mesh
    // must be looked up now, while the multimesh still exists.
    const RID batcher_mm = multimeshes_of(log()).at(0).multimesh;
    const RID batcher_mesh = kit::multimesh_info(batcher_mm).mesh;

    // From here on the call record holds just what the destruction does.
    kit::clear_server_calls();
    kit::clear_rid_misuses();
    // The raw pointer is cleared first because dropping the Variant, the last reference, destroys
    // the object it points to.
    sb = nullptr;
    batch = Variant();
    std::vector<RID> freed;
    for (const kit::ServerCall &call : kit::server_calls()) {
        if (call.name == "free_rid") freed.push_back(call.rid);
    }
    std::vector<RID> want = owned;
    want.push_back(batcher_mm);
    want.push_back(batcher_mesh);
    // Compares order as well as content, so a missing, extra or early free fails too.
    EXPECT_EQ(freed, want);
    EXPECT_TRUE(kit::rid_misuses().empty());
}

} // namespace
