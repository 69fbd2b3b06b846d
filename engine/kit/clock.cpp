#include "kit/clock.hpp"

#include <standin/rendering.hpp>

#include <godot_cpp/classes/engine.hpp>

namespace kit {

void set_process_frames(uint64_t p_frames) {
    godot::standin::set_process_frames(p_frames);
}

void advance_process_frames(uint64_t p_frames) {
    godot::standin::set_process_frames(godot::Engine::get_singleton()->get_process_frames() + p_frames);
}

void set_ticks_msec(uint64_t p_msec) {
    // The clock is kept in microseconds: 5 ms is passed on as 5000.
    godot::standin::set_ticks_usec(p_msec * 1000);
}
void set_ticks_usec(uint64_t p_usec) {
    godot::standin::set_ticks_usec(p_usec);
}

} // namespace kit
