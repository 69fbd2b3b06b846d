// CrowdCore's room half as scripts and the native callers see it: its registration and method table, the
// cell grid and its limits, the point tests (walkable, shot_blocked), wall resolution and hero settling, and
// what set_room makes of bad sizes.

#include "crowd_test_kit.hpp"

#include "enemies/crowd_core.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using crowdtest::cell_centre;
using crowdtest::near;
using crowdtest::Room;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// 8 x 6 cells: the room spans 16 < x < 144, 40 < y < 136.
//   walls (2,1), (2,2), (3,2); walk block (5,2); unknown code 7 at (4,4); walls (6,5), (7,5).
const Room ROOM{{
    "........",
    "..#.....",
    "..##.+..",
    "........",
    "....7...",
    "......##",
}};

// The base SetUp has to run first: load calls set_room on the core it makes. gtest builds a new
// fixture for each test, so a test may replace ROOM freely.
class CrowdRoom : public crowdtest::CrowdTest {
protected:
    void SetUp() override {
        CrowdTest::SetUp();
        load(ROOM);
    }

    bool walkable(Vector2 p_p) { return bool(call("walkable", p_p)); }
    Vector2 resolve(Vector2 p_p, float p_r, bool p_fly) { return Vector2(call("resolve", p_p, p_r, p_fly)); }
    // Asks the native object, because shot_blocked is not among the bound methods a script can
    // call by name.
    bool shot_blocked(Vector2 p_p) { return native()->shot_blocked(p_p); }
    oskel::CrowdCore *native() { return Object::cast_to<oskel::CrowdCore>(static_cast<Object *>(crowd)); }
};

struct MethodRow {
    std::string name;
    std::vector<std::string> args;
    bool is_const;
};

// Rows are compared by index, so the order of registration and binding counts: a method added in
// the middle shifts each later row. Without the fixture, the test calls kit::library() itself.
TEST(CrowdCoreClass, IsRegisteredSecondWithItsThirteenMethods) {
    kit::library();
    const std::vector<kit::ClassRow> classes = kit::classes();
    ASSERT_GE(classes.size(), 2u);
    EXPECT_EQ(classes[1].name, "CrowdCore");
    EXPECT_EQ(classes[1].parent, "RefCounted");
    EXPECT_FALSE(classes[1].is_abstract);

    const std::vector<MethodRow> table = {
        {"build_field", {"hx", "hy"}, false},
        {"clear_field", {}, false},
        {"field_on", {}, true},
        {"steer", {"p", "want", "speed"}, true},
        {"hero_settle", {"pos", "np", "r", "solids"}, true},
        {"separate_all", {"pos", "r", "flags", "dt"}, false},
        {"set_room", {"cells", "cols", "rows", "x1", "y1"}, false},
        {"walkable", {"p"}, true},
        {"resolve", {"p", "r", "fly"}, true},
        {"build_query", {"pos", "reach", "flags", "cell"}, false},
        {"near", {"p", "r"}, true},
        {"nearest", {"p", "max_d"}, true},
        {"reach_max", {}, true},
    };
    const std::vector<kit::MethodRow> bound = kit::methods_of("CrowdCore");
    // An ASSERT, because the loop would read past the end of a shorter `bound`.
    ASSERT_EQ(bound.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(bound[i].name, table[i].name);
        EXPECT_EQ(bound[i].arg_names, table[i].args);
        EXPECT_TRUE(bound[i].default_values.empty());
        EXPECT_FALSE(bound[i].is_static);
        EXPECT_EQ(bound[i].is_const, table[i].is_const);
    }
}

TEST_F(CrowdRoom, WalkableIsStrictlyInsideTheLimitsOnAWalkerCell) {
    struct Case {
        Vector2 p;
        bool walkable;
        const char *why;
    };
    // A point is in column (x - 16) / 16 and row (y - 40) / 16. (143, 50) is in column 7, row 0,
    // and (50, 135) in column 2, row 5, both passable. -1e30 and the non-finite values fit no
    // integer cell index, so they have to be refused before any conversion.
    const Case cases[] = {
        {{16, 50}, false, "left limit"},
        {{17, 50}, true, "one unit inside the left limit"},
        {{144, 50}, false, "right limit"},
        {{143, 50}, true, "one unit inside the right limit"},
        {{50, 40}, false, "top limit"},
        {{50, 41}, true, "one unit inside the top limit"},
        {{50, 136}, false, "bottom limit"},
        {{50, 135}, true, "one unit inside the bottom limit"},
        {cell_centre(2, 1), false, "wall"},
        {cell_centre(5, 2), false, "walk block"},
        {cell_centre(4, 4), true, "an unknown code is passable"},
        {{15.5f, 50}, false, "left of the grid"},
        {{-1e30f, 50}, false, "far outside"},
        {{NaN, 50}, false, "NaN"},
        {{50, INF}, false, "infinity"},
    };
    for (const Case &c : cases) EXPECT_EQ(walkable(c.p), c.walkable) << c.why;
}

