/*
 * Tests the simulation driver, which turns frame times into fixed steps and passes each step,
 * render, clear and content load to its attached modules in their order. Most calls go through the
 * binding by name, as a script makes them, while native() reaches state such as the bodies and
 * heroes. Recording modules write each hook call to one shared log, which the tests read back for
 * order and arguments. Steps also place bodies and events, which the tests then fetch with query,
 * body_count and take_events.
 */
#include "recording_module.hpp"

#include "frame/combat_sim.hpp"
#include "frame/sim_fx.hpp"

#include "kit/call.hpp"
#include "kit/errors.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace godot;
using oskel::CombatSim;
using oskel_test::hook_log;
using oskel_test::make_recording_module;

constexpr double NAN_DT = std::numeric_limits<double>::quiet_NaN();
constexpr double INF_DT = std::numeric_limits<double>::infinity();

class CombatSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        oskel_test::start_library_with_test_modules();
        // The log is shared by all recording modules, so entries from an earlier test would
        // otherwise be counted in this one.
        hook_log().clear();
        kit::clear_engine_errors();
        sim = kit::make("CombatSim");
        ASSERT_EQ(sim.get_type(), Variant::OBJECT);
    }
    // Whatever a test did, the body store and the hero table stay whole.
    void TearDown() override { EXPECT_TRUE(native()->validate()); }

    // The cast gives null if the Variant held another class. The pointer is borrowed from sim, so
    // it must not be deleted or outlive it.
    CombatSim *native() { return Object::cast_to<CombatSim>(static_cast<Object *>(sim)); }

    // Tags of the step calls alone, in the order they ran. Other hooks are left out, so a test may
    // also render or clear.
    std::vector<int> step_tags() const {
        std::vector<int> tags;
        for (const auto &call : hook_log()) {
            if (call.hook == "step") tags.push_back(call.tag);
        }
        return tags;
    }

    Variant sim;
};

// (real_dt sequence) -> (steps, alpha) after each call, on a fresh driver.
struct AdvanceCase {
    const char *name;
    // The three lists run side by side: call k passes dts[k] and expects steps[k] and alphas[k],
    // so the last two must be at least as long as dts.
    std::vector<double> dts;
    std::vector<int64_t> steps;
    std::vector<double> alphas;
};

