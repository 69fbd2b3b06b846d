// The foe queries' candidate lists: the big-foe merge (bounding circles, vertical scale, no index twice, the
// list kept ascending) and the candidate gathering (grid query plus big foes above 13 enemies, every index
// otherwise). These have no script face of their own, so the tests call them natively.

#include "crowd_test_kit.hpp"

#include "enemies/crowd_core.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/foe_query.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace godot;
using namespace oskel;
using crowdtest::packed;

namespace {

class FoeQuery : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        big_foe_list().clear();
    }
    void TearDown() override {
        big_foe_list().clear();
        for (int32_t slot : slots) enemy_store().release(slot);
    }

    // A live enemy at p_pos with one hit circle of radius p_radius at p_offset from it.
    int32_t big_enemy(Vector2 p_pos, Vector2 p_offset, float p_radius) {
        EnemyStore &store = enemy_store();
        const int32_t slot = store.alloc(nullptr, nullptr);
        slots.push_back(slot);
        store.pos[size_t(slot)] = p_pos;
        const float circle[4] = {p_offset.x, p_offset.y, p_radius, 1.0f};
        store.set_hit_shape(slot, circle, 1);
        return slot;
    }

    std::vector<int32_t> slots;
};

TEST_F(FoeQuery, MergeAddsBigFoesWhoseBoundingCircleTouches) {
    // The shape's circle sits 40 px above the enemy: its bounding circle is (100, 60) with radius 10.
    const int32_t slot = big_enemy({100, 100}, {0, -40}, 10);
    big_foe_list() = {{7, slot}};
    struct Case {
        Vector2 p;
        double r, y_scale;
        bool added;
        const char *why;
    };
    const Case cases[] = {
        {{100, 75}, 6, 1.0, true, "15 px from the centre, reach 16"},
        {{100, 75}, 5, 1.0, false, "15 px from the centre, reach 15: not strictly inside"},
        {{100, 90}, 6, 2.0, true, "30 px vertically, halved by the vertical scale"},
        {{100, 66}, 6, 0.5, false, "6 px vertically, doubled by the vertical scale"},
        {{100, 100}, 6, 1.0, false, "at the enemy's own position, far from its shape"},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> list = {2, 9};
        merge_big_foes(list, c.p, c.r, c.y_scale);
        EXPECT_EQ(list, c.added ? std::vector<int32_t>({2, 7, 9}) : std::vector<int32_t>({2, 9})) << c.why;
    }
}

TEST_F(FoeQuery, MergeNeverListsAnIndexTwiceAndSkipsStaleEntries) {
    const int32_t a = big_enemy({100, 100}, {0, 0}, 10);
    const int32_t b = big_enemy({105, 100}, {0, 0}, 10);
    const int32_t dead = big_enemy({100, 100}, {0, 0}, 10);
    enemy_store().release(dead);
    const int32_t plain = big_enemy({100, 100}, {0, 0}, 10);
    enemy_store().set_hit_shape(plain, nullptr, 0);

    big_foe_list() = {{5, a}, {3, b}, {5, b}, {1, dead}, {0, plain}, {4, 0}, {6, 1}, {8, 1 << 30}, {9, -3}};
    std::vector<int32_t> list = {3};
    merge_big_foes(list, {100, 100}, 1, 1.0);
    EXPECT_EQ(list, (std::vector<int32_t>{3, 5}))
        << "index 3 was there, 5 comes once; dead, shapeless, reserved and outside slots are skipped";

    std::vector<int32_t> empty;
    big_foe_list().clear();
    merge_big_foes(empty, {100, 100}, 1000, 1.0);
    EXPECT_TRUE(empty.empty());
}

TEST_F(FoeQuery, GatherUsesTheGridAbove13EnemiesWithACrowdCore) {
    // Fourteen members in a row 20 px apart; the big foe at index 13 has its shape far above it.
    std::vector<Vector2> pos;
    for (int i = 0; i < 14; ++i) pos.push_back({100.0f + 20.0f * float(i), 300});
    Array enemies;
    for (int i = 0; i < 14; ++i) enemies.push_back(i);
    const int32_t far_shape = big_enemy(pos[13], {-260, -200}, 12);
    big_foe_list() = {{13, far_shape}};

    const Variant crowd = kit::make("CrowdCore");
    kit::call(crowd, "build_query", packed(pos), packed(std::vector<float>(14, 4.0f)),
              packed(std::vector<int32_t>(14, 0)), 16.0f);
    Object *query = static_cast<Object *>(crowd);

    // Around (100, 300): reach_max 4 + 8 + r 4 = 16 px of the grid, so member 0 only, and the big foe's
    // shape at (100, 100) is far away.
    gather_foe_candidates(enemies, query, {100, 300}, 4);
    EXPECT_EQ(foe_candidates(), (std::vector<int32_t>{0}));
    // Around (100, 110): no grid member, but the big foe's bounding circle reaches.
    gather_foe_candidates(enemies, query, {100, 110}, 4);
    EXPECT_EQ(foe_candidates(), (std::vector<int32_t>{13}));

    std::vector<int32_t> every(14);
    std::iota(every.begin(), every.end(), 0);
    gather_foe_candidates(enemies, nullptr, {100, 300}, 4);
    EXPECT_EQ(foe_candidates(), every) << "no query object: every element";
    gather_foe_candidates(enemies, static_cast<Object *>(kit::make("RefCounted")), {100, 300}, 4);
    EXPECT_EQ(foe_candidates(), every) << "a query object that is no CrowdCore";

    enemies.pop_back();
    every.pop_back();
    gather_foe_candidates(enemies, query, {100, 300}, 4);
    EXPECT_EQ(foe_candidates(), every) << "13 enemies: every element";
}

} // namespace
