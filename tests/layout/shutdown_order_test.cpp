// The library's shutdown at SCENE deinitialisation, step by step: the sampler stops first, then each
// subsystem empties its process-wide state, and the engine names go last. Each step is checked by what it
// leaves behind and by what it must leave alone for the steps after it.

#include "register_types.hpp"

#include "behaviour/looks_registry.hpp"
#include "behaviour/once_clip_table.hpp"
#include "combat/pickup_store.hpp"
#include "combat/shot_store.hpp"
#include "core/engine_names.hpp"
#include "enemies/enemy_store.hpp"
#include "frame/sampler.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace oskel;
using godot::Dictionary;
using godot::Variant;

// Reads the names from the table the shutdown itself supplies, so the test compares against the
// real steps.
std::vector<std::string> step_names() {
    int count = 0;
    const ShutdownStep *steps = shutdown_steps(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(steps[i].name);
    return names;
}

// The step-by-step test below picks steps by index, from 0 for the sampler to 5 for the engine
// names, so a change of order here must be carried over there.
TEST(Shutdown, StepsRunInTheirFixedOrder) {
    EXPECT_EQ(step_names(), (std::vector<std::string>{"sampler", "behaviour caches", "enemy store",
                                                      "pickup store", "shot store", "engine names"}));
}

// What the shutdown must destroy on its way: a pickup whose item holds the last reference to an enemy, and
// a live shot.
struct HeldRefs {
    // The enemy is remembered by its instance id, which does not keep it alive, so the test can
    // see when it dies. The pickup and the shot are real references that outlast their stores, and
    // releasing them afterwards must leave the closed stores valid.
    Variant pickup;
    uint64_t enemy_id = 0;
    Variant shot;
};

// Fills every piece of process-wide state the shutdown empties.
void fill_process_state(Variant &p_sim_enemies, HeldRefs &r_held) {
    p_sim_enemies = kit::make("SimEnemies");
    // Live handles give the enemy store a live count above 0, so that the later steps have
    // something to empty.
    for (int i = 0; i < 3; ++i) kit::call(p_sim_enemies, "alloc_handle");
    kit::call(p_sim_enemies, "get_by_name", 2, "hp"); // makes the field names
    r_held.pickup = kit::make("PickupRef");
    {
        // The block ends the local references to the enemy and the dictionary, leaving the
        // pickup's item as the sole holder. Without it the enemy would live until this function
        // returned.
        const Variant enemy = kit::make("EnemyRef");
        r_held.enemy_id = uint64_t(int64_t(kit::call(enemy, "get_instance_id")));
        Dictionary item;
        item["enemy"] = enemy;
        kit::call(r_held.pickup, "set_item", item);
    }
    kit::call(r_held.pickup, "set_kind", "coin"); // makes the kind names
    r_held.shot = kit::make("ShotRef");
    kit::set(r_held.shot, "el", "fire"); // makes the element names
    // The call alone is enough: it brings the registry into being, and the shutdown test expects
    // its instance to be set before the behaviour step.
    looks_registry();
    // The scripts' clip list fills the clip table, and a pass through the behaviour machine makes its names.
    godot::PackedStringArray clips;
    clips.push_back("leaper_air");
    godot::PackedFloat32Array lens;
    lens.push_back(0.5f);
    kit::call_static("SimEnemies", "set_once_clips", clips, lens);
    // A failed ASSERT leaves this function but not its caller. The caller goes on, and the failure
    // still counts through HasFailure in its exit code.
    ASSERT_EQ(once_clip_table.names.size(), 1u);
    {
        const Variant kind = kit::make("EnemyRef");
        Dictionary def;
        def["ai"] = "wisp";
        def["biome"] = true;
        kit::set(kind, "def", def);
        godot::Array enemies;
        enemies.push_back(kind);
        // Counted before the pass, so the check after it proves that the pass itself made at least
        // one new group of names.
        const int groups = engine_name_groups_made();
        kit::call(p_sim_enemies, "begin_pass_store", enemies, -1, 0.016, 0, 1.0, false, false);
        // Both halves of the pass are run with the same array before the enemy's state is read.
        kit::call(p_sim_enemies, "end_pass_store", enemies, godot::Array(), godot::PackedVector2Array(),
                  godot::PackedFloat32Array(), godot::Vector2(), 0.016, 1.0, 0, true, 10.0, Variant(), false);
        ASSERT_TRUE(Dictionary(kit::get(kind, "m")).has("init")) << "the wisp went through think";
        ASSERT_GT(engine_name_groups_made(), groups);
    }
    // Started last, so that the sampler is still running when the shutdown's first step is due to
    // stop it.
    kit::call_static("NProfApi", "sample_start", 1000);
    ASSERT_TRUE(sampling_running());
}

TEST(Shutdown, EachStepEmptiesItsOwnStateAndLeavesTheRestForLaterSteps) {
    // The threadsafe style starts the test program afresh for the child instead of carrying on
    // from a bare fork, so the child does not depend on threads of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Shutdown empties state the whole process shares, so it runs in a child and the other tests
    // keep theirs. Failures in the child do not reach the parent as such; the exit code carries
    // them, 1 for any failure. _Exit also skips static destructors, which would otherwise run
    // after the names are gone. The central case is the pickup's enemy: it must survive the
    // closing of the enemy store and die with the pickup store, one step later, when the enemy
    // store is already empty.
    EXPECT_EXIT(
        {
            kit::library();
            Variant sim_enemies;
            HeldRefs held;
            fill_process_state(sim_enemies, held);
            int count = 0;
            const ShutdownStep *steps = shutdown_steps(&count);

            steps[0].run(); // sampler
            EXPECT_FALSE(sampling_running());
            EXPECT_NE(looks_registry_instance, nullptr);
            EXPECT_GT(enemy_store().live_count, 0);

            steps[1].run(); // behaviour caches
            EXPECT_EQ(looks_registry_instance, nullptr);
            EXPECT_TRUE(once_clip_table.names.empty() && once_clip_table.lens.empty());
            EXPECT_GT(enemy_store().live_count, 0);
            EXPECT_FALSE(enemy_store_closing);

            EXPECT_FALSE(pickup_store_closing);

            steps[2].run(); // enemy store
            EXPECT_TRUE(enemy_store_closing);
            EXPECT_EQ(enemy_store().capacity(), 0);
            EXPECT_TRUE(enemy_store().validate());
            EXPECT_FALSE(pickup_store_closing);
            EXPECT_GT(pickup_store().live_count, 0);
            EXPECT_NE(godot::ObjectDB::get_instance(held.enemy_id), nullptr) << "the pickup's item holds it";

            steps[3].run(); // pickup store
            EXPECT_TRUE(pickup_store_closing);
            EXPECT_EQ(pickup_store().slot_count(), 0);
            EXPECT_TRUE(pickup_store().validate());
            EXPECT_EQ(godot::ObjectDB::get_instance(held.enemy_id), nullptr)
                << "the items died with the store";
            held.pickup = Variant(); // releasing after shutdown does nothing
            EXPECT_TRUE(pickup_store().validate());
            EXPECT_GT(shot_store().live_count, 0);
            EXPECT_FALSE(shot_store_closing);

            steps[4].run(); // shot store
            EXPECT_TRUE(shot_store_closing);
            EXPECT_EQ(shot_store().slot_count(), 0);
            EXPECT_TRUE(shot_store().validate());
            held.shot = Variant();
            EXPECT_TRUE(shot_store().validate());
            EXPECT_GT(engine_name_groups_made(), 0) << "the names outlive the stores";

            steps[5].run(); // engine names
            EXPECT_EQ(engine_name_groups_made(), 0);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Shutdown, DeinitialisingTheLibraryRunsEveryStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Here the inner block releases the handles before stop, whereas the test above keeps them
    // through the steps. Only the end state is checked, because once stop returns the order of the
    // steps can no longer be seen. The child and its exit code work as above.
    EXPECT_EXIT(
        {
            {
                kit::library();
                Variant sim_enemies;
                HeldRefs held;
                fill_process_state(sim_enemies, held);
            }
            kit::library().stop();
            EXPECT_FALSE(sampling_running());
            EXPECT_EQ(looks_registry_instance, nullptr);
            EXPECT_TRUE(once_clip_table.names.empty());
            EXPECT_TRUE(enemy_store_closing);
            EXPECT_TRUE(pickup_store_closing);
            EXPECT_TRUE(shot_store_closing);
            EXPECT_EQ(engine_name_groups_made(), 0);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
