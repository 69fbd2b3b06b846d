#pragma once

// Shared pieces of the SimShots tests: shots made from a field Dictionary through the script properties,
// crowds of EnemyRefs with their query list built over a drawn room, and the step called by name as a
// script calls it, with its result decoded into event records and the candidate list.

#include "../enemies/crowd_test_kit.hpp"
#include "shot_test_kit.hpp"

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_shots.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shottest {

using enemytest::array;
using enemytest::dict;

// A new shot with the given fields written through its properties, in the Dictionary's order.
inline godot::Variant shot(const godot::Dictionary &p_fields = godot::Dictionary()) {
    godot::Variant ref = make_ref();
    const godot::Array keys = p_fields.keys();
    for (int64_t i = 0; i < keys.size(); ++i)
        kit::set(ref, std::string(godot::String(keys[i]).utf8().get_data()), p_fields[keys[i]]);
    return ref;
}

// The record a shot reads, native fields included.
inline const oskel::ShotRecord &record(const godot::Variant &p_ref) {
    oskel::ShotStore &store = oskel::shot_store();
    return store.records[size_t(native(p_ref).read_slot(store))];
}

// One enemy as a script sets it up.
struct Foe {
    godot::Vector2 pos;
    float r;
    float air;
    bool dead;
    bool hidden;
    float spawn;
    std::vector<float> shape; // hit circles, x y r weight each; empty: none

    Foe(godot::Vector2 p_pos, float p_r = 8.0f, float p_air = 0.0f, bool p_dead = false,
        bool p_hidden = false, float p_spawn = 0.0f, std::vector<float> p_shape = {})
        : pos(p_pos), r(p_r), air(p_air), dead(p_dead), hidden(p_hidden), spawn(p_spawn),
          shape(std::move(p_shape)) {}
};

inline godot::Variant enemy(const Foe &p_foe) {
    godot::Variant ref = kit::make("EnemyRef");
    kit::set(ref, "pos", p_foe.pos);
    kit::set(ref, "r", p_foe.r);
    kit::set(ref, "air", p_foe.air);
    kit::set(ref, "dead", p_foe.dead);
    kit::set(ref, "hidden", p_foe.hidden);
    kit::set(ref, "spawn", p_foe.spawn);
    if (!p_foe.shape.empty()) kit::call(ref, "hurt_set", crowdtest::packed(p_foe.shape));
    return ref;
}

inline godot::Array crowd(const std::vector<Foe> &p_foes) {
    godot::Array enemies;
    for (const Foe &foe : p_foes) enemies.push_back(enemy(foe));
    return enemies;
}

// A CrowdCore holding the room, with its query grid (and the big-foe list) built over p_enemies.
inline godot::Variant room_with_query(const crowdtest::Room &p_room, const godot::Array &p_enemies) {
    godot::Variant core = kit::make("CrowdCore");
    kit::call(core, "set_room", p_room.cells(), p_room.cols(), p_room.row_count(), p_room.x1(), p_room.y1());
    kit::call(kit::make("SimEnemies"), "build_query_list", p_enemies, core, 16.0f);
    return core;
}

struct Event {
    int32_t code, index, a, b;
    godot::Vector2 p1, p2;
};

struct StepResult {
    std::vector<Event> events;
    std::vector<int32_t> candidates;

    std::vector<int32_t> codes_of(int32_t p_index) const {
        std::vector<int32_t> codes;
        for (const Event &e : events)
            if (e.index == p_index) codes.push_back(e.code);
        return codes;
    }
    std::vector<int32_t> codes() const {
        std::vector<int32_t> all;
        for (const Event &e : events) all.push_back(e.code);
        return all;
    }
    // The candidates of the shot's code-13 event, empty without one.
    std::vector<int32_t> run_of(int32_t p_index) const {
        for (const Event &e : events) {
            if (e.index == p_index && e.code == oskel::ShotEvent::CANDIDATES)
                return std::vector<int32_t>(candidates.begin() + e.a, candidates.begin() + e.a + e.b);
        }
        return {};
    }
};

// The step's arguments beside the list, with harmless defaults: one hero, no room, no enemies.
struct Step {
    double dt = 1.0 / 60.0;
    int64_t pass = -1;
    int64_t heroes = 1;
    godot::Vector2 hc = godot::Vector2(100, 100);
    godot::Vector2 hero_pos = godot::Vector2(100, 100);
    godot::PackedVector2Array chests;
    godot::Variant room;
    bool connected = false;
    godot::Vector2 half = godot::Vector2(160, 90);
    godot::PackedVector2Array screens;
    godot::Array enemies;
    godot::Variant query;
    bool evo_trail = false;
    bool blockers = false;
};

// Decodes a step's result, checking its shape: 4 ints and 2 positions per event.
inline StepResult decode(const godot::Variant &p_result) {
    const godot::Array parts = p_result;
    EXPECT_EQ(parts.size(), 3);
    StepResult out;
    if (parts.size() != 3) return out;
    const godot::PackedInt32Array ints = parts[0];
    const godot::PackedVector2Array points = parts[1];
    EXPECT_EQ(ints.size() % 4, 0);
    EXPECT_EQ(points.size() * 2, ints.size());
    for (int64_t e = 0; e + 3 < ints.size() && 2 * (e / 4) + 1 < points.size(); e += 4) {
        out.events.push_back(
            {ints[e], ints[e + 1], ints[e + 2], ints[e + 3], points[e / 2], points[e / 2 + 1]});
    }
    out.candidates = crowdtest::unpacked(godot::PackedInt32Array(parts[2]));
    return out;
}

class SimShotsTest : public ::testing::Test {
public:
    StepResult step(const godot::Array &p_list, const Step &p_step = Step()) {
        const StepResult result = decode(
            kit::call(sim, "step", p_list, p_step.dt, p_step.pass, p_step.heroes, p_step.hc, p_step.hero_pos,
                      p_step.chests, p_step.room, p_step.connected, p_step.half, p_step.screens,
                      p_step.enemies, p_step.query, p_step.evo_trail, p_step.blockers));
        EXPECT_TRUE(valid());
        return result;
    }

    oskel::SimShots &native_sim() {
        return *godot::Object::cast_to<oskel::SimShots>(static_cast<godot::Object *>(sim));
    }

    bool valid() {
        return native_sim().validate() && oskel::shot_store().validate() && oskel::enemy_store().validate();
    }

protected:
    void SetUp() override {
        kit::library();
        sim = kit::make("SimShots");
    }
    void TearDown() override { EXPECT_TRUE(valid()); }

    godot::Variant sim;
};

} // namespace shottest
