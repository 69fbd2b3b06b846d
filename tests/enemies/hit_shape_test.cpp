// Hit shapes: the pool of shape records, the circle test (bounding circle, nearest touched circle, contact
// point, weight, vertical scale) and the widened-segment test. They have no script face of their own here,
// so the tests call the store directly.

#include "enemies/enemy_store.hpp"
#include "enemies/hit_shape.hpp"

#include "kit/host.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

// Exercises the circle shapes that an EnemyStore keeps for its enemies: how a shape is stored,
// recycled and hit. Each test owns a fresh store with one allocated slot placed at ORIGIN.
// set_shape flattens a list of circles into the float array the store takes, and the tests then
// read the resulting record or query it with positions in world space. Circles and case tables are
// relative to the enemy, so queries add ORIGIN, and its non-zero value exposes a forgotten offset.
const Vector2 ORIGIN(100, 200); // the enemy's pos

class HitShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        slot = store.alloc(nullptr, nullptr);
        store.pos[size_t(slot)] = ORIGIN;
    }

    void set_shape(int32_t p_slot, std::initializer_list<HitCircle> p_circles) {
        std::vector<float> xyrw;
        // Four floats per circle in the order x, y, r, w. The count passed on is in circles, not
        // floats, and an empty list passes 0, which removes the shape.
        for (const HitCircle &c : p_circles) xyrw.insert(xyrw.end(), {c.x, c.y, c.r, c.w});
        store.set_hit_shape(p_slot, xyrw.data(), int32_t(p_circles.size()));
    }

    EnemyStore store;
    int32_t slot = 0;
};

TEST_F(HitShapeTest, BoundingCircleEnclosesTheCircles) {
    set_shape(slot, {{0, -10, 5, 2}});
    // This pointer is read again after the second set_shape, which works only because the slot's
    // record is overwritten in place.
    const HitShape *shape = store.hit_shape_of(slot);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->count, 1);
    EXPECT_EQ(shape->centre, Vector2(0, -10));
    EXPECT_EQ(shape->radius, 5.0f);

    set_shape(slot, {{-20, 0, 4, 1}, {20, 0, 4, 1}, {0, -6, 2, 1}});
    EXPECT_EQ(shape->count, 3) << "a slot that sets its shape again overwrites its record";
    // The centre is the middle of the box around the whole circles, not around their centres: x
    // runs from -24 to 24 and y from -8 (-6 - 2) to 4, giving (0, -2). The radius then reaches the
    // far rim of the outer circles.
    EXPECT_EQ(shape->centre, Vector2(0, -2));
    EXPECT_FLOAT_EQ(shape->radius, Vector2(20, 2).length() + 4);
}

TEST_F(HitShapeTest, PoolKeepsAtMost24CirclesAndReusesGivenBackRecords) {
    std::vector<float> xyrw;
    // x and w both carry the index, so a kept circle can be told from its neighbours: of 30
    // circles the first 24 stay, and the last kept one has weight 23.
    for (int i = 0; i < 30; ++i) xyrw.insert(xyrw.end(), {float(i), 0, 1, float(i)});
    store.set_hit_shape(slot, xyrw.data(), 30);
    ASSERT_NE(store.hit_shape_of(slot), nullptr);
    EXPECT_EQ(store.hit_shape_of(slot)->count, 24);
    EXPECT_EQ(store.hit_shape_of(slot)->circles[23].w, 23.0f);

    // A count of 0 removes the shape even though the data pointer is valid. The slot's shape_slot
    // entry falls back to 0, which stands for no shape, and the record moves to the free list.
    store.set_hit_shape(slot, xyrw.data(), 0);
    EXPECT_EQ(store.hit_shape_of(slot), nullptr);
    EXPECT_EQ(store.shape_slot[size_t(slot)], 0);
    EXPECT_EQ(store.shape_free.size(), 1u);

    const int32_t other = store.alloc(nullptr, nullptr);
    set_shape(other, {{0, 0, 3, 1}});
    EXPECT_EQ(store.shapes.size(), 1u) << "the given-back record is reused";
    EXPECT_TRUE(store.shape_free.empty());

    // Release and reuse give the record back too.
    store.release(other);
    EXPECT_EQ(store.hit_shape_of(other), nullptr);
    EXPECT_EQ(store.shape_free.size(), 1u);
    // The store has to pass its own check with a released slot and a record waiting on the free
    // list.
    EXPECT_TRUE(store.validate());
}

