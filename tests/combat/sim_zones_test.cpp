// SimZones' ground cracks: handles and collection, which polylines and points a mesh holds, its colours and
// strip geometry against references written here, the mesh caches, and the one-command triangle run.

#include "sim_zones_test_kit.hpp"

#include "kit/raster.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>

using namespace godot;
using namespace zonestest;

namespace {

// Drives SimZones through script calls and also reads and changes its records directly to reach
// states that calls alone reach slowly. A CrackSpec is added for an integer handle, and a mesh or
// a draw is then asked for by handle, age and a hot flag. Draws and added meshes collect in one
// run, which starts with run_begin and ends in a single triangle command at run_flush. Strip
// geometry is compared vertex by vertex with reference functions, so vertex order and layer order
// matter as much as the shapes.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Two straight polylines: a 2-point main crack of length 10 and a 2-point branch.
CrackSpec two_point_crack() {
    CrackSpec c;
    c.pts = points({Vector2(0, 0), Vector2(10, 0)});
    c.dist = floats({0, 10});
    return c;
}

// A branch is an Array of exactly its points followed by their distances, the same pair the main
// line keeps in pts and dist.
Array branch(const PackedVector2Array &p_pts, const PackedFloat32Array &p_dist) {
    Array b;
    b.push_back(p_pts);
    b.push_back(p_dist);
    return b;
}

TEST_F(SimZonesTest, HandlesNameSlotGenerationAndOwner) {
    EXPECT_FALSE(bool(call("crack_draw", 0, 1.0, false))) << "0 is never valid";
    const int64_t first = add(two_point_crack());
    const int64_t second = add(two_point_crack());
    // The low 20 bits hold the slot, the next 20 the generation and the bits from 40 up the
    // owner's id. The first crack has slot 0 and generation 1, and the second differs only in its
    // slot, hence by 1.
    EXPECT_EQ(first, int64_t(0) + (int64_t(1) << 20) + (int64_t(core->zone_id) << 40));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(int64_t(call("crack_count")), 2);
    EXPECT_TRUE(bool(call("crack_draw", first, 1.0, false)));
    EXPECT_FALSE(bool(call("crack_draw", first + (int64_t(1) << 20), 1.0, false))) << "another generation";
    EXPECT_FALSE(bool(call("crack_draw", first + 7, 1.0, false))) << "a slot past the pool";

    // Another object has another id; on the rare equal id, make a further one.
    Variant other = kit::make("SimZones");
    while (Object::cast_to<oskel::SimZones>(other.operator Object *())->zone_id == core->zone_id)
        other = kit::make("SimZones");
    EXPECT_FALSE(bool(kit::call(other, "crack_draw", first, 1.0, false)));
    // A handle of another object is answered exactly like handle 0, so the two results are
    // compared with each other.
    EXPECT_TRUE(Array(kit::call(other, "crack_mesh", first, 1.0, false)) ==
                Array(kit::call(other, "crack_mesh", 0, 1.0, false)));
}

TEST_F(SimZonesTest, UnusedCracksAreCollectedAfter4096RunsAndTheirSlotReused) {
    const int64_t unused = add(two_point_crack()); // added before the first run
    const int64_t drawn = add(two_point_crack());
    // Drawing counts as use and is repeated in each run. The other crack keeps the use it got at
    // run 0, so after this loop it is exactly 4096 runs old.
    for (int run = 1; run <= 4096; ++run) {
        call("run_begin");
        call("crack_draw", drawn, 0.5, false);
    }
    EXPECT_NE(core->record_of(unused), nullptr) << "exactly 4096 runs back is not more";
    // Runs on to 8192 and checks only at the end, so the test does not fix the run at which the
    // crack is collected.
    for (int run = 4097; run <= 8192; ++run) {
        kit::call(zones, "run_begin");
        kit::call(zones, "crack_draw", drawn, 0.5, false);
    }
    EXPECT_EQ(core->record_of(unused), nullptr);
    EXPECT_NE(core->record_of(drawn), nullptr) << "drawn every frame";
    EXPECT_EQ(int64_t(call("crack_count")), 1);
    EXPECT_FALSE(bool(call("crack_draw", unused, 0.5, false)));

    const int64_t reused = add(two_point_crack());
    EXPECT_EQ(reused & 0xFFFFF, unused & 0xFFFFF) << "the collected slot";
    // Reusing a slot raises its generation by one, which keeps the old handle from naming the new
    // crack.
    EXPECT_EQ(reused - unused, int64_t(1) << 20) << "only the generation bits differ";
    EXPECT_EQ(int64_t(call("crack_count")), 2);
}

TEST_F(SimZonesTest, GenerationsWrapThroughTheirLow20Bits) {
    const int64_t h = add(two_point_crack());
    // Written straight into the record, as reaching it by reuse would take billions of
    // collections. The record counts in 32 bits while the handle carries the low 20.
    core->cracks[0].generation = UINT32_MAX;
    // Clears bits 20 to 39 and fills them with ones, leaving slot and owner as they were.
    const int64_t wrapped = (h & ~(int64_t(0xFFFFF) << 20)) | int64_t(0xFFFFF) << 20;
    EXPECT_TRUE(bool(call("crack_draw", wrapped, 0.5, false)));
    // Set after the draw above, which would otherwise count as a recent use. After 4096 runs the
    // crack is more than 4096 runs old and is collected.
    core->cracks[0].last_use = -5000;
    for (int run = 0; run < 4096; ++run) kit::call(zones, "run_begin");
    // Collecting adds one to the largest unsigned value, which wraps to 0.
    EXPECT_EQ(core->cracks[0].generation, 0u);
    EXPECT_EQ(add(two_point_crack()) & (int64_t(0xFFFFF) << 20), 0) << "generation 0 in the handle";
}

// The expected counts follow from 12 vertices per segment and layer, with three hot layers and two
// cold ones: a single segment gives 36 hot or 24 cold.
struct CountCase {
    const char *name;
    CrackSpec crack;
    double t;
    bool hot;
    int64_t vertices;
};

TEST_F(SimZonesTest, MeshesHoldTheDrawablePolylinesAndPoints) {
    // The main line has two points but one distance and is left out, while its branch is still
    // drawn and gives the 24 vertices.
    CrackSpec no_dist = two_point_crack();
    no_dist.dist = floats({0});
    no_dist.branches.push_back(branch(points({Vector2(0, 0), Vector2(0, 8)}), floats({0, 8})));
    CrackSpec one_point = two_point_crack();
    one_point.pts = points({Vector2(0, 0)});
    one_point.dist = floats({0});
    // A number, an empty Array and a branch without distances are passed over without stopping the
    // rest. The main line and the last branch remain, 24 + 24 = 48.
    CrackSpec with_odd_branches = two_point_crack();
    with_odd_branches.branches.push_back(5);
    with_odd_branches.branches.push_back(Array());
    with_odd_branches.branches.push_back(
        branch(points({Vector2(1, 1), Vector2(2, 2), Vector2(3, 3)}), floats({})));
    with_odd_branches.branches.push_back(branch(points({Vector2(0, 0), Vector2(0, 8)}), floats({0, 8})));
    // With speed 1 the front's distance equals the age. At 4 it is short of the first point's 5;
    // at 6 one segment runs from that point to the tip; at 20 it is past 15 and no tip is added.
    CrackSpec slow = two_point_crack();
    slow.speed = 1;
    slow.dist = floats({5, 15});
    // clang-format off
    const std::vector<CountCase> cases = {
        {"2 points, hot",                          two_point_crack(),   0.5, true,  36},
        {"2 points, cold",                         two_point_crack(),   0.5, false, 24},
        {"a main line with distances too few",     no_dist,             0.5, false, 24},
        {"one point",                              one_point,           0.5, false, 0},
        {"odd branches are skipped",               with_odd_branches,   0.5, false, 48},
        {"growth before the first point",          slow,                4.0, false, 0},
        {"just past the first point: a tip",       slow,                6.0, false, 24},
        {"growing, all points in",                 slow,                20.0, false, 24},
    };
    // clang-format on
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t h = add(c.crack);
        EXPECT_EQ(mesh(h, c.t, c.hot).first.size(), c.vertices);
        EXPECT_EQ(mesh(h, c.t, c.hot).second.size(), c.vertices);
    }
}

