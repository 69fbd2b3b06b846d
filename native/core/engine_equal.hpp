#pragma once

// The engine's equality, what a script's == answers: an int equals a float of the same value, a String
// equals a StringName of the same text, a freed or null object equals null. Variant's own == is the
// bindings' and answers false for any two types that differ, so it suits only values of one known type.
// A pair the engine has no == for (a String and an int) is unequal.

#include <godot_cpp/variant/variant.hpp>

namespace oskel {

inline bool engine_equal(const godot::Variant &p_a, const godot::Variant &p_b) {
    godot::Variant result;
    bool valid = false;
    godot::Variant::evaluate(godot::Variant::OP_EQUAL, p_a, p_b, result, valid);
    return valid && bool(result);
}

} // namespace oskel