TEST_F(HitShapeTest, ReservedAndOutsideSlotsGetNoShape) {
    // Slots 0 and 1 are reserved and capacity is the first index past the end. The shape must be
    // dropped without taking a record, which the empty pool after the loop confirms.
    for (int32_t target : {0, 1, -1, store.capacity(), store.capacity() + 9}) {
        set_shape(target, {{0, 0, 5, 1}});
        EXPECT_EQ(store.hit_shape_of(target), nullptr) << target;
    }
    EXPECT_TRUE(store.shapes.empty());
}

// One query against one shape. The contact point and weight are compared only when a hit is
// expected, so rows that miss leave them empty.
struct CircleCase {
    const char *label;
    std::vector<HitCircle> circles;
    Vector2 p; // relative to ORIGIN
    // Radius of the circle tested around p; 0 tests the bare point.
    double r;
    double y_scale;
    bool hit;
    Vector2 point; // relative to ORIGIN, when hit
    float weight;
};

TEST_F(HitShapeTest, CircleTestFindsTheNearestTouchedCircle) {
    // A circle is touched when the centre distance is below the sum of the radii, and contact lies
    // on its rim towards p, or at its centre when p is there. In "nearer circle wins" the
    // distances are 7 and 2, so the second circle gives 3 - 8 = -5. The y scale divides the
    // vertical distance only: 4 / 0.82 is about 4.88, inside radius 5, while 4.2 / 0.82 is about
    // 5.12, outside.
    const CircleCase cases[] = {
        {"centre on a circle's centre", {{0, -10, 5, 2}}, {0, -10}, 1, 1, true, {0, -10}, 2},
        {"outside: 64 is not below 36", {{0, -10, 5, 2}}, {8, -10}, 1, 1, false, {}, 0},
        {"inside: contact on the rim facing p", {{0, -10, 5, 2}}, {3, -10}, 1, 1, true, {5, -10}, 2},
        {"grazing from outside", {{0, -10, 5, 2}}, {0, -16.5f}, 2, 1, true, {0, -15}, 2},
        {"inside the bounding circle, between circles",
         {{-20, 0, 4, 1}, {20, 0, 4, 1}},
         {0, 0},
         1,
         1,
         false,
         {},
         0},
        {"nearer circle wins", {{-6, 0, 8, 1}, {3, 0, 8, 3}}, {1, 0}, 0, 1, true, {-5, 0}, 3},
        {"tie goes to the lower index", {{-5, 0, 6, 1}, {5, 0, 6, 3}}, {0, 0}, 0, 1, true, {1, 0}, 1},
        {"below the centre at 4 with y scale 0.82", {{0, 0, 5, 1}}, {0, 4}, 0, 0.82, true, {0, 5}, 1},
        {"below the centre at 4.2 with y scale 0.82", {{0, 0, 5, 1}}, {0, 4.2f}, 0, 0.82, false, {}, 0},
        {"below the centre at 4.2 unscaled", {{0, 0, 5, 1}}, {0, 4.2f}, 0, 1, true, {0, 5}, 1},
        {"beside the centre at 4.2 with y scale 0.82", {{0, 0, 5, 1}}, {4.2f, 0}, 0, 0.82, true, {5, 0}, 1},
    };
    for (const CircleCase &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> xyrw;
        for (const HitCircle &circle : c.circles)
            xyrw.insert(xyrw.end(), {circle.x, circle.y, circle.r, circle.w});
        store.set_hit_shape(slot, xyrw.data(), int32_t(c.circles.size()));
        Vector2 point(-1, -1);
        float weight = -1;
        EXPECT_EQ(store.shape_hit(slot, &point, &weight, ORIGIN + c.p, c.r, c.y_scale), c.hit);
        // Callers that need only the verdict may pass null for both outputs, and the answer must
        // not change.
        EXPECT_EQ(store.shape_hit(slot, nullptr, nullptr, ORIGIN + c.p, c.r, c.y_scale), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(point.x, (ORIGIN + c.point).x);
            EXPECT_FLOAT_EQ(point.y, (ORIGIN + c.point).y);
            EXPECT_EQ(weight, c.weight);
        }
    }
}