TEST_F(SimZonesTest, TheGrowthFrontEndsInAThinTip) {
    CrackSpec c = two_point_crack();
    c.speed = 1;
    c.pts = points({Vector2(0, 0), Vector2(10, 0), Vector2(30, 0)});
    c.dist = floats({0, 10, 30});
    const int64_t h = add(c);
    // Front at 12: the second point in full, the tip a tenth of the way to the third.
    const PackedVector2Array at_12 = mesh(h, 12, false).first;
    // Three points, the last being the tip, make two segments of 12 vertices in each of the two
    // cold layers.
    ASSERT_EQ(at_12.size(), 2 * 24);
    // Within a segment, index 2 is the centre of its far point and index 5 that point's left
    // vertex. The second segment starts at 12, so 14 and 17 are the same vertices of the tip.
    EXPECT_EQ(at_12[2], Vector2(10, 0)) << "the centre of the second point";
    // The front is (12 - 10) / (30 - 10) = 0.1 of the way, so x = 10 + 0.1 * 20 = 12.
    EXPECT_EQ(at_12[14], Vector2(12, 0)) << "the tip's centre";
    EXPECT_EQ(at_12[17], Vector2(12, 0.8f)) << "width 0.3 x 1.1 is raised to 0.8";
    // Front exactly on the second point: the point is included in full and the tip sits on it.
    const PackedVector2Array at_10 = mesh(h, 10, false).first;
    // Still two segments, the last one without length, because a point at exactly the front's
    // distance counts as reached and the tip is added on top of it.
    ASSERT_EQ(at_10.size(), 2 * 24);
    EXPECT_EQ(at_10[14], Vector2(10, 0));
    EXPECT_NE(at_10[5], Vector2(10, 0.8f)) << "the second point keeps its own width";
}

