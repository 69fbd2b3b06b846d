#pragma once

// Shared pieces of the GunMechCore tests: a core made by name and set up with a painter, enemies placed
// straight into the store with their EnemyRefs kept, shots for rope ends, and the step's float array
// decoded into its 8-float records.
//
// The gun objects scan the whole enemy store, so the fixture checks that no other test left a live enemy
// behind; every enemy a test places dies with the fixture.

#include "shot_test_kit.hpp"

#include "combat/gun_mech_core.hpp"
#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace guntest {

using godot::Variant;
using godot::Vector2;

// One GunMechEvent.
struct Event {
    int32_t kind, slot, target;
    Vector2 xy, uv;
    float value;
};

inline std::vector<Event> decode(const godot::PackedFloat32Array &p_floats) {
    EXPECT_EQ(p_floats.size() % 8, 0);
    std::vector<Event> out;
    for (int64_t i = 0; i + 7 < p_floats.size(); i += 8) {
        out.push_back({int32_t(p_floats[i]), int32_t(p_floats[i + 1]), int32_t(p_floats[i + 2]),
                       Vector2(p_floats[i + 3], p_floats[i + 4]), Vector2(p_floats[i + 5], p_floats[i + 6]),
                       p_floats[i + 7]});
    }
    return out;
}

inline std::vector<Event> of_kind(const std::vector<Event> &p_events, int32_t p_kind) {
    std::vector<Event> out;
    for (const Event &e : p_events)
        if (e.kind == p_kind) out.push_back(e);
    return out;
}

inline std::vector<int32_t> targets(const std::vector<Event> &p_events) {
    std::vector<int32_t> out;
    for (const Event &e : p_events) out.push_back(e.target);
    return out;
}

// An enemy as the tests place it: straight into the store's columns.
struct Foe {
    Vector2 pos;
    float r = 8.0f;
    uint32_t flags = 0;
    float spawn = 0.0f;
};

inline godot::PackedColorArray palette(std::initializer_list<godot::Color> p_colours) {
    godot::PackedColorArray pal;
    for (const godot::Color &c : p_colours) pal.push_back(c);
    return pal;
}

class GunMechTest : public ::testing::Test {
public:
    oskel::GunMechCore &core_native() {
        return *godot::Object::cast_to<oskel::GunMechCore>(static_cast<godot::Object *>(core));
    }
    oskel::EnemyStore &store() { return oskel::enemy_store(); }

    // Places the enemy and returns its slot; its EnemyRef lives as long as the fixture.
    int32_t place(const Foe &p_foe) {
        Variant ref = kit::make("EnemyRef");
        const int32_t slot = oskel::as_enemy_ref(ref)->slot();
        oskel::EnemyStore &s = store();
        s.pos[size_t(slot)] = p_foe.pos;
        s.r[size_t(slot)] = p_foe.r;
        s.flags[size_t(slot)] = p_foe.flags;
        s.spawn[size_t(slot)] = p_foe.spawn;
        enemies.push_back(ref);
        return slot;
    }
    // Places the enemies in ascending slot order (slots are reused last in, first out, so plain placing
    // need not ascend) and returns their slots.
    std::vector<int32_t> place_all(const std::vector<Foe> &p_foes) {
        std::vector<int32_t> slots;
        for (const Foe &foe : p_foes) slots.push_back(place(foe));
        std::sort(slots.begin(), slots.end());
        for (size_t i = 0; i < slots.size(); ++i) {
            const size_t slot = size_t(slots[i]);
            store().pos[slot] = p_foes[i].pos;
            store().r[slot] = p_foes[i].r;
            store().flags[slot] = p_foes[i].flags;
            store().spawn[slot] = p_foes[i].spawn;
        }
        return slots;
    }
    Variant enemy_ref(int32_t p_slot) {
        for (const Variant &ref : enemies)
            if (oskel::as_enemy_ref(ref)->slot() == p_slot) return ref;
        return Variant();
    }

    // A shot at p, kept by the caller (a rope end dies with its ref).
    static Variant shot_at(const Vector2 &p_pos) {
        Variant ref = kit::make("ShotRef");
        kit::set(ref, "pos", p_pos);
        return ref;
    }

    std::vector<Event> step(double p_dt, const Vector2 &p_hc = Vector2(0, 0)) {
        const std::vector<Event> events = decode(kit::call(core, "step", p_dt, p_hc));
        EXPECT_TRUE(core_native().validate());
        return events;
    }

    int64_t rope(const Variant &p_a, const Variant &p_b, int64_t p_seed = 0) {
        return kit::call(core, "rope_add", p_a, p_b, 0, palette({}), p_seed);
    }
    int64_t vortex(const Vector2 &p_pos, double p_r, double p_secs) {
        return kit::call(core, "vortex_add", p_pos, p_r, p_secs, 0, palette({}), 0);
    }
    int64_t tornado(const Vector2 &p_pos, double p_r, double p_secs, double p_every, double p_pull,
                    double p_speed, bool p_still, int64_t p_seed = 0) {
        return kit::call(core, "tornado_add", p_pos, p_r, p_secs, p_every, p_pull, p_speed, p_still,
                         palette({}), p_seed);
    }

protected:
    void SetUp() override {
        kit::library();
        ASSERT_EQ(store().live_count, 0) << "a live enemy from another test would join every scan";
        core = kit::make("GunMechCore");
        kit::call(core, "setup", kit::make("FxDraw"));
    }
    void TearDown() override {
        EXPECT_TRUE(core_native().validate());
        EXPECT_TRUE(store().validate());
        enemies.clear();
    }

    Variant core;
    std::vector<Variant> enemies;
};

} // namespace guntest
