#pragma once

// A signal value: an object and a signal name. The library only passes signals through and tells them
// apart by type; emitting and connecting are the engine's.

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <cstdint>

namespace godot {

class Object;

class Signal {
    ObjectID _object;
    StringName _name;

public:
    Signal() = default;
    Signal(const Object *p_object, const StringName &p_name);

    bool is_null() const;
    uint64_t get_object_id() const { return uint64_t(_object); }
    StringName get_name() const { return _name; }

    uint32_t hash() const;
    bool operator==(const Signal &p_other) const {
        return _object == p_other._object && _name == p_other._name;
    }
    bool operator!=(const Signal &p_other) const { return !(*this == p_other); }
};

} // namespace godot