// The reference strip: left, centre and right vertices per point, four triangles per segment.
void reference_strip(const std::vector<Vector2> &p_p, const std::vector<double> &p_w,
                     const std::vector<double> &p_s, double p_scale, Color p_col, double p_edge,
                     std::vector<Vector2> &r_pos, std::vector<Color> &r_col) {
    // Needs at least two points, since the first direction is read from points 0 and 1.
    const size_t n = p_p.size();
    std::vector<Vector2> l(n), r(n);
    std::vector<Color> mid(n), side(n);
    for (size_t i = 0; i < n; ++i) {
        // The ends take the direction of their only segment, an inner point the direction from its
        // previous to its next neighbour, so the two segments meeting there share the same side
        // vertices.
        const Vector2 t =
            i == 0 ? p_p[1] - p_p[0] : (i == n - 1 ? p_p[i] - p_p[i - 1] : p_p[i + 1] - p_p[i - 1]);
        const Vector2 normal = Vector2(-t.y, t.x).normalized();
        float h = float(p_w[i] * p_scale);
        // Widths above 0.01 are raised to at least 0.8 so thin lines stay visible, while 0.01 and
        // below are kept and so can taper to nothing.
        if (h > 0.01f && h < 0.8f) h = 0.8f;
        if (h < 0) h = 0;
        l[i] = p_p[i] + normal * h;
        r[i] = p_p[i] - normal * h;
        // Multiplied in double and narrowed once, because the results are compared for exact
        // equality and another rounding order could differ in the last bit.
        mid[i] = Color(p_col.r, p_col.g, p_col.b, float(double(p_col.a) * p_s[i]));
        side[i] = Color(p_col.r, p_col.g, p_col.b, float(double(p_col.a) * p_s[i] * p_edge));
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t j = i + 1;
        for (const Vector2 &v :
             {l[i], p_p[i], p_p[j], l[i], p_p[j], l[j], p_p[i], r[i], r[j], p_p[i], r[j], p_p[j]})
            r_pos.push_back(v);
        // Runs parallel to the positions above. Left and right vertices share the side colour, so
        // the strip fades equally on both sides.
        for (const Color &v : {side[i], mid[i], mid[j], side[i], mid[j], side[j], mid[i], side[i], side[j],
                               mid[i], side[j], mid[j]})
            r_col.push_back(v);
    }
}

