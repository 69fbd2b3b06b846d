// DrawRoute, the one path of direct canvas commands: each command reaches the server with antialiasing off
// when no recorder records, lands in the recorder's slot (and not on the canvas) when one does, and replays
// as exactly the command it would have drawn. The server-only route ignores the recorder.

#include "draw/draw_route.hpp"

#include "draw_base_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/rendering_server.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace godot;
using oskel::DrawRoute;

namespace {

using drawtest::CanvasTarget;
using drawtest::TestTexture;

// The four channels all differ, so a swapped or dropped channel shows when the replayed arguments
// are compared with the drawn ones.
const Color COL(0.2f, 0.4f, 0.6f, 0.8f);

// Pairs one DrawRoute command with the server call and the recorder opcode it must become. The
// command is a callable taking the route, so the same call can run against a direct, a recording
// and a server-only route.
struct Case {
    std::string server_call;
    oskel::DrawOp op;
    std::function<void(const DrawRoute &, const RID &)> draw; // the second argument is a texture
};

// The lambdas capture pts and one by value, because these locals are gone by the time a test calls
// draw. Each entry must issue exactly one command: the tests assert a log or slot of size 1 after
// it.
std::vector<Case> every_command() {
    const PackedVector2Array pts = {Vector2(1, 1), Vector2(9, 2), Vector2(5, 8), Vector2(2, 6)};
    const PackedColorArray one = {COL};
    return {
        {"canvas_item_add_set_transform", oskel::DRAW_OP_XFORM,
         [](const DrawRoute &p_out, const RID &) { p_out.xform(Transform2D(0.5f, Vector2(3, 4))); }},
        {"canvas_item_add_rect", oskel::DRAW_OP_RECT,
         [](const DrawRoute &p_out, const RID &) { p_out.rect(Rect2(1, 2, 3, 4), COL); }},
        {"canvas_item_add_line", oskel::DRAW_OP_LINE,
         [](const DrawRoute &p_out, const RID &) { p_out.line(Vector2(1, 2), Vector2(7, 5), COL, 1.3f); }},
        {"canvas_item_add_polyline", oskel::DRAW_OP_POLYLINE,
         [pts, one](const DrawRoute &p_out, const RID &) { p_out.polyline(pts, one, 2.0f); }},
        {"canvas_item_add_multiline", oskel::DRAW_OP_MULTILINE,
         [pts, one](const DrawRoute &p_out, const RID &) { p_out.multiline(pts, one, 1.0f); }},
        {"canvas_item_add_polygon", oskel::DRAW_OP_POLYGON,
         [pts, one](const DrawRoute &p_out, const RID &p_tex) { p_out.polygon(pts, one, pts, p_tex); }},
        {"canvas_item_add_triangle_array", oskel::DRAW_OP_TRIS,
         [pts](const DrawRoute &p_out, const RID &) {
             // Two triangles share the edge from point 0 to point 2. There is one colour per
             // point, and the third differs so that their order matters.
             p_out.triangles(PackedInt32Array({0, 1, 2, 0, 2, 3}), pts,
                             PackedColorArray({COL, COL, Color(1, 0, 0, 1), COL}));
         }},
        {"canvas_item_add_circle", oskel::DRAW_OP_CIRCLE,
         [](const DrawRoute &p_out, const RID &) { p_out.circle(Vector2(5, 6), 3.3f, COL); }},
        {"canvas_item_add_texture_rect", oskel::DRAW_OP_TEX_RECT,
         [](const DrawRoute &p_out, const RID &p_tex) {
             p_out.texture_rect(Rect2(0, 0, 8, 8), p_tex, true, COL);
         }},
        {"canvas_item_add_texture_rect_region", oskel::DRAW_OP_TEX_REGION,
         [](const DrawRoute &p_out, const RID &p_tex) {
             // The negative width has to come through recording and replay with its sign, since
             // the arguments are compared one by one.
             p_out.texture_region(Rect2(2, 3, -4, 4), p_tex, Rect2(1, 1, 4, 4), COL);
         }},
    };
}

class DrawRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        rs = RenderingServer::get_singleton();
        recorder = kit::make("DrawRec");
    }
    // Ends a recording that a test left running, as TheServerOnlyRouteIgnoresTheRecorder does. A
    // DrawRoute finds the active recorder without being handed it, so a recording still open could
    // catch commands meant for a canvas.
    void TearDown() override { kit::call(recorder, "end"); }

    // Reaches the native slot behind the scripted object. The cast is dereferenced unchecked, so
    // it may be called only once SetUp has made the DrawRec.
    const oskel::DrawSlot &slot0() const {
        return *Object::cast_to<oskel::DrawRec>(static_cast<Object *>(recorder))->slot(0);
    }

    RenderingServer *rs = nullptr;
    Variant recorder;
    TestTexture tex{8, 8};
};

