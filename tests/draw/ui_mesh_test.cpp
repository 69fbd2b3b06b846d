// UiMeshN through its script face: the shapes a script draws arrive as one triangle array per flush.

#include "draw/ui_mesh.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

const Color RED(1, 0, 0, 1);
const Color BLUE(0, 0, 1, 0.5);

// One flushed triangle array, as the rendering server received it.
struct Mesh {
    std::vector<Vector2> points;
    std::vector<Color> colors;
    std::vector<int> indices;
};

// Draws through script calls on a UiMeshN and reads the result from the canvas log of a real
// Node2D. The usual path is to draw shapes, call flushed, and compare the points, colours and
// indices that arrive.
class UiMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        mesh = kit::make("UiMeshN");
        // Nodes are not reference counted, so the one made here must be deleted in TearDown.
        item = memnew(Node2D);
        ci = item->get_canvas_item();
        // Starts from an empty log, since flushed expects exactly one command.
        kit::clear_canvas_log(ci);
    }
    void TearDown() override {
        // Runs after each test, so the object must still be consistent after whatever the test
        // drew, including refused shapes.
        EXPECT_TRUE(Object::cast_to<oskel::UiMeshN>(static_cast<Object *>(mesh))->validate());
        memdelete(item);
    }

    // Flushes into the test's canvas item and returns the one triangle array that must arrive.
    Mesh flushed() {
        kit::call(mesh, "flush", item);
        // A reference to the live log, so the arrays are copied out before the log is cleared
        // below.
        const auto &log = kit::canvas_log(ci);
        Mesh out;
        EXPECT_EQ(log.size(), 1u);
        // gtest's ASSERT macros work only in functions returning void. This returns an empty Mesh
        // instead, so that log[0] is not read when nothing arrived.
        if (log.size() != 1) return out;
        EXPECT_EQ(log[0].name, "canvas_item_add_triangle_array");
        // The command's arguments come in the order of the server method: indices first, then
        // points, then colours.
        const PackedInt32Array indices = log[0].args[0];
        const PackedVector2Array points = log[0].args[1];
        const PackedColorArray colors = log[0].args[2];
        for (int64_t i = 0; i < indices.size(); i++) out.indices.push_back(indices[i]);
        for (int64_t i = 0; i < points.size(); i++) out.points.push_back(points[i]);
        for (int64_t i = 0; i < colors.size(); i++) out.colors.push_back(colors[i]);
        // Lets a test draw and flush again and still find one command.
        kit::clear_canvas_log(ci);
        return out;
    }
    bool is_empty() { return bool(kit::call(mesh, "is_empty")); }

    Variant mesh;
    Node2D *item = nullptr;
    RID ci;
};

// Two triangles that share the diagonal from the first to the third corner: for first vertex 4
// these are 4, 5, 6 and 4, 6, 7.
std::vector<int> quad_indices(int p_first) {
    return {p_first, p_first + 1, p_first + 2, p_first, p_first + 2, p_first + 3};
}

// For points that went through sine and cosine, where exact comparison would fail on rounding. The
// size check returns from this helper, which keeps the loop in range, but the calling test goes
// on.
void expect_points_near(const std::vector<Vector2> &p_actual, const std::vector<Vector2> &p_expected) {
    ASSERT_EQ(p_actual.size(), p_expected.size());
    for (size_t i = 0; i < p_actual.size(); i++) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(p_actual[i].x, p_expected[i].x, 1e-4);
        EXPECT_NEAR(p_actual[i].y, p_expected[i].y, 1e-4);
    }
}