TEST_F(SimZonesTest, StripsFollowTheHalfWidthRuleAndTriangleOrder) {
    struct Row {
        double w;
        float h;
    };
    // The rows sit around both limits of the rule: 0.01 stays, 0.011 becomes 0.8, 1.2 is kept and
    // -1 becomes 0.
    const Row rows[] = {{0.005, 0.005f}, {0.01, 0.01f}, {0.011, 0.8f}, {0.5, 0.8f},
                        {0.8, 0.8f},     {1.2, 1.2f},   {-1, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.w);
        const oskel::StripPoint line[3] = {
            {Vector2(0, 0), row.w, 1}, {Vector2(10, 0), row.w, 0.5}, {Vector2(20, 0), row.w, 0.25}};
        std::vector<Vector2> pos, want_pos;
        std::vector<Color> col, want_col;
        oskel::SimZones::polyline_strip(line, 3, 1.0, Color(1, 0.5, 0.25, 0.8f), 0.5, pos, col);
        reference_strip({Vector2(0, 0), Vector2(10, 0), Vector2(20, 0)}, {row.w, row.w, row.w},
                        {1, 0.5, 0.25}, 1.0, Color(1, 0.5, 0.25, 0.8f), 0.5, want_pos, want_col);
        ASSERT_EQ(pos.size(), 24u);
        EXPECT_EQ(pos, want_pos);
        EXPECT_EQ(col, want_col);
        // Checked against a number written in the table, so a mistake shared by the strip code and
        // the reference would still show.
        EXPECT_EQ(pos[0], Vector2(0, row.h)) << "the left vertex of the first point";
        EXPECT_EQ(pos[7], Vector2(0, -row.h)) << "the right vertex";
    }
}

// The cold layers of a grown crack at full strength, built from the width and shade rules.
void reference_cold(const CrackSpec &p_c, std::vector<Vector2> &r_pos, std::vector<Color> &r_col) {
    const int64_t n = p_c.pts.size();
    std::vector<Vector2> p;
    std::vector<double> w, s;
    // At least 1, so a crack whose last distance is 0 does not divide by zero.
    const double length = std::max(double(p_c.dist[p_c.dist.size() - 1]), 1.0);
    for (int64_t j = 0; j < n; ++j) {
        const double d = p_c.dist[j];
        p.push_back(p_c.pts[j]);
        // The width shrinks with distance and is varied by a factor between 0.4 and 1.2. For width
        // 3 the first point gets 3 * 0.8 = 2.4, which the first layer scales by 1.1 to 2.64.
        w.push_back((1 - 0.65 * d / p_c.len) * p_c.width * (0.4 * std::sin(2.1 * double(j)) + 0.8));
        s.push_back(1 - 0.4 * d / length);
    }
    // The narrow dark layer comes before the wide faint one, whose edges are fully transparent.
    // Swapping the calls would break the comparison by index.
    reference_strip(p, w, s, 1.1, Color(0.03f, 0.02f, 0.03f, 0.85f), 0.6, r_pos, r_col);
    reference_strip(p, w, s, 2.4, Color(0.08f, 0.05f, 0.05f, 0.35f), 0.0, r_pos, r_col);
}

TEST_F(SimZonesTest, LongPolylinesBuildAsTheReferenceDoes) {
    for (int count : {20, 64, 70}) {
        SCOPED_TRACE(count);
        CrackSpec c;
        // Shorter than the longest line: 70 points end at 69 * 4.5 = 310.5, where the width factor
        // is 1 - 0.65 * 310.5 / 300, about 0.33 and still positive.
        c.len = 300;
        c.width = 3;
        // At age 1 the front is far past the last point, so the mesh has no tip and the reference
        // needs none.
        c.speed = 1e6;
        for (int j = 0; j < count; ++j) {
            c.pts.push_back(Vector2(float(j * 4), float(std::sin(j * 0.3) * 20)));
            c.dist.push_back(float(j * 4.5));
        }
        std::vector<Vector2> want_pos;
        std::vector<Color> want_col;
        reference_cold(c, want_pos, want_col);
        const auto [pos, col] = mesh(add(c), 1.0, false);
        ASSERT_EQ(size_t(pos.size()), want_pos.size());
        for (size_t i = 0; i < want_pos.size(); ++i) {
            ASSERT_EQ(pos[int64_t(i)], want_pos[i]) << i;
            ASSERT_EQ(col[int64_t(i)], want_col[i]) << i;
        }
    }
}

