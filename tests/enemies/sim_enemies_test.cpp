// SimEnemies as scripts and the engine see it: its registration, its bound method table, a new object's
// members, and the behaviour shared by every SimEnemies object.

#include "enemy_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

// Holds SimEnemies to the interface that scripts rely on and checks the state behind it.
// method_table lists the expected bindings, which one test compares entry by entry with what the
// class registered. The other tests mostly call methods through the binding layer, as a script
// would, and look into the store or the C++ object for what scripts cannot see. All SimEnemies
// objects share one store, so tests give back the handles they take, and the check of a new
// object's starting state runs in a fresh process.
struct MethodRow {
    std::string name;
    std::vector<std::string> args;
    // Default values belong to the last arguments: the two of hit_many go with forced and ks, and
    // the one of snapshot_dict with full.
    std::vector<Variant> defaults;
    // Most rows describe instance methods and leave this out; only the static ones set it.
    bool is_static = false;
};

// The method table in binding order, for the rows built so far; the other rows join at their places.
const std::vector<MethodRow> &method_table() {
    // Built on the first call and kept, so the returned reference stays valid. Building it at
    // program start would be too early, since values such as PackedByteArray need the engine's
    // bindings in place. The order of rows is part of the check: a newly bound method needs its
    // row at the same position as its binding.
    static const std::vector<MethodRow> rows = {
        {"set_enemy_script", {"script"}, {}},
        {"alloc_handle", {}, {}},
        {"free_handle", {"h"}, {}},
        {"valid_handle", {"h"}, {}},
        {"capacity", {}, {}},
        {"live_count", {}, {}},
        {"get_ref", {"h"}, {}},
        {"handles_of", {"enemies"}, {}},
        {"refs_of", {"handles"}, {}},
        {"field_names", {}, {}},
        {"replicated_fields", {}, {}},
        {"defaults_dict", {}, {}},
        {"get_field", {"h", "field_id"}, {}},
        {"set_field", {"h", "field_id", "val"}, {}},
        {"get_by_name", {"h", "name"}, {}},
        {"set_by_name", {"h", "name", "val"}, {}},
        {"apply_dict", {"h", "d"}, {}},
        {"snapshot_dict", {"h", "full"}, {true}},
        {"run_clocks", {"handles", "dt"}, {}},
        {"init_enemy", {"h", "kind", "def", "pos", "max_hp", "speed", "t", "seed", "cd", "born_time"}, {}},
        {"knock", {"h", "impulse", "kb_max"}, {}},
        {"damage",
         {"h", "amount", "dir", "kb", "kb_max", "status_mask", "freeze_dur", "curse_dur", "stun_dur",
          "now_time"},
         {}},
        {"dot_hits", {"handles", "dmgs", "rng", "st", "now_time"}, {}},
        {"monster_pass", {"v2", "f", "st", "hero", "dt", "tempo", "alive", "reach", "room"}, {}},
        {"swarm_step",
         {"pos", "vel", "kb", "aim", "speed", "charge", "seed", "rad", "tscale", "fl", "spots", "view", "vr",
          "half", "lod", "dt", "alive", "reach", "room"},
         {}},
        {"prepare_frame", {"enemies", "crowd_core", "dt", "hero_pos", "hero_idx", "now_time"}, {}},
        {"begin_pass_store",
         {"enemies", "pass_hero", "dt", "depth", "depth_tempo", "mirror", "berserk_now"},
         {}},
        {"end_pass_store",
         {"enemies", "ext_enemies", "ext_want", "ext_ts", "hero", "dt", "tempo", "depth", "alive", "reach",
          "room", "has_shatter"},
         {}},
        {"coop_touch_list", {"enemies", "hero_pos", "hero_idx", "reach", "now_time"}, {}},
        {"compact_live", {"enemies"}, {}},
        {"regulars_of", {"enemies"}, {}},
        {"build_query_list", {"enemies", "crowd_core", "cell"}, {}},
        {"swarm_step_store",
         {"list", "spots", "view", "vr", "half", "lod", "dt", "depth", "alive", "reach", "room",
          "has_shatter"},
         {}},
        {"setup_looks", {"art"}, {}},
        {"register_swarm_look", {"name", "frames", "fps", "uvs", "page"}, {}},
        {"draw_marks", {"ci", "fx", "marked", "feet", "by", "w_time"}, {}},
        {"prep_monsters",
         {"enemies", "mb_obj", "pk_count",    "pk_rects", "pk_mods", "pk_tex",    "pk_keys", "pk_rim",
          "sh_reg",  "world",  "frame_no",    "rims_max", "read_on", "dens_k",    "cull",    "vr",
          "brands",  "w_time", "rim_offsets", "rim_col",  "dying",   "pk_shadows"},
         {}},
        {"get_mb_non_batch", {}, {}},
        {"get_mb_flash_other", {}, {}},
        {"get_mb_index", {"h", "frame_no"}, {}},
        {"draw_swarm_status", {"ci", "fx", "list", "pass", "w_time"}, {}},
        {"group_glow_marks", {"glow_queue", "mb_marked", "brands", "w_time"}, {}},
        {"net_local", {"h"}, {}, true},
        {"net_local_ref", {"o"}, {}},
        {"net_correct", {"enemies", "cx", "snap_px"}, {}},
        {"mirror_move", {"enemies", "heroes", "dt", "depth", "room"}, {}},
        {"hit_plain", {"h"}, {}, true},
        {"hit_sum", {"h", "dmg", "opts", "forced", "k1", "k2", "rng", "st"}, {}},
        {"hit_many",
         {"handles", "dmgs", "dirs", "opts", "kb", "kb_max", "rng", "st", "leech_t", "leech_gap", "now_time",
          "forced", "ks"},
         {PackedByteArray(), PackedFloat64Array()}},
        {"hit_status", {"h", "opts", "dir", "kb", "kb_max", "rng", "st", "now_time"}, {}},
        {"foes_in", {"enemies", "query", "c", "r"}, {}},
        {"foes_on", {"enemies", "query", "a", "b", "half"}, {}},
        {"set_once_clips", {"names", "lens"}, {}, true},
        {"set_pass_ctx", {"vel", "face", "marks_empty", "time"}, {}},
        {"swarm_fill_store", {"list", "corpses", "vr", "n_pages", "sh_size", "page_rids", "sh_rid"}, {}},
    };
    return rows;
}

