/*
 * Tests the store that keeps bodies in parallel columns and finds those near a point through a
 * hashed grid of 32-unit cells. rebuild_grid links each live body into the chain of its cell's
 * bucket: heads holds the newest body of a bucket, next the one after it, and -1 ends a chain.
 * gather searches the grid for the bodies hashed at the last rebuild and tests those added later
 * directly. Its results are checked against a plain loop over all bodies, and validate is checked
 * against stores broken on purpose.
 */
#include "frame/body_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using godot::Vector2;
using oskel::BodyStore;

// Passed to gather as the flags a body must have. One of the two bits is not enough.
constexpr int32_t BOTH = oskel::BODY_FLAG_LIVE | oskel::BODY_FLAG_QUERYABLE;

// One body is one index in all four columns, so they must grow together. validate rejects a store
// whose columns differ in length.
void add_body(BodyStore &r_store, Vector2 p_pos, float p_radius, int32_t p_flags) {
    r_store.pos.push_back(p_pos);
    r_store.prev_pos.push_back(p_pos);
    r_store.radius.push_back(p_radius);
    r_store.flags.push_back(p_flags);
}

// The tests' own account of the bucket number. Unsigned arithmetic makes negative cells wrap in a
// defined way, and the mask keeps 12 bits, giving 0 to 4095. Cell (0, 0) goes to bucket 0 and cell
// (-1, 1) to bucket 2876.
int32_t hash_bucket(int32_t p_cx, int32_t p_cy) {
    return static_cast<int32_t>(((uint32_t(p_cx) * 73856093u) ^ (uint32_t(p_cy) * 19349663u)) & 4095u);
}

// What the cell walk must find: each body whose own cell lies in the query's cell range, once.
std::vector<int32_t> reference_gather(const BodyStore &p_store, Vector2 p_point, double p_radius) {
    std::vector<int32_t> ids;
    // The cell range is part of the answer, not just a shortcut. A body near enough by distance is
    // still left out when its own cell lies outside the range.
    const double d = p_radius + BodyStore::QUERY_MARGIN;
    for (int32_t i = 0; i < p_store.size(); i++) {
        if ((p_store.flags[i] & BOTH) != BOTH) continue;
        // 0.03125 is 1/32, which is exact in binary. Cells stay doubles here because a radius of
        // 1e300 gives cell numbers that no integer type holds.
        const double cx = std::floor(p_store.pos[i].x * 0.03125f);
        const double cy = std::floor(p_store.pos[i].y * 0.03125f);
        if (cx < std::floor((p_point.x - d) * 0.03125) || cx > std::floor((p_point.x + d) * 0.03125))
            continue;
        if (cy < std::floor((p_point.y - d) * 0.03125) || cy > std::floor((p_point.y + d) * 0.03125))
            continue;
        const float reach = static_cast<float>(p_radius) + p_store.radius[i];
        // Indices are added in rising order, and the tests compare whole vectors, so gather has to
        // return them in rising order too.
        if ((p_store.pos[i] - p_point).length_squared() <= reach * reach) ids.push_back(i);
    }
    return ids;
}

TEST(BodyStore, RebuildChainsLiveBodiesIntoTheBucketOfTheirCell) {
    BodyStore store;
    add_body(store, Vector2(10, 10), 3, BOTH);   // cell (0, 0)
    add_body(store, Vector2(-1, 40), 3, BOTH);   // cell (-1, 1)
    add_body(store, Vector2(20, 20), 3, 0);      // not live: not hashed
    add_body(store, Vector2(31.9f, 0), 3, BOTH); // cell (0, 0) again
    store.rebuild_grid();

    ASSERT_EQ(store.heads.size(), 4096u);
    ASSERT_EQ(store.next.size(), 4u);
    EXPECT_EQ(store.grid_count, 4);
    // Bodies go in at the front of a chain, so the later body 3 is the head, followed by body 0
    // and the end mark.
    EXPECT_EQ(store.heads[hash_bucket(0, 0)], 3);
    EXPECT_EQ(store.next[3], 0);
    EXPECT_EQ(store.next[0], -1);
    EXPECT_EQ(store.heads[hash_bucket(-1, 1)], 1);
    EXPECT_EQ(store.next[2], -1);

    // The heads keep their size and the next array follows the body count.
    store.flags.pop_back();
    store.pos.pop_back();
    store.prev_pos.pop_back();
    store.radius.pop_back();
    store.rebuild_grid();
    EXPECT_EQ(store.heads.size(), 4096u);
    EXPECT_EQ(store.next.size(), 3u);
    // With body 3 gone, body 0 heads the chain. A stale head would point past the end of next.
    EXPECT_EQ(store.heads[hash_bucket(0, 0)], 0);
}