TEST_F(SimZonesTest, LayerColoursFollowHeatAndFade) {
    const CrackSpec c = two_point_crack();
    const int64_t h = add(c);
    // Vertex 12 i + 1 is the centre of layer i's first point (shade 1), 12 i its left edge, 12 i + 2 the
    // centre of the second point (shade 1 - 0.4).
    struct Row {
        const char *name;
        double t;
        bool hot;
        int layer;
        Color rgb;
        double alpha, edge;
        double end_shade; // at t 0 the crack has not grown: its end is the tip, of shade 1
    };
    const Color col = c.col;
    // Half of the way between two colours, which gives 0.45, 0.24 and 0.32; the line below gives
    // 0.6, 0.675 and 0.7. Age 1 is the halfway point because these cracks cool at age 2.
    const Color core_half(0.2f + (0.7f - 0.2f) * 0.5f, 0.4f + (0.08f - 0.4f) * 0.5f,
                          0.6f + (0.04f - 0.6f) * 0.5f);
    const Color white_half(1 + (0.2f - 1) * 0.5f, 0.95f + (0.4f - 0.95f) * 0.5f, 0.8f + (0.6f - 0.8f) * 0.5f);
    // clang-format off
    const Row rows[] = {
        {"hot 1 at t 0: the hot colour",   0, true,  0, col,                         0.35, 0,   1},
        {"hot 2 at t 0",                   0, true,  1, col,                         0.9,  0.2, 1},
        {"hot 3 at t 0: white",            0, true,  2, Color(1, 0.95f, 0.8f),       1.0,  0.4, 1},
        {"hot 1 half cooled",              1, true,  0, core_half,                   0.35 * 0.5, 0, 0.6},
        {"hot 3 half cooled",              1, true,  2, white_half,                  0.5,  0.4, 0.6},
        {"cold 1 before cool",             1, false, 0, Color(0.03f, 0.02f, 0.03f),  0.85, 0.6, 0.6},
        {"cold 2 before cool",             1, false, 1, Color(0.08f, 0.05f, 0.05f),  0.35, 0,   0.6},
        {"cold 1 half faded",              4, false, 0, Color(0.03f, 0.02f, 0.03f),  0.85 * 0.5, 0.6, 0.6},
        {"cold 2 at life",                 6, false, 1, Color(0.08f, 0.05f, 0.05f),  0, 0,       0.6},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PackedColorArray colors = mesh(h, row.t, row.hot).second;
        ASSERT_GE(colors.size(), 12 * (row.layer + 1));
        const Color centre = colors[12 * row.layer + 1];
        EXPECT_NEAR(centre.r, row.rgb.r, 1e-6);
        EXPECT_NEAR(centre.g, row.rgb.g, 1e-6);
        EXPECT_NEAR(centre.b, row.rgb.b, 1e-6);
        EXPECT_NEAR(centre.a, row.alpha, 1e-6);
        EXPECT_NEAR(Color(colors[12 * row.layer]).a, row.alpha * row.edge, 1e-6) << "edge";
        EXPECT_NEAR(Color(colors[12 * row.layer + 2]).a, row.alpha * row.end_shade, 1e-6)
            << "shade at the end";
    }
}