TEST_F(CrowdRoom, WalkableNeedsTheGridEvenInsideWiderLimits) {
    // Limits of 400 would admit both failing points. 150 gives column 134 / 16 = 8 where the last
    // is 7, and 140 gives row 100 / 16 = 6 where the last is 5.
    call("set_room", ROOM.cells(), ROOM.cols(), ROOM.row_count(), 400.0f, 400.0f);
    EXPECT_TRUE(walkable({143, 50}));
    EXPECT_FALSE(walkable({150, 50})) << "x inside the limits but past the last column";
    EXPECT_FALSE(walkable({50, 140})) << "y inside the limits but past the last row";
}

TEST_F(CrowdRoom, ShotsStopOnWallsAndAtTheLimitsOnly) {
    struct Case {
        Vector2 p;
        bool blocked;
        const char *why;
    };
    // x = 16 and y = 40 fall in column 0 and row 0 and are open here, unlike in walkable. x = 144
    // is column 8, past the grid. At x = 15.9 the column is about -0.006, which plain truncation
    // would turn into the passable column 0.
    const Case cases[] = {
        {cell_centre(2, 1), true, "wall"},
        {cell_centre(5, 2), false, "a walk block lets shots over"},
        {cell_centre(4, 4), false, "unknown code"},
        {cell_centre(0, 0), false, "passable"},
        {{50, 39.9f}, true, "above the room's top at 40"},
        {{50, 30}, true, "above the room's top at 40, even below 28"},
        {{50, 40}, false, "the top limit itself is open"},
        {{16, 50}, false, "the left limit itself is open"},
        {{15.9f, 50}, true, "left of the room"},
        {{144, 50}, true, "the right limit lies past the last column"},
        {{144.5f, 50}, true, "right of the room"},
        {{50, 136.5f}, true, "below the room"},
        {{NaN, 50}, true, "NaN ends the shot"},
        {{50, NaN}, true, "NaN ends the shot"},
        {{-INF, 50}, true, "infinity"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shot_blocked(c.p), c.blocked) << c.why << " " << crowdtest::text(c.p);
}

TEST_F(CrowdRoom, ResolvePushesCirclesOutOfBlockingCells) {
    struct Case {
        Vector2 p;
        float r;
        bool fly;
        Vector2 expected;
        const char *why;
    };
    // A cell pushes from its nearest point until the distance is r. For (66, 70), wall (2,1) ends
    // at x = 64, 2 px away, and pushes 3 px to (69, 70); wall (3,2) starts at y = 72 and pushes to
    // (69, 67). Wall (2,2), with its corner at (64, 72), is then 5.39 px away and adds nothing.
    // The bottom right margin case needs a flier, as cells (6,5) and (7,5) are walls that would
    // push a walker.
    const Case cases[] = {
        {{45, 64}, 5, false, {43, 64}, "3 px left of a wall's left edge: 2 px further left"},
        {{93, 80}, 5, false, {91, 80}, "walk blocks push walkers"},
        {{93, 80}, 5, true, {93, 80}, "fliers pass walk blocks"},
        {{66, 70}, 5, false, {69, 67}, "corner of two walls: the second push works on the first's result"},
        {cell_centre(2, 1), 5, false, cell_centre(2, 1), "the exact centre of a wall has no push direction"},
        {{52, 60},
         5,
         false,
         {52 - 5 / std::sqrt(2.0f), 60 - 5 / std::sqrt(2.0f)},
         "inside a wall: pushed r away from the wall's centre"},
        {{120, 60}, 5, false, {120, 60}, "away from blocking cells nothing moves"},
        {cell_centre(2, 1), 5, true, cell_centre(2, 1), "fliers stay on walls"},
        {{10, 30}, 10, true, {26, 46}, "left and top margins: r and 0.6 r"},
        {{150, 140}, 10, true, {134, 132}, "right and bottom margins: r and 0.4 r"},
        {{10, 140}, 10, false, {26, 132}, "walkers are clamped the same way"},
    };
    for (const Case &c : cases) EXPECT_TRUE(near(resolve(c.p, c.r, c.fly), c.expected)) << c.why;
}

// Only the margins decide: x runs from 21 to 139 and y from 40 + 3 to 136 - 2. Should an infinity
// turn into NaN on the way, `near` fails, as comparisons with NaN are false.
TEST_F(CrowdRoom, ResolveClampsFarPointsIntoTheRoom) {
    EXPECT_TRUE(near(resolve({1e30f, -1e30f}, 5, false), {139, 43}));
    EXPECT_TRUE(near(resolve({-INF, INF}, 5, true), {21, 134}));
}

TEST_F(CrowdRoom, HeroSettleKeepsClearOfSolidsAndFallsBackToTheOldPosition) {
    struct Case {
        Vector2 pos, np;
        std::vector<Vector2> solids;
        Vector2 expected;
        const char *why;
    };
    // With r = 5 the clearance is 11. From (126, 60) the solid at 130 pushes to 119; the solid at
    // 112 is then 7 away and pushes to 123, which is again within 11 of the first. Solids are not
    // gone over a second time, so their order matters.
    const Case cases[] = {
        {{120, 60}, {122, 60}, {}, {122, 60}, "open floor"},
        {{120, 60}, {126, 60}, {{130, 60}}, {119, 60}, "held 6 + r from a solid"},
        {{120, 60}, {126, 60}, {{130, 60}, {112, 60}}, {123, 60}, "each solid works on the previous result"},
        {{120, 60}, {130, 60}, {{130, 60}}, {130, 60}, "on the solid itself: no direction, no push"},
        {{120, 80}, cell_centre(5, 2), {}, {120, 80}, "an unwalkable result falls back to the old position"},
        {cell_centre(2, 1), cell_centre(5, 2), {}, cell_centre(5, 2), "both unwalkable: the settled point"},
        {{120, 60}, {45, 64}, {}, {43, 64}, "resolved against walls"},
    };
    for (const Case &c : cases) {
        const Vector2 got(call("hero_settle", c.pos, c.np, 5.0f, crowdtest::packed(c.solids)));
        EXPECT_TRUE(near(got, c.expected)) << c.why;
    }
}

TEST_F(CrowdRoom, ShortCellArraysLeaveTheRestPassableAndSurplusIsIgnored) {
    PackedByteArray cells;
    cells.push_back(1); // only cell (0, 0) is given: a wall
    call("set_room", cells, 3, 2, 64.0f, 72.0f);
    EXPECT_FALSE(walkable(cell_centre(0, 0)));
    EXPECT_TRUE(walkable(cell_centre(2, 1)));

    PackedByteArray surplus;
    for (int i = 0; i < 6; ++i) surplus.push_back(0);
    // The seventh byte is a wall code for a grid of six cells; had it replaced one of them, the
    // loop below would find a cell that is not walkable.
    surplus.push_back(1);
    call("set_room", surplus, 3, 2, 64.0f, 72.0f);
    for (int cy = 0; cy < 2; ++cy) {
        for (int cx = 0; cx < 3; ++cx) EXPECT_TRUE(walkable(cell_centre(cx, cy))) << cx << "," << cy;
    }
}

TEST_F(CrowdRoom, BadRoomSizesGiveAnEmptyGrid) {
    struct Case {
        int64_t cols, rows;
        const char *why;
    };
    // -8 x -6 gives 48, ROOM's true cell count, so a check of the product alone would accept it.
    // 65536 x 65536 is 2^32, which is 0 in 32 bits, and 2^33 also becomes 0 when cut, hence the
    // 64-bit fields.
    const Case cases[] = {
        {0, 6, "no columns"},
        {-8, 6, "negative columns"},
        {8, -6, "negative rows"},
        {-8, -6, "both negative"},
        {65536, 65536, "product overflows 32 bits"},
        {100000, 100000, "absurd"},
        {int64_t(1) << 33, 1, "cut to 32 bits by the binding"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Starts from a good room, so that a set_room which merely kept the old grid would be
        // caught: in ROOM cell (0, 0) is walkable.
        load(ROOM);
        call("set_room", ROOM.cells(), c.cols, c.rows, 144.0f, 136.0f);
        // The neutral answers of an empty grid: nothing walkable, every shot blocked, resolve clamps only.
        EXPECT_FALSE(walkable(cell_centre(0, 0)));
        EXPECT_TRUE(shot_blocked(cell_centre(0, 0)));
        // ROOM's wall would move this point to (43, 64), so staying put shows that the walls are
        // gone. It also shows that the limits are still in force: limits of 0 would clamp it to
        // (21, 43).
        EXPECT_TRUE(near(resolve({45, 64}, 5, false), {45, 64}));
        EXPECT_TRUE(near(resolve({10, 30}, 10, false), {26, 46}));
        call("build_field", 0, 0);
        EXPECT_FALSE(bool(call("field_on")));
    }
}

TEST_F(CrowdRoom, NewCrowdCoreHasAnEmptyRoom) {
    // Made apart from the fixture's core, which already holds ROOM. With r = 10 the upper bounds
    // come to -10 and -4, below the lower bounds 26 and 46, and the lower bounds win.
    const Variant fresh = kit::make("CrowdCore");
    EXPECT_FALSE(bool(kit::call(fresh, "walkable", Vector2(50, 50))));
    EXPECT_TRUE(
        Object::cast_to<oskel::CrowdCore>(static_cast<Object *>(fresh))->shot_blocked(Vector2(50, 50)));
    // The limits are 0: the clamp pushes every point to (16 + r, 40 + 0.6 r).
    EXPECT_TRUE(near(Vector2(kit::call(fresh, "resolve", Vector2(10, 30), 10.0f, false)), {26, 46}));
    EXPECT_FALSE(bool(kit::call(fresh, "field_on")));
}

} // namespace