TEST_F(UiMeshTest, MethodTableWithDefaults) {
    struct Row {
        const char *name;
        std::vector<std::string> args;
        // Defaults belong to the last arguments. For draw_set_transform the two values are those
        // of rot and scale, so pos must be given.
        std::vector<Variant> defaults;
    };
    const std::vector<Row> expected = {
        {"is_empty", {}, {}},
        {"draw_set_transform", {"pos", "rot", "scale"}, {0.0, Vector2(1, 1)}},
        {"draw_rect", {"rect", "color", "filled", "width"}, {true, -1.0}},
        {"draw_colored_polygon", {"points", "color"}, {}},
        {"draw_circle", {"center", "radius", "color", "segments"}, {48}},
        {"draw_line", {"from", "to", "color", "width"}, {1.0}},
        {"draw_arc", {"center", "radius", "start", "end", "points", "color", "width"}, {1.0}},
        {"flush", {"ci"}, {}},
    };
    const auto rows = kit::methods_of("UiMeshN");
    // Order counts as well as content, because rows are compared by position.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].arg_names, expected[i].args);
        EXPECT_EQ(rows[i].default_values, expected[i].defaults);
        // The first row, is_empty, is the one const method; the others change the mesh.
        EXPECT_EQ(rows[i].is_const, i == 0);
        EXPECT_FALSE(rows[i].is_static);
    }
}

TEST_F(UiMeshTest, FilledRectIsOneQuadWhateverTheSizeSigns) {
    const std::vector<Vector2> expected = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    // The same area, x 10 to 30 and y 10 to 20, given from three different corners. The points
    // must start at the top left and run the same way round each time, so the sign of the size
    // changes neither corners nor winding.
    for (const Rect2 &rect : {Rect2(10, 10, 20, 10), Rect2(30, 10, -20, 10), Rect2(30, 20, -20, -10)}) {
        SCOPED_TRACE(::testing::Message() << rect.size.x << " x " << rect.size.y);
        kit::call(mesh, "draw_rect", rect, RED);
        const Mesh m = flushed();
        EXPECT_EQ(m.points, expected);
        EXPECT_EQ(m.indices, quad_indices(0));
        EXPECT_EQ(m.colors, std::vector<Color>(4, RED));
    }
}

// With width 4 the half width is 2: the top band runs from (-2, -2) to (12, 2) and the left one
// from (-2, 2) to (2, 8). The bands meet without overlapping, so a translucent colour is not
// blended twice at the corners.
TEST_F(UiMeshTest, OutlineIsFourBandsCentredOnTheEdges) {
    struct Case {
        const char *name;
        // Kept as a list so that leaving the argument out and passing a value are tested as
        // separate calls.
        std::vector<Variant> width; // empty: the default
        float hw;
    };
    const Case cases[] = {
        {"default", {}, 0.5f}, {"negative", {-3.0}, 0.5f}, {"one", {1.0}, 0.5f}, {"four", {4.0}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.width.empty()) {
            kit::call(mesh, "draw_rect", Rect2(0, 0, 10, 10), RED, false);
        } else {
            kit::call(mesh, "draw_rect", Rect2(0, 0, 10, 10), RED, false, c.width[0]);
        }
        const float h = c.hw;
        // Top and bottom span the outer width, the sides fit between them.
        const std::vector<Vector2> expected = {
            {-h, -h},     {10 + h, -h},     {10 + h, h},      {-h, h},         // top
            {-h, 10 - h}, {10 + h, 10 - h}, {10 + h, 10 + h}, {-h, 10 + h},    // bottom
            {-h, h},      {h, h},           {h, 10 - h},      {-h, 10 - h},    // left
            {10 - h, h},  {10 + h, h},      {10 + h, 10 - h}, {10 - h, 10 - h} // right
        };
        const Mesh m = flushed();
        EXPECT_EQ(m.points, expected);
        std::vector<int> indices;
        // Each band is a quad of its own with four vertices, so the bands start at vertices 0, 4,
        // 8 and 12.
        for (int q = 0; q < 4; q++) {
            for (int i : quad_indices(4 * q)) indices.push_back(i);
        }
        EXPECT_EQ(m.indices, indices);
    }
}

