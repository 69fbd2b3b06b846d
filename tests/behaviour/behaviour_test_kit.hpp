#pragma once

// Shared pieces of the behaviour tests.
//
// StoreFixture: a SimEnemies made by name as a script makes it, and an `enemies` Array filled the way the
// scripts fill theirs:
//   - spawn({{"ai", 1}, {"pos", Vector2(40, 60)}, ...}) makes an EnemyRef by name, appends it and writes
//     the named columns natively, in the order given. `ai`, `pos`, `speed`, `r`, `seed`, `flags` (the whole
//     EnemyFlags word) and `m` are written as they stand; `state`, `sprite` and `def` go through the store's
//     set_state, set_sprite and set_def, so their derived columns follow (set_def rewrites `ai` and the
//     definition bits of `flags`: name `def` before those). Any other name is a field of the field table.
//   - add_junk() appends what a pass must skip: null, a plain Object and an EnemyRef whose slot was
//     released. Call it after the last spawn: a later spawn would reuse the released slot.
//   - room() builds a CrowdCore from an ASCII room (crowdtest::Room).
//   - rng() and set_rng() read and set the SimEnemies' generator natively.
// Every test's enemies are released when the fixture goes, so tests expect nothing of the store's history.
//
// RefRng: the xorshift64* draw of the chance test written again, so a test can say which chance tests
// fire. From 0x9e3779b97f4a7c15 its first three draws are 885683, 5555276 and 11027955 times 2^-24.

#include "../enemies/crowd_test_kit.hpp"
#include "../enemies/enemy_test_kit.hpp"

#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace behaviourtest {

struct RefRng {
    uint64_t state = 0x9e3779b97f4a7c15ull;

    float next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return float((state * 0x2545F4914F6CDD1Dull) >> 40) / 16777216.0f;
    }
    bool chance(float p_rate, float p_dt) { return p_rate * p_dt > next(); }
};

// One column write of a spawn: a column or field name and its value.
using Column = std::pair<std::string, godot::Variant>;

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        se = kit::make("SimEnemies");
        ASSERT_NE(sim(), nullptr);
    }

    void TearDown() override {
        enemies.clear();
        for (const godot::Variant &object : plain_objects) kit::free(object);
        EXPECT_TRUE(store().validate());
    }

    oskel::SimEnemies *sim() {
        return godot::Object::cast_to<oskel::SimEnemies>(se.operator godot::Object *());
    }
    oskel::EnemyStore &store() { return oskel::enemy_store(); }

    template <typename... Args>
    godot::Variant call(const char *p_method, const Args &...p_args) {
        return kit::call(se, p_method, p_args...);
    }

    // Spawns an enemy into `enemies` and answers its index there.
    int32_t spawn(std::initializer_list<Column> p_columns = {}) {
        const godot::Variant ref = kit::make("EnemyRef");
        const int32_t index = int32_t(enemies.size());
        enemies.push_back(ref);
        const int32_t s = slot(index);
        for (const Column &column : p_columns) set(s, column.first, column.second);
        return index;
    }

    // The store slot of enemies[index].
    int32_t slot(int32_t p_index) const { return oskel::as_enemy_ref(enemies[p_index])->slot(); }

    // Writes one column of a slot natively, by the names spawn() takes.
    void set(int32_t p_slot, const std::string &p_name, const godot::Variant &p_value) {
        oskel::EnemyStore &st = store();
        const size_t s = size_t(p_slot);
        if (p_name == "ai") {
            st.ai[s] = int32_t(int64_t(p_value));
        } else if (p_name == "pos") {
            st.pos[s] = p_value;
        } else if (p_name == "speed") {
            st.speed[s] = float(double(p_value));
        } else if (p_name == "r") {
            st.r[s] = float(double(p_value));
        } else if (p_name == "seed") {
            st.seed[s] = float(double(p_value));
        } else if (p_name == "flags") {
            st.flags[s] = uint32_t(int64_t(p_value));
        } else if (p_name == "state") {
            st.set_state(p_slot, p_value);
        } else if (p_name == "sprite") {
            st.set_sprite(p_slot, p_value);
        } else if (p_name == "def") {
            st.set_def(p_slot, p_value);
        } else {
            const int32_t id = oskel::enemy_field_id(godot::StringName(p_name.c_str()));
            ASSERT_GE(id, 0) << "no column or field named " << p_name;
            st.write_field(p_slot, id, p_value);
        }
    }

    // Appends null, a plain Object and an EnemyRef of a released slot; answers the index of the first.
    int32_t add_junk() {
        const int32_t first = int32_t(enemies.size());
        enemies.push_back(godot::Variant());
        plain_objects.push_back(kit::make("Object"));
        enemies.push_back(plain_objects.back());
        const godot::Variant released = kit::make("EnemyRef");
        store().release(oskel::as_enemy_ref(released)->slot());
        enemies.push_back(released);
        return first;
    }

    // A CrowdCore made by name with the room loaded.
    godot::Variant room(const crowdtest::Room &p_room) {
        const godot::Variant crowd = kit::make("CrowdCore");
        kit::call(crowd, "set_room", p_room.cells(), p_room.cols(), p_room.row_count(), p_room.x1(),
                  p_room.y1());
        return crowd;
    }

    uint64_t rng() { return sim()->rng; }
    void set_rng(uint64_t p_state) { sim()->rng = p_state; }

    godot::Variant se;
    godot::Array enemies;

private:
    std::vector<godot::Variant> plain_objects;
};

} // namespace behaviourtest
