// The hero distance field and the steering that follows it: the breadth-first spread through a maze with its
// 41-step reach, and steering's choice among the neighbouring cells.

#include "crowd_test_kit.hpp"

#include "enemies/crowd_core.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace godot;
using crowdtest::cell_centre;
using crowdtest::near;
using crowdtest::Room;

namespace {

constexpr int32_t FAR = 9999;

// A winding corridor from the hero's cell (0, 0), which is itself a wall. The walk block at (10, 3) closes
// the short way down; the pocket at (0, 6) is cut off.
const Room MAZE{{
    "#....7......",
    "###########.",
    "............",
    ".#########+#",
    "............",
    "##########.#",
    ".#..........",
}};

// clang-format off
const std::vector<int32_t> MAZE_FIELD = {
       0,    1,    2,    3,    4,    5,    6,    7,    8,    9,   10,   11,
     FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,   12,
      24,   23,   22,   21,   20,   19,   18,   17,   16,   15,   14,   13,
      25,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,
      26,   27,   28,   29,   30,   31,   32,   33,   34,   35,   36,   37,
     FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,   37,  FAR,
     FAR,  FAR,  FAR,  FAR,  FAR,  FAR,  FAR,   41,   40,   39,   38,   39,
};
// clang-format on

const Room OPEN{{
    ".....",
    ".....",
    ".....",
    ".....",
    ".....",
}};

class CrowdField : public crowdtest::CrowdTest {
protected:
    const std::vector<int32_t> &field() {
        return Object::cast_to<oskel::CrowdCore>(static_cast<Object *>(crowd))->distance_field();
    }
    Vector2 steer(Vector2 p_p, Vector2 p_want, float p_speed) {
        return Vector2(call("steer", p_p, p_want, p_speed));
    }
};

TEST_F(CrowdField, SpreadsThroughTheMazeUpTo41Steps) {
    load(MAZE);
    call("build_field", 0, 0);
    EXPECT_TRUE(bool(call("field_on")));
    EXPECT_EQ(field(), MAZE_FIELD);
}

TEST_F(CrowdField, HeroOutsideTheGridLeavesAFarFieldThatSteersNothing) {
    load(MAZE);
    for (const auto &hero : {std::pair<int32_t, int32_t>{-1, 0}, {0, -1}, {12, 0}, {0, 7}}) {
        call("build_field", hero.first, hero.second);
        EXPECT_TRUE(bool(call("field_on")));
        EXPECT_EQ(field(), std::vector<int32_t>(12 * 7, FAR));
        EXPECT_EQ(steer(cell_centre(4, 2), {3, 4}, 30), Vector2(3, 4));
    }
}

TEST_F(CrowdField, SteersTowardsTheLowerNeighbourPreferringUpRightDownLeft) {
    load(OPEN);
    call("build_field", 2, 2); // the field is the cells' Manhattan distance from the centre cell
    struct Case {
        int32_t cx, cy;
        Vector2 towards; // the chosen neighbour's centre
        const char *why;
    };
    const Case cases[] = {
        {2, 0, cell_centre(2, 1), "only down is lower"},
        {0, 0, cell_centre(1, 0), "right and down tie: right"},
        {4, 4, cell_centre(4, 3), "up and left tie: up"},
        {4, 0, cell_centre(4, 1), "down and left tie: down"},
        {4, 2, cell_centre(3, 2), "only left is lower"},
        {0, 3, cell_centre(0, 2), "up and right tie: up"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Vector2 p = cell_centre(c.cx, c.cy) + Vector2(3, -2);
        const Vector2 slow = steer(p, {1, 0}, 30);
        EXPECT_TRUE(near(slow, (c.towards - p).normalized() * 24)) << "at least 0.8 x speed";
        const Vector2 fast = steer(p, {0, 50}, 30);
        EXPECT_TRUE(near(fast, (c.towards - p).normalized() * 50)) << "or the wanted speed when larger";
    }
}

TEST_F(CrowdField, KeepsTheWantedMoveWhereTheFieldHasNoAdvice) {
    load(MAZE);
    const Vector2 want(3, 4);
    EXPECT_EQ(steer(cell_centre(4, 2), want, 30), want) << "no field yet";
    call("build_field", 0, 0);
    struct Case {
        Vector2 p, want;
        const char *why;
    };
    const Case cases[] = {
        {cell_centre(0, 0), want, "at the hero's cell"},
        {cell_centre(1, 0), want, "next to the hero's cell"},
        {cell_centre(0, 6), want, "unreached pocket"},
        {cell_centre(3, 6), want, "beyond the 41-step reach"},
        {cell_centre(5, 1), want, "on a wall"},
        {{8, 50}, want, "left of the grid"},
        {cell_centre(4, 2), Vector2(0, 0), "no wanted move"},
    };
    for (const Case &c : cases) EXPECT_EQ(steer(c.p, c.want, 30), c.want) << c.why;

    // Two steps away the field does advise.
    EXPECT_TRUE(near(steer(cell_centre(2, 0), want, 30), {-24, 0}));
}

TEST_F(CrowdField, FollowsTheMazeAroundTheWalkBlock) {
    load(MAZE);
    call("build_field", 0, 0);
    // Back along the corridor: up at (11, 2) and at (10, 5), never through the walk block at (10, 3).
    EXPECT_TRUE(near(steer(cell_centre(11, 2), {0, 10}, 30), {0, -24}));
    EXPECT_TRUE(near(steer(cell_centre(10, 5), {0, 10}, 30), {0, -24}));
}

TEST_F(CrowdField, StaleFieldOfAnotherGridSizeIsIgnored) {
    load(MAZE);
    call("build_field", 0, 0);
    const Vector2 p = cell_centre(2, 0);

    // A room of the same size keeps the field in use: set_room leaves the field alone.
    load(MAZE);
    EXPECT_TRUE(near(steer(p, {3, 4}, 30), {-24, 0}));

    load(OPEN);
    EXPECT_TRUE(bool(call("field_on"))) << "the field is still there";
    EXPECT_EQ(steer(p, {3, 4}, 30), Vector2(3, 4)) << "but it no longer matches the grid";
    call("build_field", 2, 2);
    EXPECT_TRUE(near(steer(p, {3, 4}, 30), {0, 24}));
}

TEST_F(CrowdField, ClearFieldTurnsSteeringOff) {
    load(OPEN);
    EXPECT_FALSE(bool(call("field_on")));
    call("build_field", 2, 2);
    EXPECT_TRUE(bool(call("field_on")));
    call("clear_field");
    EXPECT_FALSE(bool(call("field_on")));
    EXPECT_EQ(steer(cell_centre(0, 0), {3, 4}, 30), Vector2(3, 4));
    EXPECT_TRUE(field().empty());
}

} // namespace
