#pragma once

// A signal value: an object and a signal name. The library only passes signals through and tells them
// apart by type; emitting and connecting are the engine's.

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <cstdint>

namespace godot {

class Object;

class Signal {
    ObjectID _object;
    StringName _name;

    // For Variant::hash; the bindings' Signal has no hash of its own.
    uint32_t hash() const;

    friend class Variant;

public:
    Signal() = default;
    Signal(Object *p_object, const StringName &p_name);

    bool is_null() const;
    int64_t get_object_id() const { return int64_t(_object); }
    StringName get_name() const { return _name; }
    bool operator==(const Signal &p_other) const {
        return _object == p_other._object && _name == p_other._name;
    }
    bool operator!=(const Signal &p_other) const { return !(*this == p_other); }
    _STANDIN_VARIANT_COMPARE
};

} // namespace godot