TEST_F(UiMeshTest, LineIsARectangleWithSquareEnds) {
    kit::call(mesh, "draw_line", Vector2(0, 0), Vector2(10, 0), RED);
    // The default width of 1 puts half a unit on either side. The ends stop at the given points
    // and are not extended by the half width.
    EXPECT_EQ(flushed().points, (std::vector<Vector2>{{0, -0.5}, {10, -0.5}, {10, 0.5}, {0, 0.5}}));

    kit::call(mesh, "draw_line", Vector2(3, 2), Vector2(3, 8), BLUE, 4.0);
    const Mesh vertical = flushed();
    // Going down from (3, 2) to (3, 8) with width 4, the first side lies at x 5 and the second at
    // x 1. The points run along the first side and back along the second, as for the horizontal
    // line.
    EXPECT_EQ(vertical.points, (std::vector<Vector2>{{5, 2}, {5, 8}, {1, 8}, {1, 2}}));
    EXPECT_EQ(vertical.indices, quad_indices(0));

    // Too short to have a direction: nothing at all.
    kit::call(mesh, "draw_line", Vector2(4, 4), Vector2(4, 4), RED);
    // A length of 0.0005 is treated like zero, since dividing by it to get a direction would be
    // unreliable.
    kit::call(mesh, "draw_line", Vector2(4, 4), Vector2(4.0005, 4), RED);
    EXPECT_TRUE(is_empty());
}

TEST_F(UiMeshTest, ArcIsABandOfSampledSegments) {
    // Three samples over half a turn lie at angles 0, a quarter and a half turn. Width 2 around
    // radius 10 gives the radii 9 and 11.
    kit::call(mesh, "draw_arc", Vector2(0, 0), 10.0, 0.0, Math::PI, 3, RED, 2.0);
    const Mesh m = flushed();
    // Samples come in pairs, inner point before outer.
    expect_points_near(m.points, {{9, 0}, {11, 0}, {0, 9}, {0, 11}, {-9, 0}, {-11, 0}});
    // A segment between two samples takes two triangles. With b as its first vertex they are b, b
    // + 1, b + 2 and b + 1, b + 3, b + 2, and b moves on by 2, so neighbouring segments share a
    // pair.
    EXPECT_EQ(m.indices, (std::vector<int>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}));

    // One sample makes no segment, so nothing is added, not even vertices.
    kit::call(mesh, "draw_arc", Vector2(5, 5), 4.0, 0.0, 1.0, 1, RED);
    EXPECT_TRUE(is_empty());

    kit::call(mesh, "draw_arc", Vector2(0, 0), 4.0, 0.0, Math::PI / 2, 2, RED);
    const Mesh one = flushed();
    // The default width of 1 gives the radii 3.5 and 4.5 around 4.
    expect_points_near(one.points, {{3.5, 0}, {4.5, 0}, {0, 3.5}, {0, 4.5}});
    EXPECT_EQ(one.indices, (std::vector<int>{0, 1, 2, 1, 3, 2}));
}

TEST_F(UiMeshTest, CircleIsAClosedFan) {
    kit::call(mesh, "draw_circle", Vector2(0, 0), 5.0, RED);
    const Mesh m = flushed();
    // The default of 48 segments needs 48 rim vertices and the centre, which comes first.
    ASSERT_EQ(m.points.size(), 49u);
    ASSERT_EQ(m.indices.size(), 48u * 3);
    EXPECT_EQ(m.points[0], Vector2(0, 0));
    for (size_t i = 1; i < m.points.size(); i++) EXPECT_NEAR(m.points[i].length(), 5.0, 1e-4);
    // Vertex 13 is rim vertex 12, and 12 of 48 steps are 90 degrees.
    EXPECT_NEAR(m.points[13].y, 5.0, 1e-4); // a quarter turn after the first rim vertex
    EXPECT_EQ(std::vector<int>(m.indices.begin(), m.indices.begin() + 3), (std::vector<int>{0, 1, 2}));
    // The last triangle goes back to rim vertex 1 instead of adding a second vertex at the same
    // place.
    EXPECT_EQ(std::vector<int>(m.indices.end() - 3, m.indices.end()), (std::vector<int>{0, 48, 1}));

    // Too few segments fall back to 48.
    for (int segments : {2, 0, -1}) {
        SCOPED_TRACE(segments);
        kit::call(mesh, "draw_circle", Vector2(1, 1), 3.0, RED, segments);
        EXPECT_EQ(flushed().points.size(), 49u);
    }
    // Three is the smallest count taken as given.
    kit::call(mesh, "draw_circle", Vector2(1, 1), 3.0, RED, 3);
    EXPECT_EQ(flushed().indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 1}));
}

