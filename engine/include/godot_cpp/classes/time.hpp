#pragma once

#include <godot_cpp/classes/object.hpp>

#include <cstdint>

namespace godot {

class Time : public Object {
    GDEXTENSION_CLASS(Time, Object)

protected:
    static void _bind_methods() {}

public:
    static Time *get_singleton();

    // Time since the engine started; the stand-in's host or a test sets it (kit/clock.hpp).
    uint64_t get_ticks_msec() const;
    uint64_t get_ticks_usec() const;
};

} // namespace godot