TEST(BodyStore, GatherCountsBodiesSharingABucketWithAnotherCellOnce) {
    // Two cells of a 40 x 40 block that hash to the same bucket (1600 cells into 4096 buckets collide).
    std::vector<int32_t> first_cell(4096, -1);
    int32_t cell_a = -1;
    int32_t cell_b = -1;
    // Stops at the first cell whose bucket is already taken. If none were, cell_b would stay -1
    // and the assertion below would end the test.
    for (int32_t cell = 0; cell < 40 * 40 && cell_b < 0; cell++) {
        const int32_t bucket = hash_bucket(cell % 40, cell / 40);
        if (first_cell[bucket] >= 0) {
            cell_a = first_cell[bucket];
            cell_b = cell;
        }
        first_cell[bucket] = cell;
    }
    ASSERT_GE(cell_b, 0);
    // Cell 41 is column 1, row 1, so its centre is (48, 48).
    auto centre = [](int32_t p_cell) {
        return Vector2((p_cell % 40) * 32.0f + 16, (p_cell / 40) * 32.0f + 16);
    };

    BodyStore store;
    add_body(store, centre(cell_a), 1, BOTH);
    add_body(store, centre(cell_b), 1, BOTH);
    store.rebuild_grid();
    const int32_t bucket = hash_bucket(cell_a % 40, cell_a / 40);
    ASSERT_EQ(store.heads[bucket], 1);
    ASSERT_EQ(store.next[1], 0);

    std::vector<int32_t> ids;
    // 59 x 59 cells around the block's centre: walked cell by cell, the shared chain twice.
    store.gather(Vector2(640, 640), 900.0, BOTH, ids);
    // The chain runs 1, 0 but the result is sorted. The radius covers even the farthest cell
    // centre, 624 away on each axis or about 882 in all.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
}

TEST(BodyStore, GatherMatchesTheReferenceForAnyRadius) {
    BodyStore store;
    // A fixed seed gives the same bodies in every run. It must not be 0, since shifts and
    // exclusive-ors would keep it at 0.
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    auto next_unit = [&seed]() {
        seed ^= seed >> 12;
        seed ^= seed << 25;
        seed ^= seed >> 27;
        // The top 24 bits of the product divided by 2^24, so the result is in [0, 1) and a float
        // holds it exactly.
        return static_cast<float>(((seed * 0x2545F4914F6CDD1Dull) >> 40) * (1.0 / 16777216.0));
    };
    for (int i = 0; i < 400; i++) {
        // Multiples of 7 are live but not queryable, other multiples of 11 have no flags, and the
        // rest have both, so gather has bodies to leave out.
        const int32_t flags = i % 7 == 0 ? oskel::BODY_FLAG_LIVE : (i % 11 == 0 ? 0 : BOTH);
        add_body(store, Vector2(next_unit() * 2000 - 1000, next_unit() * 1400 - 700), 1 + next_unit() * 20,
                 flags);
    }
    store.rebuild_grid();

    // From a bare point to ranges far too large to walk cell by cell: a radius of 1e12 spans about
    // 6e10 cells on each axis. With -10 the reach can be negative, and its square alone would
    // wrongly let bodies in.
    const double radii[] = {0.0, 5.0, 40.0, 300.0, 1500.0, 1e6, 1e12, 1e300, -10.0};
    const Vector2 points[] = {Vector2(0, 0), Vector2(-999, 650), Vector2(437.5f, -12.25f),
                              Vector2(5000, 5000)};
    std::vector<int32_t> ids;
    for (double radius : radii) {
        for (Vector2 point : points) {
            SCOPED_TRACE(testing::Message() << "r=" << radius << " at " << point.x << "," << point.y);
            store.gather(point, radius, BOTH, ids);
            EXPECT_EQ(ids, reference_gather(store, point, radius));
        }
    }
}