// Circles of different segment counts in one layer, each at the angles i * tau / segments exactly.
TEST_F(UiMeshTest, EachCircleUsesItsOwnSegmentCount) {
    // The count 12 comes back after 5, so rim angles worked out for one circle must not be used
    // for a circle with another count.
    const int counts[] = {12, 5, 12, 48};
    for (int segments : counts) kit::call(mesh, "draw_circle", Vector2(2, 3), 4.0, RED, segments);
    const Mesh m = flushed();
    size_t v = 0;
    for (int segments : counts) {
        SCOPED_TRACE(segments);
        // Fatal, so a short point array stops the test before the loop reads past its end.
        ASSERT_LE(v + 1 + size_t(segments), m.points.size());
        EXPECT_EQ(m.points[v], Vector2(2, 3));
        for (int i = 0; i < segments; i++) {
            // Computed in double and rounded to real_t once at the end, because the comparison
            // below is exact and rounding earlier could change the last bit.
            const double a = i * 6.283185307179586476925286766559 / segments;
            const Vector2 want =
                Vector2(2, 3) + Vector2(real_t(std::cos(a) * 4.0), real_t(std::sin(a) * 4.0));
            EXPECT_EQ(m.points[v + 1 + size_t(i)], want) << i;
        }
        // Steps over the centre and the rim of this circle. The four take 13 + 6 + 13 + 49 = 81
        // vertices, which must be the whole array.
        v += 1 + size_t(segments);
    }
    EXPECT_EQ(v, m.points.size());
}

// The arrays are reused from layer to layer: a smaller layer hands over only its own shapes, and the arrays
// the server received for the last layer stay as they were.
TEST_F(UiMeshTest, EachLayerHandsOverOnlyItsOwnShapes) {
    for (int i = 0; i < 20; i++) kit::call(mesh, "draw_rect", Rect2(float(i), 0, 1, 1), RED);
    // Flushed by hand, because the test needs the logged command itself and flushed would drop it.
    kit::call(mesh, "flush", item);
    // A copy of the log, not a reference, since it is cleared on the next line.
    const std::vector<kit::CanvasCmd> first = kit::canvas_log(ci);
    kit::clear_canvas_log(ci);

    kit::call(mesh, "draw_rect", Rect2(7, 7, 2, 2), BLUE);
    // Four vertices must arrive although the layer before had 80; nothing left over from it may
    // trail behind.
    const Mesh small = flushed();
    EXPECT_EQ(small.points, (std::vector<Vector2>{{7, 7}, {9, 7}, {9, 9}, {7, 9}}));
    EXPECT_EQ(small.colors, std::vector<Color>(4, BLUE));
    EXPECT_EQ(small.indices, quad_indices(0));

    ASSERT_EQ(first.size(), 1u);
    // Read after the second layer was drawn. Had that layer written into storage still shared with
    // the server's arrays, the first point would now be (7, 7) instead of (0, 0).
    const PackedVector2Array points = first[0].args[1];
    const PackedColorArray colors = first[0].args[2];
    ASSERT_EQ(points.size(), 80);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(points[4 * i], Vector2(float(i), 0));
        EXPECT_EQ(colors[4 * i], RED);
    }

    // More shapes than in the first layer, so the arrays must also grow again after the small one.
    for (int i = 0; i < 30; i++) kit::call(mesh, "draw_rect", Rect2(float(i), 1, 1, 1), RED);
    const Mesh big = flushed();
    ASSERT_EQ(big.points.size(), 120u);
    // Vertex 116 is the first corner of the last rectangle, 4 * 29.
    EXPECT_EQ(big.points[116], Vector2(29, 1));
    EXPECT_EQ(big.indices.size(), 180u);
}

