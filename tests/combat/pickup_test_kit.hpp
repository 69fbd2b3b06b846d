#pragma once

// Shared pieces of the pickup tests: pickups made from a field Dictionary through the script properties,
// stale refs, hero arrays built from small tables, the step's result unpacked, and the defaults of all
// 18 script fields.
//
// The pickup store is process-wide and closes for good at shutdown, so a test that needs a store nobody
// has used yet, or that shuts it down, runs in a fresh process (enemytest::in_fresh_process). Every other
// test works with refs it makes itself and expects nothing of the store's history.

#include "../enemies/enemy_test_kit.hpp"

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace pickuptest {

using enemytest::array;
using enemytest::dict;

// A new pickup with the given fields written through its properties, as a script writes them.
inline godot::Variant pickup(const godot::Dictionary &p_fields = godot::Dictionary()) {
    godot::Variant ref = kit::make("PickupRef");
    const godot::Array keys = p_fields.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        kit::set(ref, std::string(godot::String(keys[i]).utf8().get_data()), p_fields[keys[i]]);
    }
    return ref;
}

inline oskel::PickupRef *native(const godot::Variant &p_ref) {
    return oskel::as_pickup_ref(p_ref);
}

// The slot that reads through the ref (0 for a stale one).
inline size_t slot_of(const godot::Variant &p_ref) {
    return size_t(native(p_ref)->read_slot(oskel::pickup_store()));
}

// A ref whose slot has been released natively: the object lives on, its handle no longer matches.
inline godot::Variant stale_pickup() {
    godot::Variant ref = kit::make("PickupRef");
    oskel::PickupRef *r = native(ref);
    oskel::pickup_store().release(r->slot(), r->bound_generation(), r);
    return ref;
}

inline godot::Variant field(const godot::Variant &p_ref, const char *p_name) {
    return kit::get(p_ref, p_name);
}

// The 18 script fields with their defaults, in binding order.
inline const std::vector<std::pair<const char *, godot::Variant>> &field_defaults() {
    static const std::vector<std::pair<const char *, godot::Variant>> defaults = {
        {"kind", godot::String("soul_s")},
        {"pos", godot::Vector2()},
        {"z", 0.0},
        {"vz", 0.0},
        {"vel", godot::Vector2()},
        {"val", int64_t(1)},
        {"t", 0.0},
        {"state", int64_t(0)},
        {"st", 0.0},
        {"from", godot::Vector2()},
        {"ctrl", godot::Vector2()},
        {"dur", 0.3},
        {"price", int64_t(0)},
        {"item", godot::Dictionary()},
        {"open", false},
        {"magnetic", true},
        {"owner", int64_t(-1)},
        {"to", int64_t(-1)},
    };
    return defaults;
}

// Every field of the ref at its default, except those named in p_except; failures name the field.
inline void expect_defaults(const godot::Variant &p_ref, std::initializer_list<std::string> p_except = {}) {
    for (const auto &[name, expected] : field_defaults()) {
        bool skipped = false;
        for (const std::string &except : p_except) skipped = skipped || except == name;
        if (skipped) continue;
        const godot::Variant actual = field(p_ref, name);
        if (expected.get_type() == godot::Variant::DICTIONARY) {
            EXPECT_TRUE(godot::Dictionary(actual).is_empty()) << name;
        } else {
            EXPECT_EQ(actual, expected) << name;
        }
    }
}

// The heroes of a step, one row per hero.
struct Hero {
    godot::Vector2 pos;
    int32_t flags = 1 | 4 | 8;
    double reach = 40.0;
};

struct Heroes {
    godot::PackedVector2Array pos;
    godot::PackedInt32Array fl;
    godot::PackedFloat64Array mag;
};

inline Heroes heroes(std::initializer_list<Hero> p_rows) {
    Heroes out;
    for (const Hero &row : p_rows) {
        out.pos.push_back(row.pos);
        out.fl.push_back(row.flags);
        out.mag.push_back(row.reach);
    }
    return out;
}

using Event = std::array<int32_t, 3>; // code, list index, hero

struct StepResult {
    std::vector<Event> events;
    std::vector<godot::Vector2> points;
    int64_t parts = 0; // elements of the result Array
};

inline StepResult unpack(const godot::Variant &p_result) {
    StepResult out;
    const godot::Array parts = p_result;
    out.parts = parts.size();
    if (parts.size() != 2) return out;
    const godot::PackedInt32Array events = parts[0];
    for (int64_t i = 0; i + 2 < events.size(); i += 3)
        out.events.push_back({events[i], events[i + 1], events[i + 2]});
    const godot::PackedVector2Array points = parts[1];
    for (int64_t i = 0; i < points.size(); ++i) out.points.push_back(points[i]);
    return out;
}

// A SimPickups made by name; the store must validate after every step and at the end of each test.
class PickupTest : public ::testing::Test {
public:
    StepResult step(const godot::Array &p_list, double p_dt, const Heroes &p_heroes, bool p_in_combat = false,
                    bool p_solo = false) {
        const StepResult result = unpack(kit::call(sim, "step", p_list, p_dt, p_heroes.pos, p_heroes.fl,
                                                   p_heroes.mag, p_in_combat, p_solo));
        EXPECT_TRUE(oskel::pickup_store().validate());
        return result;
    }

protected:
    void SetUp() override {
        kit::library();
        sim = kit::make("SimPickups");
    }
    void TearDown() override { EXPECT_TRUE(oskel::pickup_store().validate()); }

    godot::Variant sim;
};

} // namespace pickuptest
