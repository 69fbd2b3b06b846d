#pragma once

#include <godot_cpp/classes/object.hpp>

#include <cstdint>

namespace godot {

class Engine : public Object {
    GDEXTENSION_CLASS(Engine, Object)

protected:
    static void _bind_methods() {}

public:
    static Engine *get_singleton();

    // Frames processed since start; the stand-in's host or a test sets it (kit/clock.hpp).
    uint64_t get_process_frames() const;
};

} // namespace godot