using SimEnemiesTest = enemytest::SimEnemiesTest;

TEST_F(SimEnemiesTest, BoundMethodsFollowTheMethodTable) {
    const auto bound = kit::methods_of("SimEnemies");
    const std::vector<MethodRow> &expected = method_table();
    // Must stop the test on a mismatch, because the loop indexes bound by the length of expected.
    ASSERT_EQ(bound.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(bound[i].name, expected[i].name);
        // Argument names are compared as well as their number, so renaming a parameter in the
        // binding needs the same change in the table.
        EXPECT_EQ(bound[i].arg_names, expected[i].args);
        EXPECT_EQ(bound[i].is_static, expected[i].is_static);
        // Also an assertion that stops the test, since the inner loop reads both default lists by
        // one index.
        ASSERT_EQ(bound[i].default_values.size(), expected[i].defaults.size());
        for (size_t d = 0; d < expected[i].defaults.size(); ++d)
            EXPECT_EQ(bound[i].default_values[d], expected[i].defaults[d]);
    }
}

TEST_F(SimEnemiesTest, IsARegisteredSimModule) {
    bool seen_module = false, seen_enemies = false;
    // Classes come in the order they were registered. The base must already have been met when
    // SimEnemies turns up, because Godot needs a parent class registered before its child.
    for (const auto &c : kit::classes()) {
        if (c.name == "SimModule") seen_module = true;
        if (c.name != "SimEnemies") continue;
        seen_enemies = true;
        EXPECT_TRUE(seen_module) << "registered after its base";
        EXPECT_EQ(c.parent, "SimModule");
        EXPECT_FALSE(c.is_abstract);
    }
    // Without this the test would pass when SimEnemies is absent, as the checks in the loop would
    // never run.
    EXPECT_TRUE(seen_enemies);
}

TEST(SimEnemies, NewObjectIsModuleThirtyOverTheReservedSlots) {
    // The counts below hold only while nothing has been allocated, and the store is shared by all
    // objects in a process, so earlier tests would disturb them.
    enemytest::in_fresh_process([] {
        kit::library();
        Variant se = kit::make("SimEnemies");
        // capacity includes the two reserved slots while live_count does not, so an untouched
        // store reports 2 and 0.
        EXPECT_EQ(kit::call(se, "capacity"), Variant(2));
        EXPECT_EQ(kit::call(se, "live_count"), Variant(0));

        // The members below are not read through the script interface, so the Variant is turned
        // back into the C++ object. A failed cast gives null, which the assertion catches before
        // the pointer is used.
        SimEnemies *object = Object::cast_to<SimEnemies>(se.operator Object *());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->get_order(), 30);
        EXPECT_EQ(object->rng, 0x9e3779b97f4a7c15ull);
        EXPECT_TRUE(object->hero_pos.is_empty());
        EXPECT_TRUE(object->hero_idx.is_empty());
        EXPECT_EQ(object->now_time, 0.0);
        EXPECT_EQ(object->mirror_tick, 0u);
        EXPECT_TRUE(object->pass_list.empty());
        EXPECT_TRUE(object->marks_empty);
        EXPECT_EQ(object->crowd, nullptr);
        EXPECT_EQ(object->pass_enemies, nullptr);
        EXPECT_EQ(object->asleep_cache, -1);
        EXPECT_FALSE(object->mirror_run);
        EXPECT_TRUE(object->mb_non_batch.is_empty());
        EXPECT_TRUE(object->mb_flash_other.is_empty());
    });
}