TEST_F(SimZonesTest, GrownMeshesAreCachedPerKeyStep) {
    const int64_t h = add(two_point_crack());
    oskel::CrackRecord &rec = core->cracks[0];
    std::vector<double> keys;
    // Walks the fade from age 2 to age 6 in 101 steps and notes the key only when it changes. Nine
    // keys in eighths mean the mesh is rebuilt nine times at most, not once per age.
    for (int i = 0; i <= 100; ++i) {
        mesh(h, 2 + 4 * i / 100.0, false);
        if (keys.empty() || keys.back() != rec.cold_key) keys.push_back(rec.cold_key);
    }
    EXPECT_EQ(keys, (std::vector<double>{1, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 0}));

    // The same key: the cache is served as it is; a new key rebuilds it.
    mesh(h, 2.1, false);
    // Marks the cached mesh with a colour the builder would not produce. It survives age 2.2,
    // which shares the key of 2.1, and is gone at 3.2, which has another.
    rec.cold_colors[0] = Color(1, 0, 1, 1);
    EXPECT_EQ(Color(mesh(h, 2.2, false).second[0]), Color(1, 0, 1, 1));
    EXPECT_NE(Color(mesh(h, 3.2, false).second[0]), Color(1, 0, 1, 1));
    mesh(h, 0.5, true);
    // The glow left at age 0.5 of 2 is 1 - 0.25 = 0.75. Hot and cold meshes keep separate keys.
    EXPECT_EQ(rec.hot_key, 0.75);

    // Cooled: the hot layers are gone but the handle is good; the scar is still appended at alpha 0.
    call("run_begin");
    EXPECT_TRUE(bool(call("crack_draw", h, 2.5, true)));
    EXPECT_TRUE(Array(call("run_peek"))[0] == Variant(PackedVector2Array()));
    EXPECT_TRUE(mesh(h, 2.5, true).first.is_empty());
    EXPECT_TRUE(bool(call("crack_draw", h, 60, false)));
    const PackedColorArray scar = Array(call("run_peek"))[1];
    // Exactly the cold mesh's 24 vertices, which also shows that the hot draw before it added
    // nothing to the run.
    ASSERT_EQ(scar.size(), 24);
    for (int64_t i = 0; i < scar.size(); ++i) EXPECT_EQ(scar[i].a, 0.0f);
}

TEST_F(SimZonesTest, CracksThatCoolInNoTimeNeverGlowAndAgesThatAreNoNumberShowNothing) {
    // None of these is a cooling time above 0, and NaN fails each ordered comparison, so they must
    // all lead to no hot layers rather than to a division by the value.
    for (double cool : {0.0, -1.0, NaN}) {
        SCOPED_TRACE(cool);
        CrackSpec c = two_point_crack();
        c.cool = cool;
        const int64_t h = add(c);
        for (double t : {0.0, 0.5, -1.0}) EXPECT_TRUE(mesh(h, t, true).first.is_empty()) << t;
        EXPECT_EQ(mesh(h, 0.5, false).first.size(), 24) << "the scar still shows";
    }
    const int64_t h = add(two_point_crack());
    // An infinite age shows nothing at all, unlike the large finite age 60, which still yields
    // vertices with alpha 0.
    for (double t :
         {NaN, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(mesh(h, t, true).first.is_empty());
        EXPECT_TRUE(mesh(h, t, false).first.is_empty());
    }
}

TEST_F(SimZonesTest, RunsTakeTrianglesAndDrawInOneCommand) {
    const Canvas canvas;
    call("run_begin");
    call("run_flush", canvas.ci);
    EXPECT_TRUE(kit::canvas_log(canvas.ci).empty()) << "an empty run draws nothing";

    const PackedVector2Array six =
        points({Vector2(0, 0), Vector2(9, 0), Vector2(0, 9), Vector2(9, 9), Vector2(4, 4), Vector2(5, 5)});
    PackedColorArray four;
    for (int i = 0; i < 4; ++i) four.push_back(Color(1, 0, 0, 1));
    struct Row {
        const char *name;
        Array m;
        int64_t added;
    };
    Array vectors; // an Array of Vector2 converts element-wise
    vectors.push_back(Vector2(1, 1));
    vectors.push_back(Vector2(2, 2));
    // The shorter of positions and colours decides, so six against four adds 4. With indices, the
    // 9 points past the end and is dropped, leaving 5. The two vectors bring the total to 11, and
    // Arrays of the wrong form add nothing.
    const std::vector<Row> rows = {
        {"six positions, four colours", enemytest::array({six, four}), 4},
        {"indexed, index 9 skipped", enemytest::array({enemytest::ints({0, 1, 2, 2, 1, 9}), six, four}), 5},
        {"an Array of Vector2", enemytest::array({vectors, four}), 2},
        {"one element", enemytest::array({six}), 0},
        {"four elements", enemytest::array({six, four, six, four}), 0},
        {"no packed arrays", enemytest::array({5, "x"}), 0},
    };
    int64_t total = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        call("run_add", row.m);
        total += row.added;
        EXPECT_EQ(PackedVector2Array(Array(call("run_peek"))[0]).size(), total);
    }
    EXPECT_TRUE(Array(call("run_peek")) == Array(call("run_peek")));
    // Read before the flush, which empties the run.
    const PackedVector2Array peeked = Array(call("run_peek"))[0];
    call("run_flush", canvas.ci);
    const std::vector<PackedVector2Array> drawn = triangle_arrays(canvas.ci);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], peeked) << "11 vertices, the incomplete last triangle passed on";
    EXPECT_TRUE(PackedVector2Array(Array(call("run_peek"))[0]).is_empty());
}