// One segment query; half is the distance by which the segment is widened on each side.
struct SegmentCase {
    const char *label;
    Vector2 a, b; // relative to ORIGIN
    double half;
    bool hit;
};

TEST_F(HitShapeTest, SegmentTestWidensTheSegmentByHalf) {
    set_shape(slot, {{0, -10, 5, 1}});
    // A hit needs the distance from the circle's centre to the nearest point of the segment to be
    // below 5 + half. At 10 away, half 4 gives 9 and misses, while half 6 gives 11 and hits. The
    // short segment's nearest end is 20 away, so half 1 (6) misses and half 16 (21) hits. Rows
    // with equal ends cover a segment of no length.
    const SegmentCase cases[] = {
        {"through the circle", {-50, -10}, {50, -10}, 0, true},
        {"10 away, half 4", {-50, -20}, {50, -20}, 4, false},
        {"10 away, half 6", {-50, -20}, {50, -20}, 6, true},
        {"ends short of the circle, half 1", {20, -10}, {40, -10}, 1, false},
        {"ends short of the circle, half 16", {20, -10}, {40, -10}, 16, true},
        {"a point on the centre", {0, -10}, {0, -10}, 0, true},
        {"a point beside it", {0, -20}, {0, -20}, 4, false},
        {"just inside the rim", {-50, -14.5f}, {50, -14.5f}, 0, true},
    };
    for (const SegmentCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(store.shape_hit_segment(slot, ORIGIN + c.a, ORIGIN + c.b, c.half), c.hit);
    }

    // The first line runs 20 from both centres against a reach of 4 + 1, so touching the bounding
    // circle alone must not count. The second passes through the right circle's centre.
    set_shape(slot, {{-20, 0, 4, 1}, {20, 0, 4, 1}});
    EXPECT_FALSE(store.shape_hit_segment(slot, ORIGIN + Vector2(0, -30), ORIGIN + Vector2(0, 30), 1))
        << "crosses the bounding circle between the circles";
    EXPECT_TRUE(store.shape_hit_segment(slot, ORIGIN + Vector2(20, -30), ORIGIN + Vector2(20, 30), 1));
}

TEST_F(HitShapeTest, SlotsWithoutAShapeOrOutsideTheStoreAreNeverHit) {
    const Vector2 p = ORIGIN;
    // The query sits on the enemy with radius 1000, so only the missing shape can make it fail.
    EXPECT_FALSE(store.shape_hit(slot, nullptr, nullptr, p, 1000, 1)) << "no shape";
    set_shape(slot, {{0, 0, 50, 1}});
    // The targets are 64-bit because handles may arrive that wide: 1 << 40 cut to 32 bits would
    // read as 0, an index inside the store.
    for (int64_t target :
         {int64_t(-1), int64_t(store.capacity()), int64_t(1) << 40, int64_t(0), int64_t(1)}) {
        EXPECT_FALSE(store.shape_hit(target, nullptr, nullptr, p, 1000, 1)) << target;
        EXPECT_FALSE(store.shape_hit_segment(target, p, p + Vector2(1, 0), 1000)) << target;
    }
    set_shape(slot, {});
    EXPECT_FALSE(store.shape_hit(slot, nullptr, nullptr, p, 1000, 1)) << "removed shape";
}

} // namespace