TEST_F(SimEnemiesTest, EveryObjectWorksOnTheOneStore) {
    // A second object beside the fixture's own. The handle is taken through one, written and freed
    // through the other, and each change must show on the first at once.
    Variant other = kit::make("SimEnemies");
    const int64_t h = call("alloc_handle");
    EXPECT_EQ(kit::call(other, "valid_handle", h), Variant(true));
    EXPECT_EQ(kit::call(other, "capacity"), call("capacity"));
    kit::call(other, "set_field", h, FIELD_HP, 42.0);
    EXPECT_EQ(call("get_field", h, FIELD_HP), Variant(42.0));
    kit::call(other, "free_handle", h);
    // The free made through the other object ends the handle here too, so it must not be freed a
    // second time.
    EXPECT_EQ(call("valid_handle", h), Variant(false));
}

TEST_F(SimEnemiesTest, SnapshotFullDefaultsToTrue) {
    const int64_t h = call("alloc_handle");
    const Dictionary one_arg = call("snapshot_dict", h);
    const Dictionary full = call("snapshot_dict", h, true);
    // A full snapshot of a fresh enemy has 47 entries, so leaving the argument out must give the
    // same count as passing true. A change to the set of fields in the full snapshot changes both
    // numbers.
    EXPECT_EQ(one_arg.size(), 47);
    EXPECT_EQ(full.size(), 47);
    call("free_handle", h);
}

TEST_F(SimEnemiesTest, MisusedBindingIsAnEngineErrorNotACrash) {
    // Errors left by earlier calls would satisfy the check below on their own, so the list is
    // emptied first; it is emptied again at the end because the errors raised here are intended.
    kit::clear_engine_errors();
    const int64_t live = call("live_count");
    // Three kinds of misuse: a missing argument, one argument too many (get_field takes two) and
    // an unknown method name. Each has to come back as a failed call.
    EXPECT_FALSE(kit::try_call(se, "free_handle").ok());
    EXPECT_FALSE(kit::try_call(se, "get_field", 2, 3, 4).ok());
    EXPECT_FALSE(kit::try_call(se, "no_such_method").ok());
    EXPECT_FALSE(kit::engine_errors().empty());
    // The rejected free_handle must not have released anything.
    EXPECT_EQ(call("live_count"), Variant(live));
    kit::clear_engine_errors();
}

TEST_F(SimEnemiesTest, EnemyScriptIsHeldUntilReplaced) {
    const Variant first = kit::make("Script");
    const Variant second = kit::make("Script");
    Script *first_script = Object::cast_to<Script>(first.operator Object *());
    Script *second_script = Object::cast_to<Script>(second.operator Object *());
    ASSERT_NE(first_script, nullptr);
    // The baseline already includes the reference held by the Variant above, so later counts show
    // only what the store adds or drops.
    const int held = first_script->get_reference_count();

    call("set_enemy_script", first);
    EXPECT_EQ(store().enemy_script.ptr(), first_script);
    // The store holds one counted reference of its own, which keeps the script alive even if the
    // caller lets go of it.
    EXPECT_EQ(first_script->get_reference_count(), held + 1);
    call("set_enemy_script", first);
    EXPECT_EQ(first_script->get_reference_count(), held + 1) << "the same script again changes nothing";

    call("set_enemy_script", second);
    EXPECT_EQ(store().enemy_script.ptr(), second_script);
    // Replacing the script must drop the store's reference to the old one, or the first script
    // would never be freed.
    EXPECT_EQ(first_script->get_reference_count(), held);

    // An object that is no Script converts to a null reference, which replaces the stored script.
    call("set_enemy_script", se);
    EXPECT_TRUE(store().enemy_script.is_null());
    // The second script is compared with the first one's baseline, which fits because both were
    // made the same way and each is held by one Variant.
    EXPECT_EQ(second_script->get_reference_count(), held);
    call("set_enemy_script", second);
    // A null Variant clears the script just as the wrong object type does. The second script is
    // stored again first, so there is something to clear, and the shared store ends the test
    // without a script.
    call("set_enemy_script", Variant());
    EXPECT_TRUE(store().enemy_script.is_null());
}

} // namespace
