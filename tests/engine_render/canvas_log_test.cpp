/*
 * Checks the recording side of the rendering kit. Tests send commands through the RenderingServer
 * pointer rs, mostly to the fixture's canvas item ci, and read them back from a log kept per item,
 * a list of server calls and a running command count. These records are reached through free
 * functions in kit, not through the fixture, so tests clear them or measure differences before
 * they check. Count-only mode is a switch of the same kind and has to be turned off again after
 * use.
 */
#include "render_test_kit.hpp"

#include <godot_cpp/variant/transform2d.hpp>

#include <functional>

using namespace godot;
using rendertest::colours;
using rendertest::indices;
using rendertest::points;
using rendertest::RenderFixture;

using CanvasLog = RenderFixture;

namespace {

// One row of the command table: the method name expected in the log, a callable that issues the
// command, and the arguments the log should then hold.
struct Expect {
    const char *name;
    std::function<void(RenderingServer *, RID)> draw;
    // The Variant types matter as well as the values: a width is written -1.0 and an index count
    // -1, because the test compares types too.
    std::vector<Variant> args;
};

} // namespace

// Each command as the library calls it (relying on the defaults) and what the log holds: the arguments
// after the canvas item, in the method's order, defaults filled in.
TEST_F(CanvasLog, RecordsEveryCommandWithItsDefaults) {
    const PackedVector2Array tri = points({{0, 0}, {4, 0}, {0, 4}});
    const PackedVector2Array pair = points({{0, 0}, {4, 0}});
    const PackedColorArray one = colours(1);
    // A canvas item's RID stands in for a texture here; the test only checks that the RID passed
    // in is the one logged.
    const RID tex = rs->canvas_item_create();
    const RID mm = rs->multimesh_create();
    const Transform2D xf(0.5f, Vector2(3, 4));
    // The modulate colour the texture commands fill in when the caller leaves it out.
    const Color white(1, 1, 1, 1);
    // These components are exact in float32, so they come back unchanged.
    const Color c(0.25, 0.5, 0.75, 1);

    // The lambdas capture the locals above by reference, which holds because the table is used
    // only within this test. Most rows leave trailing arguments out, so their expected lists are
    // longer than the calls: the line call passes three arguments after the item and must log
    // five.
    const std::vector<Expect> table = {
        {"canvas_item_add_line",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_line(i, Vector2(1, 2), Vector2(3, 4), c); },
         {Vector2(1, 2), Vector2(3, 4), c, -1.0, false}},
        {"canvas_item_add_polyline",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_polyline(i, tri, one); },
         {tri, one, -1.0, false}},
        {"canvas_item_add_multiline",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_multiline(i, pair, one, 1.0); },
         {pair, one, 1.0, false}},
        {"canvas_item_add_rect",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_rect(i, Rect2(1, 2, 3, 4), c); },
         {Rect2(1, 2, 3, 4), c, false}},
        {"canvas_item_add_circle",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_circle(i, Vector2(5, 6), 2.5, c, true); },
         {Vector2(5, 6), 2.5, c, true}},
        {"canvas_item_add_texture_rect",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_texture_rect(i, Rect2(0, 0, 8, 8), tex); },
         {Rect2(0, 0, 8, 8), tex, false, white, false}},
        {"canvas_item_add_texture_rect_region",
         [&](RenderingServer *s, RID i) {
             s->canvas_item_add_texture_rect_region(i, Rect2(0, 0, 8, 8), tex, Rect2(16, 0, 8, 8));
         },
         {Rect2(0, 0, 8, 8), tex, Rect2(16, 0, 8, 8), white, false, true}},
        {"canvas_item_add_polygon",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_polygon(i, tri, one); },
         {tri, one, PackedVector2Array(), RID()}},
        {"canvas_item_add_triangle_array",
         [&](RenderingServer *s, RID i) {
             s->canvas_item_add_triangle_array(i, indices({0, 1, 2}), tri, colours(3));
         },
         {indices({0, 1, 2}), tri, colours(3), PackedVector2Array(), PackedInt32Array(), PackedFloat32Array(),
          RID(), -1}},
        {"canvas_item_add_multimesh",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_multimesh(i, mm); },
         {mm, RID()}},
        {"canvas_item_add_set_transform",
         [&](RenderingServer *s, RID i) { s->canvas_item_add_set_transform(i, xf); },
         {xf}},
    };
    for (const Expect &e : table) {
        SCOPED_TRACE(e.name);
        // Without this the log would still hold the previous row's command and the size check of 1
        // would fail from the second row on.
        kit::clear_canvas_log(ci);
        e.draw(rs, ci);
        const std::vector<kit::CanvasCmd> &log = kit::canvas_log(ci);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].name, e.name);
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // k.
        ASSERT_EQ(log[0].args.size(), e.args.size());
        for (size_t k = 0; k < e.args.size(); k++) {
            // Checked apart from the value because Variant's == treats an int and a float of the
            // same value as equal.
            EXPECT_EQ(log[0].args[k].get_type(), e.args[k].get_type()) << "argument " << k;
            EXPECT_TRUE(log[0].args[k] == e.args[k]) << "argument " << k;
        }
    }
    // Errors are not cleared between rows, so this one check covers the whole table.
    EXPECT_TRUE(kit::engine_errors().empty());
    rs->free_rid(tex);
    rs->free_rid(mm);
}

