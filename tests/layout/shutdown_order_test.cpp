// The library's shutdown at SCENE deinitialisation, step by step: the sampler stops first, then each
// subsystem empties its process-wide state, and the engine names go last. Each step is checked by what it
// leaves behind and by what it must leave alone for the steps after it.

#include "register_types.hpp"

#include "behaviour/looks_registry.hpp"
#include "behaviour/once_clip_table.hpp"
#include "combat/shot_store.hpp"
#include "core/engine_names.hpp"
#include "enemies/enemy_store.hpp"
#include "frame/sampler.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace oskel;
using godot::Variant;

std::vector<std::string> step_names() {
    int count = 0;
    const ShutdownStep *steps = shutdown_steps(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(steps[i].name);
    return names;
}

TEST(Shutdown, StepsRunInTheirFixedOrder) {
    EXPECT_EQ(step_names(), (std::vector<std::string>{"sampler", "behaviour caches", "enemy store",
                                                      "shot store", "engine names"}));
}

// Fills every piece of process-wide state the shutdown empties.
void fill_process_state(Variant &p_sim_enemies, Variant &p_shot) {
    p_sim_enemies = kit::make("SimEnemies");
    p_shot = kit::make("ShotRef");
    kit::set(p_shot, "el", "fire"); // makes the element names
    for (int i = 0; i < 3; ++i) kit::call(p_sim_enemies, "alloc_handle");
    kit::call(p_sim_enemies, "get_by_name", 2, "hp"); // makes the field names
    looks_registry();
    once_clip_table.names.push_back("leaper_air");
    once_clip_table.lens.push_back(0.5f);
    kit::call_static("NProfApi", "sample_start", 1000);
    ASSERT_TRUE(sampling_running());
}

TEST(Shutdown, EachStepEmptiesItsOwnStateAndLeavesTheRestForLaterSteps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kit::library();
            Variant sim_enemies;
            Variant shot;
            fill_process_state(sim_enemies, shot);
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

            steps[2].run(); // enemy store
            EXPECT_TRUE(enemy_store_closing);
            EXPECT_EQ(enemy_store().capacity(), 0);
            EXPECT_TRUE(enemy_store().validate());
            EXPECT_GT(shot_store().live_count, 0);
            EXPECT_FALSE(shot_store_closing);

            steps[3].run(); // shot store
            EXPECT_TRUE(shot_store_closing);
            EXPECT_EQ(shot_store().slot_count(), 0);
            EXPECT_TRUE(shot_store().validate());
            EXPECT_GT(engine_name_groups_made(), 0) << "the names outlive the stores";

            steps[4].run(); // engine names
            EXPECT_EQ(engine_name_groups_made(), 0);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Shutdown, DeinitialisingTheLibraryRunsEveryStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                kit::library();
                Variant sim_enemies;
            Variant shot;
                fill_process_state(sim_enemies, shot);
            }
            kit::library().stop();
            EXPECT_FALSE(sampling_running());
            EXPECT_EQ(looks_registry_instance, nullptr);
            EXPECT_TRUE(once_clip_table.names.empty());
            EXPECT_TRUE(enemy_store_closing);
            EXPECT_TRUE(shot_store_closing);
            EXPECT_EQ(engine_name_groups_made(), 0);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
