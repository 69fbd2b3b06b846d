// The whole-frame benchmark's scene, stepped as the benchmark steps it: it must stay a fight worth timing
// (enemies move, shots hit, everything stays in the room, the stores stay valid) and be the same on every
// run, or the benchmark's figures would not compare from run to run.

#include "../../bench/combat_scene.hpp"

#include "validators.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;
using benchscene::CombatCounts;
using benchscene::CombatScene;

// The middle frame, index 45, is where the mix is restored, and the hit total is checked against
// this same number.
constexpr int32_t FRAMES = 90;

// Both edges count as inside. A NaN coordinate fails its comparisons, so a position that is no
// number is reported as out of the room.
bool in_room(const Vector2 &p_pos) {
    return p_pos.x >= ROOM_LEFT && p_pos.x <= benchscene::ROOM_X1 && p_pos.y >= ROOM_TOP &&
           p_pos.y <= benchscene::ROOM_Y1;
}

// An index in the result is a place in enemy_slots, not a store slot. Two snapshots pair up only
// while that list keeps its order.
std::vector<Vector2> enemy_positions(const CombatScene &p_scene) {
    std::vector<Vector2> out;
    for (int32_t slot : p_scene.enemy_slots) out.push_back(enemy_store().pos[size_t(slot)]);
    return out;
}

TEST(CombatScene, StaysAFightInsideTheRoom) {
    CombatScene scene(CombatCounts::scaled(0.1));
    const std::vector<Vector2> start = enemy_positions(scene);
    int64_t hits = 0, sprites = 0;
    for (int32_t frame = 0; frame < FRAMES; ++frame) {
        scene.frame();
        hits += scene.hits_last_frame;
        sprites += scene.sprites_last_frame;
        if (frame == FRAMES / 2) scene.restore_mix();
        // This runs after the mid-run restore_mix too, so a store left invalid by the restore is
        // caught in the same frame.
        ASSERT_EQ(fuzz::failing_validator(scene.objects()), nullptr) << "after frame " << frame;
    }

    const std::vector<Vector2> end = enemy_positions(scene);
    size_t moved = 0;
    for (size_t i = 0; i < end.size(); ++i) {
        moved += start[i].distance_to(end[i]) > 4.0f;
        EXPECT_TRUE(in_room(end[i])) << "enemy " << i << " at " << end[i].x << ", " << end[i].y;
    }
    // Integer division rounds the bar down: with 10 enemies it is 7, so at least 8 must have
    // moved.
    EXPECT_GT(moved, end.size() * 3 / 4);

    // More than 90 hits in 90 frames means above one hit per frame on average.
    EXPECT_GT(hits, FRAMES);
    size_t hurt = 0;
    for (int32_t slot : scene.enemy_slots) hurt += enemy_store().hp[size_t(slot)] < 1e6f;
    EXPECT_GT(hurt, 0u);
    EXPECT_GT(sprites, 0);

    for (int64_t i = 0; i < scene.shots.size(); ++i) {
        const ShotRef *shot = as_shot_ref(scene.shots[i]);
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(in_room(shot->get_pos())) << "shot " << i;
    }
    for (int64_t i = 0; i < scene.pickups.size(); ++i) {
        const Ref<PickupRef> pickup = scene.pickups[i];
        EXPECT_TRUE(in_room(pickup->get_pos())) << "pickup " << i;
    }
}

TEST(CombatScene, IsTheSameOnEveryRun) {
    std::vector<Vector2> first, second;
    // Each pass destroys its scene before the next is built, so state left behind in the shared
    // enemy store would show as a difference.
    for (std::vector<Vector2> *out : {&first, &second}) {
        CombatScene scene(CombatCounts::scaled(0.05));
        for (int32_t frame = 0; frame < 30; ++frame) scene.frame();
        *out = enemy_positions(scene);
    }
    ASSERT_EQ(first.size(), second.size());
    // There is no tolerance here, so even a rounding difference between the two runs fails.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "enemy " << i;
}

} // namespace
