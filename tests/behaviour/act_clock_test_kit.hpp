#pragma once

// Shared pieces of the ActClock tests: an ActClock made by name as a script makes it, one fixture enemy per
// case on a slot allocated through SimEnemies by name, and step's result taken apart. Every call made
// through the fixture is followed by the clock's validate().

#include "behaviour/act_clock.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace godot {
inline void PrintTo(const Vector2 &p_v, std::ostream *r_out) {
    *r_out << "(" << p_v.x << ", " << p_v.y << ")";
}
} // namespace godot

namespace acttest {

// The columns a case sets on its enemy; the others keep the store's defaults.
struct Enemy {
    godot::Vector2 pos = godot::Vector2(100, 100);
    float hp = 100.0f;
    float max_hp = 100.0f;
    float speed = 30.0f;
    float t = 0.0f; // the enemy's own clock
    int32_t phase = 0;
    float face = 1.0f;
};

struct StepResult {
    std::vector<int32_t> events; // (code, value) pairs
    godot::Vector2 move;
    godot::Vector2 pull;
};

inline godot::PackedFloat32Array floats(std::initializer_list<float> p_values) {
    godot::PackedFloat32Array a;
    for (float v : p_values) a.push_back(v);
    return a;
}

inline std::vector<int32_t> pairs(std::initializer_list<int32_t> p_values) {
    return std::vector<int32_t>(p_values);
}

// A key that names no slot: the store's largest slot number plus 2^32.
constexpr int64_t HIGH_BITS = int64_t(1) << 32;

// Public, so that the arming functions of case tables can call on it.
class ActClockTest : public ::testing::Test {
public:
    void SetUp() override {
        kit::library();
        clock = kit::make("ActClock");
        se = kit::make("SimEnemies");
    }
    void TearDown() override {
        for (int64_t slot : slots) kit::call(se, "free_handle", slot);
    }

    // A script call on the clock, then the clock's invariants.
    template <typename... Args>
    godot::Variant call(const char *p_method, const Args &...p_args) {
        const kit::CallResult result = kit::try_call(clock, p_method, p_args...);
        EXPECT_TRUE(result.ok()) << p_method << ": " << result.message;
        EXPECT_TRUE(native().validate()) << "after " << p_method;
        return result.value;
    }

    // A live enemy with the case's columns.
    int64_t spawn(const Enemy &p_enemy = Enemy()) {
        const int64_t slot = kit::call(se, "alloc_handle");
        slots.push_back(slot);
        oskel::EnemyStore &s = store();
        const size_t i = size_t(slot);
        s.pos[i] = p_enemy.pos;
        s.hp[i] = p_enemy.hp;
        s.max_hp[i] = p_enemy.max_hp;
        s.speed[i] = p_enemy.speed;
        s.t[i] = p_enemy.t;
        s.phase[i] = p_enemy.phase;
        s.face[i] = p_enemy.face;
        return slot;
    }

    // A live enemy registered with a long cooldown, so idle frames report nothing by themselves.
    int64_t spawn_registered(const Enemy &p_enemy = Enemy(), const godot::PackedFloat32Array &p_phases = {},
                             bool p_death = false) {
        const int64_t key = spawn(p_enemy);
        call("reg", key, 1000.0, p_phases, p_death);
        return key;
    }

    StepResult step(int64_t p_key, double p_dt, const godot::Vector2 &p_hero = godot::Vector2(),
                    int64_t p_flags = 0) {
        const godot::Array result = call("step", p_key, p_dt, p_hero, p_flags);
        StepResult out;
        EXPECT_EQ(result.size(), 3);
        if (result.size() != 3) return out;
        const godot::PackedInt32Array events = result[0];
        for (int64_t i = 0; i < events.size(); i++) out.events.push_back(events[i]);
        out.move = result[1];
        out.pull = result[2];
        return out;
    }

    oskel::ActClock &native() {
        return *godot::Object::cast_to<oskel::ActClock>(clock.operator godot::Object *());
    }
    const oskel::ActEntry &entry(int64_t p_key) {
        const oskel::ActEntry *e = native().find(p_key);
        EXPECT_NE(e, nullptr);
        static const oskel::ActEntry none;
        return e == nullptr ? none : *e;
    }
    oskel::EnemyStore &store() { return oskel::enemy_store(); }
    std::string anim_of(int64_t p_slot) {
        return std::string(store().anim[size_t(p_slot)].utf8().get_data());
    }

    godot::Variant clock;
    godot::Variant se;
    std::vector<int64_t> slots;
};

} // namespace acttest