TEST_F(SimZonesTest, ARecordedRunReplaysToTheSamePixels) {
    CrackSpec c;
    c.pts = points({Vector2(20, 20), Vector2(60, 40), Vector2(100, 30)});
    c.dist = floats({0, 45, 86});
    c.len = 86;
    c.width = 4;
    // The branch's distances go on from 45, the main line's distance at the point where it forks,
    // so it starts to grow when the front arrives there.
    c.branches.push_back(branch(points({Vector2(60, 40), Vector2(70, 70)}), floats({45, 77})));
    const int64_t h = add(c);
    const auto draw_run = [&](const RID &p_ci) {
        call("run_begin");
        call("crack_draw", h, 1.5, false);
        call("crack_draw", h, 0.5, true);
        call("run_flush", p_ci);
    };
    const Canvas direct;
    draw_run(direct.ci);
    ASSERT_EQ(triangle_arrays(direct.ci).size(), 1u);

    const Variant recorder = kit::make("DrawRec");
    // Between begin and end the flush is stored in the recorder's list 0 instead of reaching the
    // canvas it is given.
    kit::call(recorder, "begin", 0);
    const Canvas unused;
    draw_run(unused.ci);
    kit::call(recorder, "end");
    EXPECT_TRUE(kit::canvas_log(unused.ci).empty()) << "recorded instead";
    EXPECT_EQ(int64_t(kit::call(recorder, "size", 0)), 1);
    const Canvas replayed;
    kit::call(recorder, "emit", 0, replayed.item, 1.0);
    EXPECT_TRUE(kit::rasterize(replayed.ci, 128, 96) == kit::rasterize(direct.ci, 128, 96));
    // Two blank images would also compare equal, so the drawing must cover a fair number of
    // pixels.
    EXPECT_GT(kit::covered_pixels(kit::rasterize(direct.ci, 128, 96)), 100);
}

TEST_F(SimZonesTest, AnIncompleteLastTriangleIsNotDrawn) {
    const PackedVector2Array tri = points({Vector2(2, 2), Vector2(30, 2), Vector2(2, 30)});
    PackedColorArray colors;
    for (int i = 0; i < 4; ++i) colors.push_back(Color(0, 1, 0, 1));
    PackedVector2Array four = tri;
    four.push_back(Vector2(40, 40));
    const Canvas whole, partial;
    call("run_begin");
    call("run_add", enemytest::array({tri, colors}));
    call("run_flush", whole.ci);
    // The flush before this emptied the run, so it now holds only these four vertices. The command
    // passes on all four, and the pixels show that the one left over adds nothing.
    call("run_add", enemytest::array({four, colors}));
    call("run_flush", partial.ci);
    ASSERT_EQ(triangle_arrays(partial.ci).size(), 1u);
    EXPECT_EQ(triangle_arrays(partial.ci)[0].size(), 4);
    EXPECT_TRUE(kit::rasterize(partial.ci, 48, 48) == kit::rasterize(whole.ci, 48, 48));
}

} // namespace
