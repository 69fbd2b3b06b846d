#pragma once

#include <cstdint>

namespace godot::standin {

// The clocks as set through standin/rendering.hpp, read by Engine and Time.
uint64_t process_frames();
uint64_t ticks_usec();

} // namespace godot::standin