// Runs every command three times, drawn, recorded and replayed, each time into a CanvasTarget of
// its own so that the logs stay apart. The drawn pass needs an idle recorder, which the "end" of
// the previous round provides.
TEST_F(DrawRouteTest, EachCommandIsDrawnOrRecordedAndReplaysAsDrawn) {
    for (const Case &c : every_command()) {
        SCOPED_TRACE(c.server_call);
        CanvasTarget direct;
        c.draw(DrawRoute(rs, direct.rid), tex.rid);
        const std::vector<kit::CanvasCmd> &drawn = kit::canvas_log(direct.rid);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].name, c.server_call);
        // Antialiasing, where the command has it, is its last argument.
        const bool has_aa = c.op == oskel::DRAW_OP_RECT || c.op == oskel::DRAW_OP_LINE ||
                            c.op == oskel::DRAW_OP_POLYLINE || c.op == oskel::DRAW_OP_MULTILINE ||
                            c.op == oskel::DRAW_OP_CIRCLE;
        if (has_aa) {
            EXPECT_FALSE(bool(drawn[0].args.back()));
        }

        // Drops the command of the previous case, so that the size check on slot 0 counts this one
        // alone.
        kit::call(recorder, "clear");
        kit::call(recorder, "begin", 0);
        CanvasTarget recorded;
        c.draw(DrawRoute(rs, recorded.rid), tex.rid);
        kit::call(recorder, "end");
        // An empty log shows that recording replaces the server call and does not merely accompany
        // it.
        EXPECT_TRUE(kit::canvas_log(recorded.rid).empty());
        ASSERT_EQ(slot0().cmds.size(), 1u);
        EXPECT_EQ(slot0().cmds[0].op, c.op);

        CanvasTarget replayed;
        // emit takes the canvas item node where DrawRoute takes its RID. Both come from the same
        // target, so the replay is read back under replayed.rid.
        kit::call(recorder, "emit", 0, replayed.node, 1.0);
        // Copied, not bound by reference, because the transform case cuts it down to its middle
        // command.
        std::vector<kit::CanvasCmd> replay = kit::canvas_log(replayed.rid);
        // A replayed transform is framed by identity transforms, so it cannot leak into later drawing.
        if (c.op == oskel::DRAW_OP_XFORM) {
            ASSERT_EQ(replay.size(), 3u);
            replay = {replay[1]};
        }
        ASSERT_EQ(replay.size(), 1u);
        EXPECT_EQ(replay[0].name, drawn[0].name);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(replay[0].args.size(), drawn[0].args.size());
        // The logged arguments leave out the canvas item, which is why two different targets can
        // give equal lists.
        for (size_t i = 0; i < drawn[0].args.size(); i++) {
            EXPECT_EQ(replay[0].args[i], drawn[0].args[i]) << "argument " << i;
        }
    }
}

// The recording stays open throughout, so each command has a recorder it could wrongly go to.
TEST_F(DrawRouteTest, TheServerOnlyRouteIgnoresTheRecorder) {
    kit::call(recorder, "begin", 0);
    for (const Case &c : every_command()) {
        SCOPED_TRACE(c.server_call);
        CanvasTarget target;
        const DrawRoute out = DrawRoute::server_only(rs, target.rid);
        EXPECT_EQ(out.recorder(), nullptr);
        c.draw(out, tex.rid);
        const std::vector<kit::CanvasCmd> &drawn = kit::canvas_log(target.rid);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].name, c.server_call);
    }
    // Checked once after the loop: a single command that strayed into the recorder would still be
    // in the slot.
    EXPECT_TRUE(slot0().cmds.empty());
}

// The recorder is looked up per command, so a route made before a recording starts records into it.
TEST_F(DrawRouteTest, TheRecorderIsReadAtEveryCommand) {
    // Three rectangles at x 0, 1 and 2 go through one route before, during and after a recording.
    // The canvas gets the first and the last, the slot the middle one.
    CanvasTarget target;
    const DrawRoute out(rs, target.rid);
    out.rect(Rect2(0, 0, 1, 1), COL);
    kit::call(recorder, "begin", 0);
    out.rect(Rect2(1, 0, 1, 1), COL);
    kit::call(recorder, "end");
    out.rect(Rect2(2, 0, 1, 1), COL);
    EXPECT_EQ(kit::canvas_log(target.rid).size(), 2u);
    ASSERT_EQ(slot0().cmds.size(), 1u);
    // dst[0] holds the rectangle's x, and 1 identifies the rectangle drawn between begin and end.
    EXPECT_EQ(slot0().cmds[0].dst[0], 1);
}

} // namespace