TEST_F(UiMeshTest, HugeSampleCountsAreCapped) {
    // A script's runaway count must not allocate gigabytes or wrap the 32-bit indices.
    kit::call(mesh, "draw_circle", Vector2(0, 0), 5.0, RED, 2147483647);
    const Mesh circle = flushed();
    // The cap is 4096 segments, plus the centre.
    EXPECT_EQ(circle.points.size(), 4097u);
    EXPECT_EQ(std::vector<int>(circle.indices.end() - 3, circle.indices.end()),
              (std::vector<int>{0, 4096, 1}));

    kit::call(mesh, "draw_arc", Vector2(0, 0), 5.0, 0.0, Math::PI, 2147483647, RED);
    const Mesh arc = flushed();
    // 4096 samples of two points each, joined by 4095 segments of six indices.
    EXPECT_EQ(arc.points.size(), 2u * 4096);
    EXPECT_EQ(arc.indices.size(), 6u * 4095);
    // The cap keeps the requested span: the last sample pair is still at the end angle.
    EXPECT_NEAR(arc.points.back().x, -5.5, 1e-4);
}

TEST_F(UiMeshTest, PolygonIsAFanFromTheFirstPoint) {
    PackedVector2Array square;
    for (Vector2 p : {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)}) square.push_back(p);
    kit::call(mesh, "draw_colored_polygon", square, BLUE);
    const Mesh m = flushed();
    EXPECT_EQ(m.points, (std::vector<Vector2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    // Both triangles start at point 0. Such a fan fills a convex outline like this square
    // correctly.
    EXPECT_EQ(m.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m.colors, std::vector<Color>(4, BLUE));

    // Two points enclose no area, so the call leaves the mesh empty.
    PackedVector2Array two;
    two.push_back(Vector2(0, 0));
    two.push_back(Vector2(1, 1));
    kit::call(mesh, "draw_colored_polygon", two, BLUE);
    EXPECT_TRUE(is_empty());
}

// Indices refer to the whole batch, so a shape must add the number of vertices before it. The
// rectangles take vertices 0 to 7, which puts the circle's centre at 8 and its rim at 9 to 11.
TEST_F(UiMeshTest, LaterShapesIndexAfterEarlierVertices) {
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    kit::call(mesh, "draw_rect", Rect2(2, 0, 1, 1), BLUE);
    kit::call(mesh, "draw_circle", Vector2(0, 0), 1.0, RED, 3);
    const Mesh m = flushed();
    ASSERT_EQ(m.indices.size(), 6u + 6u + 9u);
    EXPECT_EQ(std::vector<int>(m.indices.begin() + 6, m.indices.begin() + 12), quad_indices(4));
    EXPECT_EQ(std::vector<int>(m.indices.begin() + 12, m.indices.end()),
              (std::vector<int>{8, 9, 10, 8, 10, 11, 8, 11, 9}));
    // Colours are stored per vertex, so the change falls exactly between vertices 3 and 4.
    EXPECT_EQ(m.colors[3], RED);
    EXPECT_EQ(m.colors[4], BLUE);
    EXPECT_EQ(m.colors[8], RED);
}

TEST_F(UiMeshTest, TransformAppliesToLaterVerticesUntilFlush) {
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    // Vertices already added stay where they are; the transform is applied as a shape is drawn,
    // not at the flush.
    kit::call(mesh, "draw_set_transform", Vector2(5, 0));
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    // A quarter turn with scale (2, 3): x maps to (0, 2), y to (-3, 0).
    kit::call(mesh, "draw_set_transform", Vector2(10, 10), Math::PI / 2, Vector2(2, 3));
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    kit::call(mesh, "draw_set_transform", Vector2(0, 0), 0.0, Vector2(1, 1));
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    expect_points_near(flushed().points, {{0, 0},
                                          {1, 0},
                                          {1, 1},
                                          {0, 1},
                                          {5, 0},
                                          {6, 0},
                                          {6, 1},
                                          {5, 1},
                                          {10, 10},
                                          {10, 12},
                                          {7, 12},
                                          {7, 10},
                                          {0, 0},
                                          {1, 0},
                                          {1, 1},
                                          {0, 1}});

    // A transform set before a flush does not reach the next batch.
    kit::call(mesh, "draw_set_transform", Vector2(5, 5));
    // Nothing was drawn since the last flush and the target is null, yet this flush must still
    // reset the transform.
    kit::call(mesh, "flush", Variant());
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    EXPECT_EQ(flushed().points, (std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST_F(UiMeshTest, FlushIssuesOneTriangleArray) {
    for (int i = 0; i < 20; i++) kit::call(mesh, "draw_rect", Rect2(i, 0, 1, 1), RED);
    kit::call(mesh, "draw_circle", Vector2(0, 0), 3.0, BLUE);
    kit::call(mesh, "flush", item);
    // A live reference, so the size check at the end sees the second flush too.
    const auto &log = kit::canvas_log(ci);
    ASSERT_EQ(log.size(), 1u);
    const kit::CanvasCmd &cmd = log[0];
    EXPECT_EQ(cmd.name, "canvas_item_add_triangle_array");
    // The arguments after the colours are texture coordinates, bones, weights, texture and count.
    // The first three are empty, the texture is invalid, and -1 as count means the whole index
    // array.
    ASSERT_EQ(cmd.args.size(), 8u);
    // Twenty rectangles and one circle of 48 segments: 120 + 144 = 264 indices over 80 + 49 = 129
    // vertices.
    EXPECT_EQ(PackedInt32Array(cmd.args[0]).size(), 20 * 6 + 48 * 3);
    EXPECT_EQ(PackedVector2Array(cmd.args[1]).size(), 20 * 4 + 49);
    EXPECT_EQ(PackedColorArray(cmd.args[2]).size(), 20 * 4 + 49);
    EXPECT_TRUE(PackedVector2Array(cmd.args[3]).is_empty());
    EXPECT_TRUE(PackedInt32Array(cmd.args[4]).is_empty());
    EXPECT_TRUE(PackedFloat32Array(cmd.args[5]).is_empty());
    EXPECT_FALSE(RID(cmd.args[6]).is_valid());
    EXPECT_EQ(int(cmd.args[7]), -1);
    EXPECT_TRUE(is_empty());

    // Nothing collected: nothing to draw.
    kit::call(mesh, "flush", item);
    // The command from the first flush is still in the log, so one entry means the second flush
    // added none.
    EXPECT_EQ(kit::canvas_log(ci).size(), 1u);
}

TEST_F(UiMeshTest, FlushWithoutACanvasItemDrawsNothingButEmpties) {
    // A live object of the wrong kind, to tell apart a null target and one that is not a canvas
    // item.
    const Variant not_a_canvas_item = kit::make("UiMeshN");
    for (const Variant &target : {Variant(), not_a_canvas_item}) {
        SCOPED_TRACE(target.get_type());
        kit::call(mesh, "draw_set_transform", Vector2(5, 5));
        kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
        // Makes sure there is something to drop, as the check after the flush would otherwise
        // prove nothing.
        EXPECT_FALSE(is_empty());
        kit::call(mesh, "flush", target);
        EXPECT_TRUE(is_empty());
        EXPECT_TRUE(kit::canvas_log(ci).empty());
    }
    // Emptied and untransformed: the next batch holds only its own shape, where it was drawn.
    kit::call(mesh, "draw_rect", Rect2(0, 0, 1, 1), RED);
    const Mesh m = flushed();
    EXPECT_EQ(m.points, (std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST_F(UiMeshTest, IsEmptyUntilATriangleIsAdded) {
    EXPECT_TRUE(is_empty());
    // Setting a transform adds no geometry, so the mesh still counts as empty.
    kit::call(mesh, "draw_set_transform", Vector2(1, 1));
    EXPECT_TRUE(is_empty());
    kit::call(mesh, "draw_line", Vector2(0, 0), Vector2(1, 0), RED);
    EXPECT_FALSE(is_empty());
    kit::call(mesh, "flush", item);
    EXPECT_TRUE(is_empty());
}

} // namespace