TEST_F(CanvasLog, KeepsOrderPerItemAndClearEmptiesIt) {
    // Commands to the two items are interleaved, so a log shared between them would show ten
    // entries, or the wrong ones.
    const RID other = rs->canvas_item_create();
    for (int i = 0; i < 5; i++) {
        rs->canvas_item_add_rect(ci, Rect2(float(i), 0, 1, 1), Color());
        rs->canvas_item_add_line(other, Vector2(), Vector2(float(i), 0), Color());
    }
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(ci);
    ASSERT_EQ(log.size(), 5u);
    // Each rectangle's x is its loop index, so reading 0 to 4 in sequence proves the order.
    for (int i = 0; i < 5; i++) EXPECT_EQ(Rect2(log[size_t(i)].args[0]).position.x, float(i));
    EXPECT_EQ(kit::canvas_log(other).size(), 5u);

    rs->canvas_item_clear(ci);
    EXPECT_TRUE(kit::canvas_log(ci).empty());
    // Clearing one item must leave the other's five commands alone.
    EXPECT_EQ(kit::canvas_log(other).size(), 5u);
    // A cleared item still takes commands, and its log starts again from one entry.
    rs->canvas_item_add_rect(ci, Rect2(9, 0, 1, 1), Color());
    EXPECT_EQ(kit::canvas_log(ci).size(), 1u);
    rs->free_rid(other);
}

// The log holds copies: the caller may keep writing its arrays after the call.
TEST_F(CanvasLog, ArgumentsAreKeptByValue) {
    PackedVector2Array pts = points({{0, 0}, {1, 0}});
    PackedColorArray cols = colours(1);
    rs->canvas_item_add_multiline(ci, pts, cols);
    // Written after the command was sent. Had the log shared storage with pts, the first point
    // would read (7, 7) below instead of (0, 0).
    pts.set(0, Vector2(7, 7));
    cols.set(0, Color(0, 0, 1, 1));
    const kit::CanvasCmd &cmd = kit::canvas_log(ci).at(0);
    EXPECT_EQ(PackedVector2Array(cmd.args[0])[0], Vector2(0, 0));
    // The first entry that colours() makes is opaque red, so blue here would mean the later write
    // had got through.
    EXPECT_EQ(PackedColorArray(cmd.args[1])[0], Color(1, 0, 0, 1));
}

TEST_F(CanvasLog, CommandsToTheEmptyRidAreKeptUnderIt) {
    // This log belongs to no item of the fixture, so it is emptied before the test for a known
    // start and again at the end for whatever runs next.
    kit::clear_canvas_log(RID());
    rs->canvas_item_add_rect(RID(), Rect2(0, 0, 2, 2), Color());
    EXPECT_EQ(kit::canvas_log(RID()).size(), 1u);
    EXPECT_TRUE(kit::engine_errors().empty());
    kit::clear_canvas_log(RID());
}

TEST_F(CanvasLog, ServerCallsListCreationsCommandsAndFrees) {
    // Drops calls made during set-up, so that index 0 below is the multimesh creation.
    kit::clear_server_calls();
    const RID mm = rs->multimesh_create();
    rs->multimesh_allocate_data(mm, 1, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    rs->canvas_item_add_multimesh(ci, mm);
    rs->free_rid(mm);
    const std::vector<kit::ServerCall> &calls = kit::server_calls();
    const std::vector<std::string> names = {"multimesh_create", "multimesh_allocate_data",
                                            "canvas_item_add_multimesh", "free_rid"};
    ASSERT_EQ(calls.size(), names.size());
    for (size_t i = 0; i < names.size(); i++) EXPECT_EQ(calls[i].name, names[i]);
    // For a creation the recorded RID is the one returned. For a canvas command it is the canvas
    // item, not the multimesh passed as an argument, and for free_rid it is the RID being freed.
    EXPECT_EQ(calls[0].rid, mm);
    EXPECT_EQ(calls[2].rid, ci);
    EXPECT_EQ(calls[3].rid, mm);
}

// Benchmarks draw without a log: commands are counted, nothing is kept.
TEST_F(CanvasLog, CountOnlyModeCountsWithoutKeeping) {
    kit::clear_server_calls();
    // The count runs on across tests, so only differences from this starting value mean anything.
    const int64_t before = kit::command_count();
    kit::set_count_only(true);
    for (int i = 0; i < 100; i++) rs->canvas_item_add_rect(ci, Rect2(0, 0, 1, 1), Color());
    // Refused commands are not counted.
    rs->canvas_item_add_multiline(ci, points({{0, 0}}), colours(1));
    // Back to normal recording before the checks and the last command below.
    kit::set_count_only(false);
    // 100 and not 101: the one-point multiline was refused.
    EXPECT_EQ(kit::command_count() - before, 100);
    EXPECT_TRUE(kit::canvas_log(ci).empty());
    EXPECT_TRUE(kit::server_calls().empty());
    // Refusals still report their error in count-only mode, though nothing is logged.
    EXPECT_EQ(kit::engine_errors().size(), 1u);

    // The same count continues in normal mode, 100 + 1, while the log holds just this command.
    rs->canvas_item_add_rect(ci, Rect2(0, 0, 1, 1), Color());
    EXPECT_EQ(kit::command_count() - before, 101);
    EXPECT_EQ(kit::canvas_log(ci).size(), 1u);
}
