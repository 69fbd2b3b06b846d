// The swarm steppers' cell key and cell index: saturated keys for any position, and each cell's members in
// the order they were added, whatever shares a bucket.

#include "enemies/swarm_cells.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

std::vector<int32_t> members_of(const SwarmCellIndex &p_index, int64_t p_key) {
    std::vector<int32_t> out;
    p_index.for_each_in(p_key, [&out](int32_t p_member) { out.push_back(p_member); });
    return out;
}

TEST(SwarmCells, KeysTruncateTowardZeroAndSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        Vector2 pos;
        int64_t key;
    };
    const std::vector<Row> rows = {
        {Vector2(0, 0), 0},
        {Vector2(15.9f, 16.0f), 1},
        {Vector2(16.0f, 15.9f), 65536},
        {Vector2(-15.9f, -15.9f), 0}, // toward zero, as the key always was
        {Vector2(-16.0f, 33.0f), -65536 + 2},
        {Vector2(nan, nan), 0},
        {Vector2(inf, -inf), int64_t(INT32_MAX) * 65536 + INT32_MIN},
        {Vector2(1e30f, 1e30f), int64_t(INT32_MAX) * 65536 + INT32_MAX},
    };
    for (const Row &row : rows) EXPECT_EQ(swarm_cell_key(row.pos), row.key) << row.pos.x << ", " << row.pos.y;
    // Cells past 16 bits of y collide with the next column, as the key has always had them do.
    EXPECT_EQ(swarm_cell_key(0, 65536), swarm_cell_key(1, 0));
}

TEST(SwarmCells, EachCellListsItsMembersInInsertionOrder) {
    SwarmCellIndex index;
    // Far more members than cells, so several cells share buckets and chains interleave.
    const int32_t n = 600;
    index.begin(size_t(n));
    for (int32_t j = 0; j < n; ++j) index.add(swarm_cell_key(j % 7, (j * 13) % 5), j);
    EXPECT_TRUE(index.validate(size_t(n)));
    for (int64_t cx = 0; cx < 7; ++cx) {
        for (int64_t cy = 0; cy < 5; ++cy) {
            std::vector<int32_t> expected;
            for (int32_t j = 0; j < n; ++j) {
                if (j % 7 == cx && (j * 13) % 5 == cy) expected.push_back(j);
            }
            EXPECT_EQ(members_of(index, swarm_cell_key(cx, cy)), expected) << cx << ", " << cy;
        }
    }
    EXPECT_TRUE(members_of(index, swarm_cell_key(9, 9)).empty());

    // A rebuild reuses the storage and forgets the last build.
    index.begin(2);
    index.add(5, 0);
    index.add(5, 1);
    EXPECT_EQ(members_of(index, 5), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(members_of(index, swarm_cell_key(0, 0)).empty());
    EXPECT_TRUE(index.validate(2));
    index.clear();
    EXPECT_TRUE(index.validate(0));
    EXPECT_TRUE(members_of(index, 5).empty());
}

TEST(SwarmCells, ValidateReportsWhatTheBuildBreaks) {
    SwarmCellIndex index;
    EXPECT_TRUE(index.validate(0)); // never built
    EXPECT_TRUE(members_of(index, 0).empty());

    index.begin(1);
    index.add(3, 0);
    EXPECT_FALSE(index.validate(0)); // member 0 is not below the bound
    index.add(3, 0);
    EXPECT_FALSE(index.validate(1)); // listed twice

    index.begin(8);
    for (int32_t j = 0; j < 8; ++j) index.add(j, j);
    EXPECT_TRUE(index.validate(8));
    for (int32_t j = 8; j < 20; ++j) index.add(j, j);
    EXPECT_FALSE(index.validate(20)); // more members than the table was sized for
    EXPECT_EQ(members_of(index, 19), (std::vector<int32_t>{19}));
}

} // namespace
