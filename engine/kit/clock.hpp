#pragma once

// The engine clocks the library reads (Engine process frames, Time ticks), set by tests and the host.

#include <cstdint>

namespace kit {

void set_process_frames(uint64_t p_frames);
void advance_process_frames(uint64_t p_frames = 1);
// Sets both tick clocks: msec, and usec = msec * 1000.
void set_ticks_msec(uint64_t p_msec);
void set_ticks_usec(uint64_t p_usec);

} // namespace kit
