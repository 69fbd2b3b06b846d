// Effects tied to enemies, with enemies in the real store: EnemyRefs made by name as a script makes them,
// placed through their setters and dropped to release them. The enemies stand far from the origin, where
// the other tests of this program place their effects.

#include "res_test_kit.hpp"

#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace godot;
using oskel::ResFx;
using restest::Fields;

namespace {

const Vector2 SITE(10000, 0);
constexpr float RADIUS = 40; // reach 36 + 40 = 76 px

class ResFxEnemies : public restest::ResFxTest {
protected:
    Variant enemy(const Vector2 &p_pos) {
        Variant ref = kit::make("EnemyRef");
        kit::call(ref, "set_pos", p_pos);
        return ref;
    }
    static int32_t slot_of(const Variant &p_ref) { return int32_t(int64_t(kit::call(p_ref, "get_handle"))); }

    // An effect that asks to follow the nearest enemy of SITE; its strikes land R to the right of its
    // anchor (one arm, standing still).
    static Fields follower() {
        Fields f;
        f.kind = 120;
        f.mode = 4;
        f.x = SITE.x;
        f.y = SITE.y;
        f.radius = RADIUS;
        f.param = 1;
        f.life = 10;
        f.interval = 1;
        f.count = 5;
        return f;
    }
    int32_t followed(size_t p_index = 0) const { return record(p_index).enemy_slot; }
};

TEST_F(ResFxEnemies, AttachesOnlyStrictlyWithinTheReach) {
    const Variant at_reach = enemy(SITE + Vector2(76, 0));
    add(follower());
    EXPECT_EQ(followed(), 0);
    const Variant inside = enemy(SITE + Vector2(0, -75.5f));
    add(follower());
    EXPECT_EQ(followed(1), slot_of(inside));
    EXPECT_EQ(record(1).enemy_gen, oskel::enemy_store().generation[size_t(slot_of(inside))]);
    // The offset changes only at the next step.
    EXPECT_EQ(record(1).offset, SITE);
}

TEST_F(ResFxEnemies, TheNearestLiveEnemyWinsAndTheLowestSlotOnATie) {
    const Variant left = enemy(SITE + Vector2(-30, 0));
    const Variant right = enemy(SITE + Vector2(30, 0));
    const Variant far = enemy(SITE + Vector2(0, 60));
    add(follower());
    EXPECT_EQ(followed(), std::min(slot_of(left), slot_of(right)));

    kit::call(left, "set_dead", true);
    kit::call(right, "set_dead", true);
    add(follower());
    EXPECT_EQ(followed(1), slot_of(far));
}

TEST_F(ResFxEnemies, OnlyKindsAboveNinetyNineWithModeBitTwoAttach) {
    const Variant near = enemy(SITE + Vector2(5, 5));
    struct Row {
        float kind, mode;
        bool attaches;
    };
    const Row rows[] = {
        {120, 4, true},  {100, 4, true}, {99, 4, false}, {-5, 4, false},   {120, 0, false},
        {120, 3, false}, {120, 5, true}, {120, 7, true}, {1e30f, 4, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.kind << " " << row.mode);
        kit::call(fx, "clear");
        Fields f = follower();
        f.kind = row.kind;
        f.mode = row.mode;
        add(f);
        EXPECT_EQ(followed(), row.attaches ? slot_of(near) : 0);
    }
}

TEST_F(ResFxEnemies, StrikesFollowTheEnemyAndStayWhereItWasLost) {
    Variant target = enemy(SITE + Vector2(10, 0));
    add(follower());
    kit::call(fx, "step", 0.0);
    EXPECT_EQ(drain(), (std::vector<float>{1, 0, SITE.x + 10 + RADIUS, SITE.y, 120, -1, RADIUS}));

    kit::call(target, "set_pos", SITE + Vector2(200, 50));
    kit::call(fx, "step", 1.0);
    const std::vector<float> moved = drain();
    ASSERT_EQ(moved.size(), size_t(ResFx::STRIKE_FLOATS));
    EXPECT_EQ(Vector2(moved[2], moved[3]), SITE + Vector2(200 + RADIUS, 50));

    // Released: the record stops following and keeps the last position.
    target = Variant();
    kit::call(fx, "step", 2.0);
    EXPECT_EQ(followed(), 0);
    EXPECT_EQ(record(0).offset, SITE + Vector2(200, 50));
    EXPECT_TRUE(native()->validate());
}

TEST_F(ResFxEnemies, AReusedSlotIsNotFollowed) {
    Variant target = enemy(SITE + Vector2(10, 0));
    const int32_t slot = slot_of(target);
    add(follower());
    kit::call(fx, "step", 0.0);
    ASSERT_EQ(followed(), slot);
    target = Variant();
    const Variant successor = enemy(SITE + Vector2(-300, 0));
    ASSERT_EQ(slot_of(successor), slot); // released slots are reused last-in first-out
    kit::call(fx, "step", 1.0);
    EXPECT_EQ(followed(), 0);
    EXPECT_EQ(record(0).offset, SITE + Vector2(10, 0));
}

TEST_F(ResFxEnemies, ADeadEnemyIsNoLongerFollowed) {
    const Variant target = enemy(SITE + Vector2(10, 0));
    add(follower());
    kit::call(fx, "step", 0.0);
    kit::call(target, "set_dead", true);
    kit::call(target, "set_pos", SITE + Vector2(99, 0));
    kit::call(fx, "step", 1.0);
    EXPECT_EQ(followed(), 0);
    EXPECT_EQ(record(0).offset, SITE + Vector2(10, 0));
}

// A follower with a valid hero is anchored at the hero's feet plus the enemy's position: the scripts pass
// hero -1 for such records.
TEST_F(ResFxEnemies, AFollowerWithAValidHeroIsAnchoredAtTheFeetPlusTheEnemy) {
    const Variant target = enemy(SITE + Vector2(10, 0));
    kit::call(fx, "set_heroes", PackedVector2Array({Vector2(100, 200)}));
    Fields f = follower();
    f.hero = 0;
    add(f);
    ASSERT_EQ(followed(), slot_of(target));
    kit::call(fx, "step", 0.0);
    EXPECT_EQ(native()->anchor(record(0)), Vector2(100, 200) + SITE + Vector2(10, 0));
    const std::vector<float> strike = drain();
    ASSERT_EQ(strike.size(), size_t(ResFx::STRIKE_FLOATS));
    EXPECT_EQ(Vector2(strike[2], strike[3]), Vector2(100, 200) + SITE + Vector2(10 + RADIUS, 0));
}

} // namespace
