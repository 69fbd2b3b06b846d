#pragma once

// The sampling profiler of the script thread. A POSIX timer on that thread's CPU-time clock fires a
// real-time signal at a fixed interval; the handler, running on the same thread, appends the interrupted
// instruction address tagged with the current phase to a preallocated buffer. Reading the buffer and naming
// the addresses happen later, on the script thread, in `take_sample_histogram`.
//
// Sample word: bits 56-63 the low 8 bits of the phase, bits 0-55 the instruction address.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace oskel {

constexpr int32_t SAMPLE_CAPACITY = 0x40000;
constexpr uint64_t SAMPLE_ADDRESS_MASK = (uint64_t(1) << 56) - 1;
// Longest key kept; longer ones are cut on a character boundary.
constexpr size_t SAMPLE_KEY_MAX = 559;

// Tags the samples taken from now on; only the low 8 bits are kept.
void set_sample_phase(int64_t p_phase);

// Starts the sampler with the given interval in microseconds unless it already runs. Does nothing, and
// leaves the sampler stopped and restartable, when the interval is not positive or the timer cannot be
// created or armed.
void start_sampling(int64_t p_interval_us);

// Stops the sampler and ignores its signal from then on, so a signal still pending does nothing.
void stop_sampling();

bool sampling_running();

// Number of samples waiting in the buffer.
int32_t pending_sample_count();

// The histogram key of one sample word: "p<phase>|<module>:<symbol>", "p<phase>|<module>+0x<offset>" or
// "p<phase>|?+0x<address>".
std::string sample_key(uint64_t p_sample);

// Cuts a key to SAMPLE_KEY_MAX bytes without splitting a UTF-8 sequence.
void cut_sample_key(std::string &r_key);

// Drains the buffer into (key, count) pairs in ascending byte order of the keys. Samples that arrive
// meanwhile are discarded; sampling goes on.
std::vector<std::pair<std::string, int64_t>> take_sample_histogram();

} // namespace oskel
