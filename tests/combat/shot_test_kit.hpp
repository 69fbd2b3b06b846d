#pragma once

// Shared pieces of the shot tests: ShotRefs made by name as a script makes them, a way to make a ref stale
// while it lives, and the table of the 68 script fields with their types and defaults.
//
// The shot store is process-wide and closes for good at shutdown, so a test that needs a store nobody has
// used yet, or that shuts the library down, runs its body in a fresh copy of this test program
// (`in_fresh_process` of the enemy tests). Every other test works with refs it makes itself and expects
// nothing of the store's history.

#include "../enemies/enemy_test_kit.hpp"

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace shottest {

using enemytest::in_fresh_process;

// A script field as the scripts see it: its name, its property type and the value a new shot holds.
struct ScriptField {
    std::string name;
    godot::Variant::Type type;
    godot::Variant value;
};

// The 68 script fields in record order, with their defaults.
inline const std::vector<ScriptField> &script_fields() {
    using godot::Color;
    using godot::String;
    using godot::Variant;
    using godot::Vector2;
    static const std::vector<ScriptField> fields = {
        {"pos", Variant::VECTOR2, Vector2(0, 0)},
        {"vel", Variant::VECTOR2, Vector2(0, 0)},
        {"life", Variant::FLOAT, 1.0},
        {"dmg", Variant::FLOAT, 1.0},
        {"pierce", Variant::INT, int64_t(0)},
        {"hostile", Variant::BOOL, false},
        {"sprite", Variant::STRING, String("spark")},
        {"src", Variant::STRING, String()},
        {"hit", Variant::DICTIONARY, godot::Dictionary()},
        {"r", Variant::FLOAT, 4.0},
        {"rot", Variant::FLOAT, 0.0},
        {"spin", Variant::FLOAT, 0.0},
        {"face_vel", Variant::BOOL, true},
        {"home", Variant::FLOAT, 0.0},
        {"bounce", Variant::INT, int64_t(0)},
        {"kb", Variant::FLOAT, 40.0},
        {"color", Variant::COLOR, Color(1.0f, 0.7f, 0.28f, 1.0f)},
        {"trail", Variant::FLOAT, 0.0},
        {"glow", Variant::BOOL, true},
        {"explode", Variant::FLOAT, 0.0},
        {"boom_every", Variant::INT, int64_t(1)},
        {"burn", Variant::BOOL, false},
        {"bleed", Variant::FLOAT, 0.0},
        {"freeze", Variant::FLOAT, 0.0},
        {"reap", Variant::BOOL, false},
        {"brand", Variant::STRING, String()},
        {"evo", Variant::BOOL, false},
        {"back", Variant::BOOL, false},
        {"origin", Variant::VECTOR2, Vector2(0, 0)},
        {"range", Variant::FLOAT, 0.0},
        {"curve", Variant::FLOAT, 0.0},
        {"target", Variant::OBJECT, Variant()},
        {"z", Variant::FLOAT, 0.0},
        {"gun", Variant::BOOL, false},
        {"pw", Variant::FLOAT, 1.0},
        {"el", Variant::STRING, String()},
        {"sc", Variant::FLOAT, 1.0},
        {"area", Variant::FLOAT, 1.0},
        {"speed0", Variant::FLOAT, 0.0},
        {"age", Variant::FLOAT, 0.0},
        {"split", Variant::INT, int64_t(0)},
        {"cluster", Variant::INT, int64_t(0)},
        {"chain", Variant::INT, int64_t(0)},
        {"ric", Variant::INT, int64_t(0)},
        {"boom", Variant::FLOAT, 0.0},
        {"patch", Variant::FLOAT, 0.0},
        {"wave", Variant::FLOAT, 0.0},
        {"wave_off", Variant::FLOAT, 0.0},
        {"accel", Variant::FLOAT, 0.0},
        {"grow", Variant::FLOAT, 0.0},
        {"mine", Variant::FLOAT, 0.0},
        {"drill", Variant::BOOL, false},
        {"drill_t", Variant::FLOAT, 0.0},
        {"pull", Variant::BOOL, false},
        {"seek_t", Variant::FLOAT, 0.0},
        {"spent", Variant::BOOL, false},
        {"heavy", Variant::BOOL, false},
        {"orbit_t", Variant::FLOAT, 0.0},
        {"orbit_a", Variant::FLOAT, 0.0},
        {"lob", Variant::BOOL, false},
        {"sky", Variant::BOOL, false},
        {"lob_from", Variant::VECTOR2, Vector2(0, 0)},
        {"lob_to", Variant::VECTOR2, Vector2(0, 0)},
        {"lob_t", Variant::FLOAT, 0.0},
        {"lob_dur", Variant::FLOAT, 0.5},
        {"owner", Variant::INT, int64_t(-1)},
        {"card", Variant::STRING, String()},
        {"ended", Variant::BOOL, false},
    };
    return fields;
}

// A value of the field's type that differs from its default.
inline godot::Variant changed_value(const ScriptField &p_field) {
    switch (p_field.type) {
    case godot::Variant::VECTOR2:
        return godot::Vector2(3, -4);
    case godot::Variant::FLOAT:
        return 2.5;
    case godot::Variant::INT:
        return int64_t(7);
    case godot::Variant::BOOL:
        return !bool(p_field.value);
    case godot::Variant::STRING:
        return godot::String("x_") + godot::String(p_field.name.c_str());
    case godot::Variant::COLOR:
        return godot::Color(0.25f, 0.5f, 0.75f, 1.0f);
    default:
        return godot::Variant();
    }
}

// Does a value read through a ref equal the field's expected value? A `hit` Dictionary is compared by
// its contents being empty, `target` by being null.
inline bool same_value(const ScriptField &p_field, const godot::Variant &p_read,
                       const godot::Variant &p_expected) {
    if (p_read.get_type() != p_expected.get_type()) return false;
    if (p_field.type == godot::Variant::DICTIONARY)
        return godot::Dictionary(p_read).size() == godot::Dictionary(p_expected).size();
    return p_read == p_expected;
}

inline godot::Variant make_ref() {
    return kit::make("ShotRef");
}

inline oskel::ShotRef &native(const godot::Variant &p_ref) {
    return *oskel::as_shot_ref(p_ref);
}

// Releases the ref's slot natively while the ref lives: from then on the ref is stale.
inline void make_stale(const godot::Variant &p_ref) {
    oskel::ShotRef &ref = native(p_ref);
    oskel::shot_store().release(ref.slot(), ref.bound_generation(), &ref);
}

inline int64_t handle_of(const godot::Variant &p_ref) {
    return kit::call(p_ref, "get_handle");
}

} // namespace shottest
