/*
 * Checks polygon triangulation through the Geometry2D singleton. Valid outlines are judged by
 * properties of the result: index range, a common turning direction and total area, which the two
 * helpers compute independently. Outlines that cannot be cut must give an empty array, and one
 * test pins the exact index order for a square.
 */
#include "render_test_kit.hpp"

#include <godot_cpp/classes/geometry2d.hpp>

#include <cmath>

using namespace godot;
using rendertest::points;

namespace {

// Cross product of the edges from p_a to p_b and p_c; the sign tells the turning direction and
// zero means a flat triangle. For (0, 0), (4, 0), (0, 3) it gives 4 * 3 - 0 * 0 = 12, an area of
// 6.
double twice_area(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
    return double(p_b.x - p_a.x) * double(p_c.y - p_a.y) - double(p_b.y - p_a.y) * double(p_c.x - p_a.x);
}

// Shoelace sum. j trails i and starts at the last point, so the closing edge is included; a 4 by 4
// square sums to 32 and returns 16. Taking the absolute value makes the winding irrelevant, and an
// empty outline gives 0.
double polygon_area(const PackedVector2Array &p_pts) {
    double a = 0;
    for (int64_t i = 0, j = p_pts.size() - 1; i < p_pts.size(); j = i++) {
        a += double(p_pts[j].x) * p_pts[i].y - double(p_pts[i].x) * p_pts[j].y;
    }
    return std::abs(a) / 2;
}

} // namespace

// Simple outlines in either winding come out as n - 2 triangles that cover the outline exactly, each
// turning the same way.
TEST(Geometry2D, TriangulatesSimpleOutlines) {
    struct Case {
        const char *what;
        PackedVector2Array outline;
    };
    const Case table[] = {
        {"triangle", points({{0, 0}, {4, 0}, {0, 3}})},
        {"square, counter-clockwise", points({{0, 0}, {4, 0}, {4, 4}, {0, 4}})},
        {"square, clockwise", points({{0, 0}, {0, 4}, {4, 4}, {4, 0}})},
        {"L shape", points({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}})},
        {"square with a point mid-edge", points({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}})},
        {"arrow", points({{0, 0}, {5, 2}, {0, 4}, {2, 2}})},
        // Repeated points leave flat corners that only the engine's relaxed second pass cuts.
        {"square with repeated corners", points({{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}})},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.what);
        const PackedInt32Array tris = Geometry2D::get_singleton()->triangulate_polygon(c.outline);
        const int64_t n = c.outline.size();
        // Repeated and mid-edge points count in n too: the square with a point mid-edge has 5
        // points and needs 9 indices.
        ASSERT_EQ(tris.size(), 3 * (n - 2));
        double covered = 0;
        double sign = 0;
        for (int64_t t = 0; t < tris.size(); t += 3) {
            // Has to stop the test on failure, since these indices are used to read the outline
            // next.
            for (int k = 0; k < 3; k++) ASSERT_TRUE(tris[t + k] >= 0 && tris[t + k] < n);
            const double a = twice_area(c.outline[tris[t]], c.outline[tris[t + 1]], c.outline[tris[t + 2]]);
            // Flat triangles are legitimate where points repeat or lie on one line, and they have
            // no direction to compare.
            if (a != 0) {
                // The first triangle with an area sets the direction for the rest, so either
                // winding is accepted.
                if (sign == 0) sign = a > 0 ? 1 : -1;
                EXPECT_GT(a * sign, 0);
            }
            covered += std::abs(a) / 2;
        }
        EXPECT_NEAR(covered, polygon_area(c.outline), 1e-4);
    }
}

// Fewer than three points, or an outline crossing itself.
TEST(Geometry2D, RefusesWhatCannotBeTriangulated) {
    // The last two rows have enough points but cross themselves: a bow tie and a five-pointed
    // star.
    const PackedVector2Array table[] = {
        PackedVector2Array(),
        points({{0, 0}, {1, 1}}),
        points({{0, 0}, {4, 4}, {4, 0}, {0, 4}}),
        points({{2, 0}, {3.2f, 3.6f}, {0, 1.4f}, {4, 1.4f}, {0.8f, 3.6f}}),
    };
    for (const PackedVector2Array &outline : table) {
        EXPECT_TRUE(Geometry2D::get_singleton()->triangulate_polygon(outline).is_empty()) << outline.size();
    }
}

TEST(Geometry2D, IndicesFollowTheEngineOrder) {
    // The first ear cut is at the last corner of the counter-clockwise walk.
    const PackedInt32Array tris =
        Geometry2D::get_singleton()->triangulate_polygon(points({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    const std::vector<int32_t> got(tris.ptr(), tris.ptr() + tris.size());
    // The first triple joins corners 3, 0 and 1, which leaves 1, 2 and 3. Another split of the
    // square would cover it just as well, so only this test notices a change of order.
    EXPECT_EQ(got, (std::vector<int32_t>{3, 0, 1, 1, 2, 3}));
}