TEST(BodyStore, GatherWithNonFiniteInputFindsWhatTheDistanceTestAllows) {
    BodyStore store;
    add_body(store, Vector2(0, 0), 2, BOTH);
    add_body(store, Vector2(500, -900), 2, BOTH);
    store.rebuild_grid();

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    std::vector<int32_t> ids;
    store.gather(Vector2(0, 0), inf, BOTH, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
    store.gather(Vector2(0, 0), nan, BOTH, ids);
    EXPECT_TRUE(ids.empty());
    // The reach is minus infinity, but its square is plus infinity, so the distance test alone
    // would accept every body.
    store.gather(Vector2(0, 0), -inf, BOTH, ids);
    EXPECT_TRUE(ids.empty());
    store.gather(Vector2(fnan, 0), 10.0, BOTH, ids);
    EXPECT_TRUE(ids.empty());
    // Squared distance and squared reach both overflow a float to infinity and would compare as
    // equal. The bodies' cells lie far outside the range, which must keep them out.
    store.gather(Vector2(3e38f, 3e38f), 1e37, BOTH, ids);
    EXPECT_TRUE(ids.empty());
}

TEST(BodyStore, BodiesAddedSinceTheLastRebuildAreTestedDirectly) {
    BodyStore store;
    std::vector<int32_t> ids;
    add_body(store, Vector2(5, 5), 1, BOTH);
    store.gather(Vector2(0, 0), 10.0, BOTH, ids); // no rebuild yet: no grid, only the linear part
    EXPECT_EQ(ids, (std::vector<int32_t>{0}));

    store.rebuild_grid();
    add_body(store, Vector2(-5, -5), 1, BOTH);
    add_body(store, Vector2(6, 6), 1, oskel::BODY_FLAG_QUERYABLE); // not live, but not yet in the grid either
    // grid_count is still 1, so bodies 1 and 2 are not in the chains. Body 1 is found directly,
    // while body 2 fails the flag test.
    store.gather(Vector2(0, 0), 10.0, BOTH, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
}

TEST(BodyStore, NonFinitePositionsHashWithoutFault) {
    BodyStore store;
    const float inf = std::numeric_limits<float>::infinity();
    add_body(store, Vector2(std::numeric_limits<float>::quiet_NaN(), 0), 1, BOTH);
    add_body(store, Vector2(inf, -inf), 1, BOTH);
    add_body(store, Vector2(1e30f, -1e30f), 1, BOTH);
    // These cell numbers don't fit an int32_t: 1e30 / 32 is about 3e28, and NaN has no integer
    // value. C++ leaves such a conversion undefined, so the rebuild has to handle them before it
    // casts.
    store.rebuild_grid();
    std::vector<int32_t> ids;
    store.gather(Vector2(0, 0), 50.0, BOTH, ids);
    EXPECT_TRUE(ids.empty());
}

TEST(BodyStore, ClearEmptiesColumnsAndGrid) {
    BodyStore store;
    add_body(store, Vector2(5, 5), 1, BOTH);
    store.free_bodies.push_back(0);
    store.rebuild_grid();
    store.clear();
    EXPECT_EQ(store.size(), 0);
    EXPECT_TRUE(store.pos.empty() && store.prev_pos.empty() && store.radius.empty());
    EXPECT_TRUE(store.free_bodies.empty() && store.heads.empty() && store.next.empty());
    EXPECT_EQ(store.grid_count, 0);
}

} // namespace

namespace {

// Four bodies, one freed, hashed; each case breaks one invariant of the columns or the hash.
TEST(BodyStore, ValidateSeesEachBrokenInvariant) {
    // Lambdas without captures convert to plain function pointers. Each case gets a store built
    // afresh, so one break can't hide another.
    const struct {
        const char *broken;
        void (*apply)(BodyStore &);
    } cases[] = {
        {"a column one short", [](BodyStore &s) { s.radius.pop_back(); }},
        {"more saved positions than bodies", [](BodyStore &s) { s.prev_pos.push_back(Vector2()); }},
        {"a freed body listed twice", [](BodyStore &s) { s.free_bodies.push_back(2); }},
        {"a freed body out of range", [](BodyStore &s) { s.free_bodies.push_back(9); }},
        {"more hashed bodies than bodies", [](BodyStore &s) { s.grid_count = 5; }},
        {"a chain that loops", [](BodyStore &s) { s.next[3] = 3; }},
        {"a chain through an unhashed body",
         [](BodyStore &s) {
             // The chain of cell (0, 0) is 3, 0. With grid_count at 3 only bodies 0 to 2 count as
             // hashed, so body 3 no longer belongs in it.
             s.next[0] = 3;
             s.grid_count = 3;
         }},
        {"a hash of the wrong size", [](BodyStore &s) { s.heads.pop_back(); }},
    };
    for (const auto &c : cases) {
        BodyStore store;
        add_body(store, Vector2(10, 10), 3, BOTH);
        add_body(store, Vector2(-1, 40), 3, BOTH);
        add_body(store, Vector2(20, 20), 3, 0);
        add_body(store, Vector2(31.9f, 0), 3, BOTH);
        store.free_bodies.push_back(2);
        store.rebuild_grid();
        // Shows that the store was whole before the case touched it, so the failure below comes
        // from that one change.
        ASSERT_TRUE(store.validate());
        c.apply(store);
        EXPECT_FALSE(store.validate()) << c.broken;
    }
    BodyStore cleared;
    add_body(cleared, Vector2(), 1, BOTH);
    cleared.rebuild_grid();
    cleared.clear();
    // Empty heads are allowed when nothing is hashed. Otherwise a cleared store would count as
    // broken until its next rebuild.
    EXPECT_TRUE(cleared.validate());
}

} // namespace
