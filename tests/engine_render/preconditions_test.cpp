/*
 * Checks which canvas commands are refused and which pass. A table pairs each malformed call with
 * valid neighbours, and a single loop sends every row to the fixture's canvas item and compares
 * the log, the command count and the error list with the row's accepted flag. Log and errors are
 * cleared before each row, while the command count is measured as a difference. A separate test
 * pins the message for a polygon that cannot be triangulated.
 */
#include "render_test_kit.hpp"

#include <functional>

using namespace godot;
using rendertest::colours;
using rendertest::indices;
using rendertest::points;
using rendertest::RenderFixture;

using Preconditions = RenderFixture;

namespace {

// One call with its verdict. The accepted flag alone decides all the expected numbers: one log
// entry, one counted command and no error, or nothing recorded and a single error.
struct Case {
    const char *what;
    bool accepted;
    std::function<void(RenderingServer *, RID)> draw;
};

// Four points, so the lengths that fit differ by command: a multiline sees two segments and takes
// 1 or 2 colours, while a polygon takes none, 1 or 4.
const PackedVector2Array SQUARE = points({{0, 0}, {4, 0}, {4, 4}, {0, 4}});

} // namespace

// What the engine refuses it reports once and draws nothing; the neighbouring valid inputs go through, so
// the checks are no wider than the engine's.
TEST_F(Preconditions, EngineRefusalsReportOnceAndRecordNothing) {
    const std::vector<Case> table = {
        {"multiline, two points, one colour", true,
         [](RenderingServer *s, RID i) {
             s->canvas_item_add_multiline(i, points({{0, 0}, {1, 0}}), colours(1));
         }},
        {"multiline, one colour per segment", true,
         [](RenderingServer *s, RID i) { s->canvas_item_add_multiline(i, SQUARE, colours(2)); }},
        {"multiline, odd point count", false,
         [](RenderingServer *s, RID i) {
             // The third point starts a segment that has no end.
             s->canvas_item_add_multiline(i, points({{0, 0}, {1, 0}, {2, 0}}), colours(1));
         }},
        {"multiline, no points", false,
         [](RenderingServer *s, RID i) {
             // Zero is an even number, so a check for odd counts alone would let this through.
             s->canvas_item_add_multiline(i, PackedVector2Array(), colours(1));
         }},
        {"multiline, one colour per point", false,
         [](RenderingServer *s, RID i) { s->canvas_item_add_multiline(i, SQUARE, colours(4)); }},
        {"multiline, no colours", false,
         [](RenderingServer *s, RID i) { s->canvas_item_add_multiline(i, SQUARE, PackedColorArray()); }},
        {"polyline, two points", true,
         [](RenderingServer *s, RID i) {
             s->canvas_item_add_polyline(i, points({{0, 0}, {1, 0}}), colours(2));
         }},
        {"polyline, one point", false,
         [](RenderingServer *s, RID i) {
             // The colour count fits, which leaves the single point as the only reason to refuse.
             s->canvas_item_add_polyline(i, points({{0, 0}}), colours(1));
         }},
        {"polyline, colours neither one nor per point", false,
         [](RenderingServer *s, RID i) { s->canvas_item_add_polyline(i, SQUARE, colours(3)); }},
        {"polygon, colours per point and uvs", true,
         [](RenderingServer *s, RID i) { s->canvas_item_add_polygon(i, SQUARE, colours(4), SQUARE); }},
        {"polygon, no colours", true,
         [](RenderingServer *s, RID i) { s->canvas_item_add_polygon(i, SQUARE, PackedColorArray()); }},
        {"polygon, uvs of the wrong length", false,
         [](RenderingServer *s, RID i) {
             // One colour is valid here, so the refusal can only come from the uvs. Unlike
             // colours, a single uv is not spread over all points.
             s->canvas_item_add_polygon(i, SQUARE, colours(1), points({{0, 0}}));
         }},
        {"polygon, colours of the wrong length", false,
         [](RenderingServer *s, RID i) { s->canvas_item_add_polygon(i, SQUARE, colours(2)); }},
        {"polygon, two points", false,
         [](RenderingServer *s, RID i) {
             // Two points enclose no area and leave nothing to triangulate.
             s->canvas_item_add_polygon(i, points({{0, 0}, {1, 1}}), colours(1));
         }},
        {"polygon, crossing itself", false,
         [](RenderingServer *s, RID i) {
             // All the counts are right; this bow tie fails only once it is triangulated.
             s->canvas_item_add_polygon(i, points({{0, 0}, {4, 4}, {4, 0}, {0, 4}}), colours(1));
         }},
        {"triangles, indexed", true,
         [](RenderingServer *s, RID i) {
             // Corners 0 and 2 are used twice, yet four colours are enough, since colours belong
             // to points and not to indices.
             s->canvas_item_add_triangle_array(i, indices({0, 1, 2, 0, 2, 3}), SQUARE, colours(4));
         }},
        {"triangles, unindexed with one colour", true,
         [](RenderingServer *s, RID i) {
             // With an empty index list the points themselves are taken in threes.
             s->canvas_item_add_triangle_array(i, PackedInt32Array(), points({{0, 0}, {1, 0}, {0, 1}}),
                                               colours(1));
         }},
        {"triangles, index past the last point", false,
         [](RenderingServer *s, RID i) {
             // Valid indices for four points are 0 to 3, so 4 is the first one out of range.
             s->canvas_item_add_triangle_array(i, indices({0, 1, 4}), SQUARE, colours(4));
         }},
        {"triangles, negative index", false,
         [](RenderingServer *s, RID i) {
             // Indices are signed, so a check against the upper limit alone would miss this one.
             s->canvas_item_add_triangle_array(i, indices({0, -1, 2}), SQUARE, colours(4));
         }},
        {"triangles, index count not a multiple of three", false,
         [](RenderingServer *s, RID i) {
             // Both indices are in range; two of them simply do not make a triangle.
             s->canvas_item_add_triangle_array(i, indices({0, 1}), SQUARE, colours(4));
         }},
        {"triangles, colours of the wrong length", false,
         [](RenderingServer *s, RID i) {
             // Three colours match the three indices but not the four points, which is the count
             // that matters.
             s->canvas_item_add_triangle_array(i, indices({0, 1, 2}), SQUARE, colours(3));
         }},
        {"triangles, uvs of the wrong length", false,
         [](RenderingServer *s, RID i) {
             s->canvas_item_add_triangle_array(i, indices({0, 1, 2}), SQUARE, colours(1), points({{0, 0}}));
         }},
        {"triangles, no points", false,
         [](RenderingServer *s, RID i) {
             // Zero points and zero indices are both multiples of three, so the empty case needs a
             // refusal of its own.
             s->canvas_item_add_triangle_array(i, PackedInt32Array(), PackedVector2Array(), colours(1));
         }},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.what);
        // Both are emptied for each row, so the sizes checked below belong to this call alone.
        kit::clear_canvas_log(ci);
        kit::clear_engine_errors();
        const int64_t before = kit::command_count();
        c.draw(rs, ci);
        EXPECT_EQ(kit::canvas_log(ci).size(), c.accepted ? 1u : 0u);
        // Shows that a refused command is left out of the count as well as the log.
        EXPECT_EQ(kit::command_count() - before, c.accepted ? 1 : 0);
        EXPECT_EQ(kit::engine_errors().size(), c.accepted ? 0u : 1u);
    }
}

TEST_F(Preconditions, UnsolvablePolygonNamesTheTriangulationFailure) {
    rs->canvas_item_add_polygon(ci, points({{0, 0}, {4, 4}, {4, 0}, {0, 4}}), colours(1));
    // Must stop the test on failure, because the first error is read next.
    ASSERT_EQ(kit::engine_errors().size(), 1u);
    // Searches for the message within the error, so any text around it does not matter. It proves
    // that triangulation refused the polygon and not an earlier check on lengths.
    EXPECT_NE(kit::engine_errors()[0].find("Invalid polygon data, triangulation failed."), std::string::npos)
        << kit::engine_errors()[0];
}