TEST_F(CombatSimTest, AdvanceTurnsRealTimeIntoAtMostTwoFixedSteps) {
    // Alpha is the time left over, as a share of the 1/60 step. 0.02 is 1.2 steps, so one runs and
    // 0.2 remains. 0.1 is six steps, but two run and only half a step is kept. After -0.01 alpha
    // is -0.6; adding 0.02 brings it to 0.6, and adding 0.01 more runs a step and leaves 0.2.
    const AdvanceCase cases[] = {
        {"under one step", {0.01}, {0}, {0.6}},
        {"one step and a bit", {0.02}, {1}, {0.2}},
        {"long frame keeps half a step", {0.1}, {2}, {0.5}},
        {"longer frame is lowered to 0.1", {1.0}, {2}, {0.5}},
        {"exact steps in a row", {1.0 / 60, 1.0 / 60, 1.0 / 60}, {1, 1, 1}, {0.0, 0.0, 0.0}},
        {"negative time is a deficit made up later", {-0.01, 0.02, 0.01}, {0, 0, 1}, {-0.6, 0.6, 0.2}},
        {"NaN counts as no time", {NAN_DT, 0.01, 0.01}, {0, 0, 1}, {0.0, 0.6, 0.2}},
        {"-inf counts as no time", {-INF_DT, 0.02}, {0, 1}, {0.0, 0.2}},
        {"below float's range counts as no time", {-1e300, 0.02}, {0, 1}, {0.0, 0.2}},
        {"+inf is a long frame", {INF_DT, 0.01}, {2, 1}, {0.5, 0.1}},
    };
    for (const AdvanceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each case, because time left over from one would shift the step counts
        // of the next.
        Variant driver = kit::make("CombatSim");
        for (size_t k = 0; k < c.dts.size(); k++) {
            SCOPED_TRACE(k);
            // The fixed step is a float, slightly more than the double 1.0 / 60, yet a frame of
            // 1.0 / 60 has to count as one full step. Alpha is compared with a tolerance for the
            // same reason.
            EXPECT_EQ(int64_t(kit::call(driver, "advance", c.dts[k])), c.steps[k]);
            EXPECT_NEAR(double(kit::call(driver, "alpha")), c.alphas[k], 1e-5);
        }
    }
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST_F(CombatSimTest, EveryStepStepsEachModuleWithTheFixedStepAndAdvancesSimTime) {
    Ref<oskel_test::RecordingModule> module = make_recording_module(1, 50);
    kit::call(sim, "attach", module);

    int64_t total = 0;
    // These frames give 0, 1, 2, 0 and 1 steps. Time carries over between them: 0.01 and 0.02
    // together make 1.8 steps, and NaN leaves the remainder as it was. With one module attached,
    // the log must hold one entry for each step.
    for (double dt : {0.01, 0.02, 0.1, NAN_DT, 1.0 / 60}) total += int64_t(kit::call(sim, "advance", dt));

    ASSERT_EQ(int64_t(hook_log().size()), total);
    for (const auto &call : hook_log()) {
        EXPECT_EQ(call.hook, "step");
        EXPECT_EQ(call.sim, native());
        EXPECT_EQ(call.dt, 0.016666668f);
    }
    // Simulated time grows by the float step widened to double, so 1.0 / 60 as the factor would
    // miss by more than this comparison allows.
    EXPECT_DOUBLE_EQ(native()->sim_time(), double(total) * 0.01666666753590107);
}

TEST_F(CombatSimTest, ModulesRunInOrderAndEqualOrdersKeepAttachOrder) {
    // The first argument is the tag that shows up in the log, the second the order. Orders 10 and
    // 30 run first, then tags 1 and 3, which share order 50, as they were attached.
    kit::call(sim, "attach", make_recording_module(1, 50));
    kit::call(sim, "attach", make_recording_module(2, 10));
    kit::call(sim, "attach", make_recording_module(3, 50));
    kit::call(sim, "attach", make_recording_module(4, 30));
    kit::call(sim, "advance", 1.0 / 60);
    EXPECT_EQ(step_tags(), (std::vector<int>{2, 4, 1, 3}));

    // A later module of equal order goes after the earlier ones, and the same module twice runs twice.
    Ref<oskel_test::RecordingModule> again = make_recording_module(5, 30);
    kit::call(sim, "attach", again);
    // Attaching does not look for duplicates, so one object takes two places in the list and is
    // stepped twice per step.
    kit::call(sim, "attach", again);
    hook_log().clear();
    kit::call(sim, "advance", 1.0 / 60);
    EXPECT_EQ(step_tags(), (std::vector<int>{2, 4, 5, 5, 1, 3}));
}

TEST_F(CombatSimTest, AttachIgnoresNullAndObjectsThatAreNotModules) {
    kit::call(sim, "attach", Variant());
    Variant other = kit::make("CombatSim");
    // A valid object of the wrong class, unlike the null above. Neither may leave an entry that
    // the next advance would try to step.
    kit::try_call(sim, "attach", other);
    kit::call(sim, "attach", make_recording_module(1, 50));
    kit::call(sim, "advance", 1.0 / 60);
    EXPECT_EQ(step_tags(), (std::vector<int>{1}));
}

TEST_F(CombatSimTest, SimFxIsAModuleOfOrderSixty) {
    Variant fx = kit::make("SimFx");
    ASSERT_EQ(fx.get_type(), Variant::OBJECT);
    oskel::SimFx *native_fx = Object::cast_to<oskel::SimFx>(static_cast<Object *>(fx));
    ASSERT_NE(native_fx, nullptr);
    EXPECT_EQ(native_fx->get_order(), 60);
    EXPECT_TRUE(bool(kit::call(fx, "is_class", "SimModule")));

    // Attached in the reverse of their running order, with 61 and 59 on either side of SimFx.
    // SimFx writes nothing to the log, so the two neighbours show that it was accepted without
    // upsetting the order.
    kit::call(sim, "attach", make_recording_module(1, 61));
    kit::call(sim, "attach", fx);
    kit::call(sim, "attach", make_recording_module(2, 59));
    kit::call(sim, "advance", 1.0 / 60);
    EXPECT_EQ(step_tags(), (std::vector<int>{2, 1}));
}

TEST_F(CombatSimTest, HooksTheModuleClassKeepsFromTheBaseAreSkipped) {
    Ref<oskel_test::StepOnlyModule> module;
    module.instantiate();
    kit::call(sim, "attach", module);
    Variant node = kit::make("Node2D");
    // Each frame is exactly one step, so three frames give three steps, while the other hooks are
    // called on a module that does not have them.
    for (int frame = 0; frame < 3; frame++) {
        kit::call(sim, "advance", 1.0 / 60);
        kit::call(sim, "render", node, 0, 0);
        kit::call(sim, "load_content", "foes", Dictionary());
        kit::call(sim, "clear");
    }
    EXPECT_EQ(module->steps, 3);
    // overrides tells which hooks the class defines itself. Only the step hook does here, so the
    // other three must report false.
    EXPECT_TRUE(module->overrides(oskel::SIM_HOOK_STEP));
    EXPECT_FALSE(module->overrides(oskel::SIM_HOOK_RENDER));
    EXPECT_FALSE(module->overrides(oskel::SIM_HOOK_LOAD_CONTENT));
    EXPECT_FALSE(module->overrides(oskel::SIM_HOOK_CLEAR));
    // A node is not reference counted, so the test has to delete it.
    memdelete(static_cast<Object *>(node));
}

TEST_F(CombatSimTest, LoadContentHandsKindAndTableToEveryModule) {
    kit::call(sim, "attach", make_recording_module(1, 20));
    kit::call(sim, "attach", make_recording_module(2, 10));
    Dictionary table;
    table["bat"] = 3;
    kit::call(sim, "load_content", "foes", table);
    ASSERT_EQ(hook_log().size(), 2u);
    // Tag 2 has order 10 and so comes before tag 1 with order 20: content loads follow the same
    // order as steps.
    EXPECT_EQ(hook_log()[0].tag, 2);
    EXPECT_EQ(hook_log()[1].tag, 1);
    for (const auto &call : hook_log()) {
        EXPECT_EQ(call.hook, "load_content");
        EXPECT_EQ(call.kind, String("foes"));
        EXPECT_EQ(int64_t(call.table["bat"]), 3);
    }
}

TEST_F(CombatSimTest, RenderReachesModulesOnlyForCanvasItems) {
    kit::call(sim, "attach", make_recording_module(1, 50));
    // Less than one step, so alpha becomes 0.6 while the log stays empty, and whatever is logged
    // later comes from render.
    kit::call(sim, "advance", 0.01);

    Variant plain = kit::make("Object");
    // An object that is not a canvas item and then a null one: both calls must return without
    // reaching the module.
    kit::call(sim, "render", plain, 1, 2);
    kit::call(sim, "render", Variant(), 1, 2);
    EXPECT_TRUE(hook_log().empty());

    Variant node = kit::make("Node2D");
    Node2D *native_node = Object::cast_to<Node2D>(static_cast<Object *>(node));
    ASSERT_NE(native_node, nullptr);
    kit::call(sim, "render", node, 3, 4);
    ASSERT_EQ(hook_log().size(), 1u);
    const auto &call = hook_log()[0];
    EXPECT_EQ(call.hook, "render");
    // Modules get the RID of the node's canvas item rather than the node, along with layer, pass
    // and the current alpha.
    EXPECT_EQ(call.canvas, native_node->get_canvas_item());
    EXPECT_EQ(call.layer, 3);
    EXPECT_EQ(call.pass, 4);
    EXPECT_NEAR(call.alpha, 0.6f, 1e-5f);

    memdelete(static_cast<Object *>(plain));
    memdelete(native_node);
}

TEST_F(CombatSimTest, ClearEmptiesTheDriverButKeepsModulesHeroesAndAlpha) {
    kit::call(sim, "attach", make_recording_module(1, 50));
    kit::call(sim, "set_hero", 0, Vector2(1, 2), Vector2(3, 4), 5);
    CombatSim *driver = native();
    // The body is added to all four columns by hand, since fixture and driver both expect them to
    // be equally long.
    driver->bodies().pos.push_back(Vector2(10, 10));
    driver->bodies().prev_pos.push_back(Vector2(10, 10));
    driver->bodies().radius.push_back(4.0f);
    driver->bodies().flags.push_back(oskel::BODY_FLAG_LIVE | oskel::BODY_FLAG_QUERYABLE);
    driver->int_events().push_back(7);
    kit::call(sim, "advance", 0.02); // one step, 0.0033 left
    // Proves that the body can be found before the clear. Without this, the empty query afterwards
    // would show nothing.
    ASSERT_EQ(kit::call(sim, "query", Vector2(10, 10), 1.0).operator PackedInt32Array().size(), 1);

    hook_log().clear();
    kit::call(sim, "clear");
    ASSERT_EQ(hook_log().size(), 1u);
    EXPECT_EQ(hook_log()[0].hook, "clear");
    EXPECT_EQ(int64_t(kit::call(sim, "body_count")), 0);
    EXPECT_EQ(kit::call(sim, "query", Vector2(10, 10), 1.0).operator PackedInt32Array().size(), 0);
    EXPECT_TRUE(driver->bodies().heads.empty());
    Array events = kit::call(sim, "take_events");
    EXPECT_EQ(PackedInt32Array(events[0]).size(), 0);
    // Alpha still shows the last advance, one step and a fifth, although the time behind it has
    // been dropped.
    EXPECT_NEAR(double(kit::call(sim, "alpha")), 0.2, 1e-5);
    ASSERT_EQ(driver->heroes().size(), 1u);

    // The accumulator starts again from zero, and the module is still attached.
    hook_log().clear();
    EXPECT_EQ(int64_t(kit::call(sim, "advance", 0.01)), 0);
    // 0.01 alone is 0.6 of a step. Had the old 0.0033 been kept, alpha would be 0.8.
    EXPECT_NEAR(double(kit::call(sim, "alpha")), 0.6, 1e-5);
    // Brings the total to 0.02, which is enough for one step and shows that the module is still
    // called.
    kit::call(sim, "advance", 0.01);
    EXPECT_EQ(step_tags(), (std::vector<int>{1}));
}

TEST_F(CombatSimTest, TakeEventsReturnsCopiesOfBothStreamsAndEmptiesThem) {
    Array fresh = kit::call(sim, "take_events");
    ASSERT_EQ(fresh.size(), 2);
    // Even with no events, both entries are typed arrays and not null, so a caller can read their
    // sizes straight away.
    EXPECT_EQ(fresh[0].get_type(), Variant::PACKED_INT32_ARRAY);
    EXPECT_EQ(fresh[1].get_type(), Variant::PACKED_FLOAT32_ARRAY);
    EXPECT_EQ(PackedInt32Array(fresh[0]).size(), 0);
    EXPECT_EQ(PackedFloat32Array(fresh[1]).size(), 0);

    Ref<oskel_test::RecordingModule> module = make_recording_module(1, 50);
    // Runs in every step. Two steps leave 4, 5, 4, 5 in the integer stream and 0.25 twice in the
    // float stream.
    module->on_step = [](CombatSim *p_sim) {
        p_sim->int_events().insert(p_sim->int_events().end(), {4, 5});
        p_sim->float_events().push_back(0.25f);
    };
    kit::call(sim, "attach", module);
    kit::call(sim, "advance", 0.1); // two steps

    Array events = kit::call(sim, "take_events");
    const PackedInt32Array ints = events[0];
    const PackedFloat32Array floats = events[1];
    ASSERT_EQ(ints.size(), 4);
    EXPECT_EQ(ints[0], 4);
    EXPECT_EQ(ints[3], 5);
    ASSERT_EQ(floats.size(), 2);
    EXPECT_EQ(floats[1], 0.25f);

    Array again = kit::call(sim, "take_events");
    EXPECT_EQ(PackedInt32Array(again[0]).size(), 0);
    EXPECT_EQ(PackedFloat32Array(again[1]).size(), 0);
    EXPECT_EQ(ints.size(), 4); // the earlier copy is not emptied with the streams
}

TEST_F(CombatSimTest, SetHeroGrowsTheTableAndIgnoresBadIndices) {
    // Index 3 on an empty table makes four rows. The ones before it are filled with zeros, as the
    // loop below checks.
    kit::call(sim, "set_hero", 3, Vector2(5, 6), Vector2(-1, 2), 9);
    const auto &heroes = native()->heroes();
    ASSERT_EQ(heroes.size(), 4u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(heroes[i].pos, Vector2());
        EXPECT_EQ(heroes[i].vel, Vector2());
        EXPECT_EQ(heroes[i].flags, 0);
    }
    EXPECT_EQ(heroes[3].pos, Vector2(5, 6));
    EXPECT_EQ(heroes[3].vel, Vector2(-1, 2));
    EXPECT_EQ(heroes[3].flags, 9);

    kit::call(sim, "set_hero", 1, Vector2(7, 8), Vector2(), (int64_t(1) << 32) + 3); // flags keep 32 bits
    // 2^32 + 3 has 3 in its low 32 bits, and the rest is cut off.
    EXPECT_EQ(native()->heroes()[1].flags, 3);

    // The index has to be refused before the table grows: 2^40 rows would need terabytes of
    // memory. The table must keep its four rows.
    for (int64_t bad : {int64_t(-1), int64_t(1) << 40, std::numeric_limits<int64_t>::max()}) {
        kit::call(sim, "set_hero", bad, Vector2(1, 1), Vector2(1, 1), 1);
    }
    EXPECT_EQ(native()->heroes().size(), 4u);
}

TEST_F(CombatSimTest, QueryFindsBodiesTheStepsPlaced) {
    // With no step run there are no bodies and no grid, and a query has to return an empty array.
    EXPECT_EQ(kit::call(sim, "query", Vector2(0, 0), 100.0).operator PackedInt32Array().size(), 0);
    EXPECT_EQ(int64_t(kit::call(sim, "body_count")), 0);

    Ref<oskel_test::RecordingModule> module = make_recording_module(1, 50);
    module->on_step = [](CombatSim *p_sim) {
        oskel::BodyStore &bodies = p_sim->bodies();
        // The hook runs in every step, so this guard keeps the bodies from being added again.
        if (bodies.size() > 0) return;
        const int32_t both = oskel::BODY_FLAG_LIVE | oskel::BODY_FLAG_QUERYABLE;
        const Vector2 spots[] = {Vector2(100, 100), Vector2(130, 100), Vector2(100, 300), Vector2(105, 100)};
        const int32_t flags[] = {both, both, both, oskel::BODY_FLAG_LIVE};
        for (int i = 0; i < 4; i++) {
            bodies.pos.push_back(spots[i]);
            bodies.prev_pos.push_back(spots[i]);
            bodies.radius.push_back(5.0f);
            bodies.flags.push_back(flags[i]);
        }
        // Body 2 is on the free list, so body_count is 4 - 1 = 3, although its row is still in the
        // columns.
        bodies.free_bodies.push_back(2);
    };
    kit::call(sim, "attach", module);
    kit::call(sim, "advance", 1.0 / 60);

    EXPECT_EQ(int64_t(kit::call(sim, "body_count")), 3);
    // The query radius and the body's radius add up to a reach of 25. Body 0 is 10 away and body 1
    // is 20 away, so both are found.
    const PackedInt32Array near = kit::call(sim, "query", Vector2(110, 100), 20.0);
    ASSERT_EQ(near.size(), 2); // body 3 does not answer queries
    EXPECT_EQ(near[0], 0);
    EXPECT_EQ(near[1], 1);
}

TEST_F(CombatSimTest, QueryWithHugeOrNonFiniteRadiusAnswersPromptly) {
    Ref<oskel_test::RecordingModule> module = make_recording_module(1, 50);
    module->on_step = [](CombatSim *p_sim) {
        oskel::BodyStore &bodies = p_sim->bodies();
        if (bodies.size() > 0) return;
        for (int i = 0; i < 3; i++) {
            // The bodies lie at (0, 0), (50, -40) and (100, -80), all well within the huge radii
            // below, so those queries must find all three.
            bodies.pos.push_back(Vector2(50.0f * i, -40.0f * i));
            bodies.prev_pos.push_back(Vector2());
            bodies.radius.push_back(2.0f);
            bodies.flags.push_back(oskel::BODY_FLAG_LIVE | oskel::BODY_FLAG_QUERYABLE);
        }
    };
    kit::call(sim, "attach", module);
    kit::call(sim, "advance", 1.0 / 60);

    // Unmended, the first of these walks 10^21 cells and never returns.
    EXPECT_EQ(kit::call(sim, "query", Vector2(0, 0), 1e12).operator PackedInt32Array().size(), 3);
    EXPECT_EQ(kit::call(sim, "query", Vector2(0, 0), INF_DT).operator PackedInt32Array().size(), 3);
    EXPECT_EQ(kit::call(sim, "query", Vector2(0, 0), NAN_DT).operator PackedInt32Array().size(), 0);
    // Squaring a reach of minus infinity gives plus infinity, which would let everything in, so
    // the negative radius has to be ruled out another way.
    EXPECT_EQ(kit::call(sim, "query", Vector2(0, 0), -INF_DT).operator PackedInt32Array().size(), 0);
    // Here squared distance and squared reach both overflow a float, so comparing them can't tell
    // that the bodies are far away. The answer must still be empty.
    EXPECT_EQ(kit::call(sim, "query", Vector2(3e38f, -3e38f), 1e30).operator PackedInt32Array().size(), 0);
}

} // namespace
